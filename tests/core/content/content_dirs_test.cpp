/*
 * Builds small content trees in temporary directories, mounts them into a repository and checks
 * which file or warning comes out. The fixture opens the repository before each test and closes it
 * afterwards, while the mounts are made by the test itself. Results are read through global
 * handles such as g_contentDir, and messages through LogCapture. Environment variables are shared
 * by the whole process, so tests that change them clear or restore them at the end.
 */
#include "core/content/content_dirs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/content/content_fixture.h"
#include "core/qio/qio_fixtures.h"
#include "core/qio/qio.h"
#include "core/resources/resource_index.h"
#include "core/resources/resource_types.h"
#include "core/text/string_table.h"
#include "core/resources/string_table_resources.h"
#include "core/runtime/utils.h"
#include "fakes/log_capture.h"

namespace content_dirs_test {

namespace {

using contenttest::TempDir;

// A repository without mounts, as the content root leaves it: "/" open as
// g_contentDir.
class ContentMountTest : public testing::Test {
protected:
    // Res_uninit runs both before and after a test, so resources loaded by one do not reach the
    // next.
    void SetUp() override
    {
        ASSERT_EQ(OpenContentRepository(), 0);
        Res_uninit();
    }
    // Undoes the set-up in reverse: the directories opened inside the repository are closed before
    // the repository itself.
    void TearDown() override
    {
        Res_uninit();
        CloseStartupDirs();
        CloseContentRepository();
    }
};

TEST_F(ContentMountTest, FindContentDirTakesTheFirstWithAVersionFile)
{
    TempDir a;
    TempDir b;
    b.write("version", "0.8.5\n");
    std::string withSlash = b.path() + "/";
    const char* candidates[] = {a.path().c_str(), withSlash.c_str(), b.path().c_str()};
    // On const char* this compares pointers, so the result must be the very candidate passed in.
    // The second and third candidates name the same directory; the pointer shows that the earlier
    // one won, with its trailing slash kept.
    EXPECT_EQ(FindContentDir(candidates, 3), withSlash.c_str());
    const char* none[] = {a.path().c_str()};
    errno = 0;
    EXPECT_EQ(FindContentDir(none, 1), nullptr);
    EXPECT_EQ(errno, ENOENT);
    // A path of 252 characters is skipped with a warning, and the search goes on to the next
    // candidate.
    std::string tooLong(252, 'x');
    const char* longOnes[] = {tooLong.c_str(), b.path().c_str()};
    LogCapture log;
    EXPECT_EQ(FindContentDir(longOnes, 2), b.path().c_str());
    EXPECT_TRUE(log.contains("Warning: path '" + tooLong + "' is ignored because it is too long."));
}

TEST_F(ContentMountTest, GeneratedContentMountsWithItsPackageAndIndex)
{
    std::string content = std::string(VRN_BINARY_DIR) + "/content";
    LogCapture log;
    MountContentDir(content.c_str(), nullptr, "");
    EXPECT_NE(g_contentMount, nullptr);
    EXPECT_TRUE(log.contains("Using '" + content + "' as base content dir."));
    EXPECT_FALSE(log.contains("Could not find")) << log.text();
    EXPECT_GE(LoadResourceIndexes(g_contentDir), 1);
    StringTable* strings = LoadStringTableResource("text.kelvast");
    ASSERT_NE(strings, nullptr);
    EXPECT_GE(strings->count, 677u);
    // Index 676 is the 677th entry, which the count above must cover. A lost or extra entry before
    // it would shift the text found here.
    EXPECT_STREQ(StrEntry_text(StrEntry_atIndex(StringTable_firstEntry(strings), 676)), "page %d/%d");
    StringTable_destroy(strings);
}

TEST_F(ContentMountTest, MissingPackageAndAddonsAreWarnings)
{
    TempDir content;
    content.write("version", "x");
    // The package directory exists but holds no file of the expected name, so the mount warns and
    // goes on.
    content.write("packages/other.zip", "not a zip");
    // Neither a hidden directory nor a plain file counts as an addon, which leaves hd as the only
    // one.
    content.write("addons/.hidden/x", "");
    content.write("addons/plain-file", "");
    content.write("addons/hd/readme", "");
    LogCapture log;
    MountContentDir(content.path().c_str(), nullptr, "");
    EXPECT_TRUE(log.contains("Warning: Could not find 'qz-0.8.5-content.vrn': ")) << log.text();
    EXPECT_TRUE(log.contains("1 available addon pack."));
    EXPECT_TRUE(log.contains("    1. hd"));
    EXPECT_TRUE(IsAddonAvailable("hd"));
    EXPECT_FALSE(IsAddonAvailable("plain-file"));
    EXPECT_FALSE(IsAddonAvailable(""));
    EXPECT_EQ(g_addonCount, 1);

    // An addon without index files loads nothing.
    LogCapture log2;
    const char* names[] = {"hd", "later", nullptr};
    // The list stops at the first addon that loads nothing: hd has no index file, so later is not
    // even tried.
    EXPECT_EQ(LoadAddonList(names), 0);
    EXPECT_TRUE(log2.contains("No RMP index files were loaded for addon 'hd'"));
    EXPECT_FALSE(log2.contains("Loading addon 'later'"));
}

TEST_F(ContentMountTest, AddonIndexesAndShadowContent)
{
    TempDir content;
    content.write("version", "x");
    content.write("base.txt", "base");
    // The addon carries both an index, read by LoadAddon, and a shadow tree, mounted further down
    // by MountAddonShadowContent.
    content.write("addons/extra/extra.RMP", "extra.value = INT32:7\n");
    content.write("addons/extra/shadow-content/base.txt", "shadowed");
    MountContentDir(content.path().c_str(), nullptr, "");
    EXPECT_TRUE(LoadAddon("extra"));
    EXPECT_EQ(Res_getInt("extra.value"), 7);
    LogCapture log;
    EXPECT_FALSE(LoadAddon("absent"));
    EXPECT_TRUE(log.contains("Warning: Addon 'absent' not found"));

    // The unknown name must not keep extra from being mounted.
    const char* names[] = {"extra", "absent", nullptr};
    MountAddonShadowContent(names);
    qio_Stream* s = qio_fopen(g_contentDir, "base.txt", "rb");
    ASSERT_NE(s, nullptr);
    char buf[16] = {};
    // One byte less than the zeroed buffer is read, so the text stays terminated.
    qio_fread(buf, 1, sizeof buf - 1, s);
    qio_fclose(s);
    EXPECT_STREQ(buf, "shadowed");
}

std::string ReadContent(const char* path)
{
    std::string text;
    // A missing file gives a visible text, so a failed comparison tells it apart from an empty
    // file.
    if (!qiotest::ReadQio(g_contentDir, path, &text))
        return "(missing)";
    return text;
}

TEST_F(ContentMountTest, MountsStackInTheirOrder)
{
    // From the top: shadow-content archives, the shadow-content directory,
    // the content directory, the content package, the configuration
    // directory. Each file names the layers that hold it; the highest wins.
    TempDir config;
    // Of these two, only f.txt has no copy higher up; e.txt is also in the package, which must
    // win.
    config.write("e.txt", "config");
    config.write("f.txt", "config");
    ASSERT_NE(MountConfigDir((config.path() + "/").c_str()), nullptr);

    TempDir content;
    content.write("version", "x");
    qiotest::ZipWriter package;
    package.add("a.txt", "package");
    package.add("b.txt", "package");
    package.add("e.txt", "package");
    content.write(std::string("packages/") + kContentPackageName, package.build());
    content.write("b.txt", "content");
    content.write("c.txt", "content");
    content.write("addons/extra/shadow-content/c.txt", "shadow dir");
    content.write("addons/extra/shadow-content/d.txt", "shadow dir");
    qiotest::ZipWriter shadow;
    shadow.add("d.txt", "shadow archive");
    content.write("addons/extra/shadow-content/s.zip", shadow.build());

    // Passed as a separate addon directory below; x.txt lies both loose and in the archive, y.txt
    // in the archive alone.
    TempDir addonDir;
    addonDir.write("x.txt", "addon dir");
    qiotest::ZipWriter pack;
    pack.add("x.txt", "addon archive");
    pack.add("y.txt", "addon archive");
    addonDir.write("pack.zip", pack.build());

    LogCapture log;
    MountContentDir(content.path().c_str(), addonDir.path().c_str(), "");
    const char* names[] = {"extra", nullptr};
    MountAddonShadowContent(names);
    EXPECT_FALSE(log.contains("Could not")) << log.text();

    EXPECT_EQ(ReadContent("a.txt"), "package");
    EXPECT_EQ(ReadContent("b.txt"), "content");
    EXPECT_EQ(ReadContent("c.txt"), "shadow dir");
    EXPECT_EQ(ReadContent("d.txt"), "shadow archive");
    EXPECT_EQ(ReadContent("e.txt"), "package");
    EXPECT_EQ(ReadContent("f.txt"), "config");
    // At "addons" the addon directory lies above the archives found in it.
    EXPECT_EQ(ReadContent("addons/x.txt"), "addon dir");
    EXPECT_EQ(ReadContent("addons/y.txt"), "addon archive");
    unsetenv("VRN_CONFIG_DIR");
}

TEST_F(ContentMountTest, ConfigAndUserDirectoriesAreCreated)
{
    TempDir home;
    std::string config = home.path() + "/cfg/";
    // The save path is given relative to VRN_CONFIG_DIR, which MountConfigDir sets, so it must
    // come out as cfg/save.
    setenv("VRN_SAVE_DIR", "%VRN_CONFIG_DIR%/save/", 1);
    // With these two unset, the default places under the configuration directory are tested.
    unsetenv("VRN_MELEE_DIR");
    unsetenv("VRN_SCR_SHOT_DIR");
    ASSERT_NE(MountConfigDir(config.c_str()), nullptr);
    EXPECT_STREQ(std::getenv("VRN_CONFIG_DIR"), config.c_str());
    EXPECT_NE(OpenSaveDir(), nullptr);
    EXPECT_NE(OpenTeamsDir(), nullptr);
    EXPECT_NE(OpenScreenshotDir(), nullptr);
    EXPECT_EQ(std::string(std::getenv("VRN_SCR_SHOT_DIR")), config + "screenshots/");
    EXPECT_TRUE(std::filesystem::is_directory(config + "save"));
    EXPECT_TRUE(std::filesystem::is_directory(config + "teams"));
    // Files copy between the directories, never over an existing one.
    home.write("cfg/save/a.sav", "game");
    EXPECT_EQ(CopyFileBetweenDirs(g_saveDir, "a.sav", g_teamsDir, "b.sav"), 0);
    EXPECT_EQ(home.read("cfg/teams/b.sav"), "game");
    home.write("cfg/teams/c.sav", "keep");
    EXPECT_EQ(CopyFileBetweenDirs(g_saveDir, "a.sav", g_teamsDir, "c.sav"), -1);
    EXPECT_EQ(home.read("cfg/teams/c.sav"), "keep");
    EXPECT_TRUE(FileExistsInDir(g_teamsDir, "b.sav"));
    unsetenv("VRN_SAVE_DIR");
    unsetenv("VRN_MELEE_DIR");
    unsetenv("VRN_SCR_SHOT_DIR");
    unsetenv("VRN_CONFIG_DIR");
}

TEST_F(ContentMountTest, EmptyConfigPathIsRefused)
{
    // Run in a fresh directory, which must stay empty.
    TempDir work;
    std::string before = std::filesystem::current_path().string();
    std::filesystem::current_path(work.path());
    // The exit is checked in a child process, which inherits the working directory; anything it
    // created by mistake would show up in the check at the end.
    EXPECT_EXIT(MountConfigDir(""), testing::ExitedWithCode(1), "Invalid path to config files");
    setenv("VRN_CONFIG_DIR", "", 1);
    // Without an argument the path comes from VRN_CONFIG_DIR, and an empty value there is refused
    // just the same.
    EXPECT_EXIT(MountConfigDir(nullptr), testing::ExitedWithCode(1), "Invalid path to config files");
    unsetenv("VRN_CONFIG_DIR");
    // Goes back before the temporary directory is removed at the end of the test.
    std::filesystem::current_path(before);
    EXPECT_TRUE(std::filesystem::is_empty(work.path()));
}

TEST_F(ContentMountTest, DefaultConfigDirFollowsXdg)
{
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv may invalidate the pointer that getenv returned.
    std::string keep = oldXdg ? oldXdg : "";
    setenv("XDG_CONFIG_HOME", "/xdg", 1);
    EXPECT_STREQ(DefaultConfigDir(), "/xdg/vrn-brimhold/");
    unsetenv("XDG_CONFIG_HOME");
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    if (!home.empty()) {
        EXPECT_EQ(std::string(DefaultConfigDir()), home + "/.config/vrn-brimhold/");
    }
    // Without an earlier value nothing is left to do, as the variable is already unset.
    if (oldXdg)
        setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
}

TEST_F(ContentMountTest, ContentDirHandleIsHeldOnceAcrossReloads)
{
    // The content root already holds "/" open; mounting twice (a reload)
    // replaces the handle instead of leaking it (the leak checker of the
    // sanitizer build sees a leaked one; the new handle may reuse the old
    // one's address, so addresses prove nothing), and closing the start-up
    // directories releases it once.
    std::string content = std::string(VRN_BINARY_DIR) + "/content";
    MountContentDir(content.c_str(), nullptr, "");
    EXPECT_NE(g_contentDir, nullptr);
    MountContentDir(content.c_str(), nullptr, "");  // a reload
    EXPECT_NE(g_contentDir, nullptr);
    CloseStartupDirs();
    EXPECT_EQ(g_contentDir, nullptr);
    // Closing again is allowed, and TearDown does it once more.
    CloseStartupDirs();  // nothing left to close twice
}

}  // namespace

}  // namespace content_dirs_test
