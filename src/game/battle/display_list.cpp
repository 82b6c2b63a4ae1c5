/*
 * Runs one battle frame over a linked list of pooled elements. ProcessDisplayList first ages,
 * moves and collides the elements while gathering the zoom and centre the ships call for, then
 * works out the view shift, and in a second pass shifts the survivors, frees the dying and chains
 * up what is to be drawn. Each element holds one entry of DisplayPrimitives from AllocElement to
 * FreeElement, and that entry is what reaches the screen. ResetDisplayList has to run before
 * elements are allocated, because it builds the chain of free primitives.
 */
#include "game/battle/element.h"

#include <cstdlib>
#include <cstring>

#include "core/options/option_globals.h"
#include "core/runtime/log.h"
#include "core/startup/startup_globals.h"
#include "game/battle/collision.h"
#include "game/battle/star_field.h"
#include "game/battle/starship.h"
#include "game/battle/battle_sounds.h"
#include "game/state/game_sound.h"
#include "game/state/game_activity.h"
#include "game/state/kernel_globals.h"
#include "game/battle/player_input.h"
#include "graphics/drawing/draw_scale.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/frames/context.h"
#include "graphics/frames/draw_image.h"
#include "graphics/frames/drawable.h"
#include "graphics/queue/draw_queue.h"

// DisplayList itself is made by the kernel load (or on first use here).
BatchPrimitive DisplayPrimitives[DISPLAY_PRIMITIVE_COUNT];
// First unused primitive. The rest follow through the next half of their links, and 0xFFFF means
// none is left.
uint16_t DisplayPrimFreeHead;
// First index in the low 16 bits, last in the high 16: 0x00090005 runs from primitive 5 to 9. All
// ones means empty.
uint32_t DrawList = 0xFFFFFFFF;

// In step mode 0 to 2, each step halving the scale; in smooth mode 256 to 1024, where 256 matches
// step 0. The reset values 3 and 1280 lie outside these ranges, so the first frame after a reset
// counts as a zoom change and sets the origin.
uint16_t g_spaceZoom = 3;
uint16_t g_spaceZoomMax = 2;
// World position shown at the top left of the space window, as x and y.
int32_t g_spaceOrigin[2];
uint8_t g_meleeZoomMode;
// High byte: frames per drawing; low byte: countdown. An interval of 3 draws every third frame, 0
// draws every frame and 255 draws none, while the battle itself still advances.
uint16_t g_battleSpeed;
bool (*g_hyperspaceMotion)(int32_t* dx, int32_t* dy);

namespace {

constexpr uint16_t NONE = 0xFFFF;

bool SmoothZoom(void) { return g_meleeZoomMode == 3; }

// The low half of links is the previous index and the high half the next.
uint16_t PrimPrev(uint16_t i) { return uint16_t(DisplayPrimitives[i].links); }
uint16_t PrimNext(uint16_t i) { return uint16_t(DisplayPrimitives[i].links >> 16); }
void SetPrimLinks(uint16_t i, uint16_t prev, uint16_t next)
{
    DisplayPrimitives[i].links = uint32_t(prev) | uint32_t(next) << 16;
}

// Pushes the entry on the head of the free chain, so the last one returned is the first reused.
void ReturnPrimitive(uint16_t index)
{
    SetPrimLinks(index, NONE, DisplayPrimFreeHead);
    DisplayPrimFreeHead = index;
}

void AppendToDrawList(uint16_t index)
{
    const uint16_t last = uint16_t(DrawList >> 16);
    if (uint16_t(DrawList) == NONE) {
        SetPrimLinks(index, NONE, NONE);
        DrawList = uint32_t(index) | uint32_t(index) << 16;
        return;
    }
    SetPrimLinks(index, last, NONE);
    SetPrimLinks(last, PrimPrev(last), index);
    DrawList = (DrawList & 0xFFFF) | uint32_t(index) << 16;
}

// Corrects by one span at most, so v must lie less than a span outside the range. With span 1000,
// -10 becomes 990 and 1000 becomes 0.
int16_t Wrap16(int32_t v, int32_t span)
{
    if (v < 0)
        v += span;
    else if (v >= span)
        v -= span;
    return int16_t(v);
}

int32_t Abs(int32_t v) { return v < 0 ? -v : v; }

// Builds the collision record's start, end and frame from the element's state.
void SetCollisionStart(Element* e, Frame** images, Frame* frame)
{
    // Collision units are world units divided by 4. Start and end are equal here;
    // PreProcessElement later moves just the end, which gives the path to test.
    CollisionControl& c = e->collisionControl;
    c.stamp.origin = Point{int16_t(e->currentLocation.x >> 2), int16_t(e->currentLocation.y >> 2)};
    c.end = c.stamp.origin;
    c.stamp.frame = CollisionFrameOf(images, frame);
}

}  // namespace

