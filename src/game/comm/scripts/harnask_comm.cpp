// The HARNASK traders: at their trading world the player buys ships, fuel
// and artifacts with crew and sells artifacts for ships and fuel; at a bomb
// site they warn; in space a defenceless flagship is salvaged.
#include "core/startup/startup_globals.h"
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
#include "game/state/link_queue.h"
#include "game/state/lua_glue.h"
#include "game/ui/flagship_panel.h"

namespace {

using commscript::Flag;
using commscript::State;
using commscript::UninitScript;

constexpr uint16_t kHarnaskRace = 13;
constexpr uint32_t kTradingWorld = 0x80;
constexpr uint32_t kBombSite = 0x40;

void HarnaskComm_intro(void);
void HarnaskComm_post(void);

// Takes a frame count rather than a last frame: Anim(5, 4, ...) spans frames 5 to 8, and the next
// entry starts at 9. The fifth and eighth fields of the record stay zero.
constexpr PortraitAnimation Anim(uint16_t first, uint8_t count, uint16_t flags, uint16_t frameTime,
                                 uint16_t restart, uint16_t restartRandom)
{
    return PortraitAnimation{first, count, flags, frameTime, 0, restart, restartRandom, 0};
}

// The intro, post and uninit hooks stay null until HarnaskComm_init fills them in. The 11 must
// match the number of entries in the animation list below it.
ConversationData g_harnask = {
    CONV_HARNASK, nullptr, nullptr, nullptr,
    "comm.harnask.graphics", "comm.harnask.font",
    {255, 255, 255, 255}, {0, 0, 0, 255}, {0, 0}, 0, 1, VALIGN_MIDDLE,
    "comm.harnask.colortable", "comm.harnask.music", nullptr, nullptr, nullptr,
    "comm.harnask.dialogue",
    11,
    {
        Anim(5, 4, ANIM_CIRCULAR, 63, 63, 0), Anim(9, 4, ANIM_CIRCULAR, 63, 63, 0),
        Anim(13, 6, ANIM_CIRCULAR, 63, 63, 0), Anim(19, 3, ANIM_CIRCULAR, 42, 840, 2520),
        Anim(22, 3, ANIM_RANDOM, 70, 840, 2520), Anim(25, 3, ANIM_RANDOM, 70, 840, 2520),
        Anim(28, 3, ANIM_RANDOM, 70, 840, 2520), Anim(31, 2, ANIM_CIRCULAR, 70, 840, 2520),
        Anim(33, 7, ANIM_CIRCULAR | ANIM_WAIT_TALKING, 70, 5880, 2520), Anim(40, 4, ANIM_CIRCULAR, 252, 252, 0),
        Anim(44, 4, ANIM_CIRCULAR, 168, 168, 0),
    },
    {0, 0, 0, 0, 0, 0, 0, 0},
    {1, 4, 0, 56, 56, 70, 70, 0},
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// Of this conversation.
int g_crewSold = 0;
// Set when the intro takes the salvage branch. HarnaskComm_post reads it so that this hostile
// ending is not recorded as an attack on the HARNASK.
bool g_salvage = false;
// Response number (83 to 86) of the item the player wants to sell, kept while SphereOffer asks how
// it is to be paid. Responses 13 and 15 do not name the item, so SellMenu takes it from here.
uint16_t g_itemOnOffer = 0;

DurUruru& Sis(void) { return GlobData.sis; }

// Adds the result of each comparison, so every matching slot counts one. FuelFill uses it for tank
// capacity and Defenceless for the module kinds it looks for.
int ModulesOfKind(uint8_t kind)
{
    int n = 0;
    for (uint8_t m : Sis().moduleSlots)
        n += m == kind;
    return n;
}

bool EggCaseAboard(void)
{
    return State("EGG_CASE0_ON_SHIP") || State("EGG_CASE1_ON_SHIP") || State("EGG_CASE2_ON_SHIP");
}

void ExitResponse(uint16_t r);
void SpaceMenu(uint16_t r);
void BombMenu(uint16_t r);
void HomeMenu(uint16_t r);
void SlaversMenu(uint16_t r);
void BuyMenu(uint16_t r);
void SellMenu(uint16_t r);
void SphereOffer(uint16_t r);

// Adds this visit's crew to the running total and raises the crew price when the total passes a
// threshold. The total is kept as two state bytes, so it wraps at 65536. A threshold counts as
// passed only when the old total was at or below it and the new one is above, so each is charged
// on the visit that crosses it.
void CrewTotals(void)
{
    const uint32_t old = State("CREW_SOLD_TO_HARNASK1") * 256 + State("CREW_SOLD_TO_HARNASK0");
    const uint32_t total = (old + static_cast<uint32_t>(g_crewSold)) & 0xFFFF;
    static const uint32_t kHigh[3] = {250, 500, 25}, kLow[3] = {100, 200, 10};
    // A difficulty above 2 would index past the tables, so it uses the first column.
    const int d = Sis().difficulty <= 2 ? Sis().difficulty : 0;
    const uint32_t high = kHigh[d], low = kLow[d];
    // For difficulty 2 the written-out test gives the same result as the general one with high =
    // 25.
    const bool passedHigh = d == 2 ? (old < 26 && total > 25) : (old <= high && high < total);
    // At difficulty 0 the thresholds are 100 and 250. Going from 150 to 300 adds 15, because the
    // low step was charged earlier; going from 80 to 280 crosses both at once and adds 22, which
    // is 15 + 7; going from 50 to 120 adds only 7.
    if (passedHigh)
        GlobData.crewCost = static_cast<uint8_t>(GlobData.crewCost + (old > low ? 15 : 22));
    else if (old <= low && low < total)
        GlobData.crewCost = static_cast<uint8_t>(GlobData.crewCost + 7);
    setGameState("CREW_SOLD_TO_HARNASK0", static_cast<int>(total & 0xFF));
    setGameState("CREW_SOLD_TO_HARNASK1", static_cast<int>((total >> 8) & 0xFF));
}

// Ends the talk by offering no further response. Response 73 is the peaceful exit; anything else,
// such as 8 from BombMenu, ends hostile, and HarnaskComm_post may then record an attack.
void ExitResponse(uint16_t r)
{
    if (r != 73) {
        SetConversationSegue(SEGUE_HOSTILE);
        NpcPhrase(9, nullptr);
        return;
    }
    SetConversationSegue(SEGUE_PEACE);
    if (!Flag(kTradingWorld)) {
        NpcPhrase(Flag(kBombSite) ? 10 : 45, nullptr);
        return;
    }
    // Crew is settled here and not in PayCrew, so the price and the stored total stay put while
    // the player is still buying. Purchases of several kinds in one visit are added as one sum.
    if (g_crewSold)
        CrewTotals();
    // The intro has already raised the counter, so 1 means that this was the first visit.
    NpcPhrase(State("HARNASK_HOME_VISITS") == 1 ? 67 : 68, nullptr);
}

// The intro calls this with 0, which matches no response and so only puts up the choices. The
// other menus here that take 0 work the same way.
void SpaceMenu(uint16_t r)
{
    if (r == 40) {
        const uint32_t info = State("HARNASK_SPACE_INFO");
        // Progress 0 to 3 picks phrases 41 to 44, and 44 repeats from then on. With info = 1 the
        // player hears 42 and 2 is stored.
        NpcPhrase(41 + static_cast<int>(info < 3 ? info : 3), nullptr);
        SetCounterState("HARNASK_SPACE_INFO", info < 3 ? info + 1 : 3);
        // Allows one piece of information per conversation; the stored counter carries on at the
        // next encounter.
        DisablePhrase(40);
    }
    if (IsPhraseEnabled(40))
        AddPlayerResponse(40, SpaceMenu, nullptr);
    AddPlayerResponse(73, ExitResponse, nullptr);
}

// BOMB_VISITS is a stage here, not a count: 1 offers response 4, 2 offers 6, and any other value
// offers 8, which leads to a hostile exit. The intro sets the first stage. The HOLLEK script uses
// and clears the same state, so a change to its meaning affects both.
void BombMenu(uint16_t r)
{
    if (r == 4) {
        NpcPhrase(5, nullptr);
        SetCounterState("BOMB_VISITS", 2);
    } else if (r == 6) {
        NpcPhrase(7, nullptr);
        SetCounterState("BOMB_VISITS", 3);
    }
    // Read after the updates above, so that the answer just given already moves the menu to its
    // next stage.
    const uint32_t v = State("BOMB_VISITS");
    if (v == 1)
        AddPlayerResponse(4, BombMenu, nullptr);
    else if (v == 2)
        AddPlayerResponse(6, BombMenu, nullptr);
    else
        AddPlayerResponse(8, ExitResponse, nullptr);
    AddPlayerResponse(73, ExitResponse, nullptr);
}

// The main menu of the trading world. HomeMenu returns here after each answer, including the ones
// that lead back from buying, selling and the slaver questions.
void OfferHomeMenu(void)
{
    if (IsPhraseEnabled(55))
        AddPlayerResponse(55, HomeMenu, nullptr);
    AddPlayerResponse(74, SellMenu, nullptr);
    // The slaver questions stand before the goods until BuyMenu has been entered once and stored
    // 3. After that response 75 goes straight to BuyMenu.
    AddPlayerResponse(75, State("KNOW_HARNASK_SLAVERS") == 3 ? BuyMenu : SlaversMenu, nullptr);
    AddPlayerResponse(73, ExitResponse, nullptr);
}

void HomeMenu(uint16_t r)
{
    switch (r) {
    case 55: {
        const uint32_t info = State("HARNASK_HOME_INFO");
        static const int kPhrase[4] = {56, 57, 58, 59};
        NpcPhrase(kPhrase[info < 3 ? info : 3], nullptr);
        // Only the third piece of information (info = 2, phrase 58) teaches this. The test keeps a
        // higher value from being lowered.
        if (info == 2 && State("KNOW_ABOUT_SHATTERED") < 2)
            setGameState("KNOW_ABOUT_SHATTERED", 2);
        SetCounterState("HARNASK_HOME_INFO", info < 3 ? info + 1 : 3);
        DisablePhrase(55);
        break;
    }
    case 81: NpcPhrase(71, nullptr); break;
    case 82: NpcPhrase(72, nullptr); break;
    case 20: NpcPhrase(21, nullptr); break;
    default: break;
    }
    OfferHomeMenu();
}

// Two follow-up questions, 22 and then 24, each moving KNOW_HARNASK_SLAVERS on by one. Leaving
// through 20 keeps the stage, so a later return continues where the player stopped. At stage 2
// only going back or buying remains.
void SlaversMenu(uint16_t r)
{
    if (r == 75) {
        NpcPhrase(19, nullptr);
    } else if (r == 22) {
        NpcPhrase(23, nullptr);
        setGameState("KNOW_HARNASK_SLAVERS", 1);
    } else if (r == 24) {
        NpcPhrase(25, nullptr);
        setGameState("KNOW_HARNASK_SLAVERS", 2);
    }
    const uint32_t known = State("KNOW_HARNASK_SLAVERS");
    if (known == 0)
        AddPlayerResponse(22, SlaversMenu, nullptr);
    else if (known == 1)
        AddPlayerResponse(24, SlaversMenu, nullptr);
    AddPlayerResponse(20, HomeMenu, nullptr);
    AddPlayerResponse(26, BuyMenu, nullptr);
}

// Pays `crew` crew for something; false (phrase 69) when there is too little.
bool PayCrew(int crew, int32_t fuel = 0)
{
    // Tested before anything changes, so a refused sale leaves crew, fuel and the count as they
    // were. Having exactly enough is accepted. Callers hand over the goods only when the result is
    // true.
    if (Sis().crewEnlisted < crew) {
        NpcPhrase(69, nullptr);
        return false;
    }
    UpdateSisGauges(static_cast<int16_t>(-crew), fuel, 0);
    // Collected for CrewTotals, which runs when the player leaves in peace.
    g_crewSold += crew;
    return true;
}

// Handles one purchase and then builds the menu again from the game state, so an artifact just
// bought drops out while ships and fuel remain on offer. Responses 26 and 75 both enter the menu
// and list the artifacts still available.
void BuyMenu(uint16_t r)
{
    switch (r) {
    case 26:
    case 75:
        NpcPhrase(66, nullptr);
        if (!State("ROSY_SPHERE"))
            NpcPhrase(28, nullptr);
        if (!State("TOVVELS_TRIDENT_ON_SHIP"))
            NpcPhrase(30, nullptr);
        if (!State("GLOWING_ROD_ON_SHIP"))
            NpcPhrase(29, nullptr);
        NpcPhrase(31, nullptr);
        // Makes OfferHomeMenu skip SlaversMenu from now on.
        setGameState("KNOW_HARNASK_SLAVERS", 3);
        break;
    case 76:
        // Crew and room are both checked before PayCrew is called, because it takes the crew at
        // once. With 100 crew but no escort room the player hears phrase 11 and pays nothing.
        if (Sis().crewEnlisted < 100) {
            NpcPhrase(69, nullptr);
        } else if (EscortRoomLeft(kHarnaskRace) <= 0) {
            NpcPhrase(11, nullptr);
        } else if (PayCrew(100)) {
            AddEscortShips(kHarnaskRace, 1);
            NpcPhrase(32, nullptr);
        }
        break;
    case 77:
        // The crew and the 1000 fuel go through one gauge update inside PayCrew, so nothing more
        // is to be granted here.
        if (PayCrew(10, 1000))
            NpcPhrase(33, nullptr);
        break;
    case 78:
        if (PayCrew(100)) {
            setGameState("TOVVELS_TRIDENT_ON_SHIP", 1);
            NpcPhrase(35, nullptr);
        }
        break;
    case 79:
        if (PayCrew(100)) {
            setGameState("GLOWING_ROD_ON_SHIP", 1);
            NpcPhrase(34, nullptr);
        }
        break;
    case 80:
        if (PayCrew(100)) {
            setGameState("ROSY_SPHERE_ON_SHIP", 1);
            // ROSY_SPHERE marks the sphere as paid for. Without it, SellItem would find the sphere
            // aboard but unpaid and take the next item sold as its price.
            setGameState("ROSY_SPHERE", 1);
            NpcPhrase(36, nullptr);
        }
        break;
    default: break;
    }
    AddPlayerResponse(76, BuyMenu, nullptr);
    if (!State("ROSY_SPHERE"))
        AddPlayerResponse(80, BuyMenu, nullptr);
    if (!State("TOVVELS_TRIDENT_ON_SHIP"))
        AddPlayerResponse(78, BuyMenu, nullptr);
    if (!State("GLOWING_ROD_ON_SHIP"))
        AddPlayerResponse(79, BuyMenu, nullptr);
    AddPlayerResponse(77, BuyMenu, nullptr);
    AddPlayerResponse(81, HomeMenu, nullptr);
}

// Fills the tanks and names the amount in hundreds. Capacity is 1000 plus 5000 for each module of
// kind 5 and 10000 for each of kind 6, so two of kind 5 and one of kind 6 give 21000.
void FuelFill(void)
{
    DurUruru& sis = Sis();
    const int32_t capacity = 1000 + 5000 * ModulesOfKind(5) + 10000 * ModulesOfKind(6);
    const int32_t fuel = static_cast<int32_t>(sis.fuel);
    int32_t amount = capacity - fuel;
    // Fuel above capacity gives zero, so nothing is drained; the count is then 0 and the last
    // remark, 104, is used.
    if (amount < 0)
        amount = 0;
    // Rounds to the nearest hundred: 1249 becomes 12 and 1250 becomes 13. This affects the number
    // spoken and the remark, not the fuel added.
    int32_t units = (amount + 50) / 100;
    if (sis.difficulty == 2 && units > 500) {
        // From 33617 upward the gap to 50000 is at most 16383, which is the largest step of the
        // loop below, so a single update is enough.
        if (fuel >= 33617 && fuel <= 50000) {
            UpdateSisGauges(0, 50000 - fuel, 0);
            NpcPhrase(98, nullptr);
            NpcNumber(500, nullptr);
            NpcPhrase(99, nullptr);
            NpcPhrase(100, nullptr);
            return;
        }
        amount = fuel > 50000 ? 0 : 50000 - fuel;
        units = 500;
    }
    // Adds the fuel in steps of at most 16383. An amount of 40000 goes in as 16383, 16383 and
    // 7234.
    for (int32_t left = amount; left > 0;) {
        const int32_t step = left < 16383 ? left : 16383;
        UpdateSisGauges(0, step, 0);
        left -= step;
    }
    NpcPhrase(98, nullptr);
    NpcNumber(units, nullptr);
    NpcPhrase(99, nullptr);
    NpcPhrase(units >= 250 ? 100 : units >= 100 ? 101 : units >= 50 ? 102 : units >= 10 ? 103 : 104, nullptr);
}

// Picks the remark for all, some or none of the ships fitting. The room must be measured before
// the ships are added.
void ShipsGiven(int room, int wanted)
{
    NpcPhrase(room >= wanted ? 95 : room > 0 ? 96 : 97, nullptr);
}

// First takes the item from the ship, then pays for it, either with the sphere alone or with ships
// and fuel. Both SellMenu paths end here, whether or not the sphere was offered.
void SellItem(uint16_t item)
{
    switch (item) {
    case 83: setGameState("MAIDENS_ON_SHIP", 0); break;
    case 85:
        // One egg case goes per sale: the loop stops at the first one aboard. FRAGMENTS_BOUGHT
        // then counts the sale, and OfferSellMenu stops offering egg cases at 2.
        for (const char* egg : {"EGG_CASE0_ON_SHIP", "EGG_CASE1_ON_SHIP", "EGG_CASE2_ON_SHIP"})
            if (State(egg)) {
                setGameState(egg, 0);
                break;
            }
        SetCounterState("FRAGMENTS_BOUGHT", State("FRAGMENTS_BOUGHT") + 1);
        break;
    case 84: setGameState("QUOL_BROADCASTERS_ON_SHIP", 0); break;
    case 86: setGameState("PORTAL_SPAWNER_ON_SHIP", 0); break;
    default: break;
    }
    // On response 15 SellMenu puts the sphere aboard while ROSY_SPHERE is still 0. That pair means
    // it is unpaid, so the item settles it and the early return withholds ships and fuel. On
    // response 13 the sphere is not aboard and the normal payment follows.
    if (State("ROSY_SPHERE") == 0 && State("ROSY_SPHERE_ON_SHIP")) {
        setGameState("ROSY_SPHERE", 1);  // the item paid for the sphere
        return;
    }
    // Records on difficulty 2 that an item was sold for ordinary goods, keeping the other bits: a
    // value of 3 becomes 0x103. SphereIsOffered waits for this bit.
    if (Sis().difficulty == 2)
        setGameState("HM_ENCOUNTERS", static_cast<int>(State("HM_ENCOUNTERS") | 0x100));
    // Measured before any ships join; afterwards it would no longer tell how many of them had
    // found a place.
    const int room = EscortRoomLeft(kHarnaskRace);
    switch (item) {
    case 83:
        NpcPhrase(87, nullptr);
        NpcPhrase(90, nullptr);
        AddEscortShips(kHarnaskRace, 6);
        ShipsGiven(room, 6);
        break;
    case 85:
        NpcPhrase(88, nullptr);
        NpcPhrase(90, nullptr);
        AddEscortShips(kHarnaskRace, 1);
        NpcPhrase(room > 0 ? 95 : 97, nullptr);
        break;
    case 86:
        NpcPhrase(92, nullptr);
        NpcPhrase(90, nullptr);
        AddEscortShips(kHarnaskRace, 3);
        ShipsGiven(room, 6);
        NpcPhrase(91, nullptr);
        FuelFill();
        break;
    case 84:
        NpcPhrase(89, nullptr);
        NpcPhrase(90, nullptr);
        FuelFill();
        break;
    default: NpcPhrase(90, nullptr); break;
    }
}

// The sphere is offered until it is owned. On difficulty 2 one item must first have been sold for
// ships or fuel, which SellItem marks with bit 0x100.
bool SphereIsOffered(void)
{
    return !(State("ROSY_SPHERE") || (Sis().difficulty == 2 && (State("HM_ENCOUNTERS") & 0x100) == 0));
}

void OfferSellMenu(void)
{
    // While the sphere is on offer, choosing an item leads to SphereOffer, which asks for the form
    // of payment. Otherwise the choice goes to SellMenu and the item is sold at once.
    const ResponseHandler itemHandler = SphereIsOffered() ? SphereOffer : SellMenu;
    if (State("MAIDENS_ON_SHIP"))
        AddPlayerResponse(83, itemHandler, nullptr);
    // At most two egg cases are bought, even if a third is aboard.
    if (EggCaseAboard() && State("FRAGMENTS_BOUGHT") < 2)
        AddPlayerResponse(85, itemHandler, nullptr);
    if (State("QUOL_BROADCASTERS_ON_SHIP"))
        AddPlayerResponse(84, itemHandler, nullptr);
    if (State("PORTAL_SPAWNER_ON_SHIP"))
        AddPlayerResponse(86, itemHandler, nullptr);
    AddPlayerResponse(82, HomeMenu, nullptr);
}

void SellMenu(uint16_t r)
{
    if (r == 74) {
        NpcPhrase(65, nullptr);
    } else if (r == 13) {
        NpcPhrase(14, nullptr);
        SellItem(g_itemOnOffer);
    } else if (r == 15) {
        NpcPhrase(16, nullptr);
        // Must come before SellItem, which recognises payment by sphere from this state.
        setGameState("ROSY_SPHERE_ON_SHIP", 1);
        SellItem(g_itemOnOffer);
    } else if (r >= 83 && r <= 86) {
        SellItem(r);
    }
    // The choices are rebuilt after a sale, since both the items aboard and the handler for them
    // may have changed.
    OfferSellMenu();
}

// Remembers the item and lets the player take ordinary payment (13) or the sphere (15). Question
// 17 is answered once and returns here with g_itemOnOffer unchanged. There is no way back to the
// menu without choosing one of the two.
void SphereOffer(uint16_t r)
{
    if (r >= 83 && r <= 86) {
        NpcPhrase(12, nullptr);
        g_itemOnOffer = r;
    } else if (r == 17) {
        NpcPhrase(18, nullptr);
        DisablePhrase(17);
    }
    AddPlayerResponse(13, SellMenu, nullptr);
    AddPlayerResponse(15, SellMenu, nullptr);
    if (IsPhraseEnabled(17))
        AddPlayerResponse(17, SphereOffer, nullptr);
}

// Remarks on each kind of cargo the first time it is seen at the trading world. The SCANNED states
// keep them from being repeated on later visits, and one state covers all three egg cases.
void ItemScans(void)
{
    if (State("MAIDENS_ON_SHIP") && !State("SCANNED_MAIDENS")) {
        NpcPhrase(60, nullptr);
        setGameState("SCANNED_MAIDENS", 1);
    }
    if (EggCaseAboard() && !State("SCANNED_FRAGMENTS")) {
        // Two is the same limit as in OfferSellMenu, so 64 is used when egg cases are no longer
        // bought.
        NpcPhrase(State("FRAGMENTS_BOUGHT") < 2 ? 61 : 64, nullptr);
        setGameState("SCANNED_FRAGMENTS", 1);
    }
    if (State("QUOL_BROADCASTERS_ON_SHIP") && !State("SCANNED_CASTER")) {
        NpcPhrase(62, nullptr);
        setGameState("SCANNED_CASTER", 1);
    }
    if (State("PORTAL_SPAWNER_ON_SHIP") && !State("SCANNED_SPAWNER")) {
        NpcPhrase(63, nullptr);
        setGameState("SCANNED_SPAWNER", 1);
    }
}

// Needs both an empty escort queue and no module of kinds 9, 10 or 11; a single one of either is
// enough to avoid the salvage.
bool Defenceless(void)
{
    return CountLinks(&GlobData.escortQueue) == 0 && ModulesOfKind(9) + ModulesOfKind(10) + ModulesOfKind(11) == 0;
}

// The order of the branches decides the talk. The trading world and the bomb site come before the
// tests of ATTACKED_HARNASK, so the HARNASK still talk there after an attack. The last two
// branches take what is left, a non-zero manner or an earlier attack, and end hostile after one
// greeting.
void HarnaskComm_intro(void)
{
    const uint32_t manner = State("HARNASK_MANNER");
    if (CurrentActivity() == ACTIVITY_GAME_END) {
        NpcPhrase(105, nullptr);
        SetConversationSegue(SEGUE_PEACE);
    } else if (manner == 0 && Flag(kTradingWorld)) {
        const uint32_t visits = State("HARNASK_HOME_VISITS");
        // Visits 0 to 4 pick phrases 50 to 54; the counter stops at 4, so 54 repeats.
        NpcPhrase(50 + static_cast<int>(visits < 4 ? visits : 4), nullptr);
        SetCounterState("HARNASK_HOME_VISITS", visits < 4 ? visits + 1 : 4);
        if (State("ATTACKED_HARNASK"))
            setGameState("HARNASK_DISCLAIMER", 1);
        ItemScans();
        HomeMenu(0);
    } else if (manner == 0 && Flag(kBombSite)) {
        if (State("BOMB_VISITS")) {
            NpcPhrase(3, nullptr);
        } else {
            NpcPhrase(2, nullptr);
            SetCounterState("BOMB_VISITS", 1);
        }
        BombMenu(0);
    } else if (manner == 0 && !State("ATTACKED_HARNASK") && Defenceless()) {
        GreetFirstAndLater("HARNASK_SALVAGE", 93, 94);
        // A hostile segue starts the salvage, but g_salvage tells HarnaskComm_post that the player
        // did not provoke it.
        SetConversationSegue(SEGUE_HOSTILE);
        g_salvage = true;
    } else if (manner == 0 && !State("ATTACKED_HARNASK")) {
        const uint32_t visits = State("HARNASK_VISITS");
        if (visits == 0) {
            NpcPhrase(38, nullptr);
            setGameState("KNOW_HOMEWORLD", static_cast<int>(State("KNOW_HOMEWORLD") | 0x400));
            SetCounterState("HARNASK_VISITS", 1);
        } else if (visits == 1) {
            NpcPhrase(39, nullptr);
        } else {
            SetCounterState("HARNASK_VISITS", visits + 1);
        }
        SpaceMenu(0);
    } else if (Flag(kTradingWorld)) {
        GreetFirstAndLater("HARNASK_HOME_VISITS", 46, 47);
        SetConversationSegue(SEGUE_HOSTILE);
    } else {
        GreetFirstAndLater("HARNASK_VISITS", 48, 49);
        SetConversationSegue(SEGUE_HOSTILE);
    }
}

// Records a first hostile ending as an attack, for instance after response 8 at the bomb site.
// Clearing HARNASK_VISITS makes the next hostile meeting in space open with the first greeting,
// 48, instead of 49.
void HarnaskComm_post(void)
{
    if (GetConversationSegue() == SEGUE_HOSTILE && !g_salvage && State("HARNASK_MANNER") == 0 &&
        State("ATTACKED_HARNASK") == 0) {
        setGameState("ATTACKED_HARNASK", 1);
        setGameState("HARNASK_VISITS", 0);
    }
}

}  // namespace

// Prepares the record before the talk starts. The three variables outlive a conversation and
// nothing else clears them, so without the resets crew from an earlier visit would be counted
// again.
ConversationData* HarnaskComm_init(void)
{
    g_crewSold = 0;
    g_salvage = false;
    g_itemOnOffer = 0;
    g_harnask.intro = HarnaskComm_intro;
    g_harnask.post = HarnaskComm_post;
    g_harnask.uninit = UninitScript;
    OpenCommLuaState(nullptr, nullptr);
    SetCommonSubtitlePlacement(&g_harnask);
    g_harnask.textBaseline.y = static_cast<int16_t>(64 << ResolutionFactor);
    // Hostile is the starting value outside the peaceful trading world and the game's end. In
    // space and at the bomb site, peace comes only from ExitResponse with 73.
    const bool peace = (State("HARNASK_MANNER") == 0 && Flag(kTradingWorld)) || CurrentActivity() == ACTIVITY_GAME_END;
    SetConversationSegue(peace ? SEGUE_PEACE : SEGUE_HOSTILE);
    return &g_harnask;
}
