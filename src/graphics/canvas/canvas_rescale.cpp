/*
 * Scales a canvas into a target canvas with nearest, bilinear or trilinear sampling. A call works
 * out the scaled size and hotspot, reports them through its out parameters, stops if the size does
 * not fit, and then walks the target pixels while stepping through the source in 16.16 fixed
 * point. The filtering rescalers describe the source as a SampleSource and hand it to a row loop
 * picked by pixel kind and processor support; layouts without such a form go through SourceReader
 * and Neighbourhood, one pixel at a time. The scalar, four-pixel, eight-pixel and wide loops
 * follow the same integer formulas, so a change to rounding, threshold or alpha handling has to be
 * made in each of them. Scratch tables and the two loop switches are thread-local, and the tables
 * are refilled by each call before use.
 */
#include "graphics/canvas/canvas_rescale.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/runtime/log.h"
#include "graphics/canvas/canvas.h"
#include "graphics/canvas/canvas_filter.h"
#include "graphics/pixels/pixel_access.h"
#include "graphics/pixels/product_table.h"
#include "graphics/canvas/surface_helpers.h"
#include "graphics/canvas/bilinear_wide.h"
#include "graphics/canvas/nearest_wide.h"

namespace {
// Both switches belong to the calling thread, so setting one leaves rescales on other threads as
// they are. The portable switch outranks the wide one: with it on, the wide loops are not even
// looked up.
thread_local bool t_portableLoops = false;
thread_local bool t_wideVectors = true;
}  // namespace

// A scaled size must fit the target canvas; otherwise the rescaler warns,
// naming itself, and draws nothing.
static bool ScaledSizeFits(const char* rescaler, int w, int h, const KMX_Canvas* target)
{
    // A larger target is accepted; only its top left w by h pixels are then written.
    if (w <= target->w && h <= target->h)
        return true;
    LogMessage(log_Warning,
               "%s: Tried to scale image to size %d %d when dest_canvas has only dimensions of %d %d! Failing.",
               rescaler, w, h, target->w, target->h);
    return false;
}

// Computes the scaled size and hotspot in 1/256 pixels and divides by 256 only at the end, so the
// rounding steps can see the fractions. A scale of 256 means full size. The results are stored in
// 16 bits, so scaled sizes have to stay below 32768. mipHot is read only when a mipmap is given.
void GetRescaleExtent(KMX_Canvas* source, const Point* hot, KMX_Canvas* mipmap, const Point* mipHot, int scale, int type,
                      Extent* outSize, Point* outHot)
{
    int w, h, hx, hy;
    if (mipmap) {
        // Maps scale 128 to t = 0, the mipmap's own size, and scale 256 to t = 256, the source's
        // size, with a straight line between. With widths 100 and 50 and scale 192, t is 128 and w
        // is 50 * 256 + 50 * 128 = 19200, which is 75 pixels.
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
    // Type 1 truncates. The other types round outward, because a filtered picture can cover part
    // of a pixel at each edge.
    if (type != 1) {
        // Moves the hotspot up to a whole pixel and widens the picture by the same amount, so the
        // part right of the hotspot keeps its length. Hotspot 10 in a 33 wide source at scale 192
        // gives hx = 1920, or 7.5 pixels: 128 is added to both, hx becomes 8 pixels and w becomes
        // 6336 + 128 = 6464.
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
        // Rounds the size up to the next whole pixel: 6464 + 255 = 6719 divides to 26 columns. The
        // hotspot is already a multiple of 256 here, so it divides exactly, also when negative.
        w += 255;
        h += 255;
    }
    outSize->width = int16_t(w / 256);
    outSize->height = int16_t(h / 256);
    outHot->x = int16_t(hx / 256);
    outHot->y = int16_t(hy / 256);
    // A source with any extent keeps at least one pixel, however small the scale; an empty source
    // stays empty.
    if (outSize->width == 0 && source->w != 0)
        outSize->width = 1;
    if (outSize->height == 0 && source->h != 0)
        outSize->height = 1;
}

// A positive scale derives the size from the source and reports it; a scale of 0 or less stretches
// the source over the whole target and leaves outSize and outHot untouched. Only equal depths are
// handled, and one-byte pixels are copied as palette indices, so both canvases need palettes that
// agree.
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
        // Size and hotspot are stored before the fit test, so a caller receives them even when
        // nothing is drawn.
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
    // The steps spread the source's first to last pixel over the target's first to last pixel,
    // hence the minus ones. A single target column would divide by zero, so it gets step 0 and
    // reads column 0. The 32-bit shift holds for sources up to 32768 pixels wide.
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
    // A size of 0 or less leaves an empty table and no pixels to copy.
    const int n = sizeW > 0 ? sizeW : 0;
    columns.resize(size_t(n));
    // The bias 0x6000 is 0.375 of a pixel: it makes up for the truncated step and is too small to
    // carry the last column past the source's edge. For 4 source and 8 target columns the step is
    // 28086 and the columns read are 0, 0, 1, 1, 2, 2, 2, 3.
    for (int j = 0; j < n; ++j)
        columns[j] = (0x6000 + j * stepX) >> 16;
    // Stays null for one-byte pixels, when either switch rules it out, or when no wide routine is
    // offered; the plain column loop then does the copying.
    const WideNearestFn gathered = sbpp == 4 && !t_portableLoops && t_wideVectors ? PickWideNearest() : nullptr;
    // Both locks are taken before a pixels pointer is read, because an SDL surface that needs
    // locking has usable pixels only while locked. The source comes first, the order the drawing
    // layer keeps.
    SurfaceLock sl(source);
    SurfaceLock tl(target);
    // An enlarged row that repeats the source row of the one before is a
    // copy of that target row.
    const bool copyRepeats = !t_portableLoops && source != target;
    // No source row is -1, so the first target row is sampled and the copy never reaches above the
    // target.
    int lastRow = -1;
    for (int i = 0; i < sizeH; ++i) {
        const int sy = (0x6000 + i * stepY) >> 16;
        const uint8_t* srow = static_cast<const uint8_t*>(source->pixels) + size_t(sy) * source->pitch;
        uint8_t* trow = static_cast<uint8_t*>(target->pixels) + size_t(i) * target->pitch;
        const bool repeat = copyRepeats && sy == lastRow;
        lastRow = sy;
        if (repeat) {
            // Copies only the n columns drawn, not the whole pitch, so target pixels to the right
            // of the picture stay as they were.
            std::memcpy(trow, trow - target->pitch, size_t(n) * size_t(sbpp));
        } else if (sbpp == 1) {
            for (int j = 0; j < n; ++j)
                trow[j] = srow[columns[j]];
        } else if (gathered) {
            gathered(reinterpret_cast<const uint32_t*>(srow), source->w, columns.data(), n,
                     reinterpret_cast<uint32_t*>(trow));
        } else {
            const uint32_t* s32 = reinterpret_cast<const uint32_t*>(srow);
            uint32_t* t32 = reinterpret_cast<uint32_t*>(trow);
            for (int j = 0; j < n; ++j)
                t32[j] = s32[columns[j]];
        }
    }
}

namespace {

// One pixel as channel values from 0 to 255. All zeros stands for transparent, which lets the
// filters drop such a pixel by looking at its alpha alone.
struct Sample {
    int r, g, b, a;
};

// Reads source pixels for the filtering rescalers: outside and transparent
// pixels read as all 0, paletted ones through a palette with alpha 255.
struct SourceReader {
    // The canvas is borrowed and its pixels pointer is read at each access, so the reader must be
    // used while the canvas is locked. Masks, shifts and key are copied once for the whole call.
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
        // A colour key is looked up only for a canvas without an alpha mask: where there is alpha,
        // it alone decides what is transparent.
        if (!amask)
            hasKey = KMX_GetColorKey(canvas, &key) == 0;
        paletteCount = pal ? pal->ncolors : 0;
    }
    int paletteCount;

    Sample at(int x, int y) const
    {
        // Reading outside as transparent lets the filters fade the picture's border instead of
        // clamping to its edge pixels.
        if (x < 0 || y < 0 || x >= c->w || y >= c->h)
            return Sample{0, 0, 0, 0};
        return inside(static_cast<const uint8_t*>(c->pixels) + size_t(y) * c->pitch, x);
    }

