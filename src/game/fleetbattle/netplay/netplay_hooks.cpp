/*
 * Keeps one table of function pointers through which netplay code reaches the battle, the menu and
 * the ship picker without calling them directly. It starts out with defaults that work on the
 * battle's buffers, write notices to the log and refuse menu and picker requests. SetNetplayHooks
 * replaces the table as a whole, and users reach it through NetplayHooks_current.
 */
#include "game/fleetbattle/netplay/netplay_hooks.h"

#include "core/runtime/log.h"
#include "core/startup/startup_globals.h"
#include "game/battle/battle_loop.h"
#include "game/battle/battle_input_buffers.h"
#include "game/fleetbattle/netplay/content_identity.h"
#include "game/battle/frame_checksums.h"
#include "game/fleetbattle/netplay/netplay_peer.h"

NetplayHooks DefaultNetplayHooks(void)
{
    NetplayHooks h{};
    h.pushBattleInput = [](uint32_t player, uint8_t bits) {
        return PushBattleInput(BattleInputBufferOf(static_cast<int>(player)), bits);
    };
    h.popBattleInput = [](uint32_t player, uint8_t* bits) {
        return PopBattleInput(BattleInputBufferOf(static_cast<int>(player)), bits);
    };
    // Drops the checksum when the peer has no ring to hold it or when AcceptRemoteChecksum turns
    // the frame down, judged by the current frame, the input delay and the checksum period. No
    // error is reported in either case.
    h.receiveChecksum = [](NetplayPeer* peer, uint32_t frame, uint32_t checksum) {
        int player = static_cast<int>(peer->player);
        if (peer->checksums.entries &&
            AcceptRemoteChecksum(player, frame, g_battleFrameCount, g_netplayInputDelay, peer->checksumPeriod))
            StorePeerChecksum(player, frame, checksum);
    };
    h.battleFrame = [] { return g_battleFrameCount; };
    h.setInputDelay = SetNetplayInputDelay;
    h.inputDelay = GetNetplayInputDelay;
    // With false here HandleSelectShip fails the packet, so a selection is not lost unnoticed.
    h.receiveShipSelection = [](void*, uint32_t, int) { return false; };
    h.menuSetup = [](DuelvaneMenuState*) -> DuelvaneSetup* { return nullptr; };
    h.setFleetShip = [](DuelvaneMenuState*, int, int, uint8_t) { return false; };
    h.setFleetTeamName = [](DuelvaneMenuState*, int, const char*) { return false; };
    h.notifyConnected = [](NetplayPeer* p) {
        LogMessage(log_Info, "NETPLAY: [%u] Connected.", p->player);
    };
    h.notifyConnectError = [](NetplayPeer* p) {
        LogMessage(log_Info, "NETPLAY: [%u] The connection could not be made.", p->player);
    };
    h.notifyDisconnected = [](NetplayPeer* p) {
        LogMessage(log_Info, "NETPLAY: [%u] Disconnected.", p->player);
    };
    h.notifyConfirmCancelled = [](DuelvaneMenuState*, uint32_t player) {
        LogMessage(log_Info, "NETPLAY: [%u] The battle confirmation was cancelled.", player);
    };
    h.notifyAbort = [](NetplayPeer* p, int reason) {
        LogMessage(log_Info, "NETPLAY: [%u] The connection was aborted (reason %d).", p->player, reason);
    };
    h.notifyReset = [](NetplayPeer* p, int reason, bool byRemote) {
        LogMessage(log_Info, "NETPLAY: [%u] Reset (reason %d, %s).", p->player, reason,
                   byRemote ? "by the other side" : "by this side");
    };
    h.resolutionFactor = [] { return static_cast<uint8_t>(ResolutionFactor); };
    h.contentIdentity = NetplayContentIdentity;
    return h;
}

static NetplayHooks g_hooks = DefaultNetplayHooks();

// Copies the whole table, so a caller that wants to change a few slots must start from a filled
// one. A reference from NetplayHooks_current stays valid and shows the new slots.
void SetNetplayHooks(const NetplayHooks& hooks) { g_hooks = hooks; }
const NetplayHooks& NetplayHooks_current(void) { return g_hooks; }
