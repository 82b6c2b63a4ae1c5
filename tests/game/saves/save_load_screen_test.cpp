#include "game/saves/save_load_screen.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <vector>
#include <cstring>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "core/options/option_globals.h"
#include "core/runtime/alarms.h"
#include "core/startup/startup_globals.h"
#include "core/resources/string_table_resources.h"
#include "core/text/string_table.h"
#include "core/text/utf8.h"
#include "fakes/log_capture.h"
#include "fakes/manual_clock.h"
#include "fakes/recording_audio_driver.h"
#include "fakes/scoped_screen_fade.h"
#include "fakes/scripted_input.h"
#include "game/battle/battle_harness.h"
#include "game/menus/game_options_menu.h"
#include "game/menus/slide_shows.h"
#include "graphics/drawing/drawing_api.h"
#include "game/ui/input_loop.h"
#include "game/saves/quick_save.h"
#include "game/saves/save_fixture.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_hooks.h"
#include "game/state/game_sound.h"
#include "game/state/kernel_globals.h"
#include "graphics/frames/context.h"
#include "graphics/frames/draw_image.h"
#include "game/ui/flagship_panel.h"
#include "game/ui/screen_frame.h"
#include "game/ui/panel_draw.h"
#include "game/ui/panel_menus.h"
#include "game/ui/sis_status_text.h"
#include "game/ui/save_notices.h"
#include "game/ui/sis_flashes.h"
#include "game/saves/save_slots.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/drawable.h"
#include "graphics/test_support.h"
#include "graphics/text/font.h"

