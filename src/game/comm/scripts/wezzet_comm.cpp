// The WEZZET: they ramble, one line further each time they are asked
// anything, and most meetings end in battle. At their home world the player
// may set up an ambush; at their second world only two answers make peace.
#include "core/runtime/random.h"
#include "game/comm/comm_counters.h"
#include "game/comm/comm_session.h"
#include "game/comm/conversation_data.h"
#include "game/comm/npc_phrases.h"
#include "game/comm/comm_scripts.h"
#include "game/comm/script_support.h"
#include "game/state/game_activity.h"
#include "game/state/game_clock.h"
#include "game/state/game_state.h"
#include "game/state/lua_glue.h"

namespace {

using commscript::Flag;
using commscript::State;
using commscript::UninitScript;

constexpr uint32_t kHomeWorld = 0x80;
constexpr uint32_t kSunWorld = 0x40;

void WezzetComm_intro(void);
void WezzetComm_post(void) {}

ConversationData g_wezzet = {
    CONV_WEZZET, nullptr, nullptr, nullptr,
    "comm.wezzet.graphics", "comm.wezzet.font",
    {255, 255, 255, 255}, {0, 0, 0, 255}, {0, 0}, 0, 1, VALIGN_TOP,
    "comm.wezzet.colortable", "comm.wezzet.music", nullptr, nullptr, nullptr,
    "comm.wezzet.dialogue",
    4,
    {
        {12, 10, ANIM_CIRCULAR, 63, 0, 31, 0, 0},
        {22, 6, ANIM_CIRCULAR, 63, 0, 63, 0, 0},
        {28, 5, ANIM_CIRCULAR, 63, 0, 63, 0, 0},
        {33, 4, ANIM_YOYO, 63, 0, 63, 0, 0},
    },
    {0, 0, 0, 0, 0, 0, 0, 0},
    {1, 11, 0, 56, 0, 70, 0, 0},
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// Set once a counted question has been answered in this conversation.
bool g_rambled = false;

void RaiseShattered(void)
{
    // The value is only ever raised, so a higher stage already reached is not undone.
    if (State("KNOW_ABOUT_SHATTERED") < 2)
        setGameState("KNOW_ABOUT_SHATTERED", 2);
}

void RevealHome(void) { setGameState("KNOW_HOMEWORLD", static_cast<int>(State("KNOW_HOMEWORLD") | (1u << 12))); }

void WezzetTalk(uint16_t r);
void WezzetBattleResponse(uint16_t r);
void WezzetSunTalk(uint16_t r);
void WezzetAmbushTalk(uint16_t r);

void WezzetRamble(uint16_t r)
{
    // The mask keeps the step within 0-31, which gives phrases 3 to 34; after 31 the rambling
    // starts again at 0.
    const uint32_t ramble = State("WEZZET_RAMBLE") & 31;
    NpcPhrase(3 + static_cast<int>(ramble), nullptr);
    // Step 24 is phrase 27, which has the same effect on this property as asking with response 90.
    if (ramble == 24)
        RaiseShattered();
    setGameState("WEZZET_RAMBLE", static_cast<int>((ramble + 1) & 31));
    if (Flag(kHomeWorld)) {
        // Questions 79-81 have no counter and may be asked besides the counted one. Any other
        // question here moves WEZZET_INFO on, which wraps after 15 and so selects responses 35 to
        // 50.
        if (r != 79 && r != 80 && r != 81) {
            setGameState("WEZZET_INFO", static_cast<int>((State("WEZZET_INFO") + 1) % 16));
            g_rambled = true;
        }
    } else if (r != 62 && r != 53) {
        // Away from the home world eight insults take turns: 7 wraps to 0, giving responses 54 to
        // 61.
        setGameState("WEZZET_INSULTS", static_cast<int>((State("WEZZET_INSULTS") + 1) % 8));
        g_rambled = true;
    }
}

void OfferIfEnabled(uint16_t r, ResponseHandler h)
{
    if (IsPhraseEnabled(r))
        AddPlayerResponse(r, h, nullptr);
}

void WezzetTalk(uint16_t r)
{
    if (r == 90) {
        NpcPhrase(91, nullptr);
        // Response 90 is offered only at exactly 1, so this also takes it off the menu below.
        setGameState("KNOW_ABOUT_SHATTERED", 2);
    } else if (r != 0) {
        WezzetRamble(r);
        NpcPhrase(107, nullptr);
        DisablePhrase(r);
    }
    // One draw serves the whole menu: 76 of 256 values, about 30 percent, tie the questions to the
    // battle handler. It is drawn again on every pass, so each further question risks a fight.
    const ResponseHandler h = (GlobalRandom() & 0xFF) < 76 ? WezzetBattleResponse : WezzetTalk;
    if (Flag(kHomeWorld)) {
        // WezzetRamble sets the flag, so one counted question is answered in a conversation. With
        // WEZZET_INFO at 4, response 39 is offered.
        if (!g_rambled)
            AddPlayerResponse(static_cast<uint16_t>(35 + (State("WEZZET_INFO") & 15)), h, nullptr);
        for (uint16_t q : {79, 80, 81})
            OfferIfEnabled(q, h);
        // Once they have fallen for the ambush, neither of these two offers may come back.
        if (State("WEZZET_FELL_FOR_AMBUSH") == 0) {
            if (State("KNOW_ABOUT_SHATTERED") == 1)
                AddPlayerResponse(90, WezzetTalk, nullptr);
            if (State("WEZZET_AMBUSH"))
                AddPlayerResponse(99, WezzetAmbushTalk, nullptr);
        }
        AddPlayerResponse(98, WezzetBattleResponse, nullptr);
    } else {
        OfferIfEnabled(62, h);
        OfferIfEnabled(53, h);
        if (!g_rambled)
            AddPlayerResponse(static_cast<uint16_t>(54 + (State("WEZZET_INSULTS") & 7)), h, nullptr);
        AddPlayerResponse(51, WezzetBattleResponse, nullptr);
    }
}

void WezzetBattleResponse(uint16_t r)
{
    // Battle is the rule here, and only response 82 changes it to peace afterwards.
    SetConversationSegue(SEGUE_HOSTILE);
    switch (r) {
    case 82:
        NpcPhrase(83, nullptr);
        SetConversationSegue(SEGUE_PEACE);
        break;
    case 96: NpcPhrase(97, nullptr); break;
    case 98: NpcPhrase(2, nullptr); break;
    case 51: NpcPhrase(52, nullptr); break;
    default:
        // An ordinary question lands here when the draw in WezzetTalk went against the player: it
        // is still answered and counted, then the line that opens the battle follows.
        WezzetRamble(r);
        NpcPhrase(Flag(kHomeWorld) ? 2 : 52, nullptr);
        break;
    }
    g_rambled = false;
}

void WezzetSunTalk(uint16_t r)
{
    if (r == 94) {
        NpcPhrase(95, nullptr);
        DisablePhrase(94);
    } else if (r == 101) {
        NpcPhrase(102, nullptr);
        DisablePhrase(101);
    } else if (r == 99) {
        NpcPhrase(109, nullptr);
        // This removes response 99 from the menu built below and from later visits.
        setGameState("NO_TRICK_AT_SUN", 1);
    }
    OfferIfEnabled(94, WezzetSunTalk);
    if (State("WEZZET_FELL_FOR_AMBUSH")) {
        OfferIfEnabled(101, WezzetSunTalk);
        AddPlayerResponse(96, WezzetBattleResponse, nullptr);
    } else if (State("WEZZET_AMBUSH") && State("NO_TRICK_AT_SUN") == 0) {
        AddPlayerResponse(99, WezzetSunTalk, nullptr);
    }
    AddPlayerResponse(82, WezzetBattleResponse, nullptr);
}

void WezzetAmbushTalk(uint16_t r)
{
    if (r == 99) {
        NpcPhrase(1, nullptr);
        DisablePhrase(99);
    } else if (r >= 87 && r <= 89) {
        // The answers come before their questions in the numbering: 87 gets 84, 88 gets 85 and 89
        // gets 86.
        NpcPhrase(r - 3, nullptr);
        DisablePhrase(r);
    }
    // While one of the three is unanswered, no way out is offered; the ambush is agreed only after
    // the last of them.
    if (IsPhraseEnabled(87) || IsPhraseEnabled(88) || IsPhraseEnabled(89)) {
        NpcPhrase(106, nullptr);
        for (uint16_t q : {87, 88, 89})
            OfferIfEnabled(q, WezzetAmbushTalk);
        return;
    }
    NpcPhrase(108, nullptr);
    // WezzetComm_init set the segue to hostile, so the agreement has to replace it for the player
    // to leave without a fight.
    SetConversationSegue(SEGUE_PEACE);
    setGameState("WEZZET_FELL_FOR_AMBUSH", 1);
    AddGameEvent(1, 0, 0, 0, 13);  // ADVANCE_WEZZET_MISSION, at once
}

// A greeting counter: phrase `first` at 0 (the counter becomes 1), `second`
// at 1 (it stays 1), nothing above (it goes on).
void Greeting(const char* name, int first, int second)
{
    const uint32_t v = State(name);
    if (v == 0) {
        NpcPhrase(first, nullptr);
        SetCounterState(name, 1);
    } else if (v == 1) {
        NpcPhrase(second, nullptr);
    } else {
        SetCounterState(name, v + 1);
    }
}

void WezzetComm_intro(void)
{
    // The order of the tests matters: the first two cases outrank the place of the meeting and end
    // in battle without offering any response.
    if (State("SUN_DEVICE")) {
        Greeting("WEZZET_VISITS", 103, 104);
        SetConversationSegue(SEGUE_HOSTILE);
    } else if (State("WEZZET_KNOW_AMBUSH")) {
        NpcPhrase(100, nullptr);
        SetConversationSegue(SEGUE_HOSTILE);
    } else if (Flag(kSunWorld)) {
        // This has to be read before Greeting raises the counter, or the first visit would go
        // unnoticed.
        if (State("WEZZET_SUN_VISITS") == 0)
            RevealHome();
        Greeting("WEZZET_SUN_VISITS", 92, 93);
        WezzetSunTalk(0);
    } else if (Flag(kHomeWorld)) {
        const uint32_t v = State("WEZZET_HOME_VISITS");
        // Visits 0 to 7 speak phrases 63 to 70, and the last is repeated. Meetings elsewhere do
        // the same with 71 to 78 and a counter of their own.
        NpcPhrase(63 + static_cast<int>(v < 7 ? v : 7), nullptr);
        SetCounterState("WEZZET_HOME_VISITS", v < 7 ? v + 1 : 7);
        WezzetTalk(0);
    } else {
        const uint32_t v = State("WEZZET_VISITS");
        NpcPhrase(71 + static_cast<int>(v < 7 ? v : 7), nullptr);
        if (v == 0)
            RevealHome();
        SetCounterState("WEZZET_VISITS", v < 7 ? v + 1 : 7);
        WezzetTalk(0);
    }
}

}  // namespace

ConversationData* WezzetComm_init(void)
{
    g_wezzet.intro = WezzetComm_intro;
    g_wezzet.post = WezzetComm_post;
    g_wezzet.uninit = UninitScript;
    OpenCommLuaState(nullptr, nullptr);
    // The flag outlives a conversation, and the ambush talk ends without clearing it, so each new
    // conversation must start it at false.
    g_rambled = false;
    SetCommonSubtitlePlacement(&g_wezzet);
    SetConversationSegue(CurrentActivity() == ACTIVITY_GAME_END ? SEGUE_PEACE : SEGUE_HOSTILE);
    return &g_wezzet;
}
