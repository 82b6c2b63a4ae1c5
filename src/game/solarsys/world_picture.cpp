/*
 * Keeps one table of pictures and spheres for the worlds of a visit and finds a world's entry by
 * where its record lies in the visit. An entry owns its sphere and, with ownImage set, the
 * drawable behind its image; both are freed here. ResetWorldPictures returns the whole table to
 * its starting state, while the stale marks only ask for a new choice of frame.
 */
#include "game/solarsys/world_picture.h"

#include "game/ui/worlds/world_render.h"
#include "game/world/system_visit.h"
#include "graphics/frames/drawable.h"

namespace {

// The pictures of the visit the view shows, by the visit's own numbering.
struct VisitPictures {
    WorldPicture sun;
    WorldPicture planets[MAX_PLANETS];
    WorldPicture moons[MAX_MOONS];
};

constexpr WorldPicture kNoPicture{nullptr, PlanetOrbit{}, 255, false};

VisitPictures g_pictures = [] {
    VisitPictures p{};
    p.sun = kNoPicture;
    for (WorldPicture& w : p.planets)
        w = kNoPicture;
    for (WorldPicture& w : p.moons)
        w = kNoPicture;
    return p;
}();

void FreeOwnPicture(WorldPicture* p)
{
    // A frame of a shared set (the orbit objects, the planet strips) is only
    // let go of: the set is freed with the system's graphics.
    if (p->ownImage && p->image)
        DeleteDrawable(GetOwningDrawable(p->image));
    p->image = nullptr;
    p->ownImage = false;
}

void Reset(WorldPicture* p)
{
    // Both frees must run before the entry is overwritten, or the pointers to what it owns would
    // be lost.
    FreeOwnPicture(p);
    FreeWorldSphere(p);
    *p = kNoPicture;
}

}  // namespace

WorldPicture* PictureOf(const SystemVisit* v, const WorldDesc* w)
{
    if (!v || !w)
        return nullptr;
    if (w == &v->sun)
        return &g_pictures.sun;
    // The record's distance from the start of the array is the index: a pointer to v->planets[2]
    // gives g_pictures.planets[2].
    if (w >= v->planets && w < v->planets + MAX_PLANETS)
        return &g_pictures.planets[w - v->planets];
    if (w >= v->moons && w < v->moons + MAX_MOONS)
        return &g_pictures.moons[w - v->moons];
    return nullptr;
}

WorldPicture* PictureOf(const WorldDesc* w) { return PictureOf(g_systemVisit, w); }

void FreeOwnWorldPicture(WorldDesc* w)
{
    if (WorldPicture* p = PictureOf(w))
        FreeOwnPicture(p);
}

void FreeWorldSphere(WorldPicture* p)
{
    if (WorldRender* r = p ? p->rotation.render : nullptr) {
        FreeWorldRender(r);
        delete r;
        p->rotation.render = nullptr;
    }
}

void MarkPlanetPicturesStale(void)
{
    // Only the choice is voided: image, ownership and sphere stay until they are freed.
    for (WorldPicture& p : g_pictures.planets)
        p.imageIndex = 255;
}

void MarkMoonPicturesStale(void)
{
    for (WorldPicture& p : g_pictures.moons)
        p.imageIndex = 255;
}

void ResetWorldPictures(void)
{
    Reset(&g_pictures.sun);
    for (WorldPicture& p : g_pictures.planets)
        Reset(&p);
    for (WorldPicture& p : g_pictures.moons)
        Reset(&p);
}

int CountOwnWorldPictures(void)
{
    int n = 0;
    // A world with both an image of its own and a sphere counts as two; a shared frame counts as
    // nothing.
    auto count = [&n](const WorldPicture& p) { n += (p.ownImage && p.image ? 1 : 0) + (p.rotation.render ? 1 : 0); };
    count(g_pictures.sun);
    for (const WorldPicture& p : g_pictures.planets)
        count(p);
    for (const WorldPicture& p : g_pictures.moons)
        count(p);
    return n;
}