namespace save_load_screen_test {

using namespace savetest;

namespace {

TEST(SaveSlotCursorTest, MovesWrapAndPageAsTheListShowsThem)
{
    struct Case {
        uint16_t from;
        SlotMove move;
        bool save;
        int rows;
        uint16_t to;
    } cases[] = {
        {47, SLOT_PAGE_DOWN, false, 5, 50}, {47, SLOT_PAGE_DOWN, true, 5, 49}, {50, SLOT_PAGE_DOWN, false, 5, 0},
        {49, SLOT_PAGE_DOWN, true, 5, 0},   {0, SLOT_PAGE_UP, false, 5, 50},   {0, SLOT_PAGE_UP, true, 5, 49},
        {3, SLOT_PAGE_UP, false, 5, 0},     {12, SLOT_PAGE_UP, false, 2, 10},  {0, SLOT_UP, false, 5, 50},
        {50, SLOT_DOWN, false, 5, 0},       {49, SLOT_DOWN, true, 5, 0},       {20, SLOT_DOWN, true, 5, 21},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MoveSlotCursor(c.from, c.move, c.save, c.rows), c.to)
            << c.from << " move " << c.move << (c.save ? " save" : " load");
}

int CharCount(const char* text) { return int(std::strlen(text)); }

TEST(FitTextToWidthTest, CutsWithAnEllipsisOrWithout)
{
    char a[32] = "abcdefghij";
    FitTextToWidth(a, sizeof a, 6, false, CharCount);
    EXPECT_STREQ(a, "abc...");
    char b[32] = "abcdefghij";
    FitTextToWidth(b, sizeof b, 6, true, CharCount);
    EXPECT_STREQ(b, "abc");
    char c[32] = "short";
    FitTextToWidth(c, sizeof c, 6, false, CharCount);
    EXPECT_STREQ(c, "short");
    char d[32] = "h\xC3\xA9h\xC3\xA9h\xC3\xA9";  // never cut inside a character
    FitTextToWidth(d, sizeof d, 7, true, CharCount);
    EXPECT_STREQ(d, "h\xC3\xA9h");
}

class SaveSummaryViewTest : public SaveTest {};

// A notice shown until a key is pressed: the select key goes down at 2 s
// and up again a tenth of a second later.
const std::vector<fakes::InputStep> kKeyAfterTheNotice{{2000, MenuCell(KEY_MENU_SELECT), true},
                                                       {2100, MenuCell(KEY_MENU_SELECT), false}};

TEST_F(SaveSummaryViewTest, QuasispaceSummaryShowsItsLineAndTheCoordinates)
{
    SaveSummary s{};
    s.activity = SUMMARY_QUASISPACE;
    s.sis.logX = 5008 * 16;  // universe x 500.8
    s.sis.logY = (9999 - 1234) * 16;
    char l1[64], l2[64];
    FormatSummaryLocation(s, l1, sizeof l1, l2, sizeof l2);
    EXPECT_STREQ(l2, "500.8 : 123.4");
    s.activity = ACTIVITY_HYPERSPACE;
    FormatSummaryLocation(s, l1, sizeof l1, l2, sizeof l2);
    EXPECT_STREQ(l2, "500.8 : 123.4");
}

TEST_F(SaveSummaryViewTest, SummaryInOrbitNamesTheStarAndTheWorld)
{
    SaveSummary s{};
    s.activity = SUMMARY_IN_ORBIT;
    const StarRecord& star = g_starArray[40];
    s.sis.logX = star.x * 16;
    s.sis.logY = (9999 - star.y) * 16;
    std::snprintf(s.sis.planetName, sizeof s.sis.planetName, "Quorra IV-b");
    setGameState("QUENDEL_SPACE_SIDE", 2);
    char l1[64], l2[64], expected[64];
    FormatSummaryLocation(s, l1, sizeof l1, l2, sizeof l2);
    FormatStarName(&star, expected, int(sizeof expected));
    EXPECT_STREQ(l1, expected);
    EXPECT_STREQ(l2, "Quorra IV-b");
    EXPECT_EQ(getGameState("QUENDEL_SPACE_SIDE"), 2u);  // put back after the look-up
}

TEST_F(SaveSummaryViewTest, QuickSaveThenQuickLoadBringsTheGameBack)
{
    GlobData.sis.resUnits = 4321;
    GlobData.clock.year = 2163;
    ASSERT_EQ(QuickSave(), 1);
    GlobData.sis.resUnits = 1;
    RequestQuickLoad();
    ASSERT_TRUE(g_quickLoadPending);
    EXPECT_TRUE(ActivityFlagsSet(CHECK_LOAD));
    ASSERT_TRUE(QuickLoad());
    EXPECT_FALSE(g_quickLoadPending);
    EXPECT_EQ(GlobData.sis.resUnits, 4321u);
    EXPECT_EQ(NextActivity.load(), ACTIVITY_HYPERSPACE);
    EXPECT_FALSE(QuickLoad());  // nothing marked any more
}

std::vector<int> g_menuEffects;
void RecordMenuEffect(int index) { g_menuEffects.push_back(index); }

// The quick-load key during the defeat slides of a lost game (the main menu
// shows them in the encounter activity, after the game loop has ended): it
// is refused with the error sound. No load is left marked, which the next
// game the main menu starts would otherwise take for its own.
TEST_F(SaveSummaryViewTest, TheQuickLoadKeyDuringTheDefeatSlidesMarksNoLoad)
{
    ASSERT_EQ(QuickSave(), 1);
    dir.write("slides/defeated.txt", "#(A)\nWAIT 2000\n");
    Res_define("slides.defeated", "STRTAB:slides/defeated.txt");
    GlobData.sis.crewEnlisted = CREW_GAME_LOST;
    GameActivity = ACTIVITY_ENCOUNTER;
    g_quickLoadPending = false;
    g_menuEffects.clear();
    SetMenuEffectObserver(RecordMenuEffect);
    ResetInputSnapshots();
    {
        fakes::ScopedScreenFade fade;
        fakes::ManualClock clock(1000);
        fakes::ScriptedInput input;
        const int quickLoad = MenuCell(KEY_MENU_QUICKLOAD);
        input.add({{1800, quickLoad, true}, {1850, quickLoad, false}});
        ShowDefeatSlides(1);
        EXPECT_GE(clock.nowMs(), 1800u) << "the slides ended before the key";
    }
    SetMenuEffectObserver(nullptr);
    EXPECT_FALSE(g_quickLoadPending) << "a load is left marked for the next game";
    EXPECT_FALSE(ActivityFlagsSet(CHECK_LOAD));
    EXPECT_NE(std::find(g_menuEffects.begin(), g_menuEffects.end(), 2), g_menuEffects.end()) << "no error sound";
    g_quickLoadPending = false;
}

uint32_t Le32At(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

// A quick save cut where its body starts is refused at the key with a
// message on screen: the game goes on where it was, inside its system.
TEST_F(SaveSummaryViewTest, DamagedQuickSaveIsRefusedAtTheKeyAndTheSystemGoesOn)
{
    ASSERT_EQ(QuickSave(), 1);
    const std::string whole = SlotBytes(QUICK_SAVE_SLOT);
    const size_t bodyStarts = 4 + 8 + SUMMARY_FIXED_BYTES + (Le32At(whole, 8) - SUMMARY_SIZE_BASE);
    ASSERT_LT(bodyStarts, whole.size());
    WriteSlot(QUICK_SAVE_SLOT, whole.substr(0, bodyStarts));
    GameActivity = ACTIVITY_SOLAR_SYSTEM;
    GlobData.sis.resUnits = 77;
    const uint64_t running = GameDigest();
    ResetInputSnapshots();
    fakes::ManualClock clock(1000);
    fakes::ScriptedInput input;
    input.add(kKeyAfterTheNotice);
    RequestQuickLoad();
    EXPECT_GE(clock.nowMs(), 2000u) << "the refusal is shown until a key is pressed";
    EXPECT_FALSE(g_quickLoadPending);
    EXPECT_FALSE(ActivityFlagsSet(CHECK_LOAD));
    EXPECT_FALSE(ActivityFlagsSet(START_INTERPLANETARY));
    EXPECT_EQ(GameDigest(), running);
}

// The load screen over an off-screen picture of the screen and the panel.
class LoadScreenRunTest : public SaveTest {
protected:
    void SetUp() override
    {
        SaveTest::SetUp();
        savedScreen_ = ScreenContext;
        savedStatus_ = StatusContext;
        screen_ = NewDrawable(0, ScreenWidth, ScreenHeight, 1);
        panel_ = NewDrawable(0, 64, ScreenHeight, 1);
        ScreenContext = Surface(screen_);
        StatusContext = Surface(panel_);
        savedLastSlot_ = g_lastSaveSlot;
    }
    void TearDown() override
    {
        SetGraphicsContext(nullptr);
        DestroyGraphicsContext(ScreenContext);
        DestroyGraphicsContext(StatusContext);
        ScreenContext = savedScreen_;
        StatusContext = savedStatus_;
        DeleteDrawable(screen_);
        DeleteDrawable(panel_);
        FreeSaveSummaryPictures();
        g_lastSaveSlot = savedLastSlot_;
        SaveTest::TearDown();
    }
    static GraphicsContext* Surface(Drawable* d)
    {
        GraphicsContext* c = CreateGraphicsContext();
        GraphicsContext* old = SetGraphicsContext(c);
        SetForegroundFrame(&d->frames[0]);
        SetGraphicsContext(old);
        return c;
    }
    GraphicsContext* savedScreen_ = nullptr;
    GraphicsContext* savedStatus_ = nullptr;
    Drawable* screen_ = nullptr;
    Drawable* panel_ = nullptr;
    uint16_t savedLastSlot_ = 0;
    fakes::RecordingAudioDriver audio_;
};

// Choosing a slot whose game is refused shows the refusal until a key is
// pressed, then the list again; the running game stays as it was.
TEST_F(LoadScreenRunTest, ARefusedLoadIsToldUntilAKeyAndTheListComesBack)
{
    ASSERT_EQ(QuickSave(), 1);
    const std::string whole = SlotBytes(QUICK_SAVE_SLOT);
    const size_t bodyStarts = 4 + 8 + SUMMARY_FIXED_BYTES + (Le32At(whole, 8) - SUMMARY_SIZE_BASE);
    WriteSlot(0, whole.substr(0, bodyStarts));  // its summary reads, its game does not
    g_lastSaveSlot = 0;
    GlobData.sis.resUnits = 77;
    const uint64_t running = GameDigest();
    ResetInputSnapshots();
    fakes::ManualClock clock(1000);
    fakes::ScriptedInput input;
    // Choose the slot; a key for the refusal; cancel the list.
    input.add({{3000, MenuCell(KEY_MENU_SELECT), true},
               {3100, MenuCell(KEY_MENU_SELECT), false},
               {5000, MenuCell(KEY_MENU_CANCEL), true},
               {5100, MenuCell(KEY_MENU_CANCEL), false},
               {7000, MenuCell(KEY_MENU_CANCEL), true},
               {7100, MenuCell(KEY_MENU_CANCEL), false}});
    LogCapture log;
    EXPECT_EQ(RunSaveLoadScreen(false, false), 0);
    EXPECT_GE(clock.nowMs(), 7000u) << "the refusal was not shown until a key\n" << log.text();
    EXPECT_FALSE(ActivityFlagsSet(CHECK_LOAD));
    EXPECT_EQ(GameDigest(), running);
    EXPECT_FALSE(IsSaveLoadMenuUp());
}

// The list tells an empty slot from a damaged one: a file whose summary
// cannot be read (or places the flagship off the map) is damaged, not
// empty; in load mode so is one whose game cannot be read.
TEST_F(SaveSummaryViewTest, TheListTellsEmptyDamagedAndGoodSlotsApart)
{
    ASSERT_EQ(QuickSave(), 1);
    const std::string whole = SlotBytes(QUICK_SAVE_SLOT);
    const size_t bodyStarts = 4 + 8 + SUMMARY_FIXED_BYTES + (Le32At(whole, 8) - SUMMARY_SIZE_BASE);
    WriteSlot(4, "QZV4Summ garbage");
    WriteSlot(5, whole);
    WriteSlot(6, whole.substr(0, bodyStarts));
    std::string offTheMap = whole;  // the flagship past the map's edge
    for (int i = 0; i < 4; ++i)
        offTheMap[size_t(12 + i)] = char(uint32_t(10001 * 16) >> (8 * i));
    WriteSlot(7, offTheMap);
    static SaveSummary summaries[NUM_SAVE_SLOTS];
    bool damaged[NUM_SAVE_SLOTS];
    struct Case {
        bool save;
        uint16_t slot;
        bool hasSummary, damaged;
    } cases[] = {
        {false, 3, false, false}, {false, 4, false, true}, {false, 5, true, false}, {false, 6, true, true},
        {true, 3, false, false},  {true, 4, false, true},  {true, 5, true, false},
        {false, 7, false, true},  {true, 7, false, true},
    };
    LogCapture log;
    for (bool save : {false, true}) {
        ReadSaveSlotList(save, summaries, damaged);
        for (const Case& c : cases) {
            if (c.save != save)
                continue;
            EXPECT_EQ(summaries[c.slot].year != 0, c.hasSummary) << c.slot << (save ? " save" : " load");
            EXPECT_EQ(damaged[c.slot], c.damaged) << c.slot << (save ? " save" : " load");
        }
    }
}

size_t FailingWrite(const void*, size_t, qio_Stream*) { return 0; }

// The quick-save and quick-load keys when they cannot do their work: each
// says why on screen (shown until a key is pressed) and the game goes on as
// it was; a quick save that fails keeps the quick save before it.
TEST_F(SaveSummaryViewTest, QuickKeysThatCannotWorkSaySoAndTheGameGoesOn)
{
    GameActivity = ACTIVITY_SOLAR_SYSTEM;
    GlobData.sis.resUnits = 55;
    const uint64_t running = GameDigest();
    ResetInputSnapshots();
    {
        // No quick save yet.
        fakes::ManualClock clock(1000);
        fakes::ScriptedInput input;
        input.add(kKeyAfterTheNotice);
        LogCapture log;
        RequestQuickLoad();
        EXPECT_TRUE(log.contains("No quicksave found"));
        EXPECT_GE(clock.nowMs(), 2000u) << "the notice is shown until a key is pressed";
        EXPECT_FALSE(g_quickLoadPending);
        EXPECT_FALSE(ActivityFlagsSet(CHECK_LOAD | START_INTERPLANETARY));
        EXPECT_EQ(GameDigest(), running);
    }
    ASSERT_EQ(QuickSave(), 1);
    const std::string kept = SlotBytes(QUICK_SAVE_SLOT);
    GlobData.sis.resUnits = 66;
    g_saveFileIo.write = FailingWrite;
    {
        // A quick save the disk refuses (the save-failed box needs a screen,
        // which this fixture has not).
        fakes::ManualClock clock(5000);
        LogCapture log;
        EXPECT_EQ(QuickSave(), 0);
        EXPECT_TRUE(log.contains("QuickSave failed to save"));
    }
    g_saveFileIo = DefaultSaveFileIo();
    EXPECT_EQ(SlotBytes(QUICK_SAVE_SLOT), kept) << "the earlier quick save is kept";
    EXPECT_EQ(GlobData.sis.resUnits, 66u);
}

int NoStarmap(int) { return 0; }

// A marked quick load that still fails (its star map cannot be made) after
// the system's flight ended enters the system again, not hyperspace.
TEST_F(SaveSummaryViewTest, QuickLoadFailingAfterTheSystemWasLeftEntersItAgain)
{
    ASSERT_EQ(QuickSave(), 1);
    g_saveLoadServices.generateStarmap = NoStarmap;
    g_quickLoadPending = true;
    GameActivity = ACTIVITY_SOLAR_SYSTEM | CHECK_LOAD;  // the flight has ended
    ResetInputSnapshots();
    fakes::ManualClock clock(1000);
    fakes::ScriptedInput input;
    input.add(kKeyAfterTheNotice);
    EXPECT_FALSE(QuickLoad());
    EXPECT_FALSE(ActivityFlagsSet(CHECK_LOAD));
    EXPECT_TRUE(ActivityFlagsSet(START_INTERPLANETARY));
    EXPECT_EQ(CurrentActivity(), ACTIVITY_SOLAR_SYSTEM);
    EXPECT_GE(clock.nowMs(), 2000u) << "the failure is shown";
}

// The summary drawn with the default content into off-screen pictures
// standing for the screen and the status panel.
class SaveSummaryPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!battletest::OpenBattleContent())
            GTEST_SKIP() << "no default content";
        savedSis_ = GlobData.sis;
        savedEscorts_ = GlobData.escortQueue;
        savedHooks_ = g_gameHooks;
        savedStatus_ = StatusContext;
        savedScreenContext_ = ScreenContext;
        savedFactor_ = ResolutionFactor;
        ResolutionFactor = 0;
        ownGlobals_ = FlagshipStatusFrame(1) == nullptr;
        ASSERT_TRUE(LoadGlobalGraphics());
        panel_ = NewDrawable(0, 64, 240, 1);
        screen_ = NewDrawable(0, ScreenWidth, ScreenHeight, 1);
        statusContext_ = Surface(panel_);
        screenContext_ = Surface(screen_);
        StatusContext = statusContext_;
        ScreenContext = screenContext_;
        g_seen = {};
        g_gameHooks.drawLanderStatus = RecordLanderStatus;
        std::memset(&GlobData.sis, 0, sizeof GlobData.sis);
        std::memset(GlobData.sis.moduleSlots, 22, sizeof GlobData.sis.moduleSlots);
        GlobData.sis.numLanders = 1;
    }
    void TearDown() override
    {
        if (!panel_)
            return;
        g_gameHooks = savedHooks_;
        StatusContext = savedStatus_;
        ScreenContext = savedScreenContext_;
        SetGraphicsContext(nullptr);
        DestroyGraphicsContext(statusContext_);
        DestroyGraphicsContext(screenContext_);
        DeleteDrawable(panel_);
        DeleteDrawable(screen_);
        if (ownGlobals_)
            UnloadGlobalGraphics();
        GlobData.sis = savedSis_;
        GlobData.escortQueue = savedEscorts_;
        ResolutionFactor = savedFactor_;
    }
    void ClearScreen(Color c = Color{0, 0, 0, 255})
    {
        gfxtest::Fill(screen_->frames[0].image->normal, c);
    }
    static GraphicsContext* Surface(Drawable* d)
    {
        GraphicsContext* c = CreateGraphicsContext();
        GraphicsContext* old = SetGraphicsContext(c);
        SetForegroundFrame(&d->frames[0]);
        SetGraphicsContext(old);
        return c;
    }
    // The panel's pixels in the band of the lander row that are not black.
    int LanderRowPixels()
    {
        Frame* icon = FlagshipStatusFrame(1);
        Rect b{};
        GetFrameBounds(icon, &b);
        const Point hot = GetFrameHotSpot(icon);
        const int top = 29 - hot.y;
        const int band = 10 * (b.extent.width + 2);  // room for ten landers
        const int left = 32 + hot.x - band / 2;
        int n = 0;
        for (int y = top; y < top + b.extent.height; ++y)
            for (int x = left < 0 ? 0 : left; x < left + band && x < 64; ++x) {
                const Color c = gfxtest::At(panel_->frames[0].image->normal, x, y);
                n += c.r || c.g || c.b;
            }
        return n;
    }
    static SaveSummary Summary(uint8_t landers, uint8_t flags)
    {
        SaveSummary s{};
        std::memset(s.sis.moduleSlots, 22, sizeof s.sis.moduleSlots);
        s.sis.numLanders = landers;
        s.flags = flags;
        s.day = 9;
        s.month = 4;
        s.year = 2158;
        return s;
    }
    // What the lander picture was asked for, and the flagship it saw.
    struct Seen {
        int calls;
        uint8_t flags;
        uint8_t landers;
        QueueLink* escortHead;
    };
    static inline Seen g_seen{};
    static void RecordLanderStatus(uint8_t flags)
    {
        g_seen = Seen{g_seen.calls + 1, flags, GlobData.sis.numLanders, GlobData.escortQueue.head};
    }

