// The SORVANE trade: the rescue of a flagship that has run dry with nothing
// to pay (the traders take equipment for fuel), the purchase of fuel,
// technology and information for credits, and the sale of biological data
// and rainbow-world locations for credits.
#include "core/options/option_globals.h"
#include "core/runtime/random.h"
#include "core/runtime/timing.h"
#include "core/runtime/utils.h"
#include "core/startup/startup_globals.h"
#include "game/comm/comm_counters.h"
#include "game/comm/comm_session.h"
#include "game/comm/npc_phrases.h"
#include "game/comm/scripts/sorvane_comm.h"
#include "game/comm/scripts/sorvane_trade.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_hooks.h"
#include "game/state/game_state.h"
#include "game/state/star_data.h"
#include "game/ui/flagship_panel.h"
#include "game/ui/input_loop.h"

namespace {

// Carries out the trade behind the hub: buying, selling and the rescue of a stranded ship.
// SorvaneBuy and SorvaneSell dispatch on the response number and, when a deal is done, queue
// another list or return to SorvaneTradeHub. Payments go through AdjustSorvaneCredit, which
// refuses and names the shortfall when a charge is too large. A rescue takes two steps: the offer
// builds a changed copy of the ship, and only acceptance puts that copy in place. The technology
// list is a table whose next unowned row is looked up afresh each time, so ownership in the game
// state drives what is offered.
constexpr uint8_t kCrewPod = 3;
constexpr uint8_t kStorageBay = 4;
constexpr uint8_t kFuelTank = 5;
constexpr uint8_t kHiEffFuelTank = 6;
// Module types up to this one can be traded. The per-class arrays hold 14 entries, 0 to 13, to
// match.
constexpr uint8_t kLastTradedModule = 13;
// A drive or jet slot holding at most this value counts as fitted; anything larger is treated as
// empty.
constexpr uint8_t kLastFittedPart = 19;
constexpr uint16_t kInfoPrice = 75;
constexpr uint16_t kTechPrice = 150;
constexpr uint32_t kPauseTicks = 420;

struct TechEffect {
    uint8_t key;
    uint8_t kind;  // 0 a module's price, 1 a lander shield bit, 2 a property
    uint16_t parameter;
    int16_t value;
};
// Prices are written in full and stored divided by 50, so 4000 becomes 80 and 6000 becomes 120,
// which fits the byte they are kept in. For shield rows only the bit number matters; the -1 is not
// read.
const TechEffect kTechEffects[SORVANE_TECH_COUNT] = {
    {0, 0, 10, 4000}, {1, 2, 413, 1},  {2, 0, 13, 4000}, {3, 1, 0, -1},    {4, 2, 414, 1},
    {5, 0, 6, 1000},  {6, 2, 415, 1},  {7, 1, 1, -1},    {8, 0, 12, 5000}, {9, 1, 2, -1},
    {10, 1, 3, -1},   {11, 0, 11, 6000}, {12, 0, 8, 4000},
};

struct TechSale {
    uint8_t key;
    uint16_t price;
    uint16_t offerPhrase;
    uint16_t boughtPhrase;
};
TechSale g_techSale[SORVANE_TECH_COUNT];
// The sale list as the game starts.
const bool g_techSaleReady = (ResetSorvaneTechSales(), true);

const char* TechProperty(uint16_t number)
{
    switch (number) {
    case 413: return "IMPROVED_LANDER_SPEED";
    case 414: return "IMPROVED_LANDER_CARGO";
    case 415: return "IMPROVED_LANDER_SHOT";
    default: return nullptr;
    }
}

const TechEffect* TechByKey(int key)
{
    for (const TechEffect& t : kTechEffects)
        if (t.key == key)
            return &t;
    return nullptr;
}

void ApplyTech(const TechEffect& t)
{
    switch (t.kind) {
    // A nonzero cost is also what OwnsSorvaneTech tests, so storing the price marks the technology
    // as owned.
    case 0: GlobData.moduleCost[t.parameter] = static_cast<uint8_t>(t.value / 50); break;
    case 1:
        setGameState("LANDER_SHIELDS", static_cast<int>(getGameState("LANDER_SHIELDS") | (1u << t.parameter)));
        break;
    default:
        if (const char* name = TechProperty(t.parameter))
            setGameState(name, t.value);
        break;
    }
}

// The rows of the sale list a trader sells on the hardest difficulty, by
// the plot of the current star: [first, end).
void TraderRange(int* first, int* end)
{
    // Together the ranges cover rows 0 to 12 once each, so the technologies are spread over nine
    // plots. Plot 9 uses entry 2, which is [3, 5), rows 3 and 4.
    static const int8_t kRanges[9][2] = {{11, 12}, {0, 1}, {3, 5}, {6, 8}, {5, 6}, {1, 3}, {8, 9}, {9, 11}, {12, 13}};
    *first = *end = 0;
    // With no current star, or a plot outside 7 to 15, the range stays empty and the trader has no
    // technology to sell.
    if (!g_currentStar)
        return;
    const int p = g_currentStar->plotId;
    if (p >= 7 && p <= 15) {
        *first = kRanges[p - 7][0];
        *end = kRanges[p - 7][1];
    }
}

uint16_t Account(void) { return SorvaneCreditAccount(); }
bool Unlimited(void) { return g_optInfiniteCredits != 0; }
bool Aborting(void) { return ActivityFlagsSet(CHECK_ABORT | CHECK_LOAD); }

// Crew pods that house the crew, and storage bays that hold the cargo: the
// first of them in slot order are never traded.
int HousingPods(const DurUruru& sis) { return (sis.crewEnlisted + 49) / 50; }
// Rounds up as well: a mass of 500 fills one bay and 501 takes two.
int HoldingBays(const DurUruru& sis) { return (sis.totalElementMass + 499) / 500; }

int CountModules(const DurUruru& sis, uint8_t type)
{
    int n = 0;
    for (uint8_t m : sis.moduleSlots)
        n += m == type;
    return n;
}

// Pays the trader's credits in steps the account takes; the 16-bit account
// stops at its largest value rather than wrapping to a small one.
void PayCredits(uint32_t amount)
{
    while (amount > 0) {
        const uint32_t room = 0xFFFFu - Account();
        // The account takes a signed 16-bit amount, so large sums are split: 40000 goes in as
        // 32767 and then 7233.
        uint32_t step = amount < 0x7FFF ? amount : 0x7FFF;
        if (step > room)
            step = room;
        // The account is full. Without this return the loop would go on with steps of 0 and not
        // end.
        if (step == 0)
            return;
        AdjustSorvaneCredit(static_cast<int16_t>(step));
        amount -= step;
    }
}

// Refreshes the dialogue screen for up to `ticks`; true when a held key
// (or the abort) cut it short.
bool Pause(uint32_t ticks)
{
    const TimeCount end = TimeCount_now() + ticks;
    while (TimeCount_now() < end) {
        if (Aborting() || AnyKeyHeld())
            return true;
        RefreshCommScreen(false);
        Thread_sleep(7);
    }
    return false;
}

int RoundDiv(int64_t value, int64_t divisor)
{
    const int64_t half = divisor / 2;
    // Halves round away from zero. Division truncates towards zero, so negative values are
    // mirrored first: by 16, 24 gives 2 and -24 gives -2.
    return static_cast<int>(value >= 0 ? (value + half) / divisor : -((-value + half) / divisor));
}

// The flagship's star-map position, to the nearest unit.
void StarmapPosition(int* x, int* y)
{
    // Positions are held finer than map units by 16 times the resolution scale. The y axis runs
    // the other way, hence the subtraction from 9999.
    const int unit = 16 << ResolutionFactor;
    *x = RoundDiv(GlobData.sis.logX, unit);
    *y = 9999 - RoundDiv(GlobData.sis.logY, unit);
}

// The rescue deal prepared by the last offer: the ship as it will be, and
// the fuel it gets.
DurUruru g_rescueShip{};
uint16_t g_rescueFuel = 0;
// True between an offer and its acceptance; a new offer clears it until the new deal is complete.
bool g_rescueReady = false;

void SpeakClassPhrase(int k)
{
    // Entries 5 and 6 are empty because fuel tanks are not taken in a rescue deal. The index must
    // be 0 to 13.
    static const uint16_t kClassPhrase[14] = {235, 236, 237, 238, 239, 0, 0, 240, 241, 242, 243, 244, 245, 246};
    if (kClassPhrase[k])
        NpcPhrase(kClassPhrase[k], nullptr);
}

// Draws equipment at random from a copy of the ship until it pays for the fuel. It returns 1 with
// the deal waiting for an answer, or 0 when nothing was taken and the fuel was handed over at
// once.
int OfferRescueDeal(uint16_t fuelNeeded)
{
    DurUruru& live = GlobData.sis;
    int x = 0, y = 0;
    StarmapPosition(&x, &y);
    // Seeded from the ship and its map cell of 100 units, so asking again with the same ship in
    // the same cell draws the same deal.
    const uint32_t seed = live.moduleSlots[1] + live.moduleSlots[4] + live.moduleSlots[7] + live.moduleSlots[10] +
                          live.numLanders + static_cast<uint32_t>(x / 100) + 1013u * static_cast<uint32_t>(y / 100);
    g_rescueShip = live;
    g_rescueReady = false;
    const uint32_t capacity = SorvaneFuelCapacity();
    const uint32_t granted = fuelNeeded < capacity ? fuelNeeded : capacity;
    uint32_t sum = 0;
    int taken[14] = {};
    int first = -1, highest = -1;
    // Under 100 the target of granted / 100 would be 0, so there is nothing to charge for and the
    // fuel becomes a gift. A ship with no equipment of value gets the same.
    if (granted >= 100 && ShipEquipmentWorth() > 0) {
        RandomGen* gen = RandomGen_new();
        RandomGen_seed(gen, seed);
        DurUruru& deal = g_rescueShip;
        // Spare bays and pods, kept signed on purpose: two bays with a mass of 1200 give 2 - 3 =
        // -1, and the comparison below then refuses to take any.
        const int8_t bays = static_cast<int8_t>(CountModules(deal, kStorageBay) - HoldingBays(deal));
        const int8_t pods = static_cast<int8_t>(CountModules(deal, kCrewPod) - HousingPods(deal));
        // Bounded because many draws may hit empty slots or protected modules and take nothing.
        for (int draw = 0; draw < 255; ++draw) {
            const uint32_t v = RandomGen_next(gen);
            int k = -1;
            // The low two bits choose landers, drives, jets or modules with equal weight; for
            // modules, bits 8 to 11 choose one of 16 slots.
            switch (v & 3) {
            case 0:
                if (deal.numLanders > 0) {
                    --deal.numLanders;
                    k = 0;
                }
                break;
            case 1:
                for (uint8_t& d : deal.driveSlots) {
                    if (d <= kLastFittedPart) {
                        d = EMPTY_DRIVE;
                        k = 1;
                        break;
                    }
                }
                break;
            case 2:
                for (uint8_t& j : deal.jetSlots) {
                    if (j <= kLastFittedPart) {
                        j = EMPTY_JET;
                        k = 2;
                        break;
                    }
                }
                break;
            default: {
                uint8_t& m = deal.moduleSlots[(v >> 8) & 15];
                // Tanks are kept because the granted fuel was limited by the capacity they
                // provide.
                if (m > kLastTradedModule || m == kFuelTank || m == kHiEffFuelTank)
                    break;
                if (m == kStorageBay && taken[kStorageBay] >= bays)
                    break;
                if (m == kCrewPod && taken[kCrewPod] >= pods)
                    break;
                k = m;
                m = EMPTY_MODULE;
                break;
            }
            }
            if (k >= 0) {
                ++taken[k];
                // Values are in the units of the stored costs, set against one per 100 fuel: a
                // grant of 1234 is covered once the sum reaches 12.
                sum += GlobData.moduleCost[k];
                if (first < 0)
                    first = k;
                if (k > highest)
                    highest = k;
            }
            if (sum >= granted / 100)
                break;
        }
        RandomGen_delete(gen);
    }
    if (sum == 0) {
        NpcPhrase(231, nullptr);
        // A gift is applied to the live ship straight away; the prepared copy stays unused.
        UpdateSisGauges(0, static_cast<int32_t>(granted), 0);
        return 0;
    }
    NpcPhrase(69, nullptr);
    g_rescueFuel = static_cast<uint16_t>(granted);
    g_rescueReady = true;
    NpcPhrase(granted == capacity ? 70 : 71, nullptr);
    for (int k = 0; k < 14; ++k) {
        if (taken[k] == 0)
            continue;
        if (k == highest && first != k)
            NpcPhrase(267, nullptr);
        // Amounts 1 to 16 are phrases 251 to 266. For 17 the sum would land on 267, the joining
        // phrase, so larger amounts use the number speech.
        if (taken[k] <= 16)
            NpcPhrase(250 + taken[k], nullptr);
        else
            NpcNumber(taken[k], nullptr);
        SpeakClassPhrase(k);
    }
    return 1;
}

void SorvaneBuyList(void);

void FuelMenu(void)
{
    NpcPhrase(136, nullptr);
    for (uint16_t q : {137, 139, 140, 141, 198, 142})
        AddPlayerResponse(q, SorvaneBuy, nullptr);
}

// Sells fuel in units of 100 at one credit each, then returns to the fuel menu, or to the buy list
// once the tanks are full.
void BuyFuel(uint32_t units, uint16_t r)
{
    const uint32_t capacity = SorvaneFuelCapacity();
    DurUruru& sis = GlobData.sis;
    // Both sides are in whole units. With capacity 1000 and fuel 600, four units fit (10 against
    // 10) and five are refused. The fuel rounds down here as the fill-up order rounds up, so
    // topping off a partly used unit passes.
    if (capacity / 100 < sis.fuel / 100 + units) {
        NpcPhrase(149, nullptr);
        FuelMenu();
        return;
    }
    if (units > Account() && !Unlimited()) {
        // Called for its refusal: the charge exceeds the account, so the trader names the
        // shortfall and nothing is taken.
        AdjustSorvaneCredit(static_cast<int16_t>(-static_cast<int32_t>(units)));
    } else {
        if (sis.extended && r == 198)
            NpcPhrase(199, nullptr);
        NpcPhrase(138, nullptr);
        // Fed to the gauges in portions of at most 16383, so a large fill-up takes several calls.
        for (uint32_t left = units * 100; left > 0;) {
            const uint32_t d = left < 16383 ? left : 16383;
            UpdateSisGauges(0, static_cast<int32_t>(d), 0);
            left -= d;
        }
        if (!Unlimited())
            AdjustSorvaneCredit(static_cast<int16_t>(-static_cast<int32_t>(units)));
    }
    if (sis.fuel >= capacity)
        SorvaneBuyList();
    else
        FuelMenu();
}

// Response 151 only makes an offer; 195 buys the one on offer and then falls through to offer the
// next.
void TechOffer(uint16_t r)
{
    if (getGameState("SORVANE_TECH_PROCEDURE") == 0) {
        NpcPhrase(200, nullptr);
        setGameState("SORVANE_TECH_PROCEDURE", 1);
    }
    if (r == 195) {
        // Finds the row again instead of remembering it. Nothing is bought between offer and
        // answer, so it is the row whose price was just set.
        const int t = NextSorvaneTech();
        if (t < 0) {
            SorvaneBuyList();
            return;
        }
        if (!Unlimited() && !AdjustSorvaneCredit(static_cast<int16_t>(-static_cast<int32_t>(g_techSale[t].price)))) {
            SorvaneBuyList();
            return;
        }
        // Applying the effect makes the row count as owned, so the lookup below moves on to the
        // next one.
        if (const TechEffect* e = TechByKey(g_techSale[t].key))
            ApplyTech(*e);
        NpcPhrase(g_techSale[t].boughtPhrase, nullptr);
    }
    const int t = NextSorvaneTech();
    if (t < 0) {
        NpcPhrase(232, nullptr);
        SorvaneBuyList();
        return;
    }
    NpcPhrase(g_techSale[t].offerPhrase, nullptr);
    g_techSale[t].price = kTechPrice;
    // On this difficulty the price grows by 50 for each technology owned, counted over the whole
    // list and not just this trader's rows. Three owned give 150 + 150 = 300, and the trader names
    // the extra 150.
    if (GlobData.sis.difficulty == 2) {
        int owned = 0;
        for (const TechSale& s : g_techSale)
            owned += OwnsSorvaneTech(s.key);
        if (owned > 0) {
            g_techSale[t].price = static_cast<uint16_t>(kTechPrice + 50 * owned);
            NpcPhrase(146, nullptr);
            NpcNumber(50 * owned, nullptr);
            NpcPhrase(147, nullptr);
        }
    }
    AddPlayerResponse(195, SorvaneBuy, nullptr);
    AddPlayerResponse(196, SorvaneBuy, nullptr);
}

// The number of items in each information series: phrases 161 to 168, 169 to 184 and 185 to 193. A
// counter that reaches its end removes the subject from the menus.
constexpr uint32_t kEventsEnd = 8, kAlienEnd = 16, kHistoryEnd = 9;

uint32_t Stack(const char* name) { return getGameState(name); }

void KnowHomeworld(int bit)
{
    setGameState("KNOW_HOMEWORLD", static_cast<int>(getGameState("KNOW_HOMEWORLD") | (1u << bit)));
}

void InfoMenu(void)
{
    const bool events = Stack("SORVANE_EVENTS_INFO_STACK") < kEventsEnd;
    const bool alien = Stack("SORVANE_ALIEN_INFO_STACK") < kAlienEnd;
    const bool history = Stack("SORVANE_HISTORY_INFO_STACK") < kHistoryEnd;
    if (!events && !alien && !history) {
        NpcPhrase(194, nullptr);
        SorvaneBuyList();
        return;
    }
    if (events)
        AddPlayerResponse(152, SorvaneBuy, nullptr);
    if (alien)
        AddPlayerResponse(153, SorvaneBuy, nullptr);
    if (history)
        AddPlayerResponse(154, SorvaneBuy, nullptr);
    AddPlayerResponse(155, SorvaneBuy, nullptr);
}

void BuyInformation(uint16_t r)
{
    // Payment comes first; a refusal has already been spoken by the account, so only the buy list
    // is shown.
    if (!Unlimited() && !AdjustSorvaneCredit(-static_cast<int16_t>(kInfoPrice))) {
        SorvaneBuyList();
        return;
    }
    if (r == 152) {
        const uint32_t n = Stack("SORVANE_EVENTS_INFO_STACK");
        const int phrase = n < kEventsEnd ? static_cast<int>(161 + n) : 168;
        NpcPhrase(phrase, nullptr);
        // Some items also reveal a homeworld. The bits go with particular phrases, so renumbering
        // the phrases means changing these tests too.
        if (phrase == 161)
            KnowHomeworld(3);
        else if (phrase == 166)
            KnowHomeworld(13);
        SetCounterState("SORVANE_EVENTS_INFO_STACK", n + 1);
    } else if (r == 153) {
        const uint32_t n = Stack("SORVANE_ALIEN_INFO_STACK");
        const int phrase = n < kAlienEnd ? static_cast<int>(169 + n) : 184;
        NpcPhrase(phrase, nullptr);
        switch (phrase) {
        case 173: KnowHomeworld(10); break;
        case 175: KnowHomeworld(6); break;
        case 176: KnowHomeworld(0); break;
        case 180: KnowHomeworld(3); break;
        case 181: KnowHomeworld(13); break;
        case 184: KnowHomeworld(9); break;
        case 182:
            // Applied only while FOUND_PLUTO_KESSIK is 0, so a later purchase does not overwrite
            // the visit count.
            if (getGameState("FOUND_PLUTO_KESSIK") == 0) {
                setGameState("KNOW_KESSIK_PASSWORD", 1);
                setGameState("KESSIK_HOME_VISITS", 7);
            }
            KnowHomeworld(4);
            break;
        case 183:
            // Raised only when lower, so greater knowledge already recorded is kept.
            if (getGameState("KNOW_ABOUT_SHATTERED") < 2)
                setGameState("KNOW_ABOUT_SHATTERED", 2);
            setGameState("KNOW_LYSSANE_WORLD_SHATTERED", 1);
            KnowHomeworld(16);
            break;
        default: break;
        }
        SetCounterState("SORVANE_ALIEN_INFO_STACK", n + 1);
    } else {
        const uint32_t n = Stack("SORVANE_HISTORY_INFO_STACK");
        NpcPhrase(static_cast<int>(185 + (n < 8 ? n : 8)), nullptr);
        SetCounterState("SORVANE_HISTORY_INFO_STACK", n + 1);
    }
    // The counters have moved on by now, so buying the last item leads to the closing phrase and
    // back to the buy list.
    InfoMenu();
}

// The list that purchases return to. A line appears only while it has something to sell; 134 goes
// back to the hub and 135 ends the talk.
void SorvaneBuyList(void)
{
    if (GlobData.sis.fuel < SorvaneFuelCapacity())
        AddPlayerResponse(133, SorvaneBuy, nullptr);
    if (NextSorvaneTech() >= 0)
        AddPlayerResponse(151, SorvaneBuy, nullptr);
    if (Stack("SORVANE_EVENTS_INFO_STACK") < kEventsEnd || Stack("SORVANE_ALIEN_INFO_STACK") < kAlienEnd ||
        Stack("SORVANE_HISTORY_INFO_STACK") < kHistoryEnd)
        AddPlayerResponse(150, SorvaneBuy, nullptr);
    AddPlayerResponse(134, SorvaneTradeHub, nullptr);
    AddPlayerResponse(135, SorvaneFarewell, nullptr);
}

// What the flagship sells: the bio price p a unit and the rainbow price q a
// world.
uint32_t BioPrice(void) { return GlobData.sis.difficulty == 2 ? 1 : 2; }
uint32_t RainbowPrice(void)
{
    static const uint32_t kPrices[3] = {500, 1000, 125};
    // Difficulties 0, 1 and 2 pay 500, 1000 and 125 a world; any other value falls back to 500.
    return kPrices[GlobData.sis.difficulty < 3 ? GlobData.sis.difficulty : 0];
}

// Pays for the data one unit at a time while the panel counts down. told reports that phrase 115
// has been spoken, so the caller does not repeat it.
void SellBioData(bool* told)
{
    DurUruru& sis = GlobData.sis;
    const uint32_t p = BioPrice();
    const uint8_t unsold = UnsoldRainbowWorlds();
    if (sis.extended && getGameState("GANZ_BEAST_ON_SHIP") == 2 && getGameState("GANZ_BEAST") == 2)
        setGameState("GANZ_BEAST_ON_SHIP", 0);
    NpcPhrase(118, nullptr);
    NpcNumber(sis.totalBioMass, nullptr);
    NpcPhrase(119, nullptr);
    NpcNumber(static_cast<int>(sis.totalBioMass * p), nullptr);
    NpcPhrase(120, nullptr);
    if (unsold > 0) {
        NpcPhrase(115, nullptr);
        *told = true;
    }
    PlayNpcSpeech(1);
    FlushInput();
    Hook_drawCargoPanel(255, 255);
    // A key held during the first pause carries over, so the loop settles everything on its first
    // pass.
    bool hurry = Pause(kPauseTicks);
    Hook_drawCargoPanel(8, 8);
    while (sis.totalBioMass > 0) {
        if (hurry || Aborting() || AnyKeyHeld()) {
            // Settles the rest in one payment, for the same total as counting down: of 30 units at
            // 2, stopping after 10 leaves 20 counted and 40 paid here.
            PayCredits(sis.totalBioMass * p);
            sis.totalBioMass = 0;
            break;
        }
        --sis.totalBioMass;
        Thread_yield();
        PayCredits(p);
        Hook_drawCargoPanel(8, 8);
        RefreshCommScreen(false);
    }
    Hook_drawCargoPanel(8, 8);
    Pause(kPauseTicks);
    RefreshSisDisplay(8);
}

void SellRainbowWorlds(bool* told)
{
    DurUruru& sis = GlobData.sis;
    const uint32_t q = RainbowPrice();
    // Read before the sold count is raised below; afterwards the same call would return 0.
    uint32_t u = UnsoldRainbowWorlds();
    NpcPhrase(122, nullptr);
    NpcNumber(static_cast<int>(u), nullptr);
    NpcPhrase(123, nullptr);
    NpcNumber(static_cast<int>(u * q), nullptr);
    NpcPhrase(124, nullptr);
    setGameState("SORVANE_RAINBOW_COUNT", static_cast<int>(getGameState("SORVANE_RAINBOW_COUNT") + u));
    // Without the extended setting the whole sum is paid at once, and told stays false so that the
    // caller speaks phrase 115.
    if (!sis.extended) {
        PayCredits(u * q);
        return;
    }
    if (sis.totalBioMass > 0) {
        NpcPhrase(115, nullptr);
        *told = true;
    }
    PlayNpcSpeech(1);
    FlushInput();
    Hook_drawRainbowSalePanel(static_cast<uint16_t>(u));
    bool hurry = Pause(kPauseTicks);
    uint32_t wait = 84;
    while (u > 0) {
        // A key during any wait pays for all the remaining worlds together.
        if (hurry || Pause(wait)) {
            PayCredits(u * q);
            u = 0;
            Hook_drawRainbowSalePanel(0);
            break;
        }
        wait = 140;
        --u;
        PayCredits(q);
        Hook_drawRainbowSalePanel(static_cast<uint16_t>(u));
    }
    RefreshSisDisplay(8);
}

}  // namespace

