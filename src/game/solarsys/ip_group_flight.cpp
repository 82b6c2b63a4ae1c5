/*
 * Flies the alien groups of a star system through its outer view and inner systems, tests their
 * contact with each other and the flagship, and draws their icons. BuildIpGroupElements gives the
 * groups in the system a motion record and raises g_motionLive, without which the per-frame
 * functions do nothing. RunIpGroupsFrame then takes one snapshot of the world per frame, steps the
 * groups against it and settles contacts from the screen points the steps leave behind. A contact
 * with the flagship only flags an encounter. DrawIpGroups and IpGroupsDrawKey read the same
 * records, and ClearIpGroupElements cuts the links and frees the borrowed icons.
 */
#include "game/solarsys/ip_group_flight.h"

#include <cstdio>
#include <cstring>

#include "core/options/option_globals.h"
#include "core/runtime/log.h"
#include "core/runtime/random.h"
#include "game/state/velocity.h"
#include "game/solarsys/ip_flight.h"
#include "game/world/ip_geometry.h"
#include "game/world/ip_groups.h"
#include "game/solarsys/system_view.h"
#include "game/world/system_visit.h"
#include "game/world/battle_groups.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_hooks.h"
#include "game/state/game_state.h"
#include "game/ui/flagship_panel.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/drawing/frame_contact.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"

namespace {

// Each linked group's element points into this table, so a rebuild overwrites the records of the
// build before it.
IpGroupMotion g_motion[MAX_IP_GROUPS];
bool g_motionLive = false;
constexpr int kRelinkFrames = 42;
int g_relinkCountdown = kRelinkFrames;
unsigned g_orderShift = 0;

// Borrowed icon sets: the two forms of the two-form icons and the small
// probes of the animated ones with the direction option.
enum IconSet { TWO_FORM_AT_PLANET, TWO_FORM_IN_FLIGHT, SMALL_PROBES, NUM_ICON_SETS };
// The order must match IconSet, whose values index this table.
const char* const kIconSetKeys[NUM_ICON_SETS] = {"ship.kliptak.meleeicons", "ship.kliptak.meleeicons.y",
                                                 "ship.omberlux.graphics.probe.small"};
Drawable* g_iconSets[NUM_ICON_SETS] = {};

// Loads a set on first use and keeps it until FreeIpGroupIconSets. A null result is not remembered
// as a failure, so the next call tries again; callers must check for null.
Drawable* BorrowedIcons(IconSet which)
{
    if (!g_iconSets[which])
        g_iconSets[which] = static_cast<Drawable*>(LoadGfxResource(kIconSetKeys[which]));
    return g_iconSets[which];
}

bool IsBorrowedIconSet(const Drawable* d)
{
    // A set not loaded yet is null here, so without the test of d a group without icons would
    // count as having borrowed ones.
    for (Drawable* set : g_iconSets)
        if (d && d == set)
            return true;
    return false;
}

struct Goal {
    int32_t x, y;
};

// Works in 64 bits because two 16-bit coordinates can differ by 65535, whose square no longer fits
// in 32 bits.
int64_t Square(int64_t v) { return v * v; }

Point ToScreen(int32_t x, int32_t y, int32_t radius) { return IpToScreen(PackIpLocation(x, y), radius); }

// An inner system is drawn at the widest scale whatever the zoom; only the outer system follows
// the view radius.
Point GroupScreenPoint(const IpGroup* g, int32_t outerRadius)
{
    return ToScreen(g->locX, g->locY, g->sysLoc ? WIDEST_VIEW : outerRadius);
}

void Stop(IpGroupMotion* m)
{
    // With hold at 0 as well, the next steering step picks a fresh course at once instead of
    // counting an old one down.
    m->vx = m->vy = 0;
    m->hold = 0;
}

// Headings run from 0 to 63, so the 64 of a group at rest matches none of them.
uint8_t MotionAngle(const IpGroupMotion* m)
{
    return (m->vx || m->vy) ? uint8_t(AngleFromDelta(m->vx, m->vy)) : 64;
}

// The outer-system displacement shrinks with the zoom.
void ScaleToView(int32_t* dx, int32_t* dy, int32_t radius)
{
    // Quarter speed at radius 1024, half at other radii below the widest, full at the widest: a
    // velocity of 60 moves 15, 30 or 60 units. Only the displacement is scaled; the stored
    // velocity stays as it is, so a zoom takes effect on the next frame.
    if (radius == 1024) {
        *dx >>= 2;
        *dy >>= 2;
    } else if (radius < WIDEST_VIEW) {
        *dx >>= 1;
        *dy >>= 1;
    }
}

// A full turn is 64 angle units, so the x part reads the sine a quarter turn (16) ahead. Callers
// pass multiples of 4, and so the mask of 60 loses nothing; a = 64 wraps to angle 0.
Goal CirclePoint(int32_t cx, int32_t cy, int32_t radius, int a)
{
    return Goal{cx + (radius * SineTable[(a + 16) & 63] >> 14), cy + (radius * SineTable[a & 60] >> 14)};
}

Goal PlanetGoal(const IpGroupWorld& w, unsigned planetPlusOne)
{
    // Planet numbers start at 1. Zero or a number past the count gives the centre instead of
    // reading outside the table.
    if (planetPlusOne == 0 || planetPlusOne > w.planetCount)
        return Goal{0, 0};
    const IpPoint p = UnpackIpLocation(w.planetLocation[planetPlusOne - 1]);
    return Goal{p.x, p.y};
}

bool Allied(unsigned race) { return RaceAllianceState(uint16_t(race)) == 1; }

// The flagship's view: 0 the outer system, else planet number + 1.
uint8_t FlagshipView(const SystemVisit* v)
{
    const bool inner = v && v->shownWorlds != v->planets && v->nearWorld;
    return inner ? uint8_t(PlanetNumber(v, v->nearWorld) + 1) : 0;
}

// Leaving the view the group is in: true when it left the star system.
bool Leave(IpGroup* g, IpGroupMotion* m, const IpGroupWorld& w)
{
    // The flag keeps the group out of this frame's contacts, since its start and end points now
    // belong to different views.
    m->flags |= IP_MOTION_NO_COLLIDE;
    Stop(m);
    if (g->sysLoc != 0) {
        // Out of an inner system the group reappears at that planet's place in the outer system
        // and flies on from there.
        const Goal p = PlanetGoal(w, g->sysLoc);
        g->locX = int16_t(p.x);
        g->locY = int16_t(p.y);
        g->sysLoc = 0;
        return false;
    }
    m->life = 0;
    // The gone flag drops the group from the following frames, and the cleared inSystem keeps it
    // out of the next BuildIpGroupElements.
    m->flags |= IP_MOTION_GONE | IP_MOTION_HIDDEN;
    g->inSystem = 0;
    return true;
}

// Inside the window's box at scale 8192 the group flies on.
bool InsideExitBox(const IpGroup* g, const IpGroupWorld& w)
{
    // The window's far corner in system units gives half the box, mirrored about the centre. The
    // comparisons are strict, so a group exactly on the edge is already out.
    const IpPoint b = UnpackIpLocation(ScreenToIp(Point{int16_t(w.windowWidth), int16_t(w.windowHeight)}, WIDEST_VIEW));
    return -b.x < g->locX && g->locX < b.x && -b.y < g->locY && g->locY < b.y;
}

// Such a group counts as outside the box wherever it is, so it leaves its view without flying to
// the edge.
bool WarpsOut(const IpGroup* g)
{
    return g->race == 26 && (g_optBubbleWarp || CountFlagshipParts(1) > 6);
}

// The planet a group sent back without one to go back to keeps to: the
// planet whose inner system it is in, else the nearest (the first of equal
// distances).
uint8_t NearestPlanet(const IpGroup* g, const IpGroupWorld& w, unsigned planets)
{
    // The caller must make sure there is at least one planet: with none, the search would still
    // answer 1.
    if (g->sysLoc != 0)
        return g->sysLoc;
    unsigned best = 1;
    int64_t bestDistance = INT64_MAX;
    for (unsigned n = 1; n <= planets; ++n) {
        const Goal p = PlanetGoal(w, n);
        const int64_t d = Square(p.x - g->locX) + Square(p.y - g->locY);
        if (d < bestDistance) {
            bestDistance = d;
            best = n;
        }
    }
    return uint8_t(best);
}

}  // namespace