    DurUruru savedSis_{};
    LinkQueue savedEscorts_{};
    GameHooks savedHooks_{};
    GraphicsContext* savedStatus_ = nullptr;
    GraphicsContext* savedScreenContext_ = nullptr;
    int savedFactor_ = 0;
    bool ownGlobals_ = false;
    Drawable* panel_ = nullptr;
    Drawable* screen_ = nullptr;
    GraphicsContext* statusContext_ = nullptr;
    GraphicsContext* screenContext_ = nullptr;
};

TEST_F(SaveSummaryPicture, StatusPanelShowsTheSavedLandersAndTheGameKeepsItsOwn)
{
    DrawSaveSummary(Summary(1, 0));
    const int one = LanderRowPixels();
    ASSERT_GT(one, 0) << "one lander icon in the panel's row";
    DrawSaveSummary(Summary(3, 0));
    EXPECT_EQ(LanderRowPixels(), 3 * one);
    DrawSaveSummary(Summary(0, 0));
    EXPECT_EQ(LanderRowPixels(), 0);
    EXPECT_EQ(GlobData.sis.numLanders, 1) << "the running game's landers are back";
}

TEST_F(SaveSummaryPicture, LanderPictureTakesTheSavedUpgradesUnlessTheBombIsAboard)
{
    QueueLink sentinel{};
    GlobData.escortQueue.head = &sentinel;  // the running game's escorts
    // Shields 0b0101, faster and with the better hold.
    DrawSaveSummary(Summary(2, 0x35));
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_EQ(g_seen.flags, 0x80 | 0x35) << "the saved bits, marked as given";
    EXPECT_EQ(g_seen.landers, 2) << "drawn while the saved flagship stands in";
    EXPECT_NE(g_seen.escortHead, &sentinel) << "drawn with the saved escorts";
    EXPECT_EQ(GlobData.escortQueue.head, &sentinel) << "the running game's escorts are back";
    // No landers aboard: the picture still shows the saved upgrades.
    DrawSaveSummary(Summary(0, 0));
    EXPECT_EQ(g_seen.calls, 2);
    EXPECT_EQ(g_seen.flags, 0x80);
    // The bomb takes the lander's place; an empty slot draws no lander.
    DrawSaveSummary(Summary(2, 0x80 | 0x10));
    SaveSummary empty{};
    DrawSaveSummary(empty);
    EXPECT_EQ(g_seen.calls, 2);
}

// Escort icons stand with their corners on the panel's spots, so a whole
// icon of the left column shows, whatever its hot spot.
TEST_F(SaveSummaryPicture, EscortIconsStandWholeInThePanel)
{
    constexpr int kSide = 12;
    Drawable* icons = NewDrawable(0, kSide, kSide, 1);
    gfxtest::Fill(icons->frames[0].image->normal, Color{255, 255, 255, 255});
    SetFrameHotSpot(&icons->frames[0], Point{kSide / 2, kSide / 2});
    auto white = [&] {
        int n = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 64; ++x) {
                const Color c = gfxtest::At(panel_->frames[0].image->normal, x, y);
                n += c.r == 255 && c.g == 255 && c.b == 255;
            }
        return n;
    };
    LinkQueue escorts{};
    ASSERT_TRUE(InitQueue(&escorts, ESCORT_QUEUE_SIZE, sizeof(ShipFragment)));
    GlobData.escortQueue = escorts;
    RefreshSisDisplay(0x08);
    const int without = white();
    reinterpret_cast<ShipFragment*>(AppendNewShipLink(&GlobData.escortQueue, 1))->icons = icons;
    RefreshSisDisplay(0x08);
    EXPECT_EQ(white() - without, kSide * kSide) << "the first escort's icon is cut by the panel's left edge";
    UninitQueue(&GlobData.escortQueue);
    DeleteDrawable(icons);
}

// Pixels of one colour on the summary's screen.
int ScreenPixelsOf(Drawable* screen, Color c)
{
    SDL_Surface* s = screen->frames[0].image->normal;
    int n = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const Color p = gfxtest::At(s, x, y);
            n += p.r == c.r && p.g == c.g && p.b == c.b;
        }
    return n;
}

