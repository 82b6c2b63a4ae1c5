/*
 * Runs the shipyard as two input functions over one StarbaseMenuState: DoShipyard serves the menu,
 * and ShipyardFleetInput serves the cursor over the twelve bays and the flagship's crew place. The
 * first pass loads the pictures and music and draws the screen; later passes read pulsed keys,
 * change the fleet through the trade functions and redraw the touched bay and gauges. The PICKED
 * bit in pick separates moving the cursor from working on the place under it, where an empty bay
 * opens a ship list and anything else trades crew. g_hangar lends the state to the light
 * animation, whose hook must be off before LeaveShipyard frees the pictures.
 */
#include "game/starbase/shipyard_screen.h"

#include <cstdio>

#include "core/runtime/log.h"
#include "core/options/option_globals.h"
#include "core/runtime/timing.h"
#include "core/resources/string_table_resources.h"
#include "core/startup/startup_globals.h"
#include "core/text/string_table.h"
#include "game/starbase/outfit_screen.h"
#include "game/starbase/outfit_trade.h"
#include "game/starbase/shipyard_trade.h"
#include "game/starbase/starbase_menu_state.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_sound.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"
#include "game/state/game_hooks.h"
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
#include "graphics/frames/color_map.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/text/font.h"
#include "graphics/text/text_run.h"
#include "media/sound/music_resume.h"
#include "media/sound/sound_resources.h"

namespace {

constexpr int SHIPYARD_MENU = 25;
// The order matters: menuItem holds these values and DoShipyard steps through them modulo 3.
enum ShipyardItem : uint8_t { ITEM_SHIPS, ITEM_OPTIONS, ITEM_EXIT };
// Sits above the low byte of pick, which holds the list entry. 0x103 is an open pick on entry 3,
// and 0x100 on entry 0 stays distinct from 0, no pick.
constexpr uint16_t PICKED = 0x100;
constexpr int HANGAR_LIGHTS_FRAME = 28;
constexpr int LIST_PAGE = 5;

int F(void) { return ResolutionFactor; }
// Scales a length to the screen: 34 becomes 34, 68 or 136 at resolution factors 0, 1 and 2.
int S(int v) { return v << F(); }
bool AbortOrLoad(void) { return ActivityFlagsSet(CHECK_ABORT | CHECK_LOAD); }
bool Pulsed(int key) { return RepeatedInputState.cells[MenuCell(key)] != 0; }
// Decides between the five-row list with pages and the info box that shows one ship at a time;
// drawing, paging and putting away all ask here so that they agree.
bool DosLists(void) { return WindowType == 0 || g_optDosMenus; }
// The cast holds only while the MenuLoopState, base, is the first member of StarbaseMenuState.
StarbaseMenuState* Menu(MenuLoopState* s) { return reinterpret_cast<StarbaseMenuState*>(s); }

const char* Str(int n)
{
    const char* s = GameString(n);
    return s ? s : "";
}

StarbaseMenuState* g_hangar = nullptr;  // while the shipyard is up

// The font of the shipyard's own texts: the module font where it is loaded.
Font* ShipyardFont(void)
{
    // Falls back to the tiny font when no screen is up or no module font was loaded, as with
    // WindowType 0.
    return g_hangar && g_hangar->moduleFont ? g_hangar->moduleFont : KernelFonts[FONT_TINY];
}


void RedrawShipyardMenu(void) { DrawStarbaseMenuBox(SHIPYARD_MENU, ITEM_SHIPS); }

// maxIndex is itself a valid index. A missing drawable or an index out of range gives null, which
// callers take as nothing to stamp.
Frame* FrameOf(Drawable* d, int n)
{
    if (!d || n < 0 || n > d->maxIndex)
        return nullptr;
    return GetFrameAt(GetFirstFrame(d), static_cast<uint16_t>(n));
}

// A missing table, entry or text becomes an empty string, so the result can go straight into a
// text run or a format.
const char* RaceString(const StringEntry* strings, int index)
{
    if (!strings)
        return "";
    const StringEntry* e = StrEntry_atIndex(strings, index);
    const char* t = e ? StrEntry_text(e) : nullptr;
    return t ? t : "";
}

int OfferedCount(uint16_t* races) { return OfferedRaces(races, RACE_QUEUE_SIZE); }
int StoredCount(void) { return static_cast<int>(CountLinks(&GlobData.shipStoreQueue)); }

// The fill comes first and wipes the earlier icon and cursor colour, so a bay can be redrawn by
// itself at any time. The icon sits 4 units above the middle, and the crew label goes below the
// box.
void DrawBay(int bay, bool cursor)
{
    const Rect r = GetBayRect(bay);
    ContextScope scope(SpaceContext ? SpaceContext : ScreenContext);
    BatchScope batch;
    FillRectIn(cursor ? Rgb(0x30, 0x30, 0x60) : Rgb(0x10, 0x10, 0x20), r);
    SetForegroundColor(cursor ? Rgb(0xFF, 0xFF, 0x52) : Rgb(0x40, 0x40, 0x80));
    DrawRectOutline(&r, false);
    const ShipFragment* ship = FindEscortBySlot(static_cast<uint8_t>(bay));
    if (!ship)
        return;
    if (Frame* icon = FrameOf(ship->icons, 0))
        StampAt(icon, r.corner.x + r.extent.width / 2, r.corner.y + r.extent.height / 2 - S(4));
    DrawBayCrewLabel(ship, r);
}

// A cursor of 0xFF equals no bay number, so the bays are then drawn without a highlight.
void DrawAllBays(uint8_t cursor)
{
    for (int bay = 0; bay < 12; ++bay)
        DrawBay(bay, bay == cursor);
}

// Flashes the crew number of the status panel while the cursor is on it.
void FlashFlagshipCrewPlace(void)
{
    Rect r{};
    GetSisNumberRect(&r, 0);
    SetSisFlashRect(&r, 0);
}

// With the cursor the message line and the flashing crew number change together. Taking the cursor
// away needs a separate SetSisFlashRect(nullptr, 0), since false only changes the message.
void DrawFlagshipCrewPlace(bool cursor)
{
    DrawSisMessage(cursor ? Str(477) : Str(468));
    if (cursor)
        FlashFlagshipCrewPlace();
}

}  // namespace

// Full is green, more than half is yellow, and half or less is red. Of 20 crew, 11 to 19 give
// yellow and 10 gives red.
Color StoredCrewColour(unsigned crew, unsigned maxCrew)
{
    if (crew >= maxCrew)
        return Rgb(0, 0xFF, 0);
    if (crew * 2 > maxCrew)
        return Rgb(0xFF, 0xFF, 0);
    return Rgb(0xFF, 0, 0);
}

// Columns times rows must stay 12 in both layouts, 4 by 3 and 6 by 2, because the bay loops run
// over twelve bays.
int ShipyardColumns(void) { return WindowType == 1 ? 4 : 6; }
int ShipyardRows(void) { return WindowType == 1 ? 3 : 2; }

