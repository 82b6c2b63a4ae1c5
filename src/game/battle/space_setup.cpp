/*
 * Builds the world of a battle or of hyperspace flight and takes it down again. InitSpace takes a
 * reference on the space graphics, resets the display list, lays out the stars and adds the
 * bodies; it returns 1 for hyperspace or quasispace and 2 otherwise. UninitSpace releases that
 * reference and writes the surviving crew back from the ship descriptors, so the two calls belong
 * in pairs.
 */
#include "game/battle/space_setup.h"

#include "core/startup/startup_globals.h"
#include "game/battle/battle_loop.h"
#include "game/battle/element.h"
#include "game/battle/ship_death.h"
#include "game/battle/ship_descriptor.h"
#include "game/battle/space_bodies.h"
#include "game/battle/space_graphics.h"
#include "game/battle/star_field.h"
#include "game/battle/starship.h"
#include "game/state/game_activity.h"
#include "core/content/content_dirs.h"
#include "core/runtime/timing.h"
#include "game/state/game_globals.h"
#include "game/state/kernel_globals.h"
#include "game/battle/player_input.h"
#include "graphics/frames/drawable.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/frames/context.h"
#include "media/sound/music_resume.h"
#include "media/sound/sound_effects.h"
#include "media/sound/sound_resources.h"

namespace {

int SpaceMargin(void) { return WindowType == 1 ? (16 << ResolutionFactor) : 0; }

}  // namespace

int InitSpace(void)
{
    LoadSpaceGraphics();
    InitSideShipQueues();
    if (IsInHyperOrQuasispace()) {
        ReinitQueue(&g_sideShipQueues[0]);
        ReinitQueue(&g_sideShipQueues[1]);
        AddBattleShip(0, SPECIES_FLAGSHIP, 0);
        // DrawStarField finds the primitive of star i at index i, so InitGalaxy must take its
        // primitives right after the reset, before any element is allocated.
        ResetDisplayList();
        InitStarTwinkle();
        InitGalaxy();
        return 1;
    }
    if (SpaceContext)
        SetGraphicsContext(SpaceContext);
    ResetDisplayList();
    InitGalaxy();
    if (SpaceContext) {
        const int m = SpaceMargin();
        SetForegroundFrame(ScreenFrame);
        // With WindowType 1 and ResolutionFactor 2 the margin is 64, and the width becomes
        // ScreenWidth - 256 - 128.
        const Rect clip{{int16_t(m), int16_t(m)},
                        {int16_t(ScreenWidth - (64 << ResolutionFactor) - 2 * m), int16_t(ScreenHeight - 2 * m)}};
        SetClipRect(&clip);
        SetBackgroundColor(Color{0, 0, 0, 0xFF});
        if (ScreenContext) {
            SetGraphicsContext(ScreenContext);
            SetBackgroundColor(Color{0, 0, 0, 0xFF});
            ClearDrawableArea();
            SetGraphicsContext(SpaceContext);
        }
    }
    if (CurrentActivity() == ACTIVITY_FINAL_BATTLE) {
        FreeBattlePlanetFrames();
    } else {
        // The asteroids come before the planet, so the order of random draws is fixed and they are
        // already linked when the planet looks for a place.
        for (int i = 0; i < 5; ++i)
            SpawnAsteroid(nullptr);
        SpawnPlanet();
    }
    return 2;
}

void UninitSpace(void)
{
    StopAllEffectChannels();
    FreeSpaceGraphics();
    // Crew elements still adrift are counted first, because the total is needed for each ship in
    // the next loop.
    int pods = 0;
    for (Element* e = FirstElement(); e; e = NextElement(e))
        if (e->stateFlags & EF_CREW)
            ++pods;
    StarShip* last[2] = {nullptr, nullptr};
    for (Element* e = FirstElement(); e; e = NextElement(e)) {
        if (!((e->stateFlags & EF_SHIP) || e->death == NextShipDeath) || !e->owner || !e->owner->descriptor)
            continue;
        StarShip* s = e->owner;
        ShipDescriptor* d = s->descriptor;
        // A ship without crew stays at zero. Otherwise the full count is added up to the maximum:
        // 10 crew and 3 adrift with room for 12 give 12.
        if (d->crew) {
            const int crew = d->crew + pods;
            d->crew = uint16_t(crew < d->maxCrew ? crew : d->maxCrew);
        }
        s->crew = d->crew;
        last[s->side & 1] = s;
        FreeShip(d, 1, 1);
        // The null descriptor makes the loop skip further elements of the same owner, so a ship is
        // freed once.
        s->descriptor = nullptr;
    }
    ClearActivityFlags(IN_BATTLE);
    const uint8_t activity = CurrentActivity();
    if (activity == ACTIVITY_ENCOUNTER && !ActivityFlagsSet(CHECK_ABORT)) {
        // Side 1 is stored before side 0. A missing isFleetEndless service counts as a fleet that
        // is not endless.
        for (int side = 1; side >= 0; --side)
            if (last[side] && !(g_battleServices.isFleetEndless && g_battleServices.isFleetEndless(side)) &&
                g_battleServices.storeBattleShipCrew)
                g_battleServices.storeBattleShipCrew(last[side]);
    }
    // An encounter keeps its ship queues; otherwise they are emptied, after the loops above have
    // finished with the ships in them.
    if (activity == ACTIVITY_ENCOUNTER)
        return;
    ReinitQueue(&g_sideShipQueues[0]);
    ReinitQueue(&g_sideShipQueues[1]);
    if (IsInHyperOrQuasispace())
        FreeStarTwinkle();
}