TEST_F(SaveSummaryPicture, TheBombAboardTakesThePlaceOfTheLanderAndTheResourceUnits)
{
    const Color label{132, 0, 132, 255}, green{0, 224, 0, 255}, glowCore{8, 15, 248, 255},
        glowEdge{2, 4, 62, 255}, bombBand{220, 30, 30, 255};
    // The summary's lettering and texts, put back after.
    struct Lettering {
        Font* tiny = KernelFonts[FONT_TINY];
        Font* kelvast = KernelFonts[FONT_KELVAST];
        StringEntry* strings = GameStrings;
        ~Lettering()
        {
            for (auto [slot, old] : {std::pair{FONT_TINY, tiny}, std::pair{FONT_KELVAST, kelvast}}) {
                if (KernelFonts[slot] != old)
                    DeleteFont(KernelFonts[slot]);
                KernelFonts[slot] = old;
            }
            if (GameStrings != strings)
                StringTable_destroy(StrEntry_table(GameStrings));
            GameStrings = strings;
        }
    } lettering;
    GameStrings = StringTable_firstEntry(LoadStringTableResource("text.kelvast"));
    ASSERT_NE(GameStrings, nullptr);
    KernelFonts[FONT_TINY] = static_cast<Font*>(LoadGfxResource("font.tiny"));
    KernelFonts[FONT_KELVAST] = static_cast<Font*>(LoadGfxResource("font.kelvast"));
    ASSERT_NE(KernelFonts[FONT_TINY], nullptr);
    SaveSummary plain = Summary(2, 0x10);
    plain.sis.resUnits = 88888;
    DrawSaveSummary(plain);
    const int labelsWithUnits = ScreenPixelsOf(screen_, label);
    EXPECT_EQ(ScreenPixelsOf(screen_, green), 0);
    EXPECT_EQ(ScreenPixelsOf(screen_, glowCore), 0);
    EXPECT_EQ(ScreenPixelsOf(screen_, bombBand), 0);

    SaveSummary bomb = plain;
    bomb.flags = 0x80 | 0x10;
    g_seen = {};
    ClearScreen();  // what the screen's background does before a summary
    DrawSaveSummary(bomb);
    if (std::getenv("VRN_DUMP_SUMMARY"))
        SDL_SaveBMP(screen_->frames[0].image->normal, std::getenv("VRN_DUMP_SUMMARY"));
    EXPECT_EQ(g_seen.calls, 0) << "no lander picture";
    EXPECT_LT(ScreenPixelsOf(screen_, label), labelsWithUnits) << "the resource units are not shown";
    EXPECT_GT(ScreenPixelsOf(screen_, green), 0) << "the bomb's two lines";
    EXPECT_GT(ScreenPixelsOf(screen_, glowCore), 0) << "its caption";
    EXPECT_GT(ScreenPixelsOf(screen_, glowEdge), 0) << "the caption's glow";
    EXPECT_GT(ScreenPixelsOf(screen_, bombBand), 0) << "the bomb's picture";
    FreeSaveSummaryPictures();
}

// The summary has its five caption bars (flagship, escorts, cargo, devices,
// location); an empty slot's text glows.
TEST_F(SaveSummaryPicture, SummaryHasItsFiveCaptionBarsAndAnEmptySlotGlows)
{
    struct Lettering {
        Font* tiny = KernelFonts[FONT_TINY];
        Font* kelvast = KernelFonts[FONT_KELVAST];
        StringEntry* strings = GameStrings;
        ~Lettering()
        {
            for (auto [slot, old] : {std::pair{FONT_TINY, tiny}, std::pair{FONT_KELVAST, kelvast}}) {
                if (KernelFonts[slot] != old)
                    DeleteFont(KernelFonts[slot]);
                KernelFonts[slot] = old;
            }
            if (GameStrings != strings)
                StringTable_destroy(StrEntry_table(GameStrings));
            GameStrings = strings;
        }
    } lettering;
    GameStrings = StringTable_firstEntry(LoadStringTableResource("text.kelvast"));
    ASSERT_NE(GameStrings, nullptr);
    KernelFonts[FONT_TINY] = static_cast<Font*>(LoadGfxResource("font.tiny"));
    KernelFonts[FONT_KELVAST] = static_cast<Font*>(LoadGfxResource("font.kelvast"));
    static SaveSummary slots[NUM_SAVE_SLOTS];
    slots[0] = Summary(1, 0);
    DrawSaveLoadScreen(false, 0, slots);
    EXPECT_EQ(ScreenPixelsOf(screen_, Color{6, 12, 186, 255}), 2 * 69 + 3 * 72);
    FreeSaveSummaryPictures();
    SaveSummary empty{};
    ClearScreen();
    DrawSaveSummary(empty);
    EXPECT_GT(ScreenPixelsOf(screen_, Color{31, 0, 31, 255}), 0) << "the outer ring of the glow";
    EXPECT_GT(ScreenPixelsOf(screen_, Color{186, 0, 186, 255}), 0) << "the text";
}

// The default content's fonts and game strings for a test, put back after;
// the strings listed in `blank` are left empty.
struct RealLettering {
    Font* tiny = KernelFonts[FONT_TINY];
    Font* kelvast = KernelFonts[FONT_KELVAST];
    StringEntry* strings = GameStrings;
    StringTable* real = nullptr;
    StringTable* copy = nullptr;
    explicit RealLettering(std::initializer_list<int> blank = {})
    {
        real = LoadStringTableResource("text.kelvast");
        if (!real)
            return;
        GameStrings = StringTable_firstEntry(real);
        if (blank.size()) {
            const int count = StrEntry_tableCount(GameStrings);
            std::string packed;
            std::vector<uint32_t> lengths;
            for (int i = 0; i < count; ++i) {
                const char* text = GameString(i);
                const bool empty = !text || std::find(blank.begin(), blank.end(), i) != blank.end();
                lengths.push_back(empty ? 0 : uint32_t(std::strlen(text) + 1));
                if (!empty)
                    packed.append(text, std::strlen(text) + 1);
            }
            copy = StringTable_new(uint32_t(count), 0);
            StringTable_setEntries(copy, 0, uint32_t(count), packed.data(), lengths.data());
            GameStrings = StringTable_firstEntry(copy);
        }
        KernelFonts[FONT_TINY] = static_cast<Font*>(LoadGfxResource("font.tiny"));
        KernelFonts[FONT_KELVAST] = static_cast<Font*>(LoadGfxResource("font.kelvast"));
    }
    ~RealLettering()
    {
        for (auto [slot, old] : {std::pair{FONT_TINY, tiny}, std::pair{FONT_KELVAST, kelvast}}) {
            if (KernelFonts[slot] != old)
                DeleteFont(KernelFonts[slot]);
            KernelFonts[slot] = old;
        }
        if (copy)
            StringTable_destroy(copy);
        if (real)
            StringTable_destroy(real);
        GameStrings = strings;
    }
    RealLettering(const RealLettering&) = delete;
    RealLettering& operator=(const RealLettering&) = delete;
};

