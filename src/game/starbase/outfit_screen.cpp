/*
 * Runs the starbase screen where the player trades fuel and fits or removes flagship parts. The
 * menu loop calls the function held in base.inputFunc: DoOutfit draws the screen on its first call
 * and then works the four-item menu, and EnterPlacement hands over to ModulePlacementInput until a
 * cancel, abort or load hands back. The mode field carries the state through both: a menu item or
 * the fuel trade in DoOutfit, a row or a part kind in placement. The cursor is erased by
 * repainting a clipped area of the flagship picture, so its drawables stay loaded until
 * LeaveOutfit frees them.
 */
#include "game/starbase/outfit_screen.h"

#include <cstdio>
#include <cstring>

#include "core/runtime/log.h"
#include "core/options/option_globals.h"
#include "core/runtime/timing.h"
#include "core/startup/startup_globals.h"
#include "game/starbase/outfit_trade.h"
#include "game/starbase/starbase_menu_state.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_hooks.h"
#include "game/state/game_sound.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"
#include "game/ui/bevel_box.h"
#include "game/ui/flagship_panel.h"
#include "game/ui/flagship_stats.h"
#include "game/ui/input_loop.h"
#include "game/ui/panel_draw.h"
#include "game/ui/panel_menus.h"
#include "game/ui/screen_frame.h"
#include "game/ui/sis_flashes.h"
#include "game/ui/sis_title_box.h"
#include "graphics/drawing/crossfade.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/text/font.h"
#include "graphics/text/text_run.h"
#include "media/sound/music_resume.h"
#include "media/sound/sound_resources.h"

