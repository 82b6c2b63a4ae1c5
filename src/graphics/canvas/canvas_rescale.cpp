#include "graphics/canvas/canvas_rescale.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/runtime/log.h"
#include "graphics/canvas/canvas.h"
#include "graphics/pixels/pixel_access.h"
#include "graphics/pixels/product_table.h"
#include "graphics/canvas/surface_helpers.h"

// A scaled size must fit the target canvas; otherwise the rescaler warns,
// naming itself, and draws nothing.
static bool ScaledSizeFits(const char* rescaler, int w, int h, const KMX_Canvas* target)
{
    if (w <= target->w && h <= target->h)
        return true;
    LogMessage(log_Warning,
               "%s: Tried to scale image to size %d %d when dest_canvas has only dimensions of %d %d! Failing.",
               rescaler, w, h, target->w, target->h);
    return false;
}

void GetRescaleExtent(KMX_Canvas* source, const Point* hot, KMX_Canvas* mipmap, const Point* mipHot, int scale, int type,
                      Extent* outSize, Point* outHot)
{
    int w, h, hx, hy;
    if (mipmap) {
        const int t = 2 * scale - 256;
        w = mipmap->w * 256 + (source->w - mipmap->w) * t;
        h = mipmap->h * 256 + (source->h - mipmap->h) * t;
        hx = mipHot->x * 256 + (hot->x - mipHot->x) * t;
        hy = mipHot->y * 256 + (hot->y - mipHot->y) * t;
    } else {
        w = source->w * scale;
        h = source->h * scale;
        hx = hot->x * scale;
        hy = hot->y * scale;
    }
    if (type != 1) {
        const int fx = hx & 0xFF;
        if (fx) {
            hx += 256 - fx;
            w += 256 - fx;
        }
        const int fy = hy & 0xFF;
        if (fy) {
            hy += 256 - fy;
            h += 256 - fy;
        }
        w += 255;
        h += 255;
    }
    outSize->width = int16_t(w / 256);
    outSize->height = int16_t(h / 256);
    outHot->x = int16_t(hx / 256);
    outHot->y = int16_t(hy / 256);
    if (outSize->width == 0 && source->w != 0)
        outSize->width = 1;
    if (outSize->height == 0 && source->h != 0)
        outSize->height = 1;
}

void KMX_DrawCanvas_Rescale_Nearest(KMX_Canvas* source, KMX_Canvas* target, int scale, const Point* hot, Extent* outSize,
                                    Point* outHot)
{
    int sizeW, sizeH;
    if (scale > 0) {
        sizeW = source->w * scale / 256;
        sizeH = source->h * scale / 256;
        if (sizeW == 0 && source->w != 0)
            sizeW = 1;
        if (sizeH == 0 && source->h != 0)
            sizeH = 1;
        outSize->width = int16_t(sizeW);
        outSize->height = int16_t(sizeH);
        outHot->x = int16_t(hot->x * scale / 256);
        outHot->y = int16_t(hot->y * scale / 256);
        if (!ScaledSizeFits("KMX_DrawCanvas_Rescale_Nearest", sizeW, sizeH, target))
            return;
    } else {
        sizeW = target->w;
        sizeH = target->h;
    }
    const int stepX = sizeW >= 2 ? ((source->w - 1) << 16) / (sizeW - 1) : 0;
    const int stepY = sizeH >= 2 ? ((source->h - 1) << 16) / (sizeH - 1) : 0;
    const int sbpp = source->format->BytesPerPixel, tbpp = target->format->BytesPerPixel;
    if (!((sbpp == 1 && tbpp == 1) || (sbpp == 4 && tbpp == 4))) {
        LogMessage(log_Warning, "Tried to deal with unknown BPP: %d -> %d", source->format->BitsPerPixel,
                   target->format->BitsPerPixel);
        return;
    }
    // Column offsets once per call; the rows then only copy.
    thread_local std::vector<int> columns;
    const int n = sizeW > 0 ? sizeW : 0;
    columns.resize(size_t(n));
    for (int j = 0; j < n; ++j)
        columns[j] = (0x6000 + j * stepX) >> 16;
    SurfaceLock sl(source);
    SurfaceLock tl(target);
    for (int i = 0; i < sizeH; ++i) {
        const int sy = (0x6000 + i * stepY) >> 16;
        const uint8_t* srow = static_cast<const uint8_t*>(source->pixels) + size_t(sy) * source->pitch;
        uint8_t* trow = static_cast<uint8_t*>(target->pixels) + size_t(i) * target->pitch;
        if (sbpp == 1) {
            for (int j = 0; j < n; ++j)
                trow[j] = srow[columns[j]];
        } else {
            const uint32_t* s32 = reinterpret_cast<const uint32_t*>(srow);
            uint32_t* t32 = reinterpret_cast<uint32_t*>(trow);
            for (int j = 0; j < n; ++j)
                t32[j] = s32[columns[j]];
        }
    }
}

