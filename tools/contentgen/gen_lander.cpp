// The lander's default content: the lander in 16 facings with its shots,
// status pictures, explosion and crew icons; its shield outlines, launch
// and return pictures, upgrade layers; earthquakes, lava spots and
// lightning; the lander's thirteen sounds; and the names of the minerals
// and creatures its pickup message shows.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "content_tree.h"
#include "sound_synth.h"
#include "species_art.h"

namespace {

using namespace shipart;

constexpr double kTurn = 2 * kPi / 16;

// The lander: a round cabin on three legs, pointing up at facing 0.
bool LanderShape(double x, double y)
{
    if (Disc(x, y + 0.15, 0.5))
        return true;
    if (y > 0.2 && y < 0.9 && std::fabs(x) < 0.12)
        return true;  // the middle leg
    for (double side : {-1.0, 1.0}) {
        const double lx = side * (0.35 + (y - 0.3) * 0.6);
        if (y > 0.3 && y < 0.9 && std::fabs(x - lx) < 0.12)
            return true;
    }
    return y < -0.3 && y > -0.95 && std::fabs(x) < 0.14;  // the nose
}

Cel LanderFacing(int facing, Colour body)
{
    return Painted(15, facing * kTurn, [&](double x, double y, Colour* out) {
        if (!LanderShape(x, y))
            return false;
        const bool window = Disc(x, y + 0.1, 0.2);
        *out = window ? Colour{40, 60, 120, 255} : body;
        if (y < -0.3)
            *out = Colour{255, 90, 40, 255};  // the nose marks the facing
        return true;
    });
}

Cel ShotFacing(int facing)
{
    return Shape(7, facing * kTurn, Colour{255, 255, 120, 255},
                 [](double x, double y) { return std::fabs(x) < 0.3 && std::fabs(y) < 0.9; });
}

Cel Box(int w, int h, Colour c, bool outline = false)
{
    Cel cel{RgbaPicture(w, h), 0, 0};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!outline || x == 0 || y == 0 || x == w - 1 || y == h - 1)
                cel.picture.set(x, y, c.r, c.g, c.b, c.a);
    return cel;
}

Cel ExplosionImage(int i)
{
    const double r = 0.25 + i * 0.08;
    return Painted(21, 0, [&](double x, double y, Colour* out) {
        const double d = std::sqrt(x * x + y * y);
        if (d > r)
            return false;
        const int fade = 255 - i * 20;
        *out = d < r * 0.5 ? Colour{255, 255, uint8_t(160 - i * 12), uint8_t(fade)}
                           : Colour{255, uint8_t(140 - i * 10), 20, uint8_t(fade)};
        return true;
    });
}

// Where the status pictures put things: the lander area of the status
// panel (56 x 53, 3DO style) or the lander box (27 x 67, PC style). Every
// status frame is stamped at the area's top-left corner; a frame smaller
// than the area carries its place in a negative hot spot.
struct StatusLayout {
    int w, h;                   // the area
    int gaugeTop, gaugeRows;    // free-room gauge at x 1..4
    int bodyX, bodyY, bodyW, bodyH;  // the lander picture
    int bayX, bayY, bayW, bayH;      // the crew bay under the crew slots
    int shotX, shotY, speedX, speedY, cargoX, cargoY;
    int shieldX, shieldY, shieldStepX, shieldStepY;
    // Black round the lander's own picture (frame 32) left, right and
    // below its area: in the status panel the area lies over the ship bay
    // of the flagship's picture, which is wider and taller, so that none of
    // the flagship shows beside or under the lander (and the caption under
    // the lander sits on that black).
    int padLeft, padRight, padBottom;
};
// The status panel's ship bay is (2, 45, 60, 65), the area (4, 45, 56, 53).
constexpr StatusLayout k3doLayout{56, 53, 2, 50, 10, 8, 40, 36, 10, 27, 37, 13,
                                  28, 8, 18, 44, 44, 30, 33, 44, 4, 0, 2, 2, 12};
