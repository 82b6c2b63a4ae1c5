/*
 * Paints the star map in layers, back to front. PaintStarMap sets up clip and origin, then draws
 * background, fuel ranges, grid, race spheres with their names, the overlay chosen by
 * g_mapDisplayMode, stars and autopilot line. A plain paint saves the finished map before the
 * cursor goes on top, so that cursor moves can restore it, and ends with the blinking ship marker.
 * RedrawSphereArea repaints just the part a changing sphere touches. The marker's phase lives in
 * s_marker between calls.
 */
#include "game/starmap/starmap_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/options/option_globals.h"
#include "core/runtime/timing.h"
#include "core/startup/startup_globals.h"
#include "core/text/string_table.h"
#include "game/battle/space_graphics.h"
#include "game/world/fleet_seeding.h"
#include "game/world/star_flags.h"
#include "game/starmap/starmap_autopilot.h"
#include "game/starmap/starmap_view.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"
#include "game/state/star_data.h"
#include "graphics/drawing/crossfade.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/text/font.h"
#include "graphics/text/text_run.h"

namespace {
// Recognised by its address, not by its values: pass PAINT_ENTRY_AREA itself, as a copy would be
// taken for a real area.
const Rect kEntryArea{{-1, -1}, {-1, -1}};
}  // namespace
const Rect* const PAINT_ENTRY_AREA = &kEntryArea;
// Reset at the start of each PaintStarMap and raised by the helpers here as they draw.
uint32_t g_mapPaintCalls = 0;
// Filled in by Constellations on first use if still null. The list must end with a closing record,
// as it is walked without a count.
const ConstellationSegment* g_constellations = nullptr;

