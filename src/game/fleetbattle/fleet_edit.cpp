/*
 * Runs the input side of fleet editing: the cursor over both fleets, the ship grid, the team name
 * editor and the browser of teams. The handlers share one DuelvaneMenuState and pass control by
 * storing the next handler in loop.inputFunc; each call handles one pass, returning 1 to go on and
 * 0 on abort or when the grid is finished. Keys first change the cursor fields, then the matching
 * parts of the screen are drawn. Ship and name edits go out through SetShipAndTell and
 * SetTeamNameAndTell, while SetFleetShip and SetFleetTeamName store a value and redraw it.
 */
#include "game/fleetbattle/fleet_edit.h"

#include <cstring>

#include "core/content/content_dirs.h"
#include "core/options/option_globals.h"
#include "core/runtime/log.h"
#include "core/runtime/timing.h"
#include "core/text/utf8.h"
#include "game/fleetbattle/duelvane_menu.h"
#include "game/fleetbattle/duelvane_setup.h"
#include "game/fleetbattle/fleet_drawing.h"
#include "game/fleetbattle/netplay/peer_registry.h"
#include "game/fleetbattle/netplay/team_sync.h"
#include "game/fleetbattle/team_files.h"
#include "game/state/game_activity.h"
#include "game/state/game_sound.h"
#include "game/state/game_hooks.h"
#include "game/ui/input_loop.h"
#include "game/ui/text_entry.h"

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

// The address is reinterpreted without adjustment, so `loop` has to stay the first member of
// DuelvaneMenuState.
DuelvaneMenuState* MenuOf(MenuLoopState* loop) { return reinterpret_cast<DuelvaneMenuState*>(loop); }

// Slots run row by row: with six columns, row 1 and column 2 give slot 8. On the name row the
// result lies past the ship rows (12 or more), so callers check the row first.
int CurrentSlot(const DuelvaneMenuState* state) { return state->row * FleetColumns() + state->column; }

// Leaves fleet editing for the Battle item. The edit highlight is removed first, while the state
// still describes the cell being left; the blink then restarts from a drawn highlight at `now`.
void BackToList(DuelvaneMenuState* state, TimeCount now)
{
    DrawMenuItem(MELEE_ITEM_EDIT, false);
    state->shipUnderCursor = 0xFF;
    state->menuItem = MELEE_ITEM_BATTLE;
    state->loop.inputFunc = DuelvaneMenuInput;
    state->idleSince = now;
    state->highlighted = 1;
    state->lastBlink = now;
    DrawMenuItem(MELEE_ITEM_BATTLE, true);
    ShowShipInfo(state, 0xFF);
}

// The line editor's callbacks while a team name is edited: the field is
// redrawn at the editor's cursor (a block while a character is being
// chosen with the grid keys), and the network is served on every pass; with
// a peer, the editor rests in the socket poll until the cursor's next blink.
bool g_blockCursor = false;

// Stores the cursor position and shape it draws, which is what PollDuringTextEntry compares
// against; without that the field would be redrawn on every pass.
int RedrawNameEntry(TextEntryState* entry)
{
    DuelvaneMenuState* state = g_duelvaneMenu;
    if (!state)
        return 1;
    state->nameCursor = uint16_t(entry->cursorIndex);
    g_blockCursor = entry->joystickActive != 0;
    DrawTeamNameField(state, state->teamIndex, FIELD_EDIT | (g_blockCursor ? FIELD_BLOCK_CURSOR : 0), entry->text);
    return 1;
}

int PollDuringTextEntry(TextEntryState* entry)
{
    PollNetworkRestingOnIt();
    DuelvaneMenuState* state = g_duelvaneMenu;
    // Cursor moves are no change of the text: they are drawn here.
    if (state && (state->nameCursor != entry->cursorIndex || g_blockCursor != (entry->joystickActive != 0)))
        RedrawNameEntry(entry);
    return 1;
}

// At most `most` bytes of whole characters of `text`, terminated.
void CopyWholeCharacters(char* out, size_t most, const char* text)
{
    size_t n = 0;
    const char* p = text;
    while (*p) {
        // Decoding moves `next` past one character. With `most` at 30, 29 one-byte characters
        // followed by a two-byte one stop at n = 29, since 31 bytes would not fit, and no half
        // character is copied.
        const char* next = p;
        Utf8_decodeNext(&next);
        // A decoder that does not advance would keep this loop running forever, so one byte is
        // taken as a character.
        if (next == p)
            ++next;
        if (size_t(next - text) > most)
            break;
        n = size_t(next - text);
        p = next;
    }
    std::memcpy(out, text, n);
    out[n] = '\0';
}