constexpr StatusLayout kPcLayout{27, 67, 1, 64, 6, 16, 17, 30, 5, 20, 17, 25,
                                 12, 10, 7, 50, 16, 54, 5, 60, 4, 0, 0, 0, 0};

Cel Placed(Cel cel, int x, int y)
{
    cel.hotX = -x;
    cel.hotY = -y;
    return cel;
}

// The lander as the status panel shows it: the free-room gauge on the
// left, the lander facing up; with `bay` the empty crew bay over it.
Cel StatusPicture(const StatusLayout& l, Colour body, bool bay)
{
    Cel cel{RgbaPicture(l.w, l.h), 0, 0};
    // The free room (status) or the empty mineral and biological gauges the
    // excursion fills (crew loading), on the left and the right edge.
    for (int r = 0; r < l.gaugeRows; ++r)
        for (int x = 0; x < 4; ++x) {
            const int g = 90 + r * 120 / l.gaugeRows;
            if (bay) {
                cel.picture.set(1 + x, l.gaugeTop + r, 45, 45, 50, 255);
                cel.picture.set(l.w - 5 + x, l.gaugeTop + r, 45, 45, 50, 255);
            } else {
                cel.picture.set(1 + x, l.gaugeTop + r, uint8_t(g + 40), uint8_t(g), 40, 255);
            }
        }
    for (int y = 0; y < l.bodyH; ++y)
        for (int x = 0; x < l.bodyW; ++x) {
            const double nx = (x + 0.5) / l.bodyW * 2 - 1, ny = (y + 0.5) / l.bodyH * 2 - 1;
            if (!LanderShape(nx, ny))
                continue;
            const bool window = Disc(nx, ny + 0.1, 0.2);
            const Colour c = window ? Colour{40, 60, 120, 255} : body;
            cel.picture.set(l.bodyX + x, l.bodyY + y, c.r, c.g, c.b, c.a);
        }
    if (bay)
        for (int y = 0; y < l.bayH; ++y)
            for (int x = 0; x < l.bayW; ++x) {
                const bool edge = x == 0 || y == 0 || x == l.bayW - 1 || y == l.bayH - 1;
                cel.picture.set(l.bayX + x, l.bayY + y, edge ? 140 : 30, edge ? 140 : 30, edge ? 150 : 40, 255);
            }
    return cel;
}

// The picture moved into a black frame of the layout's padding, its hot
// spot keeping it where it was.
Cel Padded(const Cel& cel, const StatusLayout& l)
{
    if (!l.padLeft && !l.padRight && !l.padBottom)
        return cel;
    const int w = l.w + l.padLeft + l.padRight, h = l.h + l.padBottom;
    Cel out{RgbaPicture(w, h), cel.hotX + l.padLeft, cel.hotY};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int sx = x - l.padLeft;
            if (sx >= 0 && sx < l.w && y < l.h) {
                const size_t at = size_t(y * l.w + sx) * 4;
                const uint8_t* p = &cel.picture.rgba[at];
                out.picture.set(x, y, p[0], p[1], p[2], p[3]);
            } else {
                out.picture.set(x, y, 0, 0, 0, 255);
            }
        }
    return out;
}

