#include "game/orbit/orbit_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/options/option_globals.h"
#include "core/runtime/log.h"
#include "core/runtime/random.h"
#include "core/runtime/timing.h"
#include "core/startup/startup_globals.h"
#include "game/battle/element.h"
#include "game/orbit/cargo_screen.h"
#include "game/orbit/crew_roster.h"
#include "game/orbit/devices_screen.h"
#include "game/world/lander_rules.h"
#include "game/world/settled_nodes.h"
#include "game/ui/worlds/orbit_drawing.h"
#include "game/ui/screen_restore.h"
#include "game/orbit/orbit_music.h"
#include "game/orbit/scan_screen.h"
#include "game/world/ip_geometry.h"
#include "game/world/special_systems.h"
#include "game/world/world_look.h"
#include "game/world/world_names.h"
#include "game/ui/space_backdrop.h"
#include "game/world/system_visit.h"
#include "game/ui/worlds/world_render.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_hooks.h"
#include "game/state/game_sound.h"
#include "game/state/kernel_globals.h"
#include "game/state/star_data.h"
#include "game/ui/activity_label.h"
#include "game/ui/input_loop.h"
#include "game/ui/panel_menus.h"
#include "game/ui/screen_frame.h"
#include "game/ui/sis_flashes.h"
#include "game/ui/sis_title_box.h"
#include "graphics/drawing/crossfade.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/drawing/draw_scale.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/text/font.h"
#include "graphics/text/text_run.h"
#include "core/text/utf8.h"
#include "media/sound/music_resume.h"

namespace {

struct OrbitMenuState {
    MenuLoopState base;
    uint8_t item;
};

int g_orbitItem = ORBIT_ITEM_SCAN;
OrbitZoomRecord g_lastZoom;

bool Leaving(void) { return ActivityFlagsSet(CHECK_ABORT | CHECK_LOAD); }
bool GameOver(void) { return GlobData.sis.crewEnlisted == CREW_GAME_LOST; }

WorldDesc* NearWorld(void) { return g_systemVisit ? g_systemVisit->nearWorld : nullptr; }

int GenerateNode(int kind, int n, SurfaceNodeInfo* out)
{
    SystemVisit* v = g_systemVisit;
    WorldDesc* w = NearWorld();
    if (!v || !w || !v->generators)
        return 0;
    SurfaceNode node{};
    uint16_t r = 0;
    const uint16_t which = n == 0xFFFF ? ALL_NODES : uint16_t(n);
    SurfaceNode* target = n == 0xFFFF ? nullptr : &node;
    switch (kind) {
    case MINERAL_NODES: r = MineralNodesWithSettled(v, w, which, target); break;
    case ENERGY_NODES: r = v->generators->makeEnergyNodes(v, w, which, target); break;
    case LIFE_NODES: r = v->generators->makeLifeNodes(v, w, which, target); break;
    default: return 0;
    }
    if (out && target)
        *out = SurfaceNodeInfo{node.x, node.y, node.amountAndSize, node.kind};
    return n == 0xFFFF ? r : 1;
}

int ElementCategory(int element)
{
    return g_elementCategories && element >= 0 && element < NUM_ELEMENTS ? g_elementCategories[element] : 0;
}

void FillScanWorld(const SystemVisit* v, const WorldDesc* w)
{
    const WorldData& d = v->worldData;
    ScanWorld& s = g_scanWorld;
    s = ScanWorld{};
    s.facts.orbitRadius = uint32_t(std::max<int32_t>(d.orbitRadius, 0));
    s.facts.atmosphere = d.atmosphere;
    s.facts.temperature = d.temperature;
    s.facts.weather = d.weather;
    s.facts.tectonics = d.tectonics;
    s.facts.density = d.density;
    s.facts.radius = d.radius;
    s.facts.gravity = d.gravity;
    s.facts.dayLength = d.dayLength;
    s.facts.tilt = d.tilt;
    s.facts.temperatureClass = TemperatureHazardClass(d.temperature);
    s.shielded = (w->type & SHIELDED_WORLD) != 0;
    s.gasGiant = d.atmosphere == 65535;
    s.typeName = FormatWorldTypeName(v, w);
    for (int k = 0; k < 3; ++k)
        s.takenMask[k] = d.takenMask[k];
    s.generateNode = GenerateNode;
    s.elementCategory = ElementCategory;
    s.runLander = g_gameHooks.runLanderExcursion;
}

// A few fixed stars behind the world where the system has no backdrop, in
// the current context with the space window's corner at `origin`.
void DrawFixedStars(Point origin)
{
    const Rect sw = SpaceWindowRect();
    const Color old = SetForegroundColor(Color{150, 150, 170, 255});
    uint32_t r = 0x2545F491u;
    for (int i = 0; i < 60; ++i) {
        r = r * 1103515245u + 12345u;
        const int x = origin.x + int((r >> 8) % uint32_t(sw.extent.width));
        const int y = origin.y + int((r >> 20) % uint32_t(std::max(1, sw.extent.height - (72 << ResolutionFactor))));
        DrawFilledRectXYWH(x, y, 1 << ResolutionFactor, 1 << ResolutionFactor);
    }
    SetForegroundColor(old);
}

void DrawSpaceBackdrop(void)
{
    const Rect sw = SpaceWindowRect();
    const Color old = SetForegroundColor(Color{0, 0, 0, 255});
    DrawFilledRect(&sw);
    SetForegroundColor(old);
    if (g_systemBackdrop) {
        SetSpaceWindowContext();
        StampSystemBackdrop();
        SetGraphicsContext(ScreenContext);
        return;
    }
    DrawFixedStars(sw.corner);
}

// The same backdrop over the orbit view alone (the surface map and its
// frame below stay as they are). The orbit context's corner is the space
// window's.
void DrawOrbitViewBackdrop(void)
{
    GraphicsContext* old = SetGraphicsContext(g_orbitContext);
    const Rect view = OrbitViewRect();
    const Color c = SetForegroundColor(Color{0, 0, 0, 255});
    DrawFilledRectXYWH(0, 0, view.extent.width, view.extent.height);
    SetForegroundColor(c);
    if (g_systemBackdrop)
        StampSystemBackdrop();
    else
        DrawFixedStars(Point{0, 0});
    SetGraphicsContext(old);
}

void DrawTitles(void)
{
    char name[64] = "";
    if (g_currentStar)
        FormatStarName(g_currentStar, name, int(sizeof name));
    DrawSisTitle(name);
    DrawSisMessage(OrbitLocationName());
}

}  // namespace

