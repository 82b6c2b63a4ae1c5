// CanvasProductTable[a * 256 + b] = (a * b + 128) >> 8 for a, b in 0..255:
// the products the filtering rescalers use.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

constexpr std::array<uint8_t, 65536> MakeProductTable()
{
    std::array<uint8_t, 65536> t{};
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
            t[size_t(a * 256 + b)] = uint8_t((a * b + 128) >> 8);
    return t;
}

// Built at compile time; KMX_DrawCanvas_Initialize has nothing left to fill.
inline constexpr std::array<uint8_t, 65536> CanvasProductTable = MakeProductTable();

inline int Product(int a, int b) { return CanvasProductTable[size_t((a << 8) | b)]; }
