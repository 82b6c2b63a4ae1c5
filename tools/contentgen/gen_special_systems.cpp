// The special systems of the story: the discovery reports (one string table
// each, one string a page), the pictures in which ruins and artifacts lie
// on a surface, and the lander font's effect picture.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "content_tree.h"
#include "species_art.h"

namespace {

using shipart::Cel;
using shipart::Colour;

// One report of the tables below. The key is the name under which the tree finds the table, while
// the file word serves twice: as the name of the text file and as the prefix of every page's
// header. The place of a string in pages is its page number, counted from 0, so a page put in the
// middle renumbers those after it.
struct Report {
    const char* key;
    const char* file;
    std::vector<const char*> pages;
};

// Placeholder texts that name their report and page; each fits the report
// grid's 34 cells a row and tells the player what was found.
const std::vector<Report>& Reports(void)
{
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid and the strings are set up once.
    static const std::vector<Report> kReports = {
        {"text.ruins", "ruins",
         {"RUINS REPORT, PAGE 1.\nThe lander has found the ruins of a city. Its towers lie broken in the dust.",
          "RUINS REPORT, PAGE 2.\nThe walls are carved with signs of an old alphabet, worn by wind and rain.",
          "RUINS REPORT, PAGE 3.\nA great hall stands open to the sky. Its floor is a map of the stars!",
          "RUINS REPORT, PAGE 4.\nThe builders left in haste. Tools lie where they were dropped, long ago.",
          "RUINS REPORT, PAGE 5.\nNothing more can be learned here. The rest of the ruins are dust."}},
        {"text.rindakbase", "rindakbase",
         {"RINDAK STATION.\nThe station's crew salute you. They have no ships to spare for now.",
          "RINDAK STATION.\nThe station's crew salute you. Their ships are out on patrol.",
          "RINDAK STATION.\nThe station's captains are eager for battle. Their ships join your fleet!"}},
        {"text.ganzbeast", "ganzbeast",
         {"BEAST REPORT.\nThe lander has caught a strange beast. It sleeps in the cargo hold.",
          "BEAST REPORT, PAGE 2.\nThe beast has grown. It purrs when the crew come near."}},
        {"text.maidens", "maidens",
         {"ARTIFACT REPORT.\nThe lander has found the RINDAK maidens, carved in rose stone. They are now aboard."}},
        {"text.zibbitcaster", "zibbitcaster",
         {"ARTIFACT REPORT.\nThe lander has found a ZIBBIT broadcaster, still humming. It is now aboard.",
          "ARTIFACT REPORT.\nA ZIBBIT broadcaster lies here, left behind by the KESSIK. It is now aboard."}},
        {"text.tuskariruins", "tuskariruins",
         {"RUINS REPORT.\nThe TUSKARI once lived here. Their domes are cracked and empty.",
          "RUINS REPORT, PAGE 2.\nThe TUSKARI left a warning: beware the frenzy of the TEMU-RAK!"}},
        {"text.kessikmonument", "kessikmonument",
         {"MONUMENT REPORT.\nA great KESSIK monument stands here, taller than any tower of Earth.",
          "MONUMENT REPORT, PAGE 2.\nIts base bears the names of the KESSIK who fell in the war."}},
        {"text.flbcolony", "flbcolony",
         {"COLONY REPORT.\nThe lander has found a FENLIMBOP colony, empty and silent.",
          "COLONY REPORT, PAGE 2.\nThe colonists left a message: we have gone home."}},
        {"text.vyllixhome", "vyllixhome",
         {"RUINS REPORT.\nThe VYLLIX home lies in ruins. Its shield is down at last.",
          "RUINS REPORT, PAGE 2.\nDeep below, the VYLLIX machines have fallen silent."}},
        {"text.vyllixbase", "vyllixbase", {"VYLLIX BASE.\nThe VYLLIX base turns its guns on you. The flagship turns away!"}},
        {"text.xandrelbase", "xandrelbase",
         {"XANDREL BASE.\nThe XANDREL hold the old VYLLIX base. They ignore the flagship.",
          "TEMU-RAK BASE.\nThe TEMU-RAK guard this base. They are busy with their war and ignore you."}},
        {"text.motherark", "motherark",
         {"ARK REPORT.\nThe lander has found a vast ship buried in the rock: an ark.",
          "ARK REPORT.\nThis is the VYLLIX mother ark, from which their whole race came."}},
        {"text.lyssanebase", "lyssanebase", {"LYSSANE BASE.\nThe LYSSANE station is empty. Its lights still burn."}},
        {"text.quolvaneseruins", "quolvaneseruins",
         {"RUINS REPORT.\nThe QUOLVANESE built here, long before the war.",
          "RUINS REPORT, PAGE 2.\nTheir broadcasters once called the whole sector to council."}},
        {"text.quolvancaster", "quolvancaster",
         {"ARTIFACT REPORT.\nThe lander has found a QUOLVANESE broadcaster. It is now aboard."}},
        {"text.sphere", "sphere",
         {"RUINS REPORT.\nThe lander has found a rosy sphere in the ruins. It is now aboard!",
          "RUINS REPORT, PAGE 2.\nThe HARNASK ruins are empty now. The sphere was their last treasure."}},
        {"text.spindle", "spindle",
         {"RUINS REPORT.\nThe lander has found a clear spindle in the ruins. It is now aboard!",
          "RUINS REPORT, PAGE 2.\nThe DRAVVI ruins are empty now. The spindle was their last treasure."}},
        {"text.quarrex", "quarrex",
         {"RUINS REPORT.\nThe lander has found a strange quarrex in the ruins. It is now aboard!",
          "RUINS REPORT, PAGE 2.\nThe NUVARI ruins are empty now. The quarrex was their last treasure."}},
        {"text.tessarineruins", "tessarineruins",
         {"TESSARINE RUINS, PAGE 1.\nThe TESSARINE were a proud race.",
          "TESSARINE RUINS, PAGE 2.\nThey built cities of glass and song.",
          "TESSARINE RUINS, PAGE 3.\nThey fought the VYLLIX and lost.",
          "TESSARINE RUINS, PAGE 4.\nNo TESSARINE is left alive."}},
        {"text.earthbase", "earthbase",
         {"EARTH STARBASE.\nThe starbase is dark and empty. Nomads find no friends here."}},
        {"text.bimble", "bimble",
         {"RESCUE REPORT.\nThe lander has found a KESSIK captive in an ice cave, alive! She is now aboard."}},
        {"text.moonbase", "moonbase",
         {"MOON BASE REPORT.\nThe old moon base is overrun, but its core still works. It is now aboard."}},
        {"text.excavationsite", "excavationsite",
         {"EXCAVATION REPORT.\nSomeone has been digging here, and not long ago.",
          "EXCAVATION REPORT, PAGE 2.\nThe diggers found nothing. Or they took it with them."}},
    };
    return kReports;
}

// Joins the pages into one text, each under a header made of the file word and a two-digit page
// number. The second page of "ruins" becomes the line "#(ruins01)", then its text, then a line end
// that keeps the next header on a line of its own.
std::string ReportTable(const Report& r)
{
    std::string table;
    for (size_t i = 0; i < r.pages.size(); ++i) {
        // The header must fit in 64 characters with its closing bracket and line end. A longer
        // file word would not overrun the buffer, but snprintf would cut the tail off and the
        // header would run into the page text.
        char header[64];
        std::snprintf(header, sizeof header, "#(%s%02zu)\n", r.file, i);
        table += header;
        table += r.pages[i];
        table += "\n";
    }
    return table;
}

// A picture of size s drawn point by point.
Cel Picture(int s, const shipart::Painter& paint) { return shipart::Painted(s, 0.0, paint); }

// Ruins: broken grey walls in a square.
Cel Ruins(void)
{
    return Picture(11, [](double x, double y, Colour* c) {
        // A point belongs to the wall when it lies near an edge of the square, but the product
        // test knocks the corners out: at (0.9, 0.9) it gives 0.81 and the point is dropped, at
        // (0.9, 0.5) it gives 0.45 and the point stays.
        const bool wall = (std::fabs(x) > 0.7 || std::fabs(y) > 0.7) && std::fabs(x * y) < 0.6;
        const bool pillar = std::fabs(x) < 0.15 && y > -0.5;
        *c = Colour{170, 160, 140, 255};
        // The return value alone marks the shape, as the colour is written for points outside it
        // too.
        return wall || pillar;
    });
}

// An artifact: a small shape in its own colour with a bright core.
Cel Artifact(Colour colour, int points)
{
    // The outline is a flower with as many lobes as points says. With 3 points the edge reaches
    // 0.9 at angle 0 and shrinks to 0.2 at 60 degrees, so between lobes it even cuts into the
    // white core of radius 0.3. The count must be whole, or the outline would break where atan2
    // jumps from pi to minus pi.
    return Picture(9, [colour, points](double x, double y, Colour* c) {
        const double r = std::sqrt(x * x + y * y);
        const double a = std::atan2(y, x);
        const double edge = 0.55 + 0.35 * std::cos(points * a);
        *c = r < 0.3 ? Colour{255, 255, 255, 255} : colour;
        return r <= edge;
    });
}

// The lander font's effect: a green gradient, bright at the top.
Cel FontEffect(void)
{
    Cel cel{RgbaPicture(8, 16), 0, 0};
    // Green stays full on every line; red and blue fall from 130 on the top line to 40 on the
    // bottom one, which turns a pale green into a strong one.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            cel.picture.set(x, y, uint8_t(40 + 6 * (15 - y)), 255, uint8_t(40 + 6 * (15 - y)), 255);
    return cel;
}

// The home system's surface masks: frame 0 the surface as the orbit
// shows it, frame 1 its heights in the red channel (128 is level ground).
// Each world has a look of its own: the blue and green home world with its
// ice caps, the red desert world, banded giants, cratered grey moons.
enum class MaskLook { Rock, Clouds, Home, Desert, Bands, Ice, Volcanic };

// The recipe for one world's two frames. What a and b mean depends on the look: for Home they are
// sea and land, for Rock and Desert the low and high ends of the noise, for Ice the other way
// round, and for Volcanic b colours only the spots.
struct Mask {
    // Besides naming the picture and its key, the name seeds the noise, so renaming a world also
    // changes its surface.
    const char* name;
    MaskLook look;
    Colour a, b;  // the two main colours
};

const Mask kMasks[] = {
    {"mercury", MaskLook::Rock, {120, 110, 100, 255}, {170, 160, 150, 255}},
    {"venus", MaskLook::Clouds, {220, 190, 110, 255}, {250, 230, 170, 255}},
    {"earth", MaskLook::Home, {20, 60, 170, 255}, {40, 140, 50, 255}},
    {"mars", MaskLook::Desert, {170, 70, 30, 255}, {110, 40, 20, 255}},
    {"jupiter", MaskLook::Bands, {200, 150, 100, 255}, {240, 220, 190, 255}},
    {"saturn", MaskLook::Bands, {210, 190, 130, 255}, {240, 230, 180, 255}},
    {"uranus", MaskLook::Bands, {120, 200, 210, 255}, {160, 225, 230, 255}},
    {"neptune", MaskLook::Bands, {40, 70, 200, 255}, {80, 120, 230, 255}},
    {"pluto", MaskLook::Ice, {190, 160, 130, 255}, {230, 215, 200, 255}},
    {"luna", MaskLook::Rock, {110, 110, 115, 255}, {180, 180, 185, 255}},
    {"io", MaskLook::Volcanic, {230, 210, 60, 255}, {160, 60, 20, 255}},
    {"europa", MaskLook::Ice, {220, 215, 200, 255}, {150, 90, 60, 255}},
    {"ganymede", MaskLook::Rock, {120, 105, 90, 255}, {190, 180, 165, 255}},
    {"callisto", MaskLook::Rock, {80, 70, 60, 255}, {150, 140, 125, 255}},
    {"titan", MaskLook::Clouds, {200, 130, 40, 255}, {230, 170, 80, 255}},
    {"triton", MaskLook::Ice, {220, 190, 190, 255}, {245, 230, 230, 255}},
    {"charon", MaskLook::Rock, {100, 95, 95, 255}, {160, 150, 150, 255}},
};

// The masks' size: the map of a world seen in orbit.
constexpr int kMaskWidth = 210, kMaskHeight = 67;

// A smooth, repeatable value noise in 0..1 over the map, in cells of about
// `cell` pixels. It wraps round the map's width, as the world it covers
// does: a whole number of cells goes round, and the last cell blends into
// the first.
double MaskNoise(int x, int y, uint32_t seed, int cell)
{
    // Gives a grid corner its fixed value: the same corner and seed hash to the same number, whose
    // low 16 bits are scaled to 0..1. Nothing is stored between calls, so pixels can be asked for
    // in any order.
    auto at = [&](int cx, int cy) {
        uint32_t h = uint32_t(cx + 7919) * 73856093u ^ uint32_t(cy + 104729) * 19349663u ^ seed;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        return double(h & 0xFFFF) / 65535.0;
    };
    // The cell width is stretched a little so that a whole number goes round. A cell of 12 gives
    // 216 / 12 = 18 cells of 11.67 pixels; a cell of 4 gives 53. The max keeps at least one cell
    // for very large sizes.
    const int round = std::max(1, (kMaskWidth + cell / 2) / cell);
    const double u = double(x) * round / kMaskWidth;
    // Only the width is fitted to whole cells; down the map a cell is exactly as high as asked,
    // since top and bottom need not meet.
    const int cx = int(u), cy = y / cell;
    const double fx = u - cx, fy = double(y % cell) / cell;
    // The right-hand corner of the last cell is corner 0 again. At x = 209 with 18 cells, u is
    // about 17.91, so the value is already mostly that of the first column, and no seam shows.
    const int nx = (cx + 1) % round;
    const double top = at(cx, cy) * (1 - fx) + at(nx, cy) * fx;
    const double bottom = at(cx, cy + 1) * (1 - fx) + at(nx, cy + 1) * fx;
    return top * (1 - fy) + bottom * fy;
}

// A triangle wave over `period` steps: 0 at its start, 1 halfway.
double Wave(int v, int period)
{
    // The second remainder brings negative steps into 0..period-1 as well. With a period of 48,
    // step 12 gives 0.5, step 24 gives 1 and step 47 gives 1/24. The period should be even: the
    // halving is in whole numbers, and an odd one would peak above 1.
    const int p = ((v % period) + period) % period;
    return double(p < period / 2 ? p : period - p) / (period / 2);
}

// Blends from a at t = 0 to b at t = 1; the result is opaque whatever the alpha of the two
// colours.
Colour Mix(Colour a, Colour b, double t)
{
    // Callers rely on this clamp. Desert passes n * 1.4 - 0.3, which runs from -0.3 to 1.1, and
    // without the clamp a channel could leave 0..255 and wrap in the cast.
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return Colour{uint8_t(a.r + (b.r - a.r) * t), uint8_t(a.g + (b.g - a.g) * t), uint8_t(a.b + (b.b - a.b) * t),
                  255};
}

// Paints both frames in one pass, so that colour and height come from the same noise and coasts
// and hills line up. The result depends on nothing but the mask, and so is the same on every run.
std::vector<Cel> MaskFrames(const Mask& m)
{
    constexpr int W = kMaskWidth, H = kMaskHeight;
    Cel surface{RgbaPicture(W, H), 0, 0};
    Cel heights{RgbaPicture(W, H), 0, 0};
    // Hashes the name byte by byte into a seed, giving worlds of the same look and size different
    // patterns.
    uint32_t seed = 2166136261u;
    for (const char* c = m.name; *c; ++c)
        seed = (seed ^ uint8_t(*c)) * 16777619u;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Coarse noise for the large forms and finer noise, from another seed, for detail. The
            // weights add up to 1, which keeps n in 0..1 as the thresholds and the height formula
            // below expect.
            const double n = 0.6 * MaskNoise(x, y, seed, 12) + 0.4 * MaskNoise(x, y, seed * 31u, 5);
            // Distance from the middle of the map: 1 on the top row, near 0 at the equator and
            // 0.97 on the bottom row.
            const double pole = std::fabs(y - H / 2.0) / (H / 2.0);
            Colour c{};
            double h = n;
            switch (m.look) {
            case MaskLook::Home:
                // Above 0.55 is land, shading from b to brown with height; the rest is sea, a
                // little lighter as n rises.
                c = n > 0.55 ? Mix(m.b, Colour{150, 120, 70, 255}, (n - 0.55) * 3) : Mix(m.a, Colour{40, 90, 200, 255}, n);
                // The sea is levelled at 0.3, which becomes 104 in the height frame, while land
                // starts at about 134. Both lines must use the same threshold, or the shore would
                // not match the heights.
                h = n > 0.55 ? n : 0.3;
                // Caps the top six and bottom five rows. It comes after the land and sea colour to
                // paint over it, and leaves the heights alone.
                if (pole > 0.85)
                    c = Colour{240, 245, 250, 255};
                break;
            case MaskLook::Desert:
                c = Mix(m.a, m.b, n * 1.4 - 0.3);
                if (pole > 0.88)
                    c = Colour{235, 230, 225, 255};
                break;
            case MaskLook::Bands:
                // Eight steps a row make a band pair repeat every six rows; the noise shifts it by
                // up to 24 steps, or three rows, and so makes the edges wavy.
                c = Mix(m.a, m.b, Wave(y * 8 + int(MaskNoise(x, y, seed, 20) * 24), 48));
                // A giant has no relief: 0.5 comes out as 128, level ground.
                h = 0.5;
                break;
            case MaskLook::Clouds:
                // Five whole periods of the streaks go round the world,
                // so that they join where the picture wraps.
                c = Mix(m.a, m.b, Wave(x * 2 + int(n * 60), 2 * W / 5));
                h = 0.5;
                break;
            case MaskLook::Ice:
                c = Mix(m.b, m.a, n);
                // Small spots, from a noise of their own, are pulled most of the way to the first
                // colour. They change the colour only, not the height.
                if (MaskNoise(x, y, seed * 7u, 3) > 0.8)
                    c = Mix(c, m.a, 0.8);
                break;
            case MaskLook::Volcanic:
                c = Mix(m.a, Colour{240, 240, 200, 255}, n);
                if (MaskNoise(x, y, seed * 11u, 4) > 0.78)
                    c = m.b;
                break;
            case MaskLook::Rock:
                // The crater test below keeps a thin slice of a smooth noise. Such a slice follows
                // the slope around a peak, so it draws rings where a plain threshold would fill
                // spots.
                c = Mix(m.a, m.b, n);
                // Craters: dark rings here and there.
                if (const double crater = MaskNoise(x, y, seed * 13u, 6); crater > 0.72 && crater < 0.76)
                    c = Mix(c, Colour{40, 40, 40, 255}, 0.6);
                break;
            }
            surface.picture.set(x, y, c.r, c.g, c.b, 255);
            // Turns 0..1 into 68..188 around the level 128. The clamp on the next line does
            // nothing at this scale, but guards the cast if the factor 120 is raised.
            const int level = int(128 + (h - 0.5) * 120);
            heights.picture.set(x, y, uint8_t(level < 0 ? 0 : level > 255 ? 255 : level), 0, 0, 255);
        }
    // The order is fixed: surface first, heights second, as the frame numbers.
    return {surface, heights};
}

}  // namespace

