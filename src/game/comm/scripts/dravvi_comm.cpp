// The DRAVVI: neutral traders of talk at first, hostile after a fight,
// enemies for good after an insult, or allies who hand over ships. Their
// home world and their migrating fleet have talks of their own.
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

using commscript::UninitScript;

// Runs the DRAVVI talks, steered by DRAVVI_MANNER: 0 is neutral, 1 angry, 2 hostile for good and 3
// allied. The intro picks a greeting from manner, place and migration, then enters a talk handler
// or offers choices directly. Handlers speak the answer, disable what was asked and offer the next
// phrases, and Farewell closes the talk with its segue and lasting effects. DravviComm_post runs
// on that outcome: a hostile ending turns the manner to 1 unless it is already 2. Greet and Line
// keep the counters that choose among successive lines.
constexpr uint16_t kDravviRace = 4;

void DravviComm_intro(void);
void DravviComm_post(void);

constexpr uint16_t kCircularWait = ANIM_CIRCULAR | ANIM_WAIT_TALKING;
constexpr uint16_t kYoyoWait = ANIM_YOYO | ANIM_WAIT_TALKING;

// The count of 3 has to match the entries below it. The callbacks are set by DravviComm_init,
// which also places the subtitles.
ConversationData g_dravvi = {
    CONV_DRAVVI, nullptr, nullptr, nullptr,
    "comm.dravvi.graphics", "comm.dravvi.font",
    {255, 255, 255, 255}, {0, 0, 0, 255}, {0, 0}, 0, 1, VALIGN_TOP,
    "comm.dravvi.colortable", "comm.dravvi.music", nullptr, nullptr, nullptr,
    "comm.dravvi.dialogue",
    3,
    {
        {3, 4, kCircularWait, 28, 0, 840, 2520, 0},
        {7, 4, kYoyoWait, 84, 0, 840, 2520, 0x4},
        {11, 3, kYoyoWait, 28, 0, 840, 2520, 0x2},
    },
    {0, 0, 0, 0, 0, 0, 0, 0},
    {1, 2, 0, 56, 140, 70, 420, 0},
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

uint32_t Get(const char* name) { return getGameState(name); }
// Caps the value at 255, which lets counters run on without passing that limit. It is therefore
// unfit for bit sets that use higher bits.
void Set(const char* name, uint32_t v) { setGameState(name, int(v > 255 ? 255 : v)); }
uint32_t Manner(void) { return Get("DRAVVI_MANNER"); }
bool AtHomeWorld(void) { return (Get("GLOBAL_FLAGS_AND_DATA") & 0x80) != 0; }
bool Migrating(void) { return (Get("DRAVVI_MISSION") & 1) != 0; }
// Bypasses Set on purpose of its cap: KNOW_HOMEWORLD also holds the CORVATH bit 0x200, and 0x200 |
// 4 cut to 255 would lose that bit and set false ones.
void KnowTheirHome(void) { setGameState("KNOW_HOMEWORLD", int(Get("KNOW_HOMEWORLD") | (1u << 2))); }

// Speaks phrase p + c while c is below n; c then counts on, staying at n - 1
// once there; from n on only counts.
void Greet(const char* name, int p, uint32_t n)
{
    const uint32_t c = Get(name);
    if (c < n) {
        NpcPhrase(p + int(c), nullptr);
        Set(name, c + 1 < n ? c + 1 : n - 1);
    } else {
        Set(name, c + 1);
    }
}

// Speaks phrases[c] for c up to `last` (staying there); above it only counts.
void Line(const char* name, const int* phrases, uint32_t last)
{
    const uint32_t c = Get(name);
    if (c <= last) {
        NpcPhrase(phrases[c], nullptr);
        Set(name, c < last ? c + 1 : last);
    } else {
        Set(name, c + 1);
    }
}

// Does nothing when the escort is full. The date is stored only if ships were really added, so a
// failed gift does not start a new wait.
void GiveShips(void)
{
    if (EscortRoomLeft(kDravviRace) == 0)
        return;
    const int16_t k = GlobData.sis.difficulty <= 1 ? 4 : 2;
    if (AddEscortShips(kDravviRace, k) > 0)
        StoreRaceShipDate(kDravviRace);
}

void Offer(uint16_t r, ResponseHandler h)
{
    if (IsPhraseEnabled(r))
        AddPlayerResponse(r, h, nullptr);
}

// Both callers test CLEAR_SPINDLE first, which keeps this to a single time.
void ClearSpindle(void)
{
    NpcPhrase(1, nullptr);
    setGameState("CLEAR_SPINDLE", 1);
    setGameState("CLEAR_SPINDLE_ON_SHIP", 1);
}

// The visit counters go back to 0 so that the allied greetings start from their first lines. The
// CORVATH scripts read the same two counters and ask about the DRAVVI only when both are above 0,
// so their question is withdrawn until both kinds of visit were made again.
void BecomeAllies(void)
{
    setGameState("DRAVVI_MANNER", 3);
    setGameState("DRAVVI_VISITS", 0);
    setGameState("DRAVVI_HOME_VISITS", 0);
}

void Farewell(uint16_t r);
void NeutralTalk(uint16_t r);
void AngryTalk(uint16_t r);
void AllyTalk(uint16_t r);
void HomeTalk(uint16_t r);
void Talk76(uint16_t r);
void ShipTalk(uint16_t r);
void Talk67(uint16_t r);
void Talk159(uint16_t r);

void Farewell(uint16_t r)
{
    // Peace is set first; cases 61, 82 and 144 override it. This matters beyond the talk, because
    // DravviComm_post reads the segue.
    SetConversationSegue(SEGUE_PEACE);
    switch (r) {
    case 36:
    case 38:
        NpcPhrase(r + 1, nullptr);
        // Each reason has its own bit: 36 sets 1, 38 sets 2, 40 sets 4 and 42 sets 8. The intro
        // tests the same bits to leave out reasons already given. Only 36 and 38 also queue the
        // mission event.
        setGameState("DRAVVI_REASONS", int(Get("DRAVVI_REASONS") | (r == 36 ? 1u : 2u)));
        AddGameEvent(RELATIVE_EVENT, 0, 0, 0, ADVANCE_DRAVVI_MISSION);
        break;
    case 40:
    case 42:
        NpcPhrase(r + 1, nullptr);
        setGameState("DRAVVI_REASONS", int(Get("DRAVVI_REASONS") | (r == 40 ? 4u : 8u)));
        break;
    case 61:
        NpcPhrase(62, nullptr);
        SetConversationSegue(SEGUE_HOSTILE);
        break;
    case 70:
        NpcPhrase(71, nullptr);
        NpcPhrase(72, nullptr);
        BecomeAllies();
        // DRAVVI_INFO is shared by a list of four lines in NeutralTalk and one of eight in
        // AllyTalk. Clearing it makes the allied list begin at its first entry.
        setGameState("DRAVVI_INFO", 0);
        break;
    case 74:
        NpcPhrase(75, nullptr);
        break;
    case 82:
        NpcPhrase(83, nullptr);
        // Manner 2 is stored before the talk ends, so DravviComm_post finds it and does not turn
        // it into 1.
        setGameState("DRAVVI_MANNER", 2);
        SetConversationSegue(SEGUE_HOSTILE);
        break;
    case 88:
    case 90:
        NpcPhrase(r + 1, nullptr);
        NpcPhrase(154, nullptr);
        BecomeAllies();
        setGameState("DRAVVI_INFO", 0);
        AddGameEvent(RELATIVE_EVENT, 6, 0, 0, ADVANCE_DRAVVI_MISSION);
        // The room decides the phrase here, before GiveShips makes its own test, so the words
        // match whether ships come.
        if (EscortRoomLeft(kDravviRace) != 0) {
            NpcPhrase(156, nullptr);
            // The ships come once all of it was said.
            PlayNpcSpeech(0xFFFF);
            GiveShips();
        } else {
            NpcPhrase(155, nullptr);
        }
        break;
    case 144:
        NpcPhrase(145, nullptr);
        SetConversationSegue(SEGUE_HOSTILE);
        break;
    case 146:
    case 150:
    case 152:
    case 157:
        NpcPhrase(r + 1, nullptr);
        break;
    default:
        break;
    }
}

// Home base of the talk for manner 0 away from the home world. Choices depend on which phrases are
// still enabled, and both 144 and 146 leave through Farewell, the first with a hostile end.
void NeutralTalk(uint16_t r)
{
    if (r == 138 || r == 140) {
        NpcPhrase(r + 1, nullptr);
        KnowTheirHome();
        DisablePhrase(r);
    } else if (r == 142) {
        NpcPhrase(143, nullptr);
        DisablePhrase(r);
    } else if (r == 31) {
        static const int kInfo[4] = {163, 164, 168, 169};
        Line("DRAVVI_INFO", kInfo, 3);
        DisablePhrase(r);
    }
    // 140 takes the place of 138 once that was asked; in the same way 142 gives way to 144 below.
    if (IsPhraseEnabled(138))
        AddPlayerResponse(138, NeutralTalk, nullptr);
    else
        Offer(140, NeutralTalk);
    if (IsPhraseEnabled(142))
        AddPlayerResponse(142, NeutralTalk, nullptr);
    else
        AddPlayerResponse(144, Farewell, nullptr);
    Offer(31, NeutralTalk);
    AddPlayerResponse(146, Farewell, nullptr);
}

void AngryTalk(uint16_t r)
{
    if (r == 63) {
        NpcPhrase(64, nullptr);
        DisablePhrase(r);
    } else if (r == 67) {
        NpcPhrase(123, nullptr);
        DisablePhrase(r);
    } else if (r == 68) {
        NpcPhrase(69, nullptr);
        DisablePhrase(r);
    }
    // 70 becomes available only after 68 was spoken. At the home world HomeTalk handles it and the
    // talk goes on; elsewhere Farewell makes the alliance and ends it.
    if (IsPhraseEnabled(68))
        AddPlayerResponse(68, AngryTalk, nullptr);
    else
        AddPlayerResponse(70, AtHomeWorld() ? HomeTalk : Farewell, nullptr);
    AddPlayerResponse(61, Farewell, nullptr);
    Offer(63, AngryTalk);
    Offer(67, AngryTalk);
    AddPlayerResponse(74, Farewell, nullptr);
}

void AllyTalk(uint16_t r)
{
    if (r == 161) {
        // When ships are due again the allies say 162 and DRAVVI_INFO is not advanced, so no line
        // of the list is lost.
        if (RaceShipDateReached(kDravviRace) && Manner() == 3) {
            NpcPhrase(162, nullptr);
        } else {
            static const int kInfo[8] = {163, 164, 165, 166, 167, 168, 169, 170};
            Line("DRAVVI_INFO", kInfo, 7);
        }
        DisablePhrase(r);
    } else if (r == 102) {
        const uint32_t war = Get("DRAVVI_WAR");
        // Four parts, 103 to 106, one for each value from 0 to 3. The first also records two
        // stories as known, and the last sets DRAVVI_DONE_WAR, which removes phrase 102 below for
        // good as far as this handler goes.
        if (war <= 3) {
            NpcPhrase(103 + int(war), nullptr);
            if (war == 0) {
                setGameState("KNOW_XANDREL_STORY", 1);
                setGameState("KNOW_TEMU_RAK_STORY", 1);
            } else if (war == 3) {
                setGameState("DRAVVI_DONE_WAR", 1);
            }
            Set("DRAVVI_WAR", war < 3 ? war + 1 : 3);
        }
        DisablePhrase(r);
    } else if (r == 171) {
        static const int kFortune[8] = {172, 173, 174, 175, 176, 177, 178, 179};
        Line("DRAVVI_FORTUNE", kFortune, 7);
        DisablePhrase(r);
    }
    Offer(161, AllyTalk);
    if (Get("DRAVVI_DONE_WAR") == 0)
        Offer(102, AllyTalk);
    Offer(171, AllyTalk);
    AddPlayerResponse(150, Farewell, nullptr);
}

// The hub at the home world. It answers phrases sent here by the angry talk, by its own choices
// and by the side talks, whose return phrases are 84, 109 and 121, then rebuilds the list of
// choices.
void HomeTalk(uint16_t r)
{
    if (r == 70) {
        NpcPhrase(71, nullptr);
        if (Get("CLEAR_SPINDLE") == 0)
            ClearSpindle();
        NpcPhrase(73, nullptr);
        KnowTheirHome();
        BecomeAllies();
    } else if (r == 84) {
        NpcPhrase(85, nullptr);
    } else if (r == 109) {
        NpcPhrase(110, nullptr);
    } else if (r == 121) {
        NpcPhrase(122, nullptr);
    } else if (r == 159) {
        NpcPhrase(160, nullptr);
        DisablePhrase(r);
    } else if (r >= 124 && r <= 126) {
        setGameState("DRAVVI_SWITCH", 1);
        if (Migrating()) {
            static const int kMigrate[3] = {127, 128, 129};
            Line("DRAVVI_MIGRATE", kMigrate, 2);
        } else {
            static const int kReturn[2] = {130, 131};
            Line("DRAVVI_RETURN", kReturn, 1);
        }
        Set("DRAVVI_FLEET", Get("DRAVVI_FLEET") + 1);
        DisablePhrase(124);
    } else if (r >= 132 && r <= 134) {
        static const int kWorry[3] = {135, 136, 137};
        Line("DRAVVI_WORRY", kWorry, 2);
        DisablePhrase(132);
    }
    if (IsPhraseEnabled(76) && Manner() == 0)
        AddPlayerResponse(76, Talk76, nullptr);
    if (Get("DRAVVI_ON_THE_MOVE")) {
        // With DRAVVI_FLEET at 1 the phrase is 125; above 2 no wording is left and nothing is
        // offered. The worry question in the other branch needs 124 to be disabled, so it follows
        // the fleet question, and only while they are migrating.
        if (IsPhraseEnabled(124) && Get("DRAVVI_SWITCH") == 0) {
            const uint32_t fleet = Get("DRAVVI_FLEET");
            if (fleet <= 2)
                AddPlayerResponse(uint16_t(124 + fleet), HomeTalk, nullptr);
        } else if (!IsPhraseEnabled(124) && IsPhraseEnabled(132) && Migrating()) {
            const uint32_t worry = Get("DRAVVI_WORRY");
            if (worry <= 2)
                AddPlayerResponse(uint16_t(132 + worry), HomeTalk, nullptr);
        }
    }
    if (Get("DRAVVI_SHIP_MONTH") == 0)
        AddPlayerResponse(86, ShipTalk, nullptr);
    Offer(67, Talk67);
    // The same phrase has two receivers. HomeTalk gives the answer 160 and closes the subject,
    // while Talk159 gives it and opens a list of questions.
    if (IsPhraseEnabled(159))
        AddPlayerResponse(159, Get("GOSTRANE_DECEIVED") ? HomeTalk : Talk159, nullptr);
    AddPlayerResponse(152, Farewell, nullptr);
}

// 82 leaves through Farewell and makes them hostile for good; 84 goes back to HomeTalk, where 76,
// now disabled, is no longer offered.
void Talk76(uint16_t r)
{
    if (r == 76 || r == 78 || r == 80) {
        NpcPhrase(r + 1, nullptr);
        DisablePhrase(r);
    }
    Offer(78, Talk76);
    Offer(80, Talk76);
    AddPlayerResponse(82, Farewell, nullptr);
    AddPlayerResponse(84, HomeTalk, nullptr);
}

// There is no return to HomeTalk from here: 92 and 94 are answered once each, and 88 and 90 both
// end the talk with an alliance.
void ShipTalk(uint16_t r)
{
    if (r == 86) {
        NpcPhrase(87, nullptr);
    } else if (r == 92 || r == 94) {
        NpcPhrase(r + 1, nullptr);
        DisablePhrase(r);
    }
    AddPlayerResponse(88, Farewell, nullptr);
    AddPlayerResponse(90, Farewell, nullptr);
    Offer(92, ShipTalk);
    Offer(94, ShipTalk);
}

// Unlike AngryTalk, this leaves 67 enabled after its answer, so the subject can be opened again
// while questions remain.
void Talk67(uint16_t r)
{
    if (r == 67) {
        NpcPhrase(123, nullptr);
    } else if (r == 111 || r == 113 || r == 115 || r == 117 || r == 119) {
        NpcPhrase(r + 1, nullptr);
        DisablePhrase(r);
    }
    bool any = false;
    // Each pair is a question and its follow-up: 113 shows up only once 111 was asked, and 117
    // only after 115.
    for (const auto& pair : {std::pair<uint16_t, uint16_t>{111, 113}, std::pair<uint16_t, uint16_t>{115, 117}}) {
        if (IsPhraseEnabled(pair.first)) {
            AddPlayerResponse(pair.first, Talk67, nullptr);
            any = true;
        } else if (IsPhraseEnabled(pair.second)) {
            AddPlayerResponse(pair.second, Talk67, nullptr);
            any = true;
        }
    }
    if (IsPhraseEnabled(119)) {
        AddPlayerResponse(119, Talk67, nullptr);
        any = true;
    }
    // With all questions used up, 67 is disabled so that HomeTalk does not lead back to an empty
    // list.
    if (!any)
        DisablePhrase(67);
    AddPlayerResponse(121, HomeTalk, nullptr);
}

// Works like Talk67 but with four independent questions; when the last was asked, 159 itself is
// closed.
void Talk159(uint16_t r)
{
    if (r == 159) {
        NpcPhrase(160, nullptr);
    } else if (r == 96 || r == 98 || r == 100 || r == 107) {
        NpcPhrase(r + 1, nullptr);
        DisablePhrase(r);
    }
    bool any = false;
    for (uint16_t q : {96, 98, 100, 107})
        if (IsPhraseEnabled(q)) {
            AddPlayerResponse(q, Talk159, nullptr);
            any = true;
        }
    if (!any)
        DisablePhrase(159);
    AddPlayerResponse(109, HomeTalk, nullptr);
}

void HomeWorldOpening(void)
{
    if (Get("CLEAR_SPINDLE") == 0) {
        // The two openings exclude each other, so on the visit where the spindle is given, phrase
        // 44 waits for a later one.
        ClearSpindle();
    } else if (Get("DRAVVI_SENSE_VICTOR") == 0 && GlobData.clock.year > 2155 && Get("TEMU_RAK_FRENZY") == 0) {
        NpcPhrase(44, nullptr);
        setGameState("DRAVVI_SENSE_VICTOR", 1);
    }
    const uint32_t c = Get("DRAVVI_HOME_VISITS");
    if (Manner() == 0) {
        Greet("DRAVVI_HOME_VISITS", 19, 4);
    } else if (c != 0 && RaceShipDateReached(kDravviRace)) {
        if (EscortRoomLeft(kDravviRace) != 0) {
            NpcPhrase(148, nullptr);
            GiveShips();
        } else {
            NpcPhrase(149, nullptr);
        }
    } else {
        static const int kHome[8] = {23, 24, 25, 26, 27, 28, 29, 30};
        Line("DRAVVI_HOME_VISITS", kHome, 7);
    }
    HomeTalk(0);
}

// The order of the tests sets their priority. Anger and enmity come before the place, so they hold
// at the home world too, and migration comes before the alliance, so allies met on the move get
// the migration talk.
void DravviComm_intro(void)
{
    if (CurrentActivity() == ACTIVITY_GAME_END) {
        NpcPhrase(180, nullptr);
        SetConversationSegue(SEGUE_PEACE);
        return;
    }
    const uint32_t manner = Manner();
    // No choices are added: the greeting leads straight to the hostile segue.
    if (manner == 2) {
        Greet("DRAVVI_VISITS", 49, 4);
        SetConversationSegue(SEGUE_HOSTILE);
        return;
    }
    if (manner == 1) {
        Greet("DRAVVI_VISITS", 45, 4);
        AngryTalk(0);
        return;
    }
    if (AtHomeWorld()) {
        HomeWorldOpening();
        return;
    }
    if (Migrating()) {
        Greet("DRAVVI_MIGRATE_VISITS", 53, 8);
        const uint32_t reasons = Get("DRAVVI_REASONS");
        if (!(reasons & 1))
            AddPlayerResponse(36, Farewell, nullptr);
        if (!(reasons & 4))
            AddPlayerResponse(40, Farewell, nullptr);
        if (!(reasons & 2))
            AddPlayerResponse(38, Farewell, nullptr);
        if (!(reasons & 8))
            AddPlayerResponse(42, Farewell, nullptr);
        // 157 is added without a condition, so there is still a way out once all four reasons were
        // given.
        AddPlayerResponse(157, Farewell, nullptr);
        return;
    }
    if (manner == 3) {
        Greet("DRAVVI_VISITS", 11, 8);
        AllyTalk(0);
        return;
    }
    const uint32_t c = Get("DRAVVI_VISITS");
    // The second and third lines are swapped against their numbers, so Greet, which counts upwards
    // from one phrase, cannot be used here. The fourth visit also reveals the home world.
    static const int kNeutral[4] = {7, 9, 8, 10};
    if (c <= 3) {
        NpcPhrase(kNeutral[c], nullptr);
        if (c == 3)
            KnowTheirHome();
        Set("DRAVVI_VISITS", c < 3 ? c + 1 : 3);
    } else {
        Set("DRAVVI_VISITS", c + 1);
    }
    NeutralTalk(0);
}

void DravviComm_post(void)
{
    const uint32_t manner = Manner();
    // Manner 2 is left alone, as it must not soften to 1. The visit counters are cleared just when
    // the manner changes from 0 or 3, so the angry greetings start at 45; while they are angry
    // already, the count goes on.
    if (GetConversationSegue() == SEGUE_HOSTILE && manner != 2) {
        setGameState("DRAVVI_MANNER", 1);
        if (manner == 0 || manner == 3) {
            setGameState("DRAVVI_VISITS", 0);
            setGameState("DRAVVI_HOME_VISITS", 0);
        }
    }
}

}  // namespace

ConversationData* DravviComm_init(void)
{
    g_dravvi.intro = DravviComm_intro;
    g_dravvi.post = DravviComm_post;
    g_dravvi.uninit = UninitScript;
    OpenCommLuaState(nullptr, nullptr);
    SetCommonSubtitlePlacement(&g_dravvi);
    // Allies start with a peaceful segue. For the others it is hostile until Farewell says
    // otherwise, and ending in that state would make DravviComm_post turn them angry.
    const bool peace = Manner() == 3 || CurrentActivity() == ACTIVITY_GAME_END;
    SetConversationSegue(peace ? SEGUE_PEACE : SEGUE_HOSTILE);
    return &g_dravvi;
}