// Uses the full-size set, images[0], so that collision shapes do not depend on the zoom. Without
// such a set the frame stands for itself.
Frame* CollisionFrameOf(Frame** images, Frame* frame)
{
    if (!images || !images[0] || !frame)
        return frame;
    return GetMatchingFrame(images[0], frame);
}

// The arena is 32 windows wide and high in world units. For a 320 by 200 screen with WindowType 1
// and ResolutionFactor 0 the margin is 16, the window 224 by 168 and the arena 7168 by 5376.
ArenaSize GetArenaSize(void)
{
    const int margin = WindowType == 1 ? (16 << ResolutionFactor) : 0;
    ArenaSize a;
    a.windowWidth = int16_t(ScreenWidth - (64 << ResolutionFactor) - 2 * margin);
    a.windowHeight = int16_t(ScreenHeight - 2 * margin);
    a.width = 32 * int32_t(a.windowWidth);
    a.height = 32 * int32_t(a.windowHeight);
    return a;
}

// May be called again at no cost: an existing pool is kept as it is.
bool InitDisplayList(void)
{
    if (DisplayList.pool)
        return true;
    return InitQueue(&DisplayList, DISPLAY_LIST_CAPACITY, sizeof(Element)) != 0;
}

void UninitDisplayList(void)
{
    if (DisplayList.pool)
        UninitQueue(&DisplayList);
}

// Hands out a zeroed element with a primitive that is not drawn until the caller sets its kind.
// The caller must still link it into DisplayList. A missing or full pool gives null, but running
// out of primitives ends the program.
Element* AllocElement(void)
{
    if (!DisplayList.pool)
        return nullptr;
    QueueLink* link = AllocLink(&DisplayList);
    if (!link)
        return nullptr;
    Element* e = ElementOf(link);
    std::memset(e, 0, sizeof(Element));
    if (DisplayPrimFreeHead == NONE) {
        LogMessage(log_Error, "AllocElement: Out of display prims!");
        std::exit(1);
    }
    const uint16_t index = DisplayPrimFreeHead;
    DisplayPrimFreeHead = PrimNext(index);
    e->primIndex = index;
    DisplayPrimitives[index].kind = PRIM_NOT_DRAWN;
    DisplayPrimitives[index].flags = 0;
    return e;
}

// Gives back the primitive and the record. An element in the list has to go through RemoveElement
// first, as ProcessDisplayList does.
void FreeElement(Element* element)
{
    if (!element)
        return;
    ReturnPrimitive(element->primIndex);
    FreeLink(&DisplayList, &element->link);
}

void RemoveElement(Element* element)
{
    // The sound is detached while the record is still valid, since positions are read through the
    // element's address.
    if (g_optPositionalSfx && element)
        DetachSoundElement(element);
    RemoveLink(&DisplayList, &element->link);
}

namespace {

// Where a sound's element is drawn: its display primitive's point in the
// space window. Only records of the display list's pool have one; a copy
// of an element made on the stack plays without a position.
bool ElementSoundPoint(const void* element, SoundPoint* point)
{
    const uint8_t* at = static_cast<const uint8_t*>(element);
    const uint8_t* pool = DisplayList.pool;
    // The address must fall in the pool and on the start of a record; the remainder test rejects a
    // pointer into the middle of one.
    if (!at || !pool || at < pool || at >= pool + size_t(DisplayList.capacity) * DisplayList.linkSize ||
        size_t(at - pool) % DisplayList.linkSize != 0)
        return false;
    const Element* e = static_cast<const Element*>(element);
    if (e->primIndex >= DISPLAY_PRIMITIVE_COUNT)
        return false;
    const BatchPrimitive& prim = DisplayPrimitives[e->primIndex];
    Point p{};
    if (prim.kind == PRIM_STAMP || prim.kind == PRIM_STAMPFILL)
        p = prim.shape.stamp.origin;
    else if (prim.kind == PRIM_LINE)
        p = prim.shape.line.first;
    else
        p = prim.shape.point;
    *point = SoundPoint{p.x, p.y};
    return true;
}

}  // namespace

