// The default content of the home starbase: the starbase picture and its
// menu, the outfit screen's flagship and parts, the shipyard's hangar and
// blueprint, the flagship skeleton of the presentations, and the
// commander's two conversations.
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "binary_table.h"
#include "comm_content.h"
#include "content_tree.h"
#include "sound_synth.h"
#include "species_art.h"

namespace {

using shipart::Cel;

// Colour only, with no alpha: whether a pixel shows at all is the painter's bool result, handed
// back beside the colour. A painter may therefore fill in a colour and still answer false, as
// PartPixel does, and callers must look at the result before they use the colour. The commart
// namespace has an Rgb of its own, which AddStarbaseContent uses for the commander's colour table.
struct Rgb {
    uint8_t r, g, b;
};

// A w x h picture with its hot spot, painted pixel by pixel (false leaves
// the pixel transparent).
template <typename Paint>
Cel Picture(int w, int h, int hotX, int hotY, Paint paint)
{
    Cel cel{RgbaPicture(w, h), hotX, hotY};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Cleared afresh for each pixel, so a painter that returns true without setting a
            // colour gives opaque black, not the colour of the pixel before.
            Rgb c{};
            if (paint(x, y, &c))
                cel.picture.set(x, y, c.r, c.g, c.b, 255);
        }
    return cel;
}