namespace {

constexpr int OUTFIT_MENU = 21;
enum OutfitMode : uint8_t { MODE_FUEL, MODE_MODULES, MODE_OPTIONS, MODE_EXIT, MODE_FUEL_TRADE };
constexpr int BOMB_PICTURE = 55;
constexpr int LANDER_PICTURE = 22;
constexpr int LANDER_OUTLINE_PICTURE = 23;
constexpr TimeCount MENU_PAUSE = 28;

int F(void) { return ResolutionFactor; }
// Scales a length in base units to the screen: with a ResolutionFactor of 2, S(12) is 48.
int S(int v) { return v << F(); }
bool DosLook(void) { return WindowType == 0; }
bool PartListShown(void) { return DosLook() || g_optDosMenus; }
bool AbortOrLoad(void) { return ActivityFlagsSet(CHECK_ABORT | CHECK_LOAD); }
bool Pulsed(int key) { return RepeatedInputState.cells[MenuCell(key)] != 0; }

// The input functions get the loop's base state and cast it back, so they may only be given the
// state of a StarbaseMenuState, with base at its start.
StarbaseMenuState* Menu(MenuLoopState* s) { return reinterpret_cast<StarbaseMenuState*>(s); }

// The menu moves by one item: up or left back, down or right on.
int StepOfMenuKeys(void)
{
    // Back is tested first and wins when keys of both directions are down.
    if (Pulsed(KEY_MENU_UP) || Pulsed(KEY_MENU_LEFT))
        return -1;
    if (Pulsed(KEY_MENU_DOWN) || Pulsed(KEY_MENU_RIGHT))
        return 1;
    return 0;
}

// A second pointer to the menu state's part pictures, for DrawLanderBay when it is called without
// a state. The menu state owns the drawable.
Drawable* g_partPictures = nullptr;  // while the screen is up
Font* g_moduleFont = nullptr;        // "font.module", outside the DOS look

// The font of the part descriptions: the module font where it is loaded.
Font* DescriptionFont(void) { return g_moduleFont ? g_moduleFont : KernelFonts[FONT_TINY]; }
// The first kind on the five-row page. It is only ever set to 0 or a multiple of 5, so the pages
// start at 0, 5 and 10.
int g_partListFirst = 0;
int g_partListSelected = 0;

Frame* PartFrame(Drawable* parts, int index)
{
    // maxIndex is the last valid index, not a count, so an index equal to it is accepted.
    if (!parts || index < 0 || index > parts->maxIndex)
        return nullptr;
    return GetFrameAt(GetFirstFrame(parts), static_cast<uint16_t>(index));
}

const char* Str(int n)
{
    // Callers pass the text on to snprintf and strlen, which must not get a null pointer.
    const char* s = GameString(n);
    return s ? s : "";
}

// The flagship picture lives in the space window.
GraphicsContext* PictureContext(void) { return SpaceContext ? SpaceContext : ScreenContext; }

void FlashFuel(bool on)
{
    // A null rectangle ends the flashing.
    if (!on) {
        SetSisFlashRect(nullptr, 0);
        return;
    }
    Rect r{};
    GetSisNumberRect(&r, 1);
    SetSisFlashRect(&r, 0);
}

void DrawOutfitMenu(int item)
{
    DrawStarbaseMenuBox(OUTFIT_MENU, item);
}

void RedrawTanks(void)
{
    // Fuel trading and the refill options call this from outside the picture's context, so it is
    // selected here. DrawFlagshipPicture is already in it and draws the tanks directly.
    ContextScope scope(PictureContext());
    DrawFuelInTanks(0);
}

void DrawInstalledParts(StarbaseMenuState* m)
{
    // In all three slot tables a value below PART_EMPTY_DRIVE is a fitted part; anything from
    // there up is skipped.
    const DurUruru& sis = GlobData.sis;
    for (int i = 0; i < 11; ++i)
        if (sis.driveSlots[i] < PART_EMPTY_DRIVE)
            DrawFlagshipPart(m->partPictures, sis.driveSlots[i], i, false);
    for (int i = 0; i < 8; ++i)
        if (sis.jetSlots[i] < PART_EMPTY_DRIVE)
            DrawFlagshipPart(m->partPictures, sis.jetSlots[i], i, false);
    for (int i = 0; i < 16; ++i)
        if (sis.moduleSlots[i] < PART_EMPTY_DRIVE)
            DrawFlagshipPart(m->partPictures, sis.moduleSlots[i], i, false);
}

// The flagship picture with everything fitted into it, its name and its
// statistics, in the picture's context: what the screen shows there
// without the cursor.
void DrawFlagshipPicture(StarbaseMenuState* m)
{
    SetBackgroundColor(Rgb(0, 0, 0));
    ClearDrawableArea();
    if (Drawable* outfit = m->shipPicture) {
        // The second frame is used only if the option asks for it and the drawable has one;
        // otherwise frame 0.
        const int frame = g_optFlagshipColor == 1 && outfit->maxIndex >= 1 ? 1 : 0;
        // With WindowType 1 the ship moves 13 units left. FlagshipPartPlace and LanderBayPlace
        // carry the same 13 units, so the three must change together or parts land beside their
        // slots.
        StampTopLeft(PartFrame(outfit, frame), WindowType == 1 ? (3 - 16) * S(1) : 0, 0);
    }
    DrawInstalledParts(m);
    DrawFuelInTanks(0);
    DrawLanderBay(m);
    if (getGameState("VYLLIX_BOMB_STATE") < 3) {
        const uint32_t shields = getGameState("LANDER_SHIELDS");
        // Each set bit of LANDER_SHIELDS stamps its own picture: a value of 5 is bits 1 and 4 and
        // stamps pictures 52 and 53.
        const struct { uint32_t bit; int picture; } kShields[] = {{2, 51}, {1, 52}, {4, 53}, {8, 54}};
        for (const auto& s : kShields)
            if (shields & s.bit)
                StampAt(PartFrame(m->partPictures, s.picture), 0, 0);
    }
    // The ship's name and the statistics go over the picture's edges (in
    // the DOS look the module row reaches under the name).
    RedrawOutfitShipName();
    DrawFlagshipStats();
}

// Draws the flagship picture again inside `area` of the picture's context
// (in its coordinates) and nowhere else: whatever a cursor or a part that
// went left there is gone.
void RepaintFlagshipArea(StarbaseMenuState* m, const Rect& area)
{
    ContextScope scope(PictureContext());
    Rect oldClip{};
    const bool hadClip = GetClipRect(&oldClip);
    // The area counts from the old clip's corner: an area at (30, 5) under an old clip at (10, 20)
    // is wanted at (40, 25).
    const Rect wanted{{static_cast<int16_t>(oldClip.corner.x + area.corner.x),
                       static_cast<int16_t>(oldClip.corner.y + area.corner.y)},
                      area.extent};
    Rect clip{};
    if (!IntersectRects(&wanted, &oldClip, &clip))
        return;
    // The clip's corner is the drawing origin: the origin moves back by as
    // much, so that the picture keeps its place.
    const Point oldOrigin = SetDrawOrigin(Point{0, 0});
    // In that example, with nothing trimmed, the origin moves by (-30, -5), so the picture's point
    // (30, 5) falls on the new clip's corner.
    SetDrawOrigin(Point{static_cast<int16_t>(oldOrigin.x - (clip.corner.x - oldClip.corner.x)),
                        static_cast<int16_t>(oldOrigin.y - (clip.corner.y - oldClip.corner.y))});
    SetClipRect(&clip);
    {
        // The inner block ends the batch while the narrowed clip and shifted origin are still set;
        // they are put back only after it.
        BatchScope batch;
        DrawFlagshipPicture(m);
    }
    SetDrawOrigin(oldOrigin);
    SetClipRect(hadClip ? &oldClip : nullptr);
}

// Where a part of `kind` at `slot` lies in the picture (nothing for a kind
// without a picture).
Rect PartArea(StarbaseMenuState* m, int kind, int slot)
{
    // Part pictures are numbered one below their kind, so kind 0 asks for index -1 and gets no
    // frame.
    Frame* f = PartFrame(m->partPictures, kind - 1);
    if (!f)
        return Rect{};
    int x = 0;
    int y = 0;
    FlagshipPartPlace(kind, slot, &x, &y);
    // The hot spot is taken off because StampAt draws relative to it, while the area needs the top
    // left corner.
    return MakeRect(x - f->hotSpot.x, y - f->hotSpot.y, f->extent.width, f->extent.height);
}

void AddArea(Rect* to, const Rect& area)
{
    // A part without a frame gives an empty area. It is skipped here so that it cannot stretch the
    // union towards the corner at (0, 0).
    if (area.extent.width <= 0 || area.extent.height <= 0)
        return;
    // The first real area replaces the empty start value for the same reason.
    if (to->extent.width <= 0 || to->extent.height <= 0)
        *to = area;
    else
        UnionRects(to, &area, to);
}

// The place of the cursor in a row: in a slot row every part the slot can
// hold and the empty slot, in the lander row the whole bay with the
// cursor's box round each place (a lander sold or bought changes the last
// place, not the cursor's).
Rect CursorArea(StarbaseMenuState* m, int row)
{
    Rect area{};
    if (row == ROW_LANDER) {
        for (int place = 0; place < MAX_LANDERS; ++place) {
            int x = 0;
            int y = 0;
            LanderBayPlace(place, &x, &y);
            // This must match the box DrawCursor outlines: one unit outside the place on the left
            // and top, 14 by 12 units. A smaller area here would leave pieces of the box behind.
            AddArea(&area, MakeRect(x - S(1), y - S(1), S(14), S(12)));
            for (int picture : {LANDER_PICTURE, LANDER_OUTLINE_PICTURE})
                if (Frame* f = PartFrame(m->partPictures, picture))
                    AddArea(&area, MakeRect(x, y, f->extent.width, f->extent.height));
        }
        return area;
    }
    // The row's empty-slot picture is added by itself; the loop below then adds the kinds that
    // RowOfKind puts in this row.
    const int empty = row == ROW_DRIVE ? PART_EMPTY_DRIVE : row == ROW_JET ? PART_EMPTY_JET : PART_EMPTY_MODULE;
    AddArea(&area, PartArea(m, empty, m->slotCursor));
    for (int kind = PART_THRUSTER; kind <= PART_LAST_MODULE; ++kind)
        if (RowOfKind(kind) == row)
            AddArea(&area, PartArea(m, kind, m->slotCursor));
    return area;
}

// The cursor's slot (or the lander bay) drawn anew as the picture shows
// it, then, with `on`, the cursor over it: the part's outline filled, or a
// box round the lander place.
void DrawCursor(StarbaseMenuState* m, bool on)
{
    // During the part choice mode holds a part kind, which is below ROW_DRIVE, so the row comes
    // from partKind instead.
    const int row = m->mode >= ROW_DRIVE ? m->mode : RowOfKind(m->partKind);
    ContextScope scope(PictureContext());
    BatchScope batch;
    // Repainting first removes the old cursor, so drawing it twice in one place does no harm and
    // turning it off needs no other step.
    RepaintFlagshipArea(m, CursorArea(m, row));
    if (!on)
        return;
    if (row == ROW_LANDER) {
        int x = 0;
        int y = 0;
        LanderBayPlace(m->slotCursor, &x, &y);
        SetForegroundColor(Rgb(0xFF, 0xFF, 0x52));
        DrawRectOutlineXYWH(x - S(1), y - S(1), S(14), S(12), false);
        return;
    }
    // A filled slot is marked with its own part's outline, an empty one with the empty picture of
    // its row.
    const int contents = SlotContents(row, m->slotCursor);
    const int kind = contents < PART_EMPTY_DRIVE ? contents : (row == ROW_DRIVE ? PART_EMPTY_DRIVE
                                                                : row == ROW_JET ? PART_EMPTY_JET
                                                                                 : PART_EMPTY_MODULE);
    DrawFlagshipPart(m->partPictures, kind, m->slotCursor, true);
}

// The status panel as placement shows it once a pick has ended: the whole
// flagship panel drawn anew (its picture of the parts, the landers, the
// gauges, over the DOS look's parts list), the lander's status in the
// lander row, and the menu's box with no part's info left in it.
void ShowPlacementPanel(int row)
{
    if (!StatusContext)
        return;
    ContextScope scope(StatusContext);
    BatchScope batch;
    RefreshSisDisplay(8);
    if (row == ROW_LANDER)
        Hook_drawLanderStatus(0);
    DrawStarbaseMenuBox(255, 1);
}

void DrawOutfitScreen(StarbaseMenuState* m)
{
    m->base.inputFunc = DoOutfit;
    // Set at once, so that the next DoOutfit call reads keys instead of loading and drawing
    // everything again.
    m->initialised = 1;
    m->mode = MODE_FUEL;
    LogMessage(log_Info, "The outfit screen is up.");
    g_partListFirst = 0;
    g_starbaseScreenMarker = 2;
    // A renamed flagship is drawn again under the game options menu.
    SetOptionsRedrawHook(RedrawOutfitShipName);
    // The DOS look never loads this font; DescriptionFont then falls back to the tiny one.
    if (!DosLook() && !m->moduleFont)
        m->moduleFont = static_cast<Font*>(LoadGfxResource("font.module"));
    g_moduleFont = m->moduleFont;
    m->picture = static_cast<Drawable*>(LoadGfxResource("graphics.modulesmenu"));
    m->music = AcquireMusic("music.outfit");
    m->partPictures = static_cast<Drawable*>(LoadGfxResource("graphics.outfitmodules"));
    g_partPictures = m->partPictures;
    // Kept while the screen is up: the cursor's slot is drawn anew from it.
    if (!m->shipPicture)
        m->shipPicture = static_cast<Drawable*>(LoadGfxResource("graphics.outfit"));

    ContextScope screen(ScreenContext);
    CopyScreenToTransition();
    BatchScope batch;
    DrawScreenFrame();
    DrawSisTitle(Str(470));
    DrawSisMessage(Str(468));
    {
        ContextScope picture(PictureContext());
        DrawFlagshipPicture(m);
    }
    DrawOutfitMenu(MODE_FUEL);
    CrossfadeScreen(g_optScrTransition, nullptr);
    if (m->music)
        FadeInGameMusic(m->music, 160);
    SetSisFlashRect(nullptr, 0);
    // Rounds to the nearest 100, the smallest step of the fuel trade: 1249 becomes 1200 and 1250
    // becomes 1300.
    GlobData.sis.fuel = (GlobData.sis.fuel + 50) / 100 * 100;
}

int LeaveOutfit(StarbaseMenuState* m)
{
    if (m->mode <= MODE_OPTIONS)
        DrawOutfitMenu(MODE_EXIT);
    FlashFuel(false);
    // Each resource is freed only if present and its pointer cleared, so a screen left before it
    // was drawn, or left twice, frees nothing wrongly.
    if (m->picture) {
        DeleteDrawable(m->picture);
        m->picture = nullptr;
    }
    // The second pointer is cleared along with the owner, or DrawLanderBay could use freed
    // pictures after the screen is gone.
    if (m->partPictures) {
        DeleteDrawable(m->partPictures);
        m->partPictures = nullptr;
        g_partPictures = nullptr;
    }
    if (m->shipPicture) {
        DeleteDrawable(m->shipPicture);
        m->shipPicture = nullptr;
    }
    SetOptionsRedrawHook(nullptr);
    if (m->music) {
        // The position is remembered before the music stops, and the music is released only once
        // it no longer plays.
        RememberMusicPosition();
        StopGameMusic();
        ReleaseMusic(m->music);
        m->music = nullptr;
    }
    if (m->moduleFont) {
        DeleteFont(m->moduleFont);
        m->moduleFont = nullptr;
    }
    g_moduleFont = nullptr;
    SetOptionsRedrawHook(nullptr);
    g_starbaseScreenMarker = 0;
    return 0;
}

void TradeFuelKeys(void)
{
    // Positive amounts buy and negative ones sell. The keys are tested in order and the first one
    // down decides the amount.
    int32_t wanted = 0;
    const uint32_t fuel = GlobData.sis.fuel;
    if (Pulsed(KEY_MENU_UP))
        wanted = 100;
    else if (Pulsed(KEY_MENU_DOWN))
        wanted = -100;
    else if (Pulsed(KEY_MENU_RIGHT))
        wanted = 1000;
    else if (Pulsed(KEY_MENU_LEFT))
        wanted = -1000;
    else if (Pulsed(KEY_MENU_ZOOM_IN)) {
        // Fills the tanks: with room for 3000 and 1200 aboard, the amount is 1800. Both values are
        // cast first so that the subtraction is signed.
        wanted = static_cast<int32_t>(FuelTankCapacity()) - static_cast<int32_t>(fuel);
        PlayMenuEffect(3);
    } else if (Pulsed(KEY_MENU_ZOOM_OUT)) {
        wanted = -static_cast<int32_t>(fuel);
        PlayMenuEffect(3);
    } else {
        return;
    }
    // A refused trade changes no picture: it only sounds and sets the flash again. The tanks are
    // redrawn after a trade that went through.
    if (!TradeFuel(wanted)) {
        PlayMenuEffect(2);
        FlashFuel(true);
        return;
    }
    RedrawTanks();
}

void CheatRefills(void)
{
    // DoOutfit calls this at the end of its ordinary passes, so the tanks are redrawn only when
    // the fuel really differs from the capacity.
    if (g_optInfiniteFuel && GlobData.sis.fuel != FuelTankCapacity()) {
        GlobData.sis.fuel = FuelTankCapacity();
        RedrawTanks();
    }
    if (g_optInfiniteRU)
        GlobData.sis.resUnits = 1000000;
}

void EnterPlacement(StarbaseMenuState* m)
{
    if (PartListShown()) {
        g_partListFirst = 0;
        g_partListSelected = 0;
    }
    m->mode = ROW_MODULE;
    // Placement starts in the module row, at slot 10 when the bomb is installed and at slot 0
    // otherwise.
    m->slotCursor = static_cast<uint16_t>(BombInstalled() ? 10 : 0);
    // Cleared so that the first placement call draws the cursor and returns without reading keys;
    // the press that chose this menu item is not taken as a slot choice in that call.
    m->initialised = 0;
    m->base.inputFunc = ModulePlacementInput;
}

}  // namespace

