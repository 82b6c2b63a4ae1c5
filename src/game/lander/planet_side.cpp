/*
 * Runs one landing on the world in orbit, from crew boarding to the orbit screen redrawn after the
 * return or loss. RunPlanetSide builds the rules and hooks, copies the node elements of the
 * display list into a SurfaceWorld, plays the flight down and hands control to the input loop,
 * which calls DoPlanetSide once per frame. The surface simulation reports back through the Hook
 * functions, which update the visit's world data, the scan map and the panels. Drawing first turns
 * the world into a SurfaceScene and then paints it, either whole or where it differs from the
 * scene last shown. The state lives in the single g_excursion, so a second landing cannot run
 * inside a first, and the closing steps of RunPlanetSide must run before the next one starts.
 */
#include "game/lander/planet_side.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "core/options/option_globals.h"
#include "core/runtime/log.h"
#include "core/runtime/state_lines.h"
#include "core/runtime/random.h"
#include "core/runtime/timing.h"
#include "core/startup/startup_globals.h"
#include "game/battle/element.h"
#include "game/battle/space_bodies.h"
#include "game/battle/surface_node_elements.h"
#include "game/lander/lander_contacts.h"
#include "game/lander/lander_resources.h"
#include "game/lander/lander_status.h"
#include "game/ui/worlds/orbit_drawing.h"
#include "game/ui/screen_restore.h"
#include "game/world/planet_scan.h"
#include "game/world/settled_nodes.h"
#include "game/lander/surface_scene.h"
#include "game/lander/surface_world.h"
#include "game/world/system_visit.h"
#include "game/ui/worlds/world_render.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"
#include "game/state/game_hooks.h"
#include "game/ui/bevel_box.h"
#include "game/ui/flagship_panel.h"
#include "game/ui/panel_draw.h"
#include "game/ui/panel_menus.h"
#include "game/ui/input_loop.h"
#include "graphics/drawing/crossfade.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/text/font.h"
#include "graphics/text/text_run.h"

