/*
 * Places portals around the flagship and moves it between hyperspace and quasispace.
 * PlacePortalElements builds the elements from two counters in the game state; PortalCollision
 * then starts a transition or records a touch, and PortalElementDeath ends that touch. When a
 * transition is over, CompletePortalJump or CompleteQuasispaceArrival sets the new position and
 * side. They share QUENDEL_SPACE_SIDE: 0 is hyperspace and 3 quasispace, while 1 and 2 are the
 * same two spaces with the flagship still touching a portal.
 */
#include "game/hyperspace/quasispace.h"

#include <algorithm>
#include <cstdlib>

#include "core/runtime/log.h"
#include "game/battle/element.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/world/device_use.h"
#include "game/world/ip_geometry.h"
#include "game/world/system_visit.h"
#include "game/world/hyperspace_coords.h"
#include "game/hyperspace/hyperspace_flight.h"
#include "game/hyperspace/hyperspace_graphics.h"
#include "game/hyperspace/hyperspace_transition.h"
#include "game/state/star_data.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/frames/drawable.h"

namespace {

// The frame and its slot travel together, because the element is given both and they have to come
// from the same set.
struct PortalPlace {
    int16_t x, y;
    Frame* frame;
    Frame** images;  // the slot the frame belongs to
};

// The frame of a portal at an opening stage. The plain stars have a few
// stages (`plain`); the animated ones a frame per stage (`animated`), and
// the fully open portal cycles with the stars' animation counter, in
// quasispace through the frames swapped out of the ambient slot (the
// element then draws from that set's slot).
constexpr uint16_t ANIM_PORTAL_OPEN = 107;
constexpr uint16_t ANIM_EXIT_OPEN = 8;

PortalPlace PortalAt(int16_t x, int16_t y, uint16_t plain, uint16_t animated, bool exitInQuasispace)
{
    PortalPlace p{x, y, nullptr, g_hyperStarSlot};
    if (!g_hyperStarsAnimated) {
        p.frame = HyperStarFrame(plain);
    } else if (!exitInQuasispace) {
        const uint16_t counter = g_hyperspaceFlight.starAnimCounter;
        // Stage 103 shows frame 103, while stage 107 with the counter at 5 shows frame 112.
        p.frame = HyperStarFrame(animated >= ANIM_PORTAL_OPEN ? uint16_t(ANIM_PORTAL_OPEN + counter) : animated);
    } else if (animated < ANIM_EXIT_OPEN) {
        p.frame = HyperStarFrame(animated);
    } else {
        const uint16_t counter = g_hyperspaceFlight.starAnimCounter;
        // With nothing set aside, or no such frame in the set, the exit falls back to the still
        // frame 8 of the star set.
        Frame* cycle = g_setAsideSlot[0] ? GetFrameAt(g_setAsideSlot[0], uint16_t(ANIM_EXIT_OPEN + counter)) : nullptr;
        if (cycle) {
            p.frame = cycle;
            p.images = g_setAsideSlot;
        } else {
            p.frame = HyperStarFrame(ANIM_EXIT_OPEN);
        }
    }
    return p;
}

int32_t Side(void) { return int32_t(getGameState("QUENDEL_SPACE_SIDE")); }

void ClearAutopilot(void) { GlobData.autopilotTargetX = GlobData.autopilotTargetY = -1; }

// Reads the states as signed, so that the -1 written for an unset coordinate is recognised. Both
// must be set for the pair to count.
bool IsSet(const char* x, const char* y)
{
    return int32_t(getGameState(x)) != -1 && int32_t(getGameState(y)) != -1;
}

}  // namespace

void PutFlagshipAt(int32_t x, int32_t y)
{
    GlobData.sis.logX = UniverseToLogX(x);
    GlobData.sis.logY = UniverseToLogY(y);
}

