// Instant travel of the flagship to the autopilot destination (the star
// map's warp): in hyperspace it enters the star found there.
#pragma once

void TeleportToDestination(void);
