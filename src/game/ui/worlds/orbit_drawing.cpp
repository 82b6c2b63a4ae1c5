/*
 * Draws the orbiting world and its surface map through two graphics contexts of their own, putting
 * the caller's context back afterwards. Most functions work on the shared g_orbitWorld and do
 * nothing, or return a fallback, while it is null. An animation tick asks OrbitAnimationTick what
 * is due, draws the sphere picture already prepared, and only then renders the next one. The
 * contexts' clips are in screen coordinates, while drawing uses positions inside them.
 */
#include "game/ui/worlds/orbit_drawing.h"

#include "game/ui/screen_restore.h"

#include <algorithm>
#include <initializer_list>

#include "core/runtime/timing.h"
#include "core/startup/startup_globals.h"
#include "game/ui/worlds/world_render.h"
#include "game/state/game_clock.h"
#include "game/state/game_globals.h"
#include "game/state/kernel_globals.h"
#include "game/ui/screen_frame.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/frames/palette_transform.h"

WorldRender* g_orbitWorld = nullptr;
GraphicsContext* g_orbitContext = nullptr;

namespace {

// Made on first request and kept until FreeSurfaceMapContext. Its clip is fixed when it is made,
// so a map of another width needs the context freed first.
GraphicsContext* g_surfaceMapContext = nullptr;

// Draw-mode factors of the throbbing 3DO shield.
int ShieldFactor(WorldRender* po) { return ThrobbingShieldFactor(po->rot, ResolutionFactor); }

}  // namespace

Point OrbitPosition(void)
{
    const int f = ResolutionFactor;
    const int b = WindowType == 1 ? 16 << f : 0;
    // The halving is done after shifting down by f, so the result stays a multiple of 1 << f. On a
    // 320 x 240 screen with f 0 and no window border, x is (320 - 64 - 13) / 2 = 121 and y is 77.
    const int x = ((ScreenWidth - (64 << f) - 2 * b - (13 << f) - (WindowType == 1 ? 1 << f : 0)) >> f >> 1) << f;
    int y = ((((ScreenHeight - 2 * b - (13 << f)) >> f) - 5 - 67) >> 1) << f;
    if (g_orbitWorld && g_orbitWorld->opts.style == SPHERE_PC)
        y -= 2 << f;
    return Point{int16_t(x), int16_t(y)};
}

Rect OrbitViewRect(void)
{
    Rect r = SpaceWindowRect();
    const int f = ResolutionFactor;
    // Takes off the 67 rows SurfaceMapRect uses and 5 more between the two, both scaled by f.
    r.extent.height = int16_t(r.extent.height - ((67 << f) + (5 << f)));
    return r;
}

Rect SurfaceMapRect(int mapWidth)
{
    const Rect sw = SpaceWindowRect();
    const int f = ResolutionFactor;
    const int H = 67 << f;
    // The map sits against the right edge, its offset rounded down to a multiple of 1 << f. A map
    // wider than the window starts at the left edge instead of outside it.
    const int spare = ((sw.extent.width - mapWidth) >> f) << f;
    return Rect{Point{int16_t(sw.corner.x + std::max(spare, 0)), int16_t(sw.corner.y + sw.extent.height - H)},
                Extent{int16_t(mapWidth), int16_t(H)}};
}

void CreateOrbitContext(void)
{
    // A second call keeps the context and only sets its frame and clip again.
    if (!g_orbitContext)
        g_orbitContext = CreateGraphicsContext();
    GraphicsContext* old = SetGraphicsContext(g_orbitContext);
    SetForegroundFrame(ScreenFrame);
    const Rect r = OrbitViewRect();
    SetClipRect(&r);
    SetGraphicsContext(old);
}

void DestroyOrbitContext(void)
{
    if (!g_orbitContext)
        return;
    // The context must not be current when it is destroyed, or later drawing would go through a
    // dead one.
    if (CurrentContext == g_orbitContext)
        SetSpaceWindowContext();
    DestroyGraphicsContext(g_orbitContext);
    g_orbitContext = nullptr;
}

GraphicsContext* GetSurfaceMapContext(void)
{
    if (!g_surfaceMapContext) {
        g_surfaceMapContext = CreateGraphicsContext();
        GraphicsContext* old = SetGraphicsContext(g_surfaceMapContext);
        SetForegroundFrame(ScreenFrame);
        // Without a world the clip takes a default map width, and keeps it even if a world appears
        // later.
        const int W = g_orbitWorld ? g_orbitWorld->W : (243 << ResolutionFactor);
        const Rect r = SurfaceMapRect(W);
        SetClipRect(&r);
        SetGraphicsContext(old);
    }
    return g_surfaceMapContext;
}

bool HasSurfaceMapContext(void) { return g_surfaceMapContext != nullptr; }

void FreeSurfaceMapContext(void)
{
    if (!g_surfaceMapContext)
        return;
    if (CurrentContext == g_surfaceMapContext)
        SetSpaceWindowContext();
    DestroyGraphicsContext(g_surfaceMapContext);
    g_surfaceMapContext = nullptr;
}

