/*
 * Changes a ship's energy and crew within their limits and passes the change actually made on to
 * the status panel. Energy lives in the descriptor alone, while crew is held both there and in the
 * element's hitPoints, so the two must move together.
 */
#include "game/battle/ship_gauges.h"

#include "core/options/option_globals.h"
#include "game/battle/battle_panel_hooks.h"
#include "game/battle/element.h"
#include "game/battle/ship_descriptor.h"
#include "game/battle/starship.h"
#include "game/state/game_activity.h"
#include "game/battle/player_input.h"

namespace {

// The mask matches control nibbles 2 and 6 but not 1 or 8.
bool IsComputer(int side) { return (g_playerControl[side] & 0x06) != 0; }

}  // namespace

bool DeltaShipEnergy(Element* element, int delta)
{
    StarShip* ship = element->owner;
    ShipDescriptor* d = ship->descriptor;
    // In these modes a side facing the computer without being one neither spends nor gains energy,
    // yet its draws are reported as paid.
    if (g_optGodModes == 1 || g_optGodModes == 3) {
        if ((!IsComputer(0) && IsComputer(1) && element->side == 0) ||
            (IsComputer(0) && !IsComputer(1) && element->side == 1))
            return true;
    }
    if (delta < 0) {
        if (d->energy < uint8_t(-delta)) {
            ship->statusFlags |= SHIP_LOW_ENERGY;
            return false;
        }
    } else if (d->energy + delta > d->maxEnergy) {
        delta = d->maxEnergy - d->energy;
    }
    d->energy = uint8_t(d->energy + delta);
    ship->statusFlags &= uint16_t(~SHIP_LOW_ENERGY);
    ship->energyCounter = d->energyWait;
    if (g_battlePanel.deltaStatusBars)
        g_battlePanel.deltaStatusBars(d, ship->side, 0, delta);
    return true;
}

bool DeltaShipCrew(Element* element, int delta)
{
    if (CurrentActivity() == ACTIVITY_FINAL_BATTLE && element->side == 1)
        return true;
    StarShip* ship = element->owner;
    ShipDescriptor* d = ship->descriptor;
    bool alive = true;
    if (delta > 0) {
        const int total = element->hitPoints + delta;
        if (total > d->maxCrew) {
            element->hitPoints = d->maxCrew;
            delta = d->maxCrew - d->crew;
        } else {
            element->hitPoints = uint16_t(total);
        }
    } else if (delta < 0) {
        if (-delta < element->hitPoints) {
            element->hitPoints = uint16_t(element->hitPoints + delta);
        } else {
            // Clamped so that crew and hitPoints fall by the same amount: at 3 hitPoints a delta
            // of -5 becomes -3 and the result is false. A loss equal to the hitPoints counts as
            // death too.
            delta = -int(element->hitPoints);
            element->hitPoints = 0;
            alive = false;
        }
    }
    d->crew = uint16_t(d->crew + delta);
    if (g_battlePanel.deltaStatusBars)
        g_battlePanel.deltaStatusBars(d, ship->side, delta, 0);
    return alive;
}
