/*
 * Draws a solar system in layers and keeps the pictures this needs. LoadSystemGraphics fills the
 * shared frame sets and colour tables, and PrepareSystemPictures then resets the choices of
 * pictures for a newly made system. The Position functions turn each world's place into a window
 * point and a picture index, SortDrawOrder links sun and planets from top to bottom, and
 * DrawOrbitLayer paints backdrop and orbits into a picture of its own. DrawIpFrame stamps that
 * layer, then worlds, groups and flagship, so positions and layer must be up to date before it. A
 * key of what was drawn lets an unchanged flight frame be skipped.
 */
#include "game/solarsys/system_view.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/options/option_globals.h"
#include "core/resources/resource_index.h"
#include "core/resources/string_table_resources.h"
#include "core/runtime/random.h"
#include "core/startup/startup_globals.h"
#include "core/text/string_table.h"
#include "game/state/velocity.h"
#include "game/world/ip_geometry.h"
#include "game/solarsys/ip_group_flight.h"
#include "game/solarsys/textured_worlds.h"
#include "game/solarsys/world_picture.h"
#include "game/state/game_activity.h"
#include "game/state/game_clock.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"
#include "game/state/star_data.h"
#include "game/ui/screen_frame.h"
#include "game/ui/sis_title_box.h"
#include "graphics/drawing/crossfade.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/color_map.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "media/sound/sound_resources.h"

// Points at a frame inside g_sunSet and is moved along it for the star's size, so it is cleared
// but not freed on its own.
Frame* g_sunFrames = nullptr;
Frame* g_flagshipFrames = nullptr;
Frame* g_planetFrames = nullptr;
Frame* g_shieldedPlanetFrames = nullptr;
// This and g_planetColorTables point at the first entry of g_sunTable and g_planetTable, so they
// are valid only while those tables live.
StringEntry* g_sunColorTables = nullptr;
StringEntry* g_planetColorTables = nullptr;
Frame* g_orbitLayer = nullptr;
MusicHandle* g_systemMusic = nullptr;

namespace {

Frame* g_sunSet = nullptr;  // the whole set g_sunFrames points into
bool g_dosPlanets = false;  // g_planetFrames holds nine-column strips
StringTable* g_sunTable = nullptr;
StringTable* g_planetTable = nullptr;
// Step of the animated sun, 0 to 31; it advances once per drawing of the outer worlds, not with
// the clock.
unsigned g_sunStep = 0;

// Makes entry `index` the current colour map. With no table or an empty entry the map set before
// stays in force, so stamps that follow use whatever was set last.
void ApplyColorTableEntry(StringEntry* first, int index)
{
    StringEntry* e = first ? StrEntry_atIndex(first, index) : nullptr;
    if (!e || StrEntry_length(e) == 0)
        return;
    auto* bytes = reinterpret_cast<uint8_t*>(const_cast<char*>(StrEntry_text(e)));
    SetColorMap(GetColorMapData(bytes, StrEntry_length(e)));
}

const PlanetType* TypeOf(const WorldDesc& w)
{
    // Bit 7 of the type is a flag, so only the low seven bits pick the table row. Numbers past the
    // table give null, which callers take as a world without a planet type.
    const unsigned t = w.type & 127;
    return t < NUM_PLANET_TYPES ? &PlanetTypeTable[t] : nullptr;
}

// With bit 7 set, low bits up to 58 mean a shielded planet and higher ones an object with a
// picture of its own: 252 has low bits 124 and is special.
bool IsSpecialObject(const WorldDesc& w) { return (w.type & 0x80) && (w.type & 127) > 58; }

// The sun's orbitRadius holds the zoom of the outer view rather than an orbit; without a visit the
// widest view is assumed.
int16_t ViewRadius(void) { return g_systemVisit ? g_systemVisit->sun.orbitRadius : WIDEST_VIEW; }

// Draws the outline as straight pieces, more of them for a wider ellipse: a half-width of 100
// gives 16 + 50 = 66. The last piece ends at a full turn, which closes the curve on its starting
// point. A rectangle under two pixels in either direction draws nothing.
void DrawEllipse(const Rect& r, Color colour, int width)
{
    const int a = r.extent.width / 2, b = r.extent.height / 2;
    if (a <= 0 || b <= 0)
        return;
    const int cx = r.corner.x + a, cy = r.corner.y + b;
    SetForegroundColor(colour);
    const int steps = 16 + a / 2;
    int px = cx + a, py = cy;
    for (int i = 1; i <= steps; ++i) {
        const double t = 2.0 * 3.14159265358979 * i / steps;
        const int x = cx + int(std::lround(a * std::cos(t))), y = cy + int(std::lround(b * std::sin(t)));
        // Thickness comes from repeating the piece one pixel lower each time, so the line grows
        // downward from its true place.
        for (int k = 0; k < width; ++k)
            DrawLineXY(px, py + k, x, y + k);
        px = x;
        py = y;
    }
}

}  // namespace