void DrawOrbitingWorld(int x, int y, bool withBackground)
{
    WorldRender* po = g_orbitWorld;
    if (!po)
        return;
    // The batch holds backdrop, sphere and shield together; the backdrop must go first, since it
    // erases the previous picture.
    BeginDrawBatch();
    if (withBackground) {
        // Behind the sphere and its shield: the backdrop kept on the extra
        // screen.
        const int half = po->R + (po->shield ? ShieldMargin(true, po->R, ResolutionFactor) : 0) + 1;
        const Rect r{Point{int16_t(x - half), int16_t(y - half)}, Extent{int16_t(2 * half + 1), int16_t(2 * half + 1)}};
        RestoreScreenRect(&r);
    }
    Stamp s{Point{int16_t(x), int16_t(y)}, SphereFrame(po)};
    PutStamp(&s);
    if (Frame* shield = ShieldFrame(po)) {
        s.frame = shield;
        if (po->opts.style == SPHERE_3DO) {
            // ShieldFactor also moves the throb on, so each draw in this style counts as one throb
            // call. The old draw mode is put back for whatever follows.
            const DrawMode old = SetDrawMode(MakeDrawMode(DRAWMODE_ADDITIVE, ShieldFactor(po)));
            PutStamp(&s);
            SetDrawMode(old);
        } else {
            PutStamp(&s);
        }
    }
    EndDrawBatch();
}

// Grows an empty rectangle at (x, y) by whichever of the two frames exist. Each reach is scaled
// and rounded up: 37 pixels at scale 128 become 19, plus the 2 spare pixels.
Rect OrbitingWorldRect(int x, int y, int scale)
{
    WorldRender* po = g_orbitWorld;
    if (!po || scale <= 0)
        return Rect{Point{int16_t(x), int16_t(y)}, Extent{0, 0}};
    // A picture drawn scaled may start a pixel further out than its scaled
    // hot spot says and end two further: two pixels more on every side.
    const auto up = [scale](int v) { return (std::max(v, 0) * scale + 255) / 256 + 2; };
    int left = x, top = y, right = x, bottom = y;
    for (const Frame* f : {SphereFrame(po), ShieldFrame(po)}) {
        if (!f)
            continue;
        left = std::min(left, x - up(f->hotSpot.x));
        top = std::min(top, y - up(f->hotSpot.y));
        right = std::max(right, x + up(f->extent.width - f->hotSpot.x));
        bottom = std::max(bottom, y + up(f->extent.height - f->hotSpot.y));
    }
    return Rect{Point{int16_t(left), int16_t(top)}, Extent{int16_t(right - left), int16_t(bottom - top)}};
}

void DrawOrbitingWorldInPlace(void)
{
    if (!g_orbitContext)
        return;
    GraphicsContext* old = SetGraphicsContext(g_orbitContext);
    const Point p = OrbitPosition();
    DrawOrbitingWorld(p.x, p.y, true);
    SetGraphicsContext(old);
}

void DrawSurfaceMap(int sweepRow, Color colour)
{
    WorldRender* po = g_orbitWorld;
    if (!po)
        return;
    GraphicsContext* old = SetGraphicsContext(GetSurfaceMapContext());
    BeginDrawBatch();
    Stamp s{Point{0, 0}, SurfaceFrame(po)};
    const Color black{0, 0, 0, 255};
    if (colour == black) {
        PutStamp(&s);
    } else {
        // The tinted map is kept between calls and made again only for another colour or when
        // there is none yet.
        if (!(colour == po->sweepTintColor) || !po->sweepTint)
            MakeSweepTint(po, colour);
        const int H = po->H, W = po->W, f = ResolutionFactor;
        // Once the sweep reaches the last row the tinted map covers everything, so the plain one
        // is skipped.
        if (sweepRow < H - 1)
            PutStamp(&s);
        if (sweepRow >= 0) {
            // Clipping to rows 0 to sweepRow reveals just the swept part of the tinted map. The
            // full clip comes back before the glow, which reaches below that part.
            Rect clip;
            GetClipRect(&clip);
            Rect part = clip;
            part.extent.height = int16_t(std::min(sweepRow + 1, H));
            SetClipRect(&part);
            Stamp t{Point{0, 0}, GetFirstFrame(po->sweepTint)};
            PutStamp(&t);
            SetClipRect(&clip);
            const DrawMode oldMode = GetDrawMode();
            const Color oldColour = SetForegroundColor(colour);
            // The glow starts a row below the sweep and fades upwards. At f 0 the step is 48,
            // giving alphas 144, 96 and 48 on three rows; at f 2 it is 12, giving twelve rows.
            // Rows past the map's end are skipped but still use up a step.
            const int fade = std::max(1, 144 / (3 << f));
            int row = sweepRow + 1;
            for (int a = 144; a > 0 && row >= 0; a -= fade, --row) {
                if (row < H) {
                    SetDrawMode(MakeDrawMode(DRAWMODE_ALPHA, a));
                    DrawFilledRectXYWH(0, row, W, 1);
                }
            }
            // A dark edge runs ahead of the glow: one row at alpha 64, and at f 2 seven more
            // fading from 56 to 8.
            SetForegroundColor(black);
            SetDrawMode(MakeDrawMode(DRAWMODE_ALPHA, 64));
            if (sweepRow + 2 < H)
                DrawFilledRectXYWH(0, sweepRow + 2, W, 1);
            if (f == 2)
                for (int a = 56, r = sweepRow + 3; a >= 8 && r < H; a -= 8, ++r) {
                    SetDrawMode(MakeDrawMode(DRAWMODE_ALPHA, a));
                    DrawFilledRectXYWH(0, r, W, 1);
                }
            // Mode and colour go back only after the dark edge, which changes both again.
            SetDrawMode(oldMode);
            SetForegroundColor(oldColour);
        }
    }
    EndDrawBatch();
    SetGraphicsContext(old);
}

