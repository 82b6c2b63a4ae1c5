/*
 * Runs the fleet battle menu from entry to exit. EnterDuelvaneMode keeps the whole state in one
 * local variable, loads what the mode needs, hands control to the input loop and then undoes its
 * setup. The screens take turns through state->loop.inputFunc, and clearing state->initialized
 * makes DuelvaneMenuInput draw itself afresh the next time it runs. Network traffic is polled and
 * flushed inside the menu's own frame, and its events come back through the hooks set by
 * InstallFleetNetplayHooks. Those hooks stay in place only while the mode runs.
 */
#include "game/fleetbattle/duelvane_menu.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/content/content_dirs.h"
#include "core/options/option_globals.h"
#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/runtime/timing.h"
#include "core/startup/startup_globals.h"
#include "game/battle/battle_input.h"
#include "game/battle/battle_loop.h"
#include "game/battle/battle_sounds.h"
#include "game/battle/ship_descriptor.h"
#include "game/battle/space_graphics.h"
#include "game/battle/starship.h"
#include "game/fleetbattle/connect_dialog.h"
#include "game/fleetbattle/duelvane_setup.h"
#include "game/fleetbattle/fleet_drawing.h"
#include "game/fleetbattle/fleet_edit.h"
#include "game/fleetbattle/melee_config.h"
#include "game/fleetbattle/netplay/packets.h"
#include "game/battle/battle_input_buffers.h"
#include "game/battle/frame_checksums.h"
#include "game/fleetbattle/netplay/netplay_hooks.h"
#include "game/fleetbattle/netplay/netplay_peer.h"
#include "game/fleetbattle/netplay/peer_registry.h"
#include "game/fleetbattle/netplay/team_sync.h"
#include "game/fleetbattle/preset_teams.h"
#include "game/fleetbattle/ship_picker.h"
#include "media/sound/sound_effects.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_sound.h"
#include "game/state/kernel_globals.h"
#include "game/battle/player_input.h"
#include "game/ui/save_notices.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/drawable.h"
#include "graphics/frames/screen_fade.h"
#include "media/sound/sound_resources.h"

// Points at the local state of EnterDuelvaneMode, so it is valid only while that function runs and
// is null before and after.
DuelvaneMenuState* g_duelvaneMenu = nullptr;

namespace {

bool Pressed(int key) { return RepeatedInputState.cells[MenuCell(key)] != 0; }

// Moves the highlight. Choosing the current item again does nothing, so calling this every frame
// does not restart the blink.
void ChangeItem(DuelvaneMenuState* state, uint8_t item)
{
    if (item == state->menuItem)
        return;
    const uint8_t old = state->menuItem;
    // The old item is redrawn plain before menuItem moves on, and the new one starts lit with a
    // fresh blink time.
    DrawMenuItem(old, false);
    state->menuItem = item;
    state->highlighted = 1;
    state->lastBlink = TimeCount_now();
    DrawMenuItem(item, true);
    // The status line belongs to the control items. Landing on one sets or clears it, and leaving
    // one clears it. A move between two other items leaves it alone, so a network notice shown
    // there stays readable.
    if (item == MELEE_ITEM_CONTROL1 || item == MELEE_ITEM_CONTROL0) {
        const int player = item == MELEE_ITEM_CONTROL1 ? 1 : 0;
        if (g_playerControl[player] & CONTROL_NETWORK)
            ShowPeerStatus(player);
        else
            ShowStatusText("");
    } else if (old == MELEE_ITEM_CONTROL1 || old == MELEE_ITEM_CONTROL0) {
        ShowStatusText("");
    }
}

// Runs each time the menu is set up again, so the handle from the previous visit is released
// first. With the music option off, menuMusic stays null, which the cleanup in EnterDuelvaneMode
// allows for.
void StartMenuMusic(DuelvaneMenuState* state)
{
    if (state->menuMusic) {
        ReleaseMusic(state->menuMusic);
        state->menuMusic = nullptr;
    }
    if (g_optMainMenuMusic) {
        state->menuMusic = AcquireMusic("music.meleemenu");
        if (state->menuMusic)
            FadeInGameMusic(state->menuMusic, 160);
    }
}

}  // namespace

