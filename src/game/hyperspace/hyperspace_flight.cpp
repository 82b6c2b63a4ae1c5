/*
 * Builds the hyperspace view anew in each frame and ties the flagship's movement to it.
 * ProcessHyperspaceFrame starts a pending autopilot arrival, collects radar symbols, turns the
 * nearby stars into elements that live for one frame and redraws the radar when its picture
 * changed. ApplyHyperspaceMotion shifts the log position in GlobData.sis, from which the stars are
 * placed, and charges fuel for the distance. StarCollision and StarElementDeath maintain
 * g_currentStar, the star the flagship is on, so that a star once entered must be left before it
 * can be entered again.
 */
#include "game/hyperspace/hyperspace_flight.h"

#include <cstdlib>
#include <vector>

#include "core/options/option_globals.h"
#include "core/runtime/random.h"
#include "core/runtime/state_lines.h"
#include "core/runtime/utils.h"
#include "core/startup/startup_globals.h"
#include "game/battle/element.h"
#include "game/battle/starship.h"
#include "game/ui/bevel_box.h"
#include "game/ui/flagship_panel.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"
#include "game/ui/sis_title_box.h"
#include "game/world/hyperspace_coords.h"
#include "game/hyperspace/hyperspace_encounters.h"
#include "game/hyperspace/hyperspace_graphics.h"
#include "game/hyperspace/quasispace.h"
#include "game/hyperspace/hyperspace_transition.h"
#include "game/state/star_data.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/frames/color_map.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"

HyperspaceFlightState g_hyperspaceFlight{};

