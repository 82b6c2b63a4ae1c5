/*
 * Turns a species' description into PNG pictures, .ani descriptions, a string table and the keys
 * that bind them in a ContentTree. AddSpecies drives it: it makes a Painter from the species' plan
 * or from its plain shape, and the frame builders pass that painter to Painted, which samples it
 * at every pixel of a turned picture. AddAnimation then encodes the finished cels and defines
 * their key. A plan is judged point by point by PartAt, which ranks engines, hull and wings where
 * they overlap. Painters take unit coordinates while plans use sixteenths, so the plan functions
 * multiply by 16 at that border.
 */
#include "species_art.h"

#include <cstdio>

#include "fixed_math.h"

namespace shipart {

// Writes the pictures and their animation description under dir and binds
// the key to it.
void AddAnimation(ContentTree* tree, const std::string& key, const std::string& dir, const std::string& name,
                  const std::vector<Cel>& cels)
{
    std::string ani;
    for (size_t i = 0; i < cels.size(); ++i) {
        char file[96];
        // The suffix takes at least 8 characters, so a name of more than 87 would be cut by
        // snprintf and lose part of its number or extension.
        std::snprintf(file, sizeof file, "%s_%03zu.png", name.c_str(), i);
        tree->addPackageFile(dir + "/" + file, EncodeRgbaPng(cels[i].picture));
        // The line holds the bare file name, although the picture is stored under dir, and the
        // cel's hot spot comes last.
        ani += std::string(file) + " -1 -1 " + std::to_string(cels[i].hotX) + " " + std::to_string(cels[i].hotY) + "\n";
    }
    tree->addPackageFile(dir + "/" + name + ".ani", ani);
    tree->define(key, "GFXRES:" + dir + "/" + name + ".ani");
}

// A centred picture of size s whose pixels are inside(x, y) in unit
// coordinates (-1..1, y down), turned clockwise by angle.
Cel Shape(int s, double angle, Colour c, const std::function<bool(double, double)>& inside)
{
    return Painted(s, angle, [&](double x, double y, Colour* out) {
        *out = c;
        // The colour is written even for points outside; that does no harm, as Painted ignores it
        // when the result is false.
        return inside(x, y);
    });
}

Cel Painted(int s, double angle, const Painter& paint)
{
    Cel cel{RgbaPicture(s, s), s / 2, s / 2};
    // The sine and cosine are integers scaled by 2^30, so the scale below is s * 2^30. The cast to
    // int64_t must come before the shift, which would overflow an int from s = 2 on.
    const fixedmath::Turn turn = fixedmath::TurnOfRadians(angle);
    const int64_t ca = fixedmath::CosQ30(turn), sa = fixedmath::SinQ30(turn);
    // Pixel centres as (2x + 1 - s) / s; turned back by the angle in
    // integers (exact), then one correctly rounded division each.
    const double scale = double(int64_t(s) << 30);
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) {
            // Doubled coordinates keep pixel centres whole: with s = 16, px runs over the odd
            // numbers from -15 to 15, which gives -15/16 to 15/16 when the angle is 0.
            const int64_t px = 2 * x + 1 - s, py = 2 * y + 1 - s;
            // This is the inverse turn, from the picture back to the upright shape, so every pixel
            // gets exactly one sample and no holes appear. At a quarter turn ca is 0, so a pixel
            // on the right, px = 15, samples uy = -15/16: the nose points right, which is
            // clockwise.
            const double ux = double(px * ca + py * sa) / scale, uy = double(py * ca - px * sa) / scale;
            Colour c{};
            if (paint(ux, uy, &c))
                cel.picture.set(x, y, c.r, c.g, c.b, c.a);
        }
    return cel;
}

Cel Dot(int s, Colour c)
{
    // Fills the whole square, corners included; no inside test is made.
    Cel cel{RgbaPicture(s, s), s / 2, s / 2};
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x)
            cel.picture.set(x, y, c.r, c.g, c.b, c.a);
    return cel;
}

