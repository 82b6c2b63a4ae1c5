// The outfit screen and the shipyard drawn with the default content through
// the draw-command queue onto a 320 x 240 screen, its space window and
// status panel clipped as in the game:
// after each move the screen shows what a fresh drawing of the screen in
// the same state shows, but for the cursor where it now stands. No cursor
// box stays round a slot or a lander place it left, and no info box stays
// in the status panel once its pick has ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/options/option_globals.h"
#include "core/resources/string_table_resources.h"
#include "core/startup/startup_globals.h"
#include "core/text/string_table.h"
#include "fakes/manual_clock.h"
#include "fakes/queued_screens_fixture.h"
#include "game/battle/battle_harness.h"
#include "game/battle/ship_descriptor.h"
#include "game/kernel/game_start.h"
#include "game/starbase/outfit_screen.h"
#include "game/starbase/outfit_trade.h"
#include "game/starbase/shipyard_screen.h"
#include "game/starbase/shipyard_trade.h"
#include "game/starbase/starbase_menu_state.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_activity.h"
#include "game/state/game_clock.h"
#include "game/state/game_globals.h"
#include "game/state/game_sound.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"
#include "game/state/lua_glue.h"
#include "game/state/space_window.h"
#include "game/ui/input_loop.h"
#include "game/ui/panel_draw.h"
#include "game/ui/panel_menus.h"
#include "game/ui/sis_flashes.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/text/font.h"