namespace {

// Ticks between surface frames, between game clock steps in the hard mode, and between two steps
// of the crew loading.
constexpr uint32_t FRAME_TICKS = 20;
constexpr uint32_t CLOCK_TICKS = 35;
constexpr uint32_t LOADING_TICKS = 28;

// Indexed by (shownFlash - 1) modulo the number of colours: a flash count of 1 gives white, 2 dark
// red, 6 yellow.
const Color kHitFlash[HIT_FLASH_FRAMES] = {
    {0xff, 0xff, 0xff, 0xff}, {0xde, 0x00, 0x00, 0xff}, {0xff, 0x39, 0x00, 0xff},
    {0xff, 0x73, 0x00, 0xff}, {0xff, 0xad, 0x00, 0xff}, {0xff, 0xe7, 0x00, 0xff},
};
// Indexed by the bolt's remaining life, capped at 7, so a life of 0 is the darkest grey and 7 or
// more is white.
const Color kLightning[8] = {
    {0x8c, 0x8c, 0x8c, 0xff}, {0x9c, 0x9c, 0x9c, 0xff}, {0xad, 0xad, 0xad, 0xff}, {0xbd, 0xbd, 0xbd, 0xff},
    {0xce, 0xce, 0xce, 0xff}, {0xde, 0xde, 0xde, 0xff}, {0xef, 0xef, 0xef, 0xff}, {0xff, 0xff, 0xff, 0xff},
};
// Indexed by (stun - 1) modulo 7: a stun of 1 is dark red, 7 is white, and 8 starts again at dark
// red.
const Color kStun[7] = {
    {0xde, 0x00, 0x00, 0xff}, {0xff, 0x39, 0x00, 0xff}, {0xff, 0x73, 0x00, 0xff}, {0xff, 0xad, 0x00, 0xff},
    {0xff, 0xe7, 0x00, 0xff}, {0xff, 0xff, 0x52, 0xff}, {0xff, 0xff, 0xff, 0xff},
};
// The pickup message fades in from red through orange and yellow to white
// and out again (indexed by frames left ÷ 2).
const Color kMessage[16] = {
    {0xff, 0x18, 0x00, 0xff}, {0xff, 0x52, 0x00, 0xff}, {0xff, 0x8c, 0x00, 0xff}, {0xff, 0xff, 0x00, 0xff},
    {0xff, 0xff, 0xff, 0xff}, {0xff, 0xff, 0xff, 0xff}, {0xff, 0xff, 0xff, 0xff}, {0xff, 0xff, 0xff, 0xff},
    {0xff, 0xff, 0xff, 0xff}, {0xff, 0xff, 0xff, 0xff}, {0xff, 0xff, 0xff, 0xff}, {0xff, 0xff, 0xff, 0xff},
    {0xff, 0xff, 0x00, 0xff}, {0xff, 0x8c, 0x00, 0xff}, {0xff, 0x52, 0x00, 0xff}, {0xff, 0x18, 0x00, 0xff},
};

// What one landing keeps between frames. The pictures are loaded at first use and stay until
// FreePictures; a null pointer means not loaded yet.
struct Excursion {
    SurfaceWorld world;
    bool running = false;
    // The tick at which the next frame is due. Pace moves it on, and RunPlanetSide sets it anew
    // once the slow loading is over.
    TimeCount nextFrame = 0;
    TimeCount nextClock = 0;
    int viewWidth = 0, viewHeight = 0;
    // Doubles as the switch between the two ways of drawing: while it is null, the surface goes to
    // the orbit view.
    GraphicsContext* pcView = nullptr;  // the PC style's box in the status panel
    // The lander's place at the last pickup, in surface units, so that the message can stay over
    // that spot while the lander moves on.
    Point messageAt{0, 0};
    std::array<Frame*, CREATURE_KINDS> life{};
    Drawable* lifeCan = nullptr;
    Drawable* misc = nullptr;
    // Compared with the next scene to find what to redraw. It must be marked invalid whenever
    // something else may have drawn over the view.
    SurfaceScene shown;       // what the view shows on the screen
    bool siteShown = false;   // the map shows the lander's marker at `site`
    Point site{0, 0};
};
Excursion g_excursion;

// The input loop receives a pointer to `base`, whose first member is the function it calls for
// each pass.
struct PlanetSideLoop {
    MenuLoopState base;
};

// The resolution as a shift count: a length of 16 becomes 16 << F(), which is 16 at factor 0 and
// 64 at factor 2.
int F(void) { return ResolutionFactor; }
bool PcStyle(void) { return g_optLanderStyle == 2; }

// Null when no system is being visited, so the callers test it before they touch the world data.
SystemVisit* Visit(void) { return g_systemVisit; }

// Where the surface is drawn: the PC style's box in the status panel, else
// the orbit view.
GraphicsContext* ViewContext(void)
{
    if (g_excursion.pcView)
        return g_excursion.pcView;
    // Without an orbit view the surface is drawn straight to the screen context.
    return g_orbitContext ? g_orbitContext : ScreenContext;
}

// Gives the PC box a context of its own, clipped to the box, so that view pixel 0,0 is the corner
// of the box. A second call keeps the open one. If the context cannot be made, pcView stays null
// and the drawing falls back to the orbit view.
void OpenPcView(void)
{
    if (g_excursion.pcView || !ScreenFrame)
        return;
    g_excursion.pcView = CreateGraphicsContext();
    if (!g_excursion.pcView)
        return;
    GraphicsContext* old = SetGraphicsContext(g_excursion.pcView);
    SetForegroundFrame(ScreenFrame);
    const Rect r = LanderViewRect(true);
    SetClipRect(&r);
    SetGraphicsContext(old);
}

void ClosePcView(void)
{
    if (!g_excursion.pcView)
        return;
    // A context must not be destroyed while it is the current one, or the next drawing call would
    // use freed memory.
    if (CurrentContext == g_excursion.pcView)
        SetGraphicsContext(ScreenContext);
    DestroyGraphicsContext(g_excursion.pcView);
    g_excursion.pcView = nullptr;
}

// Null for a drawable that failed to load or an index outside 0..maxIndex; the drawing code takes
// null as nothing to draw.
Frame* FrameOf(Drawable* d, int index)
{
    if (!d || index < 0 || index > d->maxIndex)
        return nullptr;
    return GetFrameAt(GetFirstFrame(d), uint16_t(index));
}

// Loads the pictures of a creature kind at first use. A failed load leaves the slot null, so the
// next call tries again.
Frame* LifeFrame(int kind, int image)
{
    if (kind < 0 || kind >= CREATURE_KINDS)
        return nullptr;
    // A reference into the cache, so that the assignment below stores the loaded frame for later
    // calls.
    Frame*& first = g_excursion.life[size_t(kind)];
    if (!first)
        first = LoadLifeFormFrames(kind);
    if (!first)
        return nullptr;
    // Going through the owning drawable lets FrameOf check the image number against that
    // creature's own frame count.
    return FrameOf(GetOwningDrawable(first), image);
}

Frame* MiscFrame(int index)
{
    if (!g_excursion.misc)
        g_excursion.misc = static_cast<Drawable*>(LoadGfxResource("graphics.miscdata"));
    return FrameOf(g_excursion.misc, index);
}

// The world's hooks.
int HookTake(void*, int kind, int node)
{
    // A special world's take slot may cover the view and the map.
    g_excursion.shown.valid = false;
    g_excursion.siteShown = false;
    SystemVisit* v = Visit();
    // With no visit or generators to ask, the node counts as gone, just as it does below when the
    // world has no handler for its kind.
    if (!v || !v->generators || !v->nearWorld)
        return 1;
    const SystemGeneratorSet* g = v->generators;
    // The role picks the handler: mineral and energy have their own, and what is neither goes to
    // the life handler.
    int (*slot)(SystemVisit*, WorldDesc*, uint16_t) =
        kind == SURFACE_MINERAL ? g->takeMineral : kind == SURFACE_ENERGY ? g->takeEnergy : g->takeLife;
    const int gone = slot ? slot(v, v->nearWorld, uint16_t(node)) : 1;
    // Marked unknown a second time because the handler may itself run surface frames, through
    // ScrollPlanetSide, which record the view and the marker as shown again.
    g_excursion.shown.valid = false;
    g_excursion.siteShown = false;
    return gone;
}

// Records the node twice: in the visit's world data and in the scan mask, which
// ReturnNodesToDisplayList reads to decide which elements to drop.
void HookMarkTaken(void*, int kind, int node)
{
    g_excursion.siteShown = false;  // the map shows the node gone
    if (SystemVisit* v = Visit())
        MarkNodeTaken(&v->worldData, uint8_t(kind), uint8_t(node));
    // The check keeps the shift within 32 bits as well as the index in range. Node 5 sets bit
    // 0x20.
    if (kind >= 0 && kind < 3 && node >= 0 && node < 32)
        g_scanWorld.takenMask[kind] |= 1u << node;
}

// The reverse of HookMarkTaken. Both records have to be cleared, or the node would still vanish
// from the display list at the end.
void HookClearTaken(void*, int kind, int node)
{
    g_excursion.siteShown = false;
    if (SystemVisit* v = Visit())
        ClearNodeTaken(&v->worldData, uint8_t(kind), uint8_t(node));
    if (kind >= 0 && kind < 3 && node >= 0 && node < 32)
        g_scanWorld.takenMask[kind] &= ~(1u << node);
}

// For a mineral node, nodeState holds how much has been taken so far, not what is left;
// TakeNodesFromDisplayList subtracts it from the full amount.
void HookAddTaken(void*, int node, int amount)
{
    SystemVisit* v = Visit();
    if (!v || node < 0 || node >= MAX_NODES)
        return;
    const int sum = v->worldData.nodeState[MINERAL_NODES][node] + amount;
    // Held at 255 so that the byte cannot wrap: 250 taken plus 10 more is stored as 255, not as 4,
    // which would bring minerals back.
    v->worldData.nodeState[MINERAL_NODES][node] = uint8_t(sum > 255 ? 255 : sum);
}

// Counts the generated and the settled mineral nodes together; 0 when the world has no mineral
// generator.
int HookNodeCount(void*)
{
    SystemVisit* v = Visit();
    if (!v || !v->generators || !v->nearWorld || !v->generators->makeMineralNodes)
        return 0;
    return MineralNodesWithSettled(v, v->nearWorld, ALL_NODES, nullptr);
}

// A scattered lump settled: a new mineral node of the world.
void HookSettle(void*, int node, int element, int amount, int mapX, int mapY)
{
    SystemVisit* v = Visit();
    if (!v || !v->nearWorld || node < 0 || node >= MAX_NODES)
        return;
    SettleMineralNode(v, v->nearWorld, node, element, amount, mapX, mapY);
    // The node number may have been used before, so its taken amount starts again at zero and the
    // next landing finds the full amount.
    v->worldData.nodeState[MINERAL_NODES][node] = 0;
}

void HookChange(void*)
{
    setGameState("PLANETARY_CHANGE", 1);
    g_excursion.siteShown = false;  // a node vanished, shrank or was made
}

// Falls back to category 0 when the table is absent or the element is out of range, so a picture
// can still be chosen.
int HookCategory(int element)
{
    return g_elementCategories && element >= 0 && element < NUM_ELEMENTS ? g_elementCategories[element] : 0;
}

// The simulation reports these events by the sound they make, so the log lines hang on the sound
// index.
void HookSound(void*, int index, int priority)
{
    PlayLanderSound(index, priority);
    if (index == LANDER_SOUND_SHOT_HIT)
        LogMessage(log_Info, "A shot hits a creature.");
    else if (index == LANDER_SOUND_CREW_LOST)
        LogMessage(log_Info, "A crew member of the lander is lost.");
}

// Draws one crew slot of the lander picture, filled or empty. The slot's place is relative to the
// lander picture, so the origin from LanderPanelContext is added before stamping.
void DrawCrewSlot(int slot, bool filled)
{
    Point origin{};
    GraphicsContext* ctx = LanderPanelContext(&origin);
    if (!ctx || slot < 0 || slot >= LANDER_MAX_CREW)
        return;
    const SlotPoint p = CrewSlotPoint(slot, PcStyle(), F());
    // The PC box takes its crew pictures from a drawable of its own, with the same frame numbers.
    Frame* frame = LanderFrame(PcStyle() ? LANDER_PC_DRAWABLE : LANDER_DRAWABLE,
                               filled ? LANDER_CREW_FRAME : LANDER_EMPTY_SLOT_FRAME);
    if (!frame)
        return;
    GraphicsContext* old = SetGraphicsContext(ctx);
    Stamp s{Point{int16_t(origin.x + p.x), int16_t(origin.y + p.y)}, frame};
    PutStamp(&s);
    SetGraphicsContext(old);
}

// A gain fills the slot and a loss empties it.
void HookCrew(void*, int delta, int slot) { DrawCrewSlot(slot, delta > 0); }

void HookPickedUp(void*, int take, int string, bool mineral, int oldLoad, int newLoad)
{
    DrawLanderGaugeGrowth(mineral, oldLoad, newLoad);
    const char* name = GameString(string);
    LogMessage(log_Info, "The lander picks up %d units of %s.", take, name ? name : "?");
    g_excursion.messageAt = Point{int16_t(g_excursion.world.lander.x), int16_t(g_excursion.world.lander.y)};
}

// Touching an energy node shows the radar box and the submenu again (a
// special system's handler may draw over them).
void HookEnergyTouched(void*)
{
    g_excursion.shown.valid = false;
    g_excursion.siteShown = false;
    DrawRadarFrame();
    DrawSubmenuIfEnabled();
}

// Declared here because HookPicture needs it before its definition, which depends on helpers
// further down.
Frame* ObjectFrame(const SurfaceObject& o);

// Gives the simulation the same picture that BuildScene draws, so contact and sight agree. A null
// object stands for the lander itself.
Frame* HookPicture(void*, const SurfaceObject* o)
{
    if (!o)
        return LanderFrame(LANDER_DRAWABLE, g_excursion.world.lander.facing & 15);
    return ObjectFrame(*o);
}

// Half the width or height, rounded down: a width of 15 gives 7. A missing picture gives 0.
int16_t HalfOf(Frame* f, bool width)
{
    if (!f)
        return 0;
    return int16_t((width ? f->extent.width : f->extent.height) / 2);
}

// Contact boxes and image counts from the pictures the content has.
void FitRulesToPictures(SurfaceRules* r)
{
    // The fallback is used when the drawable has no frames and also when the count does not fit in
    // a byte: 300 frames would otherwise be stored as 44.
    auto count = [](int drawable, uint8_t fallback) {
        const int n = LanderFrameCount(drawable);
        return uint8_t(n > 0 && n < 256 ? n : fallback);
    };
    r->images[SURFACE_QUAKE] = count(QUAKE_DRAWABLE, 14);
    r->images[SURFACE_LAVA] = count(LAVA_DRAWABLE, 6);
    r->images[SURFACE_BOLT] = count(LIGHTNING_DRAWABLE, 10);
    // The explosion pictures run from the first explosion frame up to the first crew frame, so the
    // difference is their number.
    r->images[SURFACE_EXPLOSION] = uint8_t(LANDER_CREW_FRAME - LANDER_EXPLOSION_FRAME);
    // A missing picture leaves the default size in the rules rather than shrinking the contact box
    // to nothing.
    auto fit = [&](int role, Frame* f) {
        if (f) {
            r->halfW[role] = HalfOf(f, true);
            r->halfH[role] = HalfOf(f, false);
        }
    };
    fit(SURFACE_QUAKE, LanderFrame(QUAKE_DRAWABLE, 0));
    fit(SURFACE_LAVA, LanderFrame(LAVA_DRAWABLE, 0));
    fit(SURFACE_BOLT, LanderFrame(LIGHTNING_DRAWABLE, 0));
    fit(SURFACE_SHOT, LanderFrame(LANDER_DRAWABLE, LANDER_SHOT_FRAME));
    // Creatures share one box in the rules, measured from the first picture of kind 0.
    fit(SURFACE_LIFE, LifeFrame(0, 0));
    if (Frame* lander = LanderFrame(LANDER_DRAWABLE, 0))
        r->landerHalf = HalfOf(lander, true);
}

// The surface nodes of the world in orbit as surface objects.
void TakeNodesFromDisplayList(SurfaceWorld* w)
{
    // The elements are only copied here and stay in the display list; ReturnNodesToDisplayList
    // later matches them to the objects by kind and node number.
    SystemVisit* v = Visit();
    for (Element* e = FirstElement(); e; e = NextElement(e)) {
        const int kind = NodeKind(e);
        // Kinds above SURFACE_LIFE are elements that are not surface nodes.
        if (kind > SURFACE_LIFE)
            continue;
        const Point at = NodeLanderPoint(e);
        int value0 = NodeValue0(e);
        const int node = NodeNumber(e);
        if (kind == SURFACE_MINERAL && v && node < MAX_NODES) {
            // What is left of the node: 12 units with 5 already taken come in as 7. The floor of 0
            // catches a taken amount larger than the node.
            value0 -= v->worldData.nodeState[MINERAL_NODES][node];
            if (value0 < 0)
                value0 = 0;
        }
        SurfaceObject o =
            SurfaceNodeObject(kind, node, at.x, at.y, value0, NodeValue1(e), GlobData.sis.difficulty);
        o.picture = NodeIconFrame(e);
        // A special world's energy node shows its own picture (ruins, an
        // artifact, a captive).
        if (kind == SURFACE_ENERGY && v && v->orbitImages[1])
            o.picture = v->orbitImages[1];
        if (kind == SURFACE_LIFE) {
            // For a life node, cycleIndex carries the hit points from one landing to the next.
            // Zero means the creature was already beaten, so it comes in as a canister worth its
            // biological value.
            o.hitPoints = e->cycleIndex;
            if (o.hitPoints == 0)
                o.amount = CreatureTraitsOf(o.kind, GlobData.sis.difficulty).bioValue;
            // Besides giving the length of the animation, this loads the creature's pictures
            // before the lander comes into view.
            if (Frame* f = LifeFrame(o.kind, 0))
                o.images = uint8_t(CountFrames(f));
        }
        SurfaceWorld_add(w, o);
    }
}

// The nodes the excursion took leave the display list; what is left keeps
// its amount, place and hit points for the orbit and the next landing.
void ReturnNodesToDisplayList(const SurfaceWorld* w)
{
    Element* e = FirstElement();
    while (e) {
        // Read before the element may be freed, because its link is gone afterwards.
        Element* next = NextElement(e);
        const int kind = NodeKind(e);
        if (kind <= SURFACE_LIFE) {
            const int node = NodeNumber(e);
            const SurfaceObject* found = nullptr;
            // An object that is dying no longer stands for its node, so it does not keep the
            // element alive.
            for (const SurfaceObject& o : w->objects)
                if (o.role == kind && o.node == node && !o.dying)
                    found = &o;
            // The mask has 32 bits, so a higher node number is never looked up in it; such a node
            // goes only by whether its object is still there.
            const bool taken = node < 32 && (g_scanWorld.takenMask[kind] & (1u << node));
            if (!found || taken) {
                // Unlinked first and then freed, so that the list never points at a freed element.
                RemoveElement(e);
                FreeElement(e);
            } else if (kind == SURFACE_LIFE) {
                // Stored where TakeNodesFromDisplayList reads them at the next landing. Mineral
                // elements need no change, since their taken amount is in nodeState.
                e->cycleIndex = found->hitPoints;
                // The current location is in surface units and the next one in scan map units, a
                // quarter of that: x 400 on the surface is 100 on the map.
                e->currentLocation = Point{int16_t(found->x), int16_t(found->y)};
                e->nextLocation = Point{int16_t(found->x / 4), int16_t(found->y / 4)};
            }
        }
        e = next;
    }
}

// The nodes the lost lander's cargo settled into join the world's nodes
// on the orbit screen.
void AddSettledNodesToDisplayList(void)
{
    SystemVisit* v = Visit();
    if (!v || !v->nearWorld)
        return;
    // One bit per mineral node already in the display list, so that a settled node is not placed
    // twice. This relies on ReturnNodesToDisplayList having removed the taken ones first.
    uint32_t shown = 0;
    for (Element* e = FirstElement(); e; e = NextElement(e))
        if (NodeKind(e) == SURFACE_MINERAL && NodeNumber(e) < 32)
            shown |= 1u << NodeNumber(e);
    for (int n = 0; n < SettledNodeEnd(v, v->nearWorld) && n < 32; ++n)
        if (!(shown & (1u << n)) && FindSettledNode(v, v->nearWorld, n))
            Hook_placeMineralNode(n);
}

// Polled by the waiting and animation loops, so that a quit or a load cuts them short.
bool Leaving(void) { return ActivityFlagsSet(CHECK_ABORT | CHECK_LOAD); }

// The orbit after the lander is gone from the surface: in the 3DO style the
// orbit view the surface covered, in the PC style the status panel's radar
// box and submenu; the scan map's marker either way.
void RedrawOrbitAfterLanding(bool pc)
{
    if (pc) {
        if (StatusContext) {
            GraphicsContext* old = SetGraphicsContext(StatusContext);
            BeginDrawBatch();
            const Rect r = LanderViewRect(true);
            Rect clip{};
            GetClipRect(&clip);
            // LanderViewRect is in screen coordinates, while drawing here counts from the corner
            // of the clip, so that corner is subtracted.
            FillRectIn(Color{0, 0, 0, 255}, r.corner.x - clip.corner.x, r.corner.y - clip.corner.y, r.extent.width,
                       r.extent.height);
            DrawRadarFrame();
            DrawSubmenuIfEnabled();
            EndDrawBatch();
            SetGraphicsContext(old);
        }
        Hook_drawOrbitScreen(2);
        return;
    }
    Hook_drawOrbitScreen(0);
}

// Sleeps to the frame time and sets the next one. A frame that ran late
// sleeps not at all; the input loop then waits for input or the next frame
// time (not its idle pause), so the surface keeps its 42 frames a second.
void Pace(void)
{
    Thread_sleepUntil(g_excursion.nextFrame);
    g_excursion.nextFrame = NextFrameDue(g_excursion.nextFrame, TimeCount_now(), FRAME_TICKS);
    InputLoop_wakeBy(g_excursion.nextFrame);
}

// The offset that puts the lander just above the view. At factor 0 with a view 212 high it is -10
// - 106 = -116; added to the centre at 106 it places the lander's middle 10 pixels above the top
// edge.
int32_t HiddenDrop(void) { return -(10 << F()) - g_excursion.viewHeight / 2; }

// Shows the surface without the lander for a while. The world goes on moving, one frame per Pace.
void HoldLanderView(uint32_t ticks)
{
    const TimeCount end = TimeCount_now() + ticks;
    // The signed difference stays right when the tick counter wraps round, which a plain
    // comparison with `end` would not.
    while (int32_t(TimeCount_now() - end) < 0 && !Leaving()) {
        ScrollPlanetSide(0, 0, HiddenDrop());
        Pace();
    }
}

// Computes the path of the take-off and plays it backwards for the landing, so the lander speeds
// up when leaving and slows down when arriving. Both directions use the same offsets.
void AnimateLanderDescent(bool down)
{
    int32_t offsets[400];
    int n = 0;
    int32_t o = 0;
    const int32_t limit = (10 << F()) + g_excursion.viewHeight / 2;
    // The step grows by one pixel per frame: -1, -3, -6, -10 and so on until the lander is out of
    // sight. For a limit of 116 the last offset kept is -105, the 14th. The two bounds on n cap
    // the length of the flight and keep within the array.
    for (int k = 1; n < 20 << F() && n < 400; ++k) {
        o -= k;
        if (-o >= limit)
            break;
        offsets[n++] = o;
    }
    if (down) {
        // 840 ticks are 42 frames of empty surface before the lander appears.
        HoldLanderView(840);
        for (int i = n - 1; i >= 0 && !Leaving(); --i) {
            ScrollPlanetSide(0, 0, offsets[i]);
            Pace();
        }
        // The path does not hold 0 itself, so the touchdown is drawn on its own.
        ScrollPlanetSide(0, 0, 0);
        Pace();
    } else {
        ScrollPlanetSide(0, 0, 0);
        Pace();
        for (int i = 0; i < n && !Leaving(); ++i) {
            ScrollPlanetSide(0, 0, offsets[i]);
            Pace();
        }
        HoldLanderView(420);
    }
}

// Waits with the orbit animation running. It sleeps in short steps so that a quit is noticed at
// once and the world turns smoothly.
void WaitTurning(uint32_t ticks)
{
    const TimeCount end = TimeCount_now() + ticks;
    while (int32_t(TimeCount_now() - end) < 0 && !Leaving()) {
        TickOrbitAnimation(true, nullptr);
        Thread_sleep(ONE_SECOND / 120);
    }
}

// Moves crew one by one from the flagship to the lander. SurfaceWorld_init must have run before,
// since the crew is added to that world.
void LoadCrew(SurfaceWorld* w)
{
    DrawLanderLoadingPicture();
    WaitTurning(LOADING_TICKS);
    for (int i = 0; i < LANDER_MAX_CREW && !Leaving(); ++i) {
        // CREW_GAME_LOST is a marker and not a head count, so it must not be counted down. A
        // flagship short of crew sends a lander that is partly manned.
        if (GlobData.sis.crewEnlisted == 0 || GlobData.sis.crewEnlisted == CREW_GAME_LOST)
            break;
        WaitTurning(LOADING_TICKS);
        // With the submenu on, the count is changed directly and the submenu redrawn; otherwise
        // UpdateSisGauges takes the one crew member and must not be combined with the decrement.
        if (g_optSubmenu) {
            --GlobData.sis.crewEnlisted;
            DrawSubmenuIfEnabled();
        } else {
            UpdateSisGauges(-1, 0, 0);
        }
        ChangeLanderCrew(w, 1, 0);
    }
    // The shot, speed and cargo pictures, one after the other.
    for (int which = 0; which < 3 && !Leaving(); ++which) {
        DrawLanderLoadingUpgrade(which);
        WaitTurning(LOADING_TICKS);
    }
    PlayLanderSound(LANDER_SOUND_LAUNCH, 2);
}

// The wait between two pictures of the lander's flight to or from the
// flagship: the world keeps turning; in the PC style, on the way back, the
// surface box goes on showing the surface without the lander, one frame
// every 20 ticks.
void WaitShipAnimation(uint32_t ticks, bool redrawSurface)
{
    if (!redrawSurface) {
        WaitTurning(ticks);
        return;
    }
    const TimeCount end = TimeCount_now() + ticks;
    // Due at once, so that the box shows the empty surface from the first moment of the wait.
    TimeCount nextSurface = TimeCount_now();
    while (int32_t(TimeCount_now() - end) < 0 && !Leaving()) {
        if (int32_t(TimeCount_now() - nextSurface) >= 0) {
            SurfaceWorld_frame(&g_excursion.world, 0, 0, HiddenDrop());
            // The caller has the orbit context set for its own pictures, so it has to be put back
            // after the surface is drawn.
            GraphicsContext* old = SetGraphicsContext(ViewContext());
            BeginDrawBatch();
            DrawSurfaceView(&g_excursion.world, g_excursion.viewWidth, g_excursion.viewHeight, HiddenDrop());
            EndDrawBatch();
            SetGraphicsContext(old);
            nextSurface = TimeCount_now() + FRAME_TICKS;
        }
        TickOrbitAnimation(true, nullptr);
        Thread_sleep(ONE_SECOND / 120);
    }
}

// The lander leaving or entering the flagship over the world in orbit, one
// picture every 38 ticks, the space behind it restored before each.
void PlayLanderShipAnimation(int drawable, bool launching)
{
    // On the way down the box has no surface to show yet; on the way back it still does.
    const bool redrawSurface = !launching && g_excursion.pcView != nullptr;
    const int n = LanderFrameCount(drawable);
    if (n <= 0 || !g_orbitContext)
        return;
    GraphicsContext* old = SetGraphicsContext(g_orbitContext);
    const Point at = OrbitPosition();
    Rect last{};
    bool drawn = false;
    for (int i = 0; i < n && !Leaving(); ++i) {
        Frame* f = LanderFrame(drawable, i);
        // A picture that is missing is passed over without a wait, and the one before it stays on
        // the screen.
        if (!f)
            continue;
        if (drawn)
            RestoreScreenRect(&last);
        Stamp st{at, f};
        PutStamp(&st);
        // The area the picture covers: a stamp is placed by its hot spot, so the corner is the
        // position less the hot spot. At x 100 with a hot spot of 8 it starts at 92.
        last = Rect{Point{int16_t(at.x - f->hotSpot.x), int16_t(at.y - f->hotSpot.y)}, f->extent};
        drawn = true;
        WaitShipAnimation(38, redrawSurface);
    }
    // Clears the final picture too, also when the loop was cut short.
    if (drawn)
        RestoreScreenRect(&last);
    SetGraphicsContext(old);
}

// Deletes the pictures loaded on demand and clears the pointers, so that they load again when next
// asked for. The shared lander graphics are not touched.
void FreePictures(void)
{
    for (Frame*& f : g_excursion.life) {
        if (f)
            DeleteDrawable(GetOwningDrawable(f));
        f = nullptr;
    }
    if (g_excursion.lifeCan)
        DeleteDrawable(g_excursion.lifeCan);
    g_excursion.lifeCan = nullptr;
    if (g_excursion.misc)
        DeleteDrawable(g_excursion.misc);
    g_excursion.misc = nullptr;
}

// Stamps the shape of the picture in one colour and restores the drawing colour.
void PutFilled(Point at, Frame* f, Color c)
{
    const Color old = SetForegroundColor(c);
    Stamp s{at, f};
    PutFilledStamp(&s);
    SetForegroundColor(old);
}

void Put(Point at, Frame* f)
{
    Stamp s{at, f};
    PutStamp(&s);
}

// Picks the picture from the object's role and state, for drawing and for HookPicture alike. Null
// means the object is not drawn.
Frame* ObjectFrame(const SurfaceObject& o)
{
    switch (o.role) {
    case SURFACE_MINERAL:
        // A mineral of size 0 shows the icon it had on the scan map, if it has one.
        if (o.picture && o.size == 0)
            return o.picture;
        // Larger sizes take earlier frames of the category: size 2 or more is the first frame plus
        // 1, size 1 plus 2, and size 0 plus 3.
        return MiscFrame(MineralFirstFrame(HookCategory(o.element)) + 1 + (o.size >= 2 ? 0 : 2 - o.size));
    case SURFACE_ENERGY: return o.picture;
    case SURFACE_LIFE:
        // A beaten creature keeps its own picture while its stun runs down and only then turns
        // into the canister.
        if (o.hitPoints == 0 && o.stun == 0) {
            if (!g_excursion.lifeCan)
                g_excursion.lifeCan = static_cast<Drawable*>(LoadGfxResource("graphics.lifecan"));
            return FrameOf(g_excursion.lifeCan, 0);
        }
        return LifeFrame(o.kind, o.image);
    case SURFACE_SHOT: return LanderFrame(LANDER_DRAWABLE, LANDER_SHOT_FRAME + (o.facing & 15));
    case SURFACE_QUAKE: return LanderFrame(QUAKE_DRAWABLE, o.image);
    case SURFACE_LAVA: return LanderFrame(LAVA_DRAWABLE, o.image);
    case SURFACE_BOLT: return LanderFrame(LIGHTNING_DRAWABLE, o.image);
    case SURFACE_EXPLOSION: return LanderFrame(LANDER_DRAWABLE, LANDER_EXPLOSION_FRAME + o.image);
    case SURFACE_LUMP: return MiscFrame(MineralFirstFrame(HookCategory(o.element)) + 1 + (o.size >= 2 ? 0 : 2 - o.size));
    default: return nullptr;
    }
}

void DrawMessage(const SurfaceWorld* w, int cx, int cy, int viewWidth)
{
    if (w->state.messageFrames == 0)
        return;
    const int frames = w->state.messageFrames;
    const Color old = SetForegroundColor(LanderMessageColour(frames));
    if (KernelFonts[FONT_MICRO])
        SelectFont(KernelFonts[FONT_MICRO]);
    SurfaceObject at{};
    at.x = g_excursion.messageAt.x;
    at.y = g_excursion.messageAt.y;
    int32_t x, y;
    SurfaceWorld_viewPoint(w, at, viewWidth, &x, &y);
    const Point p = LanderMessagePoint(w->rules.pcStyle, x + cx, y + cy);
    x = p.x;
    y = p.y;
    char amount[40];
    std::snprintf(amount, sizeof amount, "%u", unsigned(w->messageTake));
    const char* name = GameString(w->messageString);
    // The name is broken at its first blank, since the line would be too wide for the box: "Base
    // metals" becomes "Base" and, one line lower, "metals". A name without a blank leaves `rest`
    // empty and draws no third line.
    char first[64] = "";
    const char* rest = "";
    if (name) {
        const char* blank = std::strchr(name, ' ');
        const size_t n = blank ? size_t(blank - name) : std::strlen(name);
        std::snprintf(first, sizeof first, "%.*s", int(n < 63 ? n : 63), name);
        rest = blank ? blank + 1 : "";
    }
    TextRun run{Point{int16_t(x), int16_t(y)}, amount, ALIGN_CENTER, 0xFFFF};
    DrawTextRun(&run);
    // Lines are 7 << F() pixels apart, with the amount on top.
    run.baseline.y = int16_t(run.baseline.y + (7 << F()));
    run.text = first;
    DrawTextRun(&run);
    if (*rest) {
        run.baseline.y = int16_t(run.baseline.y + (7 << F()));
        run.text = rest;
        DrawTextRun(&run);
    }
    SetForegroundColor(old);
}

}  // namespace

