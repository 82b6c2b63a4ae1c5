// The systems of the traders, the artifacts, the rainbow worlds and the
// WEZZET trap: their layouts, who guards them, what their reports show and
// what the lander brings up.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/runtime/log.h"
#include "core/text/string_table.h"
#include "game/state/velocity.h"
#include "game/state/kernel_globals.h"
#include "game/world/generators/artifact_sets.h"
#include "game/world/special_system_fixture.h"
#include "game/state/ip_group.h"

namespace artifact_systems_test {

namespace {

using specialtest::g_duringTalk;
using specialtest::g_guardsWin;
using specialtest::g_pagesShown;
using specialtest::g_talks;

// Adds to the shared fixture a few readers of what a visit left behind. The tests go through the
// same steps: set game states, Visit a plot, Arrive at a world, then Touch what lies there, and
// compare the recorded talks and report pages with what the case expects.
class ArtifactSystems : public specialtest::SpecialSystemTest {
protected:
    // Gives the ids in the order the talks were held, so one comparison catches a missing talk, an
    // extra one and a wrong order.
    std::vector<int> TalkIds() const
    {
        std::vector<int> ids;
        for (const auto& t : g_talks)
            ids.push_back(t.id);
        return ids;
    }
    // The page the loaded report stands at; -1 without one.
    int ReportPage() const { return visit_.reportText ? int(StrEntry_index(visit_.reportText)) : -1; }
    // Makes a fresh start between the cases of one test, since game states and both records carry
    // over from case to case. Only the named states are zeroed; the difficulty, g_guardsWin and
    // g_duringTalk keep their last values and must be set by the case itself. With an empty list
    // only the records are cleared.
    void Reset(std::initializer_list<const char*> keys)
    {
        for (const char* k : keys)
            setGameState(k, 0);
        g_talks.clear();
        g_pagesShown.clear();
    }
    // A queue without a pool counts as empty, and its links are not walked.
    size_t GroupsInSystem() const
    {
        return GlobData.ipGroupQueue.pool ? CountLinks(&GlobData.ipGroupQueue) : 0;
    }
};

// ---- Layouts ----

TEST_F(ArtifactSystems, FixedLayoutsPutTheSpecialWorldInItsPlace)
{
    // Each row names a plot and what its special world must be. The row {36, 42, 1, 890} asks for
    // type 42, one moon and an orbit radius of 890; a -1 leaves that property unchecked.
    const struct {
        uint8_t plot;
        uint8_t type;  // 0: not fixed
        int moons;  // -1: not fixed
        int radius;  // -1: not fixed
    } kCases[] = {
        {36, 42, 1, 890}, {23, 38, -1, 332}, {41, 42, 0, 501}, {24, 33, -1, 409}, {31, 33, -1, 409},
        {34, 33, -1, 409}, {40, 42, 0, 798}, {54, 43, 1, 1039}, {42, 32, 0, 256}, {51, 32, 0, 256},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(int(c.plot));
        Visit(c.plot);
        ASSERT_EQ(visit_.sun.specialPlanet, 0);
        const WorldDesc* p = SpecialPlanet();
        EXPECT_EQ(p->type, c.type);
        if (c.moons >= 0) {
            EXPECT_EQ(p->moonCount, c.moons);
        }
        if (c.radius >= 0) {
            EXPECT_EQ(p->orbitRadius, c.radius);
            // The position is in whole units, so the squared distance can miss the squared radius
            // by a few times the radius. For 890 the target is 792100 and the allowance 3564,
            // which is about two units along the radius.
            const int r2 = p->x * p->x + p->y * p->y;
            EXPECT_NEAR(r2, c.radius * c.radius, 4.0 * c.radius + 4) << "placed on its circle";
        }
        // Of the plots in the table this reaches 24, 31 and 34, whose moon count is left open but
        // may not pass two.
        if (c.plot >= 24 && c.plot <= 34) {
            EXPECT_LE(p->moonCount, 2);
        }
    }
}

// A special moon whose planet has too few moons could never be reached:
// the planet is given them, whatever the seed type.
TEST_F(ArtifactSystems, EverySpecialMoonExists)
{
    const struct {
        uint8_t plot;
        int planet;  // -1: chosen by the seed
        int moon;  // -1: chosen by the seed
    } kCases[] = {{22, 5, 1}, {25, 1, 2}, {26, 0, 0}};
    for (int seedType : {0, 1, 2}) {
        for (const auto& c : kCases) {
            SCOPED_TRACE(testing::Message() << "plot " << int(c.plot) << " seed type " << seedType);
            g_optSeedType = seedType;
            for (int16_t x : {100, 2345, 5000, 9000}) {
                // The star's place changes along both axes, from (100, 6950) to (9000, 2500), so
                // the rule is tried on several layouts for each plot and seed type.
                Visit(c.plot, x, int16_t(7000 - x / 2));
                ASSERT_GT(visit_.sun.moonCount, 0);
                ASSERT_LT(visit_.sun.specialPlanet, visit_.sun.moonCount);
                // The planet's index is fixed only under seed type 0, and only where the system
                // has that many planets: index 5 at plot 22 needs at least six.
                if (seedType == 0 && visit_.sun.moonCount > c.planet) {
                    EXPECT_EQ(visit_.sun.specialPlanet, c.planet);
                }
                // At plot 26 the moon's number is left open under seed type 2. The check on the
                // moon count below still holds there.
                if (c.moon >= 0 && !(c.plot == 26 && seedType >= 2)) {
                    EXPECT_EQ(visit_.sun.specialMoon, c.moon);
                }
                // The moon's number counts from 0, so it has to stay below the count: special moon
                // 2 at plot 25 needs a planet with three moons or more.
                EXPECT_GT(SpecialPlanet()->moonCount, visit_.sun.specialMoon);
            }
        }
    }
}

TEST_F(ArtifactSystems, SeededLayoutsFollowTheirRules)
{
    // A plain function pointer is enough for the type rule because the lambdas capture nothing,
    // and it lets a row ask for a range, a single type or a loose set of types.
    struct Case {
        uint8_t plot;
        int seedType;
        int minCount, maxCount;
        bool (*typeOk)(uint8_t);
    };
    // For example, plot 27 under seed type 1 must have 7 or 8 planets with a special world of type
    // 28 or lower, while plot 8 may have 1 to 16 planets but only type 34, 39 or 47.
    const Case kCases[] = {
        {22, 1, 6, 8, [](uint8_t t) { return t >= 50 && t <= 58; }},
        {22, 2, 6, 8, [](uint8_t t) { return t >= 50 && t <= 58; }},
        {25, 1, 2, 8, [](uint8_t t) { return t >= 50 && t <= 58; }},
        {27, 1, 7, 8, [](uint8_t t) { return t <= 28; }},
        {24, 1, 1, 16, [](uint8_t t) { return t == 33; }},
        {8, 1, 1, 16, [](uint8_t t) { return t == 34 || t == 39 || t == 47; }},
        {14, 1, 1, 16, [](uint8_t t) { return t <= 31 || (t >= 34 && t <= 49); }},
        {26, 2, 1, 16, [](uint8_t t) { return (t >= 29 && t <= 31) || (t >= 34 && t <= 49); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "plot " << int(c.plot) << " seed type " << c.seedType);
        g_optSeedType = c.seedType;
        // The plot and seed type stay the same and only the star's place changes, so the bounds
        // must hold for more than one layout.
        for (int16_t x : {100, 2345, 5000}) {
            Visit(c.plot, x, 4000);
            EXPECT_GE(visit_.sun.moonCount, c.minCount);
            EXPECT_LE(visit_.sun.moonCount, c.maxCount);
            EXPECT_TRUE(c.typeOk(SpecialPlanet()->type)) << int(SpecialPlanet()->type);
        }
    }
}

// ---- The SORVANE traders ----

TEST_F(ArtifactSystems, ATraderShipIsMadeOncePerPlotAndFoundAgainOnLaterVisits)
{
    uint32_t offsets[2] = {};
    const uint8_t plots[2] = {7, 15};
    // The number in the key is the plot less 7: plot 7 uses SORVANE0 and plot 15 uses SORVANE8.
    // That is why plot 16, tried in a later test, has no key.
    const char* keys[2] = {"SORVANE0_GRPOFFS", "SORVANE8_GRPOFFS"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(int(plots[i]));
        for (int visit = 0; visit < 3; ++visit) {
            Visit(plots[i]);
            // The reference and the queue are emptied before each setup, so whatever stands in
            // them afterwards was put there by setUpGroups and not by the visit before.
            GlobData.battleGroupRef = 0;
            ReinitQueue(&GlobData.ipGroupQueue);
            visit_.generators->setUpGroups(&visit_);
            const uint32_t offset = getGameState(keys[i]);
            ASSERT_NE(offset, 0u);
            // The first visit makes the group and its offset becomes the yardstick. A later visit
            // that made a second group would store another offset and fail the comparison below.
            if (visit == 0)
                offsets[i] = offset;
            EXPECT_EQ(offset, offsets[i]) << "made once, loaded after";
            EXPECT_EQ(GlobData.battleGroupRef, offset);
            ASSERT_EQ(GroupsInSystem(), 1u);
            EXPECT_EQ(LinkAs<IpGroup>(GlobData.ipGroupQueue.head)->race, RACE_SORVANE);
        }
    }
    // Sharing one stored group between two plots would pass the checks inside the loop, so the two
    // offsets are compared here.
    EXPECT_NE(offsets[0], offsets[1]) << "each trader has its own group";
}

TEST_F(ArtifactSystems, InTheFrenzyOfTheExtendedGameNoTraderIsMade)
{
    // The frenzy is tested together with the extended flag. An offset still at 0 means that no
    // trader group was stored for plot 9, whose key is number 2.
    GlobData.sis.extended = 1;
    setGameState("TEMU_RAK_FRENZY", 1);
    Visit(9);
    visit_.generators->setUpGroups(&visit_);
    EXPECT_EQ(getGameState("SORVANE2_GRPOFFS"), 0u);
}

TEST_F(ArtifactSystems, ATraderAtAPlotWithoutAKeyIsLoggedAndWritesNoKey)
{
    Visit(16);
    // The log goes to a temporary file for this one call. The old stream is put back before the
    // file is read and closed, so nothing logged later can reach a closed file.
    FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    FILE* old = SetLogStream(log);
    // The trader set is called by name and not through visit_.generators, which makes it run at a
    // plot that has no trader key.
    SorvaneGeneratorSet.setUpGroups(&visit_);
    SetLogStream(old);
    std::rewind(log);
    std::string text;
    // The character is kept in an int because EOF must stay distinct from a byte of 0xFF.
    for (int ch; (ch = std::fgetc(log)) != EOF;)
        text.push_back(char(ch));
    std::fclose(log);
    // Both messages are expected: the lookup of the old reference and the attempt to store the new
    // one each report the unknown plot.
    EXPECT_NE(text.find("GetSorvaneRef(): reference unknown"), std::string::npos);
    EXPECT_NE(text.find("SetSorvaneRef(): reference unknown"), std::string::npos);
    // Covers the nine keys SORVANE0 to SORVANE8, so a group stored under a neighbour's key by
    // mistake would show up too.
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(getGameState(("SORVANE" + std::to_string(k) + "_GRPOFFS").c_str()), 0u) << k;
}

TEST_F(ArtifactSystems, ThePrecursorBaseAndTheSteleBelongToTheExtendedGame)
{
    for (const bool extended : {false, true}) {
        SCOPED_TRACE(extended);
        GlobData.sis.extended = extended;
        Reset({});
        Visit(8);
        // In the basic game the planet may have no moon at all, and then there is nothing to
        // arrive at. In the extended game the moon must exist, so the checks run without looking
        // at the count.
        if (extended || SpecialPlanet()->moonCount > 0) {
            WorldDesc* moon = SpecialMoon();
            // Comparing the two truths checks both directions at once: type 252 appears in the
            // extended game and does not appear in the basic one.
            EXPECT_EQ(moon->type == 252, extended);
            Arrive(moon);
            EXPECT_EQ(visit_.noOrbit != 0, extended);
            EXPECT_EQ(g_pagesShown,
                      extended ? std::vector<std::string>{"text.precursorbase 0"} : std::vector<std::string>{});
            EXPECT_EQ(visit_.landerFont, nullptr);
        }

        g_pagesShown.clear();
        Visit(14);
        WorldDesc* stele = SpecialPlanet();
        Arrive(stele);
        ASSERT_EQ(EnergyNodes(stele), extended ? 1 : 0);
        // A result of 0 means that the touched object remains on the surface. The second touch
        // must not add a page, so the record below holds one entry even after two touches.
        EXPECT_EQ(Touch(stele, 1, 0), 0) << "the stele stays";
        EXPECT_EQ(Touch(stele, 1, 0), 0);
        EXPECT_FALSE(TookOff());
        EXPECT_EQ(g_pagesShown, extended ? std::vector<std::string>{"text.stele 0"} : std::vector<std::string>{})
            << "read once a landing";
    }
}

// ---- The HOLLEK bomb ----

TEST_F(ArtifactSystems, NoGroupsFlyAtTheBombSystemBeforeTheBombIsTaken)
{
    for (const bool taken : {false, true}) {
        SCOPED_TRACE(taken);
        setGameState("HOLLEK_BOMB", taken);
        Visit(22);
        ReinitQueue(&GlobData.npcShipQueue);
        AddShipToQueue(RACE_HARNASK, &GlobData.npcShipQueue, 0);
        // A HARNASK ship is stored as a group first, so that there is something to load. Without a
        // stored group an empty system would prove nothing about the bomb.
        const int32_t offset = StoreSystemGroups(-1, 1);
        ReinitQueue(&GlobData.npcShipQueue);
        ASSERT_GT(offset, 0);
        GlobData.battleGroupRef = uint32_t(offset);
        visit_.generators->setUpGroups(&visit_);
        // Before the bomb is taken, setup leaves the system empty and sets the group reference to
        // 0 even though a valid offset was given. Afterwards the same offset is kept and its group
        // is loaded.
        EXPECT_EQ(GroupsInSystem(), taken ? 1u : 0u);
        EXPECT_EQ(GlobData.battleGroupRef, taken ? uint32_t(offset) : 0u);
    }
}

TEST_F(ArtifactSystems, TheBombIsGuardedByTheHollekThenTheHarnask)
{
    struct Case {
        const char* name;
        bool hollekDead;
        bool haveQuarrex;
        uint8_t difficulty;
        bool guardsWin;
        std::vector<int> talks;
        size_t ships;  // of the first talk; 1 with crew 0xFFFF for the whole fleet
        bool orbit;
    };
    // The HARNASK fleet does not simply grow with the difficulty: 5 ships on easy, 4 on normal and
    // 14 on hard. The row that kills the HOLLEK comes last because nothing in the loop brings them
    // back for a later case.
    const Case kCases[] = {
        {"HOLLEK guard", false, false, 0, false, {9}, 1, false},
        {"HARNASK easy", false, true, 0, true, {13}, 5, false},
        {"HARNASK normal", false, true, 1, true, {13}, 4, false},
        {"HARNASK hard", false, true, 2, true, {13}, 14, false},
        {"HARNASK beaten", true, false, 0, false, {13}, 5, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        if (c.hollekDead)
            KillRace(RACE_HOLLEK);
        Reset({"HOLLEK_HAVE_QUARREX", "BOMB_UNPROTECTED", "HOLLEK_BOMB"});
        // Set after the Reset, which has just zeroed this same state. The other way round each
        // case would run as if the HOLLEK had no QUARREX.
        setGameState("HOLLEK_HAVE_QUARREX", c.haveQuarrex);
        GlobData.sis.difficulty = c.difficulty;
        g_guardsWin = c.guardsWin;
        Visit(22);
        WorldDesc* moon = SpecialMoon();
        Arrive(moon);
        EXPECT_EQ(TalkIds(), c.talks);
        ASSERT_FALSE(g_talks.empty());
        EXPECT_EQ(g_talks[0].where, 64u);
        EXPECT_EQ(g_talks[0].ships.size(), c.ships);
        // A crew of 0xFFFF stands for the whole fleet in one entry. Only the HOLLEK, talk 9, meet
        // the ship that way; the HARNASK come as single ships.
        EXPECT_EQ(g_talks[0].ships[0].second == 0xFFFF, c.talks[0] == 9);
        EXPECT_EQ(visit_.noOrbit == 0, c.orbit);
        EXPECT_EQ(visit_.bevelStale != 0, c.orbit) << "the guards beaten, the space window's bevel is drawn again";
        // Beating the guards is what sets BOMB_UNPROTECTED, and that state is why the second
        // arrival below finds nobody.
        EXPECT_EQ(getGameState("BOMB_UNPROTECTED"), c.orbit ? 1u : 0u);
        EXPECT_EQ(visit_.orbitImages[1] != nullptr, c.orbit) << "the bomb lies there";
        if (!c.orbit)
            continue;
        // Unprotected now: the next arrival meets nobody.
        g_talks.clear();
        Arrive(moon);
        EXPECT_TRUE(g_talks.empty());
        EXPECT_EQ(visit_.bevelStale, 0);
        ASSERT_EQ(EnergyNodes(moon), 1);
        // These start at values that taking the bomb must change: the manner goes from 3 to 1 and
        // both visit counts from 4 to 0. Left at 0, the counts would pass even if nothing reset
        // them.
        setGameState("HARNASK_MANNER", 3);
        setGameState("HARNASK_VISITS", 4);
        setGameState("HARNASK_HOME_VISITS", 4);
        // A result of 1 means the object leaves the surface with the lander, and the node count at
        // the end of the case confirms it by falling to 0.
        EXPECT_EQ(Touch(moon, 1, 0), 1);
        EXPECT_TRUE(TookOff());
        EXPECT_EQ(g_pagesShown, std::vector<std::string>{"text.hollekbomb 0"});
        for (const char* k : {"HOLLEK_BOMB", "HOLLEK_BOMB_ON_SHIP", "HARNASK_MANNER"})
            EXPECT_EQ(getGameState(k), 1u) << k;
        EXPECT_EQ(getGameState("HARNASK_VISITS"), 0u);
        EXPECT_EQ(getGameState("HARNASK_HOME_VISITS"), 0u);
        EXPECT_EQ(EnergyNodes(moon), 0);
    }
}

TEST_F(ArtifactSystems, TheHollekHomeIsGuardedWhileTheyLiveAndThenShowsItsRuins)
{
    setGameState("KNOW_HOMEWORLD", 0x80);
    Visit(36);
    WorldDesc* home = SpecialPlanet();
    visit_.generators->makeName(&visit_, home);
    // Naming the world also records its type for the battle: 42, the same type the layout test
    // expects at plot 36.
    EXPECT_EQ(getGameState("BATTLE_PLANET"), 42u);
    // The name is compared only when the string is there, so the test does not depend on loaded
    // names.
    if (const char* name = GameString(445)) {
        EXPECT_STREQ(GlobData.sis.planetName, name);
    }
    Arrive(home);
    EXPECT_EQ(TalkIds(), std::vector<int>{9});
    // Fights at a home world are expected with place 128, those over the bomb, the helix and the
    // other devices with 64.
    EXPECT_EQ(g_talks[0].where, 128u);
    EXPECT_TRUE(visit_.noOrbit);

    for (const uint8_t difficulty : {0, 2}) {
        SCOPED_TRACE(int(difficulty));
        KillRace(RACE_HOLLEK);
        GlobData.sis.difficulty = difficulty;
        Reset({});
        Arrive(home);
        EXPECT_TRUE(g_talks.empty());
        EXPECT_FALSE(visit_.noOrbit);
        // With the race gone the home shows 16 ruins. Touching one reads the report but returns 0,
        // so the ruin stays.
        EXPECT_EQ(EnergyNodes(home), 16);
        EXPECT_EQ(Touch(home, 1, 0), 0);
        EXPECT_EQ(g_pagesShown, std::vector<std::string>{"text.ruins 0"});
        // Tectonics and weather are pinned to 1 only on the easy setting; the hard one is left
        // open here.
        if (difficulty == 0) {
            EXPECT_EQ(visit_.worldData.tectonics, 1);
            EXPECT_EQ(visit_.worldData.weather, 1);
        }
    }
}

// ---- The aqua helix ----

TEST_F(ArtifactSystems, TheBrogmashKeepTheHelixUntilTheyLetItGo)
{
    struct Case {
        const char* name;
        uint32_t mission;
        uint8_t difficulty;
        bool fightGostrane;
        bool guardsWin;
        bool letGo;  // the conversation leaves the helix unprotected
        std::vector<int> talks;
        size_t ships;
        bool orbit;
    };
    // Winning the fight is not enough in the second row: the BROGMASH still hold the orbit. It
    // opens when HELIX_UNPROTECTED is set during the talk or when mission 2 has taken them away.
    // On hard a fleet returns even then, 12 ships, or 6 while the GOSTRANE are fighting them.
    const Case kCases[] = {
        {"guarded", 0, 0, false, true, false, {8}, 1, false},
        {"guards beaten but still on watch", 0, 0, false, false, false, {8}, 1, false},
        {"let go in the talk", 0, 0, false, true, true, {8}, 1, true},
        {"away on their mission", 2, 0, false, false, false, {}, 0, true},
        {"hard, away: twelve come back", 2, 2, false, false, false, {8}, 12, true},
        {"hard, fighting the GOSTRANE: six", 2, 2, true, false, false, {8}, 6, true},
        {"hard, twelve left but they let go", 2, 2, false, true, true, {8}, 12, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Reset({"BROGM_MISSION", "HELIX_UNPROTECTED", "AQUA_HELIX", "HM_ENCOUNTERS", "GOSTRANE_FIGHT_BROGMASH"});
        setGameState("BROGM_MISSION", c.mission);
        setGameState("GOSTRANE_FIGHT_BROGMASH", c.fightGostrane);
        GlobData.sis.difficulty = c.difficulty;
        g_guardsWin = c.guardsWin;
        // The plus turns the lambda into a plain function pointer. The hook is set anew in each
        // case, and the null clears one left by the case before, which would otherwise open the
        // orbit.
        g_duringTalk = c.letGo ? +[](int) { setGameState("HELIX_UNPROTECTED", 1); } : nullptr;
        Visit(23);
        WorldDesc* world = SpecialPlanet();
        Arrive(world);
        EXPECT_EQ(TalkIds(), c.talks);
        if (!c.talks.empty()) {
            EXPECT_EQ(g_talks[0].ships.size(), c.ships);
            EXPECT_EQ(g_talks[0].where, 64u);
        }
        EXPECT_EQ(visit_.noOrbit == 0, c.orbit);
        // Two things must meet: there was a talk and the ship may still go into orbit. In the row
        // without guards nothing drew over the window, and where the orbit is refused no redraw is
        // expected.
        EXPECT_EQ(visit_.bevelStale != 0, !c.talks.empty() && c.orbit) << "a fight passed draws the bevel again";
        EXPECT_EQ(visit_.orbitImages[1] != nullptr, c.orbit);
        // Bit 0x40 is tested by itself and must be set on hard once the orbit is open, and stay
        // clear on the easy rows.
        EXPECT_EQ((getGameState("HM_ENCOUNTERS") & 0x40) != 0, c.difficulty == 2 && c.orbit)
            << "the hard fight is won once";
    }
}

TEST_F(ArtifactSystems, TakingTheHelixTurnsAlliedBrogmashAway)
{
    struct Case {
        bool extended, allied, fightGostrane;
        uint8_t daysLeft;
        bool turned;
        int8_t growth;
        uint8_t rate;
    };
    // The race turns away only if the game is extended, it is allied and it is fighting the
    // GOSTRANE; the last three rows each drop one of these. With strength 1000 and 30 days left
    // the expected numbers match 1000 / 30 = 33, remainder 10, and 10 * 256 / 30 = 85.
    const Case kCases[] = {
        {true, true, true, 30, true, -33, 85},
        {true, true, true, 0, true, -127, 0},  // at its goal already: no division by zero
        {true, true, false, 30, false, 0, 0},
        {true, false, true, 30, false, 0, 0},
        {false, true, true, 30, false, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.extended << c.allied << c.fightGostrane << int(c.daysLeft));
        Reset({"AQUA_HELIX", "AQUA_HELIX_ON_SHIP", "HELIX_UNPROTECTED"});
        // Mission 2 keeps the guards away, as in the earlier test, so the arrival leads straight
        // to the helix.
        setGameState("BROGM_MISSION", 2);
        setGameState("HELIX_VISITS", 3);
        setGameState("BROGM_VISITS", 3);
        setGameState("GOSTRANE_FIGHT_BROGMASH", c.fightGostrane);
        GlobData.sis.extended = c.extended;
        RaceFleet* f = GetRaceFleet(RACE_BROGMASH);
        ASSERT_NE(f, nullptr);
        SetRaceAllied(RACE_BROGMASH, c.allied);
        f->strength = 1000;
        f->daysLeft = c.daysLeft;
        // Growth and rate start at 0, so the zeros expected in the rows that do not turn mean the
        // fleet was left alone.
        f->growth = 0;
        f->growthRate = 0;
        // Escorts from the case before are removed first. The number present is then read back,
        // and a race that does not turn must still have exactly that many.
        RemoveAllEscortsOfRace(RACE_BROGMASH);
        if (c.allied)
            AddEscortShips(RACE_BROGMASH, 1);
        const int escorts = CountEscortsOfRace(RACE_BROGMASH);
        Visit(23);
        WorldDesc* world = SpecialPlanet();
        Arrive(world);
        ASSERT_EQ(EnergyNodes(world), 1);
        EXPECT_EQ(Touch(world, 1, 0), 1);
        EXPECT_TRUE(TookOff());
        for (const char* k : {"AQUA_HELIX", "AQUA_HELIX_ON_SHIP", "HELIX_UNPROTECTED"})
            EXPECT_EQ(getGameState(k), 1u) << k;
        EXPECT_EQ(getGameState("HELIX_VISITS"), 0u);
        EXPECT_EQ(RaceAllianceState(RACE_BROGMASH) == 1, c.allied && !c.turned);
        EXPECT_EQ(f->growth, c.growth);
        EXPECT_EQ(f->growthRate, c.rate);
        // This count falls to 0 only when the race turns, while HELIX_VISITS is cleared in each
        // case, whoever is allied.
        EXPECT_EQ(getGameState("BROGM_VISITS"), c.turned ? 0u : 3u);
        EXPECT_EQ(CountEscortsOfRace(RACE_BROGMASH), c.turned ? 0 : escorts);
        EXPECT_EQ(EnergyNodes(world), 0);
    }
}

TEST_F(ArtifactSystems, TheBrogmashHomeIsAlwaysGuardedUntilTheyAreGone)
{
    // This state opens the orbit at the helix world. At the home it must change nothing, and the
    // guard still appears.
    setGameState("HELIX_UNPROTECTED", 1);
    Visit(41);
    WorldDesc* home = SpecialPlanet();
    Arrive(home);
    EXPECT_EQ(TalkIds(), std::vector<int>{8});
    EXPECT_EQ(g_talks[0].where, 128u);
    EXPECT_TRUE(visit_.noOrbit);
    KillRace(RACE_BROGMASH);
    Reset({});
    Arrive(home);
    EXPECT_TRUE(g_talks.empty());
    EXPECT_EQ(EnergyNodes(home), 16);
    EXPECT_EQ(Touch(home, 1, 3), 0);
    EXPECT_EQ(g_pagesShown, std::vector<std::string>{"text.ruins 0"});
}

// ---- The sun device and the egg cases ----

TEST_F(ArtifactSystems, NoWorldOfTheShatteredSystemsHasLife)
{
    KillRace(RACE_WEZZET);
    // Counts the life that the plain generator would put on the same worlds. Without this control
    // a count of 0 from the special set could just mean that the worlds were barren anyway.
    int plainLife = 0;
    for (const uint8_t plot : {24, 31, 32, 33, 34}) {
        SCOPED_TRACE(int(plot));
        for (int16_t x : {100, 2500, 5000, 7500}) {
            Visit(plot, x, 3000);
            for (int i = 0; i < visit_.sun.moonCount; ++i) {
                WorldDesc* p = &visit_.planets[i];
                Arrive(p);
                // A request for ALL_NODES returns how many there are, so 0 means no life anywhere
                // on the world.
                EXPECT_EQ(visit_.generators->makeLifeNodes(&visit_, p, ALL_NODES, nullptr), 0) << i;
                plainLife += MakeDefaultLife(&visit_, p, ALL_NODES, nullptr);
            }
        }
    }
    EXPECT_GT(plainLife, 0) << "the same worlds made plainly would hold life";
}

TEST_F(ArtifactSystems, TheWezzetGuardTheSunDeviceAndTheirHome)
{
    struct Case {
        const char* name;
        uint8_t plot;
        bool ambush;
        uint8_t difficulty;
        bool guardsWin;
        size_t ships;
        uint32_t where;
        bool orbit;
    };
    // Unless they fell for the ambush, the WEZZET meet the ship as one whole-fleet entry. After it
    // 5, 3 or 12 ships are left at the device on easy, normal and hard. At the home the place is
    // 128 and not 64.
    const Case kCases[] = {
        {"device, whole fleet", 24, false, 0, true, 1, 64, false},
        {"device, ambushed, easy", 24, true, 0, true, 5, 64, false},
        {"device, ambushed, normal", 24, true, 1, true, 3, 64, false},
        {"device, ambushed, hard", 24, true, 2, true, 12, 64, false},
        {"device, guards beaten", 24, false, 0, false, 1, 64, true},
        {"home", 31, false, 0, true, 1, 128, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Reset({"SUN_DEVICE_UNGUARDED", "SUN_DEVICE", "WEZZET_FELL_FOR_AMBUSH"});
        setGameState("WEZZET_FELL_FOR_AMBUSH", c.ambush);
        GlobData.sis.difficulty = c.difficulty;
        g_guardsWin = c.guardsWin;
        Visit(c.plot);
        WorldDesc* world = SpecialPlanet();
        Arrive(world);
        EXPECT_EQ(TalkIds(), std::vector<int>{15});
        ASSERT_FALSE(g_talks.empty());
        EXPECT_EQ(g_talks[0].ships.size(), c.ships);
        EXPECT_EQ(g_talks[0].where, c.where);
        EXPECT_EQ(visit_.noOrbit == 0, c.orbit);
        EXPECT_EQ(visit_.bevelStale != 0, c.orbit);
        // Only the beaten guards leave the device unguarded. The state is stored, and the next
        // arrival relies on it to meet nobody.
        EXPECT_EQ(getGameState("SUN_DEVICE_UNGUARDED"), c.orbit ? 1u : 0u);
        if (!c.orbit)
            continue;
        g_talks.clear();
        Arrive(world);
        EXPECT_TRUE(g_talks.empty()) << "unguarded for good";
        ASSERT_EQ(EnergyNodes(world), 1);
        // A count other than 0 is needed here to see that taking the device resets it.
        setGameState("WEZZET_VISITS", 2);
        EXPECT_EQ(Touch(world, 1, 0), 1);
        EXPECT_TRUE(TookOff());
        EXPECT_EQ(g_pagesShown, std::vector<std::string>{"text.sundevice 0"});
        EXPECT_EQ(getGameState("SUN_DEVICE"), 1u);
        EXPECT_EQ(getGameState("SUN_DEVICE_ON_SHIP"), 1u);
        EXPECT_EQ(getGameState("WEZZET_VISITS"), 0u);
        EXPECT_EQ(EnergyNodes(world), 0);
    }
}

TEST_F(ArtifactSystems, EachEggCaseIsFoughtForOnTheHardDifficultyAndTakenAboard)
{
    // Each case has its own bit in HM_ENCOUNTERS, so winning the fight at one plot leaves the
    // fights at the other two still to come.
    const struct {
        uint8_t plot;
        uint32_t bit;
        const char* onShip;
    } kCases[] = {{32, 0x08, "EGG_CASE0_ON_SHIP"}, {33, 0x10, "EGG_CASE1_ON_SHIP"}, {34, 0x20, "EGG_CASE2_ON_SHIP"}};
    for (const auto& c : kCases) {
        for (const uint8_t difficulty : {0, 2}) {
            SCOPED_TRACE(testing::Message() << int(c.plot) << " difficulty " << int(difficulty));
            Reset({"HM_ENCOUNTERS", "KNOW_ABOUT_SHATTERED", c.onShip});
            // A marker value. This fight sets no place of its own, so the talk must find the 77
            // still there; a 64 or 128 would mean that the fight had written one.
            setGameState("GLOBAL_FLAGS_AND_DATA", 77);
            GlobData.sis.difficulty = difficulty;
            Visit(c.plot);
            WorldDesc* world = SpecialPlanet();
            g_guardsWin = true;
            Arrive(world);
            EXPECT_EQ(getGameState("KNOW_ABOUT_SHATTERED"), 1u);
            // Three arrivals on hard: the first is lost and gives no orbit, the second is won and
            // sets the bit, and the third meets nobody because of that bit. On easy there is no
            // talk in the first place.
            if (difficulty == 2) {
                ASSERT_EQ(TalkIds(), std::vector<int>{15});
                EXPECT_EQ(g_talks[0].ships.size(), 4u);
                EXPECT_EQ(g_talks[0].where, 77u) << "the egg-case fight sets no place";
                EXPECT_TRUE(visit_.noOrbit);
                g_guardsWin = false;
                g_talks.clear();
                Arrive(world);
                EXPECT_EQ(getGameState("HM_ENCOUNTERS"), c.bit);
                g_talks.clear();
                Arrive(world);
                EXPECT_TRUE(g_talks.empty()) << "won once";
            } else {
                EXPECT_TRUE(g_talks.empty());
            }
            // Both difficulties reach this point with the orbit open, so the rest of the case,
            // taking the egg case aboard, is the same for them.
            EXPECT_FALSE(visit_.noOrbit);
            ASSERT_EQ(EnergyNodes(world), 1);
            EXPECT_EQ(Touch(world, 1, 0), 1);
            EXPECT_TRUE(TookOff());
            EXPECT_EQ(getGameState(c.onShip), 1u);
            EXPECT_EQ(EnergyNodes(world), 0) << "the report is read";
        }
    }
}

TEST_F(ArtifactSystems, TheFirstEggCaseWorldHasItsNameAndSeededShatteredWorldsAreHot)
{
    Visit(32);
    WorldDesc* world = SpecialPlanet();
    visit_.generators->makeName(&visit_, world);
    EXPECT_EQ(getGameState("BATTLE_PLANET"), 33u);
    if (const char* name = GameString(447)) {
        EXPECT_STREQ(GlobData.sis.planetName, name);
    }
    const struct {
        uint8_t plot;
        uint8_t difficulty;
        bool hot;
    } kCases[] = {{24, 0, true}, {33, 0, true}, {32, 0, false}, {32, 2, true}};
    g_optSeedType = 1;
    // With the WEZZET gone and, further down, the hard fights marked as won, the arrivals are
    // about the worlds' climate and not about guards.
    KillRace(RACE_WEZZET);
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << int(c.plot) << " " << int(c.difficulty));
        GlobData.sis.difficulty = c.difficulty;
        setGameState("HM_ENCOUNTERS", 0xFF);
        for (int16_t x : {100, 3000, 6000}) {
            Visit(c.plot, x, 2000);
            Arrive(SpecialPlanet());
            const int t = visit_.worldData.temperature;
            if (c.hot) {
                // The bounds are wide because the star's place changes within the case; only the
                // range of 100 to 300 is fixed.
                EXPECT_GE(t, 100);
                EXPECT_LE(t, 300);
            }
        }
    }
}

// ---- The MEVVIK protector ----

TEST_F(ArtifactSystems, ThePlimKeepTheProtectorAndTheirHome)
{
    struct Case {
        const char* name;
        uint8_t plot;
        bool guardsWin;
        bool letGo;
        size_t ships;
        uint32_t where;
        bool orbit;
    };
    // At the protector either way opens the orbit, winning the fight or being let go. At the home
    // only winning does: the first home row sets the same state during the talk and is still
    // turned away.
    const Case kCases[] = {
        {"protector guarded", 25, true, false, 14, 64, false},
        {"protector: guards beaten", 25, false, false, 14, 64, true},
        {"protector: let go in the talk", 25, true, true, 14, 64, true},
        {"home guarded", 40, true, true, 1, 128, false},
        {"home: guards beaten", 40, false, false, 1, 128, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Reset({"MEVVIK_UNPROTECTED", "MEVVIK_PROTECTOR", "MEVVIK_PROTECTOR_ON_SHIP"});
        g_guardsWin = c.guardsWin;
        g_duringTalk = c.letGo ? +[](int) { setGameState("MEVVIK_UNPROTECTED", 1); } : nullptr;
        Visit(c.plot);
        // The protector lies on a moon at plot 25, while the home at plot 40 is a planet.
        WorldDesc* world = c.plot == 25 ? SpecialMoon() : SpecialPlanet();
        Arrive(world);
        EXPECT_EQ(TalkIds(), std::vector<int>{3});
        ASSERT_FALSE(g_talks.empty());
        EXPECT_EQ(g_talks[0].ships.size(), c.ships);
        EXPECT_EQ(g_talks[0].ships[0].second == 0xFFFF, c.plot == 40);
        EXPECT_EQ(g_talks[0].where, c.where);
        EXPECT_EQ(visit_.noOrbit == 0, c.orbit);
        if (!c.orbit)
            continue;
        // Holds in the home row as well, where no hook set the state: beating the PLIM there sets
        // it too.
        EXPECT_EQ(getGameState("MEVVIK_UNPROTECTED"), 1u);
        if (c.plot == 25) {
            g_talks.clear();
            // The hook is removed before the second arrival, so only the stored state can keep the
            // guards away.
            g_duringTalk = nullptr;
            Arrive(world);
            EXPECT_TRUE(g_talks.empty()) << "unprotected for good";
            ASSERT_EQ(EnergyNodes(world), 1);
            EXPECT_EQ(Touch(world, 1, 0), 1);
            EXPECT_TRUE(TookOff());
            EXPECT_EQ(g_pagesShown, std::vector<std::string>{"text.mevvikdevice 0"});
            EXPECT_EQ(getGameState("MEVVIK_PROTECTOR"), 1u);
            EXPECT_EQ(getGameState("MEVVIK_PROTECTOR_ON_SHIP"), 1u);
            EXPECT_EQ(EnergyNodes(world), 0);
            EXPECT_EQ(visit_.worldData.tectonics, 0);
            EXPECT_EQ(visit_.worldData.weather, 0);
        } else {
            EXPECT_EQ(EnergyNodes(world), 16);
            EXPECT_EQ(Touch(world, 1, 0), 0);
            EXPECT_EQ(g_pagesShown, std::vector<std::string>{"text.ruins 0"});
            EXPECT_EQ(visit_.worldData.tectonics, 1);
            EXPECT_EQ(visit_.worldData.weather, 3);
        }
    }
}

TEST_F(ArtifactSystems, InTheExtendedGameTheProtectorsMoonIsAGem)
{
    GlobData.sis.extended = 1;
    Visit(25);
    const uint8_t t = SpecialMoon()->type;
    // The same three types that the seeded layout test allows at plot 8.
    EXPECT_TRUE(t == 34 || t == 39 || t == 47) << int(t);
}

// ---- The LYSSANE ship vault ----

TEST_F(ArtifactSystems, TheVaultReportFollowsTheShuttleAndTheVaultNeverLeaves)
{
    struct Case {
        const char* name;
        bool unlocked, shuttle;
        int page;  // at arrival
        std::vector<std::string> shown;  // by two touches
        bool tookOff;
        bool unlockedAfter, shuttleAfter, known;
    };
    // With the shuttle aboard, the arrival loads page 1. The first touch shows it, unlocks the
    // vault, uses up the shuttle and takes off; the second touch then shows page 2. In the other
    // two rows a second touch adds nothing. Only the sealed vault makes KNOW_LYSSANE_VAULT true.
    const Case kCases[] = {
        {"sealed", false, false, 0, {"text.lyssanevault 0"}, false, false, false, true},
        {"shuttle aboard", false, true, 1, {"text.lyssanevault 1", "text.lyssanevault 2"}, true, true, false, false},
        {"open", true, false, 2, {"text.lyssanevault 2"}, false, true, false, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Reset({"SHIP_VAULT_UNLOCKED", "LYSSANE_SHUTTLE_ON_SHIP", "KNOW_LYSSANE_VAULT"});
        setGameState("SHIP_VAULT_UNLOCKED", c.unlocked);
        setGameState("LYSSANE_SHUTTLE_ON_SHIP", c.shuttle);
        setGameState("LYSSANE_HOME_VISITS", 5);
        Visit(26);
        WorldDesc* vault = SpecialMoon();
        Arrive(vault);
        EXPECT_TRUE(g_talks.empty());
        EXPECT_FALSE(visit_.noOrbit);
        EXPECT_EQ(ReportPage(), c.page);
        ASSERT_EQ(EnergyNodes(vault), 1);
        EXPECT_EQ(Touch(vault, 1, 0), 0) << "the vault stays";
        // Read between the two touches, so it tells what the first one did.
        const bool tookOff = TookOff();
        EXPECT_EQ(Touch(vault, 1, 0), 0);
        EXPECT_EQ(g_pagesShown, c.shown);
        EXPECT_EQ(tookOff, c.tookOff);
        EXPECT_EQ(EnergyNodes(vault), 1);
        EXPECT_EQ(getGameState("SHIP_VAULT_UNLOCKED"), c.unlockedAfter ? 1u : 0u);
        EXPECT_EQ(getGameState("LYSSANE_SHUTTLE_ON_SHIP"), c.shuttleAfter ? 1u : 0u);
        EXPECT_EQ(getGameState("KNOW_LYSSANE_VAULT"), c.known ? 1u : 0u);
        // The visits return to 0 only where the shuttle opened the vault. In the other rows the 5
        // set above must survive.
        EXPECT_EQ(getGameState("LYSSANE_HOME_VISITS"), c.tookOff ? 0u : 5u);
    }
}

TEST_F(ArtifactSystems, OnTheHardDifficultyXandrelWaitForTheShuttleAtTheVault)
{
    const struct {
        bool frenzy;
        bool guardsWin;
        std::vector<int> talks;
        bool orbit;
    } kCases[] = {{false, true, {18}, false}, {false, false, {18}, true}, {true, true, {}, true}};
    // In the frenzy nobody waits: the orbit is open without a talk, and the bit stays clear
    // because no fight was won.
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.frenzy << c.guardsWin);
        Reset({"HM_ENCOUNTERS", "SHIP_VAULT_UNLOCKED"});
        setGameState("LYSSANE_SHUTTLE_ON_SHIP", 1);
        setGameState("TEMU_RAK_FRENZY", c.frenzy);
        GlobData.sis.difficulty = 2;
        g_guardsWin = c.guardsWin;
        Visit(26);
        Arrive(SpecialMoon());
        EXPECT_EQ(TalkIds(), c.talks);
        if (!c.talks.empty()) {
            EXPECT_EQ(g_talks[0].ships.size(), 6u);
            EXPECT_EQ(g_talks[0].ships[0].first, RACE_XANDREL);
        }
        EXPECT_EQ(visit_.noOrbit == 0, c.orbit);
        // A ship turned away has no report loaded, hence -1. Otherwise it is page 1, since the
        // shuttle is aboard.
        EXPECT_EQ(ReportPage(), c.orbit ? 1 : -1);
        EXPECT_EQ(getGameState("HM_ENCOUNTERS"), !c.frenzy && c.orbit ? 0x04u : 0u);
    }
}

// ---- The XANDREL wreck ----

TEST_F(ArtifactSystems, TheWreckGivesItsPortalKeyOnceAndStays)
{
    Reset({"PORTAL_KEY", "PORTAL_KEY_ON_SHIP"});
    Visit(27);
    WorldDesc* wreck = SpecialPlanet();
    // The wreck is the seventh planet, or the last one if the system has fewer: with five planets
    // the index would be 4.
    EXPECT_EQ(visit_.sun.specialPlanet, std::min<int>(6, visit_.sun.moonCount - 1));
    // The landing's number is also the page expected. Landing 0 reads page 0, gives the key and
    // takes off; landing 1 reads page 1 and stays down. The states are not reset in between,
    // because the second landing depends on the first.
    for (int landing = 0; landing < 2; ++landing) {
        SCOPED_TRACE(landing);
        g_pagesShown.clear();
        Arrive(wreck);
        EXPECT_TRUE(g_talks.empty());
        EXPECT_EQ(ReportPage(), landing);
        ASSERT_EQ(EnergyNodes(wreck), 1);
        EXPECT_EQ(Touch(wreck, 1, 0), 0) << "the wreck stays";
        EXPECT_EQ(TookOff(), landing == 0);
        EXPECT_EQ(g_pagesShown, std::vector<std::string>{"text.xandrelwreck " + std::to_string(landing)});
        EXPECT_EQ(getGameState("PORTAL_KEY"), 1u);
        EXPECT_EQ(getGameState("PORTAL_KEY_ON_SHIP"), 1u);
    }
}

TEST_F(ArtifactSystems, OnTheHardDifficultyOmberluxGuardTheWreck)
{
    const struct {
        uint8_t difficulty;
        bool destructCode;
        size_t ships;  // 0: no fight
    } kCases[] = {{0, false, 0}, {2, false, 4}, {2, true, 2}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << int(c.difficulty) << c.destructCode);
        // The bit is cleared for each case, so a fight recorded in one row cannot count for the
        // next.
        Reset({"HM_ENCOUNTERS"});
        // The destruct code halves the guard on hard from 4 ships to 2.
        setGameState("DESTRUCT_CODE_ON_SHIP", c.destructCode);
        GlobData.sis.difficulty = c.difficulty;
        Visit(27);
        Arrive(SpecialPlanet());
        EXPECT_EQ(visit_.bevelStale != 0, c.ships != 0) << "only a fight draws over the space window";
        if (c.ships == 0) {
            EXPECT_TRUE(g_talks.empty());
            continue;
        }
        ASSERT_EQ(TalkIds(), std::vector<int>{16});
        EXPECT_EQ(g_talks[0].ships.size(), c.ships);
        EXPECT_EQ(g_talks[0].ships[0].first, RACE_OMBERLUX);
        EXPECT_EQ(getGameState("HM_ENCOUNTERS"), 0x02u);
    }
}

// ---- The rainbow worlds ----

TEST_F(ArtifactSystems, EachRainbowWorldSetsItsOwnBit)
{
    // The bit is the plot less 42, running on from the first state to the second after eight. Plot
    // 45 gives bit 3, 0x08; plot 49 gives bit 7, 0x80; plot 50 starts the second state at 0x01.
    const struct {
        uint8_t plot;
        uint32_t world0, world1;
    } kCases[] = {{42, 0x01, 0}, {45, 0x08, 0}, {49, 0x80, 0}, {50, 0, 0x01}, {51, 0, 0x02}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(int(c.plot));
        Reset({"RAINBOW_WORLD0", "RAINBOW_WORLD1"});
        Visit(c.plot);
        Arrive(SpecialPlanet());
        EXPECT_EQ(getGameState("RAINBOW_WORLD0"), c.world0);
        EXPECT_EQ(getGameState("RAINBOW_WORLD1"), c.world1);
        EXPECT_FALSE(visit_.noOrbit);
        // The first world only.
        if (visit_.sun.moonCount > 1) {
            // The states are cleared again so that a bit set by the second planet cannot hide
            // behind the one already there.
            Reset({"RAINBOW_WORLD0", "RAINBOW_WORLD1"});
            Arrive(&visit_.planets[1]);
            EXPECT_EQ(getGameState("RAINBOW_WORLD0") | getGameState("RAINBOW_WORLD1"), 0u);
        }
    }
    // Bits gather: one visit does not clear another's.
    Reset({"RAINBOW_WORLD0", "RAINBOW_WORLD1"});
    // Plots 42 and 43 give 0x01 and 0x02, together 0x03, and plot 51 sets 0x02 in the second
    // state.
    for (const uint8_t plot : {42, 43, 51}) {
        Visit(plot);
        Arrive(SpecialPlanet());
    }
    EXPECT_EQ(getGameState("RAINBOW_WORLD0"), 0x03u);
    EXPECT_EQ(getGameState("RAINBOW_WORLD1"), 0x02u);
}

TEST_F(ArtifactSystems, AFixedRainbowWorldIsTurnedAwayFromTheTop)
{
    // Five values of x and five of y make 25 stars, on both sides of x = 0, so the turn is tried
    // from many starting angles.
    for (int16_t x = -3000; x <= 3000; x += 1500) {
        for (int16_t y = 500; y <= 6500; y += 1500) {
            Visit(44, x, y);
            const WorldDesc* p = SpecialPlanet();
            // The mask brings the angle into 0 to 63. The range allowed below, 15 to 49, leaves
            // out the steps on either side of 0.
            const int angle = AngleFromDelta(p->x, p->y) & 63;
            EXPECT_GE(angle, 15) << x << "," << y;
            EXPECT_LE(angle, 49) << x << "," << y;
        }
    }
}

TEST_F(ArtifactSystems, OnTheHardDifficultyOmberluxCircleTheRainbowWorld)
{
    for (const uint32_t multiplier : {1u, 4u, 7u}) {
        SCOPED_TRACE(multiplier);
        setGameState("OMBERLUX_MULTIPLIER", multiplier);
        GlobData.sis.difficulty = 2;
        Visit(46, int16_t(500 + 700 * multiplier), 3000);
        // The groups stored for the star before must go, or setup would find those and make none
        // for the new multiplier.
        ResetGroupFiles(0);  // another star: no groups of its own yet
        GlobData.battleGroupRef = 0;
        ReinitQueue(&GlobData.ipGroupQueue);
        visit_.generators->setUpGroups(&visit_);
        const size_t n = GroupsInSystem();
        // The count may vary by two with the random number: a multiplier of 4 gives 7 to 9 groups,
        // one of 7 gives 13 to 15.
        EXPECT_GE(n, 2 * multiplier - 1);
        EXPECT_LE(n, 2 * multiplier + 1);
        for (QueueLink* l = GlobData.ipGroupQueue.head; l; l = l->succ) {
            const IpGroup* g = LinkAs<IpGroup>(l);
            EXPECT_EQ(g->race, RACE_OMBERLUX);
            EXPECT_EQ(g->task, 0);
            EXPECT_EQ(g->sysLoc, 1);
            EXPECT_EQ(g->dest, 1);
            EXPECT_LT(g->orbitPos, 16);
        }
        // Entering again finds the same groups rather than making more.
        ReinitQueue(&GlobData.ipGroupQueue);
        visit_.generators->setUpGroups(&visit_);
        EXPECT_EQ(GroupsInSystem(), n);
    }
}

TEST_F(ArtifactSystems, TheRainbowGroupCountIsBoundedByTheSystemsGroups)
{
    const struct {
        uint32_t random, multiplier;
        unsigned groups;
    } kCases[] = {
        {0, 1, 1}, {1, 1, 2}, {2, 1, 3}, {3, 7, 13}, {5, 7, 15}, {2, 16, 32}, {0, 17, 32}, {2, 1000, 32},
        {0xFFFFFFFF, 0xFFFFFFFF, 32}, {0, 0, 1},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(RainbowGroupCount(c.random, c.multiplier), c.groups) << c.random << " " << c.multiplier;
}

// ---- The WEZZET trap ----

TEST_F(ArtifactSystems, TheTrapWorldIsMildBelowTheHardDifficulty)
{
    // Atmosphere and temperature must be the same on both settings; tectonics 1 and weather 3 are
    // asked for only on easy.
    for (const uint8_t difficulty : {0, 2}) {
        SCOPED_TRACE(int(difficulty));
        GlobData.sis.difficulty = difficulty;
        Visit(54);
        Arrive(SpecialPlanet());
        EXPECT_FALSE(visit_.noOrbit);
        EXPECT_EQ(visit_.worldData.atmosphere, 100);
        EXPECT_EQ(visit_.worldData.temperature, 35);
        if (difficulty == 0) {
            EXPECT_EQ(visit_.worldData.tectonics, 1);
            EXPECT_EQ(visit_.worldData.weather, 3);
        }
    }
}

}  // namespace

}  // namespace artifact_systems_test
