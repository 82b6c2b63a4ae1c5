// Graphics content: the fonts as glyph directories ("<hex code>.png" with a
// "kerndat.fnt" each) rendered from the X bitmap faces and the DejaVu fonts
// of the system, one of them stored as a zip archive; the main colour table; and the kernel's
// pictures as animation descriptions with paletted and RGBA images and hot
// spots, one of them zipped. Without the fonts the glyphs are drawn as
// boxes.
#include <SDL.h>
#include <SDL_ttf.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "binary_table.h"
#include "content_tree.h"
#include "zip_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Rgba {
    uint8_t r, g, b, a;
};

void AppendPng(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Encodes rows of RGBA pixels, or of palette indexes with a palette (and
// a transparent index, or -1), as a PNG file.
Bytes EncodePng(int w, int h, const Bytes& pixels, const std::vector<Rgba>* palette = nullptr, int clear = -1)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fprintf(stderr, "contentgen: cannot encode a picture\n");
        return {};
    }
    png_set_write_fn(png, &out, AppendPng, nullptr);
    const int type = palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB_ALPHA;
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color entries[256];
    png_byte trans[256];
    if (palette) {
        for (size_t i = 0; i < palette->size(); ++i) {
            entries[i] = png_color{(*palette)[i].r, (*palette)[i].g, (*palette)[i].b};
            trans[i] = 255;
        }
        png_set_PLTE(png, info, entries, int(palette->size()));
        if (clear >= 0) {
            trans[clear] = 0;
            png_set_tRNS(png, info, trans, clear + 1, nullptr);
        }
    }
    png_write_info(png, info);
    const size_t rowBytes = size_t(w) * (palette ? 1 : 4);
    for (int y = 0; y < h; ++y)
        png_write_row(png, const_cast<png_bytep>(pixels.data() + size_t(y) * rowBytes));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// --- fonts ---

constexpr const char* kDejaVuDir = "/usr/share/fonts/truetype/dejavu/";
// The fixed bitmap faces of the X fonts (Debian package xfonts-base): crisp
// pixel glyphs for the small sizes, where an outline font blurs.
constexpr const char* kBitmapDir = "/usr/share/fonts/X11/misc/";

struct FontSpec {
    const char* dir;   // under "fonts/"
    const char* file;  // DejaVu font file, or a bitmap face ("*.pcf.gz")
    int points;        // the size; a bitmap face's pixel height
    bool zipped;       // stored as "fonts/<dir>.zip"
    std::vector<const char*> keys;
    bool bold = false;  // a bitmap face drawn twice, one pixel apart
    // The face's full stop is a small cross, which reads as a plus at this
    // size: it becomes a square dot on the baseline, like the colon's.
    bool squareFullStop = false;
    // The figures of the small panel face (5 pixels tall) in place of the
    // face's own, which stand 6 high: the numbers the panels write in this
    // font are cleared and redrawn on strips 5 pixels high.
    bool shortFigures = false;
    // A bitmap face of the same cell (height and ascent) that draws, bold,
    // the letters this face lacks.
    const char* fallback = nullptr;
};

bool IsBitmapFace(const FontSpec& spec) { return std::string(spec.file).find(".pcf") != std::string::npos; }

// Every font key the game loads, by the look it wants: titles, the tiny
// panel fonts, menus and buttons, slab and square lettering, the dialogue
// subtitles and the credits. Everything up to the dialogue's size is a
// bitmap face, so that it reads at its own size without a scaler; the
// credits' large sizes are outline fonts.
const std::vector<FontSpec> kFonts = {
    // The panel's names and menu lines: 8 pixels a line, at most 7 high.
    {"kelvast", "5x8.pcf.gz", 8, false, {"font.kelvast"}, false, true, true},
    // The panel's labels sit on strips 5 units high: capitals 5 pixels tall.
    {"tiny", "4x6.pcf.gz", 6, false, {"font.tiny", "font.micro", "font.micro.thin"}},
    {"tinybold", "4x6.pcf.gz", 6, false, {"font.tiny.bold"}, true},
    {"tinycond", "4x6.pcf.gz", 6, false, {"font.tiny.condensed", "font.label"}},
    // The clean bold face has ASCII only: the other letters are the fixed
    // face of its cell, drawn bold.
    {"player", "clB6x10.pcf.gz", 10, false, {"font.player", "font.playmenu", "font.button"}, false, false, false,
     "6x10.pcf.gz"},
    {"title", "8x13B.pcf.gz", 13, false, {"font.melee.title"}},
    {"slab", "9x15B.pcf.gz", 15, true, {"font.slab", "font.square"}},
    {"mono", "5x8.pcf.gz", 8, false, {"font.lander", "font.module"}, false, true},
    {"comm", "6x10.pcf.gz", 10, false,
     {"comm.brogmash.font", "comm.commander.font", "comm.corvath.font", "comm.dravvi.font", "comm.fenlimbop.font",
      "comm.ganz.font", "comm.gostrane.font", "comm.harnask.font", "comm.hollek.font", "comm.kessik.font",
      "comm.lyssane.font", "comm.nuvari.font", "comm.omberlux.font", "comm.plim.font", "comm.probe.font",
      "comm.quendel.font", "comm.rindak.font", "comm.sorvane.font", "comm.talkingpet.font", "comm.temurak.font",
      "comm.vyllix.font", "comm.wezzet.font", "comm.xandrel.font", "comm.zibbit.font"}},
    {"computer", "7x13B.pcf.gz", 13, false, {"comm.computer.font"}},
    {"pt13", "DejaVuSerif.ttf", 13, false, {"credits.font.pt13"}},
    {"pt17", "DejaVuSerif.ttf", 17, false, {"credits.font.pt17"}},
    {"pt45", "DejaVuSerif-Bold.ttf", 45, false, {"credits.font.pt45"}},
};

// The ranges of codes every font holds: ASCII, then the letters and signs
// of Latin-1 and Latin Extended-A (names of stars and of what the player
// names are written in them: "Ångbrå", "Østvang", "Çelik").
struct CodeRange {
    uint32_t first, last;
};
constexpr CodeRange kCodeRanges[] = {{0x20, 0x7E}, {0xA0, 0x17F}};
// Beyond them: the bullet before each response of a conversation.
constexpr uint32_t kExtraCodes[] = {0x2022};
constexpr int kSpacing = 1;

struct GlyphImage {
    int w, h;
    Bytes rgba;
};

// The glyph at the font's full height (the baseline at the ascent), cut to
// its inked columns; a space keeps its advance as clear pixels. A crisp
// glyph has only clear and solid pixels; a bold one is inked once more one
// pixel to the right.
GlyphImage RenderGlyph(TTF_Font* font, uint32_t code, bool crisp, bool bold)
{
    const int height = TTF_FontHeight(font);
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    TTF_GlyphMetrics32(font, code, &minx, &maxx, &miny, &maxy, &advance);
    SDL_Surface* s = TTF_RenderGlyph32_Blended(font, code, SDL_Color{255, 255, 255, 255});
    SDL_Surface* argb = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0) : nullptr;
    SDL_FreeSurface(s);
    int first = -1, last = -1;
    if (argb) {
        SDL_LockSurface(argb);
        for (int x = 0; x < argb->w; ++x)
            for (int y = 0; y < argb->h; ++y)
                if (static_cast<const uint8_t*>(argb->pixels)[y * argb->pitch + x * 4 + 3]) {
                    first = first < 0 ? x : first;
                    last = x;
                }
    }
    GlyphImage g;
    g.h = height;
    if (first < 0) {
        g.w = std::max(1, advance - kSpacing);
        g.rgba.assign(size_t(g.w) * size_t(g.h) * 4, 0);
    } else {
        const int inked = last - first + 1;
        g.w = inked + (bold ? 1 : 0);
        g.rgba.assign(size_t(g.w) * size_t(g.h) * 4, 0);
        for (int y = 0; y < std::min(height, argb->h); ++y)
            for (int x = 0; x < inked; ++x) {
                const uint8_t* p = static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch + (first + x) * 4;
                const uint8_t alpha = crisp ? (p[3] >= 128 ? 255 : 0) : p[3];
                for (int dx = 0; dx <= (bold ? 1 : 0); ++dx) {
                    uint8_t* q = &g.rgba[(size_t(y) * size_t(g.w) + size_t(x + dx)) * 4];
                    q[0] = q[1] = q[2] = 255;
                    q[3] = std::max(q[3], alpha);
                }
            }
    }
    if (argb) {
        SDL_UnlockSurface(argb);
        SDL_FreeSurface(argb);
    }
    return g;
}

