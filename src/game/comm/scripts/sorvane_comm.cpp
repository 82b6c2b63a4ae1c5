// The SORVANE traders: a captain who chats about three topics, explains the
// traders' colours, keeps a credit account for the player and opens the
// trade. An offended trader stays miffed, angry or hostile in later
// meetings, and the portrait's colours show the mood.
#include "game/comm/scripts/sorvane_comm.h"

#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "game/comm/comm_session.h"
#include "game/comm/conversation_data.h"
#include "game/comm/npc_phrases.h"
#include "game/comm/comm_scripts.h"
#include "game/comm/script_support.h"
#include "game/comm/scripts/starbase_comm_common.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/lua_glue.h"
#include "game/ui/sis_status_text.h"

// Runs the traders' conversation and the credit account that the trade draws on. The intro handler
// routes a meeting by SORVANE_ANGER to small talk, the miffed talk, the angrier talk or the
// hostile greeting, and contented regulars go straight to the trade hub. Each talk handler speaks
// a reply, saves progress and rebuilds its menu, while SorvaneFarewell closes talks and sets the
// anger for the next meeting. SORVANE_YACK_STACK2 serves two uses: up to 4 it is chat progress,
// from 5 on it counts hub greetings. SorvaneComm_init has to reset the per-conversation variables
// before the intro handler runs.
SorvaneTalkState g_sorvaneTalk{};

