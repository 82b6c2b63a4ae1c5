/*
 * Paints the team screen of the fleet battle mode: control boxes, fleets, names, values, the ship
 * grid, the team browser and the status line. The functions ending in Now do the painting, and the
 * public ones wrap them in a ScreenDrawing, which selects the screen context and opens a batch.
 * LoadFleetScreenGraphics fills the shared graphics record before any painting, and
 * FreeFleetScreenGraphics empties it again. Positions come from the rectangle functions, so
 * painting, covering tests and partial redraws agree on the layout. Nothing is erased by hand: a
 * region is cleared by repainting the whole menu clipped to it. The ship information goes to the
 * status context instead, after the screen scope has ended.
 */
#include "game/fleetbattle/fleet_drawing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/options/option_globals.h"
#include "core/runtime/timing.h"
#include "core/startup/startup_globals.h"
#include "core/text/string_table.h"
#include "core/text/utf8.h"
#include "game/battle/battle_input.h"
#include "game/battle/ship_descriptor.h"
#include "game/battle/status_panels.h"
#include "game/fleetbattle/duelvane_menu.h"
#include "game/fleetbattle/duelvane_setup.h"
#include "game/fleetbattle/fleet_edit.h"
#include "game/ui/bevel_box.h"
#include "game/state/kernel_globals.h"
#include "game/state/link_queue.h"
#include "game/ui/panel_draw.h"
#include "game/battle/player_input.h"
#include "game/ui/input_loop.h"
#include "game/ui/text_entry.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/text/font.h"
#include "graphics/text/text_run.h"
#include "media/input/menu_glyph.h"