    // A pixel known to lie inside the canvas, from its row.
    Sample inside(const uint8_t* row, int x) const
    {
        if (bpp == 1) {
            const uint32_t i = row[x];
            // The key is compared with the index, not the colour, so another index with the same
            // colour stays visible.
            if (hasKey && i == key)
                return Sample{0, 0, 0, 0};
            // An index beyond the palette, or a canvas with no palette at all, reads as opaque
            // black.
            if (!palette || int(i) >= paletteCount)
                return Sample{0, 0, 0, 255};
            return Sample{palette[i].r, palette[i].g, palette[i].b, 255};
        }
        uint32_t p;
        // Any depth other than one byte is taken as four bytes per pixel; the rescalers turn other
        // depths away before a pixel is read.
        std::memcpy(&p, row + size_t(x) * 4, 4);
        if (amask) {
            // A pixel of zero alpha may still hold colour bits. Returning plain zeros keeps them
            // out of the sums.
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
        // The + 1 tests are needed because the block also reads the column to the right and the
        // row below. A block straddling the border goes through at(), which checks its four pixels
        // separately.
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
    // Order in c and w: top left, top right, bottom left, bottom right. take() fills everything
    // that sums() and average() read, so it has to come first.
    Sample c[4];
    int w[4];
    int alpha;  // the 8-bit alpha sum

    void take(const SourceReader& src, int64_t x, int64_t y)
    {
        // The shift rounds down for negative positions too: -0.25 gives x0 = -1 and fx = 192, so
        // the first source column still gets the larger share.
        const int x0 = int(x >> 16), y0 = int(y >> 16);
        // Only the top 8 bits of the fraction are used. The two shares of an axis add up to 255,
        // not 256: position 1.5 gives fx = 128 and the shares 127 and 128.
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
            // Transparent neighbours count as black here, so a colour darkens towards the
            // picture's edge. The key-colour target accepts that because pixels of low alpha are
            // replaced by its key.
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
            // Dividing by the weight of the shown neighbours alone keeps edge colours at full
            // strength. One neighbour with red 200 and weight 64 beside three transparent ones
            // gives 200 * 64 / 64 = 200, where sums() would give about 50.
            total += w[k];
            r += c[k].r * w[k];
            g += c[k].g * w[k];
            b += c[k].b * w[k];
        }
        // Happens when the neighbours are transparent or the shown ones have weight 0; the
        // division must not be reached then.
        if (total == 0) {
            out[0] = out[1] = out[2] = 0;
            return;
        }
        out[0] = r / total;
        out[1] = g / total;
        out[2] = b / total;
    }
};

// Channels are cut to 8 bits before shifting so that none can spill into its neighbour. Without an
// alpha mask the alpha argument is ignored.
inline uint32_t ComposeTarget(const SDL_PixelFormat* f, int r, int g, int b, int a)
{
    uint32_t p = uint32_t(r & 0xFF) << f->Rshift | uint32_t(g & 0xFF) << f->Gshift | uint32_t(b & 0xFF) << f->Bshift;
    if (f->Amask)
        p |= uint32_t(a & 0xFF) << f->Ashift;
    return p;
}

// The pixel value written wherever the result counts as hidden. A target without a colour key gets
// 0, which is fully transparent in a format with alpha.
uint32_t TargetKey(KMX_Canvas* target)
{
    uint32_t key;
    return KMX_GetColorKey(target, &key) == 0 ? key : 0;
}

// A source read as filter samples: four byte lanes, 0 where transparent or
// outside. Sources whose channels are whole bytes keep them in place; a
// paletted source reads a table of samples; any other source has no fast
// form and takes the general reader.
struct SampleSource {
    // The kind decides how a pixel becomes a sample: Alpha32 tests its own alpha, Key32 compares
    // with the key, Opaque32 shows each pixel, Paletted uses the table, and Other has to ask the
    // reader.
    enum class Kind { Other, Alpha32, Key32, Opaque32, Paletted };
    const SourceReader* reader;
    Kind kind = Kind::Other;
    // Byte position of each channel inside a sample word. The samples keep the source's order, so
    // results must be picked out through these numbers and not by a fixed layout.
    int lane[4] = {0, 1, 2, 3};  // red, green, blue, alpha
    uint32_t amask = 0, key = 0, rgbMask = 0, spare = 0;
    const uint8_t* pixels = nullptr;
    int pitch = 0, w = 0, h = 0;
    uint32_t table[256] = {};

    // Packs a reader's sample into the same lanes the fast forms use, so blocks from either path
    // can go through one filter.
    uint32_t word(const Sample& s) const
    {
        return uint32_t(s.r) << (8 * lane[0]) | uint32_t(s.g) << (8 * lane[1]) | uint32_t(s.b) << (8 * lane[2]) |
               uint32_t(s.a) << (8 * lane[3]);
    }

    // The sample of a pixel value of a 32-bit source with a fast form.
    uint32_t fromPixel(uint32_t p) const
    {
        if (kind == Kind::Alpha32)
            return (p & amask) ? p : 0;
        // The whole pixel is compared, the free byte included, just as SourceReader does; masking
        // first would hide more pixels.
        if (kind == Kind::Key32 && p == key)
            return 0;
        // Replaces the free byte by 255, which then serves as the alpha of an opaque pixel.
        return (p & rgbMask) | spare;
    }

    // The four samples of the block at (x0, y0); inside: the block lies in
    // the source.
    void block(int x0, int y0, bool inside, uint32_t out[4]) const
    {
        // A block reaching over the border takes the reader whatever the kind, since only the
        // reader tests bounds for each pixel.
        if (!inside || kind == Kind::Other) {
            out[0] = word(reader->at(x0, y0));
            out[1] = word(reader->at(x0 + 1, y0));
            out[2] = word(reader->at(x0, y0 + 1));
            out[3] = word(reader->at(x0 + 1, y0 + 1));
            return;
        }
        const uint8_t* row0 = pixels + ptrdiff_t(y0) * pitch;
        const uint8_t* row1 = row0 + pitch;
        if (kind == Kind::Paletted) {
            out[0] = table[row0[x0]];
            out[1] = table[row0[x0 + 1]];
            out[2] = table[row1[x0]];
            out[3] = table[row1[x0 + 1]];
            return;
        }
        uint32_t p[4];
        // Eight bytes are two neighbouring pixels, so x0 + 1 must lie in the row; the inside flag
        // has promised that.
        std::memcpy(&p[0], row0 + ptrdiff_t(x0) * 4, 8);
        std::memcpy(&p[2], row1 + ptrdiff_t(x0) * 4, 8);
        for (int k = 0; k < 4; ++k)
            out[k] = fromPixel(p[k]);
    }

#if defined(__SSE2__)
    // fixed: the kind known when compiling; Other leaves it to each block.
    template <Kind fixed>
    __m128i block(int x0, int y0, bool inside) const
    {
        // Only the 32-bit kinds can be loaded straight into a register. Paletted and border blocks
        // are collected in four words first.
        if (fixed != Kind::Paletted && fixed != Kind::Other && inside)
            return inner<fixed>(pixels + ptrdiff_t(y0) * pitch + ptrdiff_t(x0) * 4);
        uint32_t s[4];
        block(x0, y0, inside, s);
        return _mm_setr_epi32(int(s[0]), int(s[1]), int(s[2]), int(s[3]));
    }

    // The block whose top left pixel is at row0, for the 32-bit kinds.
    template <Kind fixed>
    __m128i inner(const uint8_t* row0) const
    {
        {
            // Puts the top pair in the low half and the bottom pair in the high half, the same
            // order as the scalar block.
            const __m128i v = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row0)),
                                                 _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row0 + pitch)));
            if constexpr (fixed == Kind::Alpha32)
                return _mm_andnot_si128(_mm_cmpeq_epi32(_mm_and_si128(v, _mm_set1_epi32(int(amask))), _mm_setzero_si128()),
                                        v);
            const __m128i shown = _mm_or_si128(_mm_and_si128(v, _mm_set1_epi32(int(rgbMask))), _mm_set1_epi32(int(spare)));
            if constexpr (fixed == Kind::Key32)
                return _mm_andnot_si128(_mm_cmpeq_epi32(v, _mm_set1_epi32(int(key))), shown);
            return shown;
        }
    }
#endif
};

// The shift is bounded before it is used, because shifting a 32-bit value by 32 or more is
// undefined.
bool WholeByte(uint32_t mask, int shift) { return shift % 8 == 0 && shift <= 24 && mask == 0xFFu << shift; }

// Describes a locked canvas for the row loops. The result keeps both the reader's address and the
// pixel pointer, so it is valid only while the reader lives and the canvas stays locked. The
// fields are reset first because the callers reuse one thread-local object for canvases of
// different formats.
void MakeSampleSource(KMX_Canvas* c, const SourceReader* reader, SampleSource* out)
{
    out->reader = reader;
    out->kind = SampleSource::Kind::Other;
    for (int k = 0; k < 4; ++k)
        out->lane[k] = k;
    out->amask = out->key = out->rgbMask = out->spare = 0;
    out->pixels = static_cast<const uint8_t*>(c->pixels);
    out->pitch = c->pitch;
    out->w = c->w;
    out->h = c->h;
    const SDL_PixelFormat* f = c->format;
    if (f->BytesPerPixel == 1) {
        out->kind = SampleSource::Kind::Paletted;
        // Running each of the 256 index values through the reader once settles key, palette bounds
        // and colour, so later lookups need no tests.
        for (int i = 0; i < 256; ++i) {
            const uint8_t index[4] = {uint8_t(i), 0, 0, 0};
            out->table[i] = out->word(reader->inside(index, 0));
        }
        return;
    }
    const uint32_t rgb = f->Rmask | f->Gmask | f->Bmask;
    // The fast forms move whole bytes around, so a channel of another width, two channels sharing
    // a byte, or alpha overlapping a colour leaves the kind at Other.
    if (f->BytesPerPixel != 4 || !WholeByte(f->Rmask, f->Rshift) || !WholeByte(f->Gmask, f->Gshift) ||
        !WholeByte(f->Bmask, f->Bshift) || f->Rshift == f->Gshift || f->Rshift == f->Bshift || f->Gshift == f->Bshift ||
        (f->Amask && (!WholeByte(f->Amask, f->Ashift) || (f->Amask & rgb))))
        return;
    // With three distinct colour bytes, the complement of their masks is exactly the fourth byte.
    out->rgbMask = rgb;
    out->spare = ~rgb;
    out->amask = f->Amask;
    out->lane[0] = f->Rshift / 8;
    out->lane[1] = f->Gshift / 8;
    out->lane[2] = f->Bshift / 8;
    // Without alpha the free byte carries 255 for every shown pixel.
    out->lane[3] = f->Amask ? f->Ashift / 8 : 6 - out->lane[0] - out->lane[1] - out->lane[2];
    // The four lane numbers add up to 0 + 1 + 2 + 3 = 6, so colours in lanes 2, 1 and 0 leave 6 -
    // 3 = lane 3 for the alpha.
    out->key = reader->key;
    out->kind = f->Amask ? SampleSource::Kind::Alpha32
                         : (reader->hasKey ? SampleSource::Kind::Key32 : SampleSource::Kind::Opaque32);
}

