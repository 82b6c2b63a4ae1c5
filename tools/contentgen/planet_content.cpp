// Planet content: the colour maps and translate tables that colour each
// planet type's surface, the scan colour maps, the node icons and landing
// cursor of "graphics.miscdata", the life forms and their canister, the
// orbit-entry picture, the 3DO-style sphere shades, the shield images and
// the game strings of the orbit and scan screens.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "binary_table.h"
#include "content_tree.h"
#include "game/battle/planet_types.h"
#include "png_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Rgb {
    int r, g, b;
};


int Clamp(int v) { return std::clamp(v, 0, 255); }

// The two colours a surface of each type runs between (low ground, high
// ground), so that the surfaces look like their type's name.
struct TypeLook {
    Rgb low, high;
};

TypeLook LookOfType(int t)
{
    static const TypeLook kLooks[kPlanetTypeCount] = {
        {{60, 50, 30}, {200, 180, 120}},   // oolite
        {{70, 70, 20}, {230, 230, 120}},   // yttric
        {{20, 20, 40}, {160, 160, 220}},   // quasidegenerate
        {{60, 40, 60}, {200, 160, 200}},   // lanthanide
        {{80, 60, 0}, {255, 220, 60}},     // treasure
        {{70, 70, 40}, {220, 220, 170}},   // urea
        {{50, 50, 60}, {200, 200, 220}},   // metal
        {{20, 60, 0}, {160, 255, 60}},     // radioactive
        {{80, 80, 90}, {240, 230, 250}},   // opalescent
        {{0, 60, 70}, {80, 230, 240}},     // cyanic
        {{60, 70, 0}, {210, 240, 40}},     // acid
        {{70, 70, 70}, {230, 230, 200}},   // alkali
        {{50, 70, 50}, {190, 230, 190}},   // halide
        {{0, 50, 0}, {60, 220, 60}},       // green
        {{70, 30, 10}, {230, 130, 60}},    // copper
        {{30, 30, 30}, {140, 140, 130}},   // carbide
        {{0, 0, 70}, {60, 80, 240}},       // ultramarine
        {{60, 60, 50}, {220, 220, 200}},   // noble
        {{10, 40, 90}, {110, 170, 255}},   // azure
        {{50, 40, 30}, {170, 150, 120}},   // chondrite
        {{50, 0, 60}, {190, 60, 220}},     // purple
        {{40, 40, 40}, {120, 110, 100}},   // superdense
        {{70, 80, 90}, {220, 240, 250}},   // pellucid
        {{80, 60, 40}, {210, 180, 140}},   // dust
        {{70, 0, 10}, {230, 30, 50}},      // crimson
        {{10, 10, 10}, {80, 70, 80}},      // cimmerian
        {{70, 10, 0}, {255, 90, 40}},      // infrared
        {{60, 60, 60}, {210, 210, 200}},   // selenic
        {{80, 60, 0}, {250, 200, 40}},     // auric
        {{40, 70, 0}, {200, 255, 80}},     // fluorescent
        {{40, 0, 80}, {170, 90, 255}},     // ultraviolet
        {{40, 20, 20}, {170, 120, 110}},   // plutonic
        {{120, 0, 120}, {0, 220, 220}},    // rainbow
        {{50, 40, 40}, {180, 160, 150}},   // shattered
        {{0, 20, 80}, {60, 100, 230}},     // sapphire
        {{30, 60, 10}, {150, 200, 70}},    // organic
        {{60, 50, 70}, {190, 170, 210}},   // xenolithic
        {{70, 20, 20}, {220, 110, 100}},   // redux
        {{50, 40, 10}, {170, 150, 60}},    // primordial
        {{0, 70, 30}, {40, 230, 120}},     // emerald
        {{40, 70, 10}, {180, 240, 90}},    // chlorine
        {{40, 40, 60}, {150, 150, 220}},   // magnetic
        {{0, 30, 110}, {120, 200, 255}},   // water
        {{60, 50, 40}, {190, 170, 150}},   // telluric
        {{30, 20, 10}, {150, 110, 60}},    // hydrocarbon
        {{50, 0, 50}, {190, 70, 160}},     // iodine
        {{60, 60, 20}, {210, 210, 110}},   // vinylogous
        {{80, 0, 20}, {240, 40, 80}},      // ruby
        {{60, 10, 0}, {255, 140, 0}},      // magma
        {{50, 10, 10}, {150, 50, 60}},     // maroon
        {{0, 20, 90}, {120, 160, 255}},    // bluegas
        {{0, 70, 80}, {130, 240, 240}},    // cyangas
        {{0, 60, 10}, {130, 240, 120}},    // greengas
        {{50, 50, 50}, {210, 210, 210}},   // greygas
        {{90, 40, 0}, {255, 180, 80}},     // orangegas
        {{50, 0, 70}, {200, 120, 240}},    // purplegas
        {{90, 0, 0}, {255, 110, 90}},      // redgas
        {{60, 0, 90}, {220, 130, 255}},    // violetgas
        {{90, 80, 0}, {255, 240, 110}},    // yellowgas
    };
    return kLooks[std::clamp(t, 0, kPlanetTypeCount - 1)];
}

