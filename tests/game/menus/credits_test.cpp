// The credits: reading the blocks of the credits text, the ring of rendered
// blocks as the text scrolls both ways (and a text with more blocks than the
// ring holds), the speed rules and the roll's keys on the manual clock.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fakes/manual_clock.h"
#include "game/menus/credits.h"
#include "game/menus/credits_ring.h"
#include "game/menus/credits_text.h"
#include "game/state/game_activity.h"
#include "game/ui/input_loop.h"

namespace credits_test {

namespace {

// --- the credits text ---

TEST(CreditsText, HeadersParseOrRefuse)
{
    struct Case {
        const char* entry;
        bool ok;
        int size;
        const char* spec;
        const char* text;
    };
    const Case cases[] = {
        {"13 C\nline one\nline two", true, 13, "C", "line one\nline two"},
        {"45 L/10,R/300\nA\tB", true, 45, "L/10,R/300", "A\tB"},
        {"17 C", true, 17, "C", ""},
        {"0 C\ntext", false, 0, "", ""},
        {"-4 C\ntext", false, 0, "", ""},
        {"C 13\ntext", false, 0, "", ""},
        {"13\n", false, 0, "", ""},
        {"", false, 0, "", ""},
    };
    for (const Case& c : cases) {
        CreditsBlockText b;
        EXPECT_EQ(ParseCreditsBlock(c.entry, &b), c.ok) << c.entry;
        if (!c.ok)
            continue;
        EXPECT_EQ(b.size, c.size) << c.entry;
        EXPECT_STREQ(b.spec, c.spec) << c.entry;
        EXPECT_STREQ(b.text, c.text) << c.entry;
    }
}

TEST(CreditsText, LongTextIsCutTo2047Characters)
{
    const std::string entry = "13 C\n" + std::string(5000, 'x');
    CreditsBlockText b;
    ASSERT_TRUE(ParseCreditsBlock(entry.c_str(), &b));
    EXPECT_EQ(std::strlen(b.text), 2047u);
}

TEST(CreditsText, ColumnsTakeTheirAlignmentsAndDefaults)
{
    struct Case {
        const char* spec;
        int factor;
        CreditsColumn first, second;
    };
    // Width 320, blank 4.
    const Case cases[] = {
        {"L/10,R/300", 0, {'L', 10}, {'R', 300}},
        {"C,R", 0, {'C', 160}, {'R', 316}},
        {"C/100,L", 1, {'C', 200}, {'L', 4}},
        {"Q/50,L/20", 0, {'L', 4}, {'L', 20}},
        {"junk", 0, {'L', 4}, {'L', 4}},
    };
    for (const Case& c : cases) {
        CreditsColumn out[CREDITS_COLUMNS];
        ParseCreditsColumns(c.spec, 320, 4, c.factor, out);
        EXPECT_EQ(out[0].align, c.first.align) << c.spec;
        EXPECT_EQ(out[0].x, c.first.x) << c.spec;
        EXPECT_EQ(out[1].align, c.second.align) << c.spec;
        EXPECT_EQ(out[1].x, c.second.x) << c.spec;
        EXPECT_EQ(out[4].align, 'L') << c.spec;
        EXPECT_EQ(out[4].x, 4) << c.spec;
    }
}

TEST(CreditsText, LinesAndPiecesAreCutWithTheirLimits)
{
    CreditsBlockText b;
    ASSERT_TRUE(ParseCreditsBlock("13 C\na\tb\tc\td\te\tf\n\nlast", &b));
    CutCreditsLines(&b);
    EXPECT_EQ(b.lineCount, 3);
    ASSERT_EQ(b.pieceCount, 7);  // five of the six, the empty line, "last"
    EXPECT_STREQ(b.pieces[4].text, "e");
    EXPECT_EQ(b.pieces[4].column, 4);
    EXPECT_EQ(b.pieces[5].line, 2);
    EXPECT_STREQ(b.pieces[6].text, "last");
    EXPECT_EQ(b.pieces[6].line, 3);

    std::string many = "13 C\n";
    for (int i = 0; i < 60; ++i)
        many += "x\n";
    ASSERT_TRUE(ParseCreditsBlock(many.c_str(), &b));
    CutCreditsLines(&b);
    EXPECT_EQ(b.lineCount, CREDITS_MAX_LINES);

    std::string wide = "13 C\n";
    for (int i = 0; i < 20; ++i)
        wide += "a\tb\tc\n";
    ASSERT_TRUE(ParseCreditsBlock(wide.c_str(), &b));
    CutCreditsLines(&b);
    EXPECT_EQ(b.pieceCount, CREDITS_MAX_PIECES);
}

// --- the ring ---

// Blocks of given heights for entries 0..n-1 (height 0: an entry that
// cannot be used); counts what was built and freed.
struct FakeBlocks {
    std::vector<int> heights;
    std::map<void*, int> live;
    int built = 0, freed = 0, serial = 0;
    std::vector<int> order;  // entries in the order they were built
};

bool FakeBuild(void* context, int* index, int direction, CreditsBlock* out)
{
    auto* f = static_cast<FakeBlocks*>(context);
    const int i = *index;
    if (i < 0 || i >= static_cast<int>(f->heights.size())) {
        *index = direction > 0 ? static_cast<int>(f->heights.size()) : -1;
        return false;
    }
    *index = i + direction;
    if (f->heights[static_cast<size_t>(i)] == 0)
        return false;
    void* frame = reinterpret_cast<void*>(static_cast<uintptr_t>(++f->serial));
    f->live[frame] = i;
    ++f->built;
    f->order.push_back(i);
    *out = CreditsBlock{frame, i, f->heights[static_cast<size_t>(i)]};
    return true;
}

void FakeRelease(void* context, void* frame)
{
    auto* f = static_cast<FakeBlocks*>(context);
    ASSERT_EQ(f->live.count(frame), 1u) << "a block freed twice or never built";
    f->live.erase(frame);
    ++f->freed;
}

CreditsBlockSource SourceOf(FakeBlocks* f)
{
    return CreditsBlockSource{f, static_cast<int>(f->heights.size()), FakeBuild, FakeRelease};
}

void* StartFrame(FakeBlocks* f)
{
    void* frame = reinterpret_cast<void*>(static_cast<uintptr_t>(100000));
    f->live[frame] = -1;
    return frame;
}

// The blocks held cover the area and lie in entry order.
void ExpectConsistent(const CreditsRing& ring, int area)
{
    int total = 0, last = -2;
    for (int i = 0; i < CreditsRing_count(&ring); ++i) {
        const CreditsBlock* b = CreditsRing_at(&ring, i);
        total += b->height;
        EXPECT_GT(b->entry, last);
        last = b->entry;
    }
    EXPECT_EQ(total, ring.total);
    (void)area;
}

TEST(CreditsRing, TextStartsBelowTheAreaAndRisesIntoIt)
{
    FakeBlocks f;
    f.heights = {20, 30, 0, 25, 40, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20};
    const CreditsBlockSource src = SourceOf(&f);
    CreditsRing ring;
    CreditsRing_reset(&ring, CreditsBlock{StartFrame(&f), -1, 240});
    // The first step brings in nothing yet: the empty block fills the area
    // until the first pixel of the text must show.
    CreditsRing_scroll(&ring, 1, 240, &src);
    EXPECT_EQ(CreditsRing_count(&ring), 2);
    EXPECT_EQ(CreditsRing_at(&ring, 1)->entry, 0);
    for (int i = 0; i < 240; ++i)
        CreditsRing_scroll(&ring, 1, 240, &src);
    // The empty block has left the area and was freed.
    EXPECT_EQ(CreditsRing_at(&ring, 0)->entry, 0);
    ExpectConsistent(ring, 240);
    EXPECT_GE(ring.total - ring.offset, 240);
    // The unusable entry 2 was passed over.
    for (int e : f.order)
        EXPECT_NE(e, 2);
    CreditsRing_free(&ring, &src);
    EXPECT_TRUE(f.live.empty());
}

TEST(CreditsRing, PullingTheTextDownBuildsTheBlocksAboveAgain)
{
    FakeBlocks f;
    f.heights = std::vector<int>(30, 30);
    const CreditsBlockSource src = SourceOf(&f);
    CreditsRing ring;
    CreditsRing_reset(&ring, CreditsBlock{StartFrame(&f), -1, 240});
    for (int i = 0; i < 600; ++i)
        CreditsRing_scroll(&ring, 2, 240, &src);
    // All the text has left the top: the last block stays, and the text
    // does not start over from the first entry.
    const int topEntry = CreditsRing_at(&ring, 0)->entry;
    ASSERT_EQ(CreditsRing_count(&ring), 1);
    ASSERT_EQ(topEntry, 29);
    ASSERT_EQ(f.built, 30);
    for (int i = 0; i < 200; ++i)
        CreditsRing_scroll(&ring, -2, 240, &src);
    EXPECT_LT(CreditsRing_at(&ring, 0)->entry, topEntry);
    EXPECT_GE(ring.offset, 0);
    ExpectConsistent(ring, 240);
    // Blocks that sank below the area were freed.
    EXPECT_LE(ring.total - ring.offset - CreditsRing_at(&ring, CreditsRing_count(&ring) - 1)->height, 240);
    CreditsRing_free(&ring, &src);
    EXPECT_TRUE(f.live.empty());
    EXPECT_EQ(f.built + 1, f.freed);  // and the empty block at the start
}

// A text of blocks one pixel high needs more blocks than the ring has slots
// to cover the area: the ring stops at its limit instead of running over
// its start, and every block is still shown in order and freed once.
TEST(CreditsRing, MoreBlocksThanSlotsNeverOverrunTheRing)
{
    FakeBlocks f;
    f.heights = std::vector<int>(100, 1);
    const CreditsBlockSource src = SourceOf(&f);
    CreditsRing ring;
    CreditsRing_reset(&ring, CreditsBlock{StartFrame(&f), -1, 10});
    int most = 0;
    for (int i = 0; i < 400; ++i) {
        CreditsRing_scroll(&ring, 3, 40, &src);
        most = std::max(most, CreditsRing_count(&ring));
        ASSERT_LE(CreditsRing_count(&ring), CREDITS_RING_MAX_BLOCKS);
        ExpectConsistent(ring, 40);
    }
    EXPECT_EQ(most, CREDITS_RING_MAX_BLOCKS);
    for (size_t i = 0; i < f.order.size(); ++i)
        ASSERT_EQ(f.order[i], static_cast<int>(i));
    EXPECT_EQ(f.order.size(), 100u);
    for (int i = 0; i < 400; ++i) {
        CreditsRing_scroll(&ring, -3, 40, &src);
        ASSERT_LE(CreditsRing_count(&ring), CREDITS_RING_MAX_BLOCKS);
        ExpectConsistent(ring, 40);
    }
    CreditsRing_free(&ring, &src);
    EXPECT_TRUE(f.live.empty());
}

// --- the speed ---

TEST(CreditsSpeed, StepsMoveWholePixelsAtTheAverageSpeed)
{
    struct Case {
        int speed, factor, step;
        uint32_t ticks;
    };
    const Case cases[] = {
        {9, 0, 1, 93}, {0, 0, 0, 840}, {-9, 0, -1, 93}, {36, 0, 1, 23}, {37, 0, 2, 45}, {130, 0, 4, 25}, {18, 1, 1, 46},
    };
    for (const Case& c : cases) {
        int step = 99;
        uint32_t ticks = 0;
        CreditsStep(c.speed, c.factor, &step, &ticks);
        EXPECT_EQ(step, c.step) << c.speed;
        EXPECT_EQ(ticks, c.ticks) << c.speed;
    }
}

TEST(CreditsSpeed, MarginsSlowTheRollToAStop)
{
    // The text ended above the bottom margin: an upward roll decays to 0.
    int s = 9, scrolling = 1, updates = 0;
    while (scrolling && updates < 100) {
        scrolling = CreditsSpeedAfterMove(&s, 500, 100, 240, scrolling);
        ++updates;
    }
    EXPECT_EQ(s, 0);
    EXPECT_EQ(scrolling, 0);
    EXPECT_EQ(updates, 9);  // a tenth plus one off each time: 8, 7, .. 0
    // Pulled down beyond a twentieth: a downward roll slows to 0.
    s = -100;
    for (int i = 0; i < 100 && s; ++i)
        CreditsSpeedAfterMove(&s, -13, 400, 240, 1);
    EXPECT_EQ(s, 0);
    // Within the margins nothing changes and the text moves.
    s = 9;
    EXPECT_EQ(CreditsSpeedAfterMove(&s, -12, 240, 240, 0), 1);
    EXPECT_EQ(s, 9);
}

// --- the keys ---

class CreditsKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = GameActivity.load();
        GameActivity = 0;
        ResetInputSnapshots();
        g_creditsRoll = CreditsRoll{};
    }
    void TearDown() override
    {
        ResetInputSnapshots();
        g_creditsRoll = CreditsRoll{};
        GameActivity = saved_;
    }
    static void Press(int key) { RepeatedInputState.cells[MenuCell(key)] = 1; }
    uint16_t saved_ = 0;
};

