// The key names and the text form of gestures in the key files.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "fakes/log_capture.h"
#include "media/input/key_names.h"
#include "media/input/vcontrol.h"

namespace gesture_text_test {

namespace {

// Checks the key name table and the text form of gestures without a config file or SDL events. The
// table is tested first by its end rows and its uniqueness, then by lookups that ignore case.
// Gestures are then parsed from text and printed back, so the parser and the printer check each
// other. Bad text must leave an empty gesture, a log message and a line on standard output, and
// overlong text must be cut.
TEST(KeyNames, TableHasOneRowPerGlyphEndingInUnknown)
{
    EXPECT_STREQ(KeyNameTable[0].name, "Backspace");
    EXPECT_EQ(KeyNameTable[0].code, SDLK_BACKSPACE);
    EXPECT_STREQ(KeyNameTable[kKeyNameCount - 1].name, "Unknown");
    EXPECT_EQ(KeyNameTable[kKeyNameCount - 1].code, 0);
    // Every named key has its own code, so name and row round-trip.
    std::set<SDL_Keycode> codes;
    // Stops before the last row, whose code 0 would fail the check for a nonzero code.
    for (int i = 0; i < kKeyNameCount - 1; ++i) {
        EXPECT_NE(KeyNameTable[i].code, 0) << KeyNameTable[i].name;
        // The set's insert returns false in second for a code already seen, so two rows sharing a
        // code fail here.
        EXPECT_TRUE(codes.insert(KeyNameTable[i].code).second) << KeyNameTable[i].name;
        EXPECT_EQ(KeyCodeToIndex(KeyNameToCode(KeyNameTable[i].name)), i) << KeyNameTable[i].name;
    }
}

TEST(KeyNames, LookupsByNameAndCode)
{
    // Both "a" and "A" give row 44, and "keypad-enter" finds the row spelled "Keypad-Enter": names
    // match in either case, but the table's spelling is what comes back.
    struct Case {
        const char* name;
        SDL_Keycode code;
        int index;
    } cases[] = {
        {"Backspace", SDLK_BACKSPACE, 0}, {"Hash", '#', 9},
        {"a", 'a', 44},                   {"A", 'a', 44},
        {"keypad-enter", SDLK_KP_ENTER, 86}, {"Up", SDLK_UP, 88},
        {"F15", SDLK_F15, 111},           {"LeftAlt", SDLK_LALT, 117},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyNameToCode(c.name), c.code) << c.name;
        EXPECT_EQ(KeyCodeToIndex(c.code), c.index) << c.name;
    }
    EXPECT_STREQ(KeyCodeToName(SDLK_KP_ENTER), "Keypad-Enter");
    // Code 0 is also the answer for a name that is not found, so a caller cannot tell the
    // "Unknown" row from a missing name.
    EXPECT_EQ(KeyNameToCode("Unknown"), 0);
    EXPECT_EQ(KeyNameToCode("NoSuchKey"), 0);
    EXPECT_EQ(KeyNameToCode(nullptr), 0);
    EXPECT_STREQ(KeyCodeToName('%'), "Unknown");
    // A code with no row gets the index of the last row, 118, and not a negative number, so the
    // result can index the table.
    EXPECT_EQ(KeyCodeToIndex('%'), 118);
}

// The printed form is kept apart from the input because printing normalises: "  KEY \t Return
// trailing words" comes back as "key Return".
struct ParseCase {
    const char* text;
    VControl_Gesture gesture;
    const char* printed;
};

TEST(GestureText, ParsesAndPrintsEveryForm)
{
    const ParseCase cases[] = {
        {"key Up", {VCONTROL_KEY, SDLK_UP, 0, 0}, "key Up"},
        {"key keypad-enter", {VCONTROL_KEY, SDLK_KP_ENTER, 0, 0}, "key Keypad-Enter"},
        {"  KEY \t Return  trailing words", {VCONTROL_KEY, SDLK_RETURN, 0, 0}, "key Return"},
        {"joystick 0 axis 1 negative", {VCONTROL_AXIS, 0, 1, -1}, "joystick 0 axis 1 negative"},
        {"Joystick 1 AXIS 4 Positive", {VCONTROL_AXIS, 1, 4, 1}, "joystick 1 axis 4 positive"},
        {"joystick 1 button 20", {VCONTROL_BUTTON, 1, 20, 0}, "joystick 1 button 20"},
        {"joystick 0 hat 0 up", {VCONTROL_HAT, 0, 0, kHatUp}, "joystick 0 hat 0 up"},
        {"joystick 0 hat 2 left", {VCONTROL_HAT, 0, 2, kHatLeft}, "joystick 0 hat 2 left"},
    };
    for (const ParseCase& c : cases) {
        // Filled with 9s so that a field the parser leaves unwritten shows up, such as index and
        // direction of a key gesture, which must become 0.
        VControl_Gesture g{9, 9, 9, 9};
        VControl_ParseGesture(&g, c.text);
        EXPECT_EQ(g.type, c.gesture.type) << c.text;
        EXPECT_EQ(g.keyOrPort, c.gesture.keyOrPort) << c.text;
        EXPECT_EQ(g.index, c.gesture.index) << c.text;
        EXPECT_EQ(g.direction, c.gesture.direction) << c.text;
        char buf[64];
        VControl_DumpGesture(buf, sizeof buf, &g);
        EXPECT_STREQ(buf, c.printed) << c.text;
    }
    VControl_Gesture none{VCONTROL_NONE, 0, 0, 0};
    // Starts as "x" to prove that printing an empty gesture writes a terminator and does not just
    // return.
    char buf[8] = "x";
    VControl_DumpGesture(buf, sizeof buf, &none);
    EXPECT_STREQ(buf, "");
}

TEST(GestureText, FaultsLeaveNoGestureAndSayWhy)
{
    // The text comes from a string and not from a file, so the messages carry line -1. The number
    // 4294967297 is 2^32 + 1, which would turn into button 1 if it were cut to 32 bits; it must be
    // refused instead.
    struct Case {
        const char* text;
        const char* logged;
    } cases[] = {
        {"key Foo", "VControl: Illegal key name 'Foo' on config file line -1"},
        {"key", "VControl: Illegal key name '' on config file line -1"},
        {"mouse 1", "VControl: Expected 'key' or 'joystick' on config file line -1"},
        {"", "VControl: Expected 'key' or 'joystick'"},
        {"joystick x axis 1 positive", "VControl: Expected integer on config line -1"},
        {"joystick 0 axis 1x positive", "VControl: Expected integer on config line -1"},
        {"joystick 99999999999999999999 button 1", "VControl: Expected integer on config line -1"},
        {"joystick 0 button 4294967297", "VControl: Expected integer on config line -1"},
        {"joystick 0 button", "VControl: Expected integer on config line -1"},
        {"joystick 0 slider 1", "VControl: Expected 'axis', 'button', or 'hat' on config file line -1"},
        {"joystick 0 axis 1 sideways", "VControl: Expected 'positive' or 'negative' on config file line -1"},
        {"joystick 0 axis 1", "VControl: Expected 'positive' or 'negative'"},
        {"joystick 0 hat 0 diagonal", "VControl: Expected 'left', 'right', 'up' or 'down' on config file line -1"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        // The reason goes to the log while the rejected text goes to standard output, so both are
        // captured.
        testing::internal::CaptureStdout();
        VControl_Gesture g{9, 9, 9, 9};
        VControl_ParseGesture(&g, c.text);
        std::string out = testing::internal::GetCapturedStdout();
        // The type was 9 before the call, so the parser itself must have reset it.
        EXPECT_EQ(g.type, VCONTROL_NONE) << c.text;
        EXPECT_TRUE(log.contains(c.logged)) << c.text << "\n" << log.text();
        EXPECT_EQ(out, std::string("Error parsing ") + c.text + "\n");
    }
}

TEST(GestureText, LongTextAndTokensAreCutNotOverrun)
{
    std::string longName(500, 'k');
    VControl_Gesture g{};
    LogCapture log;
    testing::internal::CaptureStdout();
    VControl_ParseGesture(&g, ("key " + longName).c_str());
    // Ends the capture and drops the text; only the log matters here.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(g.type, VCONTROL_NONE);
    // The name in the message is the token cut to 63 characters.
    EXPECT_TRUE(log.contains("'" + std::string(63, 'k') + "'"));

    // A valid gesture followed by a long tail still parses.
    VControl_ParseGesture(&g, ("key Space " + longName).c_str());
    // The first parse left the type at VCONTROL_NONE, so this value comes from the second. Its
    // text is 510 characters long, yet only the first two tokens count.
    EXPECT_EQ(g.type, VCONTROL_KEY);
    EXPECT_EQ(g.keyOrPort, SDLK_SPACE);
}

}  // namespace

}  // namespace gesture_text_test