uint32_t SorvaneFuelCapacity(void)
{
    // The ship holds 1000 without tanks; one tank of each kind gives 1000 + 5000 + 10000 = 16000.
    uint32_t c = 1000;
    for (uint8_t m : GlobData.sis.moduleSlots)
        c += m == kFuelTank ? 5000 : m == kHiEffFuelTank ? 10000 : 0;
    return c;
}

void ResetSorvaneTechSales(void)
{
    // Row i offers the technology with key i, using phrase 205 + i for the offer and 218 + i for
    // the sale: row 2 uses 207 and 220.
    for (int i = 0; i < SORVANE_TECH_COUNT; ++i)
        g_techSale[i] = TechSale{static_cast<uint8_t>(i), kTechPrice, static_cast<uint16_t>(205 + i),
                                 static_cast<uint16_t>(218 + i)};
}

bool OwnsSorvaneTech(int key)
{
    const TechEffect* t = TechByKey(key);
    if (!t)
        return false;
    switch (t->kind) {
    case 0: return GlobData.moduleCost[t->parameter] != 0;
    case 1: return (getGameState("LANDER_SHIELDS") >> t->parameter) & 1;
    default: {
        const char* name = TechProperty(t->parameter);
        return name && getGameState(name) != 0;
    }
    }
}

