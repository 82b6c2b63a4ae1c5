// Default content of the Dravvi, Rindak, Omberlux, Kessik, Nuvari, Lyssane,
// Brogmash, Zibbit, Xandrel, Hollek, Ganz, Corvath and Fenlimbop ships, the
// probe and the flagship: each ship its own silhouette and colour, its own
// sounds and ditty, and the weapon and special pictures with the frame
// counts the modules step through.
#include <functional>
#include <string>

#include "content_tree.h"
#include "fixed_math.h"
#include "sound_synth.h"
#include "species_art.h"

namespace {

using namespace shipart;

double Abs(double v) { return v < 0 ? -v : v; }

// Ship plans: hull, length, width, wings, span, wing root, engines, extra.
const ShipPlan kFury{Hull::Egg, 8, 6, Wing::Crescent, 14, 3, 2, Extra::Sting};            // a crescent with a beak
const ShipPlan kScout{Hull::Needle, 15, 3, Wing::Swept, 13, 4, 1, Extra::None};           // a dart with swept wings
const ShipPlan kOldScout{Hull::Needle, 15, 3, Wing::None, 0, 0, 1, Extra::Pods};          // the old scout
const ShipPlan kProbe{Hull::Disc, 7, 7, Wing::Booms, 11, 0, 2, Extra::None};              // a disc between booms
const ShipPlan kEluder{Hull::Egg, 6, 13, Wing::None, 0, 0, 1, Extra::Sting};              // a wide saucer
const ShipPlan kBlade{Hull::Needle, 16, 2, Wing::Straight, 10, 7, 1, Extra::None};        // a blade with a guard
const ShipPlan kPenetrator{Hull::Needle, 14, 7, Wing::Swept, 10, 6, 2, Extra::None};      // a drill cone
const ShipPlan kTorch{Hull::Block, 10, 4, Wing::Forward, 11, 2, 1, Extra::None};          // a forward-swept torch
const ShipPlan kDrone{Hull::Block, 8, 8, Wing::None, 0, 0, 2, Extra::Pods};               // a square with pods
const ShipPlan kDreadnought{Hull::Block, 15, 8, Wing::Straight, 13, 4, 3, Extra::None};   // a heavy hull
const ShipPlan kJugger{Hull::Disc, 7, 7, Wing::None, 0, 0, 2, Extra::Prongs};             // a fan of prongs
const ShipPlan kIntruder{Hull::Block, 15, 3, Wing::Forward, 9, 6, 2, Extra::Pods};         // a hull with blisters
const ShipPlan kTerminator{Hull::Needle, 10, 3, Wing::Booms, 8, 2, 2, Extra::None};       // twin hulls on a bar
const ShipPlan kStinger{Hull::Egg, 7, 6, Wing::Swept, 10, 5, 1, Extra::Sting};            // a body with a sting
const ShipPlan kFlagship{Hull::Block, 15, 4, Wing::Straight, 9, -4, 3, Extra::Pods};      // a spine with modules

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
    const double root = 196.0 * fixedmath::SemitoneRatioQ16(variant) / 65536.0;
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
        {{"dravvi", "Dravvi", 12, {200, 40, 40, 255}, PlanShape(kFury), "fury", 7, {}, {}, &kFury}, 8},
        {{"rindak", "Rindak", 13, {120, 230, 120, 255}, PlanShape(kScout), "scout", 5, {}, {}, &kScout}, 5},
        {{"omberlux", "Omberlux", 14, {140, 140, 255, 255}, PlanShape(kProbe), "probe", 8, {}, {}, &kProbe}, 5},
        {{"kessik", "Kessik", 15, {170, 110, 60, 255}, PlanShape(kEluder), "eluder", 9, {}, {}, &kEluder}, 5},
        {{"nuvari", "Nuvari", 16, {230, 230, 230, 255}, PlanShape(kBlade), "blade", 7, {}, {}, &kBlade}, 5},
        {{"lyssane", "Lyssane", 17, {240, 120, 200, 255}, PlanShape(kPenetrator), "penetrator", 7, {}, {}, &kPenetrator}, 5},
        {{"brogmash", "Brogmash", 18, {255, 150, 30, 255}, PlanShape(kTorch), "torch", 7, {}, {}, &kTorch}, 5},
        {{"zibbit", "Zibbit", 19, {60, 200, 200, 255}, PlanShape(kDrone), "drone", 6, {}, {}, &kDrone}, 5},
        {{"xandrel", "Xandrel", 20, {110, 120, 140, 255}, PlanShape(kDreadnought), "dreadnought", 12, {}, {}, &kDreadnought}, 5},
        {{"hollek", "Hollek", 21, {255, 231, 0, 255}, PlanShape(kJugger), "jugger", 9, {}, {}, &kJugger}, 5},
        {{"ganz", "Ganz", 22, {90, 180, 60, 255}, PlanShape(kIntruder), "intruder", 8, {}, {}, &kIntruder}, 5},
        {{"corvath", "Corvath", 23, {160, 60, 220, 255}, PlanShape(kTerminator), "terminator", 9, {}, {}, &kTerminator}, 5},
        {{"fenlimbop", "Fenlimbop", 24, {220, 220, 90, 255}, PlanShape(kStinger), "stinger", 6, {}, {}, &kStinger}, 5},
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
    const Painter oldScout = PlanPainter(kOldScout, {90, 170, 90, 255});
    AddPaintedFacings(tree, "rindak", "oldscout", 5, oldScout);
    AddAnimation(tree, "ship.rindak.oldicons", "ships/rindak", "oldicons",
                 {Painted(16, 0, oldScout), Painted(32, 0, oldScout)});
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
             [](double x, double y, int) { return PlanShape(kTerminator)(x, y) || (Disc(x, y, 0.95) && !Disc(x, y, 0.85)); });
    AddImage(tree, "fenlimbop", "spit", 2, 8, {200, 255, 100, 255}, false, Round);
    AddImage(tree, "fenlimbop", "proboscis", 2, 16, {255, 120, 160, 255}, true,
             [](double x, double y, int) { return Abs(x) < 0.15 && Abs(y) < 0.95; });

    // The probe: a code and its melee icon.
    tree->define("ship.drone.code", "SHIP:27");
    AddAnimation(tree, "ship.drone.meleeicons", "ships/drone", "meleeicons", {Painted(24, 0, PlanPainter(kProbe, {140, 140, 255, 255}))});
}

