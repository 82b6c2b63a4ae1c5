/*
 * Keeps the flagship's crew, fuel and resource units within their limits and draws nothing.
 * Capacities are summed from the module slots at each call, so a gauge update clamps against the
 * modules fitted at that moment.
 */
#include "game/kernel/status_panel_standin.h"

#include <algorithm>

#include "game/kernel/game_globals.h"

std::vector<int16_t> g_standinResUnitDeltas;

uint32_t FuelTankCapacity(void)
{
    // Two slots holding 5 and one holding 6 give 1000 + 5000 + 5000 + 10000 = 21000.
    uint32_t cap = 1000;
    for (uint8_t m : GlobData.sis.moduleSlots)
        cap += m == 5 ? 5000 : m == 6 ? 10000 : 0;
    return cap;
}

uint16_t CrewPodCapacity(void)
{
    uint16_t cap = 0;
    for (uint8_t m : GlobData.sis.moduleSlots)
        cap = static_cast<uint16_t>(cap + (m == 3 ? 50 : 0));
    return cap;
}

void UpdateSisGauges(int16_t crewDelta, int32_t fuelDelta, int16_t resUnitDelta)
{
    DurUruru& s = GlobData.sis;
    if (crewDelta != 0x7FFF && crewDelta != 0) {
        // Signed arithmetic lets a loss stop at 0 instead of wrapping: crew 3 with a delta of -5
        // gives 0.
        int crew = std::clamp(static_cast<int>(s.crewEnlisted) + crewDelta, 0, static_cast<int>(CrewPodCapacity()));
        s.crewEnlisted = static_cast<uint16_t>(crew);
    }
    if (fuelDelta != 0x7FFF && fuelDelta != 0) {
        int64_t fuel = static_cast<int64_t>(s.fuel) + fuelDelta;
        s.fuel = static_cast<uint32_t>(std::clamp<int64_t>(fuel, 0, FuelTankCapacity()));
    }
    if (resUnitDelta != 0)
        g_standinResUnitDeltas.push_back(resUnitDelta);
    if (resUnitDelta != 0x7FFF && resUnitDelta != 0) {
        int64_t ru = static_cast<int64_t>(s.resUnits) + resUnitDelta;
        s.resUnits = static_cast<uint32_t>(std::clamp<int64_t>(ru, 0, UINT32_MAX));
    }
}

void DrawSisLanders(void) {}
void DrawSisStatusText(void) {}
void SetSisStatusMode(int) {}
void BlinkAutopilotLabel(int) {}
void SetSisFlashRect(const Rect*, int) {}
void RefreshSisDisplay(int) {}
