// Battle content: the shared space pictures (stars, scenery, debris, blasts,
// asteroids, a battle planet) and the two first species' ships: code keys,
// string tables, icons, ship, weapon and special pictures in three sizes and
// 16 facings, captain frames, ditty and sounds. Each species' ship is drawn
// as its own silhouette: the Tessarine guardian a spiked disc, the Quendel
// skiff a slim arrowhead.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "content_tree.h"
#include "png_writer.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Colour {
    uint8_t r, g, b, a;
};

struct Cel {
    RgbaPicture picture;
    int hotX, hotY;
};

// Writes the pictures and their animation description under dir and binds
// the key to it.
void AddAnimation(ContentTree* tree, const std::string& key, const std::string& dir, const std::string& name,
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

// A centred picture of size s whose pixels are inside(x, y) in unit
// coordinates (-1..1, y down), turned clockwise by angle.
Cel Shape(int s, double angle, Colour c, const std::function<bool(double, double)>& inside)
{
    Cel cel{RgbaPicture(s, s), s / 2, s / 2};
    const double ca = std::cos(angle), sa = std::sin(angle);
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) {
            const double px = (x + 0.5) / s * 2 - 1, py = (y + 0.5) / s * 2 - 1;
            // Turn the point back by the angle to test it against the shape facing up.
            const double ux = px * ca + py * sa, uy = -px * sa + py * ca;
            if (inside(ux, uy))
                cel.picture.set(x, y, c.r, c.g, c.b, c.a);
        }
    return cel;
}

Cel Dot(int s, Colour c)
{
    Cel cel{RgbaPicture(s, s), s / 2, s / 2};
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x)
            cel.picture.set(x, y, c.r, c.g, c.b, c.a);
    return cel;
}

bool Disc(double x, double y, double r) { return x * x + y * y <= r * r; }

// The guardian: a disc with a spike ahead and two fins behind.
bool Guardian(double x, double y)
{
    if (Disc(x, y, 0.55))
        return true;
    if (y < 0 && y > -0.95 && std::fabs(x) < 0.12 * (1 + y))
        return true;
    return y > 0.2 && y < 0.9 && std::fabs(std::fabs(x) - 0.55) < 0.12;
}

// The skiff: a slim arrowhead pointing up.
bool Skiff(double x, double y)
{
    if (y < -0.9 || y > 0.8)
        return false;
    const double half = 0.5 * (y + 0.9) / 1.7;
    return std::fabs(x) <= half && !(y > 0.4 && std::fabs(x) < half * 0.4);
}

const int kSizes[3] = {4, 2, 1};  // large, medium, small as multiples of the small size
const char* const kSizeNames[3] = {"large", "medium", "small"};

void AddFacings(ContentTree* tree, const std::string& species, const std::string& word, int smallSize, Colour c,
                const std::function<bool(double, double)>& shape)
{
    for (int k = 0; k < 3; ++k) {
        std::vector<Cel> cels;
        for (int f = 0; f < 16; ++f)
            cels.push_back(Shape(smallSize * kSizes[k], f * 2 * kPi / 16, c, shape));
        AddAnimation(tree, "ship." + species + ".graphics." + word + "." + kSizeNames[k], "ships/" + species,
                     word + "-" + kSizeNames[k], cels);
    }
}

void AddFramesInSizes(ContentTree* tree, const std::string& species, const std::string& word, int smallSize,
                      int frames, const std::function<Cel(int size, int frame)>& make)
{
    for (int k = 0; k < 3; ++k) {
        std::vector<Cel> cels;
        for (int f = 0; f < frames; ++f)
            cels.push_back(make(smallSize * kSizes[k], f));
        AddAnimation(tree, "ship." + species + ".graphics." + word + "." + kSizeNames[k], "ships/" + species,
                     word + "-" + kSizeNames[k], cels);
    }
}

