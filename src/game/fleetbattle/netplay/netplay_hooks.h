// What netplay asks of the fleet battle screen, the ship picker and the
// battle engine. The defaults reach the battle's input buffers and frame
// checksums; the screen and the picker fill their slots when they start
// (until then notices go to the log, no menu takes team changes and no
// ship selection is taken). Tests install their own.
#pragma once

#include <cstdint>

struct NetplayPeer;
struct DuelvaneMenuState;
struct DuelvaneSetup;

struct NetplayHooks {
    // Battle input buffers and frame checksums.
    bool (*pushBattleInput)(uint32_t player, uint8_t bits);  // false when full
    bool (*popBattleInput)(uint32_t player, uint8_t* bits);  // false when empty
    void (*receiveChecksum)(NetplayPeer* peer, uint32_t frame, uint32_t checksum);
    uint32_t (*battleFrame)(void);
    void (*setInputDelay)(uint32_t delay);
    uint32_t (*inputDelay)(void);
    // The ship picker of a fleet battle.
    bool (*receiveShipSelection)(void* picker, uint32_t player, int slot);
    // The fleet battle screen: its teams, and changes that redraw.
    DuelvaneSetup* (*menuSetup)(DuelvaneMenuState* menu);
    bool (*setFleetShip)(DuelvaneMenuState* menu, int team, int slot, uint8_t ship);
    bool (*setFleetTeamName)(DuelvaneMenuState* menu, int team, const char* name);
    // Notices.
    void (*notifyConnected)(NetplayPeer* peer);
    void (*notifyConnectError)(NetplayPeer* peer);
    void (*notifyDisconnected)(NetplayPeer* peer);
    void (*notifyConfirmCancelled)(DuelvaneMenuState* menu, uint32_t player);
    void (*notifyAbort)(NetplayPeer* peer, int reason);
    void (*notifyReset)(NetplayPeer* peer, int reason, bool byRemote);
    // The other side's game was paused (true) or goes on (false) while this
    // side waits for its battle input.
    void (*notifyRemotePaused)(NetplayPeer* peer, bool paused);
    // What both machines must share to play the same battle.
    uint8_t (*resolutionFactor)(void);
    uint32_t (*contentIdentity)(void);
};

NetplayHooks DefaultNetplayHooks(void);
void SetNetplayHooks(const NetplayHooks& hooks);
const NetplayHooks& NetplayHooks_current(void);
