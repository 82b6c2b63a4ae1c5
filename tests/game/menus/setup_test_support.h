// Shared set-up of the setup-menu tests: the widgets built from the built-in
// texts, the option globals at their defaults, a configuration directory in
// a temporary content directory, and a recording platform.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/content/content_fixture.h"
#include "core/options/config_merge.h"
#include "core/options/config_source.h"
#include "core/options/option_catalogue.h"
#include "core/options/resource_config_source.h"
#include "core/startup/startup_globals.h"
#include "core/text/string_bank.h"
#include "game/menus/setup_gamma.h"
#include "game/menus/setup_settings.h"
#include "game/menus/setup_texts.h"
#include "game/menus/setup_widgets.h"
#include "game/menus/slide_shows.h"
#include "graphics/video/video_driver.h"
#include "graphics/widgets/widget.h"

namespace setuptest {

struct Reinit {
    int driver;
    uint32_t flags;
    int width, height;
};

// What the fake platform saw, and what it answers.
struct PlatformRecord {
    std::vector<Reinit> reinits;
    std::vector<float> gammas;
    bool gammaWorks = true;
    std::set<std::string> addons;
    int fades = 0;
    int testSounds = 0;
    // The reload's steps around the mode change, in order.
    std::vector<std::string> steps;
};
inline PlatformRecord g_record;

inline void InstallFakePlatform()
{
    static const SetupPlatform fake = {
        [](int d, uint32_t f, int w, int h) {
            g_record.reinits.push_back({d, f, w, h});
            g_record.steps.push_back("reinit");
        },
        [](float g) {
            g_record.gammas.push_back(g);
            return g_record.gammaWorks;
        },
        [](const char* name) { return g_record.addons.count(name) != 0; },
        [](uint32_t) { ++g_record.fades; },
        nullptr,
        nullptr,
        nullptr,
        [](int) { ++g_record.testSounds; },
        [] { g_record.steps.push_back("finish fades"); },
        [] { g_record.steps.push_back("stop video"); },
        [] { g_record.steps.push_back("start video"); },
    };
    SetupPlatform_install(&fake);
}

// The option globals at their defaults from a fresh option set.
inline void ResetOptionGlobals(OptionSet& options)
{
    SetOptionDefaults(options);
    CopyOptionsToGlobals(options);
    g_addonList = nullptr;
    std::memset(g_startDeviceOptions, 0, sizeof g_startDeviceOptions);
    std::memset(g_startUpgradeOptions, 0, sizeof g_startUpgradeOptions);
}

// The option globals as a test program starts with them (zero, the volume
// scales whole), which is what the tests of other screens assume: the
// catalogue's defaults differ (smooth zoom, the ship store, the movies).
inline void ClearOptionGlobals()
{
    OptionSet zero{};
    CopyOptionsToGlobals(zero);
    g_addonList = nullptr;
    g_musicVolumeScale = g_effectsVolumeScale = g_speechVolumeScale = 1.0f;
    std::memset(g_startDeviceOptions, 0, sizeof g_startDeviceOptions);
    std::memset(g_startUpgradeOptions, 0, sizeof g_startUpgradeOptions);
}

class SetupTest : public contenttest::ContentTest {
protected:
    void SetUp() override
    {
        ContentTest::SetUp();
        g_configDir = qio_openDir(g_repository, "/", 0);
        ASSERT_NE(g_configDir, nullptr);
        ResetOptionGlobals(options_);
        saved_ = Screen{ResolutionFactor, WindowType, ScreenWidth, ScreenHeight, g_requestedWindowWidth,
                        g_requestedWindowHeight, g_optLoresBlowupScale, g_optKeepAspectRatio, g_optGamma,
                        GfxFlags, KMX_VideoDriver};
        ResolutionFactor = 0;
        WindowType = 2;
        ScreenWidth = 320;
        ScreenHeight = 240;
        g_requestedWindowWidth = 640;
        g_requestedWindowHeight = 480;
        g_optLoresBlowupScale = 1;
        g_optKeepAspectRatio = 0;
        g_optGamma = 1.0f;
        GfxFlags = 0;
        KMX_VideoDriver = 0;
        g_reloadPending = false;
        g_restartRequested = false;
        g_gammaRange = GammaRange{};
        g_record = PlatformRecord{};
        InstallFakePlatform();
        ResetRememberedSettings();
        bank_ = StringBank_new();
        texts_ = BuiltinSetupTexts();
        for (const std::string& t : texts_)
            pointers_.push_back(t.c_str());
        std::string error;
        ASSERT_TRUE(BuildSetupWidgets(pointers_.data(), static_cast<int>(pointers_.size()), bank_, nullptr, &error))
            << error;
        NextMenu = ShownMenu = nullptr;
        FocusedWidget = nullptr;
    }
    void TearDown() override
    {
        FreeSetupWidgets();
        StringBank_delete(bank_);
        NextMenu = ShownMenu = nullptr;
        FocusedWidget = nullptr;
        SetupPlatform_install(nullptr);
        ConfigSource_install(nullptr);
        ResetRememberedSettings();
        ResolutionFactor = saved_.factor;
        WindowType = saved_.windowType;
        ScreenWidth = saved_.width;
        ScreenHeight = saved_.height;
        g_requestedWindowWidth = saved_.reqW;
        g_requestedWindowHeight = saved_.reqH;
        g_optLoresBlowupScale = saved_.scale;
        g_optKeepAspectRatio = saved_.keep;
        g_optGamma = saved_.gamma;
        GfxFlags = saved_.flags;
        KMX_VideoDriver = saved_.driver;
        g_reloadPending = false;
        g_restartRequested = false;
        g_gammaRange = GammaRange{};
        ClearOptionGlobals();
        ContentTest::TearDown();
    }

    // Reads the written configuration files into fresh option globals, as a
    // restart of the program does.
    void RestartFromFiles()
    {
        Res_uninit();
        Res_initTypes();
        InstallResourceConfigSource();
        OptionSet options;
        SetOptionDefaults(options);
        LoadConfiguration(options, g_configDir);
        CopyOptionsToGlobals(options);
        g_addonList = nullptr;
        ConfigSource_install(nullptr);
    }

    std::string ConfigFile(const std::string& name) const { return dir.read(name); }

    struct Screen {
        int factor, windowType, width, height, reqW, reqH;
        int32_t scale, keep;
        float gamma;
        uint32_t flags;
        int driver;
    } saved_{};
    OptionSet options_;
    StringBank* bank_ = nullptr;
    std::vector<std::string> texts_;
    std::vector<const char*> pointers_;
};

}  // namespace setuptest
