// The end of the adventure as a player meets it, on an X server of the
// test's own. A saved game written by the test stands at the moment the
// flagship, the bomb aboard, has beaten the platform's defenders and the
// final battle begins; Load Game brings it back: the talk from the
// flagship, the final battle against the platform, the ending slides and
// the credits with the farewells of the species. Left alone, the main menu
// shows the title and the credits. The program's own screenshot key records
// each moment (copied into the build directory as ending_xvfb_*.png).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/qio/qio_fixtures.h"
#include "fakes/screen_regions.h"
#include "fakes/virtual_display.h"
#include "fakes/x_program.h"
#include "fakes/x_program_tools.h"
#include "game/game_fixture.h"
#include "game/saves/save_slots.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/star_data.h"

namespace ending_xvfb_test {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr uint8_t kPlatformPlot = 29;
constexpr uint8_t kGunLevel3 = 11, kTrackingModule = 12;

using fakes::CountPixels;
using fakes::Region;

// Pixels of `r` that are not the dark ground: text and pictures.
int LitPixels(SDL_Surface* s, Region r) { return fakes::LitPixels(s, r, 150); }

// A screenshot with the program's own key, kept as ending_xvfb_<name>.png.
SDL_Surface* Shot(fakes::XProgram& program, const std::string& name)
{
    return fakes::KeepNextScreenshot(program, "ending_xvfb_" + name + ".png");
}

class EndingOnXvfb : public gametest::GameTest {
protected:
    // Slot 0 of the configuration directory: a game at the platform's star
    // whose activity word starts the final battle, the bomb aboard and the
    // flagship's four gun mounts fitted with homing guns. `cyborg`: the
    // computer fights the battles for the player.
    void WriteFinalBattleSave(const fs::path& config, bool cyborg)
    {
        g_optHeadStart = 1;
        StartGame();
        GlobData.sis.difficulty = 1;
        if (cyborg)
            GlobData.SoundFlags |= 0x20;
        setGameState("VYLLIX_BOMB_STATE", 3);
        setGameState("STARBASE_AVAILABLE", 1);
        setGameState("XANDREL_PROTECTING_VALDECOR", 1);
        setGameState("XANDREL_MESSED_UP", 1);
        for (uint8_t slot : {15, 14, 13, 0})
            GlobData.sis.moduleSlots[slot] = kGunLevel3;
        for (uint8_t slot : {1, 2, 3, 4, 5, 6})
            GlobData.sis.moduleSlots[slot] = kTrackingModule;
        StarRecord* platform = nullptr;
        for (StarRecord& s : g_starArray)
            if (s.plotId == kPlatformPlot)
                platform = &s;
        ASSERT_NE(platform, nullptr);
        g_currentStar = platform;
        GlobData.sis.logX = platform->x * 16;
        GlobData.sis.logY = (9999 - platform->y) * 16;
        GameActivity = uint16_t(START_ENCOUNTER | ACTIVITY_FINAL_BATTLE);
        std::vector<uint8_t> bytes;
        EncodeRunningGame("At the platform", &bytes);
        GameActivity = 0;
        g_currentStar = nullptr;
        GlobData.SoundFlags &= uint8_t(~0x20);
        ASSERT_FALSE(bytes.empty());
        fs::create_directories(config / "save");
        char name[32];
        SaveFileName(0, name, sizeof name);
        std::ofstream out(config / "save" / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        ASSERT_TRUE(out.good());
    }

    // The program on the saved game: the main menu's Load Game, slot 0, the
    // red alert (either choice talks in the final battle) and the talk from
    // the flagship until its end. Return is typed again until the talk is
    // up, as a key of a loaded machine may come before the alert's menu.
    void LoadAndTalk(fakes::XProgram& p)
    {
        ASSERT_TRUE(p.started());
        ASSERT_TRUE(p.waitForLog("Main menu shown.", 120s)) << p.logTail();
        ASSERT_TRUE(p.waitPolls(4)) << p.why();
        p.keys({"Down"});
        p.keys({"Return"});
        ASSERT_TRUE(p.waitPolls(8)) << p.why();
        ASSERT_TRUE(p.pressUntil("Return", "Loading > ")) << p.why() << p.logTail();
        ASSERT_TRUE(p.waitForLog("music/redalert", 60s)) << p.logTail();
        ASSERT_TRUE(fakes::WaitFor(60s, [&] {
            if (p.count("Conversation 22: the dialogue screen is up.") > 0)
                return true;
            p.keys({"Return"});
            return p.waitForLog("Conversation 22: the dialogue screen is up.", 3s);
        })) << p.logTail();
        SDL_Surface* talk = Shot(p, "talk");
        ASSERT_NE(talk, nullptr) << p.logTail();
        SDL_FreeSurface(talk);
        ASSERT_TRUE(fakes::WaitFor(60s, [&] {
            if (p.count("Conversation 22 ended: segue 1.") > 0)
                return true;
            p.keys({"Return"});
            return p.waitForLog("Conversation 22 ended: segue 1.", 2s);
        })) << p.logTail();
    }
};

// The platform with its eight generators (pale blue) in the arena, and
// the flagship, which carries the bomb, the ship the picker offers first.
TEST_F(EndingOnXvfb, TheFinalBattleIsFoughtAgainstThePlatform)
{
    if (!fakes::VirtualDisplay::installed() || !fakes::XdotoolInstalled())
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup-deps installs them)";
    qiotest::TempDir dir;
    WriteFinalBattleSave(fs::path(dir.path()) / "config", false);
    fakes::VirtualDisplay display("800x600x24");
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    // Invulnerable (the second god mode), as the hyperspace battle walk.
    fakes::XProgram p(display.name(), dir.path(), {"--skipintro", "--headstart", "--precursormode", "2"});
    LoadAndTalk(p);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(p.waitForLog("music/battle.valdecor", 30s)) << p.logTail();
    ASSERT_TRUE(p.waitForLog("ships/valdecor/generator-large.ani", 30s)) << p.logTail();
    ASSERT_TRUE(p.waitScreenAfterLog("panels/pickship.ani", 30s, 1, true)) << p.why() << p.logTail();
    SDL_Surface* pick = Shot(p, "pick");
    ASSERT_NE(pick, nullptr) << p.logTail();
    SDL_FreeSurface(pick);
    p.keys({"Return"});
    ASSERT_TRUE(p.waitForLog("ships/flagship/flagship-large.ani", 30s)) << p.logTail();
    // The generators show once the battle runs: looked at until they do
    // (up to 30 shots).
    auto generators = [](SDL_Surface* s) {
        return CountPixels(s, Region{0.0, 0.0, 0.8, 1.0},
                           [](int cr, int cg, int cb) { return cb > 200 && cg > 150 && cr < 150; });
    };
    SDL_Surface* battle = nullptr;
    for (int i = 0; i < 30; ++i) {
        if (battle)
            SDL_FreeSurface(battle);
        battle = Shot(p, "battle");
        if (!battle || generators(battle) > 20)
            break;
    }
    ASSERT_NE(battle, nullptr) << p.logTail();
    EXPECT_GT(CountPixels(battle, Region{0.0, 0.0, 0.8, 1.0},
                          [](int cr, int cg, int cb) { return cb > 200 && cg > 150 && cr < 150; }),
              20)
        << "no generators around the platform";
    SDL_FreeSurface(battle);
    // Fire for a while (240 polls of the battle's input): the platform cannot be harmed and the flagship is
    // not, so the battle goes on.
    p.holdFrames("Return", "input", 240);
    EXPECT_FALSE(p.ended()) << p.logTail();
    EXPECT_EQ(p.count("slides/ending"), 0);
}

// A game won: with the computer fighting for the player, the talk is the
// last word before the end (the computer cannot fly the bomb into the
// core, so the battle is not fought). The ending slides follow, then the
// farewells of the fifteen species while the credits roll around them.
TEST_F(EndingOnXvfb, TheWonGameEndsWithTheSlidesAndTheFarewells)
{
    if (!fakes::VirtualDisplay::installed() || !fakes::XdotoolInstalled())
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup-deps installs them)";
    qiotest::TempDir dir;
    WriteFinalBattleSave(fs::path(dir.path()) / "config", true);
    fakes::VirtualDisplay display("800x600x24");
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    fakes::XProgram p(display.name(), dir.path(), {"--skipintro", "--headstart"});
    LoadAndTalk(p);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(p.count("ships/valdecor/generator-large.ani"), 0) << "a battle was fought";
    ASSERT_TRUE(p.waitForLog("slides/ending", 30s)) << p.logTail();
    // Looked at until the text shows (up to 30 shots).
    SDL_Surface* ending = nullptr;
    for (int i = 0; i < 30; ++i) {
        if (ending)
            SDL_FreeSurface(ending);
        ending = Shot(p, "slides");
        if (!ending || LitPixels(ending, Region{0.1, 0.3, 0.9, 0.7}) > 50)
            break;
    }
    ASSERT_NE(ending, nullptr) << p.logTail();
    EXPECT_GT(LitPixels(ending, Region{0.1, 0.3, 0.9, 0.7}), 50) << "no ending text";
    SDL_FreeSurface(ending);

