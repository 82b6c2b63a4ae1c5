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
// the account. The monument walk (an extended game): loaded in orbit round
// the KESSIK monument's world, the scan shows its one energy node, the
// landing cursor is moved onto it by what the map shows, and the lander,
// steered by what the surface view shows, touches the monument twice: the
// report's two pages. The program's own screenshot key records the moments
// (copied into the build directory as homeworld_xvfb_*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>

#include "core/qio/qio_fixtures.h"
#include "fakes/screen_regions.h"
#include "fakes/virtual_display.h"
#include "fakes/x_program.h"
#include "fakes/x_program_tools.h"
#include "core/runtime/random.h"
#include "game/world/generators/special_sets.h"
#include "game/world/system_generation.h"
#include "game/world/system_visit.h"
#include "game/saves/save_fixture.h"
#include "game/world/hyperspace_coords.h"
#include "game/hyperspace/hyperspace_encounters.h"

namespace homeworld_xvfb_test {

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
        std::snprintf(GlobData.sis.shipName, sizeof GlobData.sis.shipName, "%s", "Dawnrunner");
        std::snprintf(GlobData.sis.captainName, sizeof GlobData.sis.captainName, "%s", "Maren");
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

// The star of a plot on the default map.
const StarRecord* StarOfPlot(uint8_t plot)
{
    for (const StarRecord& star : g_starArray)
        if (star.plotId == plot && star.x >= 0)
            return &star;
    return nullptr;
}

// The special planet (from 0) the generator makes at the star of `plot`,
// its sets registered for the while.
int SpecialPlanetAt(StarRecord* star)
{
    const SystemGeneratorSet* saved[69];
    std::memcpy(saved, SpecialGeneratorSets, sizeof saved);
    RegisterSpecialGeneratorSets();
    InitPlanetTables();
    StarRecord* savedStar = g_currentStar;
    RandomGen* savedRandom = g_systemRandom;
    g_systemRandom = RandomGen_new();
    g_currentStar = star;
    static SystemVisit visit;
    visit = SystemVisit{};
    g_systemVisit = &visit;
    visit.generators = GetSystemGeneratorSet(star->plotId);
    visit.sun.type = StarSizeOf(star->type);
    visit.sun.specialPlanet = NO_SPECIAL_WORLD;
    visit.sun.specialMoon = NO_SPECIAL_WORLD;
    visit.shownWorlds = visit.planets;
    for (WorldDesc& p : visit.planets)
        p.parent = &visit.sun;
    RandomGen_seed(g_systemRandom, SeedOfStar(star));
    visit.sun.seed = RandomGen_next(g_systemRandom);
    visit.generators->makePlanets(&visit);
    const int special = visit.sun.specialPlanet;
    g_systemVisit = nullptr;
    RandomGen_delete(g_systemRandom);
    g_systemRandom = savedRandom;
    g_currentStar = savedStar;
    std::memcpy(SpecialGeneratorSets, saved, sizeof saved);
    return special;
}

struct Spot {
    bool found = false;
    double x = 0, y = 0;
};

bool IsNodeYellow(uint8_t r, uint8_t g, uint8_t b) { return r > 200 && g > 200 && b < 100; }
// The landing cursor blinks between light and dark: any change will do.
bool IsAnything(uint8_t, uint8_t, uint8_t) { return true; }

// The centre of the surface map's pixels that pass `test` (and, with
// `before`, differ from that picture), in screen pixels of the 640 x 480
// screen.
Spot MapSpot(SDL_Surface* s, SDL_Surface* before, bool (*test)(uint8_t, uint8_t, uint8_t))
{
    Spot spot;
    if (!s || s->w != 640 || s->h != 480)
        return spot;
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 338; y < 472; ++y)
        for (int x = 12; x < 497; ++x) {
            const uint32_t v = fakes::PixelValue(s, x, y);
            if (before && fakes::PixelValue(before, x, y) == v)
                continue;
            uint8_t r, g, b;
            SDL_GetRGB(v, s->format, &r, &g, &b);
            if (test(r, g, b)) {
                sx += x, sy += y, ++n;
            }
        }
    if (n >= 3) {
        spot.found = true;
        spot.x = sx / n;
        spot.y = sy / n;
    }
    return spot;
}

// Holds `key` down for `polls` polls of the game's input loop.
bool HoldPolls(fakes::XProgram& program, const std::string& key, uint32_t polls)
{
    const std::string w = program.window();
    program.xdotool("keydown --window " + w + " " + key);
    const bool done = program.waitPolls(polls);
    program.xdotool("keyup --window " + w + " " + key);
    return done;
}

