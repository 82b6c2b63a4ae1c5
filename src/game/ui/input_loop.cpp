#include "game/ui/input_loop.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/options/option_globals.h"
#include "core/runtime/alarms.h"
#include "core/runtime/input_seen.h"
#include "core/runtime/log.h"
#include "core/runtime/state_lines.h"
#include "game/state/game_activity.h"
#include "game/state/game_hooks.h"
#include "game/state/game_sound.h"
#include "game/state/kernel_globals.h"
#include "game/ui/pause_screen.h"
#include "game/ui/popup_window.h"
#include "game/ui/quit_dialog.h"
#include "media/input/text_input.h"
#include "media/input/vcontrol.h"

std::atomic<int32_t> ImmediateInputState[NUM_INPUT_CELLS];
InputState HeldInputState;
InputState CurrentInputState;
InputState PreviousInputState;
InputState RepeatedInputState;
uint32_t PlayerKeyTemplate[2] = {0, 1};
std::atomic<int> PauseRequested{0};
std::atomic<int> QuitConfirmRequested{0};
MenuRepeatState MenuRepeat = {nullptr, 0, 0, 0, 70, 70, 420, 0, 0, 420, {}};

namespace {

std::atomic<int> g_snapshotResetRequested{0};

int32_t ReadControllerAxis(int port, int axis) { return VControl_GetControllerAxis(port, axis); }

ControllerAxisReader g_axisReader = ReadControllerAxis;
VControl_LastInput g_lastEvent{-1, -1, 0, 0};

constexpr const char* kControllerNames[15] = {
    "Unknown", "Xbox 360", "Xbox One", "PlayStation 3", "PlayStation 4", "Nintendo Switch Pro", "Virtual",
    "PlayStation 5", "Amazon Luna", "Google Stadia", "NVIDIA Shield", "Nintendo Switch Joy-Con (Left)",
    "Nintendo Switch Joy-Con (Right)", "Nintendo Switch Joy-Con Pair", "MAX (Invalid)",
};

void ShrinkDelay(uint32_t* delay)
{
    if (*delay > MenuRepeat.minDelay)
        *delay -= MenuRepeat.delayStep;
    if (*delay < MenuRepeat.minDelay)
        *delay = MenuRepeat.minDelay;
}

void RepeatPerKey(TimeCount now)
{
    for (int i = 0; i < NUM_INPUT_CELLS; ++i) {
        KeyTimer& t = MenuRepeat.timers[i];
        int32_t cur = CurrentInputState.cells[i];
        if (cur == 0) {
            RepeatedInputState.cells[i] = 0;
            t.lastTime = now;
            t.delay = MenuRepeat.initialDelay;
        } else if (PreviousInputState.cells[i] == 0 || (cur & CONTROL_PRESS_LATCH)) {
            // A new press: the key was up at the last poll, or it went down
            // again since (its release and the new press both came between
            // two polls, as on a slow pass), which no repeat timer may eat.
            RepeatedInputState.cells[i] = cur;
            t.lastTime = now;
            t.delay = MenuRepeat.initialDelay;
        } else if (static_cast<int32_t>(now - t.lastTime) < static_cast<int32_t>(t.delay)) {
            RepeatedInputState.cells[i] = 0;
        } else {
            RepeatedInputState.cells[i] = cur;
            ShrinkDelay(&t.delay);
            t.lastTime = now;
        }
    }
}

void RepeatSingleTimer(TimeCount now)
{
    int32_t any = 0;
    for (int32_t c : CurrentInputState.cells)
        any |= c;
    if (any && MenuRepeat.anyHeld) {
        if (static_cast<int32_t>(now - MenuRepeat.singleLastTime) < static_cast<int32_t>(MenuRepeat.singleDelay)) {
            std::memset(&RepeatedInputState, 0, sizeof RepeatedInputState);
        } else {
            RepeatedInputState = CurrentInputState;
            ShrinkDelay(&MenuRepeat.singleDelay);
            MenuRepeat.singleLastTime = now;
        }
    } else {
        RepeatedInputState = CurrentInputState;
        MenuRepeat.singleLastTime = now;
        MenuRepeat.singleDelay = MenuRepeat.initialDelay;
    }
    MenuRepeat.anyHeld = any != 0;
}

void TrackButtonGlyphs(void)
{
    if (!g_optAutoButtons || Hook_isSetupMenuOpen())
        return;
    VControl_LastInput e = VControl_GetLastInput(0);
    if (!e.active)
        return;  // the input library marks the record invalid
    if (e.deviceKind == g_lastEvent.deviceKind && e.controllerKind == g_lastEvent.controllerKind)
        return;
    bool flightHeld = false;
    for (int k = 0; k < NUM_FLIGHT_KEYS; ++k)
        flightHeld |= HeldInputState.cells[FlightCell(PlayerKeyTemplate[0], k)] != 0;
    if (flightHeld) {
        if (e.deviceKind == 0) {
            if (g_optControllerType > 0) {
                g_optControllerType = 0;
                LogMessage(log_Info, "Last input player 1: KEYBOARD");
            }
        } else {
            int t = e.controllerKind;
            g_optControllerType = (t == 3 || t == 4 || t == 7) ? 2 : (t == 5 || (t >= 11 && t <= 13)) ? 3 : 1;
            LogMessage(log_Info, "Last input player 1: CONTROLLER -> type: %s",
                       t >= 0 && t <= 14 ? kControllerNames[t] : "Unknown (Invalid)");
        }
    }
    g_lastEvent = e;
}

uint8_t KeysToBattleInput(const InputState& s, int player)
{
    int t = static_cast<int>(PlayerKeyTemplate[player & 1]);
    uint8_t bits = 0;
    if (s.cells[FlightCell(t, KEY_LEFT)])
        bits |= BATTLE_LEFT;
    if (s.cells[FlightCell(t, KEY_RIGHT)])
        bits |= BATTLE_RIGHT;
    if (s.cells[FlightCell(t, KEY_UP)])
        bits |= BATTLE_THRUST;
    if (s.cells[FlightCell(t, KEY_WEAPON)])
        bits |= BATTLE_WEAPON;
    if (s.cells[FlightCell(t, KEY_SPECIAL)])
        bits |= BATTLE_SPECIAL;
    if (s.cells[FlightCell(t, KEY_ESCAPE)])
        bits |= BATTLE_ESCAPE;
    if (s.cells[FlightCell(t, KEY_DOWN)])
        bits |= BATTLE_DOWN;
    if (s.cells[FlightCell(t, KEY_THRUST)])
        bits |= BATTLE_THRUST_KEY;
    return bits;
}

// The input loop running (RunInputLoop numbers each one it starts; 0
// outside them), for the state lines.
uint32_t g_loopCount = 0, g_loopRunning = 0;

// The state line of the walks under X: each poll that took a press (with a
// running count of them, and the cells pressed), at once when another input
// loop polls, and now and then (4 polls and a twentieth of a second after
// the last line) that the loop is polling. "loop" numbers the input loop
// that polled: a new number is a new screen taking keys.
void LogPolledKeys(void)
{
    static uint32_t polls = 0, presses = 0, lastPoll = 0, lastLoop = 0;
    static TimeCount lastTime = 0;
    ++polls;
    char cells[4 * NUM_INPUT_CELLS + 1] = "";
    size_t used = 0;
    for (int i = 0; i < NUM_INPUT_CELLS; ++i)
        if ((CurrentInputState.cells[i] & CONTROL_PRESS_LATCH) && used + 4 < sizeof cells)
            used += size_t(std::snprintf(cells + used, sizeof cells - used, "%s%d", used ? "," : "", i));
    const TimeCount now = TimeCount_now();
    if (used) {
        LogStateLine(STATE_INPUT, polls, 0, "loop=%u pressed=%u cells=%s", unsigned(g_loopRunning),
                     unsigned(++presses), cells);
    } else if (g_loopRunning != lastLoop || (polls - lastPoll >= 4 && now - lastTime >= ONE_SECOND / 20)) {
        LogStateLine(STATE_INPUT, polls, 1, "loop=%u polling presses=%u", unsigned(g_loopRunning),
                     unsigned(presses));
    } else {
        return;
    }
    lastLoop = g_loopRunning;
    lastPoll = polls;
    lastTime = now;
}

}  // namespace

