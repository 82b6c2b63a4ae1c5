/*
 * Runs the scan of the world in orbit: its menu, the three scans over the surface map, the choice
 * of a landing site and the lander's excursion. PlaceWorldNodes must have filled DisplayList from
 * g_scanWorld before a scan can find nodes; a scan then marks the nodes it passes with NODE_SHOWN,
 * and every later redraw of the plain map draws just the marked ones. RunScanScreen sets the
 * screen up and hands control to HandleScanMenu through the input loop, and a dispatched lander
 * nests a second loop around ChooseLandingSite. The loaded pictures and the cursor live in g_scan
 * until FreeScanScreen, while the waits in between keep the world turning.
 */
#include "game/orbit/scan_screen.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/options/option_globals.h"
#include "core/runtime/log.h"
#include "core/runtime/random.h"
#include "core/runtime/timing.h"
#include "core/startup/startup_globals.h"
#include "game/battle/element.h"
#include "game/battle/space_bodies.h"
#include "game/orbit/orbit_screen.h"
#include "game/ui/worlds/orbit_drawing.h"
#include "game/ui/screen_restore.h"
#include "game/world/sol_system.h"
#include "game/ui/space_backdrop.h"
#include "game/ui/worlds/world_render.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_sound.h"
#include "game/state/kernel_globals.h"
#include "game/state/game_hooks.h"
#include "game/ui/flagship_panel.h"
#include "game/ui/input_loop.h"
#include "game/ui/panel_menus.h"
#include "game/ui/sis_flashes.h"
#include "game/ui/sis_status_text.h"
#include "game/ui/sol_distance.h"
#include "game/ui/sis_title_box.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/text/font.h"
#include "graphics/text/text_run.h"