namespace {
// The turns of the world drawn by TickOrbitAnimation so far.
uint32_t g_worldTurnsDrawn;
}  // namespace

bool TickOrbitAnimation(bool lateClock, const Stamp* extraStamp)
{
    WorldRender* po = g_orbitWorld;
    if (!po)
        return false;
    // The flat style's scan tints are colour-map transforms: they move on
    // with the animation.
    if (po->dosSphere)
        XFormColorMap_step();
    // Only decides what is due and moves the deadlines on; the actions follow here in a fixed
    // order, clock first.
    const OrbitTickActions a = OrbitAnimationTick(po->rot, TimeCount_now(), po->opts.style, ResolutionFactor,
                                                  GlobData.sis.difficulty == 2, lateClock);
    if (a.clockTick)
        TickGameClock();
    // Drawing comes before rendering, so the screen gets the picture prepared by an earlier step.
    // The extra stamp goes into the caller's context, which is current again by then.
    if (a.redraw) {
        DrawOrbitingWorldInPlace();
        if (extraStamp)
            PutStamp(extraStamp);
        ++g_worldTurnsDrawn;
    }
    if (a.step)
        RenderWorldStep(po);
    return a.redraw;
}

uint32_t OrbitWorldTurnsDrawn(void) { return g_worldTurnsDrawn; }

uint32_t OrbitWorldFrameTicks(void)
{
    const WorldRender* po = g_orbitWorld;
    if (!po)
        return 0;
    // A turn is drawn when 14 ticks have passed since the last drawn one.
    const uint32_t turn = std::max<uint32_t>(RotationInterval(po->opts.style, ResolutionFactor), 1);
    // Rounds 14 up to whole turns: an interval of 6 ticks gives 18, while one of 70 stays 70. The
    // lower limit of 1 keeps the division valid.
    return turn * ((14 + turn - 1) / turn);
}

uint32_t OrbitWorldNextTurn(uint32_t fallback)
{
    const WorldRender* po = g_orbitWorld;
    return po ? po->rot.nextRotation : fallback;
}

uint32_t OrbitAnimationNextDue(uint32_t fallback)
{
    const WorldRender* po = g_orbitWorld;
    if (!po)
        return fallback;
    uint32_t due = po->rot.nextRotation;
    // The signed difference orders the two times correctly even when the tick counter wraps
    // between them.
    if (GlobData.sis.difficulty == 2 && static_cast<int32_t>(po->rot.nextClockTick - due) < 0)
        due = po->rot.nextClockTick;
    return due;
}

void TurnOrbitingWorld(void)
{
    WorldRender* po = g_orbitWorld;
    if (!po)
        return;
    if (po->dosSphere)
        XFormColorMap_step();
    // Passing false for the hard setting means no clock tick is ever reported. Turns drawn here
    // don't count in OrbitWorldTurnsDrawn.
    const OrbitTickActions a =
        OrbitAnimationTick(po->rot, TimeCount_now(), po->opts.style, ResolutionFactor, false, true);
    if (a.redraw)
        DrawOrbitingWorldInPlace();
    if (a.step)
        RenderWorldStep(po);
}

void RedrawWorldRotation(void)
{
    WorldRender* po = g_orbitWorld;
    if (!po)
        return;
    // The next picture is normally already rendered, in the old tint. Going back a step shows the
    // current position in the new tint, and the closing step prepares the next one again.
    RenderWorldStepBack(po);
    DrawOrbitingWorldInPlace();
    RenderWorldStep(po);
}

void ApplyScanTintToSphere(void)
{
    if (!g_orbitWorld || !g_orbitWorld->opts.tintPc)
        return;
    // The flat style's tint has to be started before the redraw below.
    if (g_orbitWorld->opts.style == SPHERE_PC)
        StartDosSphereTint(g_orbitWorld, g_orbitWorld->tintKind);
    RedrawWorldRotation();
}