// A full stop two pixels square resting on the baseline (its lowest row
// is the ascent's last), as high as the face's other glyphs.
GlyphImage SquareFullStop(int height, int ascent)
{
    GlyphImage g;
    g.w = 2;
    g.h = height;
    g.rgba.assign(size_t(g.w) * size_t(g.h) * 4, 0);
    for (int y = ascent - 2; y < ascent; ++y)
        if (y >= 0 && y < height)
            std::fill_n(&g.rgba[size_t(y) * size_t(g.w) * 4], size_t(g.w) * 4, uint8_t(255));
    return g;
}

// A figure of the small panel face, its baseline moved to the ascent of a
// face `height` high.
GlyphImage ShortFigure(uint32_t code, int height, int ascent)
{
    TTF_Font* small = TTF_OpenFont((std::string(kBitmapDir) + "4x6.pcf.gz").c_str(), 6);
    GlyphImage g;
    g.h = height;
    if (!small) {
        g.w = 1;
        g.rgba.assign(size_t(height) * 4, 0);
        return g;
    }
    const GlyphImage f = RenderGlyph(small, code, true, false);
    const int shift = ascent - TTF_FontAscent(small);
    TTF_CloseFont(small);
    g.w = f.w;
    g.rgba.assign(size_t(g.w) * size_t(g.h) * 4, 0);
    for (int y = 0; y < f.h; ++y) {
        const int to = y + shift;
        if (to >= 0 && to < g.h)
            std::copy_n(&f.rgba[size_t(y) * size_t(f.w) * 4], size_t(f.w) * 4, &g.rgba[size_t(to) * size_t(g.w) * 4]);
    }
    return g;
}

