// Small services of many screens: a random seed from the clock and the
// flagship's fuel as text.
#pragma once

#include <cstdint>

#include "core/runtime/timing.h"

// Seeds GlobalRandom with the clock and returns the time used.
TimeCount SeedRandomFromTime(void);
// The fuel (in hundredths) as text: "∞" with infinite fuel; "%.2f" units
// with whole-fuel display ("%.1f" above 999.99); else whole units. The
// buffer is shared and overwritten by each call.
const char* FormatFuelText(uint32_t fuelHundredths);