void SetControllerAxisReader(ControllerAxisReader reader)
{
    g_axisReader = reader ? reader : ReadControllerAxis;
}

void ResetInputSnapshots(void)
{
    std::memset(&RepeatedInputState, 0, sizeof RepeatedInputState);
    std::memset(&CurrentInputState, 0, sizeof CurrentInputState);
    std::memset(&PreviousInputState, 0, sizeof PreviousInputState);
    MenuRepeat.anyHeld = 0;
}

void RequestInputFlush(void)
{
    FlushTextInput();
    g_snapshotResetRequested = 1;
}

void FlushInput(void)
{
    FlushTextInput();
    ResetInputSnapshots();
}

namespace {
void (*g_pausedWaitHook)(void) = nullptr;
}

void (*SetPausedWaitHook(void (*hook)(void)))(void)
{
    void (*old)(void) = g_pausedWaitHook;
    g_pausedWaitHook = hook;
    return old;
}

void RunPausedWaitHook(void)
{
    if (g_pausedWaitHook)
        g_pausedWaitHook();
}

void (*SetInputLoopHook(void (*hook)(void)))(void)
{
    void (*old)(void) = MenuRepeat.loopHook;
    MenuRepeat.loopHook = hook;
    return old;
}

void ResetMenuRepeatTimers(void)
{
    TimeCount now = TimeCount_now();
    for (KeyTimer& t : MenuRepeat.timers) {
        t.lastTime = now;
        t.delay = MenuRepeat.initialDelay;
    }
    MenuRepeat.singleLastTime = now;
    MenuRepeat.singleDelay = MenuRepeat.initialDelay;
}