bool Disc(double x, double y, double r) { return x * x + y * y <= r * r; }

namespace {

// --- ships from plans (units of 1/16 of the half size) ---

enum class Part { Outside, Hull, Wing, Cockpit, Engine, Glow };

double Abs(double v) { return v < 0 ? -v : v; }

bool InEllipse(double x, double y, double cx, double cy, double rx, double ry)
{
    // A radius of 0 gives infinity or NaN here, and both fail the comparison, so such an ellipse
    // contains nothing.
    const double dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

bool InBox(double x, double y, double x0, double y0, double x1, double y1)
{
    return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}

// Inside a convex polygon given clockwise on the screen (y down).
bool InConvex(double x, double y, std::initializer_list<std::pair<double, double>> points)
{
    const std::pair<double, double>* p = points.begin();
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const auto& a = p[i];
        // The modulo joins the last point back to the first and so closes the outline.
        const auto& b = p[(i + 1) % n];
        // The cross product is positive when the point lies to the inner side of edge a-b. For the
        // edge (0,-10) to (5,0) and the point (0,0) it is 5 * 10 - 10 * 0 = 50. Points on an edge
        // give 0 and count as inside. With the corners listed the other way round the signs flip
        // and the interior is rejected.
        const double cross = (b.first - a.first) * (y - a.second) - (b.second - a.second) * (x - a.first);
        if (cross < 0)
            return false;
    }
    return true;
}

bool InHull(const ShipPlan& p, double x, double y)
{
    // Needle and Block end flat at 0.75 of the length, the same value TailY returns, so a change
    // to one needs the other. Disc ignores the length.
    const double l = p.length, w = p.width;
    switch (p.hull) {
    case Hull::Needle:
        return InConvex(x, y, {{0, -l}, {w, -l / 3}, {w * 0.8, l * 0.75}, {-w * 0.8, l * 0.75}, {-w, -l / 3}});
    case Hull::Block:
        return InConvex(x, y, {{-w * 0.5, -l}, {w * 0.5, -l}, {w, -l * 0.6}, {w, l * 0.75}, {-w, l * 0.75},
                               {-w, -l * 0.6}});
    case Hull::Egg:
        return InEllipse(x, y, 0, 0, w, l);
    case Hull::Disc:
        return InEllipse(x, y, 0, 0, w, w);
    }
    return false;
}

double TailY(const ShipPlan& p) { return p.hull == Hull::Disc ? p.width * 0.8 : p.length * 0.75; }

bool InWing(const ShipPlan& p, double x, double y)
{
    // Most wings are tested with the absolute x, so one right-hand outline serves both sides. The
    // span must exceed the root, or the Swept and Forward corners run the wrong way round and
    // InConvex finds nothing.
    const double ax = Abs(x), s = p.span, wy = p.wingY, root = p.width * 0.6;
    switch (p.wing) {
    case Wing::None:
        return false;
    case Wing::Swept:
        return InConvex(ax, y, {{root, wy - 3}, {s, wy + 5}, {s, wy + 8}, {root, wy + 4}});
    case Wing::Delta:
        return InConvex(ax, y, {{0, wy - 7}, {s, wy + 6}, {0, wy + 6}});
    case Wing::Straight:
        return InBox(ax, y, root, wy - 2, s, wy + 2) || InBox(ax, y, s - 2, wy - 4, s, wy + 3);
    case Wing::Forward:
        return InConvex(ax, y, {{root, wy + 3}, {s, wy - 6}, {s, wy - 3}, {root, wy + 7}});
    case Wing::Ring:
        return InEllipse(x, y, 0, wy, s, s) && !InEllipse(x, y, 0, wy, s - 3, s - 3);
    case Wing::Booms:
        return InBox(ax, y, s - 1.5, wy - 8, s + 1.5, wy + 7) || InBox(ax, y, 0, wy - 1.5, s, wy + 1.5);
    case Wing::Crescent:
        // A second ellipse, shifted up, is cut out of the first, leaving a sickle with its tips
        // towards the nose. With span 10 and wingY 0 the outer edge reaches y = 8 and the inner
        // one y = 3, so the middle is 5 units thick.
        return InEllipse(x, y, 0, wy, s, s * 0.8) && !InEllipse(x, y, 0, wy - s * 0.45, s * 0.85, s * 0.75);
    }
    return false;
}

// The engines' housings and the glow behind them.
Part InEngines(const ShipPlan& p, double x, double y)
{
    if (p.engines <= 0)
        return Part::Outside;
    double tail = TailY(p);
    double spread = p.width * 0.6;
    if (p.wing == Wing::Booms) {
        // The booms end at wingY + 7 and are centred on the span, so a pair of engines sits at
        // their ends instead of at the hull's tail.
        tail = p.wingY + 7;
        spread = p.span;
    }
    const double half = p.engines == 1 ? 2.0 : 1.5;
    for (int i = 0; i < p.engines; ++i) {
        // One engine is centred, two sit at -spread and +spread, and three at -spread, 0 and
        // +spread.
        const double cx = p.engines == 1 ? 0 : p.engines == 2 ? (i ? spread : -spread) : (i - 1) * spread;
        // Glow and housing share the edge at tail + 2; testing the glow first gives that edge to
        // the glow.
        if (InBox(x, y, cx - half, tail + 2, cx + half, tail + 4.5))
            return Part::Glow;
        if (InBox(x, y, cx - half, tail - 3, cx + half, tail + 2))
            return Part::Engine;
    }
    return Part::Outside;
}

bool InExtra(const ShipPlan& p, double x, double y)
{
    const double l = p.hull == Hull::Disc ? p.width : p.length;
    switch (p.extra) {
    case Extra::None:
        return false;
    case Extra::Prongs:
        return y < -l * 0.4 && y > -l - 5 && (Abs(x) < 1 || Abs(Abs(x) - p.width * 0.8) < 1);
    case Extra::Pods:
        // The pod's centre is 3 units beyond the hull's half-width and its radius is 3, so its
        // inner side just touches the hull's widest line.
        return InEllipse(Abs(x), y, p.width + 3, 1, 3, 4.5);
    case Extra::Sting:
        return Abs(x) < 1 && y < 0 && y > -l - 6;
    }
    return false;
}

Part PartAt(const ShipPlan& p, double x, double y)
{
    // The order decides what lies on top: engine housings cover the hull's tail, and the hull
    // covers wing roots and extras, which are therefore free to reach into it.
    const Part engine = InEngines(p, x, y);
    if (engine != Part::Outside)
        return engine;
    if (InHull(p, x, y)) {
        const double l = p.hull == Hull::Disc ? p.width : p.length;
        // The minimum sizes keep the cockpit visible on narrow ships. An upright 16 pixel picture
        // samples the plan at odd units, so a half-width below 1 would miss the columns at x = -1
        // and 1.
        const double rx = p.width * 0.45 < 1.2 ? 1.2 : p.width * 0.45;
        const double ry = l * 0.18 < 1.8 ? 1.8 : l * 0.18;
        // The cockpit is tested only within the hull, so it can't stick out past a narrow nose.
        return InEllipse(x, y, 0, -l * 0.45, rx, ry) ? Part::Cockpit : Part::Hull;
    }
    if (InWing(p, x, y) || InExtra(p, x, y))
        return Part::Wing;
    return Part::Outside;
}

Colour Mix(Colour a, Colour b, int towardB)  // towardB of 8 parts
{
    // towardB must stay within 0 to 8. The sums are made in int and rounded down: a channel of 200
    // mixed 3 parts towards black gives 200 * 5 / 8 = 125. The result is opaque whatever the
    // inputs' alpha.
    return Colour{uint8_t((a.r * (8 - towardB) + b.r * towardB) / 8), uint8_t((a.g * (8 - towardB) + b.g * towardB) / 8),
                  uint8_t((a.b * (8 - towardB) + b.b * towardB) / 8), 255};
}

}  // namespace

