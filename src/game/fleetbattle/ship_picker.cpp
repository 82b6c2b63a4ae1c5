/*
 * Turns two team setups into battle queues and lets the sides choose which ship fights next.
 * BuildBattleFleets comes first, since the picker and the panels read those queues. RunShipPicker
 * then keeps one ShipPickState on its stack and loops through ShipPickerInput, which draws the
 * panels and runs the step of the human, computer or network player for a side still to choose.
 * These routes meet in PickerSelectShip, which stores the ship and sets done. A lost ship stays in
 * its queue with species 0, so slots and icons keep their places.
 */
#include "game/fleetbattle/ship_picker.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "core/runtime/log.h"
#include "core/runtime/random.h"
#include "core/runtime/alarms.h"
#include "core/runtime/timing.h"
#include "game/battle/battle_input.h"
#include "game/battle/battle_loop.h"
#include "game/battle/ship_descriptor.h"
#include "game/battle/starship.h"
#include "game/fleetbattle/duelvane_setup.h"
#include "game/fleetbattle/netplay/netplay_peer.h"
#include "game/fleetbattle/netplay/packet_send.h"
#include "game/fleetbattle/netplay/peer_protocols.h"
#include "game/fleetbattle/netplay/peer_registry.h"
#include "media/sound/sound_effects.h"
#include "game/state/game_activity.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_sound.h"
#include "game/state/kernel_globals.h"
#include "game/ui/panel_draw.h"
#include "game/battle/player_input.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/frames/screen_fade.h"
#include "graphics/text/font.h"
#include "graphics/text/text_run.h"
#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"

Drawable* g_pickShipPanels = nullptr;