// Null outside an excursion, when the world's contents are stale.
SurfaceWorld* CurrentSurface(void) { return g_excursion.running ? &g_excursion.world : nullptr; }

void FreeSurfacePictures(void) { FreePictures(); }

namespace {

// The frame's pictures in their drawing order, in view pixels.
void BuildScene(const SurfaceWorld* w, int viewWidth, int viewHeight, int32_t drop, SurfaceScene* s)
{
    const int cx = viewWidth / 2, cy = viewHeight / 2;
    s->valid = true;
    // Without a surface picture the background stays black.
    s->ground = g_orbitWorld && g_orbitWorld->landerSurface ? GetFirstFrame(g_orbitWorld->landerSurface) : nullptr;
    // The lander stays in the middle of the view and the ground moves under it. With the lander at
    // 300,100 and a view of 200 by 160, the ground starts at -200,-20.
    s->groundAt = Point{int16_t(cx - w->lander.x), int16_t(cy - w->lander.y)};
    s->groundStep = w->rules.width;
    // The scene keeps only whether a message is up; the text itself is drawn by DrawMessage and
    // not as a sprite.
    s->text = w->state.messageFrames != 0;
    s->sprites.clear();
    auto put = [s](Point at, Frame* f) { s->sprites.push_back(SceneSprite{f, at, false, Color{0, 0, 0, 0}}); };
    auto fill = [s](Point at, Frame* f, Color c) { s->sprites.push_back(SceneSprite{f, at, true, c}); };
    const int f = F();
    for (const SurfaceObject& o : w->objects) {
        if (o.dying)
            continue;
        int32_t x, y;
        SurfaceWorld_viewPoint(w, o, viewWidth, &x, &y);
        x += cx;
        y += cy;
        // The margin of 32 << f keeps pictures whose middle is outside but whose edge still shows.
        if (x < -(32 << f) || x > viewWidth + (32 << f) || y < -(32 << f) || y > viewHeight + (32 << f))
            continue;
        Frame* frame = ObjectFrame(o);
        if (!frame)
            continue;
        const Point at{int16_t(x), int16_t(y)};
        if (o.role == SURFACE_LIFE && o.stun > 0)
            fill(at, frame, kStun[(o.stun - 1) % 7]);
        else if (o.role == SURFACE_QUAKE && f < 2)
            fill(at, frame, Color{0xff, 0xff, 0xff, 0xff});
        else if (o.role == SURFACE_BOLT && f < 2)
            fill(at, frame, kLightning[o.life < 7 ? o.life : 7]);
        else if (o.role == SURFACE_LUMP) {
            // The lift above the lump's place follows its life: with a starting life of 20 it is
            // 20 pixels at 20, 0 at 10 and 20 again at 0.
            const int hop = 2 * std::abs(int(o.life) - int(o.initialLife) / 2);
            put(Point{at.x, int16_t(at.y - hop)}, frame);
        } else
            put(at, frame);
    }
    // A lander without crew stays visible while its hit flash lasts or the explosion counter is at
    // most 2; after that only the explosion objects show.
    if (w->shownFlash > 0 || w->crew > 0 || w->explosionCounter <= 2) {
        Frame* lander = LanderFrame(LANDER_DRAWABLE, w->lander.facing);
        const Point at{int16_t(cx), int16_t(cy + drop)};
        if (lander) {
            // In flight a black silhouette goes under the lander, so it must be added first. With
            // a drop of -20 the lander is 20 above the middle and the silhouette 20 to the left
            // and 40 above it.
            if (drop != 0)
                fill(Point{int16_t(cx + drop), int16_t(cy + drop + drop)}, lander, Color{0, 0, 0, 255});
            if (w->shownFlash == 0) {
                put(at, lander);
            } else if (w->shieldedHit) {
                // A hit the shield absorbed shows the white shield behind the lander. At a flash
                // count of 1 the shield is already gone and the lander stands alone.
                if (w->shownFlash >= 2)
                    if (Frame* shield = LanderFrame(SHIELD_DRAWABLE, w->lander.facing))
                        fill(at, shield, Color{0xff, 0xff, 0xff, 0xff});
                put(at, lander);
            } else {
                // A hit that got through replaces the lander's picture by its shape in the flash
                // colour.
                fill(at, lander, kHitFlash[(w->shownFlash - 1) % HIT_FLASH_FRAMES]);
            }
        }
    }
}

// Edges that merely touch do not overlap: a rectangle covering 0 to 9 and one starting at 10 give
// false.
bool Overlaps(const Rect& a, const Rect& b)
{
    return a.corner.x < b.corner.x + b.extent.width && b.corner.x < a.corner.x + a.extent.width &&
           a.corner.y < b.corner.y + b.extent.height && b.corner.y < a.corner.y + a.extent.height;
}

// Draws the scene moved by `shift` (the view's corner in the current clip);
// with `part` (view pixels), only the pictures that reach into it.
void DrawScene(const SurfaceScene& s, int viewWidth, int viewHeight, Point shift, const Rect* part)
{
    const Color old = SetForegroundColor(Color{0, 0, 0, 255});
    DrawFilledRectXYWH(shift.x, shift.y, viewWidth, viewHeight);
    if (s.ground) {
        // The world wraps from left to right, so a copy of the ground on either side fills the
        // view when the lander is near the seam.
        for (int k = -1; k <= 1; ++k)
            Put(Point{int16_t(s.groundAt.x + k * s.groundStep + shift.x), int16_t(s.groundAt.y + shift.y)}, s.ground);
    }
    for (const SceneSprite& p : s.sprites) {
        // Saves drawing pictures that the clip would cut away entirely.
        if (part && !Overlaps(SceneSpriteBounds(p), *part))
            continue;
        const Point at{int16_t(p.at.x + shift.x), int16_t(p.at.y + shift.y)};
        if (p.filled)
            PutFilled(at, p.frame, p.colour);
        else
            Put(at, p.frame);
    }
    SetForegroundColor(old);
}

}  // namespace

