// Whole lander excursions without a screen, on the real home system: the
// flagship enters the orbit of the ninth planet as a game saved there comes
// back, the lander goes down from the orbit screen's own dispatch and is
// steered by what the surface holds onto the captive's node; his rescue
// costs eight hits, and a lander without the crew for them is lost, its
// cargo settling as new nodes of the world. In the PC lander style the
// surface shows in the status panel's box.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/hyperspace/hyperspace_harness.h"
#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "core/runtime/callbacks.h"
#include "core/runtime/random.h"
#include "fakes/manual_clock.h"
#include "game/solarsys/ip_flight.h"
#include "game/world/lander_rules.h"
#include "game/orbit/orbit_screen.h"
#include "game/lander/lander_resources.h"
#include "game/lander/planet_side.h"
#include "game/world/planet_side_state.h"
#include "game/orbit/scan_screen.h"
#include "game/world/settled_nodes.h"
#include "game/world/special_systems.h"
#include "game/lander/surface_world.h"
#include "game/world/system_visit.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/ui/input_loop.h"
#include "graphics/frames/context.h"
#include "graphics/frames/draw_image.h"
#include "graphics/frames/drawable.h"
#include "graphics/test_support.h"
#include "game/state/kernel_globals.h"

namespace planet_side_run_test {

namespace {

int g_reportsShown = 0;

// What one excursion did, as the test saw it.
struct Excursion {
    int cargo = 0;         // scatter entries put in the hold once down
    bool landed = false;   // the orbit was built and the lander sent
    bool onSurface = false;
    int passes = 0;
    int crewDown = 0;      // the lander's crew once on the surface
    int settledEnd = 0;    // one past the highest settled node of the world
    int ownNodes = 0;      // the world's generated mineral nodes
    int surfacePasses = 0;
    const fakes::ManualClock* clock = nullptr;
    uint64_t takeOffAt = 0;   // the clock's delays when the lander took off
    uint64_t takeOffMs = 0;   // from then until the excursion ended
    long boxPixels = -1;   // drawn pixels in the PC style's box, 20 passes down
    int32_t creatureSight = -1;  // how near a creature notices the lander
    int upgradesDown = -1;     // the upgrades painted on the lander once down
    uint64_t landerDown = 0;   // its pictures' fingerprint once down
    CallbackEntry* entry = nullptr;
    std::string state;
    // Run on every pass of the surface's loop instead of the steering
    // (null: the lander heads for the captive).
    void (*surfaceHook)(void) = nullptr;
};

// A fingerprint of the lander's sixteen facings, pixel by pixel.
uint64_t LanderPictures(void)
{
    uint64_t h = 1469598103934665603ull;
    for (int j = 0; j < 16; ++j) {
        Frame* f = LanderFrame(LANDER_DRAWABLE, j);
        if (!f || !f->image || !f->image->normal)
            return 0;
        SDL_Surface* s = f->image->normal;
        SDL_LockSurface(s);
        for (int y = 0; y < s->h; ++y) {
            const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
            for (int b = 0; b < s->w * s->format->BytesPerPixel; ++b)
                h = (h ^ row[b]) * 1099511628211ull;
        }
        SDL_UnlockSurface(s);
    }
    return h;
}

void ReleaseKeys(void)
{
    const int t = int(PlayerKeyTemplate[0]);
    for (int k : {KEY_LEFT, KEY_RIGHT, KEY_THRUST, KEY_ESCAPE})
        ImmediateInputState[FlightCell(t, k)] = 0;
    ImmediateInputState[MenuCell(KEY_MENU_SELECT)] = 0;
}

// Every pass: on the surface, the lander heads for the energy node (the
// captive) by the surface's own state.
void Steer(void* arg)
{
    auto* x = static_cast<Excursion*>(arg);
    x->entry = Callback_add(Steer, x);
    if (++x->passes > 40000) {
        x->state = "the excursion took too many passes";
        SetActivityFlags(CHECK_ABORT);
        return;
    }
    const int t = int(PlayerKeyTemplate[0]);
    SurfaceWorld* w = CurrentSurface();
    if (w && x->onSurface && w->state.inTransit && w->crew > 0 && !x->takeOffAt && x->clock)
        x->takeOffAt = x->clock->delayedMs();
    if (!w || w->state.inTransit || w->crew == 0) {
        ImmediateInputState[FlightCell(t, KEY_LEFT)] = 0;
        ImmediateInputState[FlightCell(t, KEY_RIGHT)] = 0;
        ImmediateInputState[FlightCell(t, KEY_THRUST)] = 0;
        return;
    }
    if (++x->surfacePasses == 20 && ScreenFrame) {
        const Rect box = LanderViewRect(true);
        SDL_Surface* s = ScreenFrame->image->normal;
        x->boxPixels = 0;
        for (int y = box.corner.y; y < box.corner.y + box.extent.height; ++y)
            for (int px = box.corner.x; px < box.corner.x + box.extent.width; ++px)
                x->boxPixels += gfxtest::Raw(s, px, y) != 0;
    }
    if (!x->onSurface) {
        x->onSurface = true;
        x->crewDown = w->crew;
        x->creatureSight = w->rules.styleViewWidth;
        x->upgradesDown = g_landerResources.upgrades;
        x->landerDown = LanderPictures();
        for (int i = 0; i < x->cargo; ++i) {
            PickUpMineral(&w->state.holds, uint8_t(i + 1), 0, 20, false);
        }
    }
    const SurfaceObject* target = nullptr;
    for (const SurfaceObject& o : w->objects)
        if (o.role == SURFACE_ENERGY && !o.dying)
            target = &o;
    if (!target)
        return;
    int32_t dx = target->x - w->lander.x;
    if (dx > w->rules.width / 2)
        dx -= w->rules.width;
    else if (dx < -w->rules.width / 2)
        dx += w->rules.width;
    const int32_t dy = target->y - w->lander.y;
    const int want = int(std::lround(std::atan2(double(dx), double(-dy)) / (2 * M_PI / 16))) & 15;
    const int diff = (want - w->lander.facing) & 15;
    ImmediateInputState[FlightCell(t, KEY_LEFT)] = diff > 8;
    ImmediateInputState[FlightCell(t, KEY_RIGHT)] = diff != 0 && diff <= 8;
    ImmediateInputState[FlightCell(t, KEY_THRUST)] = diff <= 1 || diff >= 15;
}

// Once the orbit screen is up, sends the lander to the captive's node the
// way the scan screen's dispatch does, then leaves the game.
void LandWhenInOrbit(void* arg)
{
    auto* x = static_cast<Excursion*>(arg);
    x->entry = nullptr;
    void (*hook)(void) = SetInputLoopHook(nullptr);
    SetInputLoopHook(hook);
    SystemVisit* v = g_systemVisit;
    if (!v || !v->topoFrame || hook != OrbitLoopHook || !g_scanWorld.runLander) {
        if (++x->passes > 20000) {
            x->state = "the orbit was never built";
            SetActivityFlags(CHECK_ABORT);
            return;
        }
        x->entry = Callback_add(LandWhenInOrbit, x);
        return;
    }
    x->landed = true;
    x->passes = 0;
    SurfaceNodeInfo node{};
    ASSERT_EQ(g_scanWorld.generateNode(1, 0, &node), 1) << "the captive's node";
    x->ownNodes = v->generators->makeMineralNodes(v, v->nearWorld, 0xFFFF, nullptr);
    x->entry = x->surfaceHook ? nullptr : Callback_add(Steer, x);
    SetInputLoopHook(x->surfaceHook);
    g_scanWorld.runLander(Point{int16_t(node.x * 4), int16_t(node.y * 4)});
    SetInputLoopHook(hook);
    if (x->clock && x->takeOffAt)
        x->takeOffMs = x->clock->delayedMs() - x->takeOffAt;
    if (x->entry)
        Callback_remove(x->entry);
    x->entry = nullptr;
    ReleaseKeys();
    x->settledEnd = SettledNodeEnd(v, v->nearWorld);
    SetActivityFlags(CHECK_ABORT);
}

class LanderExcursion : public testing::Test {
protected:
    void SetUp() override
    {
        savedRandom_ = SeedGlobalRandom(1969);
        ASSERT_TRUE(hypertest::StartGame());
        context_ = CreateGraphicsContext();
        oldContext_ = SetGraphicsContext(context_);
        ReplaceActivityWord(ACTIVITY_SOLAR_SYSTEM);
        // The report over the surface is only noted.
        savedShower_ = SetReportShower([](StringEntry*) { ++g_reportsShown; });
        g_reportsShown = 0;
        savedWindowType_ = WindowType;
        WindowType = 0;
        savedScatter_ = g_optScatterElements;
        savedTransition_ = g_optScrTransition;
        g_optScrTransition = 1;
    }
    void TearDown() override
    {
        ReleaseKeys();
        g_optScatterElements = savedScatter_;
        g_optScrTransition = savedTransition_;
        WindowType = savedWindowType_;
        SetReportShower(savedShower_);
        setGameState("FOUND_PLUTO_KESSIK", 0);
        ClearActivityFlags(CHECK_ABORT | CHECK_LOAD | START_ENCOUNTER);
        LastActivity = 0;
        NextActivity = 0;
        GlobData.shipFacing = 0;
        GlobData.ipPlanet = 0;
        GlobData.inOrbit = 0;
        g_systemVisit = nullptr;
        hypertest::EndGame();
        SetGraphicsContext(oldContext_);
        DestroyGraphicsContext(context_);
        SeedGlobalRandom(savedRandom_);
    }
    // Enters the orbit of the home system's ninth planet and sends the
    // lander down with `crew` of the flagship's crew.
    Excursion LandOnTheNinthPlanet(int crew, int cargo, void (*surfaceHook)(void) = nullptr)
    {
        StarRecord* sol = g_plotMap[1].star;
        EXPECT_NE(sol, nullptr);
        g_currentStar = sol;
        GlobData.sis.crewEnlisted = uint16_t(crew);
        GlobData.sis.numLanders = 1;
        GlobData.sis.fuel = 100000;
        GlobData.shipFacing = 1;
        GlobData.ipPlanet = 9;
        GlobData.inOrbit = 1;
        LastActivity = CHECK_LOAD;
        NextActivity = 0;
        Excursion x;
        x.cargo = cargo;
        x.surfaceHook = surfaceHook;
        x.clock = &clock_;
        x.entry = Callback_add(LandWhenInOrbit, &x);
        ExploreSolarSys();
        if (x.entry)
            Callback_remove(x.entry);
        ClearActivityFlags(CHECK_ABORT);
        return x;
    }