namespace {

// Brings a coordinate back into 0..span-1 with a single addition or subtraction, so the input must
// lie between -span and 2 * span - 1. With a span of 1000, -30 becomes 970 and 1030 becomes 30.
int32_t Wrap(int32_t v, int32_t span)
{
    if (v < 0)
        return v + span;
    if (v >= span)
        return v - span;
    return v;
}

bool InQuasispace(void) { return getGameState("QUENDEL_SPACE_SIDE") >= 2; }

// Only queues the symbol; DrawRadar stamps it at the end of the frame. Without beacon frames the
// symbol is dropped.
void StampRadar(uint16_t beacon, Point at)
{
    if (g_beaconFrames)
        AddRadarBlip(GetFrameAt(g_beaconFrames, beacon), at);
}

// The radar's picture: its grid (from the flagship's place and colour) and
// its symbols. A frame whose picture is the one drawn last leaves the radar
// as it is: with the flagship still, nothing on it changes for seconds.
struct RadarBlip {
    Frame* frame;
    Point at;
    bool operator==(const RadarBlip& o) const { return frame == o.frame && at.x == o.at.x && at.y == o.at.y; }
};
struct RadarPicture {
    // False forces the next DrawRadar to paint, whatever the other fields hold.
    bool shown = false;
    // Part of the comparison, so that a different radar context is painted even when the flagship
    // has not moved.
    GraphicsContext* context = nullptr;
    Point at{};
    Color grid{};
    std::vector<RadarBlip> blips;
};
RadarPicture g_shownRadar;
// The symbols of the frame being built, in stamping order. ProcessHyperspaceFrame empties the list
// at its start, so a symbol has to be added between that point and DrawRadar to be seen.
std::vector<RadarBlip> g_radarBlips;

bool SameColour(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// Draws lines at every 200 universe units within 378 units of the flagship across and 300 up and
// down, cut off at the edges of the universe and of the radar.
void DrawRadarGrid(Point f)
{
    const int32_t w = RadarWidth(), h = RadarHeight();
    const int32_t t = 1 << ResolutionFactor;
    // Universe y grows upwards and radar y downwards, so the largest y gives the top end of the
    // vertical lines.
    const Point top = RadarPosition(0, 9999, f), bottom = RadarPosition(10000, 0, f);
    const int32_t y0 = std::max<int32_t>(top.y, 0), y1 = std::min<int32_t>(bottom.y, h);
    const int32_t x0 = std::max<int32_t>(top.x, 0), x1 = std::min<int32_t>(bottom.x, w);
    int32_t first = (f.x - 378) / 200 * 200;
    // Near the left edge of the universe the division could give a line outside it: f.x = 100
    // gives -278 and so -200. The grid starts at 0 instead.
    if (f.x - 378 < 0)
        first = 0;
    for (int32_t x = first; x <= std::min<int32_t>(f.x + 378, 10000); x += 200) {
        const Point p = RadarPosition(x, 0, f);
        if (y1 > y0)
            DrawFilledRectXYWH(p.x, y0, t, y1 - y0);
    }
    first = (f.y - 300) / 200 * 200;
    if (f.y - 300 < 0)
        first = 0;
    for (int32_t y = first; y <= std::min<int32_t>(f.y + 300, 10000); y += 200) {
        const Point p = RadarPosition(0, y, f);
        if (x1 > x0)
            DrawFilledRectXYWH(x0, p.y, x1 - x0, t);
    }
}

// Draws the radar of this frame in the current context (the radar's), unless
// it shows this very picture already.
void DrawRadar(Point f)
{
    const Color grid = GetColorMapColor(53, 252);
    RadarPicture& shown = g_shownRadar;
    // The symbols are compared in order and by frame pointer, so the same symbols queued in
    // another order count as a new picture.
    if (shown.shown && shown.context == FlagshipStatusContext && shown.at.x == f.x && shown.at.y == f.y &&
        SameColour(shown.grid, grid) && shown.blips == g_radarBlips)
        return;
    ClearDrawableArea();
    SetForegroundColor(grid);
    DrawRadarGrid(f);
    for (const RadarBlip& b : g_radarBlips) {
        const Stamp s{b.at, b.frame};
        PutStamp(&s);
    }
    DrawRadarFrame();
    shown.shown = true;
    shown.context = FlagshipStatusContext;
    shown.at = f;
    shown.grid = grid;
    // Swapping keeps this frame's symbols for the next comparison without copying them. It leaves
    // the older list in g_radarBlips, which is harmless only because the next frame clears it
    // before collecting.
    shown.blips.swap(g_radarBlips);
}

// Whether a frame placed at a universe point misses the space window: the
// true offset from the view's centre is used, not the wrapped element
// position, so that a far star never shows through the arena's wrap.
bool OutsideWindow(Frame* frame, int32_t x, int32_t y)
{
    Rect b;
    // A frame without bounds counts as outside, so its star gets no element.
    if (!GetFrameBounds(frame, &b))
        return true;
    const ArenaSize a = GetArenaSize();
    // Four log units make one window pixel: a star 400 units right of the view's centre lies 100
    // pixels right of the window's middle.
    const int32_t px = a.windowWidth / 2 + (UniverseToLogX(x) - GlobData.sis.logX) / 4;
    const int32_t py = a.windowHeight / 2 + (UniverseToLogY(y) - GlobData.sis.logY) / 4;
    // The frame's corner offset is included, so a star whose centre is outside still counts as
    // visible while part of its picture reaches in.
    return px + b.corner.x + b.extent.width <= 0 || px + b.corner.x >= a.windowWidth ||
           py + b.corner.y + b.extent.height <= 0 || py + b.corner.y >= a.windowHeight;
}

// The star frame of a star: by colour and size, or with the animated stars
// the frame of the animation counter in the star's row.
uint16_t StarFrameIndex(const StarRecord* star, bool quasi)
{
    const uint16_t counter = g_hyperspaceFlight.starAnimCounter;
    // The still set has six colours for each size: colour 2 at size 1 is frame 8.
    if (!g_hyperStarsAnimated)
        return uint16_t(StarColorOf(star->type) + 6 * StarSizeOf(star->type));
    // The quasispace set is not arranged by size: yellow stars run through frames 40 to 71, the
    // others through 8 to 39.
    if (quasi)
        return uint16_t((StarColorOf(star->type) == YELLOW_BODY ? 40 : 8) + counter);
    // Each size has a row of 32 frames: size 1 at counter 5 is frame 37.
    return uint16_t(StarSizeOf(star->type) * 32 + counter);
}

// The glow under an animated star that is not white: the glow frame of its
// size filled with the star's colour.
void AddStarGlow(const StarRecord* star)
{
    static const Color kGlow[6] = {{0x48, 0x60, 0xF0, 0xFF}, {0x00, 0xC8, 0x00, 0xFF}, {0xFF, 0x8A, 0x00, 0xFF},
                                   {0xF8, 0x20, 0x20, 0xFF}, {0, 0, 0, 0xFF},          {0xDE, 0xC8, 0x10, 0xFF}};
    const uint8_t colour = StarColorOf(star->type);
    // The rows of sizes 0 to 2 fill frames 0 to 95, so the glow for size 1 is frame 97.
    Frame* glow = HyperStarFrame(uint16_t(96 + StarSizeOf(star->type)));
    // This test also keeps the colour within kGlow, which is indexed further down.
    if (colour == WHITE_BODY || colour > YELLOW_BODY || !glow)
        return;
    Element* g = AddHyperspaceElement(PackUniversePoint(star->x, star->y));
    if (!g)
        return;
    g->currentFrame = g->nextFrame = glow;
    BatchPrimitive& prim = DisplayPrimitives[g->primIndex];
    prim.kind = PRIM_STAMPFILL;
    prim.flags = PRIM_FLAG_OVERLAY;
    prim.colour = kGlow[colour];
    // Replaces the flags set by AddHyperspaceElement: the glow must take no part in collisions, or
    // the flagship would touch it instead of the star.
    g->stateFlags = EF_TIMED | EF_NO_COLLIDE | EF_NEW;
    InsertLink(&DisplayList, &g->link, DisplayList.head);
}

// Gives each star near the flagship that shows in the window an element for this frame. A star for
// which no element can be had is skipped and gets another chance in the next frame.
void AddStarElements(Point f)
{
    const int32_t ax = ElementAreaHalfWidth(), ay = ElementAreaHalfHeight();
    const uint32_t portalCounter = getGameState("PORTAL_COUNTER");
    const bool quasi = InQuasispace();
    for (StarRecord* star = FindNextStarInArea(nullptr, &f, int16_t(ax), int16_t(ay)); star;
         star = FindNextStarInArea(star, &f, int16_t(ax), int16_t(ay))) {
        Frame* frame = HyperStarFrame(StarFrameIndex(star, quasi));
        if (!frame || OutsideWindow(frame, star->x, star->y))
            continue;
        if (g_hyperStarsAnimated && !quasi)
            AddStarGlow(star);
        Element* e = AddHyperspaceElement(PackUniversePoint(star->x, star->y));
        if (!e)
            continue;
        e->currentFrame = frame;
        e->collision = StarCollision;
        ApplyElementNextState(e);
        // The current star keeps the collision shape of its whole picture, while other stars are
        // touched only at their centre. The flagship thus has to clear the whole star before
        // StarElementDeath forgets it, and does not flicker between on and off.
        if (star == g_currentStar && portalCounter == 0) {
            e->death = StarElementDeath;
        } else {
            // A far star collides only with its small centre. Without
            // EF_MOVED the pre-processing keeps this shape; the view places
            // every element in each hyperspace frame anyway.
            e->collisionControl.stamp.frame = LastAmbientFrame();
            e->stateFlags &= uint16_t(~EF_MOVED);
        }
        InsertLink(&DisplayList, &e->link, DisplayList.head);
    }
}

// Adds a short-lived background sprite at a random place, on average in one frame out of eight,
// and none while the ambient frames are not loaded.
void AddAmbientSprite(void)
{
    if ((GlobalRandom() & 7) != 0 || !g_ambientSlot[0])
        return;
    Element* e = AllocElement();
    if (!e)
        return;
    const ArenaSize a = GetArenaSize();
    const int32_t wp = a.windowWidth, hp = a.windowHeight;
    // One random number serves both the place and the choice of sprite, each taking its own bits
    // below the highest resolution.
    const uint32_t r = GlobalRandom();
    int32_t dx, dy;
    if (ResolutionFactor < 2) {
        dx = int32_t((r & 0xFF) % uint32_t(wp)) - wp / 2;
        dy = int32_t(((r >> 8) & 0xFF) % uint32_t(hp)) - hp / 2;
    } else {
        const int32_t b = WindowType == 1 ? 1 : 0;
        const int32_t sw = ScreenWidth - 256 - 128 * b, sh = ScreenHeight - 128 * b;
        dx = int32_t((r >> 16) % uint32_t(sw)) - sw / 2;
        dy = int32_t(int16_t(r & 0xFFFF)) % sh - sh / 2;
    }
    e->side = NEUTRAL_SIDE;
    e->stateFlags = EF_TIMED | EF_NO_COLLIDE | EF_NEW;
    BatchPrimitive& p = DisplayPrimitives[e->primIndex];
    p.kind = PRIM_STAMP;
    if (InQuasispace() && ResolutionFactor == 2)
        p.flags = PRIM_FLAG_GREEN_NEGATIVE;
    e->preprocess = StepElementAnimation;
    e->currentImages = g_ambientSlot;
    // The offsets are in pixels and the location in world units, four to a pixel, hence 4 * dx.
    e->currentLocation = Point{int16_t(wp * 16 + 4 * dx), int16_t(hp * 16 + 4 * dy)};
    // One sprite in eight is of the second kind, which lives two frames less than the first.
    if (((r >> 16) & 7) == 0) {
        e->lifeSpan = 12;
        e->currentFrame = GetFrameAt(g_ambientSlot[0], AMBIENT_SECOND_SPRITE);
    } else {
        e->lifeSpan = 14;
        e->currentFrame = GetFrameAt(g_ambientSlot[0], 0);
    }
    InsertLink(&DisplayList, &e->link, DisplayList.head);
}

}  // namespace

void AddRadarBlip(Frame* frame, Point at) { g_radarBlips.push_back(RadarBlip{frame, at}); }

void ForgetRadarPicture(void) { g_shownRadar.shown = false; }

void ResetHyperspaceFlightState(void)
{
    // The frames may have been loaded anew since the last flight, so the stored frame pointers are
    // no basis for skipping a draw.
    ForgetRadarPicture();
    // Starting at 1 makes the first universe unit of a flight free: a cost of 1 is not above it,
    // and a cost of 2 charges one unit.
    g_hyperspaceFlight.fuelCharged = 1;
    // A place outside the universe, so that the first frame is sure to draw the coordinates.
    g_hyperspaceFlight.lastShownX = g_hyperspaceFlight.lastShownY = -9999;
    g_hyperspaceFlight.fuelAccX = g_hyperspaceFlight.fuelAccY = 0;
    g_hyperspaceFlight.fuelRemainder = 0;
}

Element* FlagshipElement(void)
{
    QueueLink* l = g_sideShipQueues[0].head;
    return l ? StarShipOf(l)->element : nullptr;
}

void ElementLogPosition(const Element* e, int32_t* logX, int32_t* logY)
{
    // The middle of the arena stands for the log position in GlobData.sis; this undoes the placing
    // done in AddHyperspaceElement, apart from the wrap.
    const ArenaSize a = GetArenaSize();
    *logX = GlobData.sis.logX + (e->currentLocation.x - a.width / 2);
    *logY = GlobData.sis.logY + (e->currentLocation.y - a.height / 2);
}

namespace {

// The star the autopilot arrived at, entered in the next frame's own work:
// the flagship's pre-processing, which found the arrival, goes on to count
// down its turn counter, the byte that holds the transition's kind.
StarRecord* s_autopilotArrival = nullptr;

void StartAutopilotArrival(void)
{
    StarRecord* star = s_autopilotArrival;
    // Cleared before the checks, so a request that fails them is dropped and not tried again in a
    // later frame.
    s_autopilotArrival = nullptr;
    Element* ship = FlagshipElement();
    // The checks of EnterAutopilotStar are repeated because a touch may have made the star
    // current, or started a transition, since the request was noted.
    if (!star || !ship || star == g_currentStar || !ActivityFlagsSet(IN_BATTLE) ||
        (ship->stateFlags & EF_NO_COLLIDE) || getGameState("PORTAL_COUNTER") != 0)
        return;
    const ArenaSize a = GetArenaSize();
    // Set before the transition, as in StarCollision, so that touching the star meanwhile does not
    // count as a new arrival.
    g_currentStar = star;
    StartHyperspaceTransition(Wrap(a.width / 2 + UniverseToLogX(star->x) - GlobData.sis.logX, a.width),
                              Wrap(a.height / 2 + UniverseToLogY(star->y) - GlobData.sis.logY, a.height), ship,
                              TRANSITION_ARRIVAL);
}

}  // namespace

Element* AddHyperspaceElement(uint32_t point)
{
    Element* e = AllocElement();
    if (!e)
        return nullptr;
    const ArenaSize a = GetArenaSize();
    // The halves are read back as signed 16-bit values, so a point with a negative coordinate
    // survives the packing.
    const int32_t x = int16_t(point & 0xFFFF), y = int16_t(point >> 16);
    e->mass = 1;
    e->side = NEUTRAL_SIDE;
    e->stateFlags = EF_TIMED | EF_MOVED;
    // One frame of life: the next frame builds the view again from the new log position. The
    // caller sets the picture and inserts the element into DisplayList.
    e->lifeSpan = 1;
    e->currentLocation.x = int16_t(Wrap(a.width / 2 + UniverseToLogX(x) - GlobData.sis.logX, a.width));
    e->currentLocation.y = int16_t(Wrap(a.height / 2 + UniverseToLogY(y) - GlobData.sis.logY, a.height));
    e->currentImages = g_hyperStarSlot;
    DisplayPrimitives[e->primIndex].kind = PRIM_STAMP;
    return e;
}

void ProcessHyperspaceFrame(void)
{
    // Comes before the flagship's position is read and the stars are built, so that this frame
    // already treats the star as the current one.
    StartAutopilotArrival();
    const Point f = FlagshipUniversePosition();
    if (StateLinesOn()) {
        // The state line of the walks under X: the flagship's place in the
        // universe, its heading (-1 while it is not steered: arriving or
        // leaving) and the autopilot's target ("none" without one).
        static uint32_t frame = 0;
        const Element* ship = FlagshipElement();
        const int facing =
            ship && ship->owner && !(ship->stateFlags & EF_NO_COLLIDE) ? int(ship->owner->facing & 15) : -1;
        if (GlobData.autopilotTargetX != -1 && GlobData.autopilotTargetY != -1)
            LogStateLine(STATE_HYPER, ++frame, 8, "at=%d,%d facing=%d autopilot=%d,%d", f.x, f.y, facing,
                         int(GlobData.autopilotTargetX), int(GlobData.autopilotTargetY));
        else
            LogStateLine(STATE_HYPER, ++frame, 8, "at=%d,%d facing=%d autopilot=none", f.x, f.y, facing);
    }
    const int32_t ax = ElementAreaHalfWidth(), ay = ElementAreaHalfHeight();
    const bool quasi = InQuasispace();

    GraphicsContext* old = nullptr;
    if (FlagshipStatusContext)
        old = SetGraphicsContext(FlagshipStatusContext);
    BeginDrawBatch();
    // Has to precede everything that queues symbols: the star loop, the portals and the
    // encounters.
    g_radarBlips.clear();
    if (FlagshipStatusContext) {
        // Searches the same area as AddStarElements but without its window test, so the radar also
        // shows stars that lie outside the window.
        for (StarRecord* s = FindNextStarInArea(nullptr, &f, int16_t(ax), int16_t(ay)); s;
             s = FindNextStarInArea(s, &f, int16_t(ax), int16_t(ay))) {
            uint16_t beacon = uint16_t(BEACON_STAR + StarSizeOf(s->type));
            // The home point of quasispace always gets the symbol of a size 2 star, whatever its
            // own size.
            if (quasi && s->x == QUASI_HOME_X && s->y == QUASI_HOME_Y)
                beacon = BEACON_STAR + 2;
            StampRadar(beacon, RadarPosition(s->x, s->y, f));
        }
    }
    if (getGameState("PORTAL_COUNTER") || getGameState("QUENDEL_SPACE_COUNTER"))
        PlacePortalElements();
    AddStarElements(f);
    UpdateHyperspaceEncounters();
    if (FlagshipStatusContext) {
        // Queued last, so the flagship's symbol lies on top of the others in the middle of the
        // radar.
        StampRadar(BEACON_FLAGSHIP, Point{int16_t(RadarWidth() / 2), int16_t(RadarHeight() / 2)});
        DrawRadar(f);
    }
    EndDrawBatch();
    if (FlagshipStatusContext)
        SetGraphicsContext(StatusContext ? StatusContext : old);

    AddAmbientSprite();

    if (f.x != g_hyperspaceFlight.lastShownX || f.y != g_hyperspaceFlight.lastShownY) {
        g_hyperspaceFlight.lastShownX = f.x;
        g_hyperspaceFlight.lastShownY = f.y;
        DrawHyperspaceCoordinates(PackUniversePoint(f.x, f.y));
    }
    // Runs from 0 to 31 and back to 0, matching the 32 frames of an animated row; a larger value
    // would run into the next row.
    g_hyperspaceFlight.starAnimCounter = uint16_t((g_hyperspaceFlight.starAnimCounter + 1) & 31);
}

void RunHyperspaceFrame(void)
{
    // Must come before ProcessHyperspaceFrame, whose DrawRadar would otherwise leave an unchanged
    // radar unpainted.
    ForgetRadarPicture();
    BeginDrawBatch();
    RefreshSisDisplay(4);
    ProcessHyperspaceFrame();
    EndDrawBatch();
}

// Moves the log position against the given movement and writes back the part really made. Returns
// true when an edge cut either axis short.
bool ApplyHyperspaceMotion(int32_t* dx, int32_t* dy)
{
    const int32_t u = HyperspaceUnit();
    // Stops half a unit short of 10000, so that the position rounded to the nearest universe unit
    // is at most 9999.
    const int32_t limit = u * 10000 - u / 2;
    DurUruru& sis = GlobData.sis;
    // Returns the movement that fits: with *log = 10 and d = 30 the position would be -20, so it
    // stops at 0 and 10 is returned.
    auto apply = [limit](int32_t* log, int32_t d) {
        const int32_t moved = *log - d;
        if (moved < 0) {
            *log = 0;
            return d + moved;
        }
        if (moved >= limit) {
            *log = limit - 1;
            return d + (moved - (limit - 1));
        }
        *log = moved;
        return d;
    };
    const int32_t ax = apply(&sis.logX, *dx);
    const int32_t ay = apply(&sis.logY, *dy);
    // At the edge of the universe the view stops: the flagship keeps its
    // own movement and so leaves the window's centre by the part the view
    // did not make.
    const bool clipped = ax != *dx || ay != *dy;
    *dx = ax;
    *dy = ay;

    // An empty tank and quasispace skip the accounting entirely, so the sums stand still too.
    if (sis.fuel != 0 && !InQuasispace()) {
        HyperspaceFlightState& h = g_hyperspaceFlight;
        // The absolute movement is summed for each axis, so flying back and forth costs as much as
        // flying on.
        h.fuelAccX = uint16_t(h.fuelAccX + std::abs(ax));
        h.fuelAccY = uint16_t(h.fuelAccY + std::abs(ay));
        // Turns log units into sixteenths of a universe unit with rounding, since 10000 / 625 is
        // 16. A movement of 5 * u along x alone gives sx = 80.
        const uint32_t d625 = uint32_t(u) * 625;
        const uint32_t sx = (uint32_t(h.fuelAccX) * 10000 + d625 / 2) / d625;
        const uint32_t sy = (uint32_t(h.fuelAccY) * 10000 + d625 / 2) / d625;
        // The distance is taken from the whole sums and not frame by frame, so small movements are
        // not lost to rounding. With sx = 80, sy = 0 and no remainder, the cost is 80 >> 4 = 5.
        const uint32_t d = IntSqrt(sx * sx + sy * sy) + h.fuelRemainder;
        const uint32_t cost = d >> 4;
        if (cost > h.fuelCharged) {
            // Only the difference to what was already paid is charged: with a cost of 5 and 3
            // paid, the gauge changes by -2. With infinite fuel the bookkeeping still goes on.
            if (!g_optInfiniteFuel)
                UpdateSisGauges(0, int32_t(h.fuelCharged) - int32_t(cost), 0);
            // fuelCharged is a single byte, so the sums start afresh here. The odd sixteenths
            // carry over: d = 4100 is a cost of 256 with a remainder of 4.
            if (cost > 255) {
                h.fuelRemainder = uint16_t(d & 15);
                h.fuelAccX = h.fuelAccY = 0;
                h.fuelCharged = 0;
            } else {
                h.fuelCharged = uint8_t(cost);
            }
        }
    }
    return clipped;
}

// Starts an arrival when a moving flagship reaches a star other than the current one; otherwise it
// marks the star as still touched.
void StarCollision(Element* self, Point*, Element* other, Point*)
{
    if (!(other->stateFlags & EF_SHIP))
        return;
    if (getGameState("PORTAL_COUNTER") != 0)
        return;
    int32_t lx, ly;
    ElementLogPosition(self, &lx, &ly);
    const Point at = ToStarMapPosition(lx, ly);
    // The element does not record its star, so the star is looked up again within 5 universe units
    // of the element's place.
    StarRecord* star = FindNextStarInArea(nullptr, &at, 5, 5);
    StarShip* ship = other->owner;
    // Held controls count as movement even at zero velocity, so a flagship just setting off can
    // still enter.
    const bool moving = !Velocity_isZero(&other->velocity) || (ship && (ship->statusFlags & SHIP_INPUT_MASK));
    if (star != g_currentStar && !(other->stateFlags & EF_NEW) && moving) {
        if (!ActivityFlagsSet(IN_BATTLE))
            return;
        const int16_t tx = GlobData.autopilotTargetX, ty = GlobData.autopilotTargetY;
        // With an autopilot target set, stars on the way are flown over; only the star exactly at
        // the target starts an arrival.
        if (tx != -1 && ty != -1 && (!star || star->x != tx || star->y != ty))
            return;
        if (!star)
            return;
        g_currentStar = star;
        self->stateFlags |= EF_HIT;
        StartHyperspaceTransition(self->currentLocation.x, self->currentLocation.y, other, TRANSITION_ARRIVAL);
    } else {
        // A flagship that appears on a star or rests there takes it as the current one without
        // entering it. EF_STUCK tells StarElementDeath that the star was touched in this frame.
        g_currentStar = star;
        self->stateFlags |= EF_HIT | EF_STUCK;
    }
}

void EnterAutopilotStar(Element* ship, int16_t x, int16_t y)
{
    // Each call drops an earlier request, even when the checks below then fail.
    s_autopilotArrival = nullptr;
    if (!ship || !ActivityFlagsSet(IN_BATTLE) || getGameState("PORTAL_COUNTER") != 0)
        return;
    const Point at{x, y};
    StarRecord* star = FindNextStarInArea(nullptr, &at, 5, 5);
    // The search returns stars within 5 units, so a close neighbour may come first; the loop goes
    // on until both coordinates match.
    while (star && (star->x != x || star->y != y))
        star = FindNextStarInArea(star, &at, 5, 5);
    if (star && star != g_currentStar)
        s_autopilotArrival = star;
}

void StarElementDeath(Element* e)
{
    // While the flagship glides onto the star it is arriving at, it touches
    // nothing; it has not left the star.
    const Element* ship = FlagshipElement();
    if (ship && ship->preprocess == HyperspaceTransitionStep)
        return;
    // Only the current star's element has this handler. If it ends its one frame without EF_STUCK,
    // the flagship has left the star, and touching it again can start an arrival.
    if (!(e->stateFlags & EF_STUCK) && ActivityFlagsSet(IN_BATTLE))
        g_currentStar = nullptr;
}
