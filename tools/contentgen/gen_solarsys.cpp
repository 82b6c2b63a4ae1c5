// Solar-system content: the planet pictures in six sizes and sixteen light
// directions with a colour table per picture column, the sun in five sizes
// with a colour table per star colour, the flagship of interplanetary flight
// (and its red look), the backdrop stars and orbit objects, the encounter
// segue, two nebulae with their list, the proper names of worlds and the
// space music of the species.
#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include "binary_table.h"
#include "content_tree.h"
#include "png_writer.h"
#include "species_art.h"

namespace {

using namespace shipart;
using Bytes = std::vector<uint8_t>;

// The colour-map slots the paletted planet and sun pictures are drawn with.
constexpr int kPlanetMap = 120;
constexpr int kSunMap = 121;

void AppendPng(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A paletted picture: index 0 is transparent; the palette is a grey ramp
// (the colour tables give the real colours).
Bytes EncodeIndexedPng(int w, int h, const Bytes& pixels)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendPng, nullptr);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color entries[256];
    png_byte trans[1] = {0};
    for (int i = 0; i < 256; ++i)
        entries[i] = png_color{uint8_t(i), uint8_t(i), uint8_t(i)};
    png_set_PLTE(png, info, entries, 256);
    png_set_tRNS(png, info, trans, 1, nullptr);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y)
        png_write_row(png, const_cast<png_bytep>(pixels.data() + size_t(y) * size_t(w)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

struct IndexedCel {
    int size;
    Bytes pixels;
};

void AddIndexedAnimation(ContentTree* tree, const std::string& key, const std::string& name,
                         const std::vector<IndexedCel>& cels, int colorMap)
{
    std::string ani;
    for (size_t i = 0; i < cels.size(); ++i) {
        char file[96];
        std::snprintf(file, sizeof file, "%s_%03zu.png", name.c_str(), i);
        tree->addPackageFile("solarsys/" + std::string(file), EncodeIndexedPng(cels[i].size, cels[i].size, cels[i].pixels));
        const int hot = cels[i].size / 2;
        ani += std::string(file) + " 0 " + std::to_string(colorMap) + " " + std::to_string(hot) + " " +
               std::to_string(hot) + "\n";
    }
    tree->addPackageFile("solarsys/" + name + ".ani", ani);
    tree->define(key, "GFXRES:solarsys/" + name + ".ani");
}

// A small deterministic hash for crater and continent patterns.
uint32_t Mix(uint32_t a)
{
    a ^= a >> 16;
    a *= 0x7feb352dU;
    a ^= a >> 15;
    a *= 0x846ca68bU;
    return a ^ (a >> 16);
}

// Planet picture of size step d (0..5) lit from direction c (0..15).
// Pixel index 1 + 16·feature + shade: feature 0 plain ground, 1 craters
// and patches, 2 and 3 the two colours of bands; shade 0 dark .. 15 lit.
IndexedCel PlanetCel(int d, int c)
{
    static const int kSizes[6] = {5, 9, 13, 19, 27, 37};
    const int s = kSizes[d];
    IndexedCel cel{s, Bytes(size_t(s * s), 0)};
    // The light comes from the sun, opposite the world's direction from it.
    const double a = (c * 22.5 + 180.0) * kPi / 180.0;
    const double lx = std::sin(a), ly = -std::cos(a);
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) {
            const double px = (2.0 * x + 1 - s) / s, py = (2.0 * y + 1 - s) / s;
            const double r2 = px * px + py * py;
            if (r2 > 1.0)
                continue;
            const double pz = std::sqrt(1.0 - r2);
            const double lit = std::max(0.0, px * lx + py * ly + 0.35 * pz);
            const int shade = std::min(15, int(lit * 14.0) + 1);
            // Craters: a few round patches on a coarse grid.
            const int gx = int((px + 1) * 3), gy = int((py + 1) * 3);
            const uint32_t h = Mix(uint32_t(gx * 31 + gy * 7 + 5));
            const double cx = -1 + (gx + 0.5 + ((h & 7) - 3.5) / 10.0) / 3.0;
            const double cy = -1 + (gy + 0.5 + (((h >> 3) & 7) - 3.5) / 10.0) / 3.0;
            const bool crater = (h & 0x300) != 0 && (px - cx) * (px - cx) + (py - cy) * (py - cy) < 0.03;
            const int band = int((py + 1) * 4.0 + 0.6 * std::sin(px * 3.0));
            const int feature = crater ? 1 : 2 + (band & 1);
            cel.pixels[size_t(y * s + x)] = uint8_t(1 + 16 * feature + shade);
        }
    return cel;
}

struct Hue {
    uint8_t r, g, b;
};

// One colour map entry: slot, slot, then 256 colours.
Bytes ColorMapEntry(int slot, const std::vector<Hue>& palette)
{
    Bytes e{uint8_t(slot), uint8_t(slot)};
    for (int i = 0; i < 256; ++i) {
        const Hue h = i < int(palette.size()) ? palette[size_t(i)] : Hue{0, 0, 0};
        e.insert(e.end(), {h.r, h.g, h.b});
    }
    return e;
}


uint8_t Scale(int v, double k) { return uint8_t(std::min(255.0, std::max(0.0, v * k))); }

// The nine picture columns: ground, patches, and the two band colours.
struct ColumnLook {
    Hue ground, patch, bandA, bandB;
};
const ColumnLook kColumns[9] = {
    {{60, 110, 230}, {30, 60, 150}, {90, 140, 255}, {40, 80, 200}},     // 0 blue worlds
    {{70, 190, 70}, {30, 110, 30}, {120, 220, 90}, {40, 150, 60}},      // 1 green
    {{160, 160, 175}, {90, 90, 100}, {190, 190, 200}, {120, 120, 135}}, // 2 metal grey
    {{210, 60, 40}, {120, 25, 20}, {240, 100, 60}, {170, 40, 30}},      // 3 red
    {{225, 225, 225}, {150, 150, 160}, {245, 245, 245}, {190, 190, 200}}, // 4 white
    {{230, 190, 60}, {150, 110, 20}, {250, 220, 110}, {200, 150, 40}},  // 5 gold
    {{60, 210, 210}, {20, 120, 130}, {120, 240, 235}, {40, 170, 180}},  // 6 cyan
    {{160, 70, 210}, {90, 30, 130}, {200, 120, 240}, {120, 50, 170}},   // 7 purple
    {{240, 140, 40}, {150, 80, 20}, {255, 180, 90}, {200, 110, 30}},    // 8 orange
};

std::vector<Hue> PlanetPalette(const ColumnLook& look)
{
    std::vector<Hue> p(256, Hue{0, 0, 0});
    const Hue* features[4] = {&look.ground, &look.patch, &look.bandA, &look.bandB};
    for (int f = 0; f < 4; ++f)
        for (int s = 0; s < 16; ++s) {
            const double k = 0.15 + 0.85 * s / 15.0;
            const Hue& h = *features[f];
            p[size_t(1 + 16 * f + s)] = Hue{Scale(h.r, k), Scale(h.g, k), Scale(h.b, k)};
        }
    return p;
}

// Sun: index 1 + brightness (0..253), brightest at the centre, with a glow.
IndexedCel SunCel(int s)
{
    IndexedCel cel{s, Bytes(size_t(s * s), 0)};
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) {
            const double px = (2.0 * x + 1 - s) / s, py = (2.0 * y + 1 - s) / s;
            const double r = std::sqrt(px * px + py * py);
            if (r > 1.0)
                continue;
            const double k = r < 0.7 ? 1.0 - 0.3 * r : 0.79 * (1.0 - r) / 0.3;
            cel.pixels[size_t(y * s + x)] = uint8_t(1 + std::min(253, int(k * 253)));
        }
    return cel;
}