// Target pixels from filtered channels, with the layout read once.
struct TargetLayout {
    int rs, gs, bs, as;
    bool alpha;
    explicit TargetLayout(const SDL_PixelFormat* f)
        : rs(f->Rshift), gs(f->Gshift), bs(f->Bshift), as(f->Ashift), alpha(f->Amask != 0)
    {
    }
    // The four channels are distinct whole bytes.
    bool wholeBytes() const
    {
        // Each shift sets the bit of its byte, and only four different bytes make 15: shifts 16,
        // 8, 0 and 24 give 4 + 2 + 1 + 8. The test does not ask whether the target has alpha, so
        // callers check that separately.
        return rs % 8 == 0 && gs % 8 == 0 && bs % 8 == 0 && as % 8 == 0 && rs <= 24 && gs <= 24 && bs <= 24 &&
               as <= 24 && ((1 << rs / 8) | (1 << gs / 8) | (1 << bs / 8) | (1 << as / 8)) == 15;
    }
    uint32_t compose(int r, int g, int b, int a) const
    {
        uint32_t p = uint32_t(r & 0xFF) << rs | uint32_t(g & 0xFF) << gs | uint32_t(b & 0xFF) << bs;
        if (alpha)
            p |= uint32_t(a & 0xFF) << as;
        return p;
    }
};

// Per-call column positions: source column and fraction of every target column.
struct Columns {
    std::vector<int> x0, fx;
    std::vector<uint8_t> inside;
    std::vector<uint32_t> weight;  // 16-bit halves 255 - fx and fx
    std::vector<int16_t> fx16;
    // Column j in the low 16 bits and column j + 4 in the high 16 bits (0
    // past the end): 255 - fx and fx, for the eight-pixel filter.
    std::vector<uint32_t> pairLeft, pairRight;
    // Works out the columns once per call, since they are the same for each row. The vectors only
    // grow or shrink and have each entry overwritten. With start and step both 0x8000, column 0
    // has x0 = 0 and fx = 128, and column 1 has x0 = 1 and fx = 0.
    void fill(int64_t start, int64_t step, int count, int sourceWidth)
    {
        fx16.resize(size_t(count));
        pairLeft.resize(size_t(count));
        pairRight.resize(size_t(count));
        x0.resize(size_t(count));
        fx.resize(size_t(count));
        inside.resize(size_t(count));
        weight.resize(size_t(count));
        int64_t x = start;
        for (int j = 0; j < count; ++j, x += step) {
            x0[size_t(j)] = int(x >> 16);
            fx[size_t(j)] = int((x >> 8) & 0xFF);
            // Stored as exactly 0 or 1, which AllEightInside relies on when it compares eight
            // flags at once.
            inside[size_t(j)] = x0[size_t(j)] >= 0 && x0[size_t(j)] + 1 < sourceWidth;
            // One 32-bit word holds both shares of the column, so a vector loop can spread it over
            // a register: fx = 128 packs as 127 in the low half and 128 in the high half.
            weight[size_t(j)] = uint32_t(255 - fx[size_t(j)]) | uint32_t(fx[size_t(j)]) << 16;
            fx16[size_t(j)] = int16_t(fx[size_t(j)]);
        }
        // Needs a second pass because each entry also looks four columns ahead. The interleaving
        // matches the lane order PairedPlanes produces.
        for (int j = 0; j < count; ++j) {
            const uint32_t f = uint32_t(fx[size_t(j)]), g = j + 4 < count ? uint32_t(fx[size_t(j + 4)]) : 0;
            pairRight[size_t(j)] = f | g << 16;
            pairLeft[size_t(j)] = (255 - f) | (j + 4 < count ? 255 - g : 0) << 16;
        }
    }
};

// One filtered block: the scalar or the SSE2 filter on the source's samples.
template <bool simd, SampleSource::Kind kind>
struct BlockFilter;

// Row holds what depends only on the vertical fraction, so it is built once per target row and
// shared by its pixels.
template <SampleSource::Kind kind>
struct BlockFilter<false, kind> {
    struct Row {
        int fy;
        explicit Row(int f) : fy(f) {}
    };
    static ScalarFilter at(const SampleSource& src, int x0, int y0, bool inside, int fx, const Row& row)
    {
        uint32_t s[4];
        src.block(x0, y0, inside, s);
        return ScalarFilter(s, fx, row.fy);
    }
};

#if defined(__SSE2__)
// Offers the same Row and at() as the scalar form, so a row loop can take either through its
// template argument.
template <SampleSource::Kind kind>
struct BlockFilter<true, kind> {
    struct Row {
        __m128i top, bot;
        explicit Row(int fy) : top(_mm_set1_epi16(short(255 - fy))), bot(_mm_set1_epi16(short(fy))) {}
    };
    static Sse2Filter at(const SampleSource& src, int x0, int y0, bool inside, int fx, const Row& row)
    {
        // The kind is fixed when compiling, which removes the branch on it from the inner loop
        // except for Other.
        return Sse2Filter(src.block<kind>(x0, y0, inside), FilterColumn(fx), row.top, row.bot);
    }
};
#endif

// The scalar row loop and the plainest statement of what the vector loops have to produce. A pixel
// is the key if its block is empty or its alpha sum does not exceed the threshold; otherwise an
// alpha target gets averaged colours and a key target gets the plain sums.
void BilinearRowsPortable(const SampleSource& src, KMX_Canvas* target, int sizeW, int sizeH, int64_t startX, int64_t stepX,
                  int64_t startY, int64_t stepY, uint32_t key, int threshold)
{
    using Filter = BlockFilter<false, SampleSource::Kind::Other>;
    thread_local Columns columns;
    columns.fill(startX, stepX, sizeW > 0 ? sizeW : 0, src.w);
    const TargetLayout out(target->format);
    const int lr = src.lane[0], lg = src.lane[1], lb = src.lane[2], la = src.lane[3];
    // A target that keeps the channels in the samples' lanes takes them as they are.
    const bool inPlace = out.rs == 8 * lr && out.gs == 8 * lg && out.bs == 8 * lb && (!out.alpha || out.as == 8 * la);
    // Strips the source's alpha byte, so that the target's alpha can be put in, or a target
    // without alpha keeps that byte zero.
    const uint32_t rgbMask = inPlace ? 0xFFu << out.rs | 0xFFu << out.gs | 0xFFu << out.bs : 0;
    for (int i = 0; i < sizeH; ++i) {
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) + size_t(i) * target->pitch);
        const int64_t y = startY + i * stepY;
        const int y0 = int(y >> 16);
        const typename Filter::Row filterRow(int((y >> 8) & 0xFF));
        // Both source rows of a block must exist; together with the column flag this picks the
        // fast block read.
        const bool rowInside = y0 >= 0 && y0 + 1 < src.h;
        for (int j = 0; j < sizeW; ++j) {
            const auto f = Filter::at(src, columns.x0[size_t(j)], y0, rowInside && columns.inside[size_t(j)],
                                      columns.fx[size_t(j)], filterRow);
            // Skips the summing for blocks without a visible sample, common around a picture with
            // transparent margins.
            if (f.empty()) {
                row[j] = key;
                continue;
            }
            const uint32_t sums = f.sums();
            // The alpha sum decides even for key targets: their threshold of 127 shows a pixel
            // only if it is at least about half covered.
            const int a = FilterLane(sums, la);
            if (a <= threshold) {
                row[j] = key;
                continue;
            }
            if (out.alpha) {
                // The averages need a division per channel, so they are computed only for pixels
                // that are shown in an alpha target.
                const uint32_t c = f.averages();
                const int shownAlpha = a > 248 ? 255 : a;
                row[j] = inPlace ? (c & rgbMask) | uint32_t(shownAlpha) << out.as
                                 : out.compose(FilterLane(c, lr), FilterLane(c, lg), FilterLane(c, lb), shownAlpha);
            } else {
                row[j] = inPlace ? sums & rgbMask
                                 : out.compose(FilterLane(sums, lr), FilterLane(sums, lg), FilterLane(sums, lb), 0);
            }
        }
    }
}


#if defined(__SSE2__)

// Turns four registers of one pixel each into four of one channel each. Applying it to the weights
// as well puts the four weights of a pixel in the same lane of four registers, so adding them
// gives its total.
inline void Transpose(__m128i& a, __m128i& b, __m128i& c, __m128i& d)
{
    const __m128i t0 = _mm_unpacklo_epi32(a, b), t1 = _mm_unpacklo_epi32(c, d);
    const __m128i t2 = _mm_unpackhi_epi32(a, b), t3 = _mm_unpackhi_epi32(c, d);
    a = _mm_unpacklo_epi64(t0, t1);
    b = _mm_unpackhi_epi64(t0, t1);
    c = _mm_unpacklo_epi64(t2, t3);
    d = _mm_unpackhi_epi64(t2, t3);
}

// Eight target pixels of an alpha target from blocks that all lie inside a
// source with an 8-bit alpha byte: the blocks are turned into one register
// per sample position and channel (16-bit lanes, one pixel each), so every
// step below works on eight pixels.
struct Eight {
    __m128i rowTop, rowBot;  // 255 - fy and fy
    // The available compare is greater-than, so alpha <= threshold is tested as threshold + 1 >
    // alpha.
    __m128i threshold1;      // threshold + 1
    __m128i keys;
    __m128i shiftR, shiftG, shiftB, shiftA;
    int lr, lg, lb, la;
    __m128i alphaMask;  // of the source
};

// Three rounds of byte interleaving act as a transpose: the first four lanes of each plane come
// from a, the last four from b, in pixel order. The final step with zero widens the bytes to 16
// bits for the multiplications.
inline void Planes(__m128i a, __m128i b, __m128i plane[4])
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i t0 = _mm_unpacklo_epi8(a, b), t1 = _mm_unpackhi_epi8(a, b);
    const __m128i u0 = _mm_unpacklo_epi8(t0, t1), u1 = _mm_unpackhi_epi8(t0, t1);
    const __m128i w0 = _mm_unpacklo_epi8(u0, u1), w1 = _mm_unpackhi_epi8(u0, u1);
    plane[0] = _mm_unpacklo_epi8(w0, zero);
    plane[1] = _mm_unpackhi_epi8(w0, zero);
    plane[2] = _mm_unpacklo_epi8(w1, zero);
    plane[3] = _mm_unpackhi_epi8(w1, zero);
}