// Moves one group by one frame: it picks a target view T, a goal G in the present view, a course
// toward G, and then handles arrival or a change of view. Returns false only when the group left
// the star system. It leaves the old and new screen points in m->point and m->nextPoint, from
// which RunIpGroupsFrame tests contact.
bool StepIpGroup(IpGroup* g, IpGroupMotion* m, const IpGroupWorld& w)
{
    const uint8_t F = w.flagshipView;
    const int32_t V = w.viewRadius;
    // Valid values of dest and sysLoc are thus 0 to 15, where 0 means no destination and the outer
    // system.
    const unsigned planets = w.planetCount > 15 ? 15 : w.planetCount;
    // Bytes that came from a file: a destination or view past the planets
    // is no place at all.
    if (g->dest > planets)
        g->dest = 0;
    if (g->sysLoc > planets)
        g->sysLoc = 0;
    // A group sent back to its planet (disengaged) that kept none to go
    // back to keeps to the planet it is at: with no destination it would
    // fly at the flagship it no longer heeds, and meet it again.
    if ((g->task & IP_TASK_DISENGAGED) && (g->task & IP_TASK_MASK) != 2 && g->dest == 0 && planets != 0)
        g->dest = NearestPlanet(g, w, planets);

    // 1. Upkeep. The hit flag lasts until the group handles a contact
    // again: a group hit in one frame does not step back in the next.
    m->flags &= uint8_t(~IP_MOTION_NO_COLLIDE);
    ++m->life;
    // The place to which RunIpGroupsFrame puts the group back when it touches another.
    m->startX = g->locX;
    m->startY = g->locY;
    m->point = GroupScreenPoint(g, V);

    // 2. Race-wide orders.
    if (getGameState("TEMU_RAK_FRENZY") != 0 && RaceAllianceState(g->race) == 0) {
        g_groupOrder = 0;
        SetGroupsTask(g->race, GROUP_ORDER_LEAVE);
    } else if (g->race == 14 && g_groupOrder == 1) {
        // The order is cleared as it is carried out, so the first group of the race to step passes
        // it on to the race and the others do not repeat it.
        g_groupOrder = 0;
        SetGroupsTask(14, GROUP_ORDER_LEAVE);
    }
    // A race parted from in peace in this view keeps its courses: its
    // groups would fly onto the flagship and sit there, unable to meet it.
    // The order to pursue waits until the flagship leaves the view.
    if (g->race == 14 && g_groupOrder == 2 && !PartedInPeace(14)) {
        g_groupOrder = 0;
        SetGroupsTask(14, GROUP_ORDER_PURSUE);
    }

    int32_t dx = 0, dy = 0;
    bool coast = false;
    // 3. Timer: the group coasts while it runs.
    if (g->task & IP_TASK_TIMER) {
        // (a counter of 0 from a group file ends the timer, it does not wrap)
        if (g->counter != 0)
            --g->counter;
        // A counter of 1 reaches 0 here and the group already steers in this same frame, because
        // coast stays false. A group with task 1 then gets 0, 16, 32, 48 or 64 orbit stations to
        // pass before it may choose another planet.
        if (g->counter == 0) {
            g->task &= uint8_t(~IP_TASK_TIMER);
            g->counter = (g->task & IP_TASK_MASK) == 1 ? uint16_t((GlobalRandom() % 5) * 16) : 0;
        } else {
            coast = true;
            if ((g->task & (IP_TASK_DISENGAGED | IP_TASK_MASK)) == (IP_TASK_DISENGAGED | 2))
                m->flags |= IP_MOTION_NO_COLLIDE;
            dx = m->vx;
            dy = m->vy;
            if (g->sysLoc == 0)
                ScaleToView(&dx, &dy, V);
            // Coasting icons still live: a direction icon that has not
            // turned yet faces the flagship, an animated one runs on.
            if (g_optShipDirectionIP) {
                if ((g->iconKind & IP_ICON_DIRECTION) && m->frame == 1) {
                    const int h = int(AngleFromDelta(int16_t(w.shipX - g->locX), int16_t(w.shipY - g->locY))) & 63;
                    // Rounds the 64 headings to the nearest of sixteen pictures, which start at
                    // frame 2. Heading 10 gives (10 + 2) >> 2 = 3, so frame 5; heading 63 gives
                    // 16, masked to 0, so frame 2.
                    m->frame = uint16_t(2 + (((h + 2) >> 2) & 15));
                    g->iconKind |= IP_ICON_TURN;
                } else if (g->iconKind & IP_ICON_ANIMATED) {
                    ++m->frame;
                }
            }
        }
    }

    if (!coast) {
        // 4. Target view and noticing the flagship.
        const uint8_t task = g->task & IP_TASK_MASK;
        // T is the view the group wants to be in. A group sent back keeps to its destination and
        // takes no notice of the flagship, one without a destination follows the flagship's view,
        // and others look out for the flagship only while they share its view.
        unsigned T = g->dest;
        if (g->task & IP_TASK_DISENGAGED) {
            if (task == 2)
                m->flags |= IP_MOTION_NO_COLLIDE;
        } else if (g->dest == 0 && task != 2) {
            T = F;
            // A hold above 5 can only be the 255 left from circling a planet; stopping makes the
            // group set a course at its race's speed.
            if (m->hold > 5)
                Stop(m);
        } else if (g->sysLoc == F) {
            // The group notices the flagship within 1200 units in the outer system, and within
            // 9600 in an inner one, or 19200 for race 26. A range of 0 is never met, since the
            // squared distance would have to be below 0.
            int64_t R = (Allied(g->race) && GlobData.sis.extended) ? 0 : 1200;
            if (F != 0)
                R *= g->race == 26 ? 16 : 8;
            const int16_t ddx = int16_t(w.shipX - g->locX), ddy = int16_t(w.shipY - g->locY);
            if (Square(ddx) + Square(ddy) < R * R) {
                Stop(m);
                // The order goes to the race, but the rest of this step still runs on the task
                // read above, so T is set by hand.
                SetGroupsTask(g->race, GROUP_ORDER_PURSUE);
                T = F;
            }
        }

        // 5. The goal.
        Goal G{2 * int32_t(g->locX), 2 * int32_t(g->locY)};
        bool circling = false;
        int32_t circleX = 0, circleY = 0, circleR = 0;
        if (task == 2) {
            // straight away from the centre
        } else if (task == 3) {
            if (g->dest != 0 && g->sysLoc == 0) {
                const Goal c = PlanetGoal(w, g->dest);
                circling = true;
                circleX = c.x;
                circleY = c.y;
                circleR = 1600;
            } else if (g->dest != 0) {
                // The station is circled in the outer system, so a group still in an inner system
                // has to leave it first.
                T = 0;
            } else if (g->sysLoc == T) {
                G = Goal{w.shipX, w.shipY};
            } else if (g->sysLoc == 0) {
                G = Goal{w.sunX, w.sunY};
            } else {
                T = 0;
            }
        } else if (g->sysLoc == T) {
            if (g->dest == 0) {
                G = Goal{w.shipX, w.shipY};
            } else {
                // The circle centre stays at (0, 0), the middle of the inner system.
                circling = true;
                circleR = 2400;
            }
        } else if (g->sysLoc == 0) {
            G = g->dest == 0 ? Goal{w.sunX, w.sunY} : PlanetGoal(w, T);
        }
        if (circling) {
            // An orbit has sixteen stations, 4 angle units apart, and orbitPos is the last one
            // passed, so the aim is one further on. From position 15 the angle is 64, which wraps
            // to station 0.
            int a = 4 * g->orbitPos + 4;
            G = CirclePoint(circleX, circleY, circleR, a);
            // Exact equality works because the arrival code below puts the group right on the
            // goal.
            if (g->locX == G.x && g->locY == G.y) {
                g->orbitPos = uint8_t((g->orbitPos + 1) & 15);
                a += 4;
                G = CirclePoint(circleX, circleY, circleR, a);
                // 255 marks a group already on its orbit: the steering may correct its course each
                // frame and uses the slow orbit speed.
                m->hold = 255;
                if (g->counter == 0) {
                    if (task == 1 && planets != 0) {
                        // Drawing the present planet again changes nothing, and the counter stays
                        // 0, so the next station brings another draw. With a single planet the
                        // draw is always 1 and the group stays.
                        const unsigned n = GlobalRandom() % planets + 1;
                        if (n != T) {
                            g->dest = uint8_t(n);
                            T = n;
                            // Ends the orbit speed, so the group leaves for the new planet at its
                            // race's speed.
                            m->hold = 0;
                        }
                    }
                } else {
                    --g->counter;
                }
            }
        }

        // 6. Steering.
        const int32_t gx = G.x - g->locX, gy = G.y - g->locY;
        const int h = int(AngleFromDelta(gx, gy)) & 63;
        // A hold of 1 to 5 keeps the course and counts down; at 0 or 255 the course is compared
        // with the goal. A pursuer that has just turned therefore flies five more frames before it
        // can turn again, which lets the flagship dodge it.
        if (m->hold == 0 || m->hold == 255) {
            const bool moving = m->vx || m->vy;
            if (!moving || MotionAngle(m) != h) {
                int32_t s;
                if (m->hold == 0 || g->dest == 0) {
                    s = IpGroupSpeed(g->race);
                    m->hold = 5;
                } else {
                    s = task == 3 ? 30 : 60;
                }
                // The table values are fractions of 16384, so at speed 60 an entry of 16384 gives
                // 60 and one of 8192 gives 30.
                m->vx = int16_t(s * SineTable[(h + 16) & 63] >> 14);
                m->vy = int16_t(s * SineTable[h & 63] >> 14);
            }
        } else {
            --m->hold;
        }
        dx = m->vx;
        dy = m->vy;

        // 7. Arrival and changing views.
        bool changedView = false;
        if (g->sysLoc == 0)
            ScaleToView(&dx, &dy, V);
        // Comparing squares avoids a root. With 25 units to go and a step of 30, 625 is not above
        // 900, so the group arrives in this frame.
        const int64_t toGoal = Square(G.x - g->locX) + Square(G.y - g->locY);
        const int64_t step = Square(dx) + Square(dy);
        if (g->sysLoc == T && T != 0) {
            // Only a group with this planet as its destination is put on the goal; a pursuer has
            // no destination and may fly past the flagship.
            if (g->dest == T && toGoal <= step) {
                g->locX = int16_t(G.x);
                g->locY = int16_t(G.y);
                Stop(m);
                dx = dy = 0;
            }
        } else if (g->sysLoc == T) {
            // In the outer system only a group with task 2 leaves at the edge; others may fly
            // beyond the box and come back.
            if (task == 2 && !(InsideExitBox(g, w) && !WarpsOut(g)) && Leave(g, m, w))
                return false;
        } else if (g->sysLoc != 0) {
            if (!(InsideExitBox(g, w) && !WarpsOut(g))) {
                if (Leave(g, m, w))
                    return false;
                // The velocity belongs to the view just left and must not shift the group off the
                // planet's place.
                dx = dy = 0;
                changedView = true;
            }
        } else if (task == 3 && g->dest != 0) {
            if (toGoal <= step) {
                g->locX = int16_t(G.x);
                g->locY = int16_t(G.y);
                Stop(m);
                dx = dy = 0;
            }
        } else if (step >= toGoal) {
            m->flags |= IP_MOTION_NO_COLLIDE;
            Stop(m);
            dx = dy = 0;
            if (g->dest == T) {
                // Picks the station on the side the group comes from, opposite to its heading:
                // heading 0 gives 136 >> 4 = 8, and heading 32 gives 264 % 256 = 8, so station 0.
                g->orbitPos = uint8_t(((4 * h + 136) % 256) >> 4);
                g->counter = uint16_t((GlobalRandom() % 5) * 16);
            }
            const int W = w.windowWidth, H = w.windowHeight;
            // The entry point lies back along the heading by 9/16 of the window's size, a little
            // more than half. Flying along the x axis in a window 640 wide, the group starts 360
            // pixels from the centre, 40 beyond the edge.
            const Point P{int16_t(w.centre.x - ((9 * W / 16) * SineTable[(h + 16) & 63] >> 14)),
                          int16_t(w.centre.y - ((9 * H / 16) * SineTable[h & 63] >> 14))};
            const IpPoint at = UnpackIpLocation(ScreenToIp(P, WIDEST_VIEW));
            g->locX = int16_t(at.x);
            g->locY = int16_t(at.y);
            g->sysLoc = uint8_t(T);
            changedView = true;
        }

        // 8. Icons turn only with the direction option.
        if (g_optShipDirectionIP) {
            if (g->iconKind & 2) {
                const uint16_t index = uint16_t(2 + (((h + 2) >> 2) & 15));
                // On an orbit the picture changes only when a turn is pending, so it keeps one
                // direction from station to station; in free flight it follows the heading every
                // frame.
                if (m->frame == 1 || !circling || (g->iconKind & 1)) {
                    m->frame = index;
                    g->iconKind &= uint8_t(~1);
                }
            } else if (g->iconKind & 4) {
                ++m->frame;
            }
            if (g->iconKind & IP_ICON_TWO_FORM) {
                if (Drawable* set = BorrowedIcons(g->dest != 0 ? TWO_FORM_AT_PLANET : TWO_FORM_IN_FLIGHT))
                    g->icons = set;
            }
            // The new heading is known only in the next frame, when the goal has moved on, so the
            // turn is left pending until then.
            if ((g->locX == G.x && g->locY == G.y) || changedView)
                g->iconKind |= 1;
        }
    }

    // 9. Move and show.
    g->locX = int16_t(g->locX + dx);
    g->locY = int16_t(g->locY + dy);
    m->nextPoint = GroupScreenPoint(g, V);
    m->flags &= uint8_t(~IP_MOTION_HIDDEN);
    if (g->sysLoc == F) {
        if (g->task & IP_TASK_TIMER) {
            m->flags |= IP_MOTION_NO_COLLIDE;
            // The group blinks while its timer runs: hidden at 99, shown at 98, and so on.
            if (g->counter & 1)
                m->flags |= IP_MOTION_HIDDEN;
        }
    } else {
        // A group in another view still moves, but can neither be seen nor touch anything here.
        m->flags |= IP_MOTION_HIDDEN | IP_MOTION_NO_COLLIDE;
    }
    return true;
}