const Hue kStarHues[6] = {{90, 130, 255}, {60, 230, 60}, {255, 150, 30}, {255, 50, 40}, {245, 245, 255}, {255, 225, 60}};

std::vector<Hue> SunPalette(Hue h)
{
    std::vector<Hue> p(256, Hue{0, 0, 0});
    for (int i = 1; i < 256; ++i) {
        const double k = (i - 1) / 253.0;
        // Dark rim to a white-hot core.
        const double w = k > 0.75 ? (k - 0.75) * 3.0 : 0.0;
        p[size_t(i)] = Hue{uint8_t(std::min(255.0, h.r * k + 255 * w)), uint8_t(std::min(255.0, h.g * k + 255 * w)),
                           uint8_t(std::min(255.0, h.b * k + 255 * w))};
    }
    p[255] = h;
    return p;
}

// The flagship seen from above: a long hull with side pods.
bool Flagship(double x, double y)
{
    const bool hull = std::fabs(x) < 0.22 && y > -0.95 && y < 0.8;
    const bool nose = y < -0.4 && std::fabs(x) < (y + 1.0) * 0.4;
    const bool pods = std::fabs(std::fabs(x) - 0.55) < 0.18 && y > -0.1 && y < 0.75;
    const bool wing = std::fabs(x) < 0.7 && y > 0.05 && y < 0.3;
    return (hull && (y > -0.4 || nose)) || pods || wing;
}