// Steps human, computer 1, 2, 3 and back to human. A network side goes to human, and no input
// yields the network type: that one is not reached by cycling. An unknown byte is logged and
// becomes human, so the menu recovers from a bad stored value.
uint8_t nextControlType(uint8_t controlByte)
{
    switch (controlByte) {
    case CONTROL_TYPE_HUMAN: return CONTROL_TYPE_COMPUTER1;
    case CONTROL_TYPE_COMPUTER1: return CONTROL_TYPE_COMPUTER2;
    case CONTROL_TYPE_COMPUTER2: return CONTROL_TYPE_COMPUTER3;
    case CONTROL_TYPE_COMPUTER3: return CONTROL_TYPE_HUMAN;
    case CONTROL_TYPE_NETWORK: return CONTROL_TYPE_HUMAN;
    default:
        LogMessage(log_Error, "Error: Bad control type (%d) in nextControlType().\n", int(controlByte));
        return CONTROL_TYPE_HUMAN;
    }
}

bool LoadTeamIntoSide(DuelvaneMenuState* state, int team, const DuelvaneTeam* from)
{
    bool changed = false;
    // The call stands left of the || so that it runs for each slot. With changed on the left, the
    // first difference would short-circuit the rest and leave those ships unset.
    for (int s = 0; s < DUELVANE_FLEET_SIZE; ++s)
        changed = SetShipAndTell(state, team, s, DuelvaneTeam_shipAt(from, s)) || changed;
    changed = SetTeamNameAndTell(state, team, from->name) || changed;
    return changed;
}

// Rebuilds the list from disk and resets the order to the identity. The old list and order are
// freed first, so both must be null, zeroed or valid on entry.
void RefreshTeamFileList(DuelvaneMenuState* state)
{
    FreeTeamFileList(&state->teamFiles);
    HFree(state->teamFileOrder);
    state->teamFiles = ListTeamFiles(g_teamsDir);
    state->teamFileCount = state->teamFiles.count;
    // The extra element keeps the request above zero bytes when the directory holds no teams.
    state->teamFileOrder = static_cast<uint16_t*>(HMalloc(sizeof(uint16_t) * (state->teamFileCount + 1u)));
    for (uint16_t i = 0; i < state->teamFileCount; ++i)
        state->teamFileOrder[i] = i;
}

// Saves the team, then rebuilds the file list so the new file appears in the browser, with the
// cursor placed on it.
bool WriteTeamFile(DuelvaneMenuState* state)
{
    char saved[256];
    // The browser goes back to the top first. It stays there if the save fails or the saved name
    // is not found in the new list.
    state->browserTop = state->browserCursor = 0;
    NoticeCapture covered{};
    DrawSaveLoadNotice(&covered);
    // A null teams directory counts as a failed save. The name in saved is read below only when ok
    // is true.
    const bool ok = g_teamsDir && SaveTeamFile(g_teamsDir, DuelvaneSetup_team(state->setup, state->teamIndex), saved,
                                               sizeof saved);
    // The area under the notice is put back before the failure box is shown, so the two do not
    // overlap.
    RestoreNoticeArea(&covered);
    if (!ok) {
        LogMessage(log_Warning, "Warning: the team could not be saved.");
        PlayMenuEffect(2);
        ShowSaveFailedBox();
    }
    RefreshTeamFileList(state);
    if (ok) {
        for (uint16_t i = 0; i < state->teamFiles.count; ++i) {
            if (strcasecmp(state->teamFiles.names[i], saved) == 0) {
                // Files follow the presets in the browser's numbering, hence the offset. A cursor
                // of 14 gives a top of 12, which puts the file on the third row; cursors 0 to 2
                // keep the top at 0.
                state->browserCursor = uint16_t(state->presetCount + i);
                state->browserTop = state->browserCursor < 3 ? 0 : uint16_t(state->browserCursor - 2);
                break;
            }
        }
    }
    return ok;
}

// Call this before RefreshTeamFileList: it sets teamFileOrder to null without freeing it, so an
// array already built would be lost. FreePresetTeams releases everything allocated here, and
// teamFileOrder as well.
void MakePresetTeams(DuelvaneMenuState* state)
{
    state->teamFileOrder = nullptr;
    state->presetTeams = static_cast<DuelvaneTeam*>(HMalloc(sizeof(DuelvaneTeam) * PRESET_TEAM_COUNT));
    for (int i = 0; i < PRESET_TEAM_COUNT; ++i)
        FillPresetTeam(i, &state->presetTeams[i]);
    state->presetCount = PRESET_TEAM_COUNT;
    for (DuelvaneTeam*& slot : state->browserSlots)
        slot = DuelvaneTeam_create();
}

// Pointers and the preset count are cleared after freeing, so nothing stale is left in the state.
void FreePresetTeams(DuelvaneMenuState* state)
{
    for (DuelvaneTeam*& slot : state->browserSlots) {
        if (slot)
            DuelvaneTeam_destroy(slot);
        slot = nullptr;
    }
    HFree(state->presetTeams);
    state->presetTeams = nullptr;
    state->presetCount = 0;
    HFree(state->teamFileOrder);
    state->teamFileOrder = nullptr;
}

