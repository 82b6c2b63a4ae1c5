#include <gtest/gtest.h>

#include "core/content/content_dirs.h"
#include "fakes/log_capture.h"
#include "game/fleetbattle/duelvane_menu.h"
#include "game/fleetbattle/duelvane_setup.h"
#include "game/fleetbattle/fleet_edit.h"
#include "team_fixture.h"

using fleettest::TeamBytes;

namespace {

struct Cursor {
    uint16_t team, row, column;
    bool operator==(const Cursor&) const = default;
};

Cursor Move(Cursor from, uint8_t moves)
{
    DuelvaneMenuState s{};
    s.teamIndex = from.team;
    s.row = from.row;
    s.column = from.column;
    MoveFleetCursor(&s, moves);
    return Cursor{s.teamIndex, s.row, s.column};
}

Cursor Advance(Cursor from)
{
    DuelvaneMenuState s{};
    s.teamIndex = from.team;
    s.row = from.row;
    s.column = from.column;
    AdvanceFleetCursor(&s);
    return Cursor{s.teamIndex, s.row, s.column};
}

}  // namespace

TEST(FleetCursorTest, MovesBetweenRowsTeamsAndTheNameRow)
{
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
    EXPECT_EQ(Advance({0, 0, 6}), (Cursor{0, 1, 0}));
    EXPECT_EQ(Advance({1, 1, 6}), (Cursor{1, 1, 6}));
}

TEST(ShipGridTest, CursorWrapsInRowsAndColumns)
{
    struct Case {
        uint32_t from;
        uint8_t moves;
        uint32_t to;
    } cases[] = {{0, MOVE_LEFT, 4}, {4, MOVE_RIGHT, 0}, {2, MOVE_UP, 22}, {22, MOVE_DOWN, 2},
                 {0, MOVE_LEFT | MOVE_UP, 24}, {12, MOVE_RIGHT | MOVE_DOWN, 18}};
    for (const Case& c : cases)
        EXPECT_EQ(MoveGridCursor(c.from, c.moves), c.to) << c.from << " " << int(c.moves);
}

namespace {

class TeamBrowserTest : public fleettest::TeamDirTest {
protected:
    void SetUp() override
    {
        TeamDirTest::SetUp();
        g_teamsDir = dir;
        MakePresetTeams(&state);
    }
    void TearDown() override
    {
        FreeTeamFileList(&state.teamFiles);
        FreePresetTeams(&state);
        g_teamsDir = nullptr;
        TeamDirTest::TearDown();
    }
    DuelvaneMenuState state{};
};

}  // namespace

TEST_F(TeamBrowserTest, PageDownNearTheEndStopsOnTheLastEntry)
{
    RefreshTeamFileList(&state);
    ASSERT_EQ(BrowserCount(&state), 15);
    state.browserTop = 10;
    state.browserCursor = 12;
    FillTeamBrowser(&state);
    EXPECT_EQ(state.browserEnd, 15);
    BrowserPageDown(&state);
    EXPECT_EQ(state.browserCursor, 14);
    EXPECT_EQ(state.browserTop, 10);
    BrowserLineDown(&state);
    EXPECT_EQ(state.browserCursor, 14) << "no entry after the last";
    BrowserPageUp(&state);
    EXPECT_EQ(state.browserCursor, 9);
    EXPECT_EQ(state.browserTop, 5);
}

TEST_F(TeamBrowserTest, UnreadableFilesAreDroppedAndTheNextOneShown)
{
    Write("a.mle", TeamBytes({1}, "Alpha"));
    Write("b.mle", std::string(10, 'x'));
    Write("c.mle", TeamBytes({2}, "Charlie"));
    RefreshTeamFileList(&state);
    ASSERT_EQ(state.teamFileCount, 3);
    std::filesystem::remove(tmp / "a.mle");  // vanished after listing
    state.browserTop = 15;
    LogCapture log;
    FillTeamBrowser(&state);
    EXPECT_EQ(state.teamFileCount, 1);
    EXPECT_EQ(state.browserEnd, 16);
    EXPECT_STREQ(state.browserSlots[0]->name, "Charlie");
    EXPECT_TRUE(log.contains("Warning: File 'a.mle' is not a valid Duelvane team."));
    EXPECT_TRUE(log.contains("Warning: File 'b.mle' is not a valid Duelvane team."));
}

TEST_F(TeamBrowserTest, SavingPutsTheBrowserCursorOnTheSavedFile)
{
    Write("a.mle", TeamBytes({1}, "a"));
    Write("b.mle", TeamBytes({1}, "b"));
    state.setup = DuelvaneSetup_create();
    DuelvaneSetup_putShip(state.setup, 1, 0, 3);
    DuelvaneSetup_rename(state.setup, 1, "Fleet");
    state.teamIndex = 1;
    ASSERT_TRUE(WriteTeamFile(&state));
    EXPECT_TRUE(Exists("Fleet.mle"));
    // The list sorts upper case first: Fleet.mle, a.mle, b.mle.
    EXPECT_EQ(state.browserCursor, 15 + 0);
    EXPECT_EQ(state.browserTop, 13);
    DuelvaneSetup_destroy(state.setup);
}