// A colour map of 128 entries (palette indexes 0..127) running from low to
// high ground; gas giants stripe between the two colours instead. Cold
// worlds are frosted, hot ones glow red.
Bytes ColorMapOf(const TypeLook& look, bool gas, int climate)
{
    Bytes data{0, 127};
    for (int p = 0; p < 128; ++p) {
        int t = p * 256 / 127;
        if (gas)
            t = 128 + (((p * 5) % 64) - 32) * 3 + (p - 64);
        t = std::clamp(t, 0, 256);
        int r = look.low.r + (look.high.r - look.low.r) * t / 256;
        int g = look.low.g + (look.high.g - look.low.g) * t / 256;
        int b = look.low.b + (look.high.b - look.low.b) * t / 256;
        if (climate == 0 && p > 90) {  // ice caps on the heights of cold worlds
            r = g = b = 180 + (p - 90);
        } else if (climate == 2) {
            r = r + (255 - r) / 3;
            g = g * 3 / 4;
            b = b * 2 / 3;
        }
        data.insert(data.end(), {uint8_t(Clamp(r)), uint8_t(Clamp(g)), uint8_t(Clamp(b))});
    }
    return data;
}

// The translate table: band thresholds for the flat sphere style, then
// colour index i to palette index i / 2: a type's base elevation puts its
// ground in the middle of the map.
Bytes TranslateTable(bool gas)
{
    Bytes data;
    for (int v : {96, 150, 200}) {
        data.push_back(uint8_t(v >> 8));
        data.push_back(uint8_t(v));
    }
    for (int i = 0; i < 256; ++i)
        data.push_back(uint8_t(gas ? i / 2 : i / 2));
    return data;
}

void AddColorTables(ContentTree* tree)
{
    const Bytes xlat = TranslateTable(false), gasXlat = TranslateTable(true);
    const Bytes xlatTable = BinaryTableFile({xlat, xlat, xlat});
    const Bytes gasXlatTable = BinaryTableFile({gasXlat, gasXlat, gasXlat});
    for (int t = 0; t < kPlanetTypeCount; ++t) {
        const std::string name = PlanetTypeNames[t];
        const bool gas = t >= 50;
        const TypeLook look = LookOfType(t);
        tree->addPackageFile("planets/" + name + ".ct",
                             BinaryTableFile({ColorMapOf(look, gas, 0), ColorMapOf(look, gas, 1), ColorMapOf(look, gas, 2)}));
        tree->addPackageFile("planets/" + name + ".xlt", gas ? gasXlatTable : xlatTable);
        tree->define("planet." + name + ".colortable", "BINTAB:planets/" + name + ".ct");
        tree->define("planet." + name + ".translatetable", "BINTAB:planets/" + name + ".xlt");
    }
    const TypeLook shield{{90, 0, 0}, {255, 80, 80}};
    tree->addPackageFile("planets/shielded.ct", BinaryTableFile({ColorMapOf(shield, false, 1), ColorMapOf(shield, false, 1),
                                                             ColorMapOf(shield, false, 1)}));
    tree->define("planet.shielded.colortable", "BINTAB:planets/shielded.ct");
    tree->addPackageFile("planets/special.xlt", BinaryTableFile({xlat}));
    tree->define("planet.specialcolormap.translatetable", "BINTAB:planets/special.xlt");
    // The scan pictures of a surface: greys in red, white and green.
    const TypeLook scans[3] = {{{40, 0, 0}, {255, 60, 60}}, {{50, 50, 50}, {255, 255, 255}}, {{0, 40, 0}, {60, 255, 60}}};
    tree->addPackageFile("planets/scans.ct", BinaryTableFile({ColorMapOf(scans[0], false, 1), ColorMapOf(scans[1], false, 1),
                                                          ColorMapOf(scans[2], false, 1)}));
    tree->define("planet.scans.colortable", "BINTAB:planets/scans.ct");
}