// Advances the spawned portal's counter and puts up to two portals on the radar and in the display
// list: the spawned one, and the one that opens at a fixed place in the current space.
void PlacePortalElements(void)
{
    const Point f = FlagshipUniversePosition();
    const int32_t ax = ElementAreaHalfWidth(), ay = ElementAreaHalfHeight();
    PortalPlace list[2];
    int n = 0;
    const uint32_t c = getGameState("PORTAL_COUNTER");
    if (c) {
        // The first stage pins the portal to where the flagship is now; later stages reuse that
        // place, so the ship can fly away from it.
        if (c == 1)
            g_hyperspaceFlight.spawnedPortalPos = f;
        // Counter 1 gives plain frame 18 and animated frame 99. At 10, where the counter stops,
        // they are 22 and 107, the fully open portal.
        list[n++] = PortalAt(g_hyperspaceFlight.spawnedPortalPos.x, g_hyperspaceFlight.spawnedPortalPos.y,
                             uint16_t(PORTAL_FRAME_BASE + (c - 1) / 2),
                             uint16_t(std::min<uint32_t>(98 + c, ANIM_PORTAL_OPEN)), false);
        setGameState("PORTAL_COUNTER", c < 10 ? c + 1 : 10);
    }
    const uint32_t q = getGameState("QUENDEL_SPACE_COUNTER");
    if (q) {
        // A counter of 9 means fully open on both sides: frames 22 and 107 in hyperspace, 4 and 8
        // for the quasispace exit.
        if (Side() < 2)
            list[n++] = PortalAt(g_plotMap[0].x, g_plotMap[0].y, uint16_t(PORTAL_FRAME_BASE + q / 2),
                                 uint16_t(98 + q), false);
        else
            list[n++] = PortalAt(QUASI_CENTRE, QUASI_CENTRE, uint16_t(q / 2), uint16_t(q - 1), true);
    }
    const bool touching = Side() == 1 || Side() == 2;
    // Each element is inserted at the head of the list, so going backwards leaves the spawned
    // portal ahead of the fixed one.
    for (int i = n - 1; i >= 0; --i) {
        const PortalPlace& p = list[i];
        const int32_t dx = std::abs(p.x - f.x), dy = std::abs(p.y - f.y);
        if (dx < ax && dy < ay && FlagshipStatusContext && g_beaconFrames)
            AddRadarBlip(GetFrameAt(g_beaconFrames, BEACON_PORTAL), RadarPosition(p.x, p.y, f));
        // The radar shows portals across the whole element area, but an element is made only
        // within a twelfth of it: with a half width of 1200, up to 100 units away.
        if (dx > ax / 12 || dy > ay / 12)
            continue;
        Element* e = AddHyperspaceElement(PackUniversePoint(p.x, p.y));
        if (!e)
            continue;
        e->currentFrame = p.frame;
        e->currentImages = p.images;
        e->collision = PortalCollision;
        ApplyElementNextState(e);
        // During a touch the element needs the death callback, which notices when the flagship has
        // left. Otherwise the small collision shape is used, so the ship has to come close to the
        // centre to enter.
        if (touching) {
            e->death = PortalElementDeath;
        } else {
            e->collisionControl.stamp.frame = LastAmbientFrame();
            e->stateFlags &= uint16_t(~EF_MOVED);
        }
        InsertLink(&DisplayList, &e->link, DisplayList.head);
    }
}

void PortalCollision(Element* self, Point*, Element* other, Point*)
{
    if (!(other->stateFlags & EF_SHIP))
        return;
    const int32_t s = Side();
    if (s == 0 || s == 3) {
        // A ship that flies in starts the jump. One that appeared on the portal carries EF_STUCK
        // and only moves the side to touching, 0 to 1 or 3 to 2, so it is not sent straight back.
        if (!(other->stateFlags & EF_STUCK))
            StartHyperspaceTransition(self->currentLocation.x, self->currentLocation.y, other, TRANSITION_PORTAL);
        else
            setGameState("QUENDEL_SPACE_SIDE", s ^ 1);
    }
    // EF_STUCK on the portal tells PortalElementDeath that the ship was still on it in this frame.
    self->stateFlags |= EF_HIT | EF_STUCK;
}

// While the portal was touched and its counter still runs, the side stays as it is. Otherwise the
// touch is over and 1 goes back to 0, or 2 to 3, after which the portal can be entered again.
void PortalElementDeath(Element* e)
{
    if ((e->stateFlags & EF_STUCK) && getGameState("QUENDEL_SPACE_COUNTER") != 0)
        return;
    setGameState("QUENDEL_SPACE_SIDE", Side() > 1 ? 3 : 0);
}