namespace {

// Both DrawMenuItems and StepMenuSelection get this number, so that the menu drawn and the menu
// stepped through stay the same one.
constexpr int kScanMenu = 7;

// Owns its drawables. They are loaded when first needed, and FreeScanScreen must delete them
// before it resets the struct, since the reset only overwrites the pointers.
struct ScanScreen {
    Drawable* misc = nullptr;        // node icons and the cursor
    Drawable* lifeCan = nullptr;
    // Indexed by the slot that LifeSlotFor gives a species, so two nodes of one species share a
    // set of frames.
    Frame* lifeFrames[3] = {};
    LifeSlots lifeSlots;
    LandingCursor cursor;
    Drawable* savedUnderCursor = nullptr;
    // The cursor's own map point, not the corner of the saved rectangle: the saved frame carries
    // the cursor's hot spot, which makes up the difference.
    Point savedAt{0, 0};
    int lastItem = SCAN_ITEM_ALL;
};
ScanScreen g_scan;

// The base must stay the first member: the input loop passes a MenuLoopState pointer, and
// HandleScanMenu casts it back to this type.
struct ScanMenuState {
    MenuLoopState base;
    uint8_t item;
};

// Laid out like ScanMenuState, base first, for the same cast in ChooseLandingSite. The result
// points at a byte of the caller's, which must outlive the loop.
struct CursorState {
    MenuLoopState base;
    uint8_t* result;
    // No shade equals -1, so the first pass of the loop draws the cursor even when it has not
    // moved.
    int drawnGrey = -1;  // the cursor's shade as last drawn
    // The input loop's hook of the screen below (the orbit's: the world's
    // turn), run by the cursor inside its own draw batch.
    void (*hook)(void) = nullptr;
};

// A shift count, not a multiplier: sizes are written for factor 0 and shifted up, so a width of
// 243 becomes 972 at factor 2.
int F(void) { return ResolutionFactor; }
int MapW(void) { return g_orbitWorld ? g_orbitWorld->W : 243 << F(); }
int MapH(void) { return g_orbitWorld ? g_orbitWorld->H : 67 << F(); }

// Loads the pictures on the first call. Returns null when they fail to load or the index lies past
// the last frame, so callers that use the frame directly test for it.
Frame* MiscFrame(int index)
{
    if (!g_scan.misc)
        g_scan.misc = static_cast<Drawable*>(LoadGfxResource("graphics.miscdata"));
    if (!g_scan.misc || index > g_scan.misc->maxIndex)
        return nullptr;
    return GetFrameAt(GetFirstFrame(g_scan.misc), uint16_t(index));
}

// The current state serves steering, which goes on as long as a key is down; Pressed reads the
// repeated state, which suits single menu steps.
bool Held(int key) { return (CurrentInputState.cells[MenuCell(key)] & CONTROL_HELD_MASK) != 0; }
bool Pressed(int key) { return RepeatedInputState.cells[MenuCell(key)] != 0; }
bool Leaving(void) { return ActivityFlagsSet(CHECK_ABORT | CHECK_LOAD); }

bool ShieldedOrGas(void) { return g_scanWorld.shielded || g_scanWorld.gasGiant; }

// Draws in whatever context is current, so the caller must have set the surface map's first.
void DrawIcon(Element* e)
{
    Stamp s{NodeMapPoint(e), NodeIconFrame(e)};
    PutStamp(&s);
}

// The flash-in frame of a node c rows behind the sweep.
Frame* FlashFrame(Element* e, int c)
{
    Frame* first = NodeFirstFrame(e);
    Frame* last = NodeIconFrame(e);
    if (!first || !last)
        return first;
    // The offset stops at the node's own icon: with first frame 10 and icon 13 the span is 3, and
    // a c of 5 still gives frame 13. A negative span counts as 0 and gives the first frame.
    const int span = GetFrameNumber(last) - GetFrameNumber(first);
    return GetFrameAtOffset(first, int16_t(std::min(c, std::max(span, 0))));
}

void RedrawPlainMap(void)
{
    DrawSurfaceMap(0, Color{0, 0, 0, 255});
    DrawShownNodes();
}

// A key the player presses while a scan runs: any of the menu keys (the
// directions, select, cancel, the special key, the page keys) serves the
// scan (it ends the sweep, a flash or a wait), so that no press goes
// unanswered; the screenshot, pause and other global keys do not.
bool AnyKey(void)
{
    PollInputState();
    return MenuKeyBits(RepeatedInputState) != 0;
}

// Waits `ticks` with the world turning; a key ends the wait sooner.
void WaitOrKey(uint32_t ticks)
{
    const uint32_t end = TimeCount_now() + ticks;
    // The signed difference keeps the test right when the tick counter wraps: with end at 5 and
    // the clock at 0xFFFFFFF0 it is -21, so the wait goes on.
    while (static_cast<int32_t>(TimeCount_now() - end) < 0 && !Leaving()) {
        if (AnyKey())
            break;
        TickOrbitAnimation(true, nullptr);
        Thread_sleep(ONE_SECOND / 120);
    }
}

// The scan title's baseline: just above the surface map (higher in the 3DO
// window look).
int ScanTitleY(int f)
{
    // At factor 0 this is 87 pixels above the screen's bottom, or 119 in the window look.
    return ScreenHeight - ((13 + 67 + 7) << f) - (WindowType == 1 ? 32 << f : 0);
}

void DrawScanTitle(int kind)
{
    GraphicsContext* old = SetGraphicsContext(g_orbitContext);
    const ScanKindLook look = ScanKindLookOf(kind);
    const Point p = OrbitPosition();
    const int f = F();
    const int y = ScanTitleY(f);
    // Reaches 8 pixels above the baseline and 4 below it at factor 0, over the map's full width,
    // so the title of the scan before is wiped before the new one is drawn.
    const Rect area{Point{0, int16_t(y - (8 << f))}, Extent{int16_t(MapW()), int16_t(12 << f)}};
    RestoreScreenRect(&area);
    if (KernelFonts[FONT_MICRO])
        SelectFont(KernelFonts[FONT_MICRO]);
    const Color oldColour = SetForegroundColor(look.title);
    TextRun run{Point{p.x, int16_t(y)}, GameString(look.titleString), ALIGN_CENTER, 0xFFFF};
    if (run.text)
        DrawTextRun(&run);
    SetForegroundColor(oldColour);
    SetGraphicsContext(old);
}

// Must restore the same rectangle that DrawScanTitle draws in, or parts of the title would stay
// behind.
void ClearScanTitle(void)
{
    GraphicsContext* old = SetGraphicsContext(g_orbitContext);
    const int f = F();
    const int y = ScanTitleY(f);
    const Rect area{Point{0, int16_t(y - (8 << f))}, Extent{int16_t(MapW()), int16_t(12 << f)}};
    RestoreScreenRect(&area);
    SetGraphicsContext(old);
}

// One scan kind: the sweep (3DO scan style) or the tinted map with the
// nodes flashing in one by one (PC scan style).
void RunOneScan(int kind, bool all)
{
    WorldRender* po = g_orbitWorld;
    const ScanKindLook look = ScanKindLookOf(kind);
    BeginDrawBatch();
    DrawScanTitle(kind);
    EndDrawBatch();
    GraphicsContext* old = SetGraphicsContext(GetSurfaceMapContext());
    if (!g_optScanStyle || g_optScanStyle != 2)
        DrawSurfaceMap(0, Color{0, 0, 0, 255});
    // Drops the key press that started the scan; AnyKey would otherwise take it as a wish to end
    // the sweep at once.
    FlushInput();
    if (po) {
        // The tint stays on after this function returns. The next kind replaces it, and
        // FinishScans takes it off.
        po->tintKind = kind;
        ApplyScanTintToSphere();
    }
    const int f = F();
    if (g_optScanStyle == 2) {
        if (po && po->scanImages[kind]) {
            Stamp s{Point{0, 0}, GetFirstFrame(po->scanImages[kind])};
            PutStamp(&s);
        }
        // Set by a key during the pause after a node's flash: the remaining nodes of this kind
        // then appear without flash or pause. A key during the flash itself only cuts short that
        // one node.
        bool allAtOnce = false;
        for (QueueLink* l = DisplayList.head; l && !Leaving(); l = l->succ) {
            Element* e = ElementOf(l);
            if (NodeKind(e) != kind)
                continue;
            // Marked before it is drawn, so the node stays on the map through every later redraw,
            // even if a key cuts the flash short.
            e->stateFlags |= NODE_SHOWN;
            if (allAtOnce) {
                DrawIcon(e);
                continue;
            }
            bool keyed = false;
            // Untouched, a node takes 8 steps of 17 ticks and then 84 more, 220 in all. Leaving is
            // tested between nodes, not within these waits.
            for (int step = 0; step < 8 && !keyed; ++step) {
                Stamp s{NodeMapPoint(e), FlashFrame(e, step)};
                PutStamp(&s);
                const uint32_t end = TimeCount_now() + 17;
                while (static_cast<int32_t>(TimeCount_now() - end) < 0) {
                    if (AnyKey()) {
                        keyed = true;
                        break;
                    }
                    TickOrbitAnimation(true, nullptr);
                    Thread_sleep(ONE_SECOND / 240);
                }
            }
            DrawIcon(e);
            const uint32_t end = TimeCount_now() + 84;
            while (!keyed && static_cast<int32_t>(TimeCount_now() - end) < 0) {
                if (AnyKey()) {
                    allAtOnce = true;
                    break;
                }
                TickOrbitAnimation(true, nullptr);
                Thread_sleep(ONE_SECOND / 240);
            }
        }
    } else {
        const int end = ScanSweepEndRow(g_optPlanetTexture != 0, f);
        // At least one tick, since a step of 0 would advance the row on every pass, whatever the
        // clock says.
        const uint32_t stepTicks = std::max<uint32_t>(1, ScanSweepStepTicks(g_optPlanetTexture != 0, f));
        const uint32_t redrawTicks = ScanSweepRedrawTicks(f);
        int row = 0;
        uint32_t nextStep = TimeCount_now() + stepTicks, nextRedraw = TimeCount_now();
        while (row < end && !Leaving()) {
            const uint32_t now = TimeCount_now();
            if (static_cast<int32_t>(now - nextStep) >= 0) {
                row += 1 << f;
                // Counted from the last due time, not from now, so a late pass is made up for by
                // the next ones, one row step each. The redraw below counts from now instead, so
                // missed redraws are dropped and do not pile up.
                nextStep += stepTicks;
            }
            if (static_cast<int32_t>(now - nextRedraw) >= 0) {
                nextRedraw = now + redrawTicks;
                BeginDrawBatch();
                DrawSurfaceMap(row, look.scan);
                // Set again after the map is drawn, because DrawScannedNodes draws in the current
                // context.
                SetGraphicsContext(GetSurfaceMapContext());
                DrawScannedNodes(row, kind);
                EndDrawBatch();
            }
            if (AnyKey())
                break;
            TickOrbitAnimation(true, nullptr);
            Thread_sleep(ONE_SECOND / 240);
        }
        // Reached both when the sweep runs out and when a key breaks it off, so the map ends in
        // the same finished state either way.
        BeginDrawBatch();
        DrawSurfaceMap(end - 1, look.scan);
        SetGraphicsContext(GetSurfaceMapContext());
        // The row lies at least 8 below the map's height, which puts every node on the map past
        // its flash: with a height of 67 the row is 75 or more, and a node at 66 is at least 9
        // behind, so it gets its full icon.
        DrawScannedNodes(std::max(end - 1, MapH() + 8), kind);
        EndDrawBatch();
    }
    SetGraphicsContext(old);
    // In a run of all three scans the next kind follows by itself after 840 ticks; a single scan
    // stays up until a key is pressed.
    if (all)
        WaitOrKey(840);
    else
        while (!Leaving() && !AnyKey()) {
            TickOrbitAnimation(true, nullptr);
            Thread_sleep(ONE_SECOND / 120);
        }
}

// Undoes what RunOneScan left standing: the title, the tint and, after all scans or in scan style
// 2, the map's picture. The map of a single sweep is left as the sweep drew it.
void FinishScans(bool all)
{
    ClearScanTitle();
    if (g_orbitWorld) {
        g_orbitWorld->tintKind = WorldRender::SCAN_KIND_NONE;
        if (g_optScanStyle == 2 || g_orbitWorld->opts.style == SPHERE_PC)
            ApplyScanTintToSphere();
    }
    if (all || g_optScanStyle == 2) {
        RedrawPlainMap();
        DrawOrbitingWorldInPlace();
    }
    // The key that ended the last wait must not reach the menu as a choice.
    FlushInput();
}

// The saved copy is kept, so this can be called again; with nothing saved it does nothing.
void RestoreUnderCursor(void)
{
    if (!g_scan.savedUnderCursor)
        return;
    GraphicsContext* old = SetGraphicsContext(GetSurfaceMapContext());
    Stamp s{g_scan.savedAt, GetFirstFrame(g_scan.savedUnderCursor)};
    PutStamp(&s);
    SetGraphicsContext(old);
}

// Fills the cursor's shape with one shade of grey. A new shade at the same place goes straight
// over the old one; a move needs RestoreUnderCursor first.
void DrawCursor(uint8_t grey)
{
    Frame* cursor = MiscFrame(kLandingCursorFrame);
    if (!cursor)
        return;
    GraphicsContext* old = SetGraphicsContext(GetSurfaceMapContext());
    const Color oldColour = SetForegroundColor(Color{grey, grey, grey, 255});
    Stamp s{Point{int16_t(CursorMapX(g_scan.cursor)), int16_t(CursorMapY(g_scan.cursor))}, cursor};
    PutFilledStamp(&s);
    SetForegroundColor(oldColour);
    SetGraphicsContext(old);
}

// The lander dispatch: the cost, the landing site, the excursion.
int DispatchLander(ScanMenuState* m)
{
    const int cost = LanderCost(g_scanWorld.facts.gravity);
    // The value CREW_GAME_LOST is a marker and not a head count, so it is passed on as no crew.
    const LanderRefusal why = CheckLanderDispatch(g_scanWorld.shielded, g_scanWorld.gasGiant,
                                                  int32_t(GlobData.sis.fuel), cost, GlobData.sis.numLanders,
                                                  GlobData.sis.crewEnlisted == CREW_GAME_LOST ? 0
                                                                                              : GlobData.sis.crewEnlisted);
    // A refusal returns 1, which keeps the scan menu running, with nothing paid and nothing
    // redrawn.
    if (why != LANDER_OK) {
        PlayMenuEffect(2);
        return 1;
    }
    SetSisFlashMenuBox(-3, 0);
    DrawMenuItems(kScanMenu, m->item);
    RedrawPlainMap();
    // The cost on the status line: yellow when the fuel left after paying
    // reaches home with less than 500 to spare, red when it does not.
    char line[96];
    const char* label = GameString(523);
    // The cost is in hundredths of the unit shown: 250 prints as 2.5.
    std::snprintf(line, sizeof line, "%s%1.1f", label ? label : "", cost / 100.0);
    const int mode = LanderFuelLineMode(int32_t(GlobData.sis.fuel) - cost, int32_t(DistanceToSol()));
    // Mode 0 leaves the status line's mode alone, and then oldMode is not put back either.
    const int oldMode = mode ? SetSisStatusMode(mode) : 0;
    DrawSisStatusText(line);

    // Must follow the redraw of the plain map and come before the cursor is first drawn, so that
    // the copy holds the map and its nodes without a cursor.
    SaveCursorBackground();
    // In the 3DO lander style the status panel shows the lander while the
    // site is chosen and during the excursion.
    const bool landerInPanel = g_optLanderStyle == 1;
    if (landerInPanel) {
        Hook_loadLanderGraphics();
        Hook_drawLanderStatus(0);
    }
    SetMenuSounds(0, 16);
    uint8_t chosen = 0;
    CursorState cs{{ChooseLandingSite}, &chosen};
    // The cursor runs the loop hook itself, in the batch of its frame.
    cs.hook = SetInputLoopHook(nullptr);
    RunInputLoop(&cs.base, true);
    SetInputLoopHook(cs.hook);
    if (mode)
        SetSisStatusMode(oldMode);
    DrawSisStatusText();
    // Cancelled, or the game is being left: no fuel has been taken yet, so only the map, the menu
    // and its sounds need putting back.
    if (!chosen) {
        if (landerInPanel && !Leaving())
            RefreshSisDisplay(8);
        RestoreUnderCursor();
        SetMenuSounds(15, 16);
        DrawMenuItems(kScanMenu, m->item);
        SetSisFlashMenuBox(-1, 0);
        return Leaving() ? 0 : 1;
    }
    DrawOrbitingWorldInPlace();
    // The cost is charged once, after the site is chosen and before the excursion begins,
    // whichever branch does it.
    if (!g_optInfiniteFuel) {
        // The fuel gauge shows what is left (the mineral submenu, when it
        // covers the panel, is drawn again instead).
        if (g_optSubmenu) {
            GlobData.sis.fuel -= uint32_t(cost);
            DrawSubmenuIfEnabled();
        } else {
            UpdateSisGauges(0, -cost, 0);
        }
    }
    DrawCursor(255);
    // Taken off for the excursion, so that the orbit's hook does not run from the lander's own
    // loops, and put back right after it.
    void (*hook)(void) = SetInputLoopHook(nullptr);
    // In the cursor's fine units, four to a map pixel, not in map pixels.
    const Point site{int16_t(g_scan.cursor.x), int16_t(g_scan.cursor.y)};
    if (g_scanWorld.runLander)
        g_scanWorld.runLander(site);
    SetInputLoopHook(hook);
    // The captive found on the ninth planet of the home system talks at once.
    StartCastawayEncounter();
    // Leaving, or the excursion started an encounter (the captive found).
    if (Leaving() || ActivityFlagsSet(START_ENCOUNTER))
        return 0;
    if (landerInPanel)
        RefreshSisDisplay(8);
    RestoreUnderCursor();
    DrawPlanetDataPanel();
    SetMenuSounds(15, 16);
    DrawMenuItems(kScanMenu, m->item);
    SetSisFlashMenuBox(-1, 0);
    return 1;
}

}  // namespace