void FlagshipPartPlace(int kind, int slot, int* x, int* y)
{
    // The starting values are those of the module row; drives and jets replace them. Slots in all
    // rows are 12 units apart.
    int bx = S(17);
    int by = S(117);
    const int row = RowOfKind(kind);
    if (row == ROW_DRIVE) {
        bx = S(33);
        by = S(86);
    } else if (row == ROW_JET) {
        bx = S(70);
        by = S(94);
    }
    // Jet slot 3 with WindowType 1 lies at 70 - 13 + 3 * 12 = 93 units across and 94 down; with
    // WindowType 0 it lies at 106 across and 94 - 21 = 73 down.
    if (WindowType == 1)
        bx -= S(13);
    else if (WindowType == 0)
        by -= S(21);
    *x = bx + slot * S(12);
    *y = by;
}

void DrawFlagshipPart(Drawable* parts, int kind, int slot, bool highlight)
{
    int x = 0;
    int y = 0;
    FlagshipPartPlace(kind, slot, &x, &y);
    Frame* f = PartFrame(parts, kind - 1);
    if (!f)
        return;
    if (highlight)
        StampFilledAt(f, x, y, Rgb(0xFF, 0xFF, 0x52));
    else
        StampAt(f, x, y);
}

void LanderBayPlace(int place, int* x, int* y)
{
    // The DOS look's flagship picture sits 21 units higher, its lander bay
    // with it.
    static const struct {
        // The columns equal those of the last branch below, 24 + 15 * place, and the row is 67 -
        // 21 = 46.
        int16_t x, y;
    } kDosPlaces[MAX_LANDERS] = {{24, 46}, {39, 46}, {54, 46}, {69, 46}, {84, 46},
                                 {99, 46}, {114, 46}, {129, 46}, {144, 46}, {159, 46}};
    // A place outside the bay falls back to the first one, which also keeps the table index in
    // range.
    if (place < 0 || place >= MAX_LANDERS)
        place = 0;
    if (DosLook()) {
        *x = S(kDosPlaces[place].x);
        *y = S(kDosPlaces[place].y);
        return;
    }
    *x = (WindowType == 1 ? S(11) : S(24)) + place * S(15);
    *y = S(67);
}

