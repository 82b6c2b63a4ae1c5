/*
 * Gathers what a world looks like into one WorldLook, from its descriptor, its planet type and the
 * visit's world data. Temperature, tilt and the gas giant test come from v->worldData, so that
 * must already hold the data of the same world. In the home system, NamedWorldColorTable may add a
 * colour table of its own.
 */
#include "game/world/world_look.h"

#include <algorithm>

#include "game/state/kernel_globals.h"
#include "game/state/star_data.h"

WorldLook WorldLookOf(const SystemVisit* v, const WorldDesc* w)
{
    WorldLook look{};
    // The mask drops the shield bit and the cap keeps the index inside the table: 0x85 gives 5,
    // 0x7F gives 58.
    const int type = std::min(w->type & 0x7F, NUM_PLANET_TYPES - 1);
    // Works before g_planetTypes is set by using the table directly.
    const PlanetType& t = (g_planetTypes ? g_planetTypes : PlanetTypeTable)[type];
    look.seed = w->seed;
    look.type = SurfaceType{t.sizeTopoColumn, {t.surfaceParams[0], t.surfaceParams[1], t.surfaceParams[2],
                                               t.surfaceParams[3]}};
    look.colorTableKey = t.colorTableKey ? t.colorTableKey : "";
    look.xlatTableKey = t.xlatTableKey ? t.xlatTableKey : "";
    look.temperature = v->worldData.temperature;
    look.tilt = v->worldData.tilt;
    look.shielded = (w->type & SHIELDED_WORLD) != 0;
    look.gasGiant = v->worldData.atmosphere == 65535;
    // A moon takes its planet's position; other worlds use their own.
    const WorldDesc* placed = (w->parent && w->parent != &v->sun) ? w->parent : w;
    look.sunX = placed->x;
    look.sunY = placed->y;
    look.predefined = nullptr;
    // The home system's worlds with the Sol textures pack (plot 1 is Sol).
    look.solPack = g_solTexturesLoaded && g_currentStar && g_currentStar->plotId == 1;
    if (look.solPack && !look.shielded && !look.gasGiant) {
        const bool moon = w->parent && w->parent != &v->sun;
        look.namedColorTableKey = NamedWorldColorTable(type, moon, moon ? PlanetNumber(v, w->parent) : PlanetNumber(v, w));
    }
    return look;
}

// The type alone decides except for two: 22 depends on being a moon, and 27 on the planet number,
// which for a moon is its planet's.
std::string NamedWorldColorTable(int type, bool moon, int planetNumber)
{
    switch (type) {
    case 6: return "planet.mercury.colortable";
    case 7: return "planet.io.colortable";
    case 9: return "planet.ganymede.colortable";
    case 11: return "planet.titan.colortable";
    case 12: return "planet.europa.colortable";
    case 22: return moon ? "planet.callisto.colortable" : "planet.pluto.colortable";
    case 23: return "planet.mars.colortable";
    case 27: return planetNumber == 2 ? "planet.luna.colortable" : "planet.charon.colortable";
    case 38: return "planet.venus.colortable";
    case 46: return "planet.triton.colortable";
    default: return "";
    }
}
