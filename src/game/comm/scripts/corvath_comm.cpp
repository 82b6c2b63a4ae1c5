// The CORVATH royalists: hostile, most talks end in a battle. In space a
// captain with a RINDAK ship in the escort may persuade them to start the
// civil war; after it has begun the talk is friendlier.
#include "game/comm/comm_counters.h"
#include "game/comm/comm_session.h"
#include "game/comm/conversation_data.h"
#include "game/comm/npc_phrases.h"
#include "game/comm/comm_scripts.h"
#include "game/comm/script_support.h"
#include "game/comm/scripts/corvath_comm.h"
#include "core/runtime/random.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_activity.h"
#include "game/state/game_clock.h"
#include "game/state/game_events.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/lua_glue.h"

namespace {

using commscript::Set;
using commscript::State;
using commscript::UninitScript;

// Runs the royalists' talk as a set of response handlers that hand over to each other.
// CorvathComm_init fills the callback slots of one static table; the intro then greets and enters
// the home, space or war handler with 0, which matches no case and so leads straight to the first
// choices. Each handler speaks the answer to the chosen phrase number, records it in game state
// and offers further choices, naming the handler that will receive them. CorvathFarewell ends the
// talk and picks the segue. Several of the counters are shared with the rebels' script.
constexpr uint16_t kRindakRace = 5;
constexpr uint32_t kHomeworld = 0x80;
constexpr uint32_t kKnowCorvathHome = 0x200;

void CorvathComm_intro(void);
void CorvathComm_post(void) {}

constexpr uint16_t kYoyo = ANIM_YOYO;
constexpr uint16_t kYoyoWait = ANIM_YOYO | ANIM_WAIT_TALKING;

// The 15 has to match the number of CorvathAnim entries. Their last argument pairs entries up when
// read as bits by table index: entries 0 and 1 carry 0xC0 (bits 6 and 7), entries 6 and 7 carry
// 0x3 (bits 0 and 1). Moving an entry would break that pairing. The callbacks and the subtitle
// position are filled in by CorvathComm_init.
ConversationData g_corvath = {
    CONV_CORVATH, nullptr, nullptr, nullptr,
    "comm.corvath.graphics", "comm.corvath.font",
    {255, 255, 255, 255}, {0, 0, 0, 255}, {0, 0}, 0, 1, VALIGN_MIDDLE,
    "comm.corvath.colortable", "comm.corvath.music", nullptr, nullptr, nullptr,
    "comm.corvath.dialogue",
    15,
    {
        CorvathAnim(4, 6, kYoyoWait, 84, 84, 210, 420, 0xC0),
        CorvathAnim(7, 9, kYoyoWait, 84, 84, 210, 420, 0xC0),
        CorvathAnim(10, 12, kYoyo, 42, 0, 840, 2520, 0x4010),
        CorvathAnim(13, 15, kYoyo, 42, 0, 840, 2520, 0x20),
        CorvathAnim(16, 20, kYoyo, 56, 56, 5040, 2520, 0x4004),
        CorvathAnim(21, 25, kYoyo, 56, 56, 5040, 2520, 0x8),
        CorvathAnim(26, 27, kYoyoWait, 56, 56, 5040, 2520, 0x3),
        CorvathAnim(28, 29, kYoyoWait, 56, 56, 5040, 2520, 0x3),
        CorvathAnim(30, 32, kYoyo, 28, 28, 28, 28, 0),
        CorvathAnim(33, 35, kYoyo, 28, 28, 28, 28, 0),
        CorvathAnim(36, 38, kYoyo, 28, 28, 28, 28, 0),
        CorvathAnim(39, 41, kYoyo, 28, 28, 28, 28, 0),
        CorvathAnim(42, 44, kYoyo, 28, 28, 28, 28, 0),
        CorvathAnim(45, 47, kYoyo, 28, 28, 28, 28, 0),
        CorvathAnim(48, 51, kYoyoWait, 28, 0, 840, 2520, 0x14),
    },
    {0, 0, 0, 0, 0, 0, 0, 0},
    {1, 3, 0, 56, 0, 70, 0, 0},
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

bool AtHome(void) { return (State("GLOBAL_FLAGS_AND_DATA") & kHomeworld) != 0; }
// ORs the bit in, so home worlds already known stay known and repeated calls change nothing.
void KnowHomeworld(void) { Set("KNOW_HOMEWORLD", State("KNOW_HOMEWORLD") | kKnowCorvathHome); }

// The DRAVVI question: offered after meeting the DRAVVI both at home and
// away, until answered.
void OfferDravviQuestion(ResponseHandler handler)
{
    if (State("CORVATH_ROYALIST_TOLD_DRAVVI") == 0 && State("DRAVVI_VISITS") != 0 && State("DRAVVI_HOME_VISITS") != 0)
        AddPlayerResponse(12, handler, nullptr);
}

// Setting the flag is what withdraws phrase 12 in OfferDravviQuestion, in the home, space and war
// talks alike.
void AnswerDravviQuestion(void)
{
    NpcPhrase(State("CORVATH_ABSORBED_DRAVVI") ? 13 : 14, nullptr);
    Set("CORVATH_ROYALIST_TOLD_DRAVVI", 1);
}

void StartCivilWar(void)
{
    Set("CORVATH_CIVIL_WAR", 1);
    // These counters were used by the talks before the war and are used again after it. The rebels
    // index their greeting by CORVATH_REBEL_VISITS and their news by CORVATH_REBEL_INFO, so a
    // value left over from the royalists would make them skip their first lines.
    for (const char* p : {"CORVATH_VISITS", "CORVATH_HOME_VISITS", "CORVATH_REBEL_VISITS", "CORVATH_REBEL_INFO",
                          "CORVATH_REBEL_TOLD_DRAVVI", "NO_CORVATH_INFO"})
        Set(p, 0);
    if (State("CORVATH_ABSORBED_DRAVVI") && GlobData.sis.difficulty == 2)
        Set("HM_ENCOUNTERS", State("HM_ENCOUNTERS") | 0x80);
    AddGameEvent(RELATIVE_EVENT, 0, 0, 0, CORVATH_REBEL_EVENT);
}

// Hostile is the default set before the switch; the cases that end in peace must override it
// afterwards.
void CorvathFarewell(uint16_t r)
{
    SetConversationSegue(SEGUE_HOSTILE);
    switch (r) {
    case 6:
        NpcPhrase(7, nullptr);
        Set("NO_CORVATH_ALLY_HOME", 1);
        break;
    case 15: NpcPhrase(16, nullptr); break;
    case 62: NpcPhrase(63, nullptr); break;
    case 40:
        // An even chance: an odd number speaks 42 and keeps the hostile segue, an even one speaks
        // 41 and ends in peace.
        if (GlobalRandom() & 1) {
            NpcPhrase(42, nullptr);
        } else {
            NpcPhrase(41, nullptr);
            SetConversationSegue(SEGUE_PEACE);
        }
        break;
    case 47: case 48:
        // Before the war this counter merely remembers that a refusal was heard, so 49 comes the
        // first time and 50 later. StartCivilWar clears it for the rebels.
        NpcPhrase(State("CORVATH_REBEL_VISITS") == 0 ? 49 : 50, nullptr);
        Set("CORVATH_REBEL_VISITS", 1);
        break;
    case 51:
        NpcPhrase(52, nullptr);
        SetConversationSegue(SEGUE_PEACE);
        StartCivilWar();
        break;
    default: break;
    }
}

// Reached from the space talk through 43 the first time and 44 once CORVATH_REBEL_TOLD_DRAVVI is
// set. Both choices offered here lead to CorvathFarewell, so there is no way back to the other
// topics.
void CorvathRindakTalk(uint16_t r)
{
    if (r == 43) {
        NpcPhrase(45, nullptr);
        Set("CORVATH_REBEL_TOLD_DRAVVI", 1);
    } else if (r == 44) {
        NpcPhrase(46, nullptr);
    }
    // Phrase 51 is the one that starts the civil war, and it is offered just when a ship of race 5
    // is in the escort; otherwise 47 takes its place.
    AddPlayerResponse(HasEscortOfRace(kRindakRace) ? 51 : 47, CorvathFarewell, nullptr);
    AddPlayerResponse(48, CorvathFarewell, nullptr);
}

void CorvathSpaceTalk(uint16_t r);

// Gives the phrase to offer next for a topic, or 0 when the topic has nothing left, which the
// caller takes as "offer nothing".
uint16_t SpaceTopic(int topic)
{
    switch (topic) {
    case 0: {
        const uint32_t info = State("CORVATH_REBEL_INFO");
        // The questions are the odd numbers from 21: info 0 gives 21, 1 gives 23, 2 gives 25 and 3
        // gives 27. Phrase 21's enabled flag stands for all four.
        return IsPhraseEnabled(21) && info <= 3 ? static_cast<uint16_t>(21 + 2 * info) : 0;
    }
    case 1: {
        const uint32_t v = State("NO_CORVATH_HELP_SPACE");
        return v == 0 ? 33 : v == 1 ? 35 : 0;
    }
    default: {
        const uint32_t v = State("NO_CORVATH_ALLY_SPACE");
        return v == 0 ? 29 : v == 1 ? 31 : 0;
    }
    }
}

void CorvathSpaceTalk(uint16_t r)
{
    int current = 0;
    switch (r) {
    case 21: case 23: case 25: case 27: {
        static const int kAnswer[4] = {22, 24, 26, 28};
        const uint32_t info = State("CORVATH_REBEL_INFO");
        // The answer is picked by the counter, not by r. They agree because SpaceTopic derived the
        // offered question from the same counter, so it must not be raised before this point.
        if (info <= 3)
            NpcPhrase(kAnswer[info], nullptr);
        if (info == 1)
            KnowHomeworld();
        Set("CORVATH_REBEL_INFO", info < 3 ? info + 1 : info);
        // Disabling 21 whichever question was asked keeps the next one, already counted above,
        // from being offered straight away.
        DisablePhrase(21);
        break;
    }
    case 12: AnswerDravviQuestion(); break;
    case 29:
        NpcPhrase(30, nullptr);
        Set("NO_CORVATH_ALLY_SPACE", 1);
        current = 2;
        break;
    case 31:
        NpcPhrase(32, nullptr);
        SetConversationSegue(SEGUE_PEACE);
        Set("NO_CORVATH_ALLY_SPACE", 2);
        // Leaves before any choice is added, so this answer is the last of the talk and the
        // peaceful segue stands.
        return;
    case 33:
        NpcPhrase(34, nullptr);
        Set("NO_CORVATH_HELP_SPACE", 1);
        current = 1;
        break;
    case 35:
        NpcPhrase(36, nullptr);
        Set("NO_CORVATH_HELP_SPACE", 2);
        break;
    default: break;
    }
    // The topic just spoken of comes first, so its follow-up heads the list: after 29, current is
    // 2 and 31 is offered before the others. The loop then adds the remaining topics without
    // repeating it.
    if (const uint16_t first = SpaceTopic(current))
        AddPlayerResponse(first, CorvathSpaceTalk, nullptr);
    for (int topic = 0; topic < 3; ++topic)
        if (topic != current)
            if (const uint16_t other = SpaceTopic(topic))
                AddPlayerResponse(other, CorvathSpaceTalk, nullptr);
    OfferDravviQuestion(CorvathSpaceTalk);
    if (State("RINDAK_VISITS"))
        AddPlayerResponse(State("CORVATH_REBEL_TOLD_DRAVVI") ? 44 : 43, CorvathRindakTalk, nullptr);
    AddPlayerResponse(40, CorvathFarewell, nullptr);
}

void CorvathHomeTalk(uint16_t r)
{
    // Being here is enough to learn where the home world is, whatever is asked.
    KnowHomeworld();
    switch (r) {
    case 3:
        if (State("CORVATH_ROYALIST_INFO") == 0) {
            NpcPhrase(4, nullptr);
            Set("CORVATH_ROYALIST_INFO", 1);
        } else {
            NpcPhrase(5, nullptr);
        }
        DisablePhrase(3);
        break;
    case 8:
        NpcPhrase(9, nullptr);
        // A game state flag, unlike DisablePhrase(3) above, is also what StartCivilWar can reset;
        // phrases 8 and 10 are offered by such flags alone.
        Set("NO_CORVATH_HELP_HOME", 1);
        break;
    case 10:
        NpcPhrase(11, nullptr);
        Set("NO_CORVATH_INFO", 1);
        break;
    case 12: AnswerDravviQuestion(); break;
    default: break;
    }
    if (IsPhraseEnabled(3))
        AddPlayerResponse(3, CorvathHomeTalk, nullptr);
    OfferDravviQuestion(CorvathHomeTalk);
    if (State("NO_CORVATH_HELP_HOME") == 0)
        AddPlayerResponse(8, CorvathHomeTalk, nullptr);
    if (State("NO_CORVATH_INFO") == 0)
        AddPlayerResponse(10, CorvathHomeTalk, nullptr);
    if (State("NO_CORVATH_ALLY_HOME") == 0)
        AddPlayerResponse(6, CorvathFarewell, nullptr);
    AddPlayerResponse(15, CorvathFarewell, nullptr);
}

void CorvathWarTalk(uint16_t r)
{
    switch (r) {
    case 57:
        // CORVATH_ROYALIST_INFO is shared with phrase 3 of the home talk and is not reset by the
        // war, so a captain who asked there hears 59 here at once.
        if (State("CORVATH_ROYALIST_INFO") == 0) {
            NpcPhrase(58, nullptr);
            Set("CORVATH_ROYALIST_INFO", 1);
        } else {
            NpcPhrase(59, nullptr);
        }
        DisablePhrase(57);
        break;
    case 12: AnswerDravviQuestion(); break;
    case 60:
        NpcPhrase(61, nullptr);
        Set("NO_CORVATH_INFO", 1);
        break;
    default: break;
    }
    if (IsPhraseEnabled(57))
        AddPlayerResponse(57, CorvathWarTalk, nullptr);
    OfferDravviQuestion(CorvathWarTalk);
    if (State("NO_CORVATH_INFO") == 0)
        AddPlayerResponse(60, CorvathWarTalk, nullptr);
    AddPlayerResponse(62, CorvathFarewell, nullptr);
}

void CorvathComm_intro(void)
{
    // The end of the game is tested first, since it overrides place and war, and it offers no
    // choices.
    if (CurrentActivity() == ACTIVITY_GAME_END) {
        NpcPhrase(68, nullptr);
        SetConversationSegue(SEGUE_PEACE);
        return;
    }
    if (State("CORVATH_CIVIL_WAR")) {
        if (AtHome())
            GreetFirstAndLater("CORVATH_HOME_VISITS", 55, 56);
        else
            GreetFirstAndLater("CORVATH_VISITS", 53, 54);
        CorvathWarTalk(0);
    } else if (AtHome()) {
        GreetFirstAndLater("CORVATH_HOME_VISITS", 1, 2);
        CorvathHomeTalk(0);
    } else {
        GreetFourVisits("CORVATH_VISITS", 17, 18, 19, 20);
        CorvathSpaceTalk(0);
    }
}

}  // namespace

ConversationData* CorvathComm_init(void)
{
    g_corvath.intro = CorvathComm_intro;
    g_corvath.post = CorvathComm_post;
    g_corvath.uninit = UninitScript;
    OpenCommLuaState(nullptr, nullptr);
    SetCorvathSubtitlePlacement(&g_corvath);
    // The hostile segue set here holds until a handler changes it, so a path that should end
    // peacefully has to say so itself.
    SetConversationSegue(CurrentActivity() == ACTIVITY_GAME_END ? SEGUE_PEACE : SEGUE_HOSTILE);
    return &g_corvath;
}