// Compares upright boxes at the end points. A picture without bounds counts as a box of 4 by 4
// around its point, and boxes that only share an edge do not touch.
bool IpPicturesTouch(Frame* a, Point pa, Frame* b, Point pb)
{
    auto box = [](Frame* f, Point p) {
        Rect r{Point{int16_t(p.x - 2), int16_t(p.y - 2)}, Extent{4, 4}};
        Rect bounds;
        if (f && GetFrameBounds(f, &bounds)) {
            r.corner = Point{int16_t(p.x + bounds.corner.x), int16_t(p.y + bounds.corner.y)};
            r.extent = bounds.extent;
        }
        return r;
    };
    const Rect ra = box(a, pa), rb = box(b, pb);
    return ra.corner.x < rb.corner.x + rb.extent.width && rb.corner.x < ra.corner.x + ra.extent.width &&
           ra.corner.y < rb.corner.y + rb.extent.height && rb.corner.y < ra.corner.y + ra.extent.height;
}

// Tests the pictures along their way from the old point to the new one, so that two that cross
// within a frame are found too.
bool IpPicturesContact(Frame* a, Point aFrom, Point aTo, Frame* b, Point bFrom, Point bTo)
{
    // Without both images and a drawing context the pictures cannot be compared, so the boxes at
    // the end points decide.
    if (!a || !b || !a->image || !b->image || !CurrentContext)
        return IpPicturesTouch(a, aTo, b, bTo);
    CollisionControl ca{0, aTo, Stamp{aFrom, a}};
    CollisionControl cb{0, bTo, Stamp{bFrom, b}};
    return FindFrameContact(&ca, &cb, 257) != 0;
}

