/*
 * Runs one visit to a star system, from the flagship's arrival to its departure for hyperspace, an
 * encounter, a load or an abort. ExploreSolarSys keeps the visit on its stack, publishes it in
 * g_systemVisit and loops on DoIpFlight, which in one pass runs an orbit, opens the menu or flies
 * by the timers. Outer and inner systems share the flight code and differ in the array that
 * shownWorlds points at. The ship's place is held twice, as a location in the system and as a
 * window point, so a change of view must bring the two back into step.
 */
#include "game/solarsys/ip_flight.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/options/option_globals.h"
#include "core/runtime/log.h"
#include "core/runtime/random.h"
#include "core/runtime/state_lines.h"
#include "core/startup/startup_globals.h"
#include "game/state/velocity.h"
#include "game/world/ip_geometry.h"
#include "game/solarsys/ip_group_flight.h"
#include "game/world/ip_groups.h"
#include "game/world/battle_groups.h"
#include "game/ui/worlds/orbit_drawing.h"
#include "game/world/special_systems.h"
#include "game/solarsys/textured_worlds.h"
#include "game/solarsys/system_view.h"
#include "game/solarsys/world_picture.h"
#include "game/world/system_visit.h"
#include "game/world/system_generation.h"
#include "game/world/world_names.h"
#include "game/state/game_activity.h"
#include "game/state/game_clock.h"
#include "game/state/game_globals.h"
#include "game/state/game_hooks.h"
#include "game/state/game_sound.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"
#include "game/state/star_data.h"
#include "game/state/state_files.h"
#include "game/ui/input_loop.h"
#include "game/ui/panel_menus.h"
#include "game/ui/screen_frame.h"
#include "game/ui/sis_flashes.h"
#include "game/ui/sis_status_text.h"
#include "game/ui/sis_title_box.h"
#include "game/ui/space_backdrop.h"
#include "graphics/drawing/crossfade.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/drawing/frame_contact.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/frames/screen_fade.h"
#include "media/sound/music_resume.h"
#include "media/sound/sound_resources.h"

// Both deadlines are zeroed on entering a system, so the first pass of the flight finds a frame
// and a clock tick due at once.
TimeCount g_nextIpFrame = 0;
TimeCount g_nextClockTick = 0;