// The report page being shown, once it is typed out: shots until two in a
// row show the same report (up to 40); null when none came.
SDL_Surface* TypedOutPage(fakes::XProgram& program, const std::string& name)
{
    const fakes::Region report = fakes::ScreenPixels(12, 338, 497, 472);
    SDL_Surface* last = nullptr;
    for (int i = 0; i < 40; ++i) {
        SDL_Surface* now = fakes::KeepScreenshot(program, name);
        if (!now)
            break;
        const bool still = last && fakes::DifferingPixels(last, now, report) == 0;
        if (last)
            SDL_FreeSurface(last);
        last = now;
        if (still)
            break;
    }
    return last;
}

// Closes the report page shown: the key pressed until the next page
// (`next` in the log) is shown, or the lander's frames go on without it (8
// of them in lines logged after the press). The monument shows its next
// page on every frame the lander touches it: one still standing on it
// reads the pages one after another. False, with why(), when neither came.
bool CloseReport(fakes::XProgram& program, const std::string& next)
{
    const int shown = program.count(next);
    for (int i = 0; i < 4; ++i) {
        const size_t pressed = program.rawLog().size();
        if (!program.press("Return"))
            return false;
        uint32_t first = 0;
        if (program.waitState("lander", "the next page or 8 frames of the lander after the report", 100000, 5s,
                              [&](const fakes::XProgram::State& s) {
                                  if (program.count(next) > shown)
                                      return true;
                                  if (program.rawLog().rfind(s.line) < pressed)
                                      return false;
                                  if (!first)
                                      first = s.frame;
                                  return s.frame >= first + 8;
                              }))
            return true;
    }
    return false;
}

// Main menu, Load Game, the first slot.
bool LoadFirstSlot(fakes::XProgram& program)
{
    if (!program.started() || !program.waitForLog("Main menu shown.", 120s) || !program.waitPolls(4))
        return false;
    program.keys({"Down"});
    program.keys({"Return"});
    return program.waitPolls(8) && program.pressUntil("Return", "Loading > ");
}

// A key pressed and released as a person does, waited for until the
// game's input loop has taken it.
void Press(fakes::XProgram& program, const std::string& key)
{
    EXPECT_TRUE(program.press(key)) << program.why();
}

