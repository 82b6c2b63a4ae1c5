// The zoom into orbit as the screen shows it: a fresh arrival at a world of
// the real map, drawn through the draw-command queue onto the screens. The
// orbit-entry picture stays behind the growing world, each picture of the
// zoom puts back only the square the one before covered, and the zoom ends
// with the world in place and no second cross-fade. The scan screen then
// shows the planet data over the plain backdrop, not over the entry text,
// and takes it away when it closes. A game saved in orbit and loaded from
// the main menu comes back to the orbit screen with no entry picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/options/option_globals.h"
#include "core/resources/string_table_resources.h"
#include "core/runtime/callbacks.h"
#include "core/startup/startup_globals.h"
#include "core/text/string_table.h"
#include "fakes/manual_clock.h"
#include "fakes/queued_screens_fixture.h"
#include "game/hyperspace/hyperspace_harness.h"
#include "game/kernel/game_thread.h"
#include "game/orbit/orbit_screen.h"
#include "game/orbit/scan_screen.h"
#include "game/solarsys/ip_flight.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_hooks.h"
#include "game/state/kernel_globals.h"
#include "game/state/space_window.h"
#include "game/state/star_data.h"
#include "game/state/velocity.h"
#include "game/ui/input_loop.h"
#include "game/ui/worlds/orbit_drawing.h"
#include "game/ui/worlds/world_render.h"
#include "game/world/ip_geometry.h"
#include "game/world/system_visit.h"
#include "graphics/drawing/crossfade.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/text/font.h"
#include "graphics/text/text_run.h"

namespace orbit_zoom_test {

namespace {

// A pixel of a screen without its unused byte.
using Shot = std::vector<uint32_t>;

// The orbit view's pixels on screen `n` (0 the main screen, 1 the extra
// screen), row by row.
Shot ViewPixels(int n)
{
    const Rect v = OrbitViewRect();
    SDL_Surface* s = KMX_ScreenSurfaces[n];
    Shot px;
    for (int y = v.corner.y; y < v.corner.y + v.extent.height; ++y)
        for (int x = v.corner.x; x < v.corner.x + v.extent.width; ++x)
            px.push_back(static_cast<const uint32_t*>(s->pixels)[y * s->w + x] >> 8);
    return px;
}

// The box of the view's pixels where two shots differ, in view coordinates;
// empty (width 0) when they are the same.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;  // right, bottom past the end
    int count = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};
Box Differences(const Shot& a, const Shot& b, const Rect* leaveOut = nullptr)
{
    const Rect v = OrbitViewRect();
    Box box;
    for (int y = 0; y < v.extent.height; ++y)
        for (int x = 0; x < v.extent.width; ++x) {
            if (leaveOut && x >= leaveOut->corner.x && x < leaveOut->corner.x + leaveOut->extent.width &&
                y >= leaveOut->corner.y && y < leaveOut->corner.y + leaveOut->extent.height)
                continue;
            const size_t i = size_t(y) * size_t(v.extent.width) + size_t(x);
            if (a[i] == b[i])
                continue;
            if (box.count++ == 0) {
                box = Box{x, y, x + 1, y + 1, 1};
                continue;
            }
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x + 1);
            box.bottom = std::max(box.bottom, y + 1);
        }
    return box;
}

// The share of the orbit-entry picture's pixels inside the view that a
// shot shows unchanged, for the frame of the picture that matches best
// (frame 1 goes under the entry text, frame 0 without one).
double EntryPictureShown(const Shot& shot)
{
    Drawable* d = static_cast<Drawable*>(LoadGfxResource("graphics.orbitenter"));
    if (!d)
        return -1;
    const Rect v = OrbitViewRect();
    double best = 0;
    for (int n = 0; n <= d->maxIndex; ++n) {
        Frame* f = GetFrameAt(GetFirstFrame(d), uint16_t(n));
        const int w = std::min<int>(f->extent.width, v.extent.width);
        const int h = std::min<int>(f->extent.height, v.extent.height);
        int same = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Color c = ReadFramePixel(f, Point{int16_t(x), int16_t(y)});
                const uint32_t rgb = uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
                same += shot[size_t(y) * size_t(v.extent.width) + size_t(x)] == rgb;
            }
        best = std::max(best, w > 0 && h > 0 ? double(same) / (w * h) : 0.0);
    }
    DeleteDrawable(d);
    return best;
}