namespace {

// Scales a layout coordinate by a power of two: 54 stays 54 at factor 0 and becomes 216 at factor
// 2.
int Shift(int v) { return v << ResolutionFactor; }

constexpr int kPanelWidth = 149;
// The team names the panels show, by battle side (set with the fleets).
char g_panelNames[2][DUELVANE_NAME_FIELD];
// The species in each fleet slot when the battle began (a lost ship keeps
// its icon under the mark).
uint32_t g_panelSpecies[2][DUELVANE_FLEET_SIZE];

// Puts the previous font back after drawing, but leaves the foreground colour changed, so callers
// set their own colour before drawing shapes.
void PanelText(int x, int y, const char* text, Color colour, int align)
{
    Font* font = KernelFonts[g_optTextGradients == 2 ? FONT_TINY : FONT_TINY_BOLD];
    if (!font)
        return;
    Font* old = SelectFont(font);
    SetForegroundColor(colour);
    TextRun run{{int16_t(x), int16_t(y)}, text, align, 0xFFFF};
    DrawTextRun(&run);
    SelectFont(old);
}

// Sums the cost of the ships that can still fight. Ships costing 10, 20 and 5 give 15 once the one
// costing 20 has its species set to 0.
unsigned AvailableValue(int side)
{
    unsigned sum = 0;
    for (QueueLink* l = g_sideShipQueues[side].head; l; l = l->succ)
        if (StarShipOf(l)->speciesId != 0)
            sum += StarShipOf(l)->cost;
    return sum;
}

void DrawSidePanel(const ShipPickState* state, int side, bool cursorOn)
{
    // Side 1 gets the upper panel at y 15 and side 0 the lower one at y 115. As team t fights as
    // side 1 - t, team 0 is shown on top.
    const int px = Shift(54), py = Shift(15 + 100 * (1 - side));
    Frame* first = GetFirstFrame(g_pickShipPanels);
    for (int f = 0; f < 2 && first; ++f)
        if (Frame* frame = GetFrameAt(first, uint16_t(f)))
            StampTopLeft(frame, px, py);
    // The name bar with the team's name, and the box with the value of the
    // ships still available.
    const Color darkBlue = BuildColor(0x00, 0x08, 0x7B, 0xFF);
    // The layout across the panel, unscaled: the name bar covers 3 to 125, a gap of 2 follows, and
    // the value box covers 127 to 145. The name is centred at 3 + 122 / 2 = 64.
    const int boxRight = px + Shift(kPanelWidth - 4);
    SetForegroundColor(darkBlue);
    DrawFilledRectXYWH(px + Shift(3), py + Shift(1), Shift(kPanelWidth - 3 - 4 - 18 - 2), Shift(8));
    DrawFilledRectXYWH(boxRight - Shift(18), py + Shift(2), Shift(18), Shift(5));
    PanelText(px + Shift(3 + (kPanelWidth - 27) / 2), py + Shift(7), g_panelNames[side],
              BuildColor(0x52, 0x52, 0xFF, 0xFF), ALIGN_CENTER);
    char value[16];
    std::snprintf(value, sizeof value, "%u", AvailableValue(side));
    PanelText(boxRight, py + Shift(7), value, BuildColor(0x9C, 0x00, 0x00, 0xFF), ALIGN_RIGHT);
    Frame* lostMark = KernelFrames[FRAME_STATUS] ? GetFrameAt(GetFirstFrame(KernelFrames[FRAME_STATUS]), 3) : nullptr;
    for (QueueLink* l = g_sideShipQueues[side].head; l; l = l->succ) {
        const StarShip* ship = StarShipOf(l);
        const int slot = ship->fleetIndex;
        // Seven slots to a row, 18 units apart: slot 9 is column 2 of row 1, so its icon stands at
        // 40, 28 from the panel's corner.
        const int x = px + Shift(4 + 18 * (slot % 7)), y = py + Shift(10 + 18 * (slot / 7));
        // The slot indexes g_panelSpecies below, so a ship numbered past the fleet size must be
        // left out here.
        if (slot >= DUELVANE_FLEET_SIZE)
            continue;
        // The icon comes from the species noted at the start of the battle, because a lost ship's
        // own speciesId is already 0.
        const MasterShip* m = FindMasterShip(g_panelSpecies[side][slot]);
        if (Frame* icon = m ? m->icons : nullptr)
            StampTopLeft(icon, x, y);
        if (ship->speciesId == 0) {
            if (lostMark) {
                // Without the status frames a red cross is drawn over the icon instead, so a loss
                // shows either way.
                StampTopLeft(lostMark, x - Shift(1), y - Shift(1));
            } else {
                SetForegroundColor(BuildColor(0x9C, 0x00, 0x00, 0xFF));
                DrawLineXY(x, y, x + Shift(15), y + Shift(15));
                DrawLineXY(x + Shift(15), y, x, y + Shift(15));
            }
        }
    }
    const ShipPickSide& ps = state->pickSides[side];
    if (ps.active && !ps.done) {
        SetForegroundColor(cursorOn ? BuildColor(0xFF, 0xFF, 0xFF, 0xFF) : BuildColor(0x40, 0x40, 0x80, 0xFF));
        // The outline starts one unit up and left of the icon: column 0 gives x 57, while the icon
        // of slot 0 stands at 54 + 4 = 58. Column 7 lies right of the seven ship columns and holds
        // the random and leave cells.
        DrawRectOutlineXYWH(Shift(57 + 18 * ps.column), Shift(24 + 18 * ps.row + 100 * (1 - side)), Shift(18),
                            Shift(18), false);
    }
}

}  // namespace

// Draws just the active sides, and restores the caller's graphics context afterwards. With no
// screen context or panel graphics it does nothing, and picking works on without a picture.
void DrawPickerPanels(const ShipPickState* state, bool cursorOn)
{
    if (!ScreenContext || !g_pickShipPanels)
        return;
    GraphicsContext* old = SetGraphicsContext(ScreenContext);
    BeginDrawBatch();
    for (int s = 0; s < 2; ++s)
        if (state->pickSides[s].active)
            DrawSidePanel(state, s, cursorOn);
    EndDrawBatch();
    SetGraphicsContext(old);
}