// Hands out the live cursor, not a copy: changes made through the reference move the cursor that
// the next site choice starts from.
LandingCursor& ScanLandingCursor(void) { return g_scan.cursor; }
int LastScanMenuItem(void) { return g_scan.lastItem; }

namespace {

// The element of node n of a kind, appended to the display list (nothing
// when the world has no such node).
void AppendWorldNode(int kind, int n, const CreatureTable& creatures)
{
    const bool landerPc = g_optLanderStyle == 2;
    SurfaceNodeInfo node{};
    // A false answer means there is no such node, and the list is left as it was.
    if (!g_scanWorld.generateNode(kind, n, &node))
        return;
    Element* e = AllocElement();
    if (!e)
        return;
    Point at{node.x, node.y};
    if (kind == SCAN_MINERALS) {
        // Without a category function the node's kind is itself taken as the category.
        const int category = g_scanWorld.elementCategory ? g_scanWorld.elementCategory(node.kind) : node.kind;
        // The low byte of amountAndSize picks the icon and the high byte is the amount: 0x0502
        // gives the frame at first + 3 as the icon and an amount of 5. The frames from first up to
        // the icon are the flash.
        const int first = MineralFirstFrame(category);
        SetNode(e, kind, n, at, MiscFrame(first), MiscFrame(first + (node.amountAndSize & 0xFF) + 1),
                node.amountAndSize >> 8, node.kind);
    } else if (kind == SCAN_ENERGY) {
        SetNode(e, kind, n, at, MiscFrame(kEnergyFirstFrame), MiscFrame(kEnergyFirstFrame + 3),
                landerPc ? 64 : 50, 68);
    } else {
        // Keeps a kind outside the table from indexing past its rows.
        const int species = std::clamp<int>(node.kind, 0, kCreatureKinds - 1);
        // Such creatures start at a random point instead of the generated one.
        if (CreatureRoams(creatures, species) || (creatures.kind[species][0] & 0x30)) {
            const uint32_t r1 = GlobalRandom();
            // The second number is drawn only at factor 2, so the count of numbers taken from
            // GlobalRandom per creature depends on the resolution.
            const uint32_t r2 = F() == 2 ? GlobalRandom() : 0;
            int x, y;
            LifeStartPoint(r1, r2, MapW(), MapH(), F(), &x, &y);
            at = Point{int16_t(x), int16_t(y)};
        }
        if (!g_scan.lifeCan)
            g_scan.lifeCan = static_cast<Drawable*>(LoadGfxResource("graphics.lifecan"));
        bool isNew = false;
        const int slot = LifeSlotFor(g_scan.lifeSlots, species, &isNew);
        // A species seen before already has its frames, and a negative slot means none was free to
        // hold them; neither loads anything.
        if (slot >= 0 && isNew)
            g_scan.lifeFrames[slot] = LoadLifeFormFrames(species);
        SetNode(e, kind, n, at, MiscFrame(kLifeFirstFrame), MiscFrame(kLifeFirstFrame + 3), species, 68);
        // The upper four bits of the byte: 0x35 gives 3.
        e->cycleIndex = uint8_t(creatures.kind[species][1] >> 4);
    }
    AppendLink(&DisplayList, &e->link);
}

}  // namespace

