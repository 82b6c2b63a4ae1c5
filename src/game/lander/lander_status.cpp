/*
 * Draws the lander's condition in two places: the status area of the flagship panel, and the
 * lander box at the bottom of the space window. Drawing functions find their context, give up if
 * it is null, and stamp frames of the lander drawables, while separate arithmetic functions decide
 * the gauge sizes. LanderPanelContext chooses between the two places by lander style for the
 * loading pictures and gauge growth. The box's context is created on first use and held in a
 * shared pointer until FreeLanderBoxContext.
 */
#include "game/lander/lander_status.h"

#include <algorithm>

#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "game/lander/lander_resources.h"
#include "game/world/lander_rules.h"
#include "game/world/system_visit.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"
#include "game/ui/flagship_panel.h"
#include "game/ui/panel_draw.h"
#include "game/ui/panel_menus.h"
#include "game/ui/screen_frame.h"
#include "graphics/frames/context.h"
#include "graphics/text/text_run.h"

namespace {

constexpr int AREA_WIDTH = 64 - 8;
constexpr int AREA_HEIGHT = 53;
constexpr int AREA_X = 4;
constexpr int AREA_Y = 45;
constexpr int BOX_WIDTH = 27;
constexpr int BOX_HEIGHT = 67;
constexpr int GAUGE_X = 1;
constexpr int GAUGE_WIDTH = 4;

// Frames of the lander drawables beyond those the excursion names.
enum : int {
    SHOT_OVERLAY = 34,
    SPEED_OVERLAY = 35,
    SPEED_OVERLAY_2 = 36,
    IMPROVED_SPEED_OVERLAY = 57,
    IMPROVED_SHOT_OVERLAY = 58,
    IMPROVED_CARGO_OVERLAY = 59,
    BIO_GAUGE_UNIT = 41,
    MINERAL_GAUGE_UNIT = 43,
};
// Shield overlays in drawing order with the shield bit each stands for.
constexpr struct {
    int frame;
    uint8_t bit;
} kShieldOverlays[] = {{37, 2}, {38, 1}, {39, 4}, {40, 8}};

GraphicsContext* g_landerBoxContext = nullptr;

// Pixels in one layout unit: the constants above are unscaled, so at ResolutionFactor 2 each of
// them is multiplied by 4.
int U(void) { return 1 << ResolutionFactor; }
bool PcStyle(void) { return g_optLanderStyle == 2; }

// Both terms are made signed before subtracting, so an overfull hold gives a negative number,
// which the gauge functions raise to 0.
int FreeRoom(void) { return int(StorageBayCapacity()) - int(GlobData.sis.totalElementMass); }

void PutOverlay(int drawable, int frame, Point at)
{
    StampAt(LanderFrame(drawable, frame), at.x, at.y);
}

void PutShields(int drawable, Point at, uint8_t shields)
{
    // Several bits stack: shields 5 stamps frame 38 for bit 1, then frame 39 for bit 4.
    for (const auto& s : kShieldOverlays)
        if (shields & s.bit)
            PutOverlay(drawable, s.frame, at);
}

// The upgrade overlays: speed, cargo, shot.
void PutUpgrades(int drawable, Point at, bool speed, bool cargo, bool shot)
{
    // Improved speed is one picture in place of two. Cargo has no plain picture, so nothing is
    // stamped without that upgrade, while shot has one picture for either case.
    if (speed) {
        PutOverlay(drawable, IMPROVED_SPEED_OVERLAY, at);
    } else {
        PutOverlay(drawable, SPEED_OVERLAY, at);
        PutOverlay(drawable, SPEED_OVERLAY_2, at);
    }
    if (cargo)
        PutOverlay(drawable, IMPROVED_CARGO_OVERLAY, at);
    PutOverlay(drawable, shot ? IMPROVED_SHOT_OVERLAY : SHOT_OVERLAY, at);
}

// The world in orbit, as the lander box judges it.
void WorldInOrbit(bool* shielded, int* type)
{
    *shielded = false;
    *type = 0;
    // With no visited system or no world near, the answers stay unshielded and type 0.
    const SystemVisit* v = g_systemVisit;
    if (!v || !v->nearWorld)
        return;
    *shielded = (v->nearWorld->type & SHIELDED_WORLD) != 0;
    *type = v->nearWorld->type & 0x7F;
}

}  // namespace