// Species numbers here run one above the race numbers in IpGroupIconKind: species 17 and 25 match
// races 16 and 24. Outside 1 to 25 the icon has no kind and keeps its frame.
uint8_t IpIconKindOfSpecies(uint32_t species)
{
    if (species == 17)
        return IP_ICON_ANIMATED;
    if (species == 25)
        return IP_ICON_DIRECTION | IP_ICON_TWO_FORM;
    if (species >= 1 && species <= 24)
        return IP_ICON_DIRECTION;
    return 0;
}

uint8_t IpGroupIconKind(unsigned race)
{
    // With shuffled ships the icon belongs to another species, so its kind must come from the
    // mapped one. A race without a fleet record falls through to the plain rule.
    if (g_optShipSeed) {
        if (const RaceFleet* r = GetRaceFleet(uint16_t(race)))
            return IpIconKindOfSpecies(Hook_mapShipShuffle(r->speciesId, 0));
    }
    return race == 16 ? IP_ICON_ANIMATED : race == 24 ? IP_ICON_DIRECTION | IP_ICON_TWO_FORM : IP_ICON_DIRECTION;
}

void FreeIpGroupIconSets(void)
{
    // The groups must get their race's icons back before the sets are deleted, or they would point
    // at freed drawables. A race without a fleet record leaves null, which drawing skips.
    if (GlobData.ipGroupQueue.pool) {
        for (QueueLink* l = GlobData.ipGroupQueue.head; l; l = l->succ) {
            IpGroup* g = LinkAs<IpGroup>(l);
            if (IsBorrowedIconSet(g->icons)) {
                const RaceFleet* r = GetRaceFleet(g->race);
                g->icons = r ? r->icons : nullptr;
            }
        }
    }
    for (Drawable*& set : g_iconSets) {
        if (set)
            DeleteDrawable(set);
        set = nullptr;
    }
}

