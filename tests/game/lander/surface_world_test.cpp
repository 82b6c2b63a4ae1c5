// The surface of a lander excursion without a screen: scripted input
// drives the lander over nodes, shoots creatures, meets hazards and loses
// the lander; each scenario checks what the player would see (loads, crew,
// nodes taken, sounds) and pins the surface's state hash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "core/runtime/random.h"
#include "core/startup/startup_globals.h"
#include "game/world/lander_rules.h"
#include "game/lander/surface_world.h"
#include "graphics/frames/draw_image.h"
#include "graphics/frames/drawable.h"
#include "graphics/test_support.h"

namespace surface_world_test {

namespace {

// What the surface asked of the world it is on.
struct Recorder {
    std::vector<int> sounds;
    std::set<std::pair<int, int>> taken;
    std::vector<int> cleared;
    std::vector<int> settled;
    std::map<int, int> takenAmounts;
    int changes = 0;
    int nodeCount = 0;
    bool takeRefused = false;  // the system keeps its nodes
    std::vector<int> crewEvents;
    int lastString = -1;
};
Recorder* g_rec = nullptr;

SurfaceHooks RecordingHooks(Recorder* r)
{
    g_rec = r;
    SurfaceHooks h;
    h.ctx = r;
    h.take = [](void* c, int, int) { return static_cast<Recorder*>(c)->takeRefused ? 0 : 1; };
    h.markTaken = [](void* c, int kind, int node) { static_cast<Recorder*>(c)->taken.insert({kind, node}); };
    h.clearTaken = [](void* c, int, int node) { static_cast<Recorder*>(c)->cleared.push_back(node); };
    h.addTakenAmount = [](void* c, int node, int amount) { static_cast<Recorder*>(c)->takenAmounts[node] += amount; };
    h.mineralNodeCount = [](void* c) { return static_cast<Recorder*>(c)->nodeCount; };
    h.settleNode = [](void* c, int node, int, int, int, int) { static_cast<Recorder*>(c)->settled.push_back(node); };
    h.planetaryChange = [](void* c) { ++static_cast<Recorder*>(c)->changes; };
    h.category = [](int element) { return element % 8; };
    h.sound = [](void* c, int index, int) { static_cast<Recorder*>(c)->sounds.push_back(index); };
    h.crewChanged = [](void* c, int delta, int) { static_cast<Recorder*>(c)->crewEvents.push_back(delta); };
    h.pickedUp = [](void* c, int, int string, bool, int, int) { static_cast<Recorder*>(c)->lastString = string; };
    return h;
}

SurfaceRules Rules()
{
    SurfaceRules r;
    r.factor = 0;
    r.pcStyle = false;
    r.width = SurfaceWidth(false, 0, 0);
    r.height = SurfaceHeight(0);
    r.viewWidth = 243;
    r.viewHeight = 155;
    r.mapWidth = r.width / 4;
    return r;
}

int Count(const std::vector<int>& v, int x)
{
    int n = 0;
    for (int e : v)
        n += e == x;
    return n;
}

class Surface : public ::testing::Test {
protected:
    void SetUp() override { saved_ = SeedGlobalRandom(4242); }
    void TearDown() override
    {
        SeedGlobalRandom(saved_);
        g_rec = nullptr;
    }

    // A surface with `crew` aboard, the lander at (400, 130) facing `facing`,
    // on the ground and started.
    void Land(int crew, int facing = 4, HazardChances chances = {0, 0, 0}, int capacity = 50)
    {
        SurfaceWorld_init(&w, rules, RecordingHooks(&rec), chances, capacity, 400, 130, facing);
        for (int i = 0; i < crew; ++i)
            ChangeLanderCrew(&w, 1, 0);
        w.state.inTransit = 0;
        SurfaceWorld_input(&w, LanderInput{});  // the first call only starts
    }

    // Where the lander stands after `frames` frames of thrust (nothing hit).
    std::pair<int32_t, int32_t> Ahead(int frames)
    {
        SurfaceWorld probe;
        Recorder r;
        SurfaceWorld_init(&probe, rules, RecordingHooks(&r), {0, 0, 0}, 50, w.lander.x, w.lander.y,
                          w.lander.facing);
        ChangeLanderCrew(&probe, 1, 0);
        probe.state.inTransit = 0;
        SurfaceWorld_input(&probe, LanderInput{});
        for (int i = 0; i < frames; ++i)
            SurfaceWorld_input(&probe, LanderInput{false, false, true, false, false});
        g_rec = &rec;
        return {probe.lander.x, probe.lander.y};
    }