// A box glyph for systems without the DejaVu fonts.
GlyphImage BoxGlyph(int points, uint32_t code)
{
    GlyphImage g;
    g.h = points + 2;
    g.w = code == ' ' ? points / 2 : points / 2 + 1;
    g.rgba.assign(size_t(g.w) * size_t(g.h) * 4, 0);
    if (code != ' ')
        for (int y = 1; y < g.h - 2; ++y)
            for (int x = 0; x < g.w; ++x)
                if (x == 0 || x == g.w - 1 || y == 1 || y == g.h - 3)
                    std::fill_n(&g.rgba[(size_t(y) * size_t(g.w) + size_t(x)) * 4], 4, uint8_t(255));
    return g;
}

// The kerning file: name, leading, spacing, kerning amount and baseline (the
// rows below it), then classes for the letters that tuck under or beside
// their neighbours.
std::string KerningFile(const std::string& name, int leading, int kernAmount, int baseline)
{
    std::string text = name + " " + std::to_string(leading) + " " + std::to_string(kSpacing) + " " +
                       std::to_string(kernAmount) + " " + std::to_string(baseline) + "\n";
    char line[32];
    // Left class 2 and right class 1 for the wide capitals, right class 3
    // for round lower case: a capital kerns before another capital and
    // before round lower case, nothing else kerns.
    for (char c : std::string("ATVWYPF")) {
        std::snprintf(line, sizeof line, "%x 2 1\n", unsigned(c));
        text += line;
    }
    for (char c : std::string("aceo")) {
        std::snprintf(line, sizeof line, "%x 2 3\n", unsigned(c));
        text += line;
    }
    return text;
}

// The face's fallback, when its cell matches the face's: null (reported)
// otherwise, so that a letter never sits off the face's baseline.
TTF_Font* OpenFallback(const FontSpec& spec, TTF_Font* font)
{
    const std::string path = std::string(kBitmapDir) + spec.fallback;
    TTF_Font* fallback = TTF_OpenFont(path.c_str(), spec.points);
    if (fallback &&
        (TTF_FontHeight(fallback) != TTF_FontHeight(font) || TTF_FontAscent(fallback) != TTF_FontAscent(font))) {
        TTF_CloseFont(fallback);
        fallback = nullptr;
    }
    if (!fallback)
        std::fprintf(stderr, "contentgen: no fallback face %s of the cell of \"%s\"; its letters beyond ASCII are left out\n",
                     path.c_str(), spec.dir);
    return fallback;
}

