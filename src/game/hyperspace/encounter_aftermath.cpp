// The aftermath of a meeting: losses leave both fleets, and a won battle
// shows the victory tally with its salvage value.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/options/option_globals.h"
#include "core/runtime/timing.h"
#include "core/startup/startup_globals.h"
#include "core/text/string_table.h"
#include "game/battle/battle_loop.h"
#include "game/battle/pick_ship.h"
#include "game/battle/space_bodies.h"
#include "game/battle/starship.h"
#include "game/world/battle_groups.h"
#include "game/state/escort_fleet.h"
#include "game/ui/flagship_panel.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/ui/input_loop.h"
#include "game/ui/input_waits.h"
#include "game/ui/panel_draw.h"
#include "game/state/kernel_globals.h"
#include "game/ui/screen_frame.h"
#include "game/ui/sis_status_text.h"
#include "game/ui/sis_title_box.h"
#include "game/state/game_hooks.h"
#include "game/hyperspace/encounter_battle.h"
#include "game/hyperspace/hyperspace_flight.h"
#include "game/state/star_data.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/text/font.h"
#include "graphics/text/text_run.h"

namespace {

// Ordered from dark to light; FadeLines walks it upwards to fade in and downwards to fade out.
const uint8_t kFadeGreys[7] = {0x18, 0x21, 0x29, 0x31, 0x42, 0x4A, 0x52};
// A pulse for a ship's silhouette: dark blue up to white at entry 5, then back to blue.
const Color kFlash[10] = {{0, 0, 0x39, 255},       {0, 0, 0x7B, 255},       {0, 0, 0xBD, 255},
                          {0x52, 0x52, 0xFF, 255}, {0xA5, 0xA5, 0xFF, 255}, {0xFF, 0xFF, 0xFF, 255},
                          {0xA5, 0xA5, 0xFF, 255}, {0x52, 0x52, 0xFF, 255}, {0, 0, 0xDE, 255},
                          {0, 0, 0xBD, 255}};

// What the tally carries from ship to ship. EndEncounter sets the window's origin and width,
// TallyShip adds to count and total, and CloseTally shows the result. Once flashing is false, the
// remaining ships appear without their pulse.
struct Tally {
    bool shown = false;
    Point origin{0, 0};
    int width = 0;
    unsigned count = 0;
    uint16_t total = 0;
    bool flashing = true;
};

int S(int v) { return v << ResolutionFactor; }

// A load the quick-load key marked cuts the tally short: no fade, flash or
// wait holds it back (what the tally counts is still counted).
bool LoadMarked(void) { return ActivityFlagsSet(CHECK_LOAD); }

// The stamp point that puts a picture's top-left corner at (x, y): the
// tally places the icons by their corners, whatever their hot spots.
Point TopLeftAt(const Frame* f, int x, int y)
{
    // With a hot spot of 5, 7 the corner 40, 60 needs the stamp point 45, 67. A null frame gives
    // the corner itself.
    return Point{int16_t(x + (f ? f->hotSpot.x : 0)), int16_t(y + (f ? f->hotSpot.y : 0))};
}

// Draws in whatever font is selected, so the caller must select one first. Null text is skipped,
// which covers a missing game string.
void Text(const char* text, int x, int y, int32_t align, Color c)
{
    if (!text)
        return;
    SetForegroundColor(c);
    const TextRun run{{int16_t(x), int16_t(y)}, text, align, 0xFFFF};
    DrawTextRun(&run);
}

void FadeLines(const Tally& t, const char* a, const char* b, bool in)
{
    SelectFont(KernelFonts[FONT_MICRO]);
    const int x = t.origin.x + S(100), y = t.origin.y + S(45);
    TimeCount next = TimeCount_now();
    for (int step = 0; step < 7; ++step) {
        const bool last = step == 6 || AnyKeyHeld() || LoadMarked();
        // A held key or a marked load jumps straight to the end of the fade: at step 2 a fade in
        // uses entry 6 and a fade out entry 0, and the loop stops there.
        const uint8_t g = kFadeGreys[in ? (last ? 6 : step) : (last ? 0 : 6 - step)];
        BeginDrawBatch();
        Text(a, x, y, ALIGN_CENTER, Color{g, g, g, 255});
        Text(b, x, y + S(11), ALIGN_CENTER, Color{g, g, g, 255});
        EndDrawBatch();
        if (last)
            break;
        // Counted from the previous target, not from now, so drawing time does not stretch the
        // fade: six waits of 42 ticks make 252.
        next += 42;
        Thread_sleepUntil(next);
    }
    if (!in) {
        // The window's own picture shows through again: the lines stand on
        // its pale plate, which a flat grey would cover with a dark box the
        // next lines could not be read on.
        BeginDrawBatch();
        const Rect area = MakeRect(x - S(50), y - S(8), S(100), S(22));
        DrawPickShipItem(&area, 1);
        EndDrawBatch();
    }
}

void DrawTotal(const Tally& t)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%u", unsigned(t.total));
    // Places a box 34 units wide with its right edge 10 units inside the window's right edge. The
    // width is already in screen pixels and must not be scaled again.
    const int bx = t.origin.x - S(10) - S(34) + t.width, by = t.origin.y + S(9);
    BeginDrawBatch();
    // The old number is blacked out first, or the new digits would be drawn over it.
    SetForegroundColor(Color{0, 0, 0, 255});
    DrawFilledRectXYWH(bx, by, S(34), S(22));
    SelectFont(KernelFonts[FONT_MICRO]);
    Text(buf, bx + S(32), by + S(14), ALIGN_RIGHT, Color{0xC6, 0, 0, 255});
    EndDrawBatch();
}

