// The home system: its fixed planets and moons, the seeds that move them,
// the table's physical data, the starbase's trigger and the nodes of the
// captive and the moon base.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/options/option_globals.h"
#include "game/world/sol_system.h"
#include "game/world/special_systems.h"
#include "graphics/frames/drawable.h"
#include "game/world/system_fixture.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"

namespace sol_system_test {

namespace {

// Generates the home system through its generator set and compares the planets, moons, physical
// data, pictures and nodes with fixed tables. Home makes the planets in the inherited visit_, and
// Moon then makes one planet's moons in the visit's single moon array, so moons of two planets
// cannot be held at once. Surface tests call makeWorldData for a world before they ask the same
// set for its nodes. SetUp and TearDown save and restore the extended and nomad options and the
// activity word, while the picture test restores the loaders and the sphere option itself.
class SolSystem : public planettest::SystemTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, so that the options and states set below are the ones in
        // force when Home generates the planets.
        planettest::SystemTest::SetUp();
        savedExtended_ = GlobData.sis.extended;
        savedNomad_ = GlobData.sis.nomad;
        savedActivity_ = GameActivity.load();
        GlobData.sis.extended = 0;
        GlobData.sis.nomad = 0;
        GameActivity = ACTIVITY_SOLAR_SYSTEM;
        // Taking the moon base sets both MOONBASE keys and the captive's test sets
        // FOUND_PLUTO_KESSIK, so the keys start at zero whatever test ran before.
        for (const char* p : {"GLOBAL_FLAGS_AND_DATA", "FOUND_PLUTO_KESSIK", "MOONBASE_DESTROYED",
                              "MOONBASE_ON_SHIP", "VYLLIX_BOMB_STATE"})
            setGameState(p, 0);
        // Generation comes last because it reads the options above: the ninth planet's moon count
        // depends on extended.
        Home();
    }
    void TearDown() override
    {
        GlobData.sis.extended = savedExtended_;
        GlobData.sis.nomad = savedNomad_;
        GameActivity = savedActivity_;
        planettest::SystemTest::TearDown();
    }
    // May be called again inside a test. It makes the planets anew under the options in force at
    // that moment, which is how the seed and extended tests get to see their changes.
    void Home()
    {
        UseStar(MakeStarType(YELLOW_BODY, DWARF_STAR), 1752, 1450);
        // The set is assigned directly, without the lookup by plot number that
        // SpecialSystemTest::Visit uses.
        visit_.generators = &SolGeneratorSet;
        MakePlanets();
    }
    // Makes the moons of the planet again and returns a pointer into the visit's moon array. A
    // later call for another planet writes over what the pointer refers to, and neither index is
    // checked.
    WorldDesc* Moon(int planet, int moon)
    {
        GenerateMoons(&visit_, &visit_.planets[planet]);
        return &visit_.moons[moon];
    }
    uint8_t savedExtended_ = 0, savedNomad_ = 0;
    uint16_t savedActivity_ = 0;
};

TEST_F(SolSystem, NinePlanetsOfFixedTypesRadiiAndMoons)
{
    const struct { uint8_t type, moons; int16_t radius; } kPlanets[9] = {
        {6, 0, 199}, {38, 0, 368}, {170, 2, 512}, {23, 0, 778}, {56, 4, 2560},
        {54, 1, 3840}, {52, 0, 5120}, {50, 1, 6400}, {22, 0, 7936},
    };
    ASSERT_EQ(visit_.sun.moonCount, 9);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const WorldDesc& p = visit_.planets[i];
        EXPECT_EQ(p.type, kPlanets[i].type);
        EXPECT_EQ(p.moonCount, kPlanets[i].moons);
        EXPECT_EQ(p.orbitRadius, kPlanets[i].radius);
        // A full turn has 64 steps: the planet at radius 512 moves 64 / 365.25 a day and so comes
        // round once a year.
        EXPECT_LT(p.angle, 64);
        // x and y are whole numbers, so the point may fall slightly off the circle. Two units of
        // slack are allowed: for radius 199 the squared distance may reach 201 * 201 = 40401.
        EXPECT_LE(p.x * p.x + p.y * p.y, (p.orbitRadius + 2) * (p.orbitRadius + 2));
        // The period grows with the radius to the power 1.5. Radius 2560 is 5 times 512, which
        // gives about 11.18 years and a speed of about 0.0157 steps a day.
        EXPECT_NEAR(p.orbitSpeed, 64.0 / (std::pow(p.orbitRadius / 512.0, 1.5) * 365.25), 1e-12);
    }
    EXPECT_EQ(visit_.planets[8].angle, 56);
    // Exact equality holds here because 512 / 512 is 1 and 1 to any power is 1, so no rounding
    // enters.
    EXPECT_EQ(visit_.planets[2].orbitSpeed, 64.0 / 365.25);
}

