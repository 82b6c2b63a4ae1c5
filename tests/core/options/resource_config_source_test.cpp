/*
 * Writes a small configuration file, loads it through the installed ConfigSource and checks that
 * entries can be queried by type, read and removed under their prefix.
 */
#include "core/options/resource_config_source.h"

#include <gtest/gtest.h>

#include "core/content/content_fixture.h"
#include "core/options/config_source.h"

namespace resource_config_source_test {

namespace {

using contenttest::ContentTest;

TEST_F(ContentTest, ConfigurationReadsThroughTheResourceIndex)
{
    dir.write("vrn.cfg", "reswidth = INT32:640\nfullscreen = BOOLEAN:true\nscaler = STRING:hq\n");
    InstallResourceConfigSource();
    const ConfigSource& src = ConfigSource_current();
    src.loadIndex(g_contentDir, "vrn.cfg", "config.");
    // A file that does not exist must not disturb what was loaded before it.
    src.loadIndex(g_contentDir, "absent.cfg", "cheat.");
    EXPECT_TRUE(src.isInt("config.reswidth"));
    EXPECT_EQ(src.getInt("config.reswidth"), 640);
    EXPECT_TRUE(src.isBool("config.fullscreen"));
    EXPECT_TRUE(src.getBool("config.fullscreen"));
    EXPECT_TRUE(src.isString("config.scaler"));
    EXPECT_STREQ(src.getString("config.scaler"), "hq");
    EXPECT_FALSE(src.isInt("config.scaler"));
    EXPECT_TRUE(src.remove("config.scaler"));
    // The first removal took the key away, so the second reports false.
    EXPECT_FALSE(src.remove("config.scaler"));
    // Later tests must not inherit this global source.
    ConfigSource_install(nullptr);
}

}  // namespace

}  // namespace resource_config_source_test
