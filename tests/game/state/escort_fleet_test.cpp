// Escorts, the ship store and the race questions.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "game/game_fixture.h"
#include "game/state/game_state.h"
#include "game/starbase/shipyard_trade.h"

namespace escort_fleet_test {

namespace {

// Each test starts a game, clears the escorts of race 2 and then drives the escort and race
// functions directly, checking their return values against the shared GlobData. Fleet ships are
// links in escortQueue. With g_optShipStore set, ships beyond the twelve fleet places go into
// shipStoreQueue instead. The counts and slot numbers expected below hold only because the fleet
// is empty once the setup has run.
class Escorts : public gametest::GameTest {
protected:
    void SetUp() override
    {
        gametest::GameTest::SetUp();
        StartGame();
        RemoveAllEscortsOfRace(2);
    }
    // Walks the queue from its head without sorting, so a comparison checks the link order as well
    // as the slot numbers.
    std::vector<int> Slots()
    {
        std::vector<int> s;
        for (QueueLink* l = GlobData.escortQueue.head; l; l = l->succ)
            s.push_back(LinkAs<ShipFragment>(l)->slot);
        return s;
    }
};

TEST_F(Escorts, RaceNameLookup)
{
    struct Case {
        const char* name;
        int race;
    };
    // Two names may share a race, as both entries for 26 show, and case matters: "quendel" gives 0
    // but "Quendel" gives -1.
    for (Case c : {Case{"valdecor", 26}, Case{"xandreldrone", 26}, Case{"quendel", 0}, Case{"zibbit", 17},
                   Case{"bortaxi", 23}, Case{"corvathrebel", 25}, Case{"Quendel", -1}, Case{"", -1}})
        EXPECT_EQ(RaceNameToIndex(c.name), c.race) << c.name;
    // Ship ids are the ships' class words.
    EXPECT_EQ(ShipIdToSpecies("cruiser"), 3);
    EXPECT_EQ(ShipIdToSpecies("eluder"), 7);
    EXPECT_EQ(ShipIdToSpecies("human"), 0xFFFF);
    EXPECT_EQ(ShipIdToSpecies("no such ship"), 0xFFFF);
}

TEST_F(Escorts, NewShipsFillTheFirstFreeSlots)
{
    ASSERT_EQ(AddEscortShips(6, 4), 4);
    // Remove the ship in slot 2: slots 0, 1 and 3 stay.
    ShipFragment* s2 = FindEscortBySlot(2);
    RemoveLink(&GlobData.escortQueue, &s2->link);
    FreeLink(&GlobData.escortQueue, &s2->link);
    ASSERT_EQ(Slots(), (std::vector<int>{0, 1, 3}));
    ASSERT_EQ(AddEscortShips(7, 2), 2);
    // The first new ship takes the gap at 2 and is linked between 1 and 3, not appended; the
    // second gets slot 4.
    EXPECT_EQ(Slots(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(FindEscortBySlot(2)->raceIndex, 7);
    EXPECT_EQ(FindEscortBySlot(4)->raceIndex, 7);
}

TEST_F(Escorts, TwelveEscortsFillTheFleetButRedrawStill)
{
    ASSERT_EQ(AddEscortShips(6, 12), 12);
    EXPECT_EQ(EscortRoomLeft(6), 0);
    gametest::g_resUnitDeltas.clear();
    EXPECT_EQ(AddEscortShips(6, 1), 0);
    // A call that adds nothing still sends one delta of 0x7FFF; the list was cleared above so that
    // earlier additions don't count.
    EXPECT_EQ(gametest::g_resUnitDeltas, (std::vector<int16_t>{0x7FFF}));
}

TEST_F(Escorts, ShipStoreTakesWhatTheFleetCannot)
{
    g_optShipStore = 1;
    // The empty fleet's 12 places plus 200 in the store.
    EXPECT_EQ(EscortRoomLeft(6), 212);
    ASSERT_EQ(AddEscortShips(6, 20), 20);
    EXPECT_EQ(CountEscortsOfRace(6), 12);
    EXPECT_EQ(CountStoredShipsOfRace(6), 8);
    // Removal reaches the store whatever the count.
    EXPECT_EQ(RemoveEscortsOfRace(6, 14), 0);
    EXPECT_EQ(CountEscortsOfRace(6), 0);
    EXPECT_EQ(CountStoredShipsOfRace(6), 6);
    EXPECT_EQ(RemoveEscortsOfRace(6, 3), 0);
    EXPECT_EQ(CountStoredShipsOfRace(6), 3);
}

TEST_F(Escorts, RemoveAllReturnsWhatWasNotRemoved)
{
    ASSERT_EQ(AddEscortShips(9, 3), 3);
    // Three ships come off a request for 65535, so 65532 remain.
    EXPECT_EQ(RemoveAllEscortsOfRace(9), 65532);
    EXPECT_EQ(RemoveEscortsOfRace(9, 0), 0);
}

TEST_F(Escorts, CaptainNamesStayDistinctAndAFullSetRepeats)
{
    g_optShipStore = 1;
    ASSERT_EQ(AddEscortShips(6, 12), 12);
    std::set<int> names;
    for (QueueLink* l = GlobData.escortQueue.head; l; l = l->succ)
        names.insert(LinkAs<ShipFragment>(l)->captainIndex);
    EXPECT_EQ(names.size(), 12u);
    // 40 more ships of one species in the store: more than the 16 names. The
    // draw ends with a repeated name instead of looping forever.
    EXPECT_EQ(AddEscortShips(6, 40), 40);
    EXPECT_EQ(CountStoredShipsOfRace(6), 40);
    for (QueueLink* l = GlobData.shipStoreQueue.head; l; l = l->succ) {
        int c = LinkAs<ShipFragment>(l)->captainIndex;
        EXPECT_GE(c, 5);
        EXPECT_LE(c, 20);
    }
}

TEST_F(Escorts, RaceQuestions)
{
    EXPECT_TRUE(KillRace(6));
    EXPECT_TRUE(SetRaceAllied(6, true));
    // Allying a dead race reports success, yet its alliance state stays 0.
    EXPECT_EQ(RaceAllianceState(6), 0);
    EXPECT_TRUE(IsRaceDead(6));
    EXPECT_FALSE(StartRaceTracking(6));
    GetRaceFleet(7)->strength = INFINITE_FLEET;
    EXPECT_TRUE(StartRaceTracking(7));
    // For a race with an infinite fleet, tracking succeeds without marking the fleet as known.
    EXPECT_EQ(GetRaceFleet(7)->known, 0);
    EXPECT_TRUE(StartRaceTracking(8));
    EXPECT_TRUE(IsRaceTracked(8));
    // Race 26 is the last, so 27 is out of range, and each function answers with its own failure
    // value.
    EXPECT_FALSE(SetRaceAllied(27, true));
    EXPECT_EQ(RaceAllianceState(300), 0);
    EXPECT_EQ(EscortRoomLeft(27), 0);
    EXPECT_EQ(SetEscortCrewAndCaptain(27, 1, 1), -1);
}

TEST_F(Escorts, CrewAndCaptainOnFirstEscortWithDefaultCrew)
{
    // A species whose ships carry fewer crew than they have room for.
    const uint16_t race = 20;
    // Without this gap, a ship raised to full crew would still look like one with default crew,
    // and the second call below would pick it again.
    ASSERT_LT(GetRaceFleet(race)->crew, GetRaceFleet(race)->maxCrew);
    ASSERT_EQ(AddEscortShips(race, 2), 2);
    uint16_t maxCrew = GetRaceFleet(race)->maxCrew;
    // The 1000 is capped at maxCrew. The result tells which ship was changed: 0 here, then 1 once
    // the first no longer has its default crew.
    EXPECT_EQ(SetEscortCrewAndCaptain(race, 1000, 21), 0);
    auto* first = LinkAs<ShipFragment>(GlobData.escortQueue.head);
    EXPECT_EQ(first->crew, maxCrew);
    EXPECT_EQ(first->captainIndex, 21);
    EXPECT_EQ(SetEscortCrewAndCaptain(race, 1, 21), 1);
}

TEST_F(Escorts, ShipDateOneYearLater)
{
    GlobData.clock.year = 2155;
    GlobData.clock.month = 3;
    GlobData.clock.day = 31;
    StoreRaceShipDate(4);
    EXPECT_EQ(getGameState("DRAVVI_SHIP_YEAR"), 1u);
    // The day is capped at 28, so the 31st is stored as 28; the year is stored as 1, for 2156.
    EXPECT_EQ(getGameState("DRAVVI_SHIP_DAY"), 28u);
    GlobData.clock.year = 2156;
    GlobData.clock.day = 28;
    // The stored day itself does not count as reached; the date must be past it.
    EXPECT_FALSE(RaceShipDateReached(4));
    GlobData.clock.day = 29;
    EXPECT_TRUE(RaceShipDateReached(4));
    EXPECT_FALSE(RaceShipDateReached(3));
}

TEST_F(Escorts, LastRacesValueTheirOwnSpecies)
{
    // Race 25 flies species 12, race 26 species 28 (no fleet-battle cost).
    EXPECT_EQ(GetSpeciesShipValue(25), GetSpeciesShipValue(11));
    EXPECT_NE(GetSpeciesShipValue(25), 0u);
    EXPECT_EQ(GetSpeciesShipValue(26), 0u);
    EXPECT_EQ(RaceIndexOfSpecies(28), 26);
    EXPECT_EQ(RaceIndexOfSpecies(12), 11);
}

}  // namespace

}  // namespace escort_fleet_test
