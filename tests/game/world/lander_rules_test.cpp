// The excursion's rules without a screen: hazard chances, holds, the landing
// spot, creatures, the damage rule with shields, pickups and the scatter list
// of a lost lander.
#include <gtest/gtest.h>

#include "game/world/lander_rules.h"
#include "game/world/system_visit.h"

namespace lander_rules_test {

namespace {

TEST(LanderRules, HazardChancesOfWorlds)
{
    struct Case {
        int tectonics, weather, temperature;
        bool extended;
        HazardChances want;
    } cases[] = {
        {0, 0, 0, false, {0, 0, 0}},
        {1, 1, 49, false, {0, 0, 0}},   // every class below 2: no hazards at all
        {1, 1, 49, true, {1, 1, 0}},    // the extended option wakes class 1
        {2, 3, 100, false, {3, 6, 3}},  // temperature 100 is class 2
        {7, 7, 800, false, {96, 72, 144}},
        {9, 12, 5000, false, {96, 72, 144}},  // out-of-range world data stays in the tables
        {4, 5, 350, false, {12, 18, 36}},
    };
    for (const Case& c : cases) {
        HazardChances h = HazardChancesOf(c.tectonics, c.weather, c.temperature, c.extended);
        EXPECT_EQ(h.earthquake, c.want.earthquake) << c.tectonics;
        EXPECT_EQ(h.lightning, c.want.lightning) << c.weather;
        EXPECT_EQ(h.lava, c.want.lava) << c.temperature;
    }
    struct Step {
        int temperature, cls;
    } steps[] = {{-200, 0}, {49, 0}, {50, 1}, {149, 2}, {150, 3}, {549, 5}, {550, 6}, {799, 6}, {800, 7}};
    for (const Step& s : steps)
        EXPECT_EQ(TemperatureHazardClass(s.temperature), s.cls) << s.temperature;
}

TEST(LanderRules, CapacitiesFollowStyleUpgradeAndFreeRoom)
{
    struct Case {
        bool pc, improved;
        int free, mineral;
    } cases[] = {
        {true, false, 1000, 64}, {false, false, 1000, 50}, {true, true, 1000, 128}, {false, true, 1000, 100},
        {true, true, 70, 70},    {true, false, 0, 0},      {true, false, -5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LanderMineralCapacity(c.pc, c.improved, c.free), c.mineral) << c.pc << c.improved << c.free;
    EXPECT_EQ(LanderBioCapacity(true), 64);
    EXPECT_EQ(LanderBioCapacity(false), 50);
}

TEST(LanderRules, SurfaceSizeAndLandingSpotWrapAndClamp)
{
    EXPECT_EQ(SurfaceWidth(true, 0, 0), 840);
    EXPECT_EQ(SurfaceWidth(false, 0, 0), 972);
    EXPECT_EQ(SurfaceWidth(false, 1, 2), (243 - 33) * 16);
    EXPECT_EQ(SurfaceHeight(0), 268);
    EXPECT_EQ(SurfaceHeight(2), 1072);

    const int32_t W = 840, H = 268;
    struct Case {
        int16_t x, y;
        uint32_t r1, r2;
        int factor;
        int16_t wantX, wantY;
    } cases[] = {
        {10, 100, 0, 64, 0, int16_t(W - 54), 100},  // left of the edge wraps round
        {830, 100, 127, 64, 0, 53, 100},          // right of the edge wraps round
        {400, 10, 64, 0, 0, 400, 0},              // above the top clamps
        {400, 260, 64, 127, 0, 400, 267},         // below the bottom clamps
        {400, 134, 64 + 256, 64, 0, 400, 134},    // the random value is taken modulo the span
        {400, 134, 0, 255, 1, 272, 261},          // factor 1 doubles the span
    };
    for (const Case& c : cases) {
        int32_t h = H << c.factor;
        SurfacePoint p = LandingSpot(SurfacePoint{c.x, c.y}, c.factor, W << c.factor, h, c.r1, c.r2);
        EXPECT_EQ(p.x, c.wantX) << c.x << "," << c.y;
        EXPECT_EQ(p.y, c.wantY) << c.x << "," << c.y;
    }
}

TEST(LanderRules, LanderAndShotSpeeds)
{
    int32_t vx, vy;
    LanderVelocityOf(0, 0, false, true, &vx, &vy);
    EXPECT_EQ(vx, 0);
    EXPECT_EQ(vy, -36);  // 512 up, divided by 14
    LanderVelocityOf(4, 0, false, false, &vx, &vy);
    EXPECT_EQ(vx, 51);  // 512 right, divided by 10
    EXPECT_EQ(vy, 0);
    LanderVelocityOf(8, 1, true, true, &vx, &vy);
    EXPECT_EQ(vx, 0);
    EXPECT_EQ(vy, 128);  // 1792 down, divided by 14
    LanderShotVelocityOf(12, 2, &vx, &vy);
    EXPECT_EQ(vx, -768);
    EXPECT_EQ(vy, 0);
    EXPECT_EQ(LanderShotWait(true, false), 10);
    EXPECT_EQ(LanderShotWait(false, false), 14);
    EXPECT_EQ(LanderShotWait(true, true), 5);
    EXPECT_EQ(LanderShotWait(false, true), 7);
}

TEST(LanderRules, CreatureTableDecodes)
{
    struct Case {
        int kind, difficulty;
        CreatureTraits want;
    } cases[] = {
        {0, 0, {0, 5, 0, 0, 1, 1}},
        {9, 0, {0, 10, 1, 26, 15, 10}},
        {14, 0, {2, 5, 2, 26, 12, 9}},
        {16, 0, {1, 15, 3, 0, 1, 1}},
        {23, 0, {0, 5, 0, 26, 1, 1}},
        {23, 2, {0, 15, 1, 26, 5, 5}},  // tougher on hard
        {25, 0, {0, 15, 3, 26, 15, 15}},
        {25, 1, {0, 5, 1, 26, 8, 15}},  // milder on easy
        {24, 0, {2, 5, 1, 0, 1, 1}},
        {26, 0, {2, 0, 0, 0, 0, 0}},  // a kind past the table is inert
    };
    for (const Case& c : cases) {
        CreatureTraits t = CreatureTraitsOf(c.kind, c.difficulty);
        EXPECT_EQ(t.behaviour, c.want.behaviour) << c.kind;
        EXPECT_EQ(t.awareness, c.want.awareness) << c.kind;
        EXPECT_EQ(t.speedClass, c.want.speedClass) << c.kind;
        EXPECT_EQ(t.attack, c.want.attack) << c.kind;
        EXPECT_EQ(t.hitPoints, c.want.hitPoints) << c.kind;
        EXPECT_EQ(t.bioValue, c.want.bioValue) << c.kind;
    }
    EXPECT_EQ(CreatureSpeed(3), 57);
}

TEST(LanderRules, HitsWithAndWithoutShields)
{
    struct Case {
        int crew, kind;
        uint32_t shields;
        int god;
        uint32_t roll;
        LanderHitResult want;
    } cases[] = {
        {5, HAZARD_LAVA, 0, 0, 0, {4, false, 6, LANDER_SOUND_CREW_LOST}},
        {5, HAZARD_LAVA, 1u << HAZARD_LAVA, 0, 94, {5, true, 6, LANDER_SOUND_NONE}},
        {5, HAZARD_LAVA, 1u << HAZARD_LAVA, 0, 95, {4, false, 6, LANDER_SOUND_CREW_LOST}},
        {5, HAZARD_LAVA, 1u << HAZARD_LIGHTNING, 0, 3, {4, false, 6, LANDER_SOUND_CREW_LOST}},
        {5, HAZARD_ORDERED, 1u << HAZARD_ORDERED, 0, 199, {4, false, 6, LANDER_SOUND_CREW_LOST}},
        {5, HAZARD_CREATURE, 0, 2, 99, {5, true, 6, LANDER_SOUND_NONE}},  // god mode
        {5, HAZARD_CREATURE, 0, 1, 99, {4, false, 6, LANDER_SOUND_CREW_LOST}},
        {0, HAZARD_CREATURE, 0, 0, 0, {0, false, 0, LANDER_SOUND_NONE}},  // nothing left to hit
        {1, 40, 0xFFFFFFFFu, 0, 0, {0, false, 6, LANDER_SOUND_CREW_LOST}},  // unknown kind has no shield
    };
    for (const Case& c : cases) {
        LanderHitResult r = LanderHit(c.crew, c.kind, c.shields, c.god, c.roll);
        EXPECT_EQ(r.crew, c.want.crew) << c.kind << " roll " << c.roll;
        EXPECT_EQ(r.shielded, c.want.shielded) << c.kind << " roll " << c.roll;
        EXPECT_EQ(r.hitFlash, c.want.hitFlash) << c.kind << " roll " << c.roll;
        EXPECT_EQ(r.sound, c.want.sound) << c.kind << " roll " << c.roll;
    }
    // With all four shields about one hit in twenty still kills.
    int lost = 0;
    for (uint32_t roll = 0; roll < 10000; ++roll)
        lost += LanderHit(12, int(roll % 4), 0xF, 0, roll * 7919u).crew == 11;
    EXPECT_NEAR(lost, 500, 60);
}

TEST(LanderRules, MineralPickups)
{
    struct Case {
        uint16_t load, capacity;
        int amount;
        bool partial;
        PickupResult want;
        uint16_t loadAfter;
    } cases[] = {
        {0, 64, 20, false, {20, true, 0, LANDER_SOUND_PICKUP}, 20},
        {44, 64, 20, false, {20, true, 0, LANDER_SOUND_PICKUP}, 64},  // exactly fills
        {60, 64, 20, false, {4, true, 0, LANDER_SOUND_PICKUP}, 64},   // the rest is lost
        {60, 64, 20, true, {4, false, 16, LANDER_SOUND_PICKUP}, 64},  // the node keeps the rest
        {64, 64, 20, true, {0, false, 20, LANDER_SOUND_FULL}, 64},
        {0, 0, 5, false, {0, false, 5, LANDER_SOUND_FULL}, 0},  // a full hold: every contact is full
        {10, 64, 0, false, {0, true, 0, LANDER_SOUND_NONE}, 10},  // an empty node goes to its take slot
    };
    for (const Case& c : cases) {
        LanderHolds h{};
        h.mineralLoad = c.load;
        h.mineralCapacity = c.capacity;
        PickupResult r = PickUpMineral(&h, 7, 3, c.amount, c.partial);
        EXPECT_EQ(r.take, c.want.take) << c.load << "+" << c.amount;
        EXPECT_EQ(r.usedUp, c.want.usedUp) << c.load << "+" << c.amount;
        EXPECT_EQ(r.remainder, c.want.remainder) << c.load << "+" << c.amount;
        EXPECT_EQ(r.sound, c.want.sound) << c.load << "+" << c.amount;
        EXPECT_EQ(h.mineralLoad, c.loadAfter);
        EXPECT_EQ(h.categoryLoads[3], c.want.take);
        EXPECT_EQ(h.scatter.count, c.want.take > 0 ? 1 : 0);
        if (c.want.take > 0) {
            EXPECT_EQ(h.scatter.elements[0], 7);
            EXPECT_EQ(h.scatter.amounts[0], c.want.take);
        }
    }
    struct Size {
        int amount, steps;
    } sizes[] = {{40, 0}, {23, 0}, {22, 1}, {16, 1}, {15, 2}, {0, 2}};
    for (const Size& s : sizes)
        EXPECT_EQ(MineralSizeStep(s.amount), s.steps) << s.amount;
}

TEST(LanderRules, BioPickups)
{
    struct Case {
        uint16_t load, capacity;
        int bio;
        bool partial;
        PickupResult want;
    } cases[] = {
        {0, 64, 10, false, {10, true, 0, LANDER_SOUND_PICKUP}},
        {60, 64, 10, false, {4, true, 0, LANDER_SOUND_PICKUP}},  // the canister is used up
        {60, 64, 10, true, {0, false, 10, LANDER_SOUND_FULL}},   // it stays whole
        {50, 50, 1, false, {0, false, 1, LANDER_SOUND_FULL}},
    };
    for (const Case& c : cases) {
        LanderHolds h{};
        h.bioLoad = c.load;
        h.bioCapacity = c.capacity;
        PickupResult r = PickUpBio(&h, c.bio, c.partial);
        EXPECT_EQ(r.take, c.want.take) << c.load << "+" << c.bio;
        EXPECT_EQ(r.usedUp, c.want.usedUp) << c.load << "+" << c.bio;
        EXPECT_EQ(r.remainder, c.want.remainder) << c.load << "+" << c.bio;
        EXPECT_EQ(r.sound, c.want.sound) << c.load << "+" << c.bio;
        EXPECT_EQ(h.bioLoad, c.load + c.want.take);
        EXPECT_EQ(h.scatter.count, 0);
    }
}

TEST(LanderRules, ScatterListIsBounded)
{
    LanderHolds h{};
    h.mineralCapacity = 0xFFFF;
    for (int i = 0; i < SCATTER_ENTRIES + 7; ++i)
        EXPECT_EQ(PickUpMineral(&h, uint8_t(i), 0, 1, false).take, 1);
    EXPECT_EQ(h.scatter.count, SCATTER_ENTRIES);
    EXPECT_EQ(h.mineralLoad, SCATTER_ENTRIES + 7);  // the load still counts every pickup
    EXPECT_EQ(h.scatter.elements[SCATTER_ENTRIES - 1], SCATTER_ENTRIES - 1);
    EXPECT_FALSE(AddScatterEntry(&h.scatter, 1, 1));
}

TEST(LanderRules, ScatteredNodesStayInsideTheNodeSlots)
{
    struct Case {
        int n, j, want;
    } cases[] = {{0, 0, 0}, {10, 5, 15}, {30, 1, 31}, {0, 31, 31},
                 // past the last slot there is no node: no number of a node
                 // the world already has
                 {30, 2, -1}, {31, 32, -1}, {32, 0, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(ScatterNodeNumber(c.n, c.j), c.want) << c.n << "+" << c.j;

    // Every lump of a full scatter list on a world with many nodes clears a
    // bit of the 32-entry node state, and nothing beyond it.
    WorldData d{};
    d.takenMask[MINERAL_NODES] = 0xFFFFFFFFu;
    for (int j = 0; j < SCATTER_ENTRIES; ++j)
        if (const int n = ScatterNodeNumber(20, j); n >= 0)
            ClearNodeTaken(&d, MINERAL_NODES, uint8_t(n));
    EXPECT_EQ(d.takenMask[MINERAL_NODES], 0x000FFFFFu);
    EXPECT_EQ(d.takenMask[ENERGY_NODES], 0u);
}

TEST(LanderRules, ScatterAmountsAndSizes)
{
    struct Case {
        uint16_t entry;
        uint32_t roll;
        int want;
    } cases[] = {
        {100, 0, 25}, {100, 50, 75}, {100, 51, 25}, {100, 4, 29},  // integer percent, no rounding loss
        {3, 0, 0},                                                // below one unit: nothing
        {4, 0, 1},   {64, 25, 32},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScatterAmount(c.entry, c.roll), c.want) << c.entry << " roll " << c.roll;
    struct Size {
        int amount, size;
    } sizes[] = {{1, 1}, {14, 1}, {15, 2}, {22, 2}, {23, 3}, {60, 3}};
    for (const Size& s : sizes)
        EXPECT_EQ(ScatterSize(s.amount), s.size) << s.amount;
}

}  // namespace

}  // namespace lander_rules_test
