/*
 * Runs the star map screen from entry to exit: it plays the changes of the species spheres, draws
 * the key legend, paints the map, hands the keys to an input loop and then puts the status
 * displays back. RunStarMapScreen sets the shared map globals (mode, zoom, view centre, cursor,
 * cursor frame) before anything draws, and DoStarMapInput changes them pass by pass and repaints.
 * The sphere animation works on the race records themselves, stepping the known place and size
 * toward the current ones, so a finished or skipped run leaves both equal. Waits and loops also
 * watch for the game being aborted or loaded, so that the screen can end early.
 */
#include "game/starmap/starmap_screen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/options/option_globals.h"
#include "core/runtime/timing.h"
#include "core/startup/startup_globals.h"
#include "game/world/ip_geometry.h"
#include "game/world/system_visit.h"
#include "game/world/star_flags.h"
#include "game/starmap/star_search.h"
#include "game/starmap/starmap_autopilot.h"
#include "game/starmap/starmap_cursor.h"
#include "game/starmap/starmap_drawing.h"
#include "game/starmap/starmap_view.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_sound.h"
#include "game/state/game_state.h"
#include "game/state/game_utils.h"
#include "game/state/kernel_globals.h"
#include "game/state/star_data.h"
#include "game/ui/bevel_box.h"
#include "game/ui/flagship_panel.h"
#include "game/ui/input_loop.h"
#include "game/ui/panel_menus.h"
#include "game/ui/sis_status_text.h"
#include "game/ui/sis_title_box.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/text/font.h"
#include "graphics/text/text_run.h"
#include "media/input/menu_glyph.h"