std::vector<Cel> LanderFrames(Colour body, const StatusLayout& l)
{
    std::vector<Cel> cels;
    for (int f = 0; f < 16; ++f)
        cels.push_back(LanderFacing(f, body));
    for (int f = 0; f < 16; ++f)
        cels.push_back(ShotFacing(f));
    // 32 the lander in the status panel, 33 while the crew boards.
    cels.push_back(Padded(StatusPicture(l, body, false), l));
    cels.push_back(StatusPicture(l, Colour{160, 200, 255, 255}, true));
    cels.push_back(Placed(Box(3, 5, {255, 255, 120, 255}), l.shotX, l.shotY));      // 34 shot overlay
    cels.push_back(Placed(Box(5, 2, {120, 255, 120, 255}), l.speedX, l.speedY));    // 35 speed
    cels.push_back(Placed(Box(5, 2, {80, 200, 80, 255}), l.speedX + 8, l.speedY));  // 36 speed, second
    const Colour shields[4] = {{255, 230, 60, 255}, {120, 200, 255, 255}, {220, 220, 255, 255}, {255, 100, 40, 255}};
    for (int i = 0; i < 4; ++i)  // 37 quake, 38 creature, 39 lightning, 40 heat shield
        cels.push_back(Placed(Box(4, 4, shields[i]), l.shieldX + i * l.shieldStepX, l.shieldY + i * l.shieldStepY));
    cels.push_back(Box(4, 1, {60, 220, 60, 255}));    // 41 biological gauge unit
    cels.push_back(Box(4, 1, {60, 160, 60, 255}));    // 42
    cels.push_back(Box(4, 1, {230, 180, 60, 255}));   // 43 mineral gauge unit
    cels.push_back(Box(4, 1, {170, 130, 40, 255}));   // 44
    cels.push_back(Box(1, 1, {0, 0, 0, 0}));          // 45
    for (int i = 0; i < 9; ++i)
        cels.push_back(ExplosionImage(i));            // 46-54
    cels.push_back(Box(4, 4, {120, 255, 120, 255}));  // 55 crew member
    cels.push_back(Box(4, 4, {60, 60, 60, 255}));     // 56 empty slot
    cels.push_back(Placed(Box(13, 2, {255, 120, 255, 255}), l.speedX, l.speedY));  // 57 improved speed
    cels.push_back(Placed(Box(3, 7, {255, 120, 60, 255}), l.shotX, l.shotY));      // 58 improved shot
    cels.push_back(Placed(Box(5, 3, {120, 160, 255, 255}), l.cargoX, l.cargoY));   // 59 improved cargo
    return cels;
}

// Earthquake: brown rings spreading out and fading.
std::vector<Cel> QuakeFrames()
{
    std::vector<Cel> cels;
    for (int i = 0; i < 14; ++i) {
        const double r = 0.2 + i * 0.055;
        cels.push_back(Painted(25, 0, [&](double x, double y, Colour* out) {
            const double d = std::sqrt(x * x + y * y * 2.0);
            if (d > r || d < r - 0.18)
                return false;
            *out = Colour{200, 140, 70, uint8_t(255 - i * 12)};
            return true;
        }));
    }
    return cels;
}

// Lava: a glowing orange-red blob that grows and cools.
std::vector<Cel> LavaFrames()
{
    std::vector<Cel> cels;
    for (int i = 0; i < 6; ++i) {
        const double r = 0.4 + i * 0.1;
        cels.push_back(Painted(11, 0, [&](double x, double y, Colour* out) {
            const double d = std::sqrt(x * x + y * y);
            if (d > r)
                return false;
            *out = d < r * 0.5 ? Colour{255, 230, 60, 255} : Colour{uint8_t(255 - i * 15), uint8_t(60 + i * 5), 0, 255};
            return true;
        }));
    }
    return cels;
}

// Lightning: three jagged bolts, then seven fading glows.
std::vector<Cel> LightningFrames()
{
    std::vector<Cel> cels;
    for (int b = 0; b < 3; ++b) {
        Cel cel{RgbaPicture(9, 31), 4, 30};
        int x = 4;
        for (int y = 0; y < 31; ++y) {
            if (y % 4 == 0)
                x += ((y / 4 + b) % 3) - 1;
            x = x < 1 ? 1 : x > 7 ? 7 : x;
            cel.picture.set(x, y, 230, 240, 255, 255);
            cel.picture.set(x + 1, y, 150, 180, 255, 255);
        }
        cels.push_back(cel);
    }
    for (int i = 0; i < 7; ++i) {
        const double r = 0.9 - i * 0.1;
        cels.push_back(Painted(9, 0, [&](double x, double y, Colour* out) {
            if (!Disc(x, y, r))
                return false;
            *out = Colour{200, 220, 255, uint8_t(200 - i * 25)};
            return true;
        }));
    }
    return cels;
}