Color PixelAt(Drawable* d, int x, int y) { return gfxtest::At(d->frames[0].image->normal, x, y); }
bool Same(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// The screen's pictures as the default content has them.
struct ScreenPictures {
    Drawable* d = static_cast<Drawable*>(LoadGfxResource(kSaveScreenPicturesKey));
    ~ScreenPictures()
    {
        if (d)
            DeleteDrawable(d);
    }
    Frame* fromEnd(int n) const { return d && d->maxIndex + 1 >= n ? &d->frames[d->maxIndex + 1 - n] : nullptr; }
};

class SaveScreenLayout : public SaveSummaryPicture {
protected:
    void SetUp() override
    {
        SaveSummaryPicture::SetUp();
        if (IsSkipped())
            return;
        savedWindowType_ = WindowType;
    }
    void TearDown() override
    {
        FreeSaveSummaryPictures();
        WindowType = savedWindowType_;
        SaveSummaryPicture::TearDown();
    }
    void Draw(bool save)
    {
        static SaveSummary slots[NUM_SAVE_SLOTS];
        slots[0] = Summary(1, 0);
        slots[0].sis.resUnits = 321;
        DrawSaveLoadScreen(save, 0, slots);
    }
    int savedWindowType_ = 0;
};

// The background fills the space window and nothing beyond it; a black
// frame line runs inside it; the five caption bars stand at their columns'
// places for the window type (units from the window's corner).
TEST_F(SaveScreenLayout, BackgroundAndCaptionBarsStandWhereTheLayoutPutsThem)
{
    RealLettering lettering;
    ScreenPictures pictures;
    ASSERT_NE(pictures.fromEnd(1), nullptr) << "the content has the screen's background";
    SDL_Surface* background = pictures.fromEnd(1)->image->normal;
    const Color marker{0xFF, 0x00, 0xFF, 0xFF};
    struct Bar {
        int x1, x, y, width;
    };
    const Bar bars[] = {{2, 11, 5, 69}, {2, 11, 76, 69}, {138, 158, 5, 72}, {138, 158, 87, 72}, {138, 158, 111, 72}};
    for (int type : {0, 1, 2}) {
        WindowType = type;
        FreeSaveSummaryPictures();
        ClearScreen(marker);
        Draw(false);
        const Rect area = SpaceWindowRect();
        const int ax = area.corner.x, ay = area.corner.y;
        for (const Bar& b : bars) {
            const int x = ax + (type == 1 ? b.x1 : b.x), y = ay + b.y;
            int top = 0;
            for (int i = 0; i < b.width; ++i)
                top += Same(PixelAt(screen_, x + i, y), Color{6, 12, 186, 255});
            EXPECT_EQ(top, b.width) << "window type " << type << ", bar at y " << b.y;
            EXPECT_FALSE(Same(PixelAt(screen_, x - 1, y), Color{6, 12, 186, 255})) << type << " " << b.y;
            EXPECT_FALSE(Same(PixelAt(screen_, x + b.width, y), Color{6, 12, 186, 255})) << type << " " << b.y;
            EXPECT_TRUE(Same(PixelAt(screen_, x + b.width / 4, y + 2), Color{5, 10, 155, 255})) << type;
            EXPECT_TRUE(Same(PixelAt(screen_, x + b.width / 4, y + 4), Color{3, 6, 93, 255})) << type;
        }
        // Between the columns nothing but the background shows.
        const Point between{int16_t(100), int16_t(60)};
        EXPECT_TRUE(Same(PixelAt(screen_, ax + between.x, ay + between.y), gfxtest::At(background, between.x, between.y)))
            << "window type " << type;
        EXPECT_FALSE(Same(gfxtest::At(background, between.x, between.y), Color{0, 0, 0, 255}));
        // The frame line, and nothing past the window.
        EXPECT_TRUE(Same(PixelAt(screen_, ax + 1, ay + 60), Color{0, 0, 0, 255})) << type;
        EXPECT_TRUE(Same(PixelAt(screen_, ax + area.extent.width - 2, ay + 60), Color{0, 0, 0, 255})) << type;
        EXPECT_TRUE(Same(PixelAt(screen_, ax + area.extent.width, ay + 60), marker)) << type;
        EXPECT_TRUE(Same(PixelAt(screen_, ax + 60, ay + area.extent.height), marker)) << type;
        EXPECT_TRUE(Same(PixelAt(screen_, ax - 1, ay + 60), marker)) << type;
    }
}

// The list's heading: the mode's text in a box over the rows, or, when the
// content gives no heading text, the heading picture centred there.
TEST_F(SaveScreenLayout, TheHeadingIsTheModesTextOrElseTheHeadingPicture)
{
    ScreenPictures pictures;
    ASSERT_NE(pictures.fromEnd(2), nullptr) << "the content has the heading picture";
    Frame* heading = pictures.fromEnd(2);
    Rect bounds{};
    GetFrameBounds(heading, &bounds);
    const Rect area = SpaceWindowRect();
    const int left = area.corner.x + area.extent.width / 2 - bounds.extent.width / 2;
    const int top = area.corner.y + 146;
    auto showsPicture = [&] {
        int same = 0;
        for (int y = 0; y < bounds.extent.height; ++y)
            for (int x = 0; x < bounds.extent.width; ++x)
                same += Same(PixelAt(screen_, left + x, top + y), gfxtest::At(heading->image->normal, x, y));
        return same == bounds.extent.width * bounds.extent.height;
    };
    auto captionPixels = [&] {
        int n = 0;
        for (int y = top; y < top + 12; ++y)
            for (int x = area.corner.x; x < area.corner.x + area.extent.width; ++x)
                n += Same(PixelAt(screen_, x, y), Color{186, 0, 186, 255});
        return n;
    };
    {
        RealLettering lettering;
        Draw(false);
        const int load = captionPixels();
        EXPECT_GT(load, 0) << "the load heading's text";
        EXPECT_FALSE(showsPicture());
        Draw(true);
        EXPECT_GT(captionPixels(), 0) << "the save heading's text";
        EXPECT_NE(captionPixels(), load) << "save and load headings differ";
    }
    {
        RealLettering lettering({805, 806});
        for (bool save : {false, true}) {
            ClearScreen();
            Draw(save);
            EXPECT_TRUE(showsPicture()) << (save ? "save" : "load");
            EXPECT_EQ(captionPixels(), 0);
        }
    }
}

// The summary's escorts: each ship's species icon, four to a row from the
// right column's first spot (x 161, or 140 in the framed look; y 13),
// stepping 18 units both ways.
TEST_F(SaveScreenLayout, EscortIconsStandFourToARowUnderTheirCaption)
{
    const Color colours[3] = {{255, 255, 255, 255}, {0, 255, 0, 255}, {255, 128, 0, 255}};
    constexpr int kSide = 12;
    Drawable* icons[3] = {};
    const LinkQueue savedRaces = GlobData.raceQueue;
    LinkQueue races{};
    ASSERT_TRUE(InitQueue(&races, 3, sizeof(RaceFleet)));
    for (int i = 0; i < 3; ++i) {
        icons[i] = NewDrawable(0, kSide, kSide, 1);
        gfxtest::Fill(icons[i]->frames[0].image->normal, colours[i]);
        SetFrameHotSpot(&icons[i]->frames[0], Point{kSide / 2, kSide / 2});
        QueueLink* link = AllocLink(&races);
        ASSERT_NE(link, nullptr);
        RaceFleet* fleet = LinkAs<RaceFleet>(link);
        fleet->speciesId = uint32_t(i + 1);
        fleet->icons = icons[i];
        InsertLink(&races, link, nullptr);
    }
    GlobData.raceQueue = races;
    SaveSummary summary = Summary(1, 0);
    summary.sis.gameSeed = uint32_t(g_optCustomSeed);
    summary.sis.shipShuffle = g_optShipSeed ? 1 : 0;
    const uint8_t species[6] = {0, 1, 2, 0, 1, 2};
    summary.escortCount = 6;
    std::memcpy(summary.escortSpecies, species, sizeof species);
    for (int type : {1, 2}) {
        WindowType = type;
        ClearScreen();
        DrawSaveSummary(summary);
        const Rect area = SpaceWindowRect();
        for (int i = 0; i < 6; ++i) {
            const int x = area.corner.x + (type == 1 ? 140 : 161) + 18 * (i % 4);
            const int y = area.corner.y + 13 + 18 * (i / 4);
            EXPECT_TRUE(Same(PixelAt(screen_, x, y), colours[species[i]])) << "type " << type << ", escort " << i;
            EXPECT_TRUE(Same(PixelAt(screen_, x + kSide - 1, y + kSide - 1), colours[species[i]])) << type << " " << i;
            EXPECT_FALSE(Same(PixelAt(screen_, x - 1, y), colours[species[i]])) << type << " " << i;
        }
    }
    GlobData.raceQueue = savedRaces;
    UninitQueue(&races);
    for (Drawable* d : icons)
        DeleteDrawable(d);
}

// The name typed for a save stops where the row would reach the editor's
// width: the screen's width less 115 units, 33 less again in the framed
// window look.
// A slot whose game would be refused carries the red tag in its row of the
// list, whether its summary reads or not; no other row does.
TEST_F(SaveScreenLayout, ADamagedSlotIsTaggedInItsRow)
{
    RealLettering lettering;
    WindowType = 2;
    static SaveSummary slots[NUM_SAVE_SLOTS];
    for (SaveSummary& s : slots)
        s = SaveSummary{};
    slots[0] = slots[1] = Summary(1, 0);  // slot 2's summary cannot be read
    const Color tag{206, 0, 0, 255};
    const Rect area = SpaceWindowRect();
    // The tag's pixels in each of the page's five rows.
    auto tagsByRow = [&] {
        std::vector<int> rows(5, 0);
        SDL_Surface* shown = screen_->frames[0].image->normal;
        for (int row = 0; row < 5; ++row) {
            const int top = area.corner.y + 160 + 13 * row;
            for (int y = top; y < top + 11; ++y)
                for (int x = area.corner.x; x < area.corner.x + area.extent.width; ++x)
                    rows[size_t(row)] += Same(gfxtest::At(shown, x, y), tag);
        }
        return rows;
    };
    bool damaged[NUM_SAVE_SLOTS] = {};
    ClearScreen();
    DrawSaveLoadScreen(false, 0, slots, damaged);
    EXPECT_EQ(tagsByRow(), std::vector<int>(5, 0));
    for (int slot : {1, 2}) {
        SCOPED_TRACE(slot);
        std::fill(std::begin(damaged), std::end(damaged), false);
        damaged[slot] = true;
        ClearScreen();
        DrawSaveLoadScreen(false, 0, slots, damaged);
        const std::vector<int> rows = tagsByRow();
        for (int row = 0; row < 5; ++row) {
            if (row == slot)
                EXPECT_GT(rows[size_t(row)], 10) << "no tag in the slot's row";
            else
                EXPECT_EQ(rows[size_t(row)], 0) << "a tag in row " << row;
        }
    }
}

// The texts a damaged saved game is told by, from the default content; the
// save screen's and the summary's neighbouring entries keep their own.
TEST_F(SaveSummaryPicture, DamagedGameTextsAreTheContentsOwn)
{
    RealLettering lettering;
    ASSERT_NE(lettering.real, nullptr);
    EXPECT_STREQ(LoadFailedText(), "This saved game is damaged and cannot be loaded.");
    EXPECT_STREQ(DamagedSlotTag(), "(damaged)");
    EXPECT_STREQ(GameString(564), "(no name)");
    EXPECT_STREQ(GameString(565), "Planet seed");
    EXPECT_STREQ(GameString(566), "MRQ seed");
}

// The name being typed shows its cursor as the settings menu does: in
// black on the row, behind the last character.
TEST_F(SaveScreenLayout, TheSaveNamesCursorIsBlack)
{
    RealLettering lettering;
    WindowType = 2;
    GlobData.clock.day = 28, GlobData.clock.month = 11, GlobData.clock.year = 2159;
    ClearScreen(Color{0xFF, 0xFF, 0xFF, 0xFF});
    DrawSaveNameEntry("Vanguard", 8, 1, 0);
    char date[40], shown[64];
    FormatGameDate(date, sizeof date, 11, 28, 2159);
    std::snprintf(shown, sizeof shown, "%s: Vanguard", date);
    const Rect area = SpaceWindowRect();
    const int start = area.corner.x + 8 + 24;
    const TextCursorSpan c = TextCursorAt(KernelFonts[FONT_TINY], shown, int(Utf8_charCount(shown)));
    ASSERT_GT(c.width, 0);
    const int top = area.corner.y + 160 + 2;
    int black = 0;
    for (int y = top; y < top + 8; ++y)
        for (int x = start + c.x; x < start + c.x + c.width; ++x)
            black += Same(PixelAt(screen_, x, y), Color{0, 0, 0, 255});
    EXPECT_EQ(black, 8 * c.width);
}

// The cursor's bar stands behind the last letter typed and leaves it whole:
// every pixel of the row's letters drawn with a blank typed after the name
// (the bar beyond the blank) is a letter's pixel with the bar right behind
// the name too.
TEST_F(SaveScreenLayout, TheCursorBarLeavesTheLastLetterWhole)
{
    RealLettering lettering;
    ASSERT_NE(lettering.real, nullptr);
    GlobData.clock.day = 28, GlobData.clock.month = 11, GlobData.clock.year = 2159;
    SDL_Surface* shown = screen_->frames[0].image->normal;
    const Color letter{222, 0, 222, 255};
    for (int type : {1, 2}) {
        WindowType = type;
        for (const char* name : {"t", "E", "m", "Vanguard", "Hold fast", "jig", "Lw"}) {
            SCOPED_TRACE("window type " + std::to_string(type) + ", \"" + name + "\"");
            const Rect box = SaveNameEditorBox(0);
            const int top = box.corner.y, bottom = box.corner.y + box.extent.height;
            auto letters = [&] {
                std::vector<bool> at;
                for (int y = top; y < bottom; ++y)
                    for (int x = 0; x < shown->w; ++x)
                        at.push_back(Same(gfxtest::At(shown, x, y), letter));
                return at;
            };
            ClearScreen();
            const std::string spaced = std::string(name) + " ";
            DrawSaveNameEntry(spaced.c_str(), int(spaced.size()), 1, 0);
            const std::vector<bool> whole = letters();
            ClearScreen();
            DrawSaveNameEntry(name, int(std::strlen(name)), 1, 0);
            const std::vector<bool> withBar = letters();
            int covered = 0, shownLetters = 0;
            for (size_t i = 0; i < whole.size(); ++i) {
                shownLetters += whole[i];
                covered += whole[i] && !withBar[i];
            }
            EXPECT_GT(shownLetters, 20) << "the row's text is drawn";
            EXPECT_EQ(covered, 0) << "pixels of the letters under the cursor's bar";
        }
    }
}

TEST_F(SaveScreenLayout, TheSaveNameStopsAtTheEditorsWidth)
{
    RealLettering lettering;
    GlobData.clock.day = 28, GlobData.clock.month = 11, GlobData.clock.year = 2159;
    for (int type : {1, 2}) {
        WindowType = type;
        const int width = ScreenWidth - 115 - (type == 1 ? 33 : 0);
        EXPECT_EQ(SaveNameEditorWidth(), width);
        std::string name;
        while (SaveNameFitsRow((name + "W").c_str()) && name.size() < 200)
            name += "W";
        // The row's text starts 2 units into the editor's box and ends
        // before the unit-wide outline on the box's right edge.
        char date[40], row[256];
        FormatGameDate(date, sizeof date, 11, 28, 2159);
        std::snprintf(row, sizeof row, "%s: %s", date, name.c_str());
        EXPECT_LE(2 + TextWidth(KernelFonts[FONT_TINY], row) + 1, width) << type;
        std::snprintf(row, sizeof row, "%s: %sW", date, name.c_str());
        EXPECT_GT(2 + TextWidth(KernelFonts[FONT_TINY], row) + 1, width) << type;
        EXPECT_GT(name.size(), 10u) << type;
    }
}

// The row of the slot being named lies under the line editor's box, on
// whose edge the flash pulses its outline while the name is typed: the
// outline leaves every letter of the row whole, the date's first letter as
// much as the last of a name as long as the editor takes.
TEST_F(SaveScreenLayout, TheEditorsOutlineLeavesEveryLetterOfTheRowWhole)
{
    RealLettering lettering;
    ASSERT_NE(lettering.real, nullptr);
    GlobData.clock.day = 22, GlobData.clock.month = 2, GlobData.clock.year = 2155;
    fakes::ManualClock clock(0);
    Alarm_init();
    SDL_Surface* shown = screen_->frames[0].image->normal;
    for (int type : {1, 2}) {
        WindowType = type;
        std::string longest;
        while (SaveNameFitsRow((longest + "M").c_str()) && longest.size() < 200)
            longest += "M";
        for (const std::string& name : {std::string("Vanguard"), longest}) {
            SCOPED_TRACE("window type " + std::to_string(type) + ", " + name);
            ClearScreen();
            DrawSaveNameEntry(name.c_str(), int(name.size()), 1, 0);
            const Rect box = SaveNameEditorBox(0);
            const int top = box.corner.y, bottom = box.corner.y + box.extent.height;
            std::vector<Color> row;
            for (int y = top; y < bottom; ++y)
                for (int x = 0; x < shown->w; ++x)
                    row.push_back(gfxtest::At(shown, x, y));
            {
                ContextScope scope(ScreenContext);
                SetSisFlashRect(&box, 1);
            }
            // The flash's alarm runs until it has drawn the outline.
            int outline = 0, lettersCovered = 0;
            for (int ms = 0; ms < 1000 && outline == 0; ms += 10) {
                clock.advanceMs(10);
                while (Alarm_runOneDue()) {
                }
                outline = lettersCovered = 0;
                size_t i = 0;
                for (int y = top; y < bottom; ++y)
                    for (int x = 0; x < shown->w; ++x, ++i) {
                        if (Same(gfxtest::At(shown, x, y), row[i]))
                            continue;
                        ++outline;
                        lettersCovered += Same(row[i], Color{222, 0, 222, 255});
                    }
            }
            SetSisFlashRect(nullptr, 0);
            EXPECT_GT(outline, 0) << "the flash drew no outline";
            EXPECT_EQ(lettersCovered, 0) << "pixels of the letters under the outline";
        }
    }
    Alarm_uninit();
}

// With no saved game at all, the quick-save slot ("QS", Up from the first
// slot) is as empty as any other: choosing it sounds the refusal and the
// list stays, with no load tried and no damaged game told of.
TEST_F(LoadScreenRunTest, AnEmptyQuickSaveSlotIsRefusedLikeAnyEmptySlot)
{
    g_lastSaveSlot = 0;
    const uint64_t running = GameDigest();
    ResetInputSnapshots();
    fakes::ManualClock clock(1000);
    fakes::ScriptedInput input;
    // Up to "QS", choose it, leave the list; the second leave is there only
    // for a box that would take the first.
    input.add({{2000, MenuCell(KEY_MENU_UP), true},
               {2100, MenuCell(KEY_MENU_UP), false},
               {3000, MenuCell(KEY_MENU_SELECT), true},
               {3100, MenuCell(KEY_MENU_SELECT), false},
               {5000, MenuCell(KEY_MENU_CANCEL), true},
               {5100, MenuCell(KEY_MENU_CANCEL), false},
               {9000, MenuCell(KEY_MENU_CANCEL), true},
               {9100, MenuCell(KEY_MENU_CANCEL), false}});
    g_menuEffects.clear();
    SetMenuEffectObserver(RecordMenuEffect);
    LogCapture log;
    const int result = RunSaveLoadScreen(false, false);
    SetMenuEffectObserver(nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_LT(clock.nowMs(), 9000u) << "a box waited for a key after the empty slot was chosen\n" << log.text();
    EXPECT_EQ(std::count(g_menuEffects.begin(), g_menuEffects.end(), 2), 1) << "the refusal sound";
    EXPECT_EQ(std::count(g_menuEffects.begin(), g_menuEffects.end(), 1), 0) << "no choice was taken";
    EXPECT_FALSE(ActivityFlagsSet(CHECK_LOAD));
    EXPECT_EQ(GameDigest(), running);
    EXPECT_EQ(g_lastSaveSlot, 0);
}

// The screen while the refusal of a load is up, taken at `atMs`.
struct ScreenAt {
    Drawable* screen;
    std::vector<Color> pixels;
    static void Take(void* arg)
    {
        auto* self = static_cast<ScreenAt*>(arg);
        SDL_Surface* s = self->screen->frames[0].image->normal;
        self->pixels.clear();
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x)
                self->pixels.push_back(gfxtest::At(s, x, y));
    }
};

// The refusal of a load stands alone over the list: the loading notice
// shown before it (at another place) leaves nothing beside it. What changed
// on the screen from the list to the refusal is one box: every pixel in the
// changed area's bounds has changed or has a colour of the box.
// The default content (and its silent sound set-up) opened before a
// fixture's recording sound driver is put in.
struct DefaultContentFirst {
    bool contentOpen = battletest::OpenBattleContent();
};

// The load screen with the notices' lettering of the default content, read
// before the fixture puts its own save directory in the content's place.
class LetteredLoadScreenTest : protected DefaultContentFirst, public LoadScreenRunTest {
protected:
    void SetUp() override
    {
        if (!contentOpen)
            GTEST_SKIP() << "no default content";
        font_ = static_cast<Font*>(LoadGfxResource("font.kelvast"));
        strings_ = LoadStringTableResource("text.kelvast");
        ASSERT_NE(font_, nullptr);
        ASSERT_NE(strings_, nullptr);
        LoadScreenRunTest::SetUp();
        up_ = true;
        savedFont_ = KernelFonts[FONT_KELVAST];
        savedStrings_ = GameStrings;
        KernelFonts[FONT_KELVAST] = font_;
        GameStrings = StringTable_firstEntry(strings_);
    }
    void TearDown() override
    {
        if (up_) {
            KernelFonts[FONT_KELVAST] = savedFont_;
            GameStrings = savedStrings_;
            LoadScreenRunTest::TearDown();
        }
        if (font_)
            DeleteFont(font_);
        if (strings_)
            StringTable_destroy(strings_);
    }
    bool up_ = false;
    Font* font_ = nullptr;
    Font* savedFont_ = nullptr;
    StringTable* strings_ = nullptr;
    StringEntry* savedStrings_ = nullptr;
};

TEST_F(LetteredLoadScreenTest, TheRefusalOfALoadLeavesNoPartOfTheLoadingNoticeBesideIt)
{
    ASSERT_EQ(QuickSave(), 1);
    const std::string whole = SlotBytes(QUICK_SAVE_SLOT);
    const size_t bodyStarts = 4 + 8 + SUMMARY_FIXED_BYTES + (Le32At(whole, 8) - SUMMARY_SIZE_BASE);
    WriteSlot(0, whole.substr(0, bodyStarts));  // its summary reads, its game does not
    g_lastSaveSlot = 0;
    ResetInputSnapshots();
    fakes::ManualClock clock(1000);
    fakes::ScriptedInput input;
    input.add({{3000, MenuCell(KEY_MENU_SELECT), true},
               {3100, MenuCell(KEY_MENU_SELECT), false},
               {5000, MenuCell(KEY_MENU_CANCEL), true},
               {5100, MenuCell(KEY_MENU_CANCEL), false},
               {7000, MenuCell(KEY_MENU_CANCEL), true},
               {7100, MenuCell(KEY_MENU_CANCEL), false}});
    ScreenAt list{screen_, {}}, refusal{screen_, {}};
    Alarm_addAt(2500, ScreenAt::Take, &list);
    Alarm_addAt(4000, ScreenAt::Take, &refusal);
    EXPECT_EQ(RunSaveLoadScreen(false, false), 0);
    ASSERT_FALSE(list.pixels.empty());
    ASSERT_EQ(refusal.pixels.size(), list.pixels.size());
    const int w = screen_->frames[0].image->normal->w, h = screen_->frames[0].image->normal->h;
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!Same(list.pixels[size_t(y * w + x)], refusal.pixels[size_t(y * w + x)])) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "no refusal was shown";
    const Color boxColours[] = {{132, 132, 132, 255}, {66, 66, 66, 255}, {82, 82, 82, 255},
                                {80, 80, 80, 255},    {165, 165, 165, 255}, {255, 255, 255, 255}};
    int strays = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const Color p = refusal.pixels[size_t(y * w + x)];
            const bool changed = !Same(p, list.pixels[size_t(y * w + x)]);
            const bool ofTheBox = std::any_of(std::begin(boxColours), std::end(boxColours),
                                              [p](Color c) { return Same(p, c); });
            strays += !changed && !ofTheBox;
        }
    EXPECT_EQ(strays, 0) << "the changed area (" << left << ", " << top << ")-(" << right << ", " << bottom
                         << ") is more than the refusal's box";
}