// Rebuilds the whole display list for the world in g_scanWorld. Life goes in first and minerals
// last, and the list is drawn from its head, so where icons overlap the minerals lie on top. A
// shielded world, or one without a generator, gets an empty list.
void PlaceWorldNodes(void)
{
    ResetDisplayList();
    if (g_scanWorld.shielded || !g_scanWorld.generateNode)
        return;
    const CreatureTable creatures = CreatureTableForDifficulty(GlobData.sis.difficulty);
    for (int kind = SCAN_LIFE; kind >= SCAN_MINERALS; --kind) {
        // The node number 0xFFFF with a null result asks for the count of nodes instead of a node.
        const int count = g_scanWorld.generateNode(kind, 0xFFFF, nullptr);
        // The taken mask has one bit per node, so at most 32 are placed: a count of 40 starts at
        // node 31. A mask of 5 leaves out nodes 0 and 2.
        for (int n = std::min(count, 32) - 1; n >= 0; --n) {
            if (g_scanWorld.takenMask[kind] & (1u << n))
                continue;
            AppendWorldNode(kind, n, creatures);
        }
    }
}

// Adds one mineral to the list as it stands, without a reset. It does not look for the node in the
// list, so call it only for one that is not there yet.
void PlaceMineralNode(int n)
{
    if (g_scanWorld.shielded || !g_scanWorld.generateNode || n < 0 || n >= 32 ||
        (g_scanWorld.takenMask[SCAN_MINERALS] & (1u << n)))
        return;
    AppendWorldNode(SCAN_MINERALS, n, CreatureTableForDifficulty(GlobData.sis.difficulty));
}