// Edits a copy of the name, so the setup keeps the old one until the entry is accepted.
// DoTextEntry holds control until the entry ends; the two callbacks do the drawing and network
// polling meanwhile.
void EditTeamName(DuelvaneMenuState* state)
{
    const int team = state->teamIndex;
    char buffer[TEAM_NAME_EDIT_BUFFER];
    CopyWholeCharacters(buffer, sizeof buffer - 1, DuelvaneSetup_name(state->setup, team));
    TextEntryState entry{};
    entry.text = buffer;
    entry.bufferSize = int(sizeof buffer);
    entry.charCount = int(Utf8_charCount(buffer));
    entry.changeCallback = RedrawNameEntry;
    entry.frameCallback = PollDuringTextEntry;
    // The cursor starts behind the last character. Any value other than 0xFFFF also marks the name
    // as being edited, which keeps SetFleetTeamName from drawing over the field.
    state->nameCursor = uint16_t(entry.charCount);
    g_blockCursor = false;
    DrawTeamNameField(state, team, FIELD_EDIT, buffer);
    const bool accepted = DoTextEntry(&entry) != 0;
    // Ends the edited state before the name is set, so that SetFleetTeamName draws the field
    // again.
    state->nameCursor = 0xFFFF;
    ClearCursorFlashRect();
    if (accepted && SetTeamNameAndTell(state, team, buffer))
        return;  // redrawn with the new name
    // Reached when the entry was cancelled or the name was not changed: the field leaves its edit
    // look here because nothing else redraws it.
    DrawTeamNameField(state, team, FIELD_NORMAL, nullptr);
}

}  // namespace

// Left wins over right and up over down, but one horizontal and one vertical step can happen in
// the same call. The two fleets form one column of rows: down from the name row of team 0 leads to
// row 0 of team 1, and up leads back, with the column kept. At the outer edges the cursor stays.
void MoveFleetCursor(DuelvaneMenuState* state, uint8_t moves)
{
    if ((moves & MOVE_LEFT) && state->column > 0)
        --state->column;
    else if ((moves & MOVE_RIGHT) && state->column < FleetColumns() - 1)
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
    // With six columns, column 5 of row 0 leads to column 0 of row 1, while column 5 of row 1
    // stays.
    if (state->column < FleetColumns() - 1) {
        ++state->column;
    } else if (state->row == 0) {
        state->row = 1;
        state->column = 0;
    }
}