// Returns a row of g_techSale, or -1 when the trader has nothing left. On difficulty 2 only the
// rows of the current star's trader are searched.
int NextSorvaneTech(void)
{
    int first = 0, end = SORVANE_TECH_COUNT;
    if (GlobData.sis.difficulty == 2)
        TraderRange(&first, &end);
    for (int i = first; i < end; ++i)
        if (!OwnsSorvaneTech(g_techSale[i].key))
            return i;
    return -1;
}

uint16_t SorvaneTechPrice(int row) { return row >= 0 && row < SORVANE_TECH_COUNT ? g_techSale[row].price : 0; }

// Adds up what a full stripping would take, in stored cost units. Pods needed by the crew are left
// out, while tanks and bays count, even bays holding cargo.
uint32_t ShipEquipmentWorth(void)
{
    const DurUruru& sis = GlobData.sis;
    const uint8_t* price = GlobData.moduleCost;
    uint32_t worth = sis.numLanders * price[0];
    for (uint8_t d : sis.driveSlots)
        if (d <= kLastFittedPart)
            worth += price[1];
    for (uint8_t j : sis.jetSlots)
        if (j <= kLastFittedPart)
            worth += price[2];
    int pods = HousingPods(sis);
    for (uint8_t m : sis.moduleSlots) {
        if (m > kLastTradedModule)
            continue;
        if (m == kCrewPod && pods > 0) {
            --pods;
            continue;
        }
        worth += price[m];
    }
    return worth;
}

