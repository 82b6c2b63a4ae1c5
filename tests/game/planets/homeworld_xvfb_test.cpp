// The KESSIK home and the SORVANE trade as a player meets them, on an X
// server of the test's own. To get far quickly, each walk starts from a game
// the test saves first with the game's own save code (a new game's records,
// then the flagship placed in hyperspace beside the KESSIK home with fuel
// to spare); the program loads it from the main menu's Load Game like any
// saved game. The KESSIK walk: the autopilot, set on the home star, flies
// into its system; a quick save the test writes in the same way puts the
// flagship at the home's moon, where the guards hail it and the council
// talks; the first answer each time leads through the password and the
// council's quest to a peaceful farewell. The SORVANE walk: a trader met
// before waits beside the flagship (an encounter of the saved game), hails
// it, and buys the biological data aboard; a quick save afterwards shows
// the account. The program's own screenshot key records the moments
// (copied into the build directory as homeworld_xvfb_*.png).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "core/qio/qio_fixtures.h"
#include "fakes/virtual_display.h"
#include "fakes/x_program.h"
#include "fakes/x_program_tools.h"
#include "game/saves/save_fixture.h"
#include "game/starmap/hyperspace_coords.h"
#include "game/starmap/hyperspace_encounters.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The KESSIK home star of the default map.
constexpr int16_t kKessikX = 2416, kKessikY = 3687;