namespace {

// A deadline is set from the time the work ran, not from the old deadline, so lateness is not made
// up: a frame due at 1028 but run at 1050 puts the next at 1078, not 1056.
constexpr TimeCount kFrameTicks = 28;
constexpr TimeCount kClockTicks = 35;

// These flags end the flight loop: DoIpFlight returns 0 once one of them is set.
bool LeavingFlags(void) { return ActivityFlagsSet(START_ENCOUNTER | START_INTERPLANETARY | CHECK_LOAD | CHECK_ABORT); }
bool GameOver(void) { return GlobData.sis.crewEnlisted == CREW_GAME_LOST; }
// The view's radius is stored in the sun's orbitRadius, so writing that field changes the scale
// used for the outer system.
int16_t View(const SystemVisit* v) { return v->sun.orbitRadius; }
// There is no separate flag for the inner system: shownWorlds points at planets in the outer one
// and at moons in the inner one.
bool Inner(const SystemVisit* v) { return v->shownWorlds != v->planets; }

// -1 in either coordinate means no target. The saved pairs are read through int32_t so that a
// stored -1 compares equal, and the four keys are written only when one of the pairs is complete.
void ClearAutopilot(void)
{
    GlobData.autopilotTargetX = GlobData.autopilotTargetY = -1;
    const bool saved = int32_t(getGameState("ADV_AUTOPILOT_SAVE_X")) != -1 && int32_t(getGameState("ADV_AUTOPILOT_SAVE_Y")) != -1;
    const bool quasi = int32_t(getGameState("ADV_AUTOPILOT_QUASI_X")) != -1 && int32_t(getGameState("ADV_AUTOPILOT_QUASI_Y")) != -1;
    if (saved || quasi) {
        for (const char* key : {"ADV_AUTOPILOT_SAVE_X", "ADV_AUTOPILOT_SAVE_Y", "ADV_AUTOPILOT_QUASI_X", "ADV_AUTOPILOT_QUASI_Y"})
            setGameState(key, -1);
    }
}

bool AutopilotSet(void) { return GlobData.autopilotTargetX != -1 && GlobData.autopilotTargetY != -1; }

// The frame a world is tested with: its own picture while it is the world
// touched, else a single point at its centre.
Frame* g_pointFrame = nullptr;

// Made on first use and then kept. If the drawable can't be made the result is null, which Touches
// takes as no contact, and the next call tries again.
Frame* PointFrame(void)
{
    if (!g_pointFrame) {
        if (Drawable* d = NewDrawable(DRAWABLE_ALPHA, 1, 1, 1)) {
            g_pointFrame = GetFirstFrame(d);
            const uint8_t white[4] = {255, 255, 255, 255};
            PutFrameColorBlock(g_pointFrame, white, 1, 1);
        }
    }
    return g_pointFrame;
}

// Sweeps the ship from one point to the other against a world that stands still, so a fast ship
// can't jump over a small target between two frames.
bool Touches(Frame* ship, Point from, Point to, Frame* world, Point at)
{
    if (!ship || !world)
        return false;
    CollisionControl a{0, to, Stamp{from, ship}};
    CollisionControl b{0, at, Stamp{at, world}};
    return FindFrameContact(&a, &b, 257) != 0;
}

// Where the ship will be at the end of the frame being flown. RunIpFlightFrame sets it before the
// contact test, because CheckWorldContact takes no arguments and reads the end of the sweep here.
Point g_nextShipPoint{};

void Redraw(SystemVisit* v)
{
    (void)v;
    RedrawIpView();
}

// w must point into v->planets, since its index there gives the planet's number and location. The
// ship's own location is replaced by one near the window's edge, measured at the widest view,
// which the inner system uses throughout.
void EnterInnerSystem(SystemVisit* v, WorldDesc* w)
{
    SetFlagshipIpPoint(InnerSystemEntryPoint(g_ipShipFacing));
    SetFlagshipIpLocation(ScreenToIp(FlagshipIpPoint(), WIDEST_VIEW));
    const uint32_t outer = PlanetIpLocation(unsigned(w - v->planets));
    // While the inner system is shown, the sun's x and y keep the planet's outer location, x in
    // the low 16 bits and y in the high; ChooseView packs them again to work out the outer view.
    v->sun.x = int16_t(outer & 0xFFFF);
    v->sun.y = int16_t(outer >> 16);
    Velocity_clear(&GlobData.ipVelocity);
    GenerateMoons(v, w);
    MarkMoonPicturesStale();
    v->nearWorld = w;
    v->shownWorlds = v->moons;
    ForgetPeacefulPartings();  // the view where they parted is left
    LogMessage(log_Info, "Entering the inner system of planet %d.", int(w - v->planets) + 1);
    Redraw(v);
}

// Puts the ship on the planet it has just left and then picks the view radius that suits that
// spot. The planet is read from nearWorld first, as that field is cleared here.
void ReturnToOuterSystem(SystemVisit* v)
{
    WorldDesc* p = v->nearWorld;
    v->shownWorlds = v->planets;
    v->nearWorld = nullptr;
    ForgetPeacefulPartings();  // the view where they parted is left
    PositionWorld(p);
    const uint32_t loc = PlanetIpLocation(unsigned(p - v->planets));
    SetFlagshipIpLocation(loc);
    v->sun.x = int16_t(loc & 0xFFFF);
    v->sun.y = int16_t(loc >> 16);
    SetFlagshipIpPoint(IpToScreen(loc, View(v)));
    Velocity_clear(&GlobData.ipVelocity);
    // The moons belong to this planet: the next inner system makes its own.
    FreeTexturedMoons(v);
    for (WorldDesc& m : v->moons)
        FreeOwnWorldPicture(&m);
    MarkMoonPicturesStale();
    const int16_t code = int16_t((p - v->planets) + 1);
    // Setting the planet's code before the test makes CheckWorldContact use its full picture and
    // not report it as new, so the ship starting on top of the planet doesn't fall straight back
    // into its inner system.
    v->contactCode = code;
    CheckWorldContact();
    // With -1, worlds are tested by their full pictures but none is reported, until a test finds
    // the ship clear of them all and sets the code to 0.
    if (v->contactCode != code)
        v->contactCode = -1;
    // A point inside the zoom box continues from the present radius; anywhere else the search
    // starts over from ZOOM_START.
    v->sun.orbitRadius = ComputeViewRadius(FlagshipIpLocation(),
                                           PointInRect(FlagshipIpPoint(), g_zoomBox) ? View(v) : ZOOM_START);
    SetFlagshipIpPoint(IpToScreen(FlagshipIpLocation(), View(v)));
    LogMessage(log_Info, "Leaving the inner system of planet %d.", int(code));
    Redraw(v);
}

void Zoom(SystemVisit* v, int32_t start)
{
    const int16_t next = ComputeViewRadius(FlagshipIpLocation(), start);
    // The callers have already set the ship's point at the present radius, so with no change of
    // radius there is nothing to convert or redraw.
    if (next == View(v))
        return;
    v->sun.orbitRadius = next;
    LogMessage(log_Info, "Viewing the system at radius %d.", int(next));
    SetFlagshipIpPoint(IpToScreen(FlagshipIpLocation(), next));
    Redraw(v);
}

// Merges keys and stick into one set of controls. The stick's bits are 1 for left, 2 for right and
// 4 for thrust.
void ReadControls(IpControls* c)
{
    const uint32_t t = PlayerKeyTemplate[0];
    const auto held = [t](int key) { return CurrentInputState.cells[FlightCell(int(t), key)] != 0; };
    const uint8_t stick = StickToTurnThrust(g_ipShipFacing, 0);
    const bool left = held(KEY_LEFT) || (stick & 1);
    const bool right = held(KEY_RIGHT) || (stick & 2);
    c->thrust = held(KEY_UP) || held(KEY_THRUST) || (stick & 4);
    c->turn = left && right ? 0 : left && !(stick & 2) ? -1 : right ? 1 : 0;
    // Left and right held together cancel to a turn of 0, so without thrust they don't count as
    // manual flight and leave the autopilot running.
    c->manual = c->turn != 0 || c->thrust;
}

}  // namespace

const char* SystemMusicKey(uint32_t species)
{
    static const char* const kKeys[28] = {
        "music.space",          "space.quendel.music", "space.vyllix.music",   "music.space",
        "space.plim.music",     "space.dravvi.music",  "music.space",          "space.kessik.music",
        "space.nuvari.music",   "space.brogmash.music", "space.hollek.music",  "space.ganz.music",
        "space.corvath.music",  "music.space",         "space.harnask.music",  "space.gostrane.music",
        "space.wezzet.music",   "music.space",         "space.zibbit.music",   "space.xandrel.music",
        "space.fenlimbop.music", "space.lyssane.music", "space.xandrel.music", "music.space",
        "music.space",          "music.space",         "music.space",          "space.temurak.music",
    };
    // Species 28 and above fall back to the common piece, the same one that entry 0 names;
    // StartIpView passes 0 when species music is off.
    return species < 28 ? kKeys[species] : "music.space";
}