namespace {

struct Sample {
    int r, g, b, a;
};

// Reads source pixels for the filtering rescalers: outside and transparent
// pixels read as all 0, paletted ones through a palette with alpha 255.
struct SourceReader {
    KMX_Canvas* c;
    const SDL_Color* palette;
    int bpp;
    uint32_t amask;
    bool hasKey;
    uint32_t key;
    int rs, gs, bs, as;

    SourceReader(KMX_Canvas* canvas, const SDL_Palette* pal)
        : c(canvas), palette(pal ? pal->colors : nullptr), bpp(canvas->format->BytesPerPixel),
          amask(canvas->format->Amask), hasKey(false), key(0), rs(canvas->format->Rshift), gs(canvas->format->Gshift),
          bs(canvas->format->Bshift), as(canvas->format->Ashift)
    {
        if (!amask)
            hasKey = KMX_GetColorKey(canvas, &key) == 0;
        paletteCount = pal ? pal->ncolors : 0;
    }
    int paletteCount;

    Sample at(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= c->w || y >= c->h)
            return Sample{0, 0, 0, 0};
        return inside(static_cast<const uint8_t*>(c->pixels) + size_t(y) * c->pitch, x);
    }

    // A pixel known to lie inside the canvas, from its row.
    Sample inside(const uint8_t* row, int x) const
    {
        if (bpp == 1) {
            const uint32_t i = row[x];
            if (hasKey && i == key)
                return Sample{0, 0, 0, 0};
            if (!palette || int(i) >= paletteCount)
                return Sample{0, 0, 0, 255};
            return Sample{palette[i].r, palette[i].g, palette[i].b, 255};
        }
        uint32_t p;
        std::memcpy(&p, row + size_t(x) * 4, 4);
        if (amask) {
            if ((p & amask) == 0)
                return Sample{0, 0, 0, 0};
        } else if (hasKey && p == key) {
            return Sample{0, 0, 0, 0};
        }
        return Sample{int((p >> rs) & 0xFF), int((p >> gs) & 0xFF), int((p >> bs) & 0xFF),
                      amask ? int((p >> as) & 0xFF) : 255};
    }

    // The 2x2 block at (x, y): one bounds test when it lies wholly inside.
    void block(int x, int y, Sample out[4]) const
    {
        if (x >= 0 && y >= 0 && x + 1 < c->w && y + 1 < c->h) {
            const uint8_t* row0 = static_cast<const uint8_t*>(c->pixels) + size_t(y) * c->pitch;
            const uint8_t* row1 = row0 + c->pitch;
            out[0] = inside(row0, x);
            out[1] = inside(row0, x + 1);
            out[2] = inside(row1, x);
            out[3] = inside(row1, x + 1);
            return;
        }
        out[0] = at(x, y);
        out[1] = at(x + 1, y);
        out[2] = at(x, y + 1);
        out[3] = at(x + 1, y + 1);
    }
};

// The four neighbours of a 16.16 position with their product weights.
struct Neighbourhood {
    Sample c[4];
    int w[4];
    int alpha;  // the 8-bit alpha sum

    void take(const SourceReader& src, int64_t x, int64_t y)
    {
        const int x0 = int(x >> 16), y0 = int(y >> 16);
        const int fx = int((x >> 8) & 0xFF), fy = int((y >> 8) & 0xFF);
        w[0] = Product(255 - fx, 255 - fy);
        w[1] = Product(fx, 255 - fy);
        w[2] = Product(255 - fx, fy);
        w[3] = Product(fx, fy);
        src.block(x0, y0, c);
        alpha = (Product(c[0].a, w[0]) + Product(c[1].a, w[1]) + Product(c[2].a, w[2]) + Product(c[3].a, w[3])) & 0xFF;
    }

    // Byte sums of the channels (target without alpha).
    void sums(int out[3]) const
    {
        out[0] = out[1] = out[2] = 0;
        for (int k = 0; k < 4; ++k) {
            out[0] += Product(c[k].r, w[k]);
            out[1] += Product(c[k].g, w[k]);
            out[2] += Product(c[k].b, w[k]);
        }
        out[0] &= 0xFF;
        out[1] &= 0xFF;
        out[2] &= 0xFF;
    }