// What a watch on every pass of the game thread's deferred work saw while
// the flagship entered orbit.
struct ZoomWatch {
    CallbackEntry* entry = nullptr;
    int calls = 0;
    bool built = false;        // the orbit menu was reached
    bool entryShown = false;   // the entry's cross-fade began
    Shot entryView;               // the view as the entry picture cross-faded in
    int fades = 0;             // cross-fades begun
    int fadesAfterZoom = 0;    // of those, begun after the zoom's last picture
    size_t pictures = 0;       // zoom pictures seen so far
    bool zoomDone = false;
    Shot firstPicture;         // the view on the zoom's first picture
    Shot extraOnFirst;         // the extra screen then
    Rect marker{};             // a mark put on the screen once the world showed
    bool markerKept = true;    // the mark was still there after every later picture
    Box lastWorld;             // where the view differed from the extra screen after the last picture
    Rect worldInPlace{};       // what the world covers at its place in orbit
    int lastFade = 255;
};

constexpr uint32_t kMarker = 0xFF00FF;  // a magenta no content here uses

void PutMarker(const Rect& m)
{
    const Rect v = OrbitViewRect();
    SDL_Surface* s = KMX_ScreenSurfaces[0];
    for (int y = m.corner.y; y < m.corner.y + m.extent.height; ++y)
        for (int x = m.corner.x; x < m.corner.x + m.extent.width; ++x)
            static_cast<uint32_t*>(s->pixels)[(v.corner.y + y) * s->w + v.corner.x + x] = kMarker << 8 | 0xFF;
}

bool MarkerShown(const Shot& view, const Rect& m)
{
    const Rect v = OrbitViewRect();
    for (int y = m.corner.y; y < m.corner.y + m.extent.height; ++y)
        for (int x = m.corner.x; x < m.corner.x + m.extent.width; ++x)
            if (view[size_t(y) * size_t(v.extent.width) + size_t(x)] != kMarker)
                return false;
    return true;
}

void Watch(void* arg)
{
    auto* w = static_cast<ZoomWatch*>(arg);
    w->entry = nullptr;
    KMX_ProcessDrawQueue();
    // A cross-fade starts from nothing of the new picture.
    const int fade = TransitionAmount.load();
    if (fade == 0 && w->lastFade != 0) {
        ++w->fades;
        if (w->zoomDone)
            ++w->fadesAfterZoom;
        if (!w->entryShown) {
            w->entryShown = true;
            w->entryView = ViewPixels(0);
        }
    }
    w->lastFade = fade;
    // A new picture of this arrival's zoom (whose first picture starts the
    // record afresh).
    const OrbitZoomRecord& z = LastOrbitZoom();
    const bool zooming = w->pictures > 0 ? z.frames.size() != w->pictures : z.frames.size() == 1;
    if (w->entryShown && !w->zoomDone && zooming) {
        w->pictures = z.frames.size();
        const Shot view = ViewPixels(0);
        if (w->pictures == 1) {
            w->firstPicture = view;
            w->extraOnFirst = ViewPixels(1);
        }
        if (w->marker.extent.width == 0) {
            // Once the world shows, a mark in a corner of the view across
            // from it, far from its way to the middle.
            const Box world = Differences(view, w->entryView);
            if (world.count > 0) {
                const Rect v = OrbitViewRect();
                const bool left = world.left + world.right > v.extent.width;
                const bool top = world.top + world.bottom > v.extent.height;
                w->marker = Rect{Point{int16_t(left ? 1 : v.extent.width - 5), int16_t(top ? 1 : v.extent.height - 5)},
                                 Extent{4, 4}};
                PutMarker(w->marker);
            }
        } else if (!MarkerShown(view, w->marker)) {
            w->markerKept = false;
        }
        if (z.frames.back().frame == z.lastFrame) {
            w->zoomDone = true;
            w->lastWorld = Differences(view, ViewPixels(1), &w->marker);
            const Point p = OrbitPosition();
            w->worldInPlace = OrbitingWorldRect(p.x, p.y, 256);
        }
    }
    // The orbit menu runs with its own loop hook: leave it at once.
    void (*hook)(void) = SetInputLoopHook(nullptr);
    SetInputLoopHook(hook);
    if (g_systemVisit && g_systemVisit->topoFrame && hook == OrbitLoopHook) {
        w->built = true;
        SetActivityFlags(CHECK_ABORT);
        return;
    }
    if (++w->calls > 20000) {
        SetActivityFlags(CHECK_ABORT);
        return;
    }
    w->entry = Callback_add(Watch, w);
}