void AddFont(ContentTree* tree, const FontSpec& spec)
{
    const std::string path = std::string(IsBitmapFace(spec) ? kBitmapDir : kDejaVuDir) + spec.file;
    TTF_Font* font = TTF_OpenFont(path.c_str(), spec.points);
    if (!font)
        std::fprintf(stderr, "contentgen: no font at %s; glyphs of \"%s\" are boxes\n", path.c_str(), spec.dir);
    std::vector<ZipMember> members;
    TTF_Font* fallback = font && spec.fallback ? OpenFallback(spec, font) : nullptr;
    std::vector<uint32_t> codes;
    for (const CodeRange& range : kCodeRanges)
        for (uint32_t code = range.first; code <= range.last; ++code)
            codes.push_back(code);
    codes.insert(codes.end(), std::begin(kExtraCodes), std::end(kExtraCodes));
    for (uint32_t code : codes) {
        GlyphImage g;
        if (!font)
            g = BoxGlyph(spec.points, code);
        else if (TTF_GlyphIsProvided32(font, code))
            g = RenderGlyph(font, code, IsBitmapFace(spec), spec.bold);
        else if (fallback && TTF_GlyphIsProvided32(fallback, code))
            g = RenderGlyph(fallback, code, true, true);
        else
            continue;
        if (font && spec.squareFullStop && code == '.')
            g = SquareFullStop(TTF_FontHeight(font), TTF_FontAscent(font));
        if (font && spec.shortFigures && code >= '0' && code <= '9')
            g = ShortFigure(code, TTF_FontHeight(font), TTF_FontAscent(font));
        char name[16];
        std::snprintf(name, sizeof name, "%x.png", unsigned(code));
        members.push_back(ZipMember{name, EncodePng(g.w, g.h, g.rgba)});
        if (code == ' ') {
            // The tab is a narrow blank: the panels' bold lettering writes
            // the blanks between words as tabs, and the star search types
            // them for spaces.
            GlyphImage tab = g;
            tab.w = std::max(1, g.w / 2);
            tab.rgba.assign(size_t(tab.w) * size_t(tab.h) * 4, 0);
            members.push_back(ZipMember{"9.png", EncodePng(tab.w, tab.h, tab.rgba)});
        }
    }
    const int height = font ? TTF_FontHeight(font) : spec.points + 2;
    const int leading = font ? TTF_FontLineSkip(font) : height + 1;
    const int baseline = font ? height - TTF_FontAscent(font) : 2;
    const std::string kern = KerningFile(spec.dir, leading, spec.points >= 8 && !IsBitmapFace(spec) ? 1 : 0, baseline);
    members.push_back(ZipMember{"kerndat.fnt", Bytes(kern.begin(), kern.end())});
    if (fallback)
        TTF_CloseFont(fallback);
    if (font)
        TTF_CloseFont(font);

    std::string where = std::string("fonts/") + spec.dir;
    if (spec.zipped) {
        where += ".zip";
        Bytes zip;
        if (!BuildZip(members, &zip))
            std::fprintf(stderr, "contentgen: cannot pack %s\n", where.c_str());
        tree->addPackageFile(where, std::move(zip));
    } else {
        for (ZipMember& m : members)
            tree->addPackageFile(where + "/" + m.name, std::move(m.data));
    }
    for (const char* key : spec.keys)
        tree->define(key, "FONTRES:" + where);
}

// --- colour maps ---

// The 256 colours of the first map: the 16 classic colours, a 6x6x6 cube
// and a grey ramp.
std::vector<Rgba> BasePalette()
{
    std::vector<Rgba> p;
    static const Rgba classic[16] = {{0, 0, 0, 255},       {0, 0, 170, 255},     {0, 170, 0, 255},
                                     {0, 170, 170, 255},   {170, 0, 0, 255},     {170, 0, 170, 255},
                                     {170, 85, 0, 255},    {170, 170, 170, 255}, {85, 85, 85, 255},
                                     {85, 85, 255, 255},   {85, 255, 85, 255},   {85, 255, 255, 255},
                                     {255, 85, 85, 255},   {255, 85, 255, 255},  {255, 255, 85, 255},
                                     {255, 255, 255, 255}};
    p.assign(classic, classic + 16);
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                p.push_back(Rgba{uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51), 255});
    for (int i = 0; i < 24; ++i)
        p.push_back(Rgba{uint8_t(8 + i * 10), uint8_t(8 + i * 10), uint8_t(8 + i * 10), 255});
    return p;
}


// "colortable.main": a binary string table of one entry, the colour-map
// data of maps 0-53 (the kernel sets maps 1 and 53): the base palette, then
// darker and tinted versions of it for fades and effects, repeating every
// eight maps.
Bytes MainColorTable()
{
    constexpr int kMaps = 54;
    const std::vector<Rgba> base = BasePalette();
    Bytes data{0, kMaps - 1};
    for (int m = 0; m < kMaps; ++m)
        for (const Rgba& c : base) {
            const int shade = 256 - (m % 8) * 24;
            data.push_back(uint8_t(c.r * shade / 256));
            data.push_back(uint8_t(c.g * shade / 256));
            data.push_back(uint8_t(std::min(255, c.b * shade / 256 + (m % 8) * 8)));
        }
    return BinaryTableFile({data});
}

// --- pictures ---

struct Picture {
    int w, h;
    Bytes pixels;  // RGBA, or palette indexes with `paletted`
    bool paletted;
};

Picture RgbaPicture(int w, int h, Rgba (*at)(int x, int y, int w, int h, int frame), int frame)
{
    Picture p{w, h, {}, false};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgba c = at(x, y, w, h, frame);
            p.pixels.insert(p.pixels.end(), {c.r, c.g, c.b, c.a});
        }
    return p;
}

Picture PalettedPicture(int w, int h, uint8_t (*at)(int x, int y, int w, int h, int frame), int frame)
{
    Picture p{w, h, {}, true};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.pixels.push_back(at(x, y, w, h, frame));
    return p;
}

