// The battle item of the fleet battle screen, the confirmation wait, the
// battle itself, and the network connection of player 1.
#include "game/fleetbattle/battle_start.h"

#include <cstring>

#include "core/options/netplay_settings.h"
#include "core/runtime/log.h"
#include "core/runtime/random.h"
#include "core/runtime/timing.h"
#include "game/battle/battle_input.h"
#include "game/battle/battle_loop.h"
#include "game/battle/space_bodies.h"
#include "game/battle/starship.h"
#include "game/fleetbattle/duelvane_menu.h"
#include "game/fleetbattle/duelvane_setup.h"
#include "game/battle/frame_checksums.h"
#include "game/fleetbattle/netplay/netplay_peer.h"
#include "game/fleetbattle/netplay/packet_send.h"
#include "game/fleetbattle/netplay/peer_protocols.h"
#include "game/fleetbattle/netplay/peer_registry.h"
#include "game/fleetbattle/ship_picker.h"
#include "game/state/game_activity.h"
#include "game/state/game_sound.h"
#include "game/state/kernel_globals.h"
#include "game/battle/player_input.h"
#include "core/startup/startup_globals.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/frames/context.h"
#include "graphics/text/font.h"
#include "graphics/text/text_run.h"
#include "graphics/widgets/widget_draw.h"
#include "graphics/frames/screen_fade.h"
#include "media/sound/music_resume.h"
#include "media/sound/music_speech.h"
#include "media/sound/sound_resources.h"