// Walks the whole list, so that no element keeps pointing at a record about to return to the pool.
// Handlers such as CrewPodPreprocess take the null as a cue to choose again.
void ClearTargetReferences(const Element* element)
{
    for (Element* e = FirstElement(); e; e = NextElement(e))
        if (e->target == element)
            e->target = nullptr;
}

// Copies the current state over the next one, not the other way round, which discards a pending
// move. The collision record follows unless the element is dying or does not collide.
void ApplyElementNextState(Element* element)
{
    element->nextLocation = element->currentLocation;
    element->nextFrame = element->currentFrame;
    element->nextImages = element->currentImages;
    if (!(element->stateFlags & (EF_DYING | EF_NO_COLLIDE)))
        SetCollisionStart(element, element->nextImages, element->nextFrame);
}

// Takes an element through the first half of a frame: death check, handler, motion, ageing.
// Results go to the next state, while the current one stays until PostProcessElement.
void PreProcessElement(Element* e)
{
    if (e->lifeSpan == 0) {
        if (e->owner)
            ClearTargetReferences(e);
        e->stateFlags |= EF_DYING;
        if (e->death)
            e->death(e);
    }
    // Read after the death handler, so one that clears EF_DYING lets the element continue through
    // the steps below.
    uint16_t flags = e->stateFlags;
    if (!(flags & EF_DYING)) {
        bool runPre = true;
        bool clearNew = false;
        if (flags & EF_NEW) {
            e->nextLocation = e->currentLocation;
            e->nextFrame = e->currentFrame;
            e->nextImages = e->currentImages;
            if (!(flags & (EF_DYING | EF_NO_COLLIDE)))
                SetCollisionStart(e, e->currentImages, e->nextFrame);
            // A new element other than a ship skips its handler on the first pass and appears
            // where it was created. A new ship runs it at once.
            if (!(flags & EF_SHIP))
                runPre = false;
            else if (!e->preprocess)
                clearNew = true;
        }
        if (runPre) {
            if (e->preprocess)
                e->preprocess(e);
            flags = e->stateFlags;
            // The handler may have changed the image, so the collision frame is looked up again
            // for an element that moved and can still collide.
            if ((flags & (EF_DYING | EF_MOVED | EF_NO_COLLIDE)) == EF_MOVED)
                e->collisionControl.stamp.frame = CollisionFrameOf(e->nextImages, e->nextFrame);
        }
        if (!(e->stateFlags & EF_NO_MOTION)) {
            int16_t dx, dy;
            Velocity_advance(&e->velocity, &dx, &dy, 1);
            if (dx || dy) {
                e->nextLocation.x = int16_t(e->nextLocation.x + dx);
                e->nextLocation.y = int16_t(e->nextLocation.y + dy);
                e->stateFlags |= EF_MOVED;
            }
        }
        // The collision start still holds the place from the last frame, so start and end now span
        // this frame's motion.
        if (!(e->stateFlags & (EF_DYING | EF_NO_COLLIDE)))
            e->collisionControl.end = Point{int16_t(e->nextLocation.x >> 2), int16_t(e->nextLocation.y >> 2)};
        // Counted down after the death check above: a life span of 1 gives this full pass, and the
        // element dies on the next.
        if (e->stateFlags & EF_TIMED)
            --e->lifeSpan;
        if (clearNew)
            e->stateFlags &= ~EF_NEW;
    }
    e->stateFlags &= ~(EF_HIT | EF_PRE_DONE | EF_POST_DONE);
    e->stateFlags |= EF_PRE_DONE;
}

