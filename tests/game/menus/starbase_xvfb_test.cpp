// The home starbase as a player meets it, on an X server of the test's own.
// A new game with the head start (the moon base and radioactives aboard,
// two escorts) and the second god mode (no damage: the starbase's first
// visit ends in a fight). The flagship flies up towards the sun, one facing
// right into Mercury's inner system; turned about, it flies out again and
// stands still at Mercury, from where Earth's centre lies on the line of
// the facing 22.5 degrees below the left: it flies into Earth's inner
// system and into orbit. Leaving orbit it stands still on Earth's centre,
// and the starbase lies straight to its left. The commander's first talks
// (every time the first answer), the GOSTRANE's challenge and the battle
// (the escort cruiser's homing missiles), the naming of the alliance and the
// starbase's own talk (goodbye at once) lead to the starbase menu. Outfit:
// three units of fuel and a storage bay. Shipyard: a new cruiser, and three
// more crew for it. Leave: the escort is in the roster (three now). The
// program's own screenshot key records the moments (starbase_xvfb_*.png in
// the build directory). Slow by nature.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/qio/qio_fixtures.h"
#include "fakes/screen_regions.h"
#include "fakes/virtual_display.h"
#include "fakes/x_program.h"
#include "fakes/x_program_tools.h"
#include "graphics/files/png_file.h"

namespace {

using namespace std::chrono_literals;

using fakes::CountPixels;
using fakes::DifferingPixels;
using fakes::Region;
using fakes::ScreenPixels;

// The resource units in the status panel; module slot 0 of the flagship
// picture in the outfit screen; the third bay of the hangar's upper row;
// the status panel's menu box.
constexpr Region kResourceUnits = ScreenPixels(516, 256, 636, 276);
constexpr Region kModuleSlot0 = ScreenPixels(40, 42, 72, 92);
constexpr Region kThirdBay = ScreenPixels(164, 194, 232, 290);
constexpr Region kMenuBox = ScreenPixels(514, 340, 636, 474);

// Pixels of `r` that are not the panel's grey or black: menu lines,
// pictures, text.
int DrawnPixels(SDL_Surface* s, Region r)
{
    return CountPixels(s, r, [](int cr, int cg, int cb) { return !(cr == cg && cg == cb); });
}

// Pixels of `r` in the menu lines' cyan.
int MenuTextPixels(SDL_Surface* s, Region r)
{
    return CountPixels(s, r, [](int cr, int cg, int cb) { return cr < 100 && cg > 150 && cb > 150; });
}

class Walk {
public:
    Walk(fakes::XProgram& program, const std::string& display, const std::string& window)
        : program_(program), display_(display), window_(window)
    {
    }

    void Key(const std::string& key, std::chrono::milliseconds after = 400ms)
    {
        fakes::RunXdotool(display_, "key --window " + window_ + " " + key);
        std::this_thread::sleep_for(after);
    }
    void Down(const std::string& key) { fakes::RunXdotool(display_, "keydown --window " + window_ + " " + key); }
    void Up(const std::string& key) { fakes::RunXdotool(display_, "keyup --window " + window_ + " " + key); }
    // One facing: the flagship turns again only after its turn wait (17
    // frames less two a jet), which a loaded machine stretches: a tap within
    // it is not a turn, so the walk leaves it ample time.
    void Turn(const std::string& key)
    {
        Down(key);
        std::this_thread::sleep_for(100ms);
        Up(key);
        std::this_thread::sleep_for(1500ms);
    }
    // Thrust until the log holds `text` `times` times.
    bool ThrustUntil(const std::string& text, std::chrono::seconds limit, int times = 1)
    {
        Down("Up");
        const bool seen = program_.waitForLog(text, limit, times);
        Up("Up");
        return seen;
    }
    SDL_Surface* Shot(const std::string& name)
    {
        return fakes::KeepNextScreenshot(program_, "starbase_xvfb_" + name + ".png");
    }