// The nodes in DisplayList were given frames out of the misc pictures, so they must not be drawn
// after this until they are placed again.
void FreeScanScreen(void)
{
    if (g_scan.misc)
        DeleteDrawable(g_scan.misc);
    if (g_scan.lifeCan)
        DeleteDrawable(g_scan.lifeCan);
    // Each entry is a frame, and what has to be deleted is the drawable that owns it.
    for (Frame* f : g_scan.lifeFrames)
        if (f)
            DeleteDrawable(GetOwningDrawable(f));
    if (g_scan.savedUnderCursor)
        DeleteDrawable(g_scan.savedUnderCursor);
    // Also puts the cursor back to its defaults and the last item back to SCAN_ITEM_ALL.
    g_scan = ScanScreen{};
}

// Draws the nodes of one kind that the sweep has reached, in the current context. For a node at y
// 30, row 33 gives flash frame 3 in that step's colour, and from row 38 on, 8 rows behind, the
// plain icon.
void DrawScannedNodes(int row, int kind)
{
    const Color old = GetForegroundColor();
    for (QueueLink* l = DisplayList.head; l; l = l->succ) {
        Element* e = ElementOf(l);
        if (NodeKind(e) != kind)
            continue;
        const int c = row - NodeMapPoint(e).y;
        if (c < 0)
            continue;
        e->stateFlags |= NODE_SHOWN;
        if (c <= 7) {
            SetForegroundColor(ScannedNodeColor(c, kind));
            Stamp s{NodeMapPoint(e), FlashFrame(e, c)};
            PutFilledStamp(&s);
        } else {
            DrawIcon(e);
        }
    }
    SetForegroundColor(old);
}

