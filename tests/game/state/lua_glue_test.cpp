// The "SCRIPT" resource type: a script file's text from the content.
#include <gtest/gtest.h>

#include <string>

#include "core/content/content_fixture.h"
#include "core/resources/resource_index.h"
#include "game/state/lua_glue.h"

namespace {

class ScriptResources : public contenttest::ContentTest {};

TEST_F(ScriptResources, LoadsTheFileTextEndedByZero)
{
    ASSERT_EQ(luaVrn_init(), 1);
    EXPECT_EQ(luaVrn_init(), 0);  // registered once only
    dir.write("scripts/start.lua", "state.prop = 1\n");
    Res_define("script.start", "SCRIPT:scripts/start.lua");
    auto* text = static_cast<const char*>(Res_get("script.start"));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "state.prop = 1\n");
    EXPECT_TRUE(Res_release("script.start"));
}

TEST_F(ScriptResources, MissingFileGivesNothing)
{
    luaVrn_init();
    Res_define("script.gone", "SCRIPT:scripts/gone.lua");
    EXPECT_EQ(Res_get("script.gone"), nullptr);
}

}  // namespace