int PrepareRescueDeal(uint16_t fuelNeeded)
{
    // Cleared on each call, so a new offer forgets an earlier refusal; SorvaneFarewell sets it
    // again if this one is turned down.
    setGameState("SORVANE_RESCUE_REFUSED", 0);
    DurUruru& sis = GlobData.sis;
    if (fuelNeeded == 0) {
        if (!g_rescueReady)
            return 1;
        // Cleared first so that one offer can be accepted only once.
        g_rescueReady = false;
        // Replaces the whole ship record, so any change made to the live ship after the offer
        // would be lost here.
        sis = g_rescueShip;
        UpdateSisGauges(SIS_REDRAW, g_rescueFuel, SIS_REDRAW);
        return 1;
    }
    if (fuelNeeded == 0xFFFF) {
        for (uint8_t& d : sis.driveSlots)
            d = EMPTY_DRIVE;
        for (uint8_t& j : sis.jetSlots)
            j = EMPTY_JET;
        sis.numLanders = 0;
        // With the tanks stripped the ship holds 1000, so the fuel is cut to that capacity.
        if (sis.fuel > 1000)
            sis.fuel = 1000;
        // The storage bays go as well, so the cargo totals and the separate element amounts are
        // cleared together.
        sis.totalElementMass = 0;
        sis.totalBioMass = 0;
        for (uint16_t& e : sis.elementAmounts)
            e = 0;
        int pods = HousingPods(sis);
        for (uint8_t& m : sis.moduleSlots) {
            if (m > kLastTradedModule)
                continue;
            // The first pods in slot order stay for the crew: 120 crew keep three, and later pods
            // are removed.
            if (m == kCrewPod && pods > 0) {
                --pods;
                continue;
            }
            m = EMPTY_MODULE;
        }
        UpdateSisGauges(SIS_REDRAW, SIS_REDRAW, SIS_REDRAW);
        return 1;
    }
    return OfferRescueDeal(fuelNeeded);
}