Rect LanderStatusArea(void)
{
    const int u = U();
    return MakeRect(AREA_X * u, AREA_Y * u, AREA_WIDTH * u, AREA_HEIGHT * u);
}

Rect LanderBoxRect(void)
{
    const Rect sw = SpaceWindowRect();
    const int f = ResolutionFactor;
    // At factor 0 the box begins 243 pixels left of the window's right edge, or 210 for window
    // type 1, and its 67 rows end at the bottom edge.
    int x = sw.corner.x + sw.extent.width - (243 << f);
    if (WindowType == 1)
        x += 33 << f;
    const int y = sw.corner.y + sw.extent.height - (BOX_HEIGHT << f);
    return MakeRect(x, y, BOX_WIDTH << f, BOX_HEIGHT << f);
}

// Gives the height in pixels of the black cover laid over the gauge from the top down. An improved
// hold counts two units of room as one row. For a capacity of 50, a plain hold, room 20 and factor
// 1, the cover is 50 - 20 + 2 = 32 units, or 64 pixels if the limit allows it.
int LanderGaugeCoverHeight(bool pcStyle, int room, bool improvedCargo, int factor, int limit)
{
    const int capacity = LanderBioCapacity(pcStyle);
    const int shift = improvedCargo ? 1 : 0;
    room = std::max(room, 0);
    if (room >= capacity << shift)
        return 0;
    const int units = capacity - (room >> shift) + 2;
    // std::clamp needs a lower bound no greater than the upper one, so a negative limit is raised
    // to 0.
    return std::clamp(units << factor, 0, std::max(limit, 0));
}

// Counts in rows rather than pixels and adds one row where the cover adds two. For a capacity of
// 50 and an improved hold, room 61 gives 50 + 1 - 30 = 21 rows.
int LanderBoxBarRows(bool pcStyle, int room, bool improvedCargo)
{
    const int capacity = LanderBioCapacity(pcStyle);
    const int shift = improvedCargo ? 1 : 0;
    room = std::max(room, 0);
    // The same rule as the status panel's gauge: the bar shows whenever
    // the hold cannot be filled, the improved hold included.
    if (room >= capacity << shift)
        return 0;
    return std::clamp(capacity + 1 - (room >> shift), 0, BOX_HEIGHT);
}

bool LanderBoxShowsLander(int landers, bool hide, bool shielded, int planetType)
{
    // Nine consecutive types count as gas giants, both ends included.
    const bool gasGiant = planetType >= FIRST_GAS_GIANT && planetType <= FIRST_GAS_GIANT + 8;
    return landers > 0 && !hide && !shielded && !gasGiant;
}

void DrawLanderStatus(uint8_t flags)
{
    if (!StatusContext)
        return;
    LoadLanderGraphics();
    ContextScope scope(StatusContext);
    BatchScope batch;
    const Rect area = LanderStatusArea();
    FillRectIn(kBlack, area);
    // The area is black by now, so with no landers left it simply stays empty. Nonzero flags draw
    // the lander even when the count is 0.
    if (!flags && GlobData.sis.numLanders == 0)
        return;
    const Point at = area.corner;
    const int u = U();
    PutOverlay(LANDER_DRAWABLE, LANDER_STATUS_FRAME, at);
    const char* title = GameString(605);
    const char* caption = GameString(606);
    // The labels come as a pair: if either string is missing or empty, neither is drawn.
    if (title && *title && caption && *caption) {
        // The first label over the lander, each on its own black strip
        // right of the gauge; the second under the area, on the black the
        // lander's picture puts round the area, clear of the speed and
        // shield overlays drawn afterwards along the area's bottom.
        Font* font = KernelFonts[FONT_TINY];
        const int right = at.x + area.extent.width;
        const int bottom = at.y + area.extent.height;
        FillRectIn(kBlack, at.x + 8 * u, at.y, area.extent.width - 8 * u, 7 * u);
        TextAt(font, Rgb(0x7c, 0x00, 0x00), at.x + 9 * u, at.y + 6 * u, ALIGN_LEFT, title);
        FillRectIn(kBlack, at.x + 8 * u, bottom, area.extent.width - 8 * u, 7 * u);
        TextAt(font, Rgb(0x00, 0x00, 0x90), right - 7 * u, bottom + 6 * u, ALIGN_RIGHT, caption);
    }
    uint8_t shields = 0;
    bool cargo = false;
    // Nonzero flags state the equipment themselves and bring the loading picture and upgrade
    // overlays. With zero flags, shields and cargo come from the game state and no upgrade
    // overlays are stamped.
    if (flags) {
        PutOverlay(LANDER_DRAWABLE, LANDER_LOADING_FRAME, at);
        PutUpgrades(LANDER_DRAWABLE, at, flags & LANDER_STATUS_SPEED, flags & LANDER_STATUS_CARGO,
                    flags & LANDER_STATUS_SHOT);
        shields = flags & LANDER_STATUS_SHIELDS;
        cargo = (flags & LANDER_STATUS_CARGO) != 0;
    } else {
        shields = uint8_t(getGameState("LANDER_SHIELDS") & LANDER_STATUS_SHIELDS);
        cargo = getGameState("IMPROVED_LANDER_CARGO") != 0;
        DrawSubmenuIfEnabled();
    }
    // The cover follows the status and loading pictures, which could otherwise paint over it.
    const int cover = LanderGaugeCoverHeight(PcStyle(), FreeRoom(), cargo, ResolutionFactor, area.extent.height);
    if (cover > 0)
        FillRectIn(kBlack, at.x + GAUGE_X * u, at.y, GAUGE_WIDTH * u, cover);
    PutShields(LANDER_DRAWABLE, at, shields);
}

