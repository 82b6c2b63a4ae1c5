// Game kernel content: everything the game thread loads before the main
// menu. The colour table with maps 0-53, the kernel's fonts (glyphs drawn
// from a DejaVu font of the system, or plain boxes without it), the frames
// of the screen border, bevels, activity and status pictures and the global
// game graphics, the game initialisation scripts and the event script.
#include <SDL.h>
#include <SDL_ttf.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "content_tree.h"

namespace {

struct Pixel {
    uint8_t r, g, b, a;
};

struct Picture {
    int w, h;
    std::vector<Pixel> px;
    Picture(int width, int height) : w(width), h(height), px(static_cast<size_t>(width * height), Pixel{0, 0, 0, 0}) {}
    void set(int x, int y, Pixel c)
    {
        if (x >= 0 && y >= 0 && x < w && y < h)
            px[static_cast<size_t>(y * w + x)] = c;
    }
};

void AppendPngBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

std::vector<uint8_t> Png(const Picture& pic)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendPngBytes, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(pic.w), static_cast<png_uint_32>(pic.h), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < pic.h; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(&pic.px[static_cast<size_t>(y * pic.w)]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// --- colour table ---

// A BINTAB string table of one entry: colour maps `first`..`last`, each 256
// RGB triples. Each map is a ramp tinted by its number.
std::vector<uint8_t> ColorTable(int first, int last)
{
    std::vector<uint8_t> entry = {static_cast<uint8_t>(first), static_cast<uint8_t>(last)};
    for (int m = first; m <= last; ++m) {
        for (int i = 0; i < 256; ++i) {
            entry.push_back(static_cast<uint8_t>(i));
            entry.push_back(static_cast<uint8_t>((i * (m % 7 + 1)) / 7));
            entry.push_back(static_cast<uint8_t>(255 - i / (m % 3 + 1)));
        }
    }
    auto be32 = [](std::vector<uint8_t>& v, uint32_t x) {
        for (int s = 24; s >= 0; s -= 8)
            v.push_back(static_cast<uint8_t>(x >> s));
    };
    std::vector<uint8_t> file = {0xFF, 0xFF, 0xFF, 0xFF};  // stored, not compressed
    be32(file, 1);  // one entry
    be32(file, 0);  // no words skipped
    be32(file, static_cast<uint32_t>(entry.size()));
    file.insert(file.end(), entry.begin(), entry.end());
    return file;
}

// --- fonts ---

struct FontSpec {
    const char* key;
    const char* dir;
    int points;
};

constexpr FontSpec kFonts[] = {
    {"font.kelvast", "kelvast", 9}, {"font.tiny", "tiny", 6},         {"font.tiny.bold", "tinybold", 6},
    {"font.tiny.condensed", "tinycond", 6}, {"font.player", "player", 8}, {"font.playmenu", "playmenu", 8},
    {"font.micro", "micro", 5},     {"font.label", "label", 7},       {"font.square", "square", 7},
    {"font.slab", "slab", 10},
};

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

Picture Glyph(TTF_Font* font, uint32_t code, int points)
{
    if (font) {
        char text[2] = {static_cast<char>(code), 0};
        SDL_Surface* s = TTF_RenderText_Blended(font, text, SDL_Color{255, 255, 255, 255});
        SDL_Surface* rgba = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0) : nullptr;
        if (s)
            SDL_FreeSurface(s);
        if (rgba && rgba->w > 0 && rgba->h > 0) {
            Picture pic(rgba->w, rgba->h);
            SDL_LockSurface(rgba);
            for (int y = 0; y < rgba->h; ++y) {
                const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
                for (int x = 0; x < rgba->w; ++x)
                    pic.set(x, y, Pixel{255, 255, 255, row[x * 4 + 3]});
            }
            SDL_UnlockSurface(rgba);
            SDL_FreeSurface(rgba);
            return pic;
        }
        if (rgba)
            SDL_FreeSurface(rgba);
    }
    // Without the system font: an outlined box per character (blank for the
    // space).
    int w = points / 2 + 2, h = points + 2;
    Picture pic(w, h);
    if (code != ' ')
        for (int y = 1; y < h - 1; ++y)
            for (int x = 0; x < w - 1; ++x)
                if (x == 0 || y == 1 || x == w - 2 || y == h - 2)
                    pic.set(x, y, Pixel{255, 255, 255, 255});
    return pic;
}

void AddFonts(ContentTree* tree)
{
    bool ttf = TTF_Init() == 0;
    for (const FontSpec& f : kFonts) {
        TTF_Font* font = ttf ? TTF_OpenFont(kFontPath, f.points) : nullptr;
        for (uint32_t code = 32; code < 127; ++code) {
            char name[64];
            std::snprintf(name, sizeof name, "fonts/%s/%x.png", f.dir, code);
            tree->addPackageFile(name, Png(Glyph(font, code, f.points)));
        }
        if (font)
            TTF_CloseFont(font);
        tree->define(f.key, std::string("FONTRES:fonts/") + f.dir);
    }
    if (ttf)
        TTF_Quit();
}

// --- frames ---

struct FrameSet {
    const char* key;
    const char* name;
    int frames;
    int w, h;
    Pixel colour;
};

// Frame counts cover the highest frame any screen uses.
constexpr FrameSet kFrames[] = {
    {"graphics.border", "border", 16, 16, 16, {90, 90, 110, 255}},
    {"graphics.cust.bevel", "custbevel", 16, 4, 4, {140, 140, 160, 255}},
    {"graphics.activity", "activity", 16, 24, 12, {60, 120, 60, 255}},
    {"graphics.status", "status", 8, 64, 16, {52, 52, 52, 255}},
    {"graphics.playmenu", "playmenu", 8, 48, 12, {60, 60, 120, 255}},
    {"graphics.flagshipstatus", "flagshipstatus", 24, 56, 53, {80, 80, 80, 255}},
    {"graphics.miscdata", "miscdata", 8, 16, 16, {120, 60, 60, 255}},
    {"graphics.visitedstars", "visitedstars", 18, 5, 5, {200, 200, 120, 255}},
    {"graphics.fontgradient", "fontgradient", 8, 8, 16, {200, 120, 40, 255}},
};

// A filled frame with an outline, its number marked by dots along the top.
Picture FramePicture(const FrameSet& set, int index)
{
    Picture pic(set.w, set.h);
    for (int y = 0; y < set.h; ++y)
        for (int x = 0; x < set.w; ++x) {
            bool edge = x == 0 || y == 0 || x == set.w - 1 || y == set.h - 1;
            pic.set(x, y, edge ? Pixel{20, 20, 20, 255} : set.colour);
        }
    for (int i = 0; i < index && 2 + 2 * i < set.w - 1; ++i)
        pic.set(1 + 2 * i, 1, Pixel{255, 255, 255, 255});
    return pic;
}

void AddFrames(ContentTree* tree)
{
    for (const FrameSet& set : kFrames) {
        std::string ani;
        for (int i = 0; i < set.frames; ++i) {
            char file[64];
            std::snprintf(file, sizeof file, "%s_%03d.png", set.name, i);
            tree->addPackageFile(std::string("kernel/") + file, Png(FramePicture(set, i)));
            ani += std::string(file) + " -1 -1 0 0\n";
        }
        tree->addPackageFile(std::string("kernel/") + set.name + ".ani", ani);
        tree->define(set.key, std::string("GFXRES:kernel/") + set.name + ".ani");
    }
}

// --- scripts ---

constexpr const char* kEventNames[] = {
    "QUENDEL_ENTRANCE_EVENT", "QUENDEL_EXIT_EVENT", "HYPERSPACE_ENCOUNTER_EVENT", "TEMU_RAK_VICTORIOUS_EVENT",
    "ADVANCE_DRAVVI_MISSION", "ADVANCE_BROGM_MISSION", "FENLIM_DISTRESS_EVENT", "FENLIM_DEATH_EVENT",
    "RINDAK_RETURN_EVENT", "ADVANCE_HOLLEK_NUVARI_MISSION", "TEMU_RAK_GENOCIDE_EVENT", "KESSIK_SHIELD_EVENT",
    "ADVANCE_GOSTRANE_MISSION", "ADVANCE_WEZZET_MISSION", "QUENDEL_ZIBBIT_CHECK", "CORVATH_REBEL_EVENT",
    "OMBERLUX_RAMP_UP", "OMBERLUX_RAMP_DOWN",
};

std::string EventScript(void)
{
    std::string s = "-- Game events: each name runs its handler of the table 'custom'.\n";
    for (const char* name : kEventNames) {
        std::string handler;
        for (const char* p = name; *p; ++p)
            handler += static_cast<char>(*p >= 'A' && *p <= 'Z' ? *p - 'A' + 'a' : *p);
        s += "event.register(\"" + std::string(name) + "\", function() custom." + handler + "() end)\n";
    }
    return s;
}

constexpr const char* kInitScript =
    "-- Game start: the story properties that do not start at 0.\n"
    "state.prop.set(\"STARBASE_AVAILABLE\", 0)\n"
    "state.prop.set(\"QUENDEL_SPACE\", 0)\n"
    "state.prop.set(\"QUENDEL_SPACE_SIDE\", 0)\n"
    "state.prop.set(\"QUENDEL_SPACE_COUNTER\", 0)\n"
    "state.prop.set(\"OMBERLUX_MULTIPLIER\", 1)\n"
    "log.debug(\"game start properties set\")\n";

}  // namespace

void AddKernelContent(ContentTree* tree)
{
    tree->addPackageFile("kernel/colortable.ct", ColorTable(0, 53));
    tree->define("colortable.main", "BINTAB:kernel/colortable.ct");
    AddFonts(tree);
    AddFrames(tree);
    tree->addPackageFile("scripts/initgame/start.lua", kInitScript);
    tree->define("script.dir.initgame", "STRING:scripts/initgame");
    tree->addPackageFile("scripts/event.lua", EventScript());
    tree->define("event.script", "SCRIPT:scripts/event.lua");
}
