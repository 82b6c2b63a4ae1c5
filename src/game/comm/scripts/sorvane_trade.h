// What the SORVANE trade offers beyond its response handlers: the
// flagship's fuel capacity, the technologies the traders sell and the fuel a
// stranded ship needs to reach home.
#pragma once

#include <cstdint>

constexpr int SORVANE_TECH_COUNT = 13;

// Hundredths of a fuel unit: 1000, and 5000 or 10000 for each fuel tank.
uint32_t SorvaneFuelCapacity(void);
// Whether the flagship owns the technology of the key (a key not in the
// table is not owned).
bool OwnsSorvaneTech(int key);
// The sale-list row of the next technology for sale, or -1: on the hardest
// difficulty within the current trader's range, else from the whole list.
int NextSorvaneTech(void);
// The price of a sale-list row, as last offered.
uint16_t SorvaneTechPrice(int row);
void ResetSorvaneTechSales(void);
// The fuel a stranded ship needs: its distance to the home star plus 200.
uint16_t SorvaneRescueFuelNeeded(void);