// Two neighbouring pixels (a block's top or bottom pair) of columns q and q + 1.
inline __m128i Pairs(const uint8_t* row, const int* x, int q)
{
    // Each half reads 8 bytes, so for both columns the pixel to the right must exist as well.
    const __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + ptrdiff_t(x[q]) * 4));
    return _mm_castps_si128(
        _mm_loadh_pi(_mm_castsi128_ps(lo), reinterpret_cast<const __m64*>(row + ptrdiff_t(x[q + 1]) * 4)));
}

// The filter of eight blocks that lie inside a source with an 8-bit alpha
// byte: the alpha sums (16-bit lanes, cut to 8 bits) and the averages of the
// shown samples (red, green, blue; the first four and the last four pixels in
// 32-bit lanes). False, with nothing set, when all sixteen samples are
// transparent.
struct EightFiltered {
    __m128i alpha;
    __m128i colour[3][2];
};

// Expects x and fx to point at eight valid columns whose blocks lie inside the picture, and row0
// at the upper source row. Weights and alpha are computed in 16-bit lanes, the colour sums and
// divisions in 32-bit ones.
bool FilterEight(const uint8_t* row0, ptrdiff_t pitch, const int* x, const int16_t* fx, __m128i rowTop, __m128i rowBot,
                 const int lanes[4], __m128i alphaMask, EightFiltered* f)
{
    // Samples by position: 0 top left, 1 top right, 2 bottom left, 3 bottom right.
    __m128 pairs[2][4];
    for (int r = 0; r < 2; ++r)
        for (int q = 0; q < 4; ++q)
            pairs[r][q] = _mm_castsi128_ps(Pairs(row0 + r * pitch, x, 2 * q));
    __m128 any = _mm_setzero_ps();
    for (int r = 0; r < 2; ++r)
        for (int q = 0; q < 4; ++q)
            any = _mm_or_ps(any, pairs[r][q]);
    // Or-ing the 32 samples together and testing the alpha bits once is cheaper than filtering a
    // fully transparent stretch.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(_mm_castps_si128(any), alphaMask), _mm_setzero_si128())) ==
        0xFFFF)
        return false;
    __m128i plane[4][4];
    for (int r = 0; r < 2; ++r) {
        const __m128 p0 = pairs[r][0], p1 = pairs[r][1], p2 = pairs[r][2], p3 = pairs[r][3];
        // The first shuffle keeps the left pixel of each pair and the second the right one, which
        // fills positions 2r and 2r + 1.
        Planes(_mm_castps_si128(_mm_shuffle_ps(p0, p1, _MM_SHUFFLE(2, 0, 2, 0))),
               _mm_castps_si128(_mm_shuffle_ps(p2, p3, _MM_SHUFFLE(2, 0, 2, 0))), plane[2 * r]);
        Planes(_mm_castps_si128(_mm_shuffle_ps(p0, p1, _MM_SHUFFLE(3, 1, 3, 1))),
               _mm_castps_si128(_mm_shuffle_ps(p2, p3, _MM_SHUFFLE(3, 1, 3, 1))), plane[2 * r + 1]);
    }
    const __m128i half = _mm_set1_epi16(128), zero = _mm_setzero_si128();
    const __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fx));
    const __m128i left = _mm_sub_epi16(_mm_set1_epi16(255), right);
    // With both factors at most 255 the largest value is 255 * 255 + 128 = 65153, which still fits
    // an unsigned 16-bit lane.
    auto product = [&](__m128i a, __m128i b) { return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, b), half), 8); };
    const __m128i weight[4] = {product(left, rowTop), product(right, rowTop), product(left, rowBot),
                               product(right, rowBot)};
    __m128i alpha = zero, total = zero, shown[4];
    for (int k = 0; k < 4; ++k) {
        const __m128i a = plane[k][lanes[3]];
        alpha = _mm_add_epi16(alpha, product(a, weight[k]));
        // Drops the weight of transparent samples, so that total divides by the shown ones only.
        shown[k] = _mm_andnot_si128(_mm_cmpeq_epi16(a, zero), weight[k]);
        total = _mm_add_epi16(total, shown[k]);
    }
    f->alpha = _mm_and_si128(alpha, _mm_set1_epi16(0xFF));
    // Left and right weights are interleaved like the samples below, so one multiply-add yields
    // left * weight + right * weight as a 32-bit sum.
    const __m128i wTop[2] = {_mm_unpacklo_epi16(shown[0], shown[1]), _mm_unpackhi_epi16(shown[0], shown[1])};
    const __m128i wBot[2] = {_mm_unpacklo_epi16(shown[2], shown[3]), _mm_unpackhi_epi16(shown[2], shown[3])};
    const __m128 totals[2] = {_mm_cvtepi32_ps(_mm_unpacklo_epi16(total, zero)),
                              _mm_cvtepi32_ps(_mm_unpackhi_epi16(total, zero))};
    // Sums below 2^24 and totals below 1024: the correctly rounded quotient
    // truncates to the integer quotient.
    for (int c = 0; c < 3; ++c) {
        const int lane = lanes[c];
        const __m128i top[2] = {_mm_unpacklo_epi16(plane[0][lane], plane[1][lane]),
                                _mm_unpackhi_epi16(plane[0][lane], plane[1][lane])};
        const __m128i bot[2] = {_mm_unpacklo_epi16(plane[2][lane], plane[3][lane]),
                                _mm_unpackhi_epi16(plane[2][lane], plane[3][lane])};
        for (int h = 0; h < 2; ++h) {
            const __m128i sum = _mm_add_epi32(_mm_madd_epi16(top[h], wTop[h]), _mm_madd_epi16(bot[h], wBot[h]));
            // A total of 0 makes this 0 / 0 and the lane meaningless. The alpha sum of such a
            // pixel is 0 too, and TrilinearEightAlpha clears the colour wherever that is so.
            f->colour[c][h] = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(sum), totals[h]));
        }
    }
    return true;
}

// Four target pixels from alpha (32-bit lanes), colours and the hidden mask.
inline __m128i ComposeFour(__m128i alpha, const __m128i colour[3], __m128i hidden, const Eight& e)
{
    // The colours go in unmasked, so each lane must already be within 0 to 255; the callers'
    // division and masking ensure that for shown pixels.
    __m128i pixels = _mm_sll_epi32(alpha, e.shiftA);
    pixels = _mm_or_si128(pixels, _mm_sll_epi32(colour[0], e.shiftR));
    pixels = _mm_or_si128(pixels, _mm_sll_epi32(colour[1], e.shiftG));
    pixels = _mm_or_si128(pixels, _mm_sll_epi32(colour[2], e.shiftB));
    return _mm_or_si128(_mm_and_si128(hidden, e.keys), _mm_andnot_si128(hidden, pixels));
}

// Alpha above 248 shows as 255.
inline __m128i ShownAlpha(__m128i alpha16)
{
    // An opaque block at fx = fy = 0 has the weight (255 * 255 + 128) >> 8 = 254 and the alpha
    // (255 * 254 + 128) >> 8 = 253. Lifting the top values to 255 keeps a solid picture solid
    // despite that rounding loss.
    return _mm_or_si128(alpha16, _mm_and_si128(_mm_cmpgt_epi16(alpha16, _mm_set1_epi16(248)), _mm_set1_epi16(255)));
}

// The eight-pixel bilinear filter below keeps 16-bit lanes in pairs: lane
// 2i holds target pixel i and lane 2i + 1 target pixel i + 4, so that two
// registers of four 32-bit pixels turn into byte planes, and planes back
// into pixels, with masks and shifts alone.

// The left and right pixels of four blocks on one source row.
inline void SplitPairs(const uint8_t* row, const int* x, __m128i& left, __m128i& right)
{
    const __m128 p01 = _mm_castsi128_ps(Pairs(row, x, 0)), p23 = _mm_castsi128_ps(Pairs(row, x, 2));
    left = _mm_castps_si128(_mm_shuffle_ps(p01, p23, _MM_SHUFFLE(2, 0, 2, 0)));
    right = _mm_castps_si128(_mm_shuffle_ps(p01, p23, _MM_SHUFFLE(3, 1, 3, 1)));
}

// The four byte planes of pixels a (first four) and b (last four).
inline void PairedPlanes(__m128i a, __m128i b, __m128i plane[4])
{
    const __m128i low = _mm_set1_epi32(0xFFFF), byte = _mm_set1_epi16(0xFF);
    // The low halves of a stay in the even lanes while those of b move up into the odd lanes. The
    // high halves are paired the other way round on the next line, so each plane has the same lane
    // order.
    const __m128i lo = _mm_or_si128(_mm_and_si128(a, low), _mm_slli_epi32(b, 16));
    const __m128i hi = _mm_or_si128(_mm_srli_epi32(a, 16), _mm_andnot_si128(low, b));
    plane[0] = _mm_and_si128(lo, byte);
    plane[1] = _mm_srli_epi16(lo, 8);
    plane[2] = _mm_and_si128(hi, byte);
    plane[3] = _mm_srli_epi16(hi, 8);
}

// (a * b + 128) >> 8 per 16-bit lane, for a, b below 256.
inline __m128i Product16(__m128i a, __m128i b)
{
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(128)), 8);
}

// min(65535, 65536 / w) for w in 1..255 (anything for 0): with it the
// quotient n / w of n <= 255 * w is the high half of n times it, or one more.
inline __m128i Reciprocal16(__m128i w)
{
    // The even and odd 16-bit lanes are divided separately as 32-bit floats and then merged. A
    // lane of 0 ends up as 0, and Quotient16 then returns 1 for it; its pixel has zero alpha and
    // is replaced by the key.
    const __m128i low = _mm_set1_epi32(0xFFFF);
    const __m128 top = _mm_set1_ps(65535.5f);
    // 65535.5 / w lies within 1 below 65536 / w, and the quotient's rounding
    // cannot carry it past that integer.
    const __m128i even = _mm_cvttps_epi32(_mm_div_ps(top, _mm_cvtepi32_ps(_mm_and_si128(w, low))));
    const __m128i odd = _mm_cvttps_epi32(_mm_div_ps(top, _mm_cvtepi32_ps(_mm_srli_epi32(w, 16))));
    return _mm_or_si128(_mm_and_si128(even, low), _mm_slli_epi32(odd, 16));
}

