// Hyperspace content: the radar symbols, the star frames of hyperspace and
// quasispace (stars by colour and size, the portal's opening stages and
// the alien group's materialising swirl), the ambient twinkles, the
// hyperspace colour table, the short red-alert clip and the texts of flight
// and meetings.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "binary_table.h"
#include "content_tree.h"
#include "png_writer.h"
#include "sound_synth.h"
#include "species_art.h"

namespace {

using namespace shipart;

const Colour kStarColours[6] = {
    {0x48, 0x60, 0xF0, 255}, {0x00, 0xC8, 0x00, 255}, {0xFF, 0x8A, 0x00, 255},
    {0xF8, 0x20, 0x20, 255}, {0xF0, 0xF0, 0xF0, 255}, {0xDE, 0xC8, 0x10, 255},
};
const int kStarSizes[3] = {5, 9, 13};

// A star: a bright disc with a darker rim.
Cel Star(int size, Colour c)
{
    Cel cel{RgbaPicture(size, size), size / 2, size / 2};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double px = (x + 0.5) / size * 2 - 1, py = (y + 0.5) / size * 2 - 1;
            const double r = std::sqrt(px * px + py * py);
            if (r > 1.0)
                continue;
            const double k = r < 0.5 ? 1.0 : 1.0 - (r - 0.5);
            cel.picture.set(x, y, uint8_t(std::min(255.0, c.r * k + (r < 0.3 ? 60 : 0))),
                            uint8_t(std::min(255.0, c.g * k + (r < 0.3 ? 60 : 0))),
                            uint8_t(std::min(255.0, c.b * k + (r < 0.3 ? 60 : 0))), 255);
        }
    return cel;
}

// A swirl with `arms` arms: portals (green) and alien groups (red).
Cel Swirl(int size, double turn, Colour c, int arms, double fill)
{
    return Shape(size, turn, c, [arms, fill](double x, double y) {
        const double r = std::sqrt(x * x + y * y);
        if (r > 0.95 || r < 0.15 * fill)
            return r <= 0.2 * fill;
        const double a = std::atan2(y, x) + 3.0 * r;
        const double s = std::sin(arms * a);
        return s > 1.0 - 1.2 * fill;
    });
}

// The encounter's materialising frames, then the steady group: a red swirl
// with a bright core, unlike any star.
void AddEncounterFrames(std::vector<Cel>* cels)
{
    for (int i = 0; i < 9; ++i) {
        const double k = (i + 1) / 9.0;
        cels->push_back(Swirl(6 + int(10 * k), i * 0.5, {255, uint8_t(60 + 40 * k), 40, 255}, 3, 0.3 + 0.6 * k));
    }
}

std::vector<Cel> StarFrames(bool quasi)
{
    std::vector<Cel> cels;
    for (int size = 0; size < 3; ++size)
        for (int colour = 0; colour < 6; ++colour) {
            const int frame = colour + 6 * size;
            if (quasi && frame <= 4) {
                // Quasispace: the centre exit's stages; a white dwarf is an
                // open portal.
                cels.push_back(Swirl(8 + 3 * frame, frame * 0.4, {80, 255, 120, 255}, 2, 0.4 + 0.15 * frame));
                continue;
            }
            cels.push_back(Star(kStarSizes[size], kStarColours[colour]));
        }
    for (int stage = 0; stage < 5; ++stage)  // 18-22: a portal opening in hyperspace
        cels.push_back(Swirl(8 + 4 * stage, stage * 0.4, {80, 255, 120, 255}, 2, 0.4 + 0.15 * stage));
    AddEncounterFrames(&cels);
    return cels;
}