void SetMenuRepeatDelay(uint32_t minDelay, uint32_t initialDelay, uint32_t delayStep, bool singleTimer)
{
    MenuRepeat.minDelay = minDelay;
    MenuRepeat.initialDelay = initialDelay;
    MenuRepeat.delayStep = delayStep;
    MenuRepeat.singleTimer = singleTimer ? 1 : 0;
    ResetMenuRepeatTimers();
}

void ResetMenuRepeatDelay(void) { SetMenuRepeatDelay(70, 420, 70, false); }

void SetMenuSounds(uint16_t moveMask, uint16_t selectMask)
{
    MenuRepeat.moveSoundMask = moveMask;
    MenuRepeat.selectSoundMask = selectMask;
}

void GetMenuSounds(uint16_t* moveMask, uint16_t* selectMask)
{
    *moveMask = MenuRepeat.moveSoundMask;
    *selectMask = MenuRepeat.selectSoundMask;
}

uint16_t MenuKeyBits(const InputState& s)
{
    struct Bit {
        int key;
        uint16_t bit;
    };
    static constexpr Bit kBits[] = {
        {KEY_MENU_UP, MENU_SOUND_UP},         {KEY_MENU_DOWN, MENU_SOUND_DOWN},
        {KEY_MENU_LEFT, MENU_SOUND_LEFT},     {KEY_MENU_RIGHT, MENU_SOUND_RIGHT},
        {KEY_MENU_SELECT, MENU_SOUND_SELECT}, {KEY_MENU_CANCEL, MENU_SOUND_CANCEL},
        {KEY_MENU_SPECIAL, MENU_SOUND_SPECIAL}, {KEY_MENU_PAGE_UP, MENU_SOUND_PAGEUP},
        {KEY_MENU_PAGE_DOWN, MENU_SOUND_PAGEDOWN}, {KEY_MENU_DELETE, MENU_SOUND_DELETE},
        {KEY_MENU_BACKSPACE, MENU_SOUND_DELETE},
    };
    uint16_t bits = 0;
    for (const Bit& b : kBits)
        if (s.cells[MenuCell(b.key)])
            bits |= b.bit;
    return bits;
}