struct Cel {
    Picture picture;
    int transparent;  // the description's transparent colour field
    int colorMap;
    int hotX, hotY;
};

// An animation description with its images, "<dir>/<name>_NN.png" beside
// "<dir>/<name>.ani"; zipped, the description is an archive of the same
// name holding its own member and the images.
void AddAnimation(ContentTree* tree, const std::string& key, const std::string& dir, const std::string& name,
                  const std::vector<Cel>& cels, bool zipped)
{
    static const std::vector<Rgba> palette = BasePalette();
    std::vector<ZipMember> members;
    std::string ani;
    for (size_t i = 0; i < cels.size(); ++i) {
        const Cel& c = cels[i];
        char file[64];
        std::snprintf(file, sizeof file, "%s_%02zu.png", name.c_str(), i);
        members.push_back(ZipMember{file, EncodePng(c.picture.w, c.picture.h, c.picture.pixels,
                                                    c.picture.paletted ? &palette : nullptr)});
        ani += std::string(file) + " " + std::to_string(c.transparent) + " " + std::to_string(c.colorMap) + " " +
               std::to_string(c.hotX) + " " + std::to_string(c.hotY) + "\n";
    }
    const std::string path = dir + "/" + name + ".ani";
    if (zipped) {
        members.push_back(ZipMember{name + ".ani", Bytes(ani.begin(), ani.end())});
        Bytes zip;
        if (!BuildZip(members, &zip))
            std::fprintf(stderr, "contentgen: cannot pack %s\n", path.c_str());
        tree->addPackageFile(path, std::move(zip));
    } else {
        for (ZipMember& m : members)
            tree->addPackageFile(dir + "/" + m.name, std::move(m.data));
        tree->addPackageFile(path, ani);
    }
    tree->define(key, "GFXRES:" + path);
}

// Palette indexes used by the pictures (of the base palette).
constexpr uint8_t kClear = 0, kFrameDark = 8, kFrameLight = 7, kPanel = 1, kInk = 15;

// "graphics.border": the custom border overlays for the 320 x 240 screen
// (window types 0 and 2). Each frame is stamped over the whole screen at
// (0, 0) right after its part has been drawn, so it is clear everywhere but
// on its part. Most parts get brass end caps or an outline; the menu box,
// its help line and the status panel's value box are drawn with the border
// in place of their fill, so their frames cover those boxes whole.
struct BorderPart {
    int x, y, w, h;
    enum Look { None, Caps, Outline, Filled, Lines } look;
    Rgba fill;
};

constexpr Rgba kBrassLight{206, 164, 84, 255}, kBrassDark{120, 84, 34, 255};
constexpr Rgba kMenuGrey{0x52, 0x52, 0x52, 255}, kValueBlue{0x00, 0x00, 0xAA, 255};
// The help line under the menu picture: as high as the leading of
// "font.playmenu" (the 10-pixel player font).
constexpr int kHelpLineHeight = 10;

BorderPart BorderPartOf(int frame)
{
    switch (frame) {
    case 0: return {0, 0, 320, 240, BorderPart::Lines, {}};                      // the grey bands
    case 1: return {258, 20, 60, 109, BorderPart::Outline, {}};                  // flagship picture
    case 2: return {258, 20, 60, 109, BorderPart::Filled, kValueBlue};           // the value box
    case 3: return {258, 20, 60, 7, BorderPart::Caps, {}};                       // ship name
    case 5: return {7, 1, 172, 7, BorderPart::Caps, {}};                         // title box
    case 6: return {193, 1, 55, 7, BorderPart::Caps, {}};                        // message box
    case 7: return {259, 3, 58, 7, BorderPart::Caps, {}};                        // panel heading
    case 8: return {259, 10, 58, 7, BorderPart::Caps, {}};                       // captain name
    case 9: return {258, 130, 60, 7, BorderPart::Caps, {}};                      // status text
    case 10: return {258, 180, 60, 59, BorderPart::Filled, kMenuGrey};           // menu box
    case 11: return {258, 182, 60, kHelpLineHeight, BorderPart::Filled, kMenuGrey};  // menu help
    case 12: return {5, 8, 245, 229, BorderPart::Outline, {}};                   // space window bevel
    default: return {0, 0, 0, 0, BorderPart::None, {}};
    }
}

