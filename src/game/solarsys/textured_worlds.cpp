/*
 * Shows planets and moons as turning spheres with a rendered surface. PrepareTexturedWorld builds
 * a world's surface at first need and hangs it on the world's picture record; RotateSmallWorld
 * then turns it to the column for the game clock, and DrawTexturedWorld stamps it scaled to the
 * view. They must be called in that order, and the last two do nothing for a world without a
 * surface.
 */
#include "game/solarsys/textured_worlds.h"

#include <cmath>

#include "core/options/option_globals.h"
#include "core/resources/resource_index.h"
#include "core/runtime/random.h"
#include "core/startup/startup_globals.h"
#include "game/solarsys/world_picture.h"
#include "game/world/system_generation.h"
#include "game/world/system_visit.h"
#include "game/world/world_look.h"
#include "game/ui/worlds/world_render.h"
#include "game/state/game_clock.h"
#include "game/state/star_data.h"
#include "graphics/drawing/draw_scale.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/drawable.h"

namespace {

bool IsMoonOf(const SystemVisit* v, const WorldDesc* w) { return w->parent && w->parent != &v->sun; }

// These heights must equal those SmallWorldMapSize gives, because DrawTexturedWorld divides by
// them to find the scale.
int SourceHeight(const WorldDesc* w, bool moon)
{
    if (!moon)
        return 116;
    return (w->type & 0x7F) < 29 ? 28 : 44;
}

// The home system's worlds have fixed pictures (a surface and an elevation
// frame), tilts and day lengths, when the content has their masks.
struct HomeTexture {
    int planet, moon;  // moon -1: the planet itself
    const char* key;
    // A day length of 240 is one turn per game day, so 98 gives about 2.45 turns.
    int tilt, dayLength;
};
constexpr HomeTexture kHomeTextures[] = {
    {0, -1, "graphics.ipmercurymask", 3, 14160}, {1, -1, "graphics.ipvenusmask", 177, 58320},
    {2, -1, "graphics.earthmask", 23, 240},      {3, -1, "graphics.ipmarsmask", 24, 246},
    {4, -1, "graphics.ipjupitermask", 3, 98},    {5, -1, "graphics.ipsaturnmask", 27, 102},
    {6, -1, "graphics.ipuranusmask", 98, 172},   {7, -1, "graphics.ipneptunemask", 30, 182},
    {8, -1, "graphics.ipplutomask", 119, 1533},  {2, 1, "graphics.iplunamask", 0, 6960},
    {4, 0, "graphics.ipiomask", 0, 390},         {4, 1, "graphics.ipeuropamask", 0, 840},
    {4, 2, "graphics.ipganymedemask", 0, 1728},  {4, 3, "graphics.ipcallistomask", 0, 4008},
    {5, 0, "graphics.iptitanmask", 0, 3816},     {7, 0, "graphics.iptritonmask", 0, 4300},
    {8, 0, "graphics.ipcharonmask", 0, 1536},
};

// Finds the row by planet and moon number, both counted from 0. Null, also when the content lacks
// the mask, leaves the world with its generated look.
const HomeTexture* HomeTextureOf(const SystemVisit* v, const WorldDesc* w, bool moon)
{
    if (!g_currentStar || g_currentStar->plotId != 1)  // plot 1: Sol
        return nullptr;
    const int planet = moon ? PlanetNumber(v, w->parent) : PlanetNumber(v, w);
    const int m = moon ? MoonNumber(v, w) : -1;
    for (const HomeTexture& t : kHomeTextures)
        if (t.planet == planet && t.moon == m)
            return Res_hasKey(t.key) ? &t : nullptr;
    return nullptr;
}

}  // namespace

// Size of the surface map in columns and rows. Widths are whole-number quotients: a small moon
// gets 90 columns with the planet texture and 87 without, a larger one 141 or 137.
void SmallWorldMapSize(const WorldDesc* w, bool moon, bool planetTexture, int* width, int* height)
{
    const bool small = (w->type & 0x7F) < 29;
    if (moon) {
        *width = planetTexture ? (small ? 6776 : 10648) / 75 : (small ? 5880 : 9240) / 67;
        *height = small ? 28 : 44;
    } else {
        *width = planetTexture ? 374 : 363;
        *height = 116;
    }
}

