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
// Gives whether (x, y) is inside and, when it is, its colour.
using Painter = std::function<bool(double, double, Colour*)>;

extern const int kSizes[3];  // large, medium, small as multiples of the small size
extern const char* const kSizeNames[3];

// Writes the pictures and their animation description under dir and binds
// the key to it.
void AddAnimation(ContentTree* tree, const std::string& key, const std::string& dir, const std::string& name,
                  const std::vector<Cel>& cels);
// A centred picture of size s whose pixels are inside(x, y) in unit
// coordinates (-1..1, y down), turned clockwise by angle. The turn is exact:
// the angle is snapped to 1/65536 of a turn and the pixel centres are turned
// in integer arithmetic, so the same picture comes out of every build.
Cel Shape(int s, double angle, Colour c, const ShapeTest& inside);
// The same with a colour for each pixel.
Cel Painted(int s, double angle, const Painter& paint);
Cel Dot(int s, Colour c);
// The 15 frames of a captain window: pictures of the window's whole picture
// area (55 by 30) with the hot spot at their corner, as the status panel
// stamps them at the area's corner; the face in the given colour.
std::vector<Cel> CaptainFrames(Colour face);
// The frames of a "ship.<species>.icons" set painted by `paint`.
std::vector<Cel> IconFrames(const Painter& paint);
bool Disc(double x, double y, double r);
// "ship.<species>.graphics.<word>.<size>": the shape in 16 facings.
void AddFacings(ContentTree* tree, const std::string& species, const std::string& word, int smallSize, Colour c,
                const ShapeTest& shape);
// The same with a colour for each pixel.
void AddPaintedFacings(ContentTree* tree, const std::string& species, const std::string& word, int smallSize,
                       const Painter& paint);
// "ship.<species>.graphics.<word>.<size>": frames made by `make`.
void AddFramesInSizes(ContentTree* tree, const std::string& species, const std::string& word, int smallSize,
                      int frames, const std::function<Cel(int size, int frame)>& make);
std::string StringTable(const std::string& name, int entries);

// A ship drawn as a spaceship: a hull, wings, engines with their glow and
// a cockpit, in units of 1/16 of the picture's half size, facing up (the
// nose at negative y). Each species has its own plan and colour.
enum class Hull { Needle, Block, Egg, Disc };
enum class Wing { None, Swept, Delta, Straight, Forward, Ring, Booms, Crescent };
enum class Extra { None, Prongs, Pods, Sting };
struct ShipPlan {
    Hull hull;
    int length, width;  // hull half-length and half-width
    Wing wing;
    int span, wingY;    // wing half-span and the wing root's y
    int engines;        // 0-3 at the tail
    Extra extra;
};
ShapeTest PlanShape(const ShipPlan& plan);
Painter PlanPainter(const ShipPlan& plan, Colour c);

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
    // Drawn from this plan when given (the shape above is then its outline).
    const ShipPlan* plan = nullptr;
};

// The code key, race strings, ship pictures, icons, captain, ditty and sounds.
void AddSpecies(ContentTree* tree, const Species& s);

}  // namespace shipart