namespace {

// Owned by this module from LoadFleetScreenGraphics to FreeFleetScreenGraphics. Outside that span
// the pointers are null, which FrameOf turns into null frames.
struct FleetGraphics {
    Drawable* menu;
    Drawable* gradient;
    Drawable* keys;
    Drawable* axes;
    Drawable* buttons;
    Drawable* special;
    Font* button;
    Font* micro;
    Font* title;
};
FleetGraphics g_gfx{};
// Kept after painting so that a later redraw of the screen can show the same text again.
char g_statusText[256];
int g_gridColour = 0;  // the ship-grid cursor's next highlight grey

// The cursor's silhouette steps through these greys and wraps after six, fading from white to 0x1F
// and back up, so the order of the entries is the animation.
constexpr uint8_t kGridGreys[6] = {0xFF, 0xAA, 0x55, 0x1F, 0x55, 0xAA};
constexpr Color kEntryColour = Rgb(0x7B, 0x84, 0xDE);
constexpr Color kCursorEntryColour = Rgb(0xBD, 0xC6, 0xEF);
constexpr Color kFieldBack = Rgb(0x00, 0x00, 0x00);
constexpr Color kEditBack = Rgb(0xA5, 0x00, 0xA5);

// Converts layout units to pixels. At factor 0 they are equal; at factor 2, S(16) is 64.
int S(int v) { return v << ResolutionFactor; }

bool PcMenuLook(void) { return g_optTextMenu == 2; }

// Returns null for a missing drawable, a negative index or one past the last frame, so an index
// computed from the state can't reach outside the frame table.
Frame* FrameOf(Drawable* d, int index)
{
    if (!d || index < 0)
        return nullptr;
    Frame* first = GetFirstFrame(d);
    return first && index < CountFrames(first) ? GetFrameAt(first, uint16_t(index)) : nullptr;
}

Frame* MenuFrame(int index) { return FrameOf(g_gfx.menu, index); }

// Zero when the menu graphics are not loaded. DrawFleetCellNow counts back from this number to
// find its cell art.
int MenuFrameCount(void)
{
    Frame* first = g_gfx.menu ? GetFirstFrame(g_gfx.menu) : nullptr;
    return first ? CountFrames(first) : 0;
}

bool Intersects(const Rect& a, const Rect& b)
{
    Rect common;
    return IntersectRects(&a, &b, &common) != 0;
}

// Stamps a frame centred on (x, y).
void StampCentred(Frame* frame, int x, int y)
{
    // The bounds' corner is the image's offset from its stamping point, so it is subtracted as
    // well as half the size. With corner (-3, -2) and size 10 by 8, centring on (50, 40) stamps at
    // (48, 38), and the image then covers x 45 to 55.
    Rect b;
    if (frame && GetFrameBounds(frame, &b))
        StampAt(frame, x - b.corner.x - b.extent.width / 2, y - b.corner.y - b.extent.height / 2);
}

// Draws on the screen when there is one (headless there is none).
class ScreenDrawing {
public:
    // The old context is saved even when it is the screen's own, so these scopes can nest. Without
    // a screen the object tests false and both constructor and destructor change nothing.
    ScreenDrawing() : ok_(ScreenContext != nullptr)
    {
        if (ok_) {
            old_ = SetGraphicsContext(ScreenContext);
            BeginDrawBatch();
        }
    }
    ~ScreenDrawing()
    {
        if (ok_) {
            EndDrawBatch();
            SetGraphicsContext(old_);
        }
    }
    // A copy would end the batch and restore the context a second time.
    ScreenDrawing(const ScreenDrawing&) = delete;
    ScreenDrawing& operator=(const ScreenDrawing&) = delete;
    explicit operator bool() const { return ok_; }

private:
    bool ok_;
    GraphicsContext* old_ = nullptr;
};

// Clips the current context to a screen rectangle while keeping screen
// coordinates (the clip corner would otherwise move the origin).
class ClipScope {
public:
    // A null rectangle makes the scope do nothing, which lets DrawWholeNow pass its optional
    // rectangle straight in.
    explicit ClipScope(const Rect* rect) : active_(rect != nullptr && CurrentContext != nullptr)
    {
        if (!active_)
            return;
        // A clip of zero width stands for no clip. It has to be remembered as a flag, because the
        // destructor restores that case with a null pointer and not with the empty rectangle.
        hadClip_ = CurrentContext->clip.extent.width != 0;
        oldClip_ = CurrentContext->clip;
        SetClipRect(rect);
        // With a clip corner at (100, 40) the origin becomes (-100, -40), so a stamp at (100, 40)
        // still lands on the clip's top left corner.
        oldOrigin_ = SetDrawOrigin(Point{int16_t(-rect->corner.x), int16_t(-rect->corner.y)});
    }
    ~ClipScope()
    {
        if (!active_)
            return;
        SetDrawOrigin(oldOrigin_);
        SetClipRect(hadClip_ ? &oldClip_ : nullptr);
    }
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

private:
    bool active_;
    bool hadClip_ = false;
    Rect oldClip_{};
    Point oldOrigin_{};
};

Rect WholeScreen(void) { return MakeRect(0, 0, ScreenWidth, ScreenHeight); }

// The narrow layout starts 16 units in from the left edge; the wide one starts at the edge.
int BaseX(void) { return FleetLayoutNarrow() ? S(16) : 0; }

// True when an open window (the ship grid or the browser of teams) covers
// the rectangle: a change shown there waits until the window closes and
// the screen behind it is redrawn.
bool CoveredByWindow(const Rect& r)
{
    // Without a menu state no window can be open. The browser is recognised by the input function
    // that is running, the grid by the current menu item, and the grid's place depends on which
    // team is edited.
    const DuelvaneMenuState* state = g_duelvaneMenu;
    if (!state)
        return false;
    if (state->loop.inputFunc == TeamBrowserInput) {
        Frame* browser = MenuFrame(28);
        Rect b;
        return browser && GetFrameBounds(browser, &b) && Intersects(r, b);
    }
    return state->menuItem == MELEE_ITEM_GRID && Intersects(r, ShipGridRect(state->teamIndex));
}

// The right edge of the fleet cells.
int FleetsRight(void)
{
    // Column positions are the same for both teams and both rows, so the last cell of the first
    // row gives the edge for all of them.
    const Rect last = FleetCellRect(0, 0, FleetColumns() - 1);
    return last.corner.x + last.extent.width;
}

// The baseline start of browser entry i and the row it fills.
Point BrowserEntryPoint(int i)
{
    // Entries are 32 units apart. In the wide layout entry 2 has its baseline at 31 + 64 = 95
    // units.
    const bool narrow = FleetLayoutNarrow();
    return Point{int16_t(BaseX() + S(narrow ? 5 : 7)), int16_t(S((narrow ? 32 : 31) + 32 * i))};
}

Rect BrowserRowRect(int i)
{
    // Starts 10 units above the baseline to take in the letters. The height equals the distance
    // between entries, so neighbouring rows meet without a gap or an overlap: in the wide layout
    // entry 0 fills 21 to 53 and entry 1 starts at 53.
    const Point p = BrowserEntryPoint(i);
    return MakeRect(p.x, p.y - S(10), FleetsRight() - p.x, S(32));
}

// Restores the browser's background behind entry i.
void ClearBrowserRow(int i)
{
    // Stamps the complete browser frame and lets the clip keep just this row, so the background
    // lines up with what surrounds it.
    const Rect row = BrowserRowRect(i);
    ClipScope clip(&row);
    StampAt(MenuFrame(28), 0, 0);
}

// The same slot sits elsewhere in the two layouts: slot 9 is row 1, column 2 with seven columns,
// but row 1, column 3 with six.
Rect SlotRect(int team, int slot)
{
    const int columns = FleetColumns();
    return FleetCellRect(team, slot / columns, slot % columns);
}

// --- menu items ---

// Labels, centred on their frames.
void MicroLabel(const Rect& r, const char* text, bool highlighted)
{
    if (!text || !*text || !g_gfx.micro)
        return;
    // One word a line.
    char words[4][32];
    int n = 0;
    const char* p = text;
    // Takes at most four words and skips runs of spaces between them; further words are dropped.
    while (*p && n < 4) {
        while (*p == ' ')
            ++p;
        if (!*p)
            break;
        const char* end = std::strchr(p, ' ');
        // A word is cut to 31 bytes so that its terminator still fits.
        const size_t len = std::min<size_t>(end ? size_t(end - p) : std::strlen(p), sizeof words[0] - 1);
        std::memcpy(words[n], p, len);
        words[n][len] = '\0';
        ++n;
        p = end ? end : p + std::strlen(p);
    }
    const int line = S(7);
    // Centres the block of n lines, then goes down 6 units from the first line's top to its
    // baseline. Two lines in a frame 34 units high get baselines 16 and 23 units below the frame's
    // top.
    const int top = r.corner.y + (r.extent.height - n * line) / 2 + S(6);
    Font* old = SelectFont(g_gfx.micro);
    for (int i = 0; i < n; ++i) {
        TextRun run{{int16_t(r.corner.x + r.extent.width / 2), int16_t(top + i * line)}, words[i], ALIGN_CENTER, 0xFFFF};
        DrawOutlinedText(&run, highlighted ? Rgb(0xFF, 0xFF, 0xA0) : Rgb(0xB0, 0xB0, 0xB0), Rgb(0x00, 0x00, 0x00));
    }
    SelectFont(old);
}

void ButtonLabel(const Rect& r, const char* text, bool highlighted)
{
    if (!text || !*text)
        return;
    // The text is placed by its baseline, so 4 units are added to the middle to make the letters
    // look centred in height.
    TextAt(g_gfx.button, highlighted ? Rgb(0xFF, 0xFF, 0xFF) : Rgb(0x9C, 0x9C, 0x9C), r.corner.x + r.extent.width / 2,
           r.corner.y + r.extent.height / 2 + S(4), ALIGN_CENTER, text);
}

void BattleLabel(const Rect& r, const char* text, bool highlighted)
{
    // Prefers the play menu font and falls back to the button font; with neither loaded the button
    // stays without a label.
    Font* font = KernelFonts[FONT_PLAYMENU] ? KernelFonts[FONT_PLAYMENU] : g_gfx.button;
    if (!text || !*text || !font)
        return;
    Font* old = SelectFont(font);
    const Point at{int16_t(r.corner.x + r.extent.width / 2), int16_t(r.corner.y + r.extent.height / 2 + S(4))};
    // The outline in plain black, then the letters coloured by the gradient.
    Frame* oldEffect = SetFontEffectFrame(nullptr);
    SetForegroundColor(kBlack);
    // Eight copies, each shifted by one unit to a side or a corner, form the outline. The centre
    // is skipped because the coloured text goes there last.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0)
                continue;
            TextRun run{{int16_t(at.x + S(dx)), int16_t(at.y + S(dy))}, text, ALIGN_CENTER, 0xFFFF};
            DrawTextRun(&run);
        }
    // Frame 8 of the gradient colours the plain label, frame 9 the highlighted one.
    SetFontEffectFrame(FrameOf(g_gfx.gradient, 8 + (highlighted ? 1 : 0)));
    SetForegroundColor(highlighted ? Rgb(0xFF, 0xFF, 0x80) : Rgb(0xE0, 0xA0, 0x40));
    TextRun run{at, text, ALIGN_CENTER, 0xFFFF};
    DrawTextRun(&run);
    // The effect frame is drawing state shared with other text, so the caller's must come back or
    // later strings would take on the gradient.
    SetFontEffectFrame(oldEffect);
    SelectFont(old);
}

// The game string that labels a frame of "graphics.meleemenu", 0 for none.
int LabelString(int frame)
{
    // The first sixteen frames are four groups of four control types, and the groups share their
    // labels. Frame 7 gives 545 + 6 % 4 = 547, the same string as frames 3, 11 and 15.
    if (frame >= 1 && frame <= 16)
        return 545 + (frame - 1) % 4;
    switch (frame) {
    case 17: case 19: case 22: case 24: return 549;
    case 18: case 20: case 21: case 23: return 550;
    case 25: case 26: return 551;
    case 29: case 30: return 552;
    case 31: case 32: case 33: case 34: return 553;
    case 35: case 36: case 37: case 38: return 554;
    default: return 0;
    }
}