Rgba BorderPixel(int x, int y, int, int, int frame)
{
    const Rgba none{0, 0, 0, 0};
    const BorderPart p = BorderPartOf(frame);
    if (x < p.x || y < p.y || x >= p.x + p.w || y >= p.y + p.h)
        return none;
    const int rx = x - p.x, ry = y - p.y;
    const bool left = rx == 0, top = ry == 0, right = rx == p.w - 1, bottom = ry == p.h - 1;
    switch (p.look) {
    case BorderPart::Caps: return left ? kBrassLight : right ? kBrassDark : none;
    case BorderPart::Outline: return (left || top) ? kBrassLight : (right || bottom) ? kBrassDark : none;
    case BorderPart::Filled: return (left || top) ? kBrassLight : (right || bottom) ? kBrassDark : p.fill;
    case BorderPart::Lines:
        // A brass line down the middle of the left band (x 0-4), along the
        // bottom band (y 237-239) and down the gap left of the status panel
        // (x 250-254), clear of the space window and its bevel.
        if (x == 2 && y >= 2 && y <= 237)
            return kBrassLight;
        if (y == 238 && x >= 2 && x <= 252)
            return kBrassDark;
        if (x == 252 && y >= 10 && y <= 238)
            return kBrassDark;
        return none;
    default: return none;
    }
}

// "graphics.cust.bevel": frame 0 the menu's highlight bar, then two sets
// of eight pieces (corners top-left, top-right, bottom-right, bottom-left,
// then the top, right, bottom and left edges, one pixel long). The set at
// frame 1 frames a filled box 4 pixels deep inside its rectangle: the box
// is filled 4 pixels in and its edges run 8 pixels shorter, so the edges'
// hot spots move them 4 pixels along and the right and bottom pieces sit
// inside the rectangle's far side. It is a brass line outside and the
// menu's box blue (00, 00, AD) under the text. The set at frame 9 is a
// plain one-pixel frame on the rectangle's edges.
constexpr Rgba kMenuBoxBlue{0x00, 0x00, 0xAD, 255};
constexpr int kCustBevelDepth = 4;

Rgba BevelPiecePixel(int x, int y, int w, int h, int frame)
{
    const int piece = (frame - 1) % 8;  // 0-3 corners, 4-7 edges
    if (frame >= 9)
        return piece == 0 || piece == 3 || piece == 4 || piece == 7 ? kBrassLight : kBrassDark;
    // Distance from the rectangle's outside along each axis.
    const bool outerTop = (piece == 0 || piece == 1 || piece == 4) && y == 0;
    const bool outerLeft = (piece == 0 || piece == 3 || piece == 7) && x == 0;
    const bool outerBottom = (piece == 2 || piece == 3 || piece == 6) && y == h - 1;
    const bool outerRight = (piece == 1 || piece == 2 || piece == 5) && x == w - 1;
    if (outerTop || outerLeft)
        return kBrassLight;
    if (outerBottom || outerRight)
        return kBrassDark;
    return kMenuBoxBlue;
}

// "graphics.activity": the pause picture and the dialogue's pieces, framed
// panels.
Rgba PausePixel(int x, int y, int w, int h, int)
{
    if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
        return Rgba{200, 200, 220, 255};
    const bool bar = (x >= w / 2 - 6 && x < w / 2 - 2) || (x >= w / 2 + 2 && x < w / 2 + 6);
    if (bar && y > 4 && y < h - 5)
        return Rgba{255, 255, 255, 255};
    return Rgba{20, 30, 90, 200};
}

// The dialogue's pieces in "graphics.activity": 2 the slider knob, 3 and 4
// the knob while seeking forward and back, 5 the slider bar, 6 and 7 the
// more-above and more-below arrows, 8 the knob after the speech ended, 9
// and 10 the oscilloscope backgrounds (a green and a violet grid).
Rgba ActivityPixel(int x, int y, int w, int h, int frame)
{
    const Rgba none{0, 0, 0, 0};
    switch (frame) {
    case 2: case 3: case 4: case 8: {
        const Rgba body = frame == 2 ? Rgba{220, 220, 230, 255} : frame == 3 ? Rgba{90, 230, 90, 255}
                        : frame == 4 ? Rgba{240, 200, 60, 255} : Rgba{120, 120, 130, 255};
        if (frame == 3 && x >= w / 2 + (y < h / 2 ? y : h - 1 - y))
            return none;
        if (frame == 4 && x < w / 2 - (y < h / 2 ? y : h - 1 - y))
            return none;
        return (x == 0 || y == 0 || x == w - 1 || y == h - 1) ? Rgba{60, 60, 70, 255} : body;
    }
    case 5: return y == h / 2 ? Rgba{160, 160, 180, 255} : Rgba{40, 40, 60, 255};
    case 6: return std::abs(x - w / 2) <= y ? Rgba{230, 230, 120, 255} : none;
    case 7: return std::abs(x - w / 2) <= h - 1 - y ? Rgba{230, 230, 120, 255} : none;
    case 9: case 10: {
        const bool grid = x % 8 == 0 || y % 8 == 0;
        if (frame == 9)
            return grid ? Rgba{0, 70, 0, 255} : Rgba{0, 24, 0, 255};
        return grid ? Rgba{60, 0, 90, 255} : Rgba{20, 0, 34, 255};
    }
    default: return PausePixel(x, y, w, h, frame);
    }
}

