// KESSIK captains away from their home world, by attitude (neutral, hostile
// after a fight, enemies for good, allied, on the council's quest); and the
// lone KESSIK castaway at Pluto, met once, who answers a long series of
// questions and may join the escort.
#include <algorithm>
#include <vector>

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
using commscript::State;
using commscript::UninitScript;

constexpr uint16_t kKessikRace = 6;
constexpr uint8_t kCastawayCaptain = 21;

// The castaway joins in a ship of his own: his crew and captain go to the
// ship just added, never to a KESSIK escort the flagship already had (which
// would lose its crew), also when that ship went to the store.
void GiveCastawayShip(uint16_t crew)
{
    // Both queues are searched, since the new ship may land in either. Their links are noted
    // before the ship is added, and a link that is not in the list afterwards must be the new one.
    LinkQueue* const queues[] = {&GlobData.escortQueue, &GlobData.shipStoreQueue};
    std::vector<const QueueLink*> before;
    for (LinkQueue* q : queues)
        for (const QueueLink* l = q->head; l; l = l->succ)
            before.push_back(l);
    // Nothing was added, so there is no ship to give a captain or crew to.
    if (AddEscortShips(kKessikRace, 1) == 0)
        return;
    for (LinkQueue* q : queues)
        for (QueueLink* l = q->head; l; l = l->succ) {
            auto* ship = LinkAs<ShipFragment>(l);
            if (ship->raceIndex != kKessikRace || std::find(before.begin(), before.end(), l) != before.end())
                continue;
            ship->captainIndex = kCastawayCaptain;
            // The crew asked for is capped at what the ship can hold: 42 asked with a maxCrew of
            // 30 would give 30.
            ship->crew = crew > ship->maxCrew ? ship->maxCrew : crew;
            return;
        }
}

// How often the castaway was asked to join before the last question.
uint8_t g_castawayAsked = 0;

void KessikComm_intro(void);

// Stores the outcome of the talk. The castaway is settled first: FOUND_PLUTO_KESSIK goes from 1 to
// 2, so he is not met again, and the return keeps even a hostile end with him from changing the
// attitude of the KESSIK.
void KessikComm_post(void)
{
    if (getGameState("FOUND_PLUTO_KESSIK") == 1) {
        setGameState("FOUND_PLUTO_KESSIK", 2);
        return;
    }
    const uint32_t manner = getGameState("KESSIK_MANNER");
    if (GetConversationSegue() != SEGUE_HOSTILE || manner == 2)
        return;
    setGameState("KESSIK_MANNER", 1);
    // The counters restart only on a change to attitude 1. A home counter of 7 is kept, because
    // HushwardComm_intro and the castaway's opening below both test for that value.
    if (manner != 1) {
        setGameState("KESSIK_VISITS", 0);
        if (getGameState("KESSIK_HOME_VISITS") != 7)
            setGameState("KESSIK_HOME_VISITS", 0);
    }
}