uint32_t MoveGridCursor(uint32_t ship, uint8_t moves)
{
    // Adding 4 modulo 5 steps back by one without going negative: from ship 0, left gives 4 and up
    // gives 20. From ship 24, right gives 20 and down gives 4.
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

// Returns false without drawing when the setup does not take the ship as a change.
bool SetFleetShip(DuelvaneMenuState* state, int team, int slot, uint8_t ship)
{
    if (!DuelvaneSetup_putShip(state->setup, team, slot, ship))
        return false;
    DrawFleetSlot(state->setup, team, slot);
    DrawTotalCost(state, team, FIELD_NORMAL);
    // The item test matters while the grid is open: menuItem is then MELEE_ITEM_GRID and
    // shipUnderCursor is the grid's own cursor, which a change to this slot must not overwrite.
    if (state->menuItem == MELEE_ITEM_EDIT && state->teamIndex == team && state->row < FLEET_NAME_ROW &&
        CurrentSlot(state) == slot) {
        state->shipUnderCursor = ship;
        ShowShipInfo(state, ship);
    }
    return true;
}

bool SetFleetTeamName(DuelvaneMenuState* state, int team, const char* text)
{
    if (!DuelvaneSetup_rename(state->setup, team, text))
        return false;
    const bool editingThisField = state->nameCursor != 0xFFFF && state->teamIndex == team;
    if (!editingThisField)
        DrawTeamNameField(state, team, FIELD_NORMAL, nullptr);
    return true;
}

int FleetEditInput(MenuLoopState* loop)
{
    DuelvaneMenuState* state = MenuOf(loop);
    const TimeCount now = TimeCount_now();
    SetMenuSounds(15, 0x210);
    if (ActivityFlagsSet(CHECK_ABORT))
        return 0;
    // The first pass only shows the current cell and reads no keys, so a key still held from the
    // previous menu does not act here at once.
    if (!state->initialized) {
        ShowCurrentCellInfo(state);
        state->initialized = 1;
        state->loop.inputFunc = FleetEditInput;
        return 1;
    }
    PollNetwork();
    const bool onShipRow = state->row < FLEET_NAME_ROW;
    const uint8_t moves = MovesPressed();
    const int lastColumn = FleetColumns() - 1;
    // Cancel leaves the fleets, and so does right when there is no cell further right: at column 5
    // of six, or anywhere on the name row. This test comes before the general move below, which
    // would otherwise take the key.
    if ((onShipRow || state->shipUnderCursor == 0xFF) &&
        (Pressed(KEY_MENU_CANCEL) || ((moves & MOVE_RIGHT) && (state->column >= lastColumn || !onShipRow)))) {
        BackToList(state, now);
    } else if (onShipRow && Pressed(KEY_MENU_SELECT)) {
        DrawMenuItem(MELEE_ITEM_EDIT, true);
        // Marks the grid as open for drawing and for SetFleetShip. ChooseShipFromGrid runs its own
        // input loop, so the next line returns only when the grid is done.
        state->menuItem = MELEE_ITEM_GRID;
        const bool chosen = ChooseShipFromGrid(state);
        // The grid is closed for drawing: the new cell and value show at once.
        state->menuItem = MELEE_ITEM_EDIT;
        if (chosen) {
            // The grid leaves its choice in shipUnderCursor. It has to be read before
            // ShowCurrentCellInfo below, and the slot before the cursor advances.
            SetShipAndTell(state, state->teamIndex, CurrentSlot(state), uint8_t(state->shipUnderCursor));
            AdvanceFleetCursor(state);
        }
        // Done after a cancel too, since the grid window has covered the other team either way.
        const Rect grid = ShipGridRect(state->teamIndex);
        DrawWholeDuelvaneMenu(&grid);
        if (g_optMeleeToolTips) {
            const Rect tips = MeleeMenuFrameRect(39);
            if (tips.extent.width > 0)
                DrawWholeDuelvaneMenu(&tips);
        }
        ShowCurrentCellInfo(state);
        state->loop.inputFunc = FleetEditInput;
    } else if (onShipRow && Pressed(KEY_MENU_SPECIAL)) {
        DrawMenuItem(MELEE_ITEM_EDIT, false);
    } else if (onShipRow && Pressed(KEY_MENU_DELETE)) {
        DrawMenuItem(MELEE_ITEM_EDIT, false);
        SetShipAndTell(state, state->teamIndex, CurrentSlot(state), DUELVANE_NO_SHIP);
        AdvanceFleetCursor(state);
        ShowCurrentCellInfo(state);
    } else if (!onShipRow && Pressed(KEY_MENU_SELECT)) {
        EditTeamName(state);
        return 1;
    } else if (moves) {
        const uint16_t team = state->teamIndex, row = state->row, column = state->column;
        MoveFleetCursor(state, moves);
        if (team != state->teamIndex || row != state->row || column != state->column) {
            const uint16_t newTeam = state->teamIndex, newRow = state->row, newColumn = state->column;
            // The old position is put back for one call so that the highlight is removed from the
            // cell being left; the new position then returns before its information is shown.
            state->teamIndex = team;
            state->row = row;
            state->column = column;
            DrawMenuItem(MELEE_ITEM_EDIT, false);
            state->teamIndex = newTeam;
            state->row = newRow;
            state->column = newColumn;
            ShowCurrentCellInfo(state);
        }
    }
    FlushAllPeerQueues();
    BlinkMenuItem(state);
    // The wait counts from the start of the pass, so time spent on drawing and polling shortens it
    // rather than adding to it.
    Thread_sleepUntil(now + 28);
    return 1;
}

// Runs the grid as a nested loop on the same state and returns true when a ship was selected. The
// caller's handler is put back afterwards, because the grid replaces loop.inputFunc.
bool ChooseShipFromGrid(DuelvaneMenuState* state)
{
    FlushInput();
    // An empty slot or the value 0xFF is no grid position, so the grid then opens on ship 0.
    if (state->shipUnderCursor > DUELVANE_MAX_SHIP)
        state->shipUnderCursor = 0;
    MenuInputFunc saved = state->loop.inputFunc;
    DrawShipGridWindow(state);
    state->loop.inputFunc = ShipGridInput;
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
    // Both keys close the grid; if both are down in one pass, select wins and the ship counts as
    // chosen.
    if (Pressed(KEY_MENU_SELECT) || Pressed(KEY_MENU_CANCEL)) {
        state->gridChoiceMade = Pressed(KEY_MENU_SELECT) ? 1 : 0;
        return 0;
    }
    if (Pressed(KEY_MENU_SPECIAL)) {
        if (g_opt3doMovies == 1)
            PlayMenuEffect(1);
        Hook_playShipSpinSlides(int(state->shipUnderCursor), state->menuMusic);
        return 1;
    }
    const uint8_t moves = MovesPressed();
    if (moves) {
        const uint32_t next = MoveGridCursor(state->shipUnderCursor, moves);
        if (next != state->shipUnderCursor) {
            // The old cell is drawn plain while shipUnderCursor still names it; afterwards its
            // number would be lost.
            DrawShipGridCell(state->shipUnderCursor, true);
            state->shipUnderCursor = next;
            ShowShipInfo(state, next);
        }
    }
    BlinkMenuItem(state);
    Thread_sleepUntil(now + 28);
    return 1;
}

// The count shrinks when FillTeamBrowser drops a file, so a value read before a refill may be too
// high after it.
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
                // Closes the gap in the order list only; the names stay where they are. With order
                // 0, 1, 2 and a bad file at index 1, the list becomes 0, 2 and `pos` already
                // points at the next file, so neither `pos` nor `filled` moves.
                for (uint16_t i = fileIndex; i + 1 < state->teamFileCount; ++i)
                    state->teamFileOrder[i] = state->teamFileOrder[i + 1];
                --state->teamFileCount;
                continue;  // the next file for the same slot
            }
        }
        ++filled;
        ++pos;
    }
    // One past the last entry shown; equal to browserTop when nothing could be filled.
    state->browserEnd = uint16_t(state->browserTop + filled);
    // Files dropped at the end of the list can leave the cursor past it.
    const uint16_t count = BrowserCount(state);
    if (count > 0 && state->browserCursor >= count)
        state->browserCursor = uint16_t(count - 1);
    DrawTeamBrowser(state);
}

