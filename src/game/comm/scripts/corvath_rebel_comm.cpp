// The CORVATH rebels: always friendly. They answer questions, hand over
// CORVATH ships once a year, and in the final battle send rebel and DRAVVI
// ships to fight beside the flagship.
#include "game/comm/comm_counters.h"
#include "game/comm/comm_session.h"
#include "game/comm/conversation_data.h"
#include "game/comm/npc_phrases.h"
#include "game/comm/comm_scripts.h"
#include "game/comm/script_support.h"
#include "game/comm/scripts/corvath_comm.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/lua_glue.h"

namespace {

using commscript::Set;
using commscript::State;
using commscript::UninitScript;

// Runs the rebels' talk on the same portrait and subtitle layout as the royalists, with its own
// dialogue and music. The intro sets a peaceful segue that no handler here changes, then either
// sends ships in the final battle and stops, or greets and enters CorvathRebelTalk. That handler
// is the hub: it answers, hands out ships through GiveShips and leads to the questions, which
// return to it by phrase 27. Counters in game state choose which line is spoken, while disabled
// phrases keep a choice from being offered twice.
constexpr uint16_t kDravviRace = 4;
constexpr uint16_t kCorvathRace = 11;
constexpr uint16_t kRebelRace = 25;

void CorvathRebelComm_intro(void);
void CorvathRebelComm_post(void) {}

constexpr uint16_t kYoyo = ANIM_YOYO;
constexpr uint16_t kYoyoWait = ANIM_YOYO | ANIM_WAIT_TALKING;

// Entries keep the order of the royalists' table, with the same frames and masks; the differences
// are in the restart times. The extra music entry goes with the COMM_ALT_MUSIC flag set in
// CorvathRebelComm_init.
ConversationData g_rebel = {
    CONV_CORVATH_REBEL, nullptr, nullptr, nullptr,
    "comm.corvath.graphics", "comm.corvath.font",
    {255, 255, 255, 255}, {0, 0, 0, 255}, {0, 0}, 0, 1, VALIGN_MIDDLE,
    "comm.corvath.colortable", "comm.corvath.music", nullptr, nullptr, "comm.corvath.rebel.music",
    "comm.corvath.rebel.dialogue",
    15,
    {
        CorvathAnim(4, 6, kYoyoWait, 84, 84, 840, 2520, 0xC0),
        CorvathAnim(7, 9, kYoyoWait, 84, 84, 840, 2520, 0xC0),
        CorvathAnim(10, 12, kYoyo, 42, 0, 840, 2520, 0x4010),
        CorvathAnim(13, 15, kYoyo, 42, 0, 840, 2520, 0x20),
        CorvathAnim(16, 20, kYoyo, 56, 56, 8400, 2520, 0x4004),
        CorvathAnim(21, 25, kYoyo, 56, 56, 8400, 2520, 0x8),
        CorvathAnim(26, 27, kYoyoWait, 56, 56, 8400, 2520, 0x3),
        CorvathAnim(28, 29, kYoyoWait, 56, 56, 8400, 2520, 0x3),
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

bool Hard(void) { return GlobData.sis.difficulty == 2; }

// The CORVATH ships given for the escort's room.
int ShipCountForRoom(int room)
{
    if (Hard())
        return room == 1 ? 1 : 2;
    return room >= 1 && room <= 3 ? room : 4;
}

// Speaks the phrase of a counter's value 0-3 (first + value) and counts one
// more, staying at 3; above 3 it only counts on.
void CountedLine(const char* name, int first)
{
    const uint32_t v = State(name);
    if (v <= 3)
        NpcPhrase(static_cast<int>(first + v), nullptr);
    // With first 6, values 0 to 3 speak 6 to 9. At 3 the counter is left alone, so the last line
    // repeats; a value of 4 speaks nothing and becomes 5.
    if (v != 3)
        SetCounterState(name, v + 1);
}

void CorvathRebelTalk(uint16_t r);

void CorvathRebelFarewell(uint16_t r)
{
    if (r == 29)
        NpcPhrase(30, nullptr);
}

// The answer to each question is the next phrase number, so 17 is answered by 18. Asked questions
// are disabled and drop out of the list below.
void CorvathRebelQuestions(uint16_t r)
{
    if (r == 15) {
        NpcPhrase(16, nullptr);
    } else if (r == 17 || r == 19 || r == 21 || r == 23 || r == 25) {
        NpcPhrase(r + 1, nullptr);
        DisablePhrase(r);
        if (r == 19)
            Set("KNOW_HOMEWORLD", State("KNOW_HOMEWORLD") | 1u << 3);
    }
    bool any = false;
    // The list gives the order on screen, which is not the numeric one.
    for (uint16_t q : {21, 17, 19, 23, 25}) {
        if (IsPhraseEnabled(q)) {
            AddPlayerResponse(q, CorvathRebelQuestions, nullptr);
            any = true;
        }
    }
    // With no question left, 15 is disabled so that CorvathRebelTalk stops offering an empty menu.
    // Phrase 27 is still added, as the way back.
    if (!any)
        DisablePhrase(15);
    AddPlayerResponse(27, CorvathRebelTalk, nullptr);
}

// The date is checked before the room, and it is stored only after ships were handed over. A
// captain turned away with a full escort can therefore come back for them without waiting again.
void GiveShips(void)
{
    if (!RaceShipDateReached(kCorvathRace)) {
        NpcPhrase(14, nullptr);
        return;
    }
    const int room = EscortRoomLeft(kCorvathRace);
    if (room == 0) {
        NpcPhrase(11, nullptr);
        return;
    }
    const int count = ShipCountForRoom(room);
    // Phrase 12 goes with the full gift, 13 with one cut down by lack of room. On hard the full
    // gift is 2, so room 3 still gets 12; otherwise room 3 gives 3 ships and 13.
    NpcPhrase(count < (Hard() ? 2 : 4) ? 13 : 12, nullptr);
    // The speech is played out before the ships join, so they do not appear ahead of the words.
    PlayNpcSpeech(0xFFFF);
    AddEscortShips(kCorvathRace, static_cast<int16_t>(count));
    StoreRaceShipDate(kCorvathRace);
}

// Called with 0 by the intro and with a phrase number afterwards; each call rebuilds the whole
// list of choices from state and enabled phrases.
void CorvathRebelTalk(uint16_t r)
{
    switch (r) {
    case 5:
        CountedLine("CORVATH_REBEL_INFO", 6);
        DisablePhrase(5);
        break;
    case 10:
        GiveShips();
        DisablePhrase(10);
        break;
    case 32:
        NpcPhrase(State("CORVATH_ABSORBED_DRAVVI") ? 33 : 34, nullptr);
        Set("CORVATH_REBEL_TOLD_DRAVVI", 1);
        break;
    case 27: NpcPhrase(28, nullptr); break;
    default: break;
    }
    if (IsPhraseEnabled(5))
        AddPlayerResponse(5, CorvathRebelTalk, nullptr);
    // The same condition as the royalists' question, but with its own flag, so an answer from one
    // side does not silence the other.
    if (State("CORVATH_REBEL_TOLD_DRAVVI") == 0 && State("DRAVVI_VISITS") != 0 && State("DRAVVI_HOME_VISITS") != 0)
        AddPlayerResponse(32, CorvathRebelTalk, nullptr);
    if (IsPhraseEnabled(10))
        AddPlayerResponse(10, CorvathRebelTalk, nullptr);
    if (IsPhraseEnabled(15))
        AddPlayerResponse(15, CorvathRebelQuestions, nullptr);
    AddPlayerResponse(29, CorvathRebelFarewell, nullptr);
}

// In the final battle: as many rebel and DRAVVI ships as the escort has room
// for, four of each at most (two on the hard difficulty when the room is
// wide).
void SendShipsToTheFinalBattle(void)
{
    NpcPhrase(31, nullptr);
    PlayNpcSpeech(0xFFFF);
    // The room is read once, before either group joins, because the split below has to share out
    // one total.
    const int room = EscortRoomLeft(kRebelRace);
    int rebels, dravvi;
    if (room > 8) {
        rebels = dravvi = Hard() ? 2 : 4;
    } else {
        // Dividing rounds down, so the rebels get the odd ship: room 7 gives 3 DRAVVI and 4
        // rebels, room 1 gives a single rebel.
        dravvi = room / 2;
        rebels = room - dravvi;
    }
    AddEscortShips(kRebelRace, static_cast<int16_t>(rebels));
    AddEscortShips(kDravviRace, static_cast<int16_t>(dravvi));
}

void CorvathRebelComm_intro(void)
{
    SetConversationSegue(SEGUE_PEACE);
    if (CurrentActivity() == ACTIVITY_FINAL_BATTLE) {
        SendShipsToTheFinalBattle();
        // No choices follow the sending of ships.
        return;
    }
    CountedLine("CORVATH_REBEL_VISITS", 1);
    CorvathRebelTalk(0);
}

}  // namespace

ConversationData* CorvathRebelComm_init(void)
{
    g_rebel.intro = CorvathRebelComm_intro;
    g_rebel.post = CorvathRebelComm_post;
    g_rebel.uninit = UninitScript;
    OpenCommLuaState(nullptr, nullptr);
    // ORed in so that flags already set are kept.
    g_commResourceFlags |= COMM_ALT_MUSIC;
    SetCorvathSubtitlePlacement(&g_rebel);
    SetConversationSegue(SEGUE_PEACE);
    return &g_rebel;
}
