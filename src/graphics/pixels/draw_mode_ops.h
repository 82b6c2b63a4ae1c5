// The ten draw-mode formulas on pixel values: one struct per kind whose
// apply(colour, destination, factor, format) gives the pixel to write. The
// single-pixel renderers and the row loops both use these, so they cannot
// differ.
#pragma once

#include <cstdint>

// Where the 8-bit red, green and blue channels sit in a 32-bit pixel.
struct RowFormat {
    int rs, gs, bs;
};

namespace drawops {

inline int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }
inline int Channel(uint32_t p, int shift) { return int((p >> shift) & 0xFF); }

inline uint32_t Compose(const RowFormat& f, int r, int g, int b)
{
    // The masks keep a channel that is out of range from spilling into its neighbours. The byte
    // outside the three fields stays 0.
    return uint32_t(r & 0xFF) << f.rs | uint32_t(g & 0xFF) << f.gs | uint32_t(b & 0xFF) << f.bs;
}

// op(s, d) on each channel, composed (alpha field 0).
template <typename Op>
inline uint32_t PerChannel(uint32_t colour, uint32_t dest, const RowFormat& f, Op op)
{
    return Compose(f, op(Channel(colour, f.rs), Channel(dest, f.rs)), op(Channel(colour, f.gs), Channel(dest, f.gs)),
                   op(Channel(colour, f.bs), Channel(dest, f.bs)));
}

// Moves d toward target by factor / 256: from 0 toward 200 at 128 gives 100. At 255 it falls just
// short, 0 toward 255 giving 254, which is why several modes handle 255 separately.
inline int Blend(int d, int target, int factor) { return (d + (((target - d) * factor) >> 8)) & 0xFF; }

inline int OverlayChannel(int s, int d)
{
    // Dark destinations are multiplied, light ones screened: s 200 gives 100 on d 64 and 233 on d
    // 200. The first branch peaks at 253 and needs no clamp; the second can reach 257.
    return d < 128 ? (d * s) >> 7 : Clamp255(2 * (d + s) - 255 - ((d * s) >> 7));
}

// Sums below 255 become black: 200 and 100 give 45, 100 and 100 give 0.
inline int BurnChannel(int s, int d) { return s + d >= 255 ? s + d - 255 : 0; }

struct Replace {
    // Returns the colour with all 32 bits intact, whereas a composed result has a zero alpha
    // field.
    static uint32_t apply(uint32_t colour, uint32_t, int, const RowFormat&) { return colour; }
};

struct Additive {
    static uint32_t apply(uint32_t colour, uint32_t dest, int factor, const RowFormat& f)
    {
        if (factor == 255)
            return PerChannel(colour, dest, f, [](int s, int d) { return d + s > 255 ? 255 : d + s; });
        // A negative factor subtracts, so the clamp is needed at both ends: s 100, d 30 and factor
        // -128 give -20, stored as 0.
        return PerChannel(colour, dest, f, [factor](int s, int d) { return Clamp255(d + ((s * factor) >> 8)); });
    }
};

struct Alpha {
    static uint32_t apply(uint32_t colour, uint32_t dest, int factor, const RowFormat& f)
    {
        // Skips the blend because its division by 256 would miss the exact colour.
        if (factor == 255)
            return colour;
        return PerChannel(colour, dest, f, [factor](int s, int d) { return Blend(d, s, factor); });
    }
};

struct Multiply {
    static uint32_t apply(uint32_t colour, uint32_t dest, int, const RowFormat& f)
    {
        // The factor is ignored. Dividing by 256 means a source of 255 still darkens slightly: 200
        // becomes 199.
        return PerChannel(colour, dest, f, [](int s, int d) { return (s * d) >> 8; });
    }
};

struct Overlay {
    static uint32_t apply(uint32_t colour, uint32_t dest, int factor, const RowFormat& f)
    {
        if (factor == 255)
            return PerChannel(colour, dest, f, [](int s, int d) { return OverlayChannel(s, d); });
        return PerChannel(colour, dest, f, [factor](int s, int d) { return Blend(d, OverlayChannel(s, d), factor); });
    }
};

struct Screen {
    static uint32_t apply(uint32_t colour, uint32_t dest, int, const RowFormat& f)
    {
        // Multiplies the inverted values and inverts the result, ignoring the factor: 100 on 100
        // gives 255 - 93 = 162.
        return PerChannel(colour, dest, f, [](int s, int d) { return 255 - (((255 - s) * (255 - d)) >> 8); });
    }
};

struct GreyOverlay {
    static uint32_t apply(uint32_t, uint32_t dest, int factor, const RowFormat& f)
    {
        // Multiplying by 341 and shifting by 10 approximates a third, rounded down: a sum of 300
        // gives 99.
        const int a = ((Channel(dest, f.rs) + Channel(dest, f.gs) + Channel(dest, f.bs)) * 341) >> 10;
        // The factor's low byte serves here as the source level, not as a strength, and the colour
        // argument is unused.
        const int g = OverlayChannel(factor & 0xFF, a);
        return Compose(f, g, g, g);
    }
};

struct LinearBurn {
    static uint32_t apply(uint32_t colour, uint32_t dest, int factor, const RowFormat& f)
    {
        if (factor == 255)
            return PerChannel(colour, dest, f, [](int s, int d) { return BurnChannel(s, d); });
        return PerChannel(colour, dest, f, [factor](int s, int d) { return Blend(d, BurnChannel(s, d), factor); });
    }
};

struct GreenNegative {
    static uint32_t apply(uint32_t colour, uint32_t dest, int factor, const RowFormat& f)
    {
        const int a = ((Channel(colour, f.rs) + Channel(colour, f.gs) + Channel(colour, f.bs)) * 341) >> 10;
        // Brighter source colours give less green: e runs from 119 for black down to 0 for white.
        const int e = ((255 - a) * 120) >> 8;
        if (factor == 255)
            return Compose(f, 0, e, 0);
        const int r = Channel(dest, f.rs), g = Channel(dest, f.gs), b = Channel(dest, f.bs);
        // Red and blue fade toward 0 by the same formula Blend uses: 100 at factor 128 becomes 50.
        return Compose(f, (r + ((-r * factor) >> 8)) & 0xFF, Blend(g, e, factor), (b + ((-b * factor) >> 8)) & 0xFF);
    }
};

struct Desaturate {
    static uint32_t apply(uint32_t, uint32_t dest, int factor, const RowFormat& f)
    {
        const int r = Channel(dest, f.rs), g = Channel(dest, f.gs), b = Channel(dest, f.bs);
        // The weights 3, 6 and 1 add up to 10, and 205 / 2048 is close to a tenth, so greys keep
        // their value: 255 gives 522750 >> 11 = 255.
        const int l = ((3 * r + 6 * g + b) * 205) >> 11;
        // Factor 255 has no shortcut here, so a channel can stop just short of the grey: 0 toward
        // 100 gives 99.
        auto mix = [l, factor](int c) { return Clamp255(c + (((l - c) * factor) >> 8)); };
        return Compose(f, mix(r), mix(g), mix(b));
    }
};

}  // namespace drawops
