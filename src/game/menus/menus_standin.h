// Stand-in for the credits until they exist.
#pragma once

#include <cstdint>

#include "core/runtime/timing.h"

// The credits do not roll yet.
void ShowCredits(bool afterWonGame);
// The "not available yet" pop-up of the stand-ins; blankFirst clears the
// screen and undoes a fade to black first.
void ShowNotAvailable(const char* text, bool blankFirst);
