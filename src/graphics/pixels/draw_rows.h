// Row loops of the ten draw modes on 32-bit canvases: a fill of a row with one
// colour and a blit of a source row whose colour masks are the target's. The
// mode, the transparency rule and the factor rule are fixed once per call by
// picking the loop; the loop only walks the row.
#pragma once

#include <cstdint>

#include "graphics/pixels/draw_mode_ops.h"

// How a blit row reads its source pixels (32 bits, the target's colour masks).
struct BlitRowSource {
    uint32_t alphaMask;  // non-zero: pixels without alpha bits are skipped
    int alphaShift;
    bool keyed;  // without an alpha mask: pixels equal to the key are skipped
    uint32_t key;
    uint32_t rgbMask;  // the colour bits kept from a source pixel
    uint32_t targetAlphaMask;  // where the source alpha goes in the colour
    int targetAlphaShift;
    bool pixelAlpha;  // the factor is each pixel's own alpha
};

// Every pixel of row[0..n) := mode(colour, pixel, factor).
typedef void (*FillRowFn)(uint32_t* row, int n, uint32_t colour, int factor, const RowFormat& f);
// Every shown pixel of src[0..n) drawn onto dst[0..n) through the mode.
typedef void (*BlitRowFn)(uint32_t* dst, const uint32_t* src, int n, const BlitRowSource& source, int factor,
                          const RowFormat& f);

struct DrawRowLoops {
    const char* name;
    FillRowFn fill[10];  // in draw-mode kind order
    BlitRowFn blit[10];
};

// The channel bytes of a layout whose red, green and blue are three distinct
// whole bytes, the layouts the vector loops take; 0 for any other layout.
uint32_t RowChannelBytes(const RowFormat& f);

// Plain C++ loops: the reference every other set must agree with.
extern const DrawRowLoops PortableRowLoops;
#if defined(__SSE2__)
// SSE2 loops for replace, additive, alpha and multiply; the portable ones for
// the other kinds and for layouts whose channels are not whole bytes.
extern const DrawRowLoops Sse2RowLoops;
#endif

// The SSE2 set with AVX2 loops for the alpha fill and for the alpha and
// additive blits of sources with their own alpha; null where the processor
// has no AVX2.
const DrawRowLoops* Avx2RowLoops();

// The AVX2 set with AVX-512 loops for the additive blit of sources with their
// own alpha and for the replace fill; null where the processor has no
// AVX-512 (F and BW).
const DrawRowLoops* Avx512RowLoops();

// The fastest set this machine runs.
const DrawRowLoops& CurrentRowLoops();

// A picture with its own alpha drawn over a row exactly as SDL's blended blit
// between 32-bit surfaces of the same colour masks computes it (the renderer
// draws sprites so): per pixel with alpha a (the whole byte at alphaShift),
// a = 0 keeps the target pixel, a = 255 writes the source pixel, and any
// other a gives each byte (s * m >> 8) + (d * (255 - a) >> 8), where m is a
// for the colour bytes and 255 for the alpha byte.
typedef void (*OverRowFn)(uint32_t* dst, const uint32_t* src, int n, int alphaShift);
void OverRowPortable(uint32_t* dst, const uint32_t* src, int n, int alphaShift);
#if defined(__SSE2__)
void OverRowSse2(uint32_t* dst, const uint32_t* src, int n, int alphaShift);
#endif
// The AVX2 loop; null where the processor has no AVX2.
OverRowFn Avx2OverRow();
// The fastest of them on this machine.
OverRowFn CurrentOverRow();