TEST_F(SolSystem, TheSameSeedGivesTheSameAnglesAndACustomSeedMovesThem)
{
    uint16_t first[9];
    for (int i = 0; i < 9; ++i)
        first[i] = visit_.planets[i].angle;
    Home();
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(visit_.planets[i].angle, first[i]);
    g_optSeedType = 1;
    Home();
    // The ninth planet is left out since its angle is expected to change between seed types 0 and
    // 1, while the other eight keep theirs.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(visit_.planets[i].angle, first[i]) << i;
    EXPECT_NE(visit_.planets[8].angle, 56) << "angle 56 only with seed type 0";
    g_optSeedType = 2;
    g_optCustomSeed = 4242;
    Home();
    const int16_t radii[9] = {199, 368, 512, 778, 2560, 3840, 5120, 6400, 7936};
    // Under a new seed a planet may land on its old angle by chance, so one moved planet is
    // enough. The radii, in contrast, must not depend on the seed at all.
    int moved = 0;
    for (int i = 0; i < 9; ++i) {
        moved += visit_.planets[i].angle != first[i];
        EXPECT_EQ(visit_.planets[i].orbitRadius, radii[i]);
    }
    EXPECT_GT(moved, 0);
}

TEST_F(SolSystem, TheNinthPlanetHasAMoonOnlyInExtendedMode)
{
    EXPECT_EQ(visit_.planets[8].moonCount, 0);
    GlobData.sis.extended = 1;
    // The moon count was fixed when SetUp made the planets, so the option has no effect until they
    // are made again.
    Home();
    EXPECT_EQ(visit_.planets[8].moonCount, 1);
    WorldDesc* moon = Moon(8, 0);
    EXPECT_EQ(moon->type, 27);
    EXPECT_DOUBLE_EQ(moon->orbitSpeed, 10.031347962382446);
}

TEST_F(SolSystem, MoonsTakeTheirTypesAndSpeeds)
{
    // The speeds are 64 steps divided by the period in days: 64 / 1.75 gives 36.571 for the first
    // moon of planet 4. The negative speed of planet 7's moon turns it the other way round.
    const struct { int planet, moon; uint8_t type; double speed; } kMoons[] = {
        {2, 0, 255, 5.5846422338568935}, {2, 1, 27, 2.342606149341142}, {4, 0, 7, 36.57142857142857},
        {4, 3, 22, 3.8323353293413174},  {5, 0, 11, 4.204993429697766}, {7, 0, 46, -10.90289608177172},
    };
    for (const auto& m : kMoons) {
        SCOPED_TRACE(testing::Message() << m.planet << "/" << m.moon);
        const WorldDesc* moon = Moon(m.planet, m.moon);
        EXPECT_EQ(moon->type, m.type);
        EXPECT_DOUBLE_EQ(moon->orbitSpeed, m.speed);
    }
    // The starbase lies straight to the left of its planet, at x = -35 and y = 0, so its distance
    // equals its orbit radius exactly.
    const WorldDesc* base = Moon(2, 0);
    EXPECT_EQ(base->orbitRadius, 35);
    EXPECT_EQ(base->x, -35);
    EXPECT_EQ(base->y, 0);
    EXPECT_EQ(Moon(2, 1)->orbitRadius, 35 + 60);
}

