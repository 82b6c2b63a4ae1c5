#include "game/ui/panel_menus.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "fakes/log_capture.h"
#include "game/battle/panel_surface.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/ui/input_loop.h"
#include "game/ui/panel_draw.h"
#include "game/state/kernel_globals.h"

namespace panel_menus_test {

namespace {

class PanelMenus : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedText_ = g_optTextMenu;
        savedScroll_ = g_optSmoothScroll;
        savedVoice_ = g_voicePackOn;
        savedSoundFlags_ = GlobData.SoundFlags;
        GlobData.SoundFlags = 0;  // the settings items show their first variants
        g_optTextMenu = 1;
        g_optSmoothScroll = 1;
        g_voicePackOn = false;
        ClearKeys();
    }
    void TearDown() override
    {
        ClearKeys();
        g_optTextMenu = savedText_;
        g_optSmoothScroll = savedScroll_;
        g_voicePackOn = savedVoice_;
        GlobData.SoundFlags = savedSoundFlags_;
    }
    static void ClearKeys()
    {
        for (int k : {KEY_MENU_UP, KEY_MENU_DOWN, KEY_MENU_LEFT, KEY_MENU_RIGHT, KEY_MENU_SELECT, KEY_MENU_CANCEL})
            RepeatedInputState.cells[MenuCell(k)] = 0;
    }
    // One step of the settings menu (28) from an absolute item.
    int Step(int from, int key)
    {
        ClearKeys();
        RepeatedInputState.cells[MenuCell(key)] = 1;
        uint8_t current = uint8_t(from - 28);
        EXPECT_TRUE(StepMenuSelection(&current, 28));
        ClearKeys();
        return 28 + current;
    }
    int32_t savedText_ = 0, savedScroll_ = 0;
    bool savedVoice_ = false;
    uint8_t savedSoundFlags_ = 0;
};

TEST_F(PanelMenus, SettingsMenuStepsOverItsVariants)
{
    struct Case {
        int from, key, to;
    } cases[] = {
        {29, KEY_MENU_UP, 43},  {31, KEY_MENU_LEFT, 28}, {35, KEY_MENU_UP, 30},  {40, KEY_MENU_UP, 32},
        {41, KEY_MENU_UP, 32},  {28, KEY_MENU_DOWN, 30}, {36, KEY_MENU_DOWN, 41}, {35, KEY_MENU_DOWN, 41},
        {42, KEY_MENU_DOWN, 43}, {43, KEY_MENU_RIGHT, 28},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Step(c.from, c.key), c.to) << c.from << " key " << c.key;
    // Smooth scrolling 'pc' without the speech pack reaches the line in
    // between.
    g_optSmoothScroll = 2;
    EXPECT_EQ(Step(35, KEY_MENU_DOWN), 36);
    EXPECT_EQ(Step(41, KEY_MENU_UP), 36);
    g_voicePackOn = true;
    EXPECT_EQ(Step(35, KEY_MENU_DOWN), 41);
}

TEST_F(PanelMenus, StepsWrapInsideTheMenu)
{
    RepeatedInputState.cells[MenuCell(KEY_MENU_UP)] = 1;
    uint8_t current = 0;
    EXPECT_TRUE(StepMenuSelection(&current, 7));  // 7 .. 12
    EXPECT_EQ(current, 5);
    ClearKeys();
    RepeatedInputState.cells[MenuCell(KEY_MENU_DOWN)] = 1;
    current = 6;
    EXPECT_TRUE(StepMenuSelection(&current, 1));  // menu 1 counts from 1
    EXPECT_EQ(current, 1);
    ClearKeys();
    EXPECT_FALSE(StepMenuSelection(&current, 1));  // no key
}

