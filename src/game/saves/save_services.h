// What loading a game asks of the kernel and the star map: rebuilding the
// scripts' state and the game events, the master ship list after a seed
// change, the start-up device options, and the star map from the seed. The
// kernel installs them; tests install their own.
#pragma once

struct SaveLoadServices {
    // Closes and recreates the game's Lua state with its game events.
    void (*recreateScripts)(void);
    void (*reloadMasterShipList)(void);
    // Makes the race fleets anew from the master ship list.
    void (*rebuildRaceQueue)(void);
    void (*applyDeviceAndUpgradeOptions)(void);
    // Regenerates the star map from the game seed; 1 on success.
    int (*generateStarmap)(int newGame);
};

// Empty slots do nothing (the star map then counts as made).
extern SaveLoadServices g_saveLoadServices;