void AddSpecialSystemsContent(ContentTree* tree)
{
    for (const Report& r : Reports()) {
        // The same path goes to the file and to the definition, so the two can't drift apart:
        // "text.ruins" leads to "STRTAB:planets/reports/ruins.txt".
        const std::string path = std::string("planets/reports/") + r.file + ".txt";
        tree->addPackageFile(path, ReportTable(r));
        tree->define(r.key, "STRTAB:" + path);
    }
    shipart::AddAnimation(tree, "graphics.ruins", "planets/special", "ruins", {Ruins()});
    struct Pic {
        const char* key;
        const char* name;
        Colour colour;
        int points;
    };
    const Pic kPictures[] = {
        {"graphics.maidens", "maidens", {255, 120, 160, 255}, 3},
        {"graphics.zibbitcaster", "zibbitcaster", {90, 200, 255, 255}, 4},
        {"graphics.kessikmonument", "kessikmonument", {230, 200, 90, 255}, 1},
        {"graphics.motherark", "motherark", {150, 90, 220, 255}, 2},
        {"graphics.quolvancaster", "quolvancaster", {90, 255, 140, 255}, 5},
        {"graphics.excavationsite", "excavationsite", {200, 140, 80, 255}, 6},
        {"graphics.bimble", "bimble", {120, 230, 255, 255}, 2},
        {"graphics.moonbase", "moonbase", {220, 220, 230, 255}, 4},
    };
    for (const Pic& p : kPictures)
        shipart::AddAnimation(tree, p.key, "planets/special", p.name, {Artifact(p.colour, p.points)});
    shipart::AddAnimation(tree, "graphics.landerfonteffect", "planets/special", "landerfonteffect", {FontEffect()});
    // Each world gets a key such as "graphics.marsmask" with its two frames. The worlds don't
    // share any state, so their order in the table has no effect on the pictures.
    for (const Mask& m : kMasks)
        shipart::AddAnimation(tree, std::string("graphics.") + m.name + "mask", "planets/masks", m.name, MaskFrames(m));
}
