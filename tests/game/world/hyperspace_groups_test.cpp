// The battle planet of a meeting in hyperspace.
#include <gtest/gtest.h>

#include <set>

#include "core/runtime/random.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/lua_state_fixture.h"
#include "game/world/hyperspace_groups.h"

namespace hyperspace_groups_test {

namespace {

class HyperspaceGroups : public gametest::LuaStateTest {
protected:
    void SetUp() override
    {
        gametest::LuaStateTest::SetUp();
        savedRandom_ = SeedGlobalRandom(777);
        savedExtended_ = GlobData.sis.extended;
    }
    void TearDown() override
    {
        GlobData.sis.extended = savedExtended_;
        SeedGlobalRandom(savedRandom_);
        gametest::LuaStateTest::TearDown();
    }
    // The planets drawn over many meetings.
    std::set<uint32_t> Drawn(bool extended)
    {
        GlobData.sis.extended = extended;
        std::set<uint32_t> seen;
        for (int i = 0; i < 4000; ++i) {
            PickBattlePlanet();
            seen.insert(getGameState("BATTLE_PLANET"));
        }
        return seen;
    }
    uint32_t savedRandom_ = 0;
    uint8_t savedExtended_ = 0;
};

// Any of the 59 planet types; the extended rules never fight over the two
// types they leave out (32 and 33).
TEST_F(HyperspaceGroups, TheBattlePlanetIsAPlanetTypeTheRulesAllow)
{
    const std::set<uint32_t> plain = Drawn(false);
    EXPECT_EQ(plain.size(), 59u);
    EXPECT_LT(*plain.rbegin(), 59u);
    const std::set<uint32_t> extended = Drawn(true);
    EXPECT_EQ(extended.size(), 57u);
    EXPECT_EQ(extended.count(32), 0u);
    EXPECT_EQ(extended.count(33), 0u);
}

}  // namespace

}  // namespace hyperspace_groups_test