// Unlike DrawScannedNodes this sets the map's context itself, so it can be called from anywhere.
void DrawShownNodes(void)
{
    GraphicsContext* old = SetGraphicsContext(GetSurfaceMapContext());
    for (QueueLink* l = DisplayList.head; l; l = l->succ) {
        Element* e = ElementOf(l);
        if (NodeShown(e))
            DrawIcon(e);
    }
    SetGraphicsContext(old);
}

void DrawPlanetDataText(void)
{
    if (!g_orbitContext)
        return;
    GraphicsContext* old = SetGraphicsContext(g_orbitContext);
    BeginDrawBatch();
    const int f = F();
    const Point p = OrbitPosition();
    if (KernelFonts[FONT_MICRO])
        SelectFont(KernelFonts[FONT_MICRO]);
    // The data's dark blue and purple stand on the star backdrop: each
    // text gets a light plate under it, so that it reads on any backdrop.
    auto plate = [f](const Rect& r) {
        // The old colour is put back after the plate, so text drawn next keeps the ink its caller
        // chose.
        const Color ink = SetForegroundColor(Color{0xC6, 0xC6, 0xC6, 255});
        DrawFilledRectXYWH(r.corner.x - (1 << f), r.corner.y, r.extent.width + (2 << f), r.extent.height);
        SetForegroundColor(ink);
    };
    const Color oldColour = SetForegroundColor(g_optIconicScan == 0 ? Color{0, 0, 173, 255} : Color{123, 0, 206, 255});
    TextRun name{Point{p.x, int16_t(13 << f)}, g_scanWorld.typeName.c_str(), ALIGN_CENTER, 0xFFFF};
    plate(MeasureTextRun(&name));
    DrawTextRun(&name);
    Font* tiny = KernelFonts[WindowType == 1 ? FONT_TINY_CONDENSED : FONT_TINY];
    if (tiny)
        SelectFont(tiny);
    const std::vector<PlanetDataLine> lines = PlanetDataLines(g_scanWorld.facts, GameString);
    const int rightX = ScreenWidth - (150 << f) - (WindowType == 1 ? 17 << f : 0);
    for (size_t i = 0; i < lines.size(); ++i) {
        const bool left = i < 5;
        const int x = left ? 2 << f : rightX;
        const int y = p.y - (13 << f) + int(left ? i : i - 5) * (10 << f);
        const char* label = GameString(lines[i].labelString);
        // Over a nebula the labels and values are outlined to stay legible.
        const auto draw = [](TextRun* run, Color colour) {
            if (g_optNebulae) {
                DrawOutlinedText(run, colour, Color{0, 0, 0, 102});
            } else {
                SetForegroundColor(colour);
                DrawTextRun(run);
            }
        };
        TextRun run{Point{int16_t(x), int16_t(y)}, label ? label : "", ALIGN_LEFT, 0xFFFF};
        const Rect r = MeasureTextRun(&run);
        {
            // Label and value are measured as one text, so that a single plate lies under both
            // before either is drawn. The copy is needed because whole dies with this block, and
            // run must not be left pointing into it.
            TextRun both = run;
            const std::string whole = std::string(run.text) + lines[i].value;
            both.text = whole.c_str();
            plate(MeasureTextRun(&both));
        }
        draw(&run, g_optIconicScan != 0 ? Color{0, 165, 165, 255} : Color{0, 0, 173, 255});
        Color value{123, 0, 206, 255};
        if (g_optHazardColors && lines[i].hazard)
            value = HazardColor(lines[i].hazard, g_scanWorld.facts);
        // The value starts where the measured label ends.
        TextRun v{Point{int16_t(x + r.extent.width), int16_t(y)}, lines[i].value.c_str(), ALIGN_LEFT, 0xFFFF};
        draw(&v, value);
    }
    SetForegroundColor(oldColour);
    EndDrawBatch();
    SetGraphicsContext(old);
}