std::string FormatWorldTypeName(const SystemVisit* v, const WorldDesc* w)
{
    // A world the player knows by name (the proper names are the visit's
    // world in orbit) is shown by it.
    if (v && w == v->nearWorld) {
        if (const char* name = GetWorldProperName(); name && *name)
            return name;
    }
    const int type = w->type & 0x7F;
    auto str = [](int n) {
        const char* s = GameString(n);
        return std::string(s ? s : "");
    };
    if (type >= FIRST_GAS_GIANT) {
        if (GlobData.sis.extended && type < 60)
            return str(331 + type);
        return str(380);
    }
    return str(329 + type) + " " + str(379);
}

void DrawOrbitPanelFrame(void)
{
    const int s = 1 << ResolutionFactor;
    const Rect map = SurfaceMapRect(g_orbitWorld ? g_orbitWorld->W : 243 * s);
    const Color old = GetForegroundColor();
    const Rect sw = SpaceWindowRect();
    const int top = map.corner.y - 5 * s;
    SetForegroundColor(Color{0x42, 0x42, 0x42, 255});
    DrawFilledRectXYWH(sw.corner.x, top, sw.extent.width, 5 * s);
    SetForegroundColor(Color{0x84, 0x84, 0x84, 255});
    DrawFilledRectXYWH(sw.corner.x, top, sw.extent.width, s);
    SetForegroundColor(Color{0x52, 0x52, 0x52, 255});
    DrawFilledRectXYWH(sw.corner.x, top + 4 * s, sw.extent.width, s);
    if (g_optLanderStyle == 2) {
        // The lander box's frame: a dark edge on its left and a light one
        // on its right, between the box and the map.
        const Rect box = Hook_landerBoxRect();
        SetForegroundColor(Color{0x42, 0x42, 0x42, 255});
        DrawFilledRectXYWH(box.corner.x + box.extent.width, box.corner.y, s, box.extent.height);
        SetForegroundColor(Color{0x84, 0x84, 0x84, 255});
        DrawFilledRectXYWH(box.corner.x + box.extent.width + s, box.corner.y, s, box.extent.height);
        SetForegroundColor(Color{0x52, 0x52, 0x52, 255});
        DrawFilledRectXYWH(box.corner.x + box.extent.width + 2 * s, box.corner.y,
                           std::max(0, map.corner.x - box.corner.x - box.extent.width - 2 * s), box.extent.height);
    }
    SetForegroundColor(old);
    DrawActivityLabel(g_optLanderStyle == 2 ? 14 : 13);
}