    // Average of the opaque neighbours only (target with alpha).
    void average(int out[3]) const
    {
        int total = 0, r = 0, g = 0, b = 0;
        for (int k = 0; k < 4; ++k) {
            if (c[k].a == 0)
                continue;
            total += w[k];
            r += c[k].r * w[k];
            g += c[k].g * w[k];
            b += c[k].b * w[k];
        }
        if (total == 0) {
            out[0] = out[1] = out[2] = 0;
            return;
        }
        out[0] = r / total;
        out[1] = g / total;
        out[2] = b / total;
    }
};

inline uint32_t ComposeTarget(const SDL_PixelFormat* f, int r, int g, int b, int a)
{
    uint32_t p = uint32_t(r & 0xFF) << f->Rshift | uint32_t(g & 0xFF) << f->Gshift | uint32_t(b & 0xFF) << f->Bshift;
    if (f->Amask)
        p |= uint32_t(a & 0xFF) << f->Ashift;
    return p;
}

uint32_t TargetKey(KMX_Canvas* target)
{
    uint32_t key;
    return KMX_GetColorKey(target, &key) == 0 ? key : 0;
}

}  // namespace

void KMX_DrawCanvas_Rescale_Bilinear(KMX_Canvas* source, KMX_Canvas* target, int scale, const Point* hot, Extent* outSize,
                                     Point* outHot)
{
    const uint32_t key = TargetKey(target);
    const SDL_PixelFormat* tf = target->format;
    const int threshold = tf->Amask ? 0 : 127;
    int sizeW, sizeH;
    int64_t stepX, stepY, startX, startY;
    if (scale > 0) {
        Extent size;
        Point h2;
        GetRescaleExtent(source, hot, nullptr, nullptr, scale, 2, &size, &h2);
        *outSize = size;
        *outHot = h2;
        if (!ScaledSizeFits("KMX_DrawCanvas_Rescale_Bilinear", size.width, size.height, target))
            return;
        sizeW = size.width;
        sizeH = size.height;
        stepX = stepY = 0x1000000 / scale;
        startX = int64_t(hot->x) * 65536 - int64_t(h2.x) * stepX;
        startY = int64_t(hot->y) * 65536 - int64_t(h2.y) * stepY;
    } else {
        sizeW = target->w;
        sizeH = target->h;
        stepX = (int64_t(source->w) << 16) / sizeW;
        stepY = (int64_t(source->h) << 16) / sizeH;
        startX = (int64_t(source->w - 1) * 65536 - int64_t(sizeW - 1) * stepX) >> 1;
        startY = (int64_t(source->h - 1) * 65536 - int64_t(sizeH - 1) * stepY) >> 1;
    }
    const int sbpp = source->format->BytesPerPixel;
    if (!((sbpp == 1 || sbpp == 4) && tf->BytesPerPixel == 4)) {
        LogMessage(log_Warning, "KMX_DrawCanvas_Rescale_Bilinear: Tried to deal with unknown BPP: %d -> %d",
                   source->format->BitsPerPixel, tf->BitsPerPixel);
        return;
    }
    SurfaceLock sl(source);
    SurfaceLock tl(target);
    const SourceReader src(source, source->format->palette);
    Neighbourhood n;
    for (int i = 0; i < sizeH; ++i) {
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) + size_t(i) * target->pitch);
        const int64_t y = startY + i * stepY;
        for (int j = 0; j < sizeW; ++j) {
            n.take(src, startX + j * stepX, y);
            if (n.alpha <= threshold) {
                row[j] = key;
                continue;
            }
            int c[3];
            if (tf->Amask) {
                n.average(c);
                row[j] = ComposeTarget(tf, c[0], c[1], c[2], n.alpha > 248 ? 255 : n.alpha);
            } else {
                n.sums(c);
                row[j] = ComposeTarget(tf, c[0], c[1], c[2], 0);
            }
        }
    }
}