void DrawMenuFrame(int frame, bool highlighted)
{
    Frame* f = MenuFrame(frame);
    if (!f)
        return;
    // Menu frames carry their place on the screen in their own bounds. Stamping at (0, 0) puts
    // them there, and the same bounds then serve as the label's rectangle.
    StampAt(f, 0, 0);
    const int label = LabelString(frame);
    if (!label)
        return;
    Rect r;
    GetFrameBounds(f, &r);
    const char* text = GameString(label);
    // Control boxes and frames 31 to 34 are labelled one word a line in the micro font, the battle
    // button gets the gradient letters, and the other labelled frames get the button font.
    if ((frame >= 1 && frame <= 16) || (frame >= 31 && frame <= 34))
        MicroLabel(r, text, highlighted);
    else if (frame == 25 || frame == 26)
        BattleLabel(r, text, highlighted);
    else
        ButtonLabel(r, text, highlighted);
}

int ControlFrame(int player, bool highlighted)
{
    const uint8_t c = g_playerControl[player & 1];
    const int h = highlighted ? 1 : 0;
    // The network flag is tested as a bit and before the switch, because the switch compares the
    // whole control value and would send a networked player to the default.
    if (c & CONTROL_NETWORK)
        return (player == 1 ? 35 : 37) + h;
    int t = 0;
    switch (c) {
    case CONTROL_TYPE_COMPUTER1: t = 1; break;
    case CONTROL_TYPE_COMPUTER2: t = 2; break;
    case CONTROL_TYPE_COMPUTER3: t = 3; break;
    default: t = 0; break;
    }
    // Frames 1 to 8 belong to player 1 and 9 to 16 to player 0, with the four plain types before
    // the four highlighted ones. Player 1, highlighted, with the second computer type gives 1 + 4
    // + 2 = 7.
    return (player == 1 ? 1 : 9) + 4 * h + t;
}

void DrawControlTypeBoxNow(int player, bool highlighted) { DrawMenuFrame(ControlFrame(player, highlighted), highlighted); }

// --- fleets ---

void DrawFleetCellNow(int team, int slot, uint8_t ship, bool highlighted)
{
    const int columns = FleetColumns();
    // Two rows are shown, so the narrow layout refuses slots 12 and 13 here.
    if (slot < 0 || slot >= 2 * columns)
        return;
    const Rect r = FleetCellRect(team, slot / columns, slot % columns);
    // Any number above the highest ship counts as an empty slot, not just DUELVANE_NO_SHIP.
    const bool hasShip = ship <= DUELVANE_MAX_SHIP;
    const int count = MenuFrameCount();
    // The cell art is taken from the end of the menu frames, in the order plain empty, plain with
    // ship, highlighted empty, highlighted with ship. With 44 frames a highlighted cell with a
    // ship uses 40 + 2 + 1 = 43. At other factors, or with fewer frames, the cell is drawn as a
    // box.
    if (ResolutionFactor == 2 && count >= 44) {
        StampTopLeft(MenuFrame(count - 4 + 2 * (highlighted ? 1 : 0) + (hasShip ? 1 : 0)), r.corner.x, r.corner.y);
    } else {
        // The light edge, the dark edge and the fill: purple when highlighted.
        const Color lit[3] = {Rgb(0x39, 0x00, 0x63), Rgb(0x63, 0x00, 0xA5), Rgb(0x52, 0x00, 0x8C)};
        const Color plain[3] = {Rgb(0x00, 0x00, 0x4A), Rgb(0x00, 0x00, 0x73), Rgb(0x00, 0x00, 0x63)};
        const Color* c = highlighted ? lit : plain;
        DrawBevelBox(&r, S(1), c[0], c[1], hasShip, c[2], false, BEVEL_CORNER_MARKER);
    }
    if (hasShip)
        StampCentred(MasterShipMeleeIcons(ship), r.corner.x + r.extent.width / 2, r.corner.y + r.extent.height / 2);
}

void DrawTotalCostNow(const DuelvaneMenuState* state, int team, int mode)
{
    const Rect r = TeamValueFieldRect(team);
    // The field is filled before the number is drawn, so a shorter value leaves no digits of a
    // longer one behind. FIELD_ERASE stops after this fill.
    FillRectIn(kFieldBack, r);
    if (mode == FIELD_ERASE || !state)
        return;
    char value[16];
    std::snprintf(value, sizeof value, "%u", unsigned(DuelvaneSetup_totalCost(state->setup, team)));
    TextAt(g_gfx.button, mode == FIELD_HIGHLIGHT ? Rgb(0xFF, 0xFF, 0xFF) : kEntryColour,
           r.corner.x + r.extent.width - S(2), r.corner.y + S(9), ALIGN_RIGHT, value);
}

void DrawTeamNameFieldNow(const DuelvaneMenuState* state, int team, int mode, const char* text)
{
    const Rect r = TeamNameFieldRect(team);
    // A caller can pass the text being typed; with null the name stored in the setup is shown.
    if (!text && state)
        text = DuelvaneSetup_name(state->setup, team);
    // Editing is a bit in the mode and can be combined with FIELD_BLOCK_CURSOR, so it is tested
    // with a mask, while erasing and highlighting are compared as whole values.
    const bool edit = (mode & FIELD_EDIT) != 0;
    FillRectIn(edit ? kEditBack : kFieldBack, r);
    if (mode == FIELD_ERASE)
        return;
    const Color colour = edit || mode == FIELD_HIGHLIGHT ? Rgb(0xFF, 0xFF, 0xFF) : kEntryColour;
    {
        ClipScope clip(&r);  // a long name from a peer stops at the value field
        TextAt(g_gfx.button, colour, r.corner.x + S(1), r.corner.y + S(9), ALIGN_LEFT, text);
    }
    // A nameCursor of 0xFFFF means that no name is being edited. Otherwise the cursor is not
    // painted here: its rectangle is handed to the flashing code, which is then set running.
    if (edit && state && state->nameCursor != 0xFFFF) {
        const Rect cursor = NameCursorRect(text, state->nameCursor, (mode & FIELD_BLOCK_CURSOR) != 0, team);
        SetCursorFlashRect(&cursor, ScreenContext);
        SetCursorFlashPaused(false);
    }
}

// --- ship grid ---

Rect GridIconRect(uint32_t ship, const Rect& grid)
{
    // Five ships a row, 18 units apart. Ship 13 is in column 3 of row 2, at 74 units across and 41
    // down inside the grid. Numbers 0 to 24 fill five rows.
    const int column = int(ship % 5), row = int(ship / 5);
    return MakeRect(grid.corner.x + S(20 + 18 * column), grid.corner.y + S(5 + 18 * row), S(16), S(16));
}

