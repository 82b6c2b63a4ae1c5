// Input snapshots with key repeat on the manual clock, the stick, and the
// loop itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/options/option_globals.h"
#include "core/runtime/alarms.h"
#include "core/runtime/input_seen.h"
#include "core/runtime/timing.h"
#include "fakes/manual_clock.h"
#include "game/ui/sis_flashes.h"
#include "game/battle/battle_loop.h"
#include "game/state/game_activity.h"
#include "game/ui/input_loop.h"
#include "media/input/vcontrol.h"
#include "media/input/virtual_controller.h"

namespace input_loop_test {

namespace {

class InputLoop : public testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < NUM_INPUT_CELLS; ++i)
            ImmediateInputState[i] = 0;
        PauseRequested = 0;
        QuitConfirmRequested = 0;
        ResetMenuRepeatDelay();
        ResetInputSnapshots();
        // A wake that the event drain or an abort posted earlier would end
        // the loop's first rest at once.
        (void)InputWake_take();
        // Nor does a status-panel flash another test left running wake the
        // loop on its alarm.
        SetSisFlashRect(nullptr, 0);
    }
    void TearDown() override
    {
        for (int i = 0; i < NUM_INPUT_CELLS; ++i)
            ImmediateInputState[i] = 0;
        ResetInputSnapshots();
        ResetMenuRepeatDelay();
        (void)InputWake_take();
        SetControllerAxisReader(nullptr);
        g_flightInputActive = 0;
    }
    // Ticks at which the cell repeats while held for `ticks`, polling every
    // millisecond.
    std::vector<uint32_t> RepeatTicks(fakes::ManualClock& clock, int cell, uint32_t ticks)
    {
        std::vector<uint32_t> at;
        TimeCount start = TimeCount_now();
        ImmediateInputState[cell] = 1;
        while (TimeCount_now() - start <= ticks) {
            PollInputState();
            if (RepeatedInputState.cells[cell])
                at.push_back(TimeCount_now() - start);
            clock.advanceMs(1);
        }
        ImmediateInputState[cell] = 0;
        return at;
    }
};

TEST_F(InputLoop, HeldKeyRepeatsAfter420ThenShorterDownTo70)
{
    fakes::ManualClock clock(0);
    ResetMenuRepeatDelay();
    std::vector<uint32_t> at = RepeatTicks(clock, MenuCell(KEY_MENU_DOWN), 420 + 350 + 280 + 210 + 140 + 70 * 3);
    std::vector<uint32_t> gaps;
    for (size_t i = 1; i < at.size(); ++i)
        gaps.push_back(at[i] - at[i - 1]);
    ASSERT_EQ(at.front(), 0u);  // the press itself
    EXPECT_EQ(gaps, (std::vector<uint32_t>{420, 350, 280, 210, 140, 70, 70, 70}));
}

TEST_F(InputLoop, FlightKeysRepeatToo)
{
    fakes::ManualClock clock(0);
    ResetMenuRepeatDelay();
    std::vector<uint32_t> at = RepeatTicks(clock, FlightCell(1, KEY_WEAPON), 420);
    EXPECT_EQ(at, (std::vector<uint32_t>{0, 420}));
}