    fakes::ManualClock clock_;
    GraphicsContext* context_ = nullptr;
    GraphicsContext* oldContext_ = nullptr;
    uint32_t savedRandom_ = 0;
    int32_t savedScatter_ = 0, savedTransition_ = 0;
    int savedWindowType_ = 0;
    ReportShower savedShower_ = nullptr;
};

// Twelve crew go down; the captive's eight hits leave four, who bring word
// of him back: the key is set and the four rejoin the flagship.
TEST_F(LanderExcursion, TheCaptiveIsRescuedByALanderWithCrewToSpare)
{
    const Excursion x = LandOnTheNinthPlanet(12, 0);
    ASSERT_TRUE(x.landed) << x.state;
    ASSERT_TRUE(x.onSurface) << x.state;
    EXPECT_EQ(x.crewDown, 12);
    EXPECT_TRUE(x.state.empty()) << x.state;
    EXPECT_EQ(getGameState("FOUND_PLUTO_KESSIK"), 1u);
    EXPECT_EQ(g_reportsShown, 1);
    EXPECT_EQ(GlobData.sis.crewEnlisted, 4);
    EXPECT_EQ(GlobData.sis.numLanders, 1);
}

// Five crew cannot take eight hits: the lander is lost and the captive
// stays where he is. With scattering on, the lost lander's cargo settles
// as new mineral nodes of the world, numbered after its own.
TEST_F(LanderExcursion, ALanderWithoutTheCrewForTheRescueIsLostAndItsCargoSettles)
{
    g_optScatterElements = 1;
    const Excursion x = LandOnTheNinthPlanet(5, 2);
    ASSERT_TRUE(x.landed) << x.state;
    ASSERT_TRUE(x.onSurface) << x.state;
    EXPECT_EQ(x.crewDown, 5);
    EXPECT_TRUE(x.state.empty()) << x.state;
    EXPECT_EQ(getGameState("FOUND_PLUTO_KESSIK"), 0u);
    EXPECT_EQ(g_reportsShown, 0);
    EXPECT_EQ(GlobData.sis.crewEnlisted, 0);
    EXPECT_EQ(GlobData.sis.numLanders, 0);
    ASSERT_LT(x.ownNodes, 31);
    EXPECT_GT(x.settledEnd, x.ownNodes) << "no lump settled as a node of the world";
    EXPECT_LE(x.settledEnd, x.ownNodes + 2);
}

// In the PC lander style the surface shows in the box inside the status
// panel's radar frame, and creatures notice the lander from as far as the
// box is wide.
TEST_F(LanderExcursion, InThePcStyleTheSurfaceShowsInTheRadarBox)
{
    const int32_t savedStyle = g_optLanderStyle;
    g_optLanderStyle = 2;
    Drawable* screen = NewDrawable(0, ScreenWidth, ScreenHeight, 1);
    Frame* const savedScreen = ScreenFrame;
    ScreenFrame = &screen->frames[0];
    const Excursion x = LandOnTheNinthPlanet(12, 0);
    ScreenFrame = savedScreen;
    g_optLanderStyle = savedStyle;
    DeleteDrawable(screen);
    ASSERT_TRUE(x.onSurface) << x.state;
    EXPECT_GT(x.boxPixels, 56 * 53 / 2) << "the box stayed empty";
    EXPECT_EQ(x.creatureSight, 56 << ResolutionFactor) << "creatures notice the lander from beyond the box";
}

// The lander goes down from the orbit's dispatch with the upgrades the
// game holds painted on it when "qz.showUpgrades" is on, and plain when it
// is off.
TEST_F(LanderExcursion, TheLanderGoesDownShowingItsUpgradesWhenTheOptionIsOn)
{
    const int32_t savedOption = g_optShowUpgrades;
    // Pictures are painted in a context that draws somewhere, as the orbit
    // screen's does.
    Drawable* canvas = NewDrawable(0, 8, 8, 1);
    SetForegroundFrame(&canvas->frames[0]);
    FreeLanderGraphics();
    LoadLanderGraphics();
    const uint64_t plain = LanderPictures();
    FreeLanderGraphics();
    ASSERT_NE(plain, 0u) << "the lander has no pictures";
    setGameState("IMPROVED_LANDER_CARGO", 1);
    setGameState("IMPROVED_LANDER_SHOT", 1);
    const struct {
        int option, upgrades;
        bool isPlain;
    } rows[] = {
        {0, 0, true},
        {1, 4 | 1, false},  // cargo and shot
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "option " << r.option);
        g_optShowUpgrades = r.option;
        setGameState("FOUND_PLUTO_KESSIK", 0);
        const Excursion x = LandOnTheNinthPlanet(12, 0);
        ClearActivityFlags(CHECK_ABORT | CHECK_LOAD);
        ASSERT_TRUE(x.onSurface) << x.state;
        EXPECT_EQ(x.upgradesDown, r.upgrades);
        EXPECT_EQ(x.landerDown == plain, r.isPlain);
        FreeLanderGraphics();
    }
    setGameState("IMPROVED_LANDER_CARGO", 0);
    setGameState("IMPROVED_LANDER_SHOT", 0);
    g_optShowUpgrades = savedOption;
    SetForegroundFrame(nullptr);
    DeleteDrawable(canvas);
}

// The lander that takes off in the 3DO style cross-fades back to the orbit
// once (434 ticks: some 520 ms of waits), before its return is shown; the
// PC style redraws the orbit without a cross-fade. The rest of the take-off
// differs by little more than a tenth of a second; a second cross-fade
// would add another half second.
TEST_F(LanderExcursion, The3doTakeOffCrossFadesToTheOrbitOnce)
{
    const int32_t savedStyle = g_optLanderStyle;
    uint64_t ms[2] = {0, 0};
    for (int style : {1, 2}) {
        SCOPED_TRACE(style);
        g_optLanderStyle = style;
        setGameState("FOUND_PLUTO_KESSIK", 0);
        const Excursion x = LandOnTheNinthPlanet(12, 0);
        ASSERT_TRUE(x.onSurface) << x.state;
        ASSERT_NE(x.takeOffAt, 0u);
        ms[style - 1] = x.takeOffMs;
        ClearActivityFlags(CHECK_ABORT | CHECK_LOAD);
    }
    g_optLanderStyle = savedStyle;
    ASSERT_GT(ms[0], ms[1]);
    const uint64_t extra = ms[0] - ms[1];
    EXPECT_GE(extra, 450u);
    EXPECT_LT(extra, 900u) << "the orbit was cross-faded to more than once";
}

// The surface keeps its 42 frames a game second whatever a frame's work,
// up to a frame's length, and when sleeps end late as on a busy machine: a
// lander left standing, each pass of the surface's loop doing its work
// before the frame sleeps to its time, for ten seconds from the first pass
// on the surface; then it takes off.
struct SurfacePace {
    fakes::ManualClock* clock = nullptr;
    uint32_t workMs = 0;
    uint32_t endMs = 0;  // 0: not on the surface yet
    int frames = 0;
    bool done = false;
};
SurfacePace g_pace;

void WorkASurfaceFrame(void)
{
    SurfaceWorld* w = CurrentSurface();
    if (!w || w->state.inTransit || g_pace.done)
        return;
    if (g_pace.endMs == 0)
        g_pace.endMs = g_pace.clock->nowMs() + 10000;
    ++g_pace.frames;
    g_pace.clock->advanceMs(g_pace.workMs);
    if (g_pace.clock->nowMs() >= g_pace.endMs) {
        g_pace.done = true;
        ImmediateInputState[FlightCell(int(PlayerKeyTemplate[0]), KEY_ESCAPE)] = 1;  // leave
    }
}

TEST_F(LanderExcursion, TheSurfaceKeeps42FramesASecondWhateverTheWork)
{
    // Work a frame, and how much longer than asked each sleep lasts.
    const struct {
        uint32_t workMs, oversleepMs;
    } cases[] = {{0, 0}, {2, 0}, {8, 0}, {20, 0}, {2, 3}, {20, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.workMs << " ms of work a frame, sleeps " << c.oversleepMs
                                        << " ms long");
        g_pace = SurfacePace{&clock_, c.workMs};
        clock_.setOversleepMs(c.oversleepMs);
        const Excursion x = LandOnTheNinthPlanet(12, 0, WorkASurfaceFrame);
        clock_.setOversleepMs(0);
        ReleaseKeys();
        ClearActivityFlags(CHECK_ABORT | CHECK_LOAD);
        ASSERT_TRUE(x.landed) << x.state;
        ASSERT_TRUE(g_pace.done) << "the lander left the surface before its ten seconds";
        // 420 frame times in the ten seconds; the frame that reaches the
        // end counts too.
        EXPECT_GE(g_pace.frames, 420);
        EXPECT_LE(g_pace.frames, 422);
        EXPECT_EQ(GlobData.sis.numLanders, 1) << "the lander came back";
    }
    g_pace = SurfacePace{};
}

}  // namespace

}  // namespace planet_side_run_test