namespace {

// Indexed by scheme, then race; GetSphereColor picks the second row when g_optSphereColors is 1.
constexpr uint32_t kSchemeColors[2][26] = {
    {0xFF840000, 0xFFB5B5B5, 0xFFFF0800, 0xFF730073, 0xFF423100, 0xFF003152, 0xFF002963, 0xFF002963, 0xFF423100,
     0xFF423100, 0xFF840000, 0xFF8C0052, 0xFF423100, 0xFF00007B, 0xFF730073, 0xFF730073, 0xFF002963, 0xFF8C0052,
     0xFF004200, 0xFF00007B, 0xFF8B1851, 0xFF313131, 0xFFFF8494, 0xFFE7AD00, 0xFFC6C6C6, 0xFFFF39A5},
    {0xFFBD0000, 0xFFCEAD84, 0xFFDE4A4A, 0xFF29006B, 0xFFCE39E7, 0xFF003152, 0xFF1894AD, 0xFF08A529, 0xFF423100,
     0xFF94B5D6, 0xFF7BB531, 0xFF8C0052, 0xFF42B5D6, 0xFF00007B, 0xFF730073, 0xFF6300A5, 0xFF3900EF, 0xFF00635A,
     0xFF004200, 0xFF006BB5, 0xFF1839AD, 0xFF313131, 0xFFAD004A, 0xFFE7AD00, 0xFF848484, 0xFFFF84CE},
};

// Ties a plot to its bit in KNOW_HOMEWORLD and to the race whose alliance state IsHomeworldMarked
// may ask for as well.
struct MarkedPlot {
    uint8_t plot, bit;
    int race;  // -1: the bit alone
};
constexpr MarkedPlot kMarkedPlots[] = {
    {2, 3, 5},   {5, 4, 6},   {6, 15, 19}, {16, 14, 17}, {17, 0, 1},  {18, 16, 20}, {20, 13, -1}, {21, 10, 13}, {31, 12, 15},
    {35, 2, 4},  {36, 7, 9},  {37, 5, 7},  {38, 9, 11},  {39, 8, 10}, {40, 1, 3},   {41, 6, 8},   {52, 11, 14}, {53, 17, 22},
};

// The marker's brightness runs up and down between 0 and 26 in steps of 2. The step starts at -2
// because BlinkShipMarker reverses it at level 0 first: the first tick gives +2 and level 2.
struct ShipMarker {
    Point at{0, 0};
    uint8_t level = 0;
    int8_t step = -2;
    // 0 makes the first call blink at once.
    TimeCount next = 0;
    // A new level has been computed but not drawn yet.
    bool pending = false;
};
ShipMarker s_marker;

// A race name waiting to be placed. `rect` and the baseline in `run` have to be moved together, or
// the overlap tests no longer fit the drawn text.
struct Label {
    Rect rect;
    TextRun run;
    uint8_t tag;  // race index | 0x40 white | 0x80 grey
};

Color Word(uint32_t w) { return ColorFromWord(w); }

// Screen pixels in one logical pixel: 1 at factor 0, 4 at factor 2.
int Unit(void) { return 1 << ResolutionFactor; }

void Stamp1(Point at, Frame* frame)
{
    if (!frame)
        return;
    const Stamp s{at, frame};
    PutStamp(&s);
    ++g_mapPaintCalls;
}

std::vector<ConstellationSegment> BuildConstellations(void)
{
    // Each named star joined to its nearest named neighbour of the default
    // map when that lies close enough to read as one figure. The default
    // map's constellation names go by star number, not by place: joining
    // the stars of one name would draw lines across the whole map.
    std::vector<ConstellationSegment> v;
    const StarRecord* stars = DefaultStarTable();
    // Room for 425 segments; the closing record comes on top of that.
    for (int i = 0; i < NUM_HYPER_STARS && v.size() < 425; ++i) {
        if (stars[i].namePrefix == 0)
            continue;
        // -1 marks "no neighbour yet", so the first candidate is taken whatever its distance.
        int best = -1;
        int32_t bestD = 0;
        for (int j = 0; j < NUM_HYPER_STARS; ++j) {
            if (j == i || stars[j].namePrefix == 0)
                continue;
            const int32_t dx = stars[j].x - stars[i].x, dy = stars[j].y - stars[i].y;
            const int32_t d = dx * dx + dy * dy;
            if (best < 0 || d < bestD) {
                best = j;
                bestD = d;
            }
        }
        // Squares are compared, which saves the root: the limit is 450 universe units.
        if (best < 0 || bestD > 450 * 450)
            continue;
        // Two stars that are each other's nearest would give the same line twice. The second one
        // is found here by its swapped ends.
        bool known = false;
        for (const ConstellationSegment& s : v)
            known = known || (s.x1 == stars[best].x && s.y1 == stars[best].y && s.x2 == stars[i].x && s.y2 == stars[i].y);
        if (!known)
            v.push_back({stars[i].x, stars[i].y, stars[best].x, stars[best].y});
    }
    // Constellations stops at this record.
    v.push_back({SENTINEL_COORD, SENTINEL_COORD, SENTINEL_COORD, SENTINEL_COORD});
    return v;
}

// Quasispace stars sit in the same array from QUASI_STAR_BASE on, so an index for flags must still
// be taken from the start of g_starArray.
const StarRecord* StarList(int* count)
{
    if (InQuasispace()) {
        *count = NUM_QUASI_STARS;
        return g_starArray + QUASI_STAR_BASE;
    }
    *count = NUM_HYPER_STARS;
    return g_starArray;
}

bool DestinationSet(void) { return GlobData.autopilotTargetX != -1 && GlobData.autopilotTargetY != -1; }

// Strict comparisons: rectangles that merely touch do not intersect.
bool Intersects(const Rect& a, const Rect& b)
{
    return a.corner.x < b.corner.x + b.extent.width && b.corner.x < a.corner.x + a.extent.width &&
           a.corner.y < b.corner.y + b.extent.height && b.corner.y < a.corner.y + a.extent.height;
}

Color Brightened(Color c)
{
    // Added as int and capped, since a byte would wrap: 0xF0 + 0x18 gives 0xFF, not 0x08.
    auto up = [](uint8_t v) { return uint8_t(v + 0x18 > 0xFF ? 0xFF : v + 0x18); };
    return Color{up(c.r), up(c.g), up(c.b), c.a};
}

// Never null: a race without strings, or with a missing one, gets "". In the seeded view three
// races share string 132 and race 22 uses its entry 0.
const char* RaceName(const RaceFleet* r, int raceIndex, bool seededView)
{
    int entry = 1;
    if (seededView) {
        if (raceIndex == 4 || raceIndex == 8 || raceIndex == 13)
            return GameString(132);
        if (raceIndex == 22)
            entry = 0;
    } else if (g_optSphereColors == 1 && raceIndex == 25) {
        return "+Corvath+";
    }
    const char* t = r->raceStrings ? StrEntry_text(StrEntry_atIndex(r->raceStrings, entry)) : nullptr;
    return t ? t : "";
}

void FuelRanges(const MapWindow& m)
{
    const Color old = GetForegroundColor();
    const uint32_t fuel = GlobData.sis.fuel;
    const Point ship = StarMapFlagshipPosition();
    Rect32 disc;
    // The circle's radius is the fuel, so the diameter is twice that. The fuel is capped before
    // doubling to keep it within int32_t.
    GetFuelCircleRect(&disc, int32_t(std::min<uint32_t>(fuel, 0x7FFFFFFF / 2) * 2), ship);
    SetForegroundColor(Word(0xFF212121));
    DrawClippedFilledOval(&disc);
    if (g_optFuelRange > 1) {
        SetForegroundColor(Word(0xFF292929));
        const PlotRecord& sol = g_plotMap[1];
        const Point s{sol.x, sol.y};
        const Point p = FlagshipHyperspacePoint();
        // With the ship on plot 1 the ellipse's two foci coincide, and it becomes a circle whose
        // diameter is the fuel: half to go out, half to come back.
        if (ship.x == s.x && ship.y == s.y) {
            Rect32 r;
            GetFuelCircleRect(&r, int32_t(std::min<uint32_t>(fuel, 39996)), s);
            DrawClippedFilledOval(&r);
        } else {
            // The points from which plot 1 can still be reached form an ellipse with ship and plot
            // 1 as foci. The half-axis a is half the fuel, c half the cost between the foci. Fuel
            // 1000 and cost 600 give a = 500, c = 300 and b = 400.
            const double a = double(fuel / 2);
            const double c = double(FuelToReach(s) / 2);
            // With a below c the fuel does not reach plot 1 at all; there is no ellipse, and the
            // root would be of a negative number.
            if (a >= c) {
                const double b = std::sqrt(a * a - c * c);
                const Point centre{int16_t((p.x + s.x) / 2), int16_t((p.y + s.y) / 2)};
                const double angle = std::atan2(double(s.y - p.y), double(s.x - p.x));
                // Outline steps of two degrees from zoom 3 on, one degree below that.
                const double step = g_mapZoom >= 3 ? 3.141592653589793 / 90 : 3.141592653589793 / 180;
                FillTiltedEllipse(a, b, centre, angle, step);
            }
        }
    }
    SetForegroundColor(old);
    (void)m;
}

void Grid(const MapWindow& m)
{
    const int u = Unit();
    // Each zoom level doubles the map's size in pixels.
    const int32_t zoomScale = 1 << g_mapZoom;
    const int32_t x0 = UniverseToPixel32(0, 0).x;
    auto fill = [](int64_t x, int64_t y, int64_t w, int64_t h) {
        // Cut to the 16-bit range around the window; the clip does the rest.
        const int64_t lo = -32768, hi = 32767;
        int64_t x1 = std::max(lo, x), y1 = std::max(lo, y);
        int64_t x2 = std::min(hi, x + w), y2 = std::min(hi, y + h);
        // A line wholly outside the range is dropped and not counted.
        if (x2 <= x1 || y2 <= y1)
            return;
        DrawFilledRectXYWH(int(x1), int(y1), int(x2 - x1), int(y2 - y1));
        ++g_mapPaintCalls;
    };
    // Rows lie 500 units apart from 9999 down to 499; the row at 0 does not fit that sequence and
    // is drawn on its own.
    const int64_t rowLength = int64_t(m.wpx) * zoomScale - int64_t(u) * zoomScale;
    for (int y = 9999; y >= 499; y -= 500)
        fill(x0, UniverseToPixel32(0, y).y, rowLength, u);
    fill(x0, UniverseToPixel32(0, 0).y, rowLength, u);
    const int32_t top = UniverseToPixel32(0, 9999).y;
    const int32_t bottom = UniverseToPixel32(0, 0).y;
    // Columns begin one unit below the top row and are shorter by as much, so they do not cover
    // it.
    const int64_t colLength = int64_t(m.hpx) * zoomScale - u;
    for (int x = 0; x <= 9500; x += 500)
        fill(UniverseToPixel32(x, 0).x, top + u, u, colLength);
    // The right-hand edge starts at the top row itself and runs one unit longer, unless the scaled
    // window height already exceeds the distance between top and bottom row.
    int64_t last = int64_t(m.hpx) * zoomScale + u;
    if (int64_t(m.hpx) * zoomScale > bottom - top)
        last = int64_t(m.hpx) * zoomScale;
    fill(UniverseToPixel32(9999, 0).x, top, u, last);
}

void DestinationCircle(void)
{
    const Point dest{GlobData.autopilotTargetX, GlobData.autopilotTargetY};
    // Signed, because the cost can exceed the fuel; the circle then shrinks to 0. With fuel 1000
    // and cost 605, 395 remain and the diameter is 790.
    const int32_t left = int32_t(GlobData.sis.fuel) - int32_t(FuelToReach(dest));
    Rect32 r;
    GetFuelCircleRect(&r, left > 0 ? 2 * left : 0, dest);
    const Color old = SetForegroundColor(Word(0xFF525252));
    DrawClippedOval(&r, ResolutionFactor == 2 ? 6 : 1, 0);
    SetForegroundColor(old);
}

void SelectNameFont(void)
{
    SelectFont(KernelFonts[g_optTextGradients == 2 ? FONT_TINY : FONT_TINY_BOLD]);
}

void DrawLabel(const Label& l, Color colour)
{
    const Color old = SetForegroundColor(colour);
    DrawTextRun(&l.run);
    SetForegroundColor(old);
    ++g_mapPaintCalls;
}

Color LabelColour(const Label& l)
{
    // White is tested first and wins if both bits are set.
    if (l.tag & 0x40)
        return Word(0xFFFFFFFF);
    if (l.tag & 0x80)
        return Color{0x98, 0x98, 0x98, 0xFF};
    return Brightened(GetSphereColor(l.tag & 0x3F));
}

// Places the names so that they do not cover one another, then draws them. Those in the upper half
// are settled from the top and pushed down, those in the lower half from the bottom and pushed up,
// so both move towards the middle and stay off the window's edges.
void LayOutLabels(std::vector<Label>& labels, const MapWindow& m)
{
    if (labels.empty())
        return;
    // Sorted by top edge: the two passes below rely on neighbours in the list being neighbours on
    // screen.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t i = 0; i + 1 < labels.size(); ++i)
            if (labels[i].rect.corner.y > labels[i + 1].rect.corner.y) {
                std::swap(labels[i], labels[i + 1]);
                swapped = true;
            }
    }
    const int u = Unit();
    for (Label& l : labels) {
        ClampLabelRect(&l.rect, &l.run.baseline);
        // The rectangle is trimmed by a unit above and below, so names may come slightly closer
        // than their measured boxes. The baseline stays where it is.
        l.rect.corner.y = int16_t(l.rect.corner.y + u);
        l.rect.extent.height = int16_t(l.rect.extent.height - 2 * u);
    }
    size_t placedDown = 0;
    for (; placedDown < labels.size() && labels[placedDown].rect.corner.y <= m.hpx / 2; ++placedDown) {
        Label& l = labels[placedDown];
        for (size_t j = 0; j < placedDown; ++j) {
            // Earlier names are final and are checked in turn, with the shifts adding up. Once
            // past the last of them the name is final too and can be drawn at once.
            const int16_t d = LabelOverlap(&l.rect, &labels[j].rect);
            l.rect.corner.y = int16_t(l.rect.corner.y + d);
            l.run.baseline.y = int16_t(l.run.baseline.y + d);
        }
        DrawLabel(l, LabelColour(l));
    }
    // Runs from the last label down to placedDown inclusive; the decrement in the condition keeps
    // the unsigned k from wrapping below 0.
    for (size_t k = labels.size(); k-- > placedDown;) {
        Label& l = labels[k];
        for (size_t j = k + 1; j < labels.size(); ++j) {
            const int16_t d = LabelOverlap(&l.rect, &labels[j].rect);
            l.rect.corner.y = int16_t(l.rect.corner.y - d);
            l.run.baseline.y = int16_t(l.run.baseline.y - d);
        }
        DrawLabel(l, LabelColour(l));
    }
}

