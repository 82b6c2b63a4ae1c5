// Reloading the content from the main menu, where no game has made its
// structures yet.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/battle/battle_harness.h"
#include "game/kernel/kernel_content.h"
#include "game/state/game_globals.h"
#include "game/state/kernel_globals.h"
#include "graphics/frames/context.h"

namespace reload_content_test {

namespace {

TEST(ReloadContentDeathTest, FromTheMainMenuWithoutGameStructures)
{
    ASSERT_TRUE(battletest::OpenBattleContent());
    ASSERT_EQ(GlobData.raceQueue.pool, nullptr);
    EXPECT_EXIT(
        {
            ScreenContext = CreateGraphicsContext();
            ReloadContent();
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace

}  // namespace reload_content_test
