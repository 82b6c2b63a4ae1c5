#include "game/fleetbattle/netplay/netplay_hooks.h"

#include "core/runtime/log.h"
#include "core/startup/startup_globals.h"
#include "game/fleetbattle/netplay/netplay_peer.h"

static uint32_t g_defaultInputDelay;

NetplayHooks DefaultNetplayHooks(void)
{
    NetplayHooks h{};
    h.pushBattleInput = [](uint32_t, uint8_t) { return false; };
    h.popBattleInput = [](uint32_t, uint8_t*) { return false; };
    h.receiveChecksum = [](NetplayPeer*, uint32_t, uint32_t) {};
    h.battleFrame = [] { return 0u; };
    h.setInputDelay = [](uint32_t d) { g_defaultInputDelay = d; };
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
    h.contentIdentity = [] { return 0u; };
    return h;
}

static NetplayHooks g_hooks = DefaultNetplayHooks();

void SetNetplayHooks(const NetplayHooks& hooks) { g_hooks = hooks; }
const NetplayHooks& NetplayHooks_current(void) { return g_hooks; }