// Paints the whole view from a scene made for this call, with the message on top. It does not
// update the remembered scene.
void DrawSurfaceView(const SurfaceWorld* w, int viewWidth, int viewHeight, int32_t drop)
{
    SurfaceScene scene;
    BuildScene(w, viewWidth, viewHeight, drop, &scene);
    DrawScene(scene, viewWidth, viewHeight, Point{0, 0}, nullptr);
    const Color old = SetForegroundColor(Color{0, 0, 0, 255});
    DrawMessage(w, viewWidth / 2, viewHeight / 2, viewWidth);
    SetForegroundColor(old);
}

// Returns the number of pixels drawn, 0 when nothing changed. The context of the view must be
// current, and `shown` holds the new scene afterwards.
int DrawSurfaceViewChanges(const SurfaceWorld* w, int viewWidth, int viewHeight, int32_t drop, SurfaceScene* shown)
{
    Rect clip{};
    GetClipRect(&clip);
    // A clip of zero width means the context has none, so the view then starts at 0,0.
    const Rect view = clip.extent.width != 0 ? clip : MakeRect(0, 0, viewWidth, viewHeight);
    SurfaceScene now;
    BuildScene(w, viewWidth, viewHeight, drop, &now);
    now.view = view;
    const SceneChange change = SceneChanges(*shown, now, 6);
    int drawn = 0;
    // This branch alone draws the message, because DrawScene knows nothing of it.
    if (change.whole) {
        BeginDrawBatch();
        DrawSurfaceView(w, viewWidth, viewHeight, drop);
        EndDrawBatch();
        drawn = viewWidth * viewHeight;
    } else if (!change.parts.empty()) {
        // Each part clipped on its own; the clip's corner is the drawing's
        // origin, so the view moves by the part's corner.
        BeginDrawBatch();
        for (const Rect& part : change.parts) {
            // The parts are in view pixels, while the clip needs the coordinates of the frame, so
            // the view's corner is added. A part at 40,24 is then drawn with the scene moved by
            // -40,-24.
            const Rect c = MakeRect(view.corner.x + part.corner.x, view.corner.y + part.corner.y, part.extent.width,
                                    part.extent.height);
            SetClipRect(&c);
            DrawScene(now, viewWidth, viewHeight, Point{int16_t(-part.corner.x), int16_t(-part.corner.y)}, &part);
            drawn += part.extent.width * part.extent.height;
        }
        // Puts the caller's clip back, or none if there was none; otherwise the next frame would
        // take the last part for the whole view.
        SetClipRect(clip.extent.width != 0 ? &clip : nullptr);
        EndDrawBatch();
    }
    *shown = std::move(now);
    return drawn;
}

