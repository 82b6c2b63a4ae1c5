// The first fights of a new game on the default content, fought by the
// computer for the player's side: the ships enter with the numbers the new
// game and the meeting give them, and the flagship's side wins most of the
// fights with the GOSTRANE at the starbase and with an OMBERLUX probe.
#include <gtest/gtest.h>

#include <ostream>

#include "game/hyperspace/encounter_fight.h"

namespace fighttest {
void PrintTo(const ShipEntry& e, std::ostream* os)
{
    *os << "{side " << e.side << ", species " << e.species << ", crew " << e.crew << "/" << e.maxCrew << ", energy "
        << int(e.energy) << "/" << int(e.maxEnergy) << "}";
}
}  // namespace fighttest

namespace encounter_fight_test {

namespace {

constexpr uint16_t kGostraneRace = 14, kOmberluxRace = 16;

fighttest::Fight StarbaseFight(void)
{
    fighttest::Fight f;
    f.opponent.race = kGostraneRace;
    f.opponent.crew = 7;
    f.opponent.raceIndexByte = 255;
    f.opponent.activity = ACTIVITY_SOLAR_SYSTEM;
    f.opponent.battlePlanet = 170;
    f.opponent.states = {{"PROBE_GOSTRANE_ENCOUNTER", 1}, {"STARBASE_AVAILABLE", 0}};
    return f;
}

fighttest::Fight ProbeFight(void)
{
    fighttest::Fight f;
    f.opponent.race = kOmberluxRace;
    f.opponent.activity = ACTIVITY_HYPERSPACE;
    f.opponent.battlePlanet = 60;
    f.opponent.states = {{"STARBASE_AVAILABLE", 0}};
    return f;
}

class EncounterFight : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fighttest::StartFights())
            GTEST_SKIP() << "no default content";
        started_ = true;
    }
    void TearDown() override
    {
        if (started_)
            fighttest::EndFights();
    }

    int Wins(const fighttest::Fight& fight, int battles)
    {
        int won = 0;
        for (int seed = 1; seed <= battles; ++seed)
            won += fighttest::RunFight(fight, uint32_t(seed)).won ? 1 : 0;
        return won;
    }

private:
    bool started_ = false;
};

TEST_F(EncounterFight, TheStarbaseGostraneMeetsTheShipsOfANewGame)
{
    fighttest::Fight fight = StarbaseFight();
    fight.order = fighttest::PlayerOrder::EscortsFirst;
    const fighttest::FightResult withEscort = fighttest::RunFight(fight, 1);
    ASSERT_GE(withEscort.ships.size(), 2u);
    const fighttest::ShipEntry gostrane{1, SPECIES_GOSTRANE, 7, 22, 16, 16};
    const fighttest::ShipEntry escort{0, SPECIES_EARTHLING, 18, 18, 18, 18};
    EXPECT_EQ(withEscort.ships[0], gostrane);
    EXPECT_EQ(withEscort.ships[1], escort);

    fight.order = fighttest::PlayerOrder::FlagshipFirst;
    const fighttest::FightResult alone = fighttest::RunFight(fight, 1);
    ASSERT_GE(alone.ships.size(), 2u);
    // The new game's fifty crew and the captain, the crew pod's room and
    // the flagship's own energy.
    const fighttest::ShipEntry flagship{0, SPECIES_FLAGSHIP, 51, 51, 42, 42};
    EXPECT_EQ(alone.ships[1], flagship);
}

TEST_F(EncounterFight, TheComputerWinsMostStarbaseFightsForANewGame)
{
    fighttest::Fight fight = StarbaseFight();
    fight.order = fighttest::PlayerOrder::EscortsFirst;
    EXPECT_GE(Wins(fight, 20), 15) << "the escort first, then the flagship";
}

TEST_F(EncounterFight, TheComputerWinsMostProbeFightsForANewGame)
{
    fighttest::Fight fight = ProbeFight();
    fight.order = fighttest::PlayerOrder::EscortsFirst;
    EXPECT_GE(Wins(fight, 20), 14) << "the escort first, then the flagship";
}

}  // namespace

}  // namespace encounter_fight_test
