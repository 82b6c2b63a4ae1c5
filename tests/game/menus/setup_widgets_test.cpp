// Building the setup menu's widgets from its texts: the counts the widget
// set needs, the refusals of a malformed table, the fallback to the built-in
// texts, the screens' contents and the buttons' actions.
#include <gtest/gtest.h>

#include "fakes/log_capture.h"
#include "game/menus/setup_menu.h"
#include "setup_test_support.h"

namespace setup_widgets_test {

namespace {

using setuptest::SetupTest;

// SetUp has already built the widgets from the built-in texts, so a test here may read the widget
// arrays at once, or call Build to build again from an altered copy of the table.
class SetupWidgets : public SetupTest {
protected:
    bool Build(const std::vector<std::string>& texts, std::string* error)
    {
        // These pointers refer into the strings of texts, so the caller's vector has to stay alive
        // and unchanged for as long as they are in use.
        std::vector<const char*> p;
        for (const std::string& t : texts)
            p.push_back(t.c_str());
        return BuildSetupWidgets(p.data(), static_cast<int>(p.size()), bank_, nullptr, error);
    }
    // The index of the entry holding the n-th list of names after the
    // choices' entries: 0 sliders, 1 buttons, ...
    static size_t IndexAfterChoices()
    {
        // Entries 0 to 2 hold the title, the subtitles and the choices' names. Each choice then
        // takes one entry for its option names and one more per option for the help, so a choice
        // with four options moves the index on by five.
        size_t i = 3;
        for (int c = 0; c < kSetupChoices; ++c)
            i += 1 + static_cast<size_t>(BuiltinChoiceOptionCount(c));
        return i;
    }
};

TEST_F(SetupWidgets, BuiltInTextsFillEveryWidget)
{
    // Nothing is built in this test: it reads what SetUp left. High indices such as choice 130,
    // the last of 131, show a slip anywhere earlier in the table, since the entries are read by
    // position.
    EXPECT_STREQ(SetupScreens[3].subtitle, "Look and display");
    EXPECT_STREQ(SetupChoices[82].category, "Seed type");
    ASSERT_EQ(SetupChoices[82].numopts, 4);
    EXPECT_STREQ(SetupChoices[82].options[3].optname, "Pallamund");
    EXPECT_STREQ(SetupChoices[130].category, "Stick steering P2");
    EXPECT_STREQ(SetupButtons[20].name, "Dead zones");
    EXPECT_STREQ(SetupMenuControlEntries[29].category, "Debug 4");
    EXPECT_EQ(SetupSliders[SLIDER_NEBULA].max, 50);
    EXPECT_EQ(SetupSliders[SLIDER_GAMMA].step, 1);
    EXPECT_EQ(SetupSliders[SLIDER_MUSIC].step, 5);
    EXPECT_EQ(SetupSliders[SLIDER_GAMMA].header.handleEvent, GammaSliderHandleEvent);
    EXPECT_STREQ(SetupTextEntries[1].value, "640x480");
    EXPECT_EQ(SetupMenuControlEntries[4].controlIndex, 4);
}

TEST_F(SetupWidgets, ScreensHoldTheirWidgetsInOrder)
{
    struct Case {
        int screen;
        int count;
        Widget* first;
        Widget* last;
    };
    const Case cases[] = {
        {0, 11, &SetupButtons[2].header, &SetupButtons[0].header},
        {1, 11, &SetupChoices[0].header, &SetupButtons[1].header},
        {7, 14, &SetupChoices[20].header, &SetupButtons[9].header},
        {11, 27, &SetupChoices[87].header, &SetupButtons[15].header},
        {12, 15, &SetupChoices[112].header, &SetupButtons[15].header},
        {13, 37, &SetupLabels[2].header, &SetupButtons[9].header},
        {14, 7, &SetupSliders[5].header, &SetupButtons[9].header},
    };
    for (const Case& c : cases) {
        const WidgetMenuScreen& s = SetupScreens[c.screen];
        // The count has to be asserted before the children are read, because the last child is
        // found from it. A screen with fewer children would otherwise be read past its end.
        ASSERT_EQ(s.numChildren, c.count) << "screen " << c.screen;
        EXPECT_EQ(s.child[0], c.first) << "screen " << c.screen;
        EXPECT_EQ(s.child[c.count - 1], c.last) << "screen " << c.screen;
    }
    // Two widgets come before the control entries, so entry n sits at child n + 2: entry 0 at
    // child 2 and entry 29 at child 31, which leaves five of the 37 children after them.
    EXPECT_EQ(SetupScreens[13].child[2], &SetupMenuControlEntries[0].header);
    EXPECT_EQ(SetupScreens[13].child[31], &SetupMenuControlEntries[29].header);
}

TEST_F(SetupWidgets, MalformedTablesAreRefusedWithTheirReason)
{
    const std::vector<std::string> good = BuiltinSetupTexts();
    const size_t afterChoices = IndexAfterChoices();
    struct Case {
        const char* name;
        std::vector<std::string> texts;
        const char* error;
    };
    // Each case owns a full copy of the table with one defect, so the expected message can come
    // from that defect alone.
    std::vector<Case> cases;
    cases.push_back({"too short", {good[0], good[1]}, "Setup string table too short to even hold all indices!"});
    {
        std::vector<std::string> t = good;
        t[1] = t[1].substr(0, t[1].rfind('\n'));  // one subtitle too few
        cases.push_back({"subtitles", t, "Incorrect number of Menu Subtitles"});
    }
    {
        std::vector<std::string> t = good;
        // Names within an entry are separated by newlines, so one more line turns 131 names into
        // 132, the count the message reports.
        t[2] += "\nOne more";
        cases.push_back({"choices", t, "Incorrect number of Choice Options: 132. Should be 131"});
    }
    {
        // The list of names in entry 2 is whole and passes its count. The 131 choices need at
        // least one entry each, so 40 entries run out while they are being read.
        std::vector<std::string> t(good.begin(), good.begin() + 40);
        cases.push_back({"cut in the choices", t, "String table cut short while reading choices"});
    }
    {
        std::vector<std::string> t = good;
        t[afterChoices] += "\nExtra";
        cases.push_back({"sliders", t, "Incorrect number of Slider Options"});
    }
    {
        // The menu control entries are the table's last entry, so dropping it removes the whole
        // list, while the next case keeps the list and makes it one name too long.
        std::vector<std::string> t(good.begin(), good.end() - 1);
        cases.push_back({"cut before the menu keys", t, "String table cut short while reading menu control entries"});
    }
    {
        std::vector<std::string> t = good;
        t.back() += "\nDebug 5";
        cases.push_back({"menu keys", t, "Incorrect number of Menu Control Entries"});
    }
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Build(c.texts, &error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

TEST_F(SetupWidgets, GarbageAtTheEndIsCountedAndLogged)
{
    std::vector<std::string> t = BuiltinSetupTexts();
    t.push_back("left over");
    t.push_back("and more");
    // The capture has to exist before the build that writes the warning. Surplus entries do not
    // make the build fail.
    LogCapture log;
    std::string error;
    EXPECT_TRUE(Build(t, &error));
    EXPECT_TRUE(log.contains("WARNING: Setup strings had 2 garbage entries at the end."));
}

TEST_F(SetupWidgets, MissingHelpLinesAreEmptyAndExtraOnesDropped)
{
    std::vector<std::string> t = BuiltinSetupTexts();
    // Choice 0's first option help follows its option names (entry 4).
    t[4] = "one\ntwo\nthree\nfour";
    t[5] = "";
    std::string error;
    ASSERT_TRUE(Build(t, &error)) << error;
    // The four help lines given are one more than this option is meant to keep; the surplus line
    // must neither fail the build nor shift the third from index 2.
    EXPECT_STREQ(SetupChoices[0].options[0].tooltip[2], "three");
    EXPECT_STREQ(SetupChoices[0].options[1].tooltip[0], "");
    EXPECT_STREQ(SetupChoices[0].options[1].tooltip[1], "");
}

// These tests go through BuildSetupMenu, which finds its table as a resource, instead of handing
// pointers to the builder.
class SetupMenuText : public SetupTest {
protected:
    void WriteTable(std::vector<std::string> entries)
    {
        std::string text;
        // Each entry becomes a header line and its text, so entry 0 with a new title is written as
        // #(e0), then Content title. The order of the entries is the order in which the builder
        // reads them.
        for (size_t i = 0; i < entries.size(); ++i)
            text += "#(e" + std::to_string(i) + ")\n" + entries[i] + "\n";
        dir.write("setup.txt", text);
        // BuildSetupMenu looks for the table under this resource name, so WriteTable has to run
        // before it.
        Res_define("text.setupmenu", "STRTAB:setup.txt");
    }
};

TEST_F(SetupMenuText, ContentTableIsUsedWhenItFits)
{
    std::vector<std::string> t = BuiltinSetupTexts();
    t[0] = "Content title";
    WriteTable(t);
    LogCapture log;
    EXPECT_TRUE(BuildSetupMenu());
    EXPECT_STREQ(SetupScreens[4].title, "Content title");
    EXPECT_EQ(SetupMenuTextError(), "");
    FreeSetupMenu();
}

TEST_F(SetupMenuText, MalformedContentTableFallsBackToTheBuiltInTexts)
{
    // A subtitle short: the menu still opens, on its own texts, and the log
    // says why. The program goes on.
    std::vector<std::string> t = BuiltinSetupTexts();
    // The title is changed as well as the subtitles, so a menu that kept part of the refused table
    // would show it instead of Setup.
    t[0] = "Content title";
    t[1] = t[1].substr(0, t[1].rfind('\n'));
    WriteTable(t);
    LogCapture log;
    EXPECT_TRUE(BuildSetupMenu());
    EXPECT_STREQ(SetupScreens[0].title, "Setup");
    EXPECT_STREQ(SetupScreens[14].subtitle, "Dead zones");
    EXPECT_EQ(SetupMenuTextError(), "Incorrect number of Menu Subtitles");
    EXPECT_TRUE(log.contains("Incorrect number of Menu Subtitles; using the built-in texts"));
    FreeSetupMenu();
}

TEST_F(SetupMenuText, MissingContentTableFallsBackToTheBuiltInTexts)
{
    // WriteTable is not called, so the resource is never defined.
    LogCapture log;
    EXPECT_TRUE(BuildSetupMenu());
    EXPECT_EQ(SetupChoices[130].numopts, 5);
    EXPECT_TRUE(log.contains("using the built-in texts"));
    FreeSetupMenu();
}

TEST_F(SetupWidgets, ButtonsGoToTheirScreens)
{
    // Buttons 9 and 15 each close more than one screen, yet have one fixed target: 9 leads to
    // screen 5 from screens 7, 13 and 14, and 15 leads to screen 4 from screens 11 and 12.
    const struct {
        int button;
        int screen;
    } cases[] = {{2, 1}, {3, 3}, {4, 2}, {5, 4}, {6, 5}, {7, 6}, {8, 7}, {9, 5}, {10, 8}, {11, 9},
                 {12, 10}, {13, 11}, {14, 12}, {15, 4}, {16, 13}, {20, 14}, {1, 0}};
    for (const auto& c : cases) {
        // Clearing the target first keeps a result of the previous case from passing for this one.
        NextMenu = nullptr;
        EXPECT_EQ(SetupButtonAction(&SetupButtons[c.button].header, WIDGET_EVENT_SELECT), 1);
        EXPECT_EQ(NextMenu, &SetupScreens[c.screen]) << "button " << c.button;
    }
    // Only select acts.
    NextMenu = &SetupScreens[3];
    // Button 2 would lead to screen 1, so NextMenu still at screen 3 shows that the event did
    // nothing. The same non-null value then proves that button 0 clears it.
    EXPECT_EQ(SetupButtonAction(&SetupButtons[2].header, WIDGET_EVENT_LEFT), 0);
    EXPECT_EQ(NextMenu, &SetupScreens[3]);
    EXPECT_EQ(SetupButtonAction(&SetupButtons[0].header, WIDGET_EVENT_SELECT), 1);
    EXPECT_EQ(NextMenu, nullptr);
}

// The button's action moves the focus along with NextMenu. A label cannot take the focus, so the
// first widget that can is chosen.
TEST_F(SetupWidgets, ScreenChangeFocusesItsFirstWidget)
{
    SetupButtonAction(&SetupButtons[4].header, WIDGET_EVENT_SELECT);  // sound
    EXPECT_EQ(FocusedWidget, &SetupSliders[0].header);
    SetupButtonAction(&SetupButtons[3].header, WIDGET_EVENT_SELECT);  // look: a label comes first
    EXPECT_EQ(FocusedWidget, &SetupChoices[81].header);
}

TEST_F(SetupWidgets, NewGameScreenShowsTheSeedOrTheDefault)
{
    // Seed type 0 shows the default whatever the seed. With the other types the seed's range
    // decides: 2 is too low, 2147483645 is just too high and 2147483644 is still shown.
    const struct {
        int seedType;
        int32_t seed;
        const char* shown;
    } cases[] = {{1, 123456, "123456"}, {0, 123456, "16807"}, {2, 2, "16807"}, {3, 2147483645, "16807"},
                 {3, 2147483644, "2147483644"}};
    for (const auto& c : cases) {
        // Both values are set before the button is pressed, because the text is filled in when
        // button 7 opens the screen.
        SetupChoices[CHOICE_SEED_TYPE].selected = c.seedType;
        g_optCustomSeed = c.seed;
        SetupButtonAction(&SetupButtons[7].header, WIDGET_EVENT_SELECT);
        EXPECT_STREQ(SetupTextEntries[0].value, c.shown) << c.seedType << " " << c.seed;
    }
}

}  // namespace

}  // namespace setup_widgets_test
