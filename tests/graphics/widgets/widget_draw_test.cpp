// Widgets drawn into an off-screen 320x240 frame with a small solid font.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/startup/startup_globals.h"
#include "graphics/frames/context.h"
#include "graphics/frames/draw_image.h"
#include "graphics/frames/drawable.h"
#include "graphics/queued_commands.h"
#include "graphics/test_support.h"
#include "graphics/text/font.h"
#include "graphics/text/font_fixtures.h"
#include "graphics/widgets/widget.h"
#include "graphics/widgets/widget_draw.h"
#include "graphics/widgets/widget_services.h"

namespace widget_draw_test {

namespace {

using gfxtest::At;
using gfxtest::Str;

constexpr Color kBlack{0, 0, 0, 255};
constexpr Color kWhite{255, 255, 255, 255};
constexpr Color kYellow{255, 255, 0, 255};
constexpr Color kGreen{0, 198, 0, 255};
constexpr Color kGrey{123, 123, 123, 255};
constexpr Color kTeal{0, 119, 119, 255};
// A colour that differs from the others here, so a pixel of it can only come from the arrow images
// filled in SetUp.
constexpr Color kArrow{10, 20, 30, 255};

// Fills Widget by position, so the order here has to match its fields. The second field starts
// null, and widgets made this way share the full screen width.
Widget Header(WidgetKind kind, int (*handle)(Widget*, int), int (*focus)(Widget*, int),
              void (*draw)(Widget*, int, int), int (*height)(Widget*))
{
    return Widget{kind, nullptr, handle, focus, draw, height, FullScreenWidgetWidth};
}

// What the tests check of one bevel call; the colours passed as Color are left out.
struct BevelCall {
    Rect rect;
    int border;
    bool fill;
    uint32_t colour;
};
std::vector<BevelCall> bevels;
// Installed as a plain function pointer, so it records into a global list, which SetUp empties.
// Nothing is drawn for a bevel in these tests.
void RecordBevel(const Rect* r, int border, Color, Color, bool fill, Color, int, uint32_t colour)
{
    bevels.push_back({*r, border, fill, colour});
}
// A format that does not fit the two numbers of the page line: given to printf, its %s would take
// a number for a pointer. The widget code has to notice this and use its own format.
const char* BadPageFormat(int) { return "%s %d"; }

class WidgetDrawTest : public testing::Test {
protected:
    void SetUp() override
    {
        // TearDown reads these back by index, so the order here and there must stay the same.
        saved_ = {ResolutionFactor, ScreenWidth, ScreenHeight, WindowType};
        ResolutionFactor = 0;
        ScreenWidth = 320;
        ScreenHeight = 240;
        WindowType = 2;
        // Holds the few characters that these tests draw. "A" is 3 pixels wide and "B" 4, which
        // the expected columns below rely on.
        font_ = fonttest::MakeFont({{'A', 3, 5, 4}, {'B', 4, 6, 4}, {'-', 3, 1, 2}, {'%', 3, 3, 2}, {'/', 3, 3, 2},
                                    {'1', 3, 5, 4}, {'2', 3, 5, 4}, {'3', 3, 5, 4}, {'7', 3, 5, 4}, {'5', 3, 5, 4}});
        oldMenuFont_ = SetMenuFont(font_);
        context_ = CreateGraphicsContext();
        oldContext_ = SetGraphicsContext(context_);
        drawable_ = NewDrawable(0, 320, 240, 1);
        SetForegroundFrame(GetFirstFrame(drawable_));
        // Starts from solid black, so that a pixel checked against kBlack shows that nothing was
        // drawn there.
        const Rect all{{0, 0}, {320, 240}};
        KMX_DrawImage_Rect(&all, kBlack, DRAWMODE_DEFAULT, drawable_->frames[0].image);
        arrows_ = NewDrawable(0, 4, 4, 4);
        for (int i = 0; i < 4; ++i) {
            const Rect r{{0, 0}, {4, 4}};
            KMX_DrawImage_Rect(&r, kArrow, DRAWMODE_DEFAULT, arrows_->frames[i].image);
        }
        // The drawing code finds its arrows through this global, which here points at the first of
        // the four small frames.
        MenuArrows = &arrows_->frames[0];
        FocusedWidget = nullptr;
        bevels.clear();
        WidgetServices_install(WidgetServices{RecordBevel, BadPageFormat});
    }
    // Globals that point at the test's objects are cleared or set back before the objects are
    // freed, so no widget code is left with a dangling font, frame, arrow or context.
    void TearDown() override
    {
        WidgetServices_install(WidgetServices{});
        FocusedWidget = nullptr;
        MenuArrows = nullptr;
        SetMenuFont(oldMenuFont_);
        SetForegroundFrame(nullptr);
        SetGraphicsContext(oldContext_);
        DestroyGraphicsContext(context_);
        DeleteDrawable(drawable_);
        DeleteDrawable(arrows_);
        FreeFont(font_);
        queue_.clear();
        ResolutionFactor = saved_[0];
        ScreenWidth = saved_[1];
        ScreenHeight = saved_[2];
        WindowType = saved_[3];
    }
    // Turns a pixel of the off-screen frame into text, so that a failed comparison prints readable
    // colours.
    std::string px(int x, int y) { return Str(At(drawable_->frames[0].image->normal, x, y)); }