void LoadSystemGraphics(void)
{
    // The nebula is looked up before the sun set because the choice of the animated sun depends on
    // it. Each set here is loaded only while its pointer is null, so an option changed later has
    // no effect on a set until it has been freed.
    if (!g_nebulaFrame && g_currentStar)
        g_nebulaFrame = LoadNebula(PackUniversePoint(g_currentStar->x, g_currentStar->y));
    // A star with a nebula has the animated sun below resolution factor 2.
    const bool nebula = g_nebulaFrame != nullptr;
    if (!g_sunSet) {
        const bool anim = Res_hasKey("graphics.truespacesun.anim") &&
                          ((ResolutionFactor == 2 && g_optHyperStars) || (ResolutionFactor < 2 && nebula));
        g_sunSet = LoadFirst(anim ? "graphics.truespacesun.anim" : "graphics.truespacesun");
        g_sunFrames = g_sunSet;
    }
    if (!g_flagshipFrames)
        g_flagshipFrames = LoadFirst(g_optFlagshipColor == 1 ? "graphics.flagship.red" : "graphics.flagship");
    if (!g_planetFrames) {
        // The flag has to match the set loaded with it: PositionWorld cuts a column out of each
        // picture when it is true and uses the picture whole when it is false.
        g_dosPlanets = g_optPlanetStyle == 2 && !g_optTexturedPlanets && Res_hasKey("graphics.dos.planets");
        g_planetFrames = LoadFirst(g_dosPlanets ? "graphics.dos.planets" : "graphics.planets");
    }
    if (!g_shieldedPlanetFrames)
        g_shieldedPlanetFrames = LoadFirst("graphics.planets.slaveshield");
    if (!g_orbitObjects)
        g_orbitObjects = LoadFirst("graphics.orbitbackground");
    if (!g_sunTable && Res_hasKey("colortable.truespace")) {
        g_sunTable = LoadStringTableResource("colortable.truespace");
        g_sunColorTables = g_sunTable ? StringTable_firstEntry(g_sunTable) : nullptr;
    }
    if (!g_planetTable && Res_hasKey("colortable.orbplan")) {
        g_planetTable = LoadStringTableResource("colortable.orbplan");
        g_planetColorTables = g_planetTable ? StringTable_firstEntry(g_planetTable) : nullptr;
    }
    g_systemMusic = nullptr;
    if (!g_systemRandom)
        g_systemRandom = RandomGen_new();
}