uint16_t SorvaneRescueFuelNeeded(void)
{
    int x = 0, y = 0;
    StarmapPosition(&x, &y);
    const int dx = x - g_plotMap[1].x;
    const int dy = y - g_plotMap[1].y;
    // Straight-line distance plus a reserve of 200: offsets of 300 and 400 give 500 + 200 = 700.
    // The reserve also keeps the result off 0, which PrepareRescueDeal reads as acceptance.
    return static_cast<uint16_t>(IntSqrt(static_cast<uint32_t>(dx * dx + dy * dy)) + 200);
}

// After a refusal the trader only asks again. Otherwise the count selects phrases 57 to 62 and
// stops at 5, so later rescues repeat 62.
void SorvaneRescueTalk(void)
{
    if (getGameState("SORVANE_RESCUE_REFUSED") == 1) {
        NpcPhrase(63, nullptr);
        AddPlayerResponse(65, SorvaneRescueOffer, nullptr);
        AddPlayerResponse(64, SorvaneFarewell, nullptr);
        return;
    }
    const uint32_t n = getGameState("SORVANE_RESCUE_COUNT");
    NpcPhrase(static_cast<int>(57 + (n < 5 ? n : 5)), nullptr);
    if (n <= 4)
        setGameState("SORVANE_RESCUE_COUNT", static_cast<int>(n + 1));
    NpcPhrase(66, nullptr);
    AddPlayerResponse(67, SorvaneRescueOffer, nullptr);
    AddPlayerResponse(68, SorvaneFarewell, nullptr);
}