// Takes one snapshot for the whole frame, so the groups step against the same flagship position.
// The visit must not be null, although FlagshipView alone would accept that.
IpGroupWorld CurrentIpGroupWorld(SystemVisit* v)
{
    IpGroupWorld w{};
    w.flagshipView = FlagshipView(v);
    w.viewRadius = v->sun.orbitRadius;
    const IpPoint ship = UnpackIpLocation(FlagshipIpLocation());
    w.shipX = int16_t(ship.x);
    w.shipY = int16_t(ship.y);
    w.sunX = v->sun.x;
    w.sunY = v->sun.y;
    w.planetCount = v->sun.moonCount > 15 ? 15 : v->sun.moonCount;
    for (unsigned i = 0; i < w.planetCount; ++i)
        w.planetLocation[i] = PlanetIpLocation(i);
    w.windowWidth = SpaceWindowWidth();
    w.windowHeight = SpaceWindowHeight();
    w.centre = SpaceWindowCentre();
    return w;
}

// Writes one line such as "pursuing=1 inner=2,2 station=3 near=120,85", with a dash for an empty
// entry. A group counts in at most one of the first three: inner lists a planet once per group,
// station once however many groups circle it.
void FormatIpGroupsState(char* out, size_t size)
{
    if (size == 0)
        return;
    unsigned pursuing = 0;
    // Four bytes per group hold a comma and a number of up to three digits.
    char inner[4 * MAX_IP_GROUPS + 1] = "";
    size_t used = 0;
    bool circled[16] = {};
    if (g_motionLive && GlobData.ipGroupQueue.pool) {
        for (QueueLink* l = GlobData.ipGroupQueue.head; l; l = l->succ) {
            const IpGroup* g = LinkAs<IpGroup>(l);
            const IpGroupMotion* m = IpGroupMotionOf(g);
            if (!m || (m->flags & IP_MOTION_GONE))
                continue;
            if (!(g->task & IP_TASK_DISENGAGED) && (g->task & IP_TASK_MASK) != 2 && g->dest == 0)
                ++pursuing;
            else if (g->sysLoc != 0 && used + 4 < sizeof inner)
                used += size_t(std::snprintf(inner + used, sizeof inner - used, "%s%u", used ? "," : "",
                                             unsigned(g->sysLoc)));
            else if (g->sysLoc == 0 && (g->task & IP_TASK_MASK) == 3 && g->dest != 0)
                circled[g->dest & 15] = true;
        }
    }
    // The shown group nearest the flagship: one in the flagship's view, not
    // hidden and not gone.
    char near[24] = "-";
    if (g_motionLive && GlobData.ipGroupQueue.pool && g_systemVisit) {
        const uint8_t view = CurrentIpGroupWorld(g_systemVisit).flagshipView;
        const Point ship = FlagshipIpPoint();
        // Below zero means none found yet; among equal distances the first in the queue stays.
        int64_t nearest = -1;
        for (QueueLink* l = GlobData.ipGroupQueue.head; l; l = l->succ) {
            const IpGroup* g = LinkAs<IpGroup>(l);
            const IpGroupMotion* m = IpGroupMotionOf(g);
            if (!m || (m->flags & (IP_MOTION_GONE | IP_MOTION_HIDDEN)) || g->sysLoc != view)
                continue;
            const int64_t d = Square(m->nextPoint.x - ship.x) + Square(m->nextPoint.y - ship.y);
            if (nearest < 0 || d < nearest) {
                nearest = d;
                std::snprintf(near, sizeof near, "%d,%d", int(m->nextPoint.x), int(m->nextPoint.y));
            }
        }
    }
    char station[3 * 16 + 1] = "";
    size_t stationUsed = 0;
    for (unsigned n = 1; n < 16; ++n)
        if (circled[n])
            stationUsed += size_t(std::snprintf(station + stationUsed, sizeof station - stationUsed, "%s%u",
                                                stationUsed ? "," : "", n));
    std::snprintf(out, size, "pursuing=%u inner=%s station=%s near=%s", pursuing, used ? inner : "-",
                  stationUsed ? station : "-", near);
}

