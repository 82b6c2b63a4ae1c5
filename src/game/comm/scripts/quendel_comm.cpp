// The QUENDEL: met as a fleet in hyperspace, on their own side of
// quasispace and in the outtakes. They talk about the other species, drop
// hints about the story and trade a portal spawner for a wreck.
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

using commscript::State;
using commscript::UninitScript;

// Picks a greeting and a menu from the place, the manner and whether the QUENDEL have been met.
// SpaceMenu and HomeMenu each answer a response, store what was learned and offer the next menu;
// their angry counterparts do the same with shorter lists. ExitResponse ends the talk in peace.
// QuendelComm_post runs after that and settles the manner from the final segue and the visit
// counters.
void QuendelComm_intro(void);
void QuendelComm_post(void);

constexpr uint16_t kCirc = ANIM_CIRCULAR;

// Takes a frame count as its second argument, not a last frame: Ambient(4, 9, ...) covers frames 4
// to 12.
constexpr PortraitAnimation Ambient(uint16_t first, uint8_t count, uint32_t mask, uint16_t flags = kCirc,
                                    uint16_t frameTime = 28)
{
    return PortraitAnimation{first, count, flags, frameTime, 0, 840, 2520, mask};
}

// Mask bits are animation indexes and must agree in both directions: entry 16 has mask 0x7 for
// entries 0 to 2, and each of those carries bit 16. Entries 17 and 18 are tied to 19 in the same
// way. Inserting an entry shifts every index after it.
ConversationData g_quendel = {
    CONV_QUENDEL, nullptr, nullptr, nullptr,
    "comm.quendel.graphics", "comm.quendel.font",
    {255, 255, 255, 255}, {0, 0, 0, 255}, {0, 0}, 0, 1, VALIGN_TOP,
    "comm.quendel.colortable", "comm.quendel.music", nullptr, nullptr, nullptr,
    "comm.quendel.dialogue",
    20,
    {
        Ambient(4, 9, 0x10002), Ambient(13, 9, 0x10001), Ambient(22, 9, 0x10000), Ambient(31, 9, 0x10),
        Ambient(40, 10, 0x8), Ambient(50, 9, 0x80), Ambient(59, 8, 0), Ambient(67, 9, 0x20), Ambient(76, 9, 0x200),
        Ambient(85, 9, 0x100), Ambient(94, 9, 0), Ambient(103, 9, 0x2000), Ambient(112, 9, 0),
        Ambient(121, 8, 0x800), Ambient(129, 9, 0x8000), Ambient(138, 8, 0x4000), Ambient(146, 9, 0x7),
        Ambient(155, 2, 0x80000, kCirc | ANIM_WAIT_TALKING, 56), Ambient(157, 2, 0x80000, kCirc | ANIM_WAIT_TALKING, 56),
        Ambient(159, 4, 0x60000, kCirc, 70),
    },
    {0, 0, 0, 0, 0, 0, 0, 0},
    {1, 3, 0, 56, 0, 70, 0, 0},
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

bool HomeSide(void) { return State("QUENDEL_SPACE_SIDE") > 1; }

// ORs the bit in, because KNOW_HOMEWORLD gathers the homeworlds of several species.
void AddKnowHomeworld(uint32_t bit) { setGameState("KNOW_HOMEWORLD", static_cast<int>(State("KNOW_HOMEWORLD") | bit)); }

void ExitResponse(uint16_t r);
void SpaceMenu(uint16_t r);
void HomeMenu(uint16_t r);
void AngryHomeMenu(uint16_t r);
void AngrySpaceMenu(uint16_t r);

// Sets peace first, which replaces the hostile default of a meeting in space. 41 and 55 also store
// manner 2, after which the QUENDEL greet with 85 to 88, offer no menu and part in peace.
void ExitResponse(uint16_t r)
{
    SetConversationSegue(SEGUE_PEACE);
    switch (r) {
    case 34: NpcPhrase(35, nullptr); break;
    case 41:
        NpcPhrase(42, nullptr);
        setGameState("QUENDEL_MANNER", 2);
        break;
    case 55:
        NpcPhrase(56, nullptr);
        setGameState("QUENDEL_MANNER", 2);
        break;
    case 83: NpcPhrase(84, nullptr); break;
    case 91: NpcPhrase(92, nullptr); break;
    case 95: NpcPhrase(96, nullptr); break;
    default: break;
    }
}

void OfferSpaceMenu(void)
{
    switch (State("QUENDEL_STACK_5")) {
    case 0: AddPlayerResponse(22, SpaceMenu, nullptr); break;
    case 1: AddPlayerResponse(24, SpaceMenu, nullptr); break;
    case 2: AddPlayerResponse(26, SpaceMenu, nullptr); break;
    default: break;
    }
    // Phrase 17 is the switch for both wordings: 16 is used while nothing has been told yet, 17
    // afterwards. SpaceMenu disables 17 whichever one was picked. 28 and 30 share the switch on 30
    // in the same way.
    if (IsPhraseEnabled(17))
        AddPlayerResponse(State("QUENDEL_INFO") == 0 ? 16 : 17, SpaceMenu, nullptr);
    if (IsPhraseEnabled(30))
        AddPlayerResponse(State("QUENDEL_HINTS") == 0 ? 28 : 30, SpaceMenu, nullptr);
    AddPlayerResponse(34, ExitResponse, nullptr);
}

void SpaceMenu(uint16_t r)
{
    if (r == 2 || r == 4 || r == 6) {
        NpcPhrase(r + 1, nullptr);
    } else if (r == 16 || r == 17) {
        GreetFourVisitsCapped("QUENDEL_INFO", 18, 19, 20, 21);
        DisablePhrase(17);
    } else if (r == 22 || r == 24 || r == 26) {
        NpcPhrase(r + 1, nullptr);
        // Turns the response into the next step: 22 stores 1, 24 stores 2 and 26 stores 3, at
        // which the topic is used up.
        setGameState("QUENDEL_STACK_5", (r - 22) / 2 + 1);
    } else if (r == 28 || r == 30) {
        // The stored count picks the hint, whichever wording the player chose. It goes up one step
        // per hint and stays at 3, where phrase 33 repeats.
        const uint32_t hints = State("QUENDEL_HINTS");
        switch (hints) {
        case 0: NpcPhrase(29, nullptr); break;
        case 1:
            NpcPhrase(31, nullptr);
            // Raised only from below 2, so a higher value reached elsewhere isn't lowered.
            if (State("KNOW_ABOUT_SHATTERED") < 2)
                setGameState("KNOW_ABOUT_SHATTERED", 2);
            break;
        case 2:
            NpcPhrase(32, nullptr);
            setGameState("KNOW_XANDREL_STORY", 1);
            setGameState("KNOW_TEMU_RAK_STORY", 1);
            break;
        default: NpcPhrase(33, nullptr); break;
        }
        SetCounterState("QUENDEL_HINTS", hints < 3 ? hints + 1 : 3);
        DisablePhrase(30);
    }
    OfferSpaceMenu();
}

// The four topic slots of the home menu; 0 when the slot is empty.
uint16_t HomeSlot(int slot)
{
    switch (slot) {
    case 0: return State("QUENDEL_STACK_1") == 0 ? 51 : State("QUENDEL_STACK_1") == 1 ? 53 : 0;
    case 1:
        // The branches are tried in order: TALKING_PET silences the slot, earlier visits to the
        // pet bring 70 and 72, and the zombies come up only when neither is set.
        if (State("TALKING_PET"))
            return 0;
        if (State("TALKING_PET_VISITS")) {
            const uint32_t s = State("QUENDEL_STACK_2");
            return s == 0 ? 70 : s == 1 ? 72 : 0;
        }
        if (State("KNOW_ZIBBIT_ZOMBIES")) {
            const uint32_t checked = State("QUENDEL_CHECKED_ZIBBIT");
            if (checked == 0)
                return 63;
            // Asking 63 disables it, so 64 is held back right after the request, although the
            // state has already moved on to 1.
            if (IsPhraseEnabled(64) && IsPhraseEnabled(63))
                return 64;
            if (checked == 2)
                return 68;
        }
        return 0;
    case 2: {
        const uint32_t s = State("QUENDEL_STACK_3");
        return s == 0 ? 57 : s == 1 ? 59 : s == 2 ? 61 : 0;
    }
    default:
        // 74 is how the player learns that they want a wreck; 76 follows it once.
        if (State("KNOW_QUENDEL_WANT_WRECK") == 0)
            return 74;
        return State("QUENDEL_STACK_4") == 0 ? 76 : 0;
    }
}

// Lists the given slot first and the rest in order, so the topic just discussed stays on top.
// Empty slots add nothing.
void OfferHomeMenu(int firstSlot)
{
    if (const uint16_t r = HomeSlot(firstSlot))
        AddPlayerResponse(r, HomeMenu, nullptr);
    for (int slot = 0; slot < 4; ++slot)
        if (slot != firstSlot)
            if (const uint16_t r = HomeSlot(slot))
                AddPlayerResponse(r, HomeMenu, nullptr);
    // Trading needs the player to know about the wreck. With the portal key aboard the trade
    // itself, 80, is offered; without it 78 appears, unless the player already has a spawner.
    if (State("KNOW_QUENDEL_WANT_WRECK")) {
        if (State("PORTAL_KEY_ON_SHIP"))
            AddPlayerResponse(80, HomeMenu, nullptr);
        else if (IsPhraseEnabled(78) && State("PORTAL_SPAWNER") == 0)
            AddPlayerResponse(78, HomeMenu, nullptr);
    }
    // Manner 3 loses the response that would store manner 2; 83 remains as the way out.
    if (State("QUENDEL_MANNER") != 3)
        AddPlayerResponse(55, ExitResponse, nullptr);
    AddPlayerResponse(83, ExitResponse, nullptr);
}

// Also takes 43 from the angry menu, which moves the player over to the normal home topics. Any
// response not listed speaks nothing and just brings up the menu again.
void HomeMenu(uint16_t r)
{
    int first = 0;
    switch (r) {
    case 2: case 4: case 6: NpcPhrase(r + 1, nullptr); break;
    case 43: NpcPhrase(44, nullptr); break;
    case 51:
        NpcPhrase(52, nullptr);
        setGameState("QUENDEL_STACK_1", 1);
        AddKnowHomeworld(0x8);
        break;
    case 53:
        NpcPhrase(54, nullptr);
        setGameState("QUENDEL_STACK_1", 2);
        AddKnowHomeworld(0x10000);
        break;
    case 57: case 59: case 61:
        NpcPhrase(r + 1, nullptr);
        // 57, 59 and 61 store 1, 2 and 3, and HomeSlot offers the next one until 3 leaves the slot
        // empty.
        setGameState("QUENDEL_STACK_3", (r - 57) / 2 + 1);
        first = 2;
        break;
    case 63:
        NpcPhrase(65, nullptr);
        setGameState("QUENDEL_CHECKED_ZIBBIT", 1);
        AddGameEvent(1, 0, 10, 0, 14);  // QUENDEL_ZIBBIT_CHECK
        DisablePhrase(63);
        break;
    case 64:
        // The answer depends on whether the check is done: at 2 they give the result, with the
        // homeworld bit, and otherwise they speak 66. Disabling 64 then lets HomeSlot move on to
        // 68 while the value is 2.
        if (State("QUENDEL_CHECKED_ZIBBIT") == 2) {
            NpcPhrase(67, nullptr);
            AddKnowHomeworld(0x4000);
            first = 1;
        } else {
            NpcPhrase(66, nullptr);
        }
        DisablePhrase(64);
        break;
    case 68:
        NpcPhrase(69, nullptr);
        setGameState("QUENDEL_CHECKED_ZIBBIT", 3);
        AddKnowHomeworld(0x4000);
        break;
    case 70: case 72:
        NpcPhrase(r + 1, nullptr);
        setGameState("QUENDEL_STACK_2", (r - 70) / 2 + 1);
        first = 1;
        break;
    case 74:
        NpcPhrase(75, nullptr);
        setGameState("KNOW_QUENDEL_WANT_WRECK", 1);
        DisablePhrase(74);
        first = 3;
        break;
    case 76:
        NpcPhrase(77, nullptr);
        setGameState("QUENDEL_STACK_4", 1);
        break;
    case 78:
        NpcPhrase(79, nullptr);
        DisablePhrase(78);
        break;
    case 80:
        // 81 is an extra line for a trade made on the first home visit; 82 is spoken either way.
        if (State("QUENDEL_HOME_VISITS") == 1)
            NpcPhrase(81, nullptr);
        NpcPhrase(82, nullptr);
        // Clearing the key removes 80 from the menu built below, so one key buys one spawner;
        // PORTAL_SPAWNER keeps 78 away too.
        setGameState("PORTAL_KEY_ON_SHIP", 0);
        setGameState("PORTAL_SPAWNER", 1);
        setGameState("PORTAL_SPAWNER_ON_SHIP", 1);
        break;
    default: break;
    }
    OfferHomeMenu(first);
}

// 39 has to be asked before 41, the way out that stores manner 2, takes its place. In the same way
// 47 waits for 45. 43 leaves this menu for the normal one.
void AngryHomeMenu(uint16_t r)
{
    if (r == 39 || r == 45 || r == 47 || r == 49) {
        NpcPhrase(r + 1, nullptr);
        DisablePhrase(r);
    }
    if (IsPhraseEnabled(39))
        AddPlayerResponse(39, AngryHomeMenu, nullptr);
    else
        AddPlayerResponse(41, ExitResponse, nullptr);
    if (IsPhraseEnabled(45))
        AddPlayerResponse(45, AngryHomeMenu, nullptr);
    else if (IsPhraseEnabled(47))
        AddPlayerResponse(47, AngryHomeMenu, nullptr);
    AddPlayerResponse(43, HomeMenu, nullptr);
    if (IsPhraseEnabled(49))
        AddPlayerResponse(49, AngryHomeMenu, nullptr);
}

// Both ways out, 91 and 95, are offered each time and end in peace through ExitResponse; 93 can be
// asked once before that.
void AngrySpaceMenu(uint16_t r)
{
    if (r == 93) {
        NpcPhrase(94, nullptr);
        DisablePhrase(93);
    }
    AddPlayerResponse(91, ExitResponse, nullptr);
    if (IsPhraseEnabled(93))
        AddPlayerResponse(93, AngrySpaceMenu, nullptr);
    AddPlayerResponse(95, ExitResponse, nullptr);
}

// On a first meeting these three questions are the whole menu. The handler passed in answers the
// chosen one and then brings up the full list of topics with its way out.
void FirstQuestions(ResponseHandler menu)
{
    for (uint16_t r : {2, 4, 6})
        AddPlayerResponse(r, menu, nullptr);
}

void QuendelComm_intro(void)
{
    const uint32_t manner = State("QUENDEL_MANNER");
    if (CurrentActivity() == ACTIVITY_GAME_END) {
        NpcPhrase(97, nullptr);
        SetConversationSegue(SEGUE_PEACE);
    } else if (State("MET_QUENDEL") == 0) {
        if (!HomeSide()) {
            NpcPhrase(1, nullptr);
            FirstQuestions(SpaceMenu);
        } else {
            NpcPhrase(12, nullptr);
            // Stores the first home visit directly, since phrase 12 is spoken without a greeting
            // helper. HomeMenu and QuendelComm_post both read this count.
            SetCounterState("QUENDEL_HOME_VISITS", 1);
            FirstQuestions(HomeMenu);
        }
        setGameState("MET_QUENDEL", 1);
    } else if (manner == 1) {
        if (HomeSide()) {
            NpcPhrase(38, nullptr);
            SetCounterState("QUENDEL_HOME_VISITS", 1);
            AngryHomeMenu(0);
        } else {
            GreetFirstAndLater("QUENDEL_VISITS", 89, 90);
            AngrySpaceMenu(0);
        }
    } else if (manner == 0 || manner == 3) {
        if (HomeSide()) {
            // While a wreck is wanted and the player has no spawner, the greeting is 36 every
            // time. It counts in NO_PORTAL_VISITS, so the normal home greetings are not used up.
            if (State("PORTAL_SPAWNER") || State("KNOW_QUENDEL_WANT_WRECK") == 0)
                GreetFourVisitsCapped("QUENDEL_HOME_VISITS", 12, 13, 14, 15);
            else
                GreetFirstAndLater("NO_PORTAL_VISITS", 36, 36);
            OfferHomeMenu(0);
        } else {
            GreetFourVisitsCapped("QUENDEL_VISITS", 8, 9, 10, 11);
            OfferSpaceMenu();
        }
    } else {
        // Manner 2 lands here. Peace has to be set because init leaves a meeting in space hostile.
        GreetFourVisitsCapped("QUENDEL_VISITS", 85, 86, 87, 88);
        SetConversationSegue(SEGUE_PEACE);
    }
}

void QuendelComm_post(void)
{
    const uint32_t manner = State("QUENDEL_MANNER");
    // Counters are cleared only on the change to angry; a repeated fight keeps them, so the later
    // greetings still follow.
    if (GetConversationSegue() == SEGUE_HOSTILE && manner != 2) {
        setGameState("QUENDEL_MANNER", 1);
        if (manner != 1) {
            setGameState("QUENDEL_VISITS", 0);
            setGameState("QUENDEL_HOME_VISITS", 0);
        }
    }
    // Comes after the hostile check, so it has the last word on the manner. An angry player who
    // meets them at home has one home visit on record, and manner 1 becomes 3 here; manner 2 is
    // kept. With two or more home visits the block is skipped.
    if (State("QUENDEL_SPACE_SIDE") >= 2 && State("QUENDEL_HOME_VISITS") <= 1) {
        setGameState("ZIBBIT_ZOMBIE_BLOBBIES", 1);
        setGameState("ZIBBIT_VISITS", 0);
        setGameState("ZIBBIT_HOME_VISITS", 0);
        if (State("QUENDEL_MANNER") <= 1)
            setGameState("QUENDEL_MANNER", 3);
    }
}

}  // namespace

ConversationData* QuendelComm_init(void)
{
    g_quendel.intro = QuendelComm_intro;
    g_quendel.post = QuendelComm_post;
    g_quendel.uninit = UninitScript;
    OpenCommLuaState(nullptr, nullptr);
    SetCommonSubtitlePlacement(&g_quendel);
    // On the home side the talk starts out peaceful whatever the manner. In space, outside manner
    // 3 and the game's end, it stays hostile until ExitResponse or the manner 2 greeting changes
    // that.
    const bool peace = HomeSide() || State("QUENDEL_MANNER") == 3 || CurrentActivity() == ACTIVITY_GAME_END;
    SetConversationSegue(peace ? SEGUE_PEACE : SEGUE_HOSTILE);
    return &g_quendel;
}
