// The main menu between games: it ends the previous game on screen, offers
// new game, load game, fleet battle mode, setup and quit, replays the title
// after a long idle time, and plays the main-menu music.
#pragma once

#include <cstdint>

#include "game/state/kernel_globals.h"
#include "game/ui/input_loop.h"
#include "media/sound/music_speech.h"

struct Drawable;
struct Frame;
struct FlashContext;

enum MainMenuItem : uint8_t {
    MENU_NEW_GAME, MENU_LOAD_GAME, MENU_FLEET_BATTLE, MENU_SETUP, MENU_QUIT, NUM_MENU_ITEMS,
};

struct MainMenuState {
    MenuInputFunc inputFunc;
    uint16_t initialised;
    uint8_t currentItem;
    Drawable* newGame;
    FlashContext* flash;
    // Of this menu: when the player last gave input, the idle timeout and
    // when the current pass began.
    TimeCount lastInput;
    TimeCount idleTimeout;
};

constexpr TimeCount MENU_IDLE_TIMEOUT = 16800;       // 20 s
constexpr TimeCount MENU_IDLE_TIMEOUT_MUSIC = 50400;  // 60 s with menu music

extern bool g_showSurrenderSlides;
// Set by the battle code when the flagship was destroyed (the bomb's word,
// g_bombDetonated, is a kernel global of the state layer).
extern bool g_flagshipDestroyed;
extern MusicHandle* MainMenuMusic;

// 1 to play a game (GameActivity 4 with LastActivity 0x3000 for a new game
// or 0x1000 for a load), 0 to end the program.
int RunMainMenu(void);
// The menu's input function. When the menu is first shown and whenever
// the highlight moves it logs the item it is on: "The main menu's cursor is
// on <New Game | Load Game | Fleet Battle | Setup | Quit>."
int MainMenuInput(MenuLoopState* state);
void DrawMainMenu(MainMenuState* state);
void DrawDifficultyBox(MainMenuState* state, int choice, bool confirmed);
void DrawDifficultyText(MainMenuState* state, int choice);
// Runs the difficulty chooser: true when a difficulty was chosen (and set).
bool ChooseDifficulty(MainMenuState* state);
// The difficulty each chooser choice (0-2) stands for.
int DifficultyOfChoice(int choice);
void StartMainMenuMusic(void);
void StopMainMenuMusic(void);
