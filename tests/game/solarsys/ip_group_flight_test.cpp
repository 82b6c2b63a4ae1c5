// Groups flying in a star system: one frame of steering for each task and
// view (goals, noticing ranges, zoom scaling, entering and leaving views),
// the contacts between groups and with the flagship, and meeting a group
// in a visit over the default content.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/hyperspace/hyperspace_harness.h"
#include "core/options/option_globals.h"
#include "core/runtime/random.h"
#include "game/state/velocity.h"
#include "game/solarsys/ip_flight.h"
#include "game/world/ip_geometry.h"
#include "game/solarsys/ip_group_flight.h"
#include "game/world/ip_groups.h"
#include "game/world/system_generation.h"
#include "game/solarsys/system_view.h"
#include "game/world/battle_groups.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_hooks.h"
#include "game/state/game_state.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"

namespace ip_group_flight_test {

namespace {

class IpGroupFlight : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(hypertest::StartGame());
        SeedGlobalRandom(7);
        g_groupOrder = 0;
        g_lastEncounterRace = -1;
        g_encounterGroup = 0;
        ForgetPeacefulPartings();
        setGameState("ESCAPE_COUNTER", 0);
        setGameState("TEMU_RAK_FRENZY", 0);
        world_ = IpGroupWorld{};
        world_.flagshipView = 0;
        world_.viewRadius = WIDEST_VIEW;
        world_.shipX = world_.shipY = 20000;  // far from every group
        world_.planetCount = 3;
        world_.planetLocation[0] = PackIpLocation(1000, 0);
        world_.planetLocation[1] = PackIpLocation(-3000, 2000);
        world_.planetLocation[2] = PackIpLocation(0, -6000);
        world_.windowWidth = SpaceWindowWidth();
        world_.windowHeight = SpaceWindowHeight();
        world_.centre = SpaceWindowCentre();
    }
    void TearDown() override
    {
        g_groupOrder = 0;
        g_lastEncounterRace = -1;
        g_encounterGroup = 0;
        ForgetPeacefulPartings();
        GlobData.sis.extended = 0;
        hypertest::EndGame();
    }
    IpGroup* Group(unsigned race, uint8_t task, uint8_t dest, uint8_t sysLoc, int16_t x, int16_t y)
    {
        IpGroup* g = AddIpGroup(&GlobData.ipGroupQueue, race);
        EXPECT_NE(g, nullptr);
        g->task = task;
        g->dest = dest;
        g->sysLoc = sysLoc;
        g->inSystem = 1;
        g->locX = x;
        g->locY = y;
        g->groupNumber = uint8_t(CountLinks(&GlobData.ipGroupQueue));
        return g;
    }
    IpGroupWorld world_{};
};

int Sign(int v) { return (v > 0) - (v < 0); }

TEST_F(IpGroupFlight, EachTaskSteersTowardItsGoal)
{
    // Race 0 flies 80 units a frame; race 26 180.
    struct Case {
        const char* what;
        unsigned race;
        uint8_t task, dest, sysLoc, flagshipView;
        int16_t x, y, shipX, shipY;
        int32_t view;
        int signX, signY;  // direction of the step
        int length;  // squared length of the step, about
    };
    const Case cases[] = {
        {"to its planet", 0, 0, 2, 0, 0, 0, 0, 5000, 5000, WIDEST_VIEW, -1, 1, 80 * 80},
        {"pursuing in the outer system", 0, 0, 0, 0, 0, 0, 0, 0, -4000, WIDEST_VIEW, 0, -1, 80 * 80},
        {"leaving away from the centre", 0, 2, 0, 0, 0, 500, 500, -4000, -4000, WIDEST_VIEW, 1, 1, 80 * 80},
        {"halved at a closer zoom", 0, 0, 0, 0, 0, 0, 0, 0, -4000, 4096, 0, -1, 40 * 40},
        {"quartered at the closest zoom", 0, 0, 0, 0, 0, 0, 0, 0, -4000, 1024, 0, -1, 20 * 20},
        {"not scaled inside an inner system", 0, 0, 0, 1, 1, 0, 0, 0, -4000, 1024, 0, -1, 80 * 80},
        {"a fast race", 26, 0, 0, 0, 0, 0, 0, 4000, 0, WIDEST_VIEW, 1, 0, 180 * 180},
        {"task 3 circles its planet outside", 0, 3, 1, 0, 0, -5000, 0, 5000, 5000, WIDEST_VIEW, 1, -1, 80 * 80},
    };
    for (const Case& c : cases) {
        ReinitQueue(&GlobData.ipGroupQueue);
        IpGroup* g = Group(c.race, c.task, c.dest, c.sysLoc, c.x, c.y);
        IpGroupWorld w = world_;
        w.flagshipView = c.flagshipView;
        w.viewRadius = c.view;
        w.shipX = c.shipX;
        w.shipY = c.shipY;
        IpGroupMotion m{};
        ASSERT_TRUE(StepIpGroup(g, &m, w)) << c.what;
        const int dx = g->locX - c.x, dy = g->locY - c.y;
        EXPECT_EQ(Sign(dx), c.signX) << c.what << " moved " << dx << "," << dy;
        EXPECT_EQ(Sign(dy), c.signY) << c.what << " moved " << dx << "," << dy;
        EXPECT_NEAR(dx * dx + dy * dy, c.length, c.length / 8 + 4) << c.what;
        EXPECT_EQ(m.hold, 5) << c.what;
    }
}

TEST_F(IpGroupFlight, NoticingRangeDependsOnTheViewTheRaceAndTheAlliance)
{
    struct Case {
        const char* what;
        unsigned race;
        uint8_t view;  // the group's and the flagship's
        int16_t distance;
        bool allied;
        bool notices;
    };
    const Case cases[] = {
        {"outer, inside 1200", 0, 0, 1199, false, true},
        {"outer, at 1200", 0, 0, 1200, false, false},
        {"inner, inside 9600", 0, 1, 9599, false, true},
        {"inner, at 9600", 0, 1, 9600, false, false},
        {"inner, the fast race at 19199", 26, 1, 19199, false, true},
        {"allied with the extended flag", 0, 0, 10, true, false},
    };
    for (const Case& c : cases) {
        ReinitQueue(&GlobData.ipGroupQueue);
        GlobData.sis.extended = c.allied ? 1 : 0;
        SetRaceAllied(uint16_t(c.race), c.allied ? 1 : 0);
        IpGroup* g = Group(c.race, 1, 1, c.view, 0, 0);
        IpGroup* other = Group(c.race, 0, 2, 2, 0, 0);  // same race, elsewhere
        IpGroupWorld w = world_;
        w.flagshipView = c.view;
        w.shipX = c.distance;
        w.shipY = 0;
        IpGroupMotion m{};
        StepIpGroup(g, &m, w);
        EXPECT_EQ(g->dest == 0, c.notices) << c.what;
        EXPECT_EQ(other->dest == 0, c.notices) << c.what << ": the whole race pursues";
        SetRaceAllied(uint16_t(c.race), 0);
    }
}