namespace {

using commscript::Anim;
using commscript::Set;
using commscript::State;
using commscript::UninitScript;

constexpr uint16_t kAllSpeech = 0xFFFF;
constexpr int kFadeTicks = 420;
// The colour maps of the portrait: the trader's own, the purple of trade
// and the red of anger.
enum : int { kNormalColours = 0, kTradeColours = 1, kAngryColours = 2 };

void SorvaneComm_intro(void);
void SorvaneComm_post(void);

// Entries 1 to 9 are 250 plus the digit, which the rescue offer relies on when it speaks small
// amounts directly; zero sits apart at 268.
const uint16_t kOnes[10] = {268, 251, 252, 253, 254, 255, 256, 257, 258, 259};
// Indexed by the number less 10, so 13 uses entry 3, phrase 263. The run breaks after 266, because
// 267 is a joining phrase in the rescue offer.
const uint16_t kTeens[10] = {260, 261, 262, 263, 264, 265, 266, 269, 270, 271};
// Entries 0 and 1 are empty because 10 to 19 have the row of their own that subtracts 10.
const uint16_t kTens[10] = {0, 0, 272, 273, 274, 275, 276, 277, 278, 279};
const NumberDivider kDividers[5] = {
    {1000, 0, nullptr, nullptr, 281},
    {100, 0, kOnes, nullptr, 280},
    {10, 0, kTens, nullptr, 0},
    {1, 10, kTeens, nullptr, 0},
    {1, 0, kOnes, nullptr, 0},
};
const NumberSpeechTable SorvaneNumbers = {5, kDividers};

// The order of the animation rows matters: the intro handler changes rows 2, 3 and 4 by index.
ConversationData g_sorvane = {
    CONV_SORVANE, nullptr, nullptr, nullptr,
    "comm.sorvane.graphics", "comm.sorvane.font",
    {255, 255, 255, 255}, {0, 0, 0, 255}, {0, 0}, 0, 1, VALIGN_TOP,
    "comm.sorvane.colortable", "comm.sorvane.music", nullptr, nullptr, nullptr,
    "comm.sorvane.dialogue",
    5,
    {
        Anim(6, 10, ANIM_YOYO, 70, 0, 3360, 3360, 0x2),
        Anim(11, 19, ANIM_YOYO, 42, 0, 3360, 3360, 0x1),
        Anim(20, 21, ANIM_YOYO, 84, 56, 840, 2520, 0),
        Anim(22, 23, ANIM_YOYO, 84, 56, 840, 2520, 0),
        Anim(24, 24, ANIM_CIRCULAR | ANIM_DISABLED, 0, 0, 0, 0, 0),
    },
    {0, 0, 0, 0, 0, 0, 0, 0},
    {1, 5, 0, 56, 0, 70, 0, 0},
    &SorvaneNumbers, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// The status-strip mode shown before the talk (0: none saved).
int g_savedStatusMode = 0;
// The colour talk: how far the questions went, and whether the last one
// was asked.
uint8_t g_colourStep = 0;
// Unlocks the calm way out of the colour talk. Like g_colourStep it lasts one conversation, unlike
// WHY_SORVANE_BLUE, which is game state.
uint8_t g_colourAsked = 0;

bool CreditsUnlimited(void) { return g_optInfiniteCredits != 0; }

// A greeting whose counter picks one of three phrases; the counter stops at
// 2, so later meetings repeat the last phrase.
void CountedGreeting(const char* name, int first, int second, int later)
{
    const uint32_t v = State(name);
    NpcPhrase(v == 0 ? first : v == 1 ? second : later, nullptr);
    Set(name, v == 0 ? 1 : 2);
}

void SorvaneSmallTalk(uint16_t r);
void SorvaneColourTalk(uint16_t r);

// The response of a chat topic for its progress; 0 when none is left.
// Topic 1 at progress 1 offers two.
void AddTopic(int topic)
{
    // Topic 0 has two steps: 233 at 0, 5 at 1, then nothing.
    if (topic == 0) {
        const uint32_t v = State("SORVANE_YACK_STACK0");
        if (v == 0)
            AddPlayerResponse(233, SorvaneSmallTalk, nullptr);
        else if (v == 1)
            AddPlayerResponse(5, SorvaneSmallTalk, nullptr);
    } else if (topic == 1) {
        const uint32_t v = State("SORVANE_YACK_STACK1");
        if (v == 0)
            AddPlayerResponse(7, SorvaneSmallTalk, nullptr);
        else if (v == 1)
            AddPlayerResponse(9, SorvaneSmallTalk, nullptr);
        // The trade response opens once topic 1 has been started and stays on offer after its last
        // chat line, so the way into the hub does not run out.
        if (v == 1 || v == 2)
            AddPlayerResponse(17, SorvaneTradeHub, nullptr);
    } else {
        const uint32_t v = State("SORVANE_YACK_STACK2");
        // Steps 0, 1 and 2 give responses 11, 13 and 15. Step 3 opens the colour talk, and from 4
        // on this topic offers nothing.
        if (v < 3)
            AddPlayerResponse(static_cast<uint16_t>(11 + 2 * v), SorvaneSmallTalk, nullptr);
        else if (v == 3)
            AddPlayerResponse(18, SorvaneColourTalk, nullptr);
    }
}

// The intro handler passes 0 for the greeting. It is also where 44 and 103 return after an apology
// or the colour talk, which is why those cases fade the portrait back.
void SorvaneSmallTalk(uint16_t r)
{
    int current = 0;
    switch (r) {
    case 0:
        CountedGreeting("SORVANE_BUSINESS_COUNT", 1, 2, 3);
        break;
    case 233:
        Set("SORVANE_YACK_STACK0", 1);
        NpcPhrase(4, nullptr);
        break;
    case 5:
        Set("SORVANE_YACK_STACK0", 2);
        NpcPhrase(6, nullptr);
        break;
    case 7: case 9:
        Set("SORVANE_YACK_STACK1", r == 7 ? 1 : 2);
        NpcPhrase(r + 1, nullptr);
        current = 1;
        break;
    case 11: case 13: case 15:
        Set("SORVANE_YACK_STACK2", static_cast<uint32_t>((r - 11) / 2 + 1));
        NpcPhrase(r + 1, nullptr);
        current = 2;
        break;
    case 44:
        // Clearing the anger makes the reconciliation last: the next meeting starts from small
        // talk or the hub.
        Set("SORVANE_ANGER", 0);
        NpcPhrase(45, nullptr);
        PlayNpcSpeech(kAllSpeech);
        FadeCommColorMap(kNormalColours, kFadeTicks);
        break;
    case 103:
        NpcPhrase(104, nullptr);
        PlayNpcSpeech(kAllSpeech);
        FadeCommColorMap(kNormalColours, kFadeTicks);
        break;
    default: break;
    }
    // The row is picked by the topic just discussed, which leads its row, so its follow-up comes
    // first in the menu. After answer 11 the order is 2, 1, 0.
    static const int kOrder[3][3] = {{0, 1, 2}, {1, 0, 2}, {2, 1, 0}};
    for (int topic : kOrder[current])
        AddTopic(topic);
    AddPlayerResponse(20, SorvaneFarewell, nullptr);
}

// Answer 18 opens this talk. It ends in peace through 103 or in a quarrel through 105, and 103
// appears only after 101 has been asked.
void SorvaneColourTalk(uint16_t r)
{
    switch (r) {
    case 18:
        NpcPhrase(19, nullptr);
        PlayNpcSpeech(kAllSpeech);
        FadeCommColorMap(kAngryColours, kFadeTicks);
        // Step 4 retires the topic, so small talk does not lead here again.
        Set("SORVANE_YACK_STACK2", 4);
        break;
    case 93:
        Set("WHY_SORVANE_BLUE", 1);
        NpcPhrase(94, nullptr);
        break;
    case 95: case 97: case 99:
        // Answers 95, 97 and 99 store 1, 2 and 3, and the menu below offers 95 + 2 * step while
        // the step is under 3.
        g_colourStep = static_cast<uint8_t>((r - 95) / 2 + 1);
        NpcPhrase(r + 1, nullptr);
        break;
    case 101:
        g_colourAsked = 1;
        NpcPhrase(102, nullptr);
        break;
    default: break;
    }
    if (State("WHY_SORVANE_BLUE") == 0)
        AddPlayerResponse(93, SorvaneColourTalk, nullptr);
    if (g_colourStep < 3)
        AddPlayerResponse(static_cast<uint16_t>(95 + 2 * g_colourStep), SorvaneColourTalk, nullptr);
    if (g_colourAsked == 0)
        AddPlayerResponse(101, SorvaneColourTalk, nullptr);
    else
        AddPlayerResponse(103, SorvaneSmallTalk, nullptr);
    AddPlayerResponse(105, SorvaneFarewell, nullptr);
}

void SorvaneMiffedTalk(uint16_t r)
{
    if (r == 0) {
        CountedGreeting("SORVANE_MIFFED_COUNT", 33, 34, 35);
        PlayNpcSpeech(kAllSpeech);
        FadeCommColorMap(kAngryColours, kFadeTicks);
    } else if (r == 36 || r == 38 || r == 40 || r == 42) {
        Set("SORVANE_YACK_STACK3", static_cast<uint32_t>((r - 36) / 2 + 1));
        NpcPhrase(r + 1, nullptr);
    }
    const uint32_t step = State("SORVANE_YACK_STACK3");
    if (step < 4)
        AddPlayerResponse(static_cast<uint16_t>(36 + 2 * step), SorvaneMiffedTalk, nullptr);
    AddPlayerResponse(44, SorvaneSmallTalk, nullptr);
    // The exits differ in effect: 46 raises the anger to 2 and turns hostile, while 48 leaves it
    // at 1.
    AddPlayerResponse(46, SorvaneFarewell, nullptr);
    AddPlayerResponse(48, SorvaneFarewell, nullptr);
}

// Two arguments, 81 and 83, have to be made before 85 appears, which puts the ship's equipment up
// as amends. Progress is saved, so a later meeting resumes at the same step.
void SorvanePissedTalk(uint16_t r)
{
    if (r == 0) {
        CountedGreeting("SORVANE_PISSED_COUNT", 78, 79, 80);
        PlayNpcSpeech(kAllSpeech);
        FadeCommColorMap(kAngryColours, kFadeTicks);
    } else if (r == 81 || r == 83) {
        Set("SORVANE_YACK_STACK4", r == 81 ? 1 : 2);
        NpcPhrase(r + 1, nullptr);
    }
    switch (State("SORVANE_YACK_STACK4")) {
    case 0: AddPlayerResponse(81, SorvanePissedTalk, nullptr); break;
    case 1: AddPlayerResponse(83, SorvanePissedTalk, nullptr); break;
    case 2: AddPlayerResponse(85, SorvaneFarewell, nullptr); break;
    default: break;
    }
    AddPlayerResponse(91, SorvaneFarewell, nullptr);
    AddPlayerResponse(89, SorvaneFarewell, nullptr);
}

void HostileGreeting(void)
{
    CountedGreeting("SORVANE_HATE_COUNT", 50, 51, 52);
    PlayNpcSpeech(kAllSpeech);
    FadeCommColorMap(kAngryColours, kFadeTicks);
    AddPlayerResponse(53, SorvaneFarewell, nullptr);
    AddPlayerResponse(54, SorvaneFarewell, nullptr);
}

void SorvaneComm_intro(void)
{
    // The returned mode is kept so that the post handler can restore it when the talk ends.
    g_savedStatusMode = SetSisStatusMode(SIS_STATUS_CREDITS);
    if (ResolutionFactor == 2) {
        CurrentConversation.ambient[2].flags |= ANIM_FULL_REDRAW;
        CurrentConversation.ambient[3].flags |= ANIM_FULL_REDRAW;
        CurrentConversation.ambient[4].flags &= static_cast<uint16_t>(~ANIM_CIRCULAR);
    }
    // Tested before the anger, so a first meeting starts with small talk.
    if (State("MET_SORVANE") == 0) {
        Set("MET_SORVANE", 1);
        SorvaneSmallTalk(0);
        return;
    }
    switch (State("SORVANE_ANGER")) {
    case 0:
        // The hub stores at least 6 after its first greeting, so from then on a trader without
        // anger opens with trade instead of chat.
        if (State("SORVANE_YACK_STACK2") > 5)
            SorvaneTradeHub(0);
        else
            SorvaneSmallTalk(0);
        break;
    case 1: SorvaneMiffedTalk(0); break;
    case 2: SorvanePissedTalk(0); break;
    default: HostileGreeting(); break;
    }
}

void SorvaneComm_post(void)
{
    // A saved 0 means there is nothing to restore, so the mode is left alone and only the text is
    // redrawn.
    if (g_savedStatusMode != 0)
        SetSisStatusMode(g_savedStatusMode);
    DrawSisStatusText(nullptr);
}

}  // namespace

uint16_t SorvaneCreditAccount(void)
{
    // The second byte is the high one: 1 and 44 make 256 + 44 = 300.
    return static_cast<uint16_t>((State("SORVANE_CREDIT1") & 0xFF) << 8 | (State("SORVANE_CREDIT0") & 0xFF));
}

int AdjustSorvaneCredit(int16_t delta)
{
    const uint16_t account = SorvaneCreditAccount();
    // Compared in 32 bits, where even -32768 can be negated. With 100 in the account, a charge of
    // 150 is refused and 50 is named as the shortfall.
    if (delta < 0 && -static_cast<int32_t>(delta) > account) {
        NpcPhrase(146, nullptr);
        NpcNumber(-static_cast<int32_t>(delta) - account, nullptr);
        NpcPhrase(147, nullptr);
        return 0;
    }
    // The sum is taken modulo 65536, so a caller adding credits has to keep within the room left;
    // PayCredits does.
    const uint16_t now = static_cast<uint16_t>(account + delta);
    Set("SORVANE_CREDIT0", now & 0xFF);
    Set("SORVANE_CREDIT1", now >> 8);
    DrawSisStatusText(nullptr);
    return 1;
}

uint8_t UnsoldRainbowWorlds(void)
{
    uint32_t found = (State("RAINBOW_WORLD1") & 0xFF) << 8 | (State("RAINBOW_WORLD0") & 0xFF);
    int count = 0;
    // Clearing the lowest set bit on each pass counts the worlds found: binary 1011 takes three
    // passes. With one already sold, 2 remain.
    for (; found; found &= found - 1)
        ++count;
    return static_cast<uint8_t>(count - static_cast<int>(State("SORVANE_RAINBOW_COUNT")));
}

// The centre of the trade. Buying, selling and small talk lead here, and r tells which line to
// speak; numbers without a case, such as 117 or 121, get just the menu.
void SorvaneTradeHub(uint16_t r)
{
    // Moves the counter into the greeting range before it is read below, so the first entry from
    // small talk speaks phrase 22.
    if (r == 17)
        Set("SORVANE_YACK_STACK2", 5);
    // A zero adjustment changes nothing in the account; it is made for the redraw of the status
    // strip.
    AdjustSorvaneCredit(0);
    const uint16_t account = SorvaneCreditAccount();
    if (r == 0 || r == 17) {
        const uint32_t s = State("SORVANE_YACK_STACK2");
        // Counter values 5 to 14 speak phrases 22 to 31. At 14 the counter holds, so 31 becomes
        // the standing greeting.
        if (s >= 5 && s - 5 <= 9) {
            NpcPhrase(static_cast<int>(22 + (s - 5)), nullptr);
            Set("SORVANE_YACK_STACK2", s + 1 < 14 ? s + 1 : 14);
        } else {
            NpcPhrase(31, nullptr);
        }
        // Entry from small talk is then treated as a fresh opening, so it gets phrase 108 and the
        // fade as well.
        r = 0;
    }
    // Rescue needs an empty tank and nothing to pay with: no credits, no biological data and no
    // unsold world. Any one of these keeps the normal hub.
    if (account == 0 && GlobData.sis.totalBioMass == 0 && UnsoldRainbowWorlds() == 0 && GlobData.sis.fuel == 0 &&
        !CreditsUnlimited()) {
        SorvaneRescueTalk();
        return;
    }
    if (State("TRADED_WITH_SORVANE") == 0) {
        Set("TRADED_WITH_SORVANE", 1);
        NpcPhrase(107, nullptr);
    }
    switch (r) {
    case 0:
        NpcPhrase(108, nullptr);
        PlayNpcSpeech(1);
        FadeCommColorMap(kTradeColours, kFadeTicks);
        PlayNpcSpeech(kAllSpeech);
        break;
    case 110:
        Set("WHY_SORVANE_PURPLE", 1);
        NpcPhrase(113, nullptr);
        break;
    case 128: NpcPhrase(116, nullptr); break;
    case 134: NpcPhrase(132, nullptr); break;
    default: break;
    }
    if (State("WHY_SORVANE_PURPLE") == 0 && !CreditsUnlimited())
        AddPlayerResponse(110, SorvaneTradeHub, nullptr);
    // Hidden after a purchase attempt with an empty account, and shown again once something has
    // been sold.
    if (!g_sorvaneTalk.noCredit)
        AddPlayerResponse(111, SorvaneBuy, nullptr);
    if (IsPhraseEnabled(112))
        AddPlayerResponse(112, SorvaneSell, nullptr);
    AddPlayerResponse(109, SorvaneFarewell, nullptr);
}

// Closes the talk without queuing responses. The anger stored here (1 for 105, 2 for 46, 3 for 91)
// selects the talk at the next meeting.
void SorvaneFarewell(uint16_t r)
{
    switch (r) {
    case 20: NpcPhrase(21, nullptr); break;
    case 46:
        NpcPhrase(47, nullptr);
        Set("SORVANE_ANGER", 2);
        SetConversationSegue(SEGUE_HOSTILE);
        break;
    case 48: NpcPhrase(49, nullptr); break;
    case 53:
        NpcPhrase(56, nullptr);
        SetConversationSegue(SEGUE_HOSTILE);
        break;
    case 54: NpcPhrase(55, nullptr); break;
    case 64: NpcPhrase(77, nullptr); break;
    case 68:
        Set("SORVANE_RESCUE_REFUSED", 1);
        NpcPhrase(76, nullptr);
        break;
    case 72:
        // 0 accepts the deal prepared earlier, so 72 has meaning only after SorvaneRescueOffer has
        // made one.
        PrepareRescueDeal(0);
        NpcPhrase(74, nullptr);
        break;
    case 73:
        Set("SORVANE_RESCUE_REFUSED", 1);
        NpcPhrase(75, nullptr);
        break;
    case 85:
        // The worth is measured before the ship is stripped, since stripping removes what is being
        // counted. Below 80 the offer fails and the anger stays.
        if (ShipEquipmentWorth() >= 80) {
            Set("SORVANE_ANGER", 0);
            PrepareRescueDeal(0xFFFF);
            NpcPhrase(88, nullptr);
        } else {
            NpcPhrase(87, nullptr);
        }
        break;
    case 89: NpcPhrase(90, nullptr); break;
    case 91:
        NpcPhrase(92, nullptr);
        Set("SORVANE_ANGER", 3);
        SetConversationSegue(SEGUE_HOSTILE);
        break;
    case 105:
        NpcPhrase(106, nullptr);
        Set("SORVANE_ANGER", 1);
        SetConversationSegue(SEGUE_HOSTILE);
        break;
    case 109: case 135: NpcPhrase(143, nullptr); break;
    default: break;
    }
}

ConversationData* SorvaneComm_init(void)
{
    g_sorvane.intro = SorvaneComm_intro;
    g_sorvane.post = SorvaneComm_post;
    g_sorvane.uninit = UninitScript;
    OpenCommLuaState(nullptr, nullptr);
    g_colourStep = 0;
    g_colourAsked = 0;
    g_savedStatusMode = 0;
    SetCommonSubtitlePlacement(&g_sorvane);
    SetConversationSegue(SEGUE_PEACE);
    // Clears noCredit, so each conversation starts with purchases on offer.
    g_sorvaneTalk = SorvaneTalkState{};
    return &g_sorvane;
}
