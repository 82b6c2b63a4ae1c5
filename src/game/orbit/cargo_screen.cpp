/*
 * Draws the flagship's cargo on the status panel and lets the player jettison elements unit by
 * unit. RunCargoScreen draws the whole panel once and then leaves control to CargoInput, which
 * changes the amounts in GlobData and redraws only the rows affected. Row positions come from one
 * function, so the drawn rows and the rectangles given to other code agree. Coordinates are
 * written in panel units and multiplied by PanelUnit().
 */
#include "game/orbit/cargo_screen.h"

#include <cstdio>

#include "game/ui/panel_screen_frame.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_sound.h"
#include "game/state/kernel_globals.h"
#include "game/ui/flagship_panel.h"
#include "game/ui/panel_draw.h"
#include "graphics/text/text_run.h"
#include "game/ui/panel_menus.h"
#include "game/ui/sis_status_text.h"
#include "core/options/option_globals.h"

namespace {

// Rows 0 to 7 are the elements; this one is drawn with them but cannot be selected.
constexpr uint8_t kBioRow = 8;
constexpr Color kTitle = Rgb(0x52, 0xFF, 0xFF);

// Turns a missing string into an empty one, so the text calls get no null.
const char* Str(int n)
{
    const char* s = GameString(n);
    return s ? s : "";
}

// At unit 1 the element rows start at 35 and lie 9 apart, the last at 98. The bio row is at 119,
// not at 107 where the spacing would put it.
int RowY(unsigned row, int s) { return row == kBioRow ? 119 * s : 35 * s + 9 * s * int(row); }

void ShowCategoryName(uint8_t row) { DrawSisStatusText(Str(180 + row)); }

void DrawNumber(Color colour, int x, int y, int align, unsigned value)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%u", value);
    TextAt(PanelNumberFont(), colour, x, y, align, buf);
}

}  // namespace

// Draws into the current context, so the caller must have set the status context. The box is
// filled first and wipes the old numbers.
void DrawCargoRow(uint16_t row, bool highlighted)
{
    if (row > kBioRow)
        return;
    const int s = PanelUnit();
    const int y = RowY(row, s);
    const Rect box = CargoRowRect(row);
    FillRectIn(highlighted ? Rgb(0x52, 0x52, 0xFF) : Rgb(0x00, 0x00, 0xA5), box.corner.x, box.corner.y,
               box.extent.width, box.extent.height);
    // Element pictures are five frames apart: row 3 uses frame 11 + 15 = 26.
    StampAt(MiscDataFrame(row == kBioRow ? 68 : 11 + 5 * row), 7 * s, y + 3 * s);
    const int baseline = y + 6 * s;
    // The bio row has an amount but no worth column, so it ends here.
    if (row == kBioRow) {
        DrawNumber(highlighted ? Rgb(0x52, 0xFF, 0xFF) : Rgb(0x00, 0xA5, 0xA5), 58 * s, baseline, ALIGN_RIGHT,
                   GlobData.sis.totalBioMass);
        return;
    }
    DrawNumber(highlighted ? Rgb(0x00, 0xA5, 0xA5) : Rgb(0x52, 0x52, 0xFF), 32 * s, baseline, ALIGN_RIGHT,
               GlobData.elementWorth[row]);
    DrawNumber(highlighted ? Rgb(0x52, 0xFF, 0xFF) : Rgb(0x00, 0xA5, 0xA5), 58 * s, baseline, ALIGN_RIGHT,
               GlobData.sis.elementAmounts[row]);
}

Rect CargoRowRect(unsigned row)
{
    const int s = PanelUnit();
    return MakeRect(19 * s, RowY(row, s), 40 * s, 7 * s);
}

Rect CargoFreeSpaceRect(void)
{
    // The ninth place of the element rows' spacing, above the bio row: the
    // panel's status strip (from 130 down) covers what lies below the bio
    // row, where the category name it shows hid the free room's number.
    const int s = PanelUnit();
    // At unit 1 this is y 35 + 72 = 107, between the last element row (98 to 105) and the bio row
    // at 119.
    return MakeRect(38 * s, 35 * s + 9 * s * 8, 21 * s, 7 * s);
}

void DrawCargoFreeSpace(void)
{
    // The line belongs to the status panel whatever is drawn when it
    // changes (the starbase's sale counts it down from the dialogue).
    ContextScope context(StatusContext);
    BatchScope batch;
    const int s = PanelUnit();
    const int capacity = StorageBayCapacity();
    // Signed, because the load may exceed the capacity; a negative result is printed as 0.
    const int free = capacity - GlobData.sis.totalElementMass;
    const int y = CargoFreeSpaceRect().corner.y;
    TextAt(PanelNumberFont(), Rgb(0x52, 0x52, 0xFF), 5 * s, y + 6 * s, ALIGN_LEFT, Str(179));
    const Rect box = CargoFreeSpaceRect();
    // Clears the old number first, since a shorter one would leave digits standing.
    FillRectIn(Rgb(0x00, 0x00, 0xA5), box.corner.x, box.corner.y, box.extent.width, box.extent.height);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", free < 0 ? 0 : free);
    TextAt(PanelNumberFont(), Rgb(0x52, 0xFF, 0xFF), 58 * s, y + 6 * s, ALIGN_RIGHT, buf);
}