TEST_F(IpGroupFlight, GroupsEnterAndLeaveViewsAndTheSystem)
{
    // Into the inner system of its planet: it comes in at the window's edge.
    IpGroup* in = Group(0, 0, 1, 0, 990, 0);
    IpGroupMotion m{};
    ASSERT_TRUE(StepIpGroup(in, &m, world_));
    EXPECT_EQ(in->sysLoc, 1);
    EXPECT_TRUE(m.flags & IP_MOTION_NO_COLLIDE);
    EXPECT_TRUE(m.flags & IP_MOTION_HIDDEN) << "the flagship is in the outer system";
    const Point p = IpToScreen(PackIpLocation(in->locX, in->locY), WIDEST_VIEW);
    EXPECT_TRUE(p.x < world_.windowWidth / 8 || p.x > world_.windowWidth * 7 / 8 || p.y < world_.windowHeight / 8 ||
                p.y > world_.windowHeight * 7 / 8)
        << "came in at " << p.x << "," << p.y;

    // Out of an inner system past the window box: at its planet outside.
    const IpPoint box = UnpackIpLocation(ScreenToIp(Point{int16_t(world_.windowWidth), int16_t(world_.windowHeight)}, WIDEST_VIEW));
    IpGroup* out = Group(0, 2, 0, 2, int16_t(box.x + 10), 0);
    m = IpGroupMotion{};
    ASSERT_TRUE(StepIpGroup(out, &m, world_));
    EXPECT_EQ(out->sysLoc, 0);
    EXPECT_EQ(out->locX, -3000);
    EXPECT_EQ(out->locY, 2000);

    // A leaving group in the outer system goes only past the whole-system
    // box, whatever the zoom.
    IpGroup* gone = Group(0, 2, 0, 0, int16_t(box.x - 100), 0);
    IpGroupWorld w = world_;
    w.viewRadius = 1024;
    m = IpGroupMotion{};
    EXPECT_TRUE(StepIpGroup(gone, &m, w));
    gone->locX = int16_t(box.x + 1);
    EXPECT_FALSE(StepIpGroup(gone, &m, w));
    EXPECT_EQ(gone->inSystem, 0);
}

TEST_F(IpGroupFlight, ACirclingGroupArrivesExactlyAndMovesOnAlongItsOrbit)
{
    // In the inner system of planet 1 (the flagship there too), near its
    // first orbit point at radius 2400.
    IpGroup* g = Group(0, 0, 1, 1, 0, 0);
    g->orbitPos = 0;
    const int a = 4;
    const int32_t gx = 2400 * SineTable[(a + 16) & 63] >> 14, gy = 2400 * SineTable[a & 60] >> 14;
    g->locX = int16_t(gx + 30);
    g->locY = int16_t(gy);
    IpGroupWorld w = world_;
    w.flagshipView = 1;
    w.shipX = 20000;  // far off: not noticed
    IpGroupMotion m{};
    ASSERT_TRUE(StepIpGroup(g, &m, w));
    EXPECT_EQ(g->locX, gx);
    EXPECT_EQ(g->locY, gy);
    ASSERT_TRUE(StepIpGroup(g, &m, w));
    EXPECT_EQ(g->orbitPos, 1);
    EXPECT_EQ(m.hold, 255) << "on its orbit";
    const int dx = g->locX - gx, dy = g->locY - gy;
    EXPECT_NEAR(dx * dx + dy * dy, 60 * 60, 400) << "orbit speed";
}

TEST_F(IpGroupFlight, BytesFromAFileNamingNoPlanetAreNotFollowed)
{
    IpGroup* g = Group(0, 1, 200, 77, 0, 0);
    IpGroupWorld w = world_;
    w.planetCount = 0;
    IpGroupMotion m{};
    EXPECT_TRUE(StepIpGroup(g, &m, w));
    EXPECT_EQ(g->dest, 0);
    EXPECT_EQ(g->sysLoc, 0);
}

// A group sent back to its planet that kept none to go back to (a group
// that never had one, or one past the system's planets) keeps to the
// planet it is at; only a leaving or a pursuing group goes without one.
TEST_F(IpGroupFlight, AGroupSentBackWithoutAPlanetKeepsToTheOneItIsAt)
{
    struct Case {
        const char* what;
        uint8_t task, dest, sysLoc;
        int16_t x, y;
        uint8_t wantDest;
    };
    const uint8_t back = IP_TASK_DISENGAGED;
    const Case cases[] = {
        {"on station outside, nearest planet 2", uint8_t(3 | back), 0, 0, -2800, 1500, 2},
        {"outside, nearest planet 1", uint8_t(1 | back), 0, 0, 900, 300, 1},
        {"inside planet 3's system", uint8_t(0 | back), 0, 3, 100, 100, 3},
        {"a planet past the system's, nearest planet 3", uint8_t(3 | back), 9, 0, 0, -5800, 3},
        {"leaving", uint8_t(2 | back), 0, 0, 900, 300, 0},
        {"pursuing", 0, 0, 0, 900, 300, 0},
    };
    for (const Case& c : cases) {
        ReinitQueue(&GlobData.ipGroupQueue);
        IpGroup* g = Group(3, c.task, c.dest, c.sysLoc, c.x, c.y);
        IpGroupMotion m{};
        ASSERT_TRUE(StepIpGroup(g, &m, world_)) << c.what;
        EXPECT_EQ(g->dest, c.wantDest) << c.what;
    }
}

