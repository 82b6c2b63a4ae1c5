// Graphics content: the fonts as glyph directories ("<hex code>.png" with a
// "kerndat.fnt" each) rendered from the DejaVu fonts of the system, one of
// them stored as a zip archive; the main colour table; and the kernel's
// pictures as animation descriptions with paletted and RGBA images and hot
// spots, one of them zipped. Without the DejaVu fonts the glyphs are drawn
// as boxes.
#include <SDL.h>
#include <SDL_ttf.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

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

struct FontSpec {
    const char* dir;   // under "fonts/"
    const char* file;  // DejaVu font file
    int points;
    bool zipped;       // stored as "fonts/<dir>.zip"
    std::vector<const char*> keys;
};

// Every font key the game loads, by the look it wants: titles, the tiny
// panel fonts, menus and buttons, slab and square lettering, the dialogue
// subtitles and the credits.
const std::vector<FontSpec> kFonts = {
    {"kelvast", "DejaVuSans.ttf", 9, false, {"font.kelvast"}},
    {"tiny", "DejaVuSans.ttf", 6, false, {"font.tiny", "font.micro", "font.micro.thin"}},
    {"tinybold", "DejaVuSans-Bold.ttf", 6, false, {"font.tiny.bold"}},
    {"tinycond", "DejaVuSansCondensed.ttf", 6, false, {"font.tiny.condensed", "font.label"}},
    {"player", "DejaVuSans-Bold.ttf", 8, false, {"font.player", "font.playmenu", "font.button"}},
    {"title", "DejaVuSerif-Bold.ttf", 12, false, {"font.melee.title"}},
    {"slab", "DejaVuSerif-Bold.ttf", 8, true, {"font.slab", "font.square"}},
    {"mono", "DejaVuSansMono.ttf", 7, false, {"font.lander", "font.module"}},
    {"comm", "DejaVuSans.ttf", 8, false,
     {"comm.brogmash.font", "comm.commander.font", "comm.corvath.font", "comm.dravvi.font", "comm.fenlimbop.font",
      "comm.ganz.font", "comm.gostrane.font", "comm.harnask.font", "comm.hollek.font", "comm.kessik.font",
      "comm.lyssane.font", "comm.nuvari.font", "comm.omberlux.font", "comm.plim.font", "comm.probe.font",
      "comm.quendel.font", "comm.rindak.font", "comm.sorvane.font", "comm.talkingpet.font", "comm.temurak.font",
      "comm.vyllix.font", "comm.wezzet.font", "comm.xandrel.font", "comm.zibbit.font"}},
    {"computer", "DejaVuSansMono-Bold.ttf", 8, false, {"comm.computer.font"}},
    {"pt13", "DejaVuSerif.ttf", 13, false, {"credits.font.pt13"}},
    {"pt17", "DejaVuSerif.ttf", 17, false, {"credits.font.pt17"}},
    {"pt45", "DejaVuSerif-Bold.ttf", 45, false, {"credits.font.pt45"}},
};

constexpr uint32_t kFirstCode = 0x20;
constexpr uint32_t kLastCode = 0x7E;
// Beyond ASCII: the middle dot of the conversation summary's "more" line and
// the bullet before each response.
constexpr uint32_t kExtraCodes[] = {0xB7, 0x2022};
constexpr int kSpacing = 1;

struct GlyphImage {
    int w, h;
    Bytes rgba;
};