    ASSERT_TRUE(p.waitForLog("Conversation 19: the dialogue screen is up.", 60s)) << p.logTail();
    SDL_Surface* farewell = Shot(p, "farewell");
    ASSERT_NE(farewell, nullptr) << p.logTail();
    SDL_FreeSurface(farewell);
    // The last farewell, the QUENDEL's, then the credits roll on alone.
    ASSERT_TRUE(p.waitForLog("Conversation 0: the dialogue screen is up.", 300s)) << p.logTail();
    ASSERT_TRUE(p.waitForLog("Conversation 0 ended", 60s)) << p.logTail();
    p.waitPolls(24);
    SDL_Surface* credits = Shot(p, "credits_after_farewells");
    ASSERT_NE(credits, nullptr) << p.logTail();
    SDL_FreeSurface(credits);
    EXPECT_FALSE(p.ended()) << p.logTail();
}

// Left alone, the main menu gives way to the title and the credits roll.
TEST(EndingOnXvfbMenu, TheMainMenuLeftAloneShowsTheCredits)
{
    if (!fakes::VirtualDisplay::installed() || !fakes::XdotoolInstalled())
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup-deps installs them)";
    fakes::VirtualDisplay display("800x600x24");
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    qiotest::TempDir dir;
    fakes::XProgram p(display.name(), dir.path(), {"--skipintro"});
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(p.waitForLog("Entering the main menu.", 120s)) << p.logTail();
    ASSERT_TRUE(p.waitForLog("credits/background", 90s)) << p.logTail();
    // Looked at until the credits show (up to 60 shots).
    SDL_Surface* credits = nullptr;
    for (int i = 0; i < 60; ++i) {
        if (credits)
            SDL_FreeSurface(credits);
        credits = Shot(p, "credits");
        if (!credits || LitPixels(credits, Region{0.0, 0.0, 1.0, 1.0}) > 500)
            break;
    }
    ASSERT_NE(credits, nullptr) << p.logTail();
    EXPECT_GT(LitPixels(credits, Region{0.0, 0.0, 1.0, 1.0}), 500) << "no credits";
    SDL_FreeSurface(credits);
    EXPECT_FALSE(p.ended()) << p.logTail();
}

}  // namespace

}  // namespace ending_xvfb_test