void AddFlagship(ContentTree* tree)
{
    const Colour hull{200, 210, 230, 255}, red{230, 60, 50, 255};
    tree->define("ship.flagship.code", "SHIP:26");
    const Painter paintHull = PlanPainter(kFlagship, hull), paintRed = PlanPainter(kFlagship, red);
    AddPaintedFacings(tree, "flagship", "flagship", 12, paintHull);
    AddPaintedFacings(tree, "flagship", "flagship.red", 12, paintRed);
    AddAnimation(tree, "ship.flagship.icons", "ships/flagship", "icons", IconFrames(paintHull));
    AddAnimation(tree, "ship.flagship.red.icons", "ships/flagship", "red-icons", IconFrames(paintRed));
    {
        // 16 facings, then 8 warp frames: a flash that grows as the flagship
        // leaves hyperspace flight and shrinks as it appears.
        std::vector<Cel> hyperspace;
        for (int f = 0; f < 16; ++f)
            hyperspace.push_back(Painted(12, f * 2 * kPi / 16, paintHull));
        for (int i = 0; i < 8; ++i) {
            const double k = (i + 1) / 8.0;
            hyperspace.push_back(Shape(12 + 2 * i, 0, {255, 255, uint8_t(255 - 20 * i), 255}, [k](double x, double y) {
                const double r = x * x + y * y;
                return r < 0.3 + 0.6 * k && (Abs(x) < 0.25 || Abs(y) < 0.25 || r < 0.2 * k);
            }));
        }
        AddAnimation(tree, "ship.flagship.graphics.hyperspace", "ships/flagship", "hyperspace", hyperspace);
    }
    // Levels 1 (frames 0-8), 2 (9-15) and 3 (16-19, and 20 its blast).
    AddImage(tree, "flagship", "blaster", 2, 21, {255, 255, 160, 255}, false,
             [](double x, double y, int f) { return Blob(x, y, f < 9 ? 0.3 + 0.05 * f : f < 16 ? 0.6 : 0.8); });
    AddAnimation(tree, "ship.flagship.graphics.captain", "ships/flagship", "captain", CaptainFrames({150, 170, 220, 255}));
    Species flagship{"flagship", "Flagship", 26, hull, PlanShape(kFlagship), "flagship", 12, {}, {}, &kFlagship};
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