void DrawShipGridCellNow(uint32_t ship, bool plain)
{
    if (!g_duelvaneMenu || ship > DUELVANE_MAX_SHIP)
        return;
    const Rect grid = ShipGridRect(g_duelvaneMenu->teamIndex);
    const Rect cell = GridIconRect(ship, grid);
    Frame* icon = MasterShipIcons(int(ship));
    // At factor 2 the grid's background is put back under the icon first, clipped to this cell so
    // that the neighbouring icons stay.
    if (ResolutionFactor == 2) {
        ClipScope clip(&cell);
        StampTopLeft(MenuFrame(27), grid.corner.x, grid.corner.y);
    }
    Rect b;
    if (!icon || !GetFrameBounds(icon, &b))
        return;
    if (plain) {
        StampTopLeft(icon, cell.corner.x, cell.corner.y);
        return;
    }
    // The "pc" look uses a steady black silhouette. Otherwise the grey comes from the running
    // index, which moves on with each silhouette drawn, so the speed of the fade is the speed of
    // the blinking.
    const uint8_t grey = PcMenuLook() ? 0 : kGridGreys[g_gridColour];
    g_gridColour = (g_gridColour + 1) % 6;
    // Subtracting the bounds' corner puts the silhouette's top left where the plain icon's would
    // be, so the two cover each other when they alternate.
    StampFilledAt(icon, cell.corner.x - b.corner.x, cell.corner.y - b.corner.y, Rgb(grey, grey, grey));
}

// The grid's legend: a binding glyph and a string written top-down.
void GridLegendColumn(int x, int top, Frame* glyph, const char* text)
{
    // Keeps the next free height: the glyph moves it down by its own height and a gap, and the
    // letters then follow at 7 units each.
    int y = top;
    Rect b;
    // A glyph wider than the legend's column (a long key name) is left out.
    if (glyph && GetFrameBounds(glyph, &b) && b.extent.width <= S(20)) {
        StampTopLeft(glyph, x - b.extent.width / 2, y);
        y += b.extent.height + S(2);
    }
    if (!g_gfx.micro)
        return;
    y += S(6);
    for (const char* p = text; *p;) {
        const char* start = p;
        Utf8_decodeNext(&p);
        // If the decoder does not advance, one byte is stepped over by hand; otherwise the loop
        // would never end.
        if (p == start)
            ++p;
        char ch[8] = {};
        // Copies no more than 6 bytes into the zeroed buffer, which keeps the character
        // terminated.
        std::memcpy(ch, start, std::min<size_t>(size_t(p - start), 6));
        // The letter is drawn twice, darker to the left and lighter to the right, which gives it
        // an engraved look.
        TextAt(g_gfx.micro, Rgb(0x45, 0x45, 0x45), x - S(1), y, ALIGN_CENTER, ch);
        TextAt(g_gfx.micro, Rgb(0x74, 0x74, 0x74), x + S(1), y, ALIGN_CENTER, ch);
        y += S(7);
    }
}

void DrawShipGridWindowNow(DuelvaneMenuState* state)
{
    const Rect grid = ShipGridRect(state->teamIndex);
    ClipScope clip(&grid);
    Frame* back = MenuFrame(27);
    if (back)
        StampTopLeft(back, grid.corner.x, grid.corner.y);
    else
        FillRectIn(Rgb(0x18, 0x18, 0x40), grid);
    // The cells are painted plain here; the cursor's silhouette is added by a later call for its
    // cell.
    for (uint32_t i = 0; i <= DUELVANE_MAX_SHIP; ++i) {
        const Rect cell = GridIconRect(i, grid);
        StampTopLeft(MasterShipIcons(int(i)), cell.corner.x, cell.corner.y);
    }
    const char* left = GameString(558);
    const char* right = GameString(559);
    // The legend needs both strings. If either is missing or empty, neither column is drawn, so
    // the grid never shows half of it.
    if (left && *left && right && *right) {
        const MenuGlyphAtlases atlases{FrameOf(g_gfx.keys, 0), FrameOf(g_gfx.axes, 0), FrameOf(g_gfx.buttons, 0)};
        GridLegendColumn(grid.corner.x + S(10), grid.corner.y + S(4), GetMenuControlGlyph(KEY_MENU_SELECT, &atlases),
                         left);
        GridLegendColumn(grid.corner.x + grid.extent.width - S(10), grid.corner.y + S(4),
                         GetMenuControlGlyph(KEY_MENU_SPECIAL, &atlases), right);
    }
}

// --- ship information ---

const MasterShip* MasterAt(uint32_t position)
{
    // Positions past the last ship, including the empty slot value, and an unloaded list give
    // null, which callers take as "no species".
    if (position > DUELVANE_MAX_SHIP || !g_masterShipList.pool)
        return nullptr;
    // The cast relies on the list link standing at the very start of a MasterShip.
    return reinterpret_cast<const MasterShip*>(GetLinkByIndex(&g_masterShipList, unsigned(position)));
}

const char* RaceText(const MasterShip* m, int n)
{
    // Returns an empty string instead of null for a missing species, table or entry, so
    // ShipTooltipLines can format or read the result without a test.
    if (!m || !m->raceStrings || n < 0 || n >= StrEntry_tableCount(m->raceStrings))
        return "";
    const char* t = StrEntry_text(StrEntry_atIndex(m->raceStrings, n));
    return t ? t : "";
}

void DrawShipTooltipNow(uint32_t masterShip)
{
    // Frame 39 only supplies the place and size of the tooltip; its picture is not stamped, and
    // without it there is no tooltip.
    Frame* area = MenuFrame(39);
    Rect r;
    if (!area || !GetFrameBounds(area, &r))
        return;
    DrawBevelBox(&r, S(1), Rgb(0xC7, 0xC7, 0xC7), Rgb(0x2F, 0x2F, 0x2F), true, Rgb(0x2F, 0x2F, 0x2F), false,
                 BEVEL_CORNER_MARKER);
    char lines[6][64];
    // Up to six lines, with baselines 9 units apart, the sixth 54 units below the top.
    const int n = ShipTooltipLines(masterShip, lines, 6);
    for (int i = 0; i < n; ++i)
        TextAt(g_gfx.micro, Rgb(0x81, 0x81, 0x81), r.corner.x + S(4), r.corner.y + S(9 + 9 * i), ALIGN_LEFT,
               lines[i]);
}

