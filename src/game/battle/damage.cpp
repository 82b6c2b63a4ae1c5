/*
 * Applies damage as lost crew for ships and lost hit points for the rest; whatever runs out gets
 * life span 0, which PreProcessElement turns into its death.
 */
#include "game/battle/damage.h"

#include "core/options/option_globals.h"
#include "game/battle/element.h"
#include "game/battle/ship_gauges.h"
#include "game/battle/player_input.h"

namespace {

bool HasComputerBit(int side) { return (g_playerControl[side] & 0x06) != 0; }

}  // namespace

void DoDamage(Element* e, int damage)
{
    // Damage is dropped for the side without computer bits when the other side has them; if both
    // or neither have them, it stands.
    if ((g_optGodModes == 2 || g_optGodModes == 3) && e->side != NEUTRAL_SIDE) {
        if (!HasComputerBit(0) && HasComputerBit(1) && e->side == 0)
            damage = 0;
        else if (HasComputerBit(0) && !HasComputerBit(1) && e->side == 1)
            damage = 0;
    }
    if (e->stateFlags & EF_SHIP) {
        if (!DeltaShipCrew(e, -damage)) {
            e->stateFlags |= EF_NO_COLLIDE;
            e->lifeSpan = 0;
        }
        return;
    }
    if (e->mass > IMMOVABLE_MASS)
        return;
    const uint8_t d = uint8_t(damage);
    // Damage equal to the hit points destroys: 3 against 3 takes the else branch.
    if (d < e->hitPoints) {
        e->hitPoints = uint16_t(e->hitPoints - d);
    } else {
        e->lifeSpan = 0;
        e->hitPoints = 0;
        e->stateFlags |= EF_NO_COLLIDE;
    }
}