// Links an entry in front of another, or at the end when `before` is 0xFFFF, and updates whichever
// end of the packed list changed.
void InsertDisplayPrimitive(uint32_t* list, uint16_t index, uint16_t before)
{
    uint16_t first = uint16_t(*list), last = uint16_t(*list >> 16);
    if (before == NONE) {
        SetPrimLinks(index, last, NONE);
        if (last != NONE)
            SetPrimLinks(last, PrimPrev(last), index);
        else
            first = index;
        last = index;
    } else {
        const uint16_t prev = PrimPrev(before);
        SetPrimLinks(index, prev, before);
        SetPrimLinks(before, index, PrimNext(before));
        if (prev != NONE)
            SetPrimLinks(prev, PrimPrev(prev), index);
        else
            first = index;
    }
    *list = uint32_t(first) | uint32_t(last) << 16;
}

// Chains all primitives as free in index order, 0 to the last, so none has to be returned singly.
void ResetDisplayList(void)
{
    InitDisplayList();
    g_meleeZoomMode = g_optSmoothMelee == 3 ? 3 : 0;
    g_spaceZoom = SmoothZoom() ? 1280 : 3;
    g_spaceZoomMax = SmoothZoom() ? 1024 : 2;
    ReinitQueue(&DisplayList);
    for (unsigned i = 0; i < DISPLAY_PRIMITIVE_COUNT; ++i)
        SetPrimLinks(uint16_t(i), NONE, i + 1 < DISPLAY_PRIMITIVE_COUNT ? uint16_t(i + 1) : NONE);
    DisplayPrimFreeHead = 0;
    DrawList = 0xFFFFFFFF;
    // Positional battle sounds read where their elements are drawn.
    SetElementPointReader(ElementSoundPoint);
}