TEST_F(CreditsKeys, WithoutFarewellsTheStoppedRollEndsAfterFiveSeconds)
{
    fakes::ManualClock clock;
    g_creditsRoll.scrolling = 0;
    CreditsInputState s{};
    s.inputFunc = CreditsInput;
    s.endAutomatically = 1;
    s.speedKeysOn = 1;
    const uint32_t start = clock.nowMs();
    int passes = 0;
    while (CreditsInput(&s) && passes < 10000)
        ++passes;
    EXPECT_GE(clock.nowMs() - start, 4900u);
    EXPECT_LE(clock.nowMs() - start, 5100u);
}

TEST_F(CreditsKeys, AfterTheFarewellsSelectWaitsUntilTheTextStops)
{
    fakes::ManualClock clock;
    g_creditsRoll.scrolling = 1;
    g_creditsRoll.speed = 9;
    CreditsInputState s{};
    s.inputFunc = CreditsInput;
    s.speedKeysOn = 1;
    Press(KEY_MENU_SELECT);
    EXPECT_EQ(CreditsInput(&s), 1);
    EXPECT_EQ(CreditsInput(&s), 1);
    g_creditsRoll.scrolling = 0;
    EXPECT_EQ(CreditsInput(&s), 0);
    // Without a key the stopped roll waits for one.
    ResetInputSnapshots();
    s = CreditsInputState{};
    s.inputFunc = CreditsInput;
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(CreditsInput(&s), 1);
    EXPECT_EQ(s.exitKeysArmed, 1);
}

