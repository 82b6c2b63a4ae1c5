/*
 * Animates the flagship at both ends of a flight by swapping the ship element's preprocess
 * callback. On arrival the hook shows the last frame and PreprocessHyperspaceShip counts down to
 * the ship's facing, then hands over to the normal ship callbacks. On departure
 * StartHyperspaceTransition sets a glide toward the touched object and HyperspaceTransitionStep
 * counts up to the last frame, where CompleteTransition acts on the kind kept in turnWait.
 * EF_NO_COLLIDE is set when either animation begins.
 */
#include "game/hyperspace/hyperspace_transition.h"

#include "core/options/option_globals.h"
#include "game/battle/element.h"
#include "game/battle/starship.h"
#include "game/state/velocity.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/hyperspace/encounter_battle.h"
#include "game/world/hyperspace_coords.h"
#include "game/hyperspace/hyperspace_encounters.h"
#include "game/hyperspace/quasispace.h"
#include "graphics/frames/drawable.h"

namespace {

bool AutopilotSet(void) { return GlobData.autopilotTargetX != -1 && GlobData.autopilotTargetY != -1; }

void TurnTowardAutopilot(Element* e)
{
    if (!g_optSmartAutoPilot || !AutopilotSet() || !e->owner)
        return;
    const Point f = FlagshipUniversePosition();
    // Rounds an angle of 64 steps per turn to one of 16 facings: 5 gives 7 >> 2 = 1, and 63 gives
    // 65 >> 2 = 16, which the mask wraps to 0.
    e->owner->facing =
        uint16_t(((AngleFromDelta(GlobData.autopilotTargetX - f.x, f.y - GlobData.autopilotTargetY) + 2) >> 2) & 15);
}

void CompleteTransition(Element* e)
{
    DetachEncounterElements();
    ClearActivityFlags(IN_BATTLE);
    switch (e->turnWait) {
    case TRANSITION_ARRIVAL:
        GlobData.shipFacing = 0;
        GlobData.ipPlanet = 0;
        GlobData.inOrbit = 0;
        setGameState("USED_BROADCASTER", 0);
        // Sides 0 and 1 are hyperspace, where the star touched leads into its system; 2 and 3 are
        // quasispace, where it leads to a portal exit.
        if (getGameState("QUENDEL_SPACE_SIDE") < 2) {
            SetActivityFlags(START_INTERPLANETARY);
            setGameState("ESCAPE_COUNTER", 0);
        } else {
            CompleteQuasispaceArrival();
        }
        break;
    case TRANSITION_PORTAL:
        CompletePortalJump();
        break;
    default:
        // Stored plus one, so facing 0 stays distinct from the 0 that an arrival or a portal jump
        // leaves here.
        if (e->owner)
            GlobData.shipFacing = uint16_t(e->owner->facing + 1);
        PickBattlePlanet();
        SetActivityFlags(START_ENCOUNTER);
        break;
    }
    Velocity_clear(&e->velocity);
    DisplayPrimitives[e->primIndex].kind = PRIM_NOT_DRAWN;
}

}  // namespace

void StartHyperspaceTransition(int32_t x, int32_t y, Element* ship, uint8_t kind)
{
    ship->stateFlags |= EF_NO_COLLIDE;
    ship->preprocess = HyperspaceTransitionStep;
    ship->postprocess = nullptr;
    ship->turnWait = kind;
    const int facing = ship->owner ? ship->owner->facing : 0;
    // Counts the frame changes HyperspaceTransitionStep will make, so that glide and animation end
    // together. Facing f runs up to 15, then 0, 16 and on to the last frame; facing 0 goes
    // straight to 16. In a set of 40 frames that is 36 changes for facing 4 and 24 for facing 0.
    int n = CountFrames(ship->currentFrame) - (facing == 0 ? 16 : facing);
    if (n < 1)
        n = 1;
    // Multiplying by 32 before dividing keeps the fraction: 10 units over 36 frames give 8, not 0.
    Velocity_setComponents(&ship->velocity, (x - ship->currentLocation.x) * 32 / n,
                           (y - ship->currentLocation.y) * 32 / n);
}

void HyperspaceTransitionStep(Element* e)
{
    TurnTowardAutopilot(e);
    e->stateFlags |= EF_MOVED;
    const int n = GetFrameNumber(e->currentFrame);
    const int count = CountFrames(e->currentFrame);
    if (n == 0) {
        e->nextFrame = GetFrameAt(e->currentFrame, 16);
    } else if (n < 16) {
        e->nextFrame = GetFrameAt(e->currentFrame, uint16_t((n + 1) & 15));
    } else if (n + 1 < count) {
        e->nextFrame = GetFrameAt(e->currentFrame, uint16_t(n + 1));
    } else {
        CompleteTransition(e);
    }
}

// EF_STUCK on the flagship: only this step sets it, in the frame in which
// the flagship appears (a loaded game, or the end of the arrival), so that
// a portal or star it appears on is marked as touched instead of entered.
// The display list clears it again at the end of every frame in which the
// ship took no hit; nothing else sets or clears it.
int PreprocessHyperspaceShipHook(Element* e)
{
    // A loaded game skips the arrival animation. The flag is consumed here, and returning 0 lets
    // the ship's normal pre-processing go on in this frame.
    if (LastActivity.load() & CHECK_LOAD) {
        LastActivity.fetch_and(uint16_t(~CHECK_LOAD));
        e->currentLocation = e->nextLocation;
        e->currentFrame = e->nextFrame;
        e->currentImages = e->nextImages;
        ApplyElementNextState(e);
        e->stateFlags |= EF_STUCK;
        return 0;
    }
    e->stateFlags |= EF_NO_COLLIDE;
    e->preprocess = PreprocessHyperspaceShip;
    e->postprocess = nullptr;
    e->nextFrame = GetFrameAt(e->currentFrame, uint16_t(CountFrames(e->currentFrame) - 1));
    return 1;
}

void PreprocessHyperspaceShip(Element* e)
{
    TurnTowardAutopilot(e);
    const int n = GetFrameNumber(e->currentFrame);
    int next;
    if (n <= 16) {
        // The reverse of the departure order: 16, 0, 15, 14 and so on, so a ship facing 13 gets
        // there four frames after frame 16.
        next = n == 16 ? 0 : n == 0 ? 15 : n - 1;
        const int facing = e->owner ? e->owner->facing : 0;
        if (next == facing) {
            e->stateFlags &= uint16_t(~EF_NO_COLLIDE);
            e->preprocess = ShipPreprocess;
            e->postprocess = OnShipPostProcess;
        }
    } else {
        next = n - 1;
    }
    e->stateFlags |= EF_MOVED;
    e->nextFrame = GetFrameAt(e->currentFrame, uint16_t(next));
    // The flag is clear only when the facing was reached just above. The next state is then made
    // current at once, as for a loaded game, and the autopilot's next leg can begin.
    if (!(e->stateFlags & EF_NO_COLLIDE)) {
        e->currentLocation = e->nextLocation;
        e->currentFrame = e->nextFrame;
        e->currentImages = e->nextImages;
        ApplyElementNextState(e);
        e->stateFlags |= EF_STUCK;
        if (g_optAdvancedAutoPilot)
            AdvancedAutopilotStep();
    }
}
