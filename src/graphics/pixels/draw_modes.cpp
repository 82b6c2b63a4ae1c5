/*
 * Draws single pixels onto 32-bit canvases, one function per draw mode, and picks the function for
 * a canvas. The renderers share one template that loads the target pixel, passes it to the mode's
 * formula with the canvas's channel shifts, and stores the result. Selection and reverse lookup
 * both go through one table, whose order defines the kinds.
 */
#include "graphics/pixels/draw_modes.h"

#include <cstring>
#include <type_traits>

#include "graphics/pixels/draw_mode_ops.h"
#include "graphics/pixels/pixel_access.h"

namespace {

// One pixel through a mode's formula, in the canvas's own layout.
template <typename Op>
inline void Render(KMX_Canvas* c, int x, int y, uint32_t colour, int factor)
{
    uint8_t* p = CanvasPixelAddress(c, x, y);
    uint32_t d = 0;
    // Replace is handed 0 for the target pixel and saves the read, so its formula must not depend
    // on that value.
    if constexpr (!std::is_same_v<Op, drawops::Replace>)
        std::memcpy(&d, p, 4);
    const RowFormat f{c->format->Rshift, c->format->Gshift, c->format->Bshift};
    const uint32_t v = Op::apply(colour, d, factor, f);
    std::memcpy(p, &v, 4);
}

}  // namespace

void RenderPixel_Replace(KMX_Canvas* canvas, int x, int y, uint32_t colour, int factor)
{
    Render<drawops::Replace>(canvas, x, y, colour, factor);
}

void RenderPixel_Additive(KMX_Canvas* canvas, int x, int y, uint32_t colour, int factor)
{
    Render<drawops::Additive>(canvas, x, y, colour, factor);
}

void RenderPixel_Alpha(KMX_Canvas* canvas, int x, int y, uint32_t colour, int factor)
{
    Render<drawops::Alpha>(canvas, x, y, colour, factor);
}

void RenderPixel_Multiply(KMX_Canvas* canvas, int x, int y, uint32_t colour, int factor)
{
    Render<drawops::Multiply>(canvas, x, y, colour, factor);
}

void RenderPixel_Overlay(KMX_Canvas* canvas, int x, int y, uint32_t colour, int factor)
{
    Render<drawops::Overlay>(canvas, x, y, colour, factor);
}

void RenderPixel_Screen(KMX_Canvas* canvas, int x, int y, uint32_t colour, int factor)
{
    Render<drawops::Screen>(canvas, x, y, colour, factor);
}

void RenderPixel_GreyOverlay(KMX_Canvas* canvas, int x, int y, uint32_t colour, int factor)
{
    Render<drawops::GreyOverlay>(canvas, x, y, colour, factor);
}

void RenderPixel_LinearBurn(KMX_Canvas* canvas, int x, int y, uint32_t colour, int factor)
{
    Render<drawops::LinearBurn>(canvas, x, y, colour, factor);
}

void RenderPixel_GreenNegative(KMX_Canvas* canvas, int x, int y, uint32_t colour, int factor)
{
    Render<drawops::GreenNegative>(canvas, x, y, colour, factor);
}

void RenderPixel_Desaturate(KMX_Canvas* canvas, int x, int y, uint32_t colour, int factor)
{
    Render<drawops::Desaturate>(canvas, x, y, colour, factor);
}

// The row loop tables use the same order, with alpha at 2 in both, so reordering one means
// reordering the other.
const RenderPixelFn RenderPixelTable[10] = {
    RenderPixel_Replace, RenderPixel_Additive, RenderPixel_Alpha, RenderPixel_Multiply,
    RenderPixel_Overlay, RenderPixel_Screen, RenderPixel_GreyOverlay, RenderPixel_LinearBurn,
    RenderPixel_GreenNegative, RenderPixel_Desaturate,
};

RenderPixelFn CanvasRenderPixelFunc(KMX_Canvas* canvas, int kind, int force)
{
    // Tested before force, so kind 10 gives null even when forced and the table is not indexed out
    // of range.
    if (kind < 0 || kind > 9)
        return nullptr;
    if (canvas->format->BytesPerPixel == 4) {
        // On a format with alpha bits, kind 2 gives null unless forced, while kind 0 still gets
        // its renderer.
        if (canvas->format->Amask == 0 || kind == 0 || force)
            return RenderPixelTable[kind];
        return nullptr;
    }
    return force ? RenderPixelTable[kind] : nullptr;
}

// A null renderer also gives -1, since no table entry is null.
int RenderPixelKind(RenderPixelFn renderer)
{
    for (int kind = 0; kind < 10; ++kind)
        if (RenderPixelTable[kind] == renderer)
            return kind;
    return -1;
}