void FreeSolarSysGraphics(void)
{
    // The worlds' pictures are frames of the sets freed here, or their own.
    ResetWorldPictures();
    FreeFrame(&g_sunSet);
    g_sunFrames = nullptr;
    FreeFrame(&g_flagshipFrames);
    FreeFrame(&g_planetFrames);
    g_dosPlanets = false;
    FreeFrame(&g_shieldedPlanetFrames);
    FreeFrame(&g_orbitObjects);
    FreeFrame(&g_nebulaFrame);
    FreeFrame(&g_orbitLayer);
    if (g_sunTable)
        StringTable_destroy(g_sunTable);
    if (g_planetTable)
        StringTable_destroy(g_planetTable);
    // The entry pointers lead into the tables just destroyed, so they are cleared along with them.
    g_sunTable = g_planetTable = nullptr;
    g_sunColorTables = g_planetColorTables = nullptr;
    if (g_systemMusic)
        ReleaseMusic(g_systemMusic);
    g_systemMusic = nullptr;
    if (g_systemRandom)
        RandomGen_delete(g_systemRandom);
    g_systemRandom = nullptr;
}

// Lays the coloured layers over the sun pictures. The tests on the count let only a set of ten
// frames through: five layers, then five pictures, so n is 5 and p is 1. For size 2 the pictures
// are frames 7, 8 and 9, and they get layers 2, 3 and 4.
void ComposeSunFrames(void)
{
    if (!g_currentStar)
        return;
    ApplyColorTableEntry(g_sunColorTables, StarColorOf(g_currentStar->type));
    const int count = g_sunSet ? CountFrames(g_sunSet) : 0;
    if (count == 0 || count > 10)  // none, or the animated sun, drawn by step
        return;
    // The last five frames are the sun pictures, three for each star size
    // from the size on; frames before them are layers in five groups (the
    // sun's frame itself is chosen with the system, PrepareSystem).
    const int size = StarSizeOf(g_currentStar->type) > 2 ? 2 : StarSizeOf(g_currentStar->type);
    const int n = count > 5 ? count - 5 : 0;
    if (n < 5)
        return;
    // The layers are laid over the pictures in the colour of entry 255 of
    // the star's colour map.
    StringEntry* e = g_sunColorTables ? StrEntry_atIndex(g_sunColorTables, StarColorOf(g_currentStar->type)) : nullptr;
    if (!e || StrEntry_length(e) == 0)
        return;
    auto* bytes = reinterpret_cast<uint8_t*>(const_cast<char*>(StrEntry_text(e)));
    const Color colour = GetColorMapColor(GetColorMapFirstIndex(GetColorMapData(bytes, StrEntry_length(e))), 255);
    const int p = n / 5;
    for (int k = 0; k < 3; ++k) {
        Frame* base = GetFrameAt(g_sunSet, uint16_t(size + n + k));
        for (int layer = p * (size + k); layer < p * (size + k) + p; ++layer)
            ApplyFrameMask(GetFrameAt(g_sunSet, uint16_t(layer)), base, DrawMode{2, 32767}, &colour);
    }
}