class HomeworldOnXvfb : public savetest::SaveTest {
protected:
    // Saves the running game into slot `slot` of the program's save folder
    // under `config`.
    void SaveInto(const fs::path& config, uint16_t slot, const char* name)
    {
        ASSERT_EQ(SaveGame(slot, nullptr, name), 1);
        char file[32];
        SaveFileName(slot, file, sizeof file);
        fs::create_directories(config / "save");
        const std::string bytes = SlotBytes(slot);
        ASSERT_FALSE(bytes.empty());
        FILE* out = std::fopen((config / "save" / file).c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    // The flagship in hyperspace `dx`, `dy` star-map units from the KESSIK
    // home, with 100 units of fuel and the autopilot set on that star.
    void PlaceBesideKessikHome(int dx, int dy)
    {
        GlobData.sis.logX = UniverseToLogX(kKessikX + dx);
        GlobData.sis.logY = UniverseToLogY(kKessikY + dy);
        GlobData.sis.fuel = 10000;
        std::snprintf(GlobData.sis.shipName, sizeof GlobData.sis.shipName, "%s", "Vindicator");
        std::snprintf(GlobData.sis.captainName, sizeof GlobData.sis.captainName, "%s", "Zelnick");
        GlobData.autopilotTargetX = kKessikX;
        GlobData.autopilotTargetY = kKessikY;
        GameActivity = ACTIVITY_HYPERSPACE;
    }
    // The flagship in orbit round world `orbit` (1 the planet, 2 its first
    // moon, ...) of planet `planet` (from 1) of the star at `x`, `y`: a
    // load puts it there as it arrives.
    void PlaceInOrbit(int16_t x, int16_t y, uint8_t planet, uint8_t orbit)
    {
        const Point at{x, y};
        g_currentStar = FindNextStarInArea(nullptr, &at, 0, 0);
        ASSERT_NE(g_currentStar, nullptr);
        savetest::g_fakeInSystem = savetest::g_fakeInOrbit = true;
        GlobData.sis.logX = UniverseToLogX(x);
        GlobData.sis.logY = UniverseToLogY(y);
        GlobData.sis.fuel = 10000;
        GlobData.ipPlanet = planet;
        GlobData.inOrbit = orbit;
        GameActivity = ACTIVITY_SOLAR_SYSTEM;
    }
};

// Main menu, Load Game, the first slot.
bool LoadFirstSlot(fakes::XProgram& program)
{
    if (!program.started() || !program.waitForLog("Entering the main menu.", 120s))
        return false;
    std::this_thread::sleep_for(1500ms);
    program.keys({"Down"});
    program.keys({"Return"});
    std::this_thread::sleep_for(3s);
    program.keys({"Return"});
    return program.waitForLog("Loading > ", 30s);
}

// A key pressed and released as a person does.
void Press(fakes::XProgram& program, const std::string& key)
{
    const std::string w = program.window();
    program.xdotool("keydown --window " + w + " " + key);
    std::this_thread::sleep_for(150ms);
    program.xdotool("keyup --window " + w + " " + key);
}

// Waits for the next offer of answers, moves `down` answers down and takes
// that one; false when no offer came or the choice was not taken.
bool Answer(fakes::XProgram& program, int down)
{
    if (!fakes::WaitFor(60s, [&] { return program.count(" responses offered.") > program.count(" chosen."); }))
        return false;
    const int chosen = program.count(" chosen.");
    std::this_thread::sleep_for(500ms);
    for (int i = 0; i < down; ++i) {
        Press(program, "Down");
        std::this_thread::sleep_for(300ms);
    }
    for (int press = 0; press < 6; ++press) {
        Press(program, "Return");
        if (fakes::WaitFor(4s, [&] { return program.count(" chosen.") > chosen; }))
            return true;
    }
    return false;
}

// Takes the first answer each time the conversation `id` offers answers,
// until it ends; false when it did not end after `most` answers.
bool AnswerFirstUntilTheEnd(fakes::XProgram& program, int id, int most)
{
    const std::string ended = "Conversation " + std::to_string(id) + " ended";
    // Each offer of answers is followed by one choice.
    const int chosenBefore = program.count(" chosen.");
    for (int answered = 0; answered < most; ++answered) {
        if (!fakes::WaitFor(60s, [&] {
                return program.count(ended) > 0 ||
                       program.count(" responses offered.") > program.count(" chosen.");
            }))
            return false;
        if (program.count(ended) > 0)
            return true;
        // A key pressed while the answers are still being drawn is lost:
        // pressed again until one is taken.
        for (int press = 0; press < 6; ++press) {
            Press(program, "Return");
            if (fakes::WaitFor(4s, [&] { return program.count(" chosen.") > chosenBefore + answered; }))
                break;
        }
    }
    return program.waitForLog(ended, 30s);
}

TEST_F(HomeworldOnXvfb, KessikHomeGuardsHailAndTheCouncilTalks)
{
    if (!fakes::VirtualDisplay::installed() || !fakes::XdotoolInstalled())
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup-deps installs them)";
    qiotest::TempDir run;
    const fs::path config = fs::path(run.path()) / "config";
    PlaceBesideKessikHome(0, 40);
    SaveInto(config, 0, "By the Kessik");

    fakes::VirtualDisplay display("800x600x24");
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    fakes::XProgram program(display.name(), fs::path(run.path()), {"--skipintro", "--nohqencounters"});
    ASSERT_TRUE(LoadFirstSlot(program)) << program.log();
    std::this_thread::sleep_for(3s);
    SDL_FreeSurface(fakes::KeepScreenshot(program, "homeworld_xvfb_loaded.png"));
    ASSERT_TRUE(program.waitForLog("Entering the system of", 90s)) << program.log();
    std::this_thread::sleep_for(4s);
    SDL_FreeSurface(fakes::KeepScreenshot(program, "homeworld_xvfb_system.png"));

    // The same home, arriving at the planet's moon by a quick load, with
    // the castaway of Pluto met: the guards hail the flagship, the council
    // talks. The first answer each time goes the peaceful way: the password,
    // the proof, the questions, the council's quest, and a farewell.
    setGameState("FOUND_PLUTO_KESSIK", 2);
    PlaceInOrbit(kKessikX, kKessikY, 1, 2);
    SaveInto(config, 50, "At the Kessik moon");  // the quick save
    program.keys({"F6"});
    ASSERT_TRUE(program.waitForLog("Entering the system of Alpha Kessik.", 30s, 2)) << program.log();
    std::this_thread::sleep_for(2s);
    SDL_Surface* guards = fakes::KeepScreenshot(program, "homeworld_xvfb_guards.png");
    ASSERT_NE(guards, nullptr);
    program.keys({"Return"});
    ASSERT_TRUE(program.waitForLog("Conversation 6: the dialogue screen is up.", 30s)) << program.log();
    ASSERT_TRUE(program.waitForLog(" responses offered.", 30s)) << program.log();
    SDL_Surface* council = fakes::KeepScreenshot(program, "homeworld_xvfb_council.png");
    ASSERT_NE(council, nullptr);
    EXPECT_TRUE(AnswerFirstUntilTheEnd(program, 6, 12)) << program.log();
    EXPECT_EQ(program.count("Conversation 6 ended: segue 0."), 1) << program.log();
    for (const char* r : {"26", "36", "77", "84", "97"})
        EXPECT_EQ(program.count(std::string("Conversation 6: response ") + r + " chosen."), 1) << r;
    std::this_thread::sleep_for(3s);
    SDL_FreeSurface(fakes::KeepScreenshot(program, "homeworld_xvfb_after_council.png"));
    SDL_FreeSurface(guards);
    SDL_FreeSurface(council);
    std::printf("%s\n", program.log().c_str());
}

// A SORVANE trader met before comes to the flagship in hyperspace; the
// trade sells the biological data aboard for credits.
TEST_F(HomeworldOnXvfb, SorvaneTradeSellsBiologicalDataForCredits)
{
    if (!fakes::VirtualDisplay::installed() || !fakes::XdotoolInstalled())
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup-deps installs them)";
    qiotest::TempDir run;
    const fs::path config = fs::path(run.path()) / "config";
    // Beside the KESSIK home, the autopilot off: the trader's ship (the
    // SORVANE fleet reaches everywhere) sits just above the flagship.
    PlaceBesideKessikHome(0, 40);
    GlobData.autopilotTargetX = GlobData.autopilotTargetY = -1;
    GlobData.sis.totalBioMass = 50;
    setGameState("MET_SORVANE", 1);
    setGameState("SORVANE_YACK_STACK2", 6);  // the small talk is over: straight to the trade
    setGameState("WHY_SORVANE_PURPLE", 1);
    constexpr uint8_t kSorvane = 12;
    QueueLink* link = AllocLink(&GlobData.encounterQueue);
    ASSERT_NE(link, nullptr);
    Encounter* trader = EncounterOf(link);
    *trader = Encounter{};
    trader->raceIndex = kSorvane;
    trader->sphereX = kKessikX;
    trader->sphereY = kKessikY + 40;
    trader->sphereRadius = 20000;
    trader->x = kKessikX;
    trader->y = kKessikY + 37;
    trader->logX = UniverseToLogX(trader->x);
    trader->logY = UniverseToLogY(trader->y);
    AppendLink(&GlobData.encounterQueue, link);
    SaveInto(config, 0, "A trader near");