// A tap's release that the main thread drains late (it was busy between
// two drains) must not read as a hold that repeats; a key that the drains
// keep seeing held, or that is held while the main thread waits for events,
// repeats as before. A press that wakes the main thread from a long wait
// and is polled before that drain is stamped is measured from the wake,
// not from the drain before the wait.
TEST_F(InputLoop, AKeyRepeatsOnlyAsLongAsTheDrainsSawItHeld)
{
    enum Main { BUSY_AFTER_THE_PRESS, DRAINING_EACH_MS, WAITING_FOR_EVENTS, WOKEN_AFTER_900_MS_IDLE };
    struct Case {
        Main main;
        bool singleTimer;
        std::vector<uint32_t> repeats;  // ticks after the press
        int holdMs = 600;
    };
    const Case cases[] = {
        {BUSY_AFTER_THE_PRESS, false, {0}},  {BUSY_AFTER_THE_PRESS, true, {0}},
        {DRAINING_EACH_MS, false, {0, 420}}, {DRAINING_EACH_MS, true, {0, 420}},
        {WAITING_FOR_EVENTS, false, {0, 420}},
        {WOKEN_AFTER_900_MS_IDLE, false, {0}, 100}, {WOKEN_AFTER_900_MS_IDLE, true, {0}, 100},
    };
    for (const Case& c : cases) {
        fakes::ManualClock clock(0);
        SetMenuRepeatDelay(70, 420, 70, c.singleTimer);
        ResetInputSnapshots();
        InputSeen_setMainLoop(true);
        const int cell = MenuCell(KEY_MENU_DOWN);
        // The drain that read the press (woken: the last drain before the
        // main thread's wait, which the press ends; the game thread polls
        // it before the drain that read it is stamped, then the drains
        // come each millisecond).
        InputSeen_drained(TimeCount_now());
        if (c.main == WOKEN_AFTER_900_MS_IDLE) {
            InputSeen_setIdle(true);
            clock.advanceMs(900);
            InputSeen_setIdle(false);
        }
        ImmediateInputState[cell] = 1 | CONTROL_PRESS_LATCH;
        const TimeCount start = TimeCount_now();
        std::vector<uint32_t> at;
        // Polls a millisecond apart (600 ms of them unless the case says);
        // the release comes with the next drain after them.
        for (int ms = 0; ms < c.holdMs; ++ms) {
            if (c.main == DRAINING_EACH_MS || (c.main == WOKEN_AFTER_900_MS_IDLE && ms > 0))
                InputSeen_drained(TimeCount_now());
            InputSeen_setIdle(c.main == WAITING_FOR_EVENTS);
            PollInputState();
            if (RepeatedInputState.cells[cell])
                at.push_back(TimeCount_now() - start);
            clock.advanceMs(1);
        }
        InputSeen_setIdle(false);
        InputSeen_drained(TimeCount_now());
        ImmediateInputState[cell] = 0;
        PollInputState();
        EXPECT_EQ(RepeatedInputState.cells[cell], 0);
        EXPECT_EQ(at, c.repeats) << "main thread " << int(c.main) << (c.singleTimer ? ", one timer" : "");
        InputSeen_setMainLoop(false);
    }
}

// A key that went down again since the last poll is a new press, though
// the poll before read it down too: its release and the new press (or the
// whole second tap) came between two polls, as on a slow pass or a late
// drain. It steps once and restarts the key's repeat; a key only held on
// steps by the repeat alone.
TEST_F(InputLoop, AKeyPressedAgainBetweenTwoPollsStepsAgain)
{
    struct Poll {
        uint32_t ms;    // after the first poll
        int32_t drained;  // the cell as the drains left it before the poll
    };
    struct Case {
        const char* what;
        std::vector<Poll> polls;
        std::vector<uint32_t> steps;  // ms of the polls that pulsed
    };
    constexpr int32_t down = 1, up = 0, latch = CONTROL_PRESS_LATCH;
    const Case cases[] = {
        {"a second whole tap, the first read down", {{0, down | latch}, {50, up | latch}, {100, up}}, {0, 50}},
        {"two whole taps in two polls", {{0, up | latch}, {50, up | latch}, {100, up}}, {0, 50}},
        {"pressed again, its release not drained", {{0, down | latch}, {50, down | latch}, {100, down}}, {0, 50}},
        // The first repeat comes 420 ticks (500 ms) after the press.
        {"held on after pressing again: the repeat counts from the new press",
         {{0, down | latch}, {50, down | latch}, {500, down}, {560, down}},
         {0, 50, 560}},
        {"held, no new press", {{0, down | latch}, {50, down}, {490, down}, {510, down}}, {0, 510}},
    };
    const int cell = MenuCell(KEY_MENU_LEFT);
    for (const Case& c : cases) {
        fakes::ManualClock clock(0);
        ResetMenuRepeatDelay();
        ResetInputSnapshots();
        std::vector<uint32_t> steps;
        uint32_t at = 0;
        for (const Poll& p : c.polls) {
            clock.advanceMs(p.ms - at);
            at = p.ms;
            ImmediateInputState[cell] = p.drained;
            PollInputState();
            if (RepeatedInputState.cells[cell])
                steps.push_back(p.ms);
        }
        ImmediateInputState[cell] = 0;
        PollInputState();
        EXPECT_EQ(steps, c.steps) << c.what;
    }
}

