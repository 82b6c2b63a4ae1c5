#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/startup/startup_globals.h"
#include "graphics/widgets/widget.h"

namespace widget_events_test {

namespace {

Widget Header(WidgetKind kind, int (*handle)(Widget*, int), int (*focus)(Widget*, int))
{
    return Widget{kind, nullptr, handle, focus, nullptr, nullptr, nullptr};
}

// A screen over a list of children.
struct Screen {
    WidgetMenuScreen w{};
    std::vector<Widget*> children;
    explicit Screen(std::vector<Widget*> c) : children(std::move(c))
    {
        w.header = Header(WIDGET_MENUSCREEN, MenuScreenHandleEvent, MenuScreenTakeFocus);
        w.numChildren = static_cast<int32_t>(children.size());
        w.child = children.data();
    }
    Widget* self() { return &w.header; }
};

WidgetLabel Label()
{
    WidgetLabel l{};
    l.header = Header(WIDGET_LABEL, IgnoreWidgetEvent, RefuseWidgetFocus);
    return l;
}

int buttonPresses = 0;
int PressButton(Widget*, int event)
{
    if (event != WIDGET_EVENT_SELECT)
        return 0;
    ++buttonPresses;
    return 1;
}

WidgetButton Button()
{
    WidgetButton b{};
    b.header = Header(WIDGET_BUTTON, PressButton, TakeWidgetFocus);
    return b;
}

class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FocusedWidget = nullptr;
        buttonPresses = 0;
    }
    void TearDown() override { FocusedWidget = nullptr; }
};

TEST_F(WidgetTest, UnhandledEventsClimbTheChainAndChangeNothing)
{
    WidgetLabel title = Label();
    WidgetButton a = Button(), b = Button();
    Screen screen({&title.header, &a.header, &b.header});
    ASSERT_TRUE(screen.self()->receiveFocus(screen.self(), WIDGET_EVENT_DOWN));
    EXPECT_EQ(FocusedWidget, &a.header);  // the label refused
    EXPECT_EQ(screen.w.highlighted, 1);
    EXPECT_EQ(a.header.parent, screen.self());

    // Delete: neither the button nor the screen handles it.
    EXPECT_FALSE(DispatchWidgetEvent(WIDGET_EVENT_DELETE));
    EXPECT_EQ(FocusedWidget, &a.header);
    EXPECT_EQ(screen.w.highlighted, 1);
    EXPECT_EQ(buttonPresses, 0);
    // Down: the button ignores it, its screen moves the focus on.
    EXPECT_TRUE(DispatchWidgetEvent(WIDGET_EVENT_DOWN));
    EXPECT_EQ(FocusedWidget, &b.header);
    EXPECT_EQ(screen.w.highlighted, 2);
    // Down again wraps past the label to the first button.
    EXPECT_TRUE(DispatchWidgetEvent(WIDGET_EVENT_DOWN));
    EXPECT_EQ(screen.w.highlighted, 1);
    // Select reaches the button's action.
    EXPECT_TRUE(DispatchWidgetEvent(WIDGET_EVENT_SELECT));
    EXPECT_EQ(buttonPresses, 1);
    // Cancel highlights the last child and selects it.
    EXPECT_TRUE(DispatchWidgetEvent(WIDGET_EVENT_CANCEL));
    EXPECT_EQ(FocusedWidget, &b.header);
    EXPECT_EQ(screen.w.highlighted, 2);
    EXPECT_EQ(buttonPresses, 2);
    FocusedWidget = nullptr;
    EXPECT_FALSE(DispatchWidgetEvent(WIDGET_EVENT_SELECT));
}

TEST_F(WidgetTest, ScreenOfLabelsRefusesTheFocus)
{
    WidgetLabel l1 = Label(), l2 = Label();
    Screen screen({&l1.header, &l2.header});
    screen.w.highlighted = 1;
    EXPECT_FALSE(MenuScreenTakeFocus(screen.self(), WIDGET_EVENT_UP));
    EXPECT_FALSE(MenuScreenTakeFocus(screen.self(), WIDGET_EVENT_DOWN));
    EXPECT_EQ(screen.w.highlighted, 1);
    EXPECT_FALSE(MenuScreenHandleEvent(screen.self(), WIDGET_EVENT_DOWN));
    EXPECT_EQ(screen.w.highlighted, 1);
    // Any other event is offered to the highlighted child and accepted.
    EXPECT_TRUE(MenuScreenTakeFocus(screen.self(), WIDGET_EVENT_SELECT));
    EXPECT_EQ(FocusedWidget, nullptr);
    // Up offers the focus from the last child backwards.
    WidgetButton a = Button(), b = Button();
    Screen two({&a.header, &b.header});
    EXPECT_TRUE(MenuScreenTakeFocus(two.self(), WIDGET_EVENT_UP));
    EXPECT_EQ(FocusedWidget, &b.header);
    EXPECT_EQ(two.w.highlighted, 1);
}