// Adds one ship to the tally and pays its value to the flagship at once. The first ship also sets
// up the window with the large picture, the race's name and the heading lines. Later ships add
// just their icon and value.
void TallyShip(Tally* t, ShipFragment* f, uint16_t race)
{
    ++t->count;
    const unsigned n = t->count;
    Frame* icons = GetFirstFrame(f->icons);
    if (n == 1) {
        DrawSisStatusText("");
        BeginDrawBatch();
        if (Frame* large = icons ? GetNextFrame(icons) : nullptr) {
            const Stamp s{TopLeftAt(large, t->origin.x + S(32), t->origin.y + S(56)), large};
            PutStamp(&s);
        }
        SelectFont(KernelFonts[g_optTextGradients == 2 ? FONT_TINY : FONT_TINY_BOLD]);
        char name[80] = "";
        const char* raceName = f->raceStrings ? StrEntry_text(f->raceStrings) : nullptr;
        std::snprintf(name, sizeof name, "%s", raceName ? raceName : "");
        for (size_t i = 0; name[i]; ++i) {
            const auto c = static_cast<unsigned char>(name[i]);
            // Makes the two-byte UTF-8 letters ö and ä capital: C3 B6 becomes C3 96, as the second
            // byte is 0x20 lower. Other bytes above 0x7F stay as they are, since toupper works on
            // one byte at a time.
            if (c == 0xC3 && (name[i + 1] == char(0xB6) || name[i + 1] == char(0xA4))) {
                name[i + 1] = char(static_cast<unsigned char>(name[i + 1]) - 0x20);
                ++i;
            } else if (c < 0x80) {
                name[i] = char(std::toupper(c));
            }
        }
        const Color grey{0x42, 0x42, 0x42, 255};
        Text(name, t->origin.x + S(100), t->origin.y + S(68), ALIGN_CENTER, grey);
        Text(GameString(513), t->origin.x + S(100), t->origin.y + S(74), ALIGN_CENTER, grey);
        EndDrawBatch();
        FadeLines(*t, GameString(514), GameString(515), true);
        t->total = 0;
    }
    const uint16_t value = TallyShipValue(race);
    t->total = uint16_t(t->total + value);
    DrawTotal(*t);
    // The payment happens before the icon is checked or flashed, so neither a missing picture nor
    // a key press costs the player its value.
    UpdateSisGauges(0, 0, int16_t(value));
    // Five icons fill a row. The sixth ship has (6 - 1) % 5 = 0, so the strip is cleared and the
    // icons start again from the left.
    if ((n - 1) % 5 == 0 && n > 1) {
        BeginDrawBatch();
        SetForegroundColor(Color{0, 0, 0, 255});
        DrawFilledRectXYWH(t->origin.x + S(10), t->origin.y + S(12), S(122), S(16));
        EndDrawBatch();
    }
    if (!icons)
        return;
    const Stamp s{TopLeftAt(icons, t->origin.x + S(2) + S(17) * int((n - 1) % 5), t->origin.y + S(12)), icons};
    for (int i = 0; t->flashing && i < 10; ++i) {
        // Lasts beyond this ship: one key press ends the pulses for the rest of the tally, though
        // the ships are still counted.
        if (AnyKeyHeld() || ActivityFlagsSet(CHECK_ABORT) || LoadMarked()) {
            t->flashing = false;
            break;
        }
        BeginDrawBatch();
        SetForegroundColor(kFlash[i]);
        PutFilledStamp(&s);
        EndDrawBatch();
        Thread_sleepUntil(TimeCount_now() + 56);
    }
    // The plain icon replaces the last coloured silhouette, and is drawn as well when the pulse
    // was cut short.
    BeginDrawBatch();
    PutStamp(&s);
    EndDrawBatch();
}

