// Pictures, string tables and the common keys of a species' ship for the
// default content: shapes drawn from an inside test in 16 facings and three
// sizes, animations bound to their keys, and everything a species needs
// besides its own weapon and special pictures.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "content_tree.h"
#include "png_writer.h"

namespace shipart {

constexpr double kPi = 3.14159265358979323846;

struct Colour {
    uint8_t r, g, b, a;
};

struct Cel {
    RgbaPicture picture;
    int hotX, hotY;
};

using ShapeTest = std::function<bool(double, double)>;

extern const int kSizes[3];  // large, medium, small as multiples of the small size
extern const char* const kSizeNames[3];

// Writes the pictures and their animation description under dir and binds
// the key to it.
void AddAnimation(ContentTree* tree, const std::string& key, const std::string& dir, const std::string& name,
                  const std::vector<Cel>& cels);
// A centred picture of size s whose pixels are inside(x, y) in unit
// coordinates (-1..1, y down), turned clockwise by angle.
Cel Shape(int s, double angle, Colour c, const ShapeTest& inside);
Cel Dot(int s, Colour c);
bool Disc(double x, double y, double r);
// "ship.<species>.graphics.<word>.<size>": the shape in 16 facings.
void AddFacings(ContentTree* tree, const std::string& species, const std::string& word, int smallSize, Colour c,
                const ShapeTest& shape);
// "ship.<species>.graphics.<word>.<size>": frames made by `make`.
void AddFramesInSizes(ContentTree* tree, const std::string& species, const std::string& word, int smallSize,
                      int frames, const std::function<Cel(int size, int frame)>& make);
std::string StringTable(const std::string& name, int entries);

struct Species {
    const char* word;
    const char* name;
    int code;
    Colour colour;
    ShapeTest ship;
    const char* shipWord;
    int smallSize;
    // The species' own ditty and sound bank resources ("MUSICRES:..." and
    // "SNDRES:..."); without both, the shared battle music and sounds.
    std::string ditty = {};
    std::string sounds = {};
};

// The code key, race strings, ship pictures, icons, captain, ditty and sounds.
void AddSpecies(ContentTree* tree, const Species& s);

}  // namespace shipart