    fakes::VirtualDisplay display("800x600x24");
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    fakes::XProgram program(display.name(), fs::path(run.path()), {"--skipintro", "--nohqencounters"});
    ASSERT_TRUE(LoadFirstSlot(program)) << program.log();
    // The trader closes in: the encounter, then the talk.
    // The trader closes in and hails the flagship.
    ASSERT_TRUE(program.waitForLog("Conversation 12: the dialogue screen is up.", 90s)) << program.log();
    ASSERT_TRUE(program.waitForLog(" responses offered.", 60s)) << program.log();
    SDL_FreeSurface(fakes::KeepScreenshot(program, "homeworld_xvfb_trader.png"));
    ASSERT_TRUE(Answer(program, 1)) << program.log();  // sell
    ASSERT_TRUE(Answer(program, 0)) << program.log();  // the biological data
    EXPECT_TRUE(program.waitForLog(" responses offered.", 60s, 3)) << program.log();
    SDL_Surface* sold = fakes::KeepScreenshot(program, "homeworld_xvfb_sold.png");
    ASSERT_NE(sold, nullptr);
    ASSERT_TRUE(Answer(program, 1)) << program.log();  // farewell
    ASSERT_TRUE(program.waitForLog(" ended: segue 0.", 60s)) << program.log();
    for (const char* r : {"112", "117", "109"})
        EXPECT_EQ(program.count(std::string(": response ") + r + " chosen."), 1) << r << program.log();

    // Back in hyperspace, a quick save holds the account: two credits a
    // unit, nothing left aboard.
    std::this_thread::sleep_for(3s);
    Press(program, "F5");
    ASSERT_TRUE(fakes::WaitFor(20s, [&] { return fs::exists(config / "save" / "vrnsave.50"); })) << program.log();
    std::this_thread::sleep_for(1s);
    char file[32];
    SaveFileName(50, file, sizeof file);
    WriteSlot(50, fakes::ReadWholeFile(config / "save" / file));
    ASSERT_EQ(LoadGame(50, nullptr), 1);
    EXPECT_EQ(GlobData.sis.totalBioMass, 0);
    EXPECT_EQ(getGameState("SORVANE_CREDIT0") | getGameState("SORVANE_CREDIT1") << 8, 100u);
    SDL_FreeSurface(sold);
}

}  // namespace
