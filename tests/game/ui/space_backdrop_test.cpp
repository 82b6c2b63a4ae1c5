// The star backdrop's nebula: which file a star shows, and none at home.
#include "game/ui/space_backdrop.h"

#include <gtest/gtest.h>

#include "core/options/option_globals.h"
#include "game/state/game_activity.h"
#include "game/state/star_data.h"

namespace space_backdrop_test {

namespace {

// The tests change process-wide globals, so each one is saved first and put back afterwards. Every
// test starts from seed type 0.
class SpaceBackdrop : public testing::Test {
protected:
    void SetUp() override
    {
        savedSeedType_ = g_optSeedType;
        savedNebulae_ = g_optNebulae;
        savedHome_ = g_plotMap[1].star;
        g_optSeedType = 0;
    }
    void TearDown() override
    {
        ReplaceActivityWord(ACTIVITY_NONE);
        // A test may have pointed this at a StarRecord on its own stack, which is gone by now.
        g_plotMap[1].star = savedHome_;
        g_optNebulae = savedNebulae_;
        g_optSeedType = savedSeedType_;
    }
    int32_t savedSeedType_ = 0;
    int32_t savedNebulae_ = 0;
    StarRecord* savedHome_ = nullptr;
};

TEST_F(SpaceBackdrop, NebulaDecision)
{
    EXPECT_EQ(NebulaIndexFor(0x00050003u, 0), -1) << "an empty list shows none";
    // Seed type 0: file x mod count, shown when count >= y mod (count + 6).
    struct Case {
        int16_t x, y;
        int count, expect;
    };
    // For {3, 2, 2}, 2 mod 8 = 2 is within the count, so file 3 mod 2 = 1 shows. For {3, 5, 2}, 5
    // exceeds 2. For x = -3 the index must be 1, where a signed -3 % 4 gives -3.
    const Case cases[] = {{3, 5, 2, -1}, {3, 2, 2, 1}, {4, 8, 2, 0}, {-3, 1, 4, 1}, {7, 9, 4, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(NebulaIndexFor(PackUniversePoint(c.x, c.y), c.count), c.expect) << c.x << "," << c.y;
    g_optSeedType = 1;
    const int a = NebulaIndexFor(PackUniversePoint(3, 2), 2);
    EXPECT_EQ(a, NebulaIndexFor(PackUniversePoint(3, 2), 2)) << "the same star, the same decision";
}

TEST_F(SpaceBackdrop, NoNebulaAtTheHomeStar)
{
    StarRecord home{175, 1000, 0, 0, 0, 0};
    // Nebulae are switched on, so the null below is not the option's doing.
    g_optNebulae = 1;
    g_plotMap[1].star = &home;
    ReplaceActivityWord(ACTIVITY_SOLAR_SYSTEM);
    EXPECT_EQ(LoadNebula(PackUniversePoint(home.x, home.y)), nullptr);
}

}  // namespace

}  // namespace space_backdrop_test