// Bays are numbered row by row. With WindowType 1 at factor 0, bay 5 is column 1 of row 1: x is 60
// and y is 64 + 44 = 108. The column tables hold uneven gaps, so x can't be computed from a fixed
// pitch.
Rect GetBayRect(int bay)
{
    static const int kEdition[6] = {0, 38, 76, 131, 169, 207};
    static const int kDos[6] = {0, 38, 76, 133, 171, 209};
    static const int kThreeDo[4] = {19, 60, 116, 157};
    const int columns = ShipyardColumns();
    const int col = bay % columns;
    const int row = bay / columns;
    int x = 0;
    int y = 0;
    const int scale = F() == 2 ? 4 : 1;
    if (WindowType == 1) {
        x = kThreeDo[col] * scale;
        y = S(64) + row * S(44);
    } else if (WindowType == 0) {
        x = kDos[col] * scale;
        y = S(71) + row * S(76);
    } else {
        x = kEdition[col] * scale;
        y = S(88) + row * S(84);
    }
    return MakeRect(x, y, S(34), S(40));
}

// The crew place lies both above the top row and below the bottom one, and column remembers where
// the cursor left the grid. In the 6 by 2 layout, up from bay 3 reaches the crew place; up again
// gives bay 9, and down gives bay 3.
uint8_t StepShipyardCursor(uint8_t cursor, int dx, int dy, uint8_t* column)
{
    const int columns = ShipyardColumns();
    const int rows = ShipyardRows();
    if (cursor == SHIPYARD_CREW_PLACE) {
        // A remembered column that the present layout doesn't have falls back to 0 and so can't
        // produce a bay outside the grid.
        const int col = *column < columns ? *column : 0;
        if (dy > 0)
            return static_cast<uint8_t>(col);
        if (dy < 0)
            return static_cast<uint8_t>((rows - 1) * columns + col);
        return cursor;
    }
    const int col = cursor % columns;
    const int row = cursor / columns;
    // Sideways steps wrap within the row: left from bay 0 of six columns gives 5. The remembered
    // column is updated on vertical moves too, before the cursor can leave the grid.
    if (dx != 0)
        *column = static_cast<uint8_t>(((col + dx) % columns + columns) % columns);
    else
        *column = static_cast<uint8_t>(col);
    if (dx != 0)
        return static_cast<uint8_t>(row * columns + ((col + dx) % columns + columns) % columns);
    if (dy > 0)
        return row + 1 >= rows ? SHIPYARD_CREW_PLACE : static_cast<uint8_t>((row + 1) * columns + col);
    if (dy < 0)
        return row == 0 ? SHIPYARD_CREW_PLACE : static_cast<uint8_t>((row - 1) * columns + col);
    return cursor;
}

// Running past the end goes to entry 0, even from the middle of a page. With 12 entries in the
// paged list, a page back from entry 0 lands on 10, the start of the last page, while a single
// step back lands on 11. An empty list gives 0.
int StepShipyardList(int entry, int step, int count)
{
    if (count <= 0)
        return 0;
    const int next = entry + step;
    if (next >= count)
        return 0;
    if (next < 0) {
        if (DosLists() && step < -1)
            return (count - 1) / LIST_PAGE * LIST_PAGE;
        return count - 1;
    }
    return next;
}

// A ship of 8 out of 10 crew reads 8/10, or [8/10] once it is marked for the store; a full one
// shows a single number. Having no crew is tested first, so that text wins over the store mark.
void DrawBayCrewLabel(const ShipFragment* ship, const Rect& bay)
{
    char text[32];
    const uint16_t crew = EscortCrew(ship);
    if (crew == 0)
        std::snprintf(text, sizeof text, "%s", Str(473));
    else if (IsMarkedForStore(ship))
        std::snprintf(text, sizeof text, "[%u/%u]", unsigned(crew), unsigned(ship->maxCrew));
    else if (crew == ship->maxCrew)
        std::snprintf(text, sizeof text, "%u", unsigned(crew));
    else
        std::snprintf(text, sizeof text, "%u/%u", unsigned(crew), unsigned(ship->maxCrew));
    Font* old = SelectFont(KernelFonts[FONT_TINY]);
    // The strip below the bay is blanked first, or digits of a longer label would remain beside a
    // shorter one.
    FillRectIn(Rgb(0, 0, 0), bay.corner.x, bay.corner.y + bay.extent.height, bay.extent.width, S(7));
    SetForegroundColor(crew ? Rgb(0, 165, 0) : Rgb(148, 0, 0));
    TextRun run{{static_cast<int16_t>(bay.corner.x + bay.extent.width / 2),
                 static_cast<int16_t>(bay.corner.y + bay.extent.height + S(6))},
                text, ALIGN_CENTER, 0xFFFF};
    DrawTextRun(&run);
    SelectFont(old);
}

// Applies on difficulty 2 only, where 2000 crew can be bought in total. With 1800 bought, 200 are
// left and show red; 250 to 1000 show yellow and more shows green. Once the alliance state of race
// 5 is 1, the count is not consulted and the colour stays green.
void DrawShipyardCrewLeft(void)
{
    if (GlobData.sis.difficulty != 2 || !StatusContext)
        return;
    char value[16];
    Color colour = Rgb(0, 181, 0);
    if (RaceAllianceState(5) == 1) {
        std::snprintf(value, sizeof value, "\xE2\x88\x9E");
    } else {
        const int left = 2000 - CrewPurchased();
        if (left <= 0)
            std::snprintf(value, sizeof value, "%s", Str(475));
        else
            std::snprintf(value, sizeof value, "%d", left);
        if (left < 250)
            colour = Rgb(181, 0, 0);
        else if (left <= 1000)
            colour = Rgb(181, 181, 0);
    }
    // The gauge draws into the status panel whatever context the caller has; the scope puts the
    // caller's context back, and the font is restored by hand.
    ContextScope scope(StatusContext);
    Font* old = SelectFont(KernelFonts[FONT_TINY]);
    FillRectIn(Rgb(0, 0, 0), S(2), S(20), S(60), S(14));
    SetForegroundColor(Rgb(0xA0, 0xA0, 0xA0));
    TextRun label{{static_cast<int16_t>(S(32)), static_cast<int16_t>(S(26))}, Str(474), ALIGN_CENTER, 0xFFFF};
    DrawTextRun(&label);
    SetForegroundColor(colour);
    TextRun v{{static_cast<int16_t>(S(32)), static_cast<int16_t>(S(33))}, value, ALIGN_CENTER, 0xFFFF};
    DrawTextRun(&v);
    SelectFont(old);
}

