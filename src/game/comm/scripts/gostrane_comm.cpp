// The GOSTRANE: met as fleets, at their home world, guarding the VYLLIX,
// while the player poses as their gods, and in their holy war. Ordinary
// meetings turn peaceful when the player talks and hostile again on most
// farewells; the holy war's speeches send their group in the system away or
// after the flagship.
#include "game/comm/comm_session.h"
#include "game/comm/conversation_data.h"
#include "game/comm/npc_phrases.h"
#include "game/comm/comm_scripts.h"
#include "game/comm/script_support.h"
#include "game/world/ip_groups.h"
#include "game/state/game_activity.h"
#include "game/state/game_events.h"
#include "game/state/game_clock.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/lua_glue.h"
#include "core/startup/startup_globals.h"

namespace {

using commscript::UninitScript;

// Chooses one of several separate talks by the circumstances of the meeting and runs it through
// menus. The intro tests the saved state and the place flags in a fixed order, then speaks or
// enters a menu with 0 for no response yet. Each menu answers the chosen response, disables spent
// questions and offers what is left, and the sub-menus lead back to the menu they came from. Exit
// answers the parting responses and sets the outcome, while some speeches also write g_groupOrder.
// Progress is kept in saved game states, some of them read by more than one talk.
void GostraneComm_intro(void);
void GostraneComm_post(void) {}

// The count 4 must agree with the ambient rows. The text position is set by init, and frames 1-5
// are the talking frames.
ConversationData g_gostrane = {
    CONV_GOSTRANE, nullptr, nullptr, nullptr,
    "comm.gostrane.graphics", "comm.gostrane.font",
    {255, 255, 255, 255}, {0, 0, 0, 255}, {0, 0}, 0, 1, VALIGN_MIDDLE,
    "comm.gostrane.colortable", "comm.gostrane.music", nullptr, nullptr, nullptr,
    "comm.gostrane.dialogue",
    4,
    {
        {6, 5, ANIM_CIRCULAR, 42, 0, 840, 2520, 0},
        {11, 5, ANIM_CIRCULAR, 42, 0, 840, 2520, 0},
        {16, 5, ANIM_CIRCULAR, 42, 0, 840, 2520, 0},
        {21, 6, ANIM_CIRCULAR, 42, 0, 840, 2520, 0},
    },
    {0, 0, 0, 0, 0, 0, 0, 0},
    {1, 5, 0, 56, 0, 70, 0, 0},
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// Bits of GLOBAL_FLAGS_AND_DATA. When more than one is set, the order of the tests in the intro
// decides which talk is held.
constexpr uint32_t kGodsPose = 0x10;
constexpr uint32_t kHolyWar = 0x20;
constexpr uint32_t kGuardingVyllix = 0x40;
constexpr uint32_t kHomeWorld = 0x80;

uint32_t Flags(void) { return getGameState("GLOBAL_FLAGS_AND_DATA"); }

// Speaks `first` at 0 and `later` at 1 (staying 1); from 2 on only counts.
void TwoStep(const char* name, int first, int later)
{
    const uint32_t v = getGameState(name);
    if (v == 0) {
        NpcPhrase(first, nullptr);
        setGameState(name, 1);
    } else if (v == 1) {
        NpcPhrase(later, nullptr);
    } else if (v < 255) {
        // Counting stops at 255, so the value cannot run past a byte.
        setGameState(name, int(v + 1));
    }
}

// Speaks the phrase of the property's value (capped at the last phrase) and
// counts one more, at most the last.
void Counter(const char* name, const int* phrases, uint32_t last)
{
    // The array needs last + 1 entries. With last = 4 a stored 9 is read as 4, speaks the fifth
    // phrase and is written back as 4.
    uint32_t v = getGameState(name);
    if (v > last)
        v = last;
    NpcPhrase(phrases[v], nullptr);
    setGameState(name, int(v < last ? v + 1 : last));
}

void Exit(uint16_t r);
void HomeMenu(uint16_t r);
void WorshipMenu(uint16_t r);
void MissionMenu(uint16_t r);
void DeceiveMenu(uint16_t r);
void QuestionsMenu(uint16_t r);

void Exit(uint16_t r)
{
    // Hostility is the rule and is set first; just 75 and 109 turn it into peace, and they differ
    // in the order they leave for the group.
    SetConversationSegue(SEGUE_HOSTILE);
    if (r == 75 || r == 109) {
        NpcPhrase(36, nullptr);
        g_groupOrder = r == 109 ? 1 : 0;
        SetConversationSegue(SEGUE_PEACE);
    } else if (r >= 78 && r <= 81) {
        // The answers do not run in step with the responses: 80 gets 27 and 81 gets 26.
        static const int kPhrases[4] = {24, 25, 27, 26};
        NpcPhrase(kPhrases[r - 78], nullptr);
    } else if (r == 82) {
        NpcPhrase(29, nullptr);
        // 82 does not end the talk: it leads to 83, which comes back to this function for its
        // answer.
        AddPlayerResponse(83, Exit, nullptr);
    } else if (r >= 83 && r <= 85) {
        static const int kPhrases[3] = {30, 32, 33};
        NpcPhrase(kPhrases[r - 83], nullptr);
    } else if (r >= 87 && r <= 91) {
        static const int kPhrases[5] = {42, 43, 44, 45, 46};
        // Must be tested before Counter moves the value on. At 2 the phrase about to be spoken is
        // 44, and the homeworld becomes known along with it.
        if (getGameState("GOSTRANE_INFO") == 2)
            setGameState("KNOW_HOMEWORLD", int(getGameState("KNOW_HOMEWORLD") | 0x800));
        Counter("GOSTRANE_INFO", kPhrases, 4);
    } else if (r >= 92 && r <= 96) {
        static const int kPhrases[5] = {47, 48, 49, 50, 52};
        NpcPhrase(kPhrases[r - 92], nullptr);
    } else if (r == 108) {
        NpcPhrase(65, nullptr);
    }
}

// Entered with 0 from the intro, and with 77 or 76 on the way back from the worship and mission
// menus. The three exits offered here all end in hostility.
void HomeMenu(uint16_t r)
{
    if (r == 0)
        TwoStep("GOSTRANE_HOME_VISITS", 51, 28);
    else if (r == 76)
        NpcPhrase(21, nullptr);
    else if (r == 77)
        NpcPhrase(22, nullptr);
    // The worship menu disables 97 once it has no questions left, which closes that road.
    if (IsPhraseEnabled(97))
        AddPlayerResponse(97, WorshipMenu, nullptr);
    if (IsPhraseEnabled(102))
        AddPlayerResponse(102, MissionMenu, nullptr);
    AddPlayerResponse(84, Exit, nullptr);
    AddPlayerResponse(85, Exit, nullptr);
    AddPlayerResponse(96, Exit, nullptr);
}

void WorshipMenu(uint16_t r)
{
    if (r == 97) {
        NpcPhrase(53, nullptr);
    } else if (r >= 98 && r <= 101) {
        // Responses 98 to 101 are answered by phrases 54 to 57 in the same order.
        NpcPhrase(54 + (r - 98), nullptr);
        DisablePhrase(r);
    }
    int offered = 0;
    for (uint16_t q : {98, 99})
        if (IsPhraseEnabled(q)) {
            AddPlayerResponse(q, WorshipMenu, nullptr);
            ++offered;
        }
    // 100 and 101 form a chain, the second appearing after the first is spent. 97 is disabled just
    // when these two and both questions above are used up.
    if (IsPhraseEnabled(100))
        AddPlayerResponse(100, WorshipMenu, nullptr);
    else if (IsPhraseEnabled(101))
        AddPlayerResponse(101, WorshipMenu, nullptr);
    else if (offered == 0)
        DisablePhrase(97);
    AddPlayerResponse(77, HomeMenu, nullptr);
}

void MissionMenu(uint16_t r)
{
    static const int kAnswers[6] = {59, 60, 61, 63, 64};
    if (r == 102) {
        NpcPhrase(58, nullptr);
    } else if (r >= 103 && r <= 107) {
        // The answers skip 62, hence the table: 105 gets 61 and 106 gets 63.
        NpcPhrase(kAnswers[r - 103], nullptr);
        DisablePhrase(r);
    }
    for (uint16_t q : {103, 104, 105, 106})
        if (IsPhraseEnabled(q))
            AddPlayerResponse(q, MissionMenu, nullptr);
    // The parting 108 takes the place of 107 once that has been asked; until then the way out is
    // back through the home menu.
    if (IsPhraseEnabled(107))
        AddPlayerResponse(107, MissionMenu, nullptr);
    else
        AddPlayerResponse(108, Exit, nullptr);
    AddPlayerResponse(76, HomeMenu, nullptr);
}

// The opening is spoken for 0 alone; coming back through 72 gives phrase 1 and the remaining
// choices.
void DeceiveMenu(uint16_t r)
{
    if (r == 0) {
        if (getGameState("GOSTRANE_FIGHT_BROGMASH")) {
            NpcPhrase(8, nullptr);
        } else if (getGameState("GOSTRANE_DECEIVED")) {
            NpcPhrase(9, nullptr);
        } else {
            switch (getGameState("GOSTRANE_GODS_SPOKEN")) {
            case 1: NpcPhrase(10, nullptr); setGameState("GOSTRANE_GODS_SPOKEN", 2); break;
            case 2: NpcPhrase(11, nullptr); setGameState("GOSTRANE_GODS_SPOKEN", 3); break;
            case 3: NpcPhrase(12, nullptr); break;
            // Covers 0 and any value above 3: phrase 34 is spoken and the count starts again at 1.
            // Later meetings go through 10 and 11 to 12, which repeats.
            default: NpcPhrase(34, nullptr); setGameState("GOSTRANE_GODS_SPOKEN", 1); break;
            }
        }
    } else if (r == 86) {
        NpcPhrase(35, nullptr);
        // Set before the offers below, so that 86 cannot be chosen a second time.
        setGameState("GOSTRANE_DECEIVED", 1);
        AddGameEvent(RELATIVE_EVENT, 0, 0, 0, ADVANCE_GOSTRANE_MISSION);
    } else if (r == 74) {
        static const int kPhrases[3] = {16, 17, 18};
        Counter("GOSTRANE_WORSHIP", kPhrases, 2);
        DisablePhrase(74);
    } else if (r == 72) {
        NpcPhrase(1, nullptr);
    }
    if (!getGameState("GOSTRANE_DECEIVED"))
        AddPlayerResponse(86, DeceiveMenu, nullptr);
    if (IsPhraseEnabled(74))
        AddPlayerResponse(74, DeceiveMenu, nullptr);
    // Stays on offer until the questions menu has run dry and disables it.
    if (IsPhraseEnabled(73))
        AddPlayerResponse(73, QuestionsMenu, nullptr);
    AddPlayerResponse(75, Exit, nullptr);
}

// Responses 68 to 71 are answered by phrases 2 to 5, each once. 72 leads back to the calling menu.
void QuestionsMenu(uint16_t r)
{
    if (r == 73) {
        NpcPhrase(15, nullptr);
    } else if (r >= 68 && r <= 71) {
        NpcPhrase(2 + (r - 68), nullptr);
        DisablePhrase(r);
    }
    int offered = 0;
    for (uint16_t q : {68, 69})
        if (IsPhraseEnabled(q)) {
            AddPlayerResponse(q, QuestionsMenu, nullptr);
            ++offered;
        }
    if (IsPhraseEnabled(70)) {
        AddPlayerResponse(70, QuestionsMenu, nullptr);
        if (IsPhraseEnabled(71))
            AddPlayerResponse(71, QuestionsMenu, nullptr);
    } else if (IsPhraseEnabled(71)) {
        AddPlayerResponse(71, QuestionsMenu, nullptr);
    } else if (offered == 0) {
        // Reached when all four questions are spent, so the menu before it stops offering this
        // one.
        DisablePhrase(73);
    }
    AddPlayerResponse(72, DeceiveMenu, nullptr);
}

void HolyWar(void)
{
    // This and the next case return without setting an outcome; the peace that init chose for the
    // holy war flag stands.
    if (getGameState("GOSTRANE_FIGHT_BROGMASH")) {
        NpcPhrase(6, nullptr);
        return;
    }
    if (getGameState("GOSTRANE_DECEIVED")) {
        NpcPhrase(7, nullptr);
        return;
    }
    if (GlobData.sis.extended) {
        static const int kSpeeches[6] = {13, 34, 10, 11, 12, 31};
        // The same count is used by DeceiveMenu with other phrases for its values, so a change of
        // numbering here affects both.
        uint32_t spoken = getGameState("GOSTRANE_GODS_SPOKEN");
        if (spoken > 5)
            spoken = 5;
        NpcPhrase(kSpeeches[spoken], nullptr);
        // The sixth speech, phrase 31, gives the group its order and leaves the player nothing to
        // answer. The count stays at 5, so later talks repeat it.
        if (spoken == 5)
            g_groupOrder = 2;
        setGameState("GOSTRANE_GODS_SPOKEN", int(spoken < 5 ? spoken + 1 : 5));
        if (spoken < 5) {
            // Both responses part in peace but leave different group orders, 1 for 109 and 0 for
            // 75.
            AddPlayerResponse(109, Exit, nullptr);
            AddPlayerResponse(75, Exit, nullptr);
        }
        SetConversationSegue(SEGUE_PEACE);
        return;
    }
    NpcPhrase(13, nullptr);
    SetConversationSegue(SEGUE_PEACE);
}

void GostraneComm_intro(void)
{
    const uint32_t flags = Flags();
    // Tested before the place flags, so this talk is held wherever the meeting happens. Its four
    // responses all end in hostility, although init starts it as peaceful.
    if (getGameState("PROBE_GOSTRANE_ENCOUNTER")) {
        NpcPhrase(23, nullptr);
        for (uint16_t r : {78, 79, 81, 80})
            AddPlayerResponse(r, Exit, nullptr);
    } else if (flags & kHomeWorld) {
        HomeMenu(0);
    } else if (flags & kGuardingVyllix) {
        TwoStep("GOSTRANE_VYLLIX_VISITS", 20, 19);
        AddPlayerResponse(82, Exit, nullptr);
        AddPlayerResponse(83, Exit, nullptr);
    } else if (flags & kHolyWar) {
        HolyWar();
    } else if (flags & kGodsPose) {
        DeceiveMenu(0);
    } else if (getGameState("GOSTRANE_FIGHT_BROGMASH")) {
        SetConversationSegue(SEGUE_PEACE);
        NpcPhrase(67, nullptr);
    } else if (getGameState("GOSTRANE_DECEIVED")) {
        SetConversationSegue(SEGUE_PEACE);
        NpcPhrase(66, nullptr);
    } else {
        // Peace holds while the player is talking; each response offered in this branch then turns
        // it to hostility in Exit.
        SetConversationSegue(SEGUE_PEACE);
        static const int kGreetings[5] = {37, 38, 39, 40, 41};
        Counter("GOSTRANE_VISITS", kGreetings, 4);
        const uint32_t info = getGameState("GOSTRANE_INFO");
        // Offers the response that fits the counter: 2 gives 89, which Exit answers with phrase
        // 44. A value above 4 has no response of its own and is left out.
        if (info <= 4)
            AddPlayerResponse(uint16_t(87 + info), Exit, nullptr);
        for (uint16_t r : {92, 93, 94, 95})
            AddPlayerResponse(r, Exit, nullptr);
    }
}

}  // namespace

ConversationData* GostraneComm_init(void)
{
    g_gostrane.intro = GostraneComm_intro;
    g_gostrane.post = GostraneComm_post;
    g_gostrane.uninit = UninitScript;
    OpenCommLuaState(nullptr, nullptr);
    SetCommonSubtitlePlacement(&g_gostrane);
    // Must follow the common placement, so that this height is the one that stays: 64 at factor 0,
    // 256 at factor 2.
    g_gostrane.textBaseline.y = int16_t(64 << ResolutionFactor);
    const bool peace = getGameState("PROBE_GOSTRANE_ENCOUNTER") || (Flags() & (kGodsPose | kHolyWar)) ||
                       CurrentActivity() == ACTIVITY_GAME_END;
    // The home world and the guard over the VYLLIX start as hostile, and their menus offer no
    // peaceful exit.
    SetConversationSegue(peace ? SEGUE_PEACE : SEGUE_HOSTILE);
    return &g_gostrane;
}