namespace starbase_redraw_test {

namespace {

constexpr int kWidth = 320, kHeight = 240;

struct Area {
    int x, y, w, h;
    bool has(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// The pixels of the whole picture, one colour word each.
using Picture = std::vector<uint32_t>;

class StarbaseRedraw : public fakes::QueuedScreensTest {
public:
    StarbaseRedraw() : QueuedScreensTest(kWidth, kHeight) {}

protected:
    void SetUp() override
    {
        // The content's colour maps first, so that the screens' fixture
        // leaves them to it.
        const bool content = battletest::OpenBattleContent();
        fakes::QueuedScreensTest::SetUp();
        ASSERT_TRUE(content);
        clock_.emplace();
        luaVrn_init();
        luaVrn_initState();
        ASSERT_NE(GameLuaState, nullptr);
        CommLuaState = GameLuaState;
        luaVrn_resetGlobals(GameLuaState);
        luaVrn_openLibraries(GameLuaState, luaVrn_eventLibs);
        ASSERT_EQ(LoadMasterShipList(nullptr), 1);
        savedInts_ = {ResolutionFactor,   WindowType,        g_optDosMenus, g_difficulty, g_optShipStore,
                      g_optFleetPointSys, g_optCustomBorder, g_optTextMenu, g_optSubmenu, g_optScrTransition};
        savedContexts_ = {ScreenContext, SpaceContext, StatusContext};
        savedScreenFrame_ = ScreenFrame;
        for (int i = 0; i < NUM_KERNEL_FONTS; ++i)
            savedFonts_.push_back(KernelFonts[i]);
        savedStrings_ = GameStrings;
        saved_ = true;
        ResolutionFactor = 0;
        WindowType = 2;
        g_optDosMenus = 0;
        g_difficulty = 0;
        g_optShipStore = 0;
        g_optFleetPointSys = 0;
        g_optCustomBorder = 0;
        g_optSubmenu = 0;
        g_optScrTransition = 2;  // no cross-fade: the picture is drawn straight

        // The fonts and game strings the screens letter with.
        struct Loaded {
            int slot;
            const char* key;
        } fonts[] = {{FONT_KELVAST, "font.kelvast"}, {FONT_TINY, "font.tiny"}, {FONT_TINY_BOLD, "font.tiny.bold"},
                     {FONT_PLAYMENU, "font.playmenu"}};
        for (const Loaded& f : fonts) {
            Font* font = static_cast<Font*>(LoadGfxResource(f.key));
            ASSERT_NE(font, nullptr) << f.key;
            loadedFonts_.push_back(font);
            KernelFonts[f.slot] = font;
        }
        strings_ = LoadStringTableResource("text.kelvast");
        ASSERT_NE(strings_, nullptr);
        GameStrings = StringTable_firstEntry(strings_);

        // One picture is the screen; the space window and the status panel
        // are clipped to their places on it, as the kernel sets them up.
        int16_t w = 0, h = 0;
        screen_ = CreateScreenDrawable(0, &w, &h);
        ScreenFrame = GetFirstFrame(screen_);
        screenContext_ = MakeContext(nullptr);
        const Rect space = SpaceWindowRect();
        spaceContext_ = MakeContext(&space);
        const Rect panel{{int16_t(kWidth - 64), 0}, {64, int16_t(kHeight)}};
        statusContext_ = MakeContext(&panel);
        ScreenContext = screenContext_;
        SpaceContext = spaceContext_;
        StatusContext = statusContext_;
        SetGraphicsContext(screenContext_);
        // The flagship's status box gets a context of its own on this screen
        // when the game's graphics load; it goes with the screen.
        savedFlagshipStatus_ = FlagshipStatusContext;
        FlagshipStatusContext = nullptr;
        ownFlagshipStatus_ = true;

        ASSERT_NE(InitGameStructures(), 0);
        ASSERT_EQ(InitGameClock(), 1);
        started_ = true;
        setGameState("VYLLIX_BOMB_STATE", 0);
        ReinitQueue(&GlobData.escortQueue);
        GlobData.sis.resUnits = 1000000;
        ReleaseKeys();
    }
    void TearDown() override
    {
        KMX_DiscardDrawQueue();
        ReleaseKeys();
        SetSisFlashRect(nullptr, 0);
        SetOptionsRedrawHook(nullptr);
        SetInputLoopHook(nullptr);
        StopGameMusic();
        ReplaceActivityWord(ACTIVITY_NONE);
        if (started_) {
            UninitGameClock();
            UninitGameStructures();
        }
        FreeMasterShipList();
        SetGraphicsContext(nullptr);
        ForgetForegroundFrame();
        if (ownFlagshipStatus_) {
            if (FlagshipStatusContext && FlagshipStatusContext != savedFlagshipStatus_)
                DestroyGraphicsContext(FlagshipStatusContext);
            FlagshipStatusContext = savedFlagshipStatus_;
        }
        if (saved_) {
            ScreenContext = savedContexts_[0];
            SpaceContext = savedContexts_[1];
            StatusContext = savedContexts_[2];
            ScreenFrame = savedScreenFrame_;
            for (int i = 0; i < NUM_KERNEL_FONTS; ++i)
                KernelFonts[i] = savedFonts_[i];
            GameStrings = savedStrings_;
        }
        for (GraphicsContext* c : {screenContext_, spaceContext_, statusContext_})
            if (c)
                DestroyGraphicsContext(c);
        if (screen_)
            DeleteDrawable(screen_);
        for (Font* f : loadedFonts_)
            DeleteFont(f);
        if (strings_)
            StringTable_destroy(strings_);
        if (saved_) {
            ResolutionFactor = savedInts_[0];
            WindowType = savedInts_[1];
            g_optDosMenus = savedInts_[2];
            g_difficulty = savedInts_[3];
            g_optShipStore = savedInts_[4];
            g_optFleetPointSys = savedInts_[5];
            g_optCustomBorder = savedInts_[6];
            g_optTextMenu = savedInts_[7];
            g_optSubmenu = savedInts_[8];
            g_optScrTransition = savedInts_[9];
        }
        if (GameLuaState)
            luaVrn_uninitState();
        clock_.reset();
        fakes::QueuedScreensTest::TearDown();
    }
    GraphicsContext* MakeContext(const Rect* clip)
    {
        GraphicsContext* c = CreateGraphicsContext();
        GraphicsContext* old = SetGraphicsContext(c);
        SetForegroundFrame(ScreenFrame);
        SetClipRect(clip);
        SetGraphicsContext(old);
        return c;
    }
    static void ReleaseKeys(void)
    {
        for (auto& c : RepeatedInputState.cells)
            c = 0;
        for (auto& c : HeldInputState.cells)
            c = 0;
    }
    static int Press(StarbaseMenuState* m, int key)
    {
        ReleaseKeys();
        if (key >= 0)
            RepeatedInputState.cells[MenuCell(key)] = 1;
        const int r = m->base.inputFunc(&m->base);
        ReleaseKeys();
        return r;
    }
    // The screen once the queue has run.
    static Picture Shot(void)
    {
        KMX_ProcessDrawQueue();
        Picture p;
        p.reserve(size_t(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                p.push_back(Pixel(0, x, y));
        return p;
    }
    // The whole screen one colour that no screen draws: what a drawing
    // leaves alone shows as such.
    void ClearScreen(void)
    {
        GraphicsContext* old = SetGraphicsContext(screenContext_);
        const Color colour = SetForegroundColor(Rgb(0xFF, 0x00, 0xFF));
        DrawFilledRectXYWH(0, 0, kWidth, kHeight);
        SetForegroundColor(colour);
        SetGraphicsContext(old);
        KMX_ProcessDrawQueue();
    }
    // The pixels of `within` that differ between the two pictures, leaving
    // out those of `except` (the cursor where it stands); "" when none.
    static std::string Differences(const Picture& a, const Picture& b, Area within, Area except = {0, 0, 0, 0})
    {
        int n = 0;
        std::string first;
        for (int y = within.y; y < within.y + within.h; ++y)
            for (int x = within.x; x < within.x + within.w; ++x) {
                if (except.has(x, y))
                    continue;
                const size_t at = size_t(y) * kWidth + size_t(x);
                if (a[at] == b[at])
                    continue;
                if (n++ == 0) {
                    char where[96];
                    std::snprintf(where, sizeof where, " (the first at %d, %d: %08x, fresh %08x)", x, y, a[at], b[at]);
                    first = where;
                }
            }
        return n ? std::to_string(n) + " pixels differ" + first : "";
    }
    // The window type (2 the edition's look, 0 the DOS look, 1 the 3DO
    // look), the space window and the status panel placed for it.
    void SetLook(int window)
    {
        WindowType = window;
        const Rect space = SpaceWindowRect();
        const Rect panel{{int16_t(PanelX()), int16_t(PanelY())}, {64, int16_t(kHeight)}};
        for (auto [context, clip] : {std::pair{spaceContext_, &space}, std::pair{statusContext_, &panel}}) {
            GraphicsContext* old = SetGraphicsContext(context);
            SetClipRect(clip);
            SetGraphicsContext(old);
        }
    }
    static int PanelX(void) { return kWidth - 64 - (WindowType == 1 ? 16 : 0); }
    static int PanelY(void) { return WindowType == 1 ? 16 : 0; }
    static Area SpaceWindow(void)
    {
        const Rect r = SpaceWindowRect();
        return Area{r.corner.x, r.corner.y, r.extent.width, r.extent.height};
    }
    // The status panel's menu box and the info box over it, and a unit
    // more above them.
    static int MenuTop(void) { return PanelY() + kHeight - (WindowType == 1 ? 88 : 57) - 13; }
    static Area MenuArea(void) { return Area{PanelX(), MenuTop(), 64, kHeight - MenuTop()}; }
    // The status panel above it (gauges, the flagship picture, the DOS
    // look's lists).
    static Area UpperPanel(void) { return Area{PanelX(), 0, 64, MenuTop()}; }

    void CheckOutfitCursor(void);
    Picture FreshOutfit(bool placing, int mode, int slot);

    std::optional<fakes::ManualClock> clock_;
    Drawable* screen_ = nullptr;
    GraphicsContext* screenContext_ = nullptr;
    GraphicsContext* spaceContext_ = nullptr;
    GraphicsContext* statusContext_ = nullptr;

private:
    std::vector<int32_t> savedInts_;
    std::vector<GraphicsContext*> savedContexts_;
    Frame* savedScreenFrame_ = nullptr;
    GraphicsContext* savedFlagshipStatus_ = nullptr;
    bool ownFlagshipStatus_ = false;
    std::vector<Font*> savedFonts_;
    std::vector<Font*> loadedFonts_;
    StringEntry* savedStrings_ = nullptr;
    StringTable* strings_ = nullptr;
    bool saved_ = false;
    bool started_ = false;
};

// The cursor's place in screen coordinates: the outline of a slot's part
// (and of its empty slot), or the box round a lander place.
class SlotAreas {
public:
    SlotAreas() : parts_(static_cast<Drawable*>(LoadGfxResource("graphics.outfitmodules"))) {}
    ~SlotAreas()
    {
        if (parts_)
            DeleteDrawable(parts_);
    }
    bool loaded() const { return parts_ != nullptr; }
    Area Slot(int kind, int emptyKind, int slot) const
    {
        const Area a = Outline(kind, slot), b = Outline(emptyKind, slot);
        const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
        const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
        return Area{x0, y0, x1 - x0, y1 - y0};
    }
    static Area LanderPlace(int place)
    {
        int x = 0, y = 0;
        LanderBayPlace(place, &x, &y);
        const Rect w = SpaceWindowRect();
        return Area{w.corner.x + x - 1, w.corner.y + y - 1, 14, 12};
    }

private:
    Area Outline(int kind, int slot) const
    {
        int x = 0, y = 0;
        FlagshipPartPlace(kind, slot, &x, &y);
        const Frame* f = GetFrameAt(GetFirstFrame(parts_), static_cast<uint16_t>(kind - 1));
        const Rect w = SpaceWindowRect();
        return Area{w.corner.x + x - f->hotSpot.x, w.corner.y + y - f->hotSpot.y, f->extent.width,
                    f->extent.height};
    }
    Drawable* parts_;
};

// Placement: a fuel tank (narrower than the empty slot the cursor filled)
// fitted into module slot 0, the cursor on to slot 1, down to the lander
// row and along it, down to the drives, and back to the outfit menu. After
// each step the space window is the fresh drawing of the refitted flagship
// but for the cursor; back in the menu the status panel's menu box is the
// one a fresh screen shows with Modules lit. In each look.
TEST_F(StarbaseRedraw, TheOutfitCursorLeavesNothingBehind)
{
    for (int window : {2, 0, 1}) {
        SCOPED_TRACE("window type " + std::to_string(window));
        SetLook(window);
        CheckOutfitCursor();
    }
}

void StarbaseRedraw::CheckOutfitCursor(void)
{
    SlotAreas areas;
    ASSERT_TRUE(areas.loaded());
    DurUruru& sis = GlobData.sis;
    for (uint8_t& slot : sis.moduleSlots)
        slot = PART_EMPTY_MODULE;
    sis.moduleSlots[15] = PART_CREW_POD;
    sis.crewEnlisted = 10;
    sis.totalElementMass = 0;
    sis.fuel = 1000;
    sis.numLanders = 1;

    StarbaseMenuState m{};
    m.base.inputFunc = DoOutfit;
    ASSERT_EQ(Press(&m, -1), 1);
    Press(&m, KEY_MENU_DOWN);    // Modules
    Press(&m, KEY_MENU_SELECT);  // placement, the cursor on module slot 0
    ASSERT_EQ(m.base.inputFunc, &ModulePlacementInput);
    Press(&m, -1);
    ASSERT_EQ(m.slotCursor, 0);
    Press(&m, KEY_MENU_SELECT);  // the part choice: a crew pod
    Press(&m, KEY_MENU_RIGHT);   // a storage bay
    Press(&m, KEY_MENU_RIGHT);   // a fuel tank
    ASSERT_EQ(m.partKind, PART_FUEL_TANK);
    Press(&m, KEY_MENU_SELECT);
    ASSERT_EQ(sis.moduleSlots[0], PART_FUEL_TANK);

    struct Step {
        const char* what;
        Picture shot;
        Area cursor;
    };
    std::vector<Step> steps;
    steps.push_back({"the tank fitted", Shot(), {0, 0, 0, 0}});
    Press(&m, KEY_MENU_RIGHT);
    ASSERT_EQ(m.slotCursor, 1);
    steps.push_back({"on to module slot 1", Shot(), areas.Slot(PART_EMPTY_MODULE, PART_EMPTY_MODULE, 1)});
    Press(&m, KEY_MENU_DOWN);
    ASSERT_EQ(m.mode, ROW_LANDER);
    steps.push_back({"down to lander place 0", Shot(), SlotAreas::LanderPlace(0)});
    Press(&m, KEY_MENU_RIGHT);
    steps.push_back({"on to lander place 1", Shot(), SlotAreas::LanderPlace(1)});
    Press(&m, KEY_MENU_DOWN);
    ASSERT_EQ(m.mode, ROW_DRIVE);
    steps.push_back({"down to drive slot 0", Shot(),
                     areas.Slot(SlotContents(ROW_DRIVE, 0), PART_EMPTY_DRIVE, 0)});
    Press(&m, KEY_MENU_CANCEL);
    ASSERT_EQ(m.base.inputFunc, &DoOutfit);
    const Picture menu = Shot();
    steps.push_back({"back to the menu", menu, {0, 0, 0, 0}});
    EXPECT_EQ(Press(&m, KEY_MENU_CANCEL), 0);

    // The fresh drawing of the same flagship, its menu on Modules.
    StarbaseMenuState fresh{};
    fresh.base.inputFunc = DoOutfit;
    ASSERT_EQ(Press(&fresh, -1), 1);
    Press(&fresh, KEY_MENU_DOWN);
    const Picture drawn = Shot();
    EXPECT_EQ(Press(&fresh, KEY_MENU_CANCEL), 0);

    for (const Step& s : steps)
        EXPECT_EQ(Differences(s.shot, drawn, SpaceWindow(), s.cursor), "") << s.what;
    EXPECT_EQ(Differences(menu, drawn, MenuArea()), "") << "the menu box";
}

// Where the outfit screen stands: in its menu (an item or fuel trading) or
// placing parts (a row and the cursor's slot).
struct OutfitPlace {
    bool placing;
    int mode;
    int slot;
};

OutfitPlace PlaceOf(const StarbaseMenuState& m)
{
    return OutfitPlace{m.base.inputFunc == &ModulePlacementInput, m.mode, m.slotCursor};
}

std::string Describe(const OutfitPlace& p)
{
    return p.placing ? "placing, row " + std::to_string(p.mode) + ", slot " + std::to_string(p.slot)
                     : "the menu, mode " + std::to_string(p.mode);
}

std::vector<int> g_menuEffects;
void RecordMenuEffect(int index) { g_menuEffects.push_back(index); }

// A fresh outfit screen of the flagship as it is, with the cursor walked
// straight there: in the menu to item `mode`, or into placement and
// along the rows to `mode` and along that to `slot`.
Picture StarbaseRedraw::FreshOutfit(bool placing, int mode, int slot)
{
    ClearScreen();
    StarbaseMenuState fresh{};
    fresh.base.inputFunc = DoOutfit;
    Press(&fresh, -1);
    if (!placing) {
        for (int n = 0; n < 4 && fresh.mode != mode; ++n)
            Press(&fresh, KEY_MENU_DOWN);
    } else {
        Press(&fresh, KEY_MENU_DOWN);    // Modules
        Press(&fresh, KEY_MENU_SELECT);  // placement
        Press(&fresh, -1);               // its first drawing
        for (int n = 0; n < 4 && fresh.mode != mode; ++n)
            Press(&fresh, KEY_MENU_DOWN);
        for (int n = 0; n < 16 && fresh.slotCursor != slot; ++n)
            Press(&fresh, KEY_MENU_RIGHT);
    }
    EXPECT_EQ(fresh.mode, mode);
    if (placing) {
        EXPECT_EQ(fresh.slotCursor, slot);
    }
    const Picture drawn = Shot();
    while (fresh.base.inputFunc != &DoOutfit)
        Press(&fresh, KEY_MENU_CANCEL);
    Press(&fresh, KEY_MENU_CANCEL);
    return drawn;
}

// Every way a pick can end at the outfit screen, a part bought, a choice
// cancelled, a purchase refused, a part or a lander sold, a lander bought,
// fuel traded, and then the cursor moved on: after the end and after each
// move the whole screen is what a fresh outfit screen of the refitted
// flagship shows with the cursor walked straight to the same place (no info
// box, no parts list, no cursor left anywhere). In each look, and with the
// DOS look's list in the edition's.
TEST_F(StarbaseRedraw, TheOutfitPickEndsLeaveNothingBehind)
{
    SlotAreas areas;
    ASSERT_TRUE(areas.loaded());
    struct Case {
        const char* what;
        void (*fit)(DurUruru& sis);
        std::vector<int> keys;              // from the cursor on module slot 0 (fuel: the menu on Fuel)
        bool (*done)(const DurUruru& sis);  // what the keys did to the flagship
        std::vector<int> moves;             // then: a shot after each
        bool placing;
        bool refused;  // the refusal sound played
    };
    const auto noChange = [](DurUruru&) {};
    const std::vector<Case> cases = {
        {"a crew pod bought into module slot 0", noChange, {KEY_MENU_SELECT, KEY_MENU_SELECT},
         [](const DurUruru& s) {
             return s.moduleSlots[0] == PART_CREW_POD && s.resUnits == 1000000 - PartPrice(PART_CREW_POD);
         },
         {KEY_MENU_RIGHT, KEY_MENU_RIGHT, KEY_MENU_DOWN, KEY_MENU_RIGHT, KEY_MENU_DOWN, KEY_MENU_UP, KEY_MENU_UP},
         true, false},
        {"a storage bay looked at and the choice cancelled", noChange,
         {KEY_MENU_SELECT, KEY_MENU_RIGHT, KEY_MENU_CANCEL},
         [](const DurUruru& s) { return s.moduleSlots[0] == PART_EMPTY_MODULE && s.resUnits == 1000000; },
         {KEY_MENU_RIGHT, KEY_MENU_DOWN, KEY_MENU_UP}, true, false},
        {"a crew pod refused for want of money, then the choice cancelled",
         [](DurUruru& s) { s.resUnits = PartPrice(PART_CREW_POD) - 1; },
         {KEY_MENU_SELECT, KEY_MENU_SELECT, KEY_MENU_CANCEL},
         [](const DurUruru& s) {
             return s.moduleSlots[0] == PART_EMPTY_MODULE && s.resUnits == PartPrice(PART_CREW_POD) - 1;
         },
         {KEY_MENU_RIGHT, KEY_MENU_DOWN}, true, true},
        {"a crew pod bought, then a storage bay refused for want of money",
         [](DurUruru& s) { s.resUnits = PartPrice(PART_CREW_POD) + PartPrice(PART_STORAGE_BAY) - 1; },
         {KEY_MENU_SELECT, KEY_MENU_SELECT, KEY_MENU_RIGHT, KEY_MENU_SELECT, KEY_MENU_RIGHT, KEY_MENU_SELECT,
          KEY_MENU_CANCEL},
         [](const DurUruru& s) { return s.moduleSlots[0] == PART_CREW_POD && s.moduleSlots[1] == PART_EMPTY_MODULE; },
         {KEY_MENU_RIGHT, KEY_MENU_DOWN}, true, true},
        {"a storage bay sold from module slot 0", [](DurUruru& s) { s.moduleSlots[0] = PART_STORAGE_BAY; },
         {KEY_MENU_SELECT},
         [](const DurUruru& s) {
             return s.moduleSlots[0] == PART_EMPTY_MODULE && s.resUnits == 1000000 + PartPrice(PART_STORAGE_BAY);
         },
         {KEY_MENU_RIGHT, KEY_MENU_DOWN}, true, false},
        {"a crew pod bought, then sold", noChange, {KEY_MENU_SELECT, KEY_MENU_SELECT, KEY_MENU_SELECT},
         [](const DurUruru& s) { return s.moduleSlots[0] == PART_EMPTY_MODULE && s.resUnits == 1000000; },
         {KEY_MENU_RIGHT, KEY_MENU_DOWN}, true, false},
        {"a lander bought into place 1", noChange, {KEY_MENU_DOWN, KEY_MENU_RIGHT, KEY_MENU_SELECT, KEY_MENU_SELECT},
         [](const DurUruru& s) { return s.numLanders == 2 && s.resUnits == 1000000 - PartPrice(PART_LANDER); },
         {KEY_MENU_RIGHT, KEY_MENU_LEFT, KEY_MENU_DOWN, KEY_MENU_UP, KEY_MENU_UP}, true, false},
        {"a lander sold from place 0", noChange, {KEY_MENU_DOWN, KEY_MENU_SELECT},
         [](const DurUruru& s) { return s.numLanders == 0 && s.resUnits == 1000000 + PartPrice(PART_LANDER); },
         {KEY_MENU_RIGHT, KEY_MENU_DOWN, KEY_MENU_UP}, true, false},
        {"a thruster bought into drive slot 0", noChange,
         {KEY_MENU_DOWN, KEY_MENU_DOWN, KEY_MENU_SELECT, KEY_MENU_SELECT},
         [](const DurUruru& s) { return s.driveSlots[0] == PART_THRUSTER; },
         {KEY_MENU_RIGHT, KEY_MENU_DOWN, KEY_MENU_UP}, true, false},
        {"a turning jet bought into jet slot 1", noChange,
         {KEY_MENU_DOWN, KEY_MENU_DOWN, KEY_MENU_DOWN, KEY_MENU_RIGHT, KEY_MENU_SELECT, KEY_MENU_SELECT},
         [](const DurUruru& s) { return s.jetSlots[1] == PART_TURNING_JET; },
         {KEY_MENU_RIGHT, KEY_MENU_DOWN}, true, false},
        {"fuel bought, then back to the menu with select", [](DurUruru& s) { s.fuel = 500; },
         {KEY_MENU_SELECT, KEY_MENU_UP, KEY_MENU_SELECT},
         [](const DurUruru& s) { return s.fuel == 600; }, {KEY_MENU_DOWN, KEY_MENU_UP}, false, false},
        {"fuel sold, then back to the menu with cancel", [](DurUruru& s) { s.fuel = 500; },
         {KEY_MENU_SELECT, KEY_MENU_DOWN, KEY_MENU_CANCEL},
         [](const DurUruru& s) { return s.fuel == 400; }, {KEY_MENU_DOWN, KEY_MENU_UP}, false, false},
        {"fuel refused for want of money", [](DurUruru& s) { s.resUnits = 0; s.fuel = 500; },
         {KEY_MENU_SELECT, KEY_MENU_UP, KEY_MENU_SELECT},
         [](const DurUruru& s) { return s.fuel == 500; }, {KEY_MENU_DOWN, KEY_MENU_UP}, false, true},
    };
    struct Look {
        int window, dos;
    };
    for (const Look look : {Look{2, 0}, Look{2, 1}, Look{0, 0}, Look{1, 0}}) {
        SCOPED_TRACE("window type " + std::to_string(look.window) + (look.dos ? ", the list" : ""));
        SetLook(look.window);
        g_optDosMenus = look.dos;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            DurUruru& sis = GlobData.sis;
            for (uint8_t& slot : sis.moduleSlots)
                slot = PART_EMPTY_MODULE;
            for (uint8_t& slot : sis.driveSlots)
                slot = PART_EMPTY_DRIVE;
            for (uint8_t& slot : sis.jetSlots)
                slot = PART_EMPTY_JET;
            sis.moduleSlots[15] = PART_CREW_POD;
            sis.driveSlots[5] = PART_THRUSTER;
            sis.jetSlots[0] = PART_TURNING_JET;
            sis.crewEnlisted = 10;
            sis.totalElementMass = 0;
            sis.fuel = 1000;
            sis.numLanders = 1;
            sis.resUnits = 1000000;
            c.fit(sis);
            ClearScreen();

            StarbaseMenuState m{};
            m.base.inputFunc = DoOutfit;
            ASSERT_EQ(Press(&m, -1), 1);
            if (c.placing) {
                Press(&m, KEY_MENU_DOWN);    // Modules
                Press(&m, KEY_MENU_SELECT);  // placement
                Press(&m, -1);               // the cursor on module slot 0
                ASSERT_EQ(m.slotCursor, 0);
            }
            g_menuEffects.clear();
            SetMenuEffectObserver(RecordMenuEffect);
            for (int key : c.keys)
                Press(&m, key);
            SetMenuEffectObserver(nullptr);
            EXPECT_TRUE(c.done(sis));
            EXPECT_EQ(std::count(g_menuEffects.begin(), g_menuEffects.end(), 2) > 0, c.refused)
                << "the refusal sound";
            ASSERT_EQ(m.base.inputFunc == &ModulePlacementInput, c.placing);
            ASSERT_TRUE(c.placing ? m.mode >= ROW_DRIVE : m.mode <= 3) << "the pick has ended";

            std::vector<std::pair<OutfitPlace, Picture>> shots;
            shots.emplace_back(PlaceOf(m), Shot());
            for (int key : c.moves) {
                Press(&m, key);
                shots.emplace_back(PlaceOf(m), Shot());
            }
            while (m.base.inputFunc != &DoOutfit)
                Press(&m, KEY_MENU_CANCEL);
            EXPECT_EQ(Press(&m, KEY_MENU_CANCEL), 0);

            // Right after a part is fitted the slot shows the part, not the
            // cursor over it: the cursor's place is left out there.
            Area cursor{0, 0, 0, 0};
            const OutfitPlace& end = shots[0].first;
            if (end.placing && end.mode == ROW_LANDER)
                cursor = SlotAreas::LanderPlace(end.slot);
            else if (end.placing)
                cursor = areas.Slot(SlotContents(end.mode, end.slot),
                                    end.mode == ROW_DRIVE ? PART_EMPTY_DRIVE
                                    : end.mode == ROW_JET ? PART_EMPTY_JET
                                                          : PART_EMPTY_MODULE,
                                    end.slot);
            for (size_t i = 0; i < shots.size(); ++i) {
                const OutfitPlace& p = shots[i].first;
                const Picture drawn = FreshOutfit(p.placing, p.mode, p.slot);
                const Area except = i == 0 ? cursor : Area{0, 0, 0, 0};
                const std::string when =
                    (i == 0 ? std::string("the pick ended, ") : "move " + std::to_string(i) + ", ") + Describe(p);
                EXPECT_EQ(Differences(shots[i].second, drawn, SpaceWindow(), except), "")
                    << when << ": the space window";
                EXPECT_EQ(Differences(shots[i].second, drawn, UpperPanel()), "") << when << ": the upper panel";
                EXPECT_EQ(Differences(shots[i].second, drawn, MenuArea()), "") << when << ": the menu box";
                EXPECT_EQ(Differences(shots[i].second, drawn, Area{0, 0, kWidth, kHeight}, except), "")
                    << when << ": the whole screen";
            }
        }
    }
}

// A ship of the list looked at and the pick cancelled, then one bought:
// each time the status panel shows what it shows on coming to the bays;
// back in the shipyard menu it shows the menu a fresh screen shows. In each
// look, and with the DOS look's lists in the edition's.
TEST_F(StarbaseRedraw, TheShipListLeavesNothingBehind)
{
    GetRaceFleet(1)->allianceState = 1;
    struct Look {
        int window, dos;
    };
    for (const Look look : {Look{2, 0}, Look{2, 1}, Look{0, 0}, Look{1, 0}}) {
        SCOPED_TRACE("window type " + std::to_string(look.window) + (look.dos ? ", the lists" : ""));
        SetLook(look.window);
        g_optDosMenus = look.dos;
        ReinitQueue(&GlobData.escortQueue);
        StarbaseMenuState m{};
        m.base.inputFunc = DoShipyard;
        ASSERT_EQ(Press(&m, -1), 1);
        const Picture menu = Shot();
        Press(&m, KEY_MENU_SELECT);  // ships and crew: the crew place
        ASSERT_EQ(m.bay, SHIPYARD_CREW_PLACE);
        Press(&m, KEY_MENU_DOWN);  // bay 0, empty
        const Picture bays = Shot();

        Press(&m, KEY_MENU_SELECT);  // the list
        ASSERT_EQ(m.pick, 0x100);
        Press(&m, KEY_MENU_RIGHT);
        Press(&m, KEY_MENU_CANCEL);
        ASSERT_EQ(m.pick, 0);
        const Picture cancelled = Shot();
        EXPECT_EQ(Differences(cancelled, bays, MenuArea()), "") << "the pick cancelled: the menu box";
        EXPECT_EQ(Differences(cancelled, bays, UpperPanel()), "") << "the pick cancelled: the upper panel";

        Press(&m, KEY_MENU_SELECT);  // the list again
        Press(&m, KEY_MENU_LEFT);    // back to the first ship
        Press(&m, KEY_MENU_SELECT);  // bought
        ASSERT_NE(FindEscortBySlot(0), nullptr);
        const Picture bought = Shot();
        EXPECT_EQ(Differences(bought, bays, MenuArea()), "") << "a ship bought: the menu box";

        Press(&m, KEY_MENU_CANCEL);  // back to the shipyard menu
        ASSERT_EQ(m.base.inputFunc, &DoShipyard);
        const Picture back = Shot();
        EXPECT_EQ(Differences(back, menu, MenuArea()), "") << "back in the menu";
        EXPECT_EQ(Press(&m, KEY_MENU_CANCEL), 0);
    }
    ReinitQueue(&GlobData.escortQueue);
}

}  // namespace

}  // namespace starbase_redraw_test
