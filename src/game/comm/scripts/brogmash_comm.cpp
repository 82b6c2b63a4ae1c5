// The BROGMASH: hostile at first, fighting after most talks, until the
// player has destroyed enough of their ships; then they join as allies and
// talk about their attitude, their culture and the AQUA_HELIX they guard.
#include "game/comm/comm_counters.h"
#include "game/comm/comm_session.h"
#include "game/comm/conversation_data.h"
#include "game/comm/npc_phrases.h"
#include "game/comm/comm_scripts.h"
#include "game/comm/script_support.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_activity.h"
#include "game/state/game_clock.h"
#include "game/state/game_events.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/lua_glue.h"

namespace {

using commscript::Anim;
using commscript::Flag;
using commscript::Set;
using commscript::State;
using commscript::UninitScript;

// Drives the talk as a chain of response handlers: each gets the number of the chosen response,
// speaks the reply, records the result in game-state rows and offers the next responses along with
// the handler that will receive them. The intro picks a branch from the same rows, so a later talk
// resumes where an earlier one stopped. Passing 0 to the hostile, helix or ally handler matches no
// case and just builds its menu. Farewells offer nothing further and settle the segue.
constexpr uint16_t kBrogmashRace = 8;
constexpr uint32_t kHelixPost = 0x40;
constexpr uint32_t kHomeworld = 0x80;

void BrogmashComm_intro(void);
void BrogmashComm_post(void) {}

// Read as bits by position in the list, the masks that end the animation entries pair up: entry 4
// has 0x29, bits 0, 3 and 5, and entries 0, 3 and 5 each have bit 4. Reordering the list means
// renumbering the masks, and the 8 before it must match the number of entries.
ConversationData g_brogmash = {
    CONV_BROGMASH, nullptr, nullptr, nullptr,
    "comm.brogmash.graphics", "comm.brogmash.font",
    {255, 255, 255, 255}, {0, 0, 0, 255}, {0, 0}, 0, 1, VALIGN_TOP,
    "comm.brogmash.colortable", "comm.brogmash.music", nullptr, nullptr, nullptr,
    "comm.brogmash.dialogue",
    8,
    {
        Anim(8, 11, ANIM_RANDOM, 56, 56, 56, 56, 0x10),
        Anim(12, 20, ANIM_CIRCULAR, 42, 0, 840, 2520, 0),
        Anim(21, 26, ANIM_RANDOM, 42, 0, 840, 2520, 0),
        Anim(27, 29, ANIM_YOYO, 42, 0, 840, 2520, 0x10),
        Anim(30, 41, ANIM_CIRCULAR | ANIM_WAIT_TALKING, 70, 0, 840, 840, 0x29),
        Anim(42, 46, ANIM_YOYO, 84, 28, 840, 2520, 0x50),
        Anim(47, 51, ANIM_YOYO, 84, 28, 840, 2520, 0x20),
        Anim(52, 55, ANIM_RANDOM, 42, 0, 42, 0, 0),
    },
    {0, 0, 0, 0, 0, 0, 0, 0},
    {1, 7, 0, 56, 0, 70, 0, 0},
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

bool AtHelix(void) { return Flag(kHelixPost); }
bool AtHome(void) { return Flag(kHomeworld); }
// Merges the bit into the row, so the bits already there survive and a repeated call changes
// nothing.
void AddKnowHomeworld(uint32_t bit) { Set("KNOW_HOMEWORLD", State("KNOW_HOMEWORLD") | bit); }

// Raises a counter by one, at most to 3.
void StepTo3(const char* name, uint32_t v) { Set(name, v < 3 ? v + 1 : 3); }

// What they say about their culture, as the player chose it.
void CulturePhrase(void)
{
    // Value 0 says nothing, which lets AllyOpening run its two phrases together. The phrases do
    // not follow the order of the values: 1 gives 142, but 2 gives 141.
    switch (State("BROGM_CULTURE")) {
    case 1: NpcPhraseNoTimestamps(142); break;
    case 2: NpcPhraseNoTimestamps(141); break;
    case 3: NpcPhraseNoTimestamps(143); break;
    default: break;
    }
}

void BrogmashFarewell(uint16_t r)
{
    // Hostile is the starting value, so cases that do not mention the segue, such as 33, 45 or 59,
    // end in hostility. A peaceful case has to overwrite it.
    SetConversationSegue(SEGUE_HOSTILE);
    switch (r) {
    case 23:
        NpcPhrase(24, nullptr);
        SetConversationSegue(SEGUE_PEACE);
        AddGameEvent(RELATIVE_EVENT, 0, 0, 0, ADVANCE_BROGM_MISSION);
        // 5 is past the value 4 at which BrogmashHostileTalk offers 23, so the offer is not made
        // again while the row stays there.
        Set("BROGM_STACK_1", 5);
        break;
    case 33:
        NpcPhrase(34, nullptr);
        Set("BROGM_HOSTILE_STACK_2", 1);
        break;
    case 45:
        NpcPhrase(46, nullptr);
        Set("BROGM_HOSTILE_STACK_5", 1);
        break;
    case 35: case 47: case 51: case 57: case 59: NpcPhrase(r + 1, nullptr); break;
    case 92:
        NpcPhrase(93, nullptr);
        Set("HELIX_UNPROTECTED", 1);
        SetConversationSegue(SEGUE_PEACE);
        break;
    case 100: case 102: case 104:
        NpcPhrase(r + 1, nullptr);
        // Maps 100, 102 and 104 to 1, 2 and 3; response 107 stores 0. BrogmashAllyTalk later reads
        // the value back from the low two bits.
        Set("BROGM_DEMEANOR", static_cast<uint32_t>((r - 100) / 2 + 1));
        NpcPhrase(106, nullptr);
        SetConversationSegue(SEGUE_PEACE);
        break;
    case 107:
        NpcPhrase(108, nullptr);
        Set("BROGM_DEMEANOR", 0);
        NpcPhrase(106, nullptr);
        SetConversationSegue(SEGUE_PEACE);
        break;
    case 118: {
        // Visits 0 to 3 give phrases 119 to 122, and the row then stays at 3, so 122 repeats. The
        // hostile talk uses the same row for its own steps, which is why joining resets it to 0.
        const uint32_t v = State("BROGM_STACK_1");
        if (v <= 3) {
            NpcPhrase(static_cast<int>(119 + v), nullptr);
            StepTo3("BROGM_STACK_1", v);
        }
        SetConversationSegue(SEGUE_PEACE);
        break;
    }
    default:
        NpcPhrase(106, nullptr);
        SetConversationSegue(SEGUE_PEACE);
        break;
    }
}

void BrogmashHostileTalk(uint16_t r)
{
    switch (r) {
    case 9:
        NpcPhrase(11, nullptr);
        Set("BROGM_INFO", 1);
        // BROGM_INFO is now 1, so the menu below would offer 10 straight away; disabling it holds
        // the next piece back.
        DisablePhrase(10);
        break;
    case 10: {
        // The value picks the phrase before it is raised: 1 gives 12, 2 gives 13, 3 gives 14, and
        // from then on 14 repeats.
        const uint32_t v = State("BROGM_INFO");
        if (v >= 1 && v <= 3)
            NpcPhrase(static_cast<int>(11 + v), nullptr);
        StepTo3("BROGM_INFO", v);
        DisablePhrase(10);
        break;
    }
    case 15: case 17: case 19: case 21:
        NpcPhrase(r + 1, nullptr);
        // Each response moves the row one step, 15 to 1 and 21 to 4, which makes the menu below
        // offer the next one in the same talk.
        Set("BROGM_STACK_1", static_cast<uint32_t>((r - 15) / 2 + 1));
        break;
    case 37:
        NpcPhrase(38, nullptr);
        Set("BROGM_HOSTILE_STACK_3", 1);
        break;
    case 39:
        NpcPhrase(40, nullptr);
        DisablePhrase(39);
        break;
    case 41:
        NpcPhrase(42, nullptr);
        Set("BROGM_HOSTILE_STACK_4", 1);
        break;
    case 43:
        NpcPhrase(44, nullptr);
        // Moves the row off 4, the one value at which 41 and 43 are offered.
        Set("BROGM_MISSION", 5);
        break;
    default: break;
    }
    // The rows are read again after the switch, so the menu reflects what the reply has just
    // changed.
    if (State("BROGM_INFO") == 0)
        AddPlayerResponse(9, BrogmashHostileTalk, nullptr);
    else if (IsPhraseEnabled(10))
        AddPlayerResponse(10, BrogmashHostileTalk, nullptr);
    const uint32_t stack = State("BROGM_STACK_1");
    if (stack < 4) {
        // Steps 0 to 3 offer 15, 17, 19 and 21. At step 4 comes the farewell 23, unless
        // TEMU_RAK_FRENZY is set; then the row skips to 5 and 23 is never shown.
        AddPlayerResponse(static_cast<uint16_t>(15 + 2 * stack), BrogmashHostileTalk, nullptr);
    } else if (stack == 4) {
        if (State("TEMU_RAK_FRENZY"))
            Set("BROGM_STACK_1", 5);
        else
            AddPlayerResponse(23, BrogmashFarewell, nullptr);
    }
    AddPlayerResponse(State("BROGM_HOSTILE_STACK_2") ? 35 : 33, BrogmashFarewell, nullptr);
    if (State("BROGM_HOSTILE_STACK_3") == 0)
        AddPlayerResponse(37, BrogmashHostileTalk, nullptr);
    else if (IsPhraseEnabled(39))
        AddPlayerResponse(39, BrogmashHostileTalk, nullptr);
    if (State("BROGM_MISSION") == 4)
        AddPlayerResponse(State("BROGM_HOSTILE_STACK_4") ? 43 : 41, BrogmashHostileTalk, nullptr);
    // This farewell and the one for BROGM_HOSTILE_STACK_2 have no condition, so the menu cannot
    // come out empty.
    AddPlayerResponse(State("BROGM_HOSTILE_STACK_5") ? 47 : 45, BrogmashFarewell, nullptr);
}

void BrogmashHelixTalk(uint16_t r)
{
    switch (r) {
    case 49:
        NpcPhrase(50, nullptr);
        Set("BROGM_CULTURE", 1);
        break;
    case 53: case 55:
        NpcPhrase(r + 1, nullptr);
        Set("BROGM_INTRO", r == 53 ? 1 : 2);
        break;
    default: break;
    }
    if (State("BROGM_CULTURE"))
        AddPlayerResponse(51, BrogmashFarewell, nullptr);
    else
        AddPlayerResponse(49, BrogmashHelixTalk, nullptr);
    // 0 offers 53, 1 offers 55, and 2 or more offers neither. Joining writes the same row with a
    // new meaning, the index of the allied greeting.
    const uint32_t intro = State("BROGM_INTRO");
    if (intro == 0)
        AddPlayerResponse(53, BrogmashHelixTalk, nullptr);
    else if (intro == 1)
        AddPlayerResponse(55, BrogmashHelixTalk, nullptr);
    if (State("BROGM_DEMEANOR") == 0)
        AddPlayerResponse(57, BrogmashFarewell, nullptr);
    AddPlayerResponse(59, BrogmashFarewell, nullptr);
}

void BrogmashCultureTalk(uint16_t r)
{
    if (r == 135 || r == 137 || r == 139) {
        NpcPhrase(r + 1, nullptr);
        // Stores 1, 2 or 3 for 135, 137 or 139, the values CulturePhrase speaks from.
        Set("BROGM_CULTURE", static_cast<uint32_t>((r - 135) / 2 + 1));
    }
    NpcPhrase(99, nullptr);
    for (uint16_t q : {107, 100, 102, 104})
        AddPlayerResponse(q, BrogmashFarewell, nullptr);
}

void BrogmashJoinTalk(uint16_t r)
{
    switch (r) {
    // The stored number is the index into kGreeting in AlliedGreeting, so it must stay within 0 to
    // 3. It does not follow response order: 125 stores 2 and 127 stores 1. The 0 is written out
    // because the helix talk may have left 1 or 2.
    case 123: NpcPhrase(124, nullptr); Set("BROGM_INTRO", 0); break;
    case 127: NpcPhrase(128, nullptr); Set("BROGM_INTRO", 1); break;
    case 125: NpcPhrase(126, nullptr); Set("BROGM_INTRO", 2); break;
    case 129: NpcPhrase(130, nullptr); Set("BROGM_INTRO", 3); break;
    default: break;
    }
    NpcPhrase(131, nullptr);
    for (uint16_t q : {135, 137, 139})
        AddPlayerResponse(q, BrogmashCultureTalk, nullptr);
}

void BrogmashAllyTalk(uint16_t r)
{
    switch (r) {
    case 88: case 90:
        NpcPhrase(r + 1, nullptr);
        DisablePhrase(r);
        break;
    case 94: {
        const uint32_t v = State("BROGM_INFO");
        if (v <= 3)
            NpcPhrase(static_cast<int>(95 + v), nullptr);
        StepTo3("BROGM_INFO", v);
        DisablePhrase(94);
        break;
    }
    case 109: {
        // The low two bits hold the attitude and bit 2 marks that it has been explained. With 2
        // stored, phrase 114 is spoken and 6 is saved; next time 6 & 3 is still 2, but 6 is above
        // 3, so 115 follows.
        const uint32_t d = State("BROGM_DEMEANOR");
        const bool fresh = d <= 3;
        switch (d & 3) {
        case 0: NpcPhrase(fresh ? 110 : 111, nullptr); break;
        case 1: NpcPhrase(fresh ? 112 : 113, nullptr); break;
        case 2: NpcPhrase(fresh ? 114 : 115, nullptr); break;
        default: NpcPhrase(d == 3 ? 116 : 117, nullptr); break;
        }
        Set("BROGM_DEMEANOR", d | 4);
        DisablePhrase(109);
        break;
    }
    default: break;
    }
    if (AtHelix()) {
        if (IsPhraseEnabled(88))
            AddPlayerResponse(88, BrogmashAllyTalk, nullptr);
    } else {
        if (IsPhraseEnabled(90))
            AddPlayerResponse(90, BrogmashAllyTalk, nullptr);
        // Giving up the helix's protection can be chosen away from the helix but not while meeting
        // there.
        AddPlayerResponse(92, BrogmashFarewell, nullptr);
    }
    for (uint16_t q : {94, 109})
        if (IsPhraseEnabled(q))
            AddPlayerResponse(q, BrogmashAllyTalk, nullptr);
    AddPlayerResponse(118, BrogmashFarewell, nullptr);
}

// The allies' opening words by the place of the meeting, with what they say
// about their culture between them.
void AllyOpening(int f)
{
    NpcPhrase(f, nullptr);
    CulturePhrase();
    NpcPhrase(f + 1, nullptr);
    BrogmashAllyTalk(0);
}

void AlliedGreeting(void)
{
    // Every intro value owns four consecutive phrases, one for each visit count: intro 2 on visit
    // count 3 gives 74 + 3 = 77.
    static const int kGreeting[4] = {66, 70, 74, 78};
    const uint32_t intro = State("BROGM_INTRO");
    const uint32_t v = State("BROGM_VISITS");
    // Guards the table index as well as the phrase range; a larger value in either row skips the
    // greeting, and the opening below still follows.
    if (intro <= 3 && v <= 3)
        NpcPhrase(static_cast<int>(kGreeting[intro] + v), nullptr);
    if (v < 3)
        SetCounterState("BROGM_VISITS", v + 1);
    int f = 82;
    // The helix is tested first, so with both flags set its words win and the homeworld is not
    // recorded.
    if (AtHelix()) {
        f = 86;
    } else if (AtHome()) {
        f = 84;
        AddKnowHomeworld(0x40);
    }
    AllyOpening(f);
}

// The kills that turn the BROGMASH into allies, by difficulty.
uint32_t BodyCountToJoin(void)
{
    switch (GlobData.sis.difficulty) {
    case 1: return 15;
    case 2: return 30;
    default: return 25;
    }
}

void HostileOpening(void)
{
    const uint32_t bodies = State("BROGMASH_BODY_COUNT");
    if (bodies >= BodyCountToJoin()) {
        NpcPhrase(63, nullptr);
        // The hostile greetings counted in this row too; from 0 the allied greetings start with
        // their first phrase. BROGM_MANNER is what sends later talks to the allied branch.
        Set("BROGM_VISITS", 0);
        Set("BROGM_MANNER", 1);
        Set("BROGM_STACK_1", 0);
        SetRaceAllied(kBrogmashRace, true);
        for (uint16_t q : {123, 125, 127, 129})
            AddPlayerResponse(q, BrogmashJoinTalk, nullptr);
        return;
    }
    // The level makes each warning a one-time remark ahead of the usual greeting. With 20 kills,
    // level 0 gives 65 and the next talk gives 64. Where 15 kills are enough to join, the branch
    // above 15 is never reached.
    const uint32_t level = State("BROGM_BODY_LEVEL");
    if (bodies > 15) {
        if (level == 1) {
            Set("BROGM_BODY_LEVEL", 2);
            NpcPhrase(64, nullptr);
        } else if (level == 0) {
            Set("BROGM_BODY_LEVEL", 1);
            NpcPhrase(65, nullptr);
        }
    } else if (bodies >= 8 && level == 0) {
        Set("BROGM_BODY_LEVEL", 1);
        NpcPhrase(65, nullptr);
    }
    if (AtHome()) {
        GreetFourVisits("BROGM_HOME_VISITS", 5, 6, 7, 8);
        AddKnowHomeworld(0x40);
    } else {
        const uint32_t mission = State("BROGM_MISSION");
        if (mission >= 1 && mission <= 3) {
            const bool firstTime = State("BROGM_MISSION_VISITS") == 0;
            // Each mission value has a first and a later phrase: mission 2 gives 24 + 4 - 1 = 27
            // at first and 28 afterwards.
            NpcPhrase(static_cast<int>(24 + 2 * mission - (firstTime ? 1 : 0)), nullptr);
            Set("BROGM_MISSION_VISITS", 1);
        } else {
            GreetFourVisits("BROGM_VISITS", 1, 2, 3, 4);
        }
    }
    BrogmashHostileTalk(0);
}

void BrogmashComm_intro(void)
{
    if (CurrentActivity() == ACTIVITY_GAME_END) {
        NpcPhrase(152, nullptr);
        SetConversationSegue(SEGUE_PEACE);
        return;
    }
    const bool manner = State("BROGM_MANNER") != 0;
    // Tested ahead of the friendly manner, so having the helix turns even allies hostile, except
    // in the extended game while the alliance state is 1. The segue must be set here because init
    // may have chosen peace.
    if (State("AQUA_HELIX") && !(GlobData.sis.extended && RaceAllianceState(kBrogmashRace) == 1)) {
        GreetFirstAndLater("HELIX_VISITS", 61, 62);
        SetConversationSegue(SEGUE_HOSTILE);
        return;
    }
    if (State("GOSTRANE_FIGHT_BROGMASH")) {
        // At difficulty 2 a meeting at the helix skips this short exchange: allies go on to
        // AllyOpening, the others fall through to the helix talk at the end.
        if (!(GlobData.sis.difficulty == 2 && AtHelix())) {
            const bool second = State("BROGM_VISITS") == 1;
            if (manner)
                NpcPhrase(second ? 149 : 148, nullptr);
            else
                NpcPhrase(second ? 151 : 150, nullptr);
            Set("BROGM_VISITS", 1);
            SetConversationSegue(SEGUE_PEACE);
            return;
        }
        if (manner) {
            AllyOpening(86);
            return;
        }
    } else if (manner) {
        AlliedGreeting();
        return;
    }
    if (!AtHelix()) {
        HostileOpening();
        return;
    }
    GreetFirstAndLater("HELIX_VISITS", 31, 32);
    BrogmashHelixTalk(0);
}

}  // namespace

ConversationData* BrogmashComm_init(void)
{
    g_brogmash.intro = BrogmashComm_intro;
    g_brogmash.post = BrogmashComm_post;
    g_brogmash.uninit = UninitScript;
    OpenCommLuaState(nullptr, nullptr);
    SetCommonSubtitlePlacement(&g_brogmash);
    // Sets the outcome that holds until a branch or farewell replaces it. A talk in which they
    // join starts out hostile and turns peaceful in the farewell that ends the culture questions.
    SetConversationSegue(State("BROGM_MANNER") || CurrentActivity() == ACTIVITY_GAME_END ? SEGUE_PEACE
                                                                                         : SEGUE_HOSTILE);
    return &g_brogmash;
}