namespace {

// Both sides' panels without a cursor.
void DrawBothFleetPanels(void)
{
    ShipPickState shown{};
    // Active makes DrawPickerPanels show the side; done keeps DrawSidePanel from drawing a cursor
    // on it.
    for (ShipPickSide& side : shown.pickSides)
        side.active = side.done = 1;
    DrawPickerPanels(&shown, false);
}

ShipPickState* PickerOf(void* p) { return static_cast<ShipPickState*>(p); }

bool TellSelection(NetplayPeer* peer, void* arg)
{
    QueueSelectShipPacket(peer, *static_cast<uint16_t*>(arg));
    return true;
}

// Gives the peers in the mask the picker their selection packets apply to, or takes it away with
// null. The state lives on RunShipPicker's stack, so the pointer must be cleared before that
// function returns.
void SetPickerOfPeers(uint32_t mask, ShipPickState* state, bool onlyConnected)
{
    for (int p = 0; p < 2; ++p) {
        NetplayPeer* peer = g_netplayPeers[p];
        if (!(mask & (1u << p)) || !peer)
            continue;
        if (onlyConnected && !NetplayPeer_isConnected(peer))
            continue;
        PeerSessionData* data = NetplayPeer_getSessionData(peer);
        if (data)
            data->picker = state;
    }
}

}  // namespace

void BuildBattleFleets(DuelvaneSetup* setup)
{
    // A conversation won outright ends the encounter battle that follows
    // it at once. A fleet battle is no such battle: a flag left by an
    // adventure that ended before its battle would end this one on this
    // machine only, and the other machine of a netplay battle would fight on.
    g_instantVictory = 0;
    InitSideShipQueues();
    for (int p = 0; p < 2; ++p) {
        const int t = PlayerOrderIndex(p);
        const int s = 1 - t;
        std::snprintf(g_panelNames[s], sizeof g_panelNames[s], "%s", DuelvaneSetup_name(setup, t));
        // Cleared before filling, so that slots left empty by this team do not keep a species from
        // an earlier battle.
        std::fill(std::begin(g_panelSpecies[s]), std::end(g_panelSpecies[s]), 0u);
        for (int i = 0; i < DUELVANE_FLEET_SIZE; ++i) {
            const uint8_t ship = DuelvaneSetup_shipAt(setup, t, i);
            // A number above DUELVANE_MAX_SHIP stands for an empty slot.
            if (ship > DUELVANE_MAX_SHIP)
                continue;
            QueueLink* link = GetLinkByIndex(&g_masterShipList, ship);
            if (!link)
                continue;  // a species whose module is not built: an empty slot
            const MasterShip* m = reinterpret_cast<const MasterShip*>(link);
            // Picked before AddBattleShip, while the new ship is not yet among those the name is
            // chosen against.
            const uint8_t captain = PickCaptainNameIndex(&g_sideShipQueues[s], m->speciesId);
            StarShip* star = AddBattleShip(s, m->speciesId, 0);
            if (!star)
                break;
            star->captainIndex = captain;
            g_panelSpecies[s][i] = m->speciesId;
            // Keeps the slot of the team setup, not the position in the queue: a team with ships
            // in slots 0 and 3 has indexes 0 and 3, and the panel shows the gap.
            star->fleetIndex = uint16_t(i);
            star->crew = 0;
            star->cost = uint8_t(m->cost);
            star->side = uint16_t(s);
            star->descriptor = nullptr;
            star->raceStrings = nullptr;
            star->icons = nullptr;
        }
    }
}

void BeginShipPick(ShipPickState* state, uint32_t mask, TimeCount now)
{
    state->loop.inputFunc = ShipPickerInput;
    // Makes the first ShipPickerInput call return at once, before it draws or reads input.
    state->initialized = 0;
    state->waitStartMs = Clock_getTicksMs();
    for (int p = 0; p < 2; ++p) {
        const int s = PlayerOrderIndex(p);
        ShipPickSide& side = state->pickSides[s];
        side.active = (mask >> s) & 1;
        // This count must not exceed the ships in the queue with a nonzero species. A larger one
        // could give a randomPick that PickerSelectShip finds no ship for.
        side.remaining = BattleShipsLeft[s];
        // One draw per side on both machines alike; a side without ships
        // left keeps the draw but has no ship to give.
        const uint32_t r = GlobalRandom();
        // An index among the living ships, not a slot: r = 10 with 3 ships left gives 1, the
        // second living ship in queue order.
        side.randomPick = side.remaining ? uint16_t(r % side.remaining) : 0;
        side.done = 0;
        if (side.active) {
            side.remoteChosen = 0;
            side.startTime = now;
            side.row = 0;
            // Row 0 of the last column is the random cell, so confirming without moving takes the
            // random ship. ComputerPickShipStep depends on this starting place.
            side.column = PICKER_COLUMNS - 1;
            side.chosenShip = nullptr;
            side.chosenSlot = 0;
            side.flash = nullptr;
        }
    }
}