namespace {

// The surface as it stands, in its view, drawn again where it changed; in
// the PC style the box is drawn whole, the radar frame around it again and
// the world in orbit turns on beside it.
void DrawExcursionFrame(int32_t drop)
{
    SurfaceWorld* w = &g_excursion.world;
    GraphicsContext* old = SetGraphicsContext(ViewContext());
    if (g_excursion.pcView) {
        BeginDrawBatch();
        DrawSurfaceView(w, g_excursion.viewWidth, g_excursion.viewHeight, drop);
        DrawRadarFrame();
        // The world in orbit is drawn in the orbit view, not in the box, so the context changes
        // within the same batch.
        SetGraphicsContext(g_orbitContext ? g_orbitContext : ScreenContext);
        TurnOrbitingWorld();
        EndDrawBatch();
    } else {
        DrawSurfaceViewChanges(w, g_excursion.viewWidth, g_excursion.viewHeight, drop, &g_excursion.shown);
    }
    SetGraphicsContext(old);
    // The lander's place on the surface map, now and then, when it moved or
    // the map changed.
    if (drop == 0 && w->frames % 8 == 0) {
        const Point at{int16_t(w->lander.x), int16_t(w->lander.y)};
        if (!g_excursion.siteShown || g_excursion.site.x != at.x || g_excursion.site.y != at.y) {
            Hook_showLandingSite(&at);
            g_excursion.siteShown = true;
            g_excursion.site = at;
        }
    }
}

// What the screen shows of the view or the map is no longer known (a
// special world's report or picture may have covered them).
void ForgetShownView(void)
{
    g_excursion.shown.valid = false;
    g_excursion.siteShown = false;
}

}  // namespace