// The moving stars ("Moving hyperstars" at the largest resolution): in
// hyperspace 32 frames of a twinkling white star for each size (0-95), the
// glows that the engine fills with the star's colour (96-98), the portal's
// opening stages (99-106) and its 32 turning frames when open (107-138),
// the alien group's 31 turning frames (139-169), then its 18 materialising
// frames. In quasispace the centre exit's stages (0-7), 32 turning frames of
// a white star or the open exit (8-39) and 32 of a yellow one (40-71).
std::vector<Cel> AnimStarFrames(bool quasi)
{
    std::vector<Cel> cels;
    const Colour white{0xF0, 0xF0, 0xF0, 255}, green{80, 255, 120, 255};
    auto twinkle = [](Colour c, int t) {
        const int k = 24 * std::abs(t % 8 - 4);
        return Colour{uint8_t(std::max(0, c.r - k)), uint8_t(std::max(0, c.g - k)), uint8_t(std::max(0, c.b - k)), 255};
    };
    if (quasi) {
        for (int stage = 0; stage < 8; ++stage)
            cels.push_back(Swirl(8 + 2 * stage, stage * 0.4, green, 2, 0.4 + 0.08 * stage));
        for (int t = 0; t < 32; ++t)
            cels.push_back(Star(kStarSizes[0], twinkle(white, t)));
        for (int t = 0; t < 32; ++t)
            cels.push_back(Star(kStarSizes[0], twinkle(kStarColours[5], t)));
        return cels;
    }
    for (int size = 0; size < 3; ++size)
        for (int t = 0; t < 32; ++t)
            cels.push_back(Star(kStarSizes[size], twinkle(white, t)));
    for (int size = 0; size < 3; ++size)
        cels.push_back(Star(kStarSizes[size] + 4, white));
    for (int stage = 0; stage < 8; ++stage)
        cels.push_back(Swirl(8 + 2 * stage, stage * 0.4, green, 2, 0.4 + 0.08 * stage));
    for (int t = 0; t < 32; ++t)
        cels.push_back(Swirl(24, t * 0.2, green, 2, 1.0));
    for (int t = 0; t < 31; ++t)
        cels.push_back(Swirl(16, t * 0.2, {255, 100, 40, 255}, 3, 0.9));
    for (int i = 0; i < 18; ++i) {
        const double k = (i + 1) / 18.0;
        cels.push_back(Swirl(6 + int(10 * k), i * 0.25, {255, uint8_t(60 + 40 * k), 40, 255}, 3, 0.3 + 0.6 * k));
    }
    return cels;
}

// Ambient frames: two twinkle sprites (0-13, 14-25), the star field's
// twinkles (26-36 middle layer, 37-47 near layer), the resting star (48)
// and the small collision dot of far stars and groups (49).
std::vector<Cel> AmbientFrames(void)
{
    std::vector<Cel> cels;
    for (int i = 0; i < 14; ++i) {
        const uint8_t v = uint8_t(200 - 12 * std::abs(i - 6));
        cels.push_back(Shape(5, 0, {v, uint8_t(v / 3), uint8_t(v / 3), 255},
                             [i](double x, double y) {
                                 return std::fabs(y) < 0.2 && std::fabs(x) < 0.3 + 0.05 * (i % 7);
                             }));
    }
    for (int i = 0; i < 12; ++i) {
        const uint8_t v = uint8_t(180 - 12 * std::abs(i - 5));
        cels.push_back(Dot(1 + (i % 3 == 1), {v, uint8_t(v / 2), uint8_t(v / 4), 255}));
    }
    for (int i = 0; i < 11; ++i)
        cels.push_back(Dot(1 + (i > 4 && i < 8), {uint8_t(150 + 9 * i), 60, 60, 255}));
    for (int i = 0; i < 11; ++i)
        cels.push_back(Dot(1 + (i > 3 && i < 8), {uint8_t(160 + 8 * i), 90, 90, 255}));
    cels.push_back(Dot(1, {140, 70, 70, 255}));
    cels.push_back(Dot(3, {255, 255, 255, 255}));
    return cels;
}