// Shows the fleet points still free, with extra added for points that a pending change would
// release. For a limit of 40, 21 or more is green, 10 to 20 yellow, and 9 or less, including a
// negative rest, red.
void DrawFleetCostGauge(int extra)
{
    // Does nothing when fleet points don't apply, once the bomb state is 3, or before the status
    // panel exists, so callers needn't test these themselves.
    if (!FleetPointsApply() || getGameState("VYLLIX_BOMB_STATE") == 3 || !StatusContext)
        return;
    const int limit = GetFleetCostLimit();
    const int v = extra + limit - GetEscortFleetCost();
    Color colour = Rgb(181, 0, 0);
    if (v > 0 && v * 2 > limit)
        colour = Rgb(0, 181, 0);
    else if (v > 0 && v * 4 >= limit)
        colour = Rgb(181, 181, 0);
    char value[16];
    std::snprintf(value, sizeof value, "%d", v);
    ContextScope scope(StatusContext);
    Font* old = SelectFont(KernelFonts[FONT_TINY]);
    FillRectIn(Rgb(0, 0, 0), S(2), S(4), S(60), S(14));
    SetForegroundColor(Rgb(0xA0, 0xA0, 0xA0));
    TextRun label{{static_cast<int16_t>(S(32)), static_cast<int16_t>(S(10))}, Str(476), ALIGN_CENTER, 0xFFFF};
    DrawTextRun(&label);
    SetForegroundColor(colour);
    TextRun t{{static_cast<int16_t>(S(32)), static_cast<int16_t>(S(17))}, value, ALIGN_CENTER, 0xFFFF};
    DrawTextRun(&t);
    SelectFont(old);
}