std::vector<OrbitEnterLine> OrbitEnterLines(const char* text)
{
    std::vector<OrbitEnterLine> lines;
    if (!text || !*text)
        return lines;
    const char* p = text;
    for (;;) {
        const char* end = std::strchr(p, '\n');
        const std::string line = end ? std::string(p, end) : std::string(p);
        int16_t dx = 0;
        const char* rest = ApplyTextXOffset(line.c_str(), &dx);
        lines.push_back(OrbitEnterLine{dx, std::string(rest)});
        if (!end)
            break;
        p = end + 1;
    }
    return lines;
}

void DrawOrbitEnterText(Point point, int width)
{
    const std::vector<OrbitEnterLine> lines = OrbitEnterLines(GameString(526));
    if (lines.empty())
        return;
    Font* old = SelectFont(KernelFonts[FONT_MICRO]);
    Frame* oldEffect = SetFontEffectFrame(FontGradientFrame(12));
    uint16_t leading = 0;
    GetFontLeading(&leading);
    int y = point.y;
    for (const OrbitEnterLine& l : lines) {
        y += leading;
        TextRun run{Point{int16_t(point.x + width / 2 + l.dx), int16_t(y)}, l.text.c_str(), ALIGN_CENTER, 0xFFFF};
        DrawTextRun(&run);
    }
    SetFontEffectFrame(oldEffect);
    SelectFont(old);
}

void DrawOrbitEnterPicture(void)
{
    GraphicsContext* old = SetGraphicsContext(g_orbitContext);
    if (g_optSphereType == 1) {
        // The 3DO look enters orbit over a dark map: the preview surface
        // is dropped again.
        GraphicsContext* ctx = SetGraphicsContext(GetSurfaceMapContext());
        const Color c = SetForegroundColor(Color{0, 0, 0, 255});
        const int s = 1 << ResolutionFactor;
        DrawFilledRectXYWH(0, 0, g_orbitWorld && g_orbitWorld->W ? g_orbitWorld->W : 243 * s, 67 * s);
        SetForegroundColor(c);
        SetGraphicsContext(ctx);
        if (g_orbitWorld)
            FreeWorldRender(g_orbitWorld);
        SetGraphicsContext(old);
        return;
    }
    Drawable* d = static_cast<Drawable*>(LoadGfxResource("graphics.orbitenter"));
    if (!d) {
        SetGraphicsContext(old);
        return;
    }
    const char* text = GameString(526);
    const bool withText = text && *text;
    Frame* f = GetFrameAt(GetFirstFrame(d), uint16_t(withText && d->maxIndex >= 1 ? 1 : 0));
    const int s = 1 << ResolutionFactor;
    int x = WindowType == 1 ? -16 * s : 0;
    if (g_optLanderStyle == 2)
        x -= WindowType == 1 ? 21 * s : 16 * s;
    Stamp st{Point{int16_t(x), 0}, f};
    PutStamp(&st);
    if (withText) {
        Rect r{};
        GetFrameBounds(f, &r);
        const Point hot = GetFrameHotSpot(f);
        DrawOrbitEnterText(Point{int16_t(x - hot.x), int16_t(-hot.y)}, r.extent.width);
    }
    SetGraphicsContext(old);
    DeleteDrawable(d);
}