// Null before a build has finished, and for a group that got no record because it is not in the
// system or the table was full.
IpGroupMotion* IpGroupMotionOf(const IpGroup* g)
{
    if (!g_motionLive || !g->element)
        return nullptr;
    return static_cast<IpGroupMotion*>(g->element);
}

void ClearIpGroupElements(void)
{
    // Lowered first, so no motion record is handed out while the links are taken apart.
    g_motionLive = false;
    FreeIpGroupIconSets();
    if (!GlobData.ipGroupQueue.pool)
        return;
    for (QueueLink* l = GlobData.ipGroupQueue.head; l; l = l->succ)
        LinkAs<IpGroup>(l)->element = nullptr;
}

void BuildIpGroupElements(void)
{
    ClearIpGroupElements();
    g_relinkCountdown = kRelinkFrames;
    g_orderShift = 0;
    SystemVisit* v = g_systemVisit;
    const uint8_t view = FlagshipView(v);
    KeepPeacefulPartingsIn(view);
    if (g_lastEncounterRace >= 0) {
        ForgetPeacefulParting(unsigned(g_lastEncounterRace));
        SetGroupsTask(uint16_t(g_lastEncounterRace), GROUP_ORDER_PURSUE);
        // Clearing the race makes sure that the next rebuild of the view does not send it after
        // the flagship again.
        g_lastEncounterRace = -1;
    }
    if (!GlobData.ipGroupQueue.pool)
        return;
    const int32_t V = v ? v->sun.orbitRadius : WIDEST_VIEW;
    unsigned n = 0;
    for (QueueLink* l = GlobData.ipGroupQueue.head; l && n < MAX_IP_GROUPS; l = l->succ) {
        IpGroup* g = LinkAs<IpGroup>(l);
        // A group passed over here keeps the null element set by the clearing above, so the other
        // functions skip it.
        if (!g->inSystem || RaceAllianceState(g->race) == 0)
            continue;
        IpGroupMotion* m = &g_motion[n++];
        *m = IpGroupMotion{};
        m->frame = 1;
        // Equal points mean a group that has not moved, until its first step sets both.
        m->point = m->nextPoint = GroupScreenPoint(g, V);
        g->iconKind = IpGroupIconKind(g->race);
        // Only a meeting sets the timer: this is the group met, and it was
        // sent back (a battle would have sent its race after the flagship),
        // so the talk ended in peace here.
        if ((g->task & (IP_TASK_TIMER | IP_TASK_DISENGAGED)) == (IP_TASK_TIMER | IP_TASK_DISENGAGED)) {
            // Keeps this group from meeting the flagship again until RunIpGroupsFrame has found
            // the two apart.
            m->flags |= IP_MOTION_CLEARING;
            if (!PartedInPeace(g->race))
                LogMessage(log_Info, "Parted in peace: no group of race %u meets the flagship in view %u.",
                           unsigned(g->race), unsigned(view));
            NotePeacefulParting(g->race, view);
        }
        if (g_optShipDirectionIP && (g->iconKind & IP_ICON_ANIMATED)) {
            if (Drawable* probes = BorrowedIcons(SMALL_PROBES))
                g->icons = probes;
            // A random start from 1 to 14 keeps the animated icons from running in step.
            m->frame = uint16_t(1 + GlobalRandom() % 14);
        }
        g->element = m;
    }
    g_motionLive = true;
}