void PollInputState(void)
{
    if (PauseRequested)
        if (!ShowPauseScreen())
            PauseRequested = 0;
    if (QuitConfirmRequested)
        RunQuitConfirmation();

    if (g_snapshotResetRequested.exchange(0))
        ResetInputSnapshots();
    PreviousInputState = CurrentInputState;
    for (int i = 0; i < NUM_INPUT_CELLS; ++i) {
        // Reading and clearing the latch in one step loses no press that the
        // event pump makes meanwhile. The presses of the global keys are the
        // main thread's (TakeGlobalHotkeyPresses): they are left to it.
        const bool global = i == MenuCell(KEY_ABORT) || i == MenuCell(KEY_FULLSCREEN) ||
                            i == MenuCell(KEY_MENU_SCREENSHOT);
        int32_t v = global ? ImmediateInputState[i].load() & ~CONTROL_PRESS_LATCH
                           : ImmediateInputState[i].fetch_and(~CONTROL_PRESS_LATCH);
        HeldInputState.cells[i] = v;
        CurrentInputState.cells[i] = v;
    }
    if (StateLinesOn())
        LogPolledKeys();
    // A held key repeats by how long the event drain has seen it held: a
    // tap whose release is not drained yet is not taken for a hold.
    const TimeCount now = InputSeenUntil(TimeCount_now());
    if (MenuRepeat.singleTimer)
        RepeatSingleTimer(now);
    else
        RepeatPerKey(now);

    if (HeldInputState.cells[MenuCell(KEY_PAUSE)])
        PauseRequested = 1;
    if (HeldInputState.cells[MenuCell(KEY_EXIT)])
        QuitConfirmRequested = 1;
    if (RepeatedInputState.cells[MenuCell(KEY_MENU_QUICKLOAD)]) {
        FlushInput();
        Hook_requestQuickLoad();
    } else if (RepeatedInputState.cells[MenuCell(KEY_MENU_QUICKSAVE)]) {
        FlushInput();
        if (CanUseQuickSlot())
            Hook_quickSave();
    }
    TrackButtonGlyphs();
}

namespace {

// When the screen's input function last asked to run again; 0: no request
// in this pass.
TimeCount g_wakeBy = 0;
bool g_wakeByAsked = false;
// The screen asked for all it waits for in this pass: no idle limit.
bool g_onlyAsAsked = false;
// Where this pass rests; null: the loop's own wait for input.
void (*g_restIn)(TimeCount until) = nullptr;

bool AnyCellHeld(void)
{
    for (int32_t c : HeldInputState.cells)
        if (c & CONTROL_HELD_MASK)
            return true;
    return false;
}

// A pass whose input function did not sleep waits here for what comes
// first: input, an alarm, the time the screen asked for, or the idle limit.
// While a key is held, key repeat and held-key motion keep the millisecond
// pace; a pending pause or quit request is served at the next pass.
void WaitForNextPass(void)
{
    // A pause or exit tap that one drain read whole left only its request,
    // which the next poll serves: no rest before it.
    if (AnyCellHeld() || PauseRequested.load() || QuitConfirmRequested.load()) {
        Thread_yield();
        return;
    }
    const TimeCount now = TimeCount_now();
    TimeCount until = now + INPUT_LOOP_IDLE_TICKS;
    if (g_wakeByAsked && (g_onlyAsAsked || static_cast<int32_t>(g_wakeBy - until) < 0))
        until = g_wakeBy;
    if (static_cast<int32_t>(until - now) <= 0) {
        Thread_yield();
        return;
    }
    if (!g_restIn)
        Thread_sleepUntilInput(until);
    else if (!InputWake_take())
        g_restIn(until);
}

}  // namespace

void InputLoop_wakeBy(TimeCount when)
{
    if (!g_wakeByAsked || static_cast<int32_t>(when - g_wakeBy) < 0)
        g_wakeBy = when;
    g_wakeByAsked = true;
}

void InputLoop_wakeOnlyAsAsked(void) { g_onlyAsAsked = true; }

void InputLoop_restIn(void (*rest)(TimeCount until)) { g_restIn = rest; }

void InputLoop_restUntilInput(void)
{
    InputLoop_wakeBy(TimeCount_now() + ONE_SECOND);
    InputLoop_wakeOnlyAsAsked();
}

void RunInputLoop(MenuLoopState* state, bool flush)
{
    const uint32_t outer = g_loopRunning;
    g_loopRunning = ++g_loopCount;
    if (flush)
        FlushInput();
    bool firstPass = true;
    for (;;) {
        Async_process();
        if (firstPass)
            Thread_yield();
        firstPass = false;
        const uint32_t delaysBefore = Clock_delayCount();
        const uint32_t waitsBefore = Clock_waitCount();
        g_wakeByAsked = false;
        g_onlyAsAsked = false;
        g_restIn = nullptr;
        PollInputState();
        uint16_t bits = MenuKeyBits(RepeatedInputState);
        if (MenuSounds && (bits & (MenuRepeat.moveSoundMask | MenuRepeat.selectSoundMask)))
            PlayMenuEffect((bits & MenuRepeat.selectSoundMask) ? 1 : 0);
        if (MenuRepeat.loopHook)
            MenuRepeat.loopHook();
        if (!state->inputFunc(state))
            break;
        if (Clock_delayCount() == delaysBefore)
            WaitForNextPass();
        else if (Clock_waitCount() == waitsBefore)
            Thread_yieldNow();  // a late frame: the other threads get their turn, the frame loses no time
    }
    g_loopRunning = outer;
    if (flush)
        FlushInput();
}

