// Stand-in for the battle engine until it exists: no battle is fought, the
// hyperspace flight runs one paced frame and returns, and the battle input
// contexts are empty records.
#pragma once

#include <cstdint>

struct PlayerInputContext;

struct PlayerInputOps {
    uint8_t (*frameInput)(PlayerInputContext* context);
    int (*pickShip)(PlayerInputContext* context);
    int (*battleEndReady)(PlayerInputContext* context);
    void (*deleteContext)(PlayerInputContext* context);
};

struct PlayerInputContext {
    const PlayerInputOps* ops;
    int side;
};

PlayerInputContext* CreateHumanInput(int side);
PlayerInputContext* CreateComputerInput(int side);
PlayerInputContext* CreateNetworkInput(int side);

// Runs the battle loop with a per-frame callback.
void RunBattle(void (*frameCallback)(void));
// Whether a battle runs (the stick reads only then).
extern bool g_battleRunning;

int LoadSpaceGraphics(void);
void FreeSpaceGraphics(void);