// --- pictures ---

struct Cel {
    RgbaPicture picture;
    int hotX, hotY;
};

void AddCels(ContentTree* tree, const std::string& key, const std::string& dir, const std::string& name,
             const std::vector<Cel>& cels)
{
    std::string ani;
    for (size_t i = 0; i < cels.size(); ++i) {
        char file[96];
        std::snprintf(file, sizeof file, "%s_%03zu.png", name.c_str(), i);
        tree->addPackageFile(dir + "/" + file, EncodeRgbaPng(cels[i].picture));
        ani += std::string(file) + " -1 -1 " + std::to_string(cels[i].hotX) + " " + std::to_string(cels[i].hotY) + "\n";
    }
    tree->addPackageFile(dir + "/" + name + ".ani", ani);
    tree->define(key, "GFXRES:" + dir + "/" + name + ".ani");
}

void Disc(RgbaPicture& p, double cx, double cy, double r, Rgb c, int a = 255)
{
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            if (dx * dx + dy * dy <= r * r)
                p.set(x, y, uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), uint8_t(a));
        }
}

// Energy: a yellow four-pointed spark that grows over the flash frames.
Cel EnergyIcon(int step)
{
    RgbaPicture p(9, 9);
    const int arm = 1 + step;
    for (int i = -arm; i <= arm; ++i) {
        p.set(4 + i, 4, 255, 230, 40, 255);
        p.set(4, 4 + i, 255, 230, 40, 255);
    }
    p.set(4, 4, 255, 255, 255, 255);
    return {p, 4, 4};
}

// Life: a pink blob with legs, larger on later frames; pink, so that it
// stands out from every mineral and from the life scan's green map.
Cel LifeIcon(int step)
{
    RgbaPicture p(9, 9);
    Disc(p, 4.5, 4.5, 1.5 + step * 0.6, {255, 110, 200});
    p.set(1, 7, 255, 110, 200, 255);
    p.set(7, 7, 255, 110, 200, 255);
    p.set(4, 4, 120, 30, 90, 255);
    return {p, 4, 4};
}

// Minerals of category c (0..7): a diamond of the category's colour, one
// size per frame.
Cel MineralIcon(int category, int size)
{
    // The colours the load screen's summary writes the amounts in, in the
    // same category order (common, corrosive, base metal, noble, rare
    // earth, precious, radioactive, exotic), so the cargo screen's icons
    // match them.
    static const Rgb kCategory[8] = {{16, 115, 156}, {206, 0, 0},   {132, 132, 132}, {24, 41, 247},
                                     {0, 198, 0},    {222, 222, 0}, {247, 107, 0},   {165, 0, 165}};
    RgbaPicture p(9, 9);
    const int r = 1 + size;
    const Rgb c = kCategory[category & 7];
    for (int y = -r; y <= r; ++y)
        for (int x = -r; x <= r; ++x)
            if (std::abs(x) + std::abs(y) <= r)
                p.set(4 + x, 4 + y, uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), 255);
    return {p, 4, 4};
}

// The landing cursor: a cross with an open centre (drawn as a grey
// silhouette by the scan screen).
Cel LandingCursor(void)
{
    RgbaPicture p(11, 11);
    for (int i = 0; i < 11; ++i)
        if (i < 4 || i > 6) {
            p.set(i, 5, 255, 255, 255, 255);
            p.set(5, i, 255, 255, 255, 255);
        }
    return {p, 5, 5};
}

// Rewrites "graphics.miscdata" with the node icons in frames 0..47 and the
// landing cursor in frame 105, keeping every other frame the kernel content
// made and adding plain frames up to the cursor.
void AddMiscData(ContentTree* tree)
{
    const std::string aniPath = "kernel/miscdata.ani";
    std::vector<std::string> lines;
    auto it = tree->package.find(aniPath);
    if (it != tree->package.end()) {
        std::string text(it->second.begin(), it->second.end());
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            if (end > start)
                lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
    }
    auto put = [&](int index, const Cel& cel) {
        char file[64];
        std::snprintf(file, sizeof file, "planetmisc_%03d.png", index);
        tree->addPackageFile(std::string("kernel/") + file, EncodeRgbaPng(cel.picture));
        if (int(lines.size()) <= index)
            lines.resize(size_t(index) + 1);
        lines[size_t(index)] =
            std::string(file) + " -1 -1 " + std::to_string(cel.hotX) + " " + std::to_string(cel.hotY);
    };
    for (int i = 0; i < 4; ++i)
        put(i, EnergyIcon(i));
    for (int i = 0; i < 4; ++i)
        put(4 + i, LifeIcon(i));
    for (int c = 0; c < 8; ++c)
        for (int s = 0; s < 5; ++s)
            put(8 + c * 5 + s, MineralIcon(c, s));
    put(105, LandingCursor());
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].empty()) {
            RgbaPicture p(16, 16);
            Disc(p, 8, 8, 6, {120, 60, 60});
            put(int(i), Cel{p, 0, 0});
        }
    std::string ani;
    for (const std::string& l : lines)
        ani += l + "\n";
    tree->addPackageFile(aniPath, ani);
    tree->define("graphics.miscdata", "GFXRES:" + aniPath);
}

