// The homeworlds of the LYSSANE, QUOLVANESE, OMBERLUX, HARNASK, DRAVVI,
// NUVARI, CORVATH, GOSTRANE and TESSARINE: their layouts, who speaks while
// they live, the ruins and what the ruins hold once they are gone.
#include <gtest/gtest.h>

#include "game/world/special_system_fixture.h"

namespace special_homeworlds_test {

namespace {

using specialtest::g_guardsWin;
using specialtest::g_pageCounts;
using specialtest::g_pagesShown;
using specialtest::g_talks;

// Fixture for the homeworld tests. Whether a race lives is settled before the visit, with KillRace
// where it must be gone; Visit lays out the system and Arrive decides between a talk and the
// ruins, which Touch then explores.
class Homeworld : public specialtest::SpecialSystemTest {
protected:
    // Keeps the order of the talks, so a comparison also catches an extra or a repeated one.
    std::vector<int> TalkIds() const
    {
        std::vector<int> ids;
        for (const auto& t : g_talks)
            ids.push_back(t.id);
        return ids;
    }
};

TEST_F(Homeworld, FixedLayoutsPutTheHomeInItsPlace)
{
    // A value of -1 for moons or radius means that it is not checked for that plot.
    const struct {
        uint8_t plot;
        uint8_t special;
        uint8_t type;
        int moons;
        int radius;
    } kCases[] = {
        {18, 0, 42 | SHIELDED_WORLD, 1, -1}, {19, 0, 37, 1, 199}, {20, 3, 56, 1, -1},   {21, 0, 23, 0, 256},
        {35, 0, 42, 1, 532},                 {37, 0, 42, 2, 778}, {38, 0, 42, 1, 542},  {52, 0, 38, -1, 1044},
        {53, 1, 43, -1, 1044},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(int(c.plot));
        Visit(c.plot);
        // Asserted first, because SpecialPlanet() below would otherwise describe the wrong world.
        ASSERT_EQ(visit_.sun.specialPlanet, c.special);
        const WorldDesc* p = SpecialPlanet();
        EXPECT_EQ(p->type, c.type);
        if (c.moons >= 0) {
            EXPECT_EQ(p->moonCount, c.moons);
        }
        if (c.radius >= 0) {
            EXPECT_EQ(p->orbitRadius, c.radius);
        }
    }
}

TEST_F(Homeworld, TheHarnaskDustWorldIsInnermostAndTheOthersMoveOut)
{
    Visit(21);
    // Counts the added dust world, so the plain version of the star must have one planet fewer.
    const int count = visit_.sun.moonCount;
    std::vector<int16_t> radii;
    for (int i = 1; i < count; ++i)
        radii.push_back(visit_.planets[i].orbitRadius);
    // The planet lies on the diagonal of its orbit: 181 squared twice is 65522, whose root is just
    // under the radius of 256.
    EXPECT_EQ(visit_.planets[0].x, 181);
    EXPECT_EQ(visit_.planets[0].y, 181);
    // The seed follows from the position, x in the high sixteen bits and y in the low ones.
    EXPECT_EQ(visit_.planets[0].seed, (181u << 16) | 181u);
    // The same star made plainly: the same planets, one place lower.
    visit_.generators = &DefaultGeneratorSet;
    const StarRecord star = star_;
    std::memset(&visit_, 0, sizeof visit_);
    visit_.sun.type = StarSizeOf(star.type);
    // Clearing the visit also wiped the links to the sun, so they are set again before planets are
    // made.
    for (WorldDesc& p : visit_.planets)
        p.parent = &visit_.sun;
    // The same seed has to give the same planets. The first number drawn goes to the sun, so it
    // must be taken before the planets are made or their numbers would shift by one.
    RandomGen_seed(g_systemRandom, SeedOfStar(&star_));
    visit_.sun.seed = RandomGen_next(g_systemRandom);
    MakeDefaultPlanets(&visit_);
    ASSERT_EQ(visit_.sun.moonCount, count - 1);
    // radii begins with planet 1, so entry i belongs to planet i + 1 of the real system and to
    // planet i of the plain one.
    for (int i = 0; i + 1 < count; ++i)
        EXPECT_EQ(visit_.planets[i].orbitRadius, radii[size_t(i)]) << i;
}

TEST_F(Homeworld, WithSeedTypeOneTheLyssaneStationKeepsItsGeneratedOrbit)
{
    for (int seedType : {0, 1}) {
        SCOPED_TRACE(seedType);
        g_optSeedType = seedType;
        Visit(18);
        WorldDesc* moon = SpecialMoon();
        EXPECT_EQ(moon->type, 255);
        if (seedType == 0) {
            EXPECT_EQ(moon->orbitRadius, 35);
            EXPECT_EQ(moon->x, 35);
            EXPECT_EQ(moon->y, 0);
        } else {
            // The four possible orbits are 35 plus 0 to 3 steps of 20.
            EXPECT_TRUE(moon->orbitRadius == 35 || moon->orbitRadius == 55 || moon->orbitRadius == 75 ||
                        moon->orbitRadius == 95);
            // Whole coordinates miss the circle a little. At radius 35 the squares must add up to
            // 1225 within 144.
            EXPECT_NEAR(moon->x * moon->x + moon->y * moon->y, moon->orbitRadius * moon->orbitRadius,
                        4.0 * moon->orbitRadius + 4);
        }
    }
}

TEST_F(Homeworld, ALivingRaceSpeaksOrGuardsItsHomeAndTheFlagshipCannotOrbit)
{
    // The LYSSANE of plot 18 are met at the moon, the others at the planet. Where a guard race is
    // given, the talk comes with one entry of that race with crew 0xFFFF.
    const struct {
        uint8_t plot;
        bool moon;
        std::vector<int> talks;
        int guardRace;  // -1: no guards, only the conversation
    } kCases[] = {
        {18, true, {20}, -1}, {20, false, {23}, -1}, {21, false, {13}, 13}, {35, false, {4}, 4},
        {37, false, {7}, 7},  {38, false, {11}, 11}, {52, false, {14}, 14},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(int(c.plot));
        g_talks.clear();
        g_pagesShown.clear();
        Visit(c.plot);
        WorldDesc* world = c.moon ? SpecialMoon() : SpecialPlanet();
        Arrive(world);
        EXPECT_EQ(TalkIds(), c.talks);
        EXPECT_TRUE(visit_.noOrbit);
        EXPECT_EQ(visit_.reportText, nullptr) << "no ruins while they live";
        if (c.guardRace >= 0) {
            ASSERT_EQ(g_talks[0].ships.size(), 1u);
            EXPECT_EQ(g_talks[0].ships[0].first, c.guardRace);
            EXPECT_EQ(g_talks[0].ships[0].second, 0xFFFF);
            EXPECT_EQ(g_talks[0].where, 128u);
        }
    }
}

// The ruins of a dead race hold one treasure: the first touch takes it
// aboard and calls the lander back; later visits skip the first page.
TEST_F(Homeworld, RuinsGiveTheirTreasureOnceAndRememberIt)
{
    // The first two treasures set a second key for being aboard; the third has its one key and
    // nothing more.
    const struct {
        uint8_t plot;
        uint16_t race;
        const char* text;
        const char* key;
        const char* onShip;  // null: the key alone
    } kCases[] = {
        {21, RACE_HARNASK, "text.sphere", "ROSY_SPHERE", "ROSY_SPHERE_ON_SHIP"},
        {35, RACE_DRAVVI, "text.spindle", "CLEAR_SPINDLE", "CLEAR_SPINDLE_ON_SHIP"},
        {37, RACE_NUVARI, "text.quarrex", "QUARREX_CONDITION", nullptr},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        // Before the visit, since a living race would speak on arrival and keep the flagship out
        // of orbit.
        KillRace(c.race);
        // Zero marks the treasure as not yet taken, which is what makes this a first visit.
        setGameState(c.key, 0);
        g_pagesShown.clear();
        g_talks.clear();
        Visit(c.plot);
        WorldDesc* home = SpecialPlanet();
        Arrive(home);
        EXPECT_TRUE(g_talks.empty());
        EXPECT_FALSE(visit_.noOrbit);
        ASSERT_EQ(EnergyNodes(home), 16);
        EXPECT_EQ(Touch(home, 1, 4), 0) << "the ruins stay";
        EXPECT_TRUE(TookOff());
        EXPECT_EQ(getGameState(c.key), 1u);
        if (c.onShip) {
            EXPECT_EQ(getGameState(c.onShip), 1u);
        }
        EXPECT_EQ(Touch(home, 1, 5), 0);
        // The first touch had called the lander back; the second must not, as the treasure is
        // gone.
        EXPECT_FALSE(TookOff()) << "taken once";
        const std::vector<std::string> firstVisit = {std::string(c.text) + " 0", std::string(c.text) + " 1"};
        EXPECT_EQ(g_pagesShown, firstVisit);

        g_pagesShown.clear();
        Visit(c.plot);
        // The world is looked up again because the new visit lays the system out afresh.
        home = SpecialPlanet();
        Arrive(home);
        Touch(home, 1, 0);
        EXPECT_EQ(g_pagesShown, std::vector<std::string>{std::string(c.text) + " 1"}) << "the first page is skipped";
    }
}

TEST_F(Homeworld, EachTessarineRuinTellsItsPageOnceAndTheFirstPageEndsTheTessarine)
{
    // Four pages for sixteen ruins, so the reading runs out before the ruins do.
    g_pageCounts["text.tessarineruins"] = 4;
    Visit(53);
    WorldDesc* home = SpecialPlanet();
    Arrive(home);
    EXPECT_EQ(visit_.worldData.atmosphere, 72);
    EXPECT_EQ(visit_.worldData.tectonics, 1);
    ASSERT_EQ(EnergyNodes(home), 16);
    EXPECT_EQ(Touch(home, 1, 2), 0);
    // One ruin read is enough to end the race and set PLANETARY_CHANGE.
    EXPECT_TRUE(IsRaceDead(RACE_TESSARINE));
    EXPECT_EQ(getGameState("PLANETARY_CHANGE"), 1u);
    EXPECT_EQ(Touch(home, 1, 2), 0) << "read already";
    // With ruin 2 these are five different ruins for four pages. The repeated touch of ruin 2 used
    // up no page, and the fifth ruin adds none.
    for (uint16_t n : {7, 9, 11, 13})
        Touch(home, 1, n);
    const std::vector<std::string> pages = {"text.tessarineruins 0", "text.tessarineruins 1", "text.tessarineruins 2",
                                            "text.tessarineruins 3"};
    EXPECT_EQ(g_pagesShown, pages);
    // A ruin that has been read is marked 16 bits above its own: ruin 2 sets bit 18. Bit 2 would
    // remove the ruin itself from the surface.
    EXPECT_TRUE(IsNodeTaken(&visit_.worldData, ENERGY_NODES, 2 + 16));
    EXPECT_FALSE(IsNodeTaken(&visit_.worldData, ENERGY_NODES, 2)) << "the ruin itself stays";
}

TEST_F(Homeworld, ATessarineVisitGoesOnWhereTheReadingStopped)
{
    g_pageCounts["text.tessarineruins"] = 4;
    // The number of read marks gives the next page: bits 16 and 20 are two ruins read, so page 2
    // follows. With all sixteen marks set there is no report.
    const struct {
        uint32_t readBits;
        const char* firstPage;  // null: nothing left to read
    } kCases[] = {
        {0, "text.tessarineruins 0"},
        {(1u << 16) | (1u << 20), "text.tessarineruins 2"},
        {0xFFFF0000u, nullptr},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.readBits);
        Visit(53);
        WorldDesc* home = SpecialPlanet();
        // Written between the visit and the arrival, because the arrival picks the report from
        // these marks.
        visit_.worldData.takenMask[ENERGY_NODES] = c.readBits;
        Arrive(home);
        if (!c.firstPage) {
            EXPECT_EQ(visit_.reportText, nullptr);
            continue;
        }
        ASSERT_NE(visit_.reportText, nullptr);
        EXPECT_STREQ(StrEntry_text(visit_.reportText), c.firstPage);
    }
}

TEST_F(Homeworld, TheQuolvaneseBroadcasterLiesOnTheMoonAndTheRuinsOnThePlanet)
{
    Visit(19);
    WorldDesc* planet = SpecialPlanet();
    Arrive(planet);
    EXPECT_EQ(visit_.worldData.tectonics, 0);
    EXPECT_EQ(EnergyNodes(planet), 16);
    EXPECT_EQ(Touch(planet, 1, 0), 0);
    WorldDesc* moon = SpecialMoon();
    EXPECT_EQ(moon->type, 27);
    // The outermost of the four moon orbits: 35 + 60 = 95.
    EXPECT_EQ(moon->orbitRadius, 35 + 3 * 20);
    // From here visit_.worldData describes the moon, not the planet.
    Arrive(moon);
    EXPECT_EQ(visit_.worldData.tectonics, 1);
    EXPECT_EQ(visit_.worldData.weather, 2);
    ASSERT_EQ(EnergyNodes(moon), 1);
    // A result of 1 means the object is taken away, unlike the ruins with their 0, so no node is
    // left afterwards.
    EXPECT_EQ(Touch(moon, 1, 0), 1);
    EXPECT_TRUE(TookOff());
    EXPECT_EQ(getGameState("QUOL_BROADCASTERS_ON_SHIP"), 1u);
    EXPECT_EQ(EnergyNodes(moon), 0);
    const std::vector<std::string> pages = {"text.quolvaneseruins 0", "text.quolvancaster 0"};
    EXPECT_EQ(g_pagesShown, pages);
}

TEST_F(Homeworld, TheHardDifficultyKeepsTheHazards)
{
    KillRace(RACE_GOSTRANE);
    for (uint8_t difficulty : {0, 2}) {
        SCOPED_TRACE(int(difficulty));
        GlobData.sis.difficulty = difficulty;
        Visit(52);
        WorldDesc* home = SpecialPlanet();
        // The world as plainly generated, made before the arrival, serves as the measure: on hard
        // its hazards must come through unchanged, while at difficulty 0 they become 3 and 2.
        WorldData plain{};
        GenerateWorldData(&plain, home);
        Arrive(home);
        EXPECT_EQ(visit_.worldData.tectonics, difficulty == 2 ? plain.tectonics : 3);
        EXPECT_EQ(visit_.worldData.weather, difficulty == 2 ? plain.weather : 2);
    }
}

// The excavation site's world is calmed like the TESSARINE home, whether or
// not the extended game puts the site there.
TEST_F(Homeworld, TheExcavationWorldIsCalmedWithOrWithoutTheSite)
{
    for (uint8_t extended : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "extended " << int(extended));
        GlobData.sis.extended = extended;
        GlobData.sis.difficulty = 0;
        // The same plot in both rounds: the calming must not depend on the extended flag. Normal
        // difficulty is set because hard is where the GOSTRANE home keeps its hazards.
        Visit(69);
        WorldDesc* site = SpecialPlanet();
        Arrive(site);
        EXPECT_EQ(visit_.worldData.tectonics, 1);
        EXPECT_EQ(visit_.worldData.weather, 1);
    }
    GlobData.sis.extended = 0;
}

}  // namespace

}  // namespace special_homeworlds_test