// Finds the ship by slot, or by counting living ships up to randomPick. With randomPick 1, slot 0
// lost and slots 1 and 4 alive, the random choice is slot 4. An empty or lost slot returns false
// and changes nothing, so the side can choose again.
bool PickerSelectShip(ShipPickState* state, int side, int slot, bool tell)
{
    ShipPickSide& ps = state->pickSides[side & 1];
    StarShip* chosen = nullptr;
    int available = 0;
    for (QueueLink* l = g_sideShipQueues[side & 1].head; l && !chosen; l = l->succ) {
        StarShip* s = StarShipOf(l);
        if (slot == PICKER_RANDOM_SLOT) {
            if (s->speciesId != 0 && available++ == ps.randomPick)
                chosen = s;
        } else if (s->fleetIndex == slot) {
            if (s->speciesId == 0)
                return false;
            chosen = s;
        }
    }
    if (!chosen)
        return false;
    ps.chosenSlot = int16_t(slot);
    ps.chosenShip = chosen;
    PlayMenuEffect(1);
    // A choice that came from a peer passes false here, so it is not sent back. A random choice
    // travels as 0xFFFF rather than as the ship found; the receiver resolves it with its own
    // randomPick, which is why both machines must draw alike.
    if (tell) {
        uint16_t wire = slot < 0 ? 0xFFFF : uint16_t(slot);
        VisitConnectedPeers(TellSelection, &wire);
    }
    ps.done = 1;
    return true;
}

bool PickerStep(ShipPickState* state, int side, uint8_t bits)
{
    ShipPickSide& ps = state->pickSides[side & 1];
    if (bits & BATTLE_WEAPON) {
        // The lower cell of the last column leaves the picker. A zero answer from the confirmation
        // keeps it open.
        if (ps.column == PICKER_COLUMNS - 1 && ps.row == 1)
            return RunQuitConfirmation() == 0;
        // Column 2 of row 1 is slot 7 + 2 = 9; the last column can only mean the random cell here,
        // as the leave cell was handled above.
        const int slot = ps.column == PICKER_COLUMNS - 1 ? PICKER_RANDOM_SLOT : 7 * ps.row + ps.column;
        // The result is ignored on purpose of the loop: after a refused slot the side is still not
        // done, and the picker stays open with the cursor where it was.
        PickerSelectShip(state, side, slot, true);
        return true;
    }
    bool moved = false;
    // Both axes wrap around, and one step may move along both. Left wins over right and thrust
    // over down when both bits are set.
    if (bits & BATTLE_LEFT) {
        ps.column = ps.column == 0 ? PICKER_COLUMNS - 1 : uint16_t(ps.column - 1);
        moved = true;
    } else if (bits & BATTLE_RIGHT) {
        ps.column = ps.column == PICKER_COLUMNS - 1 ? 0 : uint16_t(ps.column + 1);
        moved = true;
    }
    if (bits & BATTLE_THRUST) {
        ps.row = ps.row == 0 ? PICKER_ROWS - 1 : uint16_t(ps.row - 1);
        moved = true;
    } else if (bits & BATTLE_DOWN) {
        ps.row = ps.row == PICKER_ROWS - 1 ? 0 : uint16_t(ps.row + 1);
        moved = true;
    }
    if (moved)
        PlayMenuEffect(0);
    return true;
}

namespace {

// The battle's input tables reach the picker's steps through this table.
const bool g_stepsInstalled = (g_pickShipSteps = PickShipSteps{HumanPickShipStep, ComputerPickShipStep, NetworkPickShipStep}, true);

}  // namespace

int HumanPickShipStep(PlayerInputContext* context, void* pickerState)
{
    const int side = context->player & 1;
    return PickerStep(PickerOf(pickerState), side, BattleInputFromRepeatedKeys(side)) ? 1 : 0;
}

