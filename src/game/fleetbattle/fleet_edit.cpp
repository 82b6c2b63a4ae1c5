#include "game/fleetbattle/fleet_edit.h"

#include "core/content/content_dirs.h"
#include "core/runtime/log.h"
#include "core/runtime/timing.h"
#include "game/fleetbattle/duelvane_menu.h"
#include "game/fleetbattle/duelvane_setup.h"
#include "game/fleetbattle/netplay/peer_registry.h"
#include "game/fleetbattle/netplay/team_sync.h"
#include "game/fleetbattle/team_files.h"
#include "game/kernel/game_activity.h"
#include "game/kernel/game_sound.h"
#include "game/kernel/input_loop.h"

namespace {

bool Pressed(int key) { return RepeatedInputState.cells[MenuCell(key)] != 0; }

uint8_t MovesPressed(void)
{
    uint8_t m = 0;
    if (Pressed(KEY_MENU_LEFT))
        m |= MOVE_LEFT;
    if (Pressed(KEY_MENU_RIGHT))
        m |= MOVE_RIGHT;
    if (Pressed(KEY_MENU_UP))
        m |= MOVE_UP;
    if (Pressed(KEY_MENU_DOWN))
        m |= MOVE_DOWN;
    return m;
}

DuelvaneMenuState* MenuOf(MenuLoopState* loop) { return reinterpret_cast<DuelvaneMenuState*>(loop); }

int CurrentSlot(const DuelvaneMenuState* state) { return state->row * FLEET_COLUMNS + state->column; }

void ShowCurrentCellInfo(DuelvaneMenuState* state)
{
    state->shipUnderCursor = state->row < FLEET_NAME_ROW
                                 ? DuelvaneSetup_shipAt(state->setup, state->teamIndex, CurrentSlot(state))
                                 : 0xFF;
}

void BackToList(DuelvaneMenuState* state, TimeCount now)
{
    DrawMenuItem(MELEE_ITEM_EDIT, false);
    state->shipUnderCursor = 0xFF;
    state->menuItem = MELEE_ITEM_BATTLE;
    state->loop.inputFunc = DuelvaneMenuInput;
    state->idleSince = now;
    DrawMenuItem(MELEE_ITEM_BATTLE, true);
}

}  // namespace

void MoveFleetCursor(DuelvaneMenuState* state, uint8_t moves)
{
    if ((moves & MOVE_LEFT) && state->column > 0)
        --state->column;
    else if ((moves & MOVE_RIGHT) && state->column < FLEET_COLUMNS - 1)
        ++state->column;
    if (moves & MOVE_UP) {
        if (state->row == 0 && state->teamIndex == 1) {
            state->teamIndex = 0;
            state->row = FLEET_NAME_ROW;
        } else if (state->row > 0) {
            --state->row;
        }
    } else if (moves & MOVE_DOWN) {
        if (state->row == FLEET_NAME_ROW && state->teamIndex == 0) {
            state->teamIndex = 1;
            state->row = 0;
        } else if (state->row < FLEET_NAME_ROW) {
            ++state->row;
        }
    }
}

void AdvanceFleetCursor(DuelvaneMenuState* state)
{
    if (state->column < FLEET_COLUMNS - 1) {
        ++state->column;
    } else if (state->row == 0) {
        state->row = 1;
        state->column = 0;
    }
}

uint32_t MoveGridCursor(uint32_t ship, uint8_t moves)
{
    int col = int(ship % 5), row = int(ship / 5);
    if (moves & MOVE_LEFT)
        col = (col + 4) % 5;
    else if (moves & MOVE_RIGHT)
        col = (col + 1) % 5;
    if (moves & MOVE_UP)
        row = (row + 4) % 5;
    else if (moves & MOVE_DOWN)
        row = (row + 1) % 5;
    return uint32_t(row * 5 + col);
}

