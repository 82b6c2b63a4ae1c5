// Stand-in for the SORVANE trade, until it is built: the trader buys
// nothing from the player, has nothing to sell and gives a stranded ship
// its tank's worth of fuel. What the closing lines need is whole: the worth
// of the ship's equipment and the stripping of a ship that placates an
// angry trader.
#include "game/comm/comm_session.h"
#include "game/comm/npc_phrases.h"
#include "game/comm/scripts/sorvane_comm.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/ui/flagship_panel.h"

namespace {

constexpr uint8_t kCrewPod = 3;
constexpr uint8_t kFuelTank = 5;
constexpr uint8_t kHiEffFuelTank = 6;
constexpr uint8_t kLastTradedModule = 13;
constexpr uint8_t kLastFittedPart = 19;

// Crew pods that house the crew: the first ceil(crew / 50) in slot order.
int HousingPods(void) { return (GlobData.sis.crewEnlisted + 49) / 50; }

uint32_t FuelCapacity(void)
{
    uint32_t c = 1000;
    for (uint8_t m : GlobData.sis.moduleSlots)
        c += m == kFuelTank ? 5000 : m == kHiEffFuelTank ? 10000 : 0;
    return c;
}

}  // namespace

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
    int pods = HousingPods();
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
    setGameState("SORVANE_RESCUE_REFUSED", 0);
    DurUruru& sis = GlobData.sis;
    if (fuelNeeded == 0xFFFF) {
        for (uint8_t& d : sis.driveSlots)
            d = EMPTY_DRIVE;
        for (uint8_t& j : sis.jetSlots)
            j = EMPTY_JET;
        sis.numLanders = 0;
        if (sis.fuel > 1000)
            sis.fuel = 1000;
        sis.totalElementMass = 0;
        sis.totalBioMass = 0;
        for (uint16_t& e : sis.elementAmounts)
            e = 0;
        int pods = HousingPods();
        for (uint8_t& m : sis.moduleSlots) {
            if (m > kLastTradedModule)
                continue;
            if (m == kCrewPod && pods > 0) {
                --pods;
                continue;
            }
            m = EMPTY_MODULE;
        }
        UpdateSisGauges(SIS_REDRAW, SIS_REDRAW, SIS_REDRAW);
        return 1;
    }
    if (fuelNeeded == 0)
        return 1;
    // The gift: the tank filled.
    NpcPhrase(231, nullptr);
    const uint32_t capacity = FuelCapacity();
    if (sis.fuel < capacity)
        UpdateSisGauges(0, static_cast<int32_t>(capacity - sis.fuel), 0);
    return 0;
}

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

void SorvaneRescueOffer(uint16_t) { PrepareRescueDeal(1); }

void SorvaneBuy(uint16_t r)
{
    g_sorvaneTalk.noCredit = true;
    NpcPhrase(129, nullptr);
    SorvaneTradeHub(r);
}

void SorvaneSell(uint16_t)
{
    NpcPhrase(114, nullptr);
    DisablePhrase(112);
    SorvaneTradeHub(112);
}