int changes = 0, lastOld = -1;
void ChoiceChanged(WidgetChoice*, int old)
{
    ++changes;
    lastOld = old;
}

TEST_F(WidgetTest, ChoiceWrapsAndSelects)
{
    ChoiceOption opts[3] = {{"a", {}}, {"b", {}}, {"c", {}}};
    WidgetChoice c{};
    c.header = Header(WIDGET_CHOICE, ChoiceHandleEvent, ChoiceTakeFocus);
    c.numopts = 3;
    c.options = opts;
    c.selected = 1;
    c.highlighted = 0;
    ASSERT_TRUE(c.header.receiveFocus(&c.header, WIDGET_EVENT_DOWN));
    EXPECT_EQ(c.highlighted, 1);  // the selection
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(ChoiceHandleEvent(&c.header, WIDGET_EVENT_RIGHT));
    EXPECT_EQ(c.highlighted, 1);
    EXPECT_TRUE(ChoiceHandleEvent(&c.header, WIDGET_EVENT_LEFT));
    EXPECT_TRUE(ChoiceHandleEvent(&c.header, WIDGET_EVENT_LEFT));
    EXPECT_EQ(c.highlighted, 2);  // 1 -> 0 -> wraps to the last
    // Select without onChange still stores the selection.
    EXPECT_TRUE(ChoiceHandleEvent(&c.header, WIDGET_EVENT_SELECT));
    EXPECT_EQ(c.selected, 2);
    changes = 0;
    c.onChange = ChoiceChanged;
    EXPECT_TRUE(ChoiceHandleEvent(&c.header, WIDGET_EVENT_RIGHT));
    EXPECT_TRUE(ChoiceHandleEvent(&c.header, WIDGET_EVENT_SELECT));
    EXPECT_EQ(c.selected, 0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(lastOld, 2);
    EXPECT_FALSE(ChoiceHandleEvent(&c.header, WIDGET_EVENT_UP));
}

int sliderChanges = 0;
void SliderChanged(WidgetSlider*) { ++sliderChanges; }

TEST_F(WidgetTest, SliderClampsToItsRange)
{
    WidgetSlider s{};
    s.header = Header(WIDGET_SLIDER, SliderHandleEvent, TakeWidgetFocus);
    s.min = 0, s.max = 100, s.step = 5, s.value = 98;
    s.onChange = SliderChanged;
    sliderChanges = 0;
    EXPECT_TRUE(SliderHandleEvent(&s.header, WIDGET_EVENT_RIGHT));
    EXPECT_EQ(s.value, 100);
    EXPECT_TRUE(SliderHandleEvent(&s.header, WIDGET_EVENT_RIGHT));
    EXPECT_EQ(s.value, 100);
    s.value = 3;
    EXPECT_TRUE(SliderHandleEvent(&s.header, WIDGET_EVENT_LEFT));
    EXPECT_EQ(s.value, 0);
    EXPECT_EQ(sliderChanges, 3);
    EXPECT_FALSE(SliderHandleEvent(&s.header, WIDGET_EVENT_SELECT));
    EXPECT_EQ(sliderChanges, 3);
    // Near the ends of the integer range nothing wraps.
    s.min = INT32_MIN, s.max = INT32_MAX, s.step = 10, s.value = INT32_MAX - 3;
    SliderHandleEvent(&s.header, WIDGET_EVENT_RIGHT);
    EXPECT_EQ(s.value, INT32_MAX);
}

int editCalls = 0;
int Edit(WidgetTextEntry*, int event)
{
    ++editCalls;
    return event == WIDGET_EVENT_SELECT ? 7 : 0;
}

TEST_F(WidgetTest, TextEntryHandsSelectToItsEditor)
{
    WidgetTextEntry t{};
    t.header = Header(WIDGET_TEXTENTRY, TextEntryHandleEvent, TakeWidgetFocus);
    EXPECT_FALSE(TextEntryHandleEvent(&t.header, WIDGET_EVENT_SELECT));
    t.onEdit = Edit;
    EXPECT_EQ(TextEntryHandleEvent(&t.header, WIDGET_EVENT_SELECT), 7);
    EXPECT_FALSE(TextEntryHandleEvent(&t.header, WIDGET_EVENT_LEFT));
    EXPECT_EQ(editCalls, 1);
}

int selects = 0;
void SelectControl(WidgetControlEntry*) { ++selects; }

TEST_F(WidgetTest, ControlEntriesPageTogether)
{
    WidgetControlEntry e[3]{};
    for (auto& x : e) {
        x.header = Header(WIDGET_CONTROLENTRY, ControlEntryHandleEvent, ControlEntryTakeFocus);
        x.pageCount = 2;
    }
    WidgetButton done = Button();
    Screen screen({&e[0].header, &e[1].header, &e[2].header, &done.header});
    ASSERT_TRUE(MenuScreenTakeFocus(screen.self(), WIDGET_EVENT_DOWN));
    ASSERT_EQ(FocusedWidget, &e[0].header);

    // Left from the first column of the first page: the last page, second
    // column, for every entry of the screen.
    EXPECT_TRUE(DispatchWidgetEvent(WIDGET_EVENT_LEFT));
    EXPECT_EQ(e[0].highlighted, 1);
    for (auto& x : e)
        EXPECT_EQ(x.page, 1);
    // Left from the second column goes to the first, same page.
    EXPECT_TRUE(DispatchWidgetEvent(WIDGET_EVENT_LEFT));
    EXPECT_EQ(e[0].highlighted, 0);
    EXPECT_EQ(e[0].page, 1);
    // Back a page from a page other than the first: first column.
    EXPECT_TRUE(DispatchWidgetEvent(WIDGET_EVENT_LEFT));
    EXPECT_EQ(e[0].highlighted, 0);
    EXPECT_EQ(e[2].page, 0);
    // Right twice: second column, then the next page's first column.
    EXPECT_TRUE(DispatchWidgetEvent(WIDGET_EVENT_RIGHT));
    EXPECT_EQ(e[0].highlighted, 1);
    EXPECT_TRUE(DispatchWidgetEvent(WIDGET_EVENT_RIGHT));
    EXPECT_EQ(e[0].highlighted, 0);
    EXPECT_EQ(e[1].page, 1);
    EXPECT_TRUE(DispatchWidgetEvent(WIDGET_EVENT_RIGHT));
    EXPECT_TRUE(DispatchWidgetEvent(WIDGET_EVENT_RIGHT));
    EXPECT_EQ(e[1].page, 0);  // wraps after the last page

    // The column follows the focus to the next entry of the same kind.
    EXPECT_TRUE(DispatchWidgetEvent(WIDGET_EVENT_RIGHT));
    EXPECT_TRUE(DispatchWidgetEvent(WIDGET_EVENT_DOWN));
    EXPECT_EQ(FocusedWidget, &e[1].header);
    EXPECT_EQ(e[1].highlighted, 1);
    // Select and delete need their actions.
    EXPECT_FALSE(ControlEntryHandleEvent(&e[1].header, WIDGET_EVENT_SELECT));
    e[1].onSelect = SelectControl;
    EXPECT_TRUE(DispatchWidgetEvent(WIDGET_EVENT_SELECT));
    EXPECT_EQ(selects, 1);
    EXPECT_FALSE(ControlEntryHandleEvent(&e[1].header, WIDGET_EVENT_DELETE));
}

TEST_F(WidgetTest, MenuControlEntryBackAPageLandsOnTheSecondColumn)
{
    WidgetMenuControlEntry m{};
    m.header = Header(WIDGET_MENUCONTROLENTRY, MenuControlEntryHandleEvent, MenuControlEntryTakeFocus);
    m.pageCount = 3;
    m.page = 2;
    EXPECT_TRUE(MenuControlEntryHandleEvent(&m.header, WIDGET_EVENT_LEFT));
    EXPECT_EQ(m.page, 1);
    EXPECT_EQ(m.highlighted, 1);
    // A widget of another kind passes no column on.
    WidgetButton b = Button();
    FocusedWidget = &b.header;
    m.highlighted = 1;
    MenuControlEntryTakeFocus(&m.header, WIDGET_EVENT_DOWN);
    EXPECT_EQ(m.highlighted, 0);
}

TEST_F(WidgetTest, ListWindowScrollsWithTheHighlight)
{
    const int saved = WindowType;
    WindowType = 2;
    ResetMenuScroll();
    EXPECT_EQ(MenuListFirst, 0);
    EXPECT_EQ(MenuListLast, 13);
    const int rows = MenuListRows(), n = 20;
    // Moving down from the top: still until the highlight reaches Last - 2.
    for (int h = 0; h <= 10; ++h) {
        ScrollMenuList(n, h, rows);
        EXPECT_EQ(MenuListFirst, 0) << h;
        EXPECT_EQ(MenuListLast, 13) << h;
    }
    ScrollMenuList(n, 11, rows);
    EXPECT_EQ(MenuListFirst, 1);  // the up arrow shows from now on
    EXPECT_EQ(MenuListLast, 14);
    for (int h = 12; h < n; ++h)
        ScrollMenuList(n, h, rows);
    EXPECT_EQ(MenuListLast, n - 1);
    EXPECT_EQ(MenuListFirst, n - rows - 1);
    // Wrapping to the top moves the window back one row per draw.
    ScrollMenuList(n, 0, rows);
    EXPECT_EQ(MenuListFirst, n - rows - 2);
    EXPECT_EQ(MenuListLast, n - 2);
    for (int i = 0; i < 5; ++i)
        ScrollMenuList(n, 0, rows);
    EXPECT_EQ(MenuListFirst, 0);
    EXPECT_EQ(MenuListLast, 13);
    WindowType = 0;
    ResetMenuScroll();
    EXPECT_EQ(MenuListLast, 10);
    WindowType = saved;
}

TEST(WidgetText, TextEntryValueIsCutAtACharacterBoundary)
{
    char out[WIDGET_TEXTENTRY_SIZE];
    const char* ascii = "abcdefghijklmnopqrstuvwxyz0123";  // 30 bytes
    CutTextEntryValue(ascii, 0, out);
    EXPECT_STREQ(out, ascii);
    CutTextEntryValue(ascii, 1, out);
    EXPECT_EQ(std::strlen(out), 29u);
    CutTextEntryValue(ascii, 2, out);
    EXPECT_EQ(std::strlen(out), 27u);
    // 26 ASCII bytes and a two-byte character across the 27-byte cut.
    char value[WIDGET_TEXTENTRY_SIZE] = "abcdefghijklmnopqrstuvwxyz\xC3\xA9";
    CutTextEntryValue(value, 2, out);
    EXPECT_STREQ(out, "abcdefghijklmnopqrstuvwxyz");
    EXPECT_STREQ(value, "abcdefghijklmnopqrstuvwxyz\xC3\xA9");  // the value itself is kept
}

TEST(WidgetText, PageFormatNeedsExactlyTwoIntegers)
{
    const struct {
        const char* format;
        const char* want;
    } cases[] = {
        {"Page %d of %d", "Page 2 of 3"},
        {"%d%%/%d", "2%/3"},
        {"%d", "2 / 3"},
        {"%d %d %d", "2 / 3"},
        {"%s of %d", "2 / 3"},
        {"%d of %n%d", "2 / 3"},
        {nullptr, "2 / 3"},
        {"A long page text %d of %d", "A long page"},  // at most 12 bytes with the NUL
    };
    for (auto c : cases) {
        char out[12];
        FormatControlPageText(out, sizeof out, c.format, 2, 3);
        EXPECT_STREQ(out, c.want) << (c.format ? c.format : "(null)");
    }
}

TEST(WidgetLayout, Heights)
{
    const int savedR = ResolutionFactor;
    ResolutionFactor = 1;
    WidgetLabel l = Label();
    l.lineCount = 3;
    EXPECT_EQ(LabelWidgetHeight(&l.header), 48);
    EXPECT_EQ(ChoiceWidgetHeight(&l.header), 16);
    EXPECT_EQ(LineWidgetHeight(&l.header), 16);
    ResolutionFactor = savedR;
}

}  // namespace

}  // namespace widget_events_test