namespace {

// The loop knows just the MenuLoopState, and DoStarMapInput casts that pointer back to this type,
// so base has to stay the first member.
struct StarMapState {
    MenuLoopState base;
    uint16_t started;
};

bool Held(const InputState& s, int key) { return s.cells[MenuCell(key)] != 0; }

bool AnyHeld(const InputState& s)
{
    for (int32_t c : s.cells)
        if (c)
            return true;
    return false;
}

bool Leaving(void) { return ActivityFlagsSet(CHECK_ABORT | CHECK_LOAD); }

// Waits, and keeps the flagship marker pulsing meanwhile.
void Wait(TimeCount ticks)
{
    // Sleeping in slices of at most 14 ticks gives the marker and the leaving test their turn. A
    // wait of 35 takes three slices and so ends about 7 ticks late.
    const TimeCount end = TimeCount_now() + ticks;
    while (TimeCount_now() < end && !Leaving()) {
        BlinkShipMarker(nullptr, 0);
        Thread_sleep(ticks < 14 ? ticks : 14);
    }
}

// One step along a Bresenham line from `from` toward `to`, one universe
// unit on the longer axis.
struct LineWalk {
    // dx and dy are absolute distances, sx and sy the directions, and left counts the steps to go,
    // so callers stop at 0; equal points start there. From (0,0) to (4,2), err runs 2, then -2
    // after y moves, 0, 2, then -2 again, and 0, giving (1,1), (2,1), (3,2), (4,2).
    int32_t x, y, dx, dy, sx, sy, err, left;
    LineWalk(Point from, Point to)
        : x(from.x), y(from.y), dx(std::abs(to.x - from.x)), dy(std::abs(to.y - from.y)), sx(to.x < from.x ? -1 : 1),
          sy(to.y < from.y ? -1 : 1), err(0), left(dx > dy ? dx : dy)
    {
    }
    void step()
    {
        if (dx >= dy) {
            x += sx;
            err += dy;
            if (2 * err >= dx) {
                y += sy;
                err -= dx;
            }
        } else {
            y += sy;
            err += dx;
            if (2 * err >= dy) {
                x += sx;
                err -= dy;
            }
        }
        --left;
    }
};

// A comparison of raw bytes, which relies on Rect having no padding.
bool SameRect(const Rect& a, const Rect& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Widens to the right and downward; the corner stays where it is.
void Grow(Rect* r, int by)
{
    r->extent.width = int16_t(r->extent.width + by);
    r->extent.height = int16_t(r->extent.height + by);
}

}  // namespace

// Walks the race queue and, for a race with a nonzero known size, first moves the sphere and then
// resizes it. The known fields are changed step by step because MeasureSphereArea gets nothing but
// the race to measure from. Once a key skips the show, or the game is being left, the remaining
// races are settled without drawing.
void AnimateStarMapSpheres(void)
{
    FlushInput();
    const int u = 1 << ResolutionFactor;
    // Gives 1, 2 and 5 pixels for resolution factors 0, 1 and 2.
    const int grow = u + (ResolutionFactor == 2 ? 1 : 0);
    // A key still down from opening the map must not skip the animation: a skip needs a moment
    // with no key held and then a new press.
    bool keyReleased = !AnyKeyHeld();
    bool skip = false;
    // The whole map is painted just before the first sphere that changes, so if nothing has moved
    // or grown this function paints nothing.
    bool firstDrawing = true;
    int n = 0;
    for (QueueLink* link = GlobData.raceQueue.head; link; link = link->succ) {
        // Counted before the test for unknown races, so n is the race's place in the queue,
        // starting at 1. It shares a word with the PAINT_NAME flags, the lowest of which is 0x20,
        // so it has to stay below 32.
        ++n;
        RaceFleet* r = LinkAs<RaceFleet>(link);
        if (r->known == 0)
            continue;
        // Takes over the current place and strength as known, so the next opening of the map has
        // nothing to animate for this race. A strength of 0 makes the race unknown, and later runs
        // pass over it.
        auto settle = [r] {
            r->knownLocationX = r->locationX;
            r->knownLocationY = r->locationY;
            r->known = r->strength;
        };
        if (!skip) {
            PollInputState();
            if (!AnyKeyHeld())
                keyReleased = true;
            else if (keyReleased)
                skip = true;
        }
        if (skip || Leaving()) {
            settle();
            continue;
        }
        // Movement.
        if (r->knownLocationX != r->locationX || r->knownLocationY != r->locationY) {
            if (firstDrawing) {
                PaintStarMap(PAINT_PLAIN, nullptr);
                firstDrawing = false;
            }
            Rect sphere, previous, current;
            // Measured before the walk starts, so that the first redraw covers the place the
            // sphere is leaving.
            MeasureSphereArea(r, &sphere, &previous);
            Grow(&previous, grow);
            LineWalk walk({r->knownLocationX, r->knownLocationY}, {r->locationX, r->locationY});
            bool drew = false;
            while (walk.left > 0 && !skip) {
                walk.step();
                r->knownLocationX = int16_t(walk.x);
                r->knownLocationY = int16_t(walk.y);
                MeasureSphereArea(r, &sphere, &current);
                Grow(&current, grow);
                // Redraws when the steps left are a multiple of 32, and at the end. A walk of 100
                // units draws at 96, 64, 32 and 0 left. A stop whose pixel rectangle has not
                // changed is passed over, but the last one is drawn regardless.
                if (walk.left == 0 || (walk.left % 32 == 0 && !SameRect(current, previous))) {
                    RedrawSphereArea(uint16_t(n | PAINT_NAME_AT_ONCE), &previous, &current);
                    drew = true;
                    Wait(35);
                }
                PollInputState();
                if (!AnyKeyHeld())
                    keyReleased = true;
                else if (keyReleased)
                    skip = true;
            }
            // Ends with a redraw that singles out no race; it is needed only if one of the
            // numbered redraws took place.
            if (drew)
                RedrawSphereArea(PAINT_PLAIN, &previous, &current);
            // A skip can stop the walk halfway, so the position is set to its end here.
            r->knownLocationX = r->locationX;
            r->knownLocationY = r->locationY;
        }
        // Size.
        if (r->known != r->strength && !skip) {
            if (firstDrawing) {
                PaintStarMap(PAINT_PLAIN, nullptr);
                firstDrawing = false;
            }
            Rect sphere, previous, current;
            MeasureSphereArea(r, &sphere, &previous);
            Grow(&previous, u);
            // Keeps the first area at least 14, 28 or 56 pixels high, depending on the resolution
            // factor.
            if (previous.extent.height < (14 << ResolutionFactor))
                previous.extent.height = int16_t(14 << ResolutionFactor);
            bool drew = false;
            int steps = 0;
            while (r->known != r->strength && !skip) {
                const uint16_t before = r->known;
                r->known = uint16_t(r->known < r->strength ? r->known + 1 : r->known - 1);
                ++steps;
                MeasureSphereArea(r, &sphere, &current);
                const bool last = r->known == r->strength;
                // Size changes by one per step but is drawn at each sixteenth step and at the
                // last, so growing from 100 to 140 draws at 116, 132 and 140.
                if (last || (steps % 16 == 0 && !SameRect(current, previous))) {
                    // The pause depends on the target strength, except at the last step, where the
                    // size just before it counts. Larger spheres wait less: 0 gives 840 / 12 = 70
                    // ticks, and 440 gives 840 / 22 = 38.
                    const unsigned s = last ? before : r->strength;
                    // A sphere that has shrunk to nothing shows its name in white and then in
                    // grey, 70 ticks each, before the plain redraw below.
                    if (last && r->known == 0) {
                        RedrawSphereArea(uint16_t(n | PAINT_NAME_WHITE), &previous, &current);
                        Wait(70);
                        RedrawSphereArea(uint16_t(n | PAINT_NAME_GREY), &previous, &current);
                        Wait(70);
                    } else {
                        RedrawSphereArea(uint16_t(n), &previous, &current);
                        Wait(TimeCount(840 / (s / 44 + 12)));
                    }
                    drew = true;
                }
                PollInputState();
                if (!AnyKeyHeld())
                    keyReleased = true;
                else if (keyReleased)
                    skip = true;
            }
            if (drew)
                RedrawSphereArea(PAINT_PLAIN, &previous, &current);
        }
        settle();
    }
}

// Draws into the status context and puts back the caller's context, font and colour at the end.
// Lengths are multiples of u, the pixel size of one unit at the current resolution.
void DrawStarMapKeyLegend(void)
{
    if (!StatusContext)
        return;
    GraphicsContext* old = SetGraphicsContext(StatusContext);
    BeginDrawBatch();
    DrawPanelValueBox(GameString(592));
    const int u = 1 << ResolutionFactor;
    Font* oldFont = SelectFont(KernelFonts[FONT_TINY_CONDENSED]);
    const Color oldColour = SetForegroundColor(ColorFromWord(0xFFAAAA00));
    const KernelLoaders& loaders = KernelLoaders_current();
    // Loaders and atlases may be missing; the legend is still drawn, with a null atlas passed on
    // to the glyph lookup.
    Drawable* keys = loaders.loadGraphics ? loaders.loadGraphics("graphics.keyatlas") : nullptr;
    Drawable* axes = loaders.loadGraphics ? loaders.loadGraphics("graphics.axisatlas") : nullptr;
    Drawable* buttons = loaders.loadGraphics ? loaders.loadGraphics("graphics.buttonatlas") : nullptr;
    const MenuGlyphAtlases atlases{keys ? GetFirstFrame(keys) : nullptr, axes ? GetFirstFrame(axes) : nullptr,
                                   buttons ? GetFirstFrame(buttons) : nullptr};
    int y = 34 * u;
    // Draws one or two key glyphs and the text after them, then moves y to the next row. A
    // negative control means no glyph, and one that cannot be found leaves a gap of 8 units. The
    // returned text extent lets the caller place a picture beside the words.
    auto row = [&](int control, int control2, const char* text) -> Rect {
        int x = 4 * u;
        int glyphH = 7 * u;
        for (int c : {control, control2}) {
            if (c < 0)
                continue;
            Frame* g = GetMenuControlGlyph(c, &atlases);
            Rect b{};
            if (g && GetFrameBounds(g, &b)) {
                // Subtracting the corner of the frame's bounds puts its visible top left at x, y,
                // wherever its origin lies.
                const Stamp st{{int16_t(x - b.corner.x), int16_t(y - b.corner.y)}, g};
                PutStamp(&st);
                x += b.extent.width + u;
                glyphH = b.extent.height;
            } else {
                x += 8 * u;
            }
        }
        TextRun run{{int16_t(x), int16_t(y + glyphH - u)}, text ? text : "", ALIGN_LEFT, 0xFFFF};
        Rect extent{};
        GetTextExtent(&run, &extent, nullptr, 0);
        DrawTextRun(&run);
        y += glyphH + u;
        return extent;
    };
    row(KEY_MENU_TOGGLEMAP, -1, GameString(597));
    const Rect r2 = row(KEY_MENU_SPECIAL, -1, GameString(598));
    if (Frame* marker = MiscDataFrame(108)) {
        const Stamp st{{int16_t(r2.corner.x + r2.extent.width + 3 * u), int16_t(r2.corner.y + r2.extent.height - 3 * u)}, marker};
        PutStamp(&st);
    }
    // Kept because row() moves y on, while the cursor picture belongs on this row.
    const int rowY = y;
    const Rect r3 = row(KEY_MENU_NEXT, -1, ":");
    if (g_mapCursorFrame) {
        const Stamp st{{int16_t(r3.corner.x + 7 * u), int16_t(rowY + 3 * u)}, g_mapCursorFrame};
        PutStamp(&st);
    }
    TextRun after{{int16_t(r3.corner.x + r3.extent.width + 13 * u), int16_t(r3.corner.y + r3.extent.height)},
                  GameString(599) ? GameString(599) : "", ALIGN_LEFT, 0xFFFF};
    DrawTextRun(&after);
    row(KEY_MENU_SEARCH, -1, GameString(600));
    row(KEY_MENU_ZOOM_OUT, KEY_MENU_ZOOM_IN, GameString(601));
    SetForegroundColor(ColorFromWord(0xFFFF5252));
    DrawFilledRectXYWH(4 * u, 118 * u, 56 * u, u);
    SetForegroundColor(ColorFromWord(0xFFAAAA00));
    TextRun fuelLabel{{int16_t(6 * u), int16_t(118 * u + 7 * u)}, GameString(593) ? GameString(593) : "", ALIGN_LEFT, 0xFFFF};
    DrawTextRun(&fuelLabel);
    SetForegroundColor(ColorFromWord(0xFFFF5555));
    TextRun fuel{{int16_t(58 * u), fuelLabel.baseline.y}, FormatFuelText(GlobData.sis.fuel), ALIGN_RIGHT, 0xFFFF};
    DrawTextRun(&fuel);
    // The glyphs come from frames of these drawables, so they are freed after the last row has
    // been drawn.
    if (loaders.freeGraphics) {
        if (keys)
            loaders.freeGraphics(keys);
        if (axes)
            loaders.freeGraphics(axes);
        if (buttons)
            loaders.freeGraphics(buttons);
    }
    SetForegroundColor(oldColour);
    SelectFont(oldFont);
    EndDrawBatch();
    SetGraphicsContext(old);
}

// Handles one pass of the input loop. It returns 0 on cancel, on a selection that StarMapSelect
// answers with false, and when the game is being left; otherwise 1. The keys are tested in a fixed
// order, so of several held at once the first in the chain wins, and the cursor moves only in
// passes with no command key or a zoom key.
int DoStarMapInput(MenuLoopState* state)
{
    auto* s = reinterpret_cast<StarMapState*>(state);
    // The first pass reads no keys; it places the ship marker and fills in the texts for the
    // cursor's starting point.
    if (!s->started) {
        s->started = 1;
        const Point ship = StarMapFlagshipPosition();
        BlinkShipMarker(&ship, 1);
        g_mapTitleText[0] = 0;
        ShowStarUnderCursor();
        ShowFuelToCursor();
        return 1;
    }
    // Taken before the keys are handled, so time spent repainting counts toward the 14 ticks of a
    // movement pass.
    const TimeCount start = TimeCount_now();
    const InputState& in = RepeatedInputState;
    const bool quasi = InQuasispace();
    if (Held(in, KEY_MENU_CANCEL)) {
        FlushInput();
        StarMapCancel();
        return 0;
    }
    bool moveStep = false;
    if (Held(in, KEY_MENU_SELECT)) {
        FlushInput();
        if (!StarMapSelect())
            return 0;
    } else if (Held(in, KEY_MENU_SEARCH)) {
        FlushInput();
        if (quasi)
            PlayMenuEffect(2);
        else
            RunStarSearch(state);
    } else if (Held(in, KEY_MENU_TOGGLEMAP)) {
        FlushInput();
        if (quasi) {
            PlayMenuEffect(2);
        } else {
            // Cycles through modes 0 to 4; after 4 comes 0.
            g_mapDisplayMode = (g_mapDisplayMode + 1) % 5;
            PlayMenuEffect(0);
            PaintStarMap(0, nullptr);
            g_mapTitleText[0] = 0;
            ShowStarUnderCursor();
        }
    } else if (Held(in, KEY_MENU_SPECIAL)) {
        FlushInput();
        if (quasi) {
            PlayMenuEffect(2);
        } else {
            // The cursor must lie exactly on a star's coordinates; elsewhere the key changes
            // nothing. The break limits the change to the first star that matches.
            for (int i = 0; i < NUM_HYPER_STARS; ++i)
                if (g_starArray[i].x == g_mapCursor.x && g_starArray[i].y == g_mapCursor.y) {
                    ToggleStarFlag(i, STAR_FLAG_MARKER);
                    PaintStarMap(0, nullptr);
                    break;
                }
        }
    } else if (Held(in, KEY_MENU_DELETE)) {
        FlushInput();
        if (quasi) {
            PlayMenuEffect(2);
        } else {
            // Clears the marks one by one with a repaint and a pause after each, so they vanish in
            // turn. Leaving the game midway keeps the rest.
            for (int i = 0; i < NUM_HYPER_STARS && !Leaving(); ++i)
                if (TestStarFlag(i, STAR_FLAG_MARKER)) {
                    ToggleStarFlag(i, STAR_FLAG_MARKER);
                    PaintStarMap(0, nullptr);
                    Wait(105);
                }
        }
    } else if (Held(in, KEY_MENU_ZOOM_IN)) {
        if (g_mapZoom <= MAP_ZOOM_MAX - 1) {
            ++g_mapZoom;
            g_mapViewCenter = g_mapCursor;
            PaintStarMap(0, nullptr);
            Wait(105);
        }
        moveStep = true;
    } else if (Held(in, KEY_MENU_ZOOM_OUT)) {
        if (g_mapZoom > 0) {
            // Chosen from the zoom before it is lowered: going from 1 to 0 returns to the home
            // centre, going from 2 to 1 centres on the cursor.
            g_mapViewCenter = g_mapZoom == 1 ? MAP_HOME_CENTER : g_mapCursor;
            --g_mapZoom;
            PaintStarMap(0, nullptr);
            Wait(105);
        }
        moveStep = true;
    } else {
        moveStep = true;
    }
    if (moveStep) {
        // Right wins over left and down over up when both are held.
        int dx = Held(in, KEY_MENU_RIGHT) ? 1 : (Held(in, KEY_MENU_LEFT) ? -1 : 0);
        int dy = Held(in, KEY_MENU_DOWN) ? 1 : (Held(in, KEY_MENU_UP) ? -1 : 0);
        // The doubling key is read from the held state, not the repeated one, so it works during
        // passes in which its own repeat does not fire.
        if (AnyDirectionHeld() && Held(HeldInputState, KEY_MENU_NEXT)) {
            dx *= 2;
            dy *= 2;
        }
        // The cursor moves at its own pace while a direction is held, and
        // a pass with any other key held (a zoom key at its limit) keeps
        // the same pace; a map left alone waits in the input loop for input
        // or the marker's next shade.
        if (dx || dy) {
            MoveStarMapCursor(dx, dy, nullptr);
            ShowStarUnderCursor();
            ShowFuelToCursor();
        }
        if (dx || dy || AnyDirectionHeld() || AnyHeld(HeldInputState))
            Thread_sleepUntil(start + 14);
    }
    BlinkShipMarker(nullptr, 0);
    InputLoop_wakeBy(ShipMarkerNextBlink());
    return Leaving() ? 0 : 1;
}

// Shows the map until the input loop ends and returns whether an autopilot destination is set by
// then. The cursor frame must be fetched before the legend, which draws it too.
bool RunStarMapScreen(void)
{
    g_mapDisplayMode = 0;
    g_mapZoom = 0;
    g_mapViewCenter = MAP_HOME_CENTER;
    StarMapState state{};
    g_mapCursorFrame = MiscDataFrame(48);
    const Point ship = StarMapFlagshipPosition();
    // Opens with the cursor on the destination if there is one, otherwise on the ship.
    if (MapDestinationSet())
        g_mapCursor = Point{GlobData.autopilotTargetX, GlobData.autopilotTargetY};
    else
        g_mapCursor = ship;
    if (g_optTextMenu == 2)
        DrawMenuItems(IsInOrbit() ? 44 : 45, IsInOrbit() ? 1 : 0);
    g_mapTransitionPending = 1;
    state.base.inputFunc = DoStarMapInput;
    if (!InQuasispace()) {
        AnimateStarMapSpheres();
    } else if (ship.x >= 4480 && ship.x <= 6134 && ship.y >= 4580 && ship.y <= 5900) {
        g_mapZoom = 2;
    }
    if (g_optSubmenu)
        DrawStarMapKeyLegend();
    PaintStarMap(0, PAINT_ENTRY_AREA);
    g_mapTransitionPending = 0;
    if (SpaceContext) {
        GraphicsContext* old = SetGraphicsContext(SpaceContext);
        BeginDrawBatch();
        Rect clip{};
        GetClipRect(&clip);
        // The picture is saved before the cursor is stamped, so the saved copy holds no cursor.
        SaveToExtraScreen(&clip);
        if (g_mapCursorFrame) {
            const Stamp st{UniverseToPixel(g_mapCursor), g_mapCursorFrame};
            PutStamp(&st);
        }
        EndDrawBatch();
        SetGraphicsContext(old);
    }
    SetMenuSounds(0, 0);
    SetMenuRepeatDelay(14, 105, 7, true);
    RunInputLoop(&state.base, false);
    SetMenuSounds(15, 16);
    ResetMenuRepeatDelay();
    // The cursor is the screen's own: a map drawn after it (or after the
    // game's pictures are freed) has none.
    g_mapCursorFrame = nullptr;
    const Point after = StarMapFlagshipPosition();
    DrawHyperspaceCoordinates(PackUniversePoint(after.x, after.y));
    // The title box depends on how the visit ended: the autopilot label with a destination set,
    // the ordinary title without.
    if (MapDestinationSet())
        BlinkAutopilotLabel(0);
    else
        DrawSisTitle(nullptr);
    DrawSisStatusText(nullptr);
    if (g_optSubmenu)
        UpdateSisGauges(0x7FFF, 0x7FFF, 0x7FFF);
    return MapDestinationSet();
}
