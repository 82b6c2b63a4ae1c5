#include "game/saves/save_load_screen.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "core/startup/startup_globals.h"
#include "core/resources/string_table_resources.h"
#include "core/text/string_table.h"
#include "fakes/manual_clock.h"
#include "fakes/scripted_input.h"
#include "game/battle/battle_harness.h"
#include "game/menus/game_options_menu.h"
#include "graphics/drawing/drawing_api.h"
#include "game/ui/input_loop.h"
#include "game/saves/quick_save.h"
#include "game/saves/save_fixture.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_hooks.h"
#include "game/state/kernel_globals.h"
#include "graphics/frames/context.h"
#include "graphics/frames/draw_image.h"
#include "game/ui/flagship_panel.h"
#include "game/ui/screen_frame.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/drawable.h"
#include "graphics/test_support.h"
#include "graphics/text/font.h"

namespace savetest {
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
    input.add({{2000, MenuCell(KEY_MENU_SELECT), true}, {2100, MenuCell(KEY_MENU_SELECT), false}});
    RequestQuickLoad();
    EXPECT_GE(clock.nowMs(), 2000u) << "the refusal is shown until a key is pressed";
    EXPECT_FALSE(g_quickLoadPending);
    EXPECT_FALSE(ActivityFlagsSet(CHECK_LOAD));
    EXPECT_FALSE(ActivityFlagsSet(START_INTERPLANETARY));
    EXPECT_EQ(GameDigest(), running);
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
    input.add({{2000, MenuCell(KEY_MENU_SELECT), true}, {2100, MenuCell(KEY_MENU_SELECT), false}});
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
    const Rect area = SpaceWindowRect();
    const int w = area.extent.width - 16;
    DrawSaveSummary(Summary(1, 0));
    EXPECT_EQ(ScreenPixelsOf(screen_, Color{6, 12, 186, 255}), 4 * (w / 2 - 8) + (w - 8));
    SaveSummary empty{};
    DrawSaveSummary(empty);
    EXPECT_GT(ScreenPixelsOf(screen_, Color{31, 0, 31, 255}), 0) << "the outer ring of the glow";
    EXPECT_GT(ScreenPixelsOf(screen_, Color{186, 0, 186, 255}), 0) << "the text";
}

}  // namespace
// The load screen opened from the main menu stands on the game's own screen:
// nothing of the main menu shows through the bars and frames around it, and
// the status panel offers nothing (no game runs yet: there is nothing to
// save) and shows no flagship.
TEST_F(SaveSummaryPicture, LoadingFromTheMainMenuCoversTheMenuAndOffersNoSave)
{
    const Color title{0xFF, 0x00, 0xFF, 0xFF};
    {
        GraphicsContext* old = SetGraphicsContext(screenContext_);
        SetForegroundColor(title);
        Rect all{{0, 0}, {static_cast<int16_t>(ScreenWidth), static_cast<int16_t>(ScreenHeight)}};
        DrawFilledRect(&all);
        SetGraphicsContext(old);
    }
    ASSERT_EQ(ScreenPixelsOf(screen_, title), ScreenWidth * ScreenHeight);
    std::strcpy(GlobData.sis.shipName, "Vindicator");
    DrawLoadFromMainMenuBackdrop();
    EXPECT_EQ(ScreenPixelsOf(screen_, title), 0) << "the main menu shows through";
    SDL_Surface* panel = panel_->frames[0].image->normal;
    int other = 0;
    for (int y = 0; y < panel->h; ++y)
        for (int x = 0; x < panel->w; ++x) {
            const Color p = gfxtest::At(panel, x, y);
            other += !(p.r == 0x52 && p.g == 0x52 && p.b == 0x52);
        }
    EXPECT_EQ(other, 0) << "the panel shows a menu or a flagship";
}

}  // namespace savetest