// n / w (integer division) for n <= 255 * w, given r = Reciprocal16(w) and
// wLess = w - 1.
inline __m128i Quotient16(__m128i n, __m128i w, __m128i r, __m128i wLess)
{
    // For n = 50000 and w = 200 the reciprocal is 327 and the high half of the product 249. The
    // rest is 50000 - 249 * 200 = 200, which exceeds w - 1 = 199, so subtracting the compare's -1
    // gives 250.
    const __m128i q = _mm_mulhi_epu16(n, r);
    const __m128i rest = _mm_sub_epi16(n, _mm_mullo_epi16(q, w));
    return _mm_sub_epi16(q, _mm_cmpgt_epi16(rest, wLess));
}

// What the eight-pixel bilinear filter needs to know of a row and a target.
struct EightRow {
    // Constant for a whole call apart from the two row weights, which the row loop replaces before
    // each use.
    __m128i rowTop, rowBot;  // 16-bit lanes 255 - fy and fy
    __m128i threshold1;      // threshold + 1
    // Split because the pixels are still in two 16-bit halves when the hidden ones are swapped for
    // the key.
    __m128i keyLow, keyHigh; // the low and high 16 bits of the key
    __m128i keys;
    __m128i alphaMask;       // of the source
    int source[4];           // source byte lane of red, green, blue, alpha
    int target[4];           // target byte lane of red, green, blue, alpha
};

// Eight target pixels of an alpha target (whole-byte channels) from blocks
// that all lie inside a source with an 8-bit alpha byte in byte lane la.
// same: the target keeps every channel in the source's byte lane.
template <int la, bool same>
void BilinearEightAlpha(const uint8_t* row0, ptrdiff_t pitch, const int* x, const uint32_t* left,
                        const uint32_t* right, const EightRow& e, uint32_t* out)
{
    // Sample positions: 0 top left, 1 top right, 2 bottom left, 3 bottom right;
    // [k][0] the first four pixels, [k][1] the last four.
    __m128i s[4][2];
    // Index k is the sample position, and the two calls per source row cover columns 0 to 3 and 4
    // to 7.
    SplitPairs(row0, x, s[0][0], s[1][0]);
    SplitPairs(row0, x + 4, s[0][1], s[1][1]);
    SplitPairs(row0 + pitch, x, s[2][0], s[3][0]);
    SplitPairs(row0 + pitch, x + 4, s[2][1], s[3][1]);
    const __m128i zero = _mm_setzero_si128();
    {
        __m128i any = zero;
        for (int k = 0; k < 4; ++k)
            any = _mm_or_si128(any, _mm_or_si128(s[k][0], s[k][1]));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(any, e.alphaMask), zero)) == 0xFFFF) {
            // Sixteen transparent samples: eight key pixels.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), e.keys);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), e.keys);
            return;
        }
    }
    // These tables already hold columns j and j + 4 side by side, so the weights line up with the
    // paired planes without a shuffle.
    const __m128i colLeft = _mm_loadu_si128(reinterpret_cast<const __m128i*>(left));
    const __m128i colRight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(right));
    const __m128i weight[4] = {Product16(colLeft, e.rowTop), Product16(colRight, e.rowTop),
                               Product16(colLeft, e.rowBot), Product16(colRight, e.rowBot)};
    // Sums below 2^16: each weight sum is at most 255 and each channel 255.
    // Lane la of sum gathers the alpha products.
    __m128i total = zero, sum[4] = {zero, zero, zero, zero};
    for (int k = 0; k < 4; ++k) {
        __m128i plane[4];
        PairedPlanes(s[k][0], s[k][1], plane);
        // Weight of the shown samples only. It feeds both the numerators and the total, while the
        // alpha products below use the full weight.
        const __m128i shown = _mm_andnot_si128(_mm_cmpeq_epi16(plane[la], zero), weight[k]);
        total = _mm_add_epi16(total, shown);
        for (int c = 0; c < 4; ++c)
            sum[c] = _mm_add_epi16(sum[c], c == la ? Product16(plane[c], weight[k]) : _mm_mullo_epi16(plane[c], shown));
    }
    const __m128i alpha = _mm_and_si128(sum[la], _mm_set1_epi16(0xFF));
    const __m128i reciprocal = Reciprocal16(total);
    const __m128i totalLess = _mm_sub_epi16(total, _mm_set1_epi16(1));
    __m128i plane[4];
    // Lanes whose total is 0 hold no real quotient here, but their alpha is 0 and the hidden mask
    // covers them.
    for (int c = 0; c < 4; ++c)
        plane[c] = c == la ? ShownAlpha(alpha) : Quotient16(sum[c], total, reciprocal, totalLess);
    if constexpr (!same) {
        // Moves each channel from its source byte to its target byte. The copy is needed because
        // writing straight into plane could overwrite a channel not yet moved.
        alignas(16) __m128i moved[4];
        moved[e.target[0]] = plane[e.source[0]];
        moved[e.target[1]] = plane[e.source[1]];
        moved[e.target[2]] = plane[e.source[2]];
        moved[e.target[3]] = plane[la];
        for (int c = 0; c < 4; ++c)
            plane[c] = moved[c];
    }
    const __m128i hidden = _mm_cmpgt_epi16(e.threshold1, alpha);
    // Joins two byte planes into the 16-bit half of each pixel, still in the order i, i + 4.
    __m128i low = _mm_or_si128(plane[0], _mm_slli_epi16(plane[1], 8));
    __m128i high = _mm_or_si128(plane[2], _mm_slli_epi16(plane[3], 8));
    low = _mm_or_si128(_mm_and_si128(hidden, e.keyLow), _mm_andnot_si128(hidden, low));
    high = _mm_or_si128(_mm_and_si128(hidden, e.keyHigh), _mm_andnot_si128(hidden, high));
    const __m128i mask = _mm_set1_epi32(0xFFFF);
    // The even lanes of both halves make the first four pixels; the store after it takes the odd
    // lanes for the last four.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_or_si128(_mm_and_si128(low, mask), _mm_slli_epi32(high, 16)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4),
                     _mm_or_si128(_mm_srli_epi32(low, 16), _mm_andnot_si128(mask, high)));
}

using EightAlphaFn = void (*)(const uint8_t*, ptrdiff_t, const int*, const uint32_t*, const uint32_t*,
                              const EightRow&, uint32_t*);

// Turns the alpha lane into a template constant, so the channel loops need no test for it at run
// time. The lane has to be 0 to 3.
template <bool same>
EightAlphaFn PickEightAlpha(int la)
{
    return la == 0 ? BilinearEightAlpha<0, same>
           : la == 1 ? BilinearEightAlpha<1, same>
           : la == 2 ? BilinearEightAlpha<2, same>
                     : BilinearEightAlpha<3, same>;
}

// Eight target pixels of an alpha target mixing two alpha sources at t.
void TrilinearEightAlpha(const EightFiltered& fs, const EightFiltered& fm, __m128i t16, const Eight& e, uint32_t* out)
{
    // Mixes mipmap and source as m + (((s - m) * t) >> 8). With m = 255, s = 0 and t = 256 the low
    // 16 bits of the product are 0x0100, the shift gives 1, and 255 + 1 cut to a byte is 0, the
    // wanted value.
    const __m128i zero = _mm_setzero_si128(), byte = _mm_set1_epi32(0xFF);
    // (m + (((s - m) * t) >> 8)) & 0xFF needs only the low 16 bits of the product.
    const __m128i alpha = _mm_and_si128(
        _mm_add_epi16(fm.alpha, _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(fs.alpha, fm.alpha), t16), 8)),
        _mm_set1_epi16(0xFF));
    const __m128i hidden = _mm_cmpgt_epi16(e.threshold1, alpha);
    const __m128i full = ShownAlpha(alpha);
    // Where one picture is transparent at a pixel, the other's colour is used unmixed, so the
    // missing side does not darken it. The mixed alpha alone carries the fade.
    const __m128i noS = _mm_cmpeq_epi16(fs.alpha, zero), noM = _mm_cmpeq_epi16(fm.alpha, zero);
    const __m128i t32 = _mm_unpacklo_epi16(t16, zero);
    for (int h = 0; h < 2; ++h) {
        // Interleaving a mask with itself doubles each 16-bit lane into a full 32-bit mask.
        const __m128i noS32 = h ? _mm_unpackhi_epi16(noS, noS) : _mm_unpacklo_epi16(noS, noS);
        const __m128i noM32 = h ? _mm_unpackhi_epi16(noM, noM) : _mm_unpacklo_epi16(noM, noM);
        __m128i colour[3];
        for (int c = 0; c < 3; ++c) {
            // Also clears the meaningless quotients FilterEight leaves where no weight was shown.
            const __m128i cs = _mm_andnot_si128(noS32, fs.colour[c][h]);
            const __m128i cm = _mm_andnot_si128(noM32, fm.colour[c][h]);
            // The upper half of each t32 lane is 0, so the 16-bit multiply leaves just the low 16
            // bits of the product in the 32-bit lane, enough for a result cut to a byte.
            const __m128i mixed =
                _mm_and_si128(_mm_add_epi32(cm, _mm_srli_epi32(_mm_mullo_epi16(_mm_sub_epi32(cs, cm), t32), 8)), byte);
            const __m128i eitherOne = _mm_or_si128(_mm_and_si128(noS32, cm), _mm_andnot_si128(noS32, mixed));
            colour[c] = _mm_or_si128(_mm_and_si128(noM32, cs), _mm_andnot_si128(noM32, eitherOne));
        }
        const __m128i a32 = h ? _mm_unpackhi_epi16(full, zero) : _mm_unpacklo_epi16(full, zero);
        const __m128i hide32 = h ? _mm_unpackhi_epi16(hidden, hidden) : _mm_unpacklo_epi16(hidden, hidden);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * h), ComposeFour(a32, colour, hide32, e));
    }
}

// Reads eight flags from the given address, so callers first make sure that eight columns remain.
inline bool AllEightInside(const uint8_t* inside)
{
    uint64_t all;
    std::memcpy(&all, inside, 8);
    return all == 0x0101010101010101ull;
}

