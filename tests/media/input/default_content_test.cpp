// The generated default content binds every control and carries the glyph
// atlases the setup menu and the star map draw bindings with.
#include <gtest/gtest.h>

#include <string>

#include "core/content/content_dirs.h"
#include "core/resources/resource_file.h"
#include "core/resources/resource_index.h"
#include "core/resources/resource_types.h"
#include "fakes/log_capture.h"
#include "media/input/key_config.h"
#include "media/input/key_names.h"

namespace {

class DefaultInputContentTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(OpenContentRepository(), 0);
        Res_uninit();
        Res_initTypes();
        std::string content = std::string(VRN_BINARY_DIR) + "/content";
        MountContentDir(content.c_str(), nullptr, "");
        ASSERT_NE(g_contentMount, nullptr);
    }
    void TearDown() override
    {
        if (initialised)
            uninitKeyConfig();
        Res_uninit();
        CloseStartupDirs();
        CloseContentRepository();
    }

    std::string ReadContentFile(const char* path)
    {
        qio_Stream* s = ResFile_open(g_contentDir, path, "rb");
        if (!s)
            return {};
        std::string text(ResFile_length(s), '\0');
        text.resize(ResFile_read(text.data(), 1, text.size(), s));
        ResFile_close(s);
        return text;
    }

    LogCapture log;
    bool initialised = false;
};

TEST_F(DefaultInputContentTest, EveryMenuAndFlightControlIsBound)
{
    ControlState menu[31];
    ControlState flight[2][8];
    KMX_SetInputVectors(menu, 31, &flight[0][0], 2, 8);
    testing::internal::CaptureStdout();
    initKeyConfig();
    initialised = true;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // every gesture parses
    EXPECT_FALSE(log.contains("Could not load controller mappings")) << log.text();
    EXPECT_TRUE(Res_hasKey("keys.version"));

    for (int i = 0; i < kMenuControlCount; ++i) {
        EXPECT_STREQ(DefaultMenuControls[i].name, MenuControlNames[i]);
        EXPECT_EQ(MenuControls[i].gestures[0].type, VCONTROL_KEY) << MenuControlNames[i];
    }
    for (int p = 0; p < 2; ++p) {
        for (int j = 0; j < kFlightControlCount; ++j)
            EXPECT_EQ(GetFlightGesture(p, j, 0).type, VCONTROL_KEY) << p << " " << FlightControlNames[j];
    }
}

TEST_F(DefaultInputContentTest, GlyphAtlasesHaveTheirFrameCounts)
{
    ASSERT_GE(LoadResourceIndexes(g_contentDir), 1);
    struct Case {
        const char* key;
        const char* file;
        int frames;
    } cases[] = {
        {"graphics.keyatlas", "input/keyatlas.ani", kKeyNameCount},
        {"graphics.axisatlas", "input/axisatlas.ani", 12 * 3},
        {"graphics.buttonatlas", "input/buttonatlas.ani", 21 * 3},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Res_hasKey(c.key)) << c.key;
        std::string ani = ReadContentFile(c.file);
        int lines = 0;
        for (char ch : ani)
            lines += ch == '\n';
        EXPECT_EQ(lines, c.frames) << c.file;
        std::string firstImage = ani.substr(0, ani.find(' '));
        EXPECT_FALSE(ReadContentFile(("input/" + firstImage).c_str()).empty()) << firstImage;
    }
}

}  // namespace