// Handles one frame of the menu. A frame that finds initialized at zero only sets up and draws;
// keys are read from the next frame on. Later frames poll the network, work out the new item, act
// on a selection, flush the peers and then sleep.
int DuelvaneMenuInput(MenuLoopState* loop)
{
    DuelvaneMenuState* state = reinterpret_cast<DuelvaneMenuState*>(loop);
    const TimeCount now = TimeCount_now();
    if (ActivityFlagsSet(CHECK_ABORT))
        return 0;
    SetMenuSounds(15, 16);
    if (!state->initialized) {
        state->initialized = 1;
        state->menuItem = MELEE_ITEM_BATTLE;
        StartMenuMusic(state);
        DrawWholeDuelvaneMenu(nullptr);
        if (ScreenContext)
            StartScreenFade(FadeToNormal, 420);
        state->idleSince = now;
        return 1;
    }
    PollNetwork();

    // Both keys move into the fleet grid: Cancel enters at row 0, column 0, and Left at row 1 in
    // the last column. This path bypasses ChangeItem, so it has to unlight the item and clear the
    // status line itself. FleetEditInput then runs within the same frame.
    if (Pressed(KEY_MENU_CANCEL) || Pressed(KEY_MENU_LEFT)) {
        DrawMenuItem(state->menuItem, false);
        if (state->menuItem == MELEE_ITEM_CONTROL1 || state->menuItem == MELEE_ITEM_CONTROL0)
            ShowStatusText("");
        state->menuItem = MELEE_ITEM_EDIT;
        state->initialized = 0;
        state->teamIndex = 0;
        state->row = Pressed(KEY_MENU_CANCEL) ? 0 : 1;
        state->column = Pressed(KEY_MENU_CANCEL) ? 0 : FleetColumns() - 1;
        return FleetEditInput(loop);
    }

    uint8_t item = state->menuItem;
    if (Pressed(KEY_MENU_UP) || Pressed(KEY_MENU_DOWN)) {
        state->idleSince = now;
        // Wraps over the nine items 0 to 8. Up from 0 gives 8 % 9 = 8, and up from 4 gives 12 % 9
        // = 3; down from 8 gives 9 % 9 = 0. Adding 8 instead of subtracting 1 avoids a negative
        // remainder.
        item = Pressed(KEY_MENU_UP) ? uint8_t((item + 8) % 9) : uint8_t((item + 1) % 9);
    }
    bool select = Pressed(KEY_MENU_SELECT);
    // When the computer picks for both sides and the menu has been idle long enough, the frame
    // acts as if Battle had been selected.
    if ((g_playerControl[0] & CONTROL_COMPUTER_PICKS) && (g_playerControl[1] & CONTROL_COMPUTER_PICKS) &&
        now - state->idleSince > MELEE_AUTO_START_IDLE) {
        item = MELEE_ITEM_BATTLE;
        select = true;
    }
    ChangeItem(state, item);
    if (select) {
        // Restarting the idle clock also keeps a refused automatic start from being tried again on
        // the very next frame.
        state->idleSince = now;
        switch (state->menuItem) {
        case MELEE_ITEM_CONTROL1:
        case MELEE_ITEM_CONTROL0: {
            const int player = state->menuItem == MELEE_ITEM_CONTROL1 ? 1 : 0;
            // The link is stopped while the side is still marked as network; the next line then
            // turns it into a human side.
            if (g_playerControl[player] & CONTROL_NETWORK) {
                StopPlayerPeer(uint32_t(player));
                ShowStatusText("");
            }
            g_playerControl[player] = nextControlType(g_playerControl[player]);
            DrawMenuItem(state->menuItem, true);
            break;
        }
        case MELEE_ITEM_SAVE0:
        case MELEE_ITEM_SAVE1:
            state->teamIndex = state->menuItem == MELEE_ITEM_SAVE0 ? 0 : 1;
            // A team with a total cost of 0 has nothing worth saving, so only the effect is
            // played.
            if (DuelvaneSetup_totalCost(state->setup, state->teamIndex) == 0)
                PlayMenuEffect(2);
            else
                WriteTeamFile(state);
            break;
        case MELEE_ITEM_BATTLE:
            StartMeleeBattle(state);
            break;
        case MELEE_ITEM_NET1: {
            const bool confirmed = RunConnectDialog(1) != 0;
            DrawWholeDuelvaneMenu(nullptr);
            // The time is read again because the dialog may have been open for long, and now dates
            // from before it. Using now could trigger the automatic start at once.
            state->idleSince = TimeCount_now();
            if (confirmed) {
                state->initialized = 0;
                state->loop.inputFunc = NetConnectInput;
            }
            break;
        }
        case MELEE_ITEM_QUIT:
            SetActivityFlags(CHECK_ABORT);
            return 0;
        case MELEE_ITEM_LOAD0:
        case MELEE_ITEM_LOAD1:
            state->teamIndex = state->menuItem == MELEE_ITEM_LOAD0 ? 0 : 1;
            state->initialized = 0;
            state->loop.inputFunc = TeamBrowserInput;
            return 1;
        default:
            break;
        }
    }
    FlushAllPeerQueues();
    // A network side whose peer is gone or no longer connected falls back to human control, so the
    // menu never stays tied to a dead link.
    for (int p = 0; p < 2; ++p) {
        if (!(g_playerControl[p] & CONTROL_NETWORK))
            continue;
        NetplayPeer* peer = g_netplayPeers[p];
        if (!peer || !NetplayPeer_isConnected(peer)) {
            g_playerControl[p] = CONTROL_TYPE_HUMAN;
            DrawMenuItem(p == 1 ? MELEE_ITEM_CONTROL1 : MELEE_ITEM_CONTROL0, false);
            LogMessage(log_Fatal, "Player %d has disconnected; shifting controls\n", p);
        }
    }
    BlinkMenuItem(state);
    // The wait counts from the start of the frame, so time spent drawing and polling is part of
    // the 28 ticks.
    Thread_sleepUntil(now + 28);
    return 1;
}