// Where the eight-pixel steps from column j of a row of count columns end:
// at the first column from j on whose block does not lie inside (or the
// row's end), when that leaves at least eight columns; j otherwise.
inline int WideRuns(const uint8_t* inside, int j, int count)
{
    // With 30 columns of which 0 to 20 lie inside, k steps from 0 to 16, the next eight fail, and
    // the single steps end at 21.
    int k = j;
    while (k + 8 <= count && AllEightInside(inside + k))
        k += 8;
    if (k == j)
        return j;
    while (k < count && inside[k])
        ++k;
    return k;
}

// The eight-pixel steps over the columns [from, to) that WideRuns found:
// step(at, runs) over the whole eights from `from` on, then, when the
// stretch is not a whole number of eights, one step over its last eight
// columns, going back over a few already done.
template <class Step>
inline void WideSteps(int from, int to, Step step)
{
    // For the stretch 0 to 21 this makes step(0, 2) and then step(13, 1). Columns 13 to 15 are
    // computed twice, which is harmless because a step depends only on the source. The stretch
    // must hold at least eight columns, or the last step would begin before it.
    const int whole = (to - from) / 8;
    step(from, whole);
    if (from + 8 * whole != to)
        step(to - 8, 1);
}

// The bilinear rows four target pixels at a time: each block is filtered in
// its own register, then the four results are turned into one register per
// channel, so the divisions, the threshold and the composing of the target
// pixels are done for four pixels at once.
template <SampleSource::Kind kind>
void BilinearRowsSse2(const SampleSource& src, KMX_Canvas* target, int sizeW, int sizeH, int64_t startX, int64_t stepX,
                      int64_t startY, int64_t stepY, uint32_t key, int threshold)
{
    thread_local Columns columns;
    columns.fill(startX, stepX, sizeW > 0 ? sizeW : 0, src.w);
    const TargetLayout out(target->format);
    const __m128i shiftR = _mm_cvtsi32_si128(out.rs), shiftG = _mm_cvtsi32_si128(out.gs),
                  shiftB = _mm_cvtsi32_si128(out.bs), shiftA = _mm_cvtsi32_si128(out.as);
    const __m128i byte = _mm_set1_epi32(0xFF), keys = _mm_set1_epi32(int(key)), limit = _mm_set1_epi32(threshold);
    const __m128i opaqueFrom = _mm_set1_epi32(248), opaque = _mm_set1_epi32(255);
    const int lr = src.lane[0], lg = src.lane[1], lb = src.lane[2], la = src.lane[3];
    // Sums registers carry the alpha lane's sum in place of its numerator.
    alignas(16) uint32_t pickSum[4] = {0, 0, 0, 0};
    // Selects the one lane that holds the source's alpha. That lane needs the rounded sum, while
    // the others carry numerators for the average.
    pickSum[la] = 0xFFFFFFFFu;
    const __m128i fromSums = _mm_load_si128(reinterpret_cast<const __m128i*>(pickSum));
    // The fast gather with the source's masks held in registers.
    const ptrdiff_t pitch = src.pitch;
    const __m128i alphaMask = _mm_set1_epi32(int(src.amask)), rgbMask = _mm_set1_epi32(int(src.rgbMask)),
                  spare = _mm_set1_epi32(int(src.spare)), sourceKey = _mm_set1_epi32(int(src.key));
    // Eight at once: an alpha source into an alpha target whose four
    // channels are distinct whole bytes.
    const bool eightAtOnce = kind == SampleSource::Kind::Alpha32 && out.alpha && out.wholeBytes();
    EightRow eight{_mm_setzero_si128(),
                   _mm_setzero_si128(),
                   _mm_set1_epi16(short(threshold + 1)),
                   _mm_set1_epi16(short(key & 0xFFFF)),
                   _mm_set1_epi16(short(key >> 16)),
                   keys,
                   alphaMask,
                   {lr, lg, lb, la},
                   {out.rs / 8, out.gs / 8, out.bs / 8, out.as / 8}};
    const bool sameLanes = out.rs == 8 * lr && out.gs == 8 * lg && out.bs == 8 * lb && out.as == 8 * la;
    const EightAlphaFn eightAlpha = sameLanes ? PickEightAlpha<true>(la) : PickEightAlpha<false>(la);
    // Null when no wide routine is available or the formats do not qualify; the eight-pixel and
    // four-pixel steps below then cover the whole row.
    const WideBilinearFn wide = eightAtOnce && t_wideVectors ? PickWideBilinear(la) : nullptr;
    const WideBilinearTwoFn wideTwo = wide ? PickWideBilinearTwoRows(la) : nullptr;
    WideBilinearRow wideRow{0, threshold, key, src.amask, {lr, lg, lb, la}, {out.rs / 8, out.gs / 8, out.bs / 8, out.as / 8}};
    WideBilinearRow wideNext = wideRow;
    // The stretches of columns the wide filter takes in every row inside the
    // source, found as the loop below walks the columns; the rows' other
    // columns go through the loop, these through a second pass.
    thread_local std::vector<std::pair<int, int>> stretches;
    // Emptied on each call, because the list is kept per thread and still holds the previous
    // picture's stretches.
    stretches.clear();
    if (wide)
        for (int j = 0; j < sizeW;) {
            const int from = WideRuns(columns.inside.data(), j, sizeW);
            if (from != j)
                stretches.emplace_back(j, from);
            // Advances by 4 like the row loop below, so each stretch starts at a column that loop
            // really stops at; otherwise its comparison with j would miss the stretch.
            j = from != j ? from : j + 4;
        }
    // Keeping the masks in registers spares reloading them from src for each block. It must stay
    // in step with SampleSource::inner.
    auto inner = [&](const uint8_t* at) {
        const __m128i v = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)),
                                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at + pitch)));
        if constexpr (kind == SampleSource::Kind::Alpha32)
            return _mm_andnot_si128(_mm_cmpeq_epi32(_mm_and_si128(v, alphaMask), _mm_setzero_si128()), v);
        const __m128i shown = _mm_or_si128(_mm_and_si128(v, rgbMask), spare);
        if constexpr (kind == SampleSource::Kind::Key32)
            return _mm_andnot_si128(_mm_cmpeq_epi32(v, sourceKey), shown);
        return shown;
    };
    for (int i = 0; i < sizeH; ++i) {
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) + size_t(i) * target->pitch);
        const int64_t y = startY + i * stepY;
        const int y0 = int(y >> 16);
        const typename BlockFilter<true, kind>::Row filterRow(int((y >> 8) & 0xFF));
        const bool rowInside = y0 >= 0 && y0 + 1 < src.h;
        // A row that is not inside gets a harmless address instead of one computed from an invalid
        // y0; its blocks go through the reader and do not use it.
        const uint8_t* row0 = src.pixels + (rowInside ? ptrdiff_t(y0) * src.pitch : 0);
        const int* const columnX = columns.x0.data();
        const uint8_t* const columnInside = columns.inside.data();
        const uint32_t* const columnWeight = columns.weight.data();
        size_t stretch = 0;
        for (int j = 0; j < sizeW; j += 4) {
            if (wide && rowInside && stretch < stretches.size() && stretches[stretch].first == j) {
                // The loop's own step adds the 4 back, so the walk resumes at the first column
                // after the stretch.
                j = stretches[stretch++].second - 4;
                continue;
            }
            if (eightAtOnce && rowInside && j + 8 <= sizeW) {
                uint64_t all;
                std::memcpy(&all, columnInside + j, 8);
                if (all == 0x0101010101010101ull) {
                    // The row weights are the only part of the shared constants that changes
                    // between rows.
                    eight.rowTop = filterRow.top;
                    eight.rowBot = filterRow.bot;
                    eightAlpha(row0, pitch, columnX + j, columns.pairLeft.data() + j, columns.pairRight.data() + j,
                               eight, row + j);
                    // Together with the loop's step this moves on by eight.
                    j += 4;
                    continue;
                }
            }
            const int count = sizeW - j < 4 ? sizeW - j : 4;
            __m128i lane[4], weight[4];
            for (int q = 0; q < 4; ++q) {
                // In a last group of fewer than four, the spare lanes repeat column j, so the
                // column tables are not read past their end. Their results are thrown away when
                // the row is stored.
                const size_t c = size_t(j + (q < count ? q : 0));
                const bool inside = rowInside && columnInside[c];
                __m128i v;
                if constexpr (kind == SampleSource::Kind::Paletted)
                    v = src.block<kind>(columnX[c], y0, inside);
                else
                    v = inside ? inner(row0 + ptrdiff_t(columnX[c]) * 4)
                               : src.block<SampleSource::Kind::Other>(columnX[c], y0, false);
                // The column's packed shares are spread over the register and combined with the
                // row weights, giving top and bottom samples with their weights.
                const Sse2Filter f(v, _mm_set1_epi32(int(columnWeight[c])), filterRow.top, filterRow.bot);
                const __m128i half = _mm_set1_epi16(128);
                const __m128i pt = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(f.top, f.wt), half), 8);
                const __m128i pb = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(f.bot, f.wb), half), 8);
                // Adding the top and bottom products and then joining neighbouring lanes leaves
                // one 32-bit sum per channel, in the source's lane order.
                const __m128i sums = _mm_madd_epi16(_mm_add_epi16(pt, pb), _mm_set1_epi16(1));
                if (out.alpha) {
                    // Transparent samples are all zero, so they add nothing to the numerators and
                    // need no mask here.
                    const __m128i numerators = _mm_add_epi32(_mm_madd_epi16(f.top, f.wt), _mm_madd_epi16(f.bot, f.wb));
                    lane[q] = _mm_or_si128(_mm_and_si128(fromSums, sums), _mm_andnot_si128(fromSums, numerators));
                    // A sample word is zero only when transparent, as a shown one has nonzero
                    // alpha. Its weight is therefore left out of the total.
                    weight[q] = _mm_andnot_si128(_mm_cmpeq_epi32(f.v, _mm_setzero_si128()),
                                                 _mm_unpacklo_epi16(_mm_unpacklo_epi32(f.wt, f.wb), _mm_setzero_si128()));
                } else {
                    lane[q] = sums;
                }
            }
            // After this the register index is the channel and the lane is the pixel.
            Transpose(lane[0], lane[1], lane[2], lane[3]);
            const __m128i a = _mm_and_si128(lane[la], byte);
            __m128i r, g, b, pixels;
            if (out.alpha) {
                Transpose(weight[0], weight[1], weight[2], weight[3]);
                // A total of 0 yields an invalid quotient, but the alpha of that pixel is 0 as
                // well and the key replaces it.
                const __m128 total = _mm_cvtepi32_ps(
                    _mm_add_epi32(_mm_add_epi32(weight[0], weight[1]), _mm_add_epi32(weight[2], weight[3])));
                // Sums below 2^24 and totals below 1024: the correctly rounded
                // quotient truncates to the integer quotient.
                r = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(lane[lr]), total));
                g = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(lane[lg]), total));
                b = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(lane[lb]), total));
                const __m128i shown = _mm_or_si128(a, _mm_and_si128(_mm_cmpgt_epi32(a, opaqueFrom), opaque));
                pixels = _mm_sll_epi32(shown, shiftA);
            } else {
                r = lane[lr];
                g = lane[lg];
                b = lane[lb];
                pixels = _mm_setzero_si128();
            }
            pixels = _mm_or_si128(pixels, _mm_sll_epi32(_mm_and_si128(r, byte), shiftR));
            pixels = _mm_or_si128(pixels, _mm_sll_epi32(_mm_and_si128(g, byte), shiftG));
            pixels = _mm_or_si128(pixels, _mm_sll_epi32(_mm_and_si128(b, byte), shiftB));
            const __m128i hidden = _mm_cmpgt_epi32(_mm_add_epi32(limit, _mm_set1_epi32(1)), a);
            pixels = _mm_or_si128(_mm_and_si128(hidden, keys), _mm_andnot_si128(hidden, pixels));
            if (count == 4) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(row + j), pixels);
            } else {
                // Stored aside first, since writing four pixels at the row's end would run over
                // the picture's right edge.
                alignas(16) uint32_t last[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(last), pixels);
                for (int q = 0; q < count; ++q)
                    row[j + q] = last[q];
            }
        }
    }
    // The wide stretches, two rows at once where the second's source rows
    // follow the first's.
    for (int i = 0; wide && i < sizeH; ++i) {
        const int64_t y = startY + i * stepY, next = y + stepY;
        const int y0 = int(y >> 16), y1 = int(next >> 16);
        // For these rows the first loop skipped nothing and has already drawn the full width.
        if (y0 < 0 || y0 + 1 >= src.h)
            continue;
        const uint8_t* row0 = src.pixels + ptrdiff_t(y0) * src.pitch;
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) + size_t(i) * target->pitch);
        wideRow.fy = int((y >> 8) & 0xFF);
        // Pairing needs the next target row to start exactly one source row lower. At scale 256
        // the step is 0x10000 and rows inside can pair up; at scale 128 it is 0x20000 and none do.
        const bool two = wideTwo && i + 1 < sizeH && y1 == y0 + 1 && y1 + 1 < src.h;
        uint32_t* rowNext = two ? reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(row) + target->pitch) : nullptr;
        wideNext.fy = int((next >> 8) & 0xFF);
        for (const auto& [from, to] : stretches)
            WideSteps(from, to, [&](int at, int runs) {
                if (two)
                    wideTwo(row0, pitch, columns.x0.data() + at, columns.weight.data() + at, runs, wideRow, wideNext,
                            row + at, rowNext + at);
                else
                    wide(row0, pitch, columns.x0.data() + at, columns.weight.data() + at, runs, wideRow, row + at);
            });
        // The pair's second row is finished, so it is skipped.
        if (two)
            ++i;
    }
}