// Waits for the next offer of answers, moves `down` answers down and takes
// that one; false when no offer came or the choice was not taken.
bool Answer(fakes::XProgram& program, int down)
{
    if (!fakes::WaitFor(60s, [&] { return program.count(" responses offered.") > program.count(" chosen."); }))
        return false;
    const int chosen = program.count(" chosen.");
    for (int i = 0; i < down; ++i)
        Press(program, "Down");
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
    ASSERT_TRUE(LoadFirstSlot(program)) << program.why() << program.logTail();
    ASSERT_TRUE(program.waitPolls(8)) << program.why();
    SDL_FreeSurface(fakes::KeepScreenshot(program, "homeworld_xvfb_loaded.png"));
    ASSERT_TRUE(program.waitForLog("Entering the system of", 90s)) << program.logTail();
    ASSERT_TRUE(program.waitState("ip", "the first frame in the system", 100000, 60s,
                                  [](const fakes::XProgram::State&) { return true; }))
        << program.why();
    SDL_FreeSurface(fakes::KeepScreenshot(program, "homeworld_xvfb_system.png"));

    // The same home, arriving at the planet's moon by a quick load, with
    // the castaway of Pluto met: the guards hail the flagship, the council
    // talks. The first answer each time goes the peaceful way: the password,
    // the proof, the questions, the council's quest, and a farewell.
    setGameState("FOUND_PLUTO_KESSIK", 2);
    PlaceInOrbit(kKessikX, kKessikY, 1, 2);
    SaveInto(config, 50, "At the Kessik moon");  // the quick save
    program.keys({"F6"});
    ASSERT_TRUE(program.waitScreenAfterLog("Entering the system of Alpha Kessik.", 30s, 2)) << program.why()
                                                                                            << program.logTail();
    ASSERT_TRUE(program.waitPolls(8)) << program.why();
    SDL_Surface* guards = fakes::KeepScreenshot(program, "homeworld_xvfb_guards.png");
    ASSERT_NE(guards, nullptr);
    program.keys({"Return"});
    ASSERT_TRUE(program.waitForLog("Conversation 6: the dialogue screen is up.", 30s)) << program.logTail();
    ASSERT_TRUE(program.waitForLog(" responses offered.", 30s)) << program.logTail();
    SDL_Surface* council = fakes::KeepScreenshot(program, "homeworld_xvfb_council.png");
    ASSERT_NE(council, nullptr);
    EXPECT_TRUE(AnswerFirstUntilTheEnd(program, 6, 12)) << program.logTail();
    EXPECT_EQ(program.count("Conversation 6 ended: segue 0."), 1) << program.logTail();
    for (const char* r : {"26", "36", "77", "84", "97"})
        EXPECT_EQ(program.count(std::string("Conversation 6: response ") + r + " chosen."), 1) << r;
    program.waitPolls(16);
    SDL_FreeSurface(fakes::KeepScreenshot(program, "homeworld_xvfb_after_council.png"));
    SDL_FreeSurface(guards);
    SDL_FreeSurface(council);
    EXPECT_EQ(program.count("runtime error"), 0) << program.logTail();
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
    ASSERT_TRUE(LoadFirstSlot(program)) << program.logTail();
    // The trader closes in: the encounter, then the talk.
    // The trader closes in and hails the flagship.
    ASSERT_TRUE(program.waitForLog("Conversation 12: the dialogue screen is up.", 90s)) << program.logTail();
    ASSERT_TRUE(program.waitForLog(" responses offered.", 60s)) << program.logTail();
    SDL_FreeSurface(fakes::KeepScreenshot(program, "homeworld_xvfb_trader.png"));
    ASSERT_TRUE(Answer(program, 1)) << program.logTail();  // sell
    ASSERT_TRUE(Answer(program, 0)) << program.logTail();  // the biological data
    EXPECT_TRUE(program.waitForLog(" responses offered.", 60s, 3)) << program.logTail();
    SDL_Surface* sold = fakes::KeepScreenshot(program, "homeworld_xvfb_sold.png");
    ASSERT_NE(sold, nullptr);
    ASSERT_TRUE(Answer(program, 1)) << program.logTail();  // farewell
    ASSERT_TRUE(program.waitForLog(" ended: segue 0.", 60s)) << program.logTail();
    for (const char* r : {"112", "117", "109"})
        EXPECT_EQ(program.count(std::string(": response ") + r + " chosen."), 1) << r << program.logTail();

    // Back in hyperspace, a quick save holds the account: two credits a
    // unit, nothing left aboard.
    // (The save is written under a temporary name and renamed: once there,
    // it is whole.)
    ASSERT_TRUE(program.waitPolls(16)) << program.why();
    Press(program, "F5");
    ASSERT_TRUE(fakes::WaitFor(20s, [&] { return fs::exists(config / "save" / "vrnsave.50"); })) << program.logTail();
    char file[32];
    SaveFileName(50, file, sizeof file);
    WriteSlot(50, fakes::ReadWholeFile(config / "save" / file));
    ASSERT_EQ(LoadGame(50, nullptr), 1);
    EXPECT_EQ(GlobData.sis.totalBioMass, 0);
    EXPECT_EQ(getGameState("SORVANE_CREDIT0") | getGameState("SORVANE_CREDIT1") << 8, 100u);
    SDL_FreeSurface(sold);
    EXPECT_EQ(program.count("runtime error"), 0) << program.logTail();
}