void DrawLanderBay(StarbaseMenuState* m)
{
    // Without a menu state the pictures of the open screen are used.
    Drawable* parts = m ? m->partPictures : g_partPictures;
    // The bomb takes the place of the whole bay: its picture is drawn, with two lines of text
    // outside the DOS look, and no lander or outline follows.
    if (BombInstalled()) {
        StampAt(PartFrame(parts, BOMB_PICTURE), 0, 0);
        if (!DosLook()) {
            Font* old = SelectFont(KernelFonts[FONT_TINY]);
            SetForegroundColor(Rgb(0xFF, 0xFF, 0xFF));
            TextRun a{{static_cast<int16_t>(S(64)), static_cast<int16_t>(S(70))}, Str(508), ALIGN_CENTER, 0xFFFF};
            TextRun b{{static_cast<int16_t>(S(64)), static_cast<int16_t>(S(77))}, Str(509), ALIGN_CENTER, 0xFFFF};
            DrawTextRun(&a);
            DrawTextRun(&b);
            SelectFont(old);
        }
        return;
    }
    for (int i = 0; i < MAX_LANDERS; ++i) {
        // With 3 landers, places 0 to 2 show a lander and the places after them an empty outline.
        const int picture = i < GlobData.sis.numLanders ? LANDER_PICTURE : LANDER_OUTLINE_PICTURE;
        int x = 0;
        int y = 0;
        LanderBayPlace(i, &x, &y);
        StampTopLeft(PartFrame(parts, picture), x, y);
    }
}

