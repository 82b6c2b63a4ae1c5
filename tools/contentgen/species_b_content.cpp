// Default content of the Dravvi, Rindak, Omberlux, Kessik, Nuvari, Lyssane,
// Brogmash, Zibbit, Xandrel, Hollek, Ganz, Corvath and Fenlimbop ships, the
// probe and the flagship: each ship its own silhouette and colour, its own
// sounds and ditty, and the weapon and special pictures with the frame
// counts the modules step through.
#include <cmath>
#include <string>

#include "content_tree.h"
#include "sound_synth.h"
#include "species_art.h"

namespace {

using namespace shipart;

double Abs(double v) { return std::fabs(v); }

// Ship silhouettes, facing up (y negative ahead), in -1..1.
bool Fury(double x, double y)  // a crescent with a beak
{
    return (Disc(x, y, 0.75) && !Disc(x, y + 0.45, 0.6)) || (y < -0.5 && Abs(x) < 0.1);
}
bool Scout(double x, double y)  // a narrow dart with swept wings
{
    return (Abs(x) < 0.12 && Abs(y) < 0.9) || (y > 0.1 && y < 0.6 && Abs(x) < 0.8 * (y - 0.1) + 0.1);
}
bool OldScout(double x, double y) { return Scout(x, y) && !(y > 0.4 && Abs(x) > 0.2); }
bool Probe(double x, double y)  // a ring with three spokes
{
    return (Disc(x, y, 0.8) && !Disc(x, y, 0.55)) || (Abs(x) < 0.08 && y > -0.8 && y < 0.8) || Disc(x, y, 0.2);
}
bool Eluder(double x, double y)  // a wide saucer with a tail
{
    return Disc(x / 1.0, y * 2.0, 0.8) || (y > 0 && y < 0.9 && Abs(x) < 0.12);
}
bool Blade(double x, double y)  // a long thin blade with a guard
{
    return (Abs(x) < 0.08 + 0.1 * (y + 1) / 2 && y > -0.95 && y < 0.5) || (y > 0.4 && y < 0.55 && Abs(x) < 0.6);
}
bool Penetrator(double x, double y)  // a drill: a cone ahead of a box
{
    return (y < 0 && y > -0.95 && Abs(x) < 0.4 * (1 + y)) || (y >= 0 && y < 0.8 && Abs(x) < 0.4);
}
bool Torch(double x, double y)  // a bulb with a long nozzle behind
{
    return Disc(x, y + 0.3, 0.5) || (y > 0 && y < 0.95 && Abs(x) < 0.15 + 0.2 * y);
}
bool Drone(double x, double y)  // a square with corner pods
{
    return (Abs(x) < 0.45 && Abs(y) < 0.45) || Disc(Abs(x) - 0.65, Abs(y) - 0.65, 0.22);
}
bool Dreadnought(double x, double y)  // a heavy hull with a hangar notch
{
    return Abs(x) < 0.5 && y > -0.95 && y < 0.95 && !(y > 0.6 && Abs(x) < 0.2) &&
           !(y < -0.6 && Abs(x) > 0.3 * (y + 1.6));
}
bool Jugger(double x, double y)  // a fan of forward prongs
{
    if (Disc(x, y - 0.3, 0.45))
        return true;
    for (double p : {-0.6, 0.0, 0.6})
        if (Abs(x - p) < 0.08 && y < 0 && y > -0.9)
            return true;
    return false;
}
bool Intruder(double x, double y)  // a long hull with side blisters
{
    return (Abs(x) < 0.18 && Abs(y) < 0.95) || Disc(Abs(x) - 0.35, y, 0.25);
}
bool Terminator(double x, double y)  // two parallel hulls joined by a bar
{
    return (Abs(Abs(x) - 0.4) < 0.15 && Abs(y) < 0.85) || (Abs(y) < 0.12 && Abs(x) < 0.55);
}
bool Stinger(double x, double y)  // a round body with a long sting ahead
{
    return Disc(x, y - 0.35, 0.5) || (Abs(x) < 0.06 && y < -0.1 && y > -0.98);
}
bool Flagship(double x, double y)  // a long spine with module blocks
{
    return (Abs(x) < 0.12 && Abs(y) < 0.95) || (Abs(x) < 0.45 && Abs(std::fmod(y + 1.0, 0.5) - 0.25) < 0.1);
}

bool Blob(double x, double y, double r) { return Disc(x, y, r); }

// The species' own sound bank and victory ditty, their pitch, shape and
// tempo chosen by the variant.
void AddOwnSounds(ContentTree* tree, Species* s, int variant, int count)
{
    static const synth::Shape kShapes[] = {synth::Shape::Sweep, synth::Shape::Square, synth::Shape::Chirp,
                                           synth::Shape::Noise, synth::Shape::Tone,   synth::Shape::Click};
    const std::string w = s->word;
    std::string list;
    for (int i = 0; i < count; ++i) {
        const double base = 180.0 + 37.0 * variant + 90.0 * i;
        const synth::Effect e{kShapes[(variant + i) % 6], base, base * (i % 2 ? 0.5 : 2.0), 0.12 + 0.03 * (i % 4),
                              0.6};
        const std::string file = "ship-" + w + "-" + std::to_string(i) + ".wav";
        tree->addPackageFile("sfx/" + file, synth::Wav(synth::Synthesize(e), synth::kSfxRate));
        list += file + "\n";
    }
    tree->addPackageFile("sfx/ship-" + w + ".snd", list);
    const std::string ditty = "music/ditty-" + w + ".ogg";
    const double root = 196.0 * std::pow(2.0, variant / 12.0);
    tree->addPackageFile(ditty, synth::EncodeOgg(synth::MusicLoop(root, 3.0 + 0.25 * (variant % 5), variant, 2.0),
                                                 synth::kMusicRate, 200 + variant));
    s->ditty = "MUSICRES:" + ditty;
    s->sounds = "SNDRES:sfx/ship-" + w + ".snd";
}

// An image of `frames` frames in three sizes, frame f drawn by the shape
// turned to facing f when `facing` is set.
void AddImage(ContentTree* tree, const std::string& species, const std::string& word, int smallSize, int frames,
              Colour c, bool facing, const std::function<bool(double, double, int)>& shape)
{
    AddFramesInSizes(tree, species, word, smallSize, frames, [=](int size, int f) {
        const double angle = facing ? (f % 16) * 2 * kPi / 16 : 0.0;
        return Shape(size, angle, c, [=](double x, double y) { return shape(x, y, f); });
    });
}

// One key, one size: for the single-key images.
void AddSingle(ContentTree* tree, const std::string& key, const std::string& species, const std::string& name,
               int size, int frames, Colour c, bool facing, const std::function<bool(double, double, int)>& shape)
{
    std::vector<Cel> cels;
    for (int f = 0; f < frames; ++f) {
        const double angle = facing ? (f % 16) * 2 * kPi / 16 : 0.0;
        cels.push_back(Shape(size, angle, c, [=](double x, double y) { return shape(x, y, f); }));
    }
    AddAnimation(tree, key, "ships/" + species, name, cels);
}

bool Bolt(double x, double y, int) { return Abs(x) < 0.2 && Abs(y) < 0.8; }
bool Round(double x, double y, int f) { return Blob(x, y, 0.5 + 0.08 * (f % 4)); }

void AddShipsOfTheSecondHalf(ContentTree* tree)
{
    struct Entry {
        Species species;
        int sounds;
    };
    const Entry ships[] = {
        {{"dravvi", "Dravvi", 12, {200, 40, 40, 255}, Fury, "fury", 7}, 8},
        {{"rindak", "Rindak", 13, {120, 230, 120, 255}, Scout, "scout", 5}, 5},
        {{"omberlux", "Omberlux", 14, {140, 140, 255, 255}, Probe, "probe", 8}, 5},
        {{"kessik", "Kessik", 15, {170, 110, 60, 255}, Eluder, "eluder", 9}, 5},
        {{"nuvari", "Nuvari", 16, {230, 230, 230, 255}, Blade, "blade", 7}, 5},
        {{"lyssane", "Lyssane", 17, {240, 120, 200, 255}, Penetrator, "penetrator", 7}, 5},
        {{"brogmash", "Brogmash", 18, {255, 150, 30, 255}, Torch, "torch", 7}, 5},
        {{"zibbit", "Zibbit", 19, {60, 200, 200, 255}, Drone, "drone", 6}, 5},
        {{"xandrel", "Xandrel", 20, {110, 120, 140, 255}, Dreadnought, "dreadnought", 12}, 5},
        {{"hollek", "Hollek", 21, {255, 231, 0, 255}, Jugger, "jugger", 9}, 5},
        {{"ganz", "Ganz", 22, {90, 180, 60, 255}, Intruder, "intruder", 8}, 5},
        {{"corvath", "Corvath", 23, {160, 60, 220, 255}, Terminator, "terminator", 9}, 5},
        {{"fenlimbop", "Fenlimbop", 24, {220, 220, 90, 255}, Stinger, "stinger", 6}, 5},
    };
    int variant = 0;
    for (const Entry& e : ships) {
        Species s = e.species;
        AddOwnSounds(tree, &s, variant++, e.sounds);
        AddSpecies(tree, s);
    }

    // Weapon and special pictures; frame counts as the modules use them.
    AddImage(tree, "dravvi", "bug", 2, 4, {255, 90, 60, 255}, false, Round);
    AddImage(tree, "rindak", "missile", 2, 16, {200, 255, 200, 255}, true, Bolt);
    AddImage(tree, "rindak", "destruct", 8, 5, {255, 255, 255, 255}, false,
             [](double x, double y, int f) { return Blob(x, y, 0.4 + 0.12 * f); });
    AddImage(tree, "rindak", "oldscout", 5, 16, {90, 170, 90, 255}, true,
             [](double x, double y, int) { return OldScout(x, y); });
    AddAnimation(tree, "ship.rindak.oldicons", "ships/rindak", "oldicons",
                 {Shape(16, 0, {90, 170, 90, 255}, OldScout), Shape(32, 0, {90, 170, 90, 255}, OldScout)});
    {
        std::vector<Cel> captain;
        for (int i = 0; i < 15; ++i)
            captain.push_back(Shape(30, 0, {90, uint8_t(120 + 8 * i), 90, 255},
                                    [](double x, double y) { return Disc(x, y, 0.9); }));
        AddAnimation(tree, "ship.rindak.graphics.oldcaptain", "ships/rindak", "oldcaptain", captain);
    }
    AddImage(tree, "kessik", "missile", 2, 16, {255, 200, 140, 255}, true, Bolt);
    AddImage(tree, "kessik", "butt", 3, 16, {255, 140, 60, 255}, true,
             [](double x, double y, int) { return Blob(x, y * 0.7, 0.6); });
    AddImage(tree, "nuvari", "glob", 2, 16, {255, 255, 255, 255}, true, Round);
    AddImage(tree, "lyssane", "dagger", 2, 16, {255, 160, 220, 255}, true, Bolt);
    AddImage(tree, "brogmash", "horn", 2, 16, {255, 190, 90, 255}, true, Bolt);
    AddImage(tree, "brogmash", "napalm", 4, 10, {255, 100, 0, 255}, false,
             [](double x, double y, int f) { return Blob(x, y, 0.3 + 0.06 * f) && !Blob(x + 0.4, y, 0.2); });
    AddSingle(tree, "ship.zibbit.graphics.spritz", "zibbit", "spritz", 4, 1, {150, 255, 255, 255}, false, Round);
    // Four animation steps of 16 facings each.
    AddImage(tree, "zibbit", "cone", 8, 64, {150, 255, 255, 255}, true, [](double x, double y, int f) {
        const double reach = 0.5 + 0.12 * (f / 16);
        return y < 0 && y > -reach && Abs(x) < -y * 0.6;
    });
    AddImage(tree, "xandrel", "fusion", 4, 16, {120, 255, 120, 255}, true, Round);
    AddImage(tree, "xandrel", "fighter", 2, 16, {170, 180, 200, 255}, true,
             [](double x, double y, int) { return Abs(x) < 0.5 * (y + 1) && y < 0.6; });
    AddImage(tree, "hollek", "lance", 2, 16, {255, 240, 120, 255}, true, Bolt);
    AddSingle(tree, "ship.ganz.graphics.slime", "ganz", "slime", 3, 4, {90, 255, 90, 255}, false, Round);
    AddImage(tree, "ganz", "limpets", 2, 4, {150, 255, 120, 255}, false, Round);
    AddImage(tree, "corvath", "missile", 2, 16, {220, 160, 255, 255}, true, Bolt);
    AddImage(tree, "corvath", "shield", 9, 16, {255, 255, 255, 255}, true,
             [](double x, double y, int) { return Terminator(x, y) || (Disc(x, y, 0.95) && !Disc(x, y, 0.85)); });
    AddImage(tree, "fenlimbop", "spit", 2, 8, {200, 255, 100, 255}, false, Round);
    AddImage(tree, "fenlimbop", "proboscis", 2, 16, {255, 120, 160, 255}, true,
             [](double x, double y, int) { return Abs(x) < 0.15 && Abs(y) < 0.95; });

    // The probe: a code and its melee icon.
    tree->define("ship.drone.code", "SHIP:27");
    AddAnimation(tree, "ship.drone.meleeicons", "ships/drone", "meleeicons", {Shape(24, 0, {140, 140, 255, 255}, Probe)});
}

void AddFlagship(ContentTree* tree)
{
    const Colour hull{200, 210, 230, 255}, red{230, 60, 50, 255};
    tree->define("ship.flagship.code", "SHIP:26");
    AddFacings(tree, "flagship", "flagship", 12, hull, Flagship);
    AddFacings(tree, "flagship", "flagship.red", 12, red, Flagship);
    AddAnimation(tree, "ship.flagship.icons", "ships/flagship", "icons",
                 {Shape(16, 0, hull, Flagship), Shape(32, 0, hull, Flagship)});
    AddAnimation(tree, "ship.flagship.red.icons", "ships/flagship", "red-icons",
                 {Shape(16, 0, red, Flagship), Shape(32, 0, red, Flagship)});
    // The hyperspace image comes with the hyperspace content.
    // Levels 1 (frames 0-8), 2 (9-15) and 3 (16-19, and 20 its blast).
    AddImage(tree, "flagship", "blaster", 2, 21, {255, 255, 160, 255}, false,
             [](double x, double y, int f) { return Blob(x, y, f < 9 ? 0.3 + 0.05 * f : f < 16 ? 0.6 : 0.8); });
    std::vector<Cel> captain;
    for (int i = 0; i < 15; ++i)
        captain.push_back(Shape(30, 0, {uint8_t(150 + 6 * i), 170, 220, 255},
                                [](double x, double y) { return Disc(x, y, 0.9); }));
    AddAnimation(tree, "ship.flagship.graphics.captain", "ships/flagship", "captain", captain);
    Species flagship{"flagship", "Flagship", 26, hull, Flagship, "flagship", 12};
    AddOwnSounds(tree, &flagship, 13, 5);
    tree->define("ship.flagship.ditty", flagship.ditty);
    tree->define("ship.flagship.sounds", flagship.sounds);
}

}  // namespace

void AddSpeciesBContent(ContentTree* tree)
{
    AddShipsOfTheSecondHalf(tree);
    AddFlagship(tree);
}