namespace {

// One point of the world as a screen point of the space window.
Point ToScreen(int32_t x, int32_t y)
{
    x -= g_spaceOrigin[0];
    y -= g_spaceOrigin[1];
    // Both modes agree at matching zooms. A distance of 800 at smooth zoom 512 gives 800 * 256 /
    // 2048 = 100, and at step 1 it gives 800 >> 3 = 100.
    if (SmoothZoom()) {
        const int32_t d = 4 * int32_t(g_spaceZoom);
        return Point{int16_t(x * 256 / d), int16_t(y * 256 / d)};
    }
    const int shift = g_spaceZoom + 2;
    return Point{int16_t(x >> shift), int16_t(y >> shift)};
}

// The zoom wish of the ships seen so far.
struct ZoomWatch {
    int ships = 0;
    int32_t centreX, centreY;
    // Signed distance from the running centre to the latest ship, taken the shorter way round.
    int32_t sepX = 0, sepY = 0;
    uint16_t wish;
};

// Moves the centre halfway to each further ship and renews the wish, so the last ship's result
// stands. In an arena 7168 wide, with the centre at 100 and a ship at 7000, dx is 6900 - 7168 =
// -268 and the centre becomes -34, masked to -36. The centre may thus lie outside the arena;
// ProcessDisplayList wraps the shift made from it.
void WatchShip(ZoomWatch* w, const Element* e, const ArenaSize& a)
{
    const int32_t x = e->nextLocation.x & ~3, y = e->nextLocation.y & ~3;
    if (w->ships++ == 0) {
        w->centreX = x;
        w->centreY = y;
        w->sepX = w->sepY = 0;
    } else {
        int32_t dx = x - w->centreX, dy = y - w->centreY;
        if (dx < 0 && -dx > a.width / 2)
            dx += a.width;
        else if (dx > a.width / 2)
            dx -= a.width;
        if (dy < 0 && -dy > a.height / 2)
            dy += a.height;
        else if (dy > a.height / 2)
            dy -= a.height;
        w->sepX = dx;
        w->sepY = dy;
        w->centreX = (w->centreX + (dx >> 1)) & ~3;
        w->centreY = (w->centreY + (dy >> 1)) & ~3;
    }
    const int32_t adx = Abs(w->sepX), ady = Abs(w->sepY);
    const uint8_t activity = CurrentActivity();
    const int f = ResolutionFactor;
    if (!SmoothZoom()) {
        if (activity >= 3) {
            w->wish = 0;
            return;
        }
        // Half the arena in each direction. With a window 224 wide w16 is 3584: a separation over
        // 1792 asks for step 2, up to 896 allows step 0, and between them lies step 1.
        const int32_t w16 = 16 * a.windowWidth, h16 = 16 * a.windowHeight;
        if (w16 < 2 * adx || h16 < 2 * ady) {
            w->wish = 2;
        } else if (4 * adx <= w16 && 4 * ady <= h16) {
            uint16_t wish = 0;
            if (g_spaceZoom == 1 || g_spaceZoom == 2) {
                // Zooming in needs extra room, so ships near a limit do not make the zoom flicker.
                // At ResolutionFactor 0 with w16 3584, step 0 is entered from 896 when already
                // there, but from steps 1 and 2 it takes 800 or less.
                if (w16 < ((96 << f) + adx) * 4 || h16 < ((80 << f) + ady) * 4)
                    wish = 1;
            }
            if (wish == 0 && activity == 1)
                wish = 1;
            w->wish = wish;
        } else {
            w->wish = 1;
            if (g_spaceZoom == 2 && (w16 < ((96 << f) + adx) * 2 || h16 < ((80 << f) + ady) * 2))
                w->wish = 2;
        }
        return;
    }
    if (activity >= 3) {
        w->wish = 256;
        return;
    }
    // Reaches 1024 when the ships are a quarter of the arena apart; 896 in a width of 7168 gives
    // 512. The lower limit is needed on one axis alone, as the larger value wins.
    int32_t zx = adx * 1024 / (a.width / 4);
    if (zx < 256)
        zx = 256;
    if (zx > 1024)
        zx = 1024;
    int32_t zy = ady * 1024 / (a.height / 4);
    if (zy > 1024)
        zy = 1024;
    int32_t wish = zx > zy ? zx : zy;
    if (activity == 1 && wish < 512)
        wish = 512;
    w->wish = uint16_t(wish);
}

// The frame a stamp is drawn with at the current zoom: the matching frame of
// the zoom level's images (with `mipmap`, the next smaller level's frame is
// queued as its mipmap between the smooth zoom's steps). Only the display
// primitive takes it: the element keeps its full-size frame, the one the
// battle computes with (collision masks, sizes, whether its image changed),
// so that the zoom, a display setting of each player's own, never changes
// a battle and two netplay peers zoomed otherwise stay in step.
Frame* ZoomedFrame(const Element* e, bool mipmap)
{
    Frame** images = e->nextImages;
    Frame* frame = e->nextFrame;
    if (!images || !frame)
        return frame;
    if (!SmoothZoom()) {
        const int level = g_spaceZoom <= 2 ? g_spaceZoom : 0;
        return images[level] ? GetMatchingFrame(images[level], frame) : frame;
    }
    const int index = g_spaceZoom < 512 ? 0 : g_spaceZoom < 1024 ? 1 : 2;
    if (!images[index])
        return frame;
    Frame* chosen = GetMatchingFrame(images[index], frame);
    // At exactly 256 or 512 the chosen level already has the right size, so no mipmap is queued.
    if (mipmap && index < 2 && g_spaceZoom != (index == 0 ? 256 : 512) && images[index + 1]) {
        Frame* mip = GetMatchingFrame(images[index + 1], chosen);
        if (chosen && mip && chosen->image && mip->image)
            KMX_QueueSetMipmap(chosen->image, mip->image, mip->hotSpot.x, mip->hotSpot.y);
    }
    return chosen;
}

// The second pass's work on one element: screen place, post-process, the
// next state becomes the current one.
void PostProcessElement(Element* e, int mode, int32_t sx, int32_t sy, const ArenaSize& a)
{
    BatchPrimitive& prim = DisplayPrimitives[e->primIndex];
    // With neither a shift nor a zoom change, an element that is not new and has not moved keeps
    // its old screen place.
    if (mode != 0 || (e->stateFlags & (EF_NEW | EF_MOVED))) {
        if (prim.kind == PRIM_LINE) {
            const int16_t x0 = Wrap16(e->currentLocation.x + sx, a.width);
            const int16_t y0 = Wrap16(e->currentLocation.y + sy, a.height);
            // The second end is measured from the wrapped first end and not wrapped itself, so a
            // line crossing the arena's edge keeps its length and direction.
            const int16_t x1 = int16_t(x0 + (e->nextLocation.x - e->currentLocation.x));
            const int16_t y1 = int16_t(y0 + (e->nextLocation.y - e->currentLocation.y));
            prim.shape.line.first = ToScreen(x0, y0);
            prim.shape.line.second = ToScreen(x1, y1);
            e->nextLocation = Point{x1, y1};
        } else {
            const int16_t x = Wrap16(e->nextLocation.x + sx, a.width);
            const int16_t y = Wrap16(e->nextLocation.y + sy, a.height);
            e->nextLocation = Point{x, y};
            const Point p = ToScreen(x, y);
            if (prim.kind == PRIM_STAMP || prim.kind == PRIM_STAMPFILL) {
                prim.shape.stamp.origin = p;
                prim.shape.stamp.frame = ZoomedFrame(e, mode == 2 || (e->stateFlags & (EF_NEW | EF_MOVED)));
            } else {
                prim.shape.point = p;
            }
        }
    }
    // Runs after placing but before the next state replaces the current one, so the handler can
    // still compare the two.
    if (e->postprocess)
        e->postprocess(e);
    e->currentLocation = e->nextLocation;
    e->currentFrame = e->nextFrame;
    e->currentImages = e->nextImages;
    if (!(e->stateFlags & (EF_DYING | EF_NO_COLLIDE))) {
        const Point p{int16_t(e->currentLocation.x >> 2), int16_t(e->currentLocation.y >> 2)};
        // Both ends meet at the new place, the starting point for the next frame's path.
        e->collisionControl.stamp.origin = p;
        e->collisionControl.end = p;
    }
    e->stateFlags &= ~(EF_NEW | EF_MOVED | EF_PRE_DONE | EF_POST_DONE);
    e->stateFlags |= EF_POST_DONE;
    if (prim.kind < PRIM_NOT_DRAWN)
        AppendToDrawList(e->primIndex);
}

}  // namespace