void SorvaneRescueOffer(uint16_t)
{
    // Only a prepared deal needs an answer. A return of 0 means the fuel was already given, so no
    // responses follow.
    if (PrepareRescueDeal(SorvaneRescueFuelNeeded()) == 1) {
        AddPlayerResponse(72, SorvaneFarewell, nullptr);
        AddPlayerResponse(73, SorvaneFarewell, nullptr);
    }
}

void SorvaneBuy(uint16_t r)
{
    // Checked for every response, so a purchase that empties the account sends the next choice
    // back to the hub. noCredit is set first, or the hub would offer buying again.
    if (Account() == 0 && !Unlimited()) {
        g_sorvaneTalk.noCredit = true;
        NpcPhrase(129, nullptr);
        SorvaneTradeHub(r);
        return;
    }
    switch (r) {
    case 198: {
        const uint32_t capacity = SorvaneFuelCapacity();
        const uint32_t fuel = GlobData.sis.fuel;
        // Compared before subtracting: a tank fuller than its capacity
        // (tanks sold since it was filled) needs nothing.
        uint32_t n = fuel < capacity ? (capacity - fuel + 99) / 100 : 0;
        // Buys as much as the account allows, at one credit a unit. With capacity 1000 and fuel
        // 350, seven units are wanted; 4 credits buy four.
        if (!Unlimited() && n > Account())
            n = Account();
        if (n > 0) {
            BuyFuel(n, r);
            break;
        }
        [[fallthrough]];
    }
    case 133:
        if (getGameState("SORVANE_FUEL_PROCEDURE") == 0) {
            NpcPhrase(148, nullptr);
            setGameState("SORVANE_FUEL_PROCEDURE", 1);
        }
        // Also reached when a fill-up found nothing to buy, so the player still gets a menu.
        FuelMenu();
        break;
    case 137: BuyFuel(1, r); break;
    case 139: BuyFuel(5, r); break;
    case 140: BuyFuel(10, r); break;
    case 141: BuyFuel(25, r); break;
    case 142:
        NpcPhrase(204, nullptr);
        SorvaneBuyList();
        break;
    case 151: case 195: TechOffer(r); break;
    case 196:
        NpcPhrase(202, nullptr);
        SorvaneBuyList();
        break;
    case 150:
        if (getGameState("SORVANE_INFO_PROCEDURE") == 0) {
            NpcPhrase(157, nullptr);
            setGameState("SORVANE_INFO_PROCEDURE", 1);
        } else {
            NpcPhrase(158, nullptr);
        }
        InfoMenu();
        break;
    case 152: case 153: case 154: BuyInformation(r); break;
    case 155:
        NpcPhrase(160, nullptr);
        SorvaneBuyList();
        break;
    // Response 111 from the hub arrives here and opens the list.
    default:
        NpcPhrase(130, nullptr);
        SorvaneBuyList();
        break;
    }
}

