// A content directory with a "config" directory beside the key files, and
// the cells a test registers before initKeyConfig.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/content/content_dirs.h"
#include "core/qio/qio.h"
#include "core/qio/qio_fixtures.h"
#include "core/resources/resource_index.h"
#include "core/startup/startup_globals.h"
#include "fakes/log_capture.h"
#include "media/input/input_events.h"
#include "media/input/key_config.h"
#include "media/input/text_input.h"

namespace inputtest {

// Sets up and takes down what key configuration needs: a temporary content directory mounted in a
// repository, the resource index, and the cells that input events change. A test writes its key
// files first, then calls Init, then sends events and reads the cells. Clearing the cells lets one
// test start the configuration more than once.
struct TestCells {
    ControlState menu[31];
    ControlState flight[2][8];
    void clear()
    {
        for (ControlState& c : menu)
            c = 0;
        for (auto& row : flight)
            for (ControlState& c : row)
                c = 0;
    }
};

// Base of the input tests. Derived fixtures call its SetUp first and its TearDown last, since
// their own resources rest on it.
class KeyConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qio_init();
        g_repository = qio_createRepository(0);
        ASSERT_NE(qio_mountDir(g_repository, "/", qio_FSTYPE_STDIO, nullptr, nullptr, dir.path().c_str(), nullptr,
                               qio_MOUNT_TOP, nullptr),
                  nullptr);
        // Writing a file inside it brings the config directory into being, so that it can be
        // opened below.
        qiotest::WriteNative(dir / "config/.keep", "");
        g_contentDir = qio_openDir(g_repository, "/", 0);
        g_configDir = qio_openDir(g_repository, "/config", 0);
        ASSERT_NE(g_configDir, nullptr);
        std::snprintf(g_baseContentDirPath, sizeof g_baseContentDirPath, "%s", dir.path().c_str());
        // Empties the index before the types are registered, so no key from an earlier test
        // remains.
        Res_uninit();
        Res_initTypes();
        QuitRequested = 0;
        // The flight cells go in as one flat array of 2 rows of 8, so control 4 of the second row
        // is element 12.
        KMX_SetInputVectors(cells.menu, 31, &cells.flight[0][0], 2, 8);
    }
    void TearDown() override
    {
        // A test that shuts the configuration down itself must set this flag to false, or it would
        // be shut down twice.
        if (initialised)
            uninitKeyConfig();
        SetInputAbortCheck(nullptr);
        QuitRequested = 0;
        Res_uninit();
        // The directory handles belong to the repository and are closed before it is destroyed.
        qio_closeDir(g_configDir);
        g_configDir = nullptr;
        qio_closeDir(g_contentDir);
        g_contentDir = nullptr;
        qio_destroyRepository(g_repository);
        g_repository = nullptr;
        qio_uninit();
        g_baseContentDirPath[0] = '\0';
    }

    void Content(const std::string& name, const std::string& text) { qiotest::WriteNative(dir / name, text); }
    void Config(const std::string& name, const std::string& text) { qiotest::WriteNative(dir / ("config/" + name), text); }
    std::string ReadConfig(const std::string& name) { return qiotest::ReadNative(dir / ("config/" + name)); }

    void Init()
    {
        testing::internal::CaptureStdout();  // parse faults print there
        ASSERT_EQ(initKeyConfig(), 0);
        parseOutput = testing::internal::GetCapturedStdout();
        initialised = true;
    }
    void Send(SDL_Event e) { HandleInputEvent(&e); }

    qiotest::TempDir dir;
    TestCells cells{};
    LogCapture log;
    bool initialised = false;
    std::string parseOutput;
};

}  // namespace inputtest