// The frame count is halved and held to 0..15: 31 frames left give the last, red entry, 20 give
// white and 4 give orange.
Color LanderMessageColour(int framesLeft)
{
    const int i = framesLeft / 2;
    return kMessage[i < 0 ? 0 : i > 15 ? 15 : i];
}

Rect LanderViewRect(bool pcStyle)
{
    if (!pcStyle)
        return OrbitViewRect();
    // Inside the radar frame at the foot of the status panel (the panel
    // stands 16 further left in the 3DO window look, at the same height).
    const int f = ResolutionFactor;
    const int e = WindowType == 1 ? (16 << f) : 0;
    // At 320 by 240 and factor 0 the box starts at 260,183 and is 56 by 53, which leaves 4 pixels
    // to the right and bottom edges. With WindowType 1 it starts at 244.
    const int x = ScreenWidth - (64 << f) - e + (4 << f);
    const int y = ScreenHeight - (57 << f);
    return MakeRect(x, y, 56 << f, 53 << f);
}

// The PC box is too small for a moving text, so the message stands centred near its top, at half
// of the 56 wide box. In the 3DO style it floats 14 << f above the pickup spot.
Point LanderMessagePoint(bool pcStyle, int32_t x, int32_t y)
{
    const int f = ResolutionFactor;
    if (pcStyle)
        return Point{int16_t(28 << f), int16_t(8 << f)};
    return Point{int16_t(x), int16_t(y - (14 << f))};
}

