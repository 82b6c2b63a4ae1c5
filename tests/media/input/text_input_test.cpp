// Typed text through the event handler: UTF-8 into the ring, the full ring,
// the text mode and the keypad in text mode.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "input_events_support.h"
#include "key_config_fixture.h"
#include "media/input/input_events.h"

namespace text_input_test {

using namespace inputtest;

namespace {

class TextInputTest : public KeyConfigTest {
protected:
    void SetUp() override
    {
        KeyConfigTest::SetUp();
        Content("menu.key", "select.1 = STRING:key Keypad-5\nselect.2 = STRING:key Space\nup.1 = STRING:key Up\n");
        Init();
    }
    void TearDown() override
    {
        EndTextInput();
        KeyConfigTest::TearDown();
    }
    std::vector<uint32_t> Drain()
    {
        std::vector<uint32_t> out;
        while (uint32_t ch = PopTextInputChar())
            out.push_back(ch);
        return out;
    }
};

TEST_F(TextInputTest, Utf8TextArrivesAsCodePoints)
{
    struct Case {
        std::vector<unsigned char> bytes;
        std::vector<uint32_t> chars;
    } cases[] = {
        {{'H', 'i'}, {'H', 'i'}},
        {{0xC3, 0xA9}, {0xE9}},                         // e acute
        {{0xE2, 0x82, 0xAC}, {0x20AC}},                 // euro sign
        {{0xF0, 0x9F, 0x98, 0x80, 'x'}, {0xFFFD, 'x'}},  // four bytes: the replacement character
        {{'a', 0xC0, 0x80, 'b'}, {'a'}},                // a decoded 0 ends the text
        // A lead byte whose continuation is missing stops at the end.
        {{'a', 0xE2, 0x82}, {'a'}},
        {{'a', 0xC3}, {'a'}},
    };
    for (const Case& c : cases) {
        SDL_Event e = TextEvent(reinterpret_cast<const char*>(c.bytes.data()), c.bytes.size());
        Send(e);
        EXPECT_EQ(Drain(), c.chars);
    }
}

TEST_F(TextInputTest, DecodingStopsAtTheEndOfTheEventText)
{
    // 32 bytes with no NUL: a lead byte in the last place must not read on.
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::memset(e.text.text, 'z', sizeof e.text.text);
    e.text.text[sizeof e.text.text - 1] = static_cast<char>(0xE2);
    Send(e);
    std::vector<uint32_t> chars = Drain();
    EXPECT_EQ(chars.size(), sizeof e.text.text - 1);
}

TEST_F(TextInputTest, RingKeeps255CharactersAndTheLastPut)
{
    EXPECT_EQ(PopTextInputChar(), 0u);
    EXPECT_EQ(GetLastTextInputChar(), 0u);
    for (int i = 0; i < 300; ++i) {
        char ch[2] = {static_cast<char>('a' + i % 26), 0};
        Send(TextEvent(ch, 1));
    }
    EXPECT_EQ(GetLastTextInputChar(), static_cast<uint32_t>('a' + 254 % 26));
    std::vector<uint32_t> chars = Drain();
    ASSERT_EQ(chars.size(), 255u);
    EXPECT_EQ(chars.front(), 'a');
    EXPECT_EQ(chars.back(), static_cast<uint32_t>('a' + 254 % 26));
    Send(TextEvent("Q", 1));
    EXPECT_EQ(Drain(), std::vector<uint32_t>{'Q'});
}

TEST_F(TextInputTest, ModeChangesEmptyTheRingAndResetTheCells)
{
    Send(KeyDown(SDLK_UP));
    Send(TextEvent("ab", 2));
    BeginTextInput();
    EXPECT_TRUE(TextInputModeOn());
    EXPECT_EQ(cells.menu[5].load(), 0);
    EXPECT_EQ(PopTextInputChar(), 0u);
    EXPECT_EQ(GetLastTextInputChar(), 0u);

    Send(TextEvent("c", 1));
    FlushTextInput();
    EXPECT_TRUE(TextInputModeOn());
    EXPECT_EQ(PopTextInputChar(), 0u);

    EndTextInput();
    EXPECT_FALSE(TextInputModeOn());
}

// The key that opens a text entry types its own character as the event
// after its press; the game thread may turn text mode on between the two.
TEST_F(TextInputTest, TheTextOfTheKeyThatOpensTheEntryIsNotTyped)
{
    for (bool modeOnBetween : {false, true}) {
        EndTextInput();
        Send(KeyDown(SDLK_SLASH));
        if (modeOnBetween)
            BeginTextInput();
        Send(TextEvent("/", 1));
        Send(KeyUp(SDLK_SLASH));
        if (!modeOnBetween)
            BeginTextInput();
        EXPECT_EQ(Drain(), std::vector<uint32_t>{}) << modeOnBetween;
        EXPECT_EQ(GetLastTextInputChar(), 0u) << modeOnBetween;

        // What is typed once the entry is open is kept, the same key too.
        Send(KeyDown(SDLK_SLASH));
        Send(TextEvent("/", 1));
        Send(KeyUp(SDLK_SLASH));
        Send(KeyDown(SDLK_a));
        Send(TextEvent("a", 1));
        EXPECT_EQ(Drain(), (std::vector<uint32_t>{'/', 'a'})) << modeOnBetween;
    }
    // Text that comes with no key press (an input method) is kept.
    Send(KeyUp(SDLK_a));
    Send(TextEvent("b", 1));
    EXPECT_EQ(Drain(), std::vector<uint32_t>{'b'});
}

TEST_F(TextInputTest, KeypadTypesTextWithNumLockInTextMode)
{
    struct Case {
        bool textMode;
        Uint16 mod;
        bool presses;
    } cases[] = {
        {true, KMOD_NUM, false},
        {true, KMOD_NONE, true},
        {false, KMOD_NUM, true},
    };
    for (const Case& c : cases) {
        if (c.textMode)
            BeginTextInput();
        else
            EndTextInput();
        Send(KeyDown(SDLK_KP_5, c.mod));
        EXPECT_EQ(Held(cells.menu[9]) == 1, c.presses) << c.textMode << " " << c.mod;
        Send(KeyUp(SDLK_KP_5, c.mod));
        cells.menu[9] = 0;
    }
    // Other keys still act in text mode.
    BeginTextInput();
    Send(KeyDown(SDLK_UP, KMOD_NUM));
    EXPECT_EQ(Held(cells.menu[5]), 1);
}

TEST_F(TextInputTest, SpaceTypesTextAndSelectsNothingInTextMode)
{
    for (bool textMode : {true, false}) {
        if (textMode)
            BeginTextInput();
        else
            EndTextInput();
        Send(KeyDown(SDLK_SPACE));
        EXPECT_EQ(Held(cells.menu[9]) == 1, !textMode) << textMode;
        Send(KeyUp(SDLK_SPACE));
        cells.menu[9] = 0;
    }
}

// A field that opens sets the text mode on the game's thread; SDL makes a
// key's text only while its text input is on. The key that comes first after
// the field opened must find it on, though no event came in between.
TEST_F(TextInputTest, SdlTextInputFollowsTheModeBeforeAnyEvent)
{
    EndTextInput();
    Send(KeyDown(SDLK_a));
    Send(KeyUp(SDLK_a));
    ASSERT_FALSE(SDL_IsTextInputActive());
    BeginTextInput();
    SyncInputModes();
    EXPECT_TRUE(SDL_IsTextInputActive());
    EndTextInput();
    SyncInputModes();
    EXPECT_FALSE(SDL_IsTextInputActive());
}

}  // namespace

}  // namespace text_input_test