namespace {

// The ship on offer (new list) or in the store, shown in the info box (the
// DOS look shows the whole list instead).
void DrawListEntry(StarbaseMenuState* m)
{
    if (!StatusContext)
        return;
    if (DosLists()) {
        // Rounding down to a multiple of LIST_PAGE finds the page to show: entry 7 gives a page
        // that starts at 5 with row 2 highlighted.
        const int entry = m->pick & 0xFF;
        DrawShipyardListFrame(m->listShown == 0, entry / LIST_PAGE * LIST_PAGE, entry);
        return;
    }
    uint16_t races[RACE_QUEUE_SIZE];
    const int offered = OfferedCount(races);
    const int entry = m->pick & 0xFF;
    ContextScope scope(StatusContext);
    BatchScope batch;
    const int u = S(1);
    const Rect box = StarbaseInfoBoxRect();
    const int top = box.corner.y;
    FillRectIn(Rgb(0, 0, 0), box);
    Font* old = SelectFont(ShipyardFont());
    SetForegroundColor(Rgb(0xFF, 0xFF, 0xFF));
    TextRun title{{static_cast<int16_t>(32 * u), static_cast<int16_t>(top + 6 * u)}, Str(478), ALIGN_CENTER, 0xFFFF};
    DrawTextRun(&title);
    // Stays null when the entry doesn't exist in the list shown; the box then carries its title
    // and no ship.
    const RaceFleet* race = nullptr;
    char crewText[24] = "";
    uint32_t price = 0;
    unsigned storedCrew = 0, storedMax = 0;
    if (m->listShown == 0 && entry < offered) {
        race = GetRaceFleet(races[entry]);
        price = GetSpeciesShipValue(static_cast<uint8_t>(races[entry]));
    } else if (m->listShown == 1) {
        // The store is a linked queue, so the entry is looked up by position on each draw and no
        // pointer is kept between draws.
        if (QueueLink* l = GetLinkByIndex(&GlobData.shipStoreQueue, static_cast<unsigned>(entry))) {
            const ShipFragment* s = LinkAs<ShipFragment>(l);
            race = GetRaceFleet(s->raceIndex);
            std::snprintf(crewText, sizeof crewText, "%u/%u", unsigned(s->crew), unsigned(s->maxCrew));
            storedCrew = s->crew;
            storedMax = s->maxCrew;
            price = GetSpeciesShipValue(s->raceIndex);
        }
    }
    if (race) {
        if (Frame* icon = FrameOf(race->icons, 0))
            StampAt(icon, 32 * u, top + 24 * u);
        // The two lines are indexed from the end of the race's string table, so they are found
        // however many strings stand before them.
        const int count = race->raceStrings ? StrEntry_tableCount(race->raceStrings) : 0;
        SetForegroundColor(Rgb(0x84, 0x84, 0xFF));
        TextRun a{{static_cast<int16_t>(32 * u), static_cast<int16_t>(top + 42 * u)},
                  RaceString(race->raceStrings, count - 3), ALIGN_CENTER, 0xFFFF};
        TextRun b{{static_cast<int16_t>(32 * u), static_cast<int16_t>(top + 49 * u)},
                  RaceString(race->raceStrings, count - 2), ALIGN_CENTER, 0xFFFF};
        DrawTextRun(&a);
        DrawTextRun(&b);
        char p[16];
        std::snprintf(p, sizeof p, "%u", price);
        // A stored ship shows its crew, coloured by how full it is. A ship on offer shows its
        // price, red when the resource units don't cover it.
        SetForegroundColor(m->listShown ? StoredCrewColour(storedCrew, storedMax)
                                        : GlobData.sis.resUnits < price ? Rgb(0xFF, 0, 0) : Rgb(0, 0xFF, 0));
        TextRun pr{{static_cast<int16_t>(32 * u), static_cast<int16_t>(top + 58 * u)},
                   m->listShown ? crewText : p, ALIGN_CENTER, 0xFFFF};
        DrawTextRun(&pr);
    }
    SelectFont(old);
    if (getGameState("VYLLIX_BOMB_STATE") <= 2)
        DrawFleetCostGauge(0);
}

// The shipyard's own two gauges are drawn after the general refresh, so they end up on top of
// whatever it paints.
void RedrawGauges(void)
{
    RefreshSisDisplay(8);
    DrawFleetCostGauge(0);
    DrawShipyardCrewLeft();
}

// The list is put away: the status panel shows again what it shows over
// the bays (the DOS look's lists lay over the gauges).
void PutListAway(void)
{
    // The info box needs its place in the panel cleared first; the paged list leaves that to the
    // gauge redraw below.
    if (!DosLists()) {
        DrawStarbaseMenuBox(255, 1);
    }
    RedrawGauges();
}

// The hangar's picture, colour maps, music and (outside the DOS look) the
// module font: loaded once per visit of the screen, kept until it is left.
void LoadHangar(StarbaseMenuState* m)
{
    // Each load is guarded by its own pointer, so a repeated call fetches only what is absent.
    // LeaveShipyard sets the pointers back to null, which lets the next visit load again.
    if (!m->picture)
        m->picture = static_cast<Drawable*>(LoadGfxResource("graphics.shipyard"));
    if (!m->hangarMaps)
        m->hangarMaps = LoadStringTableResource("colortable.hangar");
    if (!m->music)
        m->music = AcquireMusic("music.shipyard");
    if (!m->moduleFont && WindowType != 0)
        m->moduleFont = static_cast<Font*>(LoadGfxResource("font.module"));
}

// Fills the outline of one flagship part in a colour.
void FillPartOutline(Drawable* parts, int kind, int slot, Color colour)
{
    int x = 0;
    int y = 0;
    FlagshipPartPlace(kind, slot, &x, &y);
    // The picture of a kind is frame kind - 1, so kind 0 finds no frame and draws nothing.
    if (Frame* f = FrameOf(parts, kind - 1))
        StampFilledAt(f, x, y, colour);
}

// The crew units in the crew pods and the cargo in the storage bays (in
// steps of at most 50 units), one mark per unit or step at the place the
// flagship picture gives it.
void DrawCrewAndCargo(void)
{
    // LocateCrewInPods and LocateCargoInBays read the flagship's own counts, so the loops put
    // trial counts into sis and ask for the place of each. The true values are written back after
    // each loop, also when it breaks off early; without that, drawing the screen would change the
    // crew and cargo aboard.
    DurUruru& sis = GlobData.sis;
    const int u = S(1);
    const uint16_t crew = sis.crewEnlisted;
    const uint16_t cargo = sis.totalElementMass;
    for (uint16_t c = 0; c < crew; ++c) {
        sis.crewEnlisted = c;
        Point p{};
        if (LocateCrewInPods(&p) == 0)
            break;
        // Uses the foreground colour in force after the locate call, so nothing may set another
        // colour in between.
        FillRectIn(GetForegroundColor(), p.x, p.y, u, u);
    }
    sis.crewEnlisted = crew;
    // Cargo of 120 gives marks at 50 and 100, and the last 20 units get none. The 32-bit counter
    // matters near the top of the 16-bit range, where adding 50 would otherwise wrap round and
    // keep the loop going.
    for (uint32_t level = 50; level <= cargo; level += 50) {
        sis.totalElementMass = static_cast<uint16_t>(level);
        Point p{};
        if (LocateCargoInBays(&p) == 0)
            break;
        FillRectIn(GetForegroundColor(), p.x, p.y, 9 * u, u);
    }
    sis.totalElementMass = cargo;
}

// The hangar window: the picture, the flagship's blueprint with its parts,
// crew, cargo and fuel, and the bays.
void DrawHangar(StarbaseMenuState* m)
{
    // The blueprint and the part pictures are needed only during this call, so they are loaded and
    // freed here; the hangar picture belongs to the screen's state and stays.
    Drawable* blueprint = static_cast<Drawable*>(LoadGfxResource("graphics.blueprints"));
    Drawable* parts = static_cast<Drawable*>(LoadGfxResource("graphics.outfitmodules"));
    {
        BatchScope batch;
        ContextScope picture(SpaceContext ? SpaceContext : ScreenContext);
        SetBackgroundColor(Rgb(0, 0, 0));
        ClearDrawableArea();
        if (Frame* hangar = FrameOf(m->picture, 0))
            StampTopLeft(hangar, 0, 0);
        if (Frame* bp = FrameOf(blueprint, 0))
            StampFilledAt(bp, WindowType == 1 ? -S(13) : 0, 0, Rgb(0, 0, 181));
        const DurUruru& sis = GlobData.sis;
        const Color outline = Rgb(0, 0, 181);
        const Color lighter = Rgb(82, 82, 255);
        // A slot value of 20 or more is an empty slot, drawn with the outline of its row: 20 for
        // drives, 21 for jets and 22 for modules.
        for (int i = 0; i < 11; ++i)
            FillPartOutline(parts, sis.driveSlots[i] < 20 ? sis.driveSlots[i] : 20, i, outline);
        for (int i = 0; i < 8; ++i)
            FillPartOutline(parts, sis.jetSlots[i] < 20 ? sis.jetSlots[i] : 21, i, outline);
        for (int i = 0; i < 16; ++i) {
            const uint8_t kind = sis.moduleSlots[i] < 20 ? sis.moduleSlots[i] : 22;
            // Pods and storage bays get the lighter outline only when the screen was entered from
            // the starbase menu.
            const bool roomy = kind == PART_CREW_POD || kind == PART_STORAGE_BAY;
            FillPartOutline(parts, kind, i, roomy && m->fromStarbaseMenu ? lighter : outline);
        }
        // Crew, cargo and fuel go on after the part outlines, which would cover them if drawn
        // later. The bays follow without a cursor, so a caller that has one must redraw its bay.
        DrawCrewAndCargo();
        DrawFuelInTanks(0);
        DrawAllBays(0xFF);
        if (Frame* lights = FrameOf(m->picture, HANGAR_LIGHTS_FRAME))
            StampAt(lights, 0, 0);
    }
    if (blueprint)
        DeleteDrawable(blueprint);
    if (parts)
        DeleteDrawable(parts);
}

void DrawShipyardScreen(StarbaseMenuState* m)
{
    // Set at once, so that later input passes skip this setup.
    m->initialised = 1;
    m->menuItem = ITEM_SHIPS;
    m->pick = 0;
    // Must be set before anything asks for ShipyardFont, and cleared again when the screen is
    // left.
    g_hangar = m;
    g_starbaseScreenMarker = 3;
    g_shipyardRedraws = ShipyardRedraws{RedrawShipyardMenu, DrawShipyardCrewLeft};
    SetOptionsRedrawHook(RedrawOutfitShipName);
    LoadHangar(m);
    m->hangarMap = 0;
    ContextScope screen(ScreenContext);
    // The old screen is saved before the first new drawing, so that the crossfade below has
    // something to blend from.
    CopyScreenToTransition();
    {
        BatchScope batch;
        DrawScreenFrame();
        DrawSisTitle(Str(471));
        DrawSisMessage(Str(468));
    }
    DrawHangar(m);
    DrawShipyardCrewLeft();
    DrawFleetCostGauge(0);
    DrawStarbaseMenuBox(SHIPYARD_MENU, ITEM_SHIPS);
    CrossfadeScreen(g_optScrTransition, nullptr);
    if (m->music)
        FadeInGameMusic(m->music, 160);
    // Slides in all ships and finishes by drawing every bay at rest. The light animation is hooked
    // in only afterwards, so it can't run during the setup.
    SlideShipsIntoBays(m, -1, nullptr);
    SetInputLoopHook(AnimateHangarLights);
    LogMessage(log_Info, "The shipyard is up.");
}

// Also works when nothing was loaded, as on an abort before the first drawing: each resource is
// tested before it is freed. The result 0 is passed on by DoShipyard and ends its loop.
int LeaveShipyard(StarbaseMenuState* m)
{
    // The hook goes first, because AnimateHangarLights draws with the picture and colour maps that
    // are freed below.
    SetInputLoopHook(nullptr);
    DrawStarbaseMenuBox(SHIPYARD_MENU, ITEM_EXIT);
    SetSisFlashRect(nullptr, 0);
    if (m->picture) {
        DeleteDrawable(m->picture);
        m->picture = nullptr;
    }
    if (m->hangarMaps) {
        StringTable_destroy(m->hangarMaps);
        m->hangarMaps = nullptr;
    }
    if (m->moduleFont) {
        DeleteFont(m->moduleFont);
        m->moduleFont = nullptr;
    }
    SetOptionsRedrawHook(nullptr);
    if (m->music) {
        // The position has to be taken while the music is still playing, before it is stopped and
        // released.
        RememberMusicPosition();
        StopGameMusic();
        ReleaseMusic(m->music);
        m->music = nullptr;
    }
    g_shipyardRedraws = ShipyardRedraws{};
    g_hangar = nullptr;
    g_starbaseScreenMarker = 0;
    return 0;
}

// The spin presentation of a species, over the shipyard: afterwards the
// hangar is drawn again from what the screen holds (nothing is loaded
// anew) and the cursor or the running pick shows where it was.
void ShowSpin(StarbaseMenuState* m, uint32_t speciesId)
{
    // The light animation draws into the hangar window, so it is unhooked while the presentation
    // owns the screen and comes back once the hangar is whole again.
    SetInputLoopHook(nullptr);
    PauseGameMusic();
    Hook_playShipSpinSlides(static_cast<int>(speciesId), nullptr);
    ResumeGameMusic();
    DrawHangar(m);
    // DrawHangar draws the bays without a cursor, so the one under it is highlighted again.
    if (m->bay != SHIPYARD_CREW_PLACE)
        DrawBay(m->bay, true);
    RedrawGauges();
    // Only a pick on an empty bay has a list open, so that is the one case where the entry must be
    // shown anew.
    if ((m->pick & PICKED) && m->bay != SHIPYARD_CREW_PLACE && !FindEscortBySlot(m->bay))
        DrawListEntry(m);
    SetInputLoopHook(AnimateHangarLights);
}

// Crew changes were made as the keys were pressed, so ending a pick only settles whether the ship
// stays: marked ships go to the store and ships without crew are let go. The normal menu sounds
// return in either case.
void EndPick(StarbaseMenuState* m)
{
    m->pick = 0;
    SetMenuSounds(15, 16);
    if (m->bay == SHIPYARD_CREW_PLACE) {
        RedrawGauges();
        return;
    }
    ShipFragment* ship = FindEscortBySlot(m->bay);
    if (!ship)
        return;
    // A ship that leaves (for the store, or without crew) slides out first.
    const bool leaves = IsMarkedForStore(ship)
                            ? CountLinks(&GlobData.shipStoreQueue) < SHIP_STORE_LIMIT
                            : EscortCrew(ship) == 0;
    if (leaves)
        SlideShipOutOfBay(m->bay, ship);
    // Comes after the slide, which still needs the ship in its bay to find its icon.
    const PickEnd end = EndEscortPick(ship);
    if (end == PickEnd::StoreFull)
        PlayMenuEffect(2);
    DrawBay(m->bay, true);
    RedrawGauges();
}

// Up and down change the crew by 1, right and left by 10, and the zoom keys fill or empty
// completely. The flagship and an escort take the same keys but trade through different functions.
void PickedCrewKeys(StarbaseMenuState* m)
{
    int delta = 0;
    if (Pulsed(KEY_MENU_UP))
        delta = 1;
    else if (Pulsed(KEY_MENU_RIGHT))
        delta = 10;
    else if (Pulsed(KEY_MENU_DOWN))
        delta = -1;
    else if (Pulsed(KEY_MENU_LEFT))
        delta = -10;
    else if (Pulsed(KEY_MENU_ZOOM_IN)) {
        // Only a marker for a full fill; it is replaced by the real number before the loops run,
        // so 10000 units are never asked for.
        delta = 10000;
        PlayMenuEffect(3);
    } else if (Pulsed(KEY_MENU_ZOOM_OUT)) {
        delta = -10000;
        PlayMenuEffect(3);
    }
    if (delta == 0)
        return;
    // A fill asks for exactly the room there is and an empty for exactly the
    // crew aboard: done whole, neither ends with the refusal. With nothing
    // to fill or empty, the one unit asked for is refused.
    const bool zoom = delta == 10000 || delta == -10000;
    ShipFragment* const picked = m->bay == SHIPYARD_CREW_PLACE ? nullptr : FindEscortBySlot(m->bay);
    if (zoom) {
        // CREW_GAME_LOST is a special value and not a head count, so it counts as nobody aboard.
        const int crew = picked ? int(EscortCrew(picked))
                                : (GlobData.sis.crewEnlisted == CREW_GAME_LOST ? 0 : int(GlobData.sis.crewEnlisted));
        const int room = picked ? EscortCrewRoom(picked) : FlagshipCrewRoom();
        const int want = delta > 0 ? room : crew;
        delta = (delta > 0 ? 1 : -1) * (want > 0 ? want : 1);
    }
    if (m->bay == SHIPYARD_CREW_PLACE) {
        // Buys or sells one unit at a time so that each passes its own check. If the fifth of ten
        // is refused, the four already traded stand.
        for (int n = 0; n < (delta > 0 ? delta : -delta); ++n) {
            if (!(delta > 0 ? BuyFlagshipCrew() : SellFlagshipCrew())) {
                // The first refusal ends the change, with its sound, also
                // when a fill or an empty got some way.
                PlayMenuEffect(2);
                break;
            }
        }
        RedrawGauges();
        return;
    }
    ShipFragment* ship = FindEscortBySlot(m->bay);
    if (!ship)
        return;
    for (int n = 0; n < (delta > 0 ? delta : -delta); ++n) {
        const EscortCrewResult r = delta > 0 ? BuyEscortCrew(ship) : SellEscortCrew(ship);
        if (r == EscortCrewResult::Refused) {
            PlayMenuEffect(2);
            break;
        }
        // Selling the last crew can sell the ship too, after which the loop must not touch it
        // again. The refusal sounds only if units were still asked for: a sale on the third of ten
        // sounds it, one on the last unit does not.
        if (r == EscortCrewResult::ShipSold) {
            if (n + 1 < (delta > 0 ? delta : -delta))
                PlayMenuEffect(2);
            break;
        }
    }
    DrawBay(m->bay, true);
    RedrawGauges();
}

// Handles an empty bay's pick: leafing through the ships, switching between new and stored ones,
// buying, or looking at one. The offer is computed anew on each pass, so the entry is tested
// against the current count before it indexes races.
void PickedListKeys(StarbaseMenuState* m)
{
    uint16_t races[RACE_QUEUE_SIZE];
    const int offered = OfferedCount(races);
    const int count = m->listShown ? StoredCount() : offered;
    int entry = m->pick & 0xFF;
    if (Pulsed(KEY_MENU_CANCEL)) {
        // Kept so that the stored list can open at the same entry next time.
        m->listRemembered = static_cast<uint8_t>(entry);
        m->pick = 0;
        SetMenuSounds(15, 16);
        DrawBay(m->bay, true);
        PutListAway();
        return;
    }
    if (Pulsed(KEY_MENU_NEXT)) {
        // Switching needs a usable store with at least one ship in it, or the list would open
        // empty.
        if (!ShipStoreUsable() || StoredCount() == 0) {
            PlayMenuEffect(2);
            return;
        }
        m->listShown = static_cast<uint8_t>(!m->listShown);
        // The two lists differ in length, so a switch starts at entry 0.
        m->pick = PICKED;
        DrawListEntry(m);
        return;
    }
    if (Pulsed(KEY_MENU_SELECT)) {
        ShipFragment* ship = nullptr;
        if (m->listShown == 0 && entry < offered)
            ship = BuyNewEscort(races[entry], m->bay);
        else if (m->listShown == 1)
            ship = TakeStoredEscort(static_cast<unsigned>(entry), m->bay);
        // Null covers both a refused trade and an entry that doesn't exist. The pick stays open,
        // so another ship can be chosen.
        if (!ship) {
            PlayMenuEffect(2);
            return;
        }
        // The pick ends before the slide. The bay now holds a ship, and a pick still open would
        // turn into a crew trade on the next pass.
        m->pick = 0;
        SetMenuSounds(15, 16);
        SlideShipsIntoBays(m, m->bay, ship);
        // The slide leaves its bay drawn without a cursor, so the highlight is put back here.
        DrawBay(m->bay, true);
        PutListAway();
        return;
    }
    if (Pulsed(KEY_MENU_SPECIAL)) {
        // The spin presentation is offered for new ships only; in the stored list the key does
        // nothing.
        if (m->listShown == 0 && entry < offered)
            ShowSpin(m, GetRaceFleet(races[entry])->speciesId);
        return;
    }
    int step = 0;
    if (Pulsed(KEY_MENU_LEFT) || Pulsed(KEY_MENU_UP))
        step = -1;
    else if (Pulsed(KEY_MENU_RIGHT) || Pulsed(KEY_MENU_DOWN))
        step = 1;
    else if (Pulsed(KEY_MENU_ZOOM_OUT))
        step = -LIST_PAGE;
    else if (Pulsed(KEY_MENU_ZOOM_IN))
        step = LIST_PAGE;
    if (step == 0)
        return;
    entry = StepShipyardList(entry, step, count);
    m->pick = static_cast<uint16_t>(PICKED | entry);
    DrawListEntry(m);
}

}  // namespace

