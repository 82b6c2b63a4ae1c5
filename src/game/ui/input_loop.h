// The input loop every screen runs, the input snapshots with key repeat, the
// hot keys of every screen, and battle input from keys and the stick.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/runtime/timing.h"

constexpr int NUM_KEY_TEMPLATES = 2;
constexpr int NUM_FLIGHT_KEYS = 8;
constexpr int NUM_MENU_KEYS = 31;
constexpr int NUM_INPUT_CELLS = NUM_KEY_TEMPLATES * NUM_FLIGHT_KEYS + NUM_MENU_KEYS;  // 47

enum FlightKey { KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_WEAPON, KEY_SPECIAL, KEY_ESCAPE, KEY_THRUST };

enum MenuKey {
    KEY_PAUSE, KEY_EXIT, KEY_ABORT, KEY_DEBUG, KEY_FULLSCREEN, KEY_MENU_UP, KEY_MENU_DOWN, KEY_MENU_LEFT,
    KEY_MENU_RIGHT, KEY_MENU_SELECT, KEY_MENU_CANCEL, KEY_MENU_SPECIAL, KEY_MENU_PAGE_UP, KEY_MENU_PAGE_DOWN,
    KEY_MENU_HOME, KEY_MENU_END, KEY_MENU_ZOOM_IN, KEY_MENU_ZOOM_OUT, KEY_MENU_DELETE, KEY_MENU_BACKSPACE,
    KEY_MENU_EDIT_CANCEL, KEY_MENU_SEARCH, KEY_MENU_NEXT, KEY_MENU_TOGGLEMAP, KEY_MENU_SCREENSHOT,
    KEY_MENU_QUICKSAVE, KEY_MENU_QUICKLOAD, KEY_DEBUG_2, KEY_DEBUG_3, KEY_DEBUG_4,
};

constexpr int FlightCell(int keyTemplate, int key) { return keyTemplate * NUM_FLIGHT_KEYS + key; }
constexpr int MenuCell(int key) { return NUM_KEY_TEMPLATES * NUM_FLIGHT_KEYS + key; }

constexpr int32_t CONTROL_HELD_MASK = 0xFFFF;
constexpr int32_t CONTROL_PRESS_LATCH = 0x10000;

// One snapshot of the 47 cells: the two flight templates, then the menu.
struct InputState {
    int32_t cells[NUM_INPUT_CELLS];
};

// The live cells (the input library's program cells, in snapshot order):
// written by the main thread's event pump, read and their latches cleared by
// the game thread.
extern std::atomic<int32_t> ImmediateInputState[NUM_INPUT_CELLS];
extern InputState HeldInputState;
extern InputState CurrentInputState;
extern InputState PreviousInputState;
extern InputState RepeatedInputState;
extern uint32_t PlayerKeyTemplate[2];

extern std::atomic<int> PauseRequested;
extern std::atomic<int> QuitConfirmRequested;

// Menu key bits (menu sounds).
enum MenuSoundBits : uint16_t {
    MENU_SOUND_UP = 0x001, MENU_SOUND_DOWN = 0x002, MENU_SOUND_LEFT = 0x004, MENU_SOUND_RIGHT = 0x008,
    MENU_SOUND_SELECT = 0x010, MENU_SOUND_CANCEL = 0x020, MENU_SOUND_SPECIAL = 0x040,
    MENU_SOUND_PAGEUP = 0x080, MENU_SOUND_PAGEDOWN = 0x100, MENU_SOUND_DELETE = 0x200,
};

// Battle input bits.
enum BattleInputBits : uint8_t {
    BATTLE_LEFT = 0x01, BATTLE_RIGHT = 0x02, BATTLE_THRUST = 0x04, BATTLE_WEAPON = 0x08,
    BATTLE_SPECIAL = 0x10, BATTLE_ESCAPE = 0x20, BATTLE_DOWN = 0x40, BATTLE_THRUST_KEY = 0x80,
};