// What a watch on every pass of the game thread's deferred work saw while a
// game saved in orbit was loaded, up to its orbit menu.
struct LoadWatch {
    CallbackEntry* entry = nullptr;
    int calls = 0;
    bool built = false;      // the orbit menu was reached
    double entryMost = 0;    // the largest share of the entry picture a pass showed
    Shot last;               // the view on the pass before
    Shot menuView;           // the view as the orbit menu waits
    Shot menuExtra;          // the extra screen then
    Rect worldInPlace{};     // what the world covers at its place in orbit
};

void LoadWatchPass(void* arg)
{
    auto* w = static_cast<LoadWatch*>(arg);
    w->entry = nullptr;
    KMX_ProcessDrawQueue();
    const Shot view = ViewPixels(0);
    if (view != w->last) {
        w->entryMost = std::max(w->entryMost, EntryPictureShown(view));
        w->last = view;
    }
    void (*hook)(void) = SetInputLoopHook(nullptr);
    SetInputLoopHook(hook);
    if (g_systemVisit && g_systemVisit->topoFrame && hook == OrbitLoopHook) {
        w->built = true;
        w->menuView = view;
        w->menuExtra = ViewPixels(1);
        const Point p = OrbitPosition();
        w->worldInPlace = OrbitingWorldRect(p.x, p.y, 256);
        SetActivityFlags(CHECK_ABORT);
        return;
    }
    if (++w->calls > 20000) {
        SetActivityFlags(CHECK_ABORT);
        return;
    }
    w->entry = Callback_add(LoadWatchPass, w);
}

// The load screen opened by the main menu's "load" choice, choosing a game
// saved in the orbit of the home system's Luna (the second moon of the
// third planet): it leaves what the loader leaves, the saved game's
// records with its activity word pending and the load flag.
int LoadGameSavedAtLuna(bool save, bool fromMainMenu)
{
    if (save || !fromMainMenu)
        return 0;
    g_currentStar = g_plotMap[1].star;  // Sol
    GlobData.shipFacing = 1;
    GlobData.ipPlanet = 3;
    GlobData.inOrbit = 1 + 2;
    NextActivity = ACTIVITY_SOLAR_SYSTEM | START_INTERPLANETARY;
    SetActivityFlags(CHECK_LOAD);
    return 1;
}

// What a watch on every pass of the game thread's deferred work saw of the
// orbit menu and the scan screen: it opens the scan screen from the orbit
// menu, closes it at once, and ends the orbit back in the menu.
struct ScanWatch {
    CallbackEntry* entry = nullptr;
    int calls = 0;
    int phase = 0;       // 0 before the orbit menu, 1 the scan screen asked for, 2 in it, 3 done
    Shot entryView;      // the orbit menu as it first waits
    Shot scanView;       // the scan screen as it opens
    Shot afterView;      // the orbit menu after the scan screen
    Shot afterExtra;     // the extra screen then
    Rect world{};        // what the world in orbit covers
    std::string name;    // the world's name on the data panel
};

void ReleaseMenuKeys(void)
{
    for (int k = 0; k < NUM_MENU_KEYS; ++k)
        ImmediateInputState[MenuCell(k)] = 0;
}

// Whether the planet data's left column shows: its rows, from the orbit
// position's height less 20 to 40 below it, at the view's left, differ.
bool DataColumnDrawn(const Shot& view, const Shot& before)
{
    const Rect v = OrbitViewRect();
    const int f = ResolutionFactor;
    const Point p = OrbitPosition();
    for (int y = std::max(0, p.y - (20 << f)); y < std::min<int>(v.extent.height, p.y + (40 << f)); ++y)
        for (int x = 0; x < (60 << f); ++x) {
            const size_t i = size_t(y) * size_t(v.extent.width) + size_t(x);
            if (view[i] != before[i])
                return true;
        }
    return false;
}