TEST_F(PanelMenus, MappingToTheTextLayout)
{
    struct Case {
        int menu, item, toMenu, toItem;
    } cases[] = {
        {0, 0, 44, 0}, {0, 1, 44, 1}, {1, 1, 45, 0}, {0, 2, 49, 1}, {0, 3, 49, 0}, {0, 5, 44, 3},
        {1, 6, 45, 3}, {7, 0, 53, 0}, {7, 3, 53, 5}, {0, 128, 44, 2}, {1, 129, 49, 3},
    };
    for (const Case& c : cases) {
        int m = c.menu, i = c.item;
        EXPECT_TRUE(MapMenuToPcMenu(&m, &i)) << c.menu << "/" << c.item;
        EXPECT_EQ(m, c.toMenu) << c.menu << "/" << c.item;
        EXPECT_EQ(i, c.toItem) << c.menu << "/" << c.item;
    }
    LogCapture log;
    int m = 1, i = 130;
    EXPECT_FALSE(MapMenuToPcMenu(&m, &i));
    EXPECT_EQ(m, 1);
    EXPECT_EQ(i, 130);
    EXPECT_TRUE(log.contains("Unknown state combination: 1, 130"));
    m = 20, i = 0;  // 20 is no state
    EXPECT_FALSE(MapMenuToPcMenu(&m, &i));
}

TEST_F(PanelMenus, TextLayoutSelectAndCancel)
{
    g_optTextMenu = 2;
    // Position 46 of the text main menu opens menu 49 at its fourth line.
    RepeatedInputState.cells[MenuCell(KEY_MENU_SELECT)] = 1;
    uint8_t current = 5;  // (0, 5) is text position 44 + 3 = 47 -> 5: the caller's
    EXPECT_FALSE(StepMenuSelection(&current, 0));
    current = 128;  // (0, 128) is 44 + 2 = 46 -> 128
    EXPECT_TRUE(StepMenuSelection(&current, 0));
    EXPECT_EQ(current, 3);
    ClearKeys();
    RepeatedInputState.cells[MenuCell(KEY_MENU_CANCEL)] = 1;
    current = 3;  // menu 49, back to the text main menu
    EXPECT_TRUE(StepMenuSelection(&current, 0));
    EXPECT_EQ(current, PC_MENU_BACK);
}

TEST(PanelMenuTables, LastItemsVariantsHelpAndFill)
{
    const int menus[][2] = {{0, 6}, {1, 6}, {7, 12}, {13, 17}, {18, 20}, {21, 24},
                            {25, 27}, {28, 43}, {44, 48}, {45, 48}, {49, 52}, {53, 58}, {60, 60}};
    for (const auto& m : menus)
        EXPECT_EQ(MenuLastItem(m[0]), m[1]) << m[0];
    EXPECT_EQ(MenuHelpText(-1), nullptr);
    EXPECT_EQ(MenuHelpText(44), nullptr);
    EXPECT_EQ(PcMenuReverse(46), 128);
    EXPECT_EQ(PcMenuReverse(52), 129);
    EXPECT_EQ(PcMenuReverse(43), -1);

    struct Fill {
        unsigned mass, capacity;
        const char* text;
    } fills[] = {{500, 500, "100%"}, {250, 1000, "25.0%"}, {45, 1000, "4.50%"}, {10, 0, "---"}};
    for (const Fill& f : fills) {
        char buf[16];
        FormatCargoFill(buf, sizeof buf, f.mass, f.capacity);
        EXPECT_STREQ(buf, f.text);
    }
}

}  // namespace