void ShowShipInfoNow(DuelvaneMenuState* state, uint32_t ship)
{
    if (!StatusContext)
        return;
    ContextScope context(StatusContext);
    Rect oldClip{};
    // Notes whether a clip was set at all, so that the end of the function can restore "no clip"
    // and not a rectangle.
    const bool hadClip = CurrentContext->clip.extent.width != 0;
    GetClipRect(&oldClip);
    Rect box = oldClip;
    // The box is worked out from the status context's current clip: 76 units down, 65 high, and 3
    // units further left in the wide layout.
    box.corner.x = int16_t(box.corner.x - (FleetLayoutNarrow() ? 0 : S(3)));
    box.corner.y = int16_t(box.corner.y + S(76));
    box.extent.height = int16_t(S(65));
    SetClipRect(&box);
    const MasterShip* m = MasterAt(ship);
    if (!m) {
        BatchScope batch;
        FillRectIn(kBlack, 0, 0, S(64), S(65));
        ClearShipStatusBox(0);
        SetForegroundColor(kBlack);
        DrawRectOutlineXYWH(S(3), S(4), S(57), S(60), ResolutionFactor == 2);
        int first = 0, second = 0;
        // The row means something only when the cursor is in the edit area or the grid. For the
        // other menu items row 0 is passed, which selects the help for ship cells.
        ShipInfoHelpStrings(state && state->menuItem >= MELEE_ITEM_EDIT ? state->row : 0, &first, &second);
        Font* font = KernelFonts[FONT_TINY] ? KernelFonts[FONT_TINY] : g_gfx.micro;
        TextAt(font, kBlack, S(32), S(32), ALIGN_CENTER, GameString(first));
        TextAt(font, kBlack, S(32), S(41), ALIGN_CENTER, GameString(second));
    } else {
        // The block of a species: a descriptor made from the master entry.
        ShipDescriptor d{};
        // The status block draws from a ShipDescriptor, which is filled here on the stack from the
        // master entry. The strings and icons are borrowed pointers and stay owned by the master
        // list.
        d.shipClass = m->shipClass;
        d.shipFlags = m->shipFlags;
        d.cost = m->cost;
        d.crew = m->crew;
        d.maxCrew = m->maxCrew;
        d.energy = m->energy;
        d.maxEnergy = m->maxEnergy;
        d.raceStrings = m->raceStrings;
        d.icons = m->icons;
        d.meleeIcons = m->meleeIcons;
        DrawShipStatusBlock(&d, nullptr, nullptr, 0);
    }
    SetClipRect(hadClip ? &oldClip : nullptr);
    // The tooltip belongs to the grid window on the screen, so it needs the screen context in
    // place of the status context used above.
    if (m && g_optMeleeToolTips && state && state->menuItem == MELEE_ITEM_GRID) {
        ContextScope screen(ScreenContext);
        BatchScope batch;
        DrawShipTooltipNow(ship);
    }
}

// --- browser ---

void DrawBrowserEntry(const DuelvaneMenuState* state, int i, bool cursor)
{
    // Rows past the end of the list are left alone, so a short list or the last page shows fewer
    // entries.
    if (i < 0 || i >= BROWSER_VISIBLE || state->browserTop + i >= state->browserEnd)
        return;
    const DuelvaneTeam* team = state->browserSlots[i];
    if (!team)
        return;
    const Point at = BrowserEntryPoint(i);
    const int x = at.x, y = at.y;
    const Color colour = cursor ? kCursorEntryColour : kEntryColour;
    // At factor 2 the row is cleared before its text, so that redrawing an entry in another colour
    // doesn't draw over the old letters.
    if (ResolutionFactor == 2)
        ClearBrowserRow(i);
    TextAt(g_gfx.button, colour, x, y, ALIGN_LEFT, team->name);
    char value[16];
    std::snprintf(value, sizeof value, "%u", unsigned(DuelvaneTeam_sumCosts(team)));
    TextAt(g_gfx.button, colour, FleetsRight(), y, ALIGN_RIGHT, value);
    // The narrow layout has room for twelve icons, matching the twelve slots its fleet view shows.
    const int most = FleetLayoutNarrow() ? 12 : DUELVANE_FLEET_SIZE;
    int n = 0;
    for (int s = 0; s < DUELVANE_FLEET_SIZE && n < most; ++s) {
        const uint8_t ship = DuelvaneTeam_shipAt(team, s);
        Frame* icon = ship <= DUELVANE_MAX_SHIP ? MasterShipIcons(ship) : nullptr;
        // Empty slots and species without an icon take no space. Ships in slots 0 and 5 are drawn
        // side by side as icons 0 and 1, because n counts icons and s counts slots.
        if (!icon)
            continue;
        StampTopLeft(icon, x + S(1 + 17 * n), y + S(4));
        ++n;
    }
}

void DrawBrowserLegend(const Rect& area)
{
    // All three strings are checked before anything is drawn, so the legend appears complete or
    // not at all.
    const char* texts[3] = {GameString(555), GameString(556), GameString(557)};
    for (const char* t : texts)
        if (!t || !*t)
            return;
    const MenuGlyphAtlases atlases{FrameOf(g_gfx.keys, 0), FrameOf(g_gfx.axes, 0), FrameOf(g_gfx.buttons, 0)};
    Frame* glyphs[3] = {GetMenuControlGlyph(KEY_MENU_SELECT, &atlases), GetMenuControlGlyph(KEY_MENU_CANCEL, &atlases),
                        FrameOf(g_gfx.special, 0)};
    // Runs along the bottom of the browser: x moves on by the measured size of each glyph and
    // text, so a long key name pushes the following parts right. A missing glyph leaves just its
    // text.
    int x = area.corner.x + S(6);
    const int bottom = area.corner.y + area.extent.height - S(4);
    Font* font = g_gfx.micro;
    for (int i = 0; i < 3; ++i) {
        Rect b{};
        if (glyphs[i] && GetFrameBounds(glyphs[i], &b)) {
            StampTopLeft(glyphs[i], x, bottom - b.extent.height);
            x += b.extent.width + S(2);
        }
        TextAt(font, kEntryColour, x, bottom - S(2), ALIGN_LEFT, texts[i]);
        x += TextWidth(font, texts[i]) + S(10);
    }
}

// --- the whole screen ---

void DrawTitle(void)
{
    const char* title = GameString(544);
    if (!title || !*title)
        return;
    GradientTextAt(g_gfx.title, FrameOf(g_gfx.gradient, 7), Rgb(0xFF, 0xFF, 0x80), ScreenWidth / 2, S(14), ALIGN_CENTER,
                   title);
}

Rect StatusArea(void)
{
    // 39 units high from 201, so it ends at 240 units.
    return MakeRect(BaseX() + S(1), S(201), FleetsRight() - BaseX(), S(39));
}

void DrawStatusNow(void)
{
    const Rect area = StatusArea();
    FillRectIn(kBlack, area);
    if (!g_statusText[0] || !g_gfx.button)
        return;
    // Word-wrapped to the area's width.
    const int width = area.extent.width - S(4);
    const char* p = g_statusText;
    int y = area.corner.y + S(10);
    // Lines start 10 units down and 10 apart while the baseline is less than 43 units below the
    // top, which gives four lines. Text beyond that is not shown.
    while (*p && y < area.corner.y + area.extent.height + S(4)) {
        char line[256];
        // Here n is the number of bytes that fit and best the last place where the line may break.
        // If "red bl" fits but "red blu" does not, n stops at 6 and best is 3, so "red" is drawn
        // and "blue" starts the next line.
        size_t best = 0, n = 0;
        while (p[n] && n < sizeof line - 1) {
            line[n] = p[n];
            line[n + 1] = '\0';
            if (TextWidth(g_gfx.button, line) > width)
                break;
            ++n;
            if (!p[n] || p[n] == ' ')
                best = n;
        }
        if (!p[n])
            best = n;
        // At least one byte is taken even when nothing fits, otherwise p would stand still and the
        // same line would repeat down the area.
        if (best == 0)
            best = n ? n : 1;  // a word wider than the line is cut
        std::memcpy(line, p, best);
        line[best] = '\0';
        TextAt(g_gfx.button, Rgb(0x00, 0xA5, 0x00), area.corner.x + S(2), y, ALIGN_LEFT, line);
        p += best;
        // Drops the spaces at the break so that the next line starts with a letter.
        while (*p == ' ')
            ++p;
        y += S(10);
    }
}

