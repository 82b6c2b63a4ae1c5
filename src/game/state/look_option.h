// The "pc" and "3do" looks of the look options (2 and 1).
#pragma once

#include <cstdint>

// True for the "pc" look (2), false for anything else.
bool IsLookPc(int32_t value);
// True for the "3do" look (1), false for anything else.
bool IsLook3do(int32_t value);