void DrawOrbitScreen(int kind)
{
    GraphicsContext* old = SetGraphicsContext(ScreenContext);
    // Whole redraws cross-fade from what the screen showed.
    if (kind != 2)
        CopyScreenToTransition();
    BeginDrawBatch();
    if (kind == 2) {
        DrawMenuItems(0, ORBIT_ITEM_SCAN);
        DrawSurfaceMap(0, Color{0, 0, 0, 255});
        DrawShownNodes();
        if (g_optLanderStyle == 2)
            Hook_drawLanderBox(false);
    } else {
        DrawScreenFrame();
        SetGraphicsContext(ScreenContext);
        DrawTitles();
        SetGraphicsContext(ScreenContext);
        DrawSpaceBackdrop();
        DrawOrbitPanelFrame();
        if (kind == 1) {
            DrawOrbitEnterPicture();
        } else {
            // The extra screen keeps the space behind the world: each turn
            // of the world restores its square from it.
            const Rect sw = SpaceWindowRect();
            SaveToExtraScreen(&sw);
            DrawOrbitingWorldInPlace();
            DrawMenuItems(0, kind == 0 ? ORBIT_ITEM_SCAN : ORBIT_ITEM_STARMAP);
            DrawSurfaceMap(0, Color{0, 0, 0, 255});
            DrawShownNodes();
        }
        // While the flagship enters orbit the box stays empty.
        if (g_optLanderStyle == 2)
            Hook_drawLanderBox(kind == 1);
    }
    EndDrawBatch();
    if (kind != 2) {
        const Rect sw = SpaceWindowRect();
        CrossfadeScreen(g_optScrTransition, &sw);
        // The entry picture, saved last, stays behind the world as it
        // zooms in and while it turns.
        if (kind == 1)
            SaveToExtraScreen(&sw);
    }
    SetGraphicsContext(old);
}

void RedrawOrbitView(void)
{
    if (!g_orbitContext)
        return;
    GraphicsContext* old = SetGraphicsContext(ScreenContext);
    BeginDrawBatch();
    DrawOrbitViewBackdrop();
    // The world's turns put back its square from the extra screen: it keeps
    // the backdrop now.
    const Rect view = OrbitViewRect();
    SaveToExtraScreen(&view);
    DrawOrbitingWorldInPlace();
    EndDrawBatch();
    SetGraphicsContext(old);
}

namespace {

// The world grows from a corner of the view to its place in orbit over
// what the entry left on the screen. Each picture first puts back, from
// the extra screen, the square the one before covered.
void ZoomIntoOrbit(void)
{
    const int f = ResolutionFactor;
    const uint32_t frameTicks = std::max(1, 840 / (35 << f));
    const int N = int(1008 / frameTicks);
    GraphicsContext* old = SetGraphicsContext(g_orbitContext);
    const Point p = OrbitPosition();
    const Rect view = OrbitViewRect();
    const Rect inView{Point{0, 0}, view.extent};
    const uint32_t corner = GlobalRandom();
    const int sx = (corner & 1) ? -1 : 1, sy = (corner & 2) ? -1 : 1;
    // Frame i has its own slot of the zoom's time, from i to i + 1 frame
    // times after the start. After each picture the next one is the frame
    // whose slot the clock has reached: on time that is the next frame, and
    // a machine running late skips the frames it missed, so the zoom still
    // ends when it should.
    const TimeCount zoomStart = TimeCount_now();
    const uint32_t turnTicks = std::max<uint32_t>(1, RotationInterval(g_orbitWorld->opts.style, f));
    TimeCount nextTurn = zoomStart + turnTicks;
    g_lastZoom = OrbitZoomRecord{};
    g_lastZoom.start = zoomStart;
    g_lastZoom.frameTicks = frameTicks;
    g_lastZoom.lastFrame = N;
    g_lastZoom.turnTicks = turnTicks;
    Rect covered{};
    bool shown = false;
    for (int i = 0; i <= N && !Leaving();) {
        const double s = OrbitZoomScale(i, N);
        const int x = p.x + int((1 - s) * 0.6 * view.extent.width) * sx;
        const int y = p.y + int((1 - s) * 0.6 * view.extent.height) * sy;
        const int scale = int(s * 256);
        BeginDrawBatch();
        if (shown && IntersectRects(&covered, &inView, &covered))
            RestoreScreenRect(&covered);
        SetDrawScaleMode(2);
        const int oldScale = SetDrawScale(scale);
        DrawOrbitingWorld(x, y, false);
        SetDrawScale(oldScale);
        EndDrawBatch();
        covered = OrbitingWorldRect(x, y, scale);
        shown = true;
        const TimeCount drawn = TimeCount_now();
        g_lastZoom.frames.push_back(OrbitZoomFrame{i, drawn});
        // The world turns at its own pace, however many pictures show it.
        if (static_cast<int32_t>(drawn - nextTurn) >= 0) {
            RenderWorldStep(g_orbitWorld);
            nextTurn = drawn + turnTicks;
            ++g_lastZoom.turns;
        }
        Thread_sleepUntil(zoomStart + uint32_t(i + 1) * frameTicks);
        i = std::max(i + 1, int((TimeCount_now() - zoomStart) / frameTicks));
    }
    g_lastZoom.end = TimeCount_now();
    SetGraphicsContext(old);
}

}  // namespace