// A controller's stick or trigger bound to the menu's down control, as the
// menu key file binds one, with the players' dead zones; the main thread's
// handling of its events is called in turn with the game thread's polls.
class StickOnAMenu : public InputLoop {
protected:
    void SetUp() override
    {
        InputLoop::SetUp();
        VControl_Init();
        for (int p = 0; p < 2; ++p) {
            savedLeft_[p] = g_optDeadZoneLeft[p];
            savedRight_[p] = g_optDeadZoneRight[p];
            g_optDeadZoneLeft[p] = 6881;
            g_optDeadZoneRight[p] = 9000;
        }
        StickFlightActive = 0;
        ASSERT_TRUE(pads_.ok()) << SDL_GetError();
        pad_ = pads_.attach();
        ASSERT_GE(pad_, 0) << SDL_GetError();
        inputtest::VirtualControllers::pump([](const SDL_Event* e) { VControl_HandleEvent(e); });
        ASSERT_EQ(VControl_GetPortInstance(0), pads_.instance(pad_));
    }
    void TearDown() override
    {
        VControl_Uninit();
        for (int p = 0; p < 2; ++p) {
            g_optDeadZoneLeft[p] = savedLeft_[p];
            g_optDeadZoneRight[p] = savedRight_[p];
        }
        InputLoop::TearDown();
    }
    // One stick event as the main thread's event drain hands it on.
    void Stick(int axis, int value)
    {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = pads_.instance(pad_);
        e.caxis.axis = Uint8(axis);
        e.caxis.value = Sint16(value);
        VControl_HandleEvent(&e);
    }
    // The menu's steps in `ms` of polls a millisecond apart; before each
    // poll the main thread makes a pass: its work before the event drain,
    // then what `events` gives it at that time.
    template <typename Events>
    std::vector<int> Steps(int ms, Events events)
    {
        fakes::ManualClock clock(0);
        ResetMenuRepeatDelay();
        ResetInputSnapshots();
        std::vector<int> at;
        for (int t = 0; t < ms; ++t) {
            VControl_ReleaseRestingAxes();
            events(t);
            PollInputState();
            if (RepeatedInputState.cells[kCell])
                at.push_back(t);
            clock.advanceMs(1);
        }
        return at;
    }
    static constexpr int kCell = MenuCell(KEY_MENU_DOWN);
    ControlState* cell() { return &ImmediateInputState[kCell]; }
    SDL_JoystickID instance() const { return pads_.instance(pad_); }

    inputtest::VirtualControllers pads_;
    int pad_ = -1;
    int32_t savedLeft_[2] = {}, savedRight_[2] = {};
};