// Tests the pixel's middle, hence the + 0.5, so an ellipse whose centre and radii are half the
// picture's size fills it evenly from side to side. With cx = rx = 6 in a picture 12 wide, x = 0
// gives dx = -5.5/6 and x = 11 gives +5.5/6, both just inside. The radii are divisors and must not
// be zero.
bool Ellipse(int x, int y, double cx, double cy, double rx, double ry)
{
    const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

// True on the outermost one-pixel border of a w x h picture. The coordinates are the picture's
// own, counted from 0.
bool Frame(int x, int y, int w, int h) { return x == 0 || y == 0 || x == w - 1 || y == h - 1; }

// --- the starbase: a ring station over the home planet, a light panel for
// the menu captions, and blinking lights as the animation ---

bool StarbaseScene(int x, int y, Rgb* c)
{
    *c = Rgb{0, 0, uint8_t(10 + y / 12)};
    // The stars come from arithmetic instead of a random source, so repainting any part of the
    // scene gives the same sky, which the animation patches in StarbaseFrames rely on. A row has
    // one star every 97 pixels, shifted from row to row: row 0 has them at x = 0, 97, 194 and 291,
    // row 1 at 12, 109, 206 and 303. What follows is painted over them.
    if ((x * 7 + y * 13) % 97 == 0)
        *c = Rgb{200, 200, 220};
    // The ellipse's top is at 300 - 120 = 180, which is why the shading starts from y - 180: green
    // runs from 60 at the top to 60 + 59/2 = 89 in the last row, 239, and stays within a byte.
    if (Ellipse(x, y, 250, 300, 190, 120))
        *c = Rgb{20, uint8_t(60 + (y - 180) / 2), 120};
    // Stretching y by 1.6 before the distance is taken flattens the ring: its outer edge reaches
    // 64 pixels sideways but 64/1.6 = 40 up and down. StarbaseFrames divides by the same 1.6 to
    // keep its lights on the ring, so the two must change together.
    const double dx = x - 220.0, dy = (y - 95.0) * 1.6;
    const double r = std::sqrt(dx * dx + dy * dy);
    if (r > 52 && r < 64)
        *c = Rgb{150, 150, 165};
    // The spine, 11 pixels wide and 71 high, reaches from row 60 to row 130 and so ends inside the
    // ring's band, which lies 32.5 to 40 pixels above and below the centre. It is painted after
    // the ring and before the hub, so the hub covers its middle.
    if (std::abs(x - 220) < 6 && std::abs(y - 95) < 36)
        *c = Rgb{120, 120, 135};
    if (Ellipse(x, y, 220, 95, 16, 11))
        *c = Rgb{180, 180, 200};
    // the menu panel: a light plate with a frame
    if (x >= 14 && x < 124 && y >= 118 && y < 200) {
        *c = (x < 16 || x >= 122 || y < 120 || y >= 198) ? Rgb{90, 90, 110} : Rgb{170, 170, 190};
    }
    // No pixel is left clear, so a patch cut from this scene hides whatever was drawn beneath it.
    return true;
}

// Frame 0 is the whole 320 x 240 scene. Frames 1 to 4 are patches of 140 x 90 just large enough
// for the ring, each with the scene repainted beneath its lights. The order of the push_back calls
// gives the frame numbers.
std::vector<Cel> StarbaseFrames(void)
{
    std::vector<Cel> frames;
    frames.push_back(Picture(320, 240, 0, 0, StarbaseScene));
    // Four animation frames: the ring's lights going round.
    for (int f = 0; f < 4; ++f) {
        // The hot spot of (-150, -50) places the patch at (150, 50) of the scene, and the painter
        // adds the same offset when it asks StarbaseScene for the background. If one changes
        // without the other, the patch shows a shifted piece of the scene.
        frames.push_back(Picture(140, 90, -150, -50, [f](int x, int y, Rgb* c) {
            Rgb base{};
            // The background is painted in full beneath the lights, so showing a frame also wipes
            // out the lights of the frame before it.
            StarbaseScene(x + 150, y + 50, &base);
            *c = base;
            for (int k = 0; k < 8; ++k) {
                // Eight lights stand 45 degrees apart, and a frame turns them by half a step, 22.5
                // degrees. A fifth frame would have turned them by 90 degrees, two whole places,
                // with the same alternation of colours, so it would equal the first of the four
                // and the loop closes without a jump.
                const double a = (k + f * 0.5) * 3.14159265358979 / 4;
                // The ring's centre, (220, 95) in the scene, is (70, 45) in the patch. The radius
                // of 58 is the middle of the ring's band, which runs from 52 to 64.
                const int lx = 70 + static_cast<int>(std::lround(58 * std::cos(a)));
                const int ly = 45 + static_cast<int>(std::lround(58 * std::sin(a) / 1.6));
                // A light is a square of 3 x 3 pixels around its point. Its colour depends on k +
                // f, so neighbours differ and a light changes colour with each frame.
                if (std::abs(x - lx) <= 1 && std::abs(y - ly) <= 1)
                    *c = (k + f) % 2 ? Rgb{255, 60, 60} : Rgb{255, 255, 120};
            }
            return true;
        }));
    }
    return frames;
}

// --- parts of the flagship, each looking like what it is ---

Rgb PartColour(int kind)
{
    // Indexed by part kind, the same numbering that PartPixel and ModulesMenuFrames use. Entry 0
    // is the lander's, which only the parts menu draws from here.
    static const Rgb kColours[20] = {
        {200, 200, 200}, {255, 140, 40}, {80, 200, 255}, {60, 200, 60},  {160, 120, 60},
        {220, 60, 60},   {255, 90, 160}, {255, 255, 80}, {255, 220, 0},  {255, 60, 0},
        {200, 0, 255},   {0, 255, 200},  {120, 120, 255}, {180, 180, 180}, {255, 255, 255},
        {0, 160, 255},   {255, 0, 120},  {120, 255, 0},  {255, 160, 255}, {0, 255, 255},
    };
    // The remainder keeps a kind of 20 or more inside the table by starting again from entry 0. It
    // does not help with a negative kind, so callers must pass 0 or more.
    return kColours[kind % 20];
}

// A pixel of part kind 1-19 in its w x h picture (11 x 8 for drives and
// jets, 11 x 21 for modules): false where the picture is clear.
bool PartPixel(int kind, int x, int y, int w, int h, Rgb* c)
{
    // The base look comes first: the part's colour, with the picture's border at half brightness.
    // The cases then recolour single pixels or decide which ones are clear. The border belongs to
    // the picture and not to the part's outline, so a shape that stays away from the edges shows
    // little or nothing of it. The colour is written even where the answer is false.
    const Rgb col = PartColour(kind);
    *c = Frame(x, y, w, h) ? Rgb{uint8_t(col.r / 2), uint8_t(col.g / 2), uint8_t(col.b / 2)} : col;
    switch (kind) {
    case 1:  // a thruster: a nozzle with its flame
        // Rows 0 to 4 are a nozzle 7 pixels wide, x = 2 to 8. Below it the limit 8 - y shrinks the
        // flame to a point: 5 pixels in row 5, 3 in row 6 and 1 in row 7, the last of the eight.
        return y < 5 ? (x > 1 && x < 9) : std::abs(x - 5) < 8 - y;
    case 2:  // a turning jet: a small side nozzle
        // A full-width band in rows 2 to 6, joined to a mounting three columns wide that runs the
        // whole height at the left.
        return std::abs(y - 4) <= 2 || (x < 3);
    case 3:  // a crew pod: a row of windows
        // In a picture of 11 x 21 the windows fall on rows 2, 7, 12 and 17 and on columns 1, 4 and
        // 7. Column 10 would fit the pattern too, but it is the border and is left out.
        if (!Frame(x, y, w, h) && (y % 5 == 2) && (x % 3 == 1))
            *c = Rgb{255, 255, 200};
        return true;
    case 4:  // a storage bay: crates
        // The dark lines at rows 0, 7 and 14 and at column 5 divide the bay into three rows of two
        // crates. They are drawn over the border as well.
        if (y % 7 == 0 || x == 5)
            *c = Rgb{90, 60, 30};
        return true;
    case 5:
    case 6:  // fuel tanks: rounded cylinders
        // Centred in the 11 x 21 picture. Kind 6 with its radius of 10.5 fills the full height,
        // while kind 5 with 8.5 covers rows 2 to 18 and leaves two rows clear at either end, so
        // the larger tank looks larger.
        return Ellipse(x, y, 5.5, 10.5, 5.5, kind == 6 ? 10.5 : 8.5);
    // Weapons are a barrel 3 pixels wide that broadens to 9 below row 12. The remaining kinds are
    // solid boxes with white lines at kind % 7 rows above and below the middle row, 10: kind 7
    // gives a single line there, kind 8 one each in rows 9 and 11. Kinds seven apart have the same
    // lines, such as 7 and 14, and are told apart by colour.
    default:
        if (kind >= 9 && kind <= 11)  // weapons: a barrel
            return std::abs(x - 5) <= 1 + (y > 12 ? 3 : 0);
        // other modules: a box with a symbol of its kind
        if (!Frame(x, y, w, h) && std::abs(y - 10) == kind % 7)
            *c = Rgb{255, 255, 255};
        return true;
    }
}

// The part pictures of "graphics.outfitmodules" and the presentations: frame
// k - 1 draws kind k (19 to 21 the empty slots), 22 a lander, 23 its
// outline, 51 to 54 the lander shields, 55 the bomb.
std::vector<Cel> PartFrames(void)
{
    // A frame's number is its place in this vector, so the pictures must be pushed in exactly this
    // order. Adding or removing one moves the ones after it to other numbers.
    std::vector<Cel> frames;
    for (int kind = 1; kind <= 22; ++kind) {
        // Kinds 20, 21 and 22 stand for an empty drive, jet and module slot, and become frames 19,
        // 20 and 21. They share the size and hot spot of the parts that go there, so a part and
        // its empty slot line up.
        const bool drive = kind == 1 || kind == 20;
        const bool jet = kind == 2 || kind == 21;
        const bool empty = kind >= 20;
        const int w = 11;
        const int h = drive || jet ? 8 : 21;
        // Hot spots put the pictures' corners on the slot outlines.
        const int hotX = drive ? 2 : jet ? -1 : 0;
        const int hotY = drive ? 30 : jet ? 46 : 103;
        const Rgb col = empty ? Rgb{40, 40, 60} : PartColour(kind);
        frames.push_back(Picture(w, h, hotX, hotY, [=](int x, int y, Rgb* c) {
            // An empty slot is a dark border with a clear inside, so what lies beneath shows
            // through.
            if (empty) {
                *c = col;
                return Frame(x, y, w, h);
            }
            return PartPixel(kind, x, y, w, h, c);
        }));
    }
    // 22: a lander; 23: its empty place.
    frames.push_back(Picture(12, 10, 0, 0, [](int x, int y, Rgb* c) {
        *c = y > 6 ? Rgb{120, 120, 120} : Rgb{220, 220, 220};
        // A dome that fills the 12 x 10 picture, with two legs two pixels wide in the bottom three
        // rows, at x = 0 and 1 and at x = 10 and 11.
        return Ellipse(x, y, 6, 5, 6, 5) || (y >= 7 && (x < 2 || x > 9));
    }));
    frames.push_back(Picture(12, 10, 0, 0, [](int x, int y, Rgb* c) {
        *c = Rgb{50, 50, 60};
        // The same outer ellipse as the lander's dome, less one whose radii are a pixel smaller,
        // leaves a thin outline of the same size.
        const bool in = Ellipse(x, y, 6, 5, 6, 5);
        return in && !Ellipse(x, y, 6, 5, 5, 4);
    }));
    // 24 to 50: unused.
    while (frames.size() < 51)
        frames.push_back(Picture(1, 1, 0, 0, [](int, int, Rgb*) { return false; }));
    // 51 to 54: the lander shields, a ring each in its colour.
    const Rgb shields[4] = {{255, 80, 80}, {80, 160, 255}, {255, 200, 60}, {160, 255, 120}};
    // The hot spots put the rings in a column at x = 166, with their tops at y = 60, 69, 78 and
    // 87. A step of 9 for rings 8 high leaves one row between them. The lambda may hold the
    // colours by reference because Picture has finished calling it when it returns.
    for (int i = 0; i < 4; ++i)
        frames.push_back(Picture(8, 8, -(24 + 140 + 2), -(60 + i * 9), [&, i](int x, int y, Rgb* c) {
            *c = shields[i];
            return Ellipse(x, y, 4, 4, 4, 4) && !Ellipse(x, y, 4, 4, 2.5, 2.5);
        }));
    // 55: the bomb.
    frames.push_back(Picture(150, 14, -24, -64, [](int x, int y, Rgb* c) {
        *c = (x / 6) % 2 ? Rgb{255, 220, 0} : Rgb{30, 30, 30};
        // The ellipse takes the full 150 x 14 pixels, and its stripes are 6 pixels wide.
        return Ellipse(x, y, 75, 7, 75, 7);
    }));
    return frames;
}

// The parts menu's pictures: one 24 x 24 picture per kind 0-19.
std::vector<Cel> ModulesMenuFrames(void)
{
    // A frame's number here is the part kind itself, starting with the lander as 0, whereas
    // PartFrames puts kind k at frame k - 1.
    std::vector<Cel> frames;
    for (int kind = 0; kind < 20; ++kind) {
        const Rgb col = PartColour(kind);
        // The part as the flagship picture shows it: modules at their size,
        // drives and jets twice as large; the lander as a dome on legs.
        const bool small = kind == 1 || kind == 2;
        // Drives and jets grow from 11 x 8 to 22 x 16 and start at (1, 4) of the tile. Modules
        // stay 11 x 21 and start at (6, 1), the half pixel of (24 - 11)/2 being dropped. Either
        // way the part stays within the tile's border.
        const int scale = small ? 2 : 1, h = small ? 8 : 21;
        const int offX = (24 - 11 * scale) / 2, offY = (24 - h * scale) / 2;
        frames.push_back(Picture(24, 24, 0, 0, [&](int x, int y, Rgb* c) {
            *c = Rgb{10, 10, 30};
            // The border is settled first and returns at once, so no part can paint over it.
            if (Frame(x, y, 24, 24)) {
                *c = Rgb{80, 80, 120};
                return true;
            }
            // PartPixel has no lander, so kind 0 is drawn here: an ellipse cut off below row 12,
            // with legs three pixels wide in rows 13 to 19.
            if (kind == 0) {
                if (Ellipse(x, y, 12, 11, 9, 7) && y <= 12)
                    *c = col;
                else if (y > 12 && y < 20 && (std::abs(x - 5) <= 1 || std::abs(x - 18) <= 1))
                    *c = Rgb{120, 120, 120};
                return true;
            }
            // Integer division maps each square of scale x scale tile pixels to one pixel of the
            // part. It rounds toward zero, so the pixel just above an enlarged drive, y = 3, would
            // give (3 - 4)/2 = 0 and repeat the part's first row. The tests of x and y against the
            // offsets in the next statement prevent that.
            const int px = (x - offX) / scale, py = (y - offY) / scale;
            if (x < offX || y < offY || px >= 11 || py >= h)
                return true;
            // PartPixel writes a colour even for clear pixels, so it gets a variable of its own.
            // Passing c directly would replace the tile's dark background around parts that are
            // not rectangular.
            Rgb part{};
            if (PartPixel(kind, px, py, 11, h, &part))
                *c = part;
            return true;
        }));
    }
    return frames;
}

// The flagship's hull as the outfit screen shows it (frame 1 in red).
std::vector<Cel> OutfitFrames(void)
{
    std::vector<Cel> frames;
    for (int red = 0; red < 2; ++red)
        frames.push_back(Picture(243, 120, 0, 0, [red](int x, int y, Rgb* c) {
            *c = red ? Rgb{90, 20, 20} : Rgb{30, 40, 90};
            // The hull's half height is 35 up to x = 200 and then shrinks by one row per column,
            // until at x = 234 only row 45 is left as the nose. BlueprintFrames repeats this
            // formula, so a change of shape has to be made in both.
            const bool hull = y >= 10 && y < 80 && x >= 8 && x < 235 && std::abs(y - 45) < 35 - std::max(0, x - 200);
            // The outline is the outermost two rows on either side. It uses the same taper as the
            // hull and so follows the nose. The columns x = 8 and 9 close the stern, where there
            // is no slope to follow.
            const bool edge = hull && (std::abs(y - 45) >= 33 - std::max(0, x - 200) || x < 10);
            if (edge)
                *c = red ? Rgb{220, 80, 80} : Rgb{120, 150, 230};
            return hull;
        }));
    return frames;
}

std::vector<Cel> FuelFrames(void)
{
    std::vector<Cel> frames;
    // The 1 comes first, so frame 0 is the 20-row picture and frame 1 the 16-row one.
    for (int high : {1, 0})
        frames.push_back(Picture(9, high ? 20 : 16, 0, 0, [](int x, int y, Rgb* c) {
            *c = Rgb{uint8_t(200 + (y % 3) * 20), 90, 0};
            // Columns 0 and 8 stay clear, which leaves 7 painted columns of the 9. The red of the
            // bands goes through 200, 220 and 240 and stays within a byte.
            return x > 0 && x < 8;
        }));
    return frames;
}

// The hangar: frame 0 the whole window with its bays, 28 the ceiling
// lights (the colour maps of "colortable.hangar" make them pulse).
std::vector<Cel> ShipyardFrames(void)
{
    std::vector<Cel> frames;
    frames.push_back(Picture(243, 227, 0, 0, [](int x, int y, Rgb* c) {
        *c = Rgb{25, 25, 35};
        // The rows of the hangar repeat every 84 pixels. The lighter bays take rows 88 to 127 and
        // 172 to 211, and a third row would begin below the picture's 227. The test y >= 88 is
        // needed as well as the remainder: for y = 80 to 87, y - 88 is negative, and in C++ so is
        // its remainder, which would pass the test for less than 40.
        if (y >= 80 && (y - 80) % 84 < 56) {
            // Left edges of the bays, each 34 pixels wide. Within a group of three they are 38
            // apart, which leaves 4 between them. The step from 76 to 131 leaves a wider gap of 21
            // in the middle. With the two rows this makes twelve bays.
            static const int kCols[6] = {0, 38, 76, 131, 169, 207};
            for (int col : kCols)
                if (x >= col && x < col + 34 && (y - 88) % 84 < 40 && y >= 88)
                    *c = Rgb{45, 45, 65};
        }
        if (y < 80)
            *c = Rgb{15, 15, 30};
        return true;
    }));
    // Clear pictures of one pixel fill the numbers up to 27, so that the next one pushed becomes
    // frame 28.
    while (frames.size() < 28)
        frames.push_back(Picture(1, 1, 0, 0, [](int, int, Rgb*) { return false; }));
    // A strip four rows high, set at row 82 of the window by its hot spot. The lights are 6 pixels
    // wide and repeat every 20, with the gaps clear. Their colour is the tint that
    // AddStarbaseContent gives to the hangar's colour table.
    frames.push_back(Picture(243, 4, 0, -82, [](int x, int, Rgb* c) {
        *c = Rgb{255, 255, 200};
        return x % 20 < 6;
    }));
    return frames;
}

std::vector<Cel> BlueprintFrames(void)
{
    return {Picture(243, 80, 0, 0, [](int x, int y, Rgb* c) {
        *c = Rgb{255, 255, 255};
        // The outline of the hull in OutfitFrames, with the same numbers, in white and with its
        // inside clear except for dots at every twelfth column and fourth row. The picture ends at
        // row 79, the hull's last row, so it is 80 high where the outfit frames are 120.
        return y >= 10 && y < 80 && x >= 8 && x < 235 && std::abs(y - 45) < 35 - std::max(0, x - 200) &&
               (std::abs(y - 45) >= 33 - std::max(0, x - 200) || x < 10 || (x % 12 == 5 && y % 4 == 0));
    })};
}

// The presentations' flagship skeleton (frame 1 in red).
std::vector<Cel> SkeletonFrames(void)
{
    std::vector<Cel> frames;
    for (int red = 0; red < 2; ++red)
        frames.push_back(Picture(243, 60, 0, 0, [red](int x, int y, Rgb* c) {
            *c = red ? Rgb{200, 60, 60} : Rgb{100, 130, 220};
            // Drawn like the outfit hull's outline but lower and without a filling. The half
            // height of 28 starts to shrink at x = 205, so the nose ends in a single pixel at x =
            // 232, where 28 - 27 = 1, and the limit of 235 is not reached.
            return x >= 8 && x < 235 && std::abs(y - 30) < 28 - std::max(0, x - 205) &&
                   (std::abs(y - 30) >= 26 - std::max(0, x - 205) || x < 10);
        }));
    return frames;
}


// A colour table whose entries each set colour map `mapIndex` (256
// colours) to a brightness of a tint, so that stepping through them pulses.
std::vector<uint8_t> RampColorTable(int maps, Rgb tint, uint8_t mapIndex)
{
    std::vector<std::vector<uint8_t>> entries;
    for (int m = 0; m < maps; ++m) {
        // An entry opens with the map's number twice, followed by 256 colours of three bytes, 770
        // bytes in all.
        std::vector<uint8_t> e{mapIndex, mapIndex};
        // The brightness starts at full, falls toward 0.4 in the middle and climbs back. For 8
        // maps it is about 1.0, 0.83, 0.66, 0.49, 0.49, 0.66, 0.83 and 1.0, so going from the last
        // entry to the first makes no jump. A single map is given full brightness, because maps -
        // 1 would otherwise divide by zero. As k never exceeds 1, the products below fit a byte.
        const double k = 0.4 + 0.6 * (maps > 1 ? std::abs(1.0 - 2.0 * m / (maps - 1)) : 1.0);
        for (int i = 0; i < 256; ++i)
            e.insert(e.end(), {uint8_t(tint.r * k * i / 255), uint8_t(tint.g * k * i / 255),
                               uint8_t(tint.b * k * i / 255)});
        entries.push_back(e);
    }
    std::vector<uint8_t> file = BinaryTableFile(entries);
    return file;
}

// --- the commander: a uniformed face before a console ---

// The commander sits left of the portrait's middle: his talk's subtitles are
// centred at x 164 and 143 wide (x 92-235, the top third), so his hair and
// face stay clear of them and the text has the plain wall behind it.
constexpr int kHeadX = 62;

// Paints from back to front: wall, console, face, uniform, hair, eyes, mouth. The order matters,
// since the uniform must cover the chin and the features must lie on the face. The result depends
// on nothing but x and y, so CommanderFrames can repaint any piece of the portrait as the
// background of a smaller frame.
bool CommanderBase(int x, int y, Rgb* c)
{
    *c = Rgb{20, 24, uint8_t(40 + y / 5)};
    if (y > 80)
        *c = Rgb{50, 55, 70};  // the console
    if (Ellipse(x, y, kHeadX, 50, 26, 32))
        *c = Rgb{220, 180, 150};
    if (Ellipse(x, y, kHeadX, 100, 48, 22) && y > 78)
        *c = Rgb{40, 70, 150};  // the uniform
    // The hair is one pixel wider than the face on either side. Its ellipse would reach down to
    // row 35, and the cut at row 28 keeps the forehead free above the eyes.
    if (Ellipse(x, y, kHeadX, 24, 27, 12) && y < 28)
        *c = Rgb{90, 70, 50};  // hair
    if (Ellipse(x, y, kHeadX - 10, 46, 4, 3) || Ellipse(x, y, kHeadX + 10, 46, 4, 3))
        *c = Rgb{30, 30, 60};
    if (Ellipse(x, y, kHeadX, 66, 9, 2))
        *c = Rgb{150, 60, 60};
    return true;
}

// Frame 0 is the whole portrait. The other 95 are small opaque patches for the eyes, the mouth and
// the console, which their hot spots put in place. The patches do not overlap, so the three can be
// animated independently. The frame numbers follow from the order of the loops.
std::vector<Cel> CommanderFrames(void)
{
    std::vector<Cel> frames;
    frames.push_back(Picture(243, 107, 0, 0, CommanderBase));
    // 1-3: the eyes closing, the lids in the face's own colour (a shade of
    // their own would show as boxes once the portrait takes its palette).
    constexpr int eyesX = kHeadX - 17, mouthX = kHeadX - 12;
    // In the patch the eyes are centred at x = 7 and 27, from 52 - 45 and 72 - 45, and at y = 5.
    // The lids cover 1, 3 and then 5 rows around that line, 9 columns wide, against eyes that are
    // 8 wide.
    for (int f = 1; f <= 3; ++f)
        frames.push_back(Picture(34, 10, -eyesX, -41, [f](int x, int y, Rgb* c) {
            // The offset added here must be the hot spot with its sign turned, or the patch would
            // show the wrong part of the face around the lids.
            CommanderBase(eyesX + x, 41 + y, c);
            if (std::abs(y - 5) < f && (std::abs(x - 7) < 5 || std::abs(x - 27) < 5))
                *c = Rgb{220, 180, 150};
            return true;
        }));
    // 4-9: the mouth opening.
    for (int f = 0; f < 6; ++f)
        frames.push_back(Picture(24, 12, -mouthX, -60, [f](int x, int y, Rgb* c) {
            // The mouth's centre, (62, 66) in the portrait, is (12, 6) in this patch. The dark
            // opening painted over it has a half height of 1 in the first frame and 1 + 5 x 0.9 =
            // 5.5 in the sixth, which still fits the patch's 12 rows.
            CommanderBase(mouthX + x, 60 + y, c);
            if (Ellipse(x, y, 12, 6, 9, 1 + f * 0.9))
                *c = Rgb{90, 20, 20};
            return true;
        }));
    // 10-95: the console's lights, each frame another pattern.
    for (int f = 10; f <= 95; ++f)
        frames.push_back(Picture(200, 10, -21, -92, [f](int x, int y, Rgb* c) {
            CommanderBase(21 + x, 92 + y, c);
            if (y >= 3 && y < 7 && x % 10 < 4) {
                const int light = x / 10;
                // Of any five neighbouring lights two are lit, 8 of the 20 in the row. In frame 10
                // the formula gives 0, 2, 4, 1 and 3 for lights 0 to 4, so 0 and 3 are on. The
                // next frame adds 3 to each value, which moves the pattern along, and after five
                // frames it comes round again.
                const bool on = ((light * 7 + f * 3) % 5) < 2;
                *c = on ? Rgb{uint8_t(light % 2 ? 255 : 60), 255, 80} : Rgb{30, 50, 30};
            }
            return true;
        }));
    return frames;
}

// The commander's lines, numbered as the conversation asks for them: each
// answer follows the question that leads to it.
std::string CommanderText(int n)
{
    // The case numbers are phrase numbers: AddDialogue asks for 1 to 93 in turn and names them
    // phrase001 to phrase093. A line can be reworded freely, since its reading time and clip are
    // worked out from the text, but renumbering it changes what is said at that point of the
    // conversation.
    switch (n) {
    // The commander.
    case 1: return "Goodbye, Captain. Come back when you have the radioactives.";
    case 2: return "Fuel? Here is some. Use it well.";
    case 3: return "More fuel, then. It is all we can spare.";
    case 4: return "Captain! The base runs on emergency power. We need radioactives.";
    case 5: return "Welcome back, Captain. Do you have the radioactives?";
    case 6: return "Another lander? Try to bring this one back.";
    case 7: return "Who am I? The commander of this starbase, what is left of its crew.";
    case 8: return "What we need is radioactives. Without them the reactor stays cold.";
    case 9: return "What the radioactives do? They restart the reactor, and the base lives.";
    case 10: return "Why give them to us? This base is all that stands between Earth and the enemy fleets.";
    case 11: return "A lander? Take one from our stores.";
    case 12: return "Now, what shall we call our alliance?";
    case 13: return "The New Alliance of Free Stars it is.";
    case 14: return "The Concordance of Free Species it is.";
    case 15: return "The Alliance of Free Stars it is.";
    case 16: return "Something else? Then it is simply the Alliance, until a better name comes to us.";
    case 17: return "The radioactives are here! Power is coming back!";
    case 18: return "The base is ours again. Ask me anything.";
    case 19: return "Earth? The slave shield fell over it years ago. We were forgotten up here.";
    case 20: return "The emergency? Our supplies were cut off years ago; the reactor is starved.";
    case 21: return "This base was built to guard Earth. When the war was lost, it was all we kept.";
    case 22: return "The slave shield keeps everyone on Earth below. No ship lands, none leaves.";
    case 23: return "You find radioactives on Mercury and the outer moons. Land and dig.";
    case 24: return "Then go, and come back with the radioactives.";
    case 25: return "The war? Our fleet was broken at its end. Only this base remained.";
    case 26: return "What we can give you is landers and fuel. Power we cannot spare.";
    case 27: return "The Hierarchy watches the system from afar. They think us harmless.";
    case 28: return "The business of the base, then. It can fight again; ask what you will.";
    case 29: return "Your ship was built from the precursors' plans. There is nothing like it.";
    case 30: return "About the base: it is whole again, but the moon base has not answered in months.";
    case 31: return "Go, then. We will manage here, somehow.";
    case 32: return "The base is powered, Captain. We are at your service.";
    case 33: return "Wait, a GOSTRANE ship is coming in! Captain, deal with it!";
    case 34: return "That GOSTRANE ship is destroyed, and the base still stands.";
    case 35: return "On your way, then. Keep your eyes open out there.";
    case 36: return "The moon base? Sensors show it in ruins. Was that your doing?";
    case 37: return "You destroyed it? Then its stores are safe with us. Well done.";
    case 38: return "Rather not say? Keep your secrets, Captain.";
    case 39: return "What else? Ask me of the probe, the scientists or the crew.";
    case 40: return "The probe carried a message for the captain of this ship.";
    case 41: return "The scientists want samples from every world you visit.";
    case 42: return "Our crew volunteered for your ship. Bring them back.";
    case 43: return "More about the base? Its stores are yours to use; the rest you know.";
    case 44: return "We won this fight. Now we need allies.";
    case 45: return "It came for the base, yes. The enemy has not forgotten us.";
    case 46: return "With the GOSTRANE gone, we must look for allies among the stars.";
    case 47: return "Destroy this base? As a traitor, Captain? No. I trust you.";
    case 48: return "So be it. The starbase is yours, Captain.";
    // The captain.
    case 49: return "That ship came for the base.";
    case 50: return "The GOSTRANE are gone. What now?";
    case 51: return "We won. Now what?";
    case 52: return "Where do I find radioactives?";
    case 53: return "Goodbye, Commander.";
    case 54: return "Here are the radioactives.";
    case 55: return "What will the radioactives do?";
    case 56: return "Why should I give them to you?";
    case 57: return "Who are you?";
    case 58: return "What do you need?";
    case 59: return "Why the emergency?";
    case 60: return "Why is the base on emergency power?";
    case 61: return "What happened to Earth?";
    case 62: return "Where did you get this base?";
    case 63: return "What is the slave shield?";
    // Several numbers may share one text. Each still gets a phrase entry of its own, so the
    // conversation can refer to them separately.
    case 64: case 65: return "Where do I find radioactives?";
    case 66: return "I will get the radioactives.";
    case 67: return "What about the war?";
    case 68: return "What can you give me?";
    case 69: return "What do you know of the Hierarchy?";
    case 70: return "What about my ship?";
    case 71: return "Back to the business of the base.";
    case 72: return "Tell me about the base.";
    case 73: return "We must go now.";
    case 74: return "Tell me more about the base.";
    case 75: return "We will be on our way.";
    case 76: return "What about the moon base?";
    case 77: return "Yes, we destroyed it.";
    case 78: return "It was like that when we came. We will be on our way.";
    case 79: return "We would rather not say.";
    case 80: return "The New Alliance of Free Stars.";
    case 81: return "The Concordance of Free Species.";
    case 82: return "The Alliance of Free Stars.";
    case 83: return "Something else.";
    case 84: case 85: return "We need a lander.";
    case 86: case 87: case 88: return "We need fuel.";
    case 89: return "What else should I know?";
    case 90: return "What of the probe?";
    case 91: return "What of the scientists?";
    case 92: return "What of the crew?";
    case 93: return "I may have to destroy this base.";
    // Numbers 1 to 93 have a case each, so this answers only for numbers beyond them. If the count
    // passed to AddDialogue grows without new cases, the extra phrases will say this.
    default: return "Yes, Captain.";
    }
}

// The question tree of the restored starbase, numbered as the talk asks
// for it: each answer follows the question that leads to it, and each way
// back is answered as one.
const char* StarbaseQuestionTreeText(int n)
{
    // The cases are grouped by menu and not by number, with a question directly above its answer:
    // 204 asks and 53 replies. When adding a pair, check both numbers against the whole switch. A
    // duplicate does not compile, but a wrong unused number does and would attach the text to
    // another phrase.
    switch (n) {
    // The base (menu 198).
    case 204: return "Tell me about your crew.";
    case 53: return "Our crew is two hundred strong, most of them volunteers.";
    case 205: return "Why was the base built?";
    case 54: return "The base was built to guard Earth. It failed at that once.";
    case 206: return "How is the reactor?";
    case 55: return "The reactor is running again, thanks to you.";
    case 207: return "What do you make here?";
    case 56: return "We make and fit ships here, as long as you bring the resources.";
    case 208: return "What can the shipyard build?";
    case 57: return "The shipyard can build any design whose plans we hold.";
    case 209: return "Where do ship crews come from?";
    case 58: return "Ship crews come from our training halls. They are green, but willing.";
    case 210: return "Where does the fuel come from?";
    case 59: return "The fuel comes from what you bring us. Do not waste it.";
    case 202: return "Enough about the base.";
    case 60: return "Enough about the base, then.";
    // The stars (menu 199) and its sub-menus.
    case 219: return "Which stars do you know?";
    case 71: return "Which stars? Those near Sol are known to us.";
    case 225: return "Where are the old charts?";
    case 77: return "The old charts are in your ship's computer.";
    case 223: return "What of the old allies?";
    case 75: return "The old allies? Scattered, or shielded like us.";
    case 224: return "Tell me about the other species.";
    case 76: return "The other species? Many serve the Hierarchy, and not all willingly.";
    case 226: return "Enough about those stars.";
    case 78: return "Enough about those stars, then.";
    case 220: return "Who were the precursors?";
    case 72: return "The precursors? They were here long before us.";
    case 221: return "Tell me about science.";
    case 73: return "Science? Ask, and our scientists will answer.";
    case 222: return "Enough about the stars.";
    case 74: return "Enough about the stars, then.";
    case 227: return "Tell me of the RINDAK.";
    case 79: return "The RINDAK fought beside us to the last. We have marked their home star on your charts.";
    case 228: return "Tell me of the HOLLEK.";
    case 80: return "The HOLLEK were proud allies. Their fate is unknown.";
    case 229: return "Tell me of the PLIM.";
    case 81: return "The PLIM were friends of the old alliance.";
    case 230: return "Tell me of the FENLIMBOP.";
    case 82: return "The FENLIMBOP came late to the war.";
    case 231: return "Tell me of the ZIBBIT.";
    case 83: return "The ZIBBIT never left their world.";
    case 232: return "Tell me of the KESSIK.";
    case 84: return "The KESSIK were our allies once. Their world is known.";
    case 233: return "Enough about the old allies.";
    case 85: return "Enough about the old allies, then.";
    case 234: return "Tell me of the CORVATH.";
    case 86: return "The CORVATH rule an empire of their own, loyal to their Throne. Proud and quick to anger.";
    case 235: return "Tell me of the DRAVVI.";
    case 87: return "The DRAVVI are gentle dreamers, they say. The CORVATH covet their worlds.";
    case 236: return "Tell me of the NUVARI.";
    case 88: return "The NUVARI are a sea people. They trade little and trust less.";
    case 237: return "Tell me of the SORVANE.";
    case 89: return "The SORVANE are traders of information.";
    case 238: return "Tell me of the HARNASK.";
    case 90: return "The HARNASK trade in anything, even crew.";
    case 239: return "Tell me of the VYLLIX.";
    case 91: return "The VYLLIX hide on a single world.";
    case 240: return "Tell me of the LYSSANE.";
    case 92: return "The LYSSANE keep to themselves.";
    case 241: return "Enough about the other species.";
    case 93: return "Enough about the other species, then.";
    case 242: return "What do the scientists want?";
    case 94: return "The scientists want samples from every world you visit.";
    case 243: return "Does biological data pay?";
    case 95: return "Biological data pays as well as minerals.";
    case 244: return "How do I keep my landers safe?";
    case 96: return "Keep your landers safe with shields; their crews are precious.";
    case 245: return "Enough about science.";
    case 97: return "Enough about science, then.";
    case 246: return "What did the precursors leave us?";
    case 98: return "The precursors left us the plans for your ship.";
    case 247: return "Where are their relics?";
    case 99: return "Their relics turn up on many worlds.";
    case 248: return "Where did the precursors go?";
    case 100: return "Where they went, no one knows. They vanished long ago.";
    case 249: return "What of their drive?";
    case 101: return "Their drive is the best there is.";
    case 250: return "Enough about the precursors.";
    case 102: return "Enough about the precursors, then.";
    // The mission (menu 200) and the enemy (menu 214).
    case 211: return "What is my mission?";
    case 62: return "Your mission: find allies and break the slave shield.";
    case 212: return "What of Earth?";
    case 63: return "Earth is under the shield. We cannot reach it.";
    case 213: return "When is the final battle?";
    case 64: return "The final battle must wait until you are ready.";
    case 203: return "Enough about the mission.";
    case 61: return "Enough about the mission, then.";
    case 214: return "Tell me about the enemy.";
    case 65: return "The enemy? What would you know?";
    case 215: return "What of the Hierarchy?";
    case 66: return "The Hierarchy is many species bound under one will.";
    case 216: return "How big are their fleets?";
    case 67: return "Their fleets are big and many, but slow to move.";
    case 217: return "How do they fight?";
    case 68: return "They fight hard, but for fear, not faith.";
    case 252: return "What about their battle platform?";
    case 69: return "Their battle platform is the greatest danger of all.";
    case 218: return "Enough about the enemy.";
    case 70: return "Enough about the enemy, then.";
    // Null tells StarbaseText that the number is not part of the question tree, and it then goes
    // on to its own texts.
    default: return nullptr;
    }
}

std::string StarbaseText(int n)
{
    // The tree is asked before anything else, so where it has a text for a number, that text is
    // the one spoken. To change such a phrase, change it in StarbaseQuestionTreeText.
    if (const char* tree = StarbaseQuestionTreeText(n))
        return tree;
    // The phrases of this range share one text, as do those of the ranges 8 to 15 and 17 to 24.
    // They remain separate phrases in the table that AddDialogue writes.
    if (n >= 1 && n <= 7) return "News from the front, Captain.";
    if (n >= 8 && n <= 15) return "Welcome home, Captain! The base is at your service.";
    if (n == 16) return "No news since your last visit.";
    if (n >= 17 && n <= 24) return "Good luck out there, Captain.";
    if (n >= 25 && n <= 46) {
        // The comments on a delivery: the small ones (25-27 and 29-32, 28
        // said after 27), the middling ones (33-39) and the large ones
        // (40-46), each in the order they are given.
        static const char* const kLoads[] = {
            "A small load, but every unit helps.",  // 25
            "Not much this time, but we will take it.",
            "A light load again.",
            "Bigger loads would speed the refit, Captain.",  // 28, after 27
            "Another small load. Every unit helps.",
            "A small load, as usual.",
            "Small, but welcome.",
            "A small load. Thank you, Captain.",  // 32
            "A fine load of minerals.",  // 33
            "A good load. Well done.",
            "Another fine load.",
            "A solid load, Captain.",
            "A good haul again.",
            "Fine work, as always.",
            "Another good load.",  // 39
            "A great load of minerals! Well done.",  // 40
            "A huge load! The refit crews will be busy.",
            "Another great load!",
            "A rich haul, Captain!",
            "Great work again!",
            "Another rich load. Splendid.",
            "A great load, as always.",  // 46
        };
        // The index is not checked here, so the table must keep exactly 22 entries, 46 - 25 + 1,
        // to match the range tested above. Phrase 33, for example, reads entry 8, the first of the
        // middling loads.
        return kLoads[n - 25];
    }
    if (n == 47) return "The moon base! Its stores are worth 2500 units.";
    // The question tree's answers (48-102).
    static const char* const kAnswers[] = {
        "Ask away, Captain.",  // 48
        "About the base? Gladly.",
        "About the stars? What we know is little enough.",
        "About your mission? Then listen well.",
        "Back to business, then.",
        "Our crew is two hundred strong, most of them volunteers.",
        "The base was built to guard Earth. It failed at that once.",
        "The reactor is running again, thanks to you.",
        "We build and fit ships here, as long as you bring the resources.",
        "The shipyard can build any design whose plans we hold.",
        "Ship crews are trained here. They are green, but willing.",
        "Fuel we refine from what you bring us. Do not waste it.",
        "Landers, drives and weapons: all from the outfitting bay.",
        nullptr,  // 61: a question
        "Your mission: find allies and break the slave shield.",
        "Earth is under the shield. We cannot reach it.",
        "The final battle must wait until you are ready.",
        "What would you know of the enemy?",
        "The Hierarchy is many species bound under one will.",
        "Their fleets are vast, but slow to move.",
        "Their battle platform is the greatest danger of all.",
        "Their ships fight hard, but they fight for fear, not faith.",
        "Enough of the enemy for now.",
        "The stars near Sol? Some are known to us.",
        "The old allies? Scattered, or shielded like us.",
        "The far stars we know only from old charts.",
        "The home worlds of the old allies lie far from here.",
        "The species of the Hierarchy? Many, and not all willing.",
        "The old charts are in your ship's computer.",
        "Back to the stars, then.",
        "The KESSIK were our allies once. Their world is known.",
        "The NUVARI fought with us. Their world lies to the east.",
        "The HOLLEK were proud allies. Their fate is unknown.",
        "The PLIM were friends of the old alliance.",
        "The FENLIMBOP came late to the war.",
        "The ZIBBIT never left their world.",
        "The GOSTRANE serve the Hierarchy with zeal.",
        "The TEMU-RAK hunt alone and answer to no one.",
        "The CORVATH are the Hierarchy's masters.",
        "The DRAVVI are the Hierarchy's soldiers.",
        "The RINDAK serve as they are told.",
        "The SORVANE are traders of information.",
        "The HARNASK trade in anything, even crew.",
        "The VYLLIX hide on a single world.",
        "The LYSSANE keep to themselves.",
        "The XANDREL send probes everywhere.",
        "The QUENDEL fought with us once.",
        "The MEVVIK are strange, but not hostile.",
        "The GANZ were last seen far to the north.",
        "The OMBERLUX probes are a menace to all.",
        "Enough of the other species.",
        "Our scientists study every sample you bring.",
        "Biological data pays as well as minerals.",
        "Keep your landers safe; their crews are precious.",
        "Enough of science.",
        "The precursors left the plans for your ship.",
        "Precursor relics turn up on many worlds.",
        "The precursors vanished long ago.",
        "The precursors' drive is the best there is.",
        "Enough of the precursors.",  // 102
    };
    if (n >= 48 && size_t(n - 48) < std::size(kAnswers) && kAnswers[n - 48]) return kAnswers[n - 48];
    if (n >= 104 && n <= 127) {
        static const char* const kNews[] = {
            "News, Captain.",  // 104
            "The KESSIK have joined the alliance.",
            "The FENLIMBOP have joined the alliance.",
            "The NUVARI have joined the alliance.",
            "The HOLLEK have joined the alliance.",
            "The PLIM have joined the alliance.",
            "The QUENDEL sent three ships to serve with you.",
            "The FENLIMBOP call for help.",
            "SORVANE traders were seen near Sol.",
            "The SORVANE ask to meet you.",
            "Someone was seen near Pluto. Go and look.",
            "The KESSIK have shielded themselves.",
            "A FENLIMBOP ship passed through the system.",
            "The VYLLIX have joined the alliance.",
            "The RINDAK have joined the alliance.",
            "The DRAVVI are on the move.",
            "We hear of a code that could destroy a great ship.",
            "The CORVATH have absorbed the DRAVVI.",
            "The bomb is being fitted to your ship.",
            "The FENLIMBOP are in distress again.",
            "Our crew numbers are falling.",
            "We are running short of crew.",
            "Crew are getting expensive, Captain.",
            "We hear our crews are being sold to the HARNASK. It must stop, Captain.",  // 127
        };
        // The entry is found by its distance from 104: phrase 110 reads entry 6, the three ships
        // of the QUENDEL. Should the table be shorter than the range, the size test lets the
        // number go on to the fallback at the end instead of reading past the table.
        if (size_t(n - 104) < std::size(kNews)) return kNews[n - 104];
    }
    if (n >= 128 && n <= 153) {
        static const char* const kArtifacts[] = {
            "Let us see what you carry, Captain.",  // 128
            "And there is more.",  // 129: between two of them
            "That is all we can tell you of them.",  // 130: after the last
            "A portal spawner! It opens the way to quasispace.",
            "A talking pet? It seems to like you.",
            "A HOLLEK bomb. Handle it with care.",
            "The sun device. Our engineers are amazed.",
            "Maidens aboard? Treat them well.",
            "The rosy sphere. Its purpose is unknown.",
            "The aqua helix. The ZIBBIT would pay well for it.",
            "The clear spindle. Beautiful work.",
            "The QUARREX device, but broken. Three of its pieces are missing.",  // 139-142: its condition 1-4
            "The QUARREX device. Two of its pieces are still missing.",
            "The QUARREX device needs only one more piece.",
            "The QUARREX device is whole again! The HOLLEK will want it.",
            "ZIBBIT broadcasters. Their song carries far.",
            "QUOLVAN broadcasters. They call to many.",
            "The MEVVIK protector. It guards its bearer.",
            "Egg casings. Something lived in these.",
            "A LYSSANE shuttle! They will want it back.",
            "A GANZ beast? Keep it fed.",
            "It eats anything, the crew say.",
            "A destruct code. It could end a great ship.",
            "A XANDREL warp key. Where does it lead?",
            "TOVVEL's trident. A relic of great age.",
            "The glowing rod. It hums when you hold it.",  // 153
        };
        // Entries 139 to 142 are one device in four states, from three pieces missing to whole, so
        // these four must stay together and in this order. The first three entries are the
        // opening, the link and the close around the comments on single artifacts.
        if (size_t(n - 128) < std::size(kArtifacts)) return kArtifacts[n - 128];
    }
    if (n >= 154 && n <= 193) {
        static const char* const kReview[] = {
            "Let me look at your ship, Captain.",  // 154
            "And bring more resources for the refit.",
            "You have the resources for it. Use the outfitting bay.",
            "Your ship is ready for battle.",
            "But you need allies before the final battle.",
            "You have allies, and that is good.",
            "But your escort is still weak.",
            "Your escort is strong.",
            "A stronger escort would be wise; you can afford one.",
            "Still, we know too little of the enemy's weak point.",
            "Nothing more I can add.",
            "We know of VALDECOR. The bomb is the answer.",
            "Your ship is fully equipped.",
            "Well done.",
            "Find the HOLLEK bomb, Captain.",
            "And the HOLLEK bomb is aboard. Now it needs a ship built to carry it.",
            "But your escort would not last long.",
            "Your escort will carry the day.",
            "The time has come, Captain.",
            "A great escort, the greatest I have seen.",
            "And your pet seems ready too.",
            "The bomb is aboard. Go and end this war.",
            "Your ship is not ready for battle.",
            "Still, there is room to improve.",
            "You need more thrusters.",
            "All drive slots should carry thrusters.",
            "You need more turning jets.",
            "All jet slots should carry turning jets.",
            "You need weapons.",
            "More and better weapons would help.",
            "You need more crew.",
            "You should carry a hundred and fifty crew.",
            "You need more fuel.",
            "You should carry more fuel.",
            "You need a storage bay.",
            "You need a lander.",
            "Three landers would be wise.",
            "You need a dynamo for power.",
            "More power would help your weapons.",
            "Fit point defense, Captain.",  // 193
        };
        // Many of these lines begin with And, But or Still, or come in pairs of a need and a wish,
        // such as 178 for more thrusters and 179 for thrusters in all slots. They are worded to be
        // spoken one after another, so a new wording should still make sense next to its
        // neighbours.
        if (size_t(n - 154) < std::size(kReview)) return kReview[n - 154];
    }
    switch (n) {
    case 194: return "We have minerals to unload.";
    case 195: return "Goodbye, Commander.";
    case 196: return "Tell me the news again.";
    case 197: return "I have some questions.";
    case 201: return "Back to business.";
    case 251: return "What do you make of these artifacts?";
    case 252: return "What about their battle platform?";
    case 253: return "Are we ready for the final battle?";
    // From here to 267 the texts are pieces of a sentence: "We have", an amount, "units of", a
    // kind of mineral, "worth", an amount, "units." Hence the small letters and the missing full
    // stops. AddDialogue treats a piece like any other phrase and gives it a clip and a reading
    // time.
    case 254: return "Let's see what you brought.";
    case 255: return "and";
    case 256: return "We have";
    case 257: return "units of";
    case 258: return "common elements";
    case 259: return "corrosives";
    case 260: return "base metals";
    case 261: return "noble gases";
    case 262: return "rare earths";
    case 263: return "precious metals";
    case 264: return "radioactives";
    case 265: return "exotics";
    case 266: return "worth";
    case 267: return "units.";
    default: break;
    }
    // The captain's questions (198-250).
    static const char* const kAsk[] = {
        "Tell me about the base.",  // 198
        "Tell me about the stars.",
        "Tell me about my mission.",
        nullptr,  // 201
        "Enough about the base.",
        "Enough about the mission.",
        "How is the repair work going?",
        "How many crew do you have?",
        "What can the shipyard build?",
        "What can the outfitting bay do?",
        "Where do the crews come from?",
        "Where does the fuel come from?",
        "What can I buy here?",
        "What is my mission?",
        "What about Earth?",
        "What about the enemy?",
        "Tell me about the enemy.",
        "What of the Hierarchy?",
        "How big are their fleets?",
        "How do they fight?",
        "Enough about the enemy.",
        "Which stars do you know?",
        "What of the old allies?",
        "What of the far stars?",
        "Tell me about the other species.",
        "Tell me about science.",
        "Where are the home worlds?",
        "Enough about the stars.",
        "Tell me of the KESSIK.",
        "Tell me of the NUVARI.",
        "Tell me of the HOLLEK.",
        "Tell me of the PLIM.",
        "Tell me of the FENLIMBOP.",
        "Tell me of the ZIBBIT.",
        "Enough about the old allies.",
        "Tell me of the GOSTRANE.",
        "Tell me of the TEMU-RAK.",
        "Tell me of the CORVATH.",
        "Tell me of the DRAVVI.",
        "Tell me of the RINDAK.",
        "Tell me of the HARNASK.",
        "Tell me of the SORVANE.",
        "Enough about the other species.",
        "What do the scientists want?",
        "Does biological data pay?",
        "How do I keep my landers safe?",
        "Enough about science.",
        "Who were the precursors?",
        "What did they leave behind?",
        "Where did they go?",
        "What of their drive?",
        "What did they look like?",
        "Enough about the precursors.",  // 250
    };
    // The entry for 201 is null because the switch above has already answered it. The null test is
    // still needed, since making a std::string from a null pointer is undefined. The cast to
    // size_t is sound because n >= 198 is tested first.
    if (n >= 198 && size_t(n - 198) < std::size(kAsk) && kAsk[n - 198])
        return kAsk[n - 198];
    // The last resort for a number without a text, so that the phrase table always has a line to
    // write.
    return "Yes, Captain.";
}

// Turns the numbered texts of one speaker into three things in comm/<species>/: the voice clips, a
// text table that names a clip for each phrase, and a table of page times under the same phrase
// names. It then defines the dialogue resource that ties them together. The count must not exceed
// what the text function covers, and serial is advanced for the caller, so that a later call goes
// on from there.
void AddDialogue(ContentTree* tree, const std::string& species, int count, std::string (*text)(int), double pitch,
                 int* serial)
{
    const std::string dir = "comm/" + species + "/";
    // One clip for each length a phrase needs (in steps of half a second),
    // as long as its text takes to read.
    std::map<int, std::string> clips;
    std::string table, stamps;
    for (int n = 1; n <= count; ++n) {
        const std::string line = text(n);
        std::vector<int> pages = commart::ReadingTimes(line);
        // Rounds the reading time up to whole half seconds. A total of 2300 ms gives (2300 +
        // 499)/500 = 5 halves, or 2.5 seconds, while 2000 ms stays at 4.
        const int halves = (commart::TotalMilliseconds(pages) + 499) / 500;
        // The time gained by rounding goes to the last page, so that the page times add up to the
        // clip's length: 200 ms in the case of 2300 ms. This needs at least one page, as back() on
        // an empty vector is undefined.
        pages.back() += halves * 500 - commart::TotalMilliseconds(pages);
        // Phrases of equal rounded length share one clip, so a clip is made and encoded only when
        // a length turns up for the first time. The map lives for one call, so two speakers do not
        // share clips.
        auto clip = clips.find(halves);
        if (clip == clips.end()) {
            // The name gives the length in tenths of a second: 5 halves become voice25.ogg.
            const std::string name = "voice" + std::to_string(halves * 5) + ".ogg";
            // The pitch varies with the length, in four steps from the speaker's own to 15 percent
            // above it, so that clips of different length do not all sound alike. Five halves at a
            // pitch of 180 give 180 x 1.05 = 189.
            std::vector<float> samples = commart::Voice(pitch * (1 + 0.05 * (halves % 4)), halves * 0.5, halves);
            tree->addPackageFile(dir + name, synth::EncodeOgg(samples, synth::kMusicRate, (*serial)++));
            clip = clips.emplace(halves, name).first;
        }
        char name[32];
        // Three digits with leading zeros, so phrase 7 becomes phrase007. The same name heads the
        // entry in both tables below, and that is what links a text to its page times.
        std::snprintf(name, sizeof name, "phrase%03d", n);
        table += std::string("#(") + name + ") " + clip->second + "\n" + line + "\n";
        stamps += std::string("#(") + name + ") " + commart::TimestampList(pages) + "\n";
    }
    // Written once the loop is done, since the two tables collect entries from all phrases, while
    // the clips were added along the way.
    tree->addPackageFile(dir + species + ".txt", table);
    tree->addPackageFile(dir + species + ".ts", stamps);
    // The value lists the text table, the directory of the clips and the time table, separated by
    // colons. The text table names its clips without a path, so the directory has to be given
    // here.
    tree->define("comm." + species + ".dialogue", "CONVERSATION:" + dir + species + ".txt:" + dir + ":" + dir + species + ".ts");
}

// Synthesises a loop, stores it as an Ogg file and defines the key for it. Pieces differ in root
// and pattern, the other two settings being fixed here. The serial is taken by value, unlike in
// AddDialogue, so the caller has to advance it.
void AddMusic(ContentTree* tree, const std::string& key, const std::string& file, double root, int pattern, int serial)
{
    tree->addPackageFile(file, synth::EncodeOgg(synth::MusicLoop(root, 1.5, pattern, 12.0), synth::kMusicRate, serial));
    tree->define(key, "MUSICRES:" + file);
}

}  // namespace