// Steps the groups, then settles contacts between groups, and last looks for one with the
// flagship. The order matters: a group that steps back from another is tested against the flagship
// at the place it returned to.
void RunIpGroupsFrame(SystemVisit* v)
{
    if (!g_motionLive || !GlobData.ipGroupQueue.pool)
        return;
    const IpGroupWorld w = CurrentIpGroupWorld(v);
    KeepPeacefulPartingsIn(w.flagshipView);
    // The flagship's grace after an encounter: it passes through groups.
    bool shipCollides = true;
    // A counter of 3 gives three frames in which the flagship meets nobody; the groups still move
    // and bump into each other.
    if (const uint32_t escape = getGameState("ESCAPE_COUNTER"); escape != 0 && !ActivityFlagsSet(START_ENCOUNTER)) {
        setGameState("ESCAPE_COUNTER", int(escape - 1));
        shipCollides = false;
    }
    // The groups take their turns in an order that moves on by one every
    // 42 frames, so no group always handles the contacts first.
    IpGroup* order[MAX_IP_GROUPS];
    unsigned count = 0;
    for (QueueLink* l = GlobData.ipGroupQueue.head; l && count < MAX_IP_GROUPS; l = l->succ) {
        IpGroup* g = LinkAs<IpGroup>(l);
        IpGroupMotion* m = IpGroupMotionOf(g);
        if (m && !(m->flags & IP_MOTION_GONE))
            order[count++] = g;
    }
    if (--g_relinkCountdown == 0) {
        g_relinkCountdown = kRelinkFrames;
        ++g_orderShift;
    }
    IpGroup* live[MAX_IP_GROUPS];
    unsigned n = 0;
    for (unsigned k = 0; k < count; ++k) {
        // With three groups and a shift of 1 the turns go 1, 2, 0. With none the loop does not
        // run, so the remainder is never taken by 0.
        IpGroup* g = order[(k + g_orderShift) % count];
        // A group that leaves the system in this step stays out of the contact tests below.
        if (StepIpGroup(g, IpGroupMotionOf(g), w))
            live[n++] = g;
    }
    if (ActivityFlagsSet(START_ENCOUNTER))
        return;
    Frame* ship = g_flagshipFrames ? GetFrameAt(g_flagshipFrames, uint16_t(g_ipShipFacing & 15)) : nullptr;
    const bool autopilot = GlobData.autopilotTargetX != -1 && GlobData.autopilotTargetY != -1;
    auto icon = [](const IpGroup* g, const IpGroupMotion* m) -> Frame* {
        return g->icons ? GetFrameAt(GetFirstFrame(g->icons), m->frame) : nullptr;
    };
    // Groups touching each other: the one handling the contact steps back
    // when the other moved this frame and marks it hit; a group already hit
    // this frame (or meeting one that stood still) does not step back again.
    // Allied groups pass through everything while the autopilot flies.
    auto exempt = [autopilot](const IpGroup* g) { return autopilot && RaceAllianceState(g->race) == 1; };
    for (unsigned i = 0; i < n; ++i) {
        IpGroupMotion* a = IpGroupMotionOf(live[i]);
        if ((a->flags & IP_MOTION_NO_COLLIDE) || exempt(live[i]))
            continue;
        // Starting after i tests each pair once, and the group earlier in this frame's order is
        // the one that handles the contact.
        for (unsigned j = i + 1; j < n; ++j) {
            IpGroupMotion* b = IpGroupMotionOf(live[j]);
            if ((b->flags & IP_MOTION_NO_COLLIDE) || exempt(live[j]) ||
                !IpPicturesContact(icon(live[i], a), a->point, a->nextPoint, icon(live[j], b), b->point, b->nextPoint))
                continue;
            const bool otherMoved = b->nextPoint.x != b->point.x || b->nextPoint.y != b->point.y;
            if ((a->flags & IP_MOTION_HIT) || !otherMoved) {
                a->flags &= uint8_t(~IP_MOTION_HIT);
            } else {
                b->flags |= IP_MOTION_HIT;
                // The start place is in the same view as the present one, because a group that
                // changed views carries the no-collide flag and never gets here. Its velocity is
                // kept, so it tries the same course again.
                live[i]->locX = a->startX;
                live[i]->locY = a->startY;
                // Also makes the group count as standing still for the pairs that follow.
                a->nextPoint = a->point;
            }
        }
    }
    const Point shipPoint = FlagshipIpPoint();
    // The group met and sent back is free to meet the flagship again once
    // the two have been apart (grace or not, timer or not).
    for (unsigned i = 0; i < n; ++i) {
        IpGroupMotion* m = IpGroupMotionOf(live[i]);
        if ((m->flags & IP_MOTION_CLEARING) &&
            !IpPicturesContact(icon(live[i], m), m->point, m->nextPoint, ship, shipPoint, shipPoint))
            m->flags &= uint8_t(~IP_MOTION_CLEARING);
    }
    if (!shipCollides)
        return;
    for (unsigned i = 0; i < n; ++i) {
        IpGroup* g = live[i];
        IpGroupMotion* m = IpGroupMotionOf(g);
        if (m->flags & (IP_MOTION_NO_COLLIDE | IP_MOTION_CLEARING))
            continue;
        // The race parted from in peace in this view flies on past it.
        if (PartedInPeace(g->race))
            continue;
        if (autopilot && RaceAllianceState(g->race) == 1)
            continue;
        if (!IpPicturesContact(icon(g, m), m->point, m->nextPoint, ship, shipPoint, shipPoint))
            continue;
        // The first contact found ends the frame, so one encounter starts at a time. The timer of
        // 100 makes the group coast and blink afterwards, and together with the order to return it
        // is how BuildIpGroupElements recognises the group met.
        g_encounterGroup = g->groupNumber;
        g->task |= IP_TASK_TIMER;
        g->counter = 100;
        SetGroupsTask(g->race, GROUP_ORDER_RETURN);
        SetActivityFlags(START_ENCOUNTER);
        LogMessage(log_Info, "The flagship meets group %u of race %u.", unsigned(g->groupNumber), unsigned(g->race));
        return;
    }
}