// A file whose summary cannot be read (cut inside it, or dated in month
// 13) is a damaged game, not an empty slot: its summary pane says so (in
// the red of the list's tag, not the empty slot's text) and choosing it
// brings the very box that refuses a game whose summary reads but whose
// body does not; the running game stays. A truly empty slot still reads as
// empty and only sounds the refusal.
TEST_F(LetteredLoadScreenTest, AGameWhoseSummaryCannotBeReadIsRefusedAsDamagedNotAsEmpty)
{
    ASSERT_EQ(QuickSave(), 1);
    const std::string whole = SlotBytes(QUICK_SAVE_SLOT);
    const size_t bodyStarts = 4 + 8 + SUMMARY_FIXED_BYTES + (Le32At(whole, 8) - SUMMARY_SIZE_BASE);
    ASSERT_LT(bodyStarts, whole.size());
    std::string monthThirteen = whole;
    monthThirteen[12 + 181] = 13;  // the summary's month
    struct Case {
        const char* what;
        uint16_t slot;
        bool refusedWithTheBox;
    } cases[] = {
        {"summary reads, body cut", 0, true},
        {"cut inside the summary", 1, true},
        {"summary in month 13", 2, true},
        {"no file", 3, false},
    };
    WriteSlot(0, whole.substr(0, bodyStarts));
    WriteSlot(1, whole.substr(0, 12 + 100));
    WriteSlot(2, monthThirteen);
    GlobData.sis.resUnits = 77;
    const uint64_t running = GameDigest();
    const Rect area = SpaceWindowRect();
    const int u = 1 << ResolutionFactor;
    const int w = screen_->frames[0].image->normal->w;
    // The summary pane's box of a slot without a summary: its glowing text
    // in the empty slot's purple, or in the damaged tag's red.
    auto paneText = [&](const std::vector<Color>& pixels, Color colour) {
        int n = 0;
        for (int y = area.corner.y + 40 * u; y < area.corner.y + 64 * u; ++y)
            for (int x = area.corner.x; x < area.corner.x + area.extent.width; ++x)
                n += Same(pixels[size_t(y * w + x)], colour);
        return n;
    };
    const Color purple{186, 0, 186, 255}, red{206, 0, 0, 255};
    // The refusal's box: where the screen changed from the list to the
    // refusal, and its pixels there.
    std::vector<Color> box;
    int left = w, right = -1, top = screen_->frames[0].image->normal->h, bottom = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_lastSaveSlot = c.slot;
        ResetInputSnapshots();
        fakes::ManualClock clock(1000);
        fakes::ScriptedInput input;
        // Choose the slot; a key for a refusal; leave the list (the last
        // leave is there only for a box that took the one before).
        input.add({{3000, MenuCell(KEY_MENU_SELECT), true},
                   {3100, MenuCell(KEY_MENU_SELECT), false},
                   {5000, MenuCell(KEY_MENU_CANCEL), true},
                   {5100, MenuCell(KEY_MENU_CANCEL), false},
                   {7000, MenuCell(KEY_MENU_CANCEL), true},
                   {7100, MenuCell(KEY_MENU_CANCEL), false}});
        ScreenAt list{screen_, {}}, refusal{screen_, {}};
        Alarm_addAt(2500, ScreenAt::Take, &list);
        Alarm_addAt(4000, ScreenAt::Take, &refusal);
        g_menuEffects.clear();
        SetMenuEffectObserver(RecordMenuEffect);
        LogCapture log;
        EXPECT_EQ(RunSaveLoadScreen(false, false), 0);
        SetMenuEffectObserver(nullptr);
        EXPECT_FALSE(ActivityFlagsSet(CHECK_LOAD));
        EXPECT_EQ(GameDigest(), running);
        ASSERT_FALSE(list.pixels.empty());
        ASSERT_EQ(refusal.pixels.size(), list.pixels.size());
        if (!c.refusedWithTheBox) {
            EXPECT_LT(clock.nowMs(), 7000u) << "a box waited for a key\n" << log.text();
            EXPECT_EQ(std::count(g_menuEffects.begin(), g_menuEffects.end(), 2), 1) << "the refusal sound";
            EXPECT_EQ(std::count(g_menuEffects.begin(), g_menuEffects.end(), 1), 0) << "no choice was taken";
            EXPECT_GT(paneText(list.pixels, purple), 0) << "the empty slot's text";
            EXPECT_EQ(paneText(list.pixels, red), 0);
            continue;
        }
        EXPECT_GE(clock.nowMs(), 7000u) << "the refusal was not shown until a key\n" << log.text();
        EXPECT_EQ(std::count(g_menuEffects.begin(), g_menuEffects.end(), 2), 0) << "the empty slot's sound";
        if (c.slot == 0) {
            for (int y = 0; y < int(list.pixels.size()) / w; ++y)
                for (int x = 0; x < w; ++x)
                    if (!Same(list.pixels[size_t(y * w + x)], refusal.pixels[size_t(y * w + x)])) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
            ASSERT_GE(right, 0) << "no refusal was shown";
            for (int y = top; y <= bottom; ++y)
                for (int x = left; x <= right; ++x)
                    box.push_back(refusal.pixels[size_t(y * w + x)]);
            continue;
        }
        EXPECT_EQ(paneText(list.pixels, purple), 0) << "the pane reads as an empty slot";
        EXPECT_GT(paneText(list.pixels, red), 0) << "the pane does not say the game is damaged";
        int differing = 0;
        size_t i = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                differing += !Same(refusal.pixels[size_t(y * w + x)], box[i++]);
        EXPECT_EQ(differing, 0) << "not the damaged game's box";
    }
}

