/*
 * Exercises the path helpers against the real process environment, working directory and temporary
 * directory rather than against fakes. The ExpandPath tests set variables through Env objects, run
 * tables of inputs with chosen flags, and compare either the expanded text or the -1 result with
 * its errno. Since the environment belongs to the whole process, each Env undoes its change when
 * its scope ends, and the expected values must be worked out while it is alive. The MakeDirs tests
 * build trees under a name holding the process id, call it from one thread and then from six at
 * once, and remove the trees afterwards.
 */
#include "core/content/content_path.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "fakes/log_capture.h"

namespace content_path_test {

namespace {

// Expected absolute paths are built from this, so the tests pass from whatever directory they are
// started in. A failing getcwd gives an empty string.
std::string Cwd()
{
    char buf[4096];
    return getcwd(buf, sizeof buf) ? buf : "";
}

// Changes one environment variable for the length of a scope. A null value unsets it, which
// differs from setting it to "". Several objects in one scope are undone in reverse order, so two
// for the same name nest correctly.
struct Env {
    Env(const char* name, const char* value) : name_(name)
    {
        // The old value is copied because setenv may invalidate the pointer getenv returned. had_
        // keeps a variable that was set but empty apart from one that was not set at all.
        if (const char* old = std::getenv(name))
            old_ = old, had_ = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~Env()
    {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }
    // Only the pointer is kept, so the name must outlive the object; the callers pass string
    // literals.
    const char* name_;
    std::string old_;
    bool had_ = false;
};

// Most rows switch on one flag to show its effect alone. The EP_ALL row with backslashes shows
// them together: the variable gives "/data/x\..\y//z", the slashes are turned, ".." takes away "x"
// and the double slash shrinks, leaving "/data/y/z".
TEST(ExpandPath, TableOfCases)
{
    Env home("HOME", "/home/pilot");
    Env var("VRN_TEST_VAR", "/data/x");
    // An unset variable expands to nothing instead of failing: "a%VRN_TEST_UNSET%b" becomes "ab".
    Env unset("VRN_TEST_UNSET", nullptr);
    struct Case { const char* path; int flags; std::string expect; };
    const Case cases[] = {
        {"~/save", EP_HOME, "/home/pilot/save"},
        {"%VRN_TEST_VAR%/cfg", EP_ENVVARS, "/data/x/cfg"},
        {"a%VRN_TEST_UNSET%b", EP_ENVVARS, "ab"},
        {"a/./b/../c", EP_DOTS, "a/c"},
        {"/x/y/../../z", EP_DOTS, "/z"},
        {"a\\b\\c", EP_SLASHES, "a/b/c"},
        {"a//b///c", EP_SINGLESLASH, "a/b/c"},
        {"/abs/path", EP_ALL, "/abs/path"},
        {"rel/dir/", EP_ABSOLUTE, Cwd() + "/rel/dir/"},
        {"./content/", EP_ALL, Cwd() + "/content/"},
        {"%VRN_TEST_VAR%\\..\\y//z", EP_ALL, "/data/y/z"},
        {"~", EP_HOME, "/home/pilot"},
    };
    for (const Case& c : cases) {
        char buf[512];
        ASSERT_EQ(ExpandPath(buf, sizeof buf, c.path, c.flags), 0) << c.path << ": " << std::strerror(errno);
        EXPECT_EQ(std::string(buf), c.expect) << c.path;
    }
}

TEST(ExpandPath, AppDataStandsForTheConfigurationHome)
{
    struct Case {
        const char* appData;
        const char* xdg;
        const char* home;
        const char* profile;
        std::string expect;
        int warnings;
    };
    const Case cases[] = {
        {"/win/appdata", "/xdg", "/home/pilot", nullptr, "/win/appdata/x", 0},
        {nullptr, "/xdg", "/home/pilot", nullptr, "/xdg/x", 0},
        {nullptr, nullptr, "/home/pilot", nullptr, "/home/pilot/.config/x", 0},
        {nullptr, "", "/home/pilot", nullptr, "/home/pilot/.config/x", 0},
        {nullptr, nullptr, nullptr, "/profile", "/profile\\Application Data/x", 1},
        {nullptr, nullptr, nullptr, nullptr, ".\\userdata/x", 2},
    };
    for (const Case& c : cases) {
        Env appData("APPDATA", c.appData);
        Env xdg("XDG_CONFIG_HOME", c.xdg);
        Env home("HOME", c.home);
        Env profile("USERPROFILE", c.profile);
        LogCapture log;
        char buf[256];
        // Only EP_ENVVARS is passed, so the backslashes in the fallback texts stay in the result.
        ASSERT_EQ(ExpandPath(buf, sizeof buf, "%APPDATA%/x", EP_ENVVARS), 0) << c.expect;
        EXPECT_EQ(std::string(buf), c.expect);
        EXPECT_EQ(log.count("is not set. Falling back to"), static_cast<size_t>(c.warnings)) << log.text();
        if (c.warnings > 0) {
            EXPECT_TRUE(log.contains("Warning: %APPDATA% is not set. Falling back to \"%USERPROFILE%\\Application Data\""))
                    << log.text();
        }
        if (c.warnings > 1) {
            EXPECT_TRUE(log.contains("Warning: %USERPROFILE% is not set. Falling back to \".\\userdata\" for %APPDATA%"))
                    << log.text();
        }
    }
    // With every slash flag the configuration home is an ordinary path.
    Env appData("APPDATA", nullptr);
    Env xdg("XDG_CONFIG_HOME", nullptr);
    Env home("HOME", "/home/pilot");
    char buf[256];
    ASSERT_EQ(ExpandPath(buf, sizeof buf, "%APPDATA%/vrn-brimhold/", EP_ALL), 0);
    EXPECT_EQ(std::string(buf), "/home/pilot/.config/vrn-brimhold/");
}

// The size handed over is the row's, not the buffer's: "~/x" is short itself but grows to the 13
// characters of "/home/pilot/x", which do not fit in 8 bytes.
TEST(ExpandPath, Failures)
{
    Env home("HOME", "/home/pilot");
    struct Case { const char* path; int flags; size_t size; int err; };
    const Case cases[] = {
        {"%UNCLOSED", EP_ENVVARS, 64, EINVAL},
        {"~other/x", EP_HOME, 64, EINVAL},
        {"/..", EP_DOTS, 64, EINVAL},
        {"a/../../b", EP_DOTS, 64, EINVAL},
        {"/a/very/long/path", 0, 8, ENAMETOOLONG},
        {"~/x", EP_HOME, 8, ENAMETOOLONG},
    };
    for (const Case& c : cases) {
        char buf[64];
        // Cleared so that the errno of the row before cannot satisfy this one.
        errno = 0;
        EXPECT_EQ(ExpandPath(buf, c.size, c.path, c.flags), -1) << c.path;
        EXPECT_EQ(errno, c.err) << c.path;
    }
    // This hides the HOME set above and is undone first. With no home to put in place of "~" the
    // error is ENOENT, not the EINVAL of a malformed path.
    Env noHome("HOME", nullptr);
    char buf[64];
    EXPECT_EQ(ExpandPath(buf, sizeof buf, "~/x", EP_HOME), -1);
    EXPECT_EQ(errno, ENOENT);
}

// The home directory is put in before the path is made absolute, so "~/a" becomes "relhome/a" and
// then gets the working directory in front.
TEST(ExpandPath, RelativeHomeIsMadeAbsolute)
{
    Env home("HOME", "relhome");
    char buf[512];
    ASSERT_EQ(ExpandPath(buf, sizeof buf, "~/a", EP_HOME | EP_ABSOLUTE), 0);
    EXPECT_EQ(std::string(buf), Cwd() + "/relhome/a");
}

TEST(MakeDirs, CreatesMissingParentsAndKeepsExisting)
{
    namespace fs = std::filesystem;
    // The process id keeps test programs running at the same time apart; the removal clears what
    // an earlier process with the same id may have left.
    fs::path base = fs::temp_directory_path() / ("vrn_makedirs_" + std::to_string(getpid()));
    fs::remove_all(base);
    // The doubled slash at the end must not count as another component.
    std::string deep = (base / "x" / "y").string() + "//";
    EXPECT_EQ(MakeDirs(deep.c_str()), 0);
    EXPECT_TRUE(fs::is_directory(base / "x" / "y"));
    EXPECT_EQ(MakeDirs(deep.c_str()), 0);
    EXPECT_TRUE(FileExists((base / "x").c_str()));
    // A file in the way is an error.
    std::string file = (base / "f").string();
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(MakeDirs((file + "/sub").c_str()), -1);
    fs::remove_all(base);
}

TEST(MakeDirs, RacingCreatorsAllSucceed)
{
    // Test programs run side by side and share their configuration
    // directory: whoever loses the race to create a component must still
    // succeed.
    namespace fs = std::filesystem;
    fs::path base = fs::temp_directory_path() / ("vrn_makedirs_race_" + std::to_string(getpid()));
    // The race exists only while the directories are missing, so each round starts from an empty
    // tree.
    for (int round = 0; round < 20; ++round) {
        fs::remove_all(base);
        std::string deep = (base / "a" / "b" / "c" / "d").string();
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 6; ++t)
            threads.emplace_back([&] {
                // The threads only count. The check waits until they are joined, because an ASSERT
                // inside the lambda would leave just the lambda.
                if (MakeDirs(deep.c_str()) != 0)
                    ++failures;
            });
        for (std::thread& t : threads)
            t.join();
        ASSERT_EQ(failures.load(), 0) << "round " << round;
        ASSERT_TRUE(fs::is_directory(deep));
    }
    fs::remove_all(base);
}

}  // namespace

}  // namespace content_path_test