Rect StarbaseInfoBoxRect(void)
{
    const int u = S(1);
    // The top is 100 units above the screen's bottom with WindowType 1 and 69 otherwise. At 67
    // units high the box ends 33 or 2 units above the bottom.
    const int top = ScreenHeight - (WindowType == 1 ? 88 * u : 57 * u) - 12 * u;
    return MakeRect(2 * u, top, 60 * u, 67 * u);
}

void DrawStarbaseMenuBox(int menu, int item)
{
    // Once an abort or load is pending the panel is left as it is.
    if (!StatusContext || AbortOrLoad())
        return;
    ContextScope scope(StatusContext);
    BatchScope batch;
    // The fill covers the same rectangle as DrawPartInfo, so it wipes a part's picture, words and
    // price before the menu items go in.
    FillRectIn(kPanelGrey, StarbaseInfoBoxRect());
    DrawMenuItems(menu, item);
}

void DrawPartInfo(StarbaseMenuState* m, int kind)
{
    if (!StatusContext)
        return;
    ContextScope scope(StatusContext);
    BatchScope batch;
    const int u = S(1);
    const Rect box = StarbaseInfoBoxRect();
    const int top = box.corner.y;
    FillRectIn(Rgb(0, 0, 0), box);
    // The menu pictures are indexed by the kind itself, unlike the outfit pictures, which are
    // indexed by kind - 1.
    Frame* picture = kind >= 0 && kind < PART_KIND_COUNT && m->picture ? PartFrame(m->picture, kind) : nullptr;
    if (picture)
        StampTopLeft(picture, 20 * u, top + 2 * u);
    else
        FillRectIn(Rgb(0, 0, 0), 20 * u, top + 2 * u, 24 * u, 24 * u);
    // The DOS look stops at the picture, since its parts list gives the name and price. An unknown
    // kind leaves the box black.
    if (DosLook() || kind < 0 || kind >= PART_KIND_COUNT)
        return;
    Font* old = SelectFont(DescriptionFont());
    // strtok writes into the text it splits, so it works on a copy, cut at 127 characters.
    char words[128];
    std::snprintf(words, sizeof words, "%s", Str(494 + kind));
    // Each word gets a line of its own, 7 units apart: top + 34, 41, 48 and 55. A fifth word would
    // fall on the price at top + 62.
    int y = top + 34 * u;
    for (char* w = std::strtok(words, " \n"); w; w = std::strtok(nullptr, " \n")) {
        SetForegroundColor(Rgb(0, 0, 0x40));
        // The dark copy goes down first, one unit right and below, so that the bright word covers
        // it.
        TextRun shadow{{static_cast<int16_t>(33 * u), static_cast<int16_t>(y + u)}, w, ALIGN_CENTER, 0xFFFF};
        DrawTextRun(&shadow);
        SetForegroundColor(Rgb(0x84, 0x84, 0xFF));
        TextRun run{{static_cast<int16_t>(32 * u), static_cast<int16_t>(y)}, w, ALIGN_CENTER, 0xFFFF};
        DrawTextRun(&run);
        y += 7 * u;
    }
    char price[16];
    std::snprintf(price, sizeof price, "%u", PartPrice(kind));
    // The price is red when the resource units do not cover it; an exact match is still green.
    SetForegroundColor(GlobData.sis.resUnits < PartPrice(kind) ? Rgb(0xFF, 0, 0) : Rgb(0, 0xFF, 0));
    TextRun p{{static_cast<int16_t>(32 * u), static_cast<int16_t>(top + 62 * u)}, price, ALIGN_CENTER, 0xFFFF};
    DrawTextRun(&p);
    SelectFont(old);
}

