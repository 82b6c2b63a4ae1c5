// The home star system: nine planets of fixed types, radii and moons with
// their own names and physical data, the home starbase as a moon of the
// third planet, a captive on the ninth and the abandoned moon base.
#pragma once

#include "game/planets/system_visit.h"

extern const SystemGeneratorSet SolGeneratorSet;
