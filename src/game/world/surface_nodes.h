// A surface node (mineral, energy source, life form) as a node generator
// describes it to the screens, which keep the nodes of the world in orbit
// as elements of their display list.
#pragma once

#include <cstdint>

// What a node generator describes (map pixels, already scaled).
struct SurfaceNodeInfo {
    int16_t x, y;
    uint16_t amountAndSize;  // high byte: mineral loads; low byte: size class 0..2
    uint16_t kind;           // element number, creature species or energy kind
};
