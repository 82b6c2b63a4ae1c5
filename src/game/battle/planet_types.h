// The planet types by number: the word each type's pictures are keyed by
// ("planet.<word>.large" and so on).
#pragma once

constexpr int kPlanetTypeCount = 59;
extern const char* const PlanetTypeNames[kPlanetTypeCount];
