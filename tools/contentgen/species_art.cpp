#include "species_art.h"

#include <cmath>
#include <cstdio>

namespace shipart {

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

const int kSizes[3] = {4, 2, 1};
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

// Entry 0 the species name, 2 the species name, 3 the ship's class, the
// last a two-line description (the fleet screen's ship tooltip shows
// entries 0 and 3 and the last); the others name their role.
std::string StringTable(const std::string& name, const std::string& shipWord, int entries)
{
    std::string shipClass = shipWord;
    if (!shipClass.empty() && shipClass[0] >= 'a' && shipClass[0] <= 'z')
        shipClass[0] = char(shipClass[0] - 'a' + 'A');
    std::string text;
    for (int i = 0; i < entries; ++i) {
        char header[48];
        std::snprintf(header, sizeof header, "#(%s_%02d)\n", name.c_str(), i);
        text += header;
        if (i == 0 || i == 2)
            text += name;
        else if (i == 3)
            text += shipClass;
        else if (i == entries - 1)
            text += "The " + name + " " + shipClass + ".\nA ship of the default content.";
        else if (i >= 5 && i <= 20)
            text += "Captain " + std::to_string(i - 4);
        else
            text += name + " text " + std::to_string(i);
        text += "\n";
    }
    return text;
}

void AddSpecies(ContentTree* tree, const Species& s)
{
    const std::string w = s.word;
    tree->define("ship." + w + ".code", "SHIP:" + std::to_string(s.code));
    tree->addPackageFile("ships/" + w + "/" + w + ".txt", StringTable(s.name, s.shipWord ? s.shipWord : "", 24));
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
    if (!s.ditty.empty() && !s.sounds.empty()) {
        tree->define("ship." + w + ".ditty", s.ditty);
        tree->define("ship." + w + ".sounds", s.sounds);
        return;
    }
    // The ditty and the sound bank reuse the generated battle music and sounds.
    tree->define("ship." + w + ".ditty", "MUSICRES:music/battle.ogg");
    std::string bank;
    for (int i = 0; i < 5; ++i)
        bank += "battle" + std::to_string((i + s.code) % 8) + ".wav\n";
    tree->addPackageFile("sfx/" + w + ".snd", bank);
    tree->define("ship." + w + ".sounds", "SNDRES:sfx/" + w + ".snd");
}

}  // namespace shipart