    // Answers every offer of the talks with `key` (then Return) until
    // `ends` more conversations have ended; Right turns the subtitle pages
    // meanwhile.
    bool Answer(int ends, const char* key, std::chrono::seconds limit)
    {
        const int target = program_.count(" ended: segue") + ends;
        return fakes::WaitFor(limit, [&] {
            if (program_.count(" ended: segue") >= target)
                return true;
            if (program_.count("responses offered.") > program_.count(" chosen.")) {
                std::this_thread::sleep_for(300ms);
                if (key)
                    Key(key, 300ms);
                Key("Return", 500ms);
            } else {
                Key("Right", 300ms);
            }
            return false;
        });
    }

private:
    fakes::XProgram& program_;
    std::string display_, window_;
};

struct Shots {
    std::vector<SDL_Surface*> all;
    SDL_Surface* keep(SDL_Surface* s)
    {
        all.push_back(s);
        return s;
    }
    ~Shots()
    {
        for (SDL_Surface* s : all)
            if (s)
                SDL_FreeSurface(s);
    }
};

// From the main menu: New Game, the offered difficulty and names; from the
// flagship menu to flight, into Mercury's inner system and out, then turned
// towards Earth and into its orbit. False when the flight went astray.
bool FlyIntoEarthOrbit(fakes::XProgram& program, Walk& walk, Shots& shots)
{
    // New Game, the offered difficulty and names; from the flagship menu to
    // flight, straight up towards the sun until the view closes in.
    walk.Key("Return", 3s);
    walk.Key("Return");
    if (!program.waitForLog("solarsys/flagship.ani", 60s))
        return false;
    std::this_thread::sleep_for(3s);
    walk.Key("Return", 1s);
    walk.Key("Return", 1s);
    walk.Key("Up", 500ms);
    walk.Key("Return", 3s);
    walk.Down("Up");
    const bool closeIn = program.waitForLog("Viewing the system at radius 1024.", 90s);
    walk.Down("Right");
    std::this_thread::sleep_for(100ms);
    walk.Up("Right");
    const bool mercury = closeIn && program.waitForLog("Entering the inner system of planet 1.", 60s);
    walk.Up("Up");
    if (!mercury)
        return false;

    // About (eight facings) and out: at rest at Mercury; two facings more
    // point at Earth.
    std::this_thread::sleep_for(500ms);
    for (int i = 0; i < 8; ++i)
        walk.Turn("Left");
    if (!walk.ThrustUntil("Leaving the inner system of planet 1.", 30s))
        return false;
    std::this_thread::sleep_for(500ms);
    walk.Turn("Right");
    walk.Turn("Right");
    const bool earth = walk.ThrustUntil("Entering the inner system of planet 3.", 30s);
    if (!earth) {
        shots.keep(walk.Shot("missed_earth"));
        return false;
    }
    std::this_thread::sleep_for(300ms);
    return walk.ThrustUntil("Entering orbit.", 30s);
}

TEST(StarbaseOnXvfb, TheCommanderTheOutfitAndTheShipyard)
{
    if (!fakes::VirtualDisplay::installed() || !fakes::XdotoolInstalled())
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup-deps installs them)";
    fakes::VirtualDisplay display("800x600x24");
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start: " << display.failure();
    // The flight to Earth is steered blind: a machine loaded enough to slow
    // the game's frames can bend it past Earth and out of the system. Such a
    // flight is started again once, from a new program.
    std::unique_ptr<qiotest::TempDir> dir;
    std::unique_ptr<fakes::XProgram> started;
    std::unique_ptr<Walk> walking;
    Shots shots;
    bool atEarth = false;
    for (int attempt = 0; attempt < 2 && !atEarth; ++attempt) {
        walking.reset();
        started.reset();
        dir = std::make_unique<qiotest::TempDir>();
        started = std::make_unique<fakes::XProgram>(display.name(), dir->path(),
                                                    std::vector<std::string>{"--skipintro", "--headstart",
                                                                             "--precursormode", "2"});
        ASSERT_TRUE(started->started());
        ASSERT_TRUE(started->waitForLog("Entering the main menu.", 120s)) << started->log();
        std::this_thread::sleep_for(1500ms);
        const std::string window = started->window();
        ASSERT_FALSE(window.empty());
        walking = std::make_unique<Walk>(*started, display.name(), window);
        atEarth = FlyIntoEarthOrbit(*started, *walking, shots);
    }
    ASSERT_TRUE(atEarth) << started->log();
    fakes::XProgram& program = *started;
    Walk& walk = *walking;
    std::this_thread::sleep_for(4s);
    walk.Key("Up", 500ms);
    walk.Key("Return");
    ASSERT_TRUE(program.waitForLog("Leaving orbit.", 20s)) << program.log();
    std::this_thread::sleep_for(1500ms);
    walk.Turn("Right");  // straight left
    ASSERT_TRUE(walk.ThrustUntil("Conversation 2: the dialogue screen is up.", 30s)) << program.log();

    // The commander's first talk and the GOSTRANE's challenge.
    SDL_Surface* commander = shots.keep(walk.Shot("commander"));
    ASSERT_NE(commander, nullptr);
    ASSERT_TRUE(walk.Answer(2, nullptr, 180s)) << program.log();
    ASSERT_TRUE(program.waitForLog("Conversation 14 ended: segue 1.", 1s)) << program.log();
    // The battle: the cruiser (the picker's first place, three left of the
    // flagship where the cursor starts) fires until a victory tune ends.
    ASSERT_TRUE(program.waitForLog("panels/pickship.ani", 60s)) << program.log();
    std::this_thread::sleep_for(3s);
    walk.Key("Left");
    walk.Key("Left");
    walk.Key("Left");
    walk.Key("Return", 2s);
    walk.Down("Return");
    const bool fought = program.waitForLog("finished playing music/ditty-", 180s);
    walk.Up("Return");
    ASSERT_TRUE(fought) << program.log();
    ASSERT_GT(program.count("finished playing music/ditty-earthling"), 0) << program.log();

