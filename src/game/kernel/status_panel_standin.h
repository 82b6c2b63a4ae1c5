// Stand-in for the flagship status panel and the screen-frame pieces until
// they are drawn: gauge updates change the flagship's numbers with the
// panel's clamping and draw nothing.
#pragma once

#include <cstdint>
#include <vector>

struct Rect;

// Crew, fuel and resource-unit changes; 0x7FFF in a delta only redraws.
void UpdateSisGauges(int16_t crewDelta, int32_t fuelDelta, int16_t resUnitDelta);
uint32_t FuelTankCapacity(void);
uint16_t CrewPodCapacity(void);
void DrawSisLanders(void);
void DrawSisStatusText(void);
void SetSisStatusMode(int mode);
void RefreshSisDisplay(int piece);
void BlinkAutopilotLabel(int reset);
void SetSisFlashRect(const Rect* rect, int flags);

// Test view: the resource-unit deltas the gauge update was given.
extern std::vector<int16_t> g_standinResUnitDeltas;