void DrawItemNow(int item, bool highlighted);

void DrawWholeNow(const Rect* rect)
{
    // A null rectangle means a full repaint, which also clears the screen and draws the title.
    // With a rectangle the same steps run clipped to it. The order is from back to front:
    // background, boxes, fleets, buttons, then the grid window.
    const Rect area = rect ? *rect : WholeScreen();
    ClipScope clip(rect);
    DuelvaneMenuState* state = g_duelvaneMenu;
    if (!rect) {
        SetForegroundColor(kBlack);
        ClearDrawableArea();
    }
    StampAt(MenuFrame(0), 0, 0);
    const int columns = FleetColumns();
    for (int i = 0; i < 2; ++i) {
        DrawControlTypeBoxNow(i, state && state->menuItem == (i == 1 ? MELEE_ITEM_CONTROL1 : MELEE_ITEM_CONTROL0));
        if (!state)
            continue;
        for (int s = 0; s < 2 * columns; ++s) {
            const Rect cell = FleetCellRect(i, s / columns, s % columns);
            // Cells outside the area are skipped to save work; the clip would hide them anyway.
            // They are painted plain, so the cursor's cell shows its highlight again when it is
            // next drawn highlighted.
            if (Intersects(cell, area))
                DrawFleetCellNow(i, s, DuelvaneSetup_shipAt(state->setup, i, s), false);
        }
        // Keeps the edit colours and the cursor when the screen is repainted while this team's
        // name is being typed.
        const bool editing = state->nameCursor != 0xFFFF && state->teamIndex == i;
        DrawTeamNameFieldNow(state, i, editing ? FIELD_EDIT : FIELD_NORMAL, nullptr);
        DrawTotalCostNow(state, i, FIELD_NORMAL);
    }
    for (int item : {MELEE_ITEM_NET1, MELEE_ITEM_SAVE0, MELEE_ITEM_LOAD0, MELEE_ITEM_BATTLE, MELEE_ITEM_LOAD1,
                     MELEE_ITEM_SAVE1, MELEE_ITEM_QUIT})
        DrawItemNow(item, state && state->menuItem == item);
    if (!rect)
        DrawTitle();
    // Comes after the fleets and buttons because the window lies over them.
    if (state && state->menuItem == MELEE_ITEM_GRID)
        DrawShipGridWindowNow(state);
    if (Intersects(StatusArea(), area))
        DrawStatusNow();
    DrawBorderBars(0);
}

void DrawItemNow(int item, bool highlighted)
{
    // Plain and highlighted frame of each item, indexed by the item's number, so the rows must
    // keep the order in which the items are numbered. The control items are handled before the
    // table is read.
    static const int kFrames[9][2] = {{35, 36}, {0, 0}, {18, 20}, {17, 19}, {25, 26},
                                      {22, 24}, {21, 23}, {0, 0}, {29, 30}};
    DuelvaneMenuState* state = g_duelvaneMenu;
    if (item == MELEE_ITEM_CONTROL1 || item == MELEE_ITEM_CONTROL0) {
        DrawControlTypeBoxNow(item == MELEE_ITEM_CONTROL1 ? 1 : 0, highlighted);
    } else if (item >= 0 && item < 9) {
        DrawMenuFrame(kFrames[item][highlighted ? 1 : 0], highlighted);
    } else if (item == MELEE_ITEM_GRID && state) {
        // For the grid, highlighted means the silhouette, so the flag is turned round for a
        // parameter that asks for the plain icon.
        DrawShipGridCellNow(state->shipUnderCursor, !highlighted);
    } else if (item == MELEE_ITEM_EDIT && state) {
        // Rows above the name row are ship cells. On the name row the name and the value light up
        // together, but not during editing, when a blink would paint over the edit field.
        if (state->row < FLEET_NAME_ROW) {
            const int slot = state->row * FleetColumns() + state->column;
            DrawFleetCellNow(state->teamIndex, slot, DuelvaneSetup_shipAt(state->setup, state->teamIndex, slot),
                             highlighted);
        } else if (state->nameCursor == 0xFFFF) {
            DrawTeamNameFieldNow(state, state->teamIndex, highlighted ? FIELD_HIGHLIGHT : FIELD_NORMAL, nullptr);
            DrawTotalCostNow(state, state->teamIndex, highlighted ? FIELD_HIGHLIGHT : FIELD_NORMAL);
        }
    }
}

}  // namespace

void LoadFleetScreenGraphics(void)
{
    // The casts are unchecked: each name has to refer to a resource of the type it is stored as.
    g_gfx.menu = static_cast<Drawable*>(LoadGfxResource("graphics.meleemenu"));
    g_gfx.keys = static_cast<Drawable*>(LoadGfxResource("graphics.keyatlas"));
    g_gfx.axes = static_cast<Drawable*>(LoadGfxResource("graphics.axisatlas"));
    g_gfx.buttons = static_cast<Drawable*>(LoadGfxResource("graphics.buttonatlas"));
    g_gfx.special = static_cast<Drawable*>(LoadGfxResource("graphics.specialatlas"));
    g_gfx.gradient = static_cast<Drawable*>(LoadGfxResource("graphics.fontgradient"));
    g_gfx.button = static_cast<Font*>(LoadGfxResource("font.button"));
    g_gfx.micro = static_cast<Font*>(LoadGfxResource("font.micro.thin"));
    g_gfx.title = static_cast<Font*>(LoadGfxResource("font.melee.title"));
    g_statusText[0] = '\0';
    g_gridColour = 0;
}

void FreeFleetScreenGraphics(void)
{
    for (Drawable* d : {g_gfx.menu, g_gfx.keys, g_gfx.axes, g_gfx.buttons, g_gfx.special, g_gfx.gradient})
        if (d)
            DeleteDrawable(d);
    for (Font* f : {g_gfx.button, g_gfx.micro, g_gfx.title})
        if (f)
            DeleteFont(f);
    // Clears the pointers after deleting, so a second call finds nothing to free and FrameOf no
    // longer reaches deleted drawables.
    g_gfx = FleetGraphics{};
}

bool FleetLayoutNarrow(void) { return WindowType == 1; }

// Two rows of seven show all 14 slots, two rows of six the first 12. Slot numbers are turned into
// rows and columns with this value, so it must be the same wherever a slot is computed.
int FleetColumns(void) { return FleetLayoutNarrow() ? 6 : 7; }

Rect FleetCellRect(int team, int row, int column)
{
    // The value b is both the space above the first team and the gap before the second. In the
    // wide layout team 1 starts at 21 + 71 + 21 = 113 units, so its cell in row 1, column 2 is at
    // (74, 148). Cells are 34 units wide with 1 unit between them.
    const bool narrow = FleetLayoutNarrow();
    const int b = narrow ? 22 : 21;
    return MakeRect(BaseX() + S(35 * column + (narrow ? 2 : 4)), S(b + team * (71 + b) + 35 * row), S(34), S(34));
}