// Returns how many entries were written and stops at capacity. New ships are named from strings 2
// and 4 of their race, stored ships by their captain.
int BuildShipyardList(bool newList, ShipyardListEntry* out, int capacity)
{
    int n = 0;
    if (newList) {
        uint16_t races[RACE_QUEUE_SIZE];
        const int offered = OfferedRaces(races, RACE_QUEUE_SIZE);
        for (int i = 0; i < offered && n < capacity; ++i) {
            const RaceFleet* r = GetRaceFleet(races[i]);
            ShipyardListEntry& e = out[n++];
            // Resets the entry first, because the array may still hold an earlier list and only
            // stored ships fill in the crew fields.
            e = ShipyardListEntry{};
            std::snprintf(e.name, sizeof e.name, "%s %s", RaceString(r->raceStrings, 2), RaceString(r->raceStrings, 4));
            e.race = races[i];
            e.price = GetSpeciesShipValue(static_cast<uint8_t>(races[i]));
        }
        return n;
    }
    for (QueueLink* l = GlobData.shipStoreQueue.head; l && n < capacity; l = l->succ) {
        const ShipFragment* ship = LinkAs<ShipFragment>(l);
        ShipyardListEntry& e = out[n++];
        e = ShipyardListEntry{};
        const char* captain = ship->raceStrings ? RaceString(ship->raceStrings, ship->captainIndex) : "";
        std::snprintf(e.name, sizeof e.name, "%s", captain);
        e.race = ship->raceIndex;
        // Stored ships show their value in hundreds, the same measure the fleet gauge gets for a
        // marked ship: 1500 becomes 15.
        e.price = GetSpeciesShipValue(ship->raceIndex) / 100;
        e.crew = ship->crew;
        e.maxCrew = ship->maxCrew;
    }
    return n;
}