void DrawCargoPanel(uint8_t oldRow, uint8_t newRow)
{
    ContextScope context(StatusContext);
    BatchScope batch;
    const int s = PanelUnit();
    // An old row beyond the bio row, such as 255, means that nothing is drawn yet. Otherwise only
    // the row losing the highlight is redrawn.
    if (oldRow > kBioRow) {
        DrawPanelScreenFrame();
        TextAt(KernelFonts[FONT_KELVAST], kTitle, 31 * s, 27 * s, ALIGN_CENTER, Str(178));
        TextAt(PanelNumberFont(), Rgb(0x52, 0x52, 0xFF), 32 * s, 33 * s, ALIGN_RIGHT, "$");
        TextAt(PanelNumberFont(), Rgb(0x00, 0xA5, 0xA5), 58 * s, 33 * s, ALIGN_RIGHT, "#");
        for (uint16_t r = 0; r <= kBioRow; ++r)
            DrawCargoRow(r, false);
        DrawCargoFreeSpace();
    } else {
        DrawCargoRow(oldRow, false);
    }
    // Drawn last, so the highlight stands even when the old and new rows are the same.
    if (newRow != 255)
        DrawCargoRow(newRow, true);
}

void DrawRainbowSalePanel(uint16_t amount)
{
    ContextScope context(StatusContext);
    BatchScope batch;
    const int s = PanelUnit();
    DrawPanelScreenFrame();
    TextAt(KernelFonts[FONT_KELVAST], kTitle, 31 * s, 27 * s, ALIGN_CENTER, Str(188));
    StampAt(MiscDataFrame(109), s, 27 * s);
    FillRectIn(Rgb(0x00, 0x00, 0xA5), 21 * s, 60 * s, 22 * s, 9 * s);
    DrawNumber(Rgb(0x52, 0xFF, 0xFF), 32 * s, 67 * s, ALIGN_CENTER, amount);
    // A settled sale takes one line of text, an open one two.
    if (amount == 0) {
        TextAt(PanelNumberFont(), Rgb(0x00, 0xA5, 0xA5), 32 * s, 80 * s, ALIGN_CENTER, Str(189));
    } else {
        TextAt(PanelNumberFont(), Rgb(0x00, 0xA5, 0xA5), 32 * s, 80 * s, ALIGN_CENTER, Str(190));
        TextAt(PanelNumberFont(), Rgb(0x00, 0xA5, 0xA5), 32 * s, 87 * s, ALIGN_CENTER, Str(191));
    }
}

// Returning 0 ends the screen; 1 keeps the loop going, also after a refused key.
int CargoInput(MenuLoopState* state)
{
    // The cast relies on base being the first member of CargoMenuState.
    auto* c = reinterpret_cast<CargoMenuState*>(state);
    const auto pressed = [](int key) { return RepeatedInputState.cells[MenuCell(key)] != 0; };
    if (ActivityFlagsSet(CHECK_ABORT | CHECK_LOAD) || pressed(KEY_MENU_CANCEL))
        return 0;
    if (pressed(KEY_MENU_SELECT)) {
        uint16_t& amount = GlobData.sis.elementAmounts[c->row];
        // Nothing left to jettison: the amount is unsigned and would wrap on the decrement.
        if (amount == 0) {
            PlayMenuEffect(2);
            return 1;
        }
        --amount;
        // The total is kept apart from the amounts, and this stops it at 0 should the two
        // disagree.
        if (GlobData.sis.totalElementMass > 0)
            --GlobData.sis.totalElementMass;
        // DrawCargoRow needs the status context set for it, and the batch joins both redraws.
        ContextScope context(StatusContext);
        BatchScope batch;
        DrawCargoRow(c->row, true);
        DrawCargoFreeSpace();
        return 1;
    }
    int step = 0;
    if (pressed(KEY_MENU_UP) || pressed(KEY_MENU_LEFT))
        step = -1;
    else if (pressed(KEY_MENU_DOWN) || pressed(KEY_MENU_RIGHT))
        step = 1;
    if (step) {
        const uint8_t old = c->row;
        // Adding 8 keeps the remainder positive: up from row 0 gives 7 % 8 = 7, down from row 7
        // gives 16 % 8 = 0.
        c->row = uint8_t((c->row + 8 + step) % 8);
        DrawCargoPanel(old, c->row);
        ShowCategoryName(c->row);
    }
    return 1;
}

int RunCargoScreen(void)
{
    CargoMenuState state{};
    state.base.inputFunc = CargoInput;
    state.row = 0;
    // 255 as the old row asks for the full panel, with row 0 highlighted.
    DrawCargoPanel(255, 0);
    ShowCategoryName(0);
    if (g_optTextMenu == 2)
        DrawMenuItems(49, 0);
    SetMenuSounds(15, 16);
    RunInputLoop(&state.base, false);
    RefreshSisDisplay(8);
    return 1;
}
