// Smoothed turning of 32-bit pixels eight target pixels at a time in 256-bit
// registers, on processors that have AVX2. Each target pixel mixes the 2x2
// source block at its 16.16 position exactly as the plain loop does: across
// by the position's low 16 bits, then down.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes runs * 8 target pixels from out on. Pixel k sits at (x + k * stepX,
// y + k * stepY), 16.16 and wrapping in 32 bits; the whole 2x2 block of every
// one must lie inside the source (pixels, pitch bytes a row), so that each
// position fits in 31 bits and its byte offset, row * pitch + column * 4,
// in 32 bits; the pitch must be below 32768.
using WideTurnFn = void (*)(const uint8_t* pixels, ptrdiff_t pitch, uint32_t x, uint32_t y, uint32_t stepX,
                            uint32_t stepY, int runs, uint32_t* out);

// Null without AVX2.
WideTurnFn PickWideTurn();
