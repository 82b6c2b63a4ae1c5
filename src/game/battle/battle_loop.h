// The battle loop: RunBattle sets up the space and the first ships and runs
// the input loop with BattleFrame once per frame until the battle ends.
#pragma once

#include <cstdint>

struct MenuLoopState;
struct StarShip;
struct AudioSample;
using MusicHandle = AudioSample*;

extern uint32_t g_battleFrameCount;
extern uint8_t BattleShipsLeft[2];
extern int g_firstSide, g_secondSide;
extern MusicHandle* g_battleMusic;
extern uint8_t g_battleMusicKind;
extern int g_instantVictory;

// Services of the other game parts a battle uses; empty slots keep the
// local, peer-less behaviour (no netplay peers, no encounter bookkeeping).
struct BattleServices {
    bool (*isFleetEndless)(int side);
    void (*storeBattleShipCrew)(StarShip* ship);
    void (*markShipLostInPicker)(StarShip* ship);
    // Fleet battle mode: both sides pick their first ships at once.
    int (*pickFirstBattleShips)(StarShip* out[2]);
    void (*awaitBattleEnd)(void);
    // The loading bar of a content reload, stepped once per ship the master
    // ship list loads.
    void (*stepLoadingBar)(void);
};
extern BattleServices g_battleServices;

int RunBattle(void (*frameCallback)(void));
// RunBattle in two halves around the input loop, for callers that run the
// frames themselves (a headless battle): the loop record, or null when the
// battle ended before its first frame; then the clean-up.
MenuLoopState* BeginBattle(void (*frameCallback)(void));
void FinishBattle(bool ran);
int BattleFrame(MenuLoopState* record);
// One frame as BattleFrame computes it, without its pacing (no sleep or
// yield): for headless battles and measurements.
int BattleFrameUnpaced(MenuLoopState* record);
int MayFleeBattle(void);
// A ship change: the dead ship's next one is picked and brought in inside
// one frame, while no frame runs. With state lines on, the battle's line
// marks where a change begins ("picking=1"); the lines after it count the
// changes done ("changes=<n>").
void BeginShipChange(void);
void EndShipChange(void);
void PlayBattleMusic(int start);
void ReleaseBattleMusic(void);
int PlayerOrderIndex(int i);
// Whether the side is played by a netplay peer.
bool IsNetworkSide(int side);
