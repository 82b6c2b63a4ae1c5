// Battle content: the shared space pictures (stars, scenery, debris, blasts,
// asteroids, a battle planet) and the two first species' ships: code keys,
// string tables, icons, ship, weapon and special pictures in three sizes and
// 16 facings, captain frames, ditty and sounds. Each species' ship is drawn
// as a spaceship of its own: the Tessarine guardian a spiked disc with fins,
// the Quendel skiff a slim arrowhead on a delta wing.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "content_tree.h"
#include "game/battle/planet_types.h"
#include "png_writer.h"
#include "species_art.h"

namespace {

using namespace shipart;

// The guardian: a disc with a spike ahead and two swept fins behind.
const ShipPlan kGuardian{Hull::Disc, 8, 8, Wing::Swept, 14, 4, 2, Extra::Sting};
// The skiff: a slim arrowhead on a delta wing.
const ShipPlan kSkiff{Hull::Needle, 15, 4, Wing::Delta, 11, 6, 1, Extra::None};

void AddSpaceGraphics(ContentTree* tree)
{
    // Stars: frames 0-2 near-layer stars by zoom, 1/4/9 middle-layer stars,
    // 26-48 twinkles, the frame before the last far stars, the last a single
    // pixel (laser collisions and trail points).
    std::vector<Cel> stars;
    for (int i = 0; i < 51; ++i) {
        int size = 1;
        if (i == 0)
            size = 3;
        else if (i == 1)
            size = 2;
        else if (i >= 26 && i <= 48)
            size = 1 + (i % 3);
        stars.push_back(Dot(size, Colour{255, 255, uint8_t(i == 50 ? 255 : 200), 255}));
    }
    AddAnimation(tree, "graphics.stars", "battle", "stars", stars);
    AddAnimation(tree, "graphics.scenery", "battle", "scenery",
                 {Shape(24, 0, {90, 90, 160, 255}, [](double x, double y) { return Disc(x, y, 0.9); }),
                  Shape(12, 0, {90, 90, 160, 255}, [](double x, double y) { return Disc(x, y, 0.9); }),
                  Shape(6, 0, {90, 90, 160, 255}, [](double x, double y) { return Disc(x, y, 0.9); })});
    for (int k = 0; k < 3; ++k) {
        const int u = kSizes[k];
        std::vector<Cel> boom, blast, asteroid;
        for (int f = 0; f < 9; ++f)
            boom.push_back(Shape(4 * u, f * 0.7, {255, uint8_t(200 - 20 * f), 40, 255},
                                 [f](double x, double y) { return Disc(x, y, 1.0 - f * 0.08); }));
        for (int f = 0; f < 8; ++f)
            blast.push_back(Shape(3 * u + 1, f * kPi / 4, {255, 255, 120, 255},
                                  [](double x, double y) { return Disc(x, y * 1.6, 0.9); }));
        // 16 spin frames, then 5 break-up frames.
        for (int f = 0; f < 21; ++f) {
            const double r = f < 16 ? 0.9 : 0.9 - 0.15 * (f - 15);
            asteroid.push_back(Shape(4 * u, f * 2 * kPi / 16, {140, 110, 90, 255}, [r](double x, double y) {
                return Disc(x * 1.2, y, r) && !(x > 0.3 && y < -0.3);
            }));
        }
        AddAnimation(tree, std::string("graphics.boom.") + kSizeNames[k], "battle", std::string("boom-") + kSizeNames[k],
                     boom);
        AddAnimation(tree, std::string("graphics.blast.") + kSizeNames[k], "battle",
                     std::string("blast-") + kSizeNames[k], blast);
        AddAnimation(tree, std::string("graphics.asteroid.") + kSizeNames[k], "battle",
                     std::string("asteroid-") + kSizeNames[k], asteroid);
        // Every planet type a battle may draw, each its own shade.
        for (int t = 0; t < kPlanetTypeCount; ++t) {
            const std::string word = PlanetTypeNames[t];
            const Colour shade{uint8_t(70 + (t * 37) % 150), uint8_t(90 + (t * 53) % 130), uint8_t(80 + (t * 71) % 160),
                               255};
            AddAnimation(tree, "planet." + word + "." + kSizeNames[k], "battle",
                         "planet-" + word + "-" + kSizeNames[k],
                         {Shape(20 * u, 0, shade, [](double x, double y) { return Disc(x, y, 0.95); })});
        }
        // A world under its red shield (Earth at the starbase's first
        // battle): a red sphere girt by a dark band, unlike every bare type.
        AddAnimation(tree, std::string("planet.slaveshield.") + kSizeNames[k], "battle",
                     std::string("planet-slaveshield-") + kSizeNames[k],
                     {Shape(20 * u, 0, {230, 40, 40, 255}, [](double x, double y) {
                         return Disc(x, y, 0.95) && !(Disc(x, y, 0.8) && !Disc(x, y, 0.65));
                     })});
    }
}

}  // namespace

void AddBattleContent(ContentTree* tree)
{
    AddSpaceGraphics(tree);
    AddSpecies(tree, Species{"tessarine", "Tessarine", 0, {230, 180, 60, 255}, PlanShape(kGuardian), "guardian", 9, {},
                             {}, &kGuardian});
    AddSpecies(tree, Species{"quendel", "Quendel", 1, {120, 200, 255, 255}, PlanShape(kSkiff), "skiff", 6, {}, {}, &kSkiff});
    const Colour bubble{150, 255, 150, 255};
    AddFramesInSizes(tree, "tessarine", "bubble", 3, 8, [bubble](int size, int f) {
        const double r = 0.6 + 0.05 * (f % 4);
        return Shape(size, 0, bubble, [r](double x, double y) { return Disc(x, y, r); });
    });
    AddFacings(tree, "tessarine", "blazer", 9, {255, 120, 40, 255},
               [](double x, double y) { return PlanShape(kGuardian)(x, y) || (y < -0.5 && Disc(x, y + 0.8, 0.25)); });
    AddFramesInSizes(tree, "quendel", "warp", 6, 4, [](int size, int f) {
        const double r = 0.9 - 0.2 * f;
        return Shape(size, 0, {200, 200, 255, 255},
                     [r](double x, double y) { return Disc(x, y, r) && !Disc(x, y, r - 0.25); });
    });
}