// Draws the race spheres and gathers their names for LayOutLabels. The low five bits of `flags`
// name one race to highlight, counted from 1 in queue order, 0 for none; `area` limits the work to
// what a partial repaint can show.
void Spheres(uint16_t flags, const Rect* area, const MapWindow& m)
{
    std::vector<Label> labels;
    const unsigned highlight = flags & 0x1F;
    const int u = Unit();
    int k = 0;
    SelectNameFont();
    // k advances in the loop header, so races skipped with `continue` still count and colours and
    // names stay matched to their queue position.
    for (QueueLink* link = GlobData.raceQueue.head; link; link = link->succ, ++k) {
        const RaceFleet* r = LinkAs<RaceFleet>(link);
        // A copy, because the seeded view puts its own place and strength into it; the queue's
        // record must not change.
        RaceFleet shown = *r;
        const bool seeded = g_mapDisplayMode == 1;
        if (seeded) {
            const uint16_t s = WarEraStrength(r->speciesId);
            if (k >= 25 || s == 0)
                continue;
            const uint32_t at = SeedFleetLocation(r, g_plotMap, 70);
            if (at == NO_FLEET_LOCATION)
                continue;
            // The location comes packed, x in the low and y in the high 16 bits.
            shown.knownLocationX = int16_t(at & 0xFFFF);
            shown.knownLocationY = int16_t(at >> 16);
            shown.known = s;
        }
        const bool isHighlight = unsigned(k + 1) == highlight;
        Rect sphere, whole;
        // A race without a known sphere shows nothing, except its name when it is highlighted in
        // white or grey.
        if (shown.known == 0) {
            if (isHighlight && (flags & (PAINT_NAME_WHITE | PAINT_NAME_GREY)) && flags != PAINT_PLAIN) {
                MeasureSphereArea(&shown, &sphere, &whole);
                Label l{};
                const char* name = RaceName(r, k, seeded);
                l.run = TextRun{{int16_t(sphere.corner.x + sphere.extent.width / 2), int16_t(sphere.corner.y + sphere.extent.height / 2 - u)}, name, ALIGN_CENTER, 0xFFFF};
                GetTextExtent(&l.run, &l.rect, nullptr, 0);
                // Race and colour bits share one byte, so k has to stay below 64.
                l.tag = uint8_t(k | (flags & (PAINT_NAME_WHITE | PAINT_NAME_GREY)));
                labels.push_back(l);
            }
            continue;
        }
        MeasureSphereArea(&shown, &sphere, &whole);
        // The sphere itself in 32 bits: at zoom 4 a large one reaches far
        // beyond the 16-bit range of the name's rectangle.
        Rect32 r32{};
        {
            // Despite its name this is the full width in universe units: it is halved around the
            // centre below. Strength 100 gives 1100 units, 550 to either side.
            const int64_t radius = 11 * int64_t(shown.known);
            const Point32 zero = UniverseToPixel32(0, 0);
            const Point32 edge = UniverseToPixel32(int32_t(radius), int32_t(radius));
            int64_t w = std::abs(int64_t(edge.x) - zero.x), h = std::abs(int64_t(edge.y) - zero.y);
            // A tiny sphere still gets one logical pixel.
            if (w == 0)
                w = u;
            if (h == 0)
                h = u;
            const Point32 c = UniverseToPixel32(shown.knownLocationX, shown.knownLocationY);
            r32 = Rect32{int32_t(c.x - w / 2), int32_t(c.y - h / 2), int32_t(w), int32_t(h)};
        }
        if (!(r32.x < m.wpx && r32.y < m.hpx && int64_t(r32.x) + r32.w > 0 && int64_t(r32.y) + r32.h > 0))
            continue;
        // `whole` includes the name, so a sphere outside the area is still drawn when its name
        // reaches in.
        if (area && !Intersects(whole, *area))
            continue;
        const bool lit = isHighlight && flags != PAINT_PLAIN;
        const Color colour = lit ? Word(0xFFFFFFFF) : GetSphereColor(k);
        const Color old = SetForegroundColor(colour);
        DrawClippedOval(&r32, 0, ResolutionFactor == 2);
        SetForegroundColor(old);

        Label l{};
        l.run = TextRun{{int16_t(sphere.corner.x + sphere.extent.width / 2), int16_t(sphere.corner.y + sphere.extent.height / 2 - u)},
                        RaceName(r, k, seeded), ALIGN_CENTER, 0xFFFF};
        GetTextExtent(&l.run, &l.rect, nullptr, 0);
        l.tag = uint8_t(k | (lit ? (flags & (PAINT_NAME_WHITE | PAINT_NAME_GREY)) : 0));
        // A name wanted at once is just kept inside the window; it takes no part in the overlap
        // shifts of the others.
        if (lit && (flags & PAINT_NAME_AT_ONCE)) {
            ClampLabelRect(&l.rect, &l.run.baseline);
            DrawLabel(l, LabelColour(l));
        } else {
            labels.push_back(l);
        }
    }
    LayOutLabels(labels, m);
}