// The 26 creature kinds: each a body of its own shape and colour, legs or
// feelers moving over four frames. "graphics.lifecan" is the canister a
// dead creature leaves.
void AddLifeForms(ContentTree* tree)
{
    for (int kind = 0; kind < 26; ++kind) {
        std::vector<Cel> cels;
        const Rgb body{Clamp(60 + (kind * 53) % 196), Clamp(60 + (kind * 97) % 196), Clamp(60 + (kind * 31) % 196)};
        const int shape = kind % 4;
        for (int f = 0; f < 4; ++f) {
            RgbaPicture p(13, 13);
            if (shape == 0)
                Disc(p, 6.5, 6.5, 4.5, body);
            else if (shape == 1)
                for (int y = 3; y < 10; ++y)
                    for (int x = 2; x < 11; ++x)
                        p.set(x, y, uint8_t(body.r), uint8_t(body.g), uint8_t(body.b), 255);
            else if (shape == 2)
                for (int y = 2; y < 11; ++y)
                    for (int x = 6 - (y - 2) / 2; x <= 6 + (y - 2) / 2; ++x)
                        p.set(x, y, uint8_t(body.r), uint8_t(body.g), uint8_t(body.b), 255);
            else
                for (int i = 0; i < 3; ++i)
                    Disc(p, 3.5 + i * 3, 6.5, 2.2, body);
            const int swing = (f & 1) ? 1 : -1;
            for (int leg = 0; leg < 2; ++leg) {
                const int x = leg ? 10 : 2;
                p.set(x + swing, 11, 255, 255, 255, 255);
                p.set(x - swing, 12, 255, 255, 255, 255);
            }
            p.set(5, 5, 0, 0, 0, 255);
            p.set(8, 5, 0, 0, 0, 255);
            cels.push_back({p, 6, 6});
        }
        char key[32], name[32];
        std::snprintf(key, sizeof key, "graphics.life.%d", kind);
        std::snprintf(name, sizeof name, "life%02d", kind);
        AddCels(tree, key, "planets/life", name, cels);
    }
    RgbaPicture can(7, 9);
    for (int y = 1; y < 9; ++y)
        for (int x = 1; x < 6; ++x)
            can.set(x, y, 200, 200, 210, 255);
    for (int x = 0; x < 7; ++x)
        can.set(x, 0, 60, 230, 60, 255);
    AddCels(tree, "graphics.lifecan", "planets/life", "lifecan", {{can, 3, 4}});
}

// The picture shown while the flagship enters orbit: frame 0 a world's
// limb rising, frame 1 the same darker (under the orbit-entry text).
void AddOrbitEnter(ContentTree* tree)
{
    std::vector<Cel> cels;
    for (int f = 0; f < 2; ++f) {
        const int w = 260, h = 130;
        RgbaPicture p(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double dx = x - w * 0.5, dy = y - h * 2.2;
                const double d = std::sqrt(dx * dx + dy * dy);
                const double limb = h * 1.9;
                int r = 0, g = 0, b = ((x * 7 + y * 13) % 97 == 0) ? 200 : 10;
                if (d < limb) {
                    const int v = int(40 + 160 * std::max(0.0, 1 - (limb - d) / 120));
                    r = v / 3;
                    g = v / 2;
                    b = v;
                } else if (d < limb + 6) {
                    r = 80, g = 140, b = 255;
                }
                if (f == 1)
                    r /= 2, g /= 2, b /= 2;
                p.set(x, y, uint8_t(r), uint8_t(g), uint8_t(b), 255);
            }
        cels.push_back({p, 0, 0});
    }
    AddCels(tree, "graphics.orbitenter", "planets", "orbitenter", cels);
}

