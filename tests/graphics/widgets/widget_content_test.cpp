// The menu arrows of the generated default content.
#include <gtest/gtest.h>

#include <string>

#include "core/content/content_dirs.h"
#include "core/resources/resource_index.h"
#include "core/resources/resource_types.h"
#include "core/startup/startup_globals.h"
#include "fakes/log_capture.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/drawable.h"
#include "graphics/widgets/widget.h"
#include "graphics/widgets/widget_draw.h"

namespace widget_content_test {

namespace {

// Takes the arrows through a first load, a second call that keeps them, a forced reload and a
// free.
TEST(WidgetContent, MenuArrowsLoadFromTheDefaultContent)
{
    LogCapture log;
    ASSERT_EQ(OpenContentRepository(), 0);
    // Clears what an earlier test may have left in the resource system before the types are set up
    // again. The content directory is mounted and the graphics types registered before the indexes
    // are read.
    Res_uninit();
    Res_initTypes();
    const std::string content = std::string(VRN_BINARY_DIR) + "/content";
    MountContentDir(content.c_str(), nullptr, "");
    ASSERT_NE(g_contentMount, nullptr);
    RegisterGfxResourceTypes();
    ASSERT_GE(LoadResourceIndexes(g_contentDir), 1);

    LoadMenuArrows();
    ASSERT_NE(MenuArrows, nullptr) << log.text();
    ASSERT_NE(MenuArrows->parent, nullptr);
    EXPECT_EQ(CountFrames(MenuArrows), 4);
    Frame* first = MenuArrows;
    LoadMenuArrows();  // loaded and no reload pending: kept
    // The same address shows that the second call did not load again.
    EXPECT_EQ(MenuArrows, first);
    // Forces the reload path. The new address is not compared with the old one, since an allocator
    // may hand out the same memory again.
    GraphicsReloadPending = 1;
    LoadMenuArrows();
    GraphicsReloadPending = 0;
    ASSERT_NE(MenuArrows, nullptr);
    FreeMenuArrows();
    EXPECT_EQ(MenuArrows, nullptr);

    // Undoes the setup so that later tests in this program find no mounted content.
    Res_uninit();
    CloseStartupDirs();
    CloseContentRepository();
}

}  // namespace

}  // namespace widget_content_test