// Looks up a text by its number in the game's string table, 469 to 509, and returns null for other
// numbers so that the caller can tell they are not the starbase's. Part names start at 480 and
// their descriptions at 494 in the same order, so a description is always 14 after its name: 482
// is the Turning Jet and 496 describes it. The strings are static and must not be freed.
const char* StarbaseGameString(int index)
{
    static const char* const kStrings[] = {
        "Commander", "Outfit", "Shipyard", "Leave",  // 469-472: the starbase menu
        "empty",  // 473: a bay's ship without crew
        "Crew left:", "none",  // 474-475
        "Fleet points:",  // 476
        "Flagship crew",  // 477: the crew place of the shipyard
        "Ships",  // 478: the shipyard list
        "Parts",  // 479: the parts list
        "Lander", "Thruster", "Turning Jet", "Crew Pod", "Storage Bay", "Fuel Tank", "Dense Fuel Tank",
        "Power Coil", "Star Furnace", "Pulse Gun", "Plasma Lance", "Siege Cannon", "Target Tracker",
        "Shot Screen",  // 480-493: part names
        "Lander\nfor\nplanets", "Thruster\nfor\nspeed", "Jet\nfor\nturning", "Pod\nfor\n50 crew",
        "Bay\nfor\n500 cargo", "Tank\nfor\n50 fuel", "Tank\nfor\n100 fuel", "Coil\nfor\nenergy",
        "Furnace\nfor\nenergy", "Gun\nfor\nbattle", "Lance\nfor\nbattle", "Cannon\nfor\nbattle",
        "Tracker\nfor\naiming", "Screen\nfor\nshots",  // 494-507: descriptions
        "THE BOMB", "IS ABOARD",  // 508-509: the bomb caption
    };
    // Ties the table to the range tested below, 41 entries. It also catches a forgotten comma,
    // which would silently join two neighbouring strings into one and shift the texts after them.
    static_assert(sizeof kStrings / sizeof *kStrings == 509 - 469 + 1);
    if (index >= 469 && index <= 509)
        return kStrings[index - 469];
    return nullptr;
}