std::vector<Cel> ShieldFrames()
{
    std::vector<Cel> cels;
    for (int f = 0; f < 16; ++f)
        cels.push_back(Painted(19, f * kTurn, [](double x, double y, Colour* out) {
            const double d = std::sqrt(x * x + y * y);
            if (d > 0.95 || d < 0.78)
                return false;
            *out = Colour{255, 255, 255, 255};
            return true;
        }));
    return cels;
}

// The lander leaving or entering the flagship's bay, shrinking or growing.
std::vector<Cel> ShipFrames(bool launch)
{
    std::vector<Cel> cels;
    for (int i = 0; i < 6; ++i) {
        const int k = launch ? i : 5 - i;
        const int s = 5 + k * 2;
        Cel cel = Shape(s, 0, Colour{200, 220, 230, 255}, LanderShape);
        cel.hotX = s / 2;
        cel.hotY = s / 2 - 30 + k * 4;
        cels.push_back(cel);
    }
    return cels;
}

// Upgrade layers: 16 facings each of shot, speed and cargo marks.
std::vector<Cel> ModFrames()
{
    std::vector<Cel> cels;
    const Colour marks[3] = {{255, 120, 60, 255}, {255, 120, 255, 255}, {120, 160, 255, 255}};
    for (int m = 0; m < 3; ++m)
        for (int f = 0; f < 16; ++f)
            cels.push_back(Shape(15, f * kTurn, marks[m], [m](double x, double y) {
                if (m == 0)
                    return y < -0.55 && std::fabs(x) < 0.25;
                if (m == 1)
                    return y > 0.75 && std::fabs(x) < 0.5;
                return Disc(x, y + 0.15, 0.2);
            }));
    return cels;
}

void AddLanderSounds(ContentTree* tree)
{
    using synth::Effect;
    using synth::Shape;
    const Effect effects[13] = {
        {Shape::Square, 180, 90, 0.25, 0.6},    // 0 creature attack
        {Shape::Noise, 60, 30, 0.8, 0.7},       // 1 earthquake rumble
        {Shape::Noise, 2000, 400, 0.3, 0.7},    // 2 lightning
        {Shape::Sweep, 120, 60, 0.5, 0.5},      // 3 lava
        {Shape::Sweep, 600, 150, 0.4, 0.6},     // 4 crew member lost
        {Shape::Chirp, 1200, 900, 0.08, 0.5},   // 5 shot
        {Shape::Click, 500, 500, 0.06, 0.6},    // 6 shot hits a creature
        {Shape::Tone, 300, 300, 0.2, 0.5},      // 7 creature becomes a canister
        {Shape::Chirp, 700, 1400, 0.15, 0.5},   // 8 pickup
        {Shape::Square, 220, 220, 0.3, 0.5},    // 9 cargo full
        {Shape::Sweep, 200, 800, 0.6, 0.5},     // 10 launch
        {Shape::Sweep, 800, 200, 0.6, 0.5},     // 11 return
        {Shape::Noise, 400, 50, 0.7, 0.8},      // 12 explosion
    };
    std::string list;
    for (int i = 0; i < 13; ++i) {
        const std::string file = "lander" + std::to_string(i) + ".wav";
        tree->addPackageFile("sfx/" + file, synth::Wav(synth::Synthesize(effects[i]), synth::kSfxRate));
        list += file + "\n";
    }
    tree->addPackageFile("sfx/lander.snd", list);
    tree->define("sounds.lander", "SNDRES:sfx/lander.snd");
}