TEST_F(IpGroupFlight, TheTimerMakesAGroupCoastAndBlink)
{
    IpGroup* g = Group(0, 0 | IP_TASK_TIMER, 0, 0, 0, 0);
    g->counter = 4;
    IpGroupMotion m{};
    m.vx = 50;
    m.vy = 0;
    world_.shipX = -5000;
    ASSERT_TRUE(StepIpGroup(g, &m, world_));
    EXPECT_EQ(g->locX, 50) << "coasts on its course, not toward the flagship";
    EXPECT_EQ(g->counter, 3);
    EXPECT_TRUE(m.flags & IP_MOTION_NO_COLLIDE);
    EXPECT_TRUE(m.flags & IP_MOTION_HIDDEN) << "odd counter: hidden";
    ASSERT_TRUE(StepIpGroup(g, &m, world_));
    EXPECT_FALSE(m.flags & IP_MOTION_HIDDEN) << "even counter: shown";
}

TEST_F(IpGroupFlight, PicturesTouchByTheirBounds)
{
    struct Case {
        Point a, b;
        bool touch;
    };
    const Case cases[] = {{{10, 10}, {10, 10}, true}, {{10, 10}, {13, 10}, true}, {{10, 10}, {14, 10}, false},
                          {{10, 10}, {10, 6}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(IpPicturesTouch(nullptr, c.a, nullptr, c.b), c.touch) << c.b.x << "," << c.b.y;
}

// Puts an option or hook back however the test ends.
template <typename T>
struct Restore {
    T& ref;
    T saved;
    explicit Restore(T& r) : ref(r), saved(r) {}
    ~Restore() { ref = saved; }
};

uint32_t g_shuffledTo = 0;
uint32_t g_shuffleAsked = 0;
uint32_t FakeShuffle(uint32_t species, int)
{
    g_shuffleAsked = species;
    return g_shuffledTo;
}

TEST_F(IpGroupFlight, IconKindsByRaceAndByShuffledSpecies)
{
    Restore<int32_t> seed(g_optShipSeed);
    Restore<uint32_t (*)(uint32_t, int)> shuffle(g_gameHooks.mapShipShuffle);
    g_optShipSeed = 0;
    const struct {
        unsigned race;
        uint8_t kind;
    } byRace[] = {{0, 2}, {15, 2}, {16, 4}, {17, 2}, {23, 2}, {24, 10}, {25, 2}, {26, 2}};
    for (const auto& c : byRace)
        EXPECT_EQ(IpGroupIconKind(c.race), c.kind) << "race " << c.race;

    g_optShipSeed = 1;
    g_gameHooks.mapShipShuffle = FakeShuffle;
    const struct {
        uint32_t species;
        uint8_t kind;
    } bySpecies[] = {{0, 0}, {1, 2}, {16, 2}, {17, 4}, {18, 2}, {24, 2}, {25, 10}, {26, 0}, {200, 0}};
    for (const auto& c : bySpecies) {
        g_shuffledTo = c.species;
        EXPECT_EQ(IpIconKindOfSpecies(c.species), c.kind) << "species " << c.species;
        // Race 16 flies the shuffled species' icons, not its own.
        EXPECT_EQ(IpGroupIconKind(16), c.kind) << "race 16 shuffled to species " << c.species;
    }
    ASSERT_NE(GetRaceFleet(16), nullptr);
    EXPECT_EQ(g_shuffleAsked, GetRaceFleet(16)->speciesId) << "the race's own species is shuffled";
}

// Two pictures whose boxes overlap while their opaque pixels sit in
// opposite corners, and a pass of one across the other.
TEST_F(IpGroupFlight, ContactsArePixelExactAlongTheFramesPath)
{
    GraphicsContext* context = CreateGraphicsContext();
    GraphicsContext* old = SetGraphicsContext(context);
    Drawable* a = NewDrawable(DRAWABLE_ALPHA, 8, 8, 1);
    Drawable* b = NewDrawable(DRAWABLE_ALPHA, 8, 8, 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    uint8_t topLeft[8 * 8 * 4] = {}, bottomRight[8 * 8 * 4] = {};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            std::memset(&topLeft[(y * 8 + x) * 4], 255, 4);
            std::memset(&bottomRight[((y + 6) * 8 + x + 6) * 4], 255, 4);
        }
    PutFrameColorBlock(&a->frames[0], topLeft, 8, 8);
    PutFrameColorBlock(&b->frames[0], bottomRight, 8, 8);
    Frame* fa = &a->frames[0];
    Frame* fb = &b->frames[0];
    struct Case {
        const char* what;
        Point bFrom, bTo;
        bool boxes, pixels;
    } cases[] = {
        {"boxes overlap, pixels apart", {4, 4}, {4, 4}, true, false},
        {"same place, opposite corners", {0, 0}, {0, 0}, true, false},
        {"corners on each other", {-6, -6}, {-6, -6}, true, true},
        {"passing through between frames", {-6, -40}, {-6, 20}, false, true},
        {"passing beside", {20, -40}, {20, 20}, false, false},
    };
    const Point at{50, 50};
    for (const Case& c : cases) {
        const Point from{int16_t(at.x + c.bFrom.x), int16_t(at.y + c.bFrom.y)};
        const Point to{int16_t(at.x + c.bTo.x), int16_t(at.y + c.bTo.y)};
        EXPECT_EQ(IpPicturesTouch(fa, at, fb, to), c.boxes) << c.what;
        EXPECT_EQ(IpPicturesContact(fa, at, at, fb, from, to), c.pixels) << c.what;
    }
    // A missing picture falls back to the boxes at the end points.
    EXPECT_TRUE(IpPicturesContact(nullptr, at, at, nullptr, Point{52, 52}, Point{52, 52}));
    DeleteDrawable(a);
    DeleteDrawable(b);
    SetGraphicsContext(old);
    DestroyGraphicsContext(context);
}

// A visit over the default content, the flagship in the outer system.
class IpGroupVisit : public IpGroupFlight {
protected:
    void SetUp() override
    {
        IpGroupFlight::SetUp();
        context_ = CreateGraphicsContext();
        oldContext_ = SetGraphicsContext(context_);
        star_ = StarRecord{1752, 1450, MakeStarType(YELLOW_BODY, DWARF_STAR), 0, 0, 0};
        g_currentStar = &star_;
        std::memset(&visit_, 0, sizeof visit_);
        g_systemVisit = &visit_;
        visit_.generators = GetSystemGeneratorSet(0);
        LoadSystemGraphics();
        ReplaceActivityWord(ACTIVITY_SOLAR_SYSTEM);
        PrepareSystem();
        PrepareSystemPictures();
        const Point at{10, 10};
        SetFlagshipIpPoint(at);
        SetFlagshipIpLocation(ScreenToIp(at, WIDEST_VIEW));
        ChooseView();
        PositionPlanets();
        Velocity_clear(&GlobData.ipVelocity);
        GlobData.autopilotTargetX = GlobData.autopilotTargetY = -1;
    }
    void TearDown() override
    {
        LeaveIpView();
        FreeSolarSysGraphics();
        g_systemVisit = nullptr;
        ReplaceActivityWord(ACTIVITY_NONE);
        SetGraphicsContext(oldContext_);
        DestroyGraphicsContext(context_);
        IpGroupFlight::TearDown();
    }
    // The inner system of planet 1 as the flight enters it, the flagship
    // at `at` (inner units).
    void EnterPlanetOne(int16_t x, int16_t y)
    {
        WorldDesc* p = &visit_.planets[0];
        GenerateMoons(&visit_, p);
        const IpPoint outer = UnpackIpLocation(PlanetIpLocation(0));
        visit_.sun.x = int16_t(outer.x);
        visit_.sun.y = int16_t(outer.y);
        visit_.nearWorld = p;
        visit_.shownWorlds = visit_.moons;
        SetFlagshipIpLocation(PackIpLocation(x, y));
        SetFlagshipIpPoint(IpToScreen(FlagshipIpLocation(), WIDEST_VIEW));
        ChooseView();
    }
    bool InPlanetOne() const { return visit_.shownWorlds == visit_.moons; }
    // A pursuing group right on the flagship.
    IpGroup* OnTheFlagship(unsigned race)
    {
        const IpPoint ship = UnpackIpLocation(FlagshipIpLocation());
        return Group(race, 0, 0, 0, int16_t(ship.x), int16_t(ship.y));
    }
    SystemVisit visit_{};
    StarRecord star_{};
    GraphicsContext* context_ = nullptr;
    GraphicsContext* oldContext_ = nullptr;
};

TEST_F(IpGroupVisit, TouchingTheFlagshipStartsTheEncounterAndSendsTheRaceHome)
{
    IpGroup* met = OnTheFlagship(3);
    IpGroup* kin = Group(3, 0, 0, 0, 20000, 20000);
    kin->orbitPos = 2;
    IpGroup* stranger = Group(4, 0, 0, 0, 20000, -20000);
    StartIpView();
    RunIpFlightFrame(&visit_, IpControls{0, false, false});
    ASSERT_TRUE(ActivityFlagsSet(START_ENCOUNTER));
    EXPECT_EQ(g_encounterGroup, met->groupNumber);
    EXPECT_TRUE(met->task & IP_TASK_TIMER);
    EXPECT_EQ(met->counter, 100);
    EXPECT_TRUE(kin->task & IP_TASK_DISENGAGED) << "the rest of the race returns, disengaged";
    EXPECT_EQ(kin->dest, 2);
    EXPECT_FALSE(stranger->task & IP_TASK_DISENGAGED);
}

TEST_F(IpGroupVisit, NoEncounterFromGraceDeadRacesAlliesUnderAutopilotOrOtherGroups)
{
    struct Case {
        const char* what;
        bool grace, dead, alliedAutopilot, twoGroupsOnly;
    };
    const Case cases[] = {
        {"escape counter running", true, false, false, false},
        {"a dead race", false, true, false, false},
        {"an ally while the autopilot steers", false, false, true, false},
        {"two groups touching each other", false, false, false, true},
    };
    for (const Case& c : cases) {
        ReinitQueue(&GlobData.ipGroupQueue);
        ClearActivityFlags(START_ENCOUNTER);
        g_encounterGroup = 0;
        setGameState("ESCAPE_COUNTER", c.grace ? 5 : 0);
        if (c.twoGroupsOnly) {
            Group(3, 0, 0, 0, 3000, 3000);
            Group(4, 0, 0, 0, 3000, 3000);
        } else {
            OnTheFlagship(c.dead ? 5u : 3u);
        }
        if (c.dead)
            KillRace(5);
        if (c.alliedAutopilot) {
            SetRaceAllied(3, 1);
            GlobData.autopilotTargetX = GlobData.autopilotTargetY = 100;
        }
        StartIpView();
        RunIpFlightFrame(&visit_, IpControls{0, false, false});
        EXPECT_FALSE(ActivityFlagsSet(START_ENCOUNTER)) << c.what;
        EXPECT_EQ(g_encounterGroup, 0) << c.what;
        if (c.grace) {
            EXPECT_EQ(getGameState("ESCAPE_COUNTER"), 4u) << c.what;
        }
        SetRaceAllied(3, 0);
        GlobData.autopilotTargetX = GlobData.autopilotTargetY = -1;
        Velocity_clear(&GlobData.ipVelocity);
    }
}

// The group met and sent back comes into the view over the flagship where
// they met: its race was parted from in peace there, and even with that
// forgotten (as a loaded game has it) the group starts no meeting while the
// two still touch; once they have been apart it may meet the flagship
// again. A group met and then sent after the flagship (a battle) meets it
// at once.
TEST_F(IpGroupVisit, TheGroupMetAndSentBackMeetsTheFlagshipAgainOnlyAfterTheyWereApart)
{
    for (bool sentBack : {true, false}) {
        SCOPED_TRACE(sentBack ? "sent back" : "sent after the flagship");
        ReinitQueue(&GlobData.ipGroupQueue);
        ClearActivityFlags(START_ENCOUNTER);
        g_encounterGroup = 0;
        ForgetPeacefulPartings();
        IpGroup* met = OnTheFlagship(3);
        met->task = uint8_t(3 | IP_TASK_TIMER | (sentBack ? IP_TASK_DISENGAGED : 0));
        met->dest = sentBack ? 1 : 0;
        met->counter = 1;  // the timer ends in the first frame
        StartIpView();
        EXPECT_EQ(PartedInPeace(3), sentBack);
        RunIpFlightFrame(&visit_, IpControls{0, false, false});
        if (!sentBack) {
            EXPECT_TRUE(ActivityFlagsSet(START_ENCOUNTER));
            continue;
        }
        ASSERT_FALSE(met->task & IP_TASK_TIMER);
        EXPECT_FALSE(ActivityFlagsSet(START_ENCOUNTER)) << "met again where they parted";
        ForgetPeacefulPartings();
        RunIpFlightFrame(&visit_, IpControls{0, false, false});
        EXPECT_FALSE(ActivityFlagsSet(START_ENCOUNTER)) << "met again while they still touch";
        // Apart for a frame, then back over the flagship.
        const IpPoint ship = UnpackIpLocation(FlagshipIpLocation());
        met->locX = int16_t(ship.x + 4000);
        RunIpFlightFrame(&visit_, IpControls{0, false, false});
        EXPECT_FALSE(ActivityFlagsSet(START_ENCOUNTER));
        met->locX = int16_t(ship.x);
        met->locY = int16_t(ship.y);
        RunIpFlightFrame(&visit_, IpControls{0, false, false});
        EXPECT_TRUE(ActivityFlagsSet(START_ENCOUNTER)) << "flown into again, it meets the flagship";
        EXPECT_EQ(g_encounterGroup, met->groupNumber);
    }
    ClearActivityFlags(START_ENCOUNTER);
}

unsigned VisitPlanetCount(void) { return g_systemVisit ? g_systemVisit->sun.moonCount : 0; }

int64_t Distance2(int32_t ax, int32_t ay, int32_t bx, int32_t by)
{
    const int64_t dx = ax - bx, dy = ay - by;
    return dx * dx + dy * dy;
}

// A meeting sends the race's groups back to their planet, where they fly
// their circles through the place the flagship was met. After a talk that
// ended in peace none of them starts a meeting while the flagship stays in
// that view; once it has left the view they meet it again. After a fight
// the race pursues the flagship and meets it.
TEST_F(IpGroupVisit, ARaceToldGoodbyeMeetsTheFlagshipNoMoreInTheViewWhereTheyParted)
{
    // The flagship waits on the circle the groups fly round planet 1, at
    // its point 5; the other group comes along the circle from point 4.
    auto circlePoint = [](int k) {
        return IpPoint{2400 * SineTable[(4 * k + 4 + 16) & 63] >> 14, 2400 * SineTable[(4 * k + 4) & 60] >> 14};
    };
    const IpPoint wait = circlePoint(5), from = circlePoint(4);
    for (bool fought : {false, true}) {
        SCOPED_TRACE(fought ? "after a fight" : "after a talk that ended in peace");
        ReinitQueue(&GlobData.ipGroupQueue);
        ClearActivityFlags(START_ENCOUNTER);
        g_encounterGroup = 0;
        ForgetPeacefulPartings();
        Velocity_clear(&GlobData.ipVelocity);
        EnterPlanetOne(int16_t(wait.x), int16_t(wait.y));
        ASSERT_TRUE(InPlanetOne());
        // As the meeting left them: both sent back to planet 1, the group
        // met coasting on its timer across the circle.
        IpGroup* met = Group(3, IP_TASK_DISENGAGED | IP_TASK_TIMER, 1, 1, int16_t(-wait.x), int16_t(-wait.y));
        met->counter = 100;
        IpGroup* other = Group(3, IP_TASK_DISENGAGED, 1, 1, int16_t(from.x), int16_t(from.y));
        other->orbitPos = 3;
        g_lastEncounterRace = fought ? 3 : -1;  // as the encounter's end leaves it
        StartIpView();
        if (fought) {
            for (int frame = 0; frame < 40 && !ActivityFlagsSet(START_ENCOUNTER); ++frame)
                RunIpFlightFrame(&visit_, IpControls{0, false, false});
            EXPECT_TRUE(ActivityFlagsSet(START_ENCOUNTER)) << "the race fought pursues and meets the flagship";
            EXPECT_EQ(g_encounterGroup, other->groupNumber);
            continue;
        }
        int64_t nearest = INT64_MAX;
        for (int frame = 0; frame < 300; ++frame) {
            RunIpFlightFrame(&visit_, IpControls{0, false, false});
            ASSERT_TRUE(InPlanetOne());
            ASSERT_FALSE(ActivityFlagsSet(START_ENCOUNTER)) << "met again in frame " << frame;
            nearest = std::min(nearest, Distance2(other->locX, other->locY, wait.x, wait.y));
        }
        EXPECT_FALSE(other->task & IP_TASK_TIMER);
        EXPECT_LT(nearest, int64_t(100) * 100) << "the other group flew its circle through the flagship";
        // Out of the inner system: the race may meet the flagship again.
        const Point c = SpaceWindowCentre(), at = FlagshipIpPoint();
        Velocity_setComponents(&GlobData.ipVelocity, int16_t(40 * (at.x - c.x)), int16_t(40 * (at.y - c.y)));
        for (int frame = 0; frame < 200 && InPlanetOne(); ++frame)
            RunIpFlightFrame(&visit_, IpControls{0, false, false});
        ASSERT_FALSE(InPlanetOne()) << "the flagship did not leave the inner system";
        EXPECT_FALSE(PartedInPeace(3));
        Velocity_clear(&GlobData.ipVelocity);
        // The other group over the flagship (by planet 1 outside), on its
        // way to planet 2.
        other->dest = 2;
        for (int frame = 0; frame < 10 && !ActivityFlagsSet(START_ENCOUNTER); ++frame) {
            const IpPoint ship = UnpackIpLocation(FlagshipIpLocation());
            other->sysLoc = InPlanetOne() ? 1 : 0;
            other->locX = int16_t(ship.x);
            other->locY = int16_t(ship.y);
            RunIpFlightFrame(&visit_, IpControls{0, false, false});
        }
        EXPECT_TRUE(ActivityFlagsSet(START_ENCOUNTER)) << "out of that view, the race meets the flagship again";
        EXPECT_EQ(g_encounterGroup, other->groupNumber);
    }
    ClearActivityFlags(START_ENCOUNTER);
    g_lastEncounterRace = -1;
}

// The GOSTRANE's last holy-war speech ends the talk in peace and orders the
// race's groups after the flagship. Parted from in peace, they could not
// meet it: sent after it they would sit on it. The order waits while the
// flagship stays in that view, and the groups keep their courses; once it
// has left the view, the race pursues it.
TEST_F(IpGroupVisit, APursuitOrderedAtAPeacefulPartingWaitsUntilTheFlagshipLeavesTheView)
{
    auto circlePoint = [](int k) {
        return IpPoint{2400 * SineTable[(4 * k + 4 + 16) & 63] >> 14, 2400 * SineTable[(4 * k + 4) & 60] >> 14};
    };
    const IpPoint wait = circlePoint(5), from = circlePoint(1);
    constexpr unsigned kGostrane = 14;
    ASSERT_NE(RaceAllianceState(kGostrane), 0) << "the race must be alive to fly";
    EnterPlanetOne(int16_t(wait.x), int16_t(wait.y));
    ASSERT_TRUE(InPlanetOne());
    IpGroup* met = Group(kGostrane, IP_TASK_DISENGAGED | IP_TASK_TIMER, 1, 1, int16_t(-wait.x), int16_t(-wait.y));
    met->counter = 100;
    IpGroup* other = Group(kGostrane, IP_TASK_DISENGAGED, 1, 1, int16_t(from.x), int16_t(from.y));
    other->orbitPos = 0;
    g_groupOrder = 2;  // as the talk's script left it
    StartIpView();
    ASSERT_TRUE(PartedInPeace(kGostrane));
    int near = 0;
    for (int frame = 0; frame < 1500; ++frame) {
        RunIpFlightFrame(&visit_, IpControls{0, false, false});
        ASSERT_TRUE(InPlanetOne());
        ASSERT_FALSE(ActivityFlagsSet(START_ENCOUNTER)) << "met in frame " << frame;
        near += Distance2(other->locX, other->locY, wait.x, wait.y) < int64_t(300) * 300;
    }
    EXPECT_NE(other->dest, 0) << "the other group was sent after the flagship";
    EXPECT_LT(near, 150) << "the other group stayed on the flagship";
    EXPECT_EQ(g_groupOrder, 2) << "the order is kept for when the flagship has left the view";
    // Out of the inner system: the order is carried out.
    const Point c = SpaceWindowCentre(), at = FlagshipIpPoint();
    Velocity_setComponents(&GlobData.ipVelocity, int16_t(40 * (at.x - c.x)), int16_t(40 * (at.y - c.y)));
    for (int frame = 0; frame < 200 && InPlanetOne(); ++frame)
        RunIpFlightFrame(&visit_, IpControls{0, false, false});
    ASSERT_FALSE(InPlanetOne()) << "the flagship did not leave the inner system";
    Velocity_clear(&GlobData.ipVelocity);
    RunIpFlightFrame(&visit_, IpControls{0, false, false});
    EXPECT_EQ(g_groupOrder, 0);
    EXPECT_EQ(other->dest, 0) << "the race pursues the flagship";
    EXPECT_FALSE(other->task & IP_TASK_DISENGAGED);
    ClearActivityFlags(START_ENCOUNTER);
}

// Groups made for the system as a visit makes them: those on station
// circle their planet in the outer system, the others keep to their
// planet's inner system, and none flies at the flagship.
TEST_F(IpGroupVisit, NewGroupsKeepToTheirPlanetsAndLeaveTheFlagshipAlone)
{
    struct Services {
        GroupSystemServices saved = g_groupSystemServices;
        ~Services()
        {
            g_groupSystemServices = saved;
            DeleteGroupFiles();
        }
    } services;
    g_groupSystemServices = {VisitPlanetCount, PlanetIpLocation};
    const unsigned planets = std::min(VisitPlanetCount(), 15u);
    ASSERT_GE(planets, 2u);
    const IpPoint ship = UnpackIpLocation(FlagshipIpLocation());
    for (unsigned p = 0; p < planets; ++p) {
        const IpPoint at = UnpackIpLocation(PlanetIpLocation(p));
        ASSERT_GT(Distance2(at.x, at.y, ship.x, ship.y), int64_t(3600) * 3600)
            << "planet " << p + 1 << " lies too near the flagship for groups on station to keep clear of it";
    }
    ResetGroupFiles(1);
    for (unsigned n = 1; n <= 12; ++n) {
        ReinitQueue(&GlobData.npcShipQueue);
        ASSERT_NE(AddShipToQueue(3, &GlobData.npcShipQueue, 0), nullptr);
        StoreSystemGroups(0, n);
    }
    ReinitQueue(&GlobData.npcShipQueue);
    ASSERT_TRUE(LoadSystemGroups(0, 255));

    struct Kept {
        IpGroup* group;
        uint8_t task, dest;
    };
    std::vector<Kept> groups;
    unsigned onStation = 0, inner = 0;
    for (QueueLink* l = GlobData.ipGroupQueue.head; l; l = l->succ) {
        IpGroup* g = LinkAs<IpGroup>(l);
        SCOPED_TRACE(testing::Message() << "group " << int(g->groupNumber) << " task " << int(g->task));
        ASSERT_TRUE(g->dest >= 1 && g->dest <= planets) << "it keeps to no planet: dest " << int(g->dest);
        if (g->task == 3) {
            ++onStation;
            EXPECT_EQ(g->sysLoc, 0) << "on station it is in the outer system";
            const IpPoint at = UnpackIpLocation(PlanetIpLocation(g->dest - 1u));
            EXPECT_NEAR(double(Distance2(g->locX, g->locY, at.x, at.y)), 1600.0 * 1600, 2 * 1600 * 2);
        } else {
            ++inner;
            EXPECT_EQ(g->sysLoc, g->dest) << "it starts in its planet's system";
        }
        groups.push_back(Kept{g, g->task, g->dest});
    }
    ASSERT_GT(onStation, 0u);
    ASSERT_GT(inner, 0u);

    StartIpView();
    for (int frame = 0; frame < 240; ++frame) {
        RunIpFlightFrame(&visit_, IpControls{0, false, false});
        ASSERT_FALSE(ActivityFlagsSet(START_ENCOUNTER)) << "a group met the flagship in frame " << frame;
        for (const Kept& k : groups) {
            const IpGroup* g = k.group;
            SCOPED_TRACE(testing::Message() << "frame " << frame << " group " << int(g->groupNumber));
            ASSERT_EQ(g->task, k.task);
            if (k.task == 3) {
                // On its circle round the planet, 1600 out (a chord between
                // two of its sixteen points comes a little nearer).
                ASSERT_EQ(g->sysLoc, 0);
                ASSERT_EQ(g->dest, k.dest);
                const IpPoint at = UnpackIpLocation(PlanetIpLocation(k.dest - 1u));
                const int64_t d2 = Distance2(g->locX, g->locY, at.x, at.y);
                ASSERT_TRUE(d2 >= int64_t(1500) * 1500 && d2 <= int64_t(1700) * 1700)
                    << "at " << g->locX << "," << g->locY << ", planet at " << at.x << "," << at.y;
            } else if (k.task == 0) {
                ASSERT_EQ(g->dest, k.dest);
                ASSERT_EQ(g->sysLoc, k.dest);
            } else {
                ASSERT_NE(g->dest, 0) << "a wandering group picks planets, never the flagship";
            }
        }
    }
}

TEST_F(IpGroupVisit, TheRaceMetLastPursuesWhenTheViewStarts)
{
    IpGroup* g = Group(7, 1 | IP_TASK_DISENGAGED, 2, 2, 0, 0);
    g_lastEncounterRace = 7;
    StartIpView();
    EXPECT_EQ(g_lastEncounterRace, -1);
    EXPECT_EQ(g->dest, 0);
    EXPECT_EQ(g->orbitPos, 2);
    EXPECT_FALSE(g->task & IP_TASK_DISENGAGED);
}

}  // namespace

namespace {

TEST_F(IpGroupVisit, TwoFormIconsFollowTheDestinationAndGoBackWithTheView)
{
    Restore<int32_t> direction(g_optShipDirectionIP);
    g_optShipDirectionIP = 1;
    IpGroup* g = Group(24, 0, 1, 0, -12000, -12000);
    Drawable* own = g->icons;
    StartIpView();
    ASSERT_EQ(g->iconKind, IP_ICON_DIRECTION | IP_ICON_TWO_FORM);
    RunIpFlightFrame(&visit_, IpControls{0, false, false});
    Drawable* atPlanet = g->icons;
    ASSERT_NE(atPlanet, nullptr);
    EXPECT_NE(atPlanet, own);
    g->dest = 0;  // now it pursues the flagship
    RunIpFlightFrame(&visit_, IpControls{0, false, false});
    Drawable* inFlight = g->icons;
    ASSERT_NE(inFlight, nullptr);
    EXPECT_NE(inFlight, atPlanet);
    EXPECT_NE(inFlight, own);
    g->dest = 1;
    RunIpFlightFrame(&visit_, IpControls{0, false, false});
    EXPECT_EQ(g->icons, atPlanet) << "each form is loaded once";
    LeaveIpView();
    EXPECT_EQ(g->icons, own) << "the borrowed pictures are given back with the view";
}

}  // namespace

namespace {

TEST_F(IpGroupFlight, CoastingIconsTurnToTheFlagshipAndRunOn)
{
    // A group coasting on its timer: its direction icon, not yet turned,
    // faces the flagship (straight to its right: heading 16, frame 2 + 4);
    // an animated icon advances; without the direction option nothing moves.
    struct Case {
        const char* what;
        uint8_t iconKind;
        uint16_t frame;
        int32_t option;
        uint16_t want;
    } cases[] = {
        {"direction icon on frame 1", IP_ICON_DIRECTION, 1, 1, 2 + 4},
        {"direction icon already turned", IP_ICON_DIRECTION, 9, 1, 9},
        {"animated icon", IP_ICON_ANIMATED, 3, 1, 4},
        {"option off", IP_ICON_DIRECTION, 1, 0, 1},
    };
    Restore<int32_t> option(g_optShipDirectionIP);
    for (const Case& c : cases) {
        ReinitQueue(&GlobData.ipGroupQueue);
        g_optShipDirectionIP = c.option;
        IpGroup* g = Group(0, 1 | IP_TASK_TIMER, 0, 0, 0, 0);
        g->counter = 6;
        g->iconKind = c.iconKind;
        IpGroupMotion m{};
        m.frame = c.frame;
        world_.shipX = 4000;
        world_.shipY = 0;
        ASSERT_TRUE(StepIpGroup(g, &m, world_)) << c.what;
        EXPECT_EQ(m.frame, c.want) << c.what;
        EXPECT_EQ(g->counter, 5) << c.what << ": still coasting";
    }
}

TEST_F(IpGroupFlight, ATimerReadFromAFileWithNoCountEndsAtOnce)
{
    IpGroup* g = Group(0, 1 | IP_TASK_TIMER, 0, 0, 0, 0);
    g->counter = 0;
    IpGroupMotion m{};
    ASSERT_TRUE(StepIpGroup(g, &m, world_));
    EXPECT_FALSE(g->task & IP_TASK_TIMER);
    EXPECT_LT(g->counter, 80) << "the count wrapped round";
}

// The groups of the queue in its order.
std::vector<IpGroup*> QueueOrder(void)
{
    std::vector<IpGroup*> out;
    for (QueueLink* l = GlobData.ipGroupQueue.head; l; l = l->succ)
        out.push_back(LinkAs<IpGroup>(l));
    return out;
}

// The flagship in the middle of the window, the view at its closest, where
// a group moves a pixel or two a frame.
void CloseView(SystemVisit* v)
{
    SetFlagshipIpPoint(SpaceWindowCentre());
    SetFlagshipIpLocation(ScreenToIp(SpaceWindowCentre(), WIDEST_VIEW));
    ChooseView();
    PositionPlanets();
    ASSERT_EQ(v->sun.orbitRadius, 1024);
}

TEST_F(IpGroupVisit, OfThreeGroupsMeetingOnlyTheFirstTwoStepBack)
{
    // Three groups of one race on one spot, all flying the same way: the
    // first steps back from the second and marks it hit; the second, hit
    // already, does not step back from the third, which flies on too.
    CloseView(&visit_);
    for (int i = 0; i < 3; ++i)
        Group(3, 0, 0, 0, 700, 700);
    const std::vector<IpGroup*> q = QueueOrder();
    ASSERT_EQ(q.size(), 3u);
    StartIpView();
    RunIpFlightFrame(&visit_, IpControls{0, false, false});
    ASSERT_FALSE(ActivityFlagsSet(START_ENCOUNTER));
    ASSERT_NE(IpGroupMotionOf(q[2])->nextPoint.x, IpGroupMotionOf(q[2])->point.x) << "the groups move on screen";
    EXPECT_EQ(q[0]->locX, 700);
    EXPECT_EQ(q[0]->locY, 700);
    EXPECT_NE(q[1]->locX, 700) << "the second group stepped back though hit already";
    EXPECT_NE(q[2]->locX, 700);
}

TEST_F(IpGroupVisit, TheGroupHandlingAContactChangesEvery42Frames)
{
    // Two groups kept on one spot: the first of the order steps back; after
    // 42 frames the order has moved on and the other one handles the
    // contact. Hit in the frame before, it first only lets its hit go; from
    // the next frame on it is the one that steps back.
    CloseView(&visit_);
    Group(3, 0, 0, 0, 700, 700);
    Group(3, 0, 0, 0, 700, 700);
    const std::vector<IpGroup*> q = QueueOrder();
    ASSERT_EQ(q.size(), 2u);
    StartIpView();
    for (int frame = 1; frame <= 44; ++frame) {
        for (IpGroup* g : q) {
            g->locX = g->locY = 700;
            g->task = 0;
            g->dest = 0;
        }
        RunIpFlightFrame(&visit_, IpControls{0, false, false});
        ASSERT_FALSE(ActivityFlagsSet(START_ENCOUNTER));
        const bool firstBack = q[0]->locX == 700 && q[0]->locY == 700;
        const bool secondBack = q[1]->locX == 700 && q[1]->locY == 700;
        EXPECT_EQ(firstBack, frame < 42) << "frame " << frame;
        EXPECT_EQ(secondBack, frame > 42) << "frame " << frame;
    }
}

TEST_F(IpGroupVisit, AGroupHitInOneFrameDoesNotStepBackInTheNext)
{
    // Frame k: A and B touch; A steps back and marks B hit. Frame k+1: A is
    // far away and B, first of the order, meets C: B still carries its hit,
    // so it lets the hit go and flies on.
    CloseView(&visit_);
    Group(3, 0, 0, 0, 700, 700);
    Group(3, 0, 0, 0, 700, 700);
    Group(3, 0, 0, 0, -700, -700);
    const std::vector<IpGroup*> q = QueueOrder();
    ASSERT_EQ(q.size(), 3u);
    StartIpView();
    RunIpFlightFrame(&visit_, IpControls{0, false, false});
    ASSERT_FALSE(ActivityFlagsSet(START_ENCOUNTER));
    ASSERT_EQ(q[0]->locX, 700) << "A stepped back";
    ASSERT_NE(q[1]->locX, 700) << "B flew on";
    q[0]->locX = q[0]->locY = -700;
    q[1]->locX = q[1]->locY = 700;
    q[2]->locX = q[2]->locY = 700;
    for (IpGroup* g : q) {
        g->task = 0;
        g->dest = 0;
    }
    RunIpFlightFrame(&visit_, IpControls{0, false, false});
    ASSERT_FALSE(ActivityFlagsSet(START_ENCOUNTER));
    EXPECT_NE(q[1]->locX, 700) << "B stepped back though hit in the frame before";
    EXPECT_NE(q[2]->locX, 700);
}

// The window point of a group at (x, y) in the outer system's view, as the
// groups' line names it.
std::string ShownAt(int16_t x, int16_t y)
{
    const Point p = IpToScreen(PackIpLocation(x, y), g_systemVisit->sun.orbitRadius);
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

// The groups' line the walks steer by: the groups pursuing the flagship are
// counted, each of the others names the inner system it is in; a group in
// the outer system is not named, nor one of a dead race or one gone out of
// the system.
TEST_F(IpGroupVisit, TheGroupsLineCountsThePursuersAndNamesTheInnerSystemsAndStationsOfTheOthers)
{
    char line[160];
    FormatIpGroupsState(line, sizeof line);
    EXPECT_STREQ(line, "pursuing=0 inner=- station=- near=-") << "no view yet";
    Group(3, 0, 0, 0, 20000, 20000);  // pursuing in the outer system
    Group(3, 3, 0, 2, 20000, 20000);  // on station: it hunts, from planet 2's inner system
    IpGroup* keeper = Group(3, 0, 2, 2, 0, 0);  // keeps to planet 2, inside it
    Group(3, 1 | IP_TASK_DISENGAGED, 1, 1, 0, 0);  // sent back to planet 1
    Group(3, 3, 1, 0, 1000, 1600);  // circles planet 1 in the outer system
    Group(3, 3 | IP_TASK_DISENGAGED, 3, 0, 0, 1600);  // sent back to circle planet 3
    Group(3, 3, 1, 0, 1000, -1600);  // circles planet 1 too, the nearest to the flagship (top left)
    Group(3, 2, 0, 3, 0, 0);  // leaving, from planet 3's inner system
    Group(5, 0, 3, 3, 0, 0);  // of a dead race
    KillRace(5);
    StartIpView();
    FormatIpGroupsState(line, sizeof line);
    EXPECT_EQ(std::string(line), "pursuing=2 inner=2,1,3 station=1,3 near=" + ShownAt(1000, -1600));
    IpGroupMotionOf(keeper)->flags |= IP_MOTION_GONE;
    FormatIpGroupsState(line, sizeof line);
    EXPECT_EQ(std::string(line), "pursuing=2 inner=1,3 station=1,3 near=" + ShownAt(1000, -1600));
    // A short buffer takes what fits, ended.
    char shortLine[12];
    FormatIpGroupsState(shortLine, sizeof shortLine);
    EXPECT_STREQ(shortLine, "pursuing=2 ");
}

// The groups' line names where the group shown nearest the flagship is, so
// that a walk can fly at it: only a group in the flagship's view, and not
// one hidden or gone.
TEST_F(IpGroupVisit, TheGroupsLineNamesTheShownGroupNearestTheFlagship)
{
    Group(3, 3, 1, 0, 1000, 1600);               // circles planet 1, the farther one
    IpGroup* near = Group(3, 3, 1, 0, -1000, -1600);  // circles planet 1, the nearer one (top left)
    Group(3, 0, 2, 2, -8000, -8000);             // inside planet 2: in no view but its own
    StartIpView();
    char line[160];
    FormatIpGroupsState(line, sizeof line);
    EXPECT_EQ(std::string(line), "pursuing=0 inner=2 station=1 near=" + ShownAt(-1000, -1600));
    IpGroupMotionOf(near)->flags |= IP_MOTION_HIDDEN;
    FormatIpGroupsState(line, sizeof line);
    EXPECT_EQ(std::string(line), "pursuing=0 inner=2 station=1 near=" + ShownAt(1000, 1600));
    for (QueueLink* l = GlobData.ipGroupQueue.head; l; l = l->succ)
        if (LinkAs<IpGroup>(l)->sysLoc == 0)
            IpGroupMotionOf(LinkAs<IpGroup>(l))->flags |= IP_MOTION_GONE;
    FormatIpGroupsState(line, sizeof line);
    EXPECT_EQ(std::string(line), "pursuing=0 inner=2 station=- near=-") << "none shown";
}

}  // namespace

}  // namespace ip_group_flight_test