// 3DO-style sphere shades: 16 frames of 67 x 67, one per light direction;
// each pixel's colour is subtracted from the texture; red 255 marks the
// pixels outside the world.
void AddSphereShades(ContentTree* tree)
{
    const double pi = 3.14159265358979323846;
    const int R = 33, side = 2 * R + 1;
    std::vector<Cel> cels;
    for (int k = 0; k < 16; ++k) {
        const double angle = k * 2 * pi / 16;
        const double lx = -std::sin(angle) * 0.6, ly = std::cos(angle) * 0.6, lz = 0.8;
        RgbaPicture p(side, side);
        for (int y = -R; y <= R; ++y)
            for (int x = -R; x <= R; ++x) {
                const double d2 = double(x) * x + double(y) * y;
                if (d2 > double(R) * R) {
                    p.set(x + R, y + R, 255, 0, 0, 255);
                    continue;
                }
                const double z = std::sqrt(double(R) * R - d2);
                const double l = std::max(0.1, (x * lx + y * ly + z * lz) / R);
                const int shade = std::min(254, int((1 - l) * 230));
                p.set(x + R, y + R, uint8_t(shade), uint8_t(shade), uint8_t(shade), 255);
            }
        cels.push_back({p, R + 1, R + 1});
    }
    AddCels(tree, "graphics.3do.shade", "planets", "shade3do", cels);
}

// The shield over a shielded world: a red halo 7 pixels wide round the
// 33-pixel sphere, opaque in the flat style, translucent in the 3DO style.
void AddShields(ContentTree* tree)
{
    const int R = 33, Rs = 40, side = 2 * Rs + 1;
    for (int style = 0; style < 2; ++style) {
        RgbaPicture p(side, side);
        for (int y = -Rs; y <= Rs; ++y)
            for (int x = -Rs; x <= Rs; ++x) {
                const double d = std::sqrt(double(x) * x + double(y) * y);
                if (d <= R || d > Rs)
                    continue;
                const int v = int(220 - (d - R) * 165 / 7);
                if (style == 0)
                    p.set(x + Rs, y + Rs, uint8_t(std::max(v, 0)), 0, 0, 255);
                else
                    p.set(x + Rs, y + Rs, 255, 0, 0, uint8_t(std::max(v, 0)));
            }
        AddCels(tree, style == 0 ? "graphics.dos.shield" : "graphics.3do.shield", "planets",
                style == 0 ? "shielddos" : "shield3do", {{p, Rs + 1, Rs + 1}});
    }
}

std::string Capitalised(const char* name)
{
    std::string s = name;
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z')
        s[0] = char(s[0] - 'a' + 'A');
    return s;
}

}  // namespace

const char* PlanetGameString(int index)
{
    static std::string buffer;
    if (index >= 329 && index < 329 + 50) {
        buffer = Capitalised(PlanetTypeNames[index - 329]);
        return buffer.c_str();
    }
    if (index >= 381 && index <= 389) {
        static const char* const kGas[] = {"Blue Gas Giant",   "Cyan Gas Giant", "Green Gas Giant",
                                           "Grey Gas Giant",   "Orange Gas Giant", "Purple Gas Giant",
                                           "Red Gas Giant",    "Violet Gas Giant", "Yellow Gas Giant"};
        return kGas[index - 381];
    }
    switch (index) {
    case 325: return "MINERAL SCAN";
    case 326: return "ENERGY SCAN";
    case 327: return "BIOLOGICAL SCAN";
    case 328: return "(MORE)";  // a discovery report goes on after a key
    case 379: return "World";
    case 380: return "Gas Giant";
    case 523: return "Cost: ";
    case 526: return "ENTERING STANDARD ORBIT\n|4|Scanners ready";
    case 620: return "Orbit: ";
    case 621: return " AU";
    case 622: return "Atmo: ";
    case 623: return "SUPER THICK";
    case 624: return "VACUUM";
    case 625: return " atm";
    case 626: return "Temp: ";
    case 627: return "Weather: ";
    case 628: return "NONE";
    case 629: return "Class";
    case 630: return "Tectonics: ";
    case 631: return "Mass: ";
    case 632: return " e";
    case 633: return "Radius: ";
    case 634: return "Gravity: ";
    case 635: return " g";
    case 636: return "Day: ";
    case 637: return " days";
    case 638: return "Tilt: ";
    default: return nullptr;
    }
}

void AddPlanetContent(ContentTree* tree)
{
    AddColorTables(tree);
    AddMiscData(tree);
    AddLifeForms(tree);
    AddOrbitEnter(tree);
    AddSphereShades(tree);
    AddShields(tree);
}