void Constellations(void)
{
    if (!g_constellations)
        g_constellations = DefaultConstellations();
    const Color old = SetForegroundColor(Word(ResolutionFactor == 2 ? 0xFF505050 : 0xFF3F3F3F));
    // At factor 2 the lines are moved by two pixels both ways.
    const int shift = ResolutionFactor == 2 ? 2 : 0;
    // The closing record fails this test and ends the walk.
    for (const ConstellationSegment* s = g_constellations; s->x1 < 9999 && s->y1 <= 9998; ++s) {
        const Point a = UniverseToPixel(Point{s->x1, s->y1});
        const Point b = UniverseToPixel(Point{s->x2, s->y2});
        const Line line{{int16_t(a.x + shift), int16_t(a.y + shift)}, {int16_t(b.x + shift), int16_t(b.y + shift)}};
        DrawLineSegment(&line, 1);
        ++g_mapPaintCalls;
    }
    SetForegroundColor(old);
}

// Marks the known homeworlds and writes the letters of the known portals at their hyperspace ends:
// bit 0 is A, bit 2 is C.
void Homeworlds(void)
{
    for (int i = 0; i < NUM_HYPER_STARS; ++i)
        if (g_starArray[i].plotId != 0 && IsHomeworldMarked(g_starArray[i].plotId))
            DrawMapMarker(Point{g_starArray[i].x, g_starArray[i].y}, MARKER_HOMEWORLD);
    const uint32_t known = getGameState("KNOW_QS_PORTAL");
    SelectFont(KernelFonts[FONT_TINY_BOLD]);
    const Color old = SetForegroundColor(Word(0xFF00D600));
    for (int i = 0; i < 15; ++i) {
        if (!((known >> i) & 1))
            continue;
        char letter[2] = {char('A' + i), 0};
        const Point p = UniverseToPixel(Point{g_portalMap[i].hyperX, g_portalMap[i].hyperY});
        TextRun run{{p.x, int16_t(p.y + 3)}, letter, ALIGN_CENTER, 1};
        DrawTextRun(&run);
        ++g_mapPaintCalls;
    }
    SetForegroundColor(old);
}

