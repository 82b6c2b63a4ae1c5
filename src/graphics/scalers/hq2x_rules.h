// The hq2x rule table, derived at compile time from the rules for the
// top-left output and the mirror symmetries of the square.
//
// Neighbours are numbered in screen order, w5 the pixel itself:
//   w1 w2 w3
//   w4 w5 w6
//   w7 w8 w9
// A pattern has a bit for each neighbour that differs from w5: w1 0x01,
// w2 0x02, w3 0x04, w4 0x08, w6 0x10, w7 0x20, w8 0x40, w9 0x80.
#pragma once

#include <cstdint>
#include <initializer_list>

enum class HqBlend : uint8_t {
    Copy,     // w5
    Mix31,    // 3/4 w5, 1/4 a
    Mix211,   // 1/2 w5, 1/4 a, 1/4 b
    Mix521,   // 5/8 w5, 2/8 a, 1/8 b
    Mix611,   // 6/8 w5, 1/8 a, 1/8 b
    Mix233,   // 2/8 w5, 3/8 a, 3/8 b
    Mix1411,  // 14/16 w5, 1/16 a, 1/16 b
};

struct HqMix {
    HqBlend kind;
    uint8_t a, b;  // neighbour numbers (0: unused)
};

// One output: `alike` when neighbours ca and cb are alike (or when ca is 0,
// no condition), else `differ`.
struct HqRule {
    uint8_t ca, cb;
    HqMix alike, differ;
};

enum HqOutput { HQ_TOP_LEFT = 0, HQ_TOP_RIGHT = 1, HQ_BOTTOM_LEFT = 2, HQ_BOTTOM_RIGHT = 3 };

namespace hq2x_detail {

constexpr uint8_t Bit(int n) { return n < 5 ? static_cast<uint8_t>(1u << (n - 1)) : static_cast<uint8_t>(1u << (n - 2)); }

template <class... N>
constexpr uint8_t Set(N... n)
{
    return static_cast<uint8_t>((0 | ... | Bit(n)));
}

constexpr HqMix M(HqBlend k, int a = 0, int b = 0) { return HqMix{k, static_cast<uint8_t>(a), static_cast<uint8_t>(b)}; }
constexpr HqRule Always(HqMix m) { return HqRule{0, 0, m, m}; }
constexpr HqRule IfAlike(int a, int b, HqMix yes, HqMix no)
{
    return HqRule{static_cast<uint8_t>(a), static_cast<uint8_t>(b), yes, no};
}

constexpr bool OneOf(uint8_t s, std::initializer_list<uint8_t> sets)
{
    for (uint8_t t : sets)
        if (s == t)
            return true;
    return false;
}

// The top-left output for a pattern.
constexpr HqRule TopLeft(uint8_t p)
{
    using B = HqBlend;
    const bool d1 = p & Bit(1), d2 = p & Bit(2), d4 = p & Bit(4);
    const uint8_t s = p & Set(3, 6, 7, 8, 9);  // the other neighbours that differ
    if (!d2 && !d4)
        return Always(M(B::Mix211, 2, 4));  // w1 alone or nothing differs
    if (!d1 && !d2 && d4)
        return Always(M(B::Mix211, 1, 2));
    if (!d1 && d2 && !d4)
        return Always(M(B::Mix211, 1, 4));
    if (d1 && !d2 && d4) {  // rule A
        if (OneOf(s, {Set(8), Set(7, 8), Set(3, 8), Set(3, 7, 8), Set(3, 6, 7, 8)}))
            return IfAlike(4, 8, M(B::Mix521, 4, 2), M(B::Mix31, 2));
        return Always(M(B::Mix31, 2));
    }
    if (d1 && d2 && !d4) {  // rule B, the mirror of A across the diagonal
        if (OneOf(s, {Set(6), Set(6, 7), Set(3, 6), Set(3, 6, 7), Set(3, 6, 7, 8)}))
            return IfAlike(2, 6, M(B::Mix521, 2, 4), M(B::Mix31, 4));
        return Always(M(B::Mix31, 4));
    }
    if (!d1) {  // rule C: w2 and w4 differ
        if (OneOf(s, {0, Set(9)}))
            return IfAlike(2, 4, M(B::Mix211, 2, 4), M(B::Mix31, 1));
        if (OneOf(s, {Set(8), Set(6)}))
            return IfAlike(2, 4, M(B::Mix211, 2, 4), M(B::Copy));
        if (OneOf(s, {Set(7), Set(7, 9), Set(3), Set(3, 9)}))
            return IfAlike(2, 4, M(B::Mix233, 2, 4), M(B::Mix31, 1));
        if (OneOf(s, {Set(7, 8), Set(3, 6), Set(3, 7, 8), Set(3, 6, 7), Set(6, 7, 8, 9), Set(3, 6, 8, 9),
                      Set(3, 7, 8, 9), Set(3, 6, 7, 9), Set(3, 6, 7, 8), Set(3, 6, 7, 8, 9)}))
            return Always(M(B::Mix31, 1));
        return IfAlike(2, 4, M(B::Mix611, 2, 4), M(B::Mix31, 1));
    }
    // rule D: w1, w2 and w4 all differ
    if ((s & Set(3, 7)) == Set(3, 7))
        return IfAlike(2, 4, M(B::Mix1411, 2, 4), M(B::Copy));
    if (OneOf(s, {Set(7), Set(7, 9), Set(6, 7, 9), Set(3), Set(3, 9), Set(3, 8, 9)}))
        return IfAlike(2, 4, M(B::Mix233, 2, 4), M(B::Copy));
    return IfAlike(2, 4, M(B::Mix211, 2, 4), M(B::Copy));
}

// Neighbour maps of the outputs: the top-right output is the top-left one
// with left and right exchanged, the bottom-left with above and below, the
// bottom-right with both.
constexpr uint8_t kMaps[4][10] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
    {0, 3, 2, 1, 6, 5, 4, 9, 8, 7},
    {0, 7, 8, 9, 4, 5, 6, 1, 2, 3},
    {0, 9, 8, 7, 6, 5, 4, 3, 2, 1},
};

constexpr uint8_t MapPattern(uint8_t p, const uint8_t* map)
{
    uint8_t q = 0;
    for (int n = 1; n <= 9; ++n)
        if (n != 5 && (p & Bit(map[n])))
            q |= Bit(n);
    return q;
}

constexpr HqMix MapMix(HqMix m, const uint8_t* map)
{
    return HqMix{m.kind, map[m.a], map[m.b]};
}

}  // namespace hq2x_detail

// The rule of one output for a pattern, in real neighbour numbers.
constexpr HqRule Hq2x_Rule(uint8_t pattern, int output)
{
    using namespace hq2x_detail;
    const uint8_t* map = kMaps[output];
    HqRule r = TopLeft(MapPattern(pattern, map));
    return HqRule{map[r.ca], map[r.cb], MapMix(r.alike, map), MapMix(r.differ, map)};
}
