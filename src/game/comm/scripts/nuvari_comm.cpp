// The NUVARI: partners of the HOLLEK. Hostile captains only greet; neutral
// ones chat about three topics and give hints about the QUARREX; allies
// talk about their joint mission or, at their homeworld, the war news, and
// may give escort ships once a year.
#include "game/comm/comm_counters.h"
#include "game/comm/comm_session.h"
#include "game/comm/conversation_data.h"
#include "game/comm/npc_phrases.h"
#include "game/comm/comm_scripts.h"
#include "game/comm/script_support.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/lua_glue.h"

namespace {

using commscript::Anim;
using commscript::Set;
using commscript::State;
using commscript::UninitScript;

constexpr uint16_t kNuvariRace = 7;
constexpr uint16_t kHollekRace = 9;
constexpr uint16_t kHarnaskRace = 13;
constexpr uint32_t kHomeworld = 0x80;

void NuvariComm_intro(void);
void NuvariComm_post(void) {}

// NuvariComm_init sets the intro, post and uninit handlers before handing this object out. The 4
// ahead of the animation list matches its four entries, so adding or dropping an entry means
// changing both.
ConversationData g_nuvari = {
    CONV_NUVARI, nullptr, nullptr, nullptr,
    "comm.nuvari.graphics", "comm.nuvari.font",
    {255, 255, 255, 255}, {0, 0, 0, 255}, {0, 0}, 0, 1, VALIGN_TOP,
    "comm.nuvari.colortable", "comm.nuvari.music", nullptr, nullptr, nullptr,
    "comm.nuvari.dialogue",
    4,
    {
        Anim(4, 8, ANIM_YOYO | ANIM_WAIT_TALKING, 84, 84, 840, 2520, 0),
        Anim(9, 18, ANIM_CIRCULAR, 56, 0, 840, 2520, 0),
        Anim(19, 28, ANIM_CIRCULAR, 56, 0, 840, 2520, 0),
        Anim(29, 41, ANIM_CIRCULAR, 56, 0, 840, 2520, 0),
    },
    {0, 0, 0, 0, 0, 0, 0, 0},
    {1, 3, 0, 56, 0, 70, 0, 0},
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

bool AtHome(void) { return (State("GLOBAL_FLAGS_AND_DATA") & kHomeworld) != 0; }
bool Extended(void) { return GlobData.sis.extended != 0; }

// Speaks the reply to a closing response and adds no new response, so the player has nothing
// further to pick. Apart from the escort request 79, which can add a second phrase, the reply is
// the response number plus one.
void NuvariFarewell(uint16_t r)
{
    SetConversationSegue(SEGUE_PEACE);
    switch (r) {
    case 33: NpcPhrase(34, nullptr); break;
    case 35:
        // The insult makes the race hostile, and both visit counters go back to zero so that
        // greetings counted while relations were good don't carry over into the hostile greeting.
        NpcPhrase(36, nullptr);
        Set("NUVARI_HOSTILE", 1);
        Set("NUVARI_HOME_VISITS", 0);
        Set("NUVARI_VISITS", 0);
        break;
    case 45: NpcPhrase(46, nullptr); break;
    case 59: NpcPhrase(60, nullptr); break;
    case 66: NpcPhrase(67, nullptr); break;
    case 87: NpcPhrase(88, nullptr); break;
    case 79:
        NpcPhrase(80, nullptr);
        // With no room the request is turned down and no date is stored, so asking costs the
        // player nothing. With room, difficulty 0 or 1 brings four ships and higher settings two,
        // and the stored date is what NuvariHomeTalk checks before offering 79 again.
        if (EscortRoomLeft(kNuvariRace) == 0) {
            NpcPhrase(81, nullptr);
        } else {
            NpcPhrase(82, nullptr);
            PlayNpcSpeech(0xFFFF);
            AddEscortShips(kNuvariRace, GlobData.sis.difficulty < 2 ? 4 : 2);
            StoreRaceShipDate(kNuvariRace);
        }
        break;
    default: break;
    }
}

void NuvariMainTalk(uint16_t r);

// The response of a chat topic for its progress; 0 when none is left.
uint16_t TopicResponse(int topic)
{
    // The counter holds how many lines of this topic are used up and so indexes the next one: 2
    // gives response 15, and 5 or more gives 0 for an exhausted topic.
    if (topic == 0) {
        static const uint16_t kStack[5] = {11, 13, 15, 17, 19};
        const uint32_t s = State("NUVARI_STACK1");
        return s < 5 ? kStack[s] : 0;
    }
    if (topic == 1) {
        const uint32_t s = State("NUVARI_STACK2");
        return s == 0 ? 21 : s == 1 ? 23 : 0;
    }
    // This test must come before the news counter is read. Response 31 ends the war news by
    // setting QUARREX_CONDITION and putting the counter back to 0, which would otherwise start the
    // topic over.
    if (State("QUARREX_CONDITION") != 0)
        return 0;
    switch (State("NUVARI_WAR_NEWS")) {
    case 0:
        // A player who has already met the HOLLEK or made a bomb visit gets 27. Anyone else gets
        // 25, whose reply also starts tracking that race. Both lead on to 29.
        return State("HOLLEK_VISITS") || State("HOLLEK_HOME_VISITS") || State("BOMB_VISITS") ? 27 : 25;
    case 1: return 29;
    case 2: return 31;
    default: return 0;
    }
}

// Answers r, stores the progress it makes, then builds the next menu from the stored state. The
// answer has to come first, because TopicResponse reads the counters changed here. An r of 0, as
// passed by the intro, matches no case and just builds the menu.
void NuvariMainTalk(uint16_t r)
{
    // Topic whose next line goes to the top of the menu. It stays 0 unless the reply belongs to
    // topic 1 or 2 and that topic has a line left.
    int current = 0;
    switch (r) {
    case 11: case 13: case 15:
        NpcPhrase(r + 1, nullptr);
        // Response 13 stores (13 - 11) / 2 + 1 = 2, which makes TopicResponse offer 15 next.
        Set("NUVARI_STACK1", static_cast<uint32_t>((r - 11) / 2 + 1));
        DisablePhrase(r);
        break;
    case 17: case 19:
        NpcPhrase(r + 1, nullptr);
        Set("NUVARI_STACK1", r == 17 ? 4 : 5);
        break;
    case 21:
        NpcPhrase(22, nullptr);
        Set("NUVARI_STACK2", 1);
        current = 1;
        break;
    case 23:
        NpcPhrase(24, nullptr);
        Set("NUVARI_STACK2", 2);
        break;
    case 25:
        NpcPhrase(26, nullptr);
        Set("NUVARI_WAR_NEWS", 1);
        StartRaceTracking(kHollekRace);
        current = 2;
        break;
    case 27: case 29:
        NpcPhrase(r + 1, nullptr);
        Set("NUVARI_WAR_NEWS", r == 27 ? 1 : 2);
        current = 2;
        break;
    case 31:
        NpcPhrase(32, nullptr);
        Set("NUVARI_WAR_NEWS", 0);
        Set("QUARREX_CONDITION", 1);
        // This turn replaces the usual menu with two choices, hence the return below. In the
        // extended game 33 comes back to this function and the talk goes on; otherwise
        // NuvariFarewell speaks the same phrase 34 and ends it. Choosing 35 turns the race
        // hostile.
        AddPlayerResponse(33, Extended() ? NuvariMainTalk : NuvariFarewell, nullptr);
        AddPlayerResponse(35, NuvariFarewell, nullptr);
        return;
    case 33: NpcPhrase(34, nullptr); break;
    case 37: case 39: case 41:
        NpcPhrase(r + 1, nullptr);
        // One hint is given for good: once this is set, the hint block further down offers none,
        // whatever the condition becomes.
        Set("NUVARI_QUARREX_HELP", 1);
        break;
    case 43:
        NpcPhrase(44, nullptr);
        if (Extended())
            StartRaceTracking(kHarnaskRace);
        Set("NUVARI_QUARREX_HELP", 1);
        break;
    case 83:
        NpcPhrase(84, nullptr);
        DisablePhrase(83);
        break;
    default: break;
    }
    // Follow-up to the topic just discussed, ahead of the others. An exhausted topic returns 0 and
    // adds nothing, and the loop skips this topic so that it isn't listed twice.
    if (const uint16_t first = TopicResponse(current))
        AddPlayerResponse(first, NuvariMainTalk, nullptr);
    for (int topic = 0; topic < 3; ++topic)
        if (topic != current)
            if (const uint16_t other = TopicResponse(topic))
                AddPlayerResponse(other, NuvariMainTalk, nullptr);
    const uint32_t c = State("QUARREX_CONDITION");
    if (State("NUVARI_QUARREX_HELP") == 0) {
        // Indexed by QUARREX_CONDITION, so condition 2 offers 41. Entry 0 is a filler that the
        // range check keeps from being used, and conditions above 4 have no hint.
        static const uint16_t kHint[5] = {0, 43, 41, 39, 37};
        if (c >= 1 && c <= 4)
            AddPlayerResponse(kHint[c], NuvariMainTalk, nullptr);
    }
    if (Extended() && c != 0 && IsPhraseEnabled(83))
        AddPlayerResponse(83, NuvariMainTalk, nullptr);
    AddPlayerResponse(45, NuvariFarewell, nullptr);
}

// Two questions, each answered once (the first by whether the mission
// information was given, which only the mission talk remembers), and a
// farewell.
void TwoQuestionTalk(uint16_t r, uint16_t info, int toldFirst, int toldAgain, uint16_t other, int otherAnswer,
                     uint16_t bye, ResponseHandler self, bool rememberInfo)
{
    // An r that is neither question, such as the 0 from the intro, speaks nothing and goes
    // straight to the menu. Both talks read NUVARI_INFO, so information given during the mission
    // changes the answer after it: 54 then gets 56 instead of 55.
    if (r == info) {
        if (State("NUVARI_INFO") == 0) {
            NpcPhrase(toldFirst, nullptr);
            if (rememberInfo)
                Set("NUVARI_INFO", 1);
        } else {
            NpcPhrase(toldAgain, nullptr);
        }
        DisablePhrase(info);
    } else if (r == other) {
        NpcPhrase(otherAnswer, nullptr);
        DisablePhrase(other);
    }
    if (IsPhraseEnabled(info))
        AddPlayerResponse(info, self, nullptr);
    if (IsPhraseEnabled(other))
        AddPlayerResponse(other, self, nullptr);
    AddPlayerResponse(bye, NuvariFarewell, nullptr);
}

// Each wrapper passes itself as the handler, so the next pick returns with the same set of phrase
// numbers.
void NuvariMissionTalk(uint16_t r) { TwoQuestionTalk(r, 61, 62, 63, 64, 65, 66, NuvariMissionTalk, true); }
void NuvariMissionDoneTalk(uint16_t r)
{
    TwoQuestionTalk(r, 54, 55, 56, 57, 58, 59, NuvariMissionDoneTalk, false);
}

void NuvariHomeTalk(uint16_t r)
{
    // The mission counts as done above 4. The war news value is treated as bits here: 68 sets bit
    // 0 and a completed 73 sets bit 1, while 69 steps it from 0 to 1 to 2. It is kept in w and
    // must be written back before leaving.
    const uint32_t d = State("HOLLEK_NUVARI_MISSION");
    const bool done = d > 4;
    uint32_t w = State("NUVARI_WAR_NEWS");
    if (r == 68) {
        NpcPhrase(47, nullptr);
        w |= 1;
        Set("NUVARI_WAR_NEWS", w);
        if (!done && IsPhraseEnabled(69) && d != 0 && w < 2)
            AddPlayerResponse(69, NuvariHomeTalk, nullptr);
    } else {
        switch (r) {
        case 69:
            // At mission state 1 the answer is 72 and the news value stays put, so this question
            // doesn't use up the news in 70 and 71.
            if (d == 1) {
                NpcPhrase(72, nullptr);
            } else if (w == 0) {
                NpcPhrase(70, nullptr);
                w = 1;
            } else if (w == 1) {
                NpcPhrase(71, nullptr);
                w = 2;
            }
            break;
        case 73:
            if (done) {
                NpcPhrase(75, nullptr);
                w |= 2;
            } else {
                NpcPhrase(74, nullptr);
            }
            break;
        case 76: NpcPhrase(done ? 77 : 78, nullptr); break;
        case 85: NpcPhrase(86, nullptr); break;
        case 83: NpcPhrase(84, nullptr); break;
        default: break;
        }
        // The check keeps the opening call with r = 0 from disabling a phrase that was never
        // picked.
        if (r == 69 || r == 73 || r == 76 || r == 85 || r == 83)
            DisablePhrase(r);
        Set("NUVARI_WAR_NEWS", w);
        // After the mission 68 stays on offer until bit 0 is set. A value of 2 therefore still
        // allows it, while 1 or 3 doesn't. Before that, 69 needs a nonzero mission state and a
        // news value below 2.
        if (done) {
            if ((w & 1) == 0)
                AddPlayerResponse(68, NuvariHomeTalk, nullptr);
        } else if (IsPhraseEnabled(69) && ((d == 1 && w == 0) || (d != 0 && w < 2))) {
            AddPlayerResponse(69, NuvariHomeTalk, nullptr);
        }
    }
    for (uint16_t q : {73, 76, 85})
        if (IsPhraseEnabled(q))
            AddPlayerResponse(q, NuvariHomeTalk, nullptr);
    if (Extended()) {
        if (IsPhraseEnabled(83))
            AddPlayerResponse(83, NuvariHomeTalk, nullptr);
        // The escort request shows up only once the date stored with the last gift has been
        // reached. It leads to NuvariFarewell, so asking also ends the talk.
        if (RaceShipDateReached(kNuvariRace))
            AddPlayerResponse(79, NuvariFarewell, nullptr);
    }
    AddPlayerResponse(87, NuvariFarewell, nullptr);
}

void NuvariComm_intro(void)
{
    // The order of these tests matters: the end of the game overrides hostility, and hostility
    // overrides an alliance. Each of the three branches returns, so just a neutral race reaches
    // the main talk at the bottom.
    if (CurrentActivity() == ACTIVITY_GAME_END) {
        NpcPhrase(93, nullptr);
        SetConversationSegue(SEGUE_PEACE);
        return;
    }
    if (State("NUVARI_HOSTILE")) {
        GreetFirstAndLater("NUVARI_VISITS", 5, 6);
        SetConversationSegue(SEGUE_PEACE);
        return;
    }
    if (RaceAllianceState(kNuvariRace) == 1) {
        if (AtHome()) {
            const uint32_t v = State("NUVARI_HOME_VISITS");
            // Visits 0 to 3 speak phrases 7 to 10, and the counter stops at 3, so phrase 10
            // repeats from the fourth visit on. A higher stored count gets no greeting.
            if (v <= 3)
                NpcPhrase(static_cast<int>(7 + v), nullptr);
            if (v < 3)
                SetCounterState("NUVARI_HOME_VISITS", v + 1);
            NuvariHomeTalk(0);
            return;
        }
        const uint32_t mission = State("HOLLEK_NUVARI_MISSION");
        if (mission == 1) {
            GreetFirstAndLater("NUVARI_VISITS", 48, 49);
            NuvariMissionTalk(0);
        } else if (mission > 4) {
            GreetFirstAndLater("NUVARI_VISITS", 52, 53);
            NuvariMissionDoneTalk(0);
        } else {
            // In the other mission states the ally greets and offers no responses.
            GreetFirstAndLater("NUVARI_VISITS", 50, 51);
        }
        return;
    }
    if (AtHome()) {
        GreetFirstAndLater("NUVARI_HOME_VISITS", 3, 4);
        // The bit is merged into the stored value so that homeworlds already known stay known.
        Set("KNOW_HOMEWORLD", State("KNOW_HOMEWORLD") | 0x20);
    } else {
        GreetFirstAndLater("NUVARI_VISITS", 1, 2);
    }
    NuvariMainTalk(0);
}

}  // namespace

ConversationData* NuvariComm_init(void)
{
    // The returned pointer refers to the file's own static object, which is reused by the next
    // call. The caller must not free it.
    g_nuvari.intro = NuvariComm_intro;
    g_nuvari.post = NuvariComm_post;
    g_nuvari.uninit = UninitScript;
    OpenCommLuaState(nullptr, nullptr);
    SetCommonSubtitlePlacement(&g_nuvari);
    SetConversationSegue(State("NUVARI_HOSTILE") && CurrentActivity() != ACTIVITY_GAME_END ? SEGUE_HOSTILE
                                                                                            : SEGUE_PEACE);
    return &g_nuvari;
}
