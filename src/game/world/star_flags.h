// Per-star flags kept in game-state properties "SYS_<name>_<nn>": one bit
// per star, 32 stars per property.
#pragma once

constexpr const char* STAR_FLAG_MARKER = "PLYR_MARKER";
constexpr const char* STAR_FLAG_VISITED = "VISITED";

// The flag of star `starIndex` (0..501; -1: the current star). 0 for an
// index outside the star array or with no current star.
int TestStarFlag(int starIndex, const char* flagName);
// Flips it; does nothing for an index outside the star array.
void ToggleStarFlag(int starIndex, const char* flagName);