void RainbowWorlds(void)
{
    // Ten bits over two bytes, bit i standing for plot 42 + i. High byte 1 and low byte 2 give
    // 0x102: plots 43 and 50.
    const uint32_t known = (getGameState("RAINBOW_WORLD1") << 8) | (getGameState("RAINBOW_WORLD0") & 0xFF);
    if ((known & 0x3FF) == 0) {
        // With none known the view falls back to mode 0. As this runs before Stars, the same paint
        // already shows the markers of that mode.
        g_mapDisplayMode = 0;
        return;
    }
    for (int i = 0; i < 10; ++i)
        if ((known >> i) & 1)
            DrawMapMarker(Point{g_plotMap[42 + i].x, g_plotMap[42 + i].y}, MARKER_HOMEWORLD);
}

void Stars(void)
{
    int count = 0;
    const StarRecord* list = StarList(&count);
    const bool quasi = InQuasispace();
    for (int n = 0; n < count; ++n) {
        const StarRecord& s = list[n];
        // A record beyond the map closes the list early.
        if (s.x > 9999 || s.y > 9999)
            break;
        // Flags go by place in the whole array, also when `list` starts further on.
        const int index = int(&s - g_starArray);
        const Point at = UniverseToPixel(Point{s.x, s.y});
        if (!quasi && g_mapDisplayMode == 0 && TestStarFlag(index, STAR_FLAG_MARKER))
            DrawMapMarker(Point{s.x, s.y}, MARKER_PLAYER);
        // Frames 50 to 67, six colours for each of three sizes: colour 2 and size 1 give 58.
        int frame = 50 + StarColorOf(s.type) % 6 + 6 * (StarSizeOf(s.type) % 3);
        Frame* f = MiscDataFrame(frame);
        if (quasi) {
            // Quasispace stars ignore type and colour; the one at 6134, 5900 has a frame of its
            // own.
            f = MiscDataFrame(s.x == 6134 && s.y == 5900 ? 63 : 57);
        } else if (g_optShowVisitedStars && g_mapDisplayMode == 0 && s.plotId != 1 &&
                   TestStarFlag(index, STAR_FLAG_VISITED)) {
            // The visited frames count from 0, hence the 50 taken off. If there is none, the
            // normal frame stays.
            if (Frame* v = VisitedStarFrame(frame - 50))
                f = v;
        }
        Stamp1(at, f);
    }
}