struct MenuLoopState;
using MenuInputFunc = int (*)(MenuLoopState* state);

// What a screen hands the loop; screens extend it with their own fields
// after `inputFunc`.
struct MenuLoopState {
    MenuInputFunc inputFunc;
};

// A pass of the loop whose input function did not sleep waits for input, a
// due alarm or this long, whichever comes first: a still screen costs a few
// wake-ups a second, and one that moves by the clock without sleeping still
// moves 24 times a second.
constexpr TimeCount INPUT_LOOP_IDLE_TICKS = ONE_SECOND / 24;
// Called by an input function (or a loop hook) whose picture next changes at
// `when` (a blink, an animation frame): the loop runs its next pass by then.
void InputLoop_wakeBy(TimeCount when);
// Called by an input function (or a loop hook) that has asked, in this
// pass, for every time its picture next changes: the pass then waits until
// the earliest of those (or input, or a due alarm), past the idle pace.
void InputLoop_wakeOnlyAsAsked(void);
// Called by the input function of a screen where nothing changes by the
// clock (its flashes run on alarms): the pass waits for input or an alarm,
// and wakes on its own once a second at most.
void InputLoop_restUntilInput(void);
// Called by an input function (or a loop hook) that waits for something the
// loop cannot see (a packet): when this pass would rest, it rests in `rest`
// instead, which waits until `until` at most and ends sooner when what it
// waits for comes, or an alarm falls due. Input posted before the rest
// skips it; input that comes during it is read when it ends.
void InputLoop_restIn(void (*rest)(TimeCount until));

struct KeyTimer {
    TimeCount lastTime;
    uint32_t delay;
};

struct MenuRepeatState {
    void (*loopHook)(void);
    uint16_t selectSoundMask;
    uint16_t moveSoundMask;
    uint32_t singleTimer;
    uint32_t delayStep;
    uint32_t minDelay;
    uint32_t initialDelay;
    uint32_t anyHeld;
    TimeCount singleLastTime;
    uint32_t singleDelay;
    KeyTimer timers[NUM_INPUT_CELLS];
};

extern MenuRepeatState MenuRepeat;

void RunInputLoop(MenuLoopState* state, bool flush);
void PollInputState(void);
void FlushInput(void);
void ResetInputSnapshots(void);
// From the main thread: flushes the input layer and has the game thread
// reset its snapshots at its next poll (they belong to the game thread).
void RequestInputFlush(void);
void (*SetInputLoopHook(void (*hook)(void)))(void);
// Work that must go on while the game stands still in the pause screen or
// a confirmation box (keeping a network link alive): called on every pass
// of their waits. Returns the hook it replaces.
void (*SetPausedWaitHook(void (*hook)(void)))(void);
void RunPausedWaitHook(void);
void SetMenuRepeatDelay(uint32_t minDelay, uint32_t initialDelay, uint32_t delayStep, bool singleTimer);
void ResetMenuRepeatDelay(void);
void ResetMenuRepeatTimers(void);
void SetMenuSounds(uint16_t moveMask, uint16_t selectMask);
void GetMenuSounds(uint16_t* moveMask, uint16_t* selectMask);
uint16_t MenuKeyBits(const InputState& state);
bool AnyDirectionHeld(void);
bool AnyKeyHeld(void);
bool ActionKeyHeld(void);
uint8_t BattleInputFromRepeatedKeys(int player);
uint8_t BattleInputFromHeldKeys(int player, int facing);
uint8_t StickToTurnThrust(int facing, int player);
// Set while a battle or hyperspace flight takes flight input: the sticks
// steer only then.
extern int g_flightInputActive;
int RunQuitConfirmation(void);

// Where the stick is read from (the input library by default; tests set
// their own).
using ControllerAxisReader = int32_t (*)(int port, int axis);
void SetControllerAxisReader(ControllerAxisReader reader);
