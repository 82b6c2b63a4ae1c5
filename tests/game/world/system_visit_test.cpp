// The visit model's queries: which world is which, moon letters, node bits,
// the generator-set lookup and the seed of a star.
#include <gtest/gtest.h>

#include "core/options/option_globals.h"
#include "game/world/system_generation.h"
#include "game/state/star_data.h"
#include "game/state/state_files.h"

namespace system_visit_test {

namespace {

// Wires an otherwise zeroed SystemVisit by hand: planets hang from the sun and all moons from
// planets[2], so a moon's planet number is 2 in these tests. The parent pointers point into v
// itself, so a copied Visit would still refer to the original.
struct Visit {
    SystemVisit v{};
    Visit()
    {
        v.sun.specialPlanet = NO_SPECIAL_WORLD;
        v.sun.specialMoon = NO_SPECIAL_WORLD;
        // The sun's moonCount is the number of its planets; CurrentWorldPlaceNeedsAWorld reads
        // this 3 back as planetCount.
        v.sun.moonCount = 3;
        for (WorldDesc& p : v.planets)
            p.parent = &v.sun;
        for (WorldDesc& m : v.moons)
            m.parent = &v.planets[2];
    }
};

TEST(SystemVisitModel, MatchWorld)
{
    Visit t;
    SystemVisit* v = &t.v;
    // As the moon number 255 means the planet itself and 253 the special moon; as the planet
    // number 254 means the special planet. Other values are plain indices.
    struct Case {
        const WorldDesc* w;
        uint8_t planet, moon;
        bool match;
    };
    const Case cases[] = {
        {&v->planets[1], 1, 255, true},  {&v->planets[1], 1, 0, false},   // a planet with a moon number
        {&v->planets[1], 2, 255, false}, {&v->moons[1], 2, 1, true},
        {&v->moons[1], 2, 255, false},   {&v->moons[1], 1, 1, false},     // another planet's moon
        {&v->planets[0], 254, 255, false},                                // no special planet set
        {&v->moons[0], 2, 253, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchWorld(v, c.w, c.planet, c.moon), c.match) << int(c.planet) << "/" << int(c.moon);
    // Once set, the special numbers resolve through the sun: 254 becomes 2 and 253 becomes 3, so
    // moons[3] matches and moons[2] does not.
    v->sun.specialPlanet = 2;
    v->sun.specialMoon = 3;
    EXPECT_TRUE(MatchWorld(v, &v->planets[2], 254, 255));
    EXPECT_TRUE(MatchWorld(v, &v->moons[3], 254, 253));
    EXPECT_FALSE(MatchWorld(v, &v->moons[2], 254, 253));
}

TEST(SystemVisitModel, NumbersAndKinds)
{
    Visit t;
    SystemVisit* v = &t.v;
    EXPECT_TRUE(IsPlanetWorld(v, &v->planets[2]));
    EXPECT_FALSE(IsMoonWorld(v, &v->planets[2]));
    EXPECT_TRUE(IsMoonWorld(v, &v->moons[3]));
    EXPECT_EQ(PlanetNumber(v, &v->moons[3]), 2);
    EXPECT_EQ(PlanetNumber(v, &v->planets[5]), 5);
    EXPECT_EQ(MoonNumber(v, &v->moons[3]), 3);
}

TEST(SystemVisitModel, MoonLetterSkipsSpecialObjects)
{
    Visit t;
    SystemVisit* v = &t.v;
    v->moons[0].type = 10;
    v->moons[1].type = 253;
    v->moons[2].type = 12;
    v->moons[3].type = 252;
    EXPECT_EQ(MoonLetter(v, &v->moons[0]), 'A');
    EXPECT_EQ(MoonLetter(v, &v->moons[2]), 'B');
    // With an ordinary type moon 1 is counted again, which shifts moon 2 from B to C: the letter
    // follows the counted moons before it, not the index.
    v->moons[1].type = 5;
    EXPECT_EQ(MoonLetter(v, &v->moons[2]), 'C');
}

TEST(SystemVisitModel, InSystemAndOrbitFollowTheVisit)
{
    Visit t;
    EXPECT_FALSE(IsInSystem());
    EXPECT_FALSE(IsInOrbit());
    EXPECT_FALSE(IsMoonWorld());
    // The calls without arguments read this global and answer false while it is null. It points at
    // a local here, so it is cleared before t goes out of scope.
    g_systemVisit = &t.v;
    t.v.shownWorlds = t.v.planets;
    EXPECT_TRUE(IsInSystem());
    EXPECT_FALSE(IsInnerSystem());
    t.v.shownWorlds = t.v.moons;
    t.v.nearWorld = &t.v.moons[1];
    t.v.inOrbit = 1;
    EXPECT_TRUE(IsInnerSystem());
    EXPECT_TRUE(IsInOrbit());
    EXPECT_TRUE(IsMoonWorld());
    EXPECT_EQ(MoonNumber(), 1);
    g_systemVisit = nullptr;
}

TEST(SystemVisitModel, NodeBits)
{
    WorldData d{};
    EXPECT_EQ(MarkNodeTaken(&d, LIFE_NODES, 31), 1u << 31);
    // The result is the mask of the bit just marked, not the whole word: 8, although bit 31 is set
    // too. A result of 0 means refusal.
    EXPECT_EQ(MarkNodeTaken(&d, LIFE_NODES, 3), 8u);
    EXPECT_TRUE(IsNodeTaken(&d, LIFE_NODES, 31));
    EXPECT_FALSE(IsNodeTaken(&d, MINERAL_NODES, 31));
    EXPECT_EQ(CountNodesTaken(&d, LIFE_NODES), 2);
    ClearNodeTaken(&d, LIFE_NODES, 31);
    EXPECT_EQ(CountNodesTaken(&d, LIFE_NODES), 1);
    EXPECT_EQ(MarkNodeTaken(&d, LIFE_NODES, 32), 0u) << "out of range is refused";
    EXPECT_EQ(MarkNodeTaken(&d, 3, 0), 0u);
}

TEST(SystemVisitModel, GeneratorSetByPlot)
{
    EXPECT_EQ(GetSystemGeneratorSet(0), &DefaultGeneratorSet);
    EXPECT_EQ(GetSystemGeneratorSet(70), &DefaultGeneratorSet);
    EXPECT_EQ(GetSystemGeneratorSet(255), &DefaultGeneratorSet);
    static const SystemGeneratorSet special = DefaultGeneratorSet;
    // The registered sets of these plots (Sol's among them) are put back.
    const SystemGeneratorSet* const saved[2] = {SpecialGeneratorSets[0], SpecialGeneratorSets[68]};
    // The table is indexed by plot number less one: plot 69 reads entry 68 and plot 1 reads entry
    // 0, while plots 0 and 70 get the default set.
    SpecialGeneratorSets[68] = &special;
    SpecialGeneratorSets[0] = &special;
    EXPECT_EQ(GetSystemGeneratorSet(69), &special);
    EXPECT_EQ(GetSystemGeneratorSet(1), &special);
    EXPECT_EQ(GetSystemGeneratorSet(70), &DefaultGeneratorSet);
    SpecialGeneratorSets[68] = saved[1];
    SpecialGeneratorSets[0] = saved[0];
}

TEST(SystemVisitModel, SeedOfStar)
{
    const int32_t savedType = g_optSeedType, savedSeed = g_optCustomSeed;
    const StarRecord star{1752, 1450, 0, 0, 0, 0};
    // Set before the type 1 check to show that the custom seed is ignored there; type 2 adds it,
    // so 95028952 becomes 95029952.
    g_optCustomSeed = 1000;
    g_optSeedType = 1;
    EXPECT_EQ(SeedOfStar(&star), (1450u << 16) | 1752u);
    g_optSeedType = 2;
    EXPECT_EQ(SeedOfStar(&star), ((1450u << 16) | 1752u) + 1000u);
    g_optSeedType = savedType;
    g_optCustomSeed = savedSeed;
}

TEST(SystemVisitModel, CurrentWorldPlaceNeedsAWorld)
{
    Visit t;
    StarRecord* const saved = g_currentStar;
    g_currentStar = &g_starArray[3];
    WorldScanPlace place{};
    EXPECT_FALSE(CurrentWorldPlace(&place));
    g_systemVisit = &t.v;
    EXPECT_FALSE(CurrentWorldPlace(&place)) << "no world near";
    t.v.planets[2].moonCount = 4;
    // The near world gives both numbers: moons[3] is moon 3, and its parent planets[2] makes the
    // planet 2.
    t.v.nearWorld = &t.v.moons[3];
    ASSERT_TRUE(CurrentWorldPlace(&place));
    EXPECT_EQ(place.starIndex, 3u);
    EXPECT_EQ(place.planetIndex, 2u);
    EXPECT_EQ(place.moonIndex, 3);
    EXPECT_EQ(place.planetCount, 3u);
    EXPECT_EQ(place.moonCounts[2], 4);
    g_systemVisit = nullptr;
    g_currentStar = saved;
}

}  // namespace

}  // namespace system_visit_test