// "graphics.status": the crew and energy labels and the lost-ship mark, in
// the 'dos' and 'pc' looks (frames 4 and 5 the 'pc' labels). Frame 2 is a
// spare.
uint8_t StatusPixel(int x, int y, int w, int h, int frame)
{
    if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
        return kInk;
    if ((x + y + frame) % 4 == 0)
        return uint8_t(16 + frame * 30);
    return (x + y) % 7 == 0 ? kClear : kPanel;
}

// Ink of (8, 8, 8) (the grey ramp's first), apart from the clear black of
// index 0, and (255, 0, 0) of the cube.
constexpr uint8_t kBlackInk = 232, kRedInk = 196;

// The pixels of a text in a bitmap face, one row after another.
struct TextMask {
    int w = 0, h = 0;
    std::vector<bool> on;
};

TextMask MaskOfText(const char* face, int size, const char* text)
{
    TextMask m;
    TTF_Font* font = TTF_OpenFont((std::string(kBitmapDir) + face).c_str(), size);
    SDL_Surface* s = font ? TTF_RenderUTF8_Solid(font, text, SDL_Color{255, 255, 255, 255}) : nullptr;
    if (font)
        TTF_CloseFont(font);
    if (!s) {
        std::fprintf(stderr, "contentgen: no bitmap face %s; the label \"%s\" is left out\n", face, text);
        return m;
    }
    SDL_LockSurface(s);
    m.w = s->w;
    m.h = s->h;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            m.on.push_back(static_cast<const uint8_t*>(s->pixels)[y * s->pitch + x] != 0);
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return m;
}

// A status label: the text in black on clear pixels, so that the panel
// shows through and the low-energy fill colours only the letters. Across
// (the 'pc' look) the text sits under its bar; stacked (the 'dos' look) its
// letters stand one above the other beside the bar, clear of the captain's
// name under the bars.
Picture LabelPicture(const char* text, bool stacked)
{
    std::vector<TextMask> parts;
    if (stacked) {
        for (const char* c = text; *c; ++c)
            parts.push_back(MaskOfText("4x6.pcf.gz", 6, std::string(1, *c).c_str()));
    } else {
        parts.push_back(MaskOfText("4x6.pcf.gz", 6, text));
    }
    // Rows 0-4 of a 4x6 cell hold the capitals; cut to the inked columns.
    constexpr int kCap = 5;
    int w = 0;
    for (const TextMask& m : parts)
        w = std::max(w, m.w);
    const int h = stacked ? int(parts.size()) * (kCap + 1) - 1 : kCap;
    Picture p{std::max(1, w), std::max(1, h), Bytes(size_t(std::max(1, w) * std::max(1, h)), kClear), true};
    int minX = p.w, maxX = -1;
    for (size_t i = 0; i < parts.size(); ++i) {
        const TextMask& m = parts[i];
        for (int y = 0; y < std::min(kCap, m.h); ++y)
            for (int x = 0; x < m.w; ++x)
                if (m.on[size_t(y * m.w + x)]) {
                    const int py = stacked ? int(i) * (kCap + 1) + y : y;
                    const int px = stacked ? x + (w - m.w) / 2 : x;
                    p.pixels[size_t(py * p.w + px)] = kBlackInk;
                    minX = std::min(minX, px);
                    maxX = std::max(maxX, px);
                }
    }
    if (maxX < minX)
        return p;
    Picture cut{maxX - minX + 1, p.h, {}, true};
    for (int y = 0; y < p.h; ++y)
        for (int x = minX; x <= maxX; ++x)
            cut.pixels.push_back(p.pixels[size_t(y * p.w + x)]);
    return cut;
}

// The lost-ship mark: a red cross with a black rim over a fleet slot's
// 16-pixel icon and its frame (18 x 18, stamped one pixel up and left).
Picture LostShipMark()
{
    constexpr int kSize = 18;
    Picture p{kSize, kSize, Bytes(kSize * kSize, kClear), true};
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int d1 = x - y, d2 = x + y - (kSize - 1);
            const int near = std::min(d1 < 0 ? -d1 : d1, d2 < 0 ? -d2 : d2);
            if (near <= 1)
                p.pixels[size_t(y * kSize + x)] = kRedInk;
            else if (near <= 3)
                p.pixels[size_t(y * kSize + x)] = kBlackInk;
        }
    return p;
}

