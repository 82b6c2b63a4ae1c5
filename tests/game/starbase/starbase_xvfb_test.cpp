// The home starbase as a player meets it, on an X server of the test's own.
// Each step waits for what the game reports (fakes::XProgram): keys until
// the game takes them, the flight by the flagship's state line.
// A new game with the head start (the moon base and radioactives aboard,
// two escorts) and the second god mode (no damage: the starbase's first
// visit ends in a fight). The flagship flies up towards the sun until the
// view closes in, then at Mercury into its inner system; turned about, it
// flies out again, then at Earth into its inner system and into orbit.
// Leaving orbit it stands still on Earth's centre, and the starbase lies
// straight to its left. The commander's first talks
// (every time the first answer), the GOSTRANE's challenge and the battle
// (the escort cruiser's homing missiles), the naming of the alliance and the
// starbase's own talk (goodbye at once) lead to the starbase menu. Outfit:
// three units of fuel and a storage bay, the cursor moved on from it with
// nothing of the bay's info box left. Shipyard: a new cruiser, and three
// more crew for it; the cursor up to the flagship's crew, and back in the
// starbase menu Shipyard is lit. Leave: the escort is in the roster (three
// now). The
// program's own screenshot key records the moments (starbase_xvfb_*.png in
// the build directory).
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

namespace starbase_xvfb_test {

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

// Each step waits for the game: a key until its input loop has taken it, a
// flight until the log says where the flagship is, a screen until it takes
// keys. A failed step says in the message what it awaited and saw.
class Walk {
public:
    explicit Walk(fakes::XProgram& program) : program_(program) {}

    bool Key(const std::string& key) { return program_.press(key); }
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
                if (key)
                    Key(key);
                Key("Return");
            } else {
                Key("Right");
            }
            return false;
        });
    }

    // The starbase menu's lit item (0 the commander, 1 the outfit, 2 the
    // shipyard, 3 leave) in the picture `s`; -1 when none is lit.
    static int LitStarbaseItem(SDL_Surface* s)
    {
        for (int item = 0; item < 4; ++item) {
            const Region row = ScreenPixels(36, 248 + 38 * item, 244, 286 + 38 * item);
            if (CountPixels(s, row, [](int r, int g, int b) { return r > 200 && g > 200 && b < 140; }) > 20)
                return item;
        }
        return -1;
    }

    // Moves the starbase menu's light down to `item`, looking at the screen
    // before each press (a key the talk before left behind may have moved
    // it already), then chooses it. False, with `why`, when the light was
    // not seen there.
    bool ChooseStarbaseItem(int item, std::string* why)
    {
        int lit = -1;
        for (int step = 0; step < 5; ++step) {
            SDL_Surface* shot = fakes::KeepNextScreenshot(program_, "starbase_xvfb_menu_item.png");
            if (!shot) {
                *why = "no picture of the starbase menu; " + program_.why();
                return false;
            }
            lit = LitStarbaseItem(shot);
            SDL_FreeSurface(shot);
            if (lit == item)
                return Key("Return");
            if (!Key("Down")) {
                *why = program_.why();
                return false;
            }
        }
        *why = "the starbase menu's light stayed off item " + std::to_string(item) + ": last lit " +
               std::to_string(lit);
        return false;
    }

private:
    fakes::XProgram& program_;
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
// towards Earth and into its orbit, whose menu then takes keys. False, with
// program.why(), when the flight went astray.
bool FlyIntoEarthOrbit(fakes::XProgram& program, Shots& shots)
{
    // New Game, the offered difficulty and names; from the flagship menu to
    // flight, straight up towards the sun until the view closes in, then at
    // Mercury into its inner system.
    std::string at;
    if (!program.newGame() || !program.startFlightInSol(&at))
        return false;
    const int flight = program.loop();
    if (!program.thrustUntil("Viewing the system at radius 1024.") ||
        !program.flyTo("1", "Entering the inner system of planet 1."))
        return false;

    // About (eight facings) and out: at rest at Mercury; then at Earth, into
    // its inner system and its orbit.
    if (!program.turnTo(program.state("ip").num("facing") + 8) ||
        !program.thrustUntil("Leaving the inner system of planet 1."))
        return false;
    if (!program.flyTo("3", "Entering the inner system of planet 3.")) {
        shots.keep(fakes::KeepScreenshot(program, "starbase_xvfb_missed_earth.png"));
        return false;
    }
    return program.flyTo("p3", "Entering orbit.") && program.waitNewLoop(flight);
}

