// The probe: a descriptor without behaviour.
#include "game/battle/ship_descriptor.h"
#include "game/ships/ship_modules.h"

namespace {

// Supplies a fixed descriptor with one crew, one energy, zero thrust and null callbacks, its only
// graphics key being for melee icons; XandrelProbe_init returns the same static object on each
// call without changing or scaling it.
ShipDescriptor g_template = {
    "xandrelprobe", 0, 0, 1, 1, 1, 1,
    nullptr, nullptr, "ship.drone.meleeicons",
    nullptr, nullptr, nullptr,
    0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    {nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr},
    nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, {0, 0, 0, 0, 0},
    nullptr, nullptr,
    {}, {}, {}, nullptr, nullptr,
    0, 0,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

}  // namespace

ShipDescriptor* XandrelProbe_init(void) { return &g_template; }