// Places the ship on a circle around the window's centre, on the side opposite its heading, so
// that it flies inward across the inner system.
Point InnerSystemEntryPoint(int facing)
{
    const int s = 1 << ResolutionFactor;
    const int m = WindowType == 1 ? 16 * s : 0;
    // The sine table has 64 steps to a turn and the ship 16 facings, hence the 4; adding 32 turns
    // by half a circle. Facing 0 (up) gives 32, so the ship comes in from below.
    const int a = 4 * facing + 32;
    // In units of the resolution scale the radius is 100 for window type 1 and 105 otherwise.
    const int r = (35 + 3 * 20 + 5 + (WindowType == 1 ? 0 : 5)) * s;
    const Point c = SpaceWindowCentre();
    Point p{int16_t(c.x + (r * SineTable[(a + 16) & 60] >> 14)), int16_t(c.y + (r * SineTable[a & 60] >> 14))};
    // Only y is brought back inside: a ship left above or below the window could be taken by the
    // next flight frame as leaving the inner system.
    if (p.y < 0)
        p.y = int16_t(s);
    else if (p.y >= SpaceWindowHeight())
        p.y = int16_t(ScreenHeight - 13 * s - 2 * s - 2 * m);
    return p;
}

// Without the smart option the ship just thrusts along its present facing. With it, the nearest
// window edge gives the goal (0 up, 4 right, 8 down, 12 left), and the ship turns without thrust
// until it faces that way. In a 200 by 200 window a ship at 30,80 is nearer the left edge than the
// top, so its goal is 12.
IpControls AutopilotControls(Point ip, int facing, int w, int h, bool smart)
{
    if (!smart)
        return IpControls{0, true, false};
    const int x = ip.x, y = ip.y;
    int goal;
    // The centre itself counts as upper left (and heads up).
    if (y <= h / 2)
        goal = x <= w / 2 ? (x < y ? 12 : 0) : (w - x < y ? 4 : 0);
    else
        goal = x <= w / 2 ? (x < h - y ? 12 : 8) : (w - x < h - y ? 4 : 8);
    if (facing == goal)
        return IpControls{0, true, false};
    // Bit 3 of the difference picks the shorter way round the 16 facings. Facing 2 with goal 12
    // gives -10, bit clear, so it turns by -1 for 6 steps instead of 10; facing 10 gives -2, bit
    // set, so it turns by +1. An exact half turn goes by +1.
    return IpControls{((facing - goal) & 8) ? 1 : -1, false, false};
}

// Adds one push along the facing and holds the speed to twice maxSpeed. Sine values are scaled by
// 2^14, which the shifts take out again, so a full push is 16 velocity units.
void ApplyIpThrust(Velocity* vel, int facing, int maxSpeed)
{
    const int a = 4 * (facing & 15);
    const int32_t s = 2 * maxSpeed;
    const int32_t dx = SineTable[(a + 16) & 63], dy = SineTable[a & 63];
    int16_t vx, vy;
    Velocity_getComponents(vel, &vx, &vy);
    const int32_t topX = s * dx >> 14, topY = s * dy >> 14;
    // Already at top speed along this facing, so another push would change nothing.
    if (vel->travelAngle == a && vx == topX && vy == topY)
        return;
    const int32_t nx = vx + (16 * dx >> 14), ny = vy + (16 * dy >> 14);
    // Compared as squares to avoid a root. With maxSpeed 40 the limit is 80, or 6400 squared: a
    // ship going right at 70 and pushed right would reach 86 (7396), so it is set to exactly 80
    // instead.
    if (s * s >= nx * nx + ny * ny) {
        Velocity_setComponents(vel, nx, ny);
    } else if (vel->travelAngle == a) {
        Velocity_setComponents(vel, topX, topY);
    } else {
        // At the limit but travelling another way, the ship gets half a push along its facing and
        // loses a full push along its course, which bends the path without raising the speed.
        // Going right at 80 and facing up, it becomes 64 right and 8 up, 4160 squared and under
        // the 6400 limit. If the result were still too fast, the ship would take top speed along
        // its facing.
        const int b = vel->travelAngle & 63;
        const int32_t tx = vx + (8 * dx >> 14) - (16 * SineTable[(b + 16) & 63] >> 14);
        const int32_t ty = vy + (8 * dy >> 14) - (16 * SineTable[b & 63] >> 14);
        if (s * s < tx * tx + ty * ty)
            Velocity_setComponents(vel, topX, topY);
        else
            Velocity_setComponents(vel, tx, ty);
    }
}