// Sets a world's window point and then its picture, for the view the visit shows now. A planet is
// placed on its orbit in the outer view and at the window's centre in the inner one; other worlds
// are placed by MoonDrawPoint. It needs a visit, and must run again after a move or a zoom, since
// both the point and the picture depend on them.
void PositionWorld(WorldDesc* w)
{
    SystemVisit* v = g_systemVisit;
    const bool inner = v->shownWorlds != v->planets;
    const bool isPlanet = w->parent == &v->sun;
    if (isPlanet && !inner) {
        // With moving planets the location is worked out from the game clock and written back to
        // the world, so the lighting below follows the new place too.
        if (g_optOrbitingPlanets) {
            const IpPoint at = OrbitingPlanetPosition(*w, GameClockDaysElapsed());
            w->x = int16_t(at.x);
            w->y = int16_t(at.y);
        }
        w->displayPoint = PlanetDrawPoint(*w, ViewRadius());
    } else if (isPlanet) {
        w->displayPoint = SpaceWindowCentre();
    } else {
        w->displayPoint = MoonDrawPoint(*w);
    }
    WorldPicture* pic = PictureOf(v, w);
    if (!pic)
        return;
    if (IsSpecialObject(*w)) {
        // Index 255 marks a picture not chosen yet. A special object gets its picture once and
        // keeps it, as neither zoom nor light changes it.
        if (pic->imageIndex == 255 && g_orbitObjects) {
            FreeOwnWorldPicture(w);
            const uint8_t t = w->type;
            pic->image = GetFrameAt(g_orbitObjects, t == 252 ? 23 : t == 253 ? 22 : t == 254 ? 19 : 16);
            pic->imageIndex = 0;
        }
        return;
    }
    const PlanetType* type = TypeOf(*w);
    if (!type)
        return;
    // The picture row is the size class raised by the zoom: a class 1 planet uses row 1 at 8192
    // and 4096, row 2 at 2048, row 3 at 1024 and row 4 in its inner system.
    int d = PlanetSizeClassOf(*type);
    if (isPlanet && !inner)
        d += ViewRadius() == 2048 ? 1 : ViewRadius() == 1024 ? 2 : 0;
    else if (inner)
        d += 3;
    // The lighting column follows where the world stands. A moon takes its
    // planet's, except a small or medium moon of the inner system: its own
    // place around the planet turns its lit side as it circles.
    const bool ownPlace = isPlanet || (inner && PlanetSizeClassOf(*type) < GAS_GIANT);
    const WorldDesc& lit = ownPlace ? *w : *w->parent;
    // The angle has 64 steps and the pictures 16 columns, so it is rounded to the nearest column:
    // angle 5 gives 28 >> 4 = 1, angle 6 gives 2, and angle 62 gives 16, which the mask wraps to
    // 0.
    const int alpha = AngleFromDelta(lit.x, lit.y) & 63;
    const int c = ((4 * alpha + 8) >> 4) & 15;
    // Sixteen columns per row: row 3, column 2 is picture 50. The index is kept in a byte, so rows
    // must stay below 16 for the comparison that follows to work.
    const int e = 16 * d + c;
    // The same row and column mean the same picture, so a world that moved only slightly keeps it
    // and no strip is cut again.
    if (e == pic->imageIndex)
        return;
    pic->imageIndex = uint8_t(e);
    // One more than the row, because DrawTexturedWorld reads its size list with this and entry 0
    // there is no size at all.
    w->sizeIndex = uint16_t(d + 1);
    Frame* strip = g_planetFrames ? GetFrameAt(g_planetFrames, uint16_t(e)) : nullptr;
    // A picture cut out for this world belongs to it and has to go before the pointer to it is
    // overwritten.
    FreeOwnWorldPicture(w);
    if (!g_dosPlanets) {
        pic->image = strip;
        return;
    }
    // The planet style's pictures hold the nine image columns side by side:
    // the world's column is cut out into a picture of its own.
    if (!strip)
        return;
    // A strip 90 wide has columns of 10, and column 4 starts at x 40. The hot spot's x is divided
    // by nine as well, so a strip centred on 45 gives a picture centred on 5. A strip narrower
    // than nine pixels gives no picture.
    const int width = strip->extent.width / 9, height = strip->extent.height;
    const Point hot = GetFrameHotSpot(strip);
    const Rect column{Point{int16_t(width * PlanetImageColumnOf(*type)), 0}, Extent{int16_t(width), int16_t(height)}};
    if (Drawable* own = width > 0 ? ExtractFrameRect(strip, &column) : nullptr) {
        pic->image = GetFirstFrame(own);
        pic->ownImage = true;
        SetFrameHotSpot(pic->image, Point{int16_t(hot.x / 9), hot.y});
    }
}

void PositionPlanets(void)
{
    SystemVisit* v = g_systemVisit;
    // The sun's moonCount is the number of planets; the second test keeps the walk inside the
    // array.
    for (int i = 0; i < v->sun.moonCount && i < MAX_PLANETS; ++i)
        PositionWorld(&v->planets[i]);
}

// Places the planet whose inner system is shown and its moons; without such a planet nothing is
// done.
void PositionMoons(void)
{
    SystemVisit* v = g_systemVisit;
    if (!v->nearWorld)
        return;
    PositionWorld(v->nearWorld);
    for (int i = 0; i < v->nearWorld->moonCount && i < MAX_MOONS; ++i)
        PositionWorld(&v->moons[i]);
}