TEST_F(SolSystem, WorldDataComesFromTheTableWithGravityRecomputed)
{
    struct Case {
        // A moon of -1 selects the planet itself.
        int planet, moon;
        int tilt, tectonics, weather, density, radius, temperature, dayLength, atmosphere;
        int32_t orbit;  // 0: the computed one
    };
    const Case cases[] = {
        {2, -1, 23, 1, 1, 100, 100, 22, 240, 50, 0},
        {4, -1, 3, 0, 7, 24, 1120, -143, 98, 65535, 2662},
        {8, -1, 119, 0, 0, 33, 18, -235, 1533, 0, 20157},
        {2, 1, 0, 0, 0, 60, 25, -18, 6960, 0, 0},
        {5, 0, 0, 1, 2, 34, 40, -178, 3816, 160, 4874},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.planet << "/" << c.moon);
        WorldDesc* world = c.moon < 0 ? &visit_.planets[c.planet] : Moon(c.planet, c.moon);
        // Each call fills the visit's one worldData, so a world's values must be compared before
        // the next world is asked for.
        ASSERT_EQ(SolGeneratorSet.makeWorldData(&visit_, world), 1);
        const WorldData& d = visit_.worldData;
        EXPECT_EQ(d.tilt, c.tilt);
        EXPECT_EQ(d.tectonics, c.tectonics);
        EXPECT_EQ(d.weather, c.weather);
        EXPECT_EQ(d.density, c.density);
        EXPECT_EQ(d.radius, c.radius);
        EXPECT_EQ(d.temperature, c.temperature);
        EXPECT_EQ(d.dayLength, c.dayLength);
        EXPECT_EQ(d.atmosphere, c.atmosphere);
        // Gravity is worked out with whole numbers: planet 4 has 24 * 1120 / 100 = 268, with the
        // remainder dropped.
        EXPECT_EQ(d.gravity, c.density * c.radius / 100);
        // The table's orbit may differ from the radius that places the planet on the map: planet 4
        // reports 2662 here but is placed at 2560.
        if (c.orbit) {
            EXPECT_EQ(d.orbitRadius, c.orbit);
        }
    }
}

// The orbit shows each world's own surface picture: the home world's
// always, the others' only with the sphere option; worlds without a row
// (Saturn has one moon, Titan; Mars none) have none.
std::vector<std::string> g_masksAsked;
// Notes the key and returns a real small drawable, so that DeleteDrawable can free it like a
// loaded picture.
Drawable* RecordMask(const char* key)
{
    g_masksAsked.push_back(key);
    return NewDrawable(0, 4, 4, 1);
}

TEST_F(SolSystem, TheOrbitGetsTheWorldsMaskPicture)
{
    const KernelLoaders saved = KernelLoaders_current();
    KernelLoaders loaders = saved;
    // Loading and freeing are replaced together, so the drawables made by RecordMask go back
    // through the matching delete.
    loaders.loadGraphics = RecordMask;
    loaders.freeGraphics = DeleteDrawable;
    KernelLoaders_install(loaders);
    const int32_t savedSphere = g_optSphereType;
    struct Case {
        int planet, moon, sphere;
        const char* mask;  // null: none
    };
    const Case cases[] = {
        {2, -1, 0, "graphics.earthmask"}, {2, -1, 1, "graphics.earthmask"}, {3, -1, 0, nullptr},
        {3, -1, 1, "graphics.marsmask"},  {2, 1, 0, nullptr},                {2, 1, 2, "graphics.lunamask"},
        {4, 2, 1, "graphics.ganymedemask"}, {8, -1, 1, "graphics.plutomask"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.planet << "/" << c.moon << " sphere " << c.sphere);
        g_optSphereType = c.sphere;
        g_masksAsked.clear();
        WorldDesc* world = c.moon < 0 ? &visit_.planets[c.planet] : Moon(c.planet, c.moon);
        ASSERT_EQ(SolGeneratorSet.makeWorldData(&visit_, world), 1);
        // The list is searched for the one name instead of being compared whole, so other pictures
        // asked for on the way do not matter.
        const bool asked = std::find(g_masksAsked.begin(), g_masksAsked.end(), std::string(c.mask ? c.mask : "")) !=
                           g_masksAsked.end();
        EXPECT_EQ(asked, c.mask != nullptr);
        EXPECT_EQ(visit_.orbitImages[0] != nullptr, c.mask != nullptr);
        // The picture is freed in each round, while the replaced loaders are still installed, so
        // the next case starts with an empty slot.
        FreeSpecialWorldResources(&visit_);
        EXPECT_EQ(visit_.orbitImages[0], nullptr);
    }
    g_optSphereType = savedSphere;
    KernelLoaders_install(saved);
}