void DrawLanderBox(bool hide)
{
    GraphicsContext* ctx = GetLanderBoxContext(nullptr);
    if (!ctx)
        return;
    LoadLanderGraphics();
    ContextScope scope(ctx);
    BatchScope batch;
    const int u = U();
    // Cleared before the visibility test, so that hiding the lander also erases the picture drawn
    // earlier.
    FillRectIn(kBlack, 0, 0, BOX_WIDTH * u, BOX_HEIGHT * u);
    bool shielded = false;
    int type = 0;
    WorldInOrbit(&shielded, &type);
    if (!LanderBoxShowsLander(GlobData.sis.numLanders, hide, shielded, type))
        return;
    const Point at{0, 0};
    // The box uses the PC pictures and the PC capacity whatever lander style is set.
    PutOverlay(LANDER_PC_DRAWABLE, LANDER_STATUS_FRAME, at);
    const bool cargo = getGameState("IMPROVED_LANDER_CARGO") != 0;
    const int rows = LanderBoxBarRows(true, FreeRoom(), cargo);
    // Even rows are grey and odd rows black, which gives stripes one unit high from the top of the
    // gauge down.
    for (int r = 0; r < rows; ++r)
        FillRectIn((r & 1) ? kBlack : Rgb(0x31, 0x31, 0x31), GAUGE_X * u, r * u, GAUGE_WIDTH * u, u);
    PutShields(LANDER_PC_DRAWABLE, at, uint8_t(getGameState("LANDER_SHIELDS") & LANDER_STATUS_SHIELDS));
}

// Turns a load into filled gauge rows. Only minerals in an improved hold count two units to a row,
// so a load of 41 gives 20 rows there and 41 otherwise, each held to the style's capacity.
int LanderGaugeRows(bool pcStyle, int load, bool mineral, bool improvedCargo)
{
    const int rows = mineral && improvedCargo ? load >> 1 : load;
    return std::clamp(rows, 0, LanderBioCapacity(pcStyle));
}

void DrawLanderGaugeGrowth(bool mineral, int oldLoad, int newLoad)
{
    Point at{};
    GraphicsContext* ctx = LanderPanelContext(&at);
    if (!ctx)
        return;
    const bool pc = PcStyle();
    const bool improved = mineral && getGameState("IMPROVED_LANDER_CARGO") != 0;
    const int from = LanderGaugeRows(pc, oldLoad, mineral, improved);
    const int to = LanderGaugeRows(pc, newLoad, mineral, improved);
    // Only growth is drawn. In an improved hold, mineral loads of 40 and 41 both give 20 rows, so
    // that step adds nothing, and a shrinking load erases nothing here.
    if (to <= from)
        return;
    ContextScope scope(ctx);
    BatchScope batch;
    const int u = U();
    const int width = pc ? BOX_WIDTH : AREA_WIDTH;
    // The gauges stand on the area's bottom margin: minerals on the left,
    // biological data on the right edge.
    const int bottom = pc ? BOX_HEIGHT - 3 : AREA_HEIGHT - 2;
    const int x = mineral ? GAUGE_X : width - 1 - GAUGE_WIDTH;
    Frame* unit = LanderFrame(pc ? LANDER_PC_DRAWABLE : LANDER_DRAWABLE,
                              mineral ? MINERAL_GAUGE_UNIT : BIO_GAUGE_UNIT);
    // Stamps just the added rows and relies on the lower ones being on screen already. Row 0
    // stands at the bottom: in the status area, rows 3 and 4 go to 51 - 3 = 48 and 51 - 4 = 47
    // units down.
    for (int row = from; row < to; ++row)
        StampAt(unit, at.x + x * u, at.y + (bottom - row) * u);
}