ShapeTest PlanShape(const ShipPlan& plan)
{
    // The plan is captured by value, so the returned function may outlive the argument. The
    // picture covers -16 to 16 plan units, and parts farther than 16 from the centre can be
    // cropped in some headings.
    return [plan](double x, double y) { return PartAt(plan, x * 16, y * 16) != Part::Outside; };
}

Painter PlanPainter(const ShipPlan& plan, Colour c)
{
    const Colour hull = c, wing = Mix(c, Colour{0, 0, 0, 255}, 3), cockpit = Mix(c, Colour{255, 255, 255, 255}, 5),
                 engine = Mix(c, Colour{60, 60, 70, 255}, 5), glow{255, 170, 60, 255};
    return [=](double x, double y, Colour* out) {
        switch (PartAt(plan, x * 16, y * 16)) {
        case Part::Outside: return false;
        case Part::Hull: *out = hull; break;
        case Part::Wing: *out = wing; break;
        case Part::Cockpit: *out = cockpit; break;
        case Part::Engine: *out = engine; break;
        case Part::Glow: *out = glow; break;
        }
        return true;
    };
}

// Both arrays are read with the same index, so their orders must match.
const int kSizes[3] = {4, 2, 1};
const char* const kSizeNames[3] = {"large", "medium", "small"};