Rect TeamNameFieldRect(int team)
{
    // The name row is placed as if it were one more row of cells. The 44 units taken off are the
    // value field's 42 and the 2 between them: in the wide layout the row is 244 wide, the name
    // gets 200 and the value ends flush with the last cell.
    const Rect first = FleetCellRect(team, FLEET_NAME_ROW, 0);
    const Rect last = FleetCellRect(team, FLEET_NAME_ROW, FleetColumns() - 1);
    const int width = last.corner.x + last.extent.width - first.corner.x;
    return MakeRect(first.corner.x, first.corner.y + S(1), width - S(44), S(12));
}

Rect TeamValueFieldRect(int team)
{
    const Rect name = TeamNameFieldRect(team);
    return MakeRect(name.corner.x + name.extent.width + S(2), name.corner.y, S(42), name.extent.height);
}

Rect ShipGridRect(int editedTeam)
{
    // This size is used when the grid's frame is missing, so the window still has a place and its
    // cells can be laid out.
    Rect bounds = MakeRect(0, 0, S(128), S(96));
    if (Frame* back = MenuFrame(27))
        GetFrameBounds(back, &bounds);
    const Rect top = FleetCellRect(0, 0, 0);
    const Rect last = FleetCellRect(1, 0, FleetColumns() - 1);
    const Rect bottomName = TeamNameFieldRect(1);
    const int left = top.corner.x, right = last.corner.x + last.extent.width;
    const int unionTop = top.corner.y, unionBottom = bottomName.corner.y + bottomName.extent.height;
    const int x = left + (right - left - bounds.extent.width) / 2;
    // The window goes over the other team: at the bottom while team 0 is edited, at the top while
    // team 1 is, so the fleet being changed stays in view. It is centred across the cells.
    const int y = editedTeam == 0 ? unionBottom - bounds.extent.height : unionTop;
    return MakeRect(x, y, bounds.extent.width, bounds.extent.height);
}

Rect MeleeMenuFrameRect(int frame)
{
    // Stays all zero when the frame is missing.
    Rect r{};
    if (Frame* f = MenuFrame(frame))
        GetFrameBounds(f, &r);
    return r;
}

void DrawFleetCell(int team, int slot, uint8_t ship, bool highlighted)
{
    ScreenDrawing d;
    if (d)
        DrawFleetCellNow(team, slot, ship, highlighted);
}

void DrawCursorFleetCell(const DuelvaneMenuState* state, bool highlighted)
{
    // On the name row there is no cell under the cursor, so nothing is drawn.
    if (!state || state->row >= FLEET_NAME_ROW)
        return;
    const int slot = state->row * FleetColumns() + state->column;
    DrawFleetCell(state->teamIndex, slot, DuelvaneSetup_shipAt(state->setup, state->teamIndex, slot), highlighted);
}

void DrawFleetSlot(const DuelvaneSetup* setup, int team, int slot)
{
    const int columns = FleetColumns();
    if (!setup || slot < 0 || slot >= 2 * columns)
        return;  // the narrow layout hides the last two slots
    if (CoveredByWindow(SlotRect(team, slot)))
        return;
    const uint8_t ship = DuelvaneSetup_shipAt(setup, team, slot);
    // A ship covers its cell and can be drawn directly. An emptied slot goes through a clipped
    // repaint of the menu instead, which brings back the background before the empty cell.
    if (ship <= DUELVANE_MAX_SHIP) {
        DrawFleetCell(team, slot, ship, false);
        return;
    }
    const Rect cell = FleetCellRect(team, slot / columns, slot % columns);
    DrawWholeDuelvaneMenu(&cell);
}

void DrawTotalCost(const DuelvaneMenuState* state, int team, int mode)
{
    if (CoveredByWindow(TeamValueFieldRect(team)))
        return;
    // The repaint opens its own drawing scope, so it is called before one is opened here. It draws
    // the value in its normal form over a fresh background.
    if (mode == FIELD_ERASE) {
        const Rect r = TeamValueFieldRect(team);
        DrawWholeDuelvaneMenu(&r);
        return;
    }
    ScreenDrawing d;
    if (d)
        DrawTotalCostNow(state, team, mode);
}

void DrawTeamNameField(const DuelvaneMenuState* state, int team, int mode, const char* text)
{
    if (CoveredByWindow(TeamNameFieldRect(team)))
        return;
    if (mode == FIELD_ERASE) {
        const Rect r = TeamNameFieldRect(team);
        DrawWholeDuelvaneMenu(&r);
        return;
    }
    ScreenDrawing d;
    if (d)
        DrawTeamNameFieldNow(state, team, mode, text);
}

Rect NameCursorRect(const char* text, int cursor, bool block, int team)
{
    const Rect field = TeamNameFieldRect(team);
    if (!text)
        text = "";
    // The cursor counts characters, not bytes: position 2 in a name that begins with a two-byte
    // letter and a one-byte letter is 3 bytes in. A negative position is taken as 0.
    const char* at = Utf8_skipChars(text, size_t(cursor < 0 ? 0 : cursor));
    char before[64];
    // Copies the text before the cursor to measure it, cut to 63 bytes to leave room for the
    // terminator.
    const size_t n = std::min<size_t>(size_t(at - text), sizeof before - 1);
    std::memcpy(before, text, n);
    before[n] = '\0';
    const int x = field.corner.x + S(1) + TextWidth(g_gfx.button, before);
    int width = S(1);
    if (block) {
        const char* next = at;
        if (*next)
            Utf8_decodeNext(&next);
        char ch[8] = {};
        std::memcpy(ch, at, std::min<size_t>(size_t(next - at), 6));
        // A block cursor is as wide as the character it stands on, 5 units at the end of the text,
        // and never thinner than the bar.
        width = std::max(S(1), *ch ? TextWidth(g_gfx.button, ch) : S(5));
    }
    return MakeRect(x, field.corner.y + S(1), width, field.extent.height - S(2));
}

void DrawShipGridCell(uint32_t ship, bool plain)
{
    ScreenDrawing d;
    if (d)
        DrawShipGridCellNow(ship, plain);
}

void DrawShipGridWindow(DuelvaneMenuState* state)
{
    {
        // The inner braces end the batch and restore the context before the ship information
        // switches to the status context. The state must not be null here.
        ScreenDrawing d;
        if (d)
            DrawShipGridWindowNow(state);
    }
    ShowShipInfo(state, state->shipUnderCursor);
    // With this menu setting the cursor's silhouette is drawn at once, without waiting for the
    // next blink.
    if (g_optTextMenu == 1)
        DrawShipGridCell(state->shipUnderCursor, false);
}

void ShipInfoHelpStrings(uint16_t row, int* first, int* second)
{
    const bool nameRow = row >= FLEET_NAME_ROW;
    *first = nameRow ? 537 : 535;
    *second = nameRow ? 538 : 536;
}