void DrawPartListRow(int kind, int row, bool highlighted)
{
    if (!StatusContext)
        return;
    ContextScope scope(StatusContext);
    const int u = S(1);
    // Rows are 16 units apart and 14 high, which leaves a gap of 2. The fifth row starts at 38 + 4
    // * 16 = 102 units.
    const int y = S(38) + row * S(16);
    FillRectIn(highlighted ? Rgb(0x20, 0x20, 0x60) : Rgb(0x10, 0x10, 0x30), 2 * u, y, 60 * u, 14 * u);
    // The background is already filled here, so a row without a part, or with a part priced 0, is
    // wiped and stays blank.
    if (kind < 0 || kind >= PART_KIND_COUNT || PartPrice(kind) == 0)
        return;
    Font* old = SelectFont(KernelFonts[FONT_TINY]);
    SetForegroundColor(highlighted ? Rgb(0xFF, 0xFF, 0xFF) : Rgb(0xA0, 0xA0, 0xA0));
    // At most 32 characters on the first line, the rest below it.
    const char* full = Str(480 + kind);
    // Room for 32 characters and the terminator; snprintf cuts the rest. A name of 40 characters
    // puts its last 8 on the second line.
    char name[33];
    std::snprintf(name, sizeof name, "%s", full);
    TextRun n{{static_cast<int16_t>(4 * u), static_cast<int16_t>(y + 6 * u)}, name, ALIGN_LEFT, 0xFFFF};
    DrawTextRun(&n);
    if (std::strlen(full) > 32) {
        TextRun rest{{static_cast<int16_t>(4 * u), static_cast<int16_t>(y + 12 * u)}, full + 32, ALIGN_LEFT, 0xFFFF};
        DrawTextRun(&rest);
    }
    char price[16];
    std::snprintf(price, sizeof price, "%u", PartPrice(kind));
    TextRun p{{static_cast<int16_t>(60 * u), static_cast<int16_t>(y + 12 * u)}, price, ALIGN_RIGHT, 0xFFFF};
    DrawTextRun(&p);
    SelectFont(old);
}