// Advances the world by one frame and draws it. It does not wait, so a caller that loops has to
// call Pace itself.
void ScrollPlanetSide(int16_t dx, int16_t dy, int32_t drop)
{
    SurfaceWorld_frame(&g_excursion.world, dx, dy, drop);
    DrawExcursionFrame(drop);
}

// The state line of the walks under X: the lander (surface units, heading
// 0..15, 0 up and clockwise) and the nearest mineral node and the nearest
// energy node still there, each as far from it as the wrap left to right
// allows ("none" without one).
static void LogLanderState(const SurfaceWorld* w)
{
    const LanderDrive& l = w->lander;
    char nearest[2][32];
    for (int kind = 0; kind < 2; ++kind) {
        const uint8_t role = kind == 0 ? SURFACE_MINERAL : SURFACE_ENERGY;
        bool found = false;
        int64_t bestD = 0;
        int32_t bestX = 0, bestY = 0;
        for (const SurfaceObject& o : w->objects) {
            if (o.role != role || o.dying)
                continue;
            // The shorter way round the world: with a width of 1000, the lander at 950 and a node
            // at 20, -930 becomes 70.
            int32_t dx = o.x - l.x;
            if (w->rules.width > 0) {
                dx %= w->rules.width;
                if (dx > w->rules.width / 2)
                    dx -= w->rules.width;
                else if (dx < -w->rules.width / 2)
                    dx += w->rules.width;
            }
            const int64_t dy = o.y - l.y;
            // In 64 bits, since the squares of surface distances could overflow 32.
            const int64_t d = int64_t(dx) * dx + dy * dy;
            if (!found || d < bestD) {
                found = true;
                bestD = d;
                // Counted on from the lander, so it may lie outside the world: 1020 in the case
                // above. The difference to the lander's x then gives the direction to walk.
                bestX = l.x + dx;
                bestY = o.y;
            }
        }
        if (found)
            std::snprintf(nearest[kind], sizeof nearest[kind], "%d,%d", int(bestX), int(bestY));
        else
            std::snprintf(nearest[kind], sizeof nearest[kind], "none");
    }
    LogStateLine(STATE_LANDER, w->frames, 8, "at=%d,%d facing=%d mineral=%s energy=%s", int(l.x), int(l.y),
                 l.facing & 15, nearest[0], nearest[1]);
}

// One pass of the surface loop. Returning 0 ends the loop and with it the stay on the surface; 1
// asks for another pass.
int DoPlanetSide(MenuLoopState*)
{
    if (ActivityFlagsSet(CHECK_ABORT))
        return 0;
    SurfaceWorld* w = &g_excursion.world;
    // The lander is steered with the battle keys; the heading is passed along so that held
    // directions can be turned into left and right.
    const uint8_t bits = BattleInputFromHeldKeys(0, w->lander.facing);
    LanderInput in{};
    in.left = (bits & BATTLE_LEFT) != 0;
    in.right = (bits & BATTLE_RIGHT) != 0;
    in.thrust = (bits & (BATTLE_THRUST | BATTLE_THRUST_KEY)) != 0;
    in.fire = (bits & BATTLE_WEAPON) != 0;
    in.leave = (bits & (BATTLE_ESCAPE | BATTLE_SPECIAL)) != 0;
    // Read before SurfaceWorld_input, which is given the world and may mark it as started.
    const bool first = !w->started;
    if (!SurfaceWorld_input(w, in))
        return 0;
    if (StateLinesOn())
        LogLanderState(w);
    // The first pass keeps the pace too: each frame then starts as the
    // sleep before it ends, and input never brings a frame forward.
    if (first) {
        Pace();
        return 1;
    }
    DrawExcursionFrame(0);
    if (w->rules.hardClock && int32_t(TimeCount_now() - g_excursion.nextClock) >= 0) {
        TickGameClock();
        // Counted from now and not from the time it was due, so a slow stretch does not make the
        // clock race afterwards.
        g_excursion.nextClock = TimeCount_now() + CLOCK_TICKS;
    }
    Pace();
    return 1;
}

// Takes up to `count` crew, one per interval, while the surface keeps running. Returns whether
// crew is left; false too when no excursion runs.
bool DamageLanderRepeatedly(int count, uint32_t interval)
{
    if (!g_excursion.running)
        return false;
    SurfaceWorld* w = &g_excursion.world;
    ForgetShownView();  // ordered by a special world, whose report may cover the view
    for (int i = 0; i < count && w->crew > 0 && !Leaving(); ++i) {
        ChangeLanderCrew(w, -1, HAZARD_ORDERED);
        // The wait also follows the last loss, so the player sees it before the caller goes on.
        const TimeCount end = TimeCount_now() + interval;
        while (int32_t(TimeCount_now() - end) < 0 && !Leaving()) {
            ScrollPlanetSide(0, 0, 0);
            Pace();
        }
    }
    return w->crew > 0;
}

// The upgrades alter the loaded lander graphics, so loading comes first.
void RunLanderExcursion(Point landingPoint)
{
    LoadLanderGraphics();
    ApplyLanderUpgradeGraphics();
    RunPlanetSide(landingPoint);
}