void SorvaneSell(uint16_t r)
{
    DurUruru& sis = GlobData.sis;
    bool told = false;
    if (r == 112) {
        if (sis.totalBioMass == 0 && UnsoldRainbowWorlds() == 0) {
            NpcPhrase(114, nullptr);
            // Withdrawn before the hub is rebuilt, since the hub tests this phrase when it offers
            // selling.
            DisablePhrase(112);
            SorvaneTradeHub(112);
            return;
        }
        NpcPhrase(115, nullptr);
        if (sis.totalBioMass > 0)
            AddPlayerResponse(117, SorvaneSell, nullptr);
        if (UnsoldRainbowWorlds() > 0)
            AddPlayerResponse(121, SorvaneSell, nullptr);
        AddPlayerResponse(128, SorvaneTradeHub, nullptr);
        return;
    }
    if (r == 117) {
        SellBioData(&told);
        // There are credits again, so the hub may offer purchases.
        g_sorvaneTalk.noCredit = false;
        // Data and worlds are sold separately. If no world is left, selling is closed and the hub
        // returns; otherwise only the worlds are offered.
        if (UnsoldRainbowWorlds() == 0) {
            DisablePhrase(112);
            SorvaneTradeHub(r);
            return;
        }
        if (!told)
            NpcPhrase(115, nullptr);
        AddPlayerResponse(121, SorvaneSell, nullptr);
        AddPlayerResponse(128, SorvaneTradeHub, nullptr);
        return;
    }
    if (r == 121) {
        SellRainbowWorlds(&told);
        g_sorvaneTalk.noCredit = false;
        // The mirror case: after the worlds, only biological data can remain to be sold.
        if (sis.totalBioMass == 0) {
            DisablePhrase(112);
            SorvaneTradeHub(r);
            return;
        }
        if (!told)
            NpcPhrase(115, nullptr);
        AddPlayerResponse(117, SorvaneSell, nullptr);
        AddPlayerResponse(128, SorvaneTradeHub, nullptr);
    }
}
