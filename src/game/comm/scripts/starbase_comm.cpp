// The commander of the restored home starbase: delivering the moon base,
// the news bulletins, the artifacts aboard, selling minerals, the questions
// and goodbye.
#include "game/comm/scripts/starbase_comm.h"

#include <functional>

#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "core/runtime/random.h"
#include "core/runtime/timing.h"
#include "game/comm/comm_layout.h"
#include "game/comm/comm_session.h"
#include "game/comm/conversation_data.h"
#include "game/comm/npc_phrases.h"
#include "game/comm/comm_scripts.h"
#include "game/comm/script_support.h"
#include "game/comm/scripts/starbase_comm_common.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_activity.h"
#include "game/ui/input_loop.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/lua_glue.h"
#include "game/state/game_hooks.h"
#include "game/ui/flagship_panel.h"

// Holds the talk with the starbase commander, from the opening news to goodbye. StarbaseComm_init
// clears the state of the last talk and returns the conversation table, whose intro calls
// StarbaseMainMenu with 0. That menu is the hub: the response number passed in picks what is said,
// then the replies are offered afresh, and the sale comes back to it. News passes through two
// masks, the stored STARBASE_BULLETS and g_bulletinMask for this talk, which goodbye merges. The
// date stored when the moon base is delivered is the base for the timed news.
StarbaseSaleDrawOps DefaultStarbaseSaleDrawOps(void)
{
    return StarbaseSaleDrawOps{Hook_drawCargoPanel, Hook_drawCargoFreeSpace};
}
// UnloadMinerals reaches the cargo panel through this variable and not through the hooks, so
// replacing its entries changes what the spoken sale draws.
StarbaseSaleDrawOps g_starbaseSaleDraw = DefaultStarbaseSaleDrawOps();