TEST(StarbaseOnXvfb, TheCommanderTheOutfitAndTheShipyard)
{
    if (!fakes::VirtualDisplay::installed() || !fakes::XdotoolInstalled())
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup-deps installs them)";
    fakes::VirtualDisplay display("800x600x24");
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start: " << display.failure();
    // The flight to Earth is steered by the flagship's state line, one try.
    qiotest::TempDir dir;
    fakes::XProgram program(display.name(), dir.path(), {"--skipintro", "--headstart", "--precursormode", "2"});
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.waitForLog("Entering the main menu.", 120s)) << program.logTail();
    Walk walk(program);
    Shots shots;
    ASSERT_TRUE(FlyIntoEarthOrbit(program, shots)) << program.why() << program.logTail();
    // Out of orbit the flagship stands on Earth's centre: the starbase lies
    // straight to its left.
    ASSERT_TRUE(walk.Key("Up")) << program.why();
    ASSERT_TRUE(program.pressUntil("Return", "Leaving orbit.")) << program.why() << program.logTail();
    ASSERT_TRUE(program.turnTo(12)) << program.why();
    ASSERT_TRUE(program.thrustUntil("Conversation 2: the dialogue screen is up.")) << program.why() << program.logTail();

    // The commander's first talk and the GOSTRANE's challenge.
    SDL_Surface* commander = shots.keep(walk.Shot("commander"));
    ASSERT_NE(commander, nullptr);
    ASSERT_TRUE(walk.Answer(2, nullptr, 180s)) << program.logTail();
    ASSERT_TRUE(program.waitForLog("Conversation 14 ended: segue 1.", 1s)) << program.logTail();
    // The battle: the cruiser (the Earthling escort in the picker's first
    // place) fires until a victory tune ends. The picker logs where its
    // cursor is: Left moves it (on from the flagship, where it starts, or
    // from wherever a key the talk left behind put it) until it is on the
    // cruiser.
    ASSERT_TRUE(program.waitScreenAfterLog("panels/pickship.ani", 60s, 1, true)) << program.why() << program.logTail();
    const std::string cursor = "The ship picker's cursor is at column ";
    ASSERT_TRUE(program.waitForLogPolls(cursor, 100, 30s)) << program.why() << program.logTail();
    ASSERT_TRUE(program.pressUntilLine("Left", cursor, cursor + "0, row 0: Earthling.", 8))
        << program.why() << program.logTail();
    ASSERT_TRUE(walk.Key("Return")) << program.why();
    const std::string at = " --window " + program.window() + " ";
    program.xdotool("keydown" + at + "Return");
    const bool fought = program.waitForLog("finished playing music/ditty-", 180s);
    program.xdotool("keyup" + at + "Return");
    ASSERT_TRUE(fought) << program.logTail();
    ASSERT_GT(program.count("finished playing music/ditty-earthling"), 0) << program.logTail();

    // The naming of the alliance; the moon base is delivered while two
    // weeks pass; the restored starbase's talk: goodbye (its last answer).
    ASSERT_TRUE(walk.Answer(1, nullptr, 120s)) << program.logTail();
    ASSERT_TRUE(walk.Answer(1, "Up", 120s)) << program.logTail();
    ASSERT_TRUE(program.waitForLog("Conversation 2: response 195 chosen.", 1s)) << program.logTail();
    ASSERT_TRUE(program.waitScreenAfterLog("The starbase menu is up.", 30s)) << program.why() << program.logTail();
    SDL_Surface* menu = shots.keep(walk.Shot("menu"));
    ASSERT_NE(menu, nullptr);

    // Outfit: fuel, then a storage bay (the second module offered) in the
    // first module slot.
    std::string why;
    ASSERT_TRUE(walk.ChooseStarbaseItem(1, &why)) << why;
    ASSERT_TRUE(program.waitScreenAfterLog("The outfit screen is up.", 20s)) << program.why() << program.logTail();
    SDL_Surface* outfit = shots.keep(walk.Shot("outfit"));
    ASSERT_NE(outfit, nullptr);
    EXPECT_GT(DrawnPixels(outfit, kMenuBox), 200) << "no outfit menu";
    EXPECT_GT(MenuTextPixels(outfit, kMenuBox), 40) << "no lines in the outfit menu";
    ASSERT_TRUE(walk.Key("Return")) << program.why();
    ASSERT_TRUE(walk.Key("Up")) << program.why();
    ASSERT_TRUE(walk.Key("Up")) << program.why();
    ASSERT_TRUE(walk.Key("Up")) << program.why();
    ASSERT_TRUE(walk.Key("Return")) << program.why();
    SDL_Surface* fuelled = shots.keep(walk.Shot("fuel"));
    ASSERT_NE(fuelled, nullptr);
    EXPECT_GT(DifferingPixels(outfit, fuelled, kResourceUnits), 10) << "the fuel cost nothing";
    ASSERT_TRUE(walk.Key("Down")) << program.why();
    ASSERT_TRUE(walk.Key("Return")) << program.why();
    // Placement has drawn its menu box once it takes a key: the cursor on
    // to the second slot and back.
    ASSERT_TRUE(walk.Key("Right")) << program.why();
    SDL_Surface* placing = shots.keep(walk.Shot("placing"));
    ASSERT_NE(placing, nullptr);
    ASSERT_TRUE(walk.Key("Left")) << program.why();
    ASSERT_TRUE(walk.Key("Return")) << program.why();  // the empty first slot: the part choice
    ASSERT_TRUE(walk.Key("Down")) << program.why();    // the storage bay
    SDL_Surface* choice = shots.keep(walk.Shot("part_choice"));
    ASSERT_TRUE(walk.Key("Return")) << program.why();
    // The cursor moves on from the bay bought: the menu box is placement's
    // again, with nothing of the bay's info box left in it.
    ASSERT_TRUE(walk.Key("Right")) << program.why();
    SDL_Surface* movedOn = shots.keep(walk.Shot("moved_on"));
    ASSERT_NE(movedOn, nullptr);
    EXPECT_LT(DifferingPixels(placing, movedOn, kMenuBox), 20) << "the bay's info box stayed";
    ASSERT_TRUE(walk.Key("Escape")) << program.why();
    SDL_Surface* fitted = shots.keep(walk.Shot("fitted"));
    ASSERT_NE(fitted, nullptr);
    EXPECT_GT(DifferingPixels(fuelled, fitted, kModuleSlot0), 100) << "no module in the first slot";
    EXPECT_GT(DifferingPixels(fuelled, fitted, kResourceUnits), 10) << "the module cost nothing";
    (void)choice;
    ASSERT_TRUE(walk.Key("Escape")) << program.why();
    ASSERT_TRUE(walk.Key("Escape")) << program.why();
    ASSERT_TRUE(program.waitScreenAfterLog("The starbase menu is up.", 20s, 2)) << program.why() << program.logTail();

    // Shipyard: a new cruiser in the third bay of the upper row, then three
    // more crew for it.
    ASSERT_TRUE(walk.ChooseStarbaseItem(2, &why)) << why;
    ASSERT_TRUE(program.waitScreenAfterLog("The shipyard is up.", 20s)) << program.why() << program.logTail();
    SDL_Surface* yard = shots.keep(walk.Shot("shipyard"));
    ASSERT_NE(yard, nullptr);
    EXPECT_GT(DrawnPixels(yard, kMenuBox), 200) << "no shipyard menu";
    EXPECT_GT(MenuTextPixels(yard, kMenuBox), 40) << "no lines in the shipyard menu";
    ASSERT_TRUE(walk.Key("Return")) << program.why();  // ships and crew: the cursor on the flagship's crew
    ASSERT_TRUE(walk.Key("Down")) << program.why();    // the upper row
    ASSERT_TRUE(walk.Key("Right")) << program.why();
    ASSERT_TRUE(walk.Key("Right")) << program.why();
    ASSERT_TRUE(walk.Key("Return")) << program.why();  // the list of new ships
    SDL_Surface* list = shots.keep(walk.Shot("list"));
    ASSERT_TRUE(walk.Key("Return")) << program.why();  // bought: it slides into the bay
    SDL_Surface* bought = shots.keep(walk.Shot("bought"));
    ASSERT_NE(bought, nullptr);
    EXPECT_GT(DifferingPixels(yard, bought, kThirdBay), 100) << "no ship in the bay";
    EXPECT_GT(DifferingPixels(yard, bought, kResourceUnits), 10) << "the ship cost nothing";
    ASSERT_TRUE(walk.Key("Return")) << program.why();  // the new ship picked
    ASSERT_TRUE(walk.Key("Up")) << program.why();
    ASSERT_TRUE(walk.Key("Up")) << program.why();
    ASSERT_TRUE(walk.Key("Up")) << program.why();
    ASSERT_TRUE(walk.Key("Return")) << program.why();
    SDL_Surface* crewed = shots.keep(walk.Shot("crewed"));
    ASSERT_NE(crewed, nullptr);
    EXPECT_GT(DifferingPixels(bought, crewed, kThirdBay), 5) << "the bay's crew did not change";
    EXPECT_GT(DifferingPixels(bought, crewed, kResourceUnits), 5) << "the crew cost nothing";
    (void)list;
    // Up to the flagship's crew and out: the starbase menu stands on
    // Shipyard again, wherever the shipyard's cursor was left.
    ASSERT_TRUE(walk.Key("Up")) << program.why();
    ASSERT_TRUE(walk.Key("Escape")) << program.why();
    ASSERT_TRUE(walk.Key("Escape")) << program.why();
    ASSERT_TRUE(program.waitScreenAfterLog("The starbase menu is up.", 20s, 3)) << program.why() << program.logTail();
    SDL_Surface* back = shots.keep(walk.Shot("back"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Walk::LitStarbaseItem(back), 2) << "the starbase menu's light after the shipyard";

    // Leave; in flight, the flagship menu's roster holds the two escorts of
    // the head start and the new cruiser.
    const uint32_t docked = program.state("ip").frame;
    ASSERT_TRUE(walk.ChooseStarbaseItem(3, &why)) << why;
    ASSERT_TRUE(program.waitState("ip", "flight after the starbase", 100000, 60s,
                                  [&](const fakes::XProgram::State& s) { return s.frame > docked + 2; }))
        << program.why();
    ASSERT_TRUE(walk.Key("Escape")) << program.why();  // the flight menu
    ASSERT_TRUE(walk.Key("Down")) << program.why();  // the flagship's menu
    ASSERT_TRUE(walk.Key("Return")) << program.why();
    ASSERT_TRUE(walk.Key("Down")) << program.why();
    ASSERT_TRUE(walk.Key("Down")) << program.why();
    ASSERT_TRUE(walk.Key("Return")) << program.why();
    SDL_Surface* roster = shots.keep(walk.Shot("roster"));
    ASSERT_NE(roster, nullptr);
    EXPECT_TRUE(program.waitForLog("The roster shows 3 escorts.", 10s)) << program.logTail();
    EXPECT_FALSE(program.ended()) << program.logTail();
}

}  // namespace

}  // namespace starbase_xvfb_test