void DrawPlanetDataIcons(void)
{
    if (!g_orbitContext)
        return;
    GraphicsContext* old = SetGraphicsContext(g_orbitContext);
    BeginDrawBatch();
    const int f = F();
    Point p = OrbitPosition();
    if (g_orbitWorld && g_orbitWorld->opts.style == SPHERE_PC)
        p.y = int16_t(p.y + (2 << f));  // the panel keeps its place in the flat sphere style
    if (g_orbitObjects) {
        Stamp panel{Point{int16_t(p.x - (107 << f)), int16_t(p.y - (46 << f))},
                    GetFrameAt(g_orbitObjects, uint16_t(g_optIconicScan == 3 ? 24 : 20))};
        PutStamp(&panel);
    }
    if (KernelFonts[FONT_MICRO])
        SelectFont(KernelFonts[FONT_MICRO]);
    const std::vector<std::string> values = PlanetDataIconValues(g_scanWorld.facts);
    // The hazard each value stands for, by its index, 0 for none: values 2, 3 and 4 are coloured
    // by hazards 3, 2 and 1. The table covers ten values, the most this loop may meet.
    static const int kHazard[10] = {0, 0, 3, 2, 1, 0, 0, 0, 0, 0};
    Color oldColour = GetForegroundColor();
    for (size_t i = 0; i < values.size(); ++i) {
        const bool left = i < 5;
        const int x = left ? p.x - (78 << f) : p.x + (78 << f);
        // Two columns of five, 19 pixels apart at factor 0: value 6 is the second on the right, at
        // p.y - 17.
        const int y = p.y - (36 << f) + int(left ? i : i - 5) * (19 << f);
        Color c{123, 0, 206, 255};
        if (g_optHazardColors && kHazard[i])
            c = HazardColor(kHazard[i], g_scanWorld.facts);
        SetForegroundColor(c);
        TextRun run{Point{int16_t(x), int16_t(y)}, values[i].c_str(), ALIGN_LEFT, 0xFFFF};
        DrawTextRun(&run);
    }
    SetForegroundColor(oldColour);
    EndDrawBatch();
    SetGraphicsContext(old);
}

void DrawPlanetDataPanel(void)
{
    // The low bit decides: 1 and 3 give the icon panel, 0 and 2 the text. Among these, 2 differs
    // from 0 in the text's colours, and 3 from 1 in the panel's frame.
    if (g_optIconicScan & 1)
        DrawPlanetDataIcons();
    else
        DrawPlanetDataText();
}

// Call this only while no cursor stands on the map, or the cursor would be captured as background
// and come back with each restore.
void SaveCursorBackground(void)
{
    if (g_scan.savedUnderCursor)
        DeleteDrawable(g_scan.savedUnderCursor);
    g_scan.savedUnderCursor = nullptr;
    Frame* cursor = MiscFrame(kLandingCursorFrame);
    if (!cursor)
        return;
    Rect size;
    GetFrameBounds(cursor, &size);
    const Point hot = GetFrameHotSpot(cursor);
    GraphicsContext* old = SetGraphicsContext(GetSurfaceMapContext());
    // The rectangle begins at the cursor's point less its hot spot: at x 100 with a hot spot of 4
    // it starts at 96. The copy gets the same hot spot below, so stamping it at savedAt covers 96
    // again.
    const Rect r{Point{int16_t(CursorMapX(g_scan.cursor) - hot.x), int16_t(CursorMapY(g_scan.cursor) - hot.y)},
                 size.extent};
    g_scan.savedUnderCursor = CaptureContextRect(&r);
    g_scan.savedAt = Point{int16_t(CursorMapX(g_scan.cursor)), int16_t(CursorMapY(g_scan.cursor))};
    if (g_scan.savedUnderCursor)
        SetFrameHotSpot(GetFirstFrame(g_scan.savedUnderCursor), hot);
    SetGraphicsContext(old);
}

// Shows the plain map with the cursor at the given point, which is in the cursor's fine units;
// null shows the map alone.
void ShowLandingSite(const Point* landerPoint)
{
    BeginDrawBatch();
    RedrawPlainMap();
    if (landerPoint) {
        g_scan.cursor.x = landerPoint->x;
        g_scan.cursor.y = landerPoint->y;
        SaveCursorBackground();
        DrawCursor(255);
    }
    EndDrawBatch();
}

// One pass of the site choice. Returning 0 ends the loop, with the result byte set to 1 for a
// chosen site and 0 for none; leaving and cancel are tested before select and so win over it.
int ChooseLandingSite(MenuLoopState* state)
{
    auto* cs = reinterpret_cast<CursorState*>(state);
    if (Leaving() || Pressed(KEY_MENU_CANCEL)) {
        *cs->result = 0;
        return 0;
    }
    if (Pressed(KEY_MENU_SELECT)) {
        *cs->result = 1;
        return 0;
    }
    // Compared in map pixels, because the cursor moves in finer steps and many of them change
    // nothing on the screen.
    const int oldX = CursorMapX(g_scan.cursor), oldY = CursorMapY(g_scan.cursor);
    const CursorKeys keys{Held(KEY_MENU_UP), Held(KEY_MENU_DOWN), Held(KEY_MENU_LEFT), Held(KEY_MENU_RIGHT),
                          Held(KEY_MENU_NEXT)};
    const uint32_t now = TimeCount_now();
    bool moved = false;
    // One batch, so that the world's turn and the cursor's shade step reach
    // the screen as one frame.
    BeginDrawBatch();
    // Taken before both the hook and TickOrbitAnimation, since either may turn the world, and the
    // comparison below must notice a turn by either.
    const uint32_t turnsBefore = OrbitWorldTurnsDrawn();
    if (cs->hook)
        cs->hook();
    if (MoveLandingCursor(g_scan.cursor, keys, now, F(), MapW()) &&
        (CursorMapX(g_scan.cursor) != oldX || CursorMapY(g_scan.cursor) != oldY)) {
        // The order matters: the restore wipes the cursor at its old place with the old copy, and
        // only then may the background at the new place be captured.
        RestoreUnderCursor();
        SaveCursorBackground();
        moved = true;
    }
    TickOrbitAnimation(true, nullptr);
    const bool worldDrawn = OrbitWorldTurnsDrawn() != turnsBefore;
    // The blink steps in the world's frames: a shade step due nearer to this
    // turn than to the next is drawn with this one, a later one waits.
    LandingFrames frames;
    frames.next = OrbitWorldNextTurn(0);
    frames.every = OrbitWorldFrameTicks();
    frames.now = worldDrawn;
    const int grey = BlinkLandingCursor(g_scan.cursor, now, frames);
    // The cursor is drawn again only when it moved or its shade changed.
    if (moved || grey != cs->drawnGrey)
        DrawCursor(static_cast<uint8_t>(grey));
    cs->drawnGrey = grey;
    EndDrawBatch();
    // Steering keys keep the cursor's fine pace; with a still cursor the input
    // loop sleeps until the world's next turn (which brings the next shade
    // step along), its own next shade step when the world turns more slowly,
    // or a key: nothing else here changes by the clock.
    const bool steering = keys.up || keys.down || keys.left || keys.right;
    if (steering) {
        Thread_sleep(ONE_SECOND / 120);
    } else {
        InputLoop_wakeBy(LandingCursorWakeBy(g_scan.cursor, frames));
        InputLoop_wakeBy(OrbitAnimationNextDue(g_scan.cursor.nextBlink));
        InputLoop_wakeOnlyAsAsked();
    }
    return 1;
}

