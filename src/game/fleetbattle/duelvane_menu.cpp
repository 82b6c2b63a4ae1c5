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
#include "game/battle/starship.h"
#include "game/fleetbattle/connect_dialog.h"
#include "game/fleetbattle/duelvane_setup.h"
#include "game/fleetbattle/fleet_edit.h"
#include "game/fleetbattle/melee_config.h"
#include "game/fleetbattle/netplay/battle_input_buffers.h"
#include "game/fleetbattle/netplay/frame_checksums.h"
#include "game/fleetbattle/netplay/netplay_hooks.h"
#include "game/fleetbattle/netplay/netplay_peer.h"
#include "game/fleetbattle/netplay/peer_registry.h"
#include "game/fleetbattle/netplay/team_sync.h"
#include "game/fleetbattle/preset_teams.h"
#include "game/fleetbattle/ship_picker.h"
#include "game/kernel/game_activity.h"
#include "game/kernel/game_globals.h"
#include "game/kernel/game_sound.h"
#include "game/kernel/kernel_content.h"
#include "game/kernel/player_input.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/text/font.h"
#include "graphics/text/text_run.h"
#include "media/sound/sound_resources.h"

DuelvaneMenuState* g_duelvaneMenu = nullptr;

namespace {

struct MeleeGraphics {
    Drawable* menu;
    Font* button;
    Font* micro;
    Font* title;
};
MeleeGraphics g_gfx{};
char g_statusText[256];

constexpr int kColumns = 7;

void DrawShipGridNow(bool highlighted);

bool Pressed(int key) { return RepeatedInputState.cells[MenuCell(key)] != 0; }

int Shift(int v) { return v << ResolutionFactor; }

Frame* MenuFrame(int index)
{
    if (!g_gfx.menu)
        return nullptr;
    Frame* first = GetFirstFrame(g_gfx.menu);
    return first && index < CountFrames(first) ? GetFrameAt(first, uint16_t(index)) : nullptr;
}

// Draws on the screen when there is one (the screen is absent in tests).
class ScreenDrawing {
public:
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
    explicit operator bool() const { return ok_; }

private:
    bool ok_;
    GraphicsContext* old_ = nullptr;
};

void StampMenuFrame(int frame)
{
    Frame* f = MenuFrame(frame);
    if (!f)
        return;
    ::Stamp s{{0, 0}, f};
    PutStamp(&s);
}

void Text(Font* font, int x, int y, const char* text, Color colour, int align)
{
    if (!font || !text)
        return;
    Font* old = SelectFont(font);
    SetForegroundColor(colour);
    TextRun run{{int16_t(x), int16_t(y)}, text, align, 0xFFFF};
    DrawTextRun(&run);
    SelectFont(old);
}

int ControlFrame(int player, bool highlighted)
{
    const uint8_t c = g_playerControl[player];
    const int h = highlighted ? 1 : 0;
    if (c & CONTROL_NETWORK)
        return (player == 1 ? 35 : 37) + h;
    int t = 0;
    switch (c) {
    case CONTROL_TYPE_COMPUTER1: t = 1; break;
    case CONTROL_TYPE_COMPUTER2: t = 2; break;
    case CONTROL_TYPE_COMPUTER3: t = 3; break;
    default: t = 0; break;
    }
    return (player == 1 ? 1 : 9) + 4 * h + t;
}

Rect FleetCellRect(int team, int row, int column)
{
    const int b = 21;
    Rect r;
    r.corner.x = int16_t(Shift(35 * column + 4));
    r.corner.y = int16_t(Shift(b + team * (71 + b) + 35 * row));
    r.extent.width = r.extent.height = int16_t(Shift(34));
    return r;
}

void DrawFleetCellNow(int team, int slot, bool highlighted)
{
    const Rect r = FleetCellRect(team, slot / kColumns, slot % kColumns);
    const uint8_t ship = g_duelvaneMenu ? DuelvaneSetup_shipAt(g_duelvaneMenu->setup, team, slot) : DUELVANE_NO_SHIP;
    SetForegroundColor(highlighted ? BuildColor(0x52, 0x00, 0x8C, 0xFF) : BuildColor(0x00, 0x00, 0x63, 0xFF));
    if (ship != DUELVANE_NO_SHIP || highlighted)
        DrawFilledRect(&r);
    SetForegroundColor(highlighted ? BuildColor(0x63, 0x00, 0xA5, 0xFF) : BuildColor(0x00, 0x00, 0x73, 0xFF));
    DrawRectOutline(&r, false);
    Frame* icon = ship <= DUELVANE_MAX_SHIP ? MasterShipMeleeIcons(ship) : nullptr;
    if (icon) {
        ::Stamp s{{int16_t(r.corner.x + r.extent.width / 2), int16_t(r.corner.y + r.extent.height / 2)}, icon};
        PutStamp(&s);
    }
}

void DrawTeamLine(int team, bool highlighted)
{
    if (!g_duelvaneMenu)
        return;
    const Rect cell = FleetCellRect(team, 2, 0);
    Rect field{{cell.corner.x, int16_t(cell.corner.y + Shift(1))}, {int16_t(Shift(7 * 35)), int16_t(Shift(12))}};
    SetForegroundColor(BuildColor(0, 0, 0, 0xFF));
    DrawFilledRect(&field);
    const Color colour = highlighted ? BuildColor(0xFF, 0xFF, 0xFF, 0xFF) : BuildColor(0xB0, 0xB0, 0xB0, 0xFF);
    const int baseline = field.corner.y + Shift(9);
    Text(g_gfx.button, field.corner.x + Shift(1), baseline, DuelvaneSetup_name(g_duelvaneMenu->setup, team), colour,
         ALIGN_LEFT);
    char value[16];
    std::snprintf(value, sizeof value, "%u", unsigned(DuelvaneSetup_totalCost(g_duelvaneMenu->setup, team)));
    Text(g_gfx.button, field.corner.x + field.extent.width - Shift(2), baseline, value, colour, ALIGN_RIGHT);
}

void DrawItemNow(int item, bool highlighted)
{
    static const int kFrames[9][2] = {{35, 36}, {0, 0}, {18, 20}, {17, 19}, {25, 26},
                                      {22, 24}, {21, 23}, {0, 0}, {29, 30}};
    if (item == MELEE_ITEM_CONTROL1 || item == MELEE_ITEM_CONTROL0) {
        StampMenuFrame(ControlFrame(item == MELEE_ITEM_CONTROL1 ? 1 : 0, highlighted));
    } else if (item == MELEE_ITEM_NET1) {
        StampMenuFrame(g_playerControl[1] & CONTROL_NETWORK ? 35 + highlighted : kFrames[0][highlighted]);
    } else if (item < 9) {
        StampMenuFrame(kFrames[item][highlighted ? 1 : 0]);
    } else if (item == MELEE_ITEM_GRID) {
        DrawShipGridNow(highlighted);
    } else if (item == MELEE_ITEM_EDIT && g_duelvaneMenu) {
        const DuelvaneMenuState* m = g_duelvaneMenu;
        if (m->row < 2)
            DrawFleetCellNow(m->teamIndex, m->row * kColumns + m->column, highlighted);
        else
            DrawTeamLine(m->teamIndex, highlighted);
    }
}

// The ship grid over the panel of the team not being edited.
void DrawShipGridNow(bool highlighted)
{
    if (!g_duelvaneMenu)
        return;
    Frame* back = MenuFrame(27);
    Rect bounds{{0, 0}, {int16_t(Shift(130)), int16_t(Shift(100))}};
    if (back)
        GetFrameBounds(back, &bounds);
    const int x = (Shift(7 * 35 + 4) - bounds.extent.width) / 2;
    const int y = g_duelvaneMenu->teamIndex == 0 ? Shift(21 + 92) : Shift(21);
    if (back) {
        ::Stamp s{{int16_t(x), int16_t(y)}, back};
        PutStamp(&s);
    }
    for (int i = 0; i < 25; ++i) {
        Frame* icon = MasterShipIcons(i);
        const int ix = x + Shift(20 + 18 * (i % 5)), iy = y + Shift(5 + 18 * (i / 5));
        if (icon) {
            ::Stamp s{{int16_t(ix), int16_t(iy)}, icon};
            PutStamp(&s);
        }
        if (uint32_t(i) == g_duelvaneMenu->shipUnderCursor) {
            SetForegroundColor(highlighted ? BuildColor(0xFF, 0xFF, 0xFF, 0xFF) : BuildColor(0x55, 0x55, 0x55, 0xFF));
            DrawRectOutlineXYWH(ix - Shift(1), iy - Shift(1), Shift(18), Shift(18), false);
        }
    }
}

void DrawTeamBrowserNow(void)
{
    DuelvaneMenuState* m = g_duelvaneMenu;
    if (!m)
        return;
    StampMenuFrame(28);
    for (int i = 0; i < BROWSER_VISIBLE && m->browserTop + i < m->browserEnd; ++i) {
        const DuelvaneTeam* team = m->browserSlots[i];
        const bool cursor = m->browserTop + i == m->browserCursor;
        const Color colour = cursor ? BuildColor(0xBD, 0xC6, 0xEF, 0xFF) : BuildColor(0x7B, 0x84, 0xDE, 0xFF);
        const int y = Shift(31 + 32 * i);
        Text(g_gfx.button, Shift(7), y, team->name, colour, ALIGN_LEFT);
        char value[16];
        std::snprintf(value, sizeof value, "%u", unsigned(DuelvaneTeam_sumCosts(team)));
        Text(g_gfx.button, Shift(7 * 35), y, value, colour, ALIGN_RIGHT);
        int n = 0;
        for (int s = 0; s < DUELVANE_FLEET_SIZE; ++s) {
            const uint8_t ship = DuelvaneTeam_shipAt(team, s);
            Frame* icon = ship <= DUELVANE_MAX_SHIP ? MasterShipIcons(ship) : nullptr;
            if (!icon)
                continue;
            ::Stamp st{{int16_t(Shift(8 + 17 * n)), int16_t(y + Shift(4))}, icon};
            PutStamp(&st);
            ++n;
        }
    }
}

void DrawStatusNow(void)
{
    Rect area{{int16_t(Shift(1)), int16_t(Shift(201))}, {int16_t(Shift(7 * 35 + 4)), int16_t(Shift(39))}};
    SetForegroundColor(BuildColor(0, 0, 0, 0xFF));
    DrawFilledRect(&area);
    if (g_statusText[0])
        Text(g_gfx.button, area.corner.x + Shift(2), area.corner.y + Shift(10), g_statusText,
             BuildColor(0x00, 0xA5, 0x00, 0xFF), ALIGN_LEFT);
}

void BlinkMenuItem(DuelvaneMenuState* state, TimeCount now)
{
    const TimeCount period = state->menuItem == MELEE_ITEM_GRID ? 52 : 93;
    if (now - state->lastBlink < period)
        return;
    state->lastBlink = now;
    state->highlighted ^= 1;
    DrawMenuItem(state->menuItem, state->highlighted);
}

void ChangeItem(DuelvaneMenuState* state, uint8_t item)
{
    if (item == state->menuItem)
        return;
    const uint8_t old = state->menuItem;
    DrawMenuItem(old, false);
    state->menuItem = item;
    state->highlighted = 1;
    DrawMenuItem(item, true);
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

// The teams the netplay layer and the screen change together.
bool SetFleetShip(DuelvaneMenuState* state, int team, int slot, uint8_t ship)
{
    if (!DuelvaneSetup_putShip(state->setup, team, slot, ship))
        return false;
    ScreenDrawing d;
    if (d) {
        DrawFleetCellNow(team, slot, false);
        DrawTeamLine(team, false);
    }
    if (state->menuItem == MELEE_ITEM_EDIT && state->teamIndex == team && state->row * kColumns + state->column == slot)
        state->shipUnderCursor = ship;
    return true;
}

bool SetFleetTeamName(DuelvaneMenuState* state, int team, const char* text)
{
    if (!DuelvaneSetup_rename(state->setup, team, text))
        return false;
    ScreenDrawing d;
    if (d)
        DrawTeamLine(team, false);
    return true;
}

}  // namespace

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

void ShowStatusText(const char* text)
{
    std::snprintf(g_statusText, sizeof g_statusText, "%s", text ? text : "");
    ScreenDrawing d;
    if (d)
        DrawStatusNow();
}

const char* CurrentStatusText(void) { return g_statusText; }

void DrawMenuItem(int item, bool highlighted)
{
    ScreenDrawing d;
    if (d)
        DrawItemNow(item, highlighted);
}

void DrawTeamBrowser(void)
{
    ScreenDrawing d;
    if (d)
        DrawTeamBrowserNow();
}

void DrawWholeDuelvaneMenu(const void*)
{
    ScreenDrawing d;
    if (!d)
        return;
    SetForegroundColor(BuildColor(0, 0, 0, 0xFF));
    ClearDrawableArea();
    StampMenuFrame(0);
    for (int item = 0; item < 9; ++item)
        DrawItemNow(item, g_duelvaneMenu && g_duelvaneMenu->menuItem == item);
    if (g_duelvaneMenu) {
        for (int t = 0; t < 2; ++t) {
            for (int s = 0; s < 2 * kColumns; ++s)
                DrawFleetCellNow(t, s, false);
            DrawTeamLine(t, false);
        }
    }
    const char* title = GameString(544);
    if (title && *title)
        Text(g_gfx.title, ScreenWidth / 2, Shift(12), title, BuildColor(0xFF, 0xFF, 0x80, 0xFF), ALIGN_CENTER);
    DrawStatusNow();
}

bool LoadTeamIntoSide(DuelvaneMenuState* state, int team, const DuelvaneTeam* from)
{
    bool changed = false;
    for (int s = 0; s < DUELVANE_FLEET_SIZE; ++s)
        changed = SetShipAndTell(state, team, s, DuelvaneTeam_shipAt(from, s)) || changed;
    changed = SetTeamNameAndTell(state, team, from->name) || changed;
    return changed;
}

void RefreshTeamFileList(DuelvaneMenuState* state)
{
    FreeTeamFileList(&state->teamFiles);
    HFree(state->teamFileOrder);
    state->teamFiles = ListTeamFiles(g_teamsDir);
    state->teamFileCount = state->teamFiles.count;
    state->teamFileOrder = static_cast<uint16_t*>(HMalloc(sizeof(uint16_t) * (state->teamFileCount + 1u)));
    for (uint16_t i = 0; i < state->teamFileCount; ++i)
        state->teamFileOrder[i] = i;
}

bool WriteTeamFile(DuelvaneMenuState* state)
{
    char saved[256];
    state->browserTop = state->browserCursor = 0;
    const bool ok = g_teamsDir && SaveTeamFile(g_teamsDir, DuelvaneSetup_team(state->setup, state->teamIndex), saved,
                                               sizeof saved);
    if (!ok) {
        LogMessage(log_Warning, "Warning: the team could not be saved.");
        PlayMenuEffect(2);
    }
    RefreshTeamFileList(state);
    if (ok) {
        for (uint16_t i = 0; i < state->teamFiles.count; ++i) {
            if (strcasecmp(state->teamFiles.names[i], saved) == 0) {
                state->browserCursor = uint16_t(state->presetCount + i);
                state->browserTop = state->browserCursor < 3 ? 0 : uint16_t(state->browserCursor - 2);
                break;
            }
        }
    }
    return ok;
}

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
        state->idleSince = now;
        return 1;
    }
    PollNetwork();

    if (Pressed(KEY_MENU_CANCEL) || Pressed(KEY_MENU_LEFT)) {
        DrawMenuItem(state->menuItem, false);
        if (state->menuItem == MELEE_ITEM_CONTROL1 || state->menuItem == MELEE_ITEM_CONTROL0)
            ShowStatusText("");
        state->menuItem = MELEE_ITEM_EDIT;
        state->initialized = 0;
        state->teamIndex = 0;
        state->row = Pressed(KEY_MENU_CANCEL) ? 0 : 1;
        state->column = Pressed(KEY_MENU_CANCEL) ? 0 : FLEET_COLUMNS - 1;
        return FleetEditInput(loop);
    }

    uint8_t item = state->menuItem;
    if (Pressed(KEY_MENU_UP) || Pressed(KEY_MENU_DOWN)) {
        state->idleSince = now;
        item = Pressed(KEY_MENU_UP) ? uint8_t((item + 8) % 9) : uint8_t((item + 1) % 9);
    }
    bool select = Pressed(KEY_MENU_SELECT);
    if ((g_playerControl[0] & CONTROL_COMPUTER_PICKS) && (g_playerControl[1] & CONTROL_COMPUTER_PICKS) &&
        now - state->idleSince > MELEE_AUTO_START_IDLE) {
        item = MELEE_ITEM_BATTLE;
        select = true;
    }
    ChangeItem(state, item);
    if (select) {
        state->idleSince = now;
        switch (state->menuItem) {
        case MELEE_ITEM_CONTROL1:
        case MELEE_ITEM_CONTROL0: {
            const int player = state->menuItem == MELEE_ITEM_CONTROL1 ? 1 : 0;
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
    BlinkMenuItem(state, now);
    Thread_sleepUntil(now + 28);
    return 1;
}

void InstallFleetNetplayHooks(void)
{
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
        if (menu && menu->loop.inputFunc == BattleConfirmInput)
            menu->loop.inputFunc = DuelvaneMenuInput;
    };
    h.notifyAbort = [](NetplayPeer* peer, int reason) {
        DefaultNetplayHooks().notifyAbort(peer, reason);
        if (reason >= 0 && reason <= 3)
            ShowStatusText(GameString(738 + reason));
    };
    h.notifyReset = [](NetplayPeer* peer, int reason, bool byRemote) {
        DefaultNetplayHooks().notifyReset(peer, reason, byRemote);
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
    ReplaceActivityWord(0);
    const NetplayHooks savedHooks = NetplayHooks_current();
    InstallFleetNetplayHooks();

    SoundBank* savedBattleSounds = BattleSounds;
    BattleSounds = AcquireSoundBank("sounds.battle");
    g_gfx.menu = static_cast<Drawable*>(LoadGfxResource("graphics.meleemenu"));
    g_pickShipPanels = static_cast<Drawable*>(LoadGfxResource("graphics.meleepickship"));
    g_gfx.button = static_cast<Font*>(LoadGfxResource("font.button"));
    g_gfx.micro = static_cast<Font*>(LoadGfxResource("font.micro.thin"));
    g_gfx.title = static_cast<Font*>(LoadGfxResource("font.melee.title"));
    RefreshTeamFileList(&state);
    g_statusText[0] = '\0';

    LoadMeleeSettings(g_configDir, g_playerControl, state.setup);

    state.teamIndex = 0;
    SetMenuSounds(15, 16);
    LogMessage(log_Info, "Entering the fleet battle mode.");
    RunInputLoop(&state.loop, true);

    StopGameMusic();
    WriteMeleeConfig(g_configDir, g_playerControl, state.setup);
    FreeTeamFileList(&state.teamFiles);
    if (state.menuMusic)
        ReleaseMusic(state.menuMusic);
    if (g_gfx.menu)
        DeleteDrawable(g_gfx.menu);
    if (g_pickShipPanels)
        DeleteDrawable(g_pickShipPanels);
    g_pickShipPanels = nullptr;
    for (Font* f : {g_gfx.button, g_gfx.micro, g_gfx.title})
        if (f)
            DeleteFont(f);
    g_gfx = MeleeGraphics{};
    DropAllPeers();
    UpdateNetplayInputDelay(0);
    ReleaseSoundBank(BattleSounds);
    BattleSounds = savedBattleSounds;
    FreePresetTeams(&state);
    DuelvaneSetup_destroy(state.setup);
    SetNetplayHooks(savedHooks);
    g_duelvaneMenu = nullptr;
    FlushInput();
}