void PrepareTexturedWorld(SystemVisit* v, WorldDesc* w, bool moon)
{
    WorldPicture* pic = PictureOf(v, w);
    // An existing surface is kept, so drawing code can call this every frame and pay for the
    // building once.
    if (!pic || pic->rotation.render || (w->type & 0x7F) >= NUM_PLANET_TYPES)
        return;
    // The world's data on the side: the visit's own stays as it is, and so
    // does the system generator's state.
    const WorldData saved = v->worldData;
    const uint32_t seed = g_systemRandom ? RandomGen_getSeed(g_systemRandom) : 0;
    v->worldData = WorldData{};
    GenerateWorldData(&v->worldData, w);
    WorldLook look = WorldLookOf(v, w);
    int dayLength = v->worldData.dayLength;
    // The look and day length are taken from the temporary data, so the visit's own can come back
    // only after both.
    v->worldData = saved;
    if (g_systemRandom)
        RandomGen_seed(g_systemRandom, seed);

    Drawable* mask = nullptr;
    if (const HomeTexture* home = HomeTextureOf(v, w, moon)) {
        // If the mask fails to load, the generated tilt and day length stay in use along with the
        // generated surface.
        if ((mask = static_cast<Drawable*>(LoadGfxResource(home->key)))) {
            look.predefined = mask;
            look.tilt = home->tilt;
            dayLength = home->dayLength;
        }
    }
    int W, H;
    SmallWorldMapSize(w, moon, g_optPlanetTexture != 0, &W, &H);
    auto* render = new WorldRender;
    OrbitViewOptions o = CurrentOrbitViewOptions();
    o.inOrbit = false;
    BuildWorldSurface(render, look, W, H, o);
    // The look refers to the mask, so it can go only once the surface is built.
    if (mask)
        DeleteDrawable(mask);
    pic->rotation.render = render;
    const int direction = RotationDirection(look.tilt);
    // Map columns per game day, negative for a backward spin: 374 columns and a day length of 240
    // give 374, one full turn. A length of 0 leaves the world still.
    w->spinSpeed = dayLength > 0 ? double(W) * direction * 240.0 / dayLength : 0.0;
    w->spin[0] = 0;  // frame toggle
    // Makes the next RotateSmallWorld render even if the column is unchanged or the world is far
    // away; otherwise there would be no first picture.
    w->spin[1] = 0xFF;  // no column yet
}

void RotateSmallWorld(WorldDesc* w)
{
    const WorldPicture* pic = PictureOf(w);
    WorldRender* r = pic ? pic->rotation.render : nullptr;
    if (!r || r->W <= 0)
        return;
    // Worlds far outside the view are not turned (once drawn): they cannot
    // be seen.
    const SystemVisit* v = g_systemVisit;
    // At a view radius of 1024, planets with orbits beyond 4096 are left as they are.
    if (v && w->spin[1] != 0xFF && int32_t(w->orbitRadius) > 4 * int32_t(v->sun.orbitRadius))
        return;
    // The column follows from the clock alone, so skipped frames cause no drift. A backward spin
    // gives a negative remainder, which is lifted into range: -10 of 374 becomes 364. The later
    // modulo catches a sum that rounds up to W itself.
    double column = std::fmod(w->spinSpeed * double(GameClockDaysElapsed()), double(r->W));
    if (column < 0)
        column += r->W;
    const int c = int(column) % r->W;
    // Rendering is the costly part, so it waits until the world has turned by a whole column.
    if (c == r->rot.column && w->spin[1] != 0xFF)
        return;
    w->spin[1] = 0;
    r->rot.column = c;
    r->rot.toggle ^= 1;
    RenderWorldFrame(r);
}

void DrawTexturedWorld(WorldDesc* w)
{
    const WorldPicture* pic = PictureOf(w);
    WorldRender* r = pic ? pic->rotation.render : nullptr;
    if (!r)
        return;
    SystemVisit* v = g_systemVisit;
    const bool moon = v && IsMoonOf(v, w);
    static const int kSizes[7] = {0, 3, 4, 7, 11, 15, 29};
    // Wanted height in pixels, doubled with each resolution step: size index 4 at factor 2 gives
    // 11 << 2 = 44. For a planet the scale is then 44 * 256 / 116 = 97, where 256 is full size.
    const int P = kSizes[w->sizeIndex < 7 ? w->sizeIndex : 6] << ResolutionFactor;
    const int h = SourceHeight(w, moon);
    // The scale settings are shared by other drawing, so the old values are kept and put back at
    // the end.
    const int oldMode = SetDrawScaleMode(2);
    const int oldScale = SetDrawScale(std::max(1, P * 256 / h));
    const Stamp s{w->displayPoint, SphereFrame(r)};
    PutStamp(&s);
    // The shield is stamped after the sphere, at the same point and scale, so that it covers it
    // exactly.
    if (Frame* shield = ShieldFrame(r)) {
        const Stamp t{w->displayPoint, shield};
        PutStamp(&t);
    }
    SetDrawScale(oldScale);
    SetDrawScaleMode(oldMode);
}

void FreeTexturedWorlds(SystemVisit* v)
{
    if (!v)
        return;
    // Goes over the whole array, not just the planets in use, so no sphere is left behind whatever
    // the present count is.
    for (WorldDesc& w : v->planets)
        FreeWorldSphere(PictureOf(v, &w));
    FreeTexturedMoons(v);
}

void FreeTexturedMoons(SystemVisit* v)
{
    if (!v)
        return;
    for (WorldDesc& w : v->moons)
        FreeWorldSphere(PictureOf(v, &w));
}