std::vector<Cel> FlagshipFacings(Colour c)
{
    std::vector<Cel> cels;
    for (int f = 0; f < 16; ++f)
        cels.push_back(Shape(11, f * kPi / 8, c, Flagship));
    return cels;
}

// The planet data panel of icons (frame 20; frame 24 its second look): a
// frame with a small picture before each of the ten values, five on the
// left, five on the right, 19 pixels apart; clear inside, so that the
// turning world's redraws match it.
Cel PlanetDataIconPanel(bool second)
{
    const int w = 216, h = 98;
    Cel cel{RgbaPicture(w, h), 0, 0};
    const Hue edge = second ? Hue{170, 120, 40} : Hue{40, 110, 170};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            if (border)
                cel.picture.set(x, y, edge.r, edge.g, edge.b, 255);
        }
    static const Hue kIcon[10] = {{200, 200, 90}, {120, 200, 255}, {255, 120, 60}, {200, 200, 255}, {200, 120, 60},
                                  {170, 170, 170}, {90, 220, 90},  {255, 90, 255}, {255, 230, 80},  {120, 255, 200}};
    for (int i = 0; i < 10; ++i) {
        const int x0 = i < 5 ? 14 : 170, y0 = 4 + (i % 5) * 19;
        const Hue c = kIcon[i];
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x) {
                const int dx = x - 4, dy = y - 4;
                bool on = false;
                switch (i) {
                case 0: on = dx * dx + dy * dy <= 16 && dx * dx + dy * dy >= 9; break;  // orbit ring
                case 1: on = dy >= -1 && dy <= 2 && std::abs(dx) <= 4 - (dy < 0); break;  // cloud
                case 2: on = (std::abs(dx) <= 1 && dy <= 2) || dx * dx + (dy - 3) * (dy - 3) <= 2; break;  // thermometer
                case 3: on = std::abs(dy - ((x / 2) % 2 ? 1 : -1)) <= 0; break;  // wind
                case 4: on = std::abs(dy - (std::abs(dx) % 4 - 2)) <= 0; break;  // zigzag
                case 5: on = std::abs(dx) <= 3 && std::abs(dy) <= 3; break;  // mass
                case 6: on = dx * dx + dy * dy <= 12; break;  // radius
                case 7: on = (std::abs(dx) <= 1 && dy <= 1) || (dy >= 1 && std::abs(dx) <= 4 - dy); break;  // gravity
                case 8: on = dx * dx + dy * dy <= 5 || (std::abs(dx) == std::abs(dy) && std::abs(dx) >= 3) || (dx == 0 && std::abs(dy) >= 3) || (dy == 0 && std::abs(dx) >= 3); break;  // day
                default: on = std::abs(dx + dy) <= 0 || std::abs(dy) == 4; break;  // tilt
                }
                if (on)
                    cel.picture.set(x0 + x, y0 + y, c.r, c.g, c.b, 255);
            }
    }
    return cel;
}

// A character cell of the discovery report: a 5-pixel square (a plain
// mask, or a shaded green one for text gradients).
Cel ReportCell(bool shaded)
{
    Cel cel{RgbaPicture(5, 5), 0, 0};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            cel.picture.set(x, y, 0, uint8_t(shaded ? 40 + 6 * y : 57), 0, 255);
    return cel;
}

