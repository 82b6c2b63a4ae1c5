// The key configuration: default and player key files through the resource
// index, the setup menu's calls on flight bindings, saving, and hostile key
// files.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "core/options/option_globals.h"
#include "core/resources/resource_types.h"
#include "input_events_support.h"
#include "key_config_fixture.h"

namespace key_config_test {

using namespace inputtest;

namespace {

// Runs the key configuration from key files to cells. Each test writes menu and flight files into
// the fixture's directories, starts the configuration, sends key events and reads the cells or the
// stored gestures. Later tests change flight bindings through the setup menu's calls, which also
// change the resource index that saving writes out. Rebinding blocks until an input arrives, so it
// runs on a second thread while the test thread sends events. The last tests cover damaged files,
// missing files and bad cell vectors.
constexpr int kMenuUp = 5;
constexpr int kMenuSelect = 9;
constexpr int kMenuCancel = 10;
constexpr int kWeapon = 4;
constexpr int kThrust = 7;

// Numbers in the file count from 1: "select.2" becomes gestures[1] of the select control.
const char* const kMenuKey =
    "up.1 = STRING:key Up\n"
    "select.1 = STRING:key Return\n"
    "select.2 = STRING:joystick 0 button 0\n"
    "cancel.1 = STRING:key Escape\n";

// The first number is the flight template, also counted from 1, so "2.up.1" drives flight[1][0].
// Return and Up are bound in the menu file too, which lets one key press reach two cells.
const char* const kVrnKey =
    "version = INT32:1\n"
    "1.weapon.1 = STRING:key Return\n"
    "1.thrust.1 = STRING:key Up\n"
    "2.up.1 = STRING:key w\n";

TEST_F(KeyConfigTest, EventsBeforeStartUpAreIgnored)
{
    Content("menu.key", kMenuKey);
    // This press must leave no trace: it is neither counted now nor replayed once the bindings
    // exist.
    Send(KeyDown(SDLK_UP));
    Init();
    EXPECT_EQ(cells.menu[kMenuUp].load(), 0);
    Send(KeyDown(SDLK_UP));
    EXPECT_EQ(Held(cells.menu[kMenuUp]), 1);
}

TEST_F(KeyConfigTest, DefaultFilesBindMenuAndFlightCells)
{
    Content("menu.key", kMenuKey);
    Content("vrn.key", kVrnKey);
    Init();

    Send(KeyDown(SDLK_RETURN));
    EXPECT_EQ(Held(cells.menu[kMenuSelect]), 1);
    // The same press counts in the menu cell and in the flight cell, as both files bind Return.
    EXPECT_EQ(Held(cells.flight[0][kWeapon]), 1);
    Send(KeyDown(SDLK_UP));
    EXPECT_EQ(Held(cells.menu[kMenuUp]), 1);
    EXPECT_EQ(Held(cells.flight[0][kThrust]), 1);
    Send(KeyDown(SDLK_w));
    EXPECT_EQ(Held(cells.flight[1][0]), 1);
    Send(KeyUp(SDLK_RETURN));
    // After the release the held count is 0 but the latch stays, so a press shorter than one poll
    // is still seen. It goes only when the latches are cleared.
    EXPECT_EQ(cells.menu[kMenuSelect].load(), kControlPressLatch);
    ClearControlPressLatches();
    EXPECT_EQ(cells.menu[kMenuSelect].load(), 0);

    EXPECT_STREQ(DefaultMenuControls[kMenuSelect].name, "select");
    EXPECT_EQ(MenuControls[kMenuSelect].gestures[1].type, VCONTROL_BUTTON);
    EXPECT_EQ(MenuControls[kMenuSelect].gestures[2].type, VCONTROL_NONE);
    VControl_Gesture weapon = GetFlightGesture(0, kWeapon, 0);
    EXPECT_EQ(weapon.type, VCONTROL_KEY);
    EXPECT_EQ(weapon.keyOrPort, SDLK_RETURN);
    EXPECT_EQ(GetFlightGesture(0, kWeapon, 1).type, VCONTROL_NONE);
}

TEST_F(KeyConfigTest, PlayerMenuFileReplacesTheDefaults)
{
    Content("menu.key", kMenuKey);
    Config("override.cfg", "up.1 = STRING:key k\ncancel.1 = INT32:5\n");
    Init();
    Send(KeyDown(SDLK_UP));
    // Up is bound only in the default file, and the player's file replaces that set and is not
    // merged with it.
    EXPECT_EQ(cells.menu[kMenuUp].load(), 0);
    Send(KeyDown(SDLK_k));
    EXPECT_EQ(Held(cells.menu[kMenuUp]), 1);
    // A value that is not a STRING binds nothing.
    Send(KeyDown(SDLK_ESCAPE));
    EXPECT_EQ(cells.menu[kMenuCancel].load(), 0);

    // The defaults stay readable in their own table while MenuControls holds the player's set.
    EXPECT_EQ(DefaultMenuControls[kMenuUp].gestures[0].keyOrPort, SDLK_UP);
    EXPECT_EQ(MenuControls[kMenuUp].gestures[0].keyOrPort, SDLK_k);
    EXPECT_EQ(MenuControls[kMenuCancel].gestures[0].type, VCONTROL_NONE);
}

TEST_F(KeyConfigTest, VersionInThePlayersFlightFileDecidesWhetherDefaultsAreRead)
{
    struct Case {
        // In the second case the default weapon.1 (Return) replaces the player's F1, but weapon.2
        // has no default and keeps F1, so both are bound. In the third case F1 stood only in
        // weapon.1 and is lost.
        const char* flight;
        bool weaponOnF1, weaponOnReturn, thrustOnUp;
    } cases[] = {
        // Current file: the player's bindings alone.
        {"version = INT32:2\n1.weapon.1 = STRING:key F1\n", true, false, false},
        // No version: the defaults are read afterwards and win where both
        // files define a key; the player's other keys stay.
        {"1.weapon.1 = STRING:key F1\n1.weapon.2 = STRING:key F1\n", true, true, true},
        {"1.weapon.1 = STRING:key F1\n", false, true, true},
    };
    for (const Case& c : cases) {
        Content("vrn.key", kVrnKey);
        Config("flight.cfg", c.flight);
        // Without this the index would still hold the bindings read in the previous pass.
        Res_uninit();
        Res_initTypes();
        Init();
        for (SDL_Keycode k : {SDLK_F1, SDLK_RETURN, SDLK_UP})
            Send(KeyDown(k));
        // Looks through the four slots of the control, because the case says which keys are bound
        // and not in which slot.
        bool f1Bound = false, returnBound = false;
        for (int k = 0; k < 4; ++k) {
            VControl_Gesture g = GetFlightGesture(0, kWeapon, k);
            f1Bound |= g.type == VCONTROL_KEY && g.keyOrPort == SDLK_F1;
            returnBound |= g.type == VCONTROL_KEY && g.keyOrPort == SDLK_RETURN;
        }
        EXPECT_EQ(f1Bound, c.weaponOnF1) << c.flight;
        EXPECT_EQ(returnBound, c.weaponOnReturn) << c.flight;
        EXPECT_EQ(Held(cells.flight[0][kThrust]) == 1, c.thrustOnUp) << c.flight;
        uninitKeyConfig();
        initialised = false;
        // The keys pressed in this pass are never released, so their counts would carry over into
        // the next.
        cells.clear();
    }
}

TEST_F(KeyConfigTest, DescribesFlightBindingsForTheSetupMenu)
{
    Content("vrn.key", kVrnKey);
    Init();
    // Layout 0 prints plain numbers, such as "J0 A4 +", while layouts 1 to 3 print that
    // controller's own labels in brackets: the same axis is "[J0 L2+]" on layout 2.
    struct Case {
        VControl_Gesture g;
        int layout;
        const char* text;
    } cases[] = {
        {{VCONTROL_KEY, SDLK_KP_ENTER, 0, 0}, 0, "Keypad-Enter"},
        {{VCONTROL_AXIS, 0, 4, 1}, 2, "[J0 L2+]"},
        {{VCONTROL_AXIS, 0, 4, 1}, 0, "J0 A4 +"},
        {{VCONTROL_AXIS, 1, 1, -1}, 1, "[J1 LS V-]"},
        {{VCONTROL_AXIS, 0, 5, 1}, 3, "[J0 ZR+]"},
        {{VCONTROL_BUTTON, 1, 0, 0}, 2, "[J1 \u2573]"},
        {{VCONTROL_BUTTON, 0, 20, 0}, 2, "[J0 TouchPad]"},
        {{VCONTROL_BUTTON, 0, 9, 0}, 3, "[J0 L]"},
        {{VCONTROL_BUTTON, 0, 9, 0}, 0, "J0 B9"},
        {{VCONTROL_HAT, 0, 0, kHatUp}, 1, ""},
        {{VCONTROL_NONE, 0, 0, 0}, 1, ""},
    };
    for (const Case& c : cases) {
        g_optControllerType = c.layout;
        // The old content shows that a gesture without a description, such as a hat, empties the
        // buffer.
        char buf[40] = "junk";
        // With a gesture given, the slot indexes are not used (callers pass -1).
        InterrogateInputState(-1, -1, -1, buf, sizeof buf, &c.g);
        EXPECT_STREQ(buf, c.text) << c.layout;
    }
    g_optControllerType = 0;

    char buf[40];
    InterrogateInputState(0, kWeapon, 0, buf, sizeof buf, nullptr);
    EXPECT_STREQ(buf, "Return");
    // Four bytes hold three characters and the terminator.
    InterrogateInputState(0, kWeapon, 0, buf, 4, nullptr);  // cut to the buffer
    EXPECT_STREQ(buf, "Ret");
    // Each triple breaks one limit: template 2 of 2, control 8 of 8, slot 4 of 4, and a negative
    // template.
    for (auto [p, j, k] : {std::tuple{2, 0, 0}, std::tuple{0, 8, 0}, std::tuple{0, 0, 4}, std::tuple{-1, 0, 0}}) {
        std::strcpy(buf, "junk");
        InterrogateInputState(p, j, k, buf, sizeof buf, nullptr);
        EXPECT_STREQ(buf, "");
    }
    // Exactly four also proves that the calls above with -1 indexes and a gesture logged nothing.
    EXPECT_EQ(log.count("InterrogateInputState(): invalid control index"), 4u);
}

TEST_F(KeyConfigTest, RemovingABindingUnbindsItAndForgetsItsKey)
{
    Content("vrn.key", kVrnKey);
    Init();
    // Slots run from 0 to 3, so 4 is the first bad one. The call must log and leave the index
    // alone.
    RemoveInputState(0, kWeapon, 4);
    EXPECT_TRUE(log.contains("RemoveInputState(): invalid control index"));
    EXPECT_TRUE(Res_hasKey("keys.1.weapon.1"));

    RemoveInputState(0, kWeapon, 0);
    // The index key is made of the prefix "keys." and numbers counted from 1, so template 0 and
    // slot 0 become "keys.1.weapon.1". If it stayed, a later save would write the binding again.
    EXPECT_FALSE(Res_hasKey("keys.1.weapon.1"));
    EXPECT_EQ(GetFlightGesture(0, kWeapon, 0).type, VCONTROL_NONE);
    Send(KeyDown(SDLK_RETURN));
    EXPECT_EQ(cells.flight[0][kWeapon].load(), 0);
}

// Rebinding runs on the game thread and waits for the main thread's next
// input.
TEST_F(KeyConfigTest, RebindTakesTheNextInputAndSavesToTheFlightFile)
{
    Content("vrn.key", kVrnKey);
    Init();
    // The call blocks until it gets an input, so it needs a thread of its own; this thread plays
    // the main thread.
    auto rebind = std::async(std::launch::async, [] { return RebindInputState(0, kWeapon, 0); });
    // Keep pressing until the rebind has taken the key.
    while (rebind.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
        // One press is not enough, since it could come before the other thread has begun to wait.
        Send(KeyDown(SDLK_F3));
        Send(KeyUp(SDLK_F3));
    }
    // The result is 1 for a new binding, 0 when the wait is given up and -1 for a bad index.
    EXPECT_EQ(rebind.get(), 1);
    EXPECT_STREQ(Res_getString("keys.1.weapon.1"), "key F3");
    EXPECT_EQ(RebindInputState(0, kWeapon, 9), -1);
    EXPECT_TRUE(log.contains("RebindInputState(): invalid control index"));

    SaveKeyBindings(g_configDir, "flight.cfg");
    std::string saved = ReadConfig("flight.cfg");
    // The file holds the key without the "keys." prefix that it has in the index.
    EXPECT_NE(saved.find("1.weapon.1 = STRING:key F3"), std::string::npos) << saved;
    EXPECT_NE(saved.find("version = "), std::string::npos) << saved;

    // Next start: the player's file is current, so the defaults stay out.
    uninitKeyConfig();
    initialised = false;
    Res_uninit();
    Res_initTypes();
    cells.clear();
    Init();
    // The default file still binds Return to weapon, so an untouched cell shows that it was not
    // read.
    Send(KeyDown(SDLK_RETURN));
    EXPECT_EQ(cells.flight[0][kWeapon].load(), 0);
    Send(KeyDown(SDLK_F3));
    EXPECT_EQ(Held(cells.flight[0][kWeapon]), 1);
}

TEST_F(KeyConfigTest, RebindGivesUpWhenTheProgramQuits)
{
    Content("vrn.key", kVrnKey);
    Init();
    // One case for each way out of the wait: the quit flag and the registered abort check.
    struct Case {
        bool quit;
        bool abort;
    } cases[] = {{true, false}, {false, true}};
    for (const Case& c : cases) {
        // Static, so the lambda below can read it without a capture. It is set again in each pass
        // because a static is initialised only once.
        static std::atomic<bool> aborting;
        aborting = false;
        SetInputAbortCheck([] { return aborting.load(); });
        auto rebind = std::async(std::launch::async, [] { return RebindInputState(0, kThrust, 0); });
        // A timeout is the wanted result here: it shows that the call is really waiting before the
        // flag is raised.
        EXPECT_EQ(rebind.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
        if (c.quit)
            QuitRequested = 1;
        if (c.abort)
            aborting = true;
        ASSERT_EQ(rebind.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        EXPECT_EQ(rebind.get(), 0);
        QuitRequested = 0;
    }
    // The default file had bound thrust. A rebind that is given up does not put the old binding
    // back.
    EXPECT_FALSE(Res_hasKey("keys.1.thrust.1"));
}

TEST_F(KeyConfigTest, FailedSaveKeepsThePreviousFile)
{
    Content("vrn.key", kVrnKey);
    const std::string old = "version = INT32:1\n1.weapon.1 = STRING:key F9\n";
    Config("flight.cfg", old);
    Init();
    // Makes the bindings differ from the file, so a save that went through would show.
    RemoveInputState(0, kWeapon, 0);
    // The temporary file cannot be made: a directory has its name.
    qiotest::WriteNative(dir / "config/flight.cfg.tmp/blocker", "");
    SaveKeyBindings(g_configDir, "flight.cfg");
    // The old text survives whole because the new one is written under the temporary name first.
    EXPECT_EQ(ReadConfig("flight.cfg"), old);
}

TEST_F(KeyConfigTest, HostileKeyFilesAreRefusedSoftly)
{
    std::string menu;
    // Ten thousand lines share nine keys, "select.0" to "select.8", so later lines define the same
    // keys again with other unknown names.
    for (int i = 0; i < 10000; ++i)
        menu += "select." + std::to_string(i % 9) + " = STRING:key NoSuchKey" + std::to_string(i) + "\n";
    menu += "up.1 = STRING:joystick 99999999999999999999999 axis 1 positive\n";
    menu += "up.2 = STRING:joystick 0 axis 2147483647 positive\n";
    menu += "up.3 = STRING:joystick -5 button 3\n";
    menu += "down.1 = STRING:" + std::string(5000, 'x') + "\n";
    menu += std::string("left.1 = STRING:key \x01\xff\xfe\n");
    menu += "garbage line without equals\n= STRING:key a\n";
    menu += "right.1 = STRING:key Right\n";
    Content("menu.key", menu);
    // The explicit length of 9 keeps the leading zero bytes, which would otherwise end the string
    // at once.
    Content("vrn.key", std::string("\0\0\0binary", 9) + "\n1.up.1 = STRING:joystick 1 hat 9 up\n");
    Init();
    // The quote is left open on purpose, so whichever of the numbered names is logged will match.
    EXPECT_TRUE(log.contains("VControl: Illegal key name 'NoSuchKey"));
    EXPECT_TRUE(log.contains("VControl: Expected integer on config line -1"));
    EXPECT_NE(parseOutput.find("Error parsing"), std::string::npos);

    Send(KeyDown(SDLK_RIGHT));
    // The binding for right stands after the damaged lines, so reading must have gone on past
    // them.
    EXPECT_EQ(Held(cells.menu[8]), 1);
    Send(KeyDown(SDLK_a));
    EXPECT_EQ(cells.menu[kMenuSelect].load(), 0);
    // The huge port is refused; an axis number beyond the controller's parses
    // and is refused when a controller takes the port.
    EXPECT_EQ(MenuControls[kMenuUp].gestures[0].type, VCONTROL_NONE);
    // The number 2147483647 is the largest 32-bit signed integer, so it still parses. A port of -5
    // parses as well, which is why the third slot holds a button.
    EXPECT_EQ(MenuControls[kMenuUp].gestures[1].type, VCONTROL_AXIS);
    EXPECT_EQ(MenuControls[kMenuUp].gestures[2].type, VCONTROL_BUTTON);
}

TEST_F(KeyConfigTest, MissingFilesLeaveEverythingUnbound)
{
    // Init itself asserts a result of 0, so missing key files do not stop the start.
    Init();
    EXPECT_TRUE(log.contains("Could not load controller mappings from " + dir.path() + "/gamecontrollerdb.txt"));
    for (const MenuControlEntry& e : MenuControls)
        for (const VControl_Gesture& g : e.gestures)
            EXPECT_EQ(g.type, VCONTROL_NONE);
    Send(KeyDown(SDLK_RETURN));
    for (const ControlState& c : cells.menu)
        EXPECT_EQ(c.load(), 0);
}

TEST_F(KeyConfigTest, ControllerMappingsAreLoadedFromTheContentDirectory)
{
    // A file with only a comment still counts as loaded, so the message depends on the file and
    // not on its mappings.
    Content("gamecontrollerdb.txt", "# no mappings\n");
    Init();
    EXPECT_FALSE(log.contains("Could not load controller mappings"));
}

}  // namespace

namespace {

using KeyConfigDeathTest = KeyConfigTest;

TEST_F(KeyConfigDeathTest, BadInputVectorsEndTheProgram)
{
    // In this style the child process runs the test again from the start instead of going on from
    // a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern is matched against the child's standard error, so the log is sent there first.
    EXPECT_EXIT(
        {
            SetLogStream(stderr);
            KMX_SetInputVectors(cells.menu, -1, &cells.flight[0][0], 2, 8);
        },
        testing::ExitedWithCode(1), "KMX_SetInputVectors\\(\\): invalid vector size");
    // Empty vectors pass registration, and it is the start of the configuration that refuses them;
    // the function name in the pattern tells the two exits apart.
    EXPECT_EXIT(
        {
            SetLogStream(stderr);
            KMX_SetInputVectors(nullptr, 0, nullptr, 0, 0);
            initKeyConfig();
        },
        testing::ExitedWithCode(1), "initKeyConfig\\(\\): invalid input vectors");
}

}  // namespace

}  // namespace key_config_test