void DrawPartList(void)
{
    if (!StatusContext)
        return;
    {
        ContextScope scope(StatusContext);
        Font* old = SelectFont(KernelFonts[FONT_TINY]);
        SetForegroundColor(Rgb(0xFF, 0xFF, 0xFF));
        TextRun title{{static_cast<int16_t>(S(32)), static_cast<int16_t>(S(34))}, Str(479), ALIGN_CENTER, 0xFFFF};
        DrawTextRun(&title);
        SelectFont(old);
    }
    for (int row = 0; row < 5; ++row) {
        const int kind = g_partListFirst + row;
        // The last page starts at 10, so its fifth row would be kind 14. It is passed as -1 and
        // drawn blank.
        DrawPartListRow(kind <= 13 ? kind : -1, row, kind == g_partListSelected);
    }
}

void SelectPartListRow(int index)
{
    if (index < 0 || index > 14)
        return;
    // The page turns only when the choice leaves it: index 7 with the page at 0 gives 7 / 5 * 5 =
    // 5, showing kinds 5 to 9.
    if (index < g_partListFirst || index >= g_partListFirst + 5)
        g_partListFirst = index / 5 * 5;
    g_partListSelected = index;
    DrawPartList();
}

void RedrawOutfitShipName(void) { DrawSisShipName(0, 0); }

void LoadStarbaseFuelPicture(void)
{
    // Loading while the picture is present does nothing, so repeated calls do not leak it; the
    // free function clears the pointer so that it can be loaded again.
    if (!g_fuelTankGraphics)
        g_fuelTankGraphics = static_cast<Drawable*>(LoadGfxResource("graphics.fuel"));
}

void FreeStarbaseFuelPicture(void)
{
    if (g_fuelTankGraphics) {
        DeleteDrawable(g_fuelTankGraphics);
        g_fuelTankGraphics = nullptr;
    }
}

int DoOutfit(MenuLoopState* state)
{
    StarbaseMenuState* m = Menu(state);
    // Tested before the first drawing, so an abort never loads the screen's graphics. Leaving
    // returns 0; the other paths return 1 and are called again.
    if (ActivityFlagsSet(CHECK_ABORT))
        return LeaveOutfit(m);
    if (m->initialised == 0) {
        DrawOutfitScreen(m);
        return 1;
    }
    g_starbaseScreenMarker = 2;
    if (Pulsed(KEY_MENU_CANCEL) || ActivityFlagsSet(CHECK_LOAD)) {
        // Cancel in the fuel trade only steps back to the menu. A pending load leaves the screen
        // from either state.
        if (m->mode == MODE_FUEL_TRADE && !ActivityFlagsSet(CHECK_LOAD)) {
            m->mode = MODE_FUEL;
            FlashFuel(false);
            DrawOutfitMenu(MODE_FUEL);
        } else {
            return LeaveOutfit(m);
        }
    } else if (Pulsed(KEY_MENU_SELECT)) {
        switch (m->mode) {
        case MODE_FUEL:
            m->mode = MODE_FUEL_TRADE;
            FlashFuel(true);
            break;
        case MODE_MODULES:
            EnterPlacement(m);
            return 1;
        case MODE_OPTIONS:
            // A result of 0 from the options menu leaves the outfit screen too.
            if (Hook_runGameOptionsMenu() == 0)
                return LeaveOutfit(m);
            DrawOutfitMenu(m->mode);
            break;
        case MODE_EXIT:
            return LeaveOutfit(m);
        default:
            // Reached by select during the fuel trade, which ends it and returns to the fuel item.
            m->mode = MODE_FUEL;
            FlashFuel(false);
            DrawOutfitMenu(MODE_FUEL);
            break;
        }
    } else if (m->mode == MODE_FUEL_TRADE) {
        TradeFuelKeys();
        Thread_sleep(MENU_PAUSE);
    } else {
        const int step = StepOfMenuKeys();
        if (step != 0) {
            // The added 4 keeps the sum from going negative: from item 0 a step back gives 3, and
            // from item 3 a step on gives 0. The fuel trade, mode 4, was handled above and does
            // not enter this sum.
            m->mode = static_cast<uint8_t>((m->mode + step + 4) % 4);
            DrawOutfitMenu(m->mode);
        }
        Thread_sleep(MENU_PAUSE);
    }
    CheatRefills();
    return 1;
}

int ModulePlacementInput(MenuLoopState* state)
{
    StarbaseMenuState* m = Menu(state);
    // Placement frees nothing itself: it hands back to DoOutfit, whose next call sees the flag and
    // leaves.
    if (AbortOrLoad()) {
        m->base.inputFunc = DoOutfit;
        return 1;
    }
    DoModulePlacement(state);
    return 1;
}

