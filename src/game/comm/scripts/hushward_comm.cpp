// The ruling council of the KESSIK on their home world. The player must give
// the password (found with the castaway at Pluto, or bought from the
// SORVANE), prove himself, and learn of the council's quest to eliminate the
// creatures; with them gone the KESSIK join the player and raise their
// shield. "KESSIK_MANNER" holds the council's attitude: 0 neutral, 1 hostile
// after a fight, 2 enemies for good, 3 friendly.
#include "core/startup/startup_globals.h"
#include "core/text/string_table.h"
#include "game/comm/comm_counters.h"
#include "game/comm/comm_session.h"
#include "game/comm/conversation_data.h"
#include "game/comm/npc_phrases.h"
#include "game/comm/portrait_animation.h"
#include "game/comm/comm_scripts.h"
#include "game/comm/script_support.h"
#include "game/comm/scripts/starbase_comm_common.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_clock.h"
#include "game/state/game_events.h"
#include "game/state/game_state.h"
#include "game/state/lua_glue.h"

namespace {

using commscript::Anim;
using commscript::State;
using commscript::UninitScript;

// The same race number is used for the escort check, the alliance check and the alliance itself,
// so these three cannot drift apart.
constexpr uint16_t kKessikRace = 6;

void HushwardComm_intro(void);

// Turns a talk that ended hostile into attitude 1. The segue starts hostile in HushwardComm_init
// unless the attitude is 3, and HushwardFarewell sets it to peace before choosing its case, so the
// value read here is the last one written. Attitude 2 is left alone, because it must never soften
// to 1.
void HushwardComm_post(void)
{
    const uint32_t manner = getGameState("KESSIK_MANNER");
    if (GetConversationSegue() != SEGUE_HOSTILE || manner == 2)
        return;
    setGameState("KESSIK_MANNER", 1);
    // Both visit counters start again only when the attitude really changes, from 0 or 3 to 1. If
    // it was 1 already, the counts go on.
    if (manner == 0 || manner == 3) {
        setGameState("KESSIK_VISITS", 0);
        setGameState("KESSIK_HOME_VISITS", 0);
    }
}

constexpr uint16_t C = ANIM_CIRCULAR;
constexpr uint16_t Y = ANIM_YOYO;

// The count 14 must match the number of Anim entries. The masks in the last column come in pairs:
// where an entry has bit n set, entry n has the bit of that entry. Entry 2 has 0xC00, bits 10 and
// 11, and entries 10 (0xB64) and 11 (0x404) both have bit 2. Change both ends together when
// entries are moved or added.
ConversationData g_hushward = {
    CONV_KESSIK, nullptr, nullptr, nullptr,
    "comm.hushward.graphics", "comm.kessik.font",
    {255, 255, 255, 255}, {0, 0, 0, 255}, {0, 0}, 0, 1, VALIGN_TOP,
    "comm.hushward.colortable", "comm.kessik.music", nullptr, nullptr, "comm.hushward.music",
    "comm.hushward.dialogue",
    14,
    {
        Anim(1, 3, C, 42, 0, 840, 2520, 0),         Anim(4, 8, C, 42, 0, 840, 2520, 0),
        Anim(9, 12, C, 42, 0, 840, 2520, 0xC00),    Anim(13, 18, C, 42, 0, 42, 0, 0x30),
        Anim(19, 21, Y, 42, 0, 840, 2520, 0x28),    Anim(22, 25, Y, 84, 28, 84, 28, 0x418),
        Anim(26, 28, Y, 84, 28, 8400, 2520, 0x400), Anim(29, 31, Y, 84, 28, 8400, 2520, 0),
        Anim(32, 38, C, 42, 0, 42, 0, 0x600),       Anim(39, 41, Y, 42, 0, 840, 2520, 0x500),
        Anim(42, 45, Y, 84, 28, 28, 0, 0xB64),      Anim(46, 49, Y, 84, 28, 84, 28, 0x404),
        Anim(50, 55, C, 42, 0, 42, 0, 0x2000),      Anim(56, 58, Y, 42, 0, 840, 2520, 0x1000),
    },
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

bool Eliminated(void) { return State("KESSIK_CREATURES_ELIMINATED") != 0; }

void Offer(uint16_t r, ResponseHandler h) { AddPlayerResponse(r, h, nullptr); }
void OfferEnabled(uint16_t r, ResponseHandler h)
{
    if (IsPhraseEnabled(r))
        Offer(r, h);
}
void Say(int phrase) { NpcPhrase(phrase, nullptr); }
void SayOnce(int phrase, uint16_t response)
{
    Say(phrase);
    DisablePhrase(response);
}

// The council's own colours for the talk: the colour table moves to its
// second map.
void KessikColours(void)
{
    ConversationData& c = CurrentConversation;
    if (c.colorTable)
        if (StringEntry* second = StrEntry_atIndex(c.colorTable, 1))
            c.colorTable = second;
}

// Sets KESSIK_PARTY, which HushwardComm_intro tests before KESSIK_QUEST, so the quest flag can
// stay set without bringing the quest talk back. The home counter goes to 0 so that
// HomeGreeting(116) begins with its first phrase on the next visit.
void JoinParty(void)
{
    setGameState("KESSIK_HOME_VISITS", 0);
    setGameState("KESSIK_VISITS", 0);
    setGameState("KESSIK_PARTY", 1);
    setGameState("KESSIK_MANNER", 3);
}

// A greeting by the home counter 0, 1, 2 (and above): it rises to 2 and
// stays.
void HomeGreeting(int first)
{
    const uint32_t v = State("KESSIK_HOME_VISITS");
    // With first = 116, counts 0, 1 and 2 give phrases 116, 117 and 118. A count above 2 also
    // gives the third phrase and is not written back.
    Say(first + static_cast<int>(v < 2 ? v : 2));
    if (v < 2)
        SetCounterState("KESSIK_HOME_VISITS", v + 1);
}

// Ends the talk for the responses routed here. Peace is the default outcome, and a case that leads
// to a fight must set the segue back to hostile after that, which HushwardComm_post then turns
// into attitude 1.
void HushwardFarewell(uint16_t r)
{
    SetConversationSegue(SEGUE_PEACE);
    switch (r) {
    case 5:
        Say(6);
        SetConversationSegue(SEGUE_HOSTILE);
        break;
    case 7: case 9: case 45: case 87: case 97: Say(r + 1); break;
    case 61: Say(63); break;  // 62 is the quest's opening
    case 20: case 25:
        Say(28);
        SetConversationSegue(SEGUE_HOSTILE);
        break;
    case 21: case 22: case 23: case 24:
        Say(27);
        SetConversationSegue(SEGUE_HOSTILE);
        break;
    case 69:
        Say(70);
        SetConversationSegue(SEGUE_HOSTILE);
        break;
    // Accepting the quest. KESSIK_QUEST sends later visits to HushwardQuestTalk, and attitude 3
    // makes HushwardComm_init start those talks in peace.
    case 90:
        Say(91);
        setGameState("KESSIK_QUEST", 1);
        setGameState("KESSIK_MANNER", 3);
        setGameState("KESSIK_VISITS", 0);
        break;
    case 93:
        Say(94);
        JoinParty();
        break;
    // The player says that the creatures are gone. If it is true he joins at once. If not, the lie
    // is stored: 1 for response 100, 2 for 101. HushwardQuestTalk offers 101 in place of 100 once
    // a lie is stored, so a second lie raises the value to 2, and the next visit under the quest
    // makes the council enemies for good.
    case 100: case 101:
        Say(r + 2);
        if (Eliminated())
            JoinParty();
        else
            setGameState("LIED_ABOUT_CREATURES", r == 100 ? 1 : 2);
        break;
    case 112: case 113: case 114: Say(115); break;
    // The alliance makes HushwardComm_intro choose HushwardAllyTalk from now on, and the cleared
    // home counter lets its greetings start from the first one.
    case 131:
        Say(132);
        SetRaceAllied(kKessikRace, true);
        AddGameEvent(RELATIVE_EVENT, 6, 0, 0, KESSIK_SHIELD_EVENT);
        setGameState("KESSIK_HOME_VISITS", 0);
        setGameState("KESSIK_VISITS", 0);
        break;
    default: break;
    }
}

void HushwardPasswordTalk(uint16_t r);
void HushwardProof(uint16_t r);
void HushwardQuestOffer(uint16_t r);

// The talk before the password is given. Knowing the password, or having found the castaway, opens
// response 26, which leads to HushwardPasswordTalk. Without either, the six guesses offered all
// end in a hostile farewell.
void HushwardGate(uint16_t r)
{
    if (r == 0) {
        Say(State("KESSIK_HOME_VISITS") == 1 ? 19 : 18);
        // Any earlier count is replaced by 1, also the special value 7 that HushwardComm_intro
        // tests for, so the test has to come before this call.
        SetCounterState("KESSIK_HOME_VISITS", 1);
    } else if (r == 29) {
        SayOnce(30, 29);
    }
    if (State("KNOW_KESSIK_PASSWORD") || State("FOUND_PLUTO_KESSIK")) {
        Offer(26, HushwardPasswordTalk);
        OfferEnabled(29, HushwardGate);
    } else {
        for (uint16_t q : {20, 21, 22, 24, 23, 25})
            Offer(q, HushwardFarewell);
    }
}

// The talk once the password has been given. It is entered with 0 from the intro or with 26 from
// HushwardGate, and calls itself until the player turns to HushwardProof or leaves.
void HushwardPasswordTalk(uint16_t r)
{
    switch (r) {
    case 0: Say(16); break;
    case 1: case 34:
        SayOnce(r + 1, r);
        // The value 3 closes the subject of the castaway: the offers below need 1 or 2, so neither
        // 1, 3, 32 nor 34 appears again.
        setGameState("FOUND_PLUTO_KESSIK", 3);
        break;
    case 3: case 32: case 67: SayOnce(r + 1, r); break;
    // Response 26 is the password itself. The colours fade over to map 1 here because the player
    // came through the gate, where KessikColours was not called.
    case 26:
        Say(31);
        FadeCommColorMap(1, 210);
        setGameState("KNOW_KESSIK_PASSWORD", 1);
        setGameState("KESSIK_HOME_VISITS", 0);
        break;
    case 36: SayOnce(38, 36); break;
    default: break;
    }
    // A neutral council takes 36 straight to the proof. With another attitude 36 is answered here
    // once with 38, and then 39 takes its place, whose handler sets the attitude to 3.
    if (State("KESSIK_MANNER") == 0)
        Offer(36, HushwardProof);
    else if (IsPhraseEnabled(36))
        Offer(36, HushwardPasswordTalk);
    else
        Offer(39, HushwardProof);
    const uint32_t pluto = State("FOUND_PLUTO_KESSIK");
    if (pluto == 1 || pluto == 2) {
        // The castaway is brought up with 32 first. After that the choice depends on the escort:
        // with a KESSIK ship in it 34 is offered, otherwise 1 and 3.
        if (IsPhraseEnabled(32)) {
            Offer(32, HushwardPasswordTalk);
        } else if (HasEscortOfRace(kKessikRace)) {
            OfferEnabled(34, HushwardPasswordTalk);
        } else {
            OfferEnabled(1, HushwardPasswordTalk);
            OfferEnabled(3, HushwardPasswordTalk);
        }
    }
    // The insult comes in two steps: 67 is answered and used up, then 69 takes its place and ends
    // the talk in hostility.
    if (IsPhraseEnabled(67))
        Offer(67, HushwardPasswordTalk);
    else
        Offer(69, HushwardFarewell);
    Offer(7, HushwardFarewell);
}

// The talk with a council that was fought before but knows the player has the password. Response
// 14 must come first to bring up 39, which makes peace in HushwardProof. Leaving with 9 ends
// peacefully but keeps attitude 1, and 5 means a fight.
void HushwardAngryTalk(uint16_t r)
{
    if (r == 0) {
        Say(13);
        Offer(14, HushwardAngryTalk);
    } else if (r == 14) {
        Say(15);
        Offer(39, HushwardProof);
    }
    Offer(5, HushwardFarewell);
    Offer(9, HushwardFarewell);
}

// The player's proof before the quest. Responses 71, 73 and 75 come one at a time in that order,
// and 77, the way on to HushwardQuestOffer, appears when all three are used. No farewell is
// offered here, so the talk has to go on to the quest.
void HushwardProof(uint16_t r)
{
    switch (r) {
    case 36: Say(37); break;
    case 39:
        Say(40);
        FadeCommColorMap(1, 210);
        setGameState("KESSIK_MANNER", 3);
        setGameState("KESSIK_VISITS", 0);
        break;
    case 41: case 71: case 73: case 75: case 79: SayOnce(r + 1, r); break;
    default: break;
    }
    bool asked = false;
    for (uint16_t q : {71, 73, 75}) {
        if (IsPhraseEnabled(q)) {
            Offer(q, HushwardProof);
            asked = true;
            break;
        }
    }
    if (!asked)
        Offer(77, HushwardQuestOffer);
    OfferEnabled(79, HushwardProof);
    OfferEnabled(41, HushwardProof);
}

// The council's quest. Response 84 must be answered before any way out of the talk appears. Then
// 93 joins the party at once if the creatures are already gone. Otherwise 89 must be asked before
// 87 and the acceptance 90 are offered beside 97.
void HushwardQuestOffer(uint16_t r)
{
    switch (r) {
    case 0:
        Say(62);
        // On a return visit the intro came here because KNOW_KESSIK_QUEST is set, which is what
        // answering 84 does, so 84 counts as answered. The same holds for 89 and KNOW_KESSIK_EVIL.
        DisablePhrase(84);
        if (State("KNOW_KESSIK_EVIL"))
            DisablePhrase(89);
        break;
    case 11: SayOnce(12, 11); break;
    case 77: Say(78); break;
    case 82: SayOnce(83, 82); break;
    case 84:
        SayOnce(86, 84);
        setGameState("KNOW_KESSIK_QUEST", 1);
        break;
    case 89:
        Say(85);
        setGameState("KNOW_KESSIK_EVIL", 1);
        DisablePhrase(89);
        DisablePhrase(82);
        break;
    default: break;
    }
    if (IsPhraseEnabled(84)) {
        Offer(84, HushwardQuestOffer);
    } else if (Eliminated()) {
        Offer(93, HushwardFarewell);
    } else if (IsPhraseEnabled(89)) {
        Offer(97, HushwardFarewell);
        Offer(89, HushwardQuestOffer);
    } else {
        for (uint16_t q : {97, 87, 90})
            Offer(q, HushwardFarewell);
    }
    // The flag is read after the switch, so 82 disappears in the same turn in which 84 is
    // answered.
    if (State("KNOW_KESSIK_QUEST") == 0)
        OfferEnabled(82, HushwardQuestOffer);
    OfferEnabled(11, HushwardQuestOffer);
}

// The talk while the quest is open. A stored lie changes the greeting from 99 to 110, adds 59 and
// swaps the report 100 for 101, which HushwardFarewell tells apart.
void HushwardQuestTalk(uint16_t r)
{
    const bool lied = State("LIED_ABOUT_CREATURES") != 0;
    switch (r) {
    case 0: Say(lied ? 110 : 99); break;
    case 59: SayOnce(60, 59); break;
    case 92: SayOnce(96, 92); break;
    case 104: SayOnce(109, 104); break;
    default: break;
    }
    if (lied) {
        OfferEnabled(59, HushwardQuestTalk);
        Offer(101, HushwardFarewell);
    } else {
        Offer(100, HushwardFarewell);
    }
    // With the creatures gone, the report above is the way to end the talk, and it leads to
    // JoinParty. The goodbye 61 and the questions about the quest are left out.
    if (Eliminated())
        return;
    OfferEnabled(92, HushwardQuestTalk);
    if (State("KESSIK_CREATURES_EXAMINED"))
        OfferEnabled(104, HushwardQuestTalk);
    Offer(61, HushwardFarewell);
}

// The talk after joining, which ends in the alliance. Questions 119, 121, 123 and 125 come one by
// one, each answered by the next phrase number. While one is left the player may leave, and when
// none is left 131 allies the KESSIK.
void HushwardPartyTalk(uint16_t r)
{
    if (r == 0)
        HomeGreeting(116);
    else if (r >= 119 && r <= 129 && (r & 1))
        SayOnce(r + 1, r);
    bool asked = false;
    for (uint16_t q : {119, 121, 123, 125}) {
        if (IsPhraseEnabled(q)) {
            Offer(q, HushwardPartyTalk);
            asked = true;
            break;
        }
    }
    if (asked) {
        // HomeGreeting has already raised the counter, so a first visit reads 1 here and offers
        // 112.
        const uint32_t v = State("KESSIK_HOME_VISITS");
        Offer(v == 1 ? 112 : v == 2 ? 113 : 114, HushwardFarewell);
        return;
    }
    OfferEnabled(127, HushwardPartyTalk);
    OfferEnabled(129, HushwardPartyTalk);
    Offer(131, HushwardFarewell);
}

void HushwardAllyTalk(uint16_t r);

// The side list of questions, opened by 142 from HushwardAllyTalk. The answers lie seven above the
// questions, so 47 gives 54 and 51 gives 58. When the list is used up 142 is disabled, and after
// 52 the main talk no longer offers it.
void HushwardAllyQuestions(uint16_t r)
{
    if (r == 142)
        Say(143);
    else if (r >= 47 && r <= 51)
        SayOnce(r + 7, r);
    bool any = false;
    for (uint16_t q : {47, 48, 49, 50, 51}) {
        if (IsPhraseEnabled(q)) {
            Offer(q, HushwardAllyQuestions);
            any = true;
        }
    }
    if (!any)
        DisablePhrase(142);
    Offer(52, HushwardAllyTalk);
}

void HushwardAllyTalk(uint16_t r)
{
    switch (r) {
    case 0: HomeGreeting(133); break;
    case 43: SayOnce(44, 43); break;
    case 52: Say(53); break;
    case 65:
        Say(66);
        setGameState("KESSIK_INFO", 5);
        break;
    // One piece of news in a talk, as 136 is disabled after it. KESSIK_INFO 0 to 3 gives phrases
    // 137 to 140 and rises by one. At 4 or 5 phrase 141 is said and the value stays.
    case 136: {
        const uint32_t info = State("KESSIK_INFO");
        if (info <= 3) {
            Say(137 + static_cast<int>(info));
            if (info == 2) {
                setGameState("KNOW_XANDREL_STORY", 1);
                setGameState("KNOW_TEMU_RAK_STORY", 1);
            }
            SetCounterState("KESSIK_INFO", info + 1);
        } else if (info <= 5) {
            Say(141);
        } else {
            SetCounterState("KESSIK_INFO", info + 1);
        }
        DisablePhrase(136);
        break;
    }
    default: break;
    }
    // Read after the switch, so the fourth piece of news, which raises the value from 3 to 4,
    // brings up 65 in the same turn. Answering 65 stores 5 and thereby removes it.
    if (State("KESSIK_INFO") == 4)
        Offer(65, HushwardAllyTalk);
    OfferEnabled(136, HushwardAllyTalk);
    OfferEnabled(43, HushwardAllyTalk);
    OfferEnabled(142, HushwardAllyQuestions);
    Offer(45, HushwardFarewell);
}

// Picks the talk from the stored state, and the order of the tests matters: lasting hatred first,
// then the fight, then the furthest point reached, from alliance back through party and quest to
// the gate. Earlier flags stay set as the story moves on, so a later stage must be tested before
// an earlier one. Each talk is entered with 0, which stands for no response yet and selects its
// greeting.
void HushwardComm_intro(void)
{
    if (ResolutionFactor == 2) {
        EnableAmbientAnimations(false);
        PortraitOverride o{};
        o.count = 1;
        o.entries[0] = PortraitOverrideEntry{0, 1, -1, 2, 0x21};
        OverridePortraitFrame(&o);
    }
    const uint32_t manner = State("KESSIK_MANNER");
    const bool password = State("KNOW_KESSIK_PASSWORD") != 0;
    const uint32_t pluto = State("FOUND_PLUTO_KESSIK");
    const uint32_t home = State("KESSIK_HOME_VISITS");
    if (manner == 2) {
        Say(17);
        SetConversationSegue(SEGUE_HOSTILE);
    } else if (manner == 1 && password && (pluto != 0 || home != 7)) {
        HushwardAngryTalk(0);
    } else if (RaceAllianceState(kKessikRace) == 1) {
        KessikColours();
        HushwardAllyTalk(0);
    } else if (State("KESSIK_PARTY")) {
        KessikColours();
        HushwardPartyTalk(0);
    } else if (State("KESSIK_QUEST")) {
        if (State("LIED_ABOUT_CREATURES") < 2) {
            KessikColours();
            HushwardQuestTalk(0);
        } else {
            Say(111);
            setGameState("KESSIK_MANNER", 2);
            SetConversationSegue(SEGUE_HOSTILE);
        }
    } else if (State("KNOW_KESSIK_QUEST")) {
        KessikColours();
        HushwardQuestOffer(0);
    } else if (!password || (pluto == 0 && home == 7)) {
        HushwardGate(0);
    } else {
        KessikColours();
        HushwardPasswordTalk(0);
    }
}

}  // namespace

ConversationData* HushwardComm_init(void)
{
    g_hushward.intro = HushwardComm_intro;
    g_hushward.post = HushwardComm_post;
    g_hushward.uninit = UninitScript;
    OpenCommLuaState(nullptr, nullptr);
    g_commResourceFlags |= COMM_ALT_MUSIC;
    SetCommonSubtitlePlacement(&g_hushward);
    // The talk starts hostile unless the council is friendly. If no farewell changes this,
    // HushwardComm_post records the hostility.
    SetConversationSegue(getGameState("KESSIK_MANNER") == 3 ? SEGUE_PEACE : SEGUE_HOSTILE);
    return &g_hushward;
}