// Rows are 14 units high at a pitch of 16, which leaves a gap of 2. At factor 0 the fifth row
// spans 102 to 116 and still fits in the frame, which ends at 120.
void DrawShipyardListRow(const ShipyardListEntry& entry, bool newList, int row, bool highlighted)
{
    if (!StatusContext)
        return;
    ContextScope scope(StatusContext);
    const int u = S(1);
    const int y = S(38) + row * S(16);
    FillRectIn(highlighted ? Rgb(0x20, 0x20, 0x60) : Rgb(0x10, 0x10, 0x30), 2 * u, y, 60 * u, 14 * u);
    Font* old = SelectFont(ShipyardFont());
    SetForegroundColor(highlighted ? Rgb(0xFF, 0xFF, 0xFF) : Rgb(0xA0, 0xA0, 0xA0));
    char first[33];
    std::snprintf(first, sizeof first, "%s", entry.name);
    TextRun name{{static_cast<int16_t>(4 * u), static_cast<int16_t>(y + 6 * u)}, first, ALIGN_LEFT, 0xFFFF};
    DrawTextRun(&name);
    char value[24];
    // A new ship shows its price alone; a stored one adds its crew, as in 15 8/10.
    if (newList)
        std::snprintf(value, sizeof value, "%u", unsigned(entry.price));
    else
        std::snprintf(value, sizeof value, "%u %u/%u", unsigned(entry.price), unsigned(entry.crew),
                      unsigned(entry.maxCrew));
    TextRun v{{static_cast<int16_t>(60 * u), static_cast<int16_t>(y + 12 * u)}, value, ALIGN_RIGHT, 0xFFFF};
    DrawTextRun(&v);
    SelectFont(old);
}

// Builds the list afresh on each call, so a sale or a stored ship shows at the next draw. firstRow
// should be the start of a page, and selected is an index into the whole list, not a row.
void DrawShipyardListFrame(bool newList, int firstRow, int selected)
{
    if (!StatusContext)
        return;
    static ShipyardListEntry entries[SHIPYARD_LIST_MAX];
    const int count = BuildShipyardList(newList, entries, SHIPYARD_LIST_MAX);
    ContextScope scope(StatusContext);
    BatchScope batch;
    const int u = S(1);
    const Rect box = MakeRect(2 * u, S(20), 60 * u, S(100));
    Frame* picture = g_optCustomBorder || F() == 2 ? FrameOf(KernelFrames[FRAME_ACTIVITY], 2) : nullptr;
    if (picture)
        StampTopLeft(picture, box.corner.x, box.corner.y);
    else
        DrawBevelBox(&box, u, Rgb(0x52, 0x52, 0x8C), Rgb(0x10, 0x10, 0x30), true, Rgb(0, 0, 0), false, Rgb(0, 0, 0));
    Font* old = SelectFont(ShipyardFont());
    SetForegroundColor(Rgb(0xFF, 0xFF, 0xFF));
    TextRun title{{static_cast<int16_t>(S(32)), static_cast<int16_t>(S(26))}, Str(478), ALIGN_CENTER, 0xFFFF};
    DrawTextRun(&title);
    TextRun which{{static_cast<int16_t>(S(32)), static_cast<int16_t>(S(33))}, newList ? "new" : "stored", ALIGN_CENTER,
                  0xFFFF};
    DrawTextRun(&which);
    SelectFont(old);
    // Stops at the end of the page or of the list: with 7 entries and firstRow 5, two rows are
    // drawn.
    for (int row = 0; row < LIST_PAGE && firstRow + row < count; ++row)
        DrawShipyardListRow(entries[firstRow + row], newList, row, firstRow + row == selected);
}