namespace {

// The red alert's menu (talk, fight, game menu) is no state of the flight
// menu: the text layout lists and steps it as it is.
TEST_F(PanelMenus, TheTextLayoutStepsAMenuItDoesNotRearrange)
{
    g_optTextMenu = 2;
    struct Case {
        int menu, from, key, to;
    } cases[] = {
        {18, 0, KEY_MENU_DOWN, 1}, {18, 2, KEY_MENU_DOWN, 0}, {18, 0, KEY_MENU_UP, 2},
        {21, 3, KEY_MENU_RIGHT, 0}, {28, 1, KEY_MENU_DOWN, 2},  // 29 -> 30
    };
    for (const Case& c : cases) {
        ClearKeys();
        RepeatedInputState.cells[MenuCell(c.key)] = 1;
        uint8_t current = uint8_t(c.from);
        EXPECT_TRUE(StepMenuSelection(&current, c.menu)) << c.menu << "/" << c.from;
        EXPECT_EQ(current, c.to) << c.menu << "/" << c.from;
    }
    // Select is the caller's there.
    ClearKeys();
    RepeatedInputState.cells[MenuCell(KEY_MENU_SELECT)] = 1;
    uint8_t current = 1;
    EXPECT_FALSE(StepMenuSelection(&current, 18));
    EXPECT_EQ(current, 1);
}

// The menu box as drawn into an off-screen status panel (64 x 240, window
// type 0, factor 0: the menu area starts at 240 - 57).
class PanelMenuDrawing : public paneltest::PanelSurface {
protected:
    void SetUp() override
    {
        PanelSurface::SetUp();
        saved_ = {g_optTextMenu, g_optCustomBorder, g_optSubmenu, ScreenHeight, WindowType};
        savedActivity_ = GameActivity.load();
        GameActivity.store(0);
        g_optCustomBorder = g_optSubmenu = 0;
        ScreenHeight = kHeight;
        WindowType = 0;
    }
    void TearDown() override
    {
        g_optTextMenu = saved_[0];
        g_optCustomBorder = saved_[1];
        g_optSubmenu = saved_[2];
        ScreenHeight = saved_[3];
        WindowType = saved_[4];
        GameActivity.store(savedActivity_);
        PanelSurface::TearDown();
    }
    std::array<int, 5> saved_{};
    uint16_t savedActivity_ = 0;
};

TEST_F(PanelMenuDrawing, TheTextLayoutListsTheRedAlertMenuWithTheCurrentItemBarred)
{
    g_optTextMenu = 2;
    // Three lines of 8 in a box centred in the menu area: the box from
    // y 196, the lines' bars from 198 + 8 k, 7 high, x 5 .. 58.
    DrawMenuItems(18, 0);  // the bar shows on another line than the next
    DrawMenuItems(18, 1);
    const std::string box = "(0,0,173,255)", bar = "(82,82,255,255)";
    EXPECT_EQ(PixelStr(57, 200), box) << "line 0";
    EXPECT_EQ(PixelStr(57, 208), bar) << "line 1, the current item";
    EXPECT_EQ(PixelStr(57, 216), box) << "line 2";
    EXPECT_EQ(PixelStr(30, 190), "(82,82,82,255)") << "the menu area around the box";
}

// Drawing the box again in the same state (a screen puts its menu back
// after a sub-screen or a scan) keeps the bar on the current item.
TEST_F(PanelMenuDrawing, TheBarStaysWhenTheSameStateIsDrawnAgain)
{
    g_optTextMenu = 2;
    const std::string bar = "(82,82,255,255)";
    DrawMenuItems(18, 0);
    for (int drawing = 1; drawing <= 3; ++drawing) {
        DrawMenuItems(18, 1);
        EXPECT_EQ(PixelStr(57, 208), bar) << "drawing " << drawing << " of the same state";
        EXPECT_NE(PixelStr(57, 200), bar) << "drawing " << drawing << ", line 0";
    }
}

// The outfit and shipyard menus keep their pictures in the text layout, so
// they and their help line ("Buy fuel") are drawn where the picture layout
// puts them, from 11 units above the panel's base in window types 1 and 2.
// Clearing the box (the outfit's module placement does, state 255) takes
// all of that away in either layout: no top rows of the help line are left.
TEST_F(PanelMenuDrawing, ClearingTheBoxTakesAwayWhatThePictureLayoutDrew)
{
    const std::string grey = "(82,82,82,255)";
    for (int type : {1, 2}) {
        for (int look : {1, 2}) {
            SCOPED_TRACE("window type " + std::to_string(type) + ", text-menu option " + std::to_string(look));
            WindowType = type;
            g_optTextMenu = look;
            const int B = kHeight - (type == 1 ? 88 : 57);
            {
                GraphicsContext* old = SetGraphicsContext(context_);
                FillRectIn(Rgb(0xFF, 0x00, 0xFF), 2, B - 11, 60, 65);  // what the outfit menu drew
                SetGraphicsContext(old);
            }
            DrawMenuItems(255, 1);
            for (int y = B - 11; y < B + 54; ++y)
                for (int x : {2, 30, 61})
                    ASSERT_EQ(PixelStr(x, y), grey) << "(" << x << ", " << y << ")";
        }
    }
}

// The outfit (21: fuel, modules, options, exit) and shipyard (25: ships,
// options, exit) menus have no lines of their own in the text layout; they
// step there as in the picture layout, wrapping at both ends.
TEST_F(PanelMenus, StarbaseScreenMenusStepInTheTextLayout)
{
    struct Case {
        int menu, from, key, to;
    } cases[] = {
        {21, 0, KEY_MENU_DOWN, 1}, {21, 3, KEY_MENU_DOWN, 0}, {21, 0, KEY_MENU_UP, 3}, {21, 2, KEY_MENU_LEFT, 1},
        {25, 0, KEY_MENU_DOWN, 1}, {25, 2, KEY_MENU_RIGHT, 0}, {25, 0, KEY_MENU_UP, 2},
    };
    for (int look : {1, 2}) {
        g_optTextMenu = look;
        for (const Case& c : cases) {
            ClearKeys();
            RepeatedInputState.cells[MenuCell(c.key)] = 1;
            uint8_t current = uint8_t(c.from);
            EXPECT_TRUE(StepMenuSelection(&current, c.menu)) << "look " << look << ", menu " << c.menu;
            EXPECT_EQ(current, c.to) << "look " << look << ", menu " << c.menu << " from " << c.from;
        }
    }
    // A state the text layout knows nothing of still refuses.
    g_optTextMenu = 2;
    ClearKeys();
    RepeatedInputState.cells[MenuCell(KEY_MENU_DOWN)] = 1;
    uint8_t current = 200;
    EXPECT_FALSE(StepMenuSelection(&current, 20));
}

// In the picture layout every state of a menu shows its own picture: the
// settings menu's states (sound on or off, the levels, the two names, back)
// each have a frame, 28 + state, whose help line belongs to it; the lines
// the text layout folds them into are not pictures.
TEST_F(PanelMenuDrawing, ThePictureLayoutStampsTheFrameOfTheState)
{
    // 44 frames of 4 x 4, frame k filled with (k, 200, 0).
    Drawable* pictures = NewDrawable(0, 4, 4, 44);
    ASSERT_NE(pictures, nullptr);
    {
        GraphicsContext* old = SetGraphicsContext(context_);
        for (int k = 0; k < 44; ++k) {
            SetForegroundFrame(&pictures->frames[k]);
            FillRectIn(Rgb(uint8_t(k), 200, 0), 0, 0, 4, 4);
        }
        SetForegroundFrame(&drawable_->frames[0]);
        SetGraphicsContext(old);
    }
    Drawable* saved = g_playMenuFrame;
    g_playMenuFrame = pictures;
    g_optTextMenu = 1;
    struct Case {
        int menu, item, frame;
    } cases[] = {
        {28, 0, 28},  {28, 1, 29},  {28, 3, 31},  {28, 4, 32},  {28, 7, 35},  {28, 8, 36},
        {28, 12, 40}, {28, 13, 41}, {28, 14, 42}, {28, 15, 43}, {1, 1, 1},    {1, 6, 6},
        {0, 0, 0},    {7, 5, 12},   {13, 4, 17},  {18, 2, 20},
    };
    for (const Case& c : cases) {
        DrawMenuItems(c.menu, c.item);
        EXPECT_EQ(PixelStr(1, 1), gfxtest::Str(Rgb(uint8_t(c.frame), 200, 0)))
            << "menu " << c.menu << ", state " << c.item;
    }
    g_playMenuFrame = saved;
    DeleteDrawable(pictures);
}

}  // namespace

}  // namespace panel_menus_test