namespace {

// Uses the auto-repeating input state, so a held key can report as pressed on more than one call.
bool Pressed(int key) { return RepeatedInputState.cells[MenuCell(key)] != 0; }

bool IsNetwork(int player) { return (g_playerControl[player] & CONTROL_NETWORK) != 0; }
bool IsComputer(int player) { return (g_playerControl[player] & (CONTROL_COMPUTER_FLIES | CONTROL_COMPUTER_PICKS)) != 0; }

// The listening side alone picks the seed, applies it to its own generator and queues it for the
// other machine, so both draw from one sequence. A connecting side sends nothing. Setting the
// lowest bit keeps the seed from being zero.
bool SendSeed(NetplayPeer* peer, void*)
{
    if (NetplayPeer_isListener(peer)) {
        const uint32_t seed = TimeCount_now() | 1u;
        SeedGlobalRandom(seed);
        QueueSeedRandomPacket(peer, seed);
    }
    return true;
}

// The last frame the battle ran, for the log lines that end it.
uint32_t g_lastFrame = 0;
// Tells a battle that reached its end from one that was broken off: RunMeleeBattle clears it
// beforehand and logs an abandoned battle if it is still clear afterwards.
bool g_endLogged = false;

// Handed to RunBattle as its frame callback; the copy gives the log lines a count that belongs to
// the last frame reported.
void NoteBattleFrame(void) { g_lastFrame = g_battleFrameCount; }

// Logged when the battle is over, before the wait for a key: two machines
// of a netplay battle must report the same frame and battle state.
void LogBattleEnd(void)
{
    LogMessage(log_Info,
               "Fleet battle over after frame %u (battle state checksum %08x); ships left: %u for player 0, %u for "
               "player 1.",
               g_lastFrame, BattleStateChecksum(), unsigned(BattleShipsLeft[0]), unsigned(BattleShipsLeft[1]));
    g_endLogged = true;
}

// Stands in for the engine's own wait while a FleetBattleScope is alive, which puts the log line
// ahead of the key wait.
void AwaitBattleEnd(void)
{
    LogBattleEnd();
    AwaitDuelvaneBattleEnd();
}

// The box in the middle of the screen while player 1's connection is made:
// what is happening, and how to stop it.
void DrawConnectionBox(int player)
{
    if (!ScreenContext)
        return;
    GraphicsContext* old = SetGraphicsContext(ScreenContext);
    BeginDrawBatch();
    // Sizes are written in base units and scaled by a power of two: with ResolutionFactor 2 a unit
    // is 4 pixels and the box measures 800 by 120.
    const int u = 1 << ResolutionFactor;
    const int w = 200 * u, h = 30 * u;
    Rect box{{int16_t((ScreenWidth - w) / 2), int16_t((ScreenHeight - h) / 2)}, {int16_t(w), int16_t(h)}};
    DrawMenuBox(&box, BuildColor(0xA5, 0xA5, 0xA5, 0xFF), BuildColor(0x42, 0x42, 0x42, 0xFF),
                BuildColor(0x84, 0x84, 0x84, 0xFF));
    if (Font* font = KernelFonts[FONT_KELVAST]) {
        Font* oldFont = SelectFont(font);
        SetForegroundColor(BuildColor(0x00, 0x00, 0x00, 0xFF));
        const int16_t x = int16_t(ScreenWidth / 2);
        TextRun first{{x, int16_t(box.corner.y + 12 * u)}, GameString(g_netplaySettings[player & 1].listens ? 714 : 715),
                      ALIGN_CENTER, 0xFFFF};
        DrawTextRun(&first);
        TextRun second{{x, int16_t(box.corner.y + 28 * u)}, GameString(731), ALIGN_CENTER, 0xFFFF};
        DrawTextRun(&second);
        SelectFont(oldFont);
    }
    EndDrawBatch();
    SetGraphicsContext(old);
}

// From the fleet screen into the battle: the menu music and the screen fade
// out together, and the menu music goes.
void LeaveMenuForBattle(DuelvaneMenuState* state)
{
    TimeCount end = StartMusicFade(0, 420);
    if (ScreenContext) {
        const TimeCount screenEnd = StartScreenFade(FadeToBlack, 420);
        // The ends are compared through a signed difference, which stays right when the tick
        // counter wraps around; the later of the two fades decides how long to wait.
        if (int32_t(screenEnd - end) > 0)
            end = screenEnd;
    }
    Thread_sleepUntil(end + 14);
    if (ScreenContext)
        FinishScreenFade();
    // The position has to be taken before the music is stopped.
    RememberMusicPosition();
    StopGameMusic();
    // The fade above left the music volume at zero, so it is raised again at once for whatever
    // plays next.
    StartMusicFade(160, 0);
    if (state->menuMusic) {
        ReleaseMusic(state->menuMusic);
        // Cleared after the release so that a later pass does not release the same music again.
        state->menuMusic = nullptr;
    }
}

// Runs one battle from the fleets in the setup and leaves the ship queues empty and the player
// input cleared. If the input cannot be set up it returns before touching either queue.
void RunMeleeBattle(DuelvaneMenuState* state)
{
    if (!SetPlayerInputAll())
        return;
    InitSideShipQueues();
    // The queues are emptied before the fleets are built, so no ship left from an earlier battle
    // is counted.
    for (LinkQueue& q : g_sideShipQueues)
        ReinitQueue(&q);
    BuildBattleFleets(state->setup);
    LogMessage(log_Info, "Fleet battle begins with %u ships for player 0 and %u for player 1.",
               unsigned(CountLinks(&g_sideShipQueues[0])), unsigned(CountLinks(&g_sideShipQueues[1])));
    {
        // The inner block limits the fleet services to the battle itself; the destructor restores
        // the previous ones before the queues below are emptied.
        const FleetBattleScope fleetBattle;
        // The remainder gives an index from 0 to 58. It comes from the global generator, which
        // SendSeed has aligned in a netplay battle, so both machines get the same index.
        LoadBattlePlanetFrames(uint8_t(GlobalRandom() % 59));
        g_lastFrame = 0;
        g_endLogged = false;
        RunBattle(NoteBattleFrame);
        if (!g_endLogged)
            LogMessage(log_Info, "Fleet battle abandoned after frame %u.", g_lastFrame);
        FreeBattlePlanetFrames();
    }
    for (LinkQueue& q : g_sideShipQueues)
        ReinitQueue(&q);
    ClearPlayerInputAll();
}

}  // namespace

// Works on a copy and replaces three entries; the other services of the base stay as they were.
BattleServices FleetBattleServices(const BattleServices& base)
{
    BattleServices s = base;
    // Both sides pick their first ships together, and the battle spawns
    // them in player order, the same on both machines of a netplay battle.
    s.pickFirstBattleShips = [](StarShip* out[2]) { return PickFirstBattleShips(out) ? 1 : 0; };
    s.markShipLostInPicker = MarkShipLostInPicker;
    s.awaitBattleEnd = AwaitBattleEnd;
    return s;
}