// Sorts sun and planets by window y with an insertion sort and links them through drawNext, so
// worlds lower in the window are drawn later, over those above. The sun is -1 and the end of the
// list is -2. With the sun at y 100 and planets at 80, 100 and 120 the order is 0, 1, -1, 2. It
// reads display points, so it has to follow any change of them.
void SortDrawOrder(void)
{
    SystemVisit* v = g_systemVisit;
    const int n = v->sun.moonCount > MAX_PLANETS ? MAX_PLANETS : v->sun.moonCount;
    // One place more than the planets, for the sun.
    int order[MAX_PLANETS + 1];
    int count = 0;
    auto yOf = [v](int i) { return i < 0 ? v->sun.displayPoint.y : v->planets[i].displayPoint.y; };
    for (int i = -1; i < n; ++i) {
        int at = count;
        // Insert after every world drawn above; on equal y the sun goes last.
        while (at > 0 && (yOf(order[at - 1]) > yOf(i) || (yOf(order[at - 1]) == yOf(i) && order[at - 1] < 0)))
            --at;
        for (int k = count; k > at; --k)
            order[k] = order[k - 1];
        order[at] = i;
        ++count;
    }
    v->drawFirst = int16_t(order[0]);
    v->drawLast = int16_t(order[count - 1]);
    for (int k = 0; k < count; ++k) {
        WorldDesc& w = order[k] < 0 ? v->sun : v->planets[order[k]];
        w.drawNext = k + 1 < count ? int16_t(order[k + 1]) : int16_t(-2);
    }
}

namespace {

// Brightens one colour channel towards about twice its value, capped at 255, by a share that grows
// with the nebula volume. For x = 64 the goal b is 127; volume 50 gives it whole, while volume 20
// makes f 105 and the result 64 + (63 * 105 >> 8) = 89. Up to volume 50 the factor fits its byte.
uint8_t Brighten(uint8_t x)
{
    const int b = (255 * x) >> 7 > 255 ? 255 : (255 * x) >> 7;
    if (g_optNebulaeVolume == 50)
        return uint8_t(b);
    const int f = uint8_t(5 * (g_optNebulaeVolume + 1));
    return uint8_t(x + ((b - x) * f >> 8));
}

}  // namespace

// Call once for each system made: the orbit colours are brightened in place, and a second call
// would brighten them again. Both the visit and the current star must exist.
void PrepareSystemPictures(void)
{
    SystemVisit* v = g_systemVisit;
    // The worlds were made anew: every picture is chosen again.
    ResetWorldPictures();
    const uint8_t size = StarSizeOf(g_currentStar->type);
    if (g_sunFrames) {
        // The sun set: a picture per size, then per zoom step.
        Drawable* set = GetOwningDrawable(g_sunFrames);
        // g_sunFrames may still stand on the size of the star visited before, so the choice is
        // counted from the first frame of the set.
        Frame* first = GetFirstFrame(set);
        const int count = CountFrames(first);
        if (count >= 2 && count <= 9)
            g_sunFrames = GetFrameAt(first, size);
        else if (count > 5)
            g_sunFrames = GetFrameAt(first, uint16_t(size * ((count - 5) / 5)));
    }
    PictureOf(v, &v->sun)->image = g_sunFrames;
    // Over a nebula the orbit lines are drawn brighter.
    if (g_nebulaFrame) {
        for (int i = 0; i < v->sun.moonCount && i < MAX_PLANETS; ++i) {
            Color& c = v->planets[i].color;
            c.r = Brighten(c.r);
            c.g = Brighten(c.g);
            c.b = Brighten(c.b);
        }
        // The moons of an inner system entered at once take their planet's
        // colour.
        if (v->nearWorld && v->shownWorlds == v->moons)
            for (int i = 0; i < v->nearWorld->moonCount && i < MAX_MOONS; ++i)
                v->moons[i].color = v->nearWorld->color;
    }
    SortDrawOrder();
}