// At two pixels a step the icon crosses the bay's width. At factor 0 this gives 34 / 2 + 1 = 18,
// and the slide loop runs steps 1 to 17.
int ShipyardSlideSteps(void) { return S(34) / 2 + 1; }

// Gives 35 ticks at factor 0 and 8 at factor 2. Finer screens need more steps, so shorter ones
// keep the whole slide about equally long.
TimeCount ShipyardSlideStepTicks(void) { return 840 / (24 << F()); }

namespace {

// Whether any input is held, read from the live cells: the press stays for
// the menu to take once the slide is over.
bool AnyInputHeldNow(void)
{
    for (const std::atomic<int32_t>& c : ImmediateInputState)
        if (c.load() & CONTROL_HELD_MASK)
            return true;
    return false;
}

// The ships of the bays marked in `sliding` come in from the left edge of
// their bays (or go out that way), two pixels a step; a held key ends the
// slide at once, and then does what it does on the menu.
void SlideBays(const bool sliding[12], int count, bool out)
{
    const int steps = ShipyardSlideSteps();
    // Each step's end is counted on from this start and not from the end of the drawing, so time
    // spent drawing doesn't slow the slide.
    TimeCount due = TimeCount_now();
    // With nothing to slide the loop is skipped without any waiting.
    for (int step = 1; count > 0 && step < steps; ++step) {
        if (AnyInputHeldNow())
            break;
        {
            ContextScope scope(SpaceContext ? SpaceContext : ScreenContext);
            BatchScope batch;
            for (int b = 0; b < 12; ++b) {
                if (!sliding[b])
                    continue;
                const ShipFragment* s = FindEscortBySlot(static_cast<uint8_t>(b));
                const Rect r = GetBayRect(b);
                // Wipes the icon of the step before; without it the ship would leave a trail.
                FillRectIn(Rgb(0x10, 0x10, 0x20), r);
                Frame* icon = s ? FrameOf(s->icons, 0) : nullptr;
                if (!icon)
                    continue;
                Rect clip{};
                GetClipRect(&clip);
                // Clips the icon to its bay, or a ship half way in would be drawn over the
                // neighbouring bay. The bay's place is relative to the present clip rectangle, so
                // that corner is added when there is one.
                Rect inBay = r;
                if (clip.extent.width) {
                    inBay.corner.x = static_cast<int16_t>(inBay.corner.x + clip.corner.x);
                    inBay.corner.y = static_cast<int16_t>(inBay.corner.y + clip.corner.y);
                }
                SetClipRect(&inBay);
                // Coming in at factor 0, the shift runs from -34 to -2; going out, it runs from -2
                // to -34.
                const int shift = out ? -2 * step : -2 * (steps - step);
                // Positions now count from the corner of the clip rectangle just set, which is why
                // the bay's own corner isn't added.
                StampAt(icon, r.extent.width / 2 + shift, r.extent.height / 2 - S(4));
                // The old clip must return before the next bay, whose rectangle is given relative
                // to it. A width of 0 stood for no clip at all.
                SetClipRect(clip.extent.width ? &clip : nullptr);
            }
        }
        due += ShipyardSlideStepTicks();
        Thread_sleepUntil(due);
    }
}

}  // namespace

// A negative bay takes all bays, and a null ship takes whatever ship is there. The closing draw
// puts icons, outlines and labels in their final state, also after a key has cut the slide short.
void SlideShipsIntoBays(StarbaseMenuState*, int bay, ShipFragment* ship)
{
    bool sliding[12] = {};
    int count = 0;
    for (int b = 0; b < 12; ++b) {
        const ShipFragment* s = FindEscortBySlot(static_cast<uint8_t>(b));
        sliding[b] = s && (bay < 0 || b == bay) && (!ship || s == ship);
        count += sliding[b];
    }
    SlideBays(sliding, count, false);
    if (bay < 0)
        DrawAllBays(0xFF);
    else
        DrawBay(bay, false);
}

// Leaves the bay empty on screen while the ship is still in the fleet; the caller must then settle
// the ship and redraw the bay.
void SlideShipOutOfBay(int bay, ShipFragment* ship)
{
    if (bay < 0 || bay >= 12 || !ship)
        return;
    bool sliding[12] = {};
    sliding[bay] = true;
    SlideBays(sliding, 1, true);
}

// Called from the input loop, so it returns quickly when no step is due and asks to be woken for
// the next one. It stays idle with WindowType 1, without colour maps, and during an abort or load.
void AnimateHangarLights(void)
{
    StarbaseMenuState* m = g_hangar;
    if (!m || WindowType == 1 || AbortOrLoad() || !m->hangarMaps)
        return;
    const TimeCount now = TimeCount_now();
    // The signed difference keeps the comparison right when the tick counter wraps round.
    if (static_cast<int32_t>(now - m->hangarDue) < 0) {
        InputLoop_wakeBy(m->hangarDue);
        return;
    }
    // A step is due every 56 ticks at factor 0 and every 14 at factor 2.
    m->hangarDue = now + 840 / (15 << F());
    InputLoop_wakeBy(m->hangarDue);
    const uint32_t maps = m->hangarMaps->count;
    if (maps == 0)
        return;
    // Goes round the colour maps, so four of them run 1, 2, 3, 0. The lights are stamped again
    // afterwards to show the new colours.
    m->hangarMap = static_cast<uint16_t>((m->hangarMap + 1) % maps);
    StringEntry* e = &m->hangarMaps->entries[m->hangarMap];
    SetColorMap(GetColorMapData(reinterpret_cast<uint8_t*>(e->data), e->length));
    if (Frame* lights = FrameOf(m->picture, HANGAR_LIGHTS_FRAME)) {
        ContextScope scope(SpaceContext ? SpaceContext : ScreenContext);
        StampAt(lights, 0, 0);
    }
}