// Carries the landing from start to end and returns when the orbit screen is back. The order
// matters: world first, then the view, the crew, the flight, the nodes, the loop, and at the end
// the holds and nodes before the pictures are freed.
void RunPlanetSide(Point point)
{
    SystemVisit* v = Visit();
    LoadLanderGraphics();
    const int f = F();
    const bool pc = PcStyle();
    const int saveFlight = g_flightInputActive;
    g_flightInputActive = 1;

    SurfaceRules rules;
    rules.factor = f;
    rules.pcStyle = pc;
    rules.width = SurfaceWidth(pc, WindowType, f);
    rules.height = SurfaceHeight(f);
    // The scan map is a quarter of the surface in width, the same ratio that
    // ReturnNodesToDisplayList uses.
    rules.mapWidth = rules.width / 4;
    // At 320 by 240 and factor 0 this gives 243 by 155, and 210 by 123 with WindowType 1.
    rules.viewWidth = ScreenWidth - (77 << f) - (WindowType == 1 ? 33 << f : 0);
    rules.viewHeight = ScreenHeight - (85 << f) - (WindowType == 1 ? 32 << f : 0);
    // Creatures notice the lander from as far as the player sees: in the
    // PC style only the box's width.
    const Rect view = LanderViewRect(pc);
    rules.styleViewWidth = pc ? view.extent.width : rules.viewWidth;
    rules.difficulty = GlobData.sis.difficulty;
    rules.godMode = g_optGodModes;
    rules.shields = getGameState("LANDER_SHIELDS");
    rules.partialPickup = g_optPartialPickup != 0;
    rules.scatterElements = g_optScatterElements != 0;
    rules.improvedSpeed = getGameState("IMPROVED_LANDER_SPEED") != 0;
    rules.improvedShot = getGameState("IMPROVED_LANDER_SHOT") != 0;
    rules.hardClock = GlobData.sis.difficulty == 2;
    // Has to come before SurfaceWorld_init, which takes the finished rules.
    FitRulesToPictures(&rules);

    // Without a visit there are no world data to judge by, and the chances of hazards stay at
    // zero.
    HazardChances chances{0, 0, 0};
    if (v)
        chances = HazardChancesOf(v->worldData.tectonics, v->worldData.weather, v->worldData.temperature,
                                  GlobData.sis.extended != 0);
    // Signed, because the mass aboard could exceed the capacity and an unsigned result would be
    // huge.
    const int freeRoom = int(StorageBayCapacity()) - int(GlobData.sis.totalElementMass);
    const int capacity = LanderMineralCapacity(pc, getGameState("IMPROVED_LANDER_CARGO") != 0, freeRoom);

    SurfaceHooks hooks;
    hooks.take = HookTake;
    hooks.markTaken = HookMarkTaken;
    hooks.clearTaken = HookClearTaken;
    hooks.addTakenAmount = HookAddTaken;
    hooks.mineralNodeCount = HookNodeCount;
    hooks.settleNode = HookSettle;
    hooks.planetaryChange = HookChange;
    hooks.category = HookCategory;
    hooks.sound = HookSound;
    hooks.crewChanged = HookCrew;
    hooks.pickedUp = HookPickedUp;
    hooks.energyTouched = HookEnergyTouched;
    hooks.picture = HookPicture;

    SurfaceWorld* w = &g_excursion.world;
    const int facing = int(GlobalRandom() & 15);
    // The lander starts at 0,0 for now; its real place is set after the launch, with the same
    // heading.
    SurfaceWorld_init(w, rules, hooks, chances, capacity, 0, 0, facing);
    g_planetSideState = &w->state;
    g_excursion.running = true;
    ForgetShownView();
    g_excursion.viewWidth = view.extent.width > 0 ? view.extent.width : rules.viewWidth;
    g_excursion.viewHeight = view.extent.height > 0 ? view.extent.height : rules.viewHeight;
    if (pc)
        OpenPcView();
    LogMessage(log_Info, "The lander goes down.");

    LoadCrew(w);
    PlayLanderShipAnimation(LAUNCH_DRAWABLE, true);
    // Drawn in two separate steps, since as arguments of one call their order would be up to the
    // compiler and a fixed seed could land elsewhere.
    const uint32_t r1 = GlobalRandom(), r2 = GlobalRandom();
    const SurfacePoint spot = LandingSpot(SurfacePoint{point.x, point.y}, f, rules.width, rules.height, r1, r2);
    LanderDrive_init(&w->lander, spot.x, spot.y, facing);
    TakeNodesFromDisplayList(w);

    // The first surface frame, the lander not yet in sight; the 3DO style
    // cross-fades from the orbit to it.
    if (!pc && !Leaving()) {
        // The screen is copied before the surface is drawn, so that the fade has the orbit to
        // start from.
        CopyScreenToTransition();
        ScrollPlanetSide(0, 0, HiddenDrop());
        CrossfadeScreen(g_optScrTransition, &view);
    }
    setGameState("PLANETARY_LANDING", 1);
    // Set only now, because the loading and the launch have taken far longer than a frame.
    g_excursion.nextFrame = TimeCount_now() + FRAME_TICKS;
    g_excursion.nextClock = TimeCount_now() + CLOCK_TICKS;
    AnimateLanderDescent(true);

    if (!Leaving()) {
        w->state.inTransit = 0;
        // The menu sounds are off while the keys steer the lander; they come back at the end.
        SetMenuSounds(0, 0);
        LogMessage(log_Info, "The lander is on the surface.");
        PlanetSideLoop loop{{DoPlanetSide}};
        RunInputLoop(&loop.base, true);
    }

    // After an abort the crew, cargo and nodes are left as they are and only the clean-up below
    // runs.
    if (!ActivityFlagsSet(CHECK_ABORT)) {
        // With crew left the lander took off and its holds are emptied into the flagship; without
        // crew it was lost with its cargo.
        if (w->crew > 0) {
            w->state.inTransit = 1;
            PlayLanderSound(LANDER_SOUND_TAKEOFF, 2);
            AnimateLanderDescent(false);
            // The return is played over the orbit view, which the surface covered in this style,
            // so the orbit must be back first.
            if (!pc)
                RedrawOrbitAfterLanding(false);
            PlayLanderShipAnimation(RETURN_DRAWABLE, false);
            if (g_optSubmenu) {
                // Added in a wider type and then held to the capacity: 48 aboard and 6 returning
                // with room for 50 give 50.
                const int crew = GlobData.sis.crewEnlisted + w->crew;
                const int cap = CrewPodCapacity();
                GlobData.sis.crewEnlisted = uint16_t(crew < cap ? crew : cap);
            } else {
                UpdateSisGauges(int16_t(w->crew), 0, 0);
            }
            const LanderHolds& h = w->state.holds;
            if (h.mineralLoad) {
                int sum = 0;
                for (int c = 0; c < LANDER_CARGO_CATEGORIES; ++c) {
                    GlobData.sis.elementAmounts[c] = uint16_t(GlobData.sis.elementAmounts[c] + h.categoryLoads[c]);
                    sum += h.categoryLoads[c];
                }
                // Summed from the categories themselves, so that the total grows by exactly what
                // the element amounts did.
                GlobData.sis.totalElementMass = uint16_t(GlobData.sis.totalElementMass + sum);
                if (!g_optSubmenu)
                    DrawSisStorageBays(0);
            }
            GlobData.sis.totalBioMass = uint16_t(GlobData.sis.totalBioMass + h.bioLoad);
            LogMessage(log_Info, "The lander is back aboard with %u units of minerals and %u of biological data.",
                       unsigned(h.mineralLoad), unsigned(h.bioLoad));
        } else {
            // The check keeps the count from wrapping below zero.
            if (GlobData.sis.numLanders > 0)
                --GlobData.sis.numLanders;
            if (!g_optSubmenu)
                DrawSisLanders();
            LogMessage(log_Info, "The lander is lost.");
        }
        // Removes the taken nodes before the settled ones are added; the other way round, a
        // settled node could be missed because its old element still counted as shown.
        ReturnNodesToDisplayList(w);
        AddSettledNodesToDisplayList();
        if (pc) {
            RedrawOrbitAfterLanding(true);
            DrawLanderBox(false);
        } else if (w->crew == 0) {
            RedrawOrbitAfterLanding(false);
        } else {
            // A lander that took off had the orbit cross-faded in before
            // its return: only the map shows the nodes taken since.
            Hook_drawOrbitScreen(2);
        }
        // The map under the lander's marker is the map as it is now.
        Hook_saveScanCursorBackground();
    }

    // Kept open until here because the return flight still draws the surface in the box.
    ClosePcView();
    ForgetShownView();
    // The sprites hold pointers to frames that FreePictures is about to delete, and so may the
    // objects cleared below.
    g_excursion.shown.sprites.clear();
    // It points into the excursion's world, so it is cleared together with the running flag.
    g_planetSideState = nullptr;
    g_excursion.running = false;
    w->objects.clear();
    FreePictures();
    Velocity_clear(&GlobData.ipVelocity);
    SetMenuSounds(15, 16);
    // Restored to what the caller had, which need not have been off.
    g_flightInputActive = saveFlight;
}