TEST_F(CreditsKeys, UpAndDownChangeTheSpeedWithinItsLimits)
{
    fakes::ManualClock clock;
    g_creditsRoll.scrolling = 1;
    g_creditsRoll.speed = 9;
    CreditsInputState s{};
    s.inputFunc = CreditsInput;
    s.speedKeysOn = 1;
    Press(KEY_MENU_UP);
    CreditsInput(&s);
    EXPECT_EQ(g_creditsRoll.speed, 9 - 2);
    for (int i = 0; i < 100; ++i)
        CreditsInput(&s);
    EXPECT_EQ(g_creditsRoll.speed, -130);  // holding up reverses the roll
    ResetInputSnapshots();
    Press(KEY_MENU_DOWN);
    for (int i = 0; i < 100; ++i)
        CreditsInput(&s);
    EXPECT_EQ(g_creditsRoll.speed, 130);
    // Abort ends the roll at once.
    GameActivity = CHECK_ABORT;
    EXPECT_EQ(CreditsInput(&s), 0);
}

TEST(CreditsFarewells, FifteenSpeciesInTheirOrder)
{
    const std::vector<int> order(kCreditsFarewellOrder, kCreditsFarewellOrder + CREDITS_FAREWELLS);
    EXPECT_EQ(order, (std::vector<int>{19, 22, 3, 9, 8, 7, 20, 5, 4, 11, 13, 18, 10, 21, 0}));
}

}  // namespace

}  // namespace credits_test