// Backdrop stars (0-15 small, 25-40 large) and the orbit objects (16-24).
std::vector<Cel> OrbitBackground(void)
{
    std::vector<Cel> cels;
    for (int i = 0; i < 8; ++i)
        cels.push_back(Dot(1, {uint8_t(70 + 10 * i), uint8_t(70 + 10 * i), uint8_t(90 + 10 * i), 255}));
    for (int i = 0; i < 8; ++i)
        cels.push_back(Dot(1 + (i == 7), {uint8_t(120 + 15 * i), uint8_t(120 + 15 * i), uint8_t(140 + 12 * i), 255}));
    for (int i = 16; i <= 24; ++i) {
        // Orbit objects: a rough rock (16), a wreck (19), a station (22), a
        // glowing shard (23); the rest small rocks.
        if (i == 19)
            cels.push_back(Shape(9, 0.4, {170, 120, 80, 255}, [](double x, double y) { return std::fabs(y + 0.3 * x) < 0.25 && std::fabs(x) < 0.9; }));
        else if (i == 22)
            cels.push_back(Shape(11, 0, {200, 200, 220, 255}, [](double x, double y) { return std::fabs(x) < 0.9 && std::fabs(y) < 0.2 ? true : x * x + y * y < 0.2; }));
        else if (i == 18 || i == 21)
            cels.push_back(ReportCell(i == 21));
        else if (i == 23)
            cels.push_back(Shape(9, 0, {120, 255, 200, 255}, [](double x, double y) { return std::fabs(x) + std::fabs(y) < 0.9; }));
        else if (i == 20 || i == 24)
            cels.push_back(PlanetDataIconPanel(i == 24));
        else
            cels.push_back(Shape(7, i * 0.5, {140, 130, 120, 255}, [](double x, double y) { return x * x + 1.4 * y * y < 0.8; }));
    }
    for (int i = 0; i < 16; ++i)
        cels.push_back(Dot(1 + (i >= 8) + (i == 15), {uint8_t(90 + 10 * i), uint8_t(90 + 10 * i), uint8_t(110 + 9 * i), 255}));
    return cels;
}

Cel Cloud(int w, int h, Hue hue, uint32_t seed)
{
    Cel cel{RgbaPicture(w, h), 0, 0};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double v = 0;
            for (int k = 0; k < 4; ++k) {
                const uint32_t m = Mix(seed + uint32_t(k));
                const double cx = (m & 255) / 255.0 * w, cy = ((m >> 8) & 255) / 255.0 * h, r = 40 + ((m >> 16) & 63);
                const double d2 = ((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (r * r);
                v += std::exp(-d2);
            }
            const double a = std::min(1.0, v * 0.6);
            cel.picture.set(x, y, hue.r, hue.g, hue.b, uint8_t(a * 140));
        }
    return cel;
}

}  // namespace

const char* SolarSystemGameString(int index)
{
    // Proper names of the worlds of Sol and of the special planets.
    static const char* const kNames[] = {
        "Mercury", "Venus", "Earth", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune", "Pluto",  // 405-413
        "Luna", "Io", "Europa", "Ganymede", "Callisto", "Titan", "Triton",                      // 414-420
    };
    if (index >= 405 && index <= 420)
        return kNames[index - 405];
    if (index >= 421 && index <= 436) {
        // The planet names of an ordinary system, by planet number.
        static const char* const kOrdinal[] = {"Planet I",   "Planet II",   "Planet III", "Planet IV",
                                               "Planet V",   "Planet VI",   "Planet VII", "Planet VIII",
                                               "Planet IX",  "Planet X",    "Planet XI",  "Planet XII",
                                               "Planet XIII", "Planet XIV", "Planet XV",  "Planet XVI"};
        return kOrdinal[index - 421];
    }
    switch (index) {
    case 438: return "Colony World";
    case 439: return "Charon";
    case 440: return "Rindak Home";
    case 441: return "Omberlux Home";
    case 442: return "Kessik Home";
    case 443: return "Nuvari Home";
    case 444: return "Lyssane Home";
    case 445: return "Hollek Home";
    case 446: return "Harnask Home";
    case 447: return "Egg Case World";
    default: return nullptr;
    }
}