// Ends the tally: after a wait the heading gives way to the total and a second pair of lines.
// Escape or a marked load skips that part, but the status text is cleared and the graphics are
// freed on either path, matching the load in EndEncounter.
void CloseTally(Tally* t)
{
    AwaitAnyInput(true, 2520, false);
    const bool escape = (CurrentInputState.cells[FlightCell(0, KEY_ESCAPE)] & CONTROL_HELD_MASK) != 0;
    if (!escape && !LoadMarked()) {
        FadeLines(*t, GameString(514), GameString(515), false);
        char buf[80];
        std::snprintf(buf, sizeof buf, "%u %s", unsigned(t->total), GameString(586) ? GameString(586) : "");
        BeginDrawBatch();
        const int bx = t->origin.x - S(10) - S(34) + t->width, by = t->origin.y + S(9);
        SetForegroundColor(Color{0, 0, 0, 255});
        DrawFilledRectXYWH(bx, by, S(34), S(22));
        SelectFont(KernelFonts[FONT_MICRO]);
        Text(buf, bx + S(17), by + S(14), ALIGN_CENTER, Color{0xC6, 0, 0, 255});
        EndDrawBatch();
        FadeLines(*t, GameString(516), GameString(517), true);
        AwaitAnyInput(true, 1680, false);
        // Asked anew after the second wait, so Escape pressed there skips the last fade.
        if (!((CurrentInputState.cells[FlightCell(0, KEY_ESCAPE)] & CONTROL_HELD_MASK) != 0))
            FadeLines(*t, GameString(516), GameString(517), false);
    }
    DrawSisStatusText("");
    FreePickShipGraphics();
}

void RedrawLocation(void)
{
    DrawScreenFrame();
    DrawSisTitle(nullptr);
    // The order matters: space travel and encounters show the last flight position, a planet shows
    // its name, and otherwise the current star's coordinates are used if there is a star.
    if (IsInHyperOrQuasispace() || CurrentActivity() == ACTIVITY_ENCOUNTER) {
        DrawHyperspaceCoordinates(PackUniversePoint(g_hyperspaceFlight.lastShownX, g_hyperspaceFlight.lastShownY));
    } else if (GlobData.ipPlanet) {
        DrawSisMessage(GlobData.sis.planetName);
    } else if (g_currentStar) {
        DrawHyperspaceCoordinates(PackUniversePoint(g_currentStar->x, g_currentStar->y));
    }
}

}  // namespace

// An eighth of the species' ship value, with two special races. Race 12 is doubled after the
// whole-number division, so a value of 100 gives 12 and then 24, not 25.
uint16_t TallyShipValue(uint16_t race)
{
    if (race == 16)
        return 550;
    uint32_t v = Hook_speciesShipValue(uint8_t(race)) / 8;
    if (race == 12)
        v *= 2;
    return uint16_t(v);
}