// Maps an abort reason to a string number: 0 to 3 give 738 to 741, and two named reasons have
// their own. The result -1 means there is no text, and notifyAbort then shows nothing.
int AbortNoticeString(int reason)
{
    if (reason >= 0 && reason <= 3)
        return 738 + reason;
    if (reason == ABORT_RESOLUTION_FACTOR)
        return 815;
    if (reason == ABORT_CONTENT)
        return 816;
    return -1;
}

void InstallFleetNetplayHooks(void)
{
    // Starting from the current table keeps the hooks that are not replaced below.
    NetplayHooks h = NetplayHooks_current();
    h.receiveShipSelection = ReceiveRemoteShipSelection;
    // The battle's input buffers, frame count and checksum rings.
    h.pushBattleInput = [](uint32_t player, uint8_t bits) {
        BattleInputBuffer* b = player < 2 ? BattleInputBufferOf(int(player)) : nullptr;
        return b && PushBattleInput(b, bits);
    };
    h.popBattleInput = [](uint32_t player, uint8_t* bits) {
        BattleInputBuffer* b = player < 2 ? BattleInputBufferOf(int(player)) : nullptr;
        return b && PopBattleInput(b, bits);
    };
    h.battleFrame = [] { return g_battleFrameCount; };
    h.setInputDelay = [](uint32_t delay) { SetNetplayInputDelay(delay); };
    // A remote checksum is stored only if AcceptRemoteChecksum approves its frame against the
    // current frame, input delay and peer period; others are dropped silently.
    h.receiveChecksum = [](NetplayPeer* peer, uint32_t frame, uint32_t checksum) {
        const uint32_t player = NetplayPeer_getPlayer(peer);
        if (player < 2 && AcceptRemoteChecksum(int(player), frame, g_battleFrameCount, GetNetplayInputDelay(),
                                               peer->checksumPeriod))
            StorePeerChecksum(int(player), frame, checksum);
    };
    h.menuSetup = [](DuelvaneMenuState* menu) -> DuelvaneSetup* { return menu ? menu->setup : nullptr; };
    h.setFleetShip = [](DuelvaneMenuState* menu, int team, int slot, uint8_t ship) {
        return menu && SetFleetShip(menu, team, slot, ship);
    };
    h.setFleetTeamName = [](DuelvaneMenuState* menu, int team, const char* name) {
        return menu && SetFleetTeamName(menu, team, name);
    };
    // Each notice is logged as well as shown.
    h.notifyConnected = [](NetplayPeer* peer) {
        DefaultNetplayHooks().notifyConnected(peer);
        ShowStatusText(GameString(NetplayPeer_getPlayer(peer) == 0 ? 721 : 722));
        PlayMenuEffect(3);
    };
    h.notifyConnectError = [](NetplayPeer* peer) {
        DefaultNetplayHooks().notifyConnectError(peer);
        ShowStatusText(GameString(NetplayPeer_getPlayer(peer) == 0 ? 723 : 724));
    };
    h.notifyDisconnected = [](NetplayPeer* peer) {
        DefaultNetplayHooks().notifyDisconnected(peer);
        ShowStatusText(GameString(NetplayPeer_getPlayer(peer) == 0 ? 725 : 726));
    };
    h.notifyConfirmCancelled = [](DuelvaneMenuState* menu, uint32_t player) {
        DefaultNetplayHooks().notifyConfirmCancelled(menu, player);
        ShowStatusText(GameString(player == 0 ? 729 : 730));
        // Only a menu waiting in BattleConfirmInput is sent back to the main menu. Any other
        // screen keeps its input function.
        if (menu && menu->loop.inputFunc == BattleConfirmInput)
            menu->loop.inputFunc = DuelvaneMenuInput;
    };
    h.notifyAbort = [](NetplayPeer* peer, int reason) {
        DefaultNetplayHooks().notifyAbort(peer, reason);
        const int text = AbortNoticeString(reason);
        if (text >= 0)
            ShowStatusText(GameString(text));
    };
    h.notifyRemotePaused = [](NetplayPeer* peer, bool paused) {
        DefaultNetplayHooks().notifyRemotePaused(peer, paused);
        if (paused)
            DrawRemotePausedNotice();
    };
    h.notifyReset = [](NetplayPeer* peer, int reason, bool byRemote) {
        DefaultNetplayHooks().notifyReset(peer, reason, byRemote);
        // Reasons 0 and 1 are shown whoever asked for the reset, reason 2 only when the remote
        // side did. They use strings 742 to 744.
        if (reason == 0 || reason == 1 || (reason == 2 && byRemote))
            ShowStatusText(GameString(742 + reason));
    };
    SetNetplayHooks(h);
}

