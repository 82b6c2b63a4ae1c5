// The shared colour record: bytes red, green, blue, alpha in memory order.
#pragma once

#include <cstdint>

struct Color {
    uint8_t r, g, b, a;
};

constexpr bool operator==(Color x, Color y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }
