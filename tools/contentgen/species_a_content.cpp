// Ships of the Temurak, Bortaxi, Vyllix, Harnask, Earthling, Gostrane,
// Sorvane, Kliptak, Wezzet and Plim, and the final battle's platform: each
// ship its own silhouette and colour, its weapon and special pictures with
// the frames the ship modules step through, its own ditty and sounds.
#include <string>
#include <vector>

#include "content_tree.h"
#include "sound_synth.h"
#include "species_art.h"

namespace {

using namespace shipart;

double Abs(double v) { return v < 0 ? -v : v; }

// Ship plans: hull, length, width, wings, span, wing root, engines, extra.
const ShipPlan kMarauder{Hull::Block, 13, 5, Wing::Straight, 15, -8, 2, Extra::None};     // a hammerhead
const ShipPlan kBroodhome{Hull::Disc, 10, 9, Wing::None, 0, 0, 3, Extra::Prongs};         // a round hive
const ShipPlan kAvatar{Hull::Egg, 7, 5, Wing::Crescent, 15, 0, 2, Extra::None};           // a crescent
const ShipPlan kMauler{Hull::Block, 14, 7, Wing::Straight, 10, 8, 3, Extra::Sting};       // a gun barrel
const ShipPlan kHuman{Hull::Needle, 15, 3, Wing::Straight, 9, 8, 2, Extra::None};         // a cruiser
const ShipPlan kAvenger{Hull::Needle, 12, 4, Wing::Delta, 15, 4, 2, Extra::None};         // a delta wing
const ShipPlan kTrader{Hull::Egg, 10, 12, Wing::None, 0, 0, 3, Extra::None};              // a wide oval
const ShipPlan kXform{Hull::Needle, 14, 3, Wing::Straight, 14, -1, 1, Extra::None};       // a cross
const ShipPlan kYwing{Hull::Needle, 14, 3, Wing::Forward, 13, 0, 1, Extra::None};         // the torpedo form
const ShipPlan kPodship{Hull::Egg, 12, 6, Wing::None, 0, 0, 2, Extra::Pods};              // a pod between bulbs
const ShipPlan kNemesis{Hull::Disc, 5, 5, Wing::Ring, 15, 0, 1, Extra::None};             // a ring with a hub

bool Saw(double x, double y)  // a toothed disc
{
    // Teeth on every other sixteenth of a turn: the sector is found by
    // comparing with the lines at 22.5 and 67.5 degrees (tan 22.5 = 0.41421356).
    const double ax = Abs(x), ay = Abs(y);
    const bool steep = ay * 0.41421356 > ax, flat = ay < ax * 0.41421356;
    const int octant = (x < 0) + 2 * (y < 0);
    const bool tooth = steep || flat ? (octant == 0 || octant == 3) : (octant == 1 || octant == 2);
    return Disc(x, y, tooth ? 0.85 : 0.6);
}
bool Dart(double x, double y)  // a small missile pointing up
{
    return y > -0.9 && y < 0.8 && Abs(x) < 0.35 * (y + 0.9) / 1.7 + 0.05;
}

Cel Round(int size, double radius, Colour c) { return Shape(size, 0, c, [radius](double x, double y) { return Disc(x, y, radius); }); }

Colour Fade(Colour c, int step, int steps)
{
    const double k = 1.0 - 0.7 * step / (steps > 1 ? steps - 1 : 1);
    return Colour{uint8_t(c.r * k), uint8_t(c.g * k), uint8_t(c.b * k), 255};
}

// Missiles in 16 facings.
void AddDarts(ContentTree* tree, const std::string& species, const std::string& word, int size, Colour c,
              const ShapeTest& shape = Dart)
{
    AddFacings(tree, species, word, size, c, shape);
}

// A species' own sound bank and ditty, made from its root note.
void AddShipSounds(ContentTree* tree, const std::string& word, double root, int pattern,
                   const std::vector<synth::Effect>& effects, int serial, Species* s)
{
    std::string list;
    for (size_t i = 0; i < effects.size(); ++i) {
        const std::string file = "ship-" + word + std::to_string(i) + ".wav";
        tree->addPackageFile("sfx/" + file, synth::Wav(synth::Synthesize(effects[i]), synth::kSfxRate));
        list += file + "\n";
    }
    tree->addPackageFile("sfx/ship-" + word + ".snd", list);
    const std::string ditty = "music/ditty-" + word + ".ogg";
    tree->addPackageFile(ditty, synth::EncodeOgg(synth::MusicLoop(root, 3.0, pattern, 2.0), synth::kMusicRate, serial));
    s->ditty = "MUSICRES:" + ditty;
    s->sounds = "SNDRES:sfx/ship-" + word + ".snd";
}

using synth::Effect;
using SS = synth::Shape;

void AddShip(ContentTree* tree, Species s, double root, int pattern, const std::vector<Effect>& effects, int serial)
{
    AddShipSounds(tree, s.word, root, pattern, effects, serial, &s);
    AddSpecies(tree, s);
}

}  // namespace

void AddSpeciesAContent(ContentTree* tree)
{
    int serial = 500;
    // Temurak marauder: rust red; saws (2 spin frames, then break-up) and gas.
    AddShip(tree, Species{"temurak", "Temurak", 2, {200, 70, 40, 255}, PlanShape(kMarauder), "marauder", 11, {}, {}, &kMarauder}, 110.0, 0,
            {{SS::Noise, 0, 0, 0.20, 0.7}, {SS::Sweep, 200, 60, 0.40, 0.7}, {SS::Square, 80, 0, 0.2, 0.6},
             {SS::Click, 900, 0, 0.05, 0.5}, {SS::Tone, 150, 0, 0.2, 0.5}},
            serial++);
    AddFramesInSizes(tree, "temurak", "buzzsaw", 5, 8, [](int size, int f) {
        return Shape(size, f * 0.4, Fade({230, 230, 230, 255}, f > 1 ? f - 1 : 0, 7), [f](double x, double y) {
            return f < 2 ? Saw(x, y) : Disc(x, y, 0.8 - 0.1 * (f - 2)) && !Disc(x, y, 0.3);
        });
    });
    AddFramesInSizes(tree, "temurak", "gas", 5, 8, [](int size, int f) {
        return Round(size, 0.5 + 0.05 * f, Fade({120, 200, 80, 255}, f, 8));
    });

    // Bortaxi broodhome: amber; spark, shard and its blast; the drone.
    AddShip(tree, Species{"bortaxi", "Bortaxi", 3, {230, 160, 20, 255}, PlanShape(kBroodhome), "broodhome", 12, {}, {}, &kBroodhome}, 98.0, 1,
            {{SS::Chirp, 400, 800, 0.20, 0.6}, {SS::Noise, 0, 0, 0.25, 0.7}, {SS::Sweep, 900, 300, 0.2, 0.6},
             {SS::Noise, 0, 0, 0.4, 0.6}, {SS::Chirp, 200, 300, 0.3, 0.5}},
            serial++);
    AddFramesInSizes(tree, "bortaxi", "spark", 4, 10, [](int size, int f) {
        if (f == 0)
            return Round(size, 0.7, {255, 255, 160, 255});
        if (f == 1)
            return Round(size, 0.35, {255, 200, 80, 255});
        return Round(size, 0.9 - 0.09 * (f - 2), Fade({255, 180, 60, 255}, f - 2, 8));
    });
    AddFramesInSizes(tree, "bortaxi", "doggy", 6, 8, [](int size, int f) {
        return Shape(size, f * kPi / 4, Fade({200, 120, 20, 255}, f, 8),
                     [](double x, double y) { return Disc(x, y, 0.6) || (Abs(x) < 0.15 && y < 0 && y > -0.95); });
    });

    // Vyllix avatar: violet; 41 muzzle frames (16 muzzles, 16 flashes, 9
    // glints) and 12 satellite frames (8 turning, 4 breaking up).
    AddShip(tree, Species{"vyllix", "Vyllix", 4, {170, 90, 230, 255}, PlanShape(kAvatar), "avatar", 12, {}, {}, &kAvatar}, 246.9, 2,
            {{SS::Tone, 1400, 0, 0.08, 0.5}, {SS::Sweep, 300, 150, 0.5, 0.5}, {SS::Click, 2400, 0, 0.05, 0.5},
             {SS::Chirp, 1000, 1500, 0.2, 0.5}, {SS::Noise, 0, 0, 0.2, 0.5}},
            serial++);
    AddFramesInSizes(tree, "vyllix", "muzzle", 3, 41, [](int size, int f) {
        if (f < 16)
            return Round(size, 0.3, {255, 60, 30, 255});
        if (f < 32)
            return Shape(size, (f - 16) * 2 * kPi / 16, {255, 200, 120, 255},
                         [](double x, double y) { return Abs(x) < 0.3 && y < 0.2 && y > -0.9; });
        return Round(size, 0.2 + 0.08 * (f - 32), Fade({255, 255, 255, 255}, f - 32, 9));
    });
    AddFramesInSizes(tree, "vyllix", "satellite", 4, 12, [](int size, int f) {
        if (f < 8)
            return Shape(size, f * kPi / 8, {120, 160, 255, 255},
                         [](double x, double y) { return Disc(x, y, 0.4) || (Abs(y) < 0.15 && Abs(x) < 0.9); });
        return Round(size, 0.8 - 0.15 * (f - 8), Fade({120, 160, 255, 255}, f - 8, 4));
    });

    // Harnask mauler: steel grey; cannon balls in 16 facings.
    AddShip(tree, Species{"harnask", "Harnask", 5, {150, 160, 170, 255}, PlanShape(kMauler), "mauler", 10, {}, {}, &kMauler}, 87.3, 3,
            {{SS::Noise, 0, 0, 0.35, 0.9}, {SS::Sweep, 500, 100, 0.3, 0.6}, {SS::Square, 60, 0, 0.3, 0.7},
             {SS::Tone, 200, 0, 0.1, 0.5}, {SS::Click, 600, 0, 0.05, 0.5}},
            serial++);
    AddDarts(tree, "harnask", "cannon", 4, {210, 210, 220, 255}, [](double x, double y) { return Disc(x, y, 0.8); });

    // Earthling cruiser: navy blue; saturn missiles in 16 facings.
    AddShip(tree, Species{"earthling", "Earthling", 6, {70, 110, 220, 255}, PlanShape(kHuman), "human", 11, {}, {}, &kHuman}, 261.6, 0,
            {{SS::Sweep, 300, 900, 0.25, 0.6}, {SS::Tone, 1760, 0, 0.10, 0.5}, {SS::Square, 220, 0, 0.1, 0.5},
             {SS::Chirp, 600, 400, 0.2, 0.5}, {SS::Noise, 0, 0, 0.1, 0.5}},
            serial++);
    AddDarts(tree, "earthling", "saturn", 4, {240, 240, 240, 255});

    // Gostrane avenger: dark green; eight flame frames.
    AddShip(tree, Species{"gostrane", "Gostrane", 7, {40, 160, 90, 255}, PlanShape(kAvenger), "avenger", 10, {}, {}, &kAvenger}, 130.8, 1,
            {{SS::Noise, 0, 0, 0.10, 0.6}, {SS::Sweep, 1200, 200, 0.4, 0.5}, {SS::Sweep, 200, 1200, 0.4, 0.5},
             {SS::Click, 1500, 0, 0.05, 0.5}, {SS::Tone, 330, 0, 0.2, 0.5}},
            serial++);
    AddFramesInSizes(tree, "gostrane", "fire", 4, 8, [](int size, int f) {
        return Round(size, 0.9 - 0.08 * f, Fade({255, 140, 20, 255}, f, 8));
    });

    // Sorvane trader: gold; four sizes of five swinging frames, then the
    // blast; the confusion ray (0-7) and its effect (8-15).
    AddShip(tree, Species{"sorvane", "Sorvane", 8, {220, 200, 90, 255}, PlanShape(kTrader), "trader", 12, {}, {}, &kTrader}, 196.0, 2,
            {{SS::Chirp, 200, 400, 0.15, 0.6}, {SS::Sweep, 600, 1800, 0.3, 0.6}, {SS::Tone, 900, 0, 0.1, 0.5},
             {SS::Noise, 0, 0, 0.2, 0.5}, {SS::Square, 300, 0, 0.2, 0.5}},
            serial++);
    AddFramesInSizes(tree, "sorvane", "pumpup", 8, 26, [](int size, int f) {
        if (f < 20) {
            const int level = f / 5, swing = f % 5;
            return Round(size, 0.25 + 0.17 * level + 0.02 * swing, {255, uint8_t(240 - 40 * level), 120, 255});
        }
        return Round(size, 0.9 - 0.1 * (f - 20), Fade({255, 200, 120, 255}, f - 20, 6));
    });
    AddFramesInSizes(tree, "sorvane", "confuse", 6, 16, [](int size, int f) {
        return Shape(size, (f % 8) * kPi / 8, {200, 80, 255, 255},
                     [](double x, double y) { return Disc(x, y, 0.7) && !Disc(x + 0.3, y, 0.5); });
    });

    // Kliptak xform: teal cross; the torpedo form is a Y; torpedoes in 16 facings.
    AddShip(tree, Species{"kliptak", "Kliptak", 9, {40, 190, 190, 255}, PlanShape(kXform), "xform", 9, {}, {}, &kXform}, 293.7, 3,
            {{SS::Square, 880, 0, 0.08, 0.5}, {SS::Sweep, 400, 800, 0.3, 0.6}, {SS::Chirp, 500, 700, 0.2, 0.5},
             {SS::Tone, 660, 0, 0.1, 0.5}, {SS::Click, 1800, 0, 0.05, 0.5}},
            serial++);
    AddDarts(tree, "kliptak", "torpedo", 3, {120, 255, 255, 255});
    AddPaintedFacings(tree, "kliptak", "ywing", 9, PlanPainter(kYwing, {40, 150, 210, 255}));
    // The torpedo form of the group icon, shown while a group flies without a planet to keep to.
    AddAnimation(tree, "ship.kliptak.meleeicons.y", "ships/kliptak", "meleeicons-y", {Painted(24, 0, PlanPainter(kYwing, {40, 150, 210, 255}))});

    // Wezzet podship: pink; plasma fading over 11 frames, then its blast.
    AddShip(tree, Species{"wezzet", "Wezzet", 10, {230, 110, 170, 255}, PlanShape(kPodship), "podship", 11, {}, {}, &kPodship}, 146.8, 0,
            {{SS::Chirp, 150, 600, 0.3, 0.6}, {SS::Tone, 440, 0, 0.3, 0.5}, {SS::Noise, 0, 0, 0.2, 0.5},
             {SS::Sweep, 700, 350, 0.2, 0.5}, {SS::Square, 110, 0, 0.2, 0.5}},
            serial++);
    AddFramesInSizes(tree, "wezzet", "plasma", 6, 20, [](int size, int f) {
        if (f <= 10)
            return Round(size, 0.9 - 0.06 * f, Fade({255, 120, 220, 255}, f, 11));
        return Round(size, 0.3 + 0.07 * (f - 11), Fade({255, 220, 255, 255}, f - 11, 9));
    });

    // Plim nemesis: orange ring; howitzer shells in 16 facings; turret in
    // 16 facings, four flash frames, boarder, returning boarder, 8 marks.
    AddShip(tree, Species{"plim", "Plim", 11, {240, 130, 30, 255}, PlanShape(kNemesis), "nemesis", 12, {}, {}, &kNemesis}, 174.6, 1,
            {{SS::Noise, 0, 0, 0.25, 0.8}, {SS::Chirp, 900, 1200, 0.15, 0.5}, {SS::Sweep, 300, 900, 0.2, 0.5},
             {SS::Click, 700, 0, 0.05, 0.6}, {SS::Sweep, 900, 200, 0.3, 0.5}},
            serial++);
    AddDarts(tree, "plim", "howitzer", 3, {255, 220, 150, 255},
             [](double x, double y) { return Disc(x, y * 0.7, 0.6); });
    AddFramesInSizes(tree, "plim", "turret", 6, 30, [](int size, int f) {
        if (f < 16)
            return Shape(size, f * 2 * kPi / 16, {255, 200, 100, 255},
                         [](double x, double y) { return Disc(x, y, 0.3) || (Abs(x) < 0.12 && y < 0 && y > -0.95); });
        if (f < 20)
            return Round(size, 0.7 - 0.12 * (f - 16), {255, 255, 200, 255});
        if (f < 22)
            return Round(size, 0.35, f == 20 ? Colour{255, 80, 40, 255} : Colour{80, 255, 80, 255});
        return Round(size, 0.25, {255, 60, 60, 255});
    });

    // The platform: no race strings, icons or ditty. Ship images: the
    // platform, ten overlay frames, five core frames; sentinels (0-5),
    // their blast (6-23) and flares (24-29); generators (0-10).
    const std::string v = "valdecor";
    tree->define("ship.valdecor.code", "SHIP:25");
    AddFramesInSizes(tree, v, "valdecor", 24, 16, [](int size, int f) {
        if (f == 0)
            return Shape(size, 0, {110, 110, 130, 255},
                         [](double x, double y) { return Disc(x, y, 0.95) && !Disc(x, y, 0.4); });
        if (f <= 10)
            return Shape(size, f * kPi / 10, {160, 160, 200, 255},
                         [](double x, double y) { return Disc(x, y, 0.9) && Abs(x) < 0.1; });
        return Round(size, 0.3 + 0.02 * (f - 11), {255, uint8_t(60 * (f - 11)), 60, 255});
    });
    AddFramesInSizes(tree, v, "sentinel", 5, 30, [](int size, int f) {
        if (f < 6)
            return Shape(size, f * kPi / 3, {255, 60, 60, 255},
                         [](double x, double y) { return Disc(x, y, 0.5) || (Abs(x) < 0.12 && Abs(y) < 0.9); });
        if (f < 24)
            return Round(size, 0.9 - 0.04 * (f - 6), Fade({255, 150, 80, 255}, f - 6, 18));
        return Round(size, 0.8 - 0.1 * (f - 24), Fade({255, 255, 120, 255}, f - 24, 6));
    });
    AddFramesInSizes(tree, v, "generator", 8, 11, [](int size, int f) {
        return Shape(size, f * kPi / 5, Fade({100, 220, 255, 255}, f == 10 ? 9 : f % 3, 10),
                     [](double x, double y) { return Disc(x, y, 0.8) && !(Abs(x) < 0.15 || Abs(y) < 0.15); });
    });
    AddAnimation(tree, "ship.valdecor.graphics.captain", "ships/" + v, "captain", CaptainFrames({110, 110, 130, 255}));
    const std::vector<Effect> platform = {{SS::Sweep, 80, 400, 0.6, 0.7}, {SS::Noise, 0, 0, 0.3, 0.7},
                                          {SS::Square, 55, 0, 0.4, 0.6}, {SS::Tone, 70, 0, 0.5, 0.6},
                                          {SS::Chirp, 100, 200, 0.4, 0.5}};
    std::string list;
    for (size_t i = 0; i < platform.size(); ++i) {
        const std::string file = "ship-valdecor" + std::to_string(i) + ".wav";
        tree->addPackageFile("sfx/" + file, synth::Wav(synth::Synthesize(platform[i]), synth::kSfxRate));
        list += file + "\n";
    }
    tree->addPackageFile("sfx/ship-valdecor.snd", list);
    tree->define("ship.valdecor.sounds", "SNDRES:sfx/ship-valdecor.snd");
}
