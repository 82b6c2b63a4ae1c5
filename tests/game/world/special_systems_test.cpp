// The special systems of the RINDAK, GANZ, colony, KESSIK, FENLIMBOP,
// ZIBBIT and VYLLIX: their fixed and seeded layouts, the guards who talk
// on arrival, ruins read page by page, artifacts taken once, the KESSIK
// creatures, the GANZ beast, the RINDAK captain's group and station, and
// the fuel left after the hypnotised flight.
#include <gtest/gtest.h>

#include "game/world/special_system_fixture.h"
#include "game/world/fleet_seeding.h"
#include "game/hyperspace/hyperspace_encounters.h"
#include "game/state/game_clock.h"

namespace special_systems_test {

namespace {

using specialtest::g_guardsWin;
using specialtest::g_pageCounts;
using specialtest::g_pagesShown;
using specialtest::g_talks;

// Plays visits to the special systems and checks their layouts, conversations, reports, nodes,
// groups and the game states they leave behind. Tests set the states first, since both the
// generated layout and the arrival depend on them, then go through Visit and Arrive and read the
// recorded talks and pages. Inside a test the game goes on from round to round, so loops reset the
// states, talks and pages they compare. The last tests cover the hypnotised flight, from the
// arrival that triggers it down to the plain fuel calculation.
class SpecialSystems : public specialtest::SpecialSystemTest {};

TEST_F(SpecialSystems, FixedLayoutsPutTheSpecialWorldInItsPlace)
{
    const struct {
        uint8_t plot;
        uint8_t special;
        uint8_t type;
        int moons;  // -1: as generated
        int radius;  // -1: as generated
    } kCases[] = {
        {3, 0, 37, -1, 1085},   {39, 0, 37, 1, 215},   {28, 0, 42, 0, 563},  {4, 0, 170, 0, 588},
        {5, 0, 42, 1, 5888},    {6, 0, 42, 1, 706},    {16, 0, 43, -1, 1044},
        {17, 1, 34 | SHIELDED_WORLD, 1, -1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(int(c.plot));
        Visit(c.plot);
        // Stops the test if the wrong planet was chosen, because SpecialPlanet uses this index
        // unchecked.
        ASSERT_EQ(visit_.sun.specialPlanet, c.special);
        const WorldDesc* p = SpecialPlanet();
        // The whole type byte is compared, so plot 17 must give type 34 with the shield bit set.
        EXPECT_EQ(p->type, c.type);
        if (c.moons >= 0) {
            EXPECT_EQ(p->moonCount, c.moons);
        }
        if (c.radius >= 0) {
            EXPECT_EQ(p->orbitRadius, c.radius);
            // The slack is the gap between the squares of radius + 2 and radius, because x and y
            // are rounded. For radius 215 the squared distance may miss 46225 by up to 864.
            EXPECT_LE(std::abs(p->x * p->x + p->y * p->y - c.radius * c.radius), 4 * c.radius + 4);
        }
        EXPECT_GT(p->orbitSpeed, 0.0);
    }
}

TEST_F(SpecialSystems, TheFixedRindakSystemHasItsSelenicWorldsInsideAndItsMetalWorldsOutside)
{
    // Placing sorts by radius; the fixed layout gives the types by place.
    Visit(2);
    ASSERT_EQ(visit_.sun.moonCount, 6);
    const uint8_t expected[6] = {27, 27, 27, 6, 6, 6};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(visit_.planets[i].type, expected[i]) << i;
        EXPECT_EQ(visit_.planets[i].moonCount, 0);
        if (i > 0) {
            // Equal radii are allowed; the test asks just that no planet lies inside the one
            // before it.
            EXPECT_LE(visit_.planets[i - 1].orbitRadius, visit_.planets[i].orbitRadius);
        }
    }
}

TEST_F(SpecialSystems, ASeededRindakSystemMakesHalfItsPlanetsSelenicAndMovesWithTheGameSeed)
{
    g_optSeedType = 2;
    std::vector<std::pair<uint8_t, int16_t>> layouts[2];
    for (int seed = 0; seed < 2; ++seed) {
        // The two rounds use the seeds 1234 and 1311, with the star and everything else unchanged.
        g_optCustomSeed = 1234 + 77 * seed;
        Visit(2);
        const int count = visit_.sun.moonCount;
        ASSERT_GE(count, 2);
        ASSERT_LE(count, 9);
        int selenic = 0;
        for (int i = 0; i < count; ++i) {
            EXPECT_TRUE(visit_.planets[i].type == 27 || visit_.planets[i].type == 6);
            selenic += visit_.planets[i].type == 27;
            layouts[seed].emplace_back(visit_.planets[i].type, visit_.planets[i].orbitRadius);
        }
        // Half is rounded down: of 7 planets, 3 are of type 27 and 4 of type 6.
        EXPECT_EQ(selenic, count / 2);
    }
    // Type and radius are compared together, so a difference in one planet is enough to show that
    // the seed counts.
    EXPECT_NE(layouts[0], layouts[1]);
}

TEST_F(SpecialSystems, TheVyllixBaseMoonShowsWhoHoldsIt)
{
    // The round with the living race must come first, since KillRace is not undone inside the
    // loop.
    for (const bool dead : {false, true}) {
        SCOPED_TRACE(dead);
        if (dead)
            KillRace(RACE_VYLLIX);
        Visit(17);
        WorldDesc* moon = SpecialMoon();
        EXPECT_EQ(moon->type, dead ? 253 : 255);
        EXPECT_EQ(moon->orbitRadius, 35);
        Arrive(moon);
        EXPECT_TRUE(visit_.noOrbit);
        ASSERT_EQ(g_pagesShown.size(), 1u);
        EXPECT_EQ(g_pagesShown[0], dead ? "text.xandrelbase 0" : "text.vyllixbase 0");
        // The report and its font are already released after the page was shown, as this moon
        // allows no orbit and so no later reading.
        EXPECT_EQ(visit_.reportText, nullptr);
        EXPECT_EQ(visit_.landerFont, nullptr);
        // Visit does not clear the recorded pages, and the next round expects exactly one.
        g_pagesShown.clear();
    }
}

TEST_F(SpecialSystems, RuinsShowOnePageATouchUntilTheReportIsRead)
{
    // With the race alive, plot 39 starts conversation 10 and allows no orbit; the ruins need the
    // race gone before the arrival.
    KillRace(RACE_GANZ);
    g_pageCounts["text.ruins"] = 5;
    Visit(39);
    WorldDesc* home = SpecialPlanet();
    Arrive(home);
    EXPECT_TRUE(g_talks.empty());
    EXPECT_FALSE(visit_.noOrbit);
    EXPECT_NE(visit_.orbitImages[1], nullptr);
    ASSERT_EQ(EnergyNodes(home), 16);
    // Seven touches meet five pages: touches 0 to 4 show one page each and the last two show
    // nothing. The result 0 keeps the node on the surface throughout.
    for (int touch = 0; touch < 7; ++touch)
        EXPECT_EQ(Touch(home, 1, uint16_t(touch)), 0) << "the ruins stay";
    const std::vector<std::string> expected = {"text.ruins 0", "text.ruins 1", "text.ruins 2", "text.ruins 3",
                                               "text.ruins 4"};
    EXPECT_EQ(g_pagesShown, expected);
    EXPECT_FALSE(TookOff());
}

TEST_F(SpecialSystems, TheMaidensLieAtTheirPlaceAndAreTakenOnce)
{
    // With this state at 0 the arrival would start a talk, so it is set to reach the surface
    // directly.
    setGameState("NORK_IS_DEAD", 1);
    setGameState("RINDAK_MAIDENS", 0);
    setGameState("MAIDENS_ON_SHIP", 0);
    Visit(3);
    WorldDesc* world = SpecialPlanet();
    Arrive(world);
    EXPECT_TRUE(g_talks.empty());
    ASSERT_EQ(EnergyNodes(world), 1);
    SurfaceNode node{};
    visit_.generators->makeEnergyNodes(&visit_, world, 0, &node);
    EXPECT_EQ(node.x, 210 / 3);  // the PC lander style's map
    // Whole-number division: 67 * 5 / 8 is 335 / 8 = 41, where dividing first would give 40.
    EXPECT_EQ(node.y, 67 * 5 / 8);
    EXPECT_EQ(Touch(world, 1, 0), 1);
    EXPECT_TRUE(TookOff());
    EXPECT_EQ(g_pagesShown, std::vector<std::string>{"text.maidens 0"});
    // The report is released as soon as the artifact is taken, unlike the ruins, which are read
    // over several touches.
    EXPECT_EQ(visit_.reportText, nullptr);
    EXPECT_EQ(getGameState("RINDAK_MAIDENS"), 1u);
    EXPECT_EQ(getGameState("MAIDENS_ON_SHIP"), 1u);
    // The node disappears because the count looks at the states just set, so the maidens cannot be
    // taken twice.
    EXPECT_EQ(EnergyNodes(world), 0);
}

// Who talks on arrival, and whether the flagship may orbit afterwards.
TEST_F(SpecialSystems, GuardsTalkOnArrivalAndOnlyBeatenGuardsLetTheFlagshipOrbit)
{
    struct Case {
        const char* name;
        uint8_t plot;
        bool moon;
        std::vector<const char*> keys;
        // Copied to g_guardsWin: true leaves the ships in the queue after the talk, false empties
        // it.
        bool guardsWin;
        // The conversations expected, in order; an empty list means a quiet arrival.
        std::vector<int> talks;
        uint32_t where;
        // The race of the first queued ship, or -1 to skip the checks on ships. It can differ from
        // the conversation: the zombies hold talk 22 with ships of race 17.
        int firstRace;
        // True when the first ship carries crew 0xFFFF, the mark of a whole fleet instead of a
        // counted group.
        bool wholeFleet;
        bool noOrbit;
    };
    // Beating guards can lead to more talk: in distress the beaten 21 is followed by 19, and
    // beaten zombies bring 22 a second time. It does not open a living homeworld either, for the
    // GANZ rows forbid the orbit both ways. Among the rows with a talk, just the beaten GOSTRANE
    // leave the orbit free.
    const Case kCases[] = {
        {"GANZ home", 39, false, {}, true, {10}, 128, 10, true, true},
        {"GANZ home, guards beaten", 39, false, {}, false, {10}, 128, 10, true, true},
        {"NORK's colony", 3, false, {}, false, {10}, 64, 10, true, true},
        {"KESSIK moon", 5, true, {}, true, {6}, 128, 6, true, true},
        {"FENLIMBOP home", 6, false, {}, false, {19}, 128, 19, true, true},
        {"FENLIMBOP in distress, TEMU-RAK win", 6, false, {"FENLIM_DISTRESS"}, true, {21}, 128, 21, false, true},
        {"FENLIMBOP in distress, TEMU-RAK beaten", 6, false, {"FENLIM_DISTRESS"}, false, {21, 19}, 128, 21, false,
         true},
        {"ZIBBIT home", 16, false, {}, false, {17}, 128, 17, true, true},
        {"ZIBBIT zombies", 16, false, {"ZIBBIT_ZOMBIE_BLOBBIES"}, false, {22, 22}, 128, 17, false, true},
        {"VYLLIX unleashed", 17, false, {"VYLLIX_UNLEASHED"}, false, {1}, 128, -1, false, true},
        {"GOSTRANE guard the sun device", 17, false, {"SUN_DEVICE_ON_SHIP"}, true, {14}, 64, 14, true, true},
        {"GOSTRANE beaten", 17, false, {"SUN_DEVICE_ON_SHIP"}, false, {14}, 64, 14, true, false},
        {"VYLLIX home without the sun device", 17, false, {}, false, {}, 0, -1, false, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The cases share one game, so states left by the row before are cleared first. The beaten
        // GOSTRANE, for one, set a bit in HM_ENCOUNTERS.
        for (const char* key : {"FENLIM_DISTRESS", "ZIBBIT_ZOMBIE_BLOBBIES", "VYLLIX_UNLEASHED", "SUN_DEVICE_ON_SHIP",
                                "HM_ENCOUNTERS", "GLOBAL_FLAGS_AND_DATA", "NORK_IS_DEAD", "TALKING_PET"})
            setGameState(key, 0);
        for (const char* key : c.keys)
            setGameState(key, 1);
        g_talks.clear();
        g_guardsWin = c.guardsWin;
        Visit(c.plot);
        WorldDesc* world = c.moon ? SpecialMoon() : SpecialPlanet();
        Arrive(world);
        std::vector<int> ids;
        for (const auto& t : g_talks)
            ids.push_back(t.id);
        EXPECT_EQ(ids, c.talks);
        EXPECT_EQ(visit_.noOrbit != 0, c.noOrbit);
        // The bevel must be redrawn when there was a talk and the flagship still goes into orbit.
        // A quiet arrival has covered nothing, and a forbidden orbit needs no such window.
        EXPECT_EQ(visit_.bevelStale != 0, !c.talks.empty() && !c.noOrbit)
            << "guards beaten on the way into orbit: the space window's bevel is drawn again";
        EXPECT_EQ(visit_.carriedOff, 0);
        // The flag is up during the talk, as encounterFlag recorded, and must be down again when
        // the arrival ends.
        EXPECT_FALSE(ActivityFlagsSet(START_INTERPLANETARY));
        if (std::string(c.name) == "GOSTRANE beaten") {
            EXPECT_EQ(getGameState("HM_ENCOUNTERS") & 1, 1u) << "beaten once, beaten for good";
        }
        // Checked for both outcomes: when the guards win, RecordTalk leaves the ships in place and
        // the generator set has to clear them itself.
        EXPECT_EQ(GlobData.npcShipQueue.head, nullptr) << "the guards are gone from the queue";
        // Without a talk there is no first record, and the checks below would read an empty list.
        if (c.talks.empty())
            continue;
        EXPECT_EQ(g_talks[0].where, c.where);
        if (c.firstRace >= 0) {
            ASSERT_FALSE(g_talks[0].ships.empty());
            EXPECT_EQ(g_talks[0].ships[0].first, c.firstRace);
            EXPECT_EQ(g_talks[0].ships[0].second == 0xFFFF, c.wholeFleet);
            EXPECT_TRUE(g_talks[0].encounterFlag);
        }
    }
}

TEST_F(SpecialSystems, ZibbitZombiesComeTenStrong)
{
    setGameState("ZIBBIT_ZOMBIE_BLOBBIES", 1);
    // Winning zombies end the arrival after one talk, so the list holds a single record with their
    // ships.
    g_guardsWin = true;
    Visit(16);
    Arrive(SpecialPlanet());
    ASSERT_EQ(g_talks.size(), 1u);
    EXPECT_EQ(g_talks[0].id, 22);
    EXPECT_EQ(g_talks[0].ships.size(), 10u);
}

TEST_F(SpecialSystems, OnceTheZibbitAreGoneThePetSpeaksOrTheirRuinsOpen)
{
    KillRace(RACE_ZIBBIT);
    // Both rounds run after the race is gone and differ in one state: whether the pet was already
    // taken.
    for (const bool petTaken : {false, true}) {
        SCOPED_TRACE(petTaken);
        setGameState("TALKING_PET", petTaken);
        g_talks.clear();
        Visit(16);
        WorldDesc* home = SpecialPlanet();
        Arrive(home);
        if (petTaken) {
            EXPECT_TRUE(g_talks.empty());
            EXPECT_FALSE(visit_.noOrbit);
            EXPECT_EQ(visit_.worldData.weather, 0);
            EXPECT_EQ(EnergyNodes(home), 16);
            EXPECT_NE(visit_.reportText, nullptr);
        } else {
            ASSERT_EQ(g_talks.size(), 1u);
            EXPECT_EQ(g_talks[0].id, 22);
            // The pet speaks with no ships queued, so the conversation number 22, shared with the
            // zombies, does not by itself mean a fight.
            EXPECT_TRUE(g_talks[0].ships.empty());
            EXPECT_TRUE(visit_.noOrbit);
        }
    }
}

TEST_F(SpecialSystems, DeceivedGostraneOnTheHardDifficultyComeFourteenStrong)
{
    GlobData.sis.difficulty = 2;
    setGameState("SUN_DEVICE_ON_SHIP", 1);
    // Together with the difficulty this turns the single whole-fleet entry of the case table into
    // fourteen ships with counted crews.
    setGameState("GOSTRANE_DECEIVED", 1);
    setGameState("HM_ENCOUNTERS", 0);
    g_guardsWin = true;
    Visit(17);
    Arrive(SpecialPlanet());
    ASSERT_EQ(g_talks.size(), 1u);
    EXPECT_EQ(g_talks[0].id, 14);
    EXPECT_EQ(g_talks[0].where, 64u);
    EXPECT_EQ(g_talks[0].ships.size(), 14u);
    EXPECT_NE(g_talks[0].ships[0].second, 0xFFFF);
    EXPECT_TRUE(visit_.noOrbit);
    // The bit that records beaten guards must stay clear, since here the guards won.
    EXPECT_EQ(getGameState("HM_ENCOUNTERS") & 1, 0u);
}

TEST_F(SpecialSystems, NorkKilledInTheConversationOpensHisColony)
{
    // The state changes in the middle of the arrival, so the generator set has to read it again
    // after the talk. The lambda captures nothing, as g_duringTalk is a plain function pointer.
    specialtest::g_duringTalk = [](int) { setGameState("NORK_IS_DEAD", 1); };
    Visit(3);
    WorldDesc* world = SpecialPlanet();
    Arrive(world);
    ASSERT_EQ(g_talks.size(), 1u);
    EXPECT_EQ(g_talks[0].where, 64u);
    // The same arrival with NORK still alive after the talk ends with the orbit forbidden, as the
    // case table shows.
    EXPECT_FALSE(visit_.noOrbit);
    EXPECT_NE(visit_.reportText, nullptr) << "the maidens wait";
    EXPECT_EQ(visit_.worldData.tectonics, 0);
    EXPECT_EQ(visit_.worldData.weather, 2);
}

TEST_F(SpecialSystems, ALivingHomeworldTalksOnEveryArrival)
{
    Visit(39);
    Arrive(SpecialPlanet());
    // A second arrival without a new Visit: the first talk must not leave anything behind that
    // silences the next one.
    Arrive(SpecialPlanet());
    EXPECT_EQ(g_talks.size(), 2u);
    EXPECT_TRUE(visit_.noOrbit);
}

TEST_F(SpecialSystems, TheThirtySecondKessikCreatureTakenEliminatesThem)
{
    // Set before the visit, since it decides whether the planet is shielded and whether guards
    // wait at its moon.
    setGameState("KESSIK_SHIELDED_SELVES", 1);
    Visit(5);
    WorldDesc* home = SpecialPlanet();
    Arrive(home);
    EXPECT_EQ(visit_.worldData.radius, 120);
    EXPECT_EQ(visit_.worldData.gravity, 23);
    ASSERT_EQ(visit_.generators->makeLifeNodes(&visit_, home, ALL_NODES, nullptr), 32);
    // Taking node 0 must complete the set at 32 whether or not its own bit is already marked. With
    // 30 others taken and node 0 marked, the mask holds 31 bits, and counting the touched node
    // again would wrongly reach 32.
    const struct {
        int takenBefore;
        bool markedFirst;  // the lander marks the node before asking
        uint32_t eliminated;
    } kCases[] = {{30, false, 0}, {31, false, 1}, {30, true, 0}, {31, true, 1}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.takenBefore);
        setGameState("KESSIK_CREATURES_ELIMINATED", 0);
        setGameState("KESSIK_CREATURES_EXAMINED", 0);
        uint32_t mask = 0;
        // The loop starts at 1 to keep bit 0 for the node being touched. For 31 taken nodes it
        // sets bits 1 to 31, which is why the shifted 1 is unsigned.
        for (int i = 1; i <= c.takenBefore; ++i)
            mask |= 1u << i;
        if (c.markedFirst)
            mask |= 1u;
        visit_.worldData.takenMask[LIFE_NODES] = mask;
        EXPECT_EQ(Touch(home, 2, 0), 1);
        // Taking any one creature is enough for this state, while the elimination below needs the
        // last one.
        EXPECT_EQ(getGameState("KESSIK_CREATURES_EXAMINED"), 1u);
        EXPECT_EQ(getGameState("KESSIK_CREATURES_ELIMINATED"), c.eliminated);
    }
}

TEST_F(SpecialSystems, TheZibbitBroadcasterOnTheKessikMoon)
{
    setGameState("KESSIK_SHIELDED_SELVES", 1);
    Visit(5);
    EXPECT_TRUE(SpecialPlanet()->type & SHIELDED_WORLD);
    WorldDesc* moon = SpecialMoon();
    EXPECT_EQ(moon->type, 22);
    EXPECT_EQ(moon->orbitRadius, 55);
    Arrive(moon);
    // In the case table the same moon starts conversation 6; with the state set above nobody
    // guards it.
    EXPECT_TRUE(g_talks.empty());
    EXPECT_EQ(visit_.worldData.temperature, 28);
    ASSERT_EQ(EnergyNodes(moon), 1);
    EXPECT_EQ(Touch(moon, 1, 0), 1);
    EXPECT_TRUE(TookOff());
    EXPECT_EQ(g_pagesShown, std::vector<std::string>{"text.zibbitcaster 0"});
    EXPECT_EQ(getGameState("ZIBBIT_BROADCASTERS_ON_SHIP"), 1u);
    EXPECT_EQ(EnergyNodes(moon), 0);
}

TEST_F(SpecialSystems, TheGanzBeastIsTheFirstCreatureAndNoOther)
{
    Visit(28);
    WorldDesc* world = SpecialPlanet();
    Arrive(world);
    ASSERT_EQ(visit_.generators->makeLifeNodes(&visit_, world, ALL_NODES, nullptr), 11);
    SurfaceNode first{};
    visit_.generators->makeLifeNodes(&visit_, world, 0, &first);
    EXPECT_EQ(first.kind, 25);
    // Nodes 3 and 10, the second being the last of the eleven, are ordinary creatures: they are
    // taken, but set no state and cause no take-off.
    for (uint16_t n : {3, 10}) {
        EXPECT_EQ(Touch(world, 2, n), 1);
        EXPECT_FALSE(TookOff());
    }
    EXPECT_EQ(getGameState("GANZ_BEAST"), 0u);
    EXPECT_EQ(Touch(world, 2, 0), 1);
    EXPECT_TRUE(TookOff());
    // One page in total, so the two ordinary creatures taken earlier showed none.
    EXPECT_EQ(g_pagesShown, std::vector<std::string>{"text.ganzbeast 0"});
    EXPECT_EQ(getGameState("GANZ_BEAST"), 1u);
    EXPECT_EQ(getGameState("GANZ_BEAST_ON_SHIP"), 1u);
}

TEST_F(SpecialSystems, TheRindakCaptainWaitsInAStoredGroupAndHisDeathIsRemembered)
{
    // A game without a stored group offset makes setUpGroups create the captain's group instead of
    // reading one back.
    for (const char* key : {"RINDAK_RECRUITED", "RINDAK_KIA", "RINDAK_BRO_KIA", "RINDAK_GRPOFFS", "MAIDENS_ON_SHIP"})
        setGameState(key, 0);
    Visit(2);
    visit_.generators->setUpGroups(&visit_);
    EXPECT_NE(getGameState("RINDAK_GRPOFFS"), 0u);
    // The stored offset and the current reference must agree, because saveGroups is later run
    // against that same group.
    EXPECT_EQ(GlobData.battleGroupRef, getGameState("RINDAK_GRPOFFS"));
    ASSERT_NE(GlobData.ipGroupQueue.head, nullptr);
    EXPECT_EQ(LinkAs<IpGroup>(GlobData.ipGroupQueue.head)->race, RACE_RINDAK);

    // A first loss marks the captain, and on difficulty 2 his brother at the same time. When the
    // captain is already dead, the brother is marked if the maidens are on board, and otherwise
    // stays unmarked.
    const struct {
        uint32_t kia, maidens;
        uint8_t difficulty;
        uint32_t kiaAfter, broAfter;
    } kCases[] = {
        {0, 0, 0, 1, 0}, {0, 0, 2, 1, 1}, {1, 1, 0, 1, 1}, {1, 0, 0, 1, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.kia << c.maidens << int(c.difficulty));
        setGameState("RINDAK_KIA", c.kia);
        setGameState("RINDAK_BRO_KIA", 0);
        setGameState("MAIDENS_ON_SHIP", c.maidens);
        setGameState("RINDAK_VISITS", 5);
        GlobData.sis.difficulty = c.difficulty;
        // The reference is set again for each case, so that saveGroups takes the empty queue to be
        // the captain's destroyed group.
        GlobData.battleGroupRef = getGameState("RINDAK_GRPOFFS");
        ReinitQueue(&GlobData.ipGroupQueue);  // the captain's group was destroyed
        visit_.generators->saveGroups(&visit_);
        EXPECT_EQ(getGameState("RINDAK_KIA"), c.kiaAfter);
        EXPECT_EQ(getGameState("RINDAK_BRO_KIA"), c.broAfter);
        // The visits fall from 5 to 0 on the captain's first death; if he was already dead, the
        // number stays.
        EXPECT_EQ(getGameState("RINDAK_VISITS"), c.kia ? 5u : 0u);
    }
}

TEST_F(SpecialSystems, TheRindakStationSendsEscortsWhileThereIsRoomAndNeed)
{
    GlobData.sis.nomad = 1;
    SetRaceAllied(RACE_RINDAK, true);
    const struct {
        int escortsBefore;
        const char* page;
        int escortsAfter;
    } kCases[] = {{0, "text.rindakbase 2", 2}, {1, "text.rindakbase 2", 2}, {2, "text.rindakbase 0", 2}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.escortsBefore);
        // The round before leaves two escorts, so the fleet is emptied before the wanted number is
        // added.
        RemoveAllEscortsOfRace(RACE_RINDAK);
        if (c.escortsBefore)
            AddEscortShips(RACE_RINDAK, int16_t(c.escortsBefore));
        g_pagesShown.clear();
        Visit(2);
        // The station is a moon that exists under these settings; in the fixed layout test this
        // system's planets have no moons.
        ASSERT_EQ(SpecialPlanet()->moonCount, 1);
        WorldDesc* station = SpecialMoon();
        EXPECT_EQ(station->type, 255);
        Arrive(station);
        EXPECT_TRUE(visit_.noOrbit);
        EXPECT_EQ(g_pagesShown, std::vector<std::string>{c.page});
        EXPECT_EQ(CountEscortsOfRace(RACE_RINDAK), c.escortsAfter);
    }
}

TEST_F(SpecialSystems, TheColonyShipWaitsOverTheColony)
{
    setGameState("COLONY_GRPOFFS", 0);
    Visit(4);
    visit_.generators->setUpGroups(&visit_);
    EXPECT_NE(getGameState("COLONY_GRPOFFS"), 0u);
    ASSERT_NE(GlobData.ipGroupQueue.head, nullptr);
    const IpGroup* g = LinkAs<IpGroup>(GlobData.ipGroupQueue.head);
    EXPECT_EQ(g->race, RACE_XANDREL);
    EXPECT_EQ(g->task, 0);
    // Destination and location are both 1, so the group is already where it is going. The colony
    // itself is planets[0].
    EXPECT_EQ(g->dest, 1);
    EXPECT_EQ(g->sysLoc, 1);
    Arrive(SpecialPlanet());
    EXPECT_EQ(visit_.worldData.atmosphere, 49);
    EXPECT_EQ(visit_.worldData.temperature, 28);
    EXPECT_FALSE(visit_.noOrbit);
}

TEST_F(SpecialSystems, TheFenlimbopColoniesOfTheExtendedGameHoldRuins)
{
    // Set before the first Visit, because the generator set chooses and builds the colony's world
    // while the planets are made.
    GlobData.sis.extended = 1;
    for (uint8_t plot : {63, 64, 65, 66}) {
        SCOPED_TRACE(int(plot));
        g_pagesShown.clear();
        Visit(plot);
        WorldDesc* world = SpecialPlanet();
        // On plot 65 the special planet is a gas giant, so the ruins lie on its special moon and
        // the arrival goes there.
        if (plot == 65) {
            EXPECT_GE(world->type, 50) << "the gas giant";
            world = SpecialMoon();
        }
        Arrive(world);
        EXPECT_EQ(visit_.worldData.tectonics, 1);
        EXPECT_GE(visit_.worldData.temperature, -10);
        EXPECT_LE(visit_.worldData.temperature, 40);
        ASSERT_EQ(EnergyNodes(world), 4);
        // The result 0 means the page was shown and the node stays, as with other ruins.
        EXPECT_EQ(Touch(world, 1, 0), 0);
        EXPECT_EQ(g_pagesShown, std::vector<std::string>{"text.flbcolony 0"});
    }
}

TEST_F(SpecialSystems, TheHomeSystemsMoonBaseAndTheNomadsStarbaseGiveTheirReports)
{
    for (const bool nomad : {false, true}) {
        SCOPED_TRACE(nomad);
        GlobData.sis.nomad = nomad;
        setGameState("MOONBASE_DESTROYED", 0);
        setGameState("MOONBASE_ON_SHIP", 0);
        g_pagesShown.clear();
        Visit(1);
        // The special world of this system is not used here: both places are moons of the third
        // planet, the starbase at index 0 and the moon base at index 1.
        GenerateMoons(&visit_, &visit_.planets[2]);
        WorldDesc* moonBase = &visit_.moons[1];
        Arrive(moonBase);
        ASSERT_NE(visit_.reportText, nullptr);
        // The nomad reads the same page but takes nothing, so the node stays, the lander does not
        // leave and the state remains 0.
        EXPECT_EQ(Touch(moonBase, 1, 0), nomad ? 0 : 1);
        EXPECT_EQ(TookOff(), !nomad);
        EXPECT_EQ(getGameState("MOONBASE_ON_SHIP"), nomad ? 0u : 1u);
        EXPECT_EQ(g_pagesShown, std::vector<std::string>{"text.moonbase 0"});

        g_pagesShown.clear();
        g_talks.clear();
        // The activity word is put back to a plain flight, so that START_ENCOUNTER below can come
        // from this arrival alone.
        GameActivity = ACTIVITY_SOLAR_SYSTEM;
        Arrive(&visit_.moons[0]);  // the starbase
        EXPECT_EQ(visit_.noOrbit != 0, nomad);
        EXPECT_EQ(ActivityFlagsSet(START_ENCOUNTER), !nomad) << "the starbase visit follows";
        EXPECT_EQ(g_pagesShown, nomad ? std::vector<std::string>{"text.earthbase 0"} : std::vector<std::string>{});
        // The visitor's round raised START_ENCOUNTER, and the nomad's round has to start without
        // it.
        GameActivity = ACTIVITY_SOLAR_SYSTEM;
    }
}

// Pluto's captive costs the lander eight hits; with no excursion under way
// there is no lander to take them, so no word of him comes back and the
// node stays.
TEST_F(SpecialSystems, PlutosCaptiveIsNotFoundWithoutALanderOnTheSurface)
{
    setGameState("FOUND_PLUTO_KESSIK", 0);
    g_pagesShown.clear();
    Visit(1);
    WorldDesc* pluto = &visit_.planets[8];
    Arrive(pluto);
    ASSERT_EQ(EnergyNodes(pluto), 1);
    // A result of 0 leaves the node in place, and the checks that follow show that the try changed
    // no state, caused no take-off and showed no page.
    EXPECT_EQ(Touch(pluto, 1, 0), 0);
    EXPECT_EQ(getGameState("FOUND_PLUTO_KESSIK"), 0u);
    EXPECT_FALSE(TookOff());
    EXPECT_TRUE(g_pagesShown.empty());
}

TEST_F(SpecialSystems, AHypnotisedCaptainWakesInHyperspaceBeforeTheXandrel)
{
    Visit(16);
    const uint32_t place = SeedFleetLocation(GetRaceFleet(RACE_ZIBBIT), g_plotMap, 29);
    ASSERT_NE(place, NO_FLEET_LOCATION);
    // The location is packed into one number, with x in the low 16 bits and y in the high 16.
    const int32_t x = int32_t(place & 0xFFFF), y = int32_t(place >> 16);
    const struct {
        uint32_t fuel;
        bool lowAfter;  // raised to 500..900
    } kCases[] = {{100, true}, {1000000, false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.fuel);
        // Leaves the queue empty, so that its head can be nothing but the encounter made by this
        // flight.
        ReinitQueue(&GlobData.encounterQueue);
        GlobData.sis.fuel = c.fuel;
        const long double before = GameClockDaysElapsed();
        CarryHypnotisedFlagshipOff();
        EXPECT_NEAR(double(GameClockDaysElapsed() - before), 15.0, 0.01);
        EXPECT_EQ(GameActivity.load(), 0x0403);
        ASSERT_NE(GlobData.encounterQueue.head, nullptr);
        const Encounter* e = EncounterOf(GlobData.encounterQueue.head);
        EXPECT_EQ(e->raceIndex, RACE_XANDREL);
        EXPECT_EQ(e->encounterFlags, 0x80);
        EXPECT_EQ(e->logX, x * 16);
        // Hyperspace counts 16 units to a map step and runs y the other way: a map y of 2000
        // becomes (9999 - 2000) * 16 = 127984.
        EXPECT_EQ(e->logY, (9999 - y) * 16);
        EXPECT_EQ(GlobData.sis.logX, x * 16);
        EXPECT_EQ(GlobData.sis.logY, (9999 - y) * 16);
        EXPECT_EQ(GlobData.shipFacing, 6);
        // With 100 units the flight costs more than there is, so the rest is replaced by one of
        // 500, 600, 700, 800 or 900.
        if (c.lowAfter) {
            EXPECT_GE(GlobData.sis.fuel, 500u);
            EXPECT_LE(GlobData.sis.fuel, 900u);
            EXPECT_EQ(GlobData.sis.fuel % 100, 0u);
        } else {
            // The flight costs its distance and a further 50, as the fuel test below shows, so a
            // loss above 50 proves that the distance was charged.
            EXPECT_LT(GlobData.sis.fuel, c.fuel - 50);
        }
        GameActivity = ACTIVITY_SOLAR_SYSTEM;
    }
}

TEST_F(SpecialSystems, AHypnotisedCaptainIsCarriedOffOnceTheScreenIsBlackAndTheTitleIsDrawnAgain)
{
    struct Fade {
        uint32_t ticks;
        long double days;  // the game clock when the fade was asked for
        int talks;
    };
    // Static, because the hook is a plain function pointer and its lambda cannot capture a local
    // list. It is cleared for the case that the test runs more than once in a process.
    static std::vector<Fade> fades;
    fades.clear();
    const auto savedFade = g_gameHooks.fadeToBlack;
    g_gameHooks.fadeToBlack = [](uint32_t ticks) {
        fades.push_back(Fade{ticks, GameClockDaysElapsed(), int(g_talks.size())});
    };
    setGameState("PLAYER_HYPNOTIZED", 1);
    Visit(16);
    const long double before = GameClockDaysElapsed();
    Arrive(SpecialPlanet());
    // The hook is restored before the first ASSERT, since a failing ASSERT leaves the function and
    // would keep the lambda installed for later tests.
    g_gameHooks.fadeToBlack = savedFade;
    setGameState("PLAYER_HYPNOTIZED", 0);

    ASSERT_EQ(g_talks.size(), 1u);
    EXPECT_EQ(g_talks[0].id, RACE_ZIBBIT);
    ASSERT_EQ(fades.size(), 1u);
    EXPECT_EQ(fades[0].ticks, 1680u);
    EXPECT_EQ(fades[0].talks, 1) << "the fade follows the talk";
    // The clock was read at the moment of the fade, so this proves the order: first the black
    // screen, then the fifteen days.
    EXPECT_NEAR(double(fades[0].days - before), 0.0, 0.01) << "the half month passes behind the black screen";
    EXPECT_NEAR(double(GameClockDaysElapsed() - before), 15.0, 0.01);
    EXPECT_EQ(GameActivity.load(), 0x0403);
    EXPECT_NE(visit_.carriedOff, 0) << "the screen draws the title of where the captain woke";
    EXPECT_NE(visit_.noOrbit, 0);
    // The captain woke in hyperspace, so there is no space window whose bevel would need drawing
    // again.
    EXPECT_EQ(visit_.bevelStale, 0);
    GameActivity = ACTIVITY_SOLAR_SYSTEM;
}

// FuelAfterHypnosis gets everything, the random number included, as arguments, so this test needs
// no started game.
TEST(HypnotisedFlight, FuelIsComparedSignedAfterTheFlight)
{
    // The flight spends the distance plus 50: 10000 - 1000 - 50 = 8950. At 1500 and 951 the rest
    // is 499, below 500, so it is raised to 500 + 100 * 3 = 800. At 100 and 5000 the rest is
    // -4950, which has to count as negative and not as a huge unsigned number.
    const struct {
        uint32_t fuel, distance;
        bool infinite;
        uint32_t random, left;
    } kCases[] = {
        {10000, 1000, false, 0, 8950},
        {1500, 950, false, 0, 500},   // exactly 500 stays
        {1500, 951, false, 3, 800},   // just below: 500 + 100 × (3 mod 5)
        {100, 5000, false, 4, 900},   // longer than the fuel: no wrap to a full tank
        {0, 0, false, 7, 700},
        {300, 5000, true, 1, 600},    // infinite fuel: nothing spent, still raised
        {9000, 5000, true, 1, 9000},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.fuel << " " << c.distance);
        EXPECT_EQ(FuelAfterHypnosis(c.fuel, c.distance, c.infinite, c.random), c.left);
    }
}

}  // namespace

}  // namespace special_systems_test