void AddFacings(ContentTree* tree, const std::string& species, const std::string& word, int smallSize, Colour c,
                const std::function<bool(double, double)>& shape)
{
    for (int k = 0; k < 3; ++k) {
        std::vector<Cel> cels;
        // Each frame turns a further 22.5 degrees clockwise from up, so frame 4 points right.
        for (int f = 0; f < 16; ++f)
            cels.push_back(Shape(smallSize * kSizes[k], f * 2 * kPi / 16, c, shape));
        AddAnimation(tree, "ship." + species + ".graphics." + word + "." + kSizeNames[k], "ships/" + species,
                     word + "-" + kSizeNames[k], cels);
    }
}

void AddPaintedFacings(ContentTree* tree, const std::string& species, const std::string& word, int smallSize,
                       const Painter& paint)
{
    for (int k = 0; k < 3; ++k) {
        std::vector<Cel> cels;
        for (int f = 0; f < 16; ++f)
            cels.push_back(Painted(smallSize * kSizes[k], f * 2 * kPi / 16, paint));
        // The size is part of the file name because all three sets share one directory.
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

// Captain n (0-15) of a species: a short name, so that it fits between the
// status panel's bars in its small font; each species starts elsewhere in
// the list.
std::string CaptainName(const std::string& species, int n)
{
    static const char* const kNames[] = {"Arn",  "Bix",  "Cora", "Dax",  "Elko", "Fenn", "Gale", "Hode",
                                         "Ivo",  "Jask", "Kel",  "Lume", "Moro", "Nyx",  "Orla", "Pim",
                                         "Quil", "Rask", "Sova", "Tam",  "Uli",  "Vex",  "Wren", "Zed"};
    constexpr int kCount = sizeof kNames / sizeof *kNames;
    unsigned start = 0;
    for (char c : species)
        start = start * 31 + static_cast<unsigned char>(c);
    // The step of 5 shares no factor with the 24 names, so a species' captains differ as long as
    // the unsigned sum doesn't wrap. If start % 24 is 22, captain 0 is Wren and captain 1 is index
    // 27 % 24 = 3, Dax.
    return kNames[(start + unsigned(n) * 5) % kCount];
}

// Entry 0 the species name, 2 the species name, 3 the ship's class, the
// last a two-line description (the fleet screen's ship tooltip shows
// entries 0 and 3 and the last); the shipyard names a ship by entries 2
// and 4 and shows the two before the last as its name lines (the name and
// the class again); the others name their role.
std::string StringTable(const std::string& name, const std::string& shipWord, int entries)
{
    std::string shipClass = shipWord;
    if (!shipClass.empty() && shipClass[0] >= 'a' && shipClass[0] <= 'z')
        shipClass[0] = char(shipClass[0] - 'a' + 'A');
    std::string text;
    for (int i = 0; i < entries; ++i) {
        char header[48];
        // A name of more than 40 bytes would be cut here and the header would lose its closing
        // bracket or line end.
        std::snprintf(header, sizeof header, "#(%s_%02d)\n", name.c_str(), i);
        text += header;
        // Positions counted from the end are tested before the captains' range. With 24 entries, 5
        // to 20 are the 16 captains and 21 to 23 the closing three; the last branch is reached
        // only with more entries.
        if (i == 0 || i == 1 || i == 2 || i == entries - 3)
            text += name;
        else if (i == 3 || i == 4 || i == entries - 2)
            text += shipClass;
        else if (i == entries - 1)
            text += "The " + name + " " + shipClass + ".\nA ship of the default content.";
        else if (i >= 5 && i <= 20)
            text += CaptainName(name, i - 5);
        else
            text += name + " text " + std::to_string(i);
        text += "\n";
    }
    return text;
}

std::vector<Cel> CaptainFrames(Colour face)
{
    std::vector<Cel> captain;
    for (int i = 0; i < 15; ++i) {
        Cel c{RgbaPicture(55, 30), 0, 0};
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 55; ++x) {
                const bool inFace = Disc((x - 27.5) / 12.0, (y - 15.0) / 12.0, 1.0);
                // Only the background's blue changes between frames, from 40 to 152, which still
                // fits a byte.
                const Colour col = inFace ? face : Colour{30, 30, uint8_t(40 + 8 * i), 255};
                c.picture.set(x, y, col.r, col.g, col.b, col.a);
            }
        captain.push_back(c);
    }
    return captain;
}

std::vector<Cel> IconFrames(const Painter& paint)
{
    // Frame 0 the species icon, frame 1 the status picture that boarding
    // marks are drawn on, frames 2..17 the small ship in its 16 headings
    // (clockwise from up): a group's direction icons in a system, and frame
    // 2 the roster's picture of an escort, in the icon's place.
    std::vector<Cel> icons{Painted(16, 0, paint), Painted(32, 0, paint)};
    // These are the same 22.5 degree steps as the facings, so frame 2 repeats the picture of frame
    // 0. The size is fixed and doesn't follow the species' smallSize.
    for (int k = 0; k < 16; ++k)
        icons.push_back(Painted(16, k * kPi / 8, paint));
    return icons;
}

void AddSpecies(ContentTree* tree, const Species& s)
{
    const std::string w = s.word;
    tree->define("ship." + w + ".code", "SHIP:" + std::to_string(s.code));
    tree->addPackageFile("ships/" + w + "/" + w + ".txt", StringTable(s.name, s.shipWord ? s.shipWord : "", 24));
    tree->define("ship." + w + ".text", "STRTAB:ships/" + w + "/" + w + ".txt");
    // The plan takes precedence, and without one s.ship must hold a function. The fallback
    // captures s by reference, which is enough because the painter is used only during this call.
    const Painter paint = s.plan ? PlanPainter(*s.plan, s.colour) : Painter([&s](double x, double y, Colour* out) {
        *out = s.colour;
        return s.ship(x, y);
    });
    AddPaintedFacings(tree, w, s.shipWord, s.smallSize, paint);
    AddAnimation(tree, "ship." + w + ".icons", "ships/" + w, "icons", IconFrames(paint));
    AddAnimation(tree, "ship." + w + ".meleeicons", "ships/" + w, "meleeicons", {Painted(24, 0, paint)});
    AddAnimation(tree, "ship." + w + ".graphics.captain", "ships/" + w, "captain", CaptainFrames(s.colour));
    // Both must be given: a species with just one of them gets the shared music and sounds for
    // both.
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