// One pass of the scan menu: 1 keeps the screen open, 0 closes it.
int HandleScanMenu(MenuLoopState* state)
{
    auto* m = reinterpret_cast<ScanMenuState*>(state);
    g_scan.lastItem = m->item;
    if (Leaving() || Pressed(KEY_MENU_CANCEL))
        return 0;
    TickOrbitAnimation(true, nullptr);
    InputLoop_wakeBy(OrbitAnimationNextDue(TimeCount_now() + INPUT_LOOP_IDLE_TICKS));
    if (!Pressed(KEY_MENU_SELECT)) {
        // In the text menu style a shielded world or a gas giant leaves only the exit, which
        // RunScanScreen has selected, so the selection is not stepped.
        if (!(g_optTextMenu == 1 && ShieldedOrGas()))
            StepMenuSelection(&m->item, kScanMenu);
        g_scan.lastItem = m->item;
        // Between keys only the world (asked for above) and the menu's flash
        // (an alarm) change: the loop sleeps until one of them.
        InputLoop_wakeOnlyAsAsked();
        return 1;
    }
    switch (m->item) {
    case SCAN_ITEM_LEAVE:
        return 0;
    case SCAN_ITEM_LANDER:
        return DispatchLander(m);
    default:
        break;
    }
    if (g_scanWorld.shielded) {
        PlayMenuEffect(2);
        return 1;
    }
    SetSisFlashMenuBox(-3, 0);
    const bool all = m->item == SCAN_ITEM_ALL;
    // The items of the single scans have the same numbers as the kinds, so the item serves
    // directly as the kind; the item for all scans runs kinds 0 to 2.
    const int firstKind = all ? 0 : m->item, lastKind = all ? 2 : m->item;
    for (int k = firstKind; k <= lastKind && !Leaving(); ++k)
        RunOneScan(k, all);
    if (Leaving())
        return 0;
    FinishScans(all);
    LogMessage(log_Info, "The scans are done.");
    // After all three scans the selection moves on to the lander, so the next select dispatches
    // it.
    if (all)
        m->item = SCAN_ITEM_LANDER;
    g_scan.lastItem = m->item;
    DrawMenuItems(kScanMenu, m->item);
    SetSisFlashMenuBox(-1, 0);
    return 1;
}

void RunScanScreen(void)
{
    GetSurfaceMapContext();
    ScanMenuState menu{};
    menu.base.inputFunc = HandleScanMenu;
    if (g_optTextMenu == 1 && ShieldedOrGas()) {
        menu.item = SCAN_ITEM_LEAVE;
    } else {
        menu.item = SCAN_ITEM_ALL;
        // The middle of the map in the cursor's units: a width of 243 gives 121 * 4 = 484.
        g_scan.cursor.x = (MapW() / 2) * 4;
        g_scan.cursor.y = (MapH() / 2) * 4;
        DrawShownNodes();
    }
    g_scan.lastItem = menu.item;
    DrawMenuItems(kScanMenu, menu.item);
    SetSisFlashMenuBox(-1, 0);
    // The planet data goes over the plain backdrop: the orbit-entry picture
    // may still stand behind the world, and the world's name would fall on
    // its text.
    RedrawOrbitView();
    DrawPlanetDataPanel();
    SetMenuSounds(15, 16);
    RunInputLoop(&menu.base, true);
    SetSisFlashMenuBox(-3, 0);
    // On an abort the redraw is skipped; when a saved game is being loaded it still takes place.
    if (!ActivityFlagsSet(CHECK_ABORT)) {
        // The planet data goes with the screen.
        RedrawPlainMap();
        RedrawOrbitView();
    }
    if (g_scan.savedUnderCursor)
        DeleteDrawable(g_scan.savedUnderCursor);
    // Cleared so that FreeScanScreen or the next SaveCursorBackground does not delete the copy a
    // second time.
    g_scan.savedUnderCursor = nullptr;
}
