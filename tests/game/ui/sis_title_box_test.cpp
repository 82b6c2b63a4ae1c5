/*
 * Checks the title and message boxes, the coordinate text and the flashing rectangles around them.
 * The fixture points the global drawing targets at a test surface, so a test can draw and then
 * read pixels back. Options and flash state are globals too: a test sets the ones it needs, and
 * TearDown stops the flash and puts the saved values back.
 */
#include "game/ui/sis_title_box.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/options/option_globals.h"
#include "core/runtime/alarms.h"
#include "core/text/string_table.h"
#include "fakes/manual_clock.h"
#include "game/battle/panel_surface.h"
#include "game/state/kernel_globals.h"
#include "game/ui/panel_draw.h"
#include "game/ui/sis_flashes.h"

namespace sis_title_box_test {

namespace {

// The boxes draw in the off-screen context on the screen frame: both point
// at the test surface.
class TitleBoxes : public paneltest::PanelSurface {
protected:
    void SetUp() override
    {
        // The base fixture comes first because context_ and drawable_, used below, belong to it.
        PanelSurface::SetUp();
        savedOff_ = OffScreenContext;
        savedFrame_ = ScreenFrame;
        savedGradients_ = g_optTextGradients;
        savedMenu_ = g_optTextMenu;
        OffScreenContext = context_;
        ScreenFrame = &drawable_->frames[0];
    }
    void TearDown() override
    {
        // A test may end with its flash still running, as the pause test does, so it is stopped
        // while the drawing targets still point at the test surface.
        SetSisFlashRect(nullptr, 0);
        OffScreenContext = savedOff_;
        ScreenFrame = savedFrame_;
        g_optTextGradients = savedGradients_;
        g_optTextMenu = savedMenu_;
        PanelSurface::TearDown();
    }
    GraphicsContext* savedOff_ = nullptr;
    Frame* savedFrame_ = nullptr;
    int32_t savedGradients_ = 0, savedMenu_ = 0;
};

TEST_F(TitleBoxes, MessageBoxLeavesTheCallersTextAlone)
{
    g_optTextGradients = 1;  // bold font: the blanks become tabs
    // A literal lives in read-only memory: writing into it would crash.
    DrawSisMessage("two words here");
    DrawSisTitle("a title with blanks");

    const char text[] = "entry with blanks";
    // The length counts the closing zero: 17 characters and the zero make 18.
    const uint32_t length = sizeof text;
    StringTable* table = StringTable_new(1, 0);
    StringTable_setEntries(table, 0, 1, text, &length);
    const char* entry = StrEntry_text(StringTable_firstEntry(table));
    DrawSisMessage(entry);
    DrawSisTitleText(entry, -1, -1, 0);
    // The entry's text belongs to the table, so it is compared before the table is destroyed.
    EXPECT_STREQ(entry, "entry with blanks");
    StringTable_destroy(table);
    // The title box was drawn: its background is the box blue.
    const Rect box = SisTitleBoxRect();
    EXPECT_EQ(PixelStr(box.corner.x + 1, box.corner.y + 1), gfxtest::Str(Color{0, 0, 0xA5, 0xFF}));
}

TEST_F(TitleBoxes, HyperspaceCoordinates)
{
    struct Case {
        int gradients;
        // x sits in the low 16 bits and y in the high 16, both in tenths: 1234 reads 123.4 and 567
        // is padded to 056.7.
        uint32_t point;
        const char* text;
    } cases[] = {
        {1, 1234u | 567u << 16, "123.4:056.7"},
        {2, 1234u | 567u << 16, "123.4 : 056.7"},
        {1, 0u, "000.0:000.0"},
        {1, 9999u | 9u << 16, "999.9:000.9"},
    };
    for (const Case& c : cases) {
        g_optTextGradients = c.gradients;
        char buf[100];
        FormatHyperspaceCoordinates(buf, sizeof buf, c.point);
        EXPECT_STREQ(buf, c.text);
    }
}

TEST_F(TitleBoxes, AtMostFiveFlashRectangles)
{
    const Rect r = MakeRect(1, 1, 4, 4);
    // Slot 0 counts from the start, so filling slots 1 to 4 brings the count from 2 to 5.
    for (int slot = 1; slot < MAX_SIS_FLASHES; ++slot) {
        AddSisFlashRect(&r, slot);
        EXPECT_EQ(SisFlashCount(), slot + 1);
    }
    const Rect other = MakeRect(9, 9, 4, 4);
    AddSisFlashRect(&other, 2);  // five in use: refused
    EXPECT_EQ(SisFlashSlotRect(2).corner.x, 1);
    AddSisFlashRect(&other, MAX_SIS_FLASHES);
    EXPECT_EQ(SisFlashCount(), MAX_SIS_FLASHES);
    // Freeing keeps slot 0, which leaves a count of 1.
    FreeSisFlashes();
    EXPECT_EQ(SisFlashCount(), 1);
    AddSisFlashRect(&other, 3);  // beyond the count: refused
    EXPECT_EQ(SisFlashCount(), 1);
}

TEST_F(TitleBoxes, MenuBoxFlashAcceptsOnlyItsValues)
{
    Alarm_init();
    const Rect r = MakeRect(2, 2, 10, 10);
    struct Case {
        int textMenu, which;
        bool runs;
    } cases[] = {{1, -1, true}, {1, -2, true}, {2, -1, false}, {2, -2, true}, {1, -3, false}, {2, -3, false}};
    for (const Case& c : cases) {
        g_optTextMenu = c.textMenu;
        // A refused value leaves the flash stopped, so each case starts it afresh.
        SetSisFlashRect(&r, 0);
        ASSERT_TRUE(SisFlashesRunning());
        SetSisFlashMenuBox(c.which, 0);
        EXPECT_EQ(SisFlashesRunning(), c.runs) << c.textMenu << " " << c.which;
    }
    SetSisFlashRect(nullptr, 0);
    EXPECT_FALSE(SisFlashesRunning());
    EXPECT_EQ(PauseSisFlashes(), 0);
}

TEST_F(TitleBoxes, TheFlashAlarmRestsUntilTheFlashIsDue)
{
    // Ticks run at 840 a second: at most milliseconds the tick the flash
    // waits for starts partway through one.
    fakes::ManualClock clock(1000);
    Alarm_init();
    const Rect r = MakeRect(2, 2, 10, 10);
    SetSisFlashRect(&r, 0);
    for (uint32_t ms = 1000; ms < 1300; ++ms) {
        clock.setMs(ms);
        int runs = 0;
        // A tick lasts about 1.19 ms, so two neighbouring milliseconds can fall in the same one.
        // An alarm that keeps setting itself for the current tick would hold this loop forever;
        // the cap of 10 turns that into a failure.
        while (runs < 10 && Alarm_runOneDue())
            ++runs;
        ASSERT_LT(runs, 10) << "at " << ms << " ms";
    }
    SetSisFlashRect(nullptr, 0);
}

TEST_F(TitleBoxes, PauseAndResumeOnlyOnce)
{
    Alarm_init();
    const Rect r = MakeRect(2, 2, 10, 10);
    SetSisFlashRect(&r, 1);
    EXPECT_EQ(PauseSisFlashes(), 1);
    // The result tells whether the call changed anything, so a repeated pause or resume gives 0.
    EXPECT_EQ(PauseSisFlashes(), 0);
    EXPECT_EQ(ResumeSisFlashes(), 1);
    EXPECT_EQ(ResumeSisFlashes(), 0);
}

}  // namespace

}  // namespace sis_title_box_test