// Returns 1 to keep the loop running and 0, through LeaveShipyard, to end it. An abort is tested
// before the first drawing, so nothing is loaded only to be freed again.
int DoShipyard(MenuLoopState* state)
{
    StarbaseMenuState* m = Menu(state);
    if (ActivityFlagsSet(CHECK_ABORT))
        return LeaveShipyard(m);
    if (m->initialised == 0) {
        m->base.inputFunc = DoShipyard;
        DrawShipyardScreen(m);
        return 1;
    }
    // Tops the resource units up again on each pass of this menu, whatever was spent among the
    // bays.
    if (g_optInfiniteRU)
        GlobData.sis.resUnits = 1000000;
    if (ActivityFlagsSet(CHECK_LOAD) || Pulsed(KEY_MENU_CANCEL))
        return LeaveShipyard(m);
    if (Pulsed(KEY_MENU_SELECT)) {
        switch (m->menuItem) {
        case ITEM_SHIPS:
            // Hands the input over to the bays, starting on the flagship's crew place with no pick
            // open. The loop calls that function from the next pass on.
            m->base.inputFunc = ShipyardFleetInput;
            m->bay = SHIPYARD_CREW_PLACE;
            m->pick = 0;
            DrawStarbaseMenuBox(255, 1);
            DrawFlagshipCrewPlace(true);
            return 1;
        case ITEM_OPTIONS:
            // A result of 0 from the options menu ends the shipyard too; otherwise the menu box is
            // drawn again, since the options were shown over it.
            if (Hook_runGameOptionsMenu() == 0)
                return LeaveShipyard(m);
            DrawStarbaseMenuBox(SHIPYARD_MENU, m->menuItem);
            return 1;
        default:
            return LeaveShipyard(m);
        }
    }
    int step = 0;
    if (Pulsed(KEY_MENU_UP) || Pulsed(KEY_MENU_LEFT))
        step = -1;
    else if (Pulsed(KEY_MENU_DOWN) || Pulsed(KEY_MENU_RIGHT))
        step = 1;
    if (step != 0) {
        // Adding 3 keeps the sum positive: up from item 0 gives 2, the exit.
        m->menuItem = static_cast<uint8_t>((m->menuItem + step + 3) % 3);
        DrawStarbaseMenuBox(SHIPYARD_MENU, m->menuItem);
    }
    Thread_sleep(28);
    return 1;
}

// An abort or load isn't handled here. Giving the input back to DoShipyard leaves the freeing of
// resources to that one place.
int ShipyardFleetInput(MenuLoopState* state)
{
    StarbaseMenuState* m = Menu(state);
    if (AbortOrLoad()) {
        m->base.inputFunc = DoShipyard;
        return 1;
    }
    DoShipyardFleet(state);
    return 1;
}

// Handles one key per pass. An open pick takes the keys first, so the cursor can't move to another
// bay while a trade is going on.
void DoShipyardFleet(MenuLoopState* state)
{
    StarbaseMenuState* m = Menu(state);
    if (m->initialised == 0) {
        DrawShipyardScreen(m);
        m->base.inputFunc = ShipyardFleetInput;
        return;
    }
    if (m->pick & PICKED) {
        // What a pick means isn't stored but worked out from the bay on each pass, so it follows
        // when a bay gains or loses its ship.
        const bool list = m->bay != SHIPYARD_CREW_PLACE && !FindEscortBySlot(m->bay);
        if (list) {
            PickedListKeys(m);
            return;
        }
        // Both keys end the pick in the same way: cancel takes nothing back, because the crew
        // trades are already done.
        if (Pulsed(KEY_MENU_SELECT) || Pulsed(KEY_MENU_CANCEL)) {
            EndPick(m);
            return;
        }
        if (Pulsed(KEY_MENU_NEXT) && m->bay != SHIPYARD_CREW_PLACE) {
            ShipFragment* ship = FindEscortBySlot(m->bay);
            if (!ship || !ToggleStoreMark(ship)) {
                PlayMenuEffect(2);
                return;
            }
            DrawBay(m->bay, true);
            // For a marked ship the gauge adds the points its leaving would free, as a preview;
            // taking the mark off passes 0 and shows the plain rest again.
            DrawFleetCostGauge(IsMarkedForStore(ship) ? GetSpeciesShipValue(ship->raceIndex) / 100 : 0);
            return;
        }
        PickedCrewKeys(m);
        return;
    }
    if (Pulsed(KEY_MENU_CANCEL)) {
        if (m->bay != SHIPYARD_CREW_PLACE)
            DrawBay(m->bay, false);
        // Stops the flashing of the crew number in case the cursor was there; the menu is drawn
        // only after the bays are back at rest.
        SetSisFlashRect(nullptr, 0);
        DrawSisMessage(Str(468));
        m->menuItem = ITEM_SHIPS;
        m->base.inputFunc = DoShipyard;
        DrawStarbaseMenuBox(SHIPYARD_MENU, ITEM_SHIPS);
        return;
    }
    if (Pulsed(KEY_MENU_SELECT)) {
        m->pick = PICKED;
        if (m->bay == SHIPYARD_CREW_PLACE || FindEscortBySlot(m->bay)) {
            // A crew pick plays other menu sounds until EndPick sets the normal pair again.
            SetMenuSounds(15, 432);
            return;
        }
        const int stored = StoredCount();
        // The stored list opens again only if it was the one last shown and the store still has
        // ships; otherwise the new ships are shown from entry 0.
        if (ShipStoreUsable() && stored > 0 && m->listShown == 1) {
            // The store may have shrunk since: a remembered entry 4 with 3 ships left becomes 2,
            // the last one.
            const int entry = m->listRemembered < stored ? m->listRemembered : stored - 1;
            m->pick = static_cast<uint16_t>(PICKED | entry);
        } else {
            m->listShown = 0;
        }
        DrawListEntry(m);
        return;
    }
    if (Pulsed(KEY_MENU_SPECIAL)) {
        if (const ShipFragment* ship = m->bay != SHIPYARD_CREW_PLACE ? FindEscortBySlot(m->bay) : nullptr)
            ShowSpin(m, ship->speciesId);
        return;
    }
    int dx = 0;
    int dy = 0;
    // Only one direction counts per pass, so two keys held together don't give a diagonal step.
    if (Pulsed(KEY_MENU_LEFT))
        dx = -1;
    else if (Pulsed(KEY_MENU_RIGHT))
        dx = 1;
    else if (Pulsed(KEY_MENU_DOWN))
        dy = 1;
    else if (Pulsed(KEY_MENU_UP))
        dy = -1;
    if (dx == 0 && dy == 0)
        return;
    const uint8_t next = StepShipyardCursor(m->bay, dx, dy, &m->column);
    // Left and right on the crew place lead nowhere, and nothing needs redrawing then.
    if (next == m->bay)
        return;
    // The old place loses its cursor before bay is overwritten, since afterwards nothing would
    // tell which one to restore.
    if (m->bay == SHIPYARD_CREW_PLACE) {
        SetSisFlashRect(nullptr, 0);
        DrawSisMessage(Str(468));
    } else {
        DrawBay(m->bay, false);
    }
    m->bay = next;
    if (next == SHIPYARD_CREW_PLACE)
        DrawFlagshipCrewPlace(true);
    else
        DrawBay(next, true);
}
