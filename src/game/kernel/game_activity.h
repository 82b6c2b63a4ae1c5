// The game's 16-bit activity word: the activity in the low byte, flags in the
// high byte.
#pragma once

#include <atomic>
#include <cstdint>

constexpr uint16_t CHECK_ABORT = 0x4000;  // the game is asked to end

extern std::atomic<uint16_t> GameActivity;