// The glyph at the font's full height (the baseline at the ascent), cut to
// its inked columns; a space keeps its advance as clear pixels.
GlyphImage RenderGlyph(TTF_Font* font, uint32_t code)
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
        g.w = last - first + 1;
        g.rgba.assign(size_t(g.w) * size_t(g.h) * 4, 0);
        for (int y = 0; y < std::min(height, argb->h); ++y)
            for (int x = 0; x < g.w; ++x) {
                const uint8_t* p = static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch + (first + x) * 4;
                uint8_t* q = &g.rgba[(size_t(y) * size_t(g.w) + size_t(x)) * 4];
                q[0] = q[1] = q[2] = 255;
                q[3] = p[3];
            }
    }
    if (argb) {
        SDL_UnlockSurface(argb);
        SDL_FreeSurface(argb);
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

void AddFont(ContentTree* tree, const FontSpec& spec)
{
    const std::string path = std::string(kDejaVuDir) + spec.file;
    TTF_Font* font = TTF_OpenFont(path.c_str(), spec.points);
    if (!font)
        std::fprintf(stderr, "contentgen: no font at %s; glyphs of \"%s\" are boxes\n", path.c_str(), spec.dir);
    std::vector<ZipMember> members;
    std::vector<uint32_t> codes;
    for (uint32_t code = kFirstCode; code <= kLastCode; ++code)
        codes.push_back(code);
    codes.insert(codes.end(), std::begin(kExtraCodes), std::end(kExtraCodes));
    for (uint32_t code : codes) {
        if (font && !TTF_GlyphIsProvided32(font, code))
            continue;
        GlyphImage g = font ? RenderGlyph(font, code) : BoxGlyph(spec.points, code);
        char name[16];
        std::snprintf(name, sizeof name, "%x.png", unsigned(code));
        members.push_back(ZipMember{name, EncodePng(g.w, g.h, g.rgba)});
    }
    const int height = font ? TTF_FontHeight(font) : spec.points + 2;
    const int leading = font ? TTF_FontLineSkip(font) : height + 1;
    const int baseline = font ? height - TTF_FontAscent(font) : 2;
    const std::string kern = KerningFile(spec.dir, leading, spec.points >= 8 ? 1 : 0, baseline);
    members.push_back(ZipMember{"kerndat.fnt", Bytes(kern.begin(), kern.end())});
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

void PutBigEndian(Bytes* out, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        out->push_back(uint8_t(v >> s));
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
    Bytes file;
    PutBigEndian(&file, 0xFFFFFFFF);
    PutBigEndian(&file, 1);  // one entry
    PutBigEndian(&file, 0);  // no words skipped
    PutBigEndian(&file, uint32_t(data.size()));
    file.insert(file.end(), data.begin(), data.end());
    return file;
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

// "graphics.border": the custom border overlays, frame n belonging to one
// part of the screen (0 the whole frame). Mostly clear, a thin outline.
Rgba BorderPixel(int x, int y, int w, int h, int frame)
{
    const bool edge = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
    const bool mark = frame > 0 && y == 2 + frame * 16 && x > 8 && x < 72;
    if (edge || mark)
        return Rgba{uint8_t(90 + frame * 10), 90, 120, 255};
    return Rgba{0, 0, 0, 0};
}

// "graphics.cust.bevel": the corners (first four) and edges (next four) of a
// bevelled box in light and dark, by the piece's place in its set.
uint8_t BevelPixel(int x, int y, int w, int h, int frame)
{
    const bool light = frame == 0 || frame == 1 || frame == 4 || frame == 7;
    (void)x;
    (void)y;
    (void)w;
    (void)h;
    return light ? kFrameLight : kFrameDark;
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

// "graphics.status": the crew and energy labels and the used-ship mark, in
// the 'dos' and 'pc' looks (frames 4 and 5 the 'pc' labels).
uint8_t StatusPixel(int x, int y, int w, int h, int frame)
{
    if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
        return kInk;
    if ((x + y + frame) % 4 == 0)
        return uint8_t(16 + frame * 30);
    return (x + y) % 7 == 0 ? kClear : kPanel;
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

    // Frame 0 the highlight corner, then two piece sets at frames 1 and 9.
    std::vector<Cel> bevel;
    const int sizes[8][2] = {{3, 3}, {3, 3}, {3, 3}, {3, 3}, {1, 3}, {3, 1}, {1, 3}, {3, 1}};
    bevel.push_back(Cel{PalettedPicture(3, 3, BevelPixel, 0), -1, 0, 0, 0});
    for (int i = 0; i < 16; ++i)
        bevel.push_back(Cel{PalettedPicture(sizes[i % 8][0], sizes[i % 8][1], BevelPixel, i % 8), -1, 0, 0, 0});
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

    std::vector<Cel> status;
    for (int i = 0; i < 6; ++i)
        status.push_back(Cel{PalettedPicture(i == 3 ? 4 : 24, i == 3 ? 4 : 6, StatusPixel, i), kClear, -1, 0, 0});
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
    if (ttf)
        TTF_Quit();
    tree->addPackageFile("colors/main.ct", MainColorTable());
    tree->define("colortable.main", "BINTAB:colors/main.ct");
    AddPictures(tree);
}
