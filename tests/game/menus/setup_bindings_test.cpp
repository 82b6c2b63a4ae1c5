// The setup menu's key bindings: equal gestures, the conflict rules of the
// menu controls, rebinding through a menu key entry, reverting, and the
// player's menu key file.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "core/text/string_bank.h"
#include "game/menus/setup_bindings.h"
#include "game/menus/setup_texts.h"
#include "game/menus/setup_widgets.h"
#include "game/state/game_activity.h"
#include "media/input/input_events_support.h"
#include "media/input/key_config_fixture.h"

namespace setup_bindings_test {

using namespace inputtest;

namespace {

// The same number picks a control in SetupMenuControlEntries, MenuControls and cells.menu, so
// these four must follow the order of the menu controls.
constexpr int kFullscreen = 4;
constexpr int kSelect = 9;
constexpr int kSpecial = 11;
constexpr int kPause = 0;

// Slots count from 1 in the file and from 0 in the code: select.2 is gestures[1] of select. Select
// is the one control here that starts with two keys.
const char* const kMenuKey =
    "pause.1 = STRING:key p\n"
    "select.1 = STRING:key Return\n"
    "select.2 = STRING:key space\n"
    "special.1 = STRING:key s\n"
    "fullscreen.1 = STRING:key F11\n";

// The last two fields stay 0, since gestures of the key kind are compared by key code alone.
VControl_Gesture Key(SDL_Keycode k) { return VControl_Gesture{VCONTROL_KEY, k, 0, 0}; }

class SetupBindings : public KeyConfigTest {
protected:
    // The key file has to be written before Init, which loads the bindings from it; the widgets
    // are built on those bindings afterwards.
    void SetUp() override
    {
        KeyConfigTest::SetUp();
        Content("menu.key", kMenuKey);
        Init();
        bank_ = StringBank_new();
        texts_ = BuiltinSetupTexts();
        for (const std::string& t : texts_)
            pointers_.push_back(t.c_str());
        std::string error;
        ASSERT_TRUE(BuildSetupWidgets(pointers_.data(), static_cast<int>(pointers_.size()), bank_, nullptr, &error));
        saved_ = GameActivity.load();
    }
    // The widgets go before the string bank they were built with. The focus is cleared because the
    // rebinding test leaves it on one of the freed entries.
    void TearDown() override
    {
        GameActivity = saved_;
        FreeSetupWidgets();
        StringBank_delete(bank_);
        FocusedWidget = nullptr;
        KeyConfigTest::TearDown();
    }
    // Binds as the menu would, with the category taken from the control's own entry. The text
    // starts out empty, so a call that reports no conflict also wipes what an earlier call left in
    // the caller's string.
    bool Bind(int control, int slot, SDL_Keycode key, std::string* conflict = nullptr)
    {
        char text[64] = "";
        const bool ok = BindMenuGesture(control, slot, Key(key), SetupMenuControlEntries[control].category, text,
                                        sizeof text);
        if (conflict)
            *conflict = text;
        return ok;
    }
    StringBank* bank_ = nullptr;
    std::vector<std::string> texts_;
    // Points into the strings of texts_, so texts_ must not be changed once this is filled.
    std::vector<const char*> pointers_;
    uint16_t saved_ = 0;
};

TEST(SetupGestures, EqualityByKind)
{
    // Keys match on the code alone, axes on port, index and direction, buttons on port and index.
    // Hats and empty gestures do not match even when all their fields agree, and different kinds
    // never match on equal numbers.
    const struct {
        VControl_Gesture a, b;
        bool equal;
    } cases[] = {
        {{VCONTROL_KEY, 'a', 0, 0}, {VCONTROL_KEY, 'a', 3, 1}, true},
        {{VCONTROL_KEY, 'a', 0, 0}, {VCONTROL_KEY, 'b', 0, 0}, false},
        {{VCONTROL_AXIS, 0, 1, -1}, {VCONTROL_AXIS, 0, 1, -1}, true},
        {{VCONTROL_AXIS, 0, 1, -1}, {VCONTROL_AXIS, 0, 1, 1}, false},
        {{VCONTROL_AXIS, 0, 1, 1}, {VCONTROL_AXIS, 1, 1, 1}, false},
        {{VCONTROL_BUTTON, 1, 4, 0}, {VCONTROL_BUTTON, 1, 4, 7}, true},
        {{VCONTROL_BUTTON, 1, 4, 0}, {VCONTROL_BUTTON, 0, 4, 0}, false},
        {{VCONTROL_HAT, 0, 0, kHatUp}, {VCONTROL_HAT, 0, 0, kHatUp}, false},
        {{VCONTROL_KEY, 1, 0, 0}, {VCONTROL_BUTTON, 1, 0, 0}, false},
        {{VCONTROL_NONE, 0, 0, 0}, {VCONTROL_NONE, 0, 0, 0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GesturesEqual(c.a, c.b), c.equal) << c.a.type << " " << c.b.type;
}

TEST_F(SetupBindings, GlobalControlsCannotShareAKey)
{
    std::string conflict;
    // Fullscreen is global: select's key is refused.
    EXPECT_FALSE(Bind(kFullscreen, 1, SDLK_RETURN, &conflict));
    EXPECT_EQ(conflict, "select");
    // Select's key given to special: neither is global, so it is taken.
    EXPECT_TRUE(Bind(kSpecial, 1, SDLK_RETURN, &conflict));
    Send(KeyDown(SDLK_RETURN));
    // One press reaches both controls: select through slot 0 from the key file, special through
    // the slot 1 just bound.
    EXPECT_EQ(Held(cells.menu[kSpecial]), 1);
    EXPECT_EQ(Held(cells.menu[kSelect]), 1);
    Send(KeyUp(SDLK_RETURN));
    // A global control's key cannot go to an ordinary one either.
    EXPECT_FALSE(Bind(kPause, 1, SDLK_F11, &conflict));
    EXPECT_EQ(conflict, "fullscreen");
}

TEST_F(SetupBindings, SameKeyInAnotherSlotOfTheControlIsRefused)
{
    std::string conflict;
    // Space already sits in slot 1 of select, so slot 3 may not take it too. The word "same" in
    // the answer sets this case apart from a conflict with another control.
    EXPECT_FALSE(Bind(kSelect, 3, SDLK_SPACE, &conflict));
    EXPECT_EQ(conflict, "same Select");
    // Into its own slot again: accepted, nothing changes.
    EXPECT_TRUE(Bind(kSelect, 1, SDLK_SPACE, &conflict));
}

TEST_F(SetupBindings, ReplacingASlotUnbindsTheOldKey)
{
    // Slot 0 held P from the key file; binding Q there must also stop P from reaching the control.
    EXPECT_TRUE(Bind(kPause, 0, SDLK_q));
    Send(KeyDown(SDLK_p));
    EXPECT_EQ(Held(cells.menu[kPause]), 0);
    Send(KeyDown(SDLK_q));
    EXPECT_EQ(Held(cells.menu[kPause]), 1);
    // Q is let up before its slot is removed, so the count is back at 0 and only a binding still
    // in place could raise it.
    Send(KeyUp(SDLK_q));
    RemoveMenuGesture(kPause, 0);
    Send(KeyDown(SDLK_q));
    EXPECT_EQ(Held(cells.menu[kPause]), 0);
}

TEST_F(SetupBindings, RebindingThroughTheMenuEntryTakesTheNextKey)
{
    // Menu keys screen, "pause" entry, page 1, second column: slot 3.
    WidgetMenuControlEntry& e = SetupMenuControlEntries[kPause];
    // A page shows two slots, so the slot is page * 2 + column: 1 * 2 + 1 = 3. The shown names are
    // indexed as [page][column].
    e.page = 1;
    e.highlighted = 1;
    FocusedWidget = &e.header;
    // Select waits inside the entry until a key comes, so it runs on a thread of its own while
    // this one sends the keys. The async policy is needed: a deferred call would never become
    // ready and the loop would not end.
    auto rebind = std::async(std::launch::async, [] { return DispatchWidgetEvent(WIDGET_EVENT_SELECT); });
    // A press sent before the entry listens would be lost, so F5 is repeated until the call
    // returns.
    while (rebind.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
        Send(KeyDown(SDLK_F5));
        Send(KeyUp(SDLK_F5));
    }
    EXPECT_TRUE(rebind.get());
    EXPECT_EQ(MenuControls[kPause].gestures[3].keyOrPort, SDLK_F5);
    EXPECT_STREQ(e.controlname[1][1], "F5");
    Send(KeyDown(SDLK_F5));
    EXPECT_EQ(Held(cells.menu[kPause]), 1);
    // Delete removes it again.
    EXPECT_TRUE(DispatchWidgetEvent(WIDGET_EVENT_DELETE));
    EXPECT_EQ(MenuControls[kPause].gestures[3].type, VCONTROL_NONE);
    EXPECT_STREQ(e.controlname[1][1], "");
}

TEST_F(SetupBindings, RevertAndDefaultsPutTheBindingsBack)
{
    // The override puts O over the P of menu.key, which gives reverting and defaults two different
    // keys to go back to.
    Config("override.cfg", "pause.1 = STRING:key o\n");
    uninitKeyConfig();
    Res_uninit();
    Res_initTypes();
    cells.clear();
    Init();
    std::string error;
    ASSERT_TRUE(BuildSetupWidgets(pointers_.data(), static_cast<int>(pointers_.size()), bank_, nullptr, &error));
    ASSERT_EQ(MenuControls[kPause].gestures[0].keyOrPort, SDLK_o);
    EXPECT_TRUE(Bind(kPause, 0, SDLK_x));
    // Reverting returns to the bindings as loaded, override included; the defaults below leave the
    // override out and give P again.
    RevertMenuControls();
    EXPECT_EQ(MenuControls[kPause].gestures[0].keyOrPort, SDLK_o);
    ResetMenuControlsToDefault();
    EXPECT_EQ(MenuControls[kPause].gestures[0].keyOrPort, SDLK_p);
    Send(KeyDown(SDLK_o));
    EXPECT_EQ(Held(cells.menu[kPause]), 0);
    Send(KeyDown(SDLK_p));
    EXPECT_EQ(Held(cells.menu[kPause]), 1);
}

TEST_F(SetupBindings, OverrideFileHoldsEverySlotAndIsReadBack)
{
    EXPECT_TRUE(Bind(kPause, 4, SDLK_F6));
    ASSERT_TRUE(WriteMenuControlOverridesTo(g_configDir));
    const std::string text = ReadConfig("override.cfg");
    EXPECT_EQ(text.rfind("# Custom menu control bindings generated by Setup Menu\n\n", 0), 0u);
    EXPECT_NE(text.find("pause.1 = STRING:key p\n"), std::string::npos) << text;
    // Empty slots are written as well, with nothing after the equals sign; debug_4.6 below is such
    // a line for a sixth slot.
    EXPECT_NE(text.find("pause.2 =\n"), std::string::npos) << text;
    EXPECT_NE(text.find("pause.5 = STRING:key F6\n"), std::string::npos) << text;
    EXPECT_NE(text.find("debug_4.6 =\n"), std::string::npos) << text;
    // A second write replaces the first.
    EXPECT_TRUE(Bind(kPause, 4, SDLK_F7));
    ASSERT_TRUE(WriteMenuControlOverridesTo(g_configDir));
    EXPECT_NE(ReadConfig("override.cfg").find("pause.5 = STRING:key F7\n"), std::string::npos);
    // The next start reads it under "menu.".
    uninitKeyConfig();
    Res_uninit();
    Res_initTypes();
    cells.clear();
    Init();
    EXPECT_EQ(MenuControls[kPause].gestures[4].keyOrPort, SDLK_F7);
    // The empty line "pause.2 =" reads back as a slot without a gesture.
    EXPECT_EQ(MenuControls[kPause].gestures[1].type, VCONTROL_NONE);
}

TEST_F(SetupBindings, OverrideFileThatCannotBeWrittenIsLogged)
{
    // With no directory to write to, the call returns false and logs the failure.
    EXPECT_FALSE(WriteMenuControlOverridesTo(nullptr));
    EXPECT_TRUE(log.contains("Failed to open override.cfg for writing"));
}

}  // namespace

}  // namespace setup_bindings_test