void PrepareOrbitScreen(Frame* predefinedSurface)
{
    SystemVisit* v = g_systemVisit;
    WorldDesc* w = NearWorld();
    if (!v || !w)
        return;
    // A game saved in orbit is being loaded: no entry picture and no zoom.
    const uint16_t prior = LastActivity.load();
    LogMessage(log_Info, "Entering orbit.");
    if (prior & CHECK_LOAD)
        LogMessage(log_Info, "The orbit of a loaded game: no entry picture.");
    CreateOrbitContext();
    StopGameMusic();
    const TimeCount start = TimeCount_now();
    const bool loading = (prior & CHECK_LOAD) != 0;

    if (!g_orbitWorld)
        g_orbitWorld = new WorldRender;
    WorldLook look = WorldLookOf(v, w);
    if (predefinedSurface)
        look.predefined = GetOwningDrawable(predefinedSurface);
    const OrbitViewOptions opts = CurrentOrbitViewOptions();
    if (!loading) {
        if (g_optSphereType == 1)
            PreviewWorldSurface(g_orbitWorld, look, opts);
        DrawOrbitScreen(1);
    }
    BuildWorldSurface(g_orbitWorld, look, 0, 0, opts);
    v->topoFrame = SurfaceFrame(g_orbitWorld);
    FillScanWorld(v, w);
    PlaceWorldNodes();
    SelectOrbitMusic(w->type & 0x7F);

    if (g_optScrTransition)
        Thread_sleepUntil(start + 1008);
    if (OrbitMusic() && CurrentGameMusic != OrbitMusic())
        FadeInGameMusic(OrbitMusic(), 160);
    if (loading) {
        DrawOrbitScreen(0);
        return;
    }
    if (!g_optScrTransition || g_optSphereType == 1)
        ZoomIntoOrbit();
    // Only the menu and the surface map are still to come: the world stands
    // where the zoom left it, or the menu's first turn draws it over the
    // entry picture.
    DrawOrbitScreen(2);
}

void OrbitLoopHook(void)
{
    if (!ActivityFlagsSet(CHECK_ABORT)) {
        TickOrbitAnimation(false, nullptr);
        InputLoop_wakeBy(OrbitAnimationNextDue(TimeCount_now() + INPUT_LOOP_IDLE_TICKS));
    }
}

