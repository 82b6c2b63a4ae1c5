// The VYLLIX at their home: imprisoned behind their shield they talk from
// inside it; once the player's bomb has freed them they emerge, become
// allies and, when the player brings the talking pet and the HOLLEK bomb,
// rebuild the flagship. After the rebuild they only greet. Every fleet that
// has no conversation of its own talks through this script too.
#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "core/text/string_table.h"
#include "game/comm/comm_counters.h"
#include "game/comm/comm_session.h"
#include "game/comm/conversation_data.h"
#include "game/comm/npc_phrases.h"
#include "game/comm/portrait_animation.h"
#include "game/comm/comm_scripts.h"
#include "game/comm/script_support.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_globals.h"
#include "game/state/game_hooks.h"
#include "game/state/game_state.h"
#include "game/state/lua_glue.h"
#include "game/state/star_data.h"
#include "game/ui/screen_frame.h"

namespace {

using commscript::State;
using commscript::UninitScript;

constexpr uint16_t kVyllixRace = 1;

void VyllixComm_intro(void);
void VyllixComm_post(void) {}

// All six animations share one timing; only the frames and the way they run differ.
constexpr PortraitAnimation Anim(uint16_t first, uint8_t count, uint16_t flags)
{
    return PortraitAnimation{first, count, flags, 42, 0, 840, 2520, 0};
}

ConversationData g_vyllix = {
    CONV_VYLLIX, nullptr, nullptr, nullptr,
    "comm.vyllix.graphics", "comm.vyllix.font",
    {255, 255, 255, 255}, {0, 0, 0, 255}, {0, 0}, 0, 1, VALIGN_TOP,
    "comm.vyllix.colortable", "comm.vyllix.music", nullptr, nullptr, "comm.vyllix.process.music",
    "comm.vyllix.dialogue",
    6,
    {
        Anim(12, 5, ANIM_CIRCULAR), Anim(17, 5, ANIM_CIRCULAR), Anim(22, 5, ANIM_CIRCULAR),
        Anim(27, 20, ANIM_YOYO), Anim(47, 14, ANIM_YOYO), Anim(61, 24, ANIM_YOYO),
    },
    {0, 0, 0, 0, 0, 0, 0, 0},
    {1, 11, 0, 14, 0, 14, 0, 0},
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// Only the value 1 counts as allied; any other alliance state makes the menus offer the alliance
// again.
bool Allied(void) { return RaceAllianceState(kVyllixRace) == 1; }
bool PetAboard(void) { return State("TALKING_PET_ON_SHIP") != 0; }
bool BombAboard(void) { return State("HOLLEK_BOMB_ON_SHIP") != 0; }

void Offer(uint16_t r, ResponseHandler h) { AddPlayerResponse(r, h, nullptr); }
void OfferEnabled(uint16_t r, ResponseHandler h)
{
    if (IsPhraseEnabled(r))
        Offer(r, h);
}

void VyllixExit(uint16_t r);
void PrisonMenu(uint16_t r);
void MenuA(uint16_t r);
void MenuB(uint16_t r);

// The flagship rebuilt by the VYLLIX: placed at their star, stripped of
// landers and crew modules it cannot keep, with full drives and jets and a
// fixed set of their modules.
void RebuildFlagship(void)
{
    DurUruru& sis = GlobData.sis;
    SetRaceAllied(kVyllixRace, true);
    // Both counters were used by the earlier talks. Zeroing them lets the talk after the rebuild
    // begin afresh, with greeting 66 and answer 69.
    setGameState("VYLLIX_HOME_VISITS", 0);
    setGameState("VYLLIX_STACK", 0);
    // From 2 on, VyllixComm_intro goes straight to the Rebuilt menu, ahead of its other tests.
    setGameState("VYLLIX_BOMB_STATE", 2);
    // The bomb is used up. It was aboard until now, since response 64 is offered only by MenuB,
    // which is entered only with both the pet and the bomb present.
    setGameState("HOLLEK_BOMB_ON_SHIP", 0);

    // With the infinite option on, the amount goes into the kept figure and the ship's own
    // resUnits is left untouched.
    if (g_optInfiniteRU)
        g_keptResUnits = 1000000;
    else
        sis.resUnits = 1000000;
    sis.numLanders = 0;
    GlobData.moduleCost[0] = 0;
    // Two signed 16-bit coordinates in one word: the low half 0xFD2B is x = -725, the high half
    // 0x0255 is y = 597.
    constexpr uint32_t kLocation = 0x0255FD2B;
    GlobData.ipLocationX = static_cast<int16_t>(kLocation & 0xFFFF);
    GlobData.ipLocationY = static_cast<int16_t>(kLocation >> 16);
    GlobData.shipFacing = 1;
    GlobData.ipPlanet = 3;
    GlobData.inOrbit = 0;

    const int s = ResolutionFactor;
    const PlotRecord& plot = g_plotMap[1];
    // The plot's star gives the position when there is one; otherwise the coordinates in the plot
    // record itself are used.
    const int starX = plot.star ? plot.star->x : plot.x;
    const int starY = plot.star ? plot.star->y : plot.y;
    sis.logX = starX * (16 << s);
    // The y axis is turned over, and one unit is 16 steps at resolution factor 0 and 64 at factor
    // 2. A star y of 9998 gives 16 and 64.
    sis.logY = (9999 - starY) * (16 << s);

    if (State("STARBASE_AVAILABLE")) {
        // Only slots 10-15 need emptying, because the first ten are overwritten by the fixed set
        // at the end of this function.
        for (int i = 10; i < 16; ++i)
            sis.moduleSlots[i] = EMPTY_MODULE;
        sis.fuel = 1000;
        sis.crewEnlisted = 0;
        for (uint16_t& e : sis.elementAmounts)
            e = 0;
        const Rect w = SpaceWindowRect();
        // Shifting down and up again rounds the centre to a multiple of 1 << s: at s = 2 a half
        // width of 243 becomes 240.
        const int cx = ((w.extent.width / 2) >> s) << s;
        const int cy = ((w.extent.height / 2) >> s) << s;
        GlobData.ipShipPointX = static_cast<int16_t>(cx - (35 << s));
        GlobData.ipShipPointY = static_cast<int16_t>(cy);
    } else {
        // The installed modules go to the end of the slots, in their order.
        uint8_t kept[16];
        int n = 0;
        for (uint8_t m : sis.moduleSlots)
            if (m != EMPTY_MODULE)
                kept[n++] = m;
        // With four modules, slots 0-11 become empty and 12-15 hold them. The fixed set then takes
        // slots 0-9, so at most the last six installed modules survive; of eight, the first two
        // are lost.
        for (int i = 0; i < 16; ++i)
            sis.moduleSlots[i] = i < 16 - n ? EMPTY_MODULE : kept[i - (16 - n)];
    }
    for (uint8_t& d : sis.driveSlots)
        d = 1;
    for (uint8_t& j : sis.jetSlots)
        j = 2;
    static const uint8_t kModules[10] = {18, 19, 17, 15, 14, 15, 17, 18, 19, 16};
    // This must stay after the branch above, which would otherwise empty or move the new modules.
    for (int i = 0; i < 10; ++i)
        sis.moduleSlots[i] = kModules[i];
}

void VyllixExit(uint16_t r)
{
    // All ways out of this script end in peace, and no case here offers another response.
    SetConversationSegue(SEGUE_PEACE);
    switch (r) {
    case 27: NpcPhrase(28, nullptr); break;
    case 73: NpcPhrase(74, nullptr); break;
    case 75: NpcPhrase(76, nullptr); break;
    // Turning the rebuild down gets its own phrase first and then the same closing line as
    // response 75.
    case 77:
        NpcPhrase(78, nullptr);
        NpcPhrase(76, nullptr);
        break;
    case 64:
        NpcPhrase(65, nullptr);
        RebuildFlagship();
        break;
    default: break;
    }
}

void BombMenu(uint16_t r)
{
    if (r == 13) {
        NpcPhrase(14, nullptr);
    } else if (r >= 15 && r <= 23 && (r & 1)) {
        NpcPhrase(r + 1, nullptr);
        // The value 1 only records this question. The intro compares for more than 1, so the
        // prison talk is still chosen next time.
        if (r == 15)
            setGameState("VYLLIX_BOMB_STATE", 1);
        DisablePhrase(r);
    }
    // Entry i belongs to response 15 + 2 * i, so i = 3 stands for 21. The order here must match
    // that formula.
    const bool offers[5] = {
        IsPhraseEnabled(15),
        IsPhraseEnabled(17) && PetAboard(),
        IsPhraseEnabled(19) && BombAboard(),
        IsPhraseEnabled(21) && State("SUN_DEVICE_ON_SHIP") != 0,
        IsPhraseEnabled(23) && State("AWARE_OF_VALDECOR") != 0,
    };
    bool any = false;
    for (int i = 0; i < 5; ++i) {
        if (offers[i]) {
            Offer(static_cast<uint16_t>(15 + 2 * i), BombMenu);
            any = true;
        }
    }
    // With no question left to offer, 13 is switched off so that PrisonMenu does not lead back
    // into an empty menu. A question whose item is not aboard counts as not on offer.
    if (!any)
        DisablePhrase(13);
    Offer(25, PrisonMenu);
}

void PrisonMenu(uint16_t r)
{
    switch (r) {
    case 5:
        NpcPhrase(6, nullptr);
        DisablePhrase(5);
        break;
    case 7: case 9: case 11:
        NpcPhrase(r + 1, nullptr);
        // Questions 7, 9 and 11 store 1, 2 and 3. The switch below reads the new value at once, so
        // the next question appears in the same pass, and after 11 none does.
        setGameState("VYLLIX_STACK", (r - 7) / 2 + 1);
        break;
    case 25: NpcPhrase(26, nullptr); break;
    default: break;
    }
    switch (State("VYLLIX_STACK")) {
    case 0: Offer(7, PrisonMenu); break;
    case 1: Offer(9, PrisonMenu); break;
    case 2: Offer(11, PrisonMenu); break;
    default: break;
    }
    OfferEnabled(5, PrisonMenu);
    OfferEnabled(13, BombMenu);
    Offer(27, VyllixExit);
}

void MenuA(uint16_t r)
{
    switch (r) {
    // The value 0 is not a response: the intro and EmergingMenu pass it to open the menu with its
    // greeting.
    case 0: NpcPhrase(45, nullptr); break;
    case 47: case 51: case 53:
        NpcPhrase(r + 1, nullptr);
        DisablePhrase(r);
        break;
    case 49:
        NpcPhrase(50, nullptr);
        SetRaceAllied(kVyllixRace, true);
        break;
    default: break;
    }
    // The alliance is tested after the switch, so choosing 49 already replaces that offer with 47
    // in the same menu. The offers for the bomb and the pet below each stand only while that item
    // is missing.
    if (!Allied())
        Offer(49, MenuA);
    else
        OfferEnabled(47, MenuA);
    if (!BombAboard())
        OfferEnabled(51, MenuA);
    if (!PetAboard())
        OfferEnabled(53, MenuA);
    Offer(75, VyllixExit);
}

void MenuB(uint16_t r)
{
    switch (r) {
    case 0: NpcPhrase(56, nullptr); break;
    case 55:
        NpcPhrase(57, nullptr);
        DisablePhrase(55);
        break;
    case 58: case 60:
        NpcPhrase(r + 1, nullptr);
        DisablePhrase(r);
        break;
    case 62:
        NpcPhrase(63, nullptr);
        SetRaceAllied(kVyllixRace, true);
        break;
    default: break;
    }
    // The three questions form a chain: the break lets just the first enabled one appear, so 58
    // comes up once 55 has been answered, and 60 after 58.
    for (uint16_t q : {55, 58, 60}) {
        if (IsPhraseEnabled(q)) {
            Offer(q, MenuB);
            break;
        }
    }
    if (!Allied())
        Offer(62, MenuB);
    Offer(64, VyllixExit);
    Offer(77, VyllixExit);
}

// The first talk after the release: what they were, what they know of the
// enemy and of the two items they need; then the ally menus.
void EmergingMenu(uint16_t r)
{
    // The first step is entered by one of the responses 31-33 or by the intro with 0. The
    // responses 35-37 it offers come back here and take the second step below.
    if (r == 0 || (r >= 31 && r <= 33)) {
        NpcPhrase(34, nullptr);
        PlayNpcSpeech(0xFFFF);
        setGameState("VYLLIX_EMERGING", 0);
        for (uint16_t q : {35, 36, 37})
            Offer(q, EmergingMenu);
        return;
    }
    NpcPhrase(38, nullptr);
    // The first telling uses 40 and records the knowledge; a player who already knows hears 39
    // instead.
    if (State("AWARE_OF_VALDECOR")) {
        NpcPhrase(39, nullptr);
    } else {
        NpcPhrase(40, nullptr);
        setGameState("AWARE_OF_VALDECOR", 1);
    }
    NpcPhrase(PetAboard() ? 42 : 41, nullptr);
    NpcPhrase(BombAboard() ? 44 : 43, nullptr);
    // Control passes on for good: the chosen menu speaks its own opening, and neither of them
    // returns here.
    if (PetAboard() && BombAboard())
        MenuB(0);
    else
        MenuA(0);
}

void Rebuilt(uint16_t r)
{
    if (r == 68) {
        // The rebuild zeroed this counter, so here it remembers across visits whether 69 has been
        // spoken; after that 70 is the answer.
        if (State("VYLLIX_STACK")) {
            NpcPhrase(70, nullptr);
        } else {
            NpcPhrase(69, nullptr);
            setGameState("VYLLIX_STACK", 1);
        }
        DisablePhrase(68);
    } else if (r == 71) {
        NpcPhrase(72, nullptr);
        DisablePhrase(71);
    }
    OfferEnabled(68, Rebuilt);
    OfferEnabled(71, Rebuilt);
    Offer(73, VyllixExit);
}

void VyllixComm_intro(void)
{
    // This test comes first because VYLLIX_UNLEASHED stays set after the rebuild, and the later
    // branches would reopen the ally menus.
    if (State("VYLLIX_BOMB_STATE") > 1) {
        const uint32_t v = State("VYLLIX_HOME_VISITS");
        if (v == 0) {
            NpcPhrase(66, nullptr);
            SetCounterState("VYLLIX_HOME_VISITS", 1);
        } else if (v == 1) {
            NpcPhrase(67, nullptr);
        } else {
            SetCounterState("VYLLIX_HOME_VISITS", v + 1);
        }
        Rebuilt(0);
        return;
    }
    if (State("VYLLIX_UNLEASHED") && PetAboard() && BombAboard()) {
        NpcPhrase(46, nullptr);
        MenuB(0);
        return;
    }
    if (State("VYLLIX_UNLEASHED")) {
        MenuA(0);
    } else if (State("VYLLIX_EMERGING")) {
        SetCommIntroMode(3, 1680);
        NpcPhrase(29, nullptr);
        // A player who never spoke to them in prison gets 30 and the questions 31-33; one who did
        // goes straight to the next step. The counter is zeroed only further down, after this
        // test.
        if (State("VYLLIX_HOME_VISITS") == 0) {
            NpcPhrase(30, nullptr);
            for (uint16_t q : {31, 32, 33})
                Offer(q, EmergingMenu);
        } else {
            EmergingMenu(0);
        }
        // Next time the branch above this one is taken, so the emerging scene plays once.
        setGameState("VYLLIX_UNLEASHED", 1);
        setGameState("VYLLIX_HOME_VISITS", 0);
        if (GlobData.sis.extended) {
            if (RaceFleet* fleet = GetRaceFleet(kVyllixRace)) {
                fleet->strength = 178;
                const uint32_t at = Hook_fleetLocation(fleet, 71);
                // All bits set means that the hook gives no place, and the fleet stays where it
                // is. Otherwise the word is split like the location in RebuildFlagship.
                if (at != 0xFFFFFFFF) {
                    fleet->locationX = static_cast<int16_t>(at & 0xFFFF);
                    fleet->locationY = static_cast<int16_t>(at >> 16);
                }
            }
            StartRaceTracking(kVyllixRace);
        }
    } else {
        if (ResolutionFactor == 2) {
            PortraitOverride o{};
            o.count = 3;
            o.entries[0] = PortraitOverrideEntry{1, 1, -1, 6, 0};
            o.entries[1] = PortraitOverrideEntry{0, 3, -1, 4, 0};
            o.entries[2] = PortraitOverrideEntry{0, 2, -1, 2, 0};
            OverridePortraitFrame(&o);
        }
        ConversationData& c = CurrentConversation;
        // The prison talk switches to the second colour table; if it cannot be found, the first
        // remains in use.
        if (c.colorTable)
            if (StringEntry* second = StrEntry_atIndex(c.colorTable, 1))
                c.colorTable = second;
        const uint32_t v = State("VYLLIX_HOME_VISITS");
        // Visits 0 to 3 speak phrases 1 to 4, and the counter stops at 3, so 4 is repeated from
        // then on.
        NpcPhrase(static_cast<int>(1 + (v < 3 ? v : 3)), nullptr);
        SetCounterState("VYLLIX_HOME_VISITS", v < 3 ? v + 1 : 3);
        PrisonMenu(0);
    }
    // Setting one bit with an OR keeps the homeworlds of other races that are already known;
    // WezzetComm uses bit 12 of the same property.
    setGameState("KNOW_HOMEWORLD", static_cast<int>(State("KNOW_HOMEWORLD") | 0x1));
}

}  // namespace

ConversationData* VyllixComm_init(void)
{
    g_vyllix.intro = VyllixComm_intro;
    g_vyllix.post = VyllixComm_post;
    g_vyllix.uninit = UninitScript;
    OpenCommLuaState(nullptr, nullptr);
    SetCommonSubtitlePlacement(&g_vyllix);
    // Both properties are tested because on the first talk after the release only VYLLIX_EMERGING
    // is set; the intro sets the other one later.
    if (State("VYLLIX_UNLEASHED") || State("VYLLIX_EMERGING"))
        g_commResourceFlags |= COMM_ALT_MUSIC;
    SetConversationSegue(SEGUE_PEACE);
    return &g_vyllix;
}