// A stick held on its dead zone's edge reads values on both sides of it, a
// few milliseconds apart: it steps the menu as a held key does, not at
// every crossing.
TEST_F(StickOnAMenu, AStickRestingOnItsDeadZonesEdgeStepsNoFasterThanAHeldKey)
{
    ASSERT_EQ(VControl_AddKeyBinding(SDLK_DOWN, cell()), 0);
    const std::vector<int> key = Steps(2000, [](int t) {
        if (t == 0)
            VControl_HandleKeyDown(SDLK_DOWN);
    });
    VControl_HandleKeyUp(SDLK_DOWN);
    PollInputState();
    ASSERT_GE(key.size(), 8u) << "a held key repeats";

    struct Case {
        const char* what;
        int axis, polarity;
        int edge;    // the dead zone of that axis
        int jitter;  // how far to either side of the edge the values read
        int everyMs;
    };
    const Case cases[] = {
        {"left stick, a unit either side, every 2 ms", 1, 1, 6881, 1, 2},
        {"left stick, 600 either side, every 3 ms", 1, 1, 6881, 600, 3},
        {"left stick the other way, 1500 either side, every 5 ms", 1, -1, 6881, 1500, 5},
        {"right stick, 300 either side, every millisecond", 3, 1, 9000, 300, 1},
        {"trigger, 1000 either side, every 4 ms", 5, 1, 6881, 1000, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(VControl_AddAxisBinding(instance(), c.axis, c.polarity, cell()), 0);
        const std::vector<int> stick = Steps(2000, [&](int t) {
            if (t % c.everyMs == 0)
                Stick(c.axis, c.polarity * (t / c.everyMs % 2 == 0 ? c.edge + c.jitter : c.edge - c.jitter));
        });
        Stick(c.axis, 0);
        PollInputState();
        EXPECT_EQ(ImmediateInputState[kCell].load(), 0) << "the stick let go is released";
        VControl_RemoveAxisBinding(instance(), c.axis, c.polarity, cell());
        ASSERT_FALSE(stick.empty());
        EXPECT_EQ(stick.front(), 0) << "the push steps at once";
        EXPECT_LE(stick.size(), key.size()) << "a held key stepped " << key.size() << " times";
    }
}

// One push of a stick steps once, though it wavers across the dead zone's
// edge on its way out and on its way back; two pushes step twice.
TEST_F(StickOnAMenu, OnePushOfAStickStepsOnce)
{
    struct Event {
        int ms, value;
    };
    struct Case {
        const char* what;
        std::vector<Event> events;
        std::vector<int> steps;
    };
    const Case cases[] = {
        {"wavering on the edge both ways",
         {{0, 2000}, {4, 5000}, {8, 6800}, {10, 6950}, {12, 6850}, {14, 6990}, {16, 6870}, {18, 7400},
          {22, 12000}, {30, 20000}, {300, 9000}, {304, 6900}, {306, 6700}, {308, 6950}, {310, 6000},
          {312, 5400}, {314, 5800}, {316, 3000}, {320, 0}},
         {10}},
        {"straight out and back", {{0, 20000}, {200, 0}}, {0}},
        {"two pushes, back near the centre between",
         {{0, 20000}, {100, 6000}, {102, 7000}, {104, 3000}, {200, 20000}, {300, 0}},
         {0, 200}},
    };
    ASSERT_EQ(VControl_AddAxisBinding(instance(), 1, 1, cell()), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<int> steps = Steps(600, [&](int t) {
            for (const Event& e : c.events)
                if (e.ms == t)
                    Stick(1, e.value);
        });
        EXPECT_EQ(steps, c.steps);
    }
}

// A stick pushed out and eased back to rest just inside its dead zone (a
// worn stick, or a dead zone tuned just above its drift) reads no more
// events: it steps once and is let go within 300 ms of coming to rest,
// wherever inside the dead zone it rests, the edge itself included.
TEST_F(StickOnAMenu, AStickEasedBackToRestInsideItsDeadZoneStepsOnceAndIsReleased)
{
    struct Case {
        const char* what;
        int axis, polarity;
        std::vector<std::pair<int, int>> events;  // {ms, value}; the last one rests
    };
    const Case cases[] = {
        {"rests at 6800", 1, 1, {{0, 20000}, {100, 6800}}},
        {"rests at 6000", 1, 1, {{0, 20000}, {100, 6000}}},
        {"rests at 5500", 1, 1, {{0, 20000}, {100, 5500}}},
        {"rests on the edge itself", 1, 1, {{0, 20000}, {100, 6881}}},
        {"eased back in steps", 1, 1, {{0, 20000}, {60, 12000}, {90, 8000}, {110, 7000}, {130, 6500}}},
        {"wavers on the edge, then rests inside", 1, 1, {{0, 20000}, {100, 6900}, {104, 6850}, {108, 6950}, {112, 6700}}},
        {"the other way", 1, -1, {{0, 20000}, {100, 6500}}},
        {"the right stick", 3, 1, {{0, 20000}, {100, 8900}}},
        {"a trigger", 5, 1, {{0, 30000}, {100, 6000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(VControl_AddAxisBinding(instance(), c.axis, c.polarity, cell()), 0);
        const int rest = c.events.back().first;
        bool releasedInTime = false;
        const std::vector<int> steps = Steps(1500, [&](int t) {
            for (const auto& [ms, value] : c.events)
                if (ms == t)
                    Stick(c.axis, c.polarity * value);
            if (t == rest + 300)
                releasedInTime = (ImmediateInputState[kCell].load() & kControlHeldMask) == 0;
        });
        EXPECT_EQ(steps, std::vector<int>{0});
        EXPECT_TRUE(releasedInTime) << "still held 300 ms after coming to rest";
        EXPECT_EQ(ImmediateInputState[kCell].load() & kControlHeldMask, 0);
        // Pushed out again, it presses again.
        Stick(c.axis, c.polarity * 20000);
        EXPECT_EQ(ImmediateInputState[kCell].load() & kControlHeldMask, 1);
        Stick(c.axis, 0);
        PollInputState();
        VControl_RemoveAxisBinding(instance(), c.axis, c.polarity, cell());
    }
}

TEST_F(InputLoop, SingleTimerIsNotRestartedByASecondKey)
{
    fakes::ManualClock clock(0);
    SetMenuRepeatDelay(70, 420, 70, true);
    ImmediateInputState[MenuCell(KEY_MENU_UP)] = 1;
    PollInputState();
    EXPECT_NE(RepeatedInputState.cells[MenuCell(KEY_MENU_UP)], 0);
    clock.advanceMs(250);  // 210 ticks
    ImmediateInputState[MenuCell(KEY_MENU_LEFT)] = 1;
    PollInputState();
    EXPECT_EQ(RepeatedInputState.cells[MenuCell(KEY_MENU_LEFT)], 0);
    clock.advanceMs(250);  // 420 ticks since the first press
    PollInputState();
    EXPECT_NE(RepeatedInputState.cells[MenuCell(KEY_MENU_UP)], 0);
    EXPECT_NE(RepeatedInputState.cells[MenuCell(KEY_MENU_LEFT)], 0);
}

TEST_F(InputLoop, PressLatchIsSeenOnceAndCleared)
{
    fakes::ManualClock clock(0);
    ImmediateInputState[MenuCell(KEY_MENU_SELECT)] = CONTROL_PRESS_LATCH;  // pressed and released
    PollInputState();
    EXPECT_EQ(CurrentInputState.cells[MenuCell(KEY_MENU_SELECT)], CONTROL_PRESS_LATCH);
    EXPECT_EQ(ImmediateInputState[MenuCell(KEY_MENU_SELECT)].load(), 0);
    PollInputState();
    EXPECT_EQ(CurrentInputState.cells[MenuCell(KEY_MENU_SELECT)], 0);
}

TEST_F(InputLoop, PauseAndExitKeysRequestTheirScreens)
{
    fakes::ManualClock clock(0);
    ImmediateInputState[MenuCell(KEY_PAUSE)] = 1;
    ImmediateInputState[MenuCell(KEY_EXIT)] = 1;
    PollInputState();
    EXPECT_EQ(PauseRequested.load(), 1);
    EXPECT_EQ(QuitConfirmRequested.load(), 1);
    ImmediateInputState[MenuCell(KEY_PAUSE)] = 0;
    ImmediateInputState[MenuCell(KEY_EXIT)] = 0;
    ImmediateInputState[MenuCell(KEY_MENU_CANCEL)] = 1;  // answers the quit confirmation
    PollInputState();  // the screens run and clear the requests
    ImmediateInputState[MenuCell(KEY_MENU_CANCEL)] = 0;
    EXPECT_EQ(PauseRequested.load(), 0);
    EXPECT_EQ(QuitConfirmRequested.load(), 0);
}

TEST_F(InputLoop, MenuBitsAndBattleBits)
{
    InputState s{};
    s.cells[MenuCell(KEY_MENU_DELETE)] = 1;
    EXPECT_EQ(MenuKeyBits(s), MENU_SOUND_DELETE);
    s = InputState{};
    s.cells[MenuCell(KEY_MENU_BACKSPACE)] = 1;
    s.cells[MenuCell(KEY_MENU_SELECT)] = 1;
    EXPECT_EQ(MenuKeyBits(s), MENU_SOUND_DELETE | MENU_SOUND_SELECT);

    fakes::ManualClock clock(0);
    ImmediateInputState[FlightCell(0, KEY_LEFT)] = 1;
    ImmediateInputState[FlightCell(0, KEY_UP)] = 1;
    ImmediateInputState[FlightCell(0, KEY_THRUST)] = 1;
    ImmediateInputState[FlightCell(1, KEY_WEAPON)] = 1;
    PollInputState();
    EXPECT_EQ(BattleInputFromHeldKeys(0, -1), BATTLE_LEFT | BATTLE_THRUST | BATTLE_THRUST_KEY);
    EXPECT_EQ(BattleInputFromRepeatedKeys(1), BATTLE_WEAPON);
}

TEST_F(InputLoop, RunsUntilTheInputFunctionSaysStop)
{
    fakes::ManualClock clock(0);
    struct Screen {
        MenuLoopState base;
        int passes;
    } screen{{[](MenuLoopState* s) {
                  auto* me = reinterpret_cast<Screen*>(s);
                  return ++me->passes < 3 ? 1 : 0;
              }},
             0};
    RunInputLoop(&screen.base, true);
    EXPECT_EQ(screen.passes, 3);
}

// A screen that records when each of its passes ran, for the given number of
// game milliseconds, optionally asking to run again at its own pace.
struct PacedScreen {
    MenuLoopState base;
    uint32_t untilMs;
    TimeCount askEvery;  // 0: never asks
    std::vector<uint32_t> passMs;
    int holdAtPass;  // the pass at which a key goes down (-1: none)
    bool onlyAsAsked = false;  // its requests are all it waits for
};

int PacedInput(MenuLoopState* s)
{
    auto* me = reinterpret_cast<PacedScreen*>(s);
    const uint32_t now = Clock_getTicksMs();
    if (now >= me->untilMs)
        return 0;
    me->passMs.push_back(now);
    if (me->holdAtPass == int(me->passMs.size()))
        ImmediateInputState[MenuCell(KEY_MENU_DOWN)] = 1;
    if (me->askEvery)
        InputLoop_wakeBy(TimeCount_now() + me->askEvery);
    if (me->onlyAsAsked)
        InputLoop_wakeOnlyAsAsked();
    return 1;
}

TEST_F(InputLoop, AStillScreenWakesAFewTimesASecondNotEveryMillisecond)
{
    fakes::ManualClock clock(0);
    PacedScreen screen{{PacedInput}, 2000, 0, {}, -1};
    RunInputLoop(&screen.base, false);
    // Two game seconds: at most the idle limit's 24 passes a second, and no
    // wait longer than that limit.
    EXPECT_LE(screen.passMs.size(), 2u * 24u + 2u);
    EXPECT_GE(screen.passMs.size(), 2u * 20u);
    for (size_t i = 1; i < screen.passMs.size(); ++i)
        EXPECT_LE(screen.passMs[i] - screen.passMs[i - 1], 1000u / 24u + 2u) << "pass " << i;
}

TEST_F(InputLoop, AScreenThatAsksToRunAgainRunsAtItsOwnPace)
{
    fakes::ManualClock clock(0);
    PacedScreen screen{{PacedInput}, 1000, 14, {}, -1};  // 60 a second
    RunInputLoop(&screen.base, false);
    EXPECT_GE(screen.passMs.size(), 55u);
    EXPECT_LE(screen.passMs.size(), 62u);
}

// A screen whose picture changes more slowly than the idle pace (a world
// turning 20 times a second) and that asks for every change runs at its own
// pace alone; without saying so, the idle limit sets the pace.
TEST_F(InputLoop, AScreenThatAsksForAllItWaitsForSleepsPastTheIdlePace)
{
    for (const bool only : {true, false}) {
        fakes::ManualClock clock(0);
        PacedScreen screen{{PacedInput}, 1000, 41, {}, -1, only};
        RunInputLoop(&screen.base, false);
        if (only) {
            EXPECT_GE(screen.passMs.size(), 19u);
            EXPECT_LE(screen.passMs.size(), 21u);
        } else {
            EXPECT_GE(screen.passMs.size(), 23u);  // the idle pace: 24 a second
        }
    }
}

// A screen that sleeps to its own frame times keeps its rate whatever its
// work, up to a frame's length, and the loop adds no wait of its own to a
// late frame. Two ways of pacing: the battle's (each frame sleeps to 35
// ticks after the last one's sleep ended; the first frame, its last time 0,
// does not sleep: 24 frames a second) and the lander's (each frame sleeps
// to its frame time, then sets the next one 20 ticks on and asks the loop
// for it: 42 frames a second).
struct SelfPacedScreen {
    MenuLoopState base;
    uint32_t untilMs;
    uint32_t workMs;
    bool landerStyle;
    fakes::ManualClock* clock;
    TimeCount previousTime = 0;
    int frames = 0;
};

int SelfPacedInput(MenuLoopState* s)
{
    auto* me = reinterpret_cast<SelfPacedScreen*>(s);
    if (Clock_getTicksMs() >= me->untilMs)
        return 0;
    ++me->frames;
    me->clock->advanceMs(me->workMs);
    if (me->landerStyle) {
        Thread_sleepUntil(me->previousTime);
        me->previousTime = TimeCount_now() + 20;
        InputLoop_wakeBy(me->previousTime);
    } else {
        Thread_sleepUntil(me->previousTime + 35);
        me->previousTime = TimeCount_now();
    }
    return 1;
}

TEST_F(InputLoop, AScreenThatPacesItselfKeepsItsPaceWhateverItsWork)
{
    struct Case {
        bool landerStyle;
        uint32_t workMs;
        int frames;  // in ten game seconds
    };
    const Case cases[] = {
        {false, 0, 240}, {false, 2, 240}, {false, 8, 240}, {false, 20, 240}, {false, 40, 240},
        {true, 0, 420},  {true, 2, 420},  {true, 10, 420}, {true, 20, 420},
    };
    for (const Case& c : cases) {
        // The game has run for a while: the first frame's time has passed.
        fakes::ManualClock clock(5000);
        SelfPacedScreen screen{{SelfPacedInput}, 15000, c.workMs, c.landerStyle, &clock};
        RunInputLoop(&screen.base, false);
        const char* style = c.landerStyle ? "lander" : "battle";
        EXPECT_GE(screen.frames, c.frames - 1) << c.workMs << " ms of work a frame, " << style;
        EXPECT_LE(screen.frames, c.frames + 1) << c.workMs << " ms of work a frame, " << style;
    }
}

// A frame whose work outlasts its period finds its frame time passed and
// does not sleep: the loop still gives up the processor after it, so that
// on a machine too slow for the game the renderer and the mixer get their
// turn each frame, and with no time to wait, so that the frames fall no
// further behind (a busy machine's millisecond sleep lasts longer).
TEST_F(InputLoop, AFrameLongerThanItsPeriodStillGivesUpTheProcessorEveryPass)
{
    for (const bool landerStyle : {false, true}) {
        SCOPED_TRACE(landerStyle ? "lander" : "battle");
        const uint32_t workMs = landerStyle ? 30 : 60;  // periods of 24 and 42 a second
        fakes::ManualClock clock(5000);
        clock.setOversleepMs(3);
        SelfPacedScreen screen{{SelfPacedInput}, 15000, workMs, landerStyle, &clock};
        const uint32_t yieldsBefore = Clock_yieldCount();
        RunInputLoop(&screen.base, false);
        EXPECT_GE(Clock_yieldCount() - yieldsBefore, uint32_t(screen.frames)) << "a late frame passed without a yield";
        EXPECT_LE(clock.delayedMs(), 1u) << "only the first pass waits";
        EXPECT_NEAR(screen.frames, 10000 / int(workMs), 1);
    }
}

// A screen where nothing changes by the clock rests: over ten game seconds
// it passes about once a second, and an alarm (a menu's flash) still wakes
// it when due.
int RestingInput(MenuLoopState* s)
{
    auto* me = reinterpret_cast<PacedScreen*>(s);
    const uint32_t now = Clock_getTicksMs();
    if (now >= me->untilMs)
        return 0;
    me->passMs.push_back(now);
    InputLoop_restUntilInput();
    return 1;
}

void NoteAlarm(void* passes) { static_cast<std::vector<uint32_t>*>(passes)->push_back(Clock_getTicksMs()); }

TEST_F(InputLoop, AScreenWithNothingMovingRestsUntilInputOrAnAlarm)
{
    fakes::ManualClock clock(0);
    std::vector<uint32_t> alarms;
    Alarm_addAt(2500, NoteAlarm, &alarms);
    PacedScreen screen{{RestingInput}, 10000, 0, {}, -1};
    RunInputLoop(&screen.base, false);
    EXPECT_GE(screen.passMs.size(), 10u);
    EXPECT_LE(screen.passMs.size(), 13u) << "about once a second, and once for the alarm";
    ASSERT_EQ(alarms.size(), 1u);
    EXPECT_TRUE(std::find(screen.passMs.begin(), screen.passMs.end(), alarms[0]) != screen.passMs.end())
        << "a pass follows the alarm at once";
    Alarm_uninit();
}

// A pause or exit tap that one drain read whole (pressed and released)
// leaves only its request: a resting screen serves it at the next pass, not
// at its next wake a second later.
int g_tappedCell = MenuCell(KEY_PAUSE);
// When the quit box first polled (its waits run the paused-wait hook); -1
// before. The box is then answered with a cancel.
int64_t g_quitBoxMs = -1;

int RestingInputTapping(MenuLoopState* s)
{
    auto* me = reinterpret_cast<PacedScreen*>(s);
    const uint32_t now = Clock_getTicksMs();
    if (now >= me->untilMs)
        return 0;
    me->passMs.push_back(now);
    if (int(me->passMs.size()) == me->holdAtPass) {
        ImmediateInputState[g_tappedCell] = CONTROL_PRESS_LATCH;
        InputWake_post();  // as the event drain does
    }
    InputLoop_restUntilInput();
    return 1;
}

void AnswerTheQuitBox(void)
{
    if (g_quitBoxMs < 0) {
        g_quitBoxMs = Clock_getTicksMs();
        ImmediateInputState[MenuCell(KEY_MENU_CANCEL)] = CONTROL_PRESS_LATCH;
    }
}

TEST_F(InputLoop, ARestingScreenServesATappedPauseOrExitAtOnce)
{
    ClearActivityFlags(CHECK_ABORT);
    const struct {
        int key;
        const char* name;
    } cases[] = {{KEY_PAUSE, "pause"}, {KEY_EXIT, "exit"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::ManualClock clock(0);
        g_tappedCell = MenuCell(c.key);
        g_quitBoxMs = -1;
        auto* const oldHook = SetPausedWaitHook(AnswerTheQuitBox);
        PacedScreen screen{{RestingInputTapping}, 5000, 0, {}, 2};
        RunInputLoop(&screen.base, false);
        SetPausedWaitHook(oldHook);
        ImmediateInputState[MenuCell(KEY_MENU_CANCEL)] = 0;
        // Pass 3 polls the tap and sets the request; pass 4 serves it (the
        // pause screen, which has nothing to show here, gives up at once;
        // the quit box opens).
        ASSERT_GE(screen.passMs.size(), 4u);
        EXPECT_EQ(screen.passMs[2], screen.passMs[1]) << "the drain's wake ends the rest";
        const int64_t servedMs = c.key == KEY_EXIT ? g_quitBoxMs : int64_t(screen.passMs[3]);
        ASSERT_GE(servedMs, 0) << "the quit box never opened";
        EXPECT_LE(servedMs - int64_t(screen.passMs[2]), 2) << "the request is served at the next pass";
        EXPECT_EQ(PauseRequested.load(), 0);
        EXPECT_EQ(QuitConfirmRequested.load(), 0);
        EXPECT_FALSE(ActivityFlagsSet(CHECK_ABORT)) << "the quit box was cancelled";
    }
    g_tappedCell = MenuCell(KEY_PAUSE);
}

TEST_F(InputLoop, AHeldKeyKeepsTheMillisecondPaceForKeyRepeat)
{
    fakes::ManualClock clock(0);
    PacedScreen screen{{PacedInput}, 1000, 0, {}, 3};
    RunInputLoop(&screen.base, false);
    // Idle passes before the key, then one a millisecond or two while held.
    EXPECT_GT(screen.passMs.size(), 400u);
}

TEST_F(InputLoop, APostedInputWakeEndsTheWaitAtOnce)
{
    // On the real clock: a wake posted while the loop waits on a still screen
    // makes the next pass run long before the idle limit would.
    InputWake_post();
    const TimeCount before = TimeCount_now();
    EXPECT_TRUE(Thread_sleepUntilInput(before + 10 * ONE_SECOND));
    EXPECT_LT(TimeCount_now() - before, ONE_SECOND);
    // With no wake posted, the wait runs to its time.
    fakes::ManualClock clock(0);
    EXPECT_FALSE(Thread_sleepUntilInput(TimeCount_now() + 84));
    EXPECT_GE(clock.nowMs(), 100u);
}

int32_t g_axis[4];
int32_t FakeAxis(int, int axis) { return g_axis[axis]; }

TEST_F(InputLoop, StickTurnsTowardItsDirectionAndThrustsOnlyInModes3And4)
{
    SetControllerAxisReader(FakeAxis);
    int32_t savedMode = g_optDirJoystick[0];
    int32_t savedDead = g_optDeadZoneLeft[0];
    g_optDeadZoneLeft[0] = 0;
    struct Case {
        int mode;
        int32_t x, y;
        int facing;
        uint8_t bits;
    };
    // Facing 0 is up; the stick direction 4 steps ahead counts as rel 0.
    const Case cases[] = {
        {1, 0, 0, 0, 0},                                      // centred: nothing
        {1, 32767, 1, 0, BATTLE_RIGHT},                       // stick right, facing up
        {3, 32767, 1, 4, BATTLE_THRUST},                      // facing the stick: thrust, no turn
        {1, 32767, 1, 4, 0},                                  // mode 1 never thrusts
        {3, 1000, 1, 4, 0},                                   // below the thrust threshold
        {3, -32767, 1, 0, BATTLE_LEFT},                       // stick left, facing up
        {2, 32767, 1, 4, 0},                                  // mode 2 reads the other stick
        {5, 32767, 1, 0, 0},                                  // unknown mode
    };
    for (const Case& c : cases) {
        g_optDirJoystick[0] = c.mode;
        g_axis[0] = g_axis[2] = 0;
        g_axis[1] = g_axis[3] = 0;
        g_axis[0] = c.x;
        g_axis[1] = c.y;
        g_flightInputActive = 1;
        EXPECT_EQ(StickToTurnThrust(c.facing, 0), c.bits)
            << "mode " << c.mode << " x " << c.x << " y " << c.y << " facing " << c.facing;
    }
    g_flightInputActive = 0;
    g_optDirJoystick[0] = 3;
    g_axis[0] = 32767;
    EXPECT_EQ(StickToTurnThrust(4, 0), 0);  // no battle running
    g_optDirJoystick[0] = savedMode;
    g_optDeadZoneLeft[0] = savedDead;
}

}  // namespace

namespace {

TEST(InputFlush, MainThreadFlushResetsSnapshotsAtTheNextPoll)
{
    fakes::ManualClock clock(0);
    ResetMenuRepeatDelay();
    ResetInputSnapshots();
    ImmediateInputState[MenuCell(KEY_MENU_UP)] = 1;
    PollInputState();
    clock.advanceMs(100);
    PollInputState();  // held: no repeat yet
    EXPECT_EQ(RepeatedInputState.cells[MenuCell(KEY_MENU_UP)], 0);
    // The flush zeroes the live cells; a key still held counts as a fresh
    // press at the next poll because the snapshots start over.
    RequestInputFlush();
    ImmediateInputState[MenuCell(KEY_MENU_UP)] = 1;
    PollInputState();
    EXPECT_NE(RepeatedInputState.cells[MenuCell(KEY_MENU_UP)], 0);
    ImmediateInputState[MenuCell(KEY_MENU_UP)] = 0;
    ResetInputSnapshots();
}

}  // namespace

}  // namespace input_loop_test