// Settles an encounter. If it was fought, lost escorts leave the flagship's fleet, and the beaten
// ships leave the other fleet, through the tally when the player won. The race and the outcome are
// read before the queues are emptied, because the later steps depend on them.
void EndEncounter(void)
{
    FreeBattlePlanetFrames();
    const uint8_t activity = CurrentActivity();
    // An abort, a load, the final battle or the end of the game leaves the fleets and queues as
    // they are; only the battle's planet frames are freed.
    if (ActivityFlagsSet(CHECK_ABORT | CHECK_LOAD) || activity == ACTIVITY_FINAL_BATTLE ||
        activity == ACTIVITY_GAME_END || GlobData.sis.crewEnlisted == CREW_GAME_LOST)
        return;
    // A peaceful end sends no race after the flagship: the groups of the
    // race met went back to their planets when the meeting began and stay
    // there (BuildBattleSide left no race to send).
    if (getGameState("BATTLE_SEGUE") == 0) {
        // Nothing was fought, so just the battle queues are emptied; the escort and NPC queues
        // keep their ships.
        ReinitQueue(&g_sideShipQueues[0]);
        ReinitQueue(&g_sideShipQueues[1]);
        return;
    }
    setGameState("BATTLE_SEGUE", 0);
    setGameState("BOMB_CARRIER", 0);
    const ShipFragment* first = LinkAs<ShipFragment>(GlobData.npcShipQueue.head);
    // Taken from the first ship while the queue is still full. An empty queue gives 0xFFFF here
    // and -1 for the last race met, and no tally follows.
    EncounterRace = first ? first->raceIndex : 0xFFFF;
    // The race fought: its groups in the system pursue the flagship next.
    g_lastEncounterRace = first ? int16_t(first->raceIndex) : -1;
    const bool known = first && GetRaceFleet(EncounterRace) != nullptr;
    if (!known)
        SetSpaceWindowContext();

    Tally tally;
    // A tally needs a known race, no ship left on side 1 and at least one on side 0, so a battle
    // that used up both sides shows none.
    tally.shown = known && BattleShipsLeft[1] == 0 && BattleShipsLeft[0] > 0 &&
                  getGameState("XANDREL_PROTECTING_VALDECOR") == 0;
    int oldMode = 0;
    // The old status mode is kept and put back after CloseTally; both happen under the same
    // condition.
    if (tally.shown)
        oldMode = SetSisStatusMode(SIS_STATUS_RES_UNITS);

    ReinitQueue(&g_sideShipQueues[1]);
    for (QueueLink *l = GlobData.escortQueue.head, *next = nullptr; l; l = next) {
        // Read before the ship may be freed, as the link cannot be followed afterwards.
        next = l->succ;
        if (LinkAs<ShipFragment>(l)->crew == 0) {
            RemoveLink(&GlobData.escortQueue, l);
            FreeLink(&GlobData.escortQueue, l);
        }
    }
    if (known) {
        RedrawLocation();
        if (SpaceContext)
            SetGraphicsContext(SpaceContext);
        if (tally.shown) {
            LoadPickShipGraphics();
            Rect r{};
            // The tally is drawn on the window's frame, the fleet's picture
            // under it.
            DrawPickShipWindow(1, &r);
            tally.origin = PickShipOrigin();
            tally.width = r.extent.width;
        }
    }

    ReinitQueue(&g_sideShipQueues[0]);
    unsigned destroyed = 0;
    for (QueueLink *l = GlobData.npcShipQueue.head, *next = nullptr; l; l = next) {
        next = l->succ;
        ShipFragment* f = LinkAs<ShipFragment>(l);
        // Without a tally only ships with no crew are removed and counted. After a won battle the
        // rest go too, so destroyed then covers the whole queue.
        if (f->crew != 0 && !tally.shown)
            continue;
        ++destroyed;
        // Must come before the ship is freed, since the tally reads its icons and name.
        if (tally.shown)
            TallyShip(&tally, f, f->raceIndex);
        RemoveLink(&GlobData.npcShipQueue, l);
        FreeLink(&GlobData.npcShipQueue, l);
    }
    if (tally.shown) {
        CloseTally(&tally);
        SetSisStatusMode(oldMode);
    }

    if (destroyed && EncounterRace == 8 && getGameState("BROGM_MANNER") == 0) {
        const uint32_t cap = GlobData.sis.difficulty == 1 ? 15 : GlobData.sis.difficulty == 2 ? 30 : 25;
        // The running count stops at the cap for the difficulty: at 25, a count of 23 plus 4 ships
        // is stored as 25.
        uint32_t count = getGameState("BROGMASH_BODY_COUNT") + destroyed;
        setGameState("BROGMASH_BODY_COUNT", count > cap ? cap : count);
    }
    if (g_optSlaughterMode && known && IsRaceTracked(EncounterRace))
        ApplySlaughterLoss(EncounterRace, destroyed);
}