// Draws the sun and planets by following the links SortDrawOrder left, starting at drawFirst. With
// moving planets the order is made again first, since their window points change during the
// flight.
void DrawOuterWorlds(void)
{
    SystemVisit* v = g_systemVisit;
    if (g_optOrbitingPlanets)
        SortDrawOrder();
    const int16_t view = ViewRadius();
    // Picture step for the zoom: 0 at 8192, 1 at 4096, and 2 at both 2048 and 1024.
    const int sunFrame = view > 4096 ? 0 : view > 2048 ? 1 : 2;
    int16_t i = v->drawFirst;
    // The count ends the walk after the sun and MAX_PLANETS planets even if the links were to form
    // a ring.
    for (int guard = 0; guard <= MAX_PLANETS && i != -2; ++guard) {
        if (i < 0) {
            Frame* sun = g_sunFrames;
            if (sun && CountFrames(g_sunSet) > 10) {
                // The animated set has 32 frames for each zoom step, so step 5 at zoom step 1 is
                // frame 37.
                sun = GetFrameAt(g_sunSet, uint16_t(g_sunStep + 32 * sunFrame));
                g_sunStep = (g_sunStep + 1) % 32;
            } else if (sun) {
                sun = GetFrameAtOffset(sun, int16_t(sunFrame));
            }
            if (g_currentStar)
                ApplyColorTableEntry(g_sunColorTables, StarColorOf(g_currentStar->type));
            StampFrame(sun, SpaceWindowCentre());
            i = v->sun.drawNext;
            continue;
        }
        WorldDesc& w = v->planets[i];
        // Special objects and types outside the table have no surface to render and fall through
        // to the plain picture.
        if (g_optTexturedPlanets && !IsSpecialObject(w) && TypeOf(w)) {
            PrepareTexturedWorld(v, &w, false);
            RotateSmallWorld(&w);
            DrawTexturedWorld(&w);
            i = w.drawNext;
            continue;
        }
        // The picture index holds only size and light, so the world's own colours come from this
        // map and must be set before the stamp.
        if (const PlanetType* t = TypeOf(w))
            ApplyColorTableEntry(g_planetColorTables, PlanetImageColumnOf(*t));
        StampFrame(PictureOf(v, &w)->image, w.displayPoint);
        i = w.drawNext;
    }
}

// Draws the planet at the window's centre, then its moons over it in their array order. A textured
// planet takes its own path, where DrawTexturedWorld adds any shield; moons with bit 7 set are
// stamped from plain pictures there too.
void DrawInnerWorlds(void)
{
    SystemVisit* v = g_systemVisit;
    WorldDesc* p = v->nearWorld;
    if (!p)
        return;
    const bool shielded = (p->type & 0x80) && (p->type & 127) <= 58;
    if (g_optTexturedPlanets && !IsSpecialObject(*p) && TypeOf(*p)) {
        PrepareTexturedWorld(v, p, false);
        RotateSmallWorld(p);
        DrawTexturedWorld(p);
        for (int m = 0; m < p->moonCount && m < MAX_MOONS; ++m) {
            WorldDesc& w = v->moons[m];
            if (!(w.type & 0x80) && !IsSpecialObject(w) && TypeOf(w)) {
                PrepareTexturedWorld(v, &w, true);
                RotateSmallWorld(&w);
                DrawTexturedWorld(&w);
            } else {
                StampFrame(PictureOf(v, &w)->image, w.displayPoint);
            }
        }
        return;
    }
    if (shielded && g_shieldedPlanetFrames) {
        // Rounds the angle to one of 16 lighting columns as PositionWorld does, so the shielded
        // planet is lit from the same side as a plain one.
        StampFrame(GetFrameAt(g_shieldedPlanetFrames, uint16_t(((AngleFromDelta(p->x, p->y) + 2) >> 2) & 15)),
                   SpaceWindowCentre());
    } else {
        if (const PlanetType* t = TypeOf(*p))
            ApplyColorTableEntry(g_planetColorTables, PlanetImageColumnOf(*t));
        StampFrame(PictureOf(v, p)->image, SpaceWindowCentre());
    }
    for (int m = 0; m < p->moonCount && m < MAX_MOONS; ++m) {
        WorldDesc& w = v->moons[m];
        if (!(w.type & 0x80))
            if (const PlanetType* t = TypeOf(w))
                ApplyColorTableEntry(g_planetColorTables, PlanetImageColumnOf(*t));
        StampFrame(PictureOf(v, &w)->image, w.displayPoint);
    }
}