    // Runs input for `frames` frames; the frame the surface ended, or -1.
    int Run(const LanderInput& in, int frames)
    {
        for (int i = 0; i < frames; ++i)
            if (!SurfaceWorld_input(&w, in))
                return i;
        return -1;
    }

    SurfaceRules rules = Rules();
    SurfaceWorld w;
    Recorder rec;
    uint32_t saved_ = 0;
};

constexpr LanderInput kIdle{false, false, false, false, false};
constexpr LanderInput kThrust{false, false, true, false, false};
constexpr LanderInput kFire{false, false, false, true, false};
constexpr LanderInput kLeave{false, false, false, false, true};

// Scripted drives over one node: what ends in the holds and whether the
// node was taken.
TEST_F(Surface, DrivingOverNodes)
{
    struct Case {
        const char* name;
        int role, value0, value1;
        int capacity;
        bool partial;
        int wantMinerals, wantBio, wantLeft;  // wantLeft: amount the node keeps, -1 taken
        int wantSound;
        uint64_t hash;
    };
    const Case cases[] = {
        {"mineral fits", SURFACE_MINERAL, 20, 13, 50, false, 20, 0, -1, LANDER_SOUND_PICKUP, 0},
        {"hold full", SURFACE_MINERAL, 20, 13, 0, false, 0, 0, 20, LANDER_SOUND_FULL, 0},
        {"part fits, rest lost", SURFACE_MINERAL, 30, 13, 12, false, 12, 0, -1, LANDER_SOUND_PICKUP, 0},
        {"part fits, rest stays", SURFACE_MINERAL, 30, 13, 12, true, 12, 0, 18, LANDER_SOUND_PICKUP, 0},
        {"empty mineral", SURFACE_MINERAL, 0, 13, 50, false, 0, 0, -1, -1, 0},
        {"energy", SURFACE_ENERGY, 50, 68, 50, false, 0, 0, -1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec = Recorder{};
        rules.partialPickup = c.partial;
        Land(1, 4, {0, 0, 0}, c.capacity);
        const auto at = Ahead(10);
        SurfaceWorld_add(&w, SurfaceNodeObject(c.role, 3, at.first, at.second, c.value0, c.value1, 0));
        EXPECT_EQ(Run(kThrust, 12), -1);
        EXPECT_EQ(w.state.holds.mineralLoad, c.wantMinerals);
        EXPECT_EQ(w.state.holds.bioLoad, c.wantBio);
        if (c.wantLeft < 0) {
            EXPECT_TRUE(rec.taken.count({c.role, 3}));
            EXPECT_TRUE(w.objects.empty() || w.objects[0].dying);
        } else {
            EXPECT_FALSE(rec.taken.count({c.role, 3}));
            ASSERT_FALSE(w.objects.empty());
            EXPECT_EQ(w.objects[0].amount, c.wantLeft);
        }
        if (c.wantSound >= 0) {
            EXPECT_GE(Count(rec.sounds, c.wantSound), 1);
        }
        if (c.wantMinerals > 0) {
            EXPECT_EQ(w.state.holds.categoryLoads[13 % 8], c.wantMinerals);
            EXPECT_EQ(rec.lastString, 192 + 13);
            EXPECT_EQ(w.state.holds.scatter.count, 1);
        }
        if (c.partial) {
            EXPECT_EQ(rec.takenAmounts[3], 12);
        }
    }
}

TEST_F(Surface, ANodeTheSystemKeepsIsTouchedAgain)
{
    Land(1);
    rec.takeRefused = true;
    SurfaceWorld_add(&w, SurfaceNodeObject(SURFACE_ENERGY, 0, w.lander.x, w.lander.y, 50, 68, 0));
    Run(kIdle, 5);
    ASSERT_EQ(w.objects.size(), 1u);
    EXPECT_FALSE(w.objects[0].dying);
    EXPECT_TRUE(rec.taken.empty());
}

// Shooting a creature until it is a canister, then picking the canister up.
TEST_F(Surface, ShootACreatureAndPickUpItsCanister)
{
    Land(1);
    const auto at = Ahead(30);
    // Kind 1: immobile, harmless, 1 hit point, 6 units of biological data.
    SurfaceWorld_add(&w, SurfaceNodeObject(SURFACE_LIFE, 7, at.first, at.second, 1, 68, 0));
    Run(kFire, 1);
    Run(kIdle, 30);
    ASSERT_EQ(w.objects.size(), 1u);  // the shot is spent
    const SurfaceObject& can = w.objects[0];
    EXPECT_EQ(can.hitPoints, 0);
    EXPECT_EQ(can.amount, 6);
    EXPECT_EQ(Count(rec.sounds, LANDER_SOUND_SHOT_HIT), 1);
    EXPECT_EQ(Count(rec.sounds, LANDER_SOUND_CREATURE_DEAD), 1);
    EXPECT_FALSE(rec.taken.count({SURFACE_LIFE, 7}));
    Run(kThrust, 40);
    EXPECT_EQ(w.state.holds.bioLoad, 6);
    EXPECT_EQ(rec.lastString, 747 + 1);
    EXPECT_TRUE(rec.taken.count({SURFACE_LIFE, 7}));
    EXPECT_EQ(w.state.holds.mineralLoad, 0);
}

TEST_F(Surface, KindTwentyFourExplodesAndGivesNothing)
{
    Land(1);
    const auto at = Ahead(30);
    SurfaceWorld_add(&w, SurfaceNodeObject(SURFACE_LIFE, 2, at.first, at.second, 24, 68, 0));
    Run(kFire, 20);
    EXPECT_TRUE(rec.taken.count({SURFACE_LIFE, 2}));
    EXPECT_EQ(Count(rec.sounds, LANDER_SOUND_EXPLOSION), 1);
    Run(kThrust, 40);
    Run(kIdle, 30);
    EXPECT_EQ(w.state.holds.bioLoad, 0);
    EXPECT_TRUE(w.objects.empty());
}

TEST_F(Surface, ShotsPassEnergyButTakeMinerals)
{
    Land(1);
    const auto at = Ahead(30);
    SurfaceWorld_add(&w, SurfaceNodeObject(SURFACE_ENERGY, 1, at.first, at.second, 50, 68, 0));
    Run(kFire, 8);
    EXPECT_TRUE(rec.taken.empty());
    EXPECT_FALSE(w.objects[0].dying);
    w.objects.clear();
    SurfaceWorld_add(&w, SurfaceNodeObject(SURFACE_MINERAL, 5, at.first, at.second, 20, 2, 0));
    Run(kFire, 16);
    EXPECT_TRUE(rec.taken.count({SURFACE_MINERAL, 5}));
    EXPECT_EQ(w.state.holds.mineralLoad, 0);  // the mineral is lost
}

TEST_F(Surface, LeavingEndsTheExcursionWithTheCargo)
{
    Land(2);
    SurfaceWorld_add(&w, SurfaceNodeObject(SURFACE_MINERAL, 0, w.lander.x, w.lander.y, 9, 1, 0));
    Run(kIdle, 1);
    EXPECT_GT(w.state.messageFrames, 0);
    EXPECT_EQ(Run(kLeave, 1), 0);
    EXPECT_EQ(w.state.holds.mineralLoad, 9);
    EXPECT_EQ(w.crew, 2);
}

TEST_F(Surface, ATakeoffRequestEndsTheNextFrame)
{
    Land(1);
    g_planetSideState = &w.state;
    RequestLanderTakeoff();
    g_planetSideState = nullptr;
    EXPECT_EQ(Run(kThrust, 1), 0);
}

TEST_F(Surface, EdgesStopTheLanderAndTheSurfaceWraps)
{
    Land(1, 0);  // facing 0: straight up
    w.lander.y = 5;
    Run(kThrust, 10);
    EXPECT_EQ(w.lander.y, 0);
    Land(1, 12);
    w.lander.x = 3;
    Run(kThrust, 10);
    EXPECT_GT(w.lander.x, rules.width / 2);  // came round on the right
}

// A lost lander: the hit flash, the explosion, the scattered cargo settling
// as nodes inside the 32 node slots, each lump on a number of its own that
// the world has no node of, and the end of the excursion.
TEST_F(Surface, ALostLanderExplodesAndScattersItsCargo)
{
    struct Case {
        int nodeCount;
        std::vector<int> settled;
    } cases[] = {
        {30, {30, 31}},
        {28, {28, 29, 30, 31}},
        {32, {}},  // every slot is the world's own: node 31 stays as it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nodeCount);
        rules.scatterElements = true;
        rec = Recorder{};
        Land(1);
        rec.nodeCount = c.nodeCount;
        for (int j = 0; j < 40; ++j) {  // more pickups than the list holds
            LanderHolds& h = w.state.holds;
            h.mineralCapacity = 2000;
            PickUpMineral(&h, uint8_t(j % 20), 0, 40, false);
        }
        EXPECT_EQ(w.state.holds.scatter.count, SCATTER_ENTRIES);
        ChangeLanderCrew(&w, -1, HAZARD_CREATURE);
        EXPECT_EQ(w.crew, 0);
        EXPECT_EQ(Count(rec.sounds, LANDER_SOUND_CREW_LOST), 1);
        const int end = Run(kIdle, 400);
        EXPECT_GT(end, 90);
        EXPECT_EQ(Count(rec.sounds, LANDER_SOUND_EXPLOSION), 1);
        std::vector<int> settled = rec.settled, cleared = rec.cleared;
        std::sort(settled.begin(), settled.end());
        std::sort(cleared.begin(), cleared.end());
        EXPECT_EQ(settled, c.settled);
        EXPECT_EQ(cleared, c.settled);
        int nodes = 0;
        for (const SurfaceObject& o : w.objects)
            nodes += o.role == SURFACE_MINERAL;
        EXPECT_EQ(nodes, int(c.settled.size()));
    }
}

// Of two mineral objects of one number, the one the lander drives onto is
// the one that goes; the other stays where it is.
TEST_F(Surface, TheNodeTouchedIsTheOneTaken)
{
    Land(1);
    const auto at = Ahead(20);
    const int32_t farX = w.lander.x + 300;
    SurfaceWorld_add(&w, SurfaceNodeObject(SURFACE_MINERAL, 7, farX, w.lander.y, 5, 3, 0));
    SurfaceWorld_add(&w, SurfaceNodeObject(SURFACE_MINERAL, 7, at.first, at.second, 5, 3, 0));
    for (int i = 0; i < 40 && w.state.holds.mineralLoad == 0; ++i)
        SurfaceWorld_input(&w, kThrust);
    Run(kIdle, 3);
    EXPECT_EQ(w.state.holds.mineralLoad, 5);
    int left = 0;
    for (const SurfaceObject& o : w.objects) {
        if (o.role != SURFACE_MINERAL)
            continue;
        ++left;
        EXPECT_EQ(o.x, farX) << "the far node went instead";
        EXPECT_EQ(o.amount, 5);
    }
    EXPECT_EQ(left, 1);
}

TEST_F(Surface, WithoutScatteringTheCargoIsLostWhole)
{
    Land(1);
    PickUpMineral(&w.state.holds, 3, 3, 10, false);
    ChangeLanderCrew(&w, -1, HAZARD_CREATURE);
    Run(kIdle, 400);
    EXPECT_TRUE(rec.settled.empty());
}

TEST_F(Surface, CalmWorldsHaveNoHazards)
{
    Land(1, 4, HazardChancesOf(1, 1, 40, false));
    Run(kIdle, 2000);
    for (const SurfaceObject& o : w.objects)
        ADD_FAILURE() << "object of role " << int(o.role);
    EXPECT_EQ(w.crew, 1);
}

// Each hazard on its own: it appears near the lander with its sound.
TEST_F(Surface, HazardsAppearWithTheirSounds)
{
    struct Case {
        const char* name;
        HazardChances chances;
        int role, sound;
    };
    const Case cases[] = {
        {"earthquakes", {96, 0, 0}, SURFACE_QUAKE, LANDER_SOUND_QUAKE},
        {"lightning", {0, 72, 0}, SURFACE_BOLT, LANDER_SOUND_LIGHTNING},
        {"lava", {0, 0, 144}, SURFACE_LAVA, LANDER_SOUND_LAVA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec = Recorder{};
        rules.shields = 0x0F;
        rules.godMode = 2;  // the lander lives through it all
        Land(1, 4, c.chances);
        bool seen = false;
        for (int i = 0; i < 300; ++i) {
            SurfaceWorld_input(&w, kIdle);
            for (const SurfaceObject& o : w.objects) {
                EXPECT_EQ(o.role, c.role);
                int32_t dx = std::abs(o.x - w.lander.x);
                dx = std::min(dx, rules.width - dx);
                EXPECT_LE(dx, rules.viewWidth);
                seen = true;
            }
        }
        EXPECT_TRUE(seen);
        EXPECT_GE(Count(rec.sounds, c.sound), 1);
    }
}

TEST_F(Surface, AViolentWorldKillsTheCrew)
{
    rules.viewWidth = 40;  // hazards start close to the lander
    rules.viewHeight = 40;
    Land(12, 4, HazardChancesOf(7, 7, 900, false));
    int frames = 0;
    while (w.crew > 0 && frames < 3000) {
        SurfaceWorld_input(&w, kIdle);
        ++frames;
    }
    EXPECT_EQ(w.crew, 0);
    EXPECT_EQ(Count(rec.sounds, LANDER_SOUND_CREW_LOST), 12);
}

TEST_F(Surface, LavaAtTheBottomSpreadsAlongTheEdge)
{
    Land(1, 4, {0, 0, 255});
    w.lander.y = rules.height - 1;
    Run(kIdle, 300);
    int lava = 0;
    for (const SurfaceObject& o : w.objects)
        if (o.role == SURFACE_LAVA) {
            ++lava;
            EXPECT_GE(o.y, 0);
            EXPECT_LE(o.y, rules.height - 1);
        }
    EXPECT_GT(lava, 0);
}

TEST_F(Surface, ShieldsTurnAwayMostHits)
{
    rules.shields = 0x0F;
    Land(12);
    int lost = 0;
    for (int i = 0; i < 2000 && w.crew > 0; ++i) {
        const int before = w.crew;
        ChangeLanderCrew(&w, -1, i % 4);
        lost += before - w.crew;
        if (w.crew < 2)
            w.crew = 12;
    }
    EXPECT_GT(lost, 40);   // about one in twenty of 2000
    EXPECT_LT(lost, 170);
    rules.shields = 0;
    rules.godMode = 2;
    Land(3);
    ChangeLanderCrew(&w, -1, HAZARD_LAVA);
    EXPECT_EQ(w.crew, 3);
    EXPECT_EQ(w.hitFlash, HIT_FLASH_FRAMES);
    EXPECT_TRUE(w.shieldedHit);
}

// Aware creatures of behaviour 0 close in on the lander and those of
// behaviour 1 run from it: kind 13 (0xa8: approaches, speed class 2) and
// kind 16 (0x39: flees, speed class 3), each 100 units from the lander on
// its row. Distances are measured round the wrapping surface.
TEST_F(Surface, CreaturesApproachOrFleeTheLander)
{
    Land(9);
    const int32_t y = rules.height / 2;
    w.lander.y = y;
    SurfaceWorld_add(&w, SurfaceNodeObject(SURFACE_LIFE, 0, w.lander.x + 100, y, 13, 68, 0));
    SurfaceWorld_add(&w, SurfaceNodeObject(SURFACE_LIFE, 1, w.lander.x - 100, y, 16, 68, 0));
    ASSERT_EQ(w.objects[0].kind, 13);
    ASSERT_EQ(w.objects[1].kind, 16);
    auto distance = [this](int i) {
        int32_t dx = std::abs(w.objects[i].x - w.lander.x) % rules.width;
        dx = std::min(dx, rules.width - dx);
        const int32_t dy = std::abs(w.objects[i].y - w.lander.y);
        return std::max(dx, dy);
    };
    int nearest = distance(0), farthest = distance(1);
    for (int i = 0; i < 400 && w.crew > 0 && Count(rec.crewEvents, -1) == 0; ++i) {
        // Both keep noticing the lander.
        w.objects[0].mind.aware = true;
        w.objects[1].mind.aware = true;
        SurfaceWorld_input(&w, kIdle);
        ASSERT_EQ(w.objects.size(), 2u);
        for (const SurfaceObject& o : w.objects) {
            ASSERT_GE(o.y, 0);
            ASSERT_LE(o.y, rules.height - 1);
        }
        nearest = std::min(nearest, distance(0));
        farthest = std::max(farthest, distance(1));
        EXPECT_GE(distance(1), 90) << "the fleeing creature came back at frame " << i;
    }
    EXPECT_LE(nearest, 20) << "the approaching creature never reached the lander";
    EXPECT_GE(farthest, 200) << "the fleeing creature never got away";
    EXPECT_GE(Count(rec.crewEvents, -1), 1) << "the one that came close attacked";
}

// A creature notices the lander only from nearer than the width of the
// view the lander style shows: the 3DO-style view (243 at factor 0), or
// the PC style's box (56). A hunter (kind 13, 15 percent a decision) held
// at one distance on the lander's row is watched for 400 frames; hazards
// keep the 3DO-style view in both styles.
TEST_F(Surface, CreaturesNoticeTheLanderWithinTheViewOfTheirLanderStyle)
{
    const struct {
        bool pc;
        int32_t distance;
        bool notices;
    } cases[] = {
        {false, 100, true}, {false, 230, true}, {false, 250, false},
        {true, 30, true},   {true, 50, true},   {true, 100, false}, {true, 230, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.pc ? "PC" : "3DO") << " style, " << c.distance << " units away");
        rules = Rules();
        rules.pcStyle = c.pc;
        rules.width = SurfaceWidth(c.pc, 0, 0);
        rules.mapWidth = rules.width / 4;
        rules.styleViewWidth = c.pc ? 56 : rules.viewWidth;
        rules.shields = 0x1F;
        rules.godMode = 2;
        Land(1);
        SurfaceWorld_add(&w, SurfaceNodeObject(SURFACE_LIFE, 0, w.lander.x + c.distance, w.lander.y, 13, 68, 0));
        ASSERT_FALSE(w.objects[0].mind.aware);
        bool aware = false;
        for (int i = 0; i < 400 && !aware; ++i) {
            w.objects[0].x = w.lander.x + c.distance;
            w.objects[0].y = w.lander.y;
            SurfaceWorld_input(&w, kIdle);
            aware = w.objects[0].mind.aware;
        }
        EXPECT_EQ(aware, c.notices);
    }
}

// With shields up and the lander kept alive, a hunter (kind 13) that
// starts 60 units away comes closer and prey (kind 19) gets away.
TEST_F(Surface, AHunterClosesInAndPreyGetsAway)
{
    rules.shields = 0x1F;
    rules.godMode = 2;
    Land(1);
    SurfaceWorld_add(&w, SurfaceNodeObject(SURFACE_LIFE, 0, w.lander.x + 60, w.lander.y, 13, 68, 0));
    SurfaceWorld_add(&w, SurfaceNodeObject(SURFACE_LIFE, 1, w.lander.x - 60, w.lander.y, 19, 68, 0));
    w.objects[0].mind.aware = true;
    w.objects[1].mind.aware = true;
    auto distance = [&](const SurfaceObject& o) {
        int32_t dx = std::abs(o.x - w.lander.x);
        if (dx > rules.width / 2)
            dx = rules.width - dx;
        return std::max(dx, std::abs(o.y - w.lander.y));
    };
    for (int i = 0; i < 60; ++i) {
        ASSERT_EQ(SurfaceWorld_input(&w, kIdle), 1);
        for (const SurfaceObject& o : w.objects) {
            ASSERT_GE(o.y, 0);
            ASSERT_LE(o.y, rules.height - 1);
        }
    }
    ASSERT_EQ(w.objects.size(), 2u);
    EXPECT_LT(distance(w.objects[0]), 60) << "the hunter came closer";
    EXPECT_GT(distance(w.objects[1]), 60) << "the prey got away";
}

// The take slot of a node may run surface frames itself (the captive on
// the home system's ninth planet hits the lander eight times): the lander
// still stands on the node then, and the node is not taken again inside.
TEST_F(Surface, ATakeSlotThatRunsFramesIsEnteredOnce)
{
    Land(9);
    static SurfaceWorld* world;
    static int entries, depth, deepest;
    world = &w;
    entries = depth = deepest = 0;
    w.hooks.take = [](void*, int, int) {
        ++entries;
        deepest = std::max(deepest, ++depth);
        for (int hit = 0; hit < 8 && world->crew > 0; ++hit) {
            ChangeLanderCrew(world, -1, HAZARD_ORDERED);
            for (int f = 0; f < 3; ++f)
                SurfaceWorld_frame(world, 0, 0, 0);
        }
        --depth;
        return 0;  // the node stays
    };
    SurfaceWorld_add(&w, SurfaceNodeObject(SURFACE_ENERGY, 0, w.lander.x, w.lander.y, 0, 0, 0));
    SurfaceWorld_input(&w, kIdle);
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(w.crew, 1) << "eight hits, not one round of them per nested entry";
    // Once it returned, the next frame on the node runs it again.
    SurfaceWorld_input(&w, kIdle);
    EXPECT_EQ(entries, 2);
}

// While the slot's own frames run, a mineral node under the lander (listed
// after the one being taken) is not loaded again frame after frame: it is
// picked up once, afterwards, by its own take.
TEST_F(Surface, NoOtherNodeIsPickedUpWhileATakeSlotRunsFrames)
{
    Land(9);
    static SurfaceWorld* world;
    world = &w;
    w.hooks.take = [](void*, int kind, int node) {
        g_rec->taken.insert({kind, node});
        if (kind != SURFACE_ENERGY)
            return 1;
        for (int hit = 0; hit < 8 && world->crew > 0; ++hit) {
            ChangeLanderCrew(world, -1, HAZARD_ORDERED);
            for (int f = 0; f < 3; ++f)
                SurfaceWorld_frame(world, 0, 0, 0);
        }
        return 0;
    };
    SurfaceWorld_add(&w, SurfaceNodeObject(SURFACE_ENERGY, 0, w.lander.x, w.lander.y, 0, 0, 0));
    SurfaceWorld_add(&w, SurfaceNodeObject(SURFACE_MINERAL, 4, w.lander.x, w.lander.y, 5, 3, 0));
    SurfaceWorld_input(&w, kIdle);
    SurfaceWorld_input(&w, kIdle);
    EXPECT_EQ(w.state.holds.mineralLoad, 5);
    EXPECT_EQ(w.state.holds.scatter.count, 1) << "one pickup of the mineral node";
    EXPECT_TRUE(rec.taken.count({SURFACE_MINERAL, 4}));
}

// A kind-24 creature's explosion keeps its own count: the excursion of a
// lander lost afterwards still ends.
TEST_F(Surface, ALanderLostAfterAnExplodingCreatureStillEnds)
{
    for (int lossAt : {0, 5, 12, 40}) {
        SCOPED_TRACE(lossAt);
        Land(1);
        const auto at = Ahead(30);
        SurfaceWorld_add(&w, SurfaceNodeObject(SURFACE_LIFE, 2, at.first, at.second, 24, 68, 0));
        int shots = 0;
        while (rec.taken.count({SURFACE_LIFE, 2}) == 0 && shots < 40) {
            SurfaceWorld_input(&w, kFire);
            ++shots;
        }
        ASSERT_TRUE(rec.taken.count({SURFACE_LIFE, 2})) << "the creature never exploded";
        Run(kIdle, lossAt);
        while (w.crew > 0)
            ChangeLanderCrew(&w, -1, HAZARD_CREATURE);
        const int end = Run(kIdle, 2000);
        EXPECT_GE(end, 0) << "the excursion never ended";
        EXPECT_LT(end, 400);
    }
}

// The same script from the same seed gives the same surface, frame by
// frame, and these pinned digests.
TEST_F(Surface, ScriptedExcursionsGiveTheirStateHashes)
{
    struct Step {
        LanderInput in;
        int frames;
    };
    struct Script {
        const char* name;
        HazardChances chances;
        std::vector<Step> steps;
        uint64_t hash;  // pinned: a change of the surface's rules shows here
    };
    const Script scripts[] = {
        {"drive and turn", {0, 0, 0}, {{kThrust, 30}, {{true, false, true, false, false}, 20}, {kThrust, 40}}, 0xb38ace094e8ec5e5ull},
        {"shoot around", {0, 0, 0}, {{kFire, 40}, {{false, true, false, true, false}, 40}}, 0x3e71864d0ea8987cull},
        {"stormy world", {24, 36, 36}, {{kThrust, 60}, {kIdle, 60}, {{true, false, true, true, false}, 60}}, 0x8ca43b24a153c069ull},
    };
    std::vector<uint64_t> first;
    for (int pass = 0; pass < 2; ++pass) {
        int k = 0;
        for (const Script& s : scripts) {
            SCOPED_TRACE(s.name);
            SeedGlobalRandom(777);
            rec = Recorder{};
            Land(6, 4, s.chances);
            for (int m = 0; m < 5; ++m)
                SurfaceWorld_add(&w, SurfaceNodeObject(SURFACE_MINERAL, m, 300 + 40 * m, 120 + 9 * m, 10 + m, m, 0));
            SurfaceWorld_add(&w, SurfaceNodeObject(SURFACE_LIFE, 0, 500, 100, 10, 68, 0));
            for (const Step& st : s.steps)
                Run(st.in, st.frames);
            const uint64_t h = SurfaceWorld_hash(&w);
            EXPECT_EQ(h, s.hash);
            if (pass == 0)
                first.push_back(h);
            else
                EXPECT_EQ(h, first[size_t(k)]);
            ++k;
        }
    }
    // Different scripts end in different surfaces.
    EXPECT_NE(first[0], first[1]);
    EXPECT_NE(first[1], first[2]);
}

// Pictures for the contact tests: opaque where `solid` says so, the hot
// spot at the centre.
template <typename Solid>
Drawable* Picture(int w, int h, Solid solid)
{
    Drawable* d = NewDrawable(DRAWABLE_ALPHA, w, h, 1);
    SDL_Surface* s = d->frames[0].image->normal;
    gfxtest::Fill(s, BuildColor(0, 0, 0, 0));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (solid(x, y))
                gfxtest::Put(s, x, y, BuildColor(255, 255, 255, 255));
    d->frames[0].hotSpot = Point{int16_t(w / 2), int16_t(h / 2)};
    return d;
}

Frame* g_landerPicture = nullptr;
Frame* g_nodePicture = nullptr;

// The lander touches a node by the pixels the two show, not by a box round
// the node's centre: a large ring is taken at its rim, far from its centre,
// and not while the lander sits inside its empty middle.
TEST_F(Surface, ContactsAreThePicturesPixels)
{
    const int savedFactor = ResolutionFactor;
    ResolutionFactor = 0;
    Drawable* lander = Picture(8, 8, [](int, int) { return true; });
    Drawable* ring = Picture(40, 40, [](int x, int y) { return x < 3 || y < 3 || x >= 37 || y >= 37; });
    g_landerPicture = &lander->frames[0];
    g_nodePicture = &ring->frames[0];
    struct Case {
        const char* name;
        int dx, dy;  // the node's centre from the lander's
        bool taken;
    };
    const Case cases[] = {
        {"the rim, 18 units right of the centre", 20, 0, true},
        {"the rim, 18 units above", 0, -20, true},
        {"just clear of the rim", 25, 0, false},
        {"inside the empty middle", 2, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec = Recorder{};
        SurfaceHooks hooks = RecordingHooks(&rec);
        hooks.picture = [](void*, const SurfaceObject* o) -> Frame* {
            if (!o)
                return g_landerPicture;
            return o->role == SURFACE_ENERGY ? g_nodePicture : nullptr;
        };
        SurfaceWorld_init(&w, rules, hooks, {0, 0, 0}, 50, 400, 130, 4);
        ChangeLanderCrew(&w, 1, 0);
        w.state.inTransit = 0;
        SurfaceWorld_input(&w, LanderInput{});
        SurfaceWorld_add(&w, SurfaceNodeObject(SURFACE_ENERGY, 5, 400 + c.dx, 130 + c.dy, 50, 68, 0));
        Run(kIdle, 2);
        EXPECT_EQ(rec.taken.count({SURFACE_ENERGY, 5}) == 1, c.taken);
    }
    DeleteDrawable(lander);
    DeleteDrawable(ring);
    g_landerPicture = g_nodePicture = nullptr;
    ResolutionFactor = savedFactor;
}

}  // namespace

}  // namespace surface_world_test
