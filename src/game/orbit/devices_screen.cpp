/*
 * Lets the player pick one of the devices on board and use it. RunDevicesScreen fills a
 * DevicesMenuState and draws it, then hands it to RunInputLoop, which calls DevicesInput until
 * that returns 0. DevicesInput moves the selection or uses the device. It redraws through
 * DrawDevicesPanel, which repaints either the whole page or just the two rows that changed. The
 * list is read once, before the loop, so it stays as it was while the screen is open.
 */
#include "game/orbit/devices_screen.h"

#include <cstring>
#include <string>

#include "core/options/option_globals.h"
#include "game/ui/panel_screen_frame.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_sound.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"
#include "game/ui/flagship_panel.h"
#include "game/ui/panel_draw.h"
#include "graphics/text/text_run.h"
#include "game/ui/panel_menus.h"

namespace {

const char* Str(int n)
{
    const char* s = GameString(n);
    return s ? s : "";
}

bool GameOverOrAbort(void)
{
    return GlobData.sis.crewEnlisted == CREW_GAME_LOST || ActivityFlagsSet(CHECK_ABORT);
}

}  // namespace

void DrawDeviceRow(uint8_t device, uint16_t row, bool selected)
{
    // Rows count from the top of the page, not of the list. At unit 1 they start at 35 and lie 18
    // apart, so row 4 starts at 107.
    if (device >= NUM_DEVICES || row >= DEVICES_PER_PAGE)
        return;
    const int s = PanelUnit();
    const int y = 35 * s + 18 * s * row;
    FillRectIn(selected ? Rgb(0x52, 0x52, 0xFF) : Rgb(0x00, 0x00, 0xA5), 20 * s, y, 41 * s, 14 * s);
    StampAt(MiscDataFrame(77 + device), 3 * s, y + s);
    const std::string name = Str(150 + device);
    // The name is split at its first blank over two lines. Without a blank, substr up to npos
    // gives the whole name and the second line is left out.
    const size_t blank = name.find(' ');
    const Color text = selected ? Rgb(0x52, 0xFF, 0xFF) : Rgb(0x00, 0xA5, 0xA5);
    TextAt(PanelNumberFont(), text, 40 * s, y + 6 * s, ALIGN_CENTER, name.substr(0, blank).c_str());
    if (blank != std::string::npos)
        TextAt(PanelNumberFont(), text, 40 * s, y + 13 * s, ALIGN_CENTER, name.substr(blank + 1).c_str());
}

void DrawDevicesPanel(const DevicesMenuState* state, uint16_t oldIndex, uint16_t newIndex)
{
    ContextScope context(StatusContext);
    BatchScope batch;
    const int s = PanelUnit();
    // An old index of uint16_t(-1), 65535, lands here and asks for the frame, the title and the
    // page's rows.
    if (oldIndex > NUM_DEVICES) {
        DrawPanelScreenFrame();
        TextAt(KernelFonts[FONT_KELVAST], Rgb(0x52, 0xFF, 0xFF), 31 * s, 27 * s, ALIGN_CENTER, Str(149));
        for (uint16_t i = state->pageTop; i < state->count && i < state->pageTop + DEVICES_PER_PAGE; ++i)
            DrawDeviceRow(state->devices[i], uint16_t(i - state->pageTop), false);
    } else if (oldIndex != newIndex && oldIndex < state->count && oldIndex >= state->pageTop) {
        DrawDeviceRow(state->devices[oldIndex], uint16_t(oldIndex - state->pageTop), false);
    }
    // Drawn last, so the highlight covers the plain row that a page redraw has just put there.
    if (newIndex < NUM_DEVICES && newIndex < state->count && newIndex >= state->pageTop)
        DrawDeviceRow(state->devices[newIndex], uint16_t(newIndex - state->pageTop), true);
}

int DevicesInput(MenuLoopState* base)
{
    // The cast holds only while base is the first member of DevicesMenuState.
    auto* st = reinterpret_cast<DevicesMenuState*>(base);
    const auto pressed = [](int key) { return RepeatedInputState.cells[MenuCell(key)] != 0; };
    if (ActivityFlagsSet(CHECK_ABORT | CHECK_LOAD) || pressed(KEY_MENU_CANCEL))
        return 0;
    if (st->count == 0)
        return 0;
    if (pressed(KEY_MENU_SELECT)) {
        const int r = UseDevice(st->devices[st->selected]);
        if (r == 0)
            PlayMenuEffect(2);
        else if (r == 1)
            PlayMenuEffect(3);
        // Only a result of 0 keeps the menu open; any other closes it.
        return r == 0 ? 1 : 0;
    }
    int step = 0;
    if (pressed(KEY_MENU_UP) || pressed(KEY_MENU_LEFT))
        step = -1;
    else if (pressed(KEY_MENU_DOWN) || pressed(KEY_MENU_RIGHT))
        step = 1;
    else if (pressed(KEY_MENU_PAGE_DOWN))
        step = DEVICES_PER_PAGE;
    else if (pressed(KEY_MENU_PAGE_UP))
        step = -int(DEVICES_PER_PAGE);
    if (step == 0)
        return 1;
    int index = int(st->selected) + step;
    if (index < 0)
        index = 0;
    // With 12 devices, a page down from 7 gives 12, which is cut to 11; the page top then becomes
    // 11 - 11 % 5 = 10.
    if (index >= int(st->count))
        index = int(st->count) - 1;
    const uint16_t old = st->selected;
    st->selected = uint16_t(index);
    if (st->selected < st->pageTop || st->selected >= st->pageTop + DEVICES_PER_PAGE) {
        st->pageTop = uint16_t(st->selected - st->selected % DEVICES_PER_PAGE);
        DrawDevicesPanel(st, uint16_t(-1), st->selected);
    } else if (old != st->selected) {
        DrawDevicesPanel(st, old, st->selected);
    }
    return 1;
}

int RunDevicesScreen(void)
{
    DevicesMenuState state{};
    state.base.inputFunc = DevicesInput;
    state.count = ListShipDevices(state.devices, NUM_DEVICES);
    if (state.count == 0)
        return 0;
    DrawDevicesPanel(&state, uint16_t(-1), 0);
    SetMenuSounds(399, 16);
    if (g_optTextMenu == 2)
        DrawMenuItems(49, 1);
    RunInputLoop(&state.base, false);
    // RunOrbitMenu sets this same pair, so its menu goes on with its own sounds.
    SetMenuSounds(15, 16);
    if (GameOverOrAbort())
        return 0;
    RefreshSisDisplay(8);
    if (getGameState("PORTAL_COUNTER") != 0 || ActivityFlagsSet(START_ENCOUNTER))
        return 0;
    return 1;
}
