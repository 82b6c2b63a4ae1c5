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

namespace {

std::string Cwd()
{
    char buf[4096];
    return getcwd(buf, sizeof buf) ? buf : "";
}

struct Env {
    Env(const char* name, const char* value) : name_(name)
    {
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
    const char* name_;
    std::string old_;
    bool had_ = false;
};

TEST(ExpandPath, TableOfCases)
{
    Env home("HOME", "/home/pilot");
    Env var("VRN_TEST_VAR", "/data/x");
    Env unset("VRN_TEST_UNSET", nullptr);
    struct Case { const char* path; int flags; std::string expect; };
    const Case cases[] = {
        {"~/save", EP_HOME, "/home/pilot/save"},
        {"%VRN_TEST_VAR%/cfg", EP_ENVVARS, "/data/x/cfg"},
        {"a%VRN_TEST_UNSET%b", EP_ENVVARS, "ab"},
        {"%APPDATA%x", EP_ENVVARS, std::string(std::getenv("APPDATA") ? std::getenv("APPDATA") : "") + "x"},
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
        errno = 0;
        EXPECT_EQ(ExpandPath(buf, c.size, c.path, c.flags), -1) << c.path;
        EXPECT_EQ(errno, c.err) << c.path;
    }
    Env noHome("HOME", nullptr);
    char buf[64];
    EXPECT_EQ(ExpandPath(buf, sizeof buf, "~/x", EP_HOME), -1);
    EXPECT_EQ(errno, ENOENT);
}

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
    fs::path base = fs::temp_directory_path() / ("vrn_makedirs_" + std::to_string(getpid()));
    fs::remove_all(base);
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
    for (int round = 0; round < 20; ++round) {
        fs::remove_all(base);
        std::string deep = (base / "a" / "b" / "c" / "d").string();
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 6; ++t)
            threads.emplace_back([&] {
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
