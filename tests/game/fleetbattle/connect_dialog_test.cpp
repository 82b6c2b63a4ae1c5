/*
 * Drives the connect dialog without a real input loop: the tests call its input function and
 * button handlers directly, then compare the entries, the dialog's result and the stored netplay
 * settings. An input pass returns 1 while the dialog stays open and 0 once it is finished. The
 * dialog is reached through a global pointer to the fixture's own state, so that pointer has to be
 * set before the first pass and cleared before the fixture goes away. A second fixture runs the
 * real line editor on an entry, with scripted time and keys.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/content/content_fixture.h"
#include "core/options/netplay_settings.h"
#include "core/runtime/alarms.h"
#include "fakes/manual_clock.h"
#include "fakes/scripted_input.h"
#include "game/ui/input_loop.h"
#include "media/input/text_input.h"
#include "game/fleetbattle/connect_dialog.h"
#include "game/state/game_activity.h"
#include "graphics/widgets/widget.h"

namespace connect_dialog_test {

namespace {

class ConnectDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetNetplaySettings();
        ClearActivityFlags(CHECK_ABORT);
        ResetInputSnapshots();  // no key left over from an earlier test
    }
    void TearDown() override
    {
        // The global points into this fixture object, which is destroyed after the test, so it
        // must not outlive it.
        CurrentConnectDialog = nullptr;
        FocusedWidget = nullptr;
        ClearActivityFlags(CHECK_ABORT);
        ResetNetplaySettings();
    }
    // Opens the dialog for a player and runs its first pass.
    void Open(int player)
    {
        state = ConnectDialogState{};
        state.loop.inputFunc = ConnectDialogInput;
        state.player = player;
        // Starts as confirmed, so a test that expects 0 proves that cancel or abort wrote it.
        state.result = 1;
        CurrentConnectDialog = &state;
        ASSERT_EQ(ConnectDialogInput(&state.loop), 1);
    }
    void Type(WidgetTextEntry* entry, const char* text) { std::snprintf(entry->value, sizeof entry->value, "%s", text); }
    ConnectDialogState state{};
};

TEST_F(ConnectDialogTest, ConnectTakesHostPortAndDelay)
{
    Open(1);
    EXPECT_STREQ(ConnectDialogHostEntry()->value, "localhost");
    EXPECT_STREQ(ConnectDialogPortEntry()->value, "21837");
    Type(ConnectDialogHostEntry(), "127.0.0.1");
    Type(ConnectDialogPortEntry(), "4000");
    *ConnectDialogDelayValue() = 5;
    // The handler does not return the outcome: the next pass ends the loop with 0, and result
    // keeps the 1 set by Open.
    ConnectDialogConnect(nullptr, 4);
    EXPECT_EQ(ConnectDialogInput(&state.loop), 0);
    EXPECT_EQ(state.result, 1);
    EXPECT_STREQ(g_netplaySettings[1].host, "127.0.0.1");
    EXPECT_STREQ(g_netplaySettings[1].port, "4000");
    EXPECT_EQ(g_netplaySettings[1].listens, 0);
    EXPECT_EQ(g_inputDelaySetting, 5);
}

TEST_F(ConnectDialogTest, EditsFollowedByCancelChangeNothing)
{
    Open(1);
    Type(ConnectDialogHostEntry(), "first");
    // No closing pass follows, and the second Open replaces the state, so the confirmed host has
    // to survive without either.
    ConnectDialogConnect(nullptr, 4);
    // A second run edits the entries and is cancelled: the confirmed
    // settings must not follow the edited buffers.
    Open(1);
    EXPECT_STREQ(ConnectDialogHostEntry()->value, "first") << "the confirmed text is shown again";
    Type(ConnectDialogHostEntry(), "second");
    Type(ConnectDialogPortEntry(), "1");
    *ConnectDialogDelayValue() = 9;
    ConnectDialogCancel(nullptr, 4);
    EXPECT_EQ(ConnectDialogInput(&state.loop), 0);
    EXPECT_EQ(state.result, 0);
    EXPECT_STREQ(g_netplaySettings[1].host, "first");
    EXPECT_STREQ(g_netplaySettings[1].port, "21837");
    // The 9 is dropped with the cancel; 2 is the delay that the first confirmation left unedited.
    EXPECT_EQ(g_inputDelaySetting, 2);
    // Even after the dialog's own buffers change again.
    Type(ConnectDialogHostEntry(), "third");
    EXPECT_STREQ(g_netplaySettings[1].host, "first");
}

TEST_F(ConnectDialogTest, ListenKeepsTheHost)
{
    const char* host = g_netplaySettings[0].host;
    Open(0);
    Type(ConnectDialogHostEntry(), "ignored");
    Type(ConnectDialogPortEntry(), "5555");
    ConnectDialogListen(nullptr, 4);
    // Compares addresses, not text: listening must leave the host pointer itself alone, whatever
    // was typed in the entry.
    EXPECT_EQ(g_netplaySettings[0].host, host);
    EXPECT_STREQ(g_netplaySettings[0].port, "5555");
    EXPECT_EQ(g_netplaySettings[0].listens, 1);
}

TEST_F(ConnectDialogTest, AnAbortIsNoConfirmation)
{
    Open(1);
    SetActivityFlags(CHECK_ABORT);
    EXPECT_EQ(ConnectDialogInput(&state.loop), 0);
    EXPECT_EQ(state.result, 0);
    EXPECT_STREQ(g_netplaySettings[1].host, "localhost");
}

TEST_F(ConnectDialogTest, LongTextsAreCutToTheEntrySize)
{
    // Settings hold a bare pointer to the host, so the buffer is static. Its zeroed last byte ends
    // the 99 letters.
    static char longHost[100];
    std::memset(longHost, 'h', sizeof longHost - 1);
    g_netplaySettings[1].host = longHost;
    Open(1);
    EXPECT_EQ(int(std::strlen(ConnectDialogHostEntry()->value)), ConnectDialogHostEntry()->maxlen);
    EXPECT_LE(ConnectDialogHostEntry()->maxlen, 30);
}

// Editing an entry runs the common line editor: typed text is added at the
// cursor, select keeps it, cancel gives back the text the entry had.

class ConnectEntryEditTest : public contenttest::ContentTest {
protected:
    void SetUp() override
    {
        // The content is set up before the dialog's first pass and torn down after everything
        // else.
        ContentTest::SetUp();
        ResetNetplaySettings();
        ClearActivityFlags(CHECK_ABORT);
        ResetInputSnapshots();  // no key left over from an earlier test
        state = ConnectDialogState{};
        state.loop.inputFunc = ConnectDialogInput;
        state.player = 1;
        state.result = 1;
        CurrentConnectDialog = &state;
        ASSERT_EQ(ConnectDialogInput(&state.loop), 1);
    }
    void TearDown() override
    {
        CurrentConnectDialog = nullptr;
        FocusedWidget = nullptr;
        ResetNetplaySettings();
        ContentTest::TearDown();
    }
    // Select on the entry, then `typed` arrives and `endKey` ends the edit.
    void Edit(WidgetTextEntry* entry, const char* typed, int endKey)
    {
        // The clock starts at 1000, the alarm delivers the text at 1100 and the end key comes at
        // 1300, so the text is in before the edit closes.
        fakes::ManualClock clock(1000);
        fakes::ScriptedInput input;
        input.add({{1300, MenuCell(endKey), true}});
        Alarm_addAt(
            1100, [](void* t) { PutTextInput(static_cast<const char*>(t), std::strlen(static_cast<const char*>(t))); },
            const_cast<char*>(typed));
        ASSERT_NE(entry->onEdit, nullptr);
        // Returns only when the edit is over, so callers can check the entry's value straight
        // away.
        EXPECT_EQ(entry->onEdit(entry, 4), 1);
        EXPECT_EQ(entry->state, 0u) << "no longer edited";
    }
    ConnectDialogState state{};
};

TEST_F(ConnectEntryEditTest, TypedTextIsKeptOnSelect)
{
    Edit(ConnectDialogHostEntry(), ".lan", KEY_MENU_SELECT);
    EXPECT_STREQ(ConnectDialogHostEntry()->value, "localhost.lan");
    EXPECT_STREQ(g_netplaySettings[1].host, "localhost") << "nothing is confirmed yet";
}

TEST_F(ConnectEntryEditTest, CancelGivesBackTheText)
{
    // Had the text been kept, the entry would read 2183799.
    Edit(ConnectDialogPortEntry(), "99", KEY_MENU_EDIT_CANCEL);
    EXPECT_STREQ(ConnectDialogPortEntry()->value, "21837");
}

TEST_F(ConnectEntryEditTest, TypingStopsAtTheEntrySize)
{
    WidgetTextEntry* host = ConnectDialogHostEntry();
    // The 9 letters of localhost and 36 typed ones make 45, more than the entry takes.
    Edit(host, "abcdefghijklmnopqrstuvwxyz0123456789", KEY_MENU_SELECT);
    EXPECT_EQ(int(std::strlen(host->value)), host->maxlen);
    // Nine old letters and the first three typed ones: the surplus is lost at the end, not the
    // start.
    EXPECT_EQ(std::strncmp(host->value, "localhostabc", 12), 0);
}

}  // namespace

}  // namespace connect_dialog_test