void ScanWatchPass(void* arg)
{
    auto* w = static_cast<ScanWatch*>(arg);
    w->entry = nullptr;
    KMX_ProcessDrawQueue();
    void (*hook)(void) = SetInputLoopHook(nullptr);
    SetInputLoopHook(hook);
    const bool inOrbit = g_systemVisit && g_systemVisit->topoFrame && hook == OrbitLoopHook;
    if (w->phase == 0 && inOrbit && CurrentOrbitMenuItem() == ORBIT_ITEM_SCAN) {
        // The orbit menu on "Scan": open the scan screen.
        w->entryView = ViewPixels(0);
        ImmediateInputState[MenuCell(KEY_MENU_SELECT)].fetch_or(CONTROL_PRESS_LATCH);  // a tap
        w->phase = 1;
    } else if (w->phase == 1 && DataColumnDrawn(ViewPixels(0), w->entryView)) {
        // The scan screen with its data: close it.
        w->scanView = ViewPixels(0);
        w->name = g_scanWorld.typeName;
        ImmediateInputState[MenuCell(KEY_MENU_CANCEL)].fetch_or(CONTROL_PRESS_LATCH);
        w->phase = 2;
    } else if (w->phase == 2 && CurrentOrbitMenuItem() == ORBIT_ITEM_LEAVE) {
        // Back in the orbit menu (on "leave orbit" after a screen): leave.
        w->afterView = ViewPixels(0);
        w->afterExtra = ViewPixels(1);
        const Point p = OrbitPosition();
        w->world = OrbitingWorldRect(p.x, p.y, 256);
        w->phase = 3;
        SetActivityFlags(CHECK_ABORT);
        return;
    }
    if (++w->calls > 20000) {
        SetActivityFlags(CHECK_ABORT);
        return;
    }
    w->entry = Callback_add(ScanWatchPass, w);
}

class OrbitZoomOnTheScreen : public fakes::QueuedScreensTest {
public:
    OrbitZoomOnTheScreen() : QueuedScreensTest(320, 240) {}

protected:
    void SetUp() override
    {
        // The content's colour maps first, so that the screens' fixture
        // leaves them to it.
        const bool content = battletest::OpenBattleContent();
        fakes::QueuedScreensTest::SetUp();
        ASSERT_TRUE(content);
        savedWindowType_ = WindowType;
        WindowType = 0;
        savedTransition_ = g_optScrTransition;
        savedSphere_ = g_optSphereType;
        savedLander_ = g_optLanderStyle;
        g_optLanderStyle = 1;
        ASSERT_TRUE(hypertest::StartGame());
        started_ = true;
        savedScreenFrame_ = ScreenFrame;
        savedScreen_ = ScreenContext;
        savedStatus_ = StatusContext;
        savedSpace_ = SpaceContext;
        savedMicro_ = KernelFonts[FONT_MICRO];
        int16_t w = 0, h = 0;
        screen_ = CreateScreenDrawable(0, &w, &h);
        ScreenFrame = GetFirstFrame(screen_);
        screenContext_ = CreateGraphicsContext();
        status_ = CreateGraphicsContext();
        space_ = CreateGraphicsContext();
        GraphicsContext* old = SetGraphicsContext(screenContext_);
        SetForegroundFrame(ScreenFrame);
        SetGraphicsContext(status_);
        SetForegroundFrame(ScreenFrame);
        const Rect panel{{int16_t(ScreenWidth - 64), 0}, {64, int16_t(ScreenHeight)}};
        SetClipRect(&panel);
        SetGraphicsContext(old);
        ScreenContext = screenContext_;
        StatusContext = status_;
        SpaceContext = space_;
        KernelFonts[FONT_MICRO] = static_cast<Font*>(LoadGfxResource("font.micro"));
        SetGraphicsContext(screenContext_);
    }
    void TearDown() override
    {
        KMX_DiscardDrawQueue();
        if (started_) {
            g_systemVisit = nullptr;
            g_spaceMusicOn = false;
            ClearActivityFlags(CHECK_ABORT | CHECK_LOAD);
            LastActivity = 0;
            NextActivity = 0;
            Velocity_clear(&GlobData.ipVelocity);
            GlobData.ipPlanet = 0;
            GlobData.inOrbit = 0;
            GlobData.shipFacing = 0;
            g_ipShipFacing = 0;
            SetGraphicsContext(nullptr);
            ScreenFrame = savedScreenFrame_;
            ScreenContext = savedScreen_;
            StatusContext = savedStatus_;
            SpaceContext = savedSpace_;
            DestroyGraphicsContext(screenContext_);
            DestroyGraphicsContext(status_);
            DestroyGraphicsContext(space_);
            DeleteDrawable(screen_);
            if (KernelFonts[FONT_MICRO] && KernelFonts[FONT_MICRO] != savedMicro_)
                DeleteFont(KernelFonts[FONT_MICRO]);
            KernelFonts[FONT_MICRO] = savedMicro_;
            hypertest::EndGame();
        }
        g_optScrTransition = savedTransition_;
        g_optSphereType = savedSphere_;
        g_optLanderStyle = savedLander_;
        WindowType = savedWindowType_;
        fakes::QueuedScreensTest::TearDown();
    }