void DoModulePlacement(MenuLoopState* state)
{
    StarbaseMenuState* m = Menu(state);
    if (m->initialised == 0) {
        m->initialised = 1;
        DrawStarbaseMenuBox(255, 1);
        SetSisFlashRect(nullptr, 0);
        DrawCursor(m, true);
        return;
    }
    // Row values lie at ROW_DRIVE and above, part kinds below. This one test tells moving the
    // cursor from choosing a part, so a new kind must stay below ROW_DRIVE.
    if (m->mode >= ROW_DRIVE) {
        const int row = m->mode;
        if (Pulsed(KEY_MENU_CANCEL)) {
            DrawCursor(m, false);
            // initialised stays 1, so DoOutfit goes on with its menu over the picture already
            // drawn.
            m->mode = MODE_MODULES;
            m->base.inputFunc = DoOutfit;
            DrawOutfitMenu(MODE_MODULES);
            RefreshSisDisplay(8);
            return;
        }
        if (Pulsed(KEY_MENU_SELECT)) {
            // Select removes the part of a filled slot and opens the part choice on an empty one.
            if (SlotFilled(row, m->slotCursor)) {
                if (!RemovePart(row, m->slotCursor)) {
                    PlayMenuEffect(2);
                    return;
                }
                ContextScope scope(PictureContext());
                BatchScope batch;
                // The tanks show what fuel is left; the slot (or the lander
                // bay) is drawn anew from the picture underneath, and the
                // cursor marks it until it moves.
                if (row != ROW_LANDER)
                    DrawFuelInTanks(0);
                DrawCursor(m, true);
                DrawFlagshipStats();
                ShowPlacementPanel(row);
                return;
            }
            const int kind = FirstPartChoice(row, m->slotCursor);
            // A negative choice means that nothing can go into this slot; mode stays on the row.
            if (kind < 0) {
                PlayMenuEffect(2);
                return;
            }
            // partKind and mode both take the kind: mode marks the part choice, and partKind lets
            // DrawCursor and the choice find the row again.
            m->partKind = static_cast<uint8_t>(kind);
            m->mode = static_cast<uint8_t>(kind);
            DrawPartInfo(m, kind);
            if (PartListShown())
                SelectPartListRow(kind);
            return;
        }
        int slot = m->slotCursor;
        int nextRow = row;
        if (Pulsed(KEY_MENU_LEFT))
            slot = StepSlot(row, slot, -1);
        else if (Pulsed(KEY_MENU_RIGHT))
            slot = StepSlot(row, slot, 1);
        else if (Pulsed(KEY_MENU_DOWN))
            nextRow = StepRow(row, 1);
        else if (Pulsed(KEY_MENU_UP))
            nextRow = StepRow(row, -1);
        else
            return;
        // The old cursor goes before mode and slotCursor change, because DrawCursor reads both to
        // find what to repaint.
        DrawCursor(m, false);
        if (nextRow != row) {
            m->mode = static_cast<uint8_t>(nextRow);
            // A new row starts at its own first slot, since the old slot number may not exist
            // there.
            slot = RowFirstSlot(nextRow);
            // The lander row shows the lander in the status panel, the
            // other rows the flagship.
            if (nextRow == ROW_LANDER)
                Hook_drawLanderStatus(0);
            else if (row == ROW_LANDER)
                RefreshSisDisplay(8 | 4);
        }
        m->slotCursor = static_cast<uint16_t>(slot);
        DrawCursor(m, true);
        return;
    }
    // The part choice.
    const int row = RowOfKind(m->partKind);
    // Cancel puts the row back into mode and redraws the panel and cursor; nothing has been
    // installed at this point.
    if (Pulsed(KEY_MENU_CANCEL)) {
        m->mode = static_cast<uint8_t>(row);
        ShowPlacementPanel(row);
        DrawCursor(m, true);
        return;
    }
    if (Pulsed(KEY_MENU_SELECT)) {
        // If the part cannot be installed the choice stays open, so another one can be picked or
        // the choice cancelled.
        if (!InstallPart(row, m->slotCursor, m->partKind)) {
            PlayMenuEffect(2);
            return;
        }
        {
            ContextScope scope(PictureContext());
            BatchScope batch;
            // The part in its slot (a lander in the bay), drawn anew from
            // the picture underneath: nothing of the cursor that filled the
            // empty slot stays round it.
            if (m->partKind == PART_FUEL_TANK || m->partKind == PART_HIGHEFF_FUEL_TANK)
                DrawFuelInTanks(0);
            // mode still holds the kind here, so the row comes from partKind. The cursor stays off
            // until the next move or removal draws it again.
            DrawCursor(m, false);
            DrawFlagshipStats();
        }
        // The pick ends as a cancelled one does: no info box or parts list
        // stays, and the panel counts the new part.
        m->mode = static_cast<uint8_t>(row);
        ShowPlacementPanel(row);
        return;
    }
    int step = 0;
    if (Pulsed(KEY_MENU_LEFT) || Pulsed(KEY_MENU_UP))
        step = -1;
    else if (Pulsed(KEY_MENU_RIGHT) || Pulsed(KEY_MENU_DOWN))
        step = 1;
    if (step == 0)
        return;
    // The slot goes along with the kind and the step, and mode follows partKind so that the next
    // call is still in the part choice.
    m->partKind = static_cast<uint8_t>(StepPartChoice(row, m->slotCursor, m->partKind, step));
    m->mode = m->partKind;
    DrawPartInfo(m, m->partKind);
    if (PartListShown())
        SelectPartListRow(m->partKind);
}