void AddSolarSystemContent(ContentTree* tree)
{
    std::vector<IndexedCel> planets;
    for (int d = 0; d < 6; ++d)
        for (int c = 0; c < 16; ++c)
            planets.push_back(PlanetCel(d, c));
    AddIndexedAnimation(tree, "graphics.planets", "planets", planets, kPlanetMap);
    std::vector<Bytes> columns;
    for (const ColumnLook& look : kColumns)
        columns.push_back(ColorMapEntry(kPlanetMap, PlanetPalette(look)));
    tree->addPackageFile("colors/orbplan.ct", BinaryTableFile(columns));
    tree->define("colortable.orbplan", "BINTAB:colors/orbplan.ct");

    std::vector<IndexedCel> suns;
    for (int s : {9, 13, 19, 27, 37})
        suns.push_back(SunCel(s));
    AddIndexedAnimation(tree, "graphics.truespacesun", "sun", suns, kSunMap);
    std::vector<Bytes> stars;
    for (const Hue& h : kStarHues)
        stars.push_back(ColorMapEntry(kSunMap, SunPalette(h)));
    tree->addPackageFile("colors/truespace.ct", BinaryTableFile(stars));
    tree->define("colortable.truespace", "BINTAB:colors/truespace.ct");

    AddAnimation(tree, "graphics.flagship", "solarsys", "flagship", FlagshipFacings({210, 220, 255, 255}));
    AddAnimation(tree, "graphics.flagship.red", "solarsys", "flagship-red", FlagshipFacings({255, 90, 80, 255}));
    AddAnimation(tree, "graphics.orbitbackground", "solarsys", "orbitbackground", OrbitBackground());

    // The encounter's backdrop without nebulae: dark space with a few stars,
    // and across its top a pale plate on which the red alert writes its
    // three dark red lines (baselines 10, 22 and 34).
    Cel segue{RgbaPicture(243, 227), 0, 0};
    constexpr int kPlateTop = 2, kPlateBottom = 39;
    for (int y = 0; y < 227; ++y)
        for (int x = 0; x < 243; ++x) {
            const bool star = Mix(uint32_t(y * 243 + x)) % 211 == 0;
            if (y >= kPlateTop && y < kPlateBottom) {
                const uint8_t g = (y == kPlateTop || y == kPlateBottom - 1) ? 0x9C : 0xDE;
                segue.picture.set(x, y, g, g, g, 255);
            } else {
                segue.picture.set(x, y, star ? 200 : 0, star ? 200 : 0, star ? 220 : uint8_t(10 + y / 16), 255);
            }
        }
    AddAnimation(tree, "graphics.segue", "solarsys", "segue", {segue});

    std::string list;
    const Hue clouds[2] = {{120, 60, 200}, {40, 160, 170}};
    for (int i = 0; i < 2; ++i) {
        const std::string name = "nebula" + std::to_string(i);
        std::vector<Cel> cel{Cloud(243, 227, clouds[i], uint32_t(17 + 31 * i))};
        AddAnimation(tree, "graphics.nebula." + std::to_string(i), "nebulae", name, cel);
        list += "#(NEBULA_" + std::to_string(i) + ")\nnebulae/" + name + ".ani\n";
    }
    tree->addPackageFile("nebulae/nebulae.txt", list);
    tree->define("nebula.resource", "STRTAB:nebulae/nebulae.txt");

    // Space music of the species whose sphere holds a system.
    static const char* const kSpecies[] = {"quendel", "vyllix",  "plim",   "dravvi", "kessik",   "nuvari",
                                           "brogmash", "hollek", "ganz",   "corvath", "harnask", "gostrane",
                                           "wezzet",  "zibbit",  "xandrel", "fenlimbop", "lyssane", "temurak"};
    // (they play the common space piece of the sound content)
    for (const char* s : kSpecies)
        tree->define(std::string("space.") + s + ".music", "MUSICRES:music/space.ogg");
}