void CompletePortalJump(void)
{
    GlobData.shipFacing = 0;
    setGameState("USED_BROADCASTER", 0);
    ClearAutopilot();
    // From hyperspace both kinds of portal lead to the centre of quasispace. The spawned one is
    // used up by the jump, while the fixed one makes an extended game forget its saved return
    // position.
    if (Side() < 2) {
        PutFlagshipAt(QUASI_CENTRE, QUASI_CENTRE);
        if (getGameState("PORTAL_COUNTER")) {
            LogMessage(log_Info, "Through the spawned portal into quasispace.");
            setGameState("PORTAL_COUNTER", 0);
            setGameState("QUENDEL_SPACE_SIDE", 3);
        } else {
            setGameState("QUENDEL_SPACE_SIDE", 3);
            if (GlobData.sis.extended) {
                setGameState("LAST_LOCATION_X", -1);
                setGameState("LAST_LOCATION_Y", -1);
            }
        }
        return;
    }
    // A saved return position serves for one trip and is then cleared; without one the flagship
    // comes out at the fixed portal.
    if (GlobData.sis.extended && IsSet("LAST_LOCATION_X", "LAST_LOCATION_Y")) {
        PutFlagshipAt(int32_t(getGameState("LAST_LOCATION_X")), int32_t(getGameState("LAST_LOCATION_Y")));
        setGameState("LAST_LOCATION_X", -1);
        setGameState("LAST_LOCATION_Y", -1);
    } else {
        PutFlagshipAt(g_plotMap[0].x, g_plotMap[0].y);
    }
    setGameState("QUENDEL_SPACE_SIDE", 0);
}

void CompleteQuasispaceArrival(void)
{
    setGameState("USED_BROADCASTER", 0);
    ClearAutopilot();
    const Point f = FlagshipUniversePosition();
    StarRecord* star = FindNextStarInArea(nullptr, &f, 5, 5);
    const StarRecord* first = &g_starArray[QUASI_STAR_BASE];
    if (!star && g_currentStar >= first && g_currentStar < first + NUM_QUASI_STARS) {
        // The glide ended more than 5 units from the star it touched: that
        // star (recorded by the touch) is still the one arrived at.
        star = g_currentStar;
    }
    g_currentStar = star;
    if (!star)
        return;  // no star arrived at: the flight goes on where the flagship is
    // The home star is no exit: it starts an encounter, and the flagship stays in quasispace. Its
    // known bit is 15.
    if (star->x == QUASI_HOME_X && star->y == QUASI_HOME_Y) {
        SetActivityFlags(START_ENCOUNTER);
        setGameState("KNOW_QS_PORTAL", getGameState("KNOW_QS_PORTAL") | 0x8000);
        return;
    }
    // The star's index in the quasispace block is also its index in g_portalMap. A star from
    // outside the block gives an index out of range and changes nothing more.
    const int i = int(star - first);
    if (i < 0 || i >= NUM_PORTALS - 1)
        return;
    PutFlagshipAt(g_portalMap[i].hyperX, g_portalMap[i].hyperY);
    // One bit per portal: arriving at index 3 adds 0x8.
    setGameState("KNOW_QS_PORTAL", getGameState("KNOW_QS_PORTAL") | (1u << i));
    setGameState("QUENDEL_SPACE_SIDE", 0);
}

// Runs at the end of each arrival animation and takes one leg of a saved route. In hyperspace with
// a quasispace target pending it opens a portal; in quasispace it steers for that target and
// clears it; back in hyperspace it restores the saved destination and clears that too, which ends
// the route.
void AdvancedAutopilotStep(void)
{
    if (!IsSet("ADV_AUTOPILOT_SAVE_X", "ADV_AUTOPILOT_SAVE_Y"))
        return;
    const bool quasiSet = IsSet("ADV_AUTOPILOT_QUASI_X", "ADV_AUTOPILOT_QUASI_Y");
    if (IsInHyperspace()) {
        if (quasiSet && GlobData.autopilotTargetX != -1 && GlobData.autopilotTargetY != -1) {
            UsePortalSpawner();
        } else {
            GlobData.autopilotTargetX = int16_t(getGameState("ADV_AUTOPILOT_SAVE_X"));
            GlobData.autopilotTargetY = int16_t(getGameState("ADV_AUTOPILOT_SAVE_Y"));
            setGameState("ADV_AUTOPILOT_SAVE_X", -1);
            setGameState("ADV_AUTOPILOT_SAVE_Y", -1);
        }
    } else if (quasiSet) {
        GlobData.autopilotTargetX = int16_t(getGameState("ADV_AUTOPILOT_QUASI_X"));
        GlobData.autopilotTargetY = int16_t(getGameState("ADV_AUTOPILOT_QUASI_Y"));
        setGameState("ADV_AUTOPILOT_QUASI_X", -1);
        setGameState("ADV_AUTOPILOT_QUASI_Y", -1);
    }
}