int FleetEditInput(MenuLoopState* loop)
{
    DuelvaneMenuState* state = MenuOf(loop);
    const TimeCount now = TimeCount_now();
    SetMenuSounds(15, 0x210);
    if (ActivityFlagsSet(CHECK_ABORT))
        return 0;
    if (!state->initialized) {
        ShowCurrentCellInfo(state);
        state->initialized = 1;
        state->loop.inputFunc = FleetEditInput;
        return 1;
    }
    PollNetwork();
    const bool onShipRow = state->row < FLEET_NAME_ROW;
    const uint8_t moves = MovesPressed();
    if (Pressed(KEY_MENU_CANCEL) || ((moves & MOVE_RIGHT) && (state->column == FLEET_COLUMNS - 1 || !onShipRow))) {
        BackToList(state, now);
        return 1;
    }
    if (onShipRow && Pressed(KEY_MENU_SELECT)) {
        DrawMenuItem(MELEE_ITEM_EDIT, true);
        state->menuItem = MELEE_ITEM_GRID;
        if (ChooseShipFromGrid(state)) {
            SetShipAndTell(state, state->teamIndex, CurrentSlot(state), uint8_t(state->shipUnderCursor));
            AdvanceFleetCursor(state);
        }
        state->menuItem = MELEE_ITEM_EDIT;
        state->loop.inputFunc = FleetEditInput;
        DrawWholeDuelvaneMenu(nullptr);
        ShowCurrentCellInfo(state);
    } else if (onShipRow && Pressed(KEY_MENU_DELETE)) {
        DrawMenuItem(MELEE_ITEM_EDIT, false);
        SetShipAndTell(state, state->teamIndex, CurrentSlot(state), DUELVANE_NO_SHIP);
        AdvanceFleetCursor(state);
        ShowCurrentCellInfo(state);
    } else if (moves) {
        const uint16_t team = state->teamIndex, row = state->row, column = state->column;
        DrawMenuItem(MELEE_ITEM_EDIT, false);
        MoveFleetCursor(state, moves);
        if (team != state->teamIndex || row != state->row || column != state->column)
            ShowCurrentCellInfo(state);
    }
    FlushAllPeerQueues();
    DrawMenuItem(MELEE_ITEM_EDIT, (now / 93) % 2 == 0);
    Thread_sleepUntil(now + 28);
    return 1;
}

bool ChooseShipFromGrid(DuelvaneMenuState* state)
{
    FlushInput();
    if (state->shipUnderCursor > DUELVANE_MAX_SHIP)
        state->shipUnderCursor = 0;
    MenuInputFunc saved = state->loop.inputFunc;
    state->loop.inputFunc = ShipGridInput;
    DrawMenuItem(MELEE_ITEM_GRID, true);
    RunInputLoop(&state->loop, false);
    state->loop.inputFunc = saved;
    return state->gridChoiceMade != 0;
}

int ShipGridInput(MenuLoopState* loop)
{
    DuelvaneMenuState* state = MenuOf(loop);
    const TimeCount now = TimeCount_now();
    SetMenuSounds(15, 16);
    if (ActivityFlagsSet(CHECK_ABORT)) {
        state->gridChoiceMade = 0;
        return 0;
    }
    if (Pressed(KEY_MENU_SELECT) || Pressed(KEY_MENU_CANCEL)) {
        state->gridChoiceMade = Pressed(KEY_MENU_SELECT) ? 1 : 0;
        return 0;
    }
    const uint8_t moves = MovesPressed();
    if (moves) {
        const uint32_t next = MoveGridCursor(state->shipUnderCursor, moves);
        if (next != state->shipUnderCursor) {
            DrawMenuItem(MELEE_ITEM_GRID, false);
            state->shipUnderCursor = next;
        }
    }
    DrawMenuItem(MELEE_ITEM_GRID, (now / 52) % 2 == 0);
    Thread_sleepUntil(now + 28);
    return 1;
}

uint16_t BrowserCount(const DuelvaneMenuState* state) { return uint16_t(state->presetCount + state->teamFileCount); }