// Paints the backdrop and the orbits of the present view into g_orbitLayer, which is made on first
// use and then painted over. It has to run again when the view or zoom changes, as DrawIpFrame
// merely stamps the result.
void DrawOrbitLayer(void)
{
    SystemVisit* v = g_systemVisit;
    // The frame key knows the layer only by its address, which stays the same when its contents
    // change; without this the next unchanged-looking frame would be skipped and the old orbits
    // would remain.
    ForgetIpFrame();
    if (!g_orbitLayer)
        g_orbitLayer = SpaceWindowPicture();
    if (!g_orbitLayer)
        return;
    GraphicsContext* old = BeginPictureDrawing(g_orbitLayer);
    SetBackgroundColor(Color{0, 0, 0, 255});
    ClearDrawableArea();
    StampFrame(g_systemBackdrop, Point{0, 0});
    const int width = ResolutionFactor == 2 && !g_optUnscaledStarSystem ? 6 : 1;
    if (v->shownWorlds == v->planets) {
        for (int i = 0; i < v->sun.moonCount && i < MAX_PLANETS; ++i)
            DrawEllipse(PlanetOrbitRect(v->planets[i].orbitRadius, ViewRadius()), v->planets[i].color, width);
    } else if (v->nearWorld) {
        for (int i = 0; i < v->nearWorld->moonCount && i < MAX_MOONS; ++i)
            DrawEllipse(MoonOrbitRect(v->moons[i].orbitRadius), v->moons[i].color, width);
    }
    EndPictureDrawing(old);
}

namespace {

// What the last DrawIpFrame drew, as a key; valid while g_ipFrameKnown.
uint64_t g_ipFrameKey = 0;
bool g_ipFrameKnown = false;

// Mixes by exclusive-or and then a multiplication, so the order of the parts counts: two worlds
// that swap places give another key.
void MixKey(uint64_t* key, uint64_t part) { *key = (*key ^ part) * 0x100000001B3ull; }
// A picture counts by its address: exchanging it changes the key, painting into it does not.
uint64_t PointerBits(const void* p) { return uint64_t(reinterpret_cast<uintptr_t>(p)); }
// The casts to 16 bits keep a negative coordinate from spreading over the other: (1, -1) becomes
// 0x1FFFF.
uint64_t PointBits(Point p) { return uint64_t(uint16_t(p.x)) << 16 | uint16_t(p.y); }

// Everything DrawIpFrame's picture depends on.
uint64_t IpFrameKey(const SystemVisit* v)
{
    uint64_t key = 0xCBF29CE484222325ull;
    MixKey(&key, PointerBits(v));
    MixKey(&key, PointerBits(v->shownWorlds));
    MixKey(&key, PointerBits(v->nearWorld));
    MixKey(&key, uint64_t(uint16_t(ViewRadius())));
    MixKey(&key, PointerBits(g_orbitLayer));
    MixKey(&key, PointerBits(g_flagshipFrames));
    MixKey(&key, PointerBits(g_sunFrames));
    MixKey(&key, PointBits(FlagshipIpPoint()));
    MixKey(&key, uint64_t(g_ipShipFacing & 15));
    MixKey(&key, uint64_t(g_optOrbitingPlanets));
    // Just the worlds of the view shown are mixed in, so a change to the others causes no redraw.
    if (v->shownWorlds == v->planets) {
        MixKey(&key, uint64_t(uint16_t(v->drawFirst)));
        for (int i = 0; i < v->sun.moonCount && i < MAX_PLANETS; ++i) {
            const WorldDesc& w = v->planets[i];
            MixKey(&key, PointBits(w.displayPoint));
            MixKey(&key, PointerBits(PictureOf(v, &w)->image));
            // The type fills the low byte and the link the bits above it: the last world in the
            // list with type 5 gives 0xFFFE05.
            MixKey(&key, uint64_t(uint16_t(w.drawNext)) << 8 | w.type);
        }
    } else if (const WorldDesc* p = v->nearWorld) {
        MixKey(&key, uint64_t(p->type));
        MixKey(&key, PointerBits(PictureOf(v, p)->image));
        for (int m = 0; m < p->moonCount && m < MAX_MOONS; ++m) {
            MixKey(&key, PointBits(v->moons[m].displayPoint));
            MixKey(&key, PointerBits(PictureOf(v, &v->moons[m])->image));
        }
    }
    return IpGroupsDrawKey(key);
}

}  // namespace

