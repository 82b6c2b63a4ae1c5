/*
 * Keeps the current visit and identifies its worlds by pointer: the parent tells a planet from a
 * moon, and the offset in its array is its number. The functions without arguments read
 * g_systemVisit, and IsInnerSystem needs a visit to be running. Taken surface nodes are one bit
 * each in a mask per node kind. SeedOfStar and CurrentWorldPlace tie the visit to its star's
 * record.
 */
#include "game/world/system_visit.h"

#include "core/options/option_globals.h"
#include "game/state/star_data.h"
#include "game/state/state_files.h"

SystemVisit* g_systemVisit = nullptr;
RandomGen* g_systemRandom = nullptr;

// Planet 254 and moon 253 stand for the sun's special planet and moon, while moon 255 means the
// planet itself. With specialPlanet 3, the pair 254 and 255 matches only planets[3].
bool MatchWorld(const SystemVisit* v, const WorldDesc* w, uint8_t planet, uint8_t moon)
{
    uint16_t p = planet, m = moon;
    if (p == 254)
        p = v->sun.specialPlanet;
    if (m == 253)
        m = v->sun.specialMoon;
    if (w->parent == &v->sun)
        return p == uint16_t(w - v->planets) && m == 255;
    if (p != uint16_t(w->parent - v->planets) || m == 255)
        return false;
    return m == uint16_t(w - v->moons);
}

bool IsPlanetWorld(const SystemVisit* v, const WorldDesc* w) { return w->parent == &v->sun; }
bool IsMoonWorld(const SystemVisit* v, const WorldDesc* w) { return w->parent != &v->sun; }

uint16_t PlanetNumber(const SystemVisit* v, const WorldDesc* w)
{
    // A moon answers with the number of the planet it circles.
    if (IsMoonWorld(v, w))
        w = w->parent;
    return uint16_t(w - v->planets);
}

uint16_t MoonNumber(const SystemVisit* v, const WorldDesc* w) { return uint16_t(w - v->moons); }

char MoonLetter(const SystemVisit* v, const WorldDesc* w)
{
    int before = 0;
    // Types 252, 253 and 255 use up no letter. For moon types 5, 253 and 7 the third moon counts 2
    // and gets B.
    for (const WorldDesc* m = v->moons; m <= w && m < v->moons + MAX_MOONS; ++m)
        before += m->type != 255 && m->type != 252 && m->type != 253;
    return char('A' + (before > 0 ? before - 1 : 0));
}

bool IsInSystem(void) { return g_systemVisit != nullptr; }
bool IsInOrbit(void) { return g_systemVisit != nullptr && g_systemVisit->inOrbit != 0; }
bool IsInnerSystem(void) { return g_systemVisit->shownWorlds != g_systemVisit->planets; }

bool IsMoonWorld(void)
{
    const SystemVisit* v = g_systemVisit;
    return v && v->nearWorld && IsMoonWorld(v, v->nearWorld);
}

int MoonNumber(void) { return IsMoonWorld() ? MoonNumber(g_systemVisit, g_systemVisit->nearWorld) : 0; }

bool IsNodeTaken(const WorldData* d, uint8_t kind, uint8_t node)
{
    return kind < 3 && node < MAX_NODES && (d->takenMask[kind] & (1u << node)) != 0;
}

// Returns the bit it set, so node 5 gives 32, or 0 when kind or node is out of range.
uint32_t MarkNodeTaken(WorldData* d, uint8_t kind, uint8_t node)
{
    if (kind >= 3 || node >= MAX_NODES)
        return 0;
    d->takenMask[kind] |= 1u << node;
    return 1u << node;
}

void ClearNodeTaken(WorldData* d, uint8_t kind, uint8_t node)
{
    if (kind < 3 && node < MAX_NODES)
        d->takenMask[kind] &= ~(1u << node);
}

uint16_t CountNodesTaken(const WorldData* d, uint8_t kind)
{
    return kind < 3 ? uint16_t(__builtin_popcount(d->takenMask[kind])) : 0;
}

uint32_t SeedOfStar(const StarRecord* star)
{
    uint32_t seed = PackUniversePoint(star->x, star->y);
    // The sum is unsigned and wraps past 32 bits.
    if (g_optSeedType > 1)
        seed += static_cast<uint32_t>(g_optCustomSeed);
    return seed;
}

bool CurrentWorldPlace(WorldScanPlace* place)
{
    // Static, so the counts outlive the call that hands them out through place; a later call
    // overwrites them.
    static uint8_t moonCounts[MAX_PLANETS];
    const SystemVisit* v = g_systemVisit;
    const StarRecord* star = g_currentStar;
    // The range check must come before the star's index is taken from its pointer.
    if (!v || !v->nearWorld || !star || star < g_starArray || star >= g_starArray + NUM_HYPER_STARS)
        return false;
    const unsigned count = v->sun.moonCount;
    if (count > MAX_PLANETS)
        return false;
    for (unsigned p = 0; p < count; ++p)
        moonCounts[p] = v->planets[p].moonCount;
    const bool moon = IsMoonWorld(v, v->nearWorld);
    *place = WorldScanPlace{static_cast<unsigned>(star - g_starArray), PlanetNumber(v, v->nearWorld),
                            moon ? int(MoonNumber(v, v->nearWorld)) : -1, count, moonCounts};
    // The place is already filled in when this test fails, so callers must go by the result.
    return place->planetIndex < place->planetCount;
}