    // A fresh arrival in the orbit of the second world of a star of the
    // real map that no special system claims, watched until the orbit
    // menu runs.
    ZoomWatch EnterOrbit(void)
    {
        StarRecord* star = nullptr;
        for (int i = 0; i < NUM_HYPER_STARS && !star; i += 7)
            if (g_starArray[i].plotId == 0)
                star = &g_starArray[i];
        ZoomWatch watch;
        if (!star)
            return watch;
        g_currentStar = star;
        ReplaceActivityWord(ACTIVITY_SOLAR_SYSTEM);
        GlobData.shipFacing = 1;
        GlobData.ipPlanet = 1;
        GlobData.inOrbit = 1;
        LastActivity = 0;
        NextActivity = 0;
        watch.entry = Callback_add(Watch, &watch);
        ExploreSolarSys();
        if (watch.entry)
            Callback_remove(watch.entry);
        ClearActivityFlags(CHECK_ABORT);
        return watch;
    }

    // A fresh arrival in the orbit of the home system's Luna (the second
    // moon of the third planet), watched through the scan screen.
    ScanWatch ScanLuna(void)
    {
        ScanWatch watch;
        g_currentStar = g_plotMap[1].star;  // Sol
        if (!g_currentStar)
            return watch;
        ReplaceActivityWord(ACTIVITY_SOLAR_SYSTEM);
        GlobData.shipFacing = 1;
        GlobData.ipPlanet = 3;
        GlobData.inOrbit = 1 + 2;
        LastActivity = 0;
        NextActivity = 0;
        ReleaseMenuKeys();
        ResetInputSnapshots();
        watch.entry = Callback_add(ScanWatchPass, &watch);
        ExploreSolarSys();
        if (watch.entry)
            Callback_remove(watch.entry);
        ReleaseMenuKeys();
        ResetInputSnapshots();
        ClearActivityFlags(CHECK_ABORT);
        return watch;
    }

    // The main menu's "load" choice of a game saved in Luna's orbit, then
    // the game's activity loop, watched until the orbit menu runs.
    LoadWatch LoadInLunaOrbit(void)
    {
        LoadWatch watch;
        if (!g_plotMap[1].star)
            return watch;
        g_currentStar = nullptr;
        GlobData.ipPlanet = 0;
        GlobData.inOrbit = 0;
        NextActivity = 0;
        // What the main menu leaves for a load.
        LastActivity = CHECK_LOAD;
        ReplaceActivityWord(ACTIVITY_SOLAR_SYSTEM);
        const GameHooks savedHooks = g_gameHooks;
        g_gameHooks.runSaveLoadScreen = LoadGameSavedAtLuna;
        RunMainMenuLoad();
        g_gameHooks = savedHooks;
        if (!ActivityFlagsSet(CHECK_LOAD))
            return watch;
        watch.entry = Callback_add(LoadWatchPass, &watch);
        RunActivityLoop();
        if (watch.entry)
            Callback_remove(watch.entry);
        ClearActivityFlags(CHECK_ABORT);
        return watch;
    }

    bool started_ = false;
    int savedWindowType_ = 0;
    int32_t savedTransition_ = 0, savedSphere_ = 0, savedLander_ = 0;
    Drawable* screen_ = nullptr;
    GraphicsContext* screenContext_ = nullptr;
    GraphicsContext* status_ = nullptr;
    GraphicsContext* space_ = nullptr;
    Frame* savedScreenFrame_ = nullptr;
    GraphicsContext* savedScreen_ = nullptr;
    GraphicsContext* savedStatus_ = nullptr;
    GraphicsContext* savedSpace_ = nullptr;
    Font* savedMicro_ = nullptr;
};

