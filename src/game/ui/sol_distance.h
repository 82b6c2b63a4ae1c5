// How far the flagship is from Sol on the star map.
#pragma once

#include <cstdint>

// In hyperspace and in its star systems: the star-map distance to Sol's star
// (integer square root plus 5); 0 on Sol itself, in quasispace, or with no
// Sol placed.
uint32_t DistanceToSol(void);
