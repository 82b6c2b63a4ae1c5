#include "game/lander/surface_contact.h"

#include <cstdlib>

#include "graphics/drawing/frame_contact.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"

namespace {

// The contact test asks for a current context; the surface keeps its own so
// that the answer never depends on which context drawing left current.
GraphicsContext* g_contactContext = nullptr;

}  // namespace

int SurfacePicturesTouch(Frame* a, Frame* b, int32_t dx, int32_t dy)
{
    if (!a || !b || !a->image || !b->image)
        return -1;
    if (std::abs(dx) > 0x3FFF || std::abs(dy) > 0x3FFF)
        return 0;
    if (!g_contactContext)
        g_contactContext = CreateGraphicsContext();
    if (!g_contactContext)
        return -1;
    CollisionControl ca{};
    ca.stamp.origin = Point{0, 0};
    ca.stamp.frame = a;
    ca.end = ca.stamp.origin;
    CollisionControl cb{};
    cb.stamp.origin = Point{int16_t(dx), int16_t(dy)};
    cb.stamp.frame = b;
    cb.end = cb.stamp.origin;
    GraphicsContext* old = SetGraphicsContext(g_contactContext);
    const int t = FindFrameContact(&ca, &cb, 1);
    SetGraphicsContext(old);
    return t > 0 ? 1 : 0;
}