// Without the screen transition the world zooms in over the orbit-entry
// picture: on its first picture the entry picture still fills the view
// but for the small world, and the extra screen holds the picture too.
TEST_F(OrbitZoomOnTheScreen, TheEntryPictureStaysBehindTheWorldAsItZoomsIn)
{
    g_optScrTransition = 0;
    g_optSphereType = 2;
    fakes::ManualClock clock;
    const ZoomWatch w = EnterOrbit();
    ASSERT_TRUE(w.built);
    ASSERT_TRUE(w.entryShown);
    ASSERT_GE(w.pictures, 1u) << "no zoom";
    EXPECT_GT(EntryPictureShown(w.entryView), 0.7) << "the entry picture was not drawn";
    EXPECT_GT(EntryPictureShown(w.firstPicture), 0.7) << "the entry picture went as the zoom began";
    const Box changed = Differences(w.firstPicture, w.entryView);
    EXPECT_LT(changed.count, 600) << "the first picture changed more than the small world";
    EXPECT_GT(EntryPictureShown(w.extraOnFirst), 0.7) << "the extra screen lacks the entry picture";
}

// Each picture of the zoom puts back only the square the picture before
// covered: a mark put on the screen far from the world's way once it shows
// stays to the end, and after the last one the view differs
// from the extra screen only where the world stands, in the middle.
TEST_F(OrbitZoomOnTheScreen, EachZoomPicturePutsBackOnlyTheSquareBeforeIt)
{
    g_optScrTransition = 0;
    g_optSphereType = 2;
    fakes::ManualClock clock;
    const ZoomWatch w = EnterOrbit();
    ASSERT_TRUE(w.built);
    ASSERT_GT(w.pictures, 10u) << "no zoom";
    ASSERT_TRUE(w.zoomDone);
    ASSERT_GT(w.marker.extent.width, 0) << "the world never showed";
    EXPECT_TRUE(w.markerKept) << "a picture of the zoom put back more than the square before it";
    // The world in place: its sphere, with the shield when it has one.
    const Rect& full = w.worldInPlace;
    const Box& b = w.lastWorld;
    ASSERT_GT(b.count, 0) << "no world at the end of the zoom";
    EXPECT_GE(b.left, full.corner.x) << "a trail of the zoom was left on the screen";
    EXPECT_GE(b.top, full.corner.y) << "a trail of the zoom was left on the screen";
    EXPECT_LE(b.right, full.corner.x + full.extent.width) << "a trail of the zoom was left on the screen";
    EXPECT_LE(b.bottom, full.corner.y + full.extent.height) << "a trail of the zoom was left on the screen";
}

// The orbit comes in with the entry's one cross-fade: after the zoom (with
// the 3DO sphere, or without the transition) or after the entry picture's
// pause no second cross-fade follows.
TEST_F(OrbitZoomOnTheScreen, NoSecondCrossFadeFollowsTheEntry)
{
    const struct {
        int32_t transition, sphere;
        bool zoom;
    } cases[] = {{0, 2, true}, {1, 1, true}, {1, 2, false}, {0, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "transition " << c.transition << ", sphere style " << c.sphere);
        g_optScrTransition = c.transition;
        g_optSphereType = c.sphere;
        fakes::ManualClock clock;
        const ZoomWatch w = EnterOrbit();
        ASSERT_TRUE(w.built);
        EXPECT_EQ(w.zoomDone, c.zoom);
        EXPECT_EQ(w.fades, 1);
        EXPECT_EQ(w.fadesAfterZoom, 0);
    }
}