void ForgetIpFrame(void) { g_ipFrameKnown = false; }

bool DrawIpFrameIfChanged(void)
{
    SystemVisit* v = g_systemVisit;
    // Turning worlds and the animated sun advance while being drawn, which the key cannot foresee,
    // so they rule out skipping.
    const bool animated = g_optTexturedPlanets || (g_sunSet && CountFrames(g_sunSet) > 10);
    if (v && SpaceContext && !animated && g_ipFrameKnown && IpFrameKey(v) == g_ipFrameKey)
        return false;
    DrawIpFrame();
    return true;
}

// Draws back to front into the space window. The orbit layer goes first and wipes out everything
// at its old place; the flagship goes last and lies over worlds and groups.
void DrawIpFrame(void)
{
    SystemVisit* v = g_systemVisit;
    // Cleared before the early return, so a call without a visit or context leaves no key that a
    // later frame could match.
    g_ipFrameKnown = false;
    if (!v || !SpaceContext)
        return;
    g_ipFrameKey = IpFrameKey(v);
    g_ipFrameKnown = true;
    GraphicsContext* old = SetGraphicsContext(SpaceContext);
    SetSpaceWindowContext();
    StampFrame(g_orbitLayer, Point{0, 0});
    if (v->shownWorlds == v->planets)
        DrawOuterWorlds();
    else
        DrawInnerWorlds();
    DrawIpGroups();
    if (g_flagshipFrames)
        StampFrame(GetFrameAt(g_flagshipFrames, uint16_t(g_ipShipFacing & 15)), FlagshipIpPoint());
    SetGraphicsContext(old);
}

// Full rebuild of the outer view. Sorting needs the new window points, and the frame needs both
// the order and a fresh orbit layer, so the steps cannot change places.
void DrawOuterSystem(void)
{
    PositionPlanets();
    SortDrawOrder();
    DrawOrbitLayer();
    DrawIpFrame();
    if (g_currentStar)
        DrawHyperspaceCoordinates(MakePoint(g_currentStar->x, g_currentStar->y));
}

// The inner counterpart of DrawOuterSystem; no sorting is needed because the moons are drawn in
// array order.
void DrawInnerSystem(void)
{
    PositionMoons();
    DrawOrbitLayer();
    DrawIpFrame();
    DrawSisMessage(GlobData.sis.planetName);
}

void DrawIpView(void)
{
    BeginDrawBatch();
    if (IsInnerSystem())
        DrawInnerSystem();
    else
        DrawOuterSystem();
    EndDrawBatch();
}

void RedrawIpView(void)
{
    // The old screen must be kept before anything is drawn, or the crossfade would have no earlier
    // picture to start from.
    CopyScreenToTransition();
    DrawIpView();
    const Rect window = SpaceWindowRect();
    CrossfadeScreen(g_optScrTransition, &window);
}