// Waits out the delay, then presses the weapon button on the cell where BeginShipPick put the
// cursor, which yields the random ship. Until then it returns 1 to keep the picker open.
int ComputerPickShipStep(PlayerInputContext* context, void* pickerState)
{
    ShipPickState* state = PickerOf(pickerState);
    const int side = context->player & 1;
    if (TimeCount_now() - state->pickSides[side].startTime < COMPUTER_PICK_DELAY)
        return 1;
    return PickerStep(state, side, BATTLE_WEAPON) ? 1 : 0;
}

// Does not choose a ship itself: it tends the connection and waits for ReceiveRemoteShipSelection
// to record the peer's choice. Returning 0, for a missing peer or a failed wait, ends the picker
// for both sides.
int NetworkPickShipStep(PlayerInputContext* context, void* pickerState)
{
    ShipPickState* state = PickerOf(pickerState);
    ShipPickSide& ps = state->pickSides[context->player & 1];
    // A peer that stays silent ends the picker (and the battle) with a
    // notice instead of stalling it.
    NetplayPeer* peer = g_netplayPeers[context->player & 1];
    if (!peer || !NetplayPeer_tendWhileWaiting(peer, state->waitStartMs, false))
        return 0;
    FlushAllPeerQueues();
    if (ps.remoteChosen)
        ps.done = 1;
    return 1;
}

bool ReceiveRemoteShipSelection(void* pickerState, uint32_t side, int slot)
{
    ShipPickState* state = PickerOf(pickerState);
    // The picker is null outside RunShipPicker, and a second packet for a side that is done is
    // refused, so a choice once made cannot be replaced by the peer.
    if (!state || side > 1 || !state->pickSides[side].active || state->pickSides[side].done) {
        LogMessage(log_Warning, "Unexpected ship selection packet received.\n");
        return false;
    }
    if (slot < PICKER_RANDOM_SLOT || slot >= DUELVANE_FLEET_SIZE || !PickerSelectShip(state, int(side), slot, false)) {
        LogMessage(log_Warning, "Invalid ship selection received from remote party.\n");
        return false;
    }
    state->pickSides[side].remoteChosen = 1;
    return true;
}

// One pass of the input loop: 1 keeps it running, 0 ends it. It ends with the choices in place
// when the active sides are done, or with them wiped after an abort, a lost peer or a step that
// returned 0.
int ShipPickerInput(MenuLoopState* loop)
{
    // This cast relies on loop being the first member of ShipPickState.
    ShipPickState* state = reinterpret_cast<ShipPickState*>(loop);
    if (!state->initialized) {
        state->initialized = 1;
        return 1;
    }
    // The cursor changes colour every 52 ticks: bright for ticks 0 to 51, dim for 52 to 103.
    DrawPickerPanels(state, (TimeCount_now() / 52) % 2 == 0);
    Thread_sleep(7);
    PollNetwork();
    bool ok = RegisteredPeersUp() && !ActivityFlagsSet(CHECK_ABORT);
    for (int s = 0; ok && s < 2; ++s) {
        ShipPickSide& ps = state->pickSides[s];
        if (!ps.active || ps.done)
            continue;
        PlayerInputContext* in = PlayerInput[s];
        if (!in || !in->ops->selectShip(in, state))
            ok = false;
    }
    // Comes before both ways out, so that a selection queued in this pass is flushed even when the
    // picker ends now.
    FlushAllPeerQueues();
    if (ok) {
        for (const ShipPickSide& ps : state->pickSides)
            if (ps.active && !ps.done)
                return 1;
        return 0;
    }
    // Wipes the side that had already chosen as well, so RunShipPicker finds an active side not
    // done and reports failure.
    for (ShipPickSide& ps : state->pickSides) {
        if (ps.active) {
            ps.chosenShip = nullptr;
            ps.chosenSlot = 0;
            ps.done = 0;
        }
    }
    ClearActivityFlags(CHECK_ABORT);
    return 0;
}

