// The lander in the status panel and the PC-style lander box: the free-room
// gauge's cover, the box's striped bar, when the box shows a lander, and
// the pictures drawn with the default content into off-screen panels.
#include <gtest/gtest.h>

#include "game/battle/battle_harness.h"
#include "game/lander/lander_resources.h"
#include "game/lander/lander_status.h"
#include "game/world/system_visit.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"
#include "game/state/lua_glue.h"
#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "graphics/frames/context.h"
#include "graphics/frames/draw_image.h"
#include "graphics/frames/drawable.h"
#include "graphics/test_support.h"
#include "game/ui/screen_frame.h"
#include "graphics/drawing/drawing_api.h"
#include "core/resources/string_table_resources.h"
#include "core/text/string_table.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/text/font.h"

namespace lander_status_test {

namespace {

TEST(LanderGauge, CoverHeightFollowsTheFreeRoom)
{
    struct Case {
        bool pc;
        int room;
        bool improved;
        int factor, limit;
        int height;
    } cases[] = {
        {false, 500, false, 0, 53, 0},   // plenty of room
        {false, 50, false, 0, 53, 0},    // exactly the hold
        {false, 49, false, 0, 53, 3},    // one unit short, below the two-unit margin
        {false, 0, false, 0, 53, 52},    // full bays
        {false, -30, false, 0, 53, 52},  // more cargo than room is read as full
        {false, 49, false, 1, 106, 6},   // doubled with the resolution
        {false, 100, true, 0, 53, 0},    // the improved hold is twice as big
        {false, 99, true, 0, 53, 3},
        {false, 60, true, 0, 53, 22},
        {true, 63, false, 0, 53, 3},
        {true, 0, false, 0, 53, 53},  // the PC hold would pass the 3DO area: held to it
    };
    for (const Case& c : cases)
        EXPECT_EQ(LanderGaugeCoverHeight(c.pc, c.room, c.improved, c.factor, c.limit), c.height)
            << "pc " << c.pc << " room " << c.room << " improved " << c.improved << " factor " << c.factor;
}

TEST(LanderGauge, BoxBarRows)
{
    struct Case {
        int room;
        bool improved;
        int rows;
    } cases[] = {
        {64, false, 0}, {500, false, 0}, {63, false, 2}, {0, false, 65}, {-5, false, 65},
        {128, true, 0}, {127, true, 2},
        // Room for a plain hold but not for the improved one: the bar shows
        // as the status panel's gauge does.
        {64, true, 33},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LanderBoxBarRows(true, c.room, c.improved), c.rows) << c.room << " " << c.improved;
}

TEST(LanderGauge, BoxShowsALanderOnlyWhereOneCanLand)
{
    struct Case {
        int landers;
        bool hide, shielded;
        int type;
        bool shows;
    } cases[] = {
        {1, false, false, 0, true},   {3, false, false, 49, true}, {0, false, false, 10, false},
        {1, true, false, 10, false},  {1, false, true, 10, false}, {1, false, false, 50, false},
        {1, false, false, 58, false}, {1, false, false, 59, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LanderBoxShowsLander(c.landers, c.hide, c.shielded, c.type), c.shows)
            << c.landers << " " << c.hide << " " << c.shielded << " " << c.type;
}

TEST(LanderGauge, RowsALoadReaches)
{
    struct Case {
        bool pc;
        int load;
        bool mineral, improved;
        int rows;
    } cases[] = {
        {false, 0, true, false, 0},  {false, 7, true, false, 7},   {false, 7, true, true, 3},
        {false, 7, false, true, 7},  // the improved hold halves minerals only
        {false, 80, true, false, 50}, {true, 80, true, false, 64}, {true, 129, true, true, 64},
        {false, -3, false, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LanderGaugeRows(c.pc, c.load, c.mineral, c.improved), c.rows)
            << c.pc << " " << c.load << " " << c.mineral << " " << c.improved;
}

// Draws into off-screen pictures standing for the status panel and the
// screen, with the default content's lander pictures.
class LanderStatusPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!battletest::OpenBattleContent())
            GTEST_SKIP() << "no default content";
        savedSis_ = GlobData.sis;
        savedStatus_ = StatusContext;
        savedScreen_ = ScreenFrame;
        savedStyle_ = g_optLanderStyle;
        savedVisit_ = g_systemVisit;
        savedFactor_ = ResolutionFactor;
        ResolutionFactor = 0;
        // The game-state properties live in the game's Lua state.
        ownLua_ = GameLuaState == nullptr;
        if (ownLua_) {
            luaVrn_init();
            luaVrn_initState();
        }
        for (const char* key : kKeys)
            setGameState(key, 0);
        GlobData.sis.numLanders = 1;
        GlobData.sis.totalElementMass = 0;
        for (uint8_t& m : GlobData.sis.moduleSlots)
            m = 22;  // empty
        GlobData.sis.moduleSlots[0] = 4;  // one storage bay: 500 units
        panel_ = NewDrawable(0, 64, 140, 1);
        screen_ = NewDrawable(0, ScreenWidth, ScreenHeight, 1);
        context_ = CreateGraphicsContext();
        GraphicsContext* old = SetGraphicsContext(context_);
        SetForegroundFrame(&panel_->frames[0]);
        SetGraphicsContext(old);
        StatusContext = context_;
        ScreenFrame = &screen_->frames[0];
        Fill(panel_, Color{255, 255, 255, 255});
        Fill(screen_, Color{255, 255, 255, 255});
        LoadLanderGraphics();
    }
    void TearDown() override
    {
        if (!context_)
            return;
        FreeLanderBoxContext();
        FreeLanderGraphics();
        StatusContext = savedStatus_;
        ScreenFrame = savedScreen_;
        DestroyGraphicsContext(context_);
        DeleteDrawable(panel_);
        DeleteDrawable(screen_);
        for (const char* key : kKeys)
            setGameState(key, 0);
        if (ownLua_)
            luaVrn_uninitState();
        GlobData.sis = savedSis_;
        g_optLanderStyle = savedStyle_;
        g_systemVisit = savedVisit_;
        ResolutionFactor = savedFactor_;
    }
    void Fill(Drawable* d, Color c)
    {
        GraphicsContext* old = SetGraphicsContext(context_);
        Frame* oldFrame = SetForegroundFrame(&d->frames[0]);
        const Color oldColour = SetForegroundColor(c);
        const Rect all{{0, 0}, d->frames[0].extent};
        SetClipRect(&all);
        DrawFilledRect(&all);
        SetForegroundColor(oldColour);
        SetForegroundFrame(oldFrame);
        SetClipRect(nullptr);
        SetGraphicsContext(old);
    }
    static Color At(Drawable* d, int x, int y) { return gfxtest::At(d->frames[0].image->normal, x, y); }
    static bool Black(Color c) { return c.r == 0 && c.g == 0 && c.b == 0; }
    static bool Same(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
    Color Panel(int x, int y) { return At(panel_, area_.corner.x + x, area_.corner.y + y); }

    static constexpr const char* kKeys[] = {"LANDER_SHIELDS", "IMPROVED_LANDER_CARGO", "IMPROVED_LANDER_SPEED",
                                            "IMPROVED_LANDER_SHOT"};
    DurUruru savedSis_{};
    GraphicsContext* savedStatus_ = nullptr;
    Frame* savedScreen_ = nullptr;
    int32_t savedStyle_ = 0;
    SystemVisit* savedVisit_ = nullptr;
    int savedFactor_ = 0;
    bool ownLua_ = false;
    Drawable* panel_ = nullptr;
    Drawable* screen_ = nullptr;
    GraphicsContext* context_ = nullptr;
    const Rect area_ = LanderStatusArea();
};

TEST_F(LanderStatusPicture, AreaIsEmptiedWithoutLanders)
{
    GlobData.sis.numLanders = 0;
    DrawLanderStatus(0);
    for (int y = 0; y < area_.extent.height; ++y)
        for (int x = 0; x < area_.extent.width; ++x)
            ASSERT_TRUE(Black(Panel(x, y))) << x << "," << y;
    // Nothing outside the area is touched.
    EXPECT_FALSE(Black(At(panel_, area_.corner.x - 1, area_.corner.y)));
    EXPECT_FALSE(Black(At(panel_, area_.corner.x, area_.corner.y + area_.extent.height)));
    EXPECT_FALSE(Black(At(panel_, area_.corner.x + area_.extent.width, area_.corner.y)));
}

TEST_F(LanderStatusPicture, GaugeIsCoveredDownToTheFreeRoom)
{
    const int gaugeX = 2;
    DrawLanderStatus(0);
    EXPECT_FALSE(Black(Panel(gaugeX, 2))) << "the gauge is full with empty bays";
    // 25 units of room left: 50 - 25 + 2 rows are covered.
    GlobData.sis.totalElementMass = 475;
    DrawLanderStatus(0);
    EXPECT_TRUE(Black(Panel(gaugeX, 26)));
    EXPECT_FALSE(Black(Panel(gaugeX, 27)));
    // The improved hold halves what each unit of room shows.
    setGameState("IMPROVED_LANDER_CARGO", 1);
    DrawLanderStatus(0);
    // 25 >> 1 = 12 units: 50 - 12 + 2 rows.
    EXPECT_TRUE(Black(Panel(gaugeX, 39)));
    EXPECT_FALSE(Black(Panel(gaugeX, 40)));
}

TEST_F(LanderStatusPicture, ShieldBitsPickTheirOverlays)
{
    // Each overlay's corner in the area and its colour in the content.
    struct Overlay {
        uint8_t bit;
        int x, y;
        Color colour;
    } overlays[] = {{2, 33, 44, {255, 230, 60, 255}},
                    {1, 37, 44, {120, 200, 255, 255}},
                    {4, 41, 44, {220, 220, 255, 255}},
                    {8, 45, 44, {255, 100, 40, 255}}};
    for (uint32_t shields : {0u, 1u, 2u, 5u, 8u, 15u}) {
        setGameState("LANDER_SHIELDS", int(shields));
        DrawLanderStatus(0);
        for (const Overlay& o : overlays)
            EXPECT_EQ(Same(Panel(o.x + 1, o.y + 1), o.colour), (shields & o.bit) != 0)
                << "shields " << shields << " bit " << int(o.bit);
    }
}

TEST_F(LanderStatusPicture, GivenFlagsShowTheUpgradesWithoutLanders)
{
    GlobData.sis.numLanders = 0;
    DrawLanderStatus(LANDER_STATUS_GIVEN | LANDER_STATUS_SHOT | LANDER_STATUS_CARGO | 2);
    EXPECT_TRUE(Same(Panel(29, 14), Color{255, 120, 60, 255})) << "improved shot";
    EXPECT_TRUE(Same(Panel(45, 31), Color{120, 160, 255, 255})) << "improved cargo";
    EXPECT_TRUE(Same(Panel(19, 45), Color{120, 255, 120, 255})) << "plain speed";
    EXPECT_TRUE(Same(Panel(34, 45), Color{255, 230, 60, 255})) << "the shield of bit 1";
    // The game's own shields are not read when the flags are given.
    setGameState("LANDER_SHIELDS", 1);
    DrawLanderStatus(LANDER_STATUS_GIVEN);
    EXPECT_FALSE(Same(Panel(38, 45), Color{120, 200, 255, 255}));
}

TEST_F(LanderStatusPicture, GaugesGrowFromTheBottomOneUnitARow)
{
    g_optLanderStyle = 1;
    const Color mineral{230, 180, 60, 255}, bio{60, 220, 60, 255}, white{255, 255, 255, 255};
    DrawLanderGaugeGrowth(true, 0, 3);
    EXPECT_TRUE(Same(Panel(2, 51), mineral));
    EXPECT_TRUE(Same(Panel(2, 49), mineral));
    EXPECT_TRUE(Same(Panel(2, 48), white)) << "three units, three rows";
    DrawLanderGaugeGrowth(true, 3, 5);
    EXPECT_TRUE(Same(Panel(2, 47), mineral));
    EXPECT_TRUE(Same(Panel(2, 46), white));
    DrawLanderGaugeGrowth(false, 0, 2);
    EXPECT_TRUE(Same(Panel(52, 51), bio));
    EXPECT_TRUE(Same(Panel(52, 50), bio));
    EXPECT_TRUE(Same(Panel(52, 49), white));
    // Two units a row in the improved hold.
    setGameState("IMPROVED_LANDER_CARGO", 1);
    DrawLanderGaugeGrowth(true, 10, 14);
    EXPECT_TRUE(Same(Panel(2, 51 - 6), mineral));
    EXPECT_TRUE(Same(Panel(2, 51 - 7), white));
}

TEST_F(LanderStatusPicture, BoxShowsTheLanderOnlyOverALandableWorld)
{
    g_optLanderStyle = 2;
    WorldDesc world{};
    SystemVisit* visit = new SystemVisit{};
    visit->nearWorld = &world;
    g_systemVisit = visit;
    const Rect box = LanderBoxRect();
    auto boxHasPicture = [&] {
        for (int y = 0; y < box.extent.height; ++y)
            for (int x = 0; x < box.extent.width; ++x)
                if (!Black(At(screen_, box.corner.x + x, box.corner.y + y)))
                    return true;
        return false;
    };
    struct Case {
        uint8_t type;
        int landers;
        bool hide, shows;
    } cases[] = {{10, 1, false, true}, {10, 0, false, false}, {10, 1, true, false},
                 {uint8_t(10 | SHIELDED_WORLD), 1, false, false}, {52, 1, false, false}};
    for (const Case& c : cases) {
        world.type = c.type;
        GlobData.sis.numLanders = uint8_t(c.landers);
        Fill(screen_, Color{255, 255, 255, 255});
        DrawLanderBox(c.hide);
        EXPECT_EQ(boxHasPicture(), c.shows) << int(c.type) << " " << c.landers << " " << c.hide;
        // The box is emptied in every case and nothing beside it is drawn.
        EXPECT_FALSE(Black(At(screen_, box.corner.x + box.extent.width, box.corner.y)));
        EXPECT_TRUE(Black(At(screen_, box.corner.x + box.extent.width - 1, box.corner.y)));
    }
    // Full bays: the striped bar covers the gauge from the top, grey first.
    world.type = 10;
    GlobData.sis.numLanders = 1;
    GlobData.sis.totalElementMass = 500;
    DrawLanderBox(false);
    EXPECT_TRUE(Same(At(screen_, box.corner.x + 2, box.corner.y), Color{0x31, 0x31, 0x31, 255}));
    EXPECT_TRUE(Black(At(screen_, box.corner.x + 2, box.corner.y + 1)));
    EXPECT_TRUE(Same(At(screen_, box.corner.x + 2, box.corner.y + 64), Color{0x31, 0x31, 0x31, 255}));
    g_systemVisit = savedVisit_;
    delete visit;
}

// Over the flagship's picture (the save screen's summary shows the lander
// there): none of the panel's ship bay (2, 45, 60, 65), which the
// flagship's picture fills, shows beside or under the lander, and the
// caption under the lander keeps clear of the speed and shield overlays.
TEST_F(LanderStatusPicture, TheLanderHidesTheShipBayAndItsCaptionStaysClear)
{
    StringTable* table = LoadStringTableResource("text.kelvast");
    ASSERT_NE(table, nullptr);
    StringEntry* savedStrings = GameStrings;
    Font* savedTiny = KernelFonts[FONT_TINY];
    Font* tiny = static_cast<Font*>(LoadGfxResource("font.tiny"));
    ASSERT_NE(tiny, nullptr);
    GameStrings = StringTable_firstEntry(table);
    KernelFonts[FONT_TINY] = tiny;
    ASSERT_NE(GameString(606), nullptr);

    auto captionPixels = [&] {
        int n = 0;
        for (int y = 0; y < 140; ++y)
            for (int x = 0; x < 64; ++x)
                n += Same(At(panel_, x, y), Color{0x00, 0x00, 0x90, 255});
        return n;
    };
    DrawLanderStatus(LANDER_STATUS_GIVEN);
    const int plain = captionPixels();
    Fill(panel_, Color{255, 255, 255, 255});
    DrawLanderStatus(LANDER_STATUS_GIVEN | LANDER_STATUS_SHIELDS | LANDER_STATUS_SPEED | LANDER_STATUS_CARGO |
                     LANDER_STATUS_SHOT);
    const int withOverlays = captionPixels();
    int bayShowing = 0;
    for (int y = 45; y < 45 + 65; ++y)
        for (int x = 2; x < 2 + 60; ++x)
            bayShowing += Same(At(panel_, x, y), Color{255, 255, 255, 255});

    KernelFonts[FONT_TINY] = savedTiny;
    GameStrings = savedStrings;
    DeleteFont(tiny);
    StringTable_destroy(table);
    EXPECT_EQ(bayShowing, 0) << "pixels of the ship bay still show";
    EXPECT_GT(plain, 10) << "the caption is drawn";
    EXPECT_EQ(withOverlays, plain) << "the overlays cover the caption";
}

}  // namespace

}  // namespace lander_status_test
