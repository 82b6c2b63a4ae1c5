// A content directory for the tests: a fresh native directory mounted at "/"
// of a new repository, opened as g_contentDir.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "core/content/content_dirs.h"
#include "core/qio/qio.h"
#include "core/resources/resource_index.h"
#include "core/qio/qio_fixtures.h"

namespace contenttest {

// A temporary directory that writes and reads its files by relative path.
class TempDir : public qiotest::TempDir {
public:
    void write(const std::string& rel, const std::string& bytes) const { qiotest::WriteNative(*this / rel, bytes); }
    std::string read(const std::string& rel) const { return qiotest::ReadNative(*this / rel); }
};

// A repository with the temporary directory mounted writable at "/".
class ContentTest : public testing::Test {
protected:
    void SetUp() override
    {
        qio_init();
        // A content directory an earlier test left open (its repository
        // is that test's to keep) is let go before this test's replaces it.
        if (g_contentDir) {
            qio_closeDir(g_contentDir);
            g_contentDir = nullptr;
        }
        g_repository = qio_createRepository(0);
        ASSERT_NE(qio_mountDir(g_repository, "/", qio_FSTYPE_STDIO, nullptr, nullptr, dir.path().c_str(), nullptr,
                               qio_MOUNT_TOP, nullptr),
                  nullptr);
        g_contentDir = qio_openDir(g_repository, "/", 0);
        ASSERT_NE(g_contentDir, nullptr);
        Res_uninit();
        Res_initTypes();
    }
    void TearDown() override
    {
        Res_uninit();
        CloseStartupDirs();
        qio_destroyRepository(g_repository);
        g_repository = nullptr;
        qio_uninit();
    }

    TempDir dir;
};

}  // namespace contenttest