// Runs a complete pick for the sides in the mask. Entries of out for sides that did not pick are
// left alone, and an entry may be filled even when the result is false.
bool RunShipPicker(uint32_t mask, StarShip* out[2])
{
    ShipPickState state{};
    BeginShipPick(&state, mask, TimeCount_now());
    // Registered before the peers are synced, so that a selection arriving early already finds its
    // picker.
    SetPickerOfPeers(mask, &state, false);
    const bool synced = SyncAllPeersToState(true, PEER_SELECT_SHIP);
    ResetMenuRepeatDelay();
    RunInputLoop(&state.loop, false);
    // The selection sound plays out before the battle goes on.
    WaitSoundChannelIdle(0);
    bool allDone = true;
    for (int s = 0; s < 2; ++s) {
        const ShipPickSide& ps = state.pickSides[s];
        if (!ps.active)
            continue;
        if (ps.done)
            out[s] = ps.chosenShip;
        else
            allDone = false;
    }
    // The second sync is tried only after a full pick and a successful first sync. Otherwise the
    // peers' state is set directly and IN_BATTLE is cleared, which carries the failure into the
    // battle.
    bool ok = allDone && synced && SyncAllPeersToState(true, PEER_INTER_BATTLE);
    if (!ok) {
        SetAllPeersState(PEER_INTER_BATTLE);
        ClearActivityFlags(IN_BATTLE);
    }
    SetPickerOfPeers(mask, nullptr, true);
    return ok;
}

bool PickFirstBattleShips(StarShip* out[2])
{
    // The screen went black when the battle was confirmed: the picker
    // fades in.
    if (ScreenContext && g_pickShipPanels) {
        // Drawn while the screen is still dark, so the panels are what the fade brings up.
        DrawBothFleetPanels();
        Thread_sleepUntil(StartScreenFade(FadeToNormal, 420) + 14);
        FinishScreenFade();
    }
    return RunShipPicker(3, out);
}

bool PickNextBattleShip(int side, StarShip** out)
{
    // A local pair keeps the caller's pointer untouched when the pick fails.
    StarShip* picked[2] = {nullptr, nullptr};
    if (!RunShipPicker(1u << (side & 1), picked))
        return false;
    *out = picked[side & 1];
    return true;
}

StarShip* FleetNextShipPicker(int side, StarShip*)
{
    // A side without ships left has lost: the battle is over, no picker.
    if (!BattleShipsLeft[0] || !BattleShipsLeft[1])
        return nullptr;
    // Null tells the battle that no ship follows, whether a fleet is used up or the picker was
    // ended early.
    StarShip* ship = nullptr;
    return PickNextBattleShip(side, &ship) ? ship : nullptr;
}

// Species 0 is the mark of a loss that the value sum, the panel and PickerSelectShip test for. The
// ship must stay in the queue for its slot to be drawn.
void MarkShipLostInPicker(StarShip* ship)
{
    if (ship)
        ship->speciesId = 0;
}

void AwaitDuelvaneBattleEnd(void)
{
    DrawBothFleetPanels();  // as the battle left them, until a key
    SyncAllPeersToState(true, PEER_IN_SETUP);
    const TimeCount deadline = TimeCount_now() + BATTLE_END_WAIT;
    const bool bothComputer = (g_playerControl[0] & CONTROL_COMPUTER_PICKS) && (g_playerControl[1] & CONTROL_COMPUTER_PICKS);
    PollInputState();
    // A key still down from the battle must be seen released before it counts; otherwise the
    // result would vanish at once.
    bool released = !(CurrentInputState.cells[MenuCell(KEY_MENU_SELECT)] & CONTROL_HELD_MASK) &&
                    !(CurrentInputState.cells[MenuCell(KEY_MENU_CANCEL)] & CONTROL_HELD_MASK);
    for (;;) {
        PollInputState();
        const bool held = (CurrentInputState.cells[MenuCell(KEY_MENU_SELECT)] & CONTROL_HELD_MASK) ||
                          (CurrentInputState.cells[MenuCell(KEY_MENU_CANCEL)] & CONTROL_HELD_MASK);
        if (released && held)
            break;
        if (!held)
            released = true;
        if (ActivityFlagsSet(CHECK_ABORT))
            break;
        // The signed difference keeps this test right when the tick counter wraps past zero. A
        // human player gets no time limit.
        if (bothComputer && int32_t(TimeCount_now() - deadline) >= 0)
            break;
        Async_process();
        Thread_yield();
    }
}
