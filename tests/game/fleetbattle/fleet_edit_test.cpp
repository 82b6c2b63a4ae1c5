/*
 * Checks fleet editing from plain cursor arithmetic up to whole edits on the screen. The cursor
 * and grid tests call the movement functions on values of their own, and the browser tests list
 * team files in a directory the fixture provides. The screen tests call the input handlers, which
 * run until an edit or a pick is over, so keys and text are scheduled before the call. They share
 * one menu state that is also published through g_duelvaneMenu, and the fixture takes that pointer
 * back before it frees the setup.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/content/content_dirs.h"
#include "core/content/content_fixture.h"
#include "core/runtime/alarms.h"
#include "core/options/netplay_settings.h"
#include "core/runtime/callbacks.h"
#include "fakes/manual_clock.h"
#include "fakes/net_test_support.h"
#include "fakes/scripted_input.h"
#include "game/fleetbattle/netplay/netplay_hooks.h"
#include "game/fleetbattle/netplay/peer_registry.h"
#include "game/state/game_activity.h"
#include "game/ui/input_loop.h"
#include "core/text/string_table.h"
#include "game/state/link_queue.h"
#include "game/menus/slide_shows.h"
#include "graphics/frames/screen_fade.h"
#include "graphics/frames/palette_transform.h"
#include "graphics/frames/color_map.h"
#include "game/fleetbattle/fleet_drawing.h"
#include <string>
#include <vector>
#include "media/input/text_input.h"
#include "fakes/log_capture.h"
#include "game/fleetbattle/duelvane_menu.h"
#include "game/fleetbattle/duelvane_setup.h"
#include "game/fleetbattle/fleet_edit.h"
#include "team_fixture.h"

namespace fleet_edit_test {

using fleettest::TeamBytes;

namespace {

// The defaulted comparison lets a whole position be checked in one EXPECT_EQ.
struct Cursor {
    uint16_t team, row, column;
    bool operator==(const Cursor&) const = default;
};

// Starts from a zeroed state and fills in the position alone, so the result depends on nothing but
// the start and the move bits.
Cursor Move(Cursor from, uint8_t moves)
{
    DuelvaneMenuState s{};
    s.teamIndex = from.team;
    s.row = from.row;
    s.column = from.column;
    MoveFleetCursor(&s, moves);
    return Cursor{s.teamIndex, s.row, s.column};
}

// Same scheme as Move, for the step the cursor takes by itself after a ship was picked.
Cursor Advance(Cursor from)
{
    DuelvaneMenuState s{};
    s.teamIndex = from.team;
    s.row = from.row;
    s.column = from.column;
    AdvanceFleetCursor(&s);
    return Cursor{s.teamIndex, s.row, s.column};
}

TEST(FleetCursorTest, MovesBetweenRowsTeamsAndTheNameRow)
{
    // Each team has ship rows 0 and 1 and its name in row 2, and the teams follow one another, so
    // up from team 1's row 0 lands on team 0's row 2. The column is kept while passing the name
    // row, which is why column 3 comes back. Move bits can be combined: left and up from row 1,
    // column 2 gives row 0, column 1.
    struct Case {
        Cursor from;
        uint8_t moves;
        Cursor to;
    } cases[] = {
        {{1, 0, 3}, MOVE_UP, {0, 2, 3}},       // team 1's first row up to team 0's name
        {{0, 2, 3}, MOVE_DOWN, {1, 0, 3}},     // and back down
        {{1, 2, 3}, MOVE_DOWN, {1, 2, 3}},     // team 1's name row is the bottom
        {{0, 0, 3}, MOVE_UP, {0, 0, 3}},       // team 0's first row is the top
        {{0, 0, 0}, MOVE_LEFT, {0, 0, 0}},     // no wrap to the left
        {{0, 1, 2}, MOVE_LEFT | MOVE_UP, {0, 0, 1}},
        {{0, 0, 5}, MOVE_RIGHT, {0, 0, 6}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Move(c.from, c.moves), c.to) << int(c.moves) << " from " << c.from.team << c.from.row << c.from.column;
}

TEST(FleetCursorTest, PickingAdvancesAndStopsOnTheLastCell)
{
    EXPECT_EQ(Advance({0, 0, 2}), (Cursor{0, 0, 3}));
    // A row has seven cells, 0 to 6, so the step after column 6 goes to column 0 of the next row.
    EXPECT_EQ(Advance({0, 0, 6}), (Cursor{0, 1, 0}));
    // This is the last ship cell of the last team. The cursor stays there and does not go on to
    // the name row or back to the start.
    EXPECT_EQ(Advance({1, 1, 6}), (Cursor{1, 1, 6}));
}

TEST(ShipGridTest, CursorWrapsInRowsAndColumns)
{
    // The grid is five by five, and a cell's number is row * 5 + column. Left from 0 wraps to 4 in
    // the same row, and up from 2 wraps to 22 in the same column. With two bits both steps apply:
    // 12 goes right to 13 and down to 18.
    struct Case {
        uint32_t from;
        uint8_t moves;
        uint32_t to;
    } cases[] = {{0, MOVE_LEFT, 4}, {4, MOVE_RIGHT, 0}, {2, MOVE_UP, 22}, {22, MOVE_DOWN, 2},
                 {0, MOVE_LEFT | MOVE_UP, 24}, {12, MOVE_RIGHT | MOVE_DOWN, 18}};
    for (const Case& c : cases)
        EXPECT_EQ(MoveGridCursor(c.from, c.moves), c.to) << c.from << " " << int(c.moves);
}

// The browser lists the built-in teams first and the files after them. There are 15 built-in
// teams, so the first file is entry 15, the number the tests below count from.
class TeamBrowserTest : public fleettest::TeamDirTest {
protected:
    void SetUp() override
    {
        TeamDirTest::SetUp();
        // dir comes from the base fixture, so its SetUp has to run first.
        g_teamsDir = dir;
        MakePresetTeams(&state);
    }
    void TearDown() override
    {
        FreeTeamFileList(&state.teamFiles);
        FreePresetTeams(&state);
        // The global is cleared before the base fixture ends, so it never outlasts the directory
        // it points to.
        g_teamsDir = nullptr;
        TeamDirTest::TearDown();
    }
    DuelvaneMenuState state{};
};

TEST_F(TeamBrowserTest, PageDownNearTheEndStopsOnTheLastEntry)
{
    RefreshTeamFileList(&state);
    ASSERT_EQ(BrowserCount(&state), 15);
    // The view starts at entry 10 and shows five entries, 10 to 14. browserEnd is one past the
    // last of them, hence 15.
    state.browserTop = 10;
    state.browserCursor = 12;
    FillTeamBrowser(&state);
    EXPECT_EQ(state.browserEnd, 15);
    BrowserPageDown(&state);
    // A page is five entries, so 12 + 5 = 17 is held back to the last entry, 14. The view already
    // ends there and its top stays at 10.
    EXPECT_EQ(state.browserCursor, 14);
    EXPECT_EQ(state.browserTop, 10);
    BrowserLineDown(&state);
    EXPECT_EQ(state.browserCursor, 14) << "no entry after the last";
    BrowserPageUp(&state);
    // Going up, cursor and top both move by a whole page: 14 - 5 = 9 and 10 - 5 = 5.
    EXPECT_EQ(state.browserCursor, 9);
    EXPECT_EQ(state.browserTop, 5);
}

TEST_F(TeamBrowserTest, UnreadableFilesAreDroppedAndTheNextOneShown)
{
    Write("a.mle", TeamBytes({1}, "Alpha"));
    // Ten bytes are too few for a team, so this file is listed by its name but fails when it is
    // read.
    Write("b.mle", std::string(10, 'x'));
    Write("c.mle", TeamBytes({2}, "Charlie"));
    RefreshTeamFileList(&state);
    ASSERT_EQ(state.teamFileCount, 3);
    std::filesystem::remove(tmp / "a.mle");  // vanished after listing
    // Entry 15 is the first file, so filling the view has to read the files and finds out there
    // which of them are bad.
    state.browserTop = 15;
    LogCapture log;
    FillTeamBrowser(&state);
    // Dropping a.mle and b.mle moves c.mle up to entry 15. That leaves 16 entries in all, and the
    // first visible slot holds Charlie with no gap before it.
    EXPECT_EQ(state.teamFileCount, 1);
    EXPECT_EQ(state.browserEnd, 16);
    EXPECT_STREQ(state.browserSlots[0]->name, "Charlie");
    EXPECT_TRUE(log.contains("Warning: File 'a.mle' is not a valid Duelvane team."));
    EXPECT_TRUE(log.contains("Warning: File 'b.mle' is not a valid Duelvane team."));
}

TEST_F(TeamBrowserTest, TheCursorStaysOnTheListWhenItsFileVanished)
{
    Write("a.mle", TeamBytes({1}, "Alpha"));
    Write("b.mle", TeamBytes({2}, "Bravo"));
    RefreshTeamFileList(&state);
    state.browserTop = 15;
    state.browserCursor = 16;  // on b.mle, as after saving it
    std::filesystem::remove(tmp / "b.mle");
    LogCapture log;
    FillTeamBrowser(&state);
    EXPECT_EQ(state.browserEnd, 16);
    // With b.mle gone, entries 0 to 15 remain, and the cursor comes back from 16 to 15. Left alone
    // it would stand past the end of the list.
    EXPECT_EQ(state.browserCursor, 15) << "on the last entry still listed";
}

TEST_F(TeamBrowserTest, SavingPutsTheBrowserCursorOnTheSavedFile)
{
    Write("a.mle", TeamBytes({1}, "a"));
    Write("b.mle", TeamBytes({1}, "b"));
    // The browser fixture has no setup of its own, so this test creates one and destroys it at the
    // end.
    state.setup = DuelvaneSetup_create();
    DuelvaneSetup_putShip(state.setup, 1, 0, 3);
    DuelvaneSetup_rename(state.setup, 1, "Fleet");
    // teamIndex selects the team that is saved, and that team's name gives the file name.
    state.teamIndex = 1;
    ASSERT_TRUE(WriteTeamFile(&state));
    EXPECT_TRUE(Exists("Fleet.mle"));
    // The list sorts upper case first: Fleet.mle, a.mle, b.mle.
    EXPECT_EQ(state.browserCursor, 15 + 0);
    // The saved entry is put in the middle of the five visible ones: 15 - 2 = 13. The 15 built-in
    // teams and three files make 18 entries, so the view from 13 to 17 is full.
    EXPECT_EQ(state.browserTop, 13);
    DuelvaneSetup_destroy(state.setup);
}

// Editing a team name on the screen: the line editor runs on the name row,
// with typed text and the editing keys, on the manual clock.

using fakes::InputStep;

// Puts the menu in edit mode with the cursor on team 1's name. What the tests change in shared
// globals, such as the activity flags and the netplay hooks, is saved here and put back in
// TearDown.
class FleetEditScreenTest : public contenttest::ContentTest {
protected:
    void SetUp() override
    {
        ContentTest::SetUp();
        // The test ships cost 10 plus their number, so ship 6 costs 16, which the cost checks
        // below rely on.
        fleettest::FillMasterShipList(25);
        savedActivity = GameActivity.load();
        // Flags left by an earlier test must not reach the input loops that run here.
        GameActivity = 0;
        savedHooks = NetplayHooks_current();
        // With the fleet hooks in place an edit is recorded as an outstanding change, which the
        // tests read even though no peer is connected.
        InstallFleetNetplayHooks();
        state.setup = DuelvaneSetup_create();
        state.loop.inputFunc = FleetEditInput;
        state.initialized = 1;
        state.menuItem = MELEE_ITEM_EDIT;
        state.teamIndex = 1;
        state.row = FLEET_NAME_ROW;
        // 0xFFFF means that no name is being edited. Any other value is a cursor position in the
        // name.
        state.nameCursor = 0xFFFF;
        state.shipUnderCursor = 0xFF;
        g_duelvaneMenu = &state;
        g_netplayPeers[0] = g_netplayPeers[1] = nullptr;
        // This direct rename leaves no outstanding name behind: CancelKeepsTheName starts from it
        // and expects null.
        DuelvaneSetup_rename(state.setup, 1, "Old");
    }
    void TearDown() override
    {
        // The global goes first, so nothing can reach the setup through it once that is destroyed.
        g_duelvaneMenu = nullptr;
        DuelvaneSetup_destroy(state.setup);
        SetNetplayHooks(savedHooks);
        GameActivity = savedActivity;
        // The tests write key cells by hand, so the snapshots are reset before another test reads
        // them.
        ResetInputSnapshots();
        FreeMasterShipList();
        ContentTest::TearDown();
    }
    // Select on the name row, then `typed` arrives and `endKey` ends the edit.
    void Edit(const char* typed, int endKey)
    {
        // FleetEditInput comes back when the edit is over, so all that happens meanwhile is
        // scheduled beforehand: the clock starts at 1000, the text arrives at 1100 and the end key
        // at 1300. The text has to come first, or the edit would be over before it.
        fakes::ManualClock clock(1000);
        fakes::ScriptedInput input;
        input.add({{1300, MenuCell(endKey), true}});
        // The lambda captures nothing and so fits a plain callback, and the text travels as its
        // void* argument. The const_cast serves that argument alone: the callback turns it back
        // into a const pointer and does not write to it.
        Alarm_addAt(1100, [](void* t) { PutTextInput(static_cast<const char*>(t), std::strlen(static_cast<const char*>(t))); },
                    const_cast<char*>(typed));
        // Select is set as already pressed because FleetEditInput looks at it on entry, before the
        // scripted keys are due.
        RepeatedInputState.cells[MenuCell(KEY_MENU_SELECT)] = 1;
        EXPECT_EQ(FleetEditInput(&state.loop), 1);
        EXPECT_EQ(state.nameCursor, 0xFFFF) << "the field is no longer edited";
        EXPECT_EQ(state.loop.inputFunc, FleetEditInput);
    }

    DuelvaneMenuState state{};
    NetplayHooks savedHooks{};
    uint16_t savedActivity = 0;
};

TEST_F(FleetEditScreenTest, TypedTextBecomesTheNameAndIsOfferedToThePeers)
{
    // The editor opens with the present name and adds typed text at its end, so \" Guard\" makes
    // \"Old Guard\".
    Edit(" Guard", KEY_MENU_SELECT);
    EXPECT_STREQ(DuelvaneSetup_name(state.setup, 1), "Old Guard");
    // The null check is an ASSERT because the comparison after it needs a real string.
    ASSERT_NE(DuelvaneSetup_outstandingName(state.setup, 1), nullptr);
    EXPECT_STREQ(DuelvaneSetup_outstandingName(state.setup, 1), "Old Guard");
    EXPECT_STREQ(DuelvaneSetup_name(state.setup, 0), "") << "the other team keeps its name";
}

TEST_F(FleetEditScreenTest, ATypedNameIsCutAtThirtyCharacters)
{
    Edit("abcdefghijklmnopqrstuvwxyz0123456789", KEY_MENU_SELECT);
    // \"Old\" and the 26 letters make 29 characters, so one digit still fits and the other nine
    // are dropped.
    EXPECT_STREQ(DuelvaneSetup_name(state.setup, 1), "Oldabcdefghijklmnopqrstuvwxyz0");
    EXPECT_EQ(std::strlen(DuelvaneSetup_name(state.setup, 1)), 30u);
}

TEST_F(FleetEditScreenTest, CancelKeepsTheName)
{
    Edit(" Guard", KEY_MENU_EDIT_CANCEL);
    EXPECT_STREQ(DuelvaneSetup_name(state.setup, 1), "Old");
    EXPECT_EQ(DuelvaneSetup_outstandingName(state.setup, 1), nullptr) << "nothing is sent";
}

// With a peer registered the name editor serves the network on every pass
// and rests in the socket poll until its cursor's next blink: about 32
// passes a second, not one a millisecond. On the real clock, with a peer
// listening for the other player for half a second of editing.
int g_editPasses = 0;

TEST_F(FleetEditScreenTest, WithAPeerTheNameEditorRestsUntilTheCursorBlinks)
{
    Callback_init();
    NetManager_setup();
    // A named string, not a temporary, so the pointer taken with c_str() stays good until the test
    // ends.
    const std::string port = nettest::FreeLoopbackPort();
    g_netplaySettings[1] = NetplaySettings{1, "127.0.0.1", port.c_str()};
    ASSERT_NE(StartPlayerPeer(1, &state), nullptr);
    // Starting the peer leaves work to the callback queue. The peer is counted as listening after
    // the queue has run.
    Callback_process();
    ASSERT_EQ(NetManager_count(), 1u) << "the peer listens";
    g_editPasses = 0;
    // The hook is a plain function without captures, which is why the passes are counted in a
    // global.
    auto* const oldHook = SetInputLoopHook([] { ++g_editPasses; });
    {
        fakes::ScriptedInput input;
        // This test has no manual clock, so the end key is due 500 ms after the present real time.
        input.add({{Clock_getTicksMs() + 500, MenuCell(KEY_MENU_EDIT_CANCEL), true}});
        RepeatedInputState.cells[MenuCell(KEY_MENU_SELECT)] = 1;
        EXPECT_EQ(FleetEditInput(&state.loop), 1);
    }
    SetInputLoopHook(oldHook);
    EXPECT_EQ(state.nameCursor, 0xFFFF) << "the edit ended";
    // Half a second at 32 passes a second is about 16. The lower bound leaves room for a slow
    // machine, and the upper one is far below the roughly 500 passes that one a millisecond would
    // give.
    EXPECT_GE(g_editPasses, 5);
    EXPECT_LE(g_editPasses, 40) << "the editor passed without resting";
    // Dropping the peers queues their closing, so the callbacks run once more before the count is
    // checked and the network is taken down.
    DropAllPeers();
    Callback_process();
    EXPECT_EQ(NetManager_count(), 0u);
    NetManager_teardown();
    Callback_uninit();
    ResetNetplaySettings();
}

std::vector<std::string> g_presentations;

// Stands in for the slide show player and notes the key it is asked for, so no show has to run. It
// is a plain function, so the list it fills is a global.
int RecordPresentation(const char* key)
{
    g_presentations.push_back(key);
    return 1;
}

TEST_F(FleetEditScreenTest, SpecialInTheShipGridPlaysTheSpinOfTheShipUnderTheCursor)
{
    fakes::ManualClock clock(1000);
    // The colour maps with their fades and transforms, unless the process
    // has them already: they stay as the test found them.
    const bool madeColorMaps = ColorMapsLock() == nullptr;
    if (madeColorMaps)
        InitColorMaps();
    SetPresentationPlayer(RecordPresentation);
    g_presentations.clear();
    state.menuItem = MELEE_ITEM_GRID;
    // The ship number is written with two digits in the key, so 7 asks for \"slides.spins.07\".
    state.shipUnderCursor = 7;
    RepeatedInputState.cells[MenuCell(KEY_MENU_SPECIAL)] = 1;
    EXPECT_EQ(ShipGridInput(&state.loop), 1) << "the grid stays open";
    RepeatedInputState.cells[MenuCell(KEY_MENU_SPECIAL)] = 0;
    // Takes the recorder out again, so no later test adds to g_presentations.
    SetPresentationPlayer(nullptr);
    if (madeColorMaps)
        UninitColorMaps();
    EXPECT_EQ(g_presentations, std::vector<std::string>{"slides.spins.07"});
}

TEST_F(FleetEditScreenTest, AShipChangedUnderTheCursorBecomesTheShownShip)
{
    state.row = 1;
    state.column = 2;
    state.teamIndex = 0;
    // A slot number is row * columns + column. With seven columns, row 1 and column 2 make slot 9,
    // the cell the cursor stands on.
    EXPECT_TRUE(SetFleetShip(&state, 0, FleetColumns() + 2, 11));
    EXPECT_EQ(state.shipUnderCursor, 11u);
    EXPECT_TRUE(SetFleetShip(&state, 1, FleetColumns() + 2, 12));
    EXPECT_EQ(state.shipUnderCursor, 11u) << "the other team's slot is not under the cursor";
}

TEST_F(FleetEditScreenTest, TooltipNamesTheShipAndSplitsItsDescription)
{
    // The tooltip takes entry 0 as the first half of its title, entry 3 as the second half and
    // entry 4 as the description. \"x\" and \"y\" fill the places between and must not show up.
    const char* texts[] = {"Zibbit", "x", "y", "Stinger", "Fast and small.\nWeak armour.\n\nCheap."};
    std::string packed;
    std::vector<uint32_t> lengths;
    for (const char* t : texts) {
        packed += t;
        packed += '\0';
        // The entries lie back to back in one buffer and each length counts the closing zero, so
        // \"Zibbit\" has length 7.
        lengths.push_back(uint32_t(std::strlen(t) + 1));
    }
    StringTable* table = StringTable_new(5, 0);
    StringTable_setEntries(table, 0, 5, packed.data(), lengths.data());
    auto* ship = reinterpret_cast<MasterShip*>(GetLinkByIndex(&g_masterShipList, 3));
    ship->raceStrings = StringTable_firstEntry(table);
    char lines[6][64];
    // One title line and four description lines. The empty line between two line breaks counts as
    // a line too.
    ASSERT_EQ(ShipTooltipLines(3, lines, 6), 5);
    const char* want[] = {"Zibbit Stinger", "Fast and small.", "Weak armour.", "", "Cheap."};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(lines[i], want[i]) << i;
    EXPECT_EQ(ShipTooltipLines(3, lines, 2), 2) << "no more lines than room";
    EXPECT_EQ(ShipTooltipLines(0xFF, lines, 6), 0) << "no ship, no tooltip";
    // The ship merely borrows the strings. The pointer is cleared before the table goes, so that
    // TearDown does not free the ship list with a pointer to destroyed strings.
    ship->raceStrings = nullptr;
    StringTable_destroy(table);
}

TEST_F(FleetEditScreenTest, AShipPickedFromTheGridFillsTheCellAndTheCursorMovesOn)
{
    state.teamIndex = 0;
    state.row = 0;
    state.column = 6;  // the last cell of the first row, empty
    fakes::ManualClock clock(1000);
    fakes::ScriptedInput input;
    // The grid opens on ship 0: right, then down, reach ship 6.
    input.add({{1100, MenuCell(KEY_MENU_RIGHT), true},
               {1140, MenuCell(KEY_MENU_RIGHT), false},
               {1200, MenuCell(KEY_MENU_DOWN), true},
               {1240, MenuCell(KEY_MENU_DOWN), false},
               {1400, MenuCell(KEY_MENU_SELECT), true}});
    // The press that opens the grid. Picking takes place inside the same FleetEditInput call, so
    // the select at 1400 is a second press that chooses the ship.
    RepeatedInputState.cells[MenuCell(KEY_MENU_SELECT)] = 1;
    EXPECT_EQ(FleetEditInput(&state.loop), 1);
    EXPECT_EQ(DuelvaneSetup_shipAt(state.setup, 0, 6), 6);
    // The fleet held nothing before, so its cost is that of ship 6 alone.
    EXPECT_EQ(DuelvaneSetup_totalCost(state.setup, 0), 10 + 6);
    EXPECT_EQ(DuelvaneSetup_outstandingShip(state.setup, 0, 6), 6) << "offered to the peers";
    // The cell just filled was the last of its row, so the cursor goes on to row 1, column 0.
    EXPECT_EQ(state.row, 1);
    EXPECT_EQ(state.column, 0);
    EXPECT_EQ(state.shipUnderCursor, 0xFFu) << "the next cell is empty";
    EXPECT_EQ(state.menuItem, MELEE_ITEM_EDIT);
    EXPECT_EQ(state.loop.inputFunc, FleetEditInput);
}

}  // namespace

}  // namespace fleet_edit_test