// The KESSIK monument of the extended game: in orbit round its world, the
// scan shows the one energy node; the lander is sent down and drives to it;
// touching it shows the monument's report, a page each time.
TEST_F(HomeworldOnXvfb, MonumentWorldReportPages)
{
    if (!fakes::VirtualDisplay::installed() || !fakes::XdotoolInstalled())
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup-deps installs them)";
    qiotest::TempDir run;
    const fs::path config = fs::path(run.path()) / "config";
    GlobData.sis.extended = 1;
    StarRecord* monument = const_cast<StarRecord*>(StarOfPlot(68));
    ASSERT_NE(monument, nullptr);
    const int special = SpecialPlanetAt(monument);
    ASSERT_GE(special, 0);
    PlaceInOrbit(monument->x, monument->y, uint8_t(special + 1), 1);
    SaveInto(config, 0, "Monument world");

    fakes::VirtualDisplay display("800x600x24");
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    fakes::XProgram program(display.name(), fs::path(run.path()), {"--skipintro", "--nohqencounters"});
    ASSERT_TRUE(LoadFirstSlot(program)) << program.logTail();
    ASSERT_TRUE(program.waitScreenAfterLog("Entering orbit.", 60s, 1, true)) << program.why() << program.logTail();
    SDL_FreeSurface(fakes::KeepScreenshot(program, "homeworld_xvfb_monument_orbit.png"));
    ASSERT_TRUE(program.pressToNewScreen("Return")) << program.why();
    Press(program, "Return");
    ASSERT_TRUE(program.waitForLog("The scans are done.", 60s)) << program.logTail();
    SDL_Surface* scanned = fakes::KeepScreenshot(program, "homeworld_xvfb_monument_scan.png");
    ASSERT_NE(scanned, nullptr);
    const Spot node = MapSpot(scanned, nullptr, IsNodeYellow);
    ASSERT_TRUE(node.found) << "no energy node on the scanned map";

    // Dispatch: the landing cursor, moved onto the node, and down.
    ASSERT_TRUE(program.pressToNewScreen("Return")) << program.why();
    double speed = 2;  // map pixels a poll, measured as the cursor moves
    bool onNode = false;
    for (int round = 0; round < 20 && !onNode; ++round) {
        SDL_Surface* now = fakes::KeepScreenshot(program, "homeworld_xvfb_monument_dispatch.png");
        ASSERT_NE(now, nullptr);
        const Spot cursor = MapSpot(now, scanned, IsAnything);
        SDL_FreeSurface(now);
        ASSERT_TRUE(cursor.found) << "no landing cursor on the map";
        const double dx = node.x - cursor.x, dy = node.y - cursor.y;
        // The cursor moves by the clock: on a loaded machine one poll of a
        // held key can carry it further than two pixels, and nearer than
        // one poll's step it cannot be steered (the lander then drives the
        // rest).
        const double reach = std::max(2.0, speed);
        if (std::fabs(dx) <= reach && std::fabs(dy) <= reach) {
            onNode = true;
            break;
        }
        const std::string key = std::fabs(dx) > reach ? (dx > 0 ? "Right" : "Left") : (dy > 0 ? "Down" : "Up");
        const double d = std::fabs(dx) > reach ? std::fabs(dx) : std::fabs(dy);
        const int polls = std::clamp(int(d / speed), 1, 120);
        ASSERT_TRUE(HoldPolls(program, key, uint32_t(polls))) << program.why();
        SDL_Surface* moved = program.screenshot();
        ASSERT_NE(moved, nullptr);
        const Spot after = MapSpot(moved, scanned, IsAnything);
        SDL_FreeSurface(moved);
        const double went = key == "Right" || key == "Left" ? std::fabs(after.x - cursor.x) : std::fabs(after.y - cursor.y);
        if (after.found && went > 3 && went < 200)
            speed = went / polls;
    }
    EXPECT_TRUE(onNode) << "the cursor never reached the node";
    SDL_FreeSurface(fakes::KeepScreenshot(program, "homeworld_xvfb_monument_cursor.png"));
    ASSERT_TRUE(program.pressUntil("Return", "The lander goes down.")) << program.why() << program.logTail();
    ASSERT_TRUE(program.waitForLog("The lander is on the surface.", 60s)) << program.logTail();
    ASSERT_TRUE(program.waitState("lander", "the lander's first frame", 100000, 30s,
                                  [](const fakes::XProgram::State&) { return true; }))
        << program.why();
    SDL_FreeSurface(fakes::KeepScreenshot(program, "homeworld_xvfb_monument_landed.png"));
    SDL_FreeSurface(scanned);

    // Drive onto the monument (its picture's gold): the report's first page.
    ASSERT_TRUE(program.driveLander("energy", "The report shows page 1 of")) << program.why() << program.logTail();
    SDL_Surface* first = TypedOutPage(program, "homeworld_xvfb_monument_report_1.png");
    ASSERT_NE(first, nullptr) << program.why();
    const std::string secondPage = "The report shows page 2 of";
    ASSERT_TRUE(CloseReport(program, secondPage)) << program.why() << program.logTail();

    // The next page, once the lander touches the monument again: at once
    // where it still stands on it, else driven back onto it.
    if (program.count(secondPage) == 0) {
        ASSERT_TRUE(program.driveLander("energy", secondPage)) << program.why() << program.logTail();
    }
    SDL_Surface* second = TypedOutPage(program, "homeworld_xvfb_monument_report_2.png");
    ASSERT_NE(second, nullptr) << program.why();
    ASSERT_TRUE(CloseReport(program, "The report shows page 3 of")) << program.why() << program.logTail();
    // The report lies in the map's place; its two pages differ.
    const fakes::Region report = fakes::ScreenPixels(12, 338, 497, 472);
    EXPECT_GT(fakes::DifferingPixels(first, second, report), 200);
    SDL_FreeSurface(first);
    SDL_FreeSurface(second);
    EXPECT_EQ(program.count("runtime error"), 0) << program.logTail();
}

}  // namespace

}  // namespace homeworld_xvfb_test
