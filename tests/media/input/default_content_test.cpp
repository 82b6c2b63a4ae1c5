// The generated default content binds every control and carries the glyph
// atlases the setup menu and the star map draw bindings with.
#include <gtest/gtest.h>

#include <string>

#include "core/content/content_dirs.h"
#include "core/resources/resource_index.h"
#include "core/resources/resource_types.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/drawable.h"
#include "fakes/log_capture.h"
#include "media/input/key_config.h"
#include "media/input/key_names.h"
#include "input_events_support.h"
#include "media/input/input_events.h"

namespace default_content_test {

namespace {

// Mounts the content directory found under the build's binary directory, so the tests read the
// default files themselves rather than hand-made data. Googletest builds a new fixture for each
// test, so the captured log and the flag start fresh, while the repository, resource index and
// mount are global and have to be set up and torn down around every test.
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
        // TearDown also runs after a failed assertion and after the atlas test, which never starts
        // the key configuration, hence the flag. The key configuration goes first, while the
        // resource index still exists.
        if (initialised)
            uninitKeyConfig();
        Res_uninit();
        CloseStartupDirs();
        CloseContentRepository();
    }

    LogCapture log;
    bool initialised = false;
};

TEST_F(DefaultInputContentTest, EveryMenuAndFlightControlIsBound)
{
    ControlState menu[31];
    ControlState flight[2][8];
    // The cells are handed over before initKeyConfig, so the bindings it makes have somewhere to
    // go. The counts must match the arrays: 31 menu cells, and 2 rows of 8 flight cells passed as
    // one flat block.
    KMX_SetInputVectors(menu, 31, &flight[0][0], 2, 8);
    testing::internal::CaptureStdout();
    initKeyConfig();
    initialised = true;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // every gesture parses
    EXPECT_FALSE(log.contains("Could not load controller mappings")) << log.text();
    EXPECT_TRUE(Res_hasKey("keys.version"));

    for (int i = 0; i < kMenuControlCount; ++i) {
        // Compares the two tables index by index, so a reordered entry fails as well as a missing
        // one.
        EXPECT_STREQ(DefaultMenuControls[i].name, MenuControlNames[i]);
        // Only the first gesture slot has to be a key; the other slots are not checked.
        EXPECT_EQ(MenuControls[i].gestures[0].type, VCONTROL_KEY) << MenuControlNames[i];
    }
    for (int p = 0; p < 2; ++p) {
        for (int j = 0; j < kFlightControlCount; ++j)
            EXPECT_EQ(GetFlightGesture(p, j, 0).type, VCONTROL_KEY) << p << " " << FlightControlNames[j];
    }
}

// The star map zooms in with "+" from either keyboard: SDL reports the main
// keyboard's Shift+= as "=", so the default file binds "=" as well as "+"
// and the keypad's plus.
TEST_F(DefaultInputContentTest, ZoomInTakesThePlusOfEitherKeyboard)
{
    ControlState menu[31];
    ControlState flight[2][8];
    KMX_SetInputVectors(menu, 31, &flight[0][0], 2, 8);
    initKeyConfig();
    initialised = true;
    // Stays -1 if no control has the name, and the assertion below then stops the test before it
    // is used to index the cells.
    int zoomIn = -1;
    for (int i = 0; i < kMenuControlCount; ++i)
        if (std::string(MenuControlNames[i]) == "zoomin")
            zoomIn = i;
    ASSERT_GE(zoomIn, 0);
    struct Case {
        SDL_Keycode key;
        Uint16 mod;
        const char* what;
    } const cases[] = {
        {SDLK_EQUALS, KMOD_LSHIFT, "Shift and = of the main keyboard"},
        {SDLK_EQUALS, 0, "= of the main keyboard"},
        {SDLK_PLUS, 0, "a keyboard with a + key"},
        {SDLK_KP_PLUS, 0, "the keypad's +"},
    };
    for (const Case& c : cases) {
        // Every press is paired with its release because all cases share one cell: a key left down
        // would spoil the count of 1 expected from the next case.
        SDL_Event down = inputtest::KeyDown(c.key, c.mod), up = inputtest::KeyUp(c.key, c.mod);
        HandleInputEvent(&down);
        EXPECT_EQ(inputtest::Held(menu[zoomIn]), 1) << c.what;
        HandleInputEvent(&up);
        EXPECT_EQ(inputtest::Held(menu[zoomIn]), 0) << c.what;
    }
}

TEST_F(DefaultInputContentTest, GlyphAtlasesLoadWithTheirFrameCounts)
{
    RegisterGfxResourceTypes();
    ASSERT_GE(LoadResourceIndexes(g_contentDir), 1);
    struct Case {
        const char* key;
        int frames;
    } cases[] = {
        {"graphics.keyatlas", kKeyNameCount},
        {"graphics.axisatlas", 12 * 3},
        {"graphics.buttonatlas", 21 * 3},
    };
    for (const Case& c : cases) {
        auto* atlas = static_cast<Drawable*>(LoadGfxResource(c.key));
        ASSERT_NE(atlas, nullptr) << c.key << "\n" << log.text();
        EXPECT_EQ(CountFrames(&atlas->frames[0]), c.frames) << c.key;
        Rect r{};
        // Looks at the last frame, for example index 35 of the 36 in the axis atlas, so an atlas
        // whose final image is empty fails too.
        ASSERT_TRUE(GetFrameBounds(&atlas->frames[c.frames - 1], &r));
        EXPECT_GT(r.extent.width, 0) << c.key;
        DeleteDrawable(atlas);
    }
}

}  // namespace

}  // namespace default_content_test