void ProcessDisplayList(int clearFirst)
{
    if (StatusContext)
        SetGraphicsContext(StatusContext);
    const bool smooth = SmoothZoom();
    const uint16_t unset = smooth ? 1280 : 3;
    const ArenaSize a = GetArenaSize();
    ZoomWatch watch;
    watch.centreX = a.width / 2;
    watch.centreY = a.height / 2;
    watch.wish = g_spaceZoom;

    // Each element is tested against those from its successor on, so pairs are not repeated. The
    // successor is read again at the end of the loop, because handlers and collisions may have
    // added elements.
    for (Element* e = FirstElement(); e;) {
        if (!(e->stateFlags & EF_PRE_DONE))
            PreProcessElement(e);
        Element* next = NextElement(e);
        if (!(e->stateFlags & (EF_DYING | EF_NO_COLLIDE | EF_HIT)))
            TestElementCollisions(next, e, 257, EF_PRE_DONE);
        if (e->stateFlags & EF_SHIP)
            WatchShip(&watch, e, a);
        e = NextElement(e);
    }

    uint16_t zoom;
    if (watch.ships > 0)
        zoom = watch.wish;
    else if (g_spaceZoom != unset)
        zoom = g_spaceZoom;
    else
        zoom = smooth ? 256 : 0;

    // The shift that brings the ships' centre to the middle of the arena, taken the shorter way
    // round. A centre of -36 in a width of 7168 gives 3620, which wraps to -3548.
    int32_t sx = a.width / 2 - watch.centreX;
    if (Abs(sx) > a.width / 2)
        sx += sx < 0 ? a.width : -a.width;
    int32_t sy = a.height / 2 - watch.centreY;
    if (Abs(sy) > a.height / 2)
        sy += sy < 0 ? a.height : -a.height;
    if (watch.ships == 1 && (smooth || (g_playerControl[0] & 0x08) || (g_playerControl[1] & 0x08))) {
        // With a single ship the view glides instead of jumping: a width of 7168 allows 7168 / 75
        // = 95, masked to 92 world units a frame.
        const int32_t limX = (a.width / 75) & ~3, limY = (a.height / 75) & ~3;
        sx = sx > limX ? limX : sx < -limX ? -limX : sx;
        sy = sy > limY ? limY : sy < -limY ? -limY : sy;
    }

    // 0 leaves the view as it was, 1 shifts it, 2 means a new zoom, for which everything is placed
    // afresh.
    int mode;
    int32_t starDx = 0, starDy = 0;
    const bool hyper = IsInHyperOrQuasispace();
    // Has to come before the mode is chosen, since the hook can change the shift.
    if (hyper && (sx || sy) && g_hyperspaceMotion)
        g_hyperspaceMotion(&sx, &sy);
    if (zoom == g_spaceZoom) {
        mode = (sx || sy) ? 1 : (hyper ? 1 : 0);
        if (sx || sy) {
            starDx = sx;
            starDy = sy;
        }
    } else {
        if (!smooth) {
            // Centres the visible part: at step 1 a width of 7168 gives 3584 - 896 = 2688, and the
            // 1792 units from there fill a 224 wide window.
            g_spaceOrigin[0] = a.width / 2 - (a.width >> (4 - zoom));
            g_spaceOrigin[1] = a.height / 2 - (a.height >> (4 - zoom));
        } else {
            // With one ship left, smooth zooming in is held to 32 a frame, such as 1024 to 992.
            // Zooming out is not held back, and the reset value 1280 is excluded.
            if (zoom < g_spaceZoom && watch.ships == 1 && g_spaceZoom <= 1024 && g_spaceZoom - zoom > 32)
                zoom = uint16_t(g_spaceZoom - 32);
            g_spaceOrigin[0] = (a.width / 2 - int32_t(int64_t(a.width) * zoom / 4096)) & ~3;
            g_spaceOrigin[1] = (a.height / 2 - int32_t(int64_t(a.height) * zoom / 4096)) & ~3;
        }
        mode = 2;
        g_spaceZoom = zoom;
        starDx = sx;
        starDy = sy;
    }
    if (CurrentActivity() < 4)
        DrawStarField(mode, starDx, starDy);

    for (Element* e = FirstElement(); e;) {
        int32_t ex = sx, ey = sy;
        // The first pass did not reach this element, so it and those after it catch up here and
        // are tested from the head of the list. The shift is dropped from here on.
        if (!(e->stateFlags & EF_PRE_DONE)) {
            for (Element* n = e; n; n = NextElement(n)) {
                if (!(n->stateFlags & EF_PRE_DONE))
                    PreProcessElement(n);
                if (!(n->stateFlags & (EF_DYING | EF_NO_COLLIDE | EF_HIT)))
                    TestElementCollisions(FirstElement(), n, 257, EF_PRE_DONE | EF_POST_DONE);
            }
            sx = sy = 0;
            ex = ey = 0;
        } else {
            if (e->stateFlags & EF_HIT)
                e->stateFlags &= ~EF_HIT;
            else
                e->stateFlags &= ~EF_STUCK;
            if (e->stateFlags & EF_POST_DONE)
                ex = ey = 0;
        }
        // Fetched before the element is freed. A surviving element has its successor read again
        // after post-processing, which picks up additions.
        Element* next = NextElement(e);
        if (e->stateFlags & EF_DYING) {
            RemoveElement(e);
            FreeElement(e);
            e = next;
            continue;
        }
        PostProcessElement(e, mode, ex, ey, a);
        e = NextElement(e);
    }
    // Waits until the primitives are placed, because ElementSoundPoint reads them.
    if (g_optPositionalSfx)
        UpdateSoundPositions();

    if (SpaceContext)
        SetGraphicsContext(SpaceContext);
    const uint16_t activityWord = GameActivity.load();
    if ((activityWord & 0xFF) == 0 || !(activityWord & (CHECK_LOAD | CHECK_ABORT))) {
        const uint8_t interval = uint8_t(g_battleSpeed >> 8);
        bool draw = false;
        if (interval == 0) {
            draw = true;
        } else if (interval != 255) {
            uint8_t left = uint8_t(g_battleSpeed);
            if (left)
                --left;
            if (left == 0) {
                left = interval;
                draw = true;
            }
            g_battleSpeed = uint16_t(interval << 8 | left);
        }
        if (draw && SpaceContext) {
            if (clearFirst)
                ClearDrawableArea();
            if (smooth)
                SetDrawScale((g_spaceZoom < 512 ? 0x10000 : g_spaceZoom < 1024 ? 0x20000 : 0x40000) / g_spaceZoom);
            // The scale is 256 when the zoom equals the chosen image level's own: 0x10000 / 256
            // and 0x20000 / 512 both give it, while zoom 768 gives 170.
            DrawPrimitiveList(DisplayPrimitives, uint16_t(DrawList), 0);
            SetDrawScale(0);
        }
    }
    FlushSoundQueue();
    // Emptied even when nothing was drawn, so that the next frame's second pass starts a new
    // chain.
    DrawList = 0xFFFFFFFF;
}
