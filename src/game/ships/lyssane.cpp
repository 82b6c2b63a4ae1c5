// The Lyssane penetrator: a forward dagger and a lure that draws crew out
// of nearby enemy ships.
#include <cstdlib>

#include "core/runtime/utils.h"
#include "game/battle/computer_pilot.h"
#include "game/battle/crew_pods.h"
#include "game/battle/ship_gauges.h"
#include "game/battle/battle_sounds.h"
#include "game/ships/species_common.h"
#include "game/ships/ship_modules.h"

namespace {

// Fires a missile along the hull's facing and, on the special key, pulls crew out of enemy ships
// in range. Lyssane_init puts the handlers into one shared template. Postprocess charges for the
// lure and hands the ship to CrewLure, which leaves a relay element; CrewLure then runs a second
// time as the relay's death handler and spawns the pods. Intelligence edits the special bit after
// the common pilot has run.
constexpr uint16_t kMaxThrust = 36, kThrustIncrement = 9, kWeaponRange = 800;

ShipDescriptor g_template = {
    "penetrator", 0x80, 13, 12, 42, 16, 16,
    "ship.lyssane.text", "ship.lyssane.icons", "ship.lyssane.meleeicons",
    nullptr, nullptr, nullptr,
    0, 0, 0,
    kMaxThrust, kThrustIncrement, 1, 1, 5, 6, 1, 1, 8, 20, 2,
    {"ship.lyssane.graphics.penetrator.large", "ship.lyssane.graphics.penetrator.medium",
     "ship.lyssane.graphics.penetrator.small"},
    {"ship.lyssane.graphics.dagger.large", "ship.lyssane.graphics.dagger.medium",
     "ship.lyssane.graphics.dagger.small"},
    {nullptr, nullptr, nullptr},
    "ship.lyssane.graphics.captain",
    nullptr, nullptr, nullptr, nullptr, nullptr, {0, 0, 0, 0, 0},
    "ship.lyssane.ditty", "ship.lyssane.sounds",
    {}, {}, {}, nullptr, nullptr,
    0, kWeaponRange,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

int InitWeapon(Element* ship, Element* out[MAX_WEAPON_ELEMENTS])
{
    const int f = species::Factor();
    MissileSpec m = ShipMissile(ship);
    m.offset = int16_t(30 << f);
    m.speed = int16_t(120 << f);
    m.hitPoints = 1;
    m.damage = 2;
    m.lifeSpan = 10;
    m.blastOffset = int16_t(3 << f);
    out[0] = SpawnMissile(&m);
    return 1;
}

void CrewLure(Element* e)
{
    // Called on a ship, the function queues a relay with no life left whose death handler is this
    // same function. The relay lacks EF_SHIP, so the second run goes on to the search, working
    // from the position, side and owner copied here.
    if (e->stateFlags & EF_SHIP) {
        Element* relay = AllocElement();
        if (!relay)
            return;
        relay->stateFlags = EF_NEW | EF_NO_COLLIDE | EF_TIMED;
        relay->lifeSpan = 0;
        relay->currentLocation = relay->nextLocation = e->nextLocation;
        relay->side = e->side;
        relay->owner = e->owner;
        relay->target = nullptr;
        relay->death = CrewLure;
        AppendLink(&DisplayList, &relay->link);
        return;
    }
    const int32_t r = 208 << species::Factor();
    for (Element* v = FirstElement(); v; v = NextElement(v)) {
        if (!(v->stateFlags & EF_SHIP) || v->side == e->side || !v->owner)
            continue;
        const uint16_t crew = v->owner->descriptor->crew;
        if (crew < 2)
            continue;
        const int32_t dx = std::abs(v->nextLocation.x - e->nextLocation.x) >> 2;
        const int32_t dy = std::abs(v->nextLocation.y - e->nextLocation.y) >> 2;
        if (dx > r || dy > r || dx * dx + dy * dy > r * r)
            continue;
        // The yield falls with distance: at factor 0, r is 208, so distance 0 gives 9 pods, 104
        // gives 5 and 208 gives 1. The cap leaves one crew member aboard, so a crew of 4 at
        // distance 0 loses 3.
        int n = int(((r - IntSqrt(uint32_t(dx * dx + dy * dy))) * 8) / r + 1);
        if (n >= crew)
            n = crew - 1;
        if (species::GodModeSpares(v->side))
            n = 0;
        SpawnCrewPods(v, e, n);
    }
}

void Postprocess(Element* e)
{
    StarShip* s = e->owner;
    ShipDescriptor* d = s->descriptor;
    if (!(s->statusFlags & SHIP_SPECIAL) || s->specialCounter != 0)
        return;
    // The energy test comes after the key and counter tests because it spends the cost when it
    // succeeds; done earlier, it would charge a ship whose special is still waiting.
    if (!DeltaShipEnergy(e, -int(d->specialEnergyCost)))
        return;
    QueueBattleSound(d->sounds, 1, e);
    CrewLure(e);
    s->specialCounter = d->specialWait;
}

void Intelligence(Element* ship, EvaluationRecord* records, int count)
{
    StarShip* s = ship->owner;
    ShipIntelligenceCommon(ship, records, count);
    const EvaluationRecord& enemy = records[ENEMY_SHIP_INDEX];
    const ShipDescriptor* ed = enemy.object && enemy.object->owner ? enemy.object->owner->descriptor : nullptr;
    // A crew of 1 is passed over because CrewLure takes nothing from it.
    if (ed && !(ed->shipFlags & SHIPF_CREW_IMMUNE) && s->specialCounter == 0 && ed->crew > 1 && enemy.urgency <= 14)
        s->inputBits |= SHIP_SPECIAL;
    else
        s->inputBits &= uint8_t(~SHIP_SPECIAL);
}

}  // namespace

ShipDescriptor* Lyssane_init(void)
{
    // Scaling starts from the constants, not from the template's fields, so a second call gives
    // the same values: 36 becomes 144 at factor 2 however often this runs.
    g_template.maxThrust = ScaledAtFactor2(kMaxThrust);
    g_template.thrustIncrement = ScaledAtFactor2(kThrustIncrement);
    g_template.weaponRange = ScaledAtFactor2(kWeaponRange);
    g_template.intelligence = Intelligence;
    g_template.postprocess = Postprocess;
    g_template.initWeapon = InitWeapon;
    return &g_template;
}
