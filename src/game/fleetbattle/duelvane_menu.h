// The fleet battle mode's screen: both fleets, the players' control types
// and the list of nine menu items, the settings file, and the input
// functions that the screen moves between.
#pragma once

#include <cstdint>

#include "core/runtime/timing.h"
#include "game/ui/input_loop.h"
#include "game/fleetbattle/fleet_drawing.h"
#include "game/fleetbattle/team_files.h"

struct DuelvaneSetup;
struct DuelvaneTeam;
struct Drawable;
struct Font;
struct AudioSample;
using MusicHandle = AudioSample*;

// Control bytes of the mode.
constexpr uint8_t CONTROL_TYPE_HUMAN = 0x11;
constexpr uint8_t CONTROL_TYPE_COMPUTER1 = 0x16;
constexpr uint8_t CONTROL_TYPE_COMPUTER2 = 0x26;
constexpr uint8_t CONTROL_TYPE_COMPUTER3 = 0x46;
constexpr uint8_t CONTROL_TYPE_NETWORK = 0x18;

// Menu items.
enum : uint8_t {
    MELEE_ITEM_NET1 = 0, MELEE_ITEM_CONTROL1 = 1, MELEE_ITEM_SAVE0 = 2, MELEE_ITEM_LOAD0 = 3,
    MELEE_ITEM_BATTLE = 4, MELEE_ITEM_LOAD1 = 5, MELEE_ITEM_SAVE1 = 6, MELEE_ITEM_CONTROL0 = 7,
    MELEE_ITEM_QUIT = 8, MELEE_ITEM_EDIT = 9, MELEE_ITEM_GRID = 10,
};

// A computer-against-computer menu left alone this long starts a battle.
constexpr TimeCount MELEE_AUTO_START_IDLE = 8400;

struct DuelvaneMenuState {
    MenuLoopState loop;  // inputFunc
    uint32_t initialized;
    uint8_t menuItem;
    uint16_t teamIndex;
    uint16_t row;
    uint16_t column;
    DuelvaneSetup* setup;
    DuelvaneTeam* presetTeams;
    uint16_t presetCount;
    TeamFileList teamFiles;
    uint16_t* teamFileOrder;
    uint16_t teamFileCount;
    DuelvaneTeam* browserSlots[5];
    uint16_t browserTop;
    uint16_t browserEnd;
    uint16_t browserCursor;
    uint32_t shipUnderCursor;
    uint16_t nameCursor;
    uint32_t gridChoiceMade;
    TimeCount idleSince;
    MusicHandle* menuMusic;
    uint8_t highlighted;  // the blink state of the current item
    TimeCount lastBlink;
};

extern DuelvaneMenuState* g_duelvaneMenu;

// The main menu's entry to the mode.
void Melee(void);
void EnterDuelvaneMode(void);

int DuelvaneMenuInput(MenuLoopState* state);
int BattleConfirmInput(MenuLoopState* state);
int NetConnectInput(MenuLoopState* state);

uint8_t nextControlType(uint8_t controlByte);
void ShowPeerStatus(int player);
// Players ready for battle: 0-2, or -1 when a network player's link is down.
int CountReadySides(void);
// The battle item: the checks, then the confirmation wait. False when refused.
bool StartMeleeBattle(DuelvaneMenuState* state);


// Puts a team into a side, telling the peers; true when anything changed.
bool LoadTeamIntoSide(DuelvaneMenuState* state, int team, const DuelvaneTeam* from);
// Saves team `teamIndex` of the state; true when written.
bool WriteTeamFile(DuelvaneMenuState* state);
void RefreshTeamFileList(DuelvaneMenuState* state);
void MakePresetTeams(DuelvaneMenuState* state);
void FreePresetTeams(DuelvaneMenuState* state);

// Fills the netplay hooks with the screen's notices and team calls.
void InstallFleetNetplayHooks(void);