// "graphics.fontgradient": colour patterns for text, a vertical gradient
// per frame.
Rgba GradientPixel(int, int y, int, int h, int frame)
{
    const int t = y * 255 / std::max(1, h - 1);
    const uint8_t hue = uint8_t(frame * 37);
    return Rgba{uint8_t(255 - t / 2), uint8_t((hue + t) & 255), uint8_t(128 + frame * 9), 255};
}

void AddPictures(ContentTree* tree)
{
    std::vector<Cel> border;
    for (int i = 0; i < 13; ++i)
        border.push_back(Cel{RgbaPicture(320, 240, BorderPixel, i), -1, -1, 0, 0});
    AddAnimation(tree, "graphics.border", "graphics", "border", border, false);

    std::vector<Cel> bevel{Cel{RgbaPicture(54, 7, [](int, int, int, int, int) { return Rgba{0x52, 0x52, 0xFF, 255}; }, 0),
                               -1, -1, 0, 0}};
    {
        constexpr int d = kCustBevelDepth;
        // Size and hot spot of the pieces of the deep set, by piece.
        const int deep[8][4] = {{d, d, 0, 0}, {d, d, d, 0}, {d, d, d, d}, {d, d, 0, d},
                                {1, d, -d, 0}, {d, 1, d, -d}, {1, d, -d, d}, {d, 1, 0, -d}};
        for (int i = 0; i < 8; ++i)
            bevel.push_back(Cel{RgbaPicture(deep[i][0], deep[i][1], BevelPiecePixel, 1 + i), -1, -1, deep[i][2],
                                deep[i][3]});
        for (int i = 0; i < 8; ++i)
            bevel.push_back(Cel{RgbaPicture(1, 1, BevelPiecePixel, 9 + i), -1, -1, 0, 0});
    }
    AddAnimation(tree, "graphics.cust.bevel", "graphics", "custbevel", bevel, false);

    // Frame 0 the pause picture; frames 2-10 the dialogue's slider pieces,
    // scroll arrows and oscilloscope backgrounds; the rest spare.
    std::vector<Cel> activity{Cel{RgbaPicture(48, 24, PausePixel, 0), -1, -1, 24, 12}};
    for (int i = 1; i < 16; ++i) {
        const int w = i == 5 ? 243 : (i >= 9 && i <= 10) ? 56 : 8;
        const int h = i == 5 ? 4 : (i >= 9 && i <= 10) ? 53 : 8;
        activity.push_back(Cel{RgbaPicture(w, h, ActivityPixel, i), -1, -1, w / 2, h / 2});
    }
    AddAnimation(tree, "graphics.activity", "graphics", "activity", activity, false);

    // The labels are stamped at (12, top + 62) and (51, top + 62) of a
    // 64-pixel panel whose bars end at top + 57: the hot spots put the 'pc'
    // labels under the bars (x 3 and 47, y top + 59) and the stacked 'dos'
    // ones beside them (x 13 and 48, ending at top + 56). The flagship's
    // crew number takes the place of the 'pc' crew label and clears the
    // strip from x 3: the label lies wholly in that strip, so that no
    // column of it is left beside the number.
    const Picture crewDos = LabelPicture("CREW", true), energyDos = LabelPicture("BATT", true);
    const Picture crewPc = LabelPicture("CREW", false), energyPc = LabelPicture("BATT", false);
    std::vector<Cel> status{
        Cel{crewDos, kClear, -1, -1, 62 - 56 + crewDos.h - 1},
        Cel{energyDos, kClear, -1, 51 - 48, 62 - 56 + energyDos.h - 1},
        Cel{PalettedPicture(24, 6, StatusPixel, 2), kClear, -1, 0, 0},
        Cel{LostShipMark(), kClear, -1, 0, 0},
        Cel{crewPc, kClear, -1, 12 - 3, 62 - 59},
        Cel{energyPc, kClear, -1, 51 - 47, 62 - 59},
    };
    AddAnimation(tree, "graphics.status", "graphics", "status", status, false);

    std::vector<Cel> gradient;
    for (int i = 0; i < 12; ++i)
        gradient.push_back(Cel{RgbaPicture(64, 64, GradientPixel, i), -1, -1, 0, 0});
    AddAnimation(tree, "graphics.fontgradient", "graphics", "fontgradient", gradient, true);
}

}  // namespace

void AddGraphicsContent(ContentTree* tree)
{
    const bool ttf = TTF_Init() == 0;
    for (const FontSpec& spec : kFonts)
        AddFont(tree, spec);
    tree->addPackageFile("colors/main.ct", MainColorTable());
    tree->define("colortable.main", "BINTAB:colors/main.ct");
    AddPictures(tree);
    if (ttf)
        TTF_Quit();
}