void FillTeamBrowser(DuelvaneMenuState* state)
{
    int filled = 0;
    uint16_t pos = state->browserTop;
    while (filled < BROWSER_VISIBLE && pos < BrowserCount(state)) {
        DuelvaneTeam* slot = state->browserSlots[filled];
        if (pos < state->presetCount) {
            DuelvaneTeam_assign(slot, &state->presetTeams[pos]);
        } else {
            const uint16_t fileIndex = uint16_t(pos - state->presetCount);
            const char* name = state->teamFiles.names[state->teamFileOrder[fileIndex]];
            if (!g_teamsDir || !LoadTeamFile(g_teamsDir, name, slot)) {
                LogMessage(log_Warning, "Warning: File '%s' is not a valid Duelvane team.", name);
                for (uint16_t i = fileIndex; i + 1 < state->teamFileCount; ++i)
                    state->teamFileOrder[i] = state->teamFileOrder[i + 1];
                --state->teamFileCount;
                continue;  // the next file for the same slot
            }
        }
        ++filled;
        ++pos;
    }
    state->browserEnd = uint16_t(state->browserTop + filled);
}

void BrowserLineUp(DuelvaneMenuState* state)
{
    if (state->browserCursor == 0)
        return;
    --state->browserCursor;
    if (state->browserCursor < state->browserTop) {
        state->browserTop = state->browserTop < BROWSER_VISIBLE ? 0 : uint16_t(state->browserTop - BROWSER_VISIBLE);
        FillTeamBrowser(state);
    }
}

void BrowserLineDown(DuelvaneMenuState* state)
{
    if (state->browserCursor + 1 >= BrowserCount(state))
        return;
    ++state->browserCursor;
    if (state->browserCursor >= state->browserEnd) {
        state->browserTop = state->browserEnd;
        FillTeamBrowser(state);
    }
}

void BrowserPageUp(DuelvaneMenuState* state)
{
    state->browserCursor = state->browserCursor < BROWSER_VISIBLE ? 0 : uint16_t(state->browserCursor - BROWSER_VISIBLE);
    const uint16_t top = state->browserTop < BROWSER_VISIBLE ? 0 : uint16_t(state->browserTop - BROWSER_VISIBLE);
    if (top != state->browserTop) {
        state->browserTop = top;
        FillTeamBrowser(state);
    }
}

void BrowserPageDown(DuelvaneMenuState* state)
{
    const uint16_t count = BrowserCount(state);
    if (count == 0)
        return;
    if (state->browserCursor + BROWSER_VISIBLE < count) {
        state->browserCursor = uint16_t(state->browserCursor + BROWSER_VISIBLE);
        state->browserTop = uint16_t(state->browserTop + BROWSER_VISIBLE);
        FillTeamBrowser(state);
    } else {
        state->browserCursor = uint16_t(count - 1);
        if (state->browserEnd < count) {
            state->browserTop = count < BROWSER_VISIBLE ? 0 : uint16_t(count - BROWSER_VISIBLE);
            FillTeamBrowser(state);
        }
    }
}

int TeamBrowserInput(MenuLoopState* loop)
{
    DuelvaneMenuState* state = MenuOf(loop);
    const TimeCount now = TimeCount_now();
    SetMenuSounds(0x183, 16);
    if (ActivityFlagsSet(CHECK_ABORT))
        return 0;
    if (!state->initialized) {
        FillTeamBrowser(state);
        DrawTeamBrowser();
        state->initialized = 1;
        state->loop.inputFunc = TeamBrowserInput;
        return 1;
    }
    const bool select = Pressed(KEY_MENU_SELECT);
    if (select || Pressed(KEY_MENU_CANCEL)) {
        if (select && state->browserCursor >= state->browserTop && state->browserCursor < state->browserEnd)
            LoadTeamIntoSide(state, state->teamIndex, state->browserSlots[state->browserCursor - state->browserTop]);
        state->loop.inputFunc = DuelvaneMenuInput;
        state->idleSince = now;
        DrawWholeDuelvaneMenu(nullptr);
        return 1;
    }
    if (Pressed(KEY_MENU_UP))
        BrowserLineUp(state);
    else if (Pressed(KEY_MENU_DOWN))
        BrowserLineDown(state);
    else if (Pressed(KEY_MENU_PAGE_UP))
        BrowserPageUp(state);
    else if (Pressed(KEY_MENU_PAGE_DOWN))
        BrowserPageDown(state);
    if (MenuKeyBits(RepeatedInputState))
        DrawTeamBrowser();
    Thread_sleepUntil(now + 28);
    return 1;
}
