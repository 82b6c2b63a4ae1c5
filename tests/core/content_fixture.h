// A content directory for the tests: a fresh native directory mounted at "/"
// of a new repository, opened as g_contentDir.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/content_dirs.h"
#include "core/qio/qio.h"
#include "core/resource_index.h"

namespace contenttest {

// Owns a directory with a unique name and deletes it with its contents at the end of its life.
// Copying is forbidden because the first copy to die would delete the directory under the other.
class TempDir {
public:
    TempDir()
    {
        char tmpl[] = "/tmp/vrn_content_XXXXXX";
        // mkdtemp writes the final name over the X characters, so the template has to be a
        // writable array.
        if (char* p = mkdtemp(tmpl))
            path_ = p;
    }
    ~TempDir()
    {
        // With an error code remove_all reports failure instead of throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

    void write(const std::string& rel, const std::string& bytes) const
    {
        std::filesystem::path p = std::filesystem::path(path_) / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary);
        out << bytes;
    }
    // A file that can't be opened reads as an empty string.
    std::string read(const std::string& rel) const
    {
        std::ifstream in(std::filesystem::path(path_) / rel, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

private:
    std::string path_;
};

// A repository with the temporary directory mounted writable at "/".
class ContentTest : public testing::Test {
protected:
    // The order matters: the library, the repository, the mount, then the handle opened through
    // it. Res_uninit first drops any index an earlier test left.
    void SetUp() override
    {
        qio_init();
        g_repository = qio_createRepository(0);
        ASSERT_NE(qio_mountDir(g_repository, "/", qio_FSTYPE_STDIO, nullptr, nullptr, dir.path().c_str(), nullptr,
                               qio_MOUNT_TOP, nullptr),
                  nullptr);
        g_contentDir = qio_openDir(g_repository, "/", 0);
        ASSERT_NE(g_contentDir, nullptr);
        Res_uninit();
        Res_initTypes();
    }
    // Undoes SetUp from the top down, closing the directories before their repository goes.
    void TearDown() override
    {
        Res_uninit();
        CloseStartupDirs();
        qio_destroyRepository(g_repository);
        g_repository = nullptr;
        qio_uninit();
    }

    // Destroyed after TearDown, so the directory outlasts its mount.
    TempDir dir;
};

}  // namespace contenttest