std::string StringTable(const std::string& name, int entries)
{
    std::string text;
    for (int i = 0; i < entries; ++i) {
        char header[48];
        std::snprintf(header, sizeof header, "#(%s_%02d)\n", name.c_str(), i);
        text += header;
        if (i == 2)
            text += name;
        else if (i >= 5 && i <= 20)
            text += "Captain " + std::to_string(i - 4);
        else
            text += name + " text " + std::to_string(i);
        text += "\n";
    }
    return text;
}

struct Species {
    const char* word;
    const char* name;
    int code;
    Colour colour;
    std::function<bool(double, double)> ship;
    const char* shipWord;
    int smallSize;
};

void AddSpecies(ContentTree* tree, const Species& s)
{
    const std::string w = s.word;
    tree->define("ship." + w + ".code", "SHIP:" + std::to_string(s.code));
    tree->addPackageFile("ships/" + w + "/" + w + ".txt", StringTable(s.name, 24));
    tree->define("ship." + w + ".text", "STRTAB:ships/" + w + "/" + w + ".txt");
    AddFacings(tree, w, s.shipWord, s.smallSize, s.colour, s.ship);
    // Icons: frame 0 the species icon, frame 1 the status picture that
    // boarding marks are drawn on.
    AddAnimation(tree, "ship." + w + ".icons", "ships/" + w, "icons",
                 {Shape(16, 0, s.colour, s.ship), Shape(32, 0, s.colour, s.ship)});
    AddAnimation(tree, "ship." + w + ".meleeicons", "ships/" + w, "meleeicons", {Shape(24, 0, s.colour, s.ship)});
    std::vector<Cel> captain;
    for (int i = 0; i < 15; ++i) {
        Cel c{RgbaPicture(55, 30), 0, 0};
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 55; ++x) {
                const bool face = Disc((x - 27.5) / 12.0, (y - 15.0) / 12.0, 1.0);
                const Colour col = face ? s.colour : Colour{30, 30, uint8_t(40 + 8 * i), 255};
                c.picture.set(x, y, col.r, col.g, col.b, col.a);
            }
        captain.push_back(c);
    }
    AddAnimation(tree, "ship." + w + ".graphics.captain", "ships/" + w, "captain", captain);
    // The ditty and the sound bank reuse the generated battle music and sounds.
    tree->define("ship." + w + ".ditty", "MUSICRES:music/battle.ogg");
    std::string bank;
    for (int i = 0; i < 5; ++i)
        bank += "battle" + std::to_string((i + s.code) % 8) + ".wav\n";
    tree->addPackageFile("sfx/" + w + ".snd", bank);
    tree->define("ship." + w + ".sounds", "SNDRES:sfx/" + w + ".snd");
}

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
        AddAnimation(tree, std::string("planet.oolite.") + kSizeNames[k], "battle",
                     std::string("planet-oolite-") + kSizeNames[k],
                     {Shape(20 * u, 0, {70, 150, 110, 255}, [](double x, double y) { return Disc(x, y, 0.95); })});
    }
}

}  // namespace

void AddBattleContent(ContentTree* tree)
{
    AddSpaceGraphics(tree);
    AddSpecies(tree, Species{"tessarine", "Tessarine", 0, {230, 180, 60, 255}, Guardian, "guardian", 9});
    AddSpecies(tree, Species{"quendel", "Quendel", 1, {120, 200, 255, 255}, Skiff, "skiff", 6});
    const Colour bubble{150, 255, 150, 255};
    AddFramesInSizes(tree, "tessarine", "bubble", 3, 8, [bubble](int size, int f) {
        const double r = 0.6 + 0.05 * (f % 4);
        return Shape(size, 0, bubble, [r](double x, double y) { return Disc(x, y, r); });
    });
    AddFacings(tree, "tessarine", "blazer", 9, {255, 120, 40, 255},
               [](double x, double y) { return Guardian(x, y) || (y < -0.5 && Disc(x, y + 0.8, 0.25)); });
    AddFramesInSizes(tree, "quendel", "warp", 6, 4, [](int size, int f) {
        const double r = 0.9 - 0.2 * f;
        return Shape(size, 0, {200, 200, 255, 255},
                     [r](double x, double y) { return Disc(x, y, r) && !Disc(x, y, r - 0.25); });
    });
}
