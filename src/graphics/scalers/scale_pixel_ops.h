// Per-channel arithmetic on whole 32-bit pixels: each of the four bytes is
// treated on its own, without carries between bytes.
#pragma once

#include <cstdint>

inline uint32_t Scale_Half(uint32_t p) { return (p >> 1) & 0x7F7F7F7Fu; }
inline uint32_t Scale_Quarter(uint32_t p) { return (p >> 2) & 0x3F3F3F3Fu; }
inline uint32_t Scale_Eighth(uint32_t p) { return (p >> 3) & 0x1F1F1F1Fu; }
inline uint32_t Scale_Sixteenth(uint32_t p) { return (p >> 4) & 0x0F0F0F0Fu; }

// Each channel rounded down before the sum.
inline uint32_t Scale_Avg2(uint32_t a, uint32_t b) { return Scale_Half(a) + Scale_Half(b); }
inline uint32_t Scale_Avg4(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return Scale_Quarter(a) + Scale_Quarter(b) + Scale_Quarter(c) + Scale_Quarter(d);
}