// The current services and picker are saved by the initialisers before the body overwrites them.
// Scopes must end in the reverse of the order they began, since each puts back what it found.
FleetBattleScope::FleetBattleScope() : services_(g_battleServices), picker_(GetNextShipPicker())
{
    g_battleServices = FleetBattleServices(services_);
    SetNextShipPicker(FleetNextShipPicker);
}

FleetBattleScope::~FleetBattleScope()
{
    SetNextShipPicker(picker_);
    g_battleServices = services_;
}

// Returns how many of the two sides are ready, or -1 as soon as a network side has no connected
// peer. A local side counts as ready at once; a network side counts when its state has passed
// PEER_IN_SETUP. One local side and a peer still in setup therefore give 1.
int CountReadySides(void)
{
    int ready = 0;
    for (int p = 0; p < 2; ++p) {
        if (!IsNetwork(p)) {
            ++ready;
            continue;
        }
        NetplayPeer* peer = g_netplayPeers[p];
        if (!peer || !NetplayPeer_isConnected(peer))
            return -1;
        if (NetplayPeer_getState(peer) > PEER_IN_SETUP)
            ++ready;
    }
    return ready;
}

void ShowPeerStatus(int player)
{
    NetplayPeer* peer = g_netplayPeers[player & 1];
    // A missing peer is shown the same way as an unconnected one.
    const uint32_t s = peer ? NetplayPeer_getState(peer) : PEER_UNCONNECTED;
    switch (s) {
    case PEER_UNCONNECTED: ShowStatusText(GameString(713)); break;
    case PEER_CONNECTING: ShowStatusText(GameString(g_netplaySettings[player & 1].listens ? 714 : 715)); break;
    case PEER_INIT:
    case PEER_IN_SETUP: ShowStatusText(GameString(716)); break;
    default: ShowStatusText(""); break;
    }
}

// Checks everything that can refuse a battle, then sends the confirmation and hands the menu over
// to BattleConfirmInput. The battle does not start here: a purely local one also passes through
// that handler and starts there as soon as both sides count as ready.
bool StartMeleeBattle(DuelvaneMenuState* state)
{
    if (DuelvaneSetup_totalCost(state->setup, 0) == 0 || DuelvaneSetup_totalCost(state->setup, 1) == 0) {
        PlayMenuEffect(2);
        return false;
    }
    if (IsNetwork(0) && IsNetwork(1)) {
        ShowStatusText(GameString(745));
        return false;
    }
    if ((IsNetwork(0) && IsComputer(1)) || (IsNetwork(1) && IsComputer(0))) {
        ShowStatusText(GameString(746));
        return false;
    }
    bool refused = false;
    for (int p = 0; p < 2; ++p) {
        if (!IsNetwork(p))
            continue;
        NetplayPeer* peer = g_netplayPeers[p];
        if (!peer || !NetplayPeer_isConnected(peer)) {
            ShowStatusText(GameString(p == 0 ? 718 : 719));
            refused = true;
        } else if (NetplayPeer_getState(peer) != PEER_IN_SETUP) {
            ShowStatusText(GameString(p == 0 ? 727 : 728));
            refused = true;
        }
    }
    // The refusal is acted on after the loop, so both sides have been looked at and one sound is
    // played.
    if (refused) {
        PlayMenuEffect(2);
        return false;
    }
    if (CountReadySides() != 2)
        ShowStatusText(GameString(720));
    OfferConfirmationToAll();
    state->loop.inputFunc = BattleConfirmInput;
    return true;
}