// The game menu's list (text menus) in the status panel: the rows of its
// box at the panel's foot.
std::vector<Color> MenuRows(Drawable* panel)
{
    SDL_Surface* s = panel->frames[0].image->normal;
    std::vector<Color> out;
    for (int y = s->h - 60; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            out.push_back(gfxtest::At(s, x, y));
    return out;
}

// Back from the save screen (left without saving), the game menu is up
// again with its bar on "Save", as it was before the screen was opened:
// the picture is that of the menu drawn afresh with "Save" lit.
TEST_F(LetteredLoadScreenTest, BackFromTheSaveScreenTheGameMenuKeepsItsBarOnSave)
{
    const int32_t savedTextMenu = g_optTextMenu;
    const GameHooks savedHooks = g_gameHooks;
    g_optTextMenu = 2;
    g_gameHooks.runSaveLoadScreen = RunSaveLoadScreen;
    struct Restore {
        int32_t textMenu;
        GameHooks hooks;
        ~Restore()
        {
            g_optTextMenu = textMenu;
            g_gameHooks = hooks;
            ResetInputSnapshots();  // no key of the walk is left pressed
        }
    } restore{savedTextMenu, savedHooks};
    // The menu drawn afresh with "Save" lit (after another item, whatever
    // was lit before).
    DrawMenuItems(13, 4);
    DrawMenuItems(13, 0);
    const std::vector<Color> saveLit = MenuRows(panel_);
    const Color bar{0x52, 0x52, 0xFF, 0xFF};
    ASSERT_TRUE(std::any_of(saveLit.begin(), saveLit.end(), [&](Color c) { return Same(c, bar); }))
        << "no bar in the menu drawn afresh";
    // The menu opens from a screen whose menu had another item lit.
    DrawMenuItems(13, 4);

    ResetInputSnapshots();
    fakes::ManualClock clock(1000);
    fakes::ScriptedInput input;
    // "Save"; leave the list unsaved; leave the menu (twice, for a box that
    // would take the first).
    input.add({{2000, MenuCell(KEY_MENU_SELECT), true},
               {2100, MenuCell(KEY_MENU_SELECT), false},
               {4000, MenuCell(KEY_MENU_CANCEL), true},
               {4100, MenuCell(KEY_MENU_CANCEL), false},
               {6000, MenuCell(KEY_MENU_CANCEL), true},
               {6100, MenuCell(KEY_MENU_CANCEL), false},
               {8000, MenuCell(KEY_MENU_CANCEL), true},
               {8100, MenuCell(KEY_MENU_CANCEL), false}});
    struct PanelAt {
        Drawable* panel;
        std::vector<Color> rows;
        static void Take(void* arg)
        {
            auto* self = static_cast<PanelAt*>(arg);
            self->rows = MenuRows(self->panel);
        }
    } opened{panel_, {}}, during{panel_, {}}, back{panel_, {}};
    Alarm_addAt(1500, PanelAt::Take, &opened);
    Alarm_addAt(3000, PanelAt::Take, &during);
    Alarm_addAt(5000, PanelAt::Take, &back);
    LogCapture log;
    EXPECT_EQ(RunGameOptionsMenu(), 1);
    EXPECT_LT(clock.nowMs(), 8000u) << "the menu took more keys than it was given\n" << log.text();
    ASSERT_FALSE(opened.rows.empty());
    ASSERT_FALSE(during.rows.empty());
    ASSERT_FALSE(back.rows.empty());
    ASSERT_TRUE(opened.rows == saveLit) << "the menu did not open with \"Save\" lit";
    EXPECT_TRUE(during.rows == saveLit) << "the bar left \"Save\" while the save screen was up";
    EXPECT_TRUE(back.rows == saveLit) << "the bar left \"Save\" back from the save screen";
}
// The load screen opened from the main menu stands on the game's own screen:
// nothing of the main menu shows through the bars and frames around it, and
// the status panel shows the game options menu with "Load" lit on its plain
// ground (no game runs yet: no flagship).
TEST_F(SaveSummaryPicture, LoadingFromTheMainMenuCoversTheMenuAndLightsLoad)
{
    // The menu in its text form, lettered by the default content.
    RealLettering lettering;
    const int32_t savedTextMenu = g_optTextMenu;
    g_optTextMenu = 2;
    struct Restore {
        int32_t v;
        ~Restore() { g_optTextMenu = v; }
    } restore{savedTextMenu};
    const Color title{0xFF, 0x00, 0xFF, 0xFF};
    {
        GraphicsContext* old = SetGraphicsContext(screenContext_);
        SetForegroundColor(title);
        Rect all{{0, 0}, {static_cast<int16_t>(ScreenWidth), static_cast<int16_t>(ScreenHeight)}};
        DrawFilledRect(&all);
        SetGraphicsContext(old);
    }
    ASSERT_EQ(ScreenPixelsOf(screen_, title), ScreenWidth * ScreenHeight);
    std::strcpy(GlobData.sis.shipName, "Dawnrunner");
    DrawMenuItems(13, 4);  // the menu's last lit line is another than "Load"
    DrawLoadFromMainMenuBackdrop();
    EXPECT_EQ(ScreenPixelsOf(screen_, title), 0) << "the main menu shows through";
    SDL_Surface* panel = panel_->frames[0].image->normal;
    auto pixels = [panel] {
        std::vector<uint32_t> out;
        for (int y = 0; y < panel->h; ++y)
            for (int x = 0; x < panel->w; ++x) {
                const Color p = gfxtest::At(panel, x, y);
                out.push_back(uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b);
            }
        return out;
    };
    const std::vector<uint32_t> shown = pixels();
    // The panel as the options menu leaves it over the plain ground, with
    // each of its first two items lit.
    auto menuWithItem = [&](int item) {
        gfxtest::Fill(panel, Color{0x52, 0x52, 0x52, 0xFF});
        DrawMenuItems(13, item);
        return pixels();
    };
    const std::vector<uint32_t> saveLit = menuWithItem(0);
    const std::vector<uint32_t> loadLit = menuWithItem(1);
    gfxtest::Fill(panel, Color{0x52, 0x52, 0x52, 0xFF});
    ASSERT_NE(loadLit, pixels()) << "the menu draws nothing here";
    ASSERT_NE(loadLit, saveLit);
    EXPECT_TRUE(shown == loadLit) << "the panel is not the options menu with Load lit";
}

}  // namespace

}  // namespace save_load_screen_test