const char* const kElementNames[] = {
    "Common Ice", "Hydrogen", "Helium", "Lithium", "Beryllium", "Boron", "Carbon", "Nitrogen", "Oxygen",
    "Fluorine", "Neon", "Sodium", "Magnesium", "Aluminum", "Silicon", "Phosphorus", "Sulfur", "Chlorine",
    "Argon", "Potassium", "Calcium", "Scandium", "Titanium", "Vanadium", "Chromium", "Manganese", "Iron",
    "Cobalt", "Nickel", "Copper", "Zinc", "Gallium", "Germanium", "Arsenic", "Selenium", "Bromine", "Krypton",
    "Rubidium", "Strontium", "Yttrium", "Zirconium", "Niobium", "Molybdenum", "Technetium", "Ruthenium",
    "Rhodium", "Palladium", "Silver", "Cadmium", "Indium", "Tin", "Antimony", "Tellurium", "Iodine", "Xenon",
    "Cesium", "Barium", "Lanthanum", "Cerium", "Praseodymium", "Neodymium", "Promethium", "Samarium",
    "Europium", "Gadolinium", "Terbium", "Dysprosium", "Holmium", "Erbium", "Thulium", "Ytterbium", "Lutetium",
    "Hafnium", "Tantalum", "Tungsten", "Rhenium", "Osmium", "Iridium", "Platinum", "Gold", "Mercury",
    "Thallium", "Lead", "Bismuth", "Polonium", "Astatine", "Radon", "Francium", "Radium", "Actinium",
    "Thorium", "Protactinium", "Uranium", "Neptunium", "Plutonium", "Americium", "Curium", "Berkelium",
    "Californium", "Einsteinium", "Fermium", "Mendelevium", "Nobelium", "Lawrencium",
};
constexpr int kNamedElements = int(sizeof kElementNames / sizeof *kElementNames);

const char* const kCreatureNames[26] = {
    "Roving Bulb",    "Stone Sponge",  "Creeping Moss",  "Spiny Gourd",    "Drifting Spore", "Burrow Hopper",
    "Glass Beetle",   "Fringe Crawler", "Stalk Walker",  "Iron Tusker",    "Ribbon Snake",   "Puff Runner",
    "Shell Trotter",  "Horned Lumper", "Fang Strider",   "Whip Grazer",    "Dune Skipper",   "Crag Lurker",
    "Flute Lizard",   "Mist Darter",   "Tuft Prancer",   "Plated Roller",  "Crest Dancer",   "Shadow Stalker",
    "Blast Gourd",    "Titan Maw",
};

}  // namespace

const char* LanderGameString(int index)
{
    static char buffer[48];
    if (index >= 192 && index <= 324) {
        const int e = index - 192;
        if (e < kNamedElements)
            return kElementNames[e];
        std::snprintf(buffer, sizeof buffer, "Exotic Mineral %d", e - kNamedElements + 1);
        return buffer;
    }
    if (index >= 747 && index <= 772)
        return kCreatureNames[index - 747];
    // The labels of the lander picture in the status panel: over the lander
    // and under its cargo gauge. Short: each has a strip 48 pixels wide.
    if (index == 605)
        return "LANDER";
    if (index == 606)
        return "CARGO";
    return nullptr;
}

void AddLanderContent(ContentTree* tree)
{
    AddAnimation(tree, "graphics.lander", "lander", "lander", LanderFrames({210, 225, 235, 255}, k3doLayout));
    AddAnimation(tree, "graphics.lander.pc", "lander", "lander-pc", LanderFrames({235, 225, 190, 255}, kPcLayout));
    AddAnimation(tree, "graphics.lander.mods", "lander", "lander-mods", ModFrames());
    AddAnimation(tree, "graphics.landershield", "lander", "landershield", ShieldFrames());
    AddAnimation(tree, "graphics.landerlaunch", "lander", "landerlaunch", ShipFrames(true));
    AddAnimation(tree, "graphics.landerreturn", "lander", "landerreturn", ShipFrames(false));
    AddAnimation(tree, "graphics.quake", "lander", "quake", QuakeFrames());
    AddAnimation(tree, "graphics.lavaspot", "lander", "lavaspot", LavaFrames());
    AddAnimation(tree, "graphics.lightning", "lander", "lightning", LightningFrames());
    AddLanderSounds(tree);
}
