// The OMBERLUX at their home world: never hostile here, a set of question
// topics whose goal is learning that their probes are broken and getting
// the self-destruct code that calls them back.
#include "core/startup/startup_globals.h"
#include "game/comm/comm_session.h"
#include "game/comm/comm_counters.h"
#include "game/comm/conversation_data.h"
#include "game/comm/npc_phrases.h"
#include "game/comm/portrait_animation.h"
#include "game/comm/comm_scripts.h"
#include "game/comm/script_support.h"
#include "game/state/game_clock.h"
#include "game/state/game_events.h"
#include "game/state/game_state.h"

namespace {

using commscript::State;

void OmberluxComm_intro(void);
void OmberluxComm_post(void) {}
using commscript::UninitScript;

// The 13 matches the number of animation entries and has to change with them. From the second
// entry on, the first two numbers run on without gaps: 16 plus 6 gives 22, the start of the next
// entry.
ConversationData g_omberlux = {
    CONV_OMBERLUX, nullptr, nullptr, nullptr,
    "comm.omberlux.graphics", "comm.omberlux.font",
    {255, 255, 255, 255}, {0, 0, 0, 255}, {0, 0}, 0, 1, VALIGN_TOP,
    "comm.omberlux.colortable", "comm.omberlux.music", nullptr, nullptr, nullptr,
    "comm.omberlux.dialogue",
    13,
    {
        {0, 5, 0x111, 105, 525, 105, 525, 0},
        {1, 5, 0x4, 56, 56, 840, 2520, 0},
        {6, 5, 0x4, 56, 56, 840, 2520, 0},
        {11, 5, 0x4, 56, 56, 840, 2520, 0},
        {16, 6, 0x4, 56, 56, 840, 2520, 0},
        {22, 8, 0x2, 56, 0, 56, 0, 0},
        {30, 9, 0x2, 56, 56, 840, 2520, 0x300},
        {39, 4, 0x2, 56, 0, 840, 2520, 0},
        {43, 5, 0x2, 56, 0, 840, 2520, 0x40},
        {48, 6, 0x2, 56, 0, 840, 2520, 0x40},
        {54, 6, 0x2, 56, 0, 840, 2520, 0x1000},
        {60, 7, 0x2, 56, 0, 840, 2520, 0x1000},
        {67, 8, 0x2, 56, 0, 840, 2520, 0xC00},
    },
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

void Set(const char* name, int value) { setGameState(name, value); }

// The talks hand control to one another in loops, for example MainTalk to ProbeTalk to ProgramTalk
// and back, so they are declared before the first one is defined.
void MainTalk(uint16_t r);
void Talk8(uint16_t r);
void Talk38(uint16_t r);
void ProbeTalk(uint16_t r);
void ProgramTalk(uint16_t r);
void Talk97(uint16_t r);
void Talk105(uint16_t r);
void Farewell(uint16_t r);

// Offers the responses of a slot menu: the first slot, then the others in
// order; -1 entries are left out.
void OfferSlots(const int* slots, int count, int first, ResponseHandler handler)
{
    // A first index outside the list, or one whose slot is -1, adds nothing here, and the loop
    // then lists the remaining slots in order. With first = 1 and three filled slots the order is
    // 1, 0, 2.
    if (first >= 0 && first < count && slots[first] >= 0)
        AddPlayerResponse(uint16_t(slots[first]), handler, nullptr);
    for (int i = 0; i < count; ++i)
        if (i != first && slots[i] >= 0)
            AddPlayerResponse(uint16_t(slots[i]), handler, nullptr);
}

// The hub of the conversation. It answers r, stores the progress and rebuilds the menu from the
// stored counters. The intro passes 0, while 22, 48, 73 and 113 arrive here from the other talks
// as their ways back.
void MainTalk(uint16_t r)
{
    int first = 0;
    switch (r) {
    case 6:
        NpcPhrase(7, nullptr);
        Set("OMBERLUX_STACK1", 1);
        DisablePhrase(6);
        break;
    case 24:
        NpcPhrase(25, nullptr);
        // Besides moving the first topic on, this opens the probe questions at the bottom of the
        // menu.
        Set("PLAYER_KNOWS_PROBE", 1);
        Set("OMBERLUX_STACK1", 2);
        break;
    case 26: case 28: case 30: case 32: case 34:
        NpcPhrase(r + 1, nullptr);
        // Response 30 stores 3 + 2 = 5, which selects 32 from the table below. Response 34 stores
        // 7, one past the last index, and so closes the topic.
        Set("OMBERLUX_STACK1", 3 + (r - 26) / 2);
        break;
    case 36:
        NpcPhrase(37, nullptr);
        Set("OMBERLUX_STACK2", 1);
        first = 1;
        break;
    case 38:
        // Talk38 speaks the reply and adds its own menu, so returning here keeps the main menu
        // from being added on top of it.
        Talk38(38);
        return;
    case 50: case 52: case 54:
        NpcPhrase(r + 1, nullptr);
        Set("OMBERLUX_STACK3", 1 + (r - 50) / 2);
        first = 2;
        break;
    case 22: case 48: case 73:
        NpcPhrase(r == 73 ? 74 : r + 1, nullptr);
        break;
    case 113:
        NpcPhrase(114, nullptr);
        // The goal of the conversation, reached from Talk105. Knowing the probes are broken closes
        // the probe questions, and the intro uses the same state to pick a special greeting on the
        // next visit.
        Set("OMBERLUX_KNOW_BROKEN", 1);
        Set("DESTRUCT_CODE_ON_SHIP", 1);
        Set("OMBERLUX_MULTIPLIER", int(State("OMBERLUX_MULTIPLIER")) + 1);
        AddGameEvent(RELATIVE_EVENT, 0, 0, 0, OMBERLUX_RAMP_DOWN);
        break;
    default:
        break;
    }
    static const int kStack1[7] = {6, 24, 26, 28, 30, 32, 34};
    const uint32_t s1 = State("OMBERLUX_STACK1");
    const uint32_t s2 = State("OMBERLUX_STACK2");
    const uint32_t s3 = State("OMBERLUX_STACK3");
    // One slot for each counter, with -1 for a finished topic. A third counter of 1 gives 50 + 2 =
    // 52. The middle slot is filled below because 38 also depends on whether Talk38 has disabled
    // it.
    int slots[3] = {s1 < 7 ? kStack1[s1] : -1, -1, s3 < 3 ? 50 + 2 * int(s3) : -1};
    if (s2 == 0)
        slots[1] = 36;
    else if (s2 == 1 && IsPhraseEnabled(38))
        slots[1] = 38;
    if (slots[0] == 6 && !IsPhraseEnabled(6))
        slots[0] = -1;
    OfferSlots(slots, 3, first, MainTalk);
    // This topic needs at least one answer from the first slot. Its counter gives 8 on the first
    // time and 10 after that, and Talk8 sets it to 2 when nothing is left to ask.
    if (s1 != 0) {
        const uint32_t s4 = State("OMBERLUX_STACK4");
        if (s4 == 0)
            AddPlayerResponse(8, Talk8, nullptr);
        else if (s4 == 1)
            AddPlayerResponse(10, Talk8, nullptr);
    }
    // Offered from the moment the player hears about the probe until the OMBERLUX learn that it is
    // broken. ProbeTalk disables 61 when it has no questions left, which removes the entry.
    if (State("PLAYER_KNOWS_PROBE") && !State("OMBERLUX_KNOW_BROKEN")) {
        const uint32_t s5 = State("OMBERLUX_STACK5");
        if (s5 == 0)
            AddPlayerResponse(59, ProbeTalk, nullptr);
        else if (s5 == 1 && IsPhraseEnabled(61))
            AddPlayerResponse(61, ProbeTalk, nullptr);
    }
    AddPlayerResponse(56, Farewell, nullptr);
}

void Talk8(uint16_t r)
{
    switch (r) {
    case 8:
        NpcPhrase(9, nullptr);
        Set("OMBERLUX_STACK4", 1);
        break;
    case 10: NpcPhrase(11, nullptr); break;
    case 12: NpcPhrase(13, nullptr); Set("OMBERLUX_KNOW_EARTH", 1); break;
    case 14: NpcPhrase(15, nullptr); Set("OMBERLUX_KNOW_EXPLORE", 1); break;
    case 16: NpcPhrase(17, nullptr); Set("OMBERLUX_KNOW_XANDREL", 1); break;
    case 18: NpcPhrase(19, nullptr); Set("OMBERLUX_KNOW_XANDREL", 2); break;
    case 20: NpcPhrase(21, nullptr); Set("OMBERLUX_KNOW_GATHER", 1); break;
    default: break;
    }
    // Read after the switch, so an answer just given counts at once: 16 stores 1 and puts 18 at
    // the top of this very menu, and 18 stores 2, which removes both.
    const uint32_t xandrel = State("OMBERLUX_KNOW_XANDREL");
    bool offered = false;
    if (xandrel == 1) {
        AddPlayerResponse(18, Talk8, nullptr);
        offered = true;
    }
    if (!State("OMBERLUX_KNOW_EARTH")) {
        AddPlayerResponse(12, Talk8, nullptr);
        offered = true;
    }
    if (!State("OMBERLUX_KNOW_EXPLORE")) {
        AddPlayerResponse(14, Talk8, nullptr);
        offered = true;
    }
    if (xandrel == 0)
        AddPlayerResponse(16, Talk8, nullptr);
    if (!State("OMBERLUX_KNOW_GATHER"))
        AddPlayerResponse(20, Talk8, nullptr);
    AddPlayerResponse(22, MainTalk, nullptr);
    // The flag covers 18, 12 and 14, while 16 and 20 are covered by testing their states directly.
    // The topic is thus closed only when all five have been asked, and MainTalk stops offering it
    // after 22.
    if (xandrel != 0 && State("OMBERLUX_KNOW_GATHER") && !offered)
        Set("OMBERLUX_STACK4", 2);
}

void Talk38(uint16_t r)
{
    if (r == 38) {
        NpcPhrase(39, nullptr);
    } else if (r >= 40 && r <= 46) {
        NpcPhrase(r + 1, nullptr);
        DisablePhrase(r);
    }
    bool any = false;
    // The four questions are the even numbers 40 to 46, each answered by the phrase after it and
    // disabled once asked.
    for (int q = 40; q <= 46; q += 2)
        if (IsPhraseEnabled(q)) {
            AddPlayerResponse(uint16_t(q), Talk38, nullptr);
            any = true;
        }
    AddPlayerResponse(48, MainTalk, nullptr);
    // Disabling the entry question makes MainTalk leave its middle slot empty. The way back, 48,
    // has already been added, so the player can still leave.
    if (!any)
        DisablePhrase(38);
}

// Runs three independent threads, one per slot, each with its own stored counter. Answering 77
// passes control to ProgramTalk, and 95 brings it back here.
void ProbeTalk(uint16_t r)
{
    int first = 0;
    switch (r) {
    case 59: NpcPhrase(60, nullptr); Set("OMBERLUX_STACK5", 1); break;
    case 61: NpcPhrase(62, nullptr); break;
    case 63: case 65: case 67:
        NpcPhrase(r + 1, nullptr);
        Set("OMBERLUX_STACK7", 1 + (r - 63) / 2);
        // The thread just answered leads the next menu. After its last line, 67, that slot is
        // empty, so the lead goes to slot 0 instead.
        first = r == 67 ? 0 : 1;
        break;
    case 69: case 71:
        NpcPhrase(r + 1, nullptr);
        // The counter is shared with ProgramTalk. Response 71 stores 2, which ends the thread here
        // and makes ProgramTalk offer 91.
        Set("OMBERLUX_STACK8", 1 + (r - 69) / 2);
        first = r == 69 ? 2 : 0;
        break;
    case 75: NpcPhrase(76, nullptr); Set("OMBERLUX_STACK6", 1); break;
    case 77: ProgramTalk(77); return;
    case 95: NpcPhrase(96, nullptr); break;
    default: break;
    }
    int slots[3] = {-1, -1, -1};
    // The way to ProgramTalk opens only after the bug has been seen. Response 75 comes first and
    // moves the counter to 1, after which 77 takes its place.
    if (!State("OMBERLUX_KNOW_BROKEN") && State("PROBE_EXHIBITED_BUG")) {
        const uint32_t s6 = State("OMBERLUX_STACK6");
        slots[0] = s6 == 0 ? 75 : s6 == 1 ? 77 : -1;
    }
    const uint32_t s7 = State("OMBERLUX_STACK7");
    if (s7 < 3)
        slots[1] = 63 + 2 * int(s7);
    const uint32_t s8 = State("OMBERLUX_STACK8");
    if (s8 < 2)
        slots[2] = 69 + 2 * int(s8);
    OfferSlots(slots, 3, first, ProbeTalk);
    AddPlayerResponse(73, MainTalk, nullptr);
    // As long as 77 fills slot 0, response 61 stays enabled, and with it the way to the
    // self-destruct code.
    if (slots[0] < 0 && slots[1] < 0 && slots[2] < 0)
        DisablePhrase(61);
}

// Collects the three facts that 97 needs. The program comes from 79 and the priority from 93,
// which follows 91 and so depends on 69 and 71 having been asked in ProbeTalk. The effects come
// from 83, which appears once the other two are known.
void ProgramTalk(uint16_t r)
{
    int first = -1;  // 0 slot A, 1 slot B
    switch (r) {
    case 77: NpcPhrase(78, nullptr); break;
    // From now on the menu offers 81 in place of 79. Disabling it here keeps it from following
    // directly on the answer just given.
    case 79: NpcPhrase(80, nullptr); Set("PLAYER_KNOWS_PROGRAM", 1); DisablePhrase(81); break;
    case 81: NpcPhrase(82, nullptr); DisablePhrase(81); break;
    case 83: NpcPhrase(84, nullptr); Set("PLAYER_KNOWS_EFFECTS", 1); DisablePhrase(83); break;
    case 85: case 87: case 89:
        NpcPhrase(r + 1, nullptr);
        Set("OMBERLUX_STACK9", 1 + (r - 85) / 2);
        first = r == 89 ? -1 : 0;
        break;
    case 91: NpcPhrase(92, nullptr); Set("OMBERLUX_STACK8", 3); first = 1; break;
    case 93: NpcPhrase(94, nullptr); Set("PLAYER_KNOWS_PRIORITY", 1); DisablePhrase(93); break;
    default: break;
    }
    const uint32_t s9 = State("OMBERLUX_STACK9");
    const uint32_t s8 = State("OMBERLUX_STACK8");
    const int slotA = s9 < 3 ? 85 + 2 * int(s9) : -1;
    int slotB = -1;
    // Values below 2 mean the thread is still running in ProbeTalk, so nothing is offered for it
    // here.
    if (s8 == 2)
        slotB = 91;
    else if (s8 == 3 && IsPhraseEnabled(93))
        slotB = 93;
    // The slot just answered goes ahead of the program questions. The opposite tests after them
    // add whichever slots weren't added here, so neither appears twice.
    if (first == 0 && slotA >= 0)
        AddPlayerResponse(uint16_t(slotA), ProgramTalk, nullptr);
    if (first == 1 && slotB >= 0)
        AddPlayerResponse(uint16_t(slotB), ProgramTalk, nullptr);
    if (State("PLAYER_KNOWS_PROGRAM")) {
        if (State("PLAYER_KNOWS_PRIORITY")) {
            if (State("PLAYER_KNOWS_EFFECTS"))
                AddPlayerResponse(97, Talk97, nullptr);
            if (IsPhraseEnabled(83))
                AddPlayerResponse(83, ProgramTalk, nullptr);
        }
        if (IsPhraseEnabled(81))
            AddPlayerResponse(81, ProgramTalk, nullptr);
    } else {
        AddPlayerResponse(79, ProgramTalk, nullptr);
    }
    if (first != 0 && slotA >= 0)
        AddPlayerResponse(uint16_t(slotA), ProgramTalk, nullptr);
    if (first != 1 && slotB >= 0)
        AddPlayerResponse(uint16_t(slotB), ProgramTalk, nullptr);
    AddPlayerResponse(95, ProbeTalk, nullptr);
}

void Talk97(uint16_t r)
{
    if (r == 97)
        NpcPhrase(98, nullptr);
    else if (r == 99 || r == 101 || r == 103) {
        NpcPhrase(r + 1, nullptr);
        DisablePhrase(r);
    }
    // The questions 101 and 103 must be asked in turn before 105 leads on to Talk105. No response
    // returns to the main talk, so the player stays on this path, while 99 is optional.
    if (IsPhraseEnabled(101))
        AddPlayerResponse(101, Talk97, nullptr);
    else if (IsPhraseEnabled(103))
        AddPlayerResponse(103, Talk97, nullptr);
    else
        AddPlayerResponse(105, Talk105, nullptr);
    if (IsPhraseEnabled(99))
        AddPlayerResponse(99, Talk97, nullptr);
}

void Talk105(uint16_t r)
{
    if (r == 105)
        NpcPhrase(106, nullptr);
    else if (r == 107 || r == 109 || r == 111) {
        NpcPhrase(r + 1, nullptr);
        DisablePhrase(r);
    }
    for (int q = 107; q <= 111; q += 2)
        if (IsPhraseEnabled(q))
            AddPlayerResponse(uint16_t(q), Talk105, nullptr);
    // On offer from the start, so the three questions above may be skipped. MainTalk answers it
    // and records the result.
    AddPlayerResponse(113, MainTalk, nullptr);
}

void Farewell(uint16_t)
{
    SetConversationSegue(SEGUE_PEACE);
    // The intro has already raised the counter, so a first visit, which began at 0, reads 1 here
    // and gets 57. Later visits get 58.
    NpcPhrase(State("OMBERLUX_HOME_VISITS") == 1 ? 57 : 58, nullptr);
}

void OmberluxComm_intro(void)
{
    if (ResolutionFactor == 2) {
        static const PortraitOverride kOverride = {1, {{0, 1, -1, 4, 0}, {}, {}}};
        OverridePortraitFrame(&kOverride);
    }
    // Clears the one bit and leaves the other flags of the first animation as they were.
    CurrentConversation.ambient[0].flags &= uint16_t(~ANIM_DISABLED);
    // The first visit after the probes are known to be broken gets phrase 5 instead of a counted
    // greeting. It sets RECALL_VISITS, so later visits take the counted branch again.
    if (!State("OMBERLUX_KNOW_BROKEN") || State("RECALL_VISITS")) {
        // Greetings 1-4 as the counter rises to 3 and stays; a saved game's
        // higher count greets with nothing and goes on counting.
        const uint32_t visits = State("OMBERLUX_HOME_VISITS");
        if (visits <= 3)
            NpcPhrase(int(1 + visits), nullptr);
        if (visits != 3)
            SetCounterState("OMBERLUX_HOME_VISITS", visits + 1);
        Set("KNOW_HOMEWORLD", int(State("KNOW_HOMEWORLD") | (1u << 13)));
    } else {
        NpcPhrase(5, nullptr);
        Set("RECALL_VISITS", 1);
    }
    MainTalk(0);
}

}  // namespace

ConversationData* OmberluxComm_init(void)
{
    g_omberlux.intro = OmberluxComm_intro;
    g_omberlux.post = OmberluxComm_post;
    g_omberlux.uninit = UninitScript;
    OpenCommLuaState(nullptr, nullptr);
    const int s = ResolutionFactor;
    const int t = WindowType == 1 ? 1 : 0;
    // The margin and the one-unit offset are scaled by the resolution shift, so ScreenWidth must
    // be in scaled pixels too. At width 320 with no shift and t = 0 the text is 320 - 79 = 241
    // wide and its baseline x is 1 + 120 = 121. With t = 1 the margin grows to 112.
    const int width = ScreenWidth - ((79 + 33 * t) << s);
    g_omberlux.textBaseline = Point{int16_t((1 << s) + (width >> 1)), 0};
    g_omberlux.textWidth = uint16_t(width);
    SetConversationSegue(SEGUE_PEACE);
    return &g_omberlux;
}