void BrowserLineUp(DuelvaneMenuState* state)
{
    if (state->browserCursor == 0)
        return;
    --state->browserCursor;
    if (state->browserCursor < state->browserTop) {
        // Steps back a whole page, stopping at 0: moving up from entry 5 with top 5 shows entries
        // 0 to 4 with the cursor on 4.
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
        // The next page starts where this one ended: with entries 0 to 4 shown, moving down from 4
        // puts both top and cursor at 5.
        state->browserTop = state->browserEnd;
        FillTeamBrowser(state);
    }
}

void BrowserPageUp(DuelvaneMenuState* state)
{
    state->browserCursor = state->browserCursor < BROWSER_VISIBLE ? 0 : uint16_t(state->browserCursor - BROWSER_VISIBLE);
    const uint16_t top = state->browserTop < BROWSER_VISIBLE ? 0 : uint16_t(state->browserTop - BROWSER_VISIBLE);
    // On the first page only the cursor moves, to entry 0, and the teams need not be loaded again.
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
    // With 12 entries, cursor 2 and top 0 become 7 and 5. The next page down fails this test (7 +
    // 5 is not below 12), so the cursor goes to 11 and the top to 7, which keeps the last page
    // full.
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
        state->highlighted = 1;
        state->lastBlink = now;
        DrawTeamBrowserCursor(state, true);
        state->initialized = 1;
        state->loop.inputFunc = TeamBrowserInput;
        return 1;
    }
    const bool select = Pressed(KEY_MENU_SELECT);
    if (select || Pressed(KEY_MENU_CANCEL)) {
        // Slots are indexed from browserTop, so the cursor must lie within the filled range; with
        // an empty list select just closes the browser.
        if (select && state->browserCursor >= state->browserTop && state->browserCursor < state->browserEnd)
            LoadTeamIntoSide(state, state->teamIndex, state->browserSlots[state->browserCursor - state->browserTop]);
        state->loop.inputFunc = DuelvaneMenuInput;
        state->idleSince = now;
        const Rect area = MeleeMenuFrameRect(28);
        // Without the frame's rectangle the whole screen is redrawn to remove the browser.
        DrawWholeDuelvaneMenu(area.extent.width > 0 ? &area : nullptr);
        return 1;
    }
    const uint16_t top = state->browserTop, cursor = state->browserCursor;
    if (Pressed(KEY_MENU_UP))
        BrowserLineUp(state);
    else if (Pressed(KEY_MENU_DOWN))
        BrowserLineDown(state);
    else if (Pressed(KEY_MENU_PAGE_UP))
        BrowserPageUp(state);
    else if (Pressed(KEY_MENU_PAGE_DOWN))
        BrowserPageDown(state);
    if (state->browserCursor != cursor || state->browserTop != top) {
        if (state->browserTop == top) {
            // Without a refill only the two entries change.
            const uint16_t now_cursor = state->browserCursor;
            // The old cursor is put back for one call so that its entry loses the highlight. After
            // a refill this is skipped, as FillTeamBrowser has drawn the list anew.
            state->browserCursor = cursor;
            DrawTeamBrowserCursor(state, false);
            state->browserCursor = now_cursor;
        }
        // A move shows the highlight at once and restarts the blink, so the cursor is never
        // invisible right after a key.
        state->highlighted = 1;
        state->lastBlink = now;
        DrawTeamBrowserCursor(state, true);
    } else if (now - state->lastBlink >= 93) {
        state->lastBlink = now;
        state->highlighted ^= 1;
        DrawTeamBrowserCursor(state, state->highlighted != 0);
    }
    Thread_sleepUntil(now + 28);
    return 1;
}