int OrbitMenuInput(MenuLoopState* state)
{
    auto* m = reinterpret_cast<OrbitMenuState*>(state);
    g_orbitItem = m->item;
    if (Leaving() || GameOver())
        return 0;
    // Between keys nothing here changes by the clock but the world (its turn
    // asked for by the loop hook) and the menu's flash (an alarm): the loop
    // sleeps until one of them, past the idle pace.
    if (StepMenuSelection(&m->item, 0)) {
        g_orbitItem = m->item;
        InputLoop_wakeOnlyAsAsked();
        return 1;
    }
    if (!RepeatedInputState.cells[MenuCell(KEY_MENU_SELECT)]) {
        InputLoop_wakeOnlyAsAsked();
        return 1;
    }
    SetSisFlashMenuBox(-3, 0);
    bool redrawn = false;
    switch (m->item) {
    case ORBIT_ITEM_SCAN:
        RunScanScreen();
        if (ActivityFlagsSet(START_ENCOUNTER))
            return 0;
        if (ActivityFlagsSet(CHECK_ABORT))
            return 1;
        break;
    case ORBIT_ITEM_STARMAP: {
        void (*hook)(void) = SetInputLoopHook(nullptr);
        DrawSpaceWindowBevel();
        const bool destination = Hook_runStarMapScreen();
        if (ActivityFlagsSet(CHECK_ABORT))
            return 0;
        SetInputLoopHook(hook);
        if (destination)
            return 0;  // the flagship leaves orbit for its destination
        DrawOrbitScreen(3);
        redrawn = true;
        break;
    }
    case ORBIT_ITEM_DEVICES:
    case ORBIT_ITEM_ROSTER: {
        const int r = m->item == ORBIT_ITEM_DEVICES ? RunDevicesScreen() : RunRosterScreen();
        if (m->item == ORBIT_ITEM_DEVICES && ActivityFlagsSet(START_ENCOUNTER))
            return 0;
        if (ActivityFlagsSet(CHECK_ABORT))
            return 1;
        if (!r) {
            SetSisFlashMenuBox(-1, 0);
            return 1;
        }
        break;
    }
    case ORBIT_ITEM_CARGO:
        RunCargoScreen();
        break;
    case ORBIT_ITEM_GAME_MENU:
        if (Hook_runGameOptionsMenu() == 0)
            return 0;
        break;
    default:
        return 0;
    }
    if (ActivityFlagsSet(CHECK_ABORT))
        return 1;
    if (g_optTextMenu != 2)
        m->item = ORBIT_ITEM_LEAVE;
    if (!redrawn || g_optTextMenu != 2)
        DrawMenuItems(0, m->item);
    g_orbitItem = m->item;
    SetSisFlashMenuBox(-1, 0);
    return 1;
}

int RunOrbitMenu(void)
{
    SetSisFlashMenuBox(-1, 0);
    OrbitMenuState menu{};
    menu.base.inputFunc = OrbitMenuInput;
    menu.item = ORBIT_ITEM_SCAN;
    g_orbitItem = menu.item;
    SetMenuSounds(15, 16);
    void (*hook)(void) = SetInputLoopHook(OrbitLoopHook);
    RunInputLoop(&menu.base, true);
    SetInputLoopHook(hook);
    SetSisFlashMenuBox(-3, 0);
    if (!ActivityFlagsSet(CHECK_LOAD))
        DrawMenuItems(1, -6);
    return 0;
}

void FreeOrbitScreen(void)
{
    LogMessage(log_Info, "Leaving orbit.");
    RememberMusicPosition();
    StopGameMusic();
    ReleaseOrbitMusic();
    FreeScanScreen();
    ResetDisplayList();
    if (g_systemVisit) {
        g_systemVisit->topoFrame = nullptr;
        FreeSpecialWorldResources(g_systemVisit);
    }
    if (g_orbitWorld) {
        FreeWorldRender(g_orbitWorld);
        delete g_orbitWorld;
        g_orbitWorld = nullptr;
    }
    SetSpaceWindowContext();
    DestroyOrbitContext();
    FreeSurfaceMapContext();
    Hook_freeLanderBoxContext();
    g_scanWorld = ScanWorld{};
}

int CurrentOrbitMenuItem(void) { return g_orbitItem; }

const OrbitZoomRecord& LastOrbitZoom(void) { return g_lastZoom; }

void RunOrbitVisit(SystemVisit* v)
{
    const auto leaving = [] {
        return ActivityFlagsSet(START_ENCOUNTER | START_INTERPLANETARY | CHECK_LOAD | CHECK_ABORT);
    };
    // A special system's world data may have prepared the orbit screen with
    // the system's own surface already. The screen still sees whether a game
    // saved in orbit is being loaded.
    if (!leaving() && !GameOver() && !v->topoFrame && !v->noOrbit)
        PrepareOrbitScreen(v->orbitImages[0]);
    LastActivity.fetch_and(uint16_t(~(CHECK_LOAD | 0x2000)));
    if (!leaving() && !GameOver() && v->topoFrame && !v->noOrbit)
        RunOrbitMenu();
    if (v->topoFrame || g_orbitWorld)
        FreeOrbitScreen();
}
