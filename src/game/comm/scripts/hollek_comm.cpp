// The HOLLEK: partners of the NUVARI in their joint mission. They talk by
// place (their homeworld, the site of their bomb) and attitude (hostile after
// an insult, allied once they have the repaired QUARREX). Handing the repaired
// device over makes both species allies.
#include "core/startup/startup_globals.h"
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
using commscript::State;
using commscript::UninitScript;

constexpr uint16_t kHollekRace = 9;
constexpr uint16_t kNuvariRace = 7;
constexpr uint32_t kHomeworld = 0x80;
constexpr uint32_t kBombSite = 0x40;

void HollekComm_intro(void);
// Nothing is left to settle after the talk, because the handlers write their state as each
// response is dealt with.
void HollekComm_post(void) {}

// Takes the first and last frame, so Blink(18, 19) covers two frames. All these animations share
// one timing and differ only in frames and, for some, the play mode.
constexpr PortraitAnimation Blink(uint16_t first, uint16_t last, uint16_t flags = ANIM_RANDOM)
{
    return Anim(first, last, flags, 112, 28, 8400, 2520, 0);
}

// The 16 must match the number of animation entries. The second music name is the alternative
// track that HollekComm_init asks for through COMM_ALT_MUSIC.
ConversationData g_hollek = {
    CONV_HOLLEK, nullptr, nullptr, nullptr,
    "comm.hollek.graphics", "comm.hollek.font",
    {255, 255, 255, 255}, {0, 0, 0, 255}, {0, 0}, 0, 1, VALIGN_MIDDLE,
    "comm.hollek.colortable", "comm.hollek.music", nullptr, nullptr, "comm.hollek.quarrex.music",
    "comm.hollek.dialogue",
    16,
    {
        Anim(4, 6, ANIM_YOYO, 56, 28, 840, 2520, 0),
        Anim(7, 10, ANIM_YOYO, 56, 28, 8400, 2520, 0x4),
        Anim(11, 12, ANIM_YOYO | ANIM_WAIT_TALKING, 112, 28, 8400, 2520, 0x2),
        Anim(13, 17, ANIM_CIRCULAR, 70, 0, 70, 0, 0),
        Blink(18, 19), Blink(20, 21), Blink(22, 24), Blink(25, 26), Blink(27, 29, ANIM_YOYO), Blink(30, 31),
        Blink(32, 33), Blink(34, 35), Blink(36, 37), Blink(38, 39), Blink(40, 41), Blink(42, 44, ANIM_YOYO),
    },
    {0, 0, 0, 0, 0, 0, 0, 0},
    {1, 3, 0, 42, 42, 98, 420, 0},
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

bool AtHome(void) { return Flag(kHomeworld); }
bool AtBomb(void) { return Flag(kBombSite); }
// Sets a bit and keeps those already known: 0x20 followed by 0x80 gives 0xA0. These are bits of
// KNOW_HOMEWORLD, not the place masks tested through Flag.
void AddKnowHomeworld(uint32_t bit) { setGameState("KNOW_HOMEWORLD", static_cast<int>(State("KNOW_HOMEWORLD") | bit)); }

// An insult: they turn hostile and forget what they told.
void TurnHostile(void)
{
    SetConversationSegue(SEGUE_HOSTILE);
    setGameState("HOLLEK_HOSTILE", 1);
    // With the visit counters back at zero, the next meeting opens with the first hostile greeting
    // for its place. GiveQuarrex later clears HOLLEK_HOSTILE again.
    for (const char* p : {"HOLLEK_INFO", "HOLLEK_HOME_VISITS", "HOLLEK_VISITS", "BOMB_VISITS"})
        setGameState(p, 0);
}

void HollekFarewell(uint16_t r);

// Reached only through HollekFarewell, with 56 from a normal talk or 32 from a hostile one. The
// outcome depends on the place first and then on the condition of the device, and no further
// response is offered.
void GiveQuarrex(uint16_t r)
{
    // At the bomb the device is refused whatever its condition. The state set here removes
    // response 56 from HollekBombTalk, so the refusal is heard once.
    if (AtBomb()) {
        NpcPhrase(113, nullptr);
        setGameState("REFUSED_QUARREX_AT_BOMB", 1);
        AddKnowHomeworld(0x80);
        return;
    }
    NpcPhrase(r == 56 ? 57 : 33, nullptr);
    // Only a condition above 3 counts as repaired, although the player may offer the device at any
    // non-zero condition.
    if (State("QUARREX_CONDITION") > 3) {
        NpcPhrase(67, nullptr);
        // During the frenzy the joint mission is not set in motion from here; the device is still
        // accepted and the alliances are still made.
        if (State("TEMU_RAK_FRENZY")) {
            NpcPhrase(62, nullptr);
        } else {
            NpcPhrase(68, nullptr);
            AddGameEvent(RELATIVE_EVENT, 0, 0, 0, ADVANCE_HOLLEK_NUVARI_MISSION);
        }
        setGameState("HOLLEK_HAVE_QUARREX", 1);
        setGameState("QUARREX_CONDITION", 5);
        // Both species start afresh: greetings, news and information begin again for the allied
        // talks, and any hostility ends. The intro tests HOLLEK_HOSTILE before the alliance, so
        // leaving it set would keep the hostile talk going.
        for (const char* p : {"HOLLEK_VISITS", "NUVARI_VISITS", "HOLLEK_HOME_VISITS", "NUVARI_HOME_VISITS",
                              "BOMB_VISITS", "NUVARI_INFO", "HOLLEK_INFO", "NUVARI_WAR_NEWS", "HOLLEK_WAR_NEWS",
                              "NUVARI_HOSTILE", "HOLLEK_HOSTILE"})
            setGameState(p, 0);
        SetRaceAllied(kHollekRace, true);
        SetRaceAllied(kNuvariRace, true);
        return;
    }
    // Read before HOLLEK_INFO is set below, so the first offer of an unrepaired device gets 58 or
    // 34 and later ones get 59 or 35.
    const bool told = State("HOLLEK_INFO") != 0;
    if (r == 56) {
        NpcPhrase(told ? 59 : 58, nullptr);
    } else {
        NpcPhrase(told ? 35 : 34, nullptr);
        // Takes back the peace that HollekFarewell set beforehand: an unrepaired device does not
        // calm hostile HOLLEK.
        SetConversationSegue(SEGUE_HOSTILE);
    }
    setGameState("HOLLEK_INFO", 1);
}

// Ends the talk, since none of its cases offers another response. Peace is set first so that a
// case, or GiveQuarrex, can still overrule it.
void HollekFarewell(uint16_t r)
{
    SetConversationSegue(SEGUE_PEACE);
    switch (r) {
    case 21:
        NpcPhrase(22, nullptr);
        SetConversationSegue(SEGUE_HOSTILE);
        break;
    case 30: NpcPhrase(31, nullptr); break;
    case 60: NpcPhrase(61, nullptr); break;
    case 74: NpcPhrase(75, nullptr); break;
    case 81: NpcPhrase(82, nullptr); break;
    case 96: NpcPhrase(97, nullptr); break;
    case 109:
        NpcPhrase(110, nullptr);
        // Without room no ships are given and no date is stored, so the request is not used up and
        // can be made again.
        if (EscortRoomLeft(kHollekRace) == 0) {
            NpcPhrase(111, nullptr);
        } else {
            NpcPhrase(112, nullptr);
            PlayNpcSpeech(0xFFFF);
            // Four ships below difficulty 2, otherwise two. The date stored next is what
            // HollekHomeTalk checks before it offers response 109 again.
            AddEscortShips(kHollekRace, GlobData.sis.difficulty < 2 ? 4 : 2);
            StoreRaceShipDate(kHollekRace);
        }
        break;
    case 32: case 56: GiveQuarrex(r); break;
    default: break;
    }
}

void HollekMainTalk(uint16_t r);

// The response of a topic slot of the main talk; 0 when the slot is empty.
uint16_t MainSlot(int slot)
{
    // Slots 0 and 1 share HOLLEK_STACK1. At stage 3 both are filled, with 42 and 44 side by side,
    // and either answer sets stage 4, which empties both. Slot 2 follows the war news and slot 3
    // HOLLEK_STACK2.
    switch (slot) {
    case 0: {
        static const uint16_t kStack1[4] = {36, 38, 40, 42};
        const uint32_t s = State("HOLLEK_STACK1");
        return s < 4 ? kStack1[s] : 0;
    }
    case 1: return State("HOLLEK_STACK1") == 3 ? 44 : 0;
    case 2: {
        static const uint16_t kNews[3] = {46, 48, 50};
        const uint32_t w = State("HOLLEK_WAR_NEWS");
        return w < 3 ? kNews[w] : 0;
    }
    default: {
        const uint32_t s = State("HOLLEK_STACK2");
        return s == 0 ? 52 : s == 1 ? 54 : 0;
    }
    }
}

// Answers a topic, moves its stage on and offers what MainSlot then gives for every slot. The
// topic variable names the slot just discussed, so its follow-up is listed first: after 46 the
// choice 48 leads, followed by slots 0, 1 and 3. Responses 42 and 44 return early and offer
// nothing more.
void HollekMainTalk(uint16_t r)
{
    int topic = 0;
    switch (r) {
    case 36: case 38: case 40:
        NpcPhrase(r + 1, nullptr);
        // Turns the response into the next stage: 38 gives (38 - 36) / 2 + 1 = 2, for which
        // MainSlot returns 40.
        setGameState("HOLLEK_STACK1", (r - 36) / 2 + 1);
        break;
    case 42:
        NpcPhrase(43, nullptr);
        setGameState("HOLLEK_STACK1", 4);
        TurnHostile();
        return;
    case 44:
        NpcPhrase(45, nullptr);
        setGameState("HOLLEK_STACK1", 4);
        return;
    case 46:
        NpcPhrase(47, nullptr);
        setGameState("HOLLEK_WAR_NEWS", 1);
        topic = 2;
        break;
    case 48:
        NpcPhrase(49, nullptr);
        StartRaceTracking(kNuvariRace);
        setGameState("HOLLEK_WAR_NEWS", 2);
        topic = 2;
        break;
    case 50:
        NpcPhrase(51, nullptr);
        setGameState("HOLLEK_WAR_NEWS", 3);
        // The last news item adds a homeworld bit. Topic stays 0 here because slot 2 has no
        // follow-up left.
        AddKnowHomeworld(0x20);
        break;
    case 52:
        NpcPhrase(53, nullptr);
        setGameState("HOLLEK_STACK2", 1);
        topic = 3;
        break;
    case 54:
        NpcPhrase(55, nullptr);
        setGameState("HOLLEK_STACK2", 2);
        break;
    default: break;
    }
    if (const uint16_t first = MainSlot(topic))
        AddPlayerResponse(first, HollekMainTalk, nullptr);
    for (int slot = 0; slot < 4; ++slot)
        if (slot != topic)
            if (const uint16_t other = MainSlot(slot))
                AddPlayerResponse(other, HollekMainTalk, nullptr);
    // Any non-zero condition is enough to offer the device; GiveQuarrex decides whether it is good
    // enough.
    if (State("QUARREX_CONDITION"))
        AddPlayerResponse(56, HollekFarewell, nullptr);
    AddPlayerResponse(60, HollekFarewell, nullptr);
}

// Two topic lines run side by side, with their stages in BOMB_STACK1 and BOMB_STACK2. The stages
// are read after the answer has been handled, so the menu shows the next step at once. Response 21
// ends the talk as an insult.
void HollekBombTalk(uint16_t r)
{
    bool secondFirst = false;
    switch (r) {
    case 15: case 17: case 19:
        NpcPhrase(r + 1, nullptr);
        setGameState("BOMB_STACK1", (r - 15) / 2 + 1);
        break;
    case 21:
        NpcPhrase(22, nullptr);
        TurnHostile();
        return;
    case 23: case 25:
        NpcPhrase(r + 1, nullptr);
        setGameState("BOMB_STACK2", (r - 23) / 2 + 1);
        // After 23 its follow-up 25 is listed before the first line. After 25 the second line is
        // finished, so the usual order returns.
        secondFirst = r == 23;
        break;
    case 27:
        // The short form 29 is for later conversations; within this one the question is disabled
        // after its first answer.
        if (State("BOMB_INFO")) {
            NpcPhrase(29, nullptr);
        } else {
            NpcPhrase(28, nullptr);
            setGameState("BOMB_INFO", 1);
        }
        DisablePhrase(27);
        break;
    default: break;
    }
    static const uint16_t kTopicA[4] = {15, 17, 19, 21};
    const uint32_t a = State("BOMB_STACK1");
    const uint32_t b = State("BOMB_STACK2");
    const uint16_t topicA = a < 4 ? kTopicA[a] : 0;
    // The second line opens once 17 has been answered (a = 2) and has two steps: b = 0 gives 23
    // and b = 1 gives 25.
    const uint16_t topicB = a >= 2 && b < 2 ? static_cast<uint16_t>(23 + 2 * b) : 0;
    const uint16_t firstTopic = secondFirst ? topicB : topicA;
    const uint16_t secondTopic = secondFirst ? topicA : topicB;
    if (firstTopic)
        AddPlayerResponse(firstTopic, HollekBombTalk, nullptr);
    if (secondTopic)
        AddPlayerResponse(secondTopic, HollekBombTalk, nullptr);
    if (IsPhraseEnabled(27) && a > 1)
        AddPlayerResponse(27, HollekBombTalk, nullptr);
    if (State("QUARREX_CONDITION") && State("REFUSED_QUARREX_AT_BOMB") == 0)
        AddPlayerResponse(56, HollekFarewell, nullptr);
    // BOMB_INFO also changes the farewell: 30 once the question has been answered, 60 before.
    AddPlayerResponse(State("BOMB_INFO") ? 30 : 60, HollekFarewell, nullptr);
}

// Two questions, each answered once, and a farewell.
void TwoQuestionTalk(uint16_t r, uint16_t info, int toldFirst, int toldAgain, uint16_t other, int otherAnswer,
                     uint16_t bye, bool rememberInfo, ResponseHandler self)
{
    // HOLLEK_INFO chooses between the first and the repeated answer. Without rememberInfo it is
    // left alone, so later conversations give the first answer again until something else sets it.
    if (r == info) {
        if (State("HOLLEK_INFO") == 0) {
            NpcPhrase(toldFirst, nullptr);
            if (rememberInfo)
                setGameState("HOLLEK_INFO", 1);
        } else {
            NpcPhrase(toldAgain, nullptr);
        }
        DisablePhrase(info);
    } else if (r == other) {
        NpcPhrase(otherAnswer, nullptr);
        DisablePhrase(other);
    }
    // Disabled questions drop out, so after both answers only the farewell remains.
    if (IsPhraseEnabled(info))
        AddPlayerResponse(info, self, nullptr);
    if (IsPhraseEnabled(other))
        AddPlayerResponse(other, self, nullptr);
    AddPlayerResponse(bye, HollekFarewell, nullptr);
}

// The handler passes itself as the last argument, so each question returns to the same talk with
// the same phrases. Only this talk stores HOLLEK_INFO.
void HollekMissionTalk(uint16_t r) { TwoQuestionTalk(r, 76, 77, 78, 79, 80, 81, true, HollekMissionTalk); }
void HollekMissionDoneTalk(uint16_t r) { TwoQuestionTalk(r, 69, 70, 71, 72, 73, 74, false, HollekMissionDoneTalk); }

// The allied talk at the homeworld. Mission stages above 4 count as done and change several
// answers. HOLLEK_WAR_NEWS, which GiveQuarrex set back to zero, is a step count for response 85
// before that point and a pair of bits afterwards.
void HollekHomeTalk(uint16_t r)
{
    const uint32_t d = State("HOLLEK_NUVARI_MISSION");
    const bool done = d > 4;
    uint32_t w = State("HOLLEK_WAR_NEWS");
    if (r == 83) {
        NpcPhrase(84, nullptr);
        w |= 1;
        setGameState("HOLLEK_WAR_NEWS", static_cast<int>(w));
        if (!done && IsPhraseEnabled(85) && d != 0 && w < 2)
            AddPlayerResponse(85, HollekHomeTalk, nullptr);
    } else {
        switch (r) {
        case 85:
            // At mission stage 1 the answer is 88 and the news does not advance. At later stages
            // the first question gives 86 and the next, in another conversation, 87.
            if (d == 1) {
                NpcPhrase(88, nullptr);
            } else if (w == 0) {
                NpcPhrase(86, nullptr);
                w = 1;
            } else if (w == 1) {
                NpcPhrase(87, nullptr);
                w = 2;
            }
            break;
        case 89:
            if (done) {
                NpcPhrase(91, nullptr);
                w |= 2;
            } else {
                NpcPhrase(90, nullptr);
            }
            break;
        case 92: NpcPhrase(done ? 93 : 108, nullptr); break;
        case 94: NpcPhrase(95, nullptr); break;
        default: break;
        }
        // Keeps the opening call with 0 from disabling a phrase or writing the news state.
        if (r == 85 || r == 89 || r == 92 || r == 94) {
            DisablePhrase(r);
            setGameState("HOLLEK_WAR_NEWS", static_cast<int>(w));
        }
        // After the mission, 83 is offered while bit 0 is clear. News that had reached 2 through
        // response 85 therefore still allows it, while news at 1 does not.
        if (done) {
            if ((w & 1) == 0)
                AddPlayerResponse(83, HollekHomeTalk, nullptr);
        } else if (IsPhraseEnabled(85) && ((d == 1 && w == 0) || (d != 0 && w < 2))) {
            AddPlayerResponse(85, HollekHomeTalk, nullptr);
        }
    }
    for (uint16_t q : {89, 92, 94})
        if (IsPhraseEnabled(q))
            AddPlayerResponse(q, HollekHomeTalk, nullptr);
    if (GlobData.sis.extended && RaceShipDateReached(kHollekRace))
        AddPlayerResponse(109, HollekFarewell, nullptr);
    AddPlayerResponse(96, HollekFarewell, nullptr);
}

// Tests run from the strongest condition down: game end, hostility, alliance, then place. The talk
// handlers called with 0 only put up their first choices.
void HollekComm_intro(void)
{
    if (CurrentActivity() == ACTIVITY_GAME_END) {
        NpcPhrase(114, nullptr);
        SetConversationSegue(SEGUE_PEACE);
        return;
    }
    if (State("HOLLEK_HOSTILE")) {
        if (AtBomb())
            GreetFirstAndLater("BOMB_VISITS", 7, 8);
        else if (AtHome())
            GreetFirstAndLater("HOLLEK_HOME_VISITS", 13, 14);
        else
            GreetFirstAndLater("HOLLEK_VISITS", 3, 4);
        // Hostile HOLLEK allow one answer, handing over the device, and only away from the bomb.
        // Otherwise the greeting is all there is.
        if (State("QUARREX_CONDITION") == 0 || AtBomb())
            SetConversationSegue(SEGUE_HOSTILE);
        else
            AddPlayerResponse(32, HollekFarewell, nullptr);
        return;
    }
    if (RaceAllianceState(kHollekRace) == 1) {
        if (AtHome()) {
            GreetFourVisits("HOLLEK_HOME_VISITS", 98, 99, 100, 101);
            HollekHomeTalk(0);
            return;
        }
        const uint32_t mission = State("HOLLEK_NUVARI_MISSION");
        if (mission == 1) {
            GreetFirstAndLater("HOLLEK_VISITS", 102, 103);
            HollekMissionTalk(0);
        } else if (mission > 4) {
            GreetFirstAndLater("HOLLEK_VISITS", 106, 107);
            HollekMissionDoneTalk(0);
        } else {
            // Between mission stage 1 and its end there is only a greeting, with no questions and
            // no farewell; the segue stays as HollekComm_init set it.
            GreetFirstAndLater("HOLLEK_VISITS", 104, 105);
        }
        return;
    }
    if (AtBomb()) {
        GreetFirstAndLater("BOMB_VISITS", 5, 6);
        HollekBombTalk(0);
        return;
    }
    if (AtHome())
        GreetFourVisits("HOLLEK_HOME_VISITS", 9, 10, 11, 12);
    else
        GreetFirstAndLater("HOLLEK_VISITS", 1, 2);
    HollekMainTalk(0);
}

}  // namespace

ConversationData* HollekComm_init(void)
{
    g_hollek.intro = HollekComm_intro;
    g_hollek.post = HollekComm_post;
    g_hollek.uninit = UninitScript;
    OpenCommLuaState(nullptr, nullptr);
    SetCommonSubtitlePlacement(&g_hollek);
    g_hollek.textBaseline.y = static_cast<decltype(g_hollek.textBaseline.y)>(64 << ResolutionFactor);
    // Having the device selects both the alternative music and a peaceful start. It is read once
    // here, so a hand-over during a talk changes the music only from the next conversation.
    const bool haveQuarrex = State("HOLLEK_HAVE_QUARREX") != 0;
    if (haveQuarrex)
        g_commResourceFlags |= COMM_ALT_MUSIC;
    // Without the device the talk starts as hostile, and the peaceful outcome comes from
    // HollekFarewell.
    SetConversationSegue(haveQuarrex || CurrentActivity() == ACTIVITY_GAME_END ? SEGUE_PEACE : SEGUE_HOSTILE);
    return &g_hollek;
}