namespace {

using commscript::UninitScript;

void StarbaseComm_intro(void);
// Runs as the conversation's post handler, because the talk itself still reads these states: the
// opening checks MOONBASE_ON_SHIP, and bulletin 18 is due only while VYLLIX_BOMB_STATE is exactly
// 2. Moving either change earlier would silence those lines.
void StarbaseComm_post(void)
{
    setGameState("MOONBASE_ON_SHIP", 0);
    if (getGameState("VYLLIX_BOMB_STATE") == 2)
        setGameState("VYLLIX_BOMB_STATE", 3);
}

constexpr uint16_t kCirc = ANIM_CIRCULAR;

// The handlers are null here and are filled in by StarbaseComm_init before the table is handed
// out. The table is shared and writable, so whatever a talk changes in it stays until it is set
// again.
ConversationData g_starbase = {
    CONV_STARBASE, nullptr, nullptr, nullptr,
    "comm.commander.graphics", "comm.commander.font",
    {255, 255, 255, 255}, {0, 0, 0, 255}, {0, 0}, 0, 1, VALIGN_MIDDLE,
    "comm.commander.colortable", "comm.commander.music", "comm.commander.red.graphics", nullptr,
    "comm.starbase.music",
    "comm.starbase.dialogue",
    10,
    {
        {1, 3, ANIM_YOYO, 56, 0, 0, 6720, 0},
        {10, 30, kCirc, 21, 0, 1680, 0, 0},
        {40, 7, kCirc, 21, 0, 0, 6720, 0},
        {47, 8, kCirc, 21, 0, 0, 6720, 0},
        {55, 6, kCirc, 21, 0, 0, 6720, 0},
        {61, 6, kCirc, 21, 0, 0, 6720, 0},
        {67, 7, kCirc, 21, 0, 0, 6720, 0},
        {74, 11, kCirc, 21, 0, 0, 6720, 0},
        {85, 10, kCirc, 21, 0, 0, 6720, 0},
        {95, 1, 0, 0, 0, 0, 0, 0},
    },
    {0, 0, 0, 0, 0, 0, 0, 0},
    {4, 6, 0, 84, 56, 98, 70, 0},
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// The bulletins spoken in this conversation.
uint32_t g_bulletinMask = 0;

bool Allied(uint16_t race) { return RaceAllianceState(race) == 1; }
bool Set(const char* name) { return getGameState(name) != 0; }
uint32_t Get(const char* name) { return getGameState(name); }

constexpr int NOTHING = 0;
// MOOT retires a bulletin unspoken, as its bit is set in the working mask; NOTHING leaves the bit
// clear, so the bulletin is tested again on a later visit.
constexpr int MOOT = -1;
constexpr int QUENDEL_GIFT_BIT = 5;

// The count is kept in two bytes, low byte first: 44 and 1 give 44 + 256 = 300.
int CrewSoldToHarnask(void) { return static_cast<int>(Get("CREW_SOLD_TO_HARNASK0") | (Get("CREW_SOLD_TO_HARNASK1") << 8)); }

// Gives the two crew totals at which the Harnask bulletins change. Difficulty 1, which Bulletin
// treats as easy, has the widest limits, and every value other than 0 and 1 gets the narrowest.
void HarnaskLimits(int* l1, int* l2)
{
    switch (GlobData.sis.difficulty) {
    case 0: *l1 = 100; *l2 = 250; break;
    case 1: *l1 = 200; *l2 = 500; break;
    default: *l1 = 10; *l2 = 25; break;
    }
}

// What bulletin `bit` says now: a phrase, MOOT or NOTHING. In the opening
// the Quendel gift is handed over with its news.
int Bulletin(int bit, bool opening)
{
    const bool easy = GlobData.sis.difficulty == 1;
    int s = 0;
    int l1 = 0;
    int l2 = 0;
    if (bit >= 26 && bit <= 29) {
        s = CrewSoldToHarnask();
        HarnaskLimits(&l1, &l2);
    }
    // A case number is a bit position in the saved STARBASE_BULLETS, so renumbering a case would
    // make old saves skip or repeat news. Unused positions such as 16 or 30 fall to the default
    // and stay silent.
    switch (bit) {
    case 0: return Allied(6) ? 105 : NOTHING;
    case 1: return Allied(19) ? 106 : NOTHING;
    case 2: return Allied(7) ? 107 : NOTHING;
    case 3: return Allied(9) ? 108 : NOTHING;
    case 4: return Allied(3) ? 109 : NOTHING;
    case 5:
        if (Get("QUENDEL_MANNER") == 2)
            return MOOT;
        if (!Set("PORTAL_SPAWNER"))
            return NOTHING;
        // A repeat only tells the news again; the ships are added in the opening alone.
        if (!opening)
            return 110;
        // Without room for an escort the bulletin stays pending, so neither the news nor the gift
        // is lost and both are tried again on a later visit.
        if (EscortRoomLeft(0) == 0)
            return NOTHING;
        AddEscortShips(0, 3);
        // The gift is given once: kept at once, so that a talk that ends
        // without goodbye does not give it again.
        setGameState("STARBASE_BULLETS", static_cast<int>(Get("STARBASE_BULLETS") | (1u << QUENDEL_GIFT_BIT)));
        return 110;
    case 6: return Get("FENLIM_DISTRESS") == 1 ? 111 : NOTHING;
    case 7:
        if (Set("MET_SORVANE"))
            return MOOT;
        return StarbaseDatePassed(easy ? 1 : 3, 0) ? 112 : NOTHING;
    case 8:
        if (Set("MET_SORVANE"))
            return MOOT;
        return StarbaseDatePassed(easy ? 3 : 6, 0) ? 113 : NOTHING;
    case 9:
        if (Set("FOUND_PLUTO_KESSIK"))
            return MOOT;
        return StarbaseDatePassed(0, 7) ? 114 : NOTHING;
    case 10: return Set("KESSIK_SHIELDED_SELVES") ? 115 : NOTHING;
    case 11:
        if (Set("FENLIM_HOME_VISITS") || Set("FENLIM_GRPOFFS"))
            return MOOT;
        return StarbaseDatePassed(0, easy ? 21 : 42) ? 116 : NOTHING;
    case 12: return Allied(1) ? 117 : NOTHING;
    case 13: return Allied(5) ? 118 : NOTHING;
    case 14: return Set("DRAVVI_MISSION") ? 119 : NOTHING;
    case 15:
        if (Set("DESTRUCT_CODE_ON_SHIP"))
            return MOOT;
        return StarbaseDatePassed(7, 0) ? 120 : NOTHING;
    case 17: return Set("CORVATH_ABSORBED_DRAVVI") ? 121 : NOTHING;
    case 18: return Get("VYLLIX_BOMB_STATE") == 2 ? 122 : NOTHING;
    case 21: return Get("FENLIM_DISTRESS") == 2 ? 123 : NOTHING;
    case 26:
        // Bulletins 26, 27 and 29 split the crew total into bands, and passing a band makes its
        // bulletin moot. On difficulty 0 a total of 100 gives 124, 101 to 250 gives 125, and 251
        // or more gives 127.
        if (s > l1)
            return MOOT;
        return s > 0 ? 124 : NOTHING;
    case 27:
        if (s > l2)
            return MOOT;
        return s > l1 ? 125 : NOTHING;
    case 28: return (Get("CREW_PURCHASED1") * 256 + Get("CREW_PURCHASED0")) >= 1000 ? 126 : NOTHING;
    case 29: return s > l2 ? 127 : NOTHING;
    default: return NOTHING;
    }
}

// Walks the 32 bits in order and speaks each bulletin that is due. A set bit in the working mask
// means skip. Spoken bits go only into g_bulletinMask, and the opening saves just the moot ones
// and the gift; the rest reach STARBASE_BULLETS in StarbaseGoodbye.
void StarbaseBulletins(bool repeat)
{
    // The inverted mask leaves open just the bulletins already spoken in this talk. Their
    // conditions are tested again, so one that no longer holds is not repeated.
    uint32_t working = repeat ? ~g_bulletinMask : Get("STARBASE_BULLETS");
    bool spoken = false;
    for (int bit = 0; bit < 32; ++bit) {
        const uint32_t b = 1u << bit;
        if (working & b)
            continue;
        const int phrase = Bulletin(bit, !repeat);
        if (phrase == MOOT) {
            working |= b;
            continue;
        }
        if (phrase == NOTHING)
            continue;
        // The opening puts one of the greetings 1 to 7 before its first bulletin, while a repeat
        // starts directly. In both, 104 joins each later bulletin to the one before.
        if (!spoken) {
            if (!repeat)
                NpcPhrase(1 + static_cast<int>((GlobalRandom() & 255) % 7), nullptr);
        } else {
            NpcPhrase(104, nullptr);
        }
        NpcPhrase(phrase, nullptr);
        spoken = true;
        g_bulletinMask |= b;
    }
    // STARBASE_VISITED is still clear here on a first visit, since StarbaseMainMenu sets it
    // afterwards; that visit has had its own greeting and must not also get this line.
    if (!spoken && Set("STARBASE_VISITED"))
        NpcPhrase(16, nullptr);
    // STARBASE_BULLETS is read again because Bulletin may have stored the gift bit after the
    // working mask was loaded. Writing the mask alone would erase that bit and let the gift be
    // given twice.
    if (!repeat)
        setGameState("STARBASE_BULLETS", static_cast<int>(working | (Get("STARBASE_BULLETS") & (1u << QUENDEL_GIFT_BIT))));
}

// One remark about something aboard: it is due while the tested state matches and the state named
// in set is still zero. A null tested marks the egg case row, which Qualifies and DiscussArtifacts
// handle through their own name lists.
struct Artifact {
    const char* tested;
    uint32_t value;  // 0: any nonzero value
    const char* set;
    int phrase;
};

// Row order is speaking order. The four QUARREX_CONDITION rows share one discussed flag, and as
// each asks for a different value, at most one of them can qualify.
const Artifact kArtifacts[] = {
    {"PORTAL_SPAWNER_ON_SHIP", 0, "DISCUSSED_PORTAL_SPAWNER", 131},
    {"TALKING_PET_ON_SHIP", 0, "DISCUSSED_TALKING_PET", 132},
    {"HOLLEK_BOMB_ON_SHIP", 0, "DISCUSSED_HOLLEK_BOMB", 133},
    {"SUN_DEVICE_ON_SHIP", 0, "DISCUSSED_SUN_EFFICIENCY", 134},
    {"ROSY_SPHERE_ON_SHIP", 0, "DISCUSSED_ROSY_SPHERE", 136},
    {"AQUA_HELIX_ON_SHIP", 0, "DISCUSSED_AQUA_HELIX", 137},
    {"CLEAR_SPINDLE_ON_SHIP", 0, "DISCUSSED_CLEAR_SPINDLE", 138},
    {"QUARREX_CONDITION", 1, "DISCUSSED_QUARREX", 139},
    {"QUARREX_CONDITION", 2, "DISCUSSED_QUARREX", 140},
    {"QUARREX_CONDITION", 3, "DISCUSSED_QUARREX", 141},
    {"QUARREX_CONDITION", 4, "DISCUSSED_QUARREX", 142},
    {"MAIDENS_ON_SHIP", 0, "DISCUSSED_MAIDENS", 135},
    {"ZIBBIT_BROADCASTERS_ON_SHIP", 0, "DISCUSSED_ZIBBIT_HYPERWAVE", 143},
    {"QUOL_BROADCASTERS_ON_SHIP", 0, "DISCUSSED_QUOLVAN_HYPERWAVE", 144},
    {"MEVVIK_PROTECTOR_ON_SHIP", 0, "DISCUSSED_MEVVIK_PROTECTOR", 145},
    {nullptr, 0, nullptr, 146},  // the egg cases
    {"LYSSANE_SHUTTLE_ON_SHIP", 0, "DISCUSSED_LYSSANE_SHUTTLE", 147},
    {"GANZ_BEAST_ON_SHIP", 0, "DISCUSSED_GANZ_BEAST", 148},
    {"DESTRUCT_CODE_ON_SHIP", 0, "DISCUSSED_DESTRUCT_CODE", 150},
    {"PORTAL_KEY_ON_SHIP", 0, "DISCUSSED_XANDREL_WARP", 151},
    {"TOVVELS_TRIDENT_ON_SHIP", 0, "DISCUSSED_TOVVELS_TRIDENT", 152},
    {"GLOWING_ROD_ON_SHIP", 0, "DISCUSSED_GLOWING_ROD", 153},
};

const char* const kEggCases[3] = {"EGG_CASE0_ON_SHIP", "EGG_CASE1_ON_SHIP", "EGG_CASE2_ON_SHIP"};
const char* const kEggDiscussed[3] = {"DISCUSSED_EGG_CASING0", "DISCUSSED_EGG_CASING1", "DISCUSSED_EGG_CASING2"};

bool Qualifies(const Artifact& a)
{
    if (!a.tested) {
        for (int i = 0; i < 3; ++i)
            if (Set(kEggCases[i]) && !Set(kEggDiscussed[i]))
                return true;
        return false;
    }
    const uint32_t v = Get(a.tested);
    return (a.value ? v == a.value : v != 0) && !Set(a.set);
}

// With speak false this is a pure query that stops at the first artifact due, with no speech and
// no state changed; StarbaseMainMenu uses it to decide whether to offer reply 251. With speak true
// it speaks every remark due and marks each as discussed.
bool DiscussArtifacts(bool speak)
{
    bool any = false;
    int queued = 0;
    int ganzAt = -1;
    for (const Artifact& a : kArtifacts) {
        if (!Qualifies(a))
            continue;
        if (!speak)
            return true;
        if (!any) {
            NpcPhrase(128, nullptr);
            ++queued;
        } else {
            NpcPhrase(129, nullptr);
            ++queued;
        }
        any = true;
        // All three egg flags are set, even for cases not aboard, so an egg case picked up later
        // does not bring the remark back.
        if (!a.tested) {
            for (const char* d : kEggDiscussed)
                setGameState(d, 1);
        } else {
            setGameState(a.set, 1);
        }
        NpcPhrase(a.phrase, nullptr);
        ++queued;
        if (a.phrase == 148) {
            NpcPhrase(149, nullptr);
            // Taken before the increment, this is the zero-based place of phrase 149 among those
            // queued here. With only the beast aboard, 128 is 0, 148 is 1 and 149 is 2. A new
            // phrase in this loop must be counted in queued too, or the alternate font lands on
            // the wrong line.
            ganzAt = queued;
            ++queued;
        }
    }
    if (!any)
        return false;
    NpcPhrase(130, nullptr);
    if (ganzAt >= 0) {
        SetAltFontPhraseRange(ganzAt, ganzAt + 1);
        PlayNpcSpeech(0xFFFF);
    }
    return true;
}

// Picks the remark on a load's worth: light below 1000, medium from 1000 to 2499, heavy from 2500.
// Each class has its own counter, which stops at 6, so the last remark then repeats. A third heavy
// load finds the counter at 2 and gives 40 + 2 = 42.
int MineralLoadComment(uint32_t value)
{
    // 28 is left out because SpeakLoadComment adds it as the second half of 27.
    static const int kLight[7] = {25, 26, 27, 29, 30, 31, 32};
    const char* name = "MEDIUM_MINERAL_LOAD";
    int base = 33;
    if (value < 1000)
        name = "LIGHT_MINERAL_LOAD";
    else if (value >= 2500) {
        name = "HEAVY_MINERAL_LOAD";
        base = 40;
    }
    // The limit keeps the index inside the seven entries of kLight whatever value the state holds.
    uint32_t n = Get(name);
    if (n > 6)
        n = 6;
    setGameState(name, static_cast<int>(n < 6 ? n + 1 : 6));
    return value < 1000 ? kLight[n] : base + static_cast<int>(n);
}

void SpeakLoadComment(uint32_t total)
{
    const int phrase = MineralLoadComment(total);
    NpcPhrase(phrase, nullptr);
    if (phrase == 27)
        NpcPhrase(28, nullptr);
}

void PayResUnits(uint32_t amount)
{
    GlobData.sis.resUnits += amount;
    RefreshSisDisplay(8);
}

// The sale's pause: the screen stays alive for the ticks; false when a held
// key or the abort cut it short.
bool SaleHurried(void) { return AnyKeyHeld() || ActivityFlagsSet(CHECK_ABORT); }

bool SaleTimePasses(uint32_t ticks)
{
    const TimeCount end = TimeCount_now() + ticks;
    while (TimeCount_now() < end) {
        if (SaleHurried())
            return false;
        RefreshCommScreen(false);
        Thread_sleep(7);
    }
    return true;
}

// A class paid whole: its mass leaves the hold and its worth is added in
// gauge steps the panel can show.
void PayClassAtOnce(int i)
{
    DurUruru& sis = GlobData.sis;
    const uint16_t rest = sis.elementAmounts[i];
    // The mass is unsigned, so it stops at 0 where a plain subtraction could wrap round to a huge
    // load.
    sis.totalElementMass = static_cast<uint16_t>(sis.totalElementMass > rest ? sis.totalElementMass - rest : 0);
    sis.elementAmounts[i] = 0;
    uint32_t worth = rest * GlobData.elementWorth[i];
    while (worth > 0) {
        // The gauge change is passed as a signed 16-bit number, so 32767 is the largest step: a
        // worth of 40000 is paid as 32767 and then 7233.
        const uint32_t step = worth > 0x7FFF ? 0x7FFF : worth;
        UpdateSisGauges(0, 0, static_cast<int16_t>(step));
        worth -= step;
    }
}

// Sells the whole hold in one of two ways. With speech on, the panel counts the units down and the
// remark follows; otherwise the sale is listed in words and paid while the lines play. Both add up
// the total for SpeakLoadComment before the amounts are gone.
void UnloadMinerals(uint16_t r)
{
    DurUruru& sis = GlobData.sis;
    uint32_t total = 0;
    if (g_optSpeech) {
        // The cargo panel shows, then each class is highlighted and counted
        // down unit by unit while the resource units climb; a held key (or
        // the abort) pays the rest at once.
        FlushInput();
        g_starbaseSaleDraw.panel(255, 255);
        bool fast = !SaleTimePasses(420);
        for (int i = 0; i < 8; ++i) {
            const uint32_t value = GlobData.elementWorth[i];
            // A reference into the ship's own hold: each unit counted down is really gone, so
            // PayClassAtOnce pays only for what is left when the countdown is cut short.
            uint16_t& amount = sis.elementAmounts[i];
            if (fast) {
                total += amount * value;
                if (amount > 0)
                    PayClassAtOnce(i);
                continue;
            }
            g_starbaseSaleDraw.panel(static_cast<uint8_t>(i == 0 ? 0 : i - 1), static_cast<uint8_t>(i));
            // The class is added whole before its countdown, so a sale cut short still gets the
            // remark for the full load.
            total += amount * value;
            while (amount > 0) {
                if (SaleHurried()) {
                    fast = true;
                    PayClassAtOnce(i);
                    break;
                }
                RefreshCommScreen(false);
                --amount;
                if (sis.totalElementMass)
                    --sis.totalElementMass;
                Thread_yield();
                g_starbaseSaleDraw.panel(static_cast<uint8_t>(i), static_cast<uint8_t>(i));
                g_starbaseSaleDraw.freeSpace();
                UpdateSisGauges(0, 0, static_cast<int16_t>(value));
            }
            if (!fast && !SaleTimePasses(210))
                fast = true;
        }
        Thread_sleep(420);
        RefreshSisDisplay(8);
        SpeakLoadComment(total);
    } else {
        NpcPhrase(254, nullptr);
        // The hold is emptied while the list is spoken, so the payment loop needs these copies.
        // They are packed: with only classes 2 and 5 aboard, entries 0 and 1 hold their amounts
        // and classes[1] is 5.
        uint16_t amounts[8] = {};
        int listed = 0;
        int classes[8] = {};
        for (int i = 0; i < 8; ++i) {
            const uint16_t n = sis.elementAmounts[i];
            if (n == 0)
                continue;
            const uint32_t value = GlobData.elementWorth[i];
            NpcPhrase(listed == 0 ? 256 : 255, nullptr);
            NpcNumber(n, nullptr);
            NpcPhraseNoTimestamps(257);
            NpcPhraseNoTimestamps(258 + i);
            NpcPhraseNoTimestamps(266);
            NpcNumber(static_cast<int>(n * value), nullptr);
            NpcPhrase(267, nullptr);
            total += n * value;
            amounts[listed] = n;
            classes[listed] = i;
            ++listed;
            sis.elementAmounts[i] = 0;
        }
        SpeakLoadComment(total);
        for (int k = 0; k < listed; ++k) {
            PlayNpcSpeech(static_cast<uint16_t>(k + 1));
            // Mass and payment change class by class after each speech call, not while the list is
            // being queued.
            sis.totalElementMass =
                static_cast<uint16_t>(sis.totalElementMass > amounts[k] ? sis.totalElementMass - amounts[k] : 0);
            PayResUnits(amounts[k] * GlobData.elementWorth[classes[k]]);
        }
    }
    // The response number of the sale, 194, matches no branch of the menu, so nothing more is said
    // and the replies are simply offered again.
    StarbaseMainMenu(r);
}

// Saves the bulletins spoken in this talk, so they are not news on the next visit. It adds no
// replies, which leaves the player nothing further to choose.
void StarbaseGoodbye(uint16_t)
{
    const uint32_t bullets = Get("STARBASE_BULLETS") | g_bulletinMask;
    setGameState("STARBASE_BULLETS", static_cast<int>(bullets));
    g_bulletinMask = bullets;
    if (Get("VYLLIX_BOMB_STATE") < 2)
        NpcPhrase(17 + static_cast<int>(GlobalRandom() & 7), nullptr);
    else
        NpcPhrase(175, nullptr);
}

void StarbaseComm_intro(void)
{
    if (ResolutionFactor == 2)
        CurrentConversation.ambient[0].frameTimeBase = 21;
    StarbaseMainMenu(0);
}

}  // namespace

// Whether the clock is past the stored delivery date plus the given days and months. Days are
// rolled over first, with February at 28: day 20 of month 2 plus 42 days is 62, then 34 in month
// 3, then 3 in month 4. The comparison is strict, so the answer turns true on day 4.
bool StarbaseDatePassed(int months, int days)
{
    static const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int day = static_cast<int>(Get("STARBASE_DAY"));
    int month = static_cast<int>(Get("STARBASE_MONTH"));
    int year = 2155;
    // A month never stored reads as 0 and would index before the start of kMonthDays.
    if (month < 1 || month > 12)
        month = 1;
    day += days;
    while (day > kMonthDays[month - 1]) {
        day -= kMonthDays[month - 1];
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    month += months;
    while (month > 12) {
        month -= 12;
        ++year;
    }
    const GameClock& c = GlobData.clock;
    if (year != c.year)
        return year < c.year;
    if (month != c.month)
        return month < c.month;
    return day < c.day;
}

// Speaks what the response number asks for, then rebuilds the replies from the current state. 0
// means the talk is just opening; a number without a branch goes straight to the replies.
void StarbaseMainMenu(uint16_t r)
{
    if (r == 201) {
        NpcPhrase(52, nullptr);
    } else if (r == 251) {
        DiscussArtifacts(true);
    } else if (r == 196) {
        StarbaseBulletins(true);
    } else if (r == 0) {
        // Delivering the moon base takes the place of greeting and bulletins on this visit. The
        // date saved here is the one StarbaseDatePassed counts from.
        if (Set("MOONBASE_ON_SHIP")) {
            NpcPhrase(47, nullptr);
            UpdateSisGauges(0, 0, 2500);
            if (g_optInfiniteRU)
                g_keptResUnits = 2500;
            setGameState("STARBASE_MONTH", GlobData.clock.month);
            setGameState("STARBASE_DAY", GlobData.clock.day);
        } else {
            if (!Set("STARBASE_VISITED"))
                NpcPhrase(8 + static_cast<int>(GlobalRandom() & 7), nullptr);
            StarbaseBulletins(false);
        }
        setGameState("STARBASE_VISITED", 1);
    }
    if (GlobData.sis.totalElementMass != 0)
        AddPlayerResponse(194, UnloadMinerals, nullptr);
    // Tested after the branches above, so the reply disappears once the artifacts have been
    // discussed.
    if (DiscussArtifacts(false))
        AddPlayerResponse(251, StarbaseMainMenu, nullptr);
    if (g_bulletinMask != 0)
        AddPlayerResponse(196, StarbaseMainMenu, nullptr);
    AddPlayerResponse(197, StarbaseQuestionMenu, nullptr);
    AddPlayerResponse(195, StarbaseGoodbye, nullptr);
}

ConversationData* StarbaseComm_init(void)
{
    g_starbase.intro = StarbaseComm_intro;
    g_starbase.post = StarbaseComm_post;
    g_starbase.uninit = UninitScript;
    OpenCommLuaState(nullptr, nullptr);
    SetStarbaseSubtitlePlacement(&g_starbase);
    g_commResourceFlags |= COMM_ALT_MUSIC;
    if (g_optFlagshipColor == 1)
        g_commResourceFlags |= COMM_ALT_PORTRAIT;
    // StarbaseGoodbye leaves the whole stored history in this mask; without the reset, the next
    // talk would offer to repeat news it had not spoken.
    g_bulletinMask = 0;
    ResetStarbaseQuestions();
    SetConversationSegue(SEGUE_PEACE);
    return &g_starbase;
}