void KMX_DrawCanvas_Rescale_Trilinear(KMX_Canvas* source, KMX_Canvas* mipmap, KMX_Canvas* target, int scale,
                                      const Point* hot, const Point* mipHot, Extent* outSize, Point* outHot)
{
    if (mipmap->format->palette && !source->format->palette) {
        LogMessage(log_Warning, "KMX_DrawCanvas_Rescale_Trilinear: Mipmap is paletted, but source is not! Failing.");
        return;
    }
    const int t = 2 * scale - 256;
    const uint32_t key = TargetKey(target);
    const SDL_PixelFormat* tf = target->format;
    const int threshold = tf->Amask ? 0 : 127;
    int sizeW, sizeH;
    int64_t sStepX, sStepY, sStartX, sStartY, mStepX, mStepY, mStartX, mStartY;
    if (scale <= 0) {
        sizeW = target->w;
        sizeH = target->h;
        sStepX = (int64_t(source->w) << 16) / sizeW;
        sStepY = (int64_t(source->h) << 16) / sizeH;
        mStepX = (int64_t(mipmap->w) << 16) / sizeW;
        mStepY = (int64_t(mipmap->h) << 16) / sizeH;
        sStartX = (int64_t(source->w - 1) * 65536 - int64_t(sizeW - 1) * sStepX) >> 1;
        sStartY = (int64_t(source->h - 1) * 65536 - int64_t(sizeH - 1) * sStepY) >> 1;
        mStartX = (int64_t(mipmap->w - 1) * 65536 - int64_t(sizeW - 1) * mStepX) >> 1;
        mStartY = (int64_t(mipmap->h - 1) * 65536 - int64_t(sizeH - 1) * mStepY) >> 1;
    } else {
        Extent size;
        Point h2;
        GetRescaleExtent(source, hot, mipmap, mipHot, scale, 3, &size, &h2);
        *outSize = size;
        *outHot = h2;
        if (!ScaledSizeFits("KMX_DrawCanvas_Rescale_Trilinear", size.width, size.height, target))
            return;
        sizeW = size.width;
        sizeH = size.height;
        const int64_t wb = int64_t(source->w - mipmap->w) * t + int64_t(mipmap->w) * 256;
        const int64_t hb = int64_t(source->h - mipmap->h) * t + int64_t(mipmap->h) * 256;
        if (wb <= 0 || hb <= 0)
            return;
        sStepX = ((int64_t(source->w) << 20) / wb) * 16;
        sStepY = ((int64_t(source->h) << 20) / hb) * 16;
        mStepX = ((int64_t(mipmap->w) << 20) / wb) * 16;
        mStepY = ((int64_t(mipmap->h) << 20) / hb) * 16;
        sStartX = int64_t(hot->x) * 65536 - sStepX * h2.x;
        sStartY = int64_t(hot->y) * 65536 - sStepY * h2.y;
        mStartX = int64_t(mipHot->x) * 65536 - mStepX * h2.x;
        mStartY = int64_t(mipHot->y) * 65536 - mStepY * h2.y;
    }
    const int sbpp = source->format->BytesPerPixel, mbpp = mipmap->format->BytesPerPixel;
    if (!((sbpp == 1 || sbpp == 4) && (mbpp == 1 || mbpp == 4) && tf->BytesPerPixel == 4)) {
        LogMessage(log_Warning, "KMX_DrawCanvas_Rescale_Trilinear: Tried to deal with unknown BPP: %d -> %d, mipmap %d",
                   source->format->BitsPerPixel, tf->BitsPerPixel, mipmap->format->BitsPerPixel);
        return;
    }
    SurfaceLock sl(source);
    SurfaceLock tl(target);
    SurfaceLock ml(mipmap);
    const SourceReader src(source, source->format->palette);
    const SourceReader mip(mipmap, mipmap->format->palette ? source->format->palette : nullptr);
    Neighbourhood ns, nm;
    for (int i = 0; i < sizeH; ++i) {
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) + size_t(i) * target->pitch);
        const int64_t sy = sStartY + i * sStepY, my = mStartY + i * mStepY;
        for (int j = 0; j < sizeW; ++j) {
            ns.take(src, sStartX + j * sStepX, sy);
            nm.take(mip, mStartX + j * mStepX, my);
            const int a = (nm.alpha + (((ns.alpha - nm.alpha) * t) >> 8)) & 0xFF;
            if (a <= threshold) {
                row[j] = key;
                continue;
            }
            int cs[3] = {0, 0, 0}, cm[3] = {0, 0, 0}, c[3];
            if (!tf->Amask) {
                ns.sums(cs);
                nm.sums(cm);
                for (int k = 0; k < 3; ++k)
                    c[k] = (cm[k] + (((cs[k] - cm[k]) * t) >> 8)) & 0xFF;
                row[j] = ComposeTarget(tf, c[0], c[1], c[2], 0);
                continue;
            }
            if (ns.alpha)
                ns.average(cs);
            if (nm.alpha)
                nm.average(cm);
            for (int k = 0; k < 3; ++k) {
                if (nm.alpha == 0)
                    c[k] = cs[k];
                else if (ns.alpha == 0)
                    c[k] = cm[k];
                else
                    c[k] = (cm[k] + (((cs[k] - cm[k]) * t) >> 8)) & 0xFF;
            }
            row[j] = ComposeTarget(tf, c[0], c[1], c[2], a > 248 ? 255 : a);
        }
    }
}