// Returns a world only when the ship newly touches it, else null, and keeps the world touched in
// contactCode. A new world must be hit at its centre point, but the current one is held by its
// whole picture, so contact does not flicker at the rim. Code 0 means nothing is touched and -1
// that contacts are held back until the ship is clear.
WorldDesc* CheckWorldContact(void)
{
    SystemVisit* v = g_systemVisit;
    Frame* ship = g_flagshipFrames ? GetFrameAt(g_flagshipFrames, uint16_t(g_ipShipFacing & 15)) : nullptr;
    // A next point of 0,0 counts as not set, and the test is then made with the ship standing
    // where it is.
    const Point from = FlagshipIpPoint(), to = g_nextShipPoint.x || g_nextShipPoint.y ? g_nextShipPoint : from;
    auto test = [&](WorldDesc* w, int16_t code) -> bool {
        Frame* picture = (code == v->contactCode || v->contactCode == -1) ? PictureOf(v, w)->image : PointFrame();
        return Touches(ship, from, to, picture, w->displayPoint);
    };
    struct Candidate {
        WorldDesc* w;
        int16_t code;
    };
    Candidate list[MAX_MOONS + 1];
    int n = 0;
    if (Inner(v) && v->nearWorld) {
        const int16_t planet = int16_t((v->nearWorld - v->planets) + 1);
        // Inner codes carry the planet's number in the low byte and the body in the high one: 1
        // for the planet itself, m + 2 for moon m. The second moon of planet 3 is 0x303. Outer
        // codes are the bare planet number, so the two kinds never match.
        list[n++] = {v->nearWorld, int16_t(planet | 0x100)};
        for (int m = 0; m < v->nearWorld->moonCount && m < MAX_MOONS; ++m)
            list[n++] = {&v->moons[m], int16_t(planet | ((m + 2) << 8))};
    }
    bool touched = false;
    if (!Inner(v)) {
        for (int k = 0; k < v->sun.moonCount && k < MAX_PLANETS; ++k) {
            if (!test(&v->planets[k], int16_t(k + 1)))
                continue;
            touched = true;
            // Touching the current world, or any world while the code is -1, is noted but not
            // reported, and the search goes on in case another world is hit.
            if (v->contactCode != -1 && v->contactCode != k + 1) {
                v->contactCode = int16_t(k + 1);
                return &v->planets[k];
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        if (!test(list[i].w, list[i].code))
            continue;
        touched = true;
        if (v->contactCode != -1 && v->contactCode != list[i].code) {
            v->contactCode = list[i].code;
            return list[i].w;
        }
    }
    // Only a pass that touches nothing resets the code, which also ends a hold-back of -1.
    if (!touched)
        v->contactCode = 0;
    return nullptr;
}

namespace {

// The state lines of the walks under X: the flagship (heading 0..15, 0 up
// and clockwise; its point in the space window; the view's radius; the
// planet whose inner system it is in, or 0) and the worlds shown (outer
// system: each planet by number; inner system: "p" the planet, "m<n>" its
// moons), each at its point in the space window; the groups flying (see
// FormatIpGroupsState).
void LogIpState(const SystemVisit* v)
{
    static uint32_t frame = 0;
    ++frame;
    const Point at = FlagshipIpPoint();
    const int planet = Inner(v) && v->nearWorld ? int(v->nearWorld - v->planets) + 1 : 0;
    LogStateLine(STATE_IP, frame, 8, "facing=%d ship=%d,%d view=%d planet=%d", g_ipShipFacing & 15, at.x, at.y,
                 int(View(v)), planet);
    char worlds[400] = "";
    size_t used = 0;
    auto add = [&](const char* name, int n, const WorldDesc& w) {
        // An entry is added only while more than 40 bytes remain, so snprintf is not cut short and
        // used stays inside the buffer; worlds beyond that are left off the line.
        if (used + 40 < sizeof worlds)
            used += size_t(std::snprintf(worlds + used, sizeof worlds - used, "%s%s%d:%d,%d", used ? " " : "", name,
                                         n, w.displayPoint.x, w.displayPoint.y));
    };
    if (planet) {
        add("p", planet, *v->nearWorld);
        for (int m = 0; m < v->nearWorld->moonCount && m < MAX_MOONS; ++m)
            add("m", m + 1, v->moons[m]);
    } else {
        for (int k = 0; k < v->sun.moonCount && k < MAX_PLANETS; ++k)
            add("", k + 1, v->planets[k]);
    }
    LogStateLine(STATE_WORLDS, frame, 0, "%s", worlds);
    char groups[256];
    FormatIpGroupsState(groups, sizeof groups);
    LogStateLine(STATE_GROUPS, frame, 8, "%s", groups);
}

}  // namespace

// Flies one frame: controls, turn, thrust, then the move and what it leads to. The window's edge
// is checked first, then the zoom box, then contact with a world. A frame that ends in one of
// these returns early, without running the groups or the usual drawing.
void RunIpFlightFrame(SystemVisit* v, IpControls c)
{
    if (StateLinesOn())
        LogIpState(v);
    // Manual input drops the target before anything reads it, so the player takes over within this
    // same frame, world contact included.
    if (c.manual) {
        ClearAutopilot();
    } else if (AutopilotSet()) {
        c = AutopilotControls(FlagshipIpPoint(), g_ipShipFacing, SpaceWindowWidth(), SpaceWindowHeight(),
                              g_optSmartAutoPilot != 0);
    }
    // The countdown runs down whether or not a turn is held. With a turnWait of 2 the ship turns
    // on one frame, ignores the next two and can turn again on the fourth.
    if (v->turnCountdown) {
        --v->turnCountdown;
    } else if (c.turn) {
        g_ipShipFacing = (g_ipShipFacing + c.turn) & 15;
        v->turnCountdown = v->turnWait;
    }
    if (v->thrustCountdown) {
        --v->thrustCountdown;
    } else if (c.thrust) {
        ApplyIpThrust(&GlobData.ipVelocity, g_ipShipFacing, v->maxSpeed);
        // A countdown of 1 lets a held thrust act on every second frame.
        v->thrustCountdown = 1;
        g_ipFullSpeed = false;
    }

    int16_t dx, dy;
    Velocity_getComponents(&GlobData.ipVelocity, &dx, &dy);
    int32_t mx = dx, my = dy;
    // The stored velocity is untouched; only this frame's step is halved, unless the full-speed
    // flag is set. Any thrust clears that flag.
    if (!g_ipFullSpeed) {
        mx /= 2;
        my /= 2;
    }
    // Closer outer views slow the ship so that it doesn't race over the enlarged picture. A
    // component of 80 is halved to 40, then becomes 10 at radius 1024 or 20 at another radius up
    // to 8191. Division drops the fraction towards zero: a 7 becomes 3 and then 0 at 1024, and the
    // ship doesn't move on that axis.
    if (!Inner(v) && View(v) <= 8191) {
        const int d = View(v) == 1024 ? 4 : 2;
        mx /= d;
        my /= d;
    }
    const IpPoint loc = UnpackIpLocation(FlagshipIpLocation());
    const uint32_t next = PackIpLocation(loc.x + mx, loc.y + my);
    const Point nextPoint = IpToScreen(next, Inner(v) ? WIDEST_VIEW : View(v));
    g_nextShipPoint = nextPoint;
    const Point before = FlagshipIpPoint();
    // With no movement the sweep must start and end on one point, so the converted point is not
    // used for the test.
    if (mx == 0 && my == 0)
        g_nextShipPoint = before;

    // Off the window, an inner system gives way to the outer one, and an outer view short of the
    // widest zooms out. Only from the widest view does the ship leave for hyperspace, by a flag
    // that makes DoIpFlight end the loop.
    if (nextPoint.x < 0 || nextPoint.y < 0 || nextPoint.x >= SpaceWindowWidth() || nextPoint.y >= SpaceWindowHeight()) {
        SetFlagshipIpLocation(next);
        SetFlagshipIpPoint(nextPoint);
        if (Inner(v))
            ReturnToOuterSystem(v);
        else if (View(v) >= WIDEST_VIEW) {
            LogMessage(log_Info, "Leaving the system for hyperspace.");
            SetActivityFlags(START_INTERPLANETARY);
        }
        else
            Zoom(v, ZOOM_START);
        return;
    }
    if (!Inner(v) && PointInRect(nextPoint, g_zoomBox)) {
        SetFlagshipIpLocation(next);
        SetFlagshipIpPoint(nextPoint);
        // Starting from the present radius lets ComputeViewRadius look for a view that fits the
        // ship's place better; Zoom does nothing if the radius stays the same.
        Zoom(v, View(v));
        return;
    }
    // On autopilot contact isn't tested, so the ship passes over worlds on its way out.
    if (!AutopilotSet()) {
        if (WorldDesc* w = CheckWorldContact()) {
            SetFlagshipIpLocation(next);
            SetFlagshipIpPoint(nextPoint);
            if (Inner(v)) {
                // The orbit isn't run from inside the frame: inOrbit is set, and the next pass of
                // DoIpFlight picks it up with nearWorld as the world to orbit.
                Velocity_clear(&GlobData.ipVelocity);
                v->nearWorld = w;
                v->inOrbit = 1;
            } else {
                EnterInnerSystem(v, w);
            }
            return;
        }
    }
    // The ship's new place is stored before the groups run and the view is drawn, so both work
    // from this frame's position.
    SetFlagshipIpLocation(next);
    SetFlagshipIpPoint(nextPoint);
    RunIpGroupsFrame(v);
    BeginDrawBatch();
    if (Inner(v))
        PositionMoons();
    else if (g_optOrbitingPlanets)
        PositionPlanets();
    // A still view (the flagship at rest, nothing moving) is not drawn again.
    DrawIpFrameIfChanged();
    EndDrawBatch();
    BlinkAutopilotLabel(0);
}

// Sets the view radius again from where the ship is, and returns true if the inner system is
// shown.
bool ChooseView(void)
{
    SystemVisit* v = g_systemVisit;
    if (!Inner(v)) {
        v->sun.orbitRadius = ComputeViewRadius(FlagshipIpLocation(), ZOOM_START);
        SetFlagshipIpPoint(IpToScreen(FlagshipIpLocation(), View(v)));
        return false;
    }
    // In the inner system the ship's location is relative to that view, so the planet's outer
    // location is used instead; the ship's window point is left alone.
    v->sun.orbitRadius = ComputeViewRadius(PackIpLocation(v->sun.x, v->sun.y), ZOOM_START);
    return true;
}

// Takes the view down before an orbit and again at the end of the visit. It may run twice in a
// row: musicStarted guards the storing of the position, and the orbit layer's pointer is cleared
// once freed.
void LeaveIpView(void)
{
    SystemVisit* v = g_systemVisit;
    if (v->musicStarted) {
        v->musicStarted = 0;
        // On an abort or a load the stored position and the music's place are left as they are.
        if (!ActivityFlagsSet(CHECK_ABORT | CHECK_LOAD)) {
            StoreIpPosition();
            RememberMusicPosition();
        }
    }
    StopGameMusic();
    ClearIpGroupElements();
    if (g_orbitLayer) {
        DeleteDrawable(GetOwningDrawable(g_orbitLayer));
        g_orbitLayer = nullptr;
    }
    FreeTexturedWorlds(v);
    for (WorldDesc& m : v->moons)
        FreeOwnWorldPicture(&m);
    MarkMoonPicturesStale();
    for (WorldDesc& p : v->planets)
        FreeOwnWorldPicture(&p);
    MarkPlanetPicturesStale();
}

// Brings the view up again after LeaveIpView or on arrival. The worlds must be positioned before
// the contact test, which compares the ship with their window points.
void StartIpView(void)
{
    SystemVisit* v = g_systemVisit;
    DrawMenuItems(1, -6);
    g_nextShipPoint = FlagshipIpPoint();
    if (Inner(v))
        PositionMoons();
    else
        PositionPlanets();
    BuildIpGroupElements();
    // The result is dropped on purpose: the call records a world that the ship already stands on,
    // so the first frame doesn't report it as a new contact.
    CheckWorldContact();
    v->musicStarted = 1;
    // The piece is acquired once and kept in the global, so coming back from an orbit reuses it.
    if (!g_systemMusic) {
        // With the species space music, the piece of the species whose
        // sphere (or home) holds the system.
        const char* key = SystemMusicKey(g_spaceMusicOn ? FindSystemOwnerRace() : 0);
        LogMessage(log_Info, "The system's music: %s.", key);
        g_systemMusic = AcquireMusic(key);
    }
    // A game being loaded starts its music once loaded. A new game's first
    // entry carries the load bit too (with 0x2000): its music starts here.
    const uint16_t prior = LastActivity.load();
    const bool newGame = prior == 0x3000 || (prior & 0x2000);
    const bool loading = !newGame && (prior & CHECK_LOAD) && NextActivity.load() == 0;
    if (g_systemMusic && CurrentGameMusic != g_systemMusic && !loading)
        FadeInGameMusic(g_systemMusic, 160);
}

void DoIpMenu(void)
{
    // The flagship menu: the star map, the devices, cargo and roster
    // screens, the game options and navigating back to flight.
    struct IpMenu {
        // Must stay the first member, because the input function casts the MenuLoopState pointer
        // back to IpMenu.
        MenuLoopState base;
        uint8_t item;
    };
    IpMenu menu{};
    // After a load the menu opens on the game options, and the input function runs an item without
    // waiting for the select key.
    menu.item = (LastActivity.load() & CHECK_LOAD) ? 5 : 1;
    menu.base.inputFunc = [](MenuLoopState* s) -> int {
        auto* m = reinterpret_cast<IpMenu*>(s);
        // Leaving is decided here at the top of a pass, which is why branches below can return 1
        // on an abort: the next pass ends the loop.
        if (ActivityFlagsSet(CHECK_ABORT | CHECK_LOAD) || GameOver())
            return 0;
        if (StepMenuSelection(&m->item, 1))
            return 1;
        const bool afterLoad = (LastActivity.load() & CHECK_LOAD) != 0;
        if (!afterLoad && !RepeatedInputState.cells[MenuCell(KEY_MENU_SELECT)])
            return 1;
        SetSisFlashMenuBox(-3, 0);
        switch (m->item) {
        case 1:
            Hook_runStarMapScreen();
            if (ActivityFlagsSet(CHECK_ABORT))
                return 0;
            RedrawIpView();
            if (g_optTextMenu != 2)
                DrawMenuItems(1, 6);
            return 0;
        case 2:
        case 4: {
            const int done = m->item == 2 ? Hook_runDevicesScreen() : Hook_runRosterScreen();
            if (m->item == 2 && ActivityFlagsSet(START_ENCOUNTER))
                return 0;
            if (ActivityFlagsSet(CHECK_ABORT))
                return 1;
            if (!done) {
                // Nothing was done: the menu stays on the item.
                SetSisFlashMenuBox(-1, 0);
                return 1;
            }
            break;
        }
        case 3:
            Hook_runCargoScreen();
            break;
        case 5:
            if (Hook_runGameOptionsMenu() == 0)
                return 0;
            break;
        default:
            return 0;
        }
        if (ActivityFlagsSet(CHECK_ABORT))
            return 1;
        // Item 6 has no case of its own, so choosing it falls to the default and returns to
        // flight. With text menu 2 the cursor stays on the item just used.
        if (g_optTextMenu != 2)
            m->item = 6;
        DrawMenuItems(1, m->item);
        SetSisFlashMenuBox(-1, 0);
        return 1;
    };
    DrawMenuItems(1, menu.item);
    // The strip drops what it showed and shows its own text (the date):
    // nothing else puts it back when the menu is left for flight.
    DrawSisStatusText(nullptr);
    SetSisFlashMenuBox(-1, 0);
    SetMenuSounds(15, 16);
    RunInputLoop(&menu.base, false);
    SetSisFlashMenuBox(-3, 0);
    if (!ActivityFlagsSet(CHECK_LOAD))
        DrawMenuItems(1, -6);
}

namespace {

// The flight's input-loop state: the loop's function, then the visit flown.
struct IpFlightLoop {
    // First member for the same reason as in the menu: IpFlightInput casts the base pointer back
    // to the whole struct.
    MenuLoopState base;
    SystemVisit* visit;
};

int IpFlightInput(MenuLoopState* s) { return DoIpFlight(reinterpret_cast<IpFlightLoop*>(s)->visit); }

}  // namespace

// One pass of the flight's input loop: 1 keeps the loop going and 0 ends it. The game clock ticks
// here only in the flight branch, so the orbit and menu branches don't advance it themselves.
int DoIpFlight(SystemVisit* v)
{
    if (v->inOrbit) {
        // The view's pictures and music are released before the orbit. A visit that begins in
        // orbit never started them, and then there is nothing to take down.
        if (v->musicStarted)
            LeaveIpView();
        WorldDesc* w = v->nearWorld;
        if (!w) {
            v->inOrbit = 0;
            return 1;
        }
        if (IsPlanetWorld(v, w)) {
            SetFlagshipIpPoint(SpaceWindowCentre());
        } else {
            SetFlagshipIpPoint(w->displayPoint);
            // The system was just made again (a loaded game's too), so the
            // planet name is the planet's own: the moon's letter follows it,
            // and the message box names the moon at once (a meeting there
            // comes before the orbit screen draws it).
            if (!GetWorldProperName() && !(w->type & 0x80) && g_optTextGradients == 2) {
                AppendMoonLetter(GlobData.sis.planetName, sizeof GlobData.sis.planetName, MoonLetter(v, w));
                DrawSisMessage(GlobData.sis.planetName);
            }
        }
        WorldScanData scan{};
        LoadWorldScanInfo(&scan);
        // Cleared before the world is made, so that the tests below see only what this making
        // reported.
        v->noOrbit = 0;
        v->bevelStale = 0;
        v->carriedOff = 0;
        v->generators->makeWorldData(v, w);
        // What the world's making drew over is drawn again before the orbit.
        if (v->bevelStale)
            DrawSpaceWindowBevel();
        if (v->carriedOff)
            DrawSisTitle(nullptr);
        // The masks and node states loaded beforehand are copied in after the world is made, so
        // they are what the orbit starts with. The sizes come from the sources, so the
        // destinations must be at least as large.
        std::memcpy(v->worldData.takenMask, scan.retrievedMasks, sizeof scan.retrievedMasks);
        std::memcpy(v->worldData.nodeState, scan.nodes, sizeof scan.nodes);
        Hook_runOrbit(v);
        FreeSpecialWorldResources(v);
        if (!LeavingFlags() && !GameOver()) {
            // Back to flight where the orbit started.
            SaveSolarSysLocation();
            StoreIpPosition();
            // Stored as number plus one, so 0 is left to mean that the ship is at no planet. It is
            // set before PrepareSystem builds the system again.
            GlobData.ipPlanet = uint8_t(PlanetNumber(v, w) + 1);
            PrepareSystem();
            PrepareSystemPictures();
            ChooseView();
            StartIpView();
            DrawSpaceWindowBevel();
            RedrawIpView();
        }
        SetMenuSounds(0, 0);
        v->inOrbit = 0;
    } else if (!g_namingPending &&
               (RepeatedInputState.cells[MenuCell(KEY_MENU_CANCEL)] || LastActivity.load() == CHECK_LOAD)) {
        // Reached by the cancel key, or straight after a load, when LastActivity holds the load
        // bit and nothing else. It is put off while naming is pending.
        DoIpMenu();
        SetMenuSounds(0, 0);
        ForgetIpFrame();  // the menu's screens may have drawn over the view
    } else {
        if (ActivityFlagsSet(CHECK_ABORT))
            return 0;
        // One reading of the time serves both deadlines, and the loop is asked to wake for each of
        // them, since the frame and the clock run at different rates.
        const TimeCount now = TimeCount_now();
        if (now >= g_nextClockTick) {
            TickGameClock();
            g_nextClockTick = now + kClockTicks;
        }
        if (now >= g_nextIpFrame) {
            IpControls c{};
            ReadControls(&c);
            g_flightInputActive = 1;
            RunIpFlightFrame(v, c);
            g_nextIpFrame = now + kFrameTicks;
        }
        InputLoop_wakeBy(g_nextIpFrame);
        InputLoop_wakeBy(g_nextClockTick);
        // Handled after the flight step, so a new game has flown its first frame before the
        // settings menu asks for names.
        if (g_namingPending) {
            // The settings menu's naming pass clears the flag.
            g_flightInputActive = 0;
            SetMenuSounds(15, 16);
            Hook_runSettingsMenu(false);
            DoIpMenu();
            SetMenuSounds(0, 0);
            ForgetIpFrame();
        }
    }
    if (LeavingFlags())
        return 0;
    return GameOver() ? 0 : 1;
}

// Finds the star, sets up the ship and its system, runs the flight loop and then tears everything
// down by the reason for leaving. If no star is found it sets the abort flag and returns before
// anything is loaded.
void ExploreSolarSys(void)
{
    const int rf = ResolutionFactor;
    StarRecord* star = g_currentStar;
    if (!star) {
        // Turns log coordinates into star map ones by rounded division by 16 << rf, with y
        // flipped. At rf 0 a logX of 32007 is 2000.4 and gives 2000. The sums are 64-bit so the
        // factor 625 can't overflow them.
        const int64_t u = int64_t(16 << rf) * 625;
        const int64_t x = (int64_t(GlobData.sis.logX) * 625 + u / 2) / u;
        const int64_t y = 9999 - (int64_t(GlobData.sis.logY) * 625 + u / 2) / u;
        // The range is checked before the values are narrowed to int16_t, so a place off the map
        // can't wrap round to a valid one.
        if (x >= 0 && x <= 9999 && y >= 0 && y <= 9999) {
            const Point at{int16_t(x), int16_t(y)};
            star = FindNextStarInArea(nullptr, &at, 1, 1);
        }
        if (!star) {
            // No system to enter: the game ends back at the main menu
            // rather than the program ending.
            LogMessage(log_Fatal, "ExploreSolarSys(): do not know where you are!");
            SetActivityFlags(CHECK_ABORT);
            return;
        }
        g_currentStar = star;
    }
    // The inverse of the conversion above; it moves the ship's log position exactly onto the star.
    GlobData.sis.logX = star->x * (16 << rf);
    GlobData.sis.logY = (9999 - star->y) * (16 << rf);

    // Lives on this function's stack while g_systemVisit and the loop state point at it, so the
    // global has to be cleared before returning.
    SystemVisit visit{};
    SystemVisit* v = &visit;
    g_systemVisit = v;
    char starName[64] = "";
    FormatStarName(star, starName, int(sizeof starName));
    LogMessage(log_Info, "Entering the system of %s.", starName);
    v->generators = GetSystemGeneratorSet(star->plotId);
    LoadSystemGraphics();
    // shipFacing is stored as facing plus one, so 0 means no stored place: a 5 resumes at facing
    // 4, while a 0 starts the ship at the bottom of the window, heading up.
    const bool fresh = GlobData.shipFacing == 0;
    if (fresh) {
        GlobData.autopilotTargetX = GlobData.autopilotTargetY = -1;
        const Point c = SpaceWindowCentre();
        // Just above the lower edge, because a point at the window's height would count as outside
        // and as leaving the system.
        SetFlagshipIpPoint(Point{c.x, int16_t(SpaceWindowHeight() - 2 * (1 << rf))});
        SetFlagshipIpLocation(ScreenToIp(FlagshipIpPoint(), WIDEST_VIEW));
        g_ipShipFacing = 0;
    } else {
        g_ipShipFacing = (GlobData.shipFacing - 1) & 15;
    }
    ComposeSunFrames();
    // Seeding from the star before the backdrop is built gives the same star the same sequence on
    // each visit.
    if (g_systemRandom && g_currentStar)
        RandomGen_seed(g_systemRandom, SeedOfStar(g_currentStar));
    g_systemBackdrop = BuildSystemBackdrop(g_systemRandom, 0);
    WorldDesc* orbit = PrepareSystem();
    PrepareSystemPictures();
    ChooseView();
    if (Inner(v))
        PositionMoons();
    else
        PositionPlanets();
    if (!fresh) {
        v->generators->restoreGroups(v);
    } else {
        g_encounterGroup = 0;
        g_lastEncounterRace = -1;
        ForgetPeacefulPartings();
        // An order for the GOSTRANE groups of the system left (one held
        // while the flagship stayed where they parted in peace) is none
        // for this system's.
        g_groupOrder = 0;
        GlobData.battleGroupRef = 0;
        ReinitQueue(&GlobData.ipGroupQueue);
        ReinitQueue(&GlobData.npcShipQueue);
        v->generators->setUpGroups(v);
    }
    LogMessage(log_Info, "In the system of star %u, %u groups present.", unsigned(star - g_starArray),
               GlobData.ipGroupQueue.pool ? unsigned(CountLinks(&GlobData.ipGroupQueue)) : 0u);
    // The velocity stays as it was (a game saved while drifting drifts on);
    // the game loop clears it when no load is pending.
    if (orbit) {
        // Resuming in orbit skips StartIpView and the drawing of the view; the first pass of the
        // loop goes straight to the orbit.
        Velocity_clear(&GlobData.ipVelocity);
        v->nearWorld = orbit;
        v->inOrbit = 1;
    } else {
        // The old screen must be copied before the frame is drawn over it, as the crossfade below
        // starts from that copy.
        CopyScreenToTransition();
        DrawScreenFrame();
        DrawSisTitle(nullptr);
        StartIpView();
        // The hooks can only toggle, so the flag is tested first; toggling blindly would clear
        // VISITED on a second visit.
        if (!Hook_testStarFlag(-1, "VISITED"))
            Hook_toggleStarFlag(-1, "VISITED");
        if (Hook_testStarFlag(-1, "PLYR_MARKER"))
            Hook_toggleStarFlag(-1, "PLYR_MARKER");
        const uint16_t prior = LastActivity.load();
        if (prior == 0x3000 || (prior & 0x2000)) {
            DrawIpView();
            StartScreenFade(253, 420);
            g_namingPending = true;
            LastActivity = 0;
        } else if ((prior & CHECK_LOAD) && NextActivity.load() == 0) {
            // a game being loaded draws when its flight starts
        } else {
            // Over the whole screen, from what it showed before the system.
            DrawIpView();
            CrossfadeScreen(g_optScrTransition, nullptr);
            LastActivity.fetch_and(uint16_t(~CHECK_LOAD));
        }
    }
    g_nextIpFrame = g_nextClockTick = 0;
    SetMenuSounds(0, 0);
    IpFlightLoop loop{};
    loop.base.inputFunc = IpFlightInput;
    loop.visit = v;
    RunInputLoop(&loop.base, false);

    // Also right after an orbit that ended the visit: the view is already down then, and the
    // stored position isn't written again.
    LeaveIpView();
    if (g_systemBackdrop)
        DeleteDrawable(GetOwningDrawable(g_systemBackdrop));
    g_systemBackdrop = nullptr;
    FreeSolarSysGraphics();
    if (ActivityFlagsSet(START_INTERPLANETARY)) {
        ClearActivityFlags(START_INTERPLANETARY);
        // Groups are saved only on a real departure for hyperspace, not when a load or an abort
        // cuts it short.
        if (!ActivityFlagsSet(CHECK_LOAD | CHECK_ABORT)) {
            v->generators->saveGroups(v);
            setGameState("USED_BROADCASTER", 0);
        }
        // The place stored on the way out stays: hyperspace starts the
        // flagship with its facing, and the arrival at the next star clears it.
    } else if (ActivityFlagsSet(START_ENCOUNTER) && g_encounterGroup) {
        // The group met: its ships make the encounter.
        LoadSystemGroups(int32_t(GlobData.battleGroupRef), g_encounterGroup);
    }
    // For a meeting away from any planet, the planet nearest the ship on the window is found and
    // passed to makeName.
    if (ActivityFlagsSet(START_ENCOUNTER) && g_encounterGroup && !GlobData.ipPlanet && v->sun.moonCount) {
        int best = 0;
        int32_t bestDistance = INT32_MAX;
        const Point ship = FlagshipIpPoint();
        for (int i = 0; i < v->sun.moonCount && i < MAX_PLANETS; ++i) {
            const int32_t dx = int16_t(v->planets[i].displayPoint.x - ship.x);
            const int32_t dy = int16_t(v->planets[i].displayPoint.y - ship.y);
            // Squared distances are enough to compare, and a tie keeps the earlier planet: offsets
            // of 10,0 and 6,8 both give 100, so the first one stays.
            if (dx * dx + dy * dy < bestDistance) {
                bestDistance = dx * dx + dy * dy;
                best = i;
            }
        }
        v->generators->makeName(v, &v->planets[best]);
    }
    g_systemVisit = nullptr;
}