    // The naming of the alliance; the moon base is delivered while two
    // weeks pass; the restored starbase's talk: goodbye (its last answer).
    ASSERT_TRUE(walk.Answer(1, nullptr, 120s)) << program.log();
    ASSERT_TRUE(walk.Answer(1, "Up", 120s)) << program.log();
    ASSERT_TRUE(program.waitForLog("Conversation 2: response 195 chosen.", 1s)) << program.log();
    ASSERT_TRUE(program.waitForLog("The starbase menu is up.", 30s)) << program.log();
    SDL_Surface* menu = shots.keep(walk.Shot("menu"));
    ASSERT_NE(menu, nullptr);

    // Outfit: fuel, then a storage bay (the second module offered) in the
    // first module slot.
    walk.Key("Down");
    walk.Key("Return");
    ASSERT_TRUE(program.waitForLog("The outfit screen is up.", 20s)) << program.log();
    std::this_thread::sleep_for(2s);
    SDL_Surface* outfit = shots.keep(walk.Shot("outfit"));
    ASSERT_NE(outfit, nullptr);
    EXPECT_GT(DrawnPixels(outfit, kMenuBox), 200) << "no outfit menu";
    EXPECT_GT(MenuTextPixels(outfit, kMenuBox), 40) << "no lines in the outfit menu";
    walk.Key("Return");
    walk.Key("Up");
    walk.Key("Up");
    walk.Key("Up");
    walk.Key("Return");
    SDL_Surface* fuelled = shots.keep(walk.Shot("fuel"));
    ASSERT_NE(fuelled, nullptr);
    EXPECT_GT(DifferingPixels(outfit, fuelled, kResourceUnits), 10) << "the fuel cost nothing";
    walk.Key("Down");
    walk.Key("Return");
    walk.Key("Return");  // the empty first slot: the part choice
    walk.Key("Down");    // the storage bay
    SDL_Surface* choice = shots.keep(walk.Shot("part_choice"));
    walk.Key("Return");
    walk.Key("Escape");
    SDL_Surface* fitted = shots.keep(walk.Shot("fitted"));
    ASSERT_NE(fitted, nullptr);
    EXPECT_GT(DifferingPixels(fuelled, fitted, kModuleSlot0), 100) << "no module in the first slot";
    EXPECT_GT(DifferingPixels(fuelled, fitted, kResourceUnits), 10) << "the module cost nothing";
    (void)choice;
    walk.Key("Escape", 1s);
    walk.Key("Escape", 2s);
    ASSERT_TRUE(program.waitForLog("The starbase menu is up.", 20s, 2)) << program.log();

    // Shipyard: a new cruiser in the third bay of the upper row, then three
    // more crew for it.
    walk.Key("Down");
    walk.Key("Return");
    ASSERT_TRUE(program.waitForLog("The shipyard is up.", 20s)) << program.log();
    std::this_thread::sleep_for(3s);
    SDL_Surface* yard = shots.keep(walk.Shot("shipyard"));
    ASSERT_NE(yard, nullptr);
    EXPECT_GT(DrawnPixels(yard, kMenuBox), 200) << "no shipyard menu";
    EXPECT_GT(MenuTextPixels(yard, kMenuBox), 40) << "no lines in the shipyard menu";
    walk.Key("Return");  // ships and crew: the cursor on the flagship's crew
    walk.Key("Down");    // the upper row
    walk.Key("Right");
    walk.Key("Right");
    walk.Key("Return");  // the list of new ships
    SDL_Surface* list = shots.keep(walk.Shot("list"));
    walk.Key("Return", 2s);  // bought: it slides into the bay
    SDL_Surface* bought = shots.keep(walk.Shot("bought"));
    ASSERT_NE(bought, nullptr);
    EXPECT_GT(DifferingPixels(yard, bought, kThirdBay), 100) << "no ship in the bay";
    EXPECT_GT(DifferingPixels(yard, bought, kResourceUnits), 10) << "the ship cost nothing";
    walk.Key("Return");  // the new ship picked
    walk.Key("Up");
    walk.Key("Up");
    walk.Key("Up");
    walk.Key("Return");
    SDL_Surface* crewed = shots.keep(walk.Shot("crewed"));
    ASSERT_NE(crewed, nullptr);
    EXPECT_GT(DifferingPixels(bought, crewed, kThirdBay), 5) << "the bay's crew did not change";
    EXPECT_GT(DifferingPixels(bought, crewed, kResourceUnits), 5) << "the crew cost nothing";
    (void)list;
    walk.Key("Escape", 1s);
    walk.Key("Escape", 2s);
    ASSERT_TRUE(program.waitForLog("The starbase menu is up.", 20s, 3)) << program.log();

    // Leave; in flight, the flagship menu's roster holds the two escorts of
    // the head start and the new cruiser.
    walk.Key("Down");
    walk.Key("Return", 4s);
    walk.Key("Escape", 1s);  // the flight menu
    walk.Key("Down", 500ms);  // the flagship's menu
    walk.Key("Return", 1s);
    walk.Key("Down", 500ms);
    walk.Key("Down", 500ms);
    walk.Key("Return", 1s);
    SDL_Surface* roster = shots.keep(walk.Shot("roster"));
    ASSERT_NE(roster, nullptr);
    EXPECT_TRUE(program.waitForLog("The roster shows 3 escorts.", 10s)) << program.log();
    EXPECT_FALSE(program.ended()) << program.log();
}

}  // namespace