// Lets the trilinear dispatch name its template argument on processors with or without SSE2.
constexpr bool kSimdFilter = true;
#else
constexpr bool kSimdFilter = false;
#endif

// Filters the same target pixel in both pictures, each with its own start and step, and then mixes
// the results by t: 0 gives the mipmap, 256 the source. With two Alpha32 kinds it tries the wide
// run first, then eight pixels, then one; other combinations go pixel by pixel.
template <bool simd, SampleSource::Kind sKind, SampleSource::Kind mKind>
void TrilinearRows(const SampleSource& src, const SampleSource& mip, KMX_Canvas* target, int sizeW, int sizeH, int t,
                   int64_t sStartX, int64_t sStepX, int64_t sStartY, int64_t sStepY, int64_t mStartX, int64_t mStepX,
                   int64_t mStartY, int64_t mStepY, uint32_t key, int threshold)
{
    using SFilter = BlockFilter<simd, sKind>;
    using MFilter = BlockFilter<simd, mKind>;
    thread_local Columns sColumns, mColumns;
    sColumns.fill(sStartX, sStepX, sizeW > 0 ? sizeW : 0, src.w);
    mColumns.fill(mStartX, mStepX, sizeW > 0 ? sizeW : 0, mip.w);
    const TargetLayout out(target->format);
#if defined(__SSE2__)
    const Eight eight{_mm_setzero_si128(),
                      _mm_setzero_si128(),
                      _mm_set1_epi16(short(threshold + 1)),
                      _mm_set1_epi32(int(key)),
                      _mm_cvtsi32_si128(out.rs),
                      _mm_cvtsi32_si128(out.gs),
                      _mm_cvtsi32_si128(out.bs),
                      _mm_cvtsi32_si128(out.as),
                      0,
                      0,
                      0,
                      0,
                      _mm_setzero_si128()};
    const __m128i sAlpha = _mm_set1_epi32(int(src.amask)), mAlpha = _mm_set1_epi32(int(mip.amask));
    const __m128i t16 = _mm_set1_epi16(short(t));
    // Eight at once in 256-bit registers: two alpha pictures of one layout
    // into an alpha target of whole bytes.
    WideTrilinearFn wide = nullptr;
    WideTrilinearRow wideRow{};
    thread_local std::vector<uint8_t> bothInside;
    if constexpr (simd && sKind == SampleSource::Kind::Alpha32 && mKind == SampleSource::Kind::Alpha32) {
        // The wide routine receives one set of lanes and one alpha mask for both pictures, so they
        // must agree.
        const bool sameLayout = src.amask == mip.amask && src.lane[0] == mip.lane[0] && src.lane[1] == mip.lane[1] &&
                                src.lane[2] == mip.lane[2] && src.lane[3] == mip.lane[3];
        if (t_wideVectors && out.alpha && out.wholeBytes() && sameLayout)
            wide = PickWideTrilinear(src.lane[3]);
        if (wide) {
            bothInside.resize(size_t(sizeW > 0 ? sizeW : 0));
            // A wide run needs the blocks inside in both pictures, so the column flags are
            // combined once per call.
            for (int j = 0; j < sizeW; ++j)
                bothInside[size_t(j)] = sColumns.inside[size_t(j)] & mColumns.inside[size_t(j)];
        }
        wideRow = WideTrilinearRow{{0,
                                    threshold,
                                    key,
                                    src.amask,
                                    {src.lane[0], src.lane[1], src.lane[2], src.lane[3]},
                                    {out.rs / 8, out.gs / 8, out.bs / 8, out.as / 8}},
                                   t};
    }
#endif
    for (int i = 0; i < sizeH; ++i) {
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) + size_t(i) * target->pitch);
        const int64_t sy = sStartY + i * sStepY, my = mStartY + i * mStepY;
        const int sy0 = int(sy >> 16), my0 = int(my >> 16);
        const typename SFilter::Row sRow(int((sy >> 8) & 0xFF));
        const typename MFilter::Row mRow(int((my >> 8) & 0xFF));
        const bool sInside = sy0 >= 0 && sy0 + 1 < src.h, mInside = my0 >= 0 && my0 + 1 < mip.h;
        for (int j = 0; j < sizeW; ++j) {
#if defined(__SSE2__)
            // Asked at each column still to be drawn, so runs can begin anywhere, also after a few
            // border pixels.
            if (wide && sInside && mInside) {
                const int from = WideRuns(bothInside.data(), j, sizeW);
                if (from != j) {
                    WideSteps(j, from, [&](int at, int runs) {
                        const WideSource ws{src.pixels + ptrdiff_t(sy0) * src.pitch, src.pitch, int((sy >> 8) & 0xFF),
                                            sColumns.x0.data() + at, sColumns.weight.data() + at};
                        const WideSource wm{mip.pixels + ptrdiff_t(my0) * mip.pitch, mip.pitch, int((my >> 8) & 0xFF),
                                            mColumns.x0.data() + at, mColumns.weight.data() + at};
                        wide(ws, wm, runs, wideRow, row + at);
                    });
                    // The loop's increment then lands on the first column after the run.
                    j = from - 1;
                    continue;
                }
            }
            if constexpr (simd && sKind == SampleSource::Kind::Alpha32 && mKind == SampleSource::Kind::Alpha32) {
                // Eight pixels whose blocks lie inside both pictures at once.
                if (out.alpha && sInside && mInside && j + 8 <= sizeW &&
                    AllEightInside(sColumns.inside.data() + j) && AllEightInside(mColumns.inside.data() + j)) {
                    EightFiltered es, em;
                    // Nothing is written on a false return, so the result is zeroed by hand; alpha
                    // 0 then marks this picture as transparent for the mixing.
                    if (!FilterEight(src.pixels + ptrdiff_t(sy0) * src.pitch, src.pitch, sColumns.x0.data() + j,
                                     sColumns.fx16.data() + j, sRow.top, sRow.bot, src.lane, sAlpha, &es))
                        es = EightFiltered{};
                    if (!FilterEight(mip.pixels + ptrdiff_t(my0) * mip.pitch, mip.pitch, mColumns.x0.data() + j,
                                     mColumns.fx16.data() + j, mRow.top, mRow.bot, mip.lane, mAlpha, &em))
                        em = EightFiltered{};
                    TrilinearEightAlpha(es, em, t16, eight, row + j);
                    j += 7;
                    continue;
                }
            }
#endif
            const size_t c = size_t(j);
            const auto fs = SFilter::at(src, sColumns.x0[c], sy0, sInside && sColumns.inside[c], sColumns.fx[c], sRow);
            const auto fm = MFilter::at(mip, mColumns.x0[c], my0, mInside && mColumns.inside[c], mColumns.fx[c], mRow);
            const uint32_t ss = fs.sums(), ms = fm.sums();
            const int as = FilterLane(ss, src.lane[3]), am = FilterLane(ms, mip.lane[3]);
            // The shift rounds down for negative differences: am = 255, as = 0 and t = 128 give
            // -32640 >> 8 = -128 and so a = 127, which a key target still hides.
            const int a = (am + (((as - am) * t) >> 8)) & 0xFF;
            if (a <= threshold) {
                row[j] = key;
                continue;
            }
            int cs[3] = {0, 0, 0}, cm[3] = {0, 0, 0}, mixed[3];
            // Without alpha the plain sums are mixed, transparent parts counting as black, since
            // the target cannot show partial cover.
            if (!out.alpha) {
                for (int k = 0; k < 3; ++k) {
                    cs[k] = FilterLane(ss, src.lane[k]);
                    cm[k] = FilterLane(ms, mip.lane[k]);
                    mixed[k] = (cm[k] + (((cs[k] - cm[k]) * t) >> 8)) & 0xFF;
                }
                row[j] = out.compose(mixed[0], mixed[1], mixed[2], 0);
                continue;
            }
            // Averages are taken only where the picture shows something; otherwise its colours
            // stay 0 and are not mixed in.
            if (as) {
                const uint32_t avg = fs.averages();
                for (int k = 0; k < 3; ++k)
                    cs[k] = FilterLane(avg, src.lane[k]);
            }
            if (am) {
                const uint32_t avg = fm.averages();
                for (int k = 0; k < 3; ++k)
                    cm[k] = FilterLane(avg, mip.lane[k]);
            }
            for (int k = 0; k < 3; ++k) {
                // Mixing with an absent picture would pull the colour towards black, so the
                // visible one is taken whole and only the alpha is blended.
                if (am == 0)
                    mixed[k] = cs[k];
                else if (as == 0)
                    mixed[k] = cm[k];
                else
                    mixed[k] = (cm[k] + (((cs[k] - cm[k]) * t) >> 8)) & 0xFF;
            }
            row[j] = out.compose(mixed[0], mixed[1], mixed[2], a > 248 ? 255 : a);
        }
    }
}

}  // namespace