TEST_F(SolSystem, ReachingTheStarbaseStartsTheVisitUnlessNomad)
{
    WorldDesc* base = Moon(2, 0);
    // The nomad half has to come first, because the second half raises START_ENCOUNTER and sets
    // the state to 255, both of which the first half expects to be absent.
    GlobData.sis.nomad = 1;
    SolGeneratorSet.makeWorldData(&visit_, base);
    EXPECT_FALSE(ActivityFlagsSet(START_ENCOUNTER));
    EXPECT_EQ(getGameState("GLOBAL_FLAGS_AND_DATA"), 0u);
    GlobData.sis.nomad = 0;
    SolGeneratorSet.makeWorldData(&visit_, base);
    EXPECT_TRUE(ActivityFlagsSet(START_ENCOUNTER));
    EXPECT_EQ(getGameState("GLOBAL_FLAGS_AND_DATA"), 255u);
}

TEST_F(SolSystem, TheCaptiveAndTheMoonBaseHaveOneEnergyNodeUntilFound)
{
    WorldDesc* pluto = &visit_.planets[8];
    SolGeneratorSet.makeWorldData(&visit_, pluto);
    SurfaceNode node{};
    // ALL_NODES with a null node asks for the number of nodes alone; an index with a node fills in
    // that one node's place and kind.
    EXPECT_EQ(SolGeneratorSet.makeEnergyNodes(&visit_, pluto, ALL_NODES, nullptr), 1);
    SolGeneratorSet.makeEnergyNodes(&visit_, pluto, 0, &node);
    EXPECT_EQ(node.x, 20);
    EXPECT_EQ(node.y, 67 - 8);
    setGameState("FOUND_PLUTO_KESSIK", 1);
    EXPECT_EQ(SolGeneratorSet.makeEnergyNodes(&visit_, pluto, ALL_NODES, nullptr), 0);

    WorldDesc* luna = Moon(2, 1);
    SolGeneratorSet.makeWorldData(&visit_, luna);
    EXPECT_EQ(SolGeneratorSet.makeEnergyNodes(&visit_, luna, ALL_NODES, nullptr), 1);
    EXPECT_EQ(SolGeneratorSet.makeLifeNodes(&visit_, luna, ALL_NODES, nullptr), 10);
    SolGeneratorSet.makeLifeNodes(&visit_, luna, 3, &node);
    EXPECT_EQ(node.kind, 24);
    // A result of 1 means the node was taken. The two states it sets are what bring the node count
    // to 0 in the last check.
    EXPECT_EQ(SolGeneratorSet.takeEnergy(&visit_, luna, 0), 1);
    EXPECT_EQ(getGameState("MOONBASE_DESTROYED"), 1u);
    EXPECT_EQ(getGameState("MOONBASE_ON_SHIP"), 1u);
    EXPECT_EQ(SolGeneratorSet.makeEnergyNodes(&visit_, luna, ALL_NODES, nullptr), 0);
}

TEST_F(SolSystem, AfterTheBombTheSystemIsEmpty)
{
    // The reference starts at a value other than zero so that the clearing by restoreGroups can be
    // seen.
    GlobData.battleGroupRef = 99;
    setGameState("VYLLIX_BOMB_STATE", 3);
    SolGeneratorSet.restoreGroups(&visit_);
    EXPECT_EQ(GlobData.battleGroupRef, 0u);
}

}  // namespace

}  // namespace sol_system_test