void Melee(void) { EnterDuelvaneMode(); }

void EnterDuelvaneMode(void)
{
    ResetGameGlobals();
    DuelvaneMenuState state{};
    state.loop.inputFunc = DuelvaneMenuInput;
    g_duelvaneMenu = &state;
    state.setup = DuelvaneSetup_create();
    state.nameCursor = 0xFFFF;
    state.shipUnderCursor = 0xFF;
    g_netplayPeers[0] = g_netplayPeers[1] = nullptr;
    MakePresetTeams(&state);
    // Clears leftover activity flags first: a CHECK_ABORT still set would make DuelvaneMenuInput
    // return 0 on its first call.
    ReplaceActivityWord(0);
    // The hooks and the paused-wait function are saved here and put back at the end, so the
    // caller's settings survive the mode.
    const NetplayHooks savedHooks = NetplayHooks_current();
    InstallFleetNetplayHooks();
    // A pause in a netplay battle keeps the link alive.
    void (*savedPausedWait)(void) = SetPausedWaitHook(KeepPeersAliveWhilePaused);

    // The caller's bank is set aside while the mode uses its own. On exit the mode's bank must be
    // released before the saved pointer is restored, or the wrong one would be freed.
    SoundBank* savedBattleSounds = BattleSounds;
    BattleSounds = AcquireSoundBank("sounds.battle");
    g_pickShipPanels = static_cast<Drawable*>(LoadGfxResource("graphics.meleepickship"));
    LoadFleetScreenGraphics();
    LoadSpaceGraphics();
    RefreshTeamFileList(&state);

    // Needs the setup created above, since the stored teams go into it along with the control
    // types.
    LoadMeleeSettings(g_configDir, g_playerControl, state.setup);

    state.teamIndex = 0;
    SetMenuSounds(15, 16);
    LogMessage(log_Info, "Entering the fleet battle mode.");
    RunInputLoop(&state.loop, true);

    // Music and sound are stopped before the menu music and the battle sounds are released, so
    // nothing plays from freed data.
    StopGameMusic();
    WaitSoundChannelIdle(-1);
    // Settings are written while the setup still exists; it is destroyed further down.
    WriteMeleeConfig(g_configDir, g_playerControl, state.setup);
    FreeTeamFileList(&state.teamFiles);
    if (state.menuMusic)
        ReleaseMusic(state.menuMusic);
    FreeFleetScreenGraphics();
    FreeSpaceGraphics();
    if (g_pickShipPanels)
        DeleteDrawable(g_pickShipPanels);
    g_pickShipPanels = nullptr;
    DropAllPeers();
    UpdateNetplayInputDelay(0);
    ReleaseSoundBank(BattleSounds);
    BattleSounds = savedBattleSounds;
    FreePresetTeams(&state);
    DuelvaneSetup_destroy(state.setup);
    SetNetplayHooks(savedHooks);
    SetPausedWaitHook(savedPausedWait);
    g_duelvaneMenu = nullptr;
    FlushInput();
}