// Walks from flagship to destination one pixel at a time in integers, drawing dots at fixed
// intervals.
void AutopilotLine(void)
{
    const Point from = UniverseToPixel(StarMapFlagshipPosition());
    const Point to = UniverseToPixel(Point{GlobData.autopilotTargetX, GlobData.autopilotTargetY});
    const Color colour = Word(0xFFFF2121);
    const Color old = SetForegroundColor(colour);
    int32_t dx = to.x - from.x, dy = to.y - from.y;
    const int32_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    dx = std::abs(dx);
    dy = std::abs(dy);
    const int32_t d = std::max(dx, dy);
    const int32_t steps = d & ~1;
    int32_t x = from.x, y = from.y, err = 0;
    Frame* dot = LastStarFrame();
    const MapWindow m = GetMapWindow();
    for (int32_t i = 0; i < steps; ++i) {
        // Points outside are skipped but still stepped over, so the dots keep their spacing when
        // part of the line is hidden. The margin of 5 lets dots that start just off the left or
        // top edge show.
        const bool inside = x >= -5 && y >= -5 && x <= m.wpx && y <= m.hpx;
        if (inside) {
            if (ResolutionFactor == 2) {
                if (i % 8 == 0 && dot) {
                    const Stamp st{{int16_t(x), int16_t(y)}, dot};
                    PutFilledStamp(&st);
                    ++g_mapPaintCalls;
                }
            } else if (i % 2 == 0) {
                PlotPointXY(x, y);
                ++g_mapPaintCalls;
            }
        }
        if (dx >= dy) {
            // The longer axis moves each time, the shorter one when the error reaches half. For dx
            // 4 and dy 2 the error goes 2 (step, leaving -2), 0, 2 (step), 0: two rows in four
            // columns.
            x += sx;
            err += dy;
            if (2 * err >= dx) {
                y += sy;
                err -= dx;
            }
        } else {
            y += sy;
            err += dx;
            if (2 * err >= dy) {
                x += sx;
                err -= dy;
            }
        }
    }
    if (ResolutionFactor == 2)
        DrawMapMarker(Point{GlobData.autopilotTargetX, GlobData.autopilotTargetY}, MARKER_DESTINATION);
    SetForegroundColor(old);
}

void PutCursor(void)
{
    if (g_mapCursorFrame)
        Stamp1(UniverseToPixel(g_mapCursor), g_mapCursorFrame);
}

}  // namespace

const ConstellationSegment* DefaultConstellations(void)
{
    // Built on the first call and kept for the rest of the program, so the returned pointer stays
    // valid.
    static const std::vector<ConstellationSegment> table = BuildConstellations();
    return table.data();
}

Color GetSphereColor(int race)
{
    const int scheme = g_optSphereColors == 1 ? 1 : 0;
    if (race >= 0 && race < 26)
        return Word(kSchemeColors[scheme][race]);
    // Beyond the table (the queue's last record): its own colour.
    return Word(0xFF6300E7);
}

// Plots 1 and 4 are always marked and plots outside the table never. For the others the
// KNOW_HOMEWORLD bit is required; plot 2, for instance, also needs race 5's alliance state to be
// nonzero, unless g_optSeedType is above 1.
bool IsHomeworldMarked(uint8_t plotId)
{
    if (plotId == 1 || plotId == 4)
        return true;
    const uint32_t know = getGameState("KNOW_HOMEWORLD");
    for (const MarkedPlot& p : kMarkedPlots) {
        if (p.plot != plotId)
            continue;
        if (!((know >> p.bit) & 1))
            return false;
        // Plot 20 has no race, so its bit decides alone.
        if (p.race < 0 || g_optSeedType > 1)
            return true;
        return RaceAllianceState(p.race) != 0;
    }
    return false;
}

void DrawMapMarker(Point universe, int kind)
{
    Stamp1(UniverseToPixel(universe), MiscDataFrame(106 + kind));
}

void GetFuelCircleRect(Rect32* out, int32_t diameter, Point centre)
{
    if (diameter < 0)
        diameter = 0;
    // Four times the map's edge of 9999, which bounds the later pixel arithmetic.
    if (diameter > 39996)
        diameter = 39996;
    const Point32 zero = UniverseToPixel32(0, 0);
    const Point32 far = UniverseToPixel32(diameter, diameter);
    // The size is the distance between two converted points, so it follows the zoom without
    // knowing the scale. abs is needed because screen y runs against universe y.
    const int32_t w = std::abs(far.x - zero.x), h = std::abs(far.y - zero.y);
    const Point32 c = UniverseToPixel32(centre.x, centre.y);
    *out = Rect32{c.x - w / 2, c.y - h / 2, w, h};
}

// `sphere` receives the bounds of the race's sphere, `area` those together with its name, one unit
// larger right and below. Spheres tests `area` against the part being repainted.
void MeasureSphereArea(const RaceFleet* race, Rect* sphere, Rect* area)
{
    const MapWindow m = GetMapWindow();
    const int u = Unit();
    const int32_t radius = 11 * int32_t(race->known);
    const Point32 zero = UniverseToPixel32(0, 0);
    const Point32 edge = UniverseToPixel32(radius, radius);
    int32_t w = std::abs(edge.x - zero.x), h = std::abs(edge.y - zero.y);
    if (w == 0)
        w = u;
    if (h == 0)
        h = u;
    const Point32 c = UniverseToPixel32(race->knownLocationX, race->knownLocationY);
    // Clamped instead of cast, since a large sphere at high zoom would wrap around in 16 bits.
    auto c16 = [](int64_t v) { return int16_t(std::clamp<int64_t>(v, -32768, 32767)); };
    *sphere = Rect{{c16(c.x - w / 2), c16(c.y - h / 2)}, {c16(w), c16(h)}};

    Rect text{};
    SelectNameFont();
    const char* name = race->raceStrings ? StrEntry_text(StrEntry_atIndex(race->raceStrings, 1)) : nullptr;
    TextRun run{{c16(c.x), c16(c.y - u)}, name ? name : "", ALIGN_CENTER, 0xFFFF};
    GetTextExtent(&run, &text, nullptr, 0);
    // The name is pulled into the window just as it will be when drawn; otherwise the area could
    // miss the place where it ends up.
    if (text.corner.x < 1)
        text.corner.x = int16_t(u);
    else if (text.corner.x + text.extent.width >= m.wpx)
        text.corner.x = int16_t(m.wpx - u - text.extent.width);
    if (text.corner.y < 1)
        text.corner.y = int16_t(u);
    else if (text.corner.y + text.extent.height >= m.hpx)
        text.corner.y = int16_t(m.hpx - u - text.extent.height);
    UnionRects(sphere, &text, area);
    area->extent.width = int16_t(area->extent.width + u);
    area->extent.height = int16_t(area->extent.height + u);
}