int ShipTooltipLines(uint32_t masterShip, char (*lines)[64], int capacity)
{
    const MasterShip* m = MasterAt(masterShip);
    if (!m || capacity <= 0)
        return 0;
    // The first line joins strings 0 and 3 of the species; the table's last string follows, split
    // at its line breaks. If that string is "a\nb", three lines come back. Lines are cut to 63
    // bytes, and those beyond the capacity are dropped.
    int n = 0;
    std::snprintf(lines[n++], 64, "%s %s", RaceText(m, 0), RaceText(m, 3));
    const int count = m->raceStrings ? StrEntry_tableCount(m->raceStrings) : 0;
    const char* last = count > 0 ? RaceText(m, count - 1) : "";
    while (*last && n < capacity) {
        const char* end = std::strchr(last, '\n');
        const size_t len = end ? size_t(end - last) : std::strlen(last);
        std::snprintf(lines[n++], 64, "%.*s", int(std::min<size_t>(len, 63)), last);
        last = end ? end + 1 : last + len;
    }
    return n;
}

void DrawShipTooltip(uint32_t masterShip)
{
    ScreenDrawing d;
    if (d)
        DrawShipTooltipNow(masterShip);
}

void ShowShipInfo(DuelvaneMenuState* state, uint32_t ship) { ShowShipInfoNow(state, ship); }

void ShowCurrentCellInfo(DuelvaneMenuState* state)
{
    // Stores the result in the state, because later repaints and the grid read it from there. The
    // name row stores 0xFF, which has no species, so the help text is shown in place of a ship.
    state->shipUnderCursor =
        state->row < FLEET_NAME_ROW
            ? DuelvaneSetup_shipAt(state->setup, state->teamIndex, state->row * FleetColumns() + state->column)
            : 0xFF;
    ShowShipInfo(state, state->shipUnderCursor);
}

void DrawMenuItem(int item, bool highlighted)
{
    ScreenDrawing d;
    if (d)
        DrawItemNow(item, highlighted);
}

void DrawControlTypeBox(int player, bool highlighted)
{
    ScreenDrawing d;
    if (d)
        DrawControlTypeBoxNow(player, highlighted);
}

void DrawWholeDuelvaneMenu(const Rect* rect)
{
    {
        ScreenDrawing d;
        if (!d)
            return;
        DrawWholeNow(rect);
    }
    DuelvaneMenuState* state = g_duelvaneMenu;
    if (state) {
        // The ship information box in screen coordinates, 3 units from the right edge. It is
        // refreshed only when the redrawn area touches it or, with the grid open, the tooltip's
        // place.
        const Rect box = MakeRect(ScreenWidth - S(64) - S(3), S(76), S(64), S(65));
        if (!rect || Intersects(*rect, box) ||
            (state->menuItem == MELEE_ITEM_GRID && Intersects(*rect, MeleeMenuFrameRect(39))))
            ShowShipInfo(state, state->shipUnderCursor);
    }
}

void BlinkMenuItem(DuelvaneMenuState* state)
{
    const TimeCount now = TimeCount_now();
    // The grid's fading silhouette needs quicker steps than a plain on and off blink.
    const TimeCount period = state->menuItem == MELEE_ITEM_GRID && !PcMenuLook() ? 52 : 93;
    if (now - state->lastBlink < period) {
        // Too early to blink, so the input loop is asked to come back when the period ends: after
        // a blink at 1000 with period 93, a call at 1040 asks for 1093.
        InputLoop_wakeBy(state->lastBlink + period);
        return;
    }
    state->lastBlink = now;
    InputLoop_wakeBy(now + period);
    state->highlighted ^= 1;
    if (state->menuItem == MELEE_ITEM_GRID) {
        // Normal: a filled silhouette; highlighted: the plain icon with the
        // "pc" look, another filled silhouette otherwise.
        DrawShipGridCell(state->shipUnderCursor, state->highlighted && PcMenuLook());
        return;
    }
    DrawMenuItem(state->menuItem, state->highlighted != 0);
}

void DrawTeamBrowser(const DuelvaneMenuState* state)
{
    ScreenDrawing d;
    if (!d || !state)
        return;
    // Without the browser's frame there is no background or legend, but the entries are still
    // listed.
    Frame* back = MenuFrame(28);
    Rect area;
    if (back && GetFrameBounds(back, &area)) {
        StampAt(back, 0, 0);
        DrawBrowserLegend(area);
    }
    for (int i = 0; i < BROWSER_VISIBLE; ++i)
        DrawBrowserEntry(state, i, state->browserTop + i == state->browserCursor);
}

void DrawTeamBrowserCursor(const DuelvaneMenuState* state, bool highlighted)
{
    ScreenDrawing d;
    if (!d || !state)
        return;
    // The cursor is an index into the whole list, while rows count from the top entry shown: top
    // 10 and cursor 12 give row 2.
    const int i = int(state->browserCursor) - int(state->browserTop);
    if (ResolutionFactor != 2)
        ClearBrowserRow(i);  // its text is drawn over itself (the entry clears it at factor 2)
    DrawBrowserEntry(state, i, highlighted);
}

void ShowStatusText(const char* text)
{
    // The text is stored before the screen is tested, so CurrentStatusText returns it even when
    // nothing can be drawn. Null clears the line, and longer texts are cut to 255 bytes.
    std::snprintf(g_statusText, sizeof g_statusText, "%s", text ? text : "");
    ScreenDrawing d;
    if (d)
        DrawStatusNow();
}

const char* CurrentStatusText(void) { return g_statusText; }

void DrawRemotePausedNotice(void)
{
    if (!SpaceContext)
        return;
    const char* text = GameString(584);
    if (!text || !*text)
        return;
    const int u = 1 << ResolutionFactor;
    GraphicsContext* old = SetGraphicsContext(SpaceContext);
    BeginDrawBatch();
    const Color oldColour = SetForegroundColor(Color{0x30, 0x30, 0x30, 0xFF});
    // Centred in the space window, left of the status panel.
    const int margin = WindowType == 1 ? 16 * u : 0;
    // Leaves out the 64 units of the status panel and, in the narrow layout, a margin on both
    // sides. On a wide 320 by 240 screen at factor 0 the window is 256 by 240 and the box lands at
    // (88, 112).
    const int windowWidth = ScreenWidth - 64 * u - 2 * margin, windowHeight = ScreenHeight - 2 * margin;
    const int w = 80 * u, h = 16 * u;
    const int x = (windowWidth - w) / 2, y = (windowHeight - h) / 2;
    DrawFilledRectXYWH(x, y, w, h);
    Font* oldFont = SelectFont(KernelFonts[FONT_KELVAST]);
    SetForegroundColor(Color{0xFF, 0xFF, 0xFF, 0xFF});
    TextRun run{{int16_t(x + w / 2), int16_t(y + 11 * u)}, text, ALIGN_CENTER, 0xFFFF};
    DrawTextRun(&run);
    // Font, colour, batch and context are put back in the reverse order of their setting, because
    // the drawing that follows in the space context relies on its own.
    SelectFont(oldFont);
    SetForegroundColor(oldColour);
    EndDrawBatch();
    SetGraphicsContext(old);
}