bool AnyDirectionHeld(void)
{
    return HeldInputState.cells[MenuCell(KEY_MENU_UP)] || HeldInputState.cells[MenuCell(KEY_MENU_DOWN)] ||
           HeldInputState.cells[MenuCell(KEY_MENU_LEFT)] || HeldInputState.cells[MenuCell(KEY_MENU_RIGHT)];
}

bool AnyKeyHeld(void)
{
    PollInputState();
    for (int32_t c : HeldInputState.cells)
        if (c)
            return true;
    return false;
}

bool ActionKeyHeld(void)
{
    PollInputState();
    int t = static_cast<int>(PlayerKeyTemplate[0]);
    return HeldInputState.cells[FlightCell(t, KEY_WEAPON)] || HeldInputState.cells[FlightCell(t, KEY_SPECIAL)] ||
           HeldInputState.cells[FlightCell(t, KEY_ESCAPE)] || HeldInputState.cells[MenuCell(KEY_MENU_SELECT)] ||
           HeldInputState.cells[MenuCell(KEY_MENU_CANCEL)] || HeldInputState.cells[MenuCell(KEY_MENU_SPECIAL)];
}

uint8_t BattleInputFromRepeatedKeys(int player)
{
    return static_cast<uint8_t>(StickToTurnThrust(-1, player) | KeysToBattleInput(RepeatedInputState, player));
}

uint8_t BattleInputFromHeldKeys(int player, int facing)
{
    return static_cast<uint8_t>(StickToTurnThrust(facing, player) | KeysToBattleInput(HeldInputState, player));
}

int g_flightInputActive = 0;

uint8_t StickToTurnThrust(int facing, int player)
{
    if (!g_flightInputActive)
        return 0;
    int mode = g_optDirJoystick[player & 1];
    if (mode == 0)
        return 0;
    int axisX, axisY, deadZone;
    if (mode == 1 || mode == 3) {
        axisX = 0;
        axisY = 1;
        deadZone = g_optDeadZoneLeft[player & 1];
    } else if (mode == 2 || mode == 4) {
        axisX = 2;
        axisY = 3;
        deadZone = g_optDeadZoneRight[player & 1];
    } else {
        return 0;
    }
    int64_t x = g_axisReader(player & 1, axisX);
    int64_t y = g_axisReader(player & 1, axisY);
    if (x == 0 && y == 0)
        return 0;

    constexpr int64_t kPi4 = 51471, kPi34 = 154413, kPi16 = 12867, kTwoPi = 411774;
    int64_t ay = y == 0 ? 1 : std::llabs(y);
    int64_t angle = x >= 0 ? kPi4 - kPi4 * (x - ay) / (x + ay) : kPi34 - kPi4 * (x + ay) / (ay - x);
    if (y < 0)
        angle = -angle;
    angle += kPi16;
    while (angle < 0)
        angle += kTwoPi;
    while (angle >= kTwoPi)
        angle -= kTwoPi;
    int direction = static_cast<int>(angle * 16 / 411775);
    int rel = ((direction - facing - 4) % 16 + 16) % 16;

    uint8_t bits = 0;
    if (rel <= 7)
        bits |= BATTLE_LEFT;
    else if (rel >= 9)
        bits |= BATTLE_RIGHT;
    if ((mode == 3 || mode == 4) && rel >= 7 && rel <= 9) {
        int64_t threshold = deadZone > 11468 ? 0 : deadZone + static_cast<int64_t>((32767 - deadZone) * 0.65);
        int64_t mag = std::llabs(x) > std::llabs(y) ? std::llabs(x) : std::llabs(y);
        if (mag > threshold)
            bits |= BATTLE_THRUST;
    }
    return bits;
}

int RunQuitConfirmation(void)
{
    MenuRepeatState saved = MenuRepeat;
    SetMenuRepeatDelay(70, 420, 70, false);
    int answer = RunQuitConfirmDialog();
    SetMenuRepeatDelay(saved.minDelay, saved.initialDelay, saved.delayStep, saved.singleTimer != 0);
    return answer;
}