// The count 8 must match the Anim entries. As in the council's table the masks are mutual: entry 0
// has bit 1 and entry 1 has bit 0, entry 2 has bit 4 and entry 4 has bit 2, so a moved entry needs
// both ends changed.
ConversationData g_kessik = {
    CONV_KESSIK, nullptr, nullptr, nullptr,
    "comm.kessik.graphics", "comm.kessik.font",
    {255, 255, 255, 255}, {0, 0, 0, 255}, {0, 0}, 0, 1, VALIGN_TOP,
    "comm.kessik.colortable", "comm.kessik.music", nullptr, nullptr, "comm.bimble.music",
    "comm.kessik.dialogue",
    8,
    {
        Anim(1, 6, ANIM_CIRCULAR, 42, 0, 0, 840, 0x2),
        Anim(7, 15, ANIM_CIRCULAR, 42, 0, 42, 0, 0x1),
        Anim(16, 19, ANIM_CIRCULAR, 84, 56, 84, 56, 0x10),
        Anim(20, 23, ANIM_YOYO, 56, 56, 56, 56, 0x20),
        Anim(24, 28, ANIM_YOYO, 56, 0, 840, 2520, 0x4),
        Anim(34, 37, ANIM_YOYO, 56, 0, 840, 2520, 0x8),
        Anim(38, 40, ANIM_YOYO, 56, 0, 840, 2520, 0),
        Anim(41, 43, ANIM_YOYO, 56, 0, 840, 2520, 0),
    },
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

bool Allied(void) { return RaceAllianceState(kKessikRace) == 1; }

void Offer(uint16_t r, ResponseHandler h) { AddPlayerResponse(r, h, nullptr); }
// Offers the first enabled of the list; false when all are disabled.
bool OfferFirst(std::initializer_list<uint16_t> list, ResponseHandler h)
{
    for (uint16_t r : list) {
        if (IsPhraseEnabled(r)) {
            Offer(r, h);
            return true;
        }
    }
    return false;
}

// Ends the talk for captains and castaway alike. Peace is set first and the hostile cases override
// it, so an unlisted response would end peacefully without a phrase.
void KessikFarewell(uint16_t r)
{
    SetConversationSegue(SEGUE_PEACE);
    switch (r) {
    case 7: case 8: case 12: case 18: case 68:
        NpcPhrase(134, nullptr);
        SetConversationSegue(SEGUE_HOSTILE);
        break;
    case 24:
        NpcPhrase(25, nullptr);
        NpcPhrase(134, nullptr);
        SetConversationSegue(SEGUE_HOSTILE);
        break;
    // The castaway joins if the escort has room, otherwise he says 26. His phrase is played out
    // before the ship is added. He asks for a crew of 42 at difficulty 1 and of 1 at the others,
    // which GiveCastawayShip caps.
    case 61:
        if (EscortRoomLeft(kKessikRace) != 0) {
            NpcPhrase(62, nullptr);
            PlayNpcSpeech(0xFFFF);
            GiveCastawayShip(GlobData.sis.difficulty == 1 ? 42 : 1);
        } else {
            NpcPhrase(26, nullptr);
        }
        break;
    case 135:
        // An ally gives a ship only while the player has two KESSIK escorts or fewer, so this way
        // cannot raise the number above three.
        if (EscortRoomLeft(kKessikRace) != 0 && CountEscortsOfRace(kKessikRace) <= 2) {
            NpcPhrase(62, nullptr);
            PlayNpcSpeech(0xFFFF);
            AddEscortShips(kKessikRace, 1);
        } else {
            NpcPhrase(26, nullptr);
        }
        break;
    case 80: case 82: case 86: case 100: case 112: case 132: NpcPhrase(r + 1, nullptr); break;
    case 84: case 122:
        NpcPhrase(r + 1, nullptr);
        SetConversationSegue(SEGUE_HOSTILE);
        break;
    default: break;
    }
}

void KessikTalk(uint16_t r);

// A group of questions in two lines, 102 then 104 and 106 then 108, with 110 on its own. It offers
// no farewell: the player stays here until all five are answered, and then goes back to
// KessikTalk.
void KessikTopic92(uint16_t r)
{
    switch (r) {
    case 92: NpcPhrase(93, nullptr); break;
    case 102: case 104: case 106: case 108: case 110:
        NpcPhrase(r + 1, nullptr);
        DisablePhrase(r);
        break;
    default: break;
    }
    const auto first = [](uint16_t a, uint16_t b) -> uint16_t {
        return IsPhraseEnabled(a) ? a : IsPhraseEnabled(b) ? b : 0;
    };
    const uint16_t line1 = first(102, 104);
    const uint16_t line2 = first(106, 108);
    const bool more = IsPhraseEnabled(110);
    if (!more && !line1 && !line2) {
        // The topic is closed for later talks too. KessikTalk gets the last response of this
        // group, which matches none of its own, so it speaks nothing and just offers its list.
        setGameState("KESSIK_STACK1", 1);
        KessikTalk(r);
        return;
    }
    // The line just followed stays on top. After 106 the second line leads, so 108 is offered
    // before 102 or 104; otherwise the first line leads.
    const uint16_t a = r == 106 ? line2 : line1;
    const uint16_t b = r == 106 ? line1 : line2;
    if (a)
        Offer(a, KessikTopic92);
    if (b)
        Offer(b, KessikTopic92);
    if (more)
        Offer(110, KessikTopic92);
}

// The quarrelsome topic. Once 94 is chosen there is no way back to KessikTalk: 116, 118 and 120
// follow one another, 114 stands beside them, and the one way out is 122, which ends in hostility.
void KessikTopic94(uint16_t r)
{
    if (r == 94) {
        NpcPhrase(95, nullptr);
        // Set at the start of the topic, not at its end, so on later visits KessikTalk offers the
        // hostile 122 in place of 94.
        setGameState("KESSIK_STACK2", 1);
    } else if (r == 114 || r == 116 || r == 118 || r == 120) {
        NpcPhrase(r + 1, nullptr);
        DisablePhrase(r);
    }
    OfferFirst({116, 118, 120}, KessikTopic94);
    if (IsPhraseEnabled(114))
        Offer(114, KessikTopic94);
    Offer(122, KessikFarewell);
}

// The neutral captains' main talk. Its three topics are kept in the game state, so what was
// finished in one talk is not offered in the next.
void KessikTalk(uint16_t r)
{
    if (r == 0) {
        GreetFirstAndLater("KESSIK_VISITS", 74, 75);
    } else if (r == 88) {
        NpcPhrase(89, nullptr);
        setGameState("KESSIK_STACK0", 1);
    } else if (r == 90) {
        NpcPhrase(91, nullptr);
        setGameState("KESSIK_STACK0", 2);
    }
    // The state is read after the answer was stored, so 88 is followed by 90 in the same turn, and
    // after 90 the value 2 offers nothing more.
    switch (State("KESSIK_STACK0")) {
    case 0: Offer(88, KessikTalk); break;
    case 1: Offer(90, KessikTalk); break;
    default: break;
    }
    if (State("KESSIK_STACK1") == 0)
        Offer(92, KessikTopic92);
    if (State("KESSIK_STACK2"))
        Offer(122, KessikFarewell);
    else
        Offer(94, KessikTopic94);
    Offer(112, KessikFarewell);
}

// The talk with allied captains. The four questions are offered together, each until it is
// answered, and with nomad equal to 1 the player may also ask for a ship through 135.
void KessikAllyTalk(uint16_t r)
{
    if (r == 0) {
        GreetFirstAndLater("KESSIK_VISITS", 78, 79);
    } else if (r == 124 || r == 126 || r == 128 || r == 130) {
        NpcPhrase(r + 1, nullptr);
        DisablePhrase(r);
    }
    for (uint16_t q : {124, 126, 128, 130})
        if (IsPhraseEnabled(q))
            Offer(q, KessikAllyTalk);
    if (GlobData.sis.nomad == 1)
        Offer(135, KessikFarewell);
    Offer(132, KessikFarewell);
}

// The talk while the council's quest is open. The order of the list puts 98 above 96 among the
// responses.
void KessikQuestTalk(uint16_t r)
{
    if (r == 0) {
        GreetFirstAndLater("KESSIK_VISITS", 76, 77);
    } else if (r == 96 || r == 98) {
        NpcPhrase(r + 1, nullptr);
        DisablePhrase(r);
    }
    for (uint16_t q : {98, 96})
        if (IsPhraseEnabled(q))
            Offer(q, KessikQuestTalk);
    Offer(100, KessikFarewell);
}

void CastawayQuestions(uint16_t r);

// The castaway's opening, which runs only forward: 2, 10, 13, 22. Each step offers a way into
// CastawayQuestions, which never comes back here, and a hostile goodbye. Since no step can be
// repeated, nothing has to be disabled.
void CastawayStory(uint16_t r)
{
    switch (r) {
    case 2:
        NpcPhrase(3, nullptr);
        Offer(10, CastawayStory);
        Offer(69, CastawayQuestions);
        Offer(12, KessikFarewell);
        break;
    case 10:
        NpcPhrase(11, nullptr);
        Offer(13, CastawayStory);
        Offer(15, CastawayQuestions);
        Offer(8, KessikFarewell);
        break;
    case 13:
        NpcPhrase(14, nullptr);
        Offer(20, CastawayQuestions);
        Offer(18, KessikFarewell);
        Offer(22, CastawayStory);
        break;
    // Response 22 is the one that arrives here.
    default:
        NpcPhrase(23, nullptr);
        Offer(27, CastawayQuestions);
        Offer(24, KessikFarewell);
        break;
    }
}

// Offers x while enabled, else y while enabled; the one offered or 0.
uint16_t OfferEither(uint16_t x, uint16_t y)
{
    const uint16_t r = IsPhraseEnabled(x) ? x : IsPhraseEnabled(y) ? y : 0;
    if (r)
        Offer(r, CastawayQuestions);
    return r;
}

// The long question series. First the answer to r is spoken and, if it belongs to kOnce, used up,
// then the next offers are worked out from what is still enabled. The tables must therefore be
// handled before the offers, or a question just answered would be offered again.
void CastawayQuestions(uint16_t r)
{
    struct Answer {
        uint16_t response, phrase;
    };
    // These lead in from the intro or from CastawayStory and are not offered here again, so they
    // need no disabling.
    static const Answer kPlain[] = {{4, 5}, {6, 9}, {15, 16}, {20, 67}, {27, 28}, {69, 70}};
    static const Answer kOnce[] = {{29, 30}, {31, 32}, {33, 34}, {35, 36}, {37, 40}, {38, 39},
                                   {41, 42}, {43, 44}, {45, 46}, {47, 49}, {48, 57}, {50, 51},
                                   {52, 53}, {54, 55}, {56, 58}, {59, 60}};
    for (const Answer& a : kPlain)
        if (a.response == r)
            NpcPhrase(a.phrase, nullptr);
    for (const Answer& a : kOnce) {
        if (a.response == r) {
            NpcPhrase(a.phrase, nullptr);
            DisablePhrase(r);
        }
    }
    if (r == 61) {
        NpcPhrase(g_castawayAsked == 0 ? 63 : g_castawayAsked == 1 ? 65 : 66, nullptr);
        // The count stops at 255. Going over would bring it back to 0, and the first refusal 63
        // would be heard again.
        if (g_castawayAsked < 255)
            ++g_castawayAsked;
    }

    // The questions open in stages. 29, 31 and 37 come one by one, and when they are used up 45
    // then 52, and 43 then 47, appear. When 43 and 47 are done, 56 follows, then 48, then 59, with
    // 50 and 54 beside them.
    if (!OfferFirst({29, 31, 37}, CastawayQuestions)) {
        OfferEither(45, 52);
        OfferEither(43, 47);
        if (!IsPhraseEnabled(43) && !IsPhraseEnabled(47)) {
            if (IsPhraseEnabled(56))
                Offer(56, CastawayQuestions);
            else
                OfferEither(48, 59);
            OfferEither(50, 54);
        }
    }
    OfferFirst({33, 35, 41, 38}, CastawayQuestions);
    // Question 59 is the last of its chain. While it is enabled, 61 comes back here and is refused
    // with 63, 65 or 66; once it is answered, the same 61 goes to KessikFarewell, where he joins.
    Offer(61, IsPhraseEnabled(59) ? CastawayQuestions : KessikFarewell);
    Offer(68, KessikFarewell);
}

void KessikComm_intro(void)
{
    if (State("FOUND_PLUTO_KESSIK") == 1) {
        g_castawayAsked = 0;
        NpcPhrase(1, nullptr);
        // Home counter 7 marks a password that is dropped again when the castaway is met, so the
        // player has to get it from the castaway's side of the story.
        if (State("KESSIK_HOME_VISITS") == 7) {
            setGameState("KNOW_KESSIK_PASSWORD", 0);
            setGameState("KESSIK_HOME_VISITS", 0);
        }
        // Only bit 4 is added, so the homeworlds known before stay known.
        setGameState("KNOW_HOMEWORLD", static_cast<int>(State("KNOW_HOMEWORLD") | (1u << 4)));
        Offer(2, CastawayStory);
        Offer(4, CastawayQuestions);
        Offer(6, CastawayQuestions);
        Offer(7, KessikFarewell);
        return;
    }
    // Attitudes 2 and 1 are tested before alliance and quest, so a fight outweighs either. Of the
    // four answers offered after a fight 84 leads to another one, and the rest end in peace but
    // leave the attitude at 1.
    const uint32_t manner = State("KESSIK_MANNER");
    if (manner == 2) {
        NpcPhrase(71, nullptr);
        SetConversationSegue(SEGUE_HOSTILE);
        return;
    }
    if (manner == 1) {
        GreetFirstAndLater("KESSIK_VISITS", 72, 73);
        for (uint16_t q : {80, 82, 84, 86})
            Offer(q, KessikFarewell);
        return;
    }
    if (Allied())
        KessikAllyTalk(0);
    else if (State("KESSIK_QUEST"))
        KessikQuestTalk(0);
    else
        KessikTalk(0);
}

}  // namespace

ConversationData* KessikComm_init(void)
{
    g_kessik.intro = KessikComm_intro;
    g_kessik.post = KessikComm_post;
    g_kessik.uninit = UninitScript;
    OpenCommLuaState(nullptr, nullptr);
    SetCommonSubtitlePlacement(&g_kessik);
    // The castaway plays the alternative music and starts in peace whatever the KESSIK think of
    // the player. Other captains start hostile unless the attitude is 3 or the game is ending, and
    // KessikComm_post records that if no farewell changes it.
    const bool castaway = State("FOUND_PLUTO_KESSIK") == 1;
    if (castaway)
        g_commResourceFlags |= COMM_ALT_MUSIC;
    const bool peaceful = castaway || State("KESSIK_MANNER") == 3 || CurrentActivity() == ACTIVITY_GAME_END;
    SetConversationSegue(peaceful ? SEGUE_PEACE : SEGUE_HOSTILE);
    return &g_kessik;
}