// Repaints the region covering a sphere's old and new bounds and its name, then stores the new
// bounds in `previous` for the next call.
void RedrawSphereArea(uint16_t flags, Rect* previous, const Rect* current)
{
    const MapWindow m = GetMapWindow();
    // A fixed box of 50 by 9 for the name, centred and with its lower edge on the sphere's middle,
    // kept inside the window.
    Rect name{{int16_t(current->corner.x + current->extent.width / 2 - 25),
               int16_t(current->corner.y + current->extent.height / 2 - 9)},
              {50, 9}};
    if (name.corner.x < 0)
        name.corner.x = 0;
    else if (name.corner.x + 50 >= m.wpx)
        name.corner.x = int16_t(m.wpx - 50);
    if (name.corner.y < 0)
        name.corner.y = 0;
    else if (name.corner.y + 9 >= m.hpx)
        name.corner.y = int16_t(m.hpx - 9);
    Rect r;
    UnionRects(previous, &name, &r);
    UnionRects(current, &r, &r);
    *previous = *current;
    if (r.corner.x < 0) {
        // The corner is negative, so adding it takes the hidden part off the width; this has to
        // happen before the corner is set to 0.
        r.extent.width = int16_t(r.extent.width + r.corner.x);
        r.corner.x = 0;
    }
    if (r.corner.x + r.extent.width > m.wpx)
        r.extent.width = int16_t(m.wpx - r.corner.x);
    if (r.corner.y < 0) {
        r.extent.height = int16_t(r.extent.height + r.corner.y);
        r.corner.y = 0;
    }
    if (r.corner.y + r.extent.height > m.hpx)
        r.extent.height = int16_t(m.hpx - r.corner.y);
    // The top is moved to an even row while the bottom stays: y = 7 and height 10 become y = 6 and
    // height 11. The height goes first because it reads the old y.
    r.extent.height = int16_t(r.extent.height + (r.corner.y & 1));
    r.corner.y = int16_t(r.corner.y & ~1);
    PaintStarMap(flags, &r);
}

// Shifts rectangle and text by the same amount, leaving one unit free at the edge it touched.
void ClampLabelRect(Rect* label, Point* text)
{
    const MapWindow m = GetMapWindow();
    const int d = Unit();
    if (label->corner.x <= 0) {
        // With d = 1 and a left edge at -3 the text moves by 4 and the edge to 1. The text goes
        // first, as it needs the old edge.
        text->x = int16_t(text->x + d - label->corner.x);
        label->corner.x = int16_t(d);
    } else if (label->corner.x + label->extent.width >= m.wpx) {
        // Left edge 95, width 10, d = 1 and a window of 100 give a move of 6, so the right edge
        // ends at 99.
        const int move = label->corner.x + label->extent.width + d - m.wpx;
        label->corner.x = int16_t(label->corner.x - move);
        text->x = int16_t(text->x - move);
    }
    if (label->corner.y <= 0) {
        text->y = int16_t(text->y + d - label->corner.y);
        label->corner.y = int16_t(d);
    } else if (label->corner.y + label->extent.height >= m.hpx) {
        const int move = label->corner.y + label->extent.height + d - m.hpx;
        label->corner.y = int16_t(label->corner.y - move);
        text->y = int16_t(text->y - move);
    }
}

// How far `label` has to move to clear `other`, as a positive distance, or 0 if they do not
// overlap. The caller chooses the direction.
int16_t LabelOverlap(const Rect* label, const Rect* other)
{
    if (other->corner.x >= label->corner.x + label->extent.width ||
        label->corner.x >= other->corner.x + other->extent.width)
        return 0;
    if (other->corner.y >= label->corner.y + label->extent.height ||
        label->corner.y >= other->corner.y + other->extent.height)
        return 0;
    // With `other` 10 high at y 17, the label at 20 and a unit of 1 this is 8: the label lands at
    // 28, one pixel below the other's end.
    return int16_t(other->extent.height + Unit() - std::abs(label->corner.y - other->corner.y));
}

void ResetShipMarker(void) { s_marker = ShipMarker{}; }

TimeCount ShipMarkerNextBlink(void) { return s_marker.next; }