// "colortable.hyperspace": four maps 53 (hyperspace, quasispace; each for
// the two looks). Entries 251 ship tint, 252 radar grid, 253 radar ground,
// 254 field stars, 255 space ground; the rest a grey ramp.
std::vector<uint8_t> HyperspaceColorTable(void)
{
    struct Look {
        Colour tint, grid, radar, stars, space;
    };
    const Look looks[4] = {
        {{255, 120, 120, 255}, {110, 0, 0, 255}, {40, 0, 0, 255}, {255, 150, 150, 255}, {24, 0, 0, 255}},
        {{120, 255, 140, 255}, {0, 110, 30, 255}, {0, 36, 10, 255}, {150, 255, 170, 255}, {0, 22, 6, 255}},
        {{255, 90, 90, 255}, {150, 20, 20, 255}, {50, 0, 0, 255}, {255, 110, 110, 255}, {40, 0, 0, 255}},
        {{90, 255, 110, 255}, {20, 150, 40, 255}, {0, 50, 12, 255}, {110, 255, 130, 255}, {0, 40, 8, 255}},
    };
    std::vector<std::vector<uint8_t>> entries;
    for (const Look& l : looks) {
        std::vector<uint8_t> e{53, 53};
        for (int i = 0; i < 251; ++i)
            e.insert(e.end(), {uint8_t(i), uint8_t(i), uint8_t(i)});
        for (const Colour& c : {l.tint, l.grid, l.radar, l.stars, l.space})
            e.insert(e.end(), {c.r, c.g, c.b});
        entries.push_back(e);
    }
    std::vector<uint8_t> file = BinaryTableFile(entries);
    return file;
}

}  // namespace

const char* HyperspaceGameString(int index)
{
    switch (index) {
    case 437: return "Sentinel Moon";  // a destroyed moon's battle ground
    case 510: return "ALIEN VESSELS";
    case 511: return "CLOSING IN";
    case 512: return "ALIEN VESSELS AT";
    case 513: return "DESTROYED";
    case 514: return "Salvage from the";
    case 515: return "wreckage:";
    case 516: return "Salvage added";
    case 517: return "to the hold.";
    case 518: return "HyperSpace";
    case 519: return "QuasiSpace";
    case 586: return "RU";
    default: return nullptr;
    }
}

void AddHyperspaceContent(ContentTree* tree)
{
    std::vector<Cel> beacon;
    beacon.push_back(Shape(5, 0, {255, 255, 255, 255}, [](double x, double y) { return std::fabs(x) < (y + 1) * 0.5; }));
    beacon.push_back(Shape(5, kPi / 4, {255, 60, 60, 255}, [](double x, double y) { return std::fabs(x) < 0.8 && std::fabs(y) < 0.8; }));
    beacon.push_back(Dot(1, {255, 255, 200, 255}));
    beacon.push_back(Dot(2, {255, 255, 200, 255}));
    beacon.push_back(Dot(3, {255, 255, 200, 255}));
    beacon.push_back(Shape(5, 0, {80, 255, 120, 255}, [](double x, double y) {
        const double r = x * x + y * y;
        return r < 0.95 && r > 0.3;
    }));
    AddAnimation(tree, "graphics.beacon", "hyperspace", "beacon", beacon);
    AddAnimation(tree, "graphics.hyperstars", "hyperspace", "hyperstars", StarFrames(false));
    AddAnimation(tree, "graphics.quasispace", "hyperspace", "quasistars", StarFrames(true));
    AddAnimation(tree, "graphics.hyperstars.anim", "hyperspace", "hyperstars-anim", AnimStarFrames(false));
    AddAnimation(tree, "graphics.quasispace.anim", "hyperspace", "quasistars-anim", AnimStarFrames(true));
    AddAnimation(tree, "graphics.ambient", "hyperspace", "ambient", AmbientFrames());
    tree->addPackageFile("colors/hyperspace.ct", HyperspaceColorTable());
    tree->define("colortable.hyperspace", "BINTAB:colors/hyperspace.ct");
    // The red alert waits for its music to end: a short clip, played once.
    tree->addPackageFile("music/redalert-clip.ogg", synth::EncodeOgg(synth::MusicLoop(311.1, 6.0, 3, 1.5), synth::kMusicRate, 90));
    tree->define("music.redalert", "MUSICRES:music/redalert-clip.ogg");
}