    gfxtest::QueuedCommands queue_;
    std::vector<int> saved_;
    Font* font_ = nullptr;
    Font* oldMenuFont_ = nullptr;
    GraphicsContext* context_ = nullptr;
    GraphicsContext* oldContext_ = nullptr;
    Drawable* drawable_ = nullptr;
    Drawable* arrows_ = nullptr;
};

TEST_F(WidgetDrawTest, FocusedChoiceShowsOneDotPerOption)
{
    ChoiceOption opts[3] = {{"A", {}}, {"B", {}}, {"AB", {}}};
    WidgetChoice c{};
    c.header = Header(WIDGET_CHOICE, ChoiceHandleEvent, ChoiceTakeFocus, DrawChoiceWidget, ChoiceWidgetHeight);
    c.category = "AA";
    c.numopts = 3;
    c.options = opts;
    c.selected = 0;
    // Focus starts on the selected option 0, and the RIGHT event moves the highlight to option 1,
    // "B". That is why the second dot is green although selected was set to 0.
    ChoiceTakeFocus(&c.header, WIDGET_EVENT_DOWN);
    ChoiceHandleEvent(&c.header, WIDGET_EVENT_RIGHT);
    c.header.draw(&c.header, 0, 100);
    // The right column starts at 167; dots 4 wide every 6, 4 below y.
    EXPECT_EQ(px(167, 104), Str(kGrey));
    // The first dot covers columns 167 to 170, columns 171 and 172 are the gap, and the second dot
    // starts at 173.
    EXPECT_EQ(px(170, 104), Str(kGrey));
    EXPECT_EQ(px(173, 104), Str(kGreen));
    EXPECT_EQ(px(179, 104), Str(kGrey));
    EXPECT_EQ(px(171, 104), Str(kBlack));
    // The category is right-aligned at 153 in yellow ("AA": 3+1+3 wide).
    EXPECT_EQ(px(152, 98), Str(kYellow));
    // "AA" is 7 wide, so it covers columns 146 to 152 and leaves 153 onwards black.
    EXPECT_EQ(px(154, 98), Str(kBlack));
    // The arrows flank the highlighted option's text ("B" at 167..170).
    EXPECT_EQ(px(157, 100), Str(kArrow));
}

TEST_F(WidgetDrawTest, SliderKnobFollowsTheValue)
{
    WidgetSlider s{};
    s.header = Header(WIDGET_SLIDER, SliderHandleEvent, TakeWidgetFocus, DrawSliderWidget, LineWidgetHeight);
    s.drawValue = DrawSliderValue;
    // The knob's offset is 75 / 100 of the bar's 80 pixels, which is 60. It is 3 wide, so columns
    // 226 to 228 are white and 225 and 229 stay black.
    s.min = 0, s.max = 100, s.step = 5, s.value = 75;
    s.category = "A";
    s.header.draw(&s.header, 0, 100);
    // Bar at x 167, 80 wide, rows 96-97; knob centred at 167 + 60 = 227.
    EXPECT_EQ(px(167, 96), Str(kWhite));
    EXPECT_EQ(px(246, 97), Str(kWhite));
    EXPECT_EQ(px(226, 93), Str(kWhite));
    EXPECT_EQ(px(228, 100), Str(kWhite));
    EXPECT_EQ(px(229, 93), Str(kBlack));
    EXPECT_EQ(px(225, 93), Str(kBlack));
    // An empty range keeps the knob at the start instead of dividing by 0.
    s.min = s.max = 50;
    // Drawn 50 rows lower to keep clear of the first slider. With no range the offset is 0, so the
    // knob is centred on 167 and its left column is 166.
    s.header.draw(&s.header, 0, 150);
    EXPECT_EQ(px(166, 143), Str(kWhite));
}

TEST_F(WidgetDrawTest, TextEntryIsDrawnFromACopy)
{
    WidgetTextEntry t{};
    t.header = Header(WIDGET_TEXTENTRY, TextEntryHandleEvent, TakeWidgetFocus, DrawTextEntryWidget, LineWidgetHeight);
    t.category = "A";
    t.maxlen = 30;
    // 29 bytes, then a two-byte character across the 30-byte cut.
    std::strcpy(t.value, "AAAAAAAAAAAAAAAAAAAAAAAAAAAAA\xC3\xA9");
    // Shortening the text for display must not reach the stored value, so the whole string is
    // compared before and after. The character split by the cut is bytes 30 and 31.
    const std::string before = t.value;
    t.header.draw(&t.header, 0, 100);
    EXPECT_EQ(std::string(t.value), before);

    // Editing: a yellow box, a black bar cursor after two characters, the
    // value in teal.
    FocusedWidget = &t.header;
    std::strcpy(t.value, "AB");
    t.state = WTE_EDITING;
    // Counted from 0, this places the bar between "A" and "B".
    t.cursorPos = 1;
    t.header.draw(&t.header, 0, 150);
    // Box: x 166, y 150 - 10 + 2 = 142, height 9.
    EXPECT_EQ(px(166, 142), Str(kYellow));
    // The box runs far beyond the short text, and row 150 is its last: 142 + 9 - 1.
    EXPECT_EQ(px(300, 150), Str(kYellow));
    // Cursor at 167 + advance of "A" (4), one pixel wide, rows 143..148.
    EXPECT_EQ(px(171, 143), Str(kBlack));
    EXPECT_EQ(px(171, 142), Str(kYellow));
    // The text in teal ("A" at 167..169, above the baseline).
    EXPECT_EQ(px(168, 148), Str(kTeal));
}

TEST_F(WidgetDrawTest, MenuScreenScrollsAndShowsTheUpArrow)
{
    // Created at full size, because children keeps pointers into the elements; growing this vector
    // later would leave them dangling.
    std::vector<WidgetButton> buttons(20);
    std::vector<Widget*> children;
    for (auto& b : buttons) {
        b.header = Header(WIDGET_BUTTON, IgnoreWidgetEvent, TakeWidgetFocus, DrawButtonWidget, LineWidgetHeight);
        b.name = "A";
        children.push_back(&b.header);
    }
    WidgetMenuScreen screen{};
    screen.header = Header(WIDGET_MENUSCREEN, MenuScreenHandleEvent, MenuScreenTakeFocus, DrawMenuScreenWidget,
                           ScreenWidgetHeight);
    screen.title = "B";
    screen.numChildren = 20;
    screen.child = children.data();
    // The scroll position is global, so an earlier menu could otherwise decide which row comes
    // first.
    ResetMenuScroll();
    MenuScreenTakeFocus(&screen.header, WIDGET_EVENT_DOWN);
    screen.header.draw(&screen.header, 0, 0);
    EXPECT_EQ(px(309, 11), Str(kBlack));   // no up arrow yet
    EXPECT_EQ(px(309, 218), Str(kArrow));  // more below
    // Eleven steps take the focus from child 0 to child 11. The list scrolls just far enough to
    // show it, so MenuListFirst becomes 1 and the up arrow appears.
    for (int i = 0; i < 11; ++i)
        DispatchWidgetEvent(WIDGET_EVENT_DOWN);
    screen.header.draw(&screen.header, 0, 0);
    EXPECT_EQ(MenuListFirst, 1);
    EXPECT_EQ(px(309, 11), Str(kArrow));
}

TEST_F(WidgetDrawTest, ControlEntryPagesAndTheirLine)
{
    WidgetMenuControlEntry m{};
    m.header = Header(WIDGET_MENUCONTROLENTRY, MenuControlEntryHandleEvent, MenuControlEntryTakeFocus,
                      DrawMenuControlEntryWidget, LineWidgetHeight);
    m.category = "A";
    // Pages count from 0, so page 1 of 3 is shown as "2 / 3" and lights the middle dot. Three dots
    // of 16 with gaps of 4 take 56 pixels, half of which is the 28 subtracted below.
    m.pageCount = 3;
    m.page = 1;
    m.controlIndex = 0;
    std::strcpy(m.controlname[1][0], "B");
    FocusedWidget = &m.header;
    m.header.draw(&m.header, 0, 100);
    // Category right-aligned at 64 + 22 = 86; columns at 150 and 256; the
    // dots line T = 100 - 2 - 10 = 88, 16 wide every 20 from 203 - 28 = 175.
    EXPECT_EQ(px(175, 88), Str(kGrey));
    EXPECT_EQ(px(195, 89), Str(kGreen));
    EXPECT_EQ(px(215, 88), Str(kGrey));
    // The page line fell back to the built-in format (the game string was
    // not a two-number format): "2 / 3" is drawn centred on (203, 84).
    bool lit = false;
    // Searches a stretch of one row around the centre for something not black, so the check does
    // not depend on where exactly the glyphs fall.
    for (int x = 190; x < 216; ++x)
        lit = lit || px(x, 82) != Str(kBlack);
    EXPECT_TRUE(lit);
}

TEST_F(WidgetDrawTest, LabelPopupBox)
{
    const char* lines[2] = {"AAAA", "AB"};
    WidgetLabel l{};
    l.header = Header(WIDGET_LABEL, IgnoreWidgetEvent, RefuseWidgetFocus, DrawLabelWidget, LabelWidgetHeight);
    l.lineCount = 2;
    l.lines = lines;
    Rect out{};
    // Traced for 320 x 240: x = (320 - 40) / 2 - 2 = 138 and y = (240 - 32) / 2 - 2 = 102. The
    // border of 2 on both sides makes the box 40 + 4 = 44 by 32 + 4 = 36. The longest line, with 4
    // characters, sets the width.
    Rect box = DrawLabelPopup(&l, &out);
    // h = 16 + 16 = 32, w = 16 + 6 * 4 = 40; centred, then 2 out.
    EXPECT_EQ(box.corner.x, 138);
    EXPECT_EQ(box.corner.y, 102);
    EXPECT_EQ(box.extent.width, 44);
    EXPECT_EQ(box.extent.height, 36);
    EXPECT_EQ(out.corner.x, box.corner.x);
    // Stops the test unless exactly one bevel was recorded, since the checks below read the first
    // entry.
    ASSERT_EQ(bevels.size(), 1u);
    EXPECT_EQ(bevels[0].border, 2);
    EXPECT_TRUE(bevels[0].fill);
    EXPECT_EQ(bevels[0].colour, 0x505050u);
}

}  // namespace

}  // namespace widget_draw_test