// Adds the starbase's pictures, colour tables, music and dialogues to the tree. The painters above
// return frames in a fixed order, and that order is what the resource keys make available, so a
// key and its function belong together.
void AddStarbaseContent(ContentTree* tree)
{
    shipart::AddAnimation(tree, "graphics.starbase", "starbase", "starbase", StarbaseFrames());
    shipart::AddAnimation(tree, "graphics.fuel", "starbase", "fuel", FuelFrames());
    shipart::AddAnimation(tree, "graphics.modulesmenu", "starbase", "modulesmenu", ModulesMenuFrames());
    shipart::AddAnimation(tree, "graphics.outfitmodules", "starbase", "outfitmodules", PartFrames());
    shipart::AddAnimation(tree, "graphics.outfit", "starbase", "outfit", OutfitFrames());
    shipart::AddAnimation(tree, "graphics.shipyard", "starbase", "shipyard", ShipyardFrames());
    shipart::AddAnimation(tree, "graphics.blueprints", "starbase", "blueprints", BlueprintFrames());
    shipart::AddAnimation(tree, "graphics.flagshipskeleton", "starbase", "skeleton", SkeletonFrames());
    // The hangar's lights use a colour map of their own.
    tree->addPackageFile("colors/hangar.ct", RampColorTable(8, Rgb{255, 255, 200}, 200));
    // The key points at the file added just before it, so the path must be the same in both. The
    // table holds 8 entries, the steps of the pulse, which set colour map 200.
    tree->define("colortable.hangar", "BINTAB:colors/hangar.ct");

    // Gives every Ogg file made here a serial number of its own: the three pieces of music take
    // 7000 to 7002, and the dialogues go on from 7003, one for each new clip. AddDialogue gets the
    // address, so the second speaker starts where the first one ended.
    int serial = 7000;
    // Paletted: the base on low power shows through maps 1-3 of its colour
    // table, the dim ones, each its own (the flicker steps between them).
    commart::AddPalettedAnimation(tree, "comm.commander.graphics", "comm/commander", "commander", CommanderFrames());
    commart::AddColorTable(tree, "comm.commander.colortable", "comm/commander/commander.ct", 4,
                           commart::Rgb{90, 90, 140});
    AddMusic(tree, "comm.commander.music", "comm/commander/commandermusic.ogg", 196.0, 1, serial++);
    // The low-power piece has half the root of the commander's normal one, 98 against 196, and
    // another pattern.
    AddMusic(tree, "comm.commander.lowpower.music", "comm/commander/lowpowermusic.ogg", 98.0, 3, serial++);
    AddMusic(tree, "comm.starbase.music", "comm/starbase/starbasemusic.ogg", 220.0, 2, serial++);
    // The counts, 93 and 267, are the highest phrase numbers in CommanderText and StarbaseText. A
    // new phrase at the end needs a higher count here as well, or it is not written to the tables.
    AddDialogue(tree, "commander", 93, CommanderText, 180.0, &serial);
    AddDialogue(tree, "starbase", 267, StarbaseText, 180.0, &serial);
}