// Advances the brightness when its time has come and draws the marker. A null `universe` keeps the
// last place; `force` redraws even between ticks, for callers that have painted over the marker.
void BlinkShipMarker(const Point* universe, int force)
{
    if (universe)
        s_marker.at = *universe;
    const TimeCount now = TimeCount_now();
    if (now >= s_marker.next) {
        s_marker.next = now + 52;
        // The direction turns before the level moves, so the level never leaves 0 to 26.
        if (s_marker.level == 0 || s_marker.level == 26)
            s_marker.step = int8_t(-s_marker.step);
        s_marker.pending = true;
        s_marker.level = uint8_t(s_marker.level + s_marker.step);
    } else if (!force && !s_marker.pending) {
        return;
    }
    // Without a context `pending` stays set, so a later call draws the new level without waiting
    // for the next tick.
    if (!SpaceContext)
        return;
    GraphicsContext* old = SetGraphicsContext(SpaceContext);
    // Stretches the five-bit level to eight bits by repeating its top bits below: 26 gives 208 | 6
    // = 214.
    const uint8_t v = uint8_t((s_marker.level >> 2) | (s_marker.level << 3));
    const Color oldColour = SetForegroundColor(Color{v, v, v, 0xFF});
    if (Frame* f = MiscDataFrame(49)) {
        const Stamp st{UniverseToPixel(s_marker.at), f};
        PutFilledStamp(&st);
    }
    SetForegroundColor(oldColour);
    SetGraphicsContext(old);
    s_marker.pending = false;
}

// With a null `area` the whole map is painted, with a rectangle just that part. PAINT_ENTRY_AREA
// paints everything but leaves out the saved copy, the cursor and the marker; nonzero `flags`
// leave these out too, together with fuel ranges and autopilot line.
void PaintStarMap(uint16_t flags, const Rect* area)
{
    if (!SpaceContext)
        return;
    g_mapPaintCalls = 0;
    const bool entry = area == PAINT_ENTRY_AREA;
    const Rect* part = entry ? nullptr : area;
    GraphicsContext* oldContext = SetGraphicsContext(SpaceContext);
    const MapWindow m = GetMapWindow();
    Rect oldClip{};
    const bool hadClip = GetClipRect(&oldClip);
    Point oldOrigin{};
    if (part) {
        // The part is relative to the current clip. Moving the origin back by the same corner
        // keeps map coordinates valid, so the layers need not know that they are cut.
        Rect clip{{int16_t(oldClip.corner.x + part->corner.x), int16_t(oldClip.corner.y + part->corner.y)}, part->extent};
        SetClipRect(&clip);
        // Setting an origin is the way to learn the old one, which is needed for the shift and for
        // restoring it at the end.
        oldOrigin = SetDrawOrigin(Point{0, 0});
        SetDrawOrigin(Point{int16_t(oldOrigin.x - part->corner.x), int16_t(oldOrigin.y - part->corner.y)});
    }
    // The old screen has to be copied before drawing starts, as the crossfade below begins from
    // it.
    if (g_mapTransitionPending)
        CopyScreenToTransition();
    BeginDrawBatch();
    const bool quasi = InQuasispace();
    const Color oldFg = SetForegroundColor(Word(quasi ? 0xFF005A00 : 0xFF390000));
    const Color oldBg = SetBackgroundColor(Word(quasi ? 0xFF004200 : 0xFF000000));
    ClearDrawableArea();
    ++g_mapPaintCalls;
    const bool fuelShown = !quasi && flags == 0 && g_mapDisplayMode != 2 && GlobData.sis.fuel != 0 && !g_optInfiniteFuel;
    if (fuelShown)
        FuelRanges(m);
    Grid(m);
    if (fuelShown && (g_optFuelRange == 1 || g_optFuelRange == 3) && DestinationSet())
        DestinationCircle();
    // The spheres and the views' overlays are drawn on either side of the
    // portal; only the fuel ranges above belong to normal space alone.
    if (g_mapDisplayMode != 2)
        Spheres(flags, part, m);
    if (g_mapDisplayMode == 2)
        Constellations();
    else if (g_mapDisplayMode == 3)
        Homeworlds();
    else if (g_mapDisplayMode == 4)
        RainbowWorlds();
    Stars();
    // Stamped over the stars, at the point ShowStarUnderCursor snaps to.
    if (getGameState("QUENDEL_SPACE") != 0)
        Stamp1(UniverseToPixel(quasi ? Point{5000, 5000} : Point{g_plotMap[0].x, g_plotMap[0].y}), MiscDataFrame(57));
    if (flags == 0 && DestinationSet())
        AutopilotLine();
    SetForegroundColor(oldFg);
    SetBackgroundColor(oldBg);
    if (g_mapTransitionPending) {
        Rect clip{};
        GetClipRect(&clip);
        // The batch is closed so that the new map is complete for the crossfade, then reopened
        // because the cursor and the common end below expect an open one.
        EndDrawBatch();
        CrossfadeScreen(g_optScrTransition, &clip);
        BeginDrawBatch();
        g_mapTransitionPending = 0;
    }
    if (flags == 0 && !entry) {
        Rect window{};
        GetClipRect(&window);
        // Just a full paint renews the saved copy, and it does so before the cursor is drawn, so
        // that restoring from it removes the cursor.
        if (!part)
            SaveToExtraScreen(&window);
        PutCursor();
    }
    EndDrawBatch();
    if (part) {
        SetDrawOrigin(oldOrigin);
        // If no clip was set before, none is left behind.
        SetClipRect(hadClip ? &oldClip : nullptr);
    }
    if (flags == 0 && !entry)
        BlinkShipMarker(nullptr, 1);
    SetGraphicsContext(oldContext);
}