// Mixes into the key what DrawIpGroups would show, under the same conditions, so a group that
// moves or changes its picture alters it. The key comes back unchanged when there is nothing to
// draw.
uint64_t IpGroupsDrawKey(uint64_t key)
{
    if (!g_motionLive || !GlobData.ipGroupQueue.pool)
        return key;
    for (QueueLink* l = GlobData.ipGroupQueue.head; l; l = l->succ) {
        const IpGroup* g = LinkAs<IpGroup>(l);
        const IpGroupMotion* m = IpGroupMotionOf(g);
        if (!m || (m->flags & (IP_MOTION_HIDDEN | IP_MOTION_GONE)) || !g->icons)
            continue;
        // Going through 16 bits turns a coordinate of -1 into 65535 instead of filling all the
        // upper bits.
        const uint64_t parts[4] = {uint64_t(reinterpret_cast<uintptr_t>(g->icons)), uint64_t(m->frame),
                                   uint64_t(uint16_t(m->nextPoint.x)), uint64_t(uint16_t(m->nextPoint.y))};
        for (uint64_t p : parts)
            key = (key ^ p) * 0x100000001B3ull;
    }
    return key;
}

// Draws at the end points of the last step, in queue order, so a later group covers an earlier one
// where they overlap.
void DrawIpGroups(void)
{
    if (!g_motionLive || !GlobData.ipGroupQueue.pool)
        return;
    for (QueueLink* l = GlobData.ipGroupQueue.head; l; l = l->succ) {
        const IpGroup* g = LinkAs<IpGroup>(l);
        const IpGroupMotion* m = IpGroupMotionOf(g);
        if (!m || (m->flags & (IP_MOTION_HIDDEN | IP_MOTION_GONE)) || !g->icons)
            continue;
        Frame* f = GetFrameAt(GetFirstFrame(g->icons), m->frame);
        if (!f)
            continue;
        const Stamp s{m->nextPoint, f};
        PutStamp(&s);
    }
}