// The origin is set even when the returned context is null, so callers must test the context
// before drawing. The box has a context of its own and is drawn from (0, 0), while the status area
// is a part of StatusContext and needs its corner as an offset.
GraphicsContext* LanderPanelContext(Point* origin)
{
    if (PcStyle()) {
        *origin = Point{0, 0};
        return GetLanderBoxContext(nullptr);
    }
    *origin = LanderStatusArea().corner;
    return StatusContext;
}

void DrawLanderLoadingPicture(void)
{
    Point at{};
    GraphicsContext* ctx = LanderPanelContext(&at);
    if (!ctx)
        return;
    ContextScope scope(ctx);
    BatchScope batch;
    const int drawable = PcStyle() ? LANDER_PC_DRAWABLE : LANDER_DRAWABLE;
    PutOverlay(drawable, LANDER_LOADING_FRAME, at);
}

void DrawLanderLoadingUpgrade(int which)
{
    Point at{};
    GraphicsContext* ctx = LanderPanelContext(&at);
    if (!ctx)
        return;
    ContextScope scope(ctx);
    BatchScope batch;
    const int drawable = PcStyle() ? LANDER_PC_DRAWABLE : LANDER_DRAWABLE;
    // The steps are 0 for shot, 1 for speed and 2 for cargo; other values draw nothing. Each reads
    // the game state directly, not the status flags that DrawLanderStatus takes.
    switch (which) {
    case 0:
        PutOverlay(drawable, getGameState("IMPROVED_LANDER_SHOT") ? IMPROVED_SHOT_OVERLAY : SHOT_OVERLAY, at);
        break;
    case 1:
        if (getGameState("IMPROVED_LANDER_SPEED")) {
            PutOverlay(drawable, IMPROVED_SPEED_OVERLAY, at);
        } else {
            PutOverlay(drawable, SPEED_OVERLAY, at);
            PutOverlay(drawable, SPEED_OVERLAY_2, at);
        }
        break;
    case 2:
        if (getGameState("IMPROVED_LANDER_CARGO"))
            PutOverlay(drawable, IMPROVED_CARGO_OVERLAY, at);
        break;
    default: break;
    }
}

// Sets `created` to true only on the call that made the context. If creation fails, the result is
// null with `created` false, and the next call tries again.
GraphicsContext* GetLanderBoxContext(bool* created)
{
    if (created)
        *created = false;
    if (!g_landerBoxContext) {
        CreateLanderBoxContext();
        if (created)
            *created = g_landerBoxContext != nullptr;
    }
    return g_landerBoxContext;
}

void CreateLanderBoxContext(void)
{
    if (g_landerBoxContext)
        return;
    g_landerBoxContext = CreateGraphicsContext();
    if (!g_landerBoxContext)
        return;
    // The foreground frame and clip are set on the current context, so the new one is selected for
    // the setup and the previous one put back afterwards.
    GraphicsContext* old = SetGraphicsContext(g_landerBoxContext);
    SetForegroundFrame(ScreenFrame);
    // The clip is worked out once, at creation. After a change of ResolutionFactor or WindowType
    // the box moves only if the context is freed and created again.
    const Rect r = LanderBoxRect();
    SetClipRect(&r);
    SetGraphicsContext(old);
}

void FreeLanderBoxContext(void)
{
    if (!g_landerBoxContext)
        return;
    // A destroyed context must not stay current, so the screen's context takes its place first.
    if (CurrentContext == g_landerBoxContext)
        SetGraphicsContext(ScreenContext);
    DestroyGraphicsContext(g_landerBoxContext);
    // Null lets the next GetLanderBoxContext build a new context and makes a second free harmless.
    g_landerBoxContext = nullptr;
}