// The orbit-entry text ("ENTERING STANDARD ORBIT", "Scanners ready") stands
// at the top of the view behind the world until the scan screen opens; the
// world's name, 13 pixels down, would fall on its second line. The scan
// screen shows its data over the plain backdrop, with none of the entry
// text left, and once it closes the view is the backdrop with the world
// alone.
TEST_F(OrbitZoomOnTheScreen, TheScanScreensDataStandsOnThePlainBackdropAndGoesWithIt)
{
    const int32_t textMenu = g_optTextMenu;
    g_optTextMenu = 1;  // the menus go to "leave" after a screen
    g_optScrTransition = 0;
    g_optSphereType = 2;
    // The game's strings: the entry text, the world's name.
    StringEntry* const savedStrings = GameStrings;
    GameStrings = StringTable_firstEntry(LoadStringTableResource("text.kelvast"));
    ASSERT_NE(GameStrings, nullptr);
    ASSERT_NE(std::string(GameString(526)).find("Scanners"), std::string::npos);
    fakes::ManualClock clock;
    const ScanWatch w = ScanLuna();
    g_optTextMenu = textMenu;
    StringTable_destroy(StrEntry_table(GameStrings));
    GameStrings = savedStrings;
    ASSERT_EQ(w.phase, 3) << "the scan screen was not opened and closed from the orbit menu";
    EXPECT_EQ(w.name, "Luna");

    // The entry text's pixels: where the orbit menu's view differs from the
    // entry picture (frame 1, under the text) in the rows of its two lines.
    Drawable* d = static_cast<Drawable*>(LoadGfxResource("graphics.orbitenter"));
    ASSERT_NE(d, nullptr);
    Frame* picture = GetFrameAt(GetFirstFrame(d), 1);
    uint16_t leading = 0;
    Font* old = SelectFont(KernelFonts[FONT_MICRO]);
    GetFontLeading(&leading);
    SelectFont(old);
    ASSERT_GT(leading, 0);
    const Rect v = OrbitViewRect();
    const int rows = std::min<int>({3 * leading, picture->extent.height, v.extent.height});
    const int cols = std::min<int>(picture->extent.width, v.extent.width);
    int text = 0, textLeft = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            const Color c = ReadFramePixel(picture, Point{int16_t(x), int16_t(y)});
            const uint32_t rgb = uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
            const size_t i = size_t(y) * size_t(v.extent.width) + size_t(x);
            if (w.entryView[i] == rgb)
                continue;
            ++text;
            textLeft += w.scanView[i] == w.entryView[i];
        }
    DeleteDrawable(d);
    ASSERT_GT(text, 50) << "the orbit menu showed no entry text";
    EXPECT_EQ(textLeft, 0) << textLeft << " of the entry text's " << text << " pixels stayed under the planet data";

    // After the scan screen the view is what the extra screen keeps (the
    // backdrop the world's turns put back) but for the world itself.
    ASSERT_GT(w.world.extent.width, 0);
    const Box b = Differences(w.afterView, w.afterExtra, &w.world);
    EXPECT_EQ(b.count, 0) << "the planet data stayed: (" << b.left << ", " << b.top << ")-(" << b.right << ", "
                          << b.bottom << ")";
}

// A game saved in Luna's orbit and loaded from the main menu comes back to
// the orbit screen itself: at no time does the orbit-entry picture show,
// and as the orbit menu waits the world stands in its place over the
// backdrop the extra screen keeps.
TEST_F(OrbitZoomOnTheScreen, AGameLoadedInOrbitShowsTheOrbitWithoutTheEntryPicture)
{
    g_optScrTransition = 0;
    g_optSphereType = 2;
    StringEntry* const savedStrings = GameStrings;
    GameStrings = StringTable_firstEntry(LoadStringTableResource("text.kelvast"));
    ASSERT_NE(GameStrings, nullptr);
    fakes::ManualClock clock;
    const LoadWatch w = LoadInLunaOrbit();
    StringTable_destroy(StrEntry_table(GameStrings));
    GameStrings = savedStrings;
    ASSERT_TRUE(w.built) << "the loaded game did not reach the orbit menu";
    EXPECT_EQ(g_currentStar, g_plotMap[1].star);
    EXPECT_LT(w.entryMost, 0.3) << "the orbit-entry picture showed: " << w.entryMost << " of it";
    // The world in place: the view differs from the extra screen's backdrop
    // there and nowhere else.
    ASSERT_GT(w.worldInPlace.extent.width, 0);
    const Box world = Differences(w.menuView, w.menuExtra);
    ASSERT_GT(world.count, 0) << "no world in orbit";
    const Rect& full = w.worldInPlace;
    EXPECT_GE(world.left, full.corner.x);
    EXPECT_GE(world.top, full.corner.y);
    EXPECT_LE(world.right, full.corner.x + full.extent.width);
    EXPECT_LE(world.bottom, full.corner.y + full.extent.height);
}

}  // namespace

}  // namespace orbit_zoom_test
