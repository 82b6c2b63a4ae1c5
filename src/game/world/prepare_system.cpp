// The generation driver run on every entry into a system: the sun, the
// planets with their orbit colours, and the inner system and orbit a stored
// position asks for.
#include <cstdint>
#include <cstring>

#include "core/options/option_globals.h"
#include "core/runtime/log.h"
#include "core/runtime/random.h"
#include "game/world/ip_geometry.h"
#include "game/world/system_generation.h"
#include "game/state/flagship_parts.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/star_data.h"
#include "game/state/state_files.h"
#include "graphics/frames/drawable.h"

// Returns the world a stored orbit names, or null when none is stored or it does not fit this
// system.
WorldDesc* PrepareSystem(void)
{
    SystemVisit* v = g_systemVisit;
    const StarRecord* star = g_currentStar;
    // Everything below draws from this one generator, so the same star gives the same system only
    // while the order of draws stays as it is.
    RandomGen_seed(g_systemRandom, SeedOfStar(star));
    const uint8_t size = StarSizeOf(star->type);
    WorldDesc& sun = v->sun;
    sun.parent = nullptr;
    sun.seed = RandomGen_next(g_systemRandom);
    sun.x = sun.y = 0;
    sun.displayPoint = Point{0, 0};
    sun.type = size;
    sun.specialPlanet = NO_SPECIAL_WORLD;
    sun.specialMoon = NO_SPECIAL_WORLD;
    sun.orbitRadius = WIDEST_VIEW;
    for (WorldDesc& p : v->planets)
        p.parent = &sun;
    v->generators->makePlanets(v);
    // For the sun, moonCount is the number of planets; the clamp keeps later indexes inside the
    // planets array.
    if (sun.moonCount > MAX_PLANETS)
        sun.moonCount = MAX_PLANETS;

    if (getGameState("PLANETARY_CHANGE")) {
        // Changes to the last visited world are still only in the visit, so they are saved before
        // the flag is cleared.
        WorldScanData scan{};
        for (int k = 0; k < 3; ++k)
            scan.retrievedMasks[k] = v->worldData.takenMask[k];
        static_assert(sizeof scan.nodes == sizeof v->worldData.nodeState);
        std::memcpy(scan.nodes, v->worldData.nodeState, sizeof scan.nodes);
        SaveWorldScanInfo(scan);
        setGameState("PLANETARY_CHANGE", 0);
    }
    for (int i = 0; i < MAX_PLANETS; ++i) {
        WorldDesc& p = v->planets[i];
        p.parent = &sun;
        p.displayPoint = Point{p.x, p.y};
        if (i < sun.moonCount) {
            // A scratch record supplies the temperature for the orbit colour and leaves the
            // visit's own world data alone.
            WorldData scratch{};
            GenerateWorldData(&scratch, &p);
            p.color = OrbitColorOfTemperature(scratch.temperature);
        }
    }

    const unsigned h = GlobData.ipPlanet;
    if (h != 0 && h > sun.moonCount) {
        LogMessage(log_Warning, "Warning: the stored inner system %u is not in this system of %u planets", h,
                   unsigned(sun.moonCount));
        // With both values cleared, the code below takes the outer view and returns null.
        GlobData.ipPlanet = 0;
        GlobData.inOrbit = 0;
    }
    if (GlobData.ipPlanet != 0) {
        // The sun's position keeps the stored location, which is put back if an orbit is resumed.
        sun.x = GlobData.ipLocationX;
        sun.y = GlobData.ipLocationY;
        SetFlagshipIpLocation(ScreenToIp(FlagshipIpPoint(), WIDEST_VIEW));
        v->nearWorld = &v->planets[GlobData.ipPlanet - 1];
        GenerateMoons(v, v->nearWorld);
        v->shownWorlds = v->moons;
        setGameState("PLANETARY_LANDING", 0);
    } else {
        v->nearWorld = nullptr;
        v->shownWorlds = v->planets;
    }

    // No parts give 17 and eight give 1; a ninth would wrap to 255 in the unsigned byte.
    v->turnWait = uint8_t(17 - 2 * CountFlagshipParts(2));
    v->maxSpeed = uint8_t(40 + 8 * CountFlagshipParts(1));

    const unsigned t = GlobData.inOrbit;
    // 1 stands for the planet itself and 2 for its first moon, so 3 selects moons[1].
    if (t != 0 && v->nearWorld && (t == 1 || t - 2 < v->nearWorld->moonCount)) {
        WorldDesc* world = t == 1 ? v->nearWorld : &v->moons[t - 2];
        GlobData.inOrbit = 0;
        GlobData.ipLocationX = sun.x;
        GlobData.ipLocationY = sun.y;
        return world;
    }
    if (t != 0) {
        LogMessage(log_Warning, "Warning: the stored orbit %u is not a world of this system", t);
        GlobData.inOrbit = 0;
    }
    return nullptr;
}