// Called repeatedly while the confirmation stands. It ends in one of three ways: the player backs
// out, a peer is lost, or both sides are ready and the battle is run from inside this call.
int BattleConfirmInput(MenuLoopState* loop)
{
    DuelvaneMenuState* state = reinterpret_cast<DuelvaneMenuState*>(loop);
    if (Pressed(KEY_MENU_CANCEL)) {
        state->loop.inputFunc = DuelvaneMenuInput;
        WithdrawConfirmationFromAll();
        ShowStatusText(GameString(717));
        return 1;
    }
    if (Pressed(KEY_MENU_LEFT) || Pressed(KEY_MENU_UP) || Pressed(KEY_MENU_DOWN)) {
        state->loop.inputFunc = DuelvaneMenuInput;
        WithdrawConfirmationFromAll();
        ShowStatusText("");
        // The key that broke off the wait is passed straight on, so the cursor moves with the same
        // press.
        return DuelvaneMenuInput(loop);
    }
    // Lost peers are dropped and the network polled before the count, so that the count reflects
    // the present state.
    DropDeadPeers();
    PollNetwork();
    Thread_sleep(7);
    const int ready = CountReadySides();
    if (ready < 0) {
        WithdrawConfirmationFromAll();
        FlushAllPeerQueues();
        state->loop.inputFunc = DuelvaneMenuInput;
        return 1;
    }
    if (ready < 2)
        return 1;

    // Input delay and seed are queued and flushed before the wait for PEER_INTER_BATTLE, so both
    // are on their way before the two sides move on together.
    TellAllPeersInputDelay(uint32_t(g_inputDelaySetting));
    VisitConnectedPeers(SendSeed, nullptr);
    FlushAllPeerQueues();
    const bool synced = SyncAllPeersToState(true, PEER_INTER_BATTLE);
    if (!synced || !RegisteredPeersUp()) {
        // The peer left or stopped answering (the wait has its time-out and
        // notice): back to the fleet screen, where the player becomes human.
        state->loop.inputFunc = DuelvaneMenuInput;
        FlushAllPeerQueues();
        return 1;
    }
    // Applied after the sync, by which time the peers have had the chance to exchange their delay
    // settings.
    UpdateNetplayInputDelay(uint32_t(g_inputDelaySetting));

    // Set before the battle so that the menu loop resumes in the fleet screen when this call
    // returns.
    state->loop.inputFunc = DuelvaneMenuInput;
    LeaveMenuForBattle(state);
    RunMeleeBattle(state);
    // An abort during the battle skips the fade and the reset, and the 0 ends the menu loop.
    if (ActivityFlagsSet(CHECK_ABORT))
        return 0;
    if (ScreenContext) {
        Thread_sleepUntil(StartScreenFade(FadeToBlack, 420));
        FinishScreenFade();
    }
    ReplaceActivityWord(0);
    state->initialized = 0;
    return 1;
}

// Works in two phases told apart by state->initialized. The first call drops any old connection of
// player 1, starts a new one and draws the box; later calls poll until the peer appears or the
// player cancels. Whoever installs this handler must have cleared the flag.
int NetConnectInput(MenuLoopState* loop)
{
    DuelvaneMenuState* state = reinterpret_cast<DuelvaneMenuState*>(loop);
    const TimeCount now = TimeCount_now();
    const int p = 1;
    if (ActivityFlagsSet(CHECK_ABORT))
        return 0;
    if (!state->initialized) {
        StopPlayerPeer(p);
        state->initialized = 1;
        StartPlayerPeer(p, state);
        DrawConnectionBox(p);
        return 1;
    }
    PollNetwork();
    // Fetched after polling, since handling the network may change the registered peer.
    NetplayPeer* peer = g_netplayPeers[p];
    if (Pressed(KEY_MENU_CANCEL)) {
        StopPlayerPeer(p);
        ShowPeerStatus(p);
        // The whole menu is redrawn to remove the connection box.
        DrawWholeDuelvaneMenu(nullptr);
        state->loop.inputFunc = DuelvaneMenuInput;
        state->idleSince = now;
        FlushAllPeerQueues();
        return 1;
    }
    if (peer && (NetplayPeer_getState(peer) == PEER_INIT || NetplayPeer_getState(peer) == PEER_IN_SETUP)) {
        // The side becomes a network player once the peer has reached one of the two setup states;
        // until then its control setting is left alone.
        g_playerControl[p] = CONTROL_TYPE_NETWORK;
        // The battle item becomes current (item 0 is drawn without its
        // highlight).
        state->menuItem = MELEE_ITEM_BATTLE;
        DrawWholeDuelvaneMenu(nullptr);
        ShowPeerStatus(p);
        state->loop.inputFunc = DuelvaneMenuInput;
        state->idleSince = now;
    }
    FlushAllPeerQueues();
    // Measured from the start of the call, so the time spent polling counts towards the 28 ticks.
    Thread_sleepUntil(now + 28);
    return 1;
}