// Turns off the vector loops, the wide lookups and the nearest rescaler's row copying for the
// calling thread.
void CanvasRescaleUsePortableLoops(bool on) { t_portableLoops = on; }

// Turning this off still leaves the SSE2 loops in use where they are compiled in.
void CanvasRescaleUseWideVectors(bool on) { t_wideVectors = on; }

// A positive scale sizes the picture around its hotspot and reports size and hotspot; otherwise
// the source is stretched over the whole target and the out parameters are not written. The
// stretch divides by the target's width and height, so neither may be 0.
void KMX_DrawCanvas_Rescale_Bilinear(KMX_Canvas* source, KMX_Canvas* target, int scale, const Point* hot, Extent* outSize,
                                     Point* outHot)
{
    const uint32_t key = TargetKey(target);
    const SDL_PixelFormat* tf = target->format;
    // An alpha target hides only what has no alpha left. A target without alpha can only show or
    // hide a pixel, so the cut is set at the middle.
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
        // Source pixels per target pixel in 16.16, the inverse of the 8-bit scale: scale 128 gives
        // 0x20000, two source pixels per step.
        stepX = stepY = 0x1000000 / scale;
        // Chosen so that target column h2.x samples exactly source column hot.x, which keeps the
        // hotspot still at different scales.
        startX = int64_t(hot->x) * 65536 - int64_t(h2.x) * stepX;
        startY = int64_t(hot->y) * 65536 - int64_t(h2.y) * stepY;
    } else {
        sizeW = target->w;
        sizeH = target->h;
        stepX = (int64_t(source->w) << 16) / sizeW;
        stepY = (int64_t(source->h) << 16) / sizeH;
        // Centres the samples so that both edges overhang equally. Stretching 4 columns to 8 gives
        // step 0x8000 and start -16384, so the samples run from -0.25 to 3.25.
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
    // Kept per thread to avoid setting up its 256-entry table on the stack for each call. It holds
    // the address of the local reader, so it must be rebuilt before each use.
    thread_local SampleSource samples;
    MakeSampleSource(source, &src, &samples);
    if (samples.kind != SampleSource::Kind::Other) {
        auto rows = BilinearRowsPortable;
#if defined(__SSE2__)
        using Kind = SampleSource::Kind;
        if (!t_portableLoops)
            rows = samples.kind == Kind::Alpha32   ? BilinearRowsSse2<Kind::Alpha32>
                   : samples.kind == Kind::Key32    ? BilinearRowsSse2<Kind::Key32>
                   : samples.kind == Kind::Opaque32 ? BilinearRowsSse2<Kind::Opaque32>
                                                    : BilinearRowsSse2<Kind::Paletted>;
#endif
        rows(samples, target, sizeW, sizeH, startX, stepX, startY, stepY, key, threshold);
        return;
    }
    // Reached only by 32-bit sources whose channels are not separate whole bytes. The steps match
    // the row loops, with the reader fetching each block.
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
                // Uses the same lift above 248 as the vector loops, so opaque areas come out
                // opaque on this path too.
                row[j] = ComposeTarget(tf, c[0], c[1], c[2], n.alpha > 248 ? 255 : n.alpha);
            } else {
                n.sums(c);
                row[j] = ComposeTarget(tf, c[0], c[1], c[2], 0);
            }
        }
    }
}

// Blends a picture with its smaller mipmap for scales between the two sizes. The extent, the steps
// and the mixing factor derive from the same t, so a change to one has to be carried to the
// others. Size and hotspot are reported only for a positive scale that passes the palette check.
void KMX_DrawCanvas_Rescale_Trilinear(KMX_Canvas* source, KMX_Canvas* mipmap, KMX_Canvas* target, int scale,
                                      const Point* hot, const Point* mipHot, Extent* outSize, Point* outHot)
{
    // A paletted mipmap is read through the source's palette further down, so a source without one
    // leaves its indices without colours.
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
        // Source and mipmap each get their own step and centring over the same target, so both
        // pictures cover it edge to edge.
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
        // The unrounded target size in 1/256 pixels, as in GetRescaleExtent before its rounding.
        // Using the rounded size would stretch the picture slightly.
        const int64_t wb = int64_t(source->w - mipmap->w) * t + int64_t(mipmap->w) * 256;
        const int64_t hb = int64_t(source->h - mipmap->h) * t + int64_t(mipmap->h) * 256;
        // A scale well below 128 can drive the extrapolated size to 0 or less, which must not
        // reach the divisions below.
        if (wb <= 0 || hb <= 0)
            return;
        // Equals width * 2^24 / wb with the low four bits cleared. For widths 100 and 50 at scale
        // 192, wb is 19200, the source step 5461 * 16 = 87376 (about 1.33 pixels) and the mipmap
        // step 2730 * 16 = 43680 (about 0.67).
        sStepX = ((int64_t(source->w) << 20) / wb) * 16;
        sStepY = ((int64_t(source->h) << 20) / hb) * 16;
        mStepX = ((int64_t(mipmap->w) << 20) / wb) * 16;
        mStepY = ((int64_t(mipmap->h) << 20) / hb) * 16;
        // Both starts are tied to the same target hotspot, so the two pictures lie on top of each
        // other there.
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
    // The three locks must be held before MakeSampleSource copies the pixel pointers.
    SurfaceLock sl(source);
    SurfaceLock tl(target);
    SurfaceLock ml(mipmap);
    const SourceReader src(source, source->format->palette);
    // Both pictures are coloured by the source's palette, so a palette change on the source shows
    // at each scale without touching the mipmap.
    const SourceReader mip(mipmap, mipmap->format->palette ? source->format->palette : nullptr);
    thread_local SampleSource sSamples, mSamples;
    MakeSampleSource(source, &src, &sSamples);
    MakeSampleSource(mipmap, &mip, &mSamples);
    // Both pictures need a fast form; if either lacks one, the whole picture takes the reader loop
    // below.
    if (sSamples.kind != SampleSource::Kind::Other && mSamples.kind != SampleSource::Kind::Other) {
        using Kind = SampleSource::Kind;
        // The sprite case has its own loop; the rest share the general gather.
        auto rows = t_portableLoops ? TrilinearRows<false, Kind::Other, Kind::Other>
                    : sSamples.kind == Kind::Alpha32 && mSamples.kind == Kind::Alpha32
                        ? TrilinearRows<kSimdFilter, Kind::Alpha32, Kind::Alpha32>
                        : TrilinearRows<kSimdFilter, Kind::Other, Kind::Other>;
        rows(sSamples, mSamples, target, sizeW, sizeH, t, sStartX, sStepX, sStartY, sStepY, mStartX, mStepX, mStartY,
             mStepY, key, threshold);
        return;
    }
    // The same mixing as TrilinearRows, written on the reader's samples; keep the two in step.
    Neighbourhood ns, nm;
    for (int i = 0; i < sizeH; ++i) {
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) + size_t(i) * target->pitch);
        const int64_t sy = sStartY + i * sStepY, my = mStartY + i * mStepY;
        for (int j = 0; j < sizeW; ++j) {
            ns.take(src, sStartX + j * sStepX, sy);
            nm.take(mip, mStartX + j * mStepX, my);
            // At t = 256 this reduces to the source's alpha and at t = 0 to the mipmap's.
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
            // average() is run only for a picture with visible alpha here; the zeros set above
            // stand in otherwise and are passed over by the selection below.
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
