// Key bindings, the cells' held counts and press latch, the binding pool,
// capture for rebinding and the keyboard's last-input record.
#include "media/input/vcontrol.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "input_events_support.h"

namespace vcontrol_test {

using namespace inputtest;

namespace {

// Key events go in through VControl_HandleEvent, or as bare key codes through the key handlers,
// and the result is read from the ControlState cells bound to those keys. A cell packs a count of
// held inputs together with a press latch, so Held and Latched look at one part while load
// compares both at once. The bindings refer to cells that each test owns, and the module's state
// is set up and torn down around each test. TearDown withdraws the flight table before the
// shutdown, so no test inherits another's controls.
class VControlTest : public ::testing::Test {
protected:
    void SetUp() override { VControl_Init(); }
    void TearDown() override
    {
        VControl_SetFlightControls(nullptr, 0, 0);
        VControl_Uninit();
    }
    void Send(SDL_Event e) { VControl_HandleEvent(&e); }
};

TEST_F(VControlTest, TwoKeysOnOneCellCountHeldInputsAndLatchThePress)
{
    ControlState cell{0};
    ASSERT_EQ(VControl_AddKeyBinding(SDLK_a, &cell), 0);
    ASSERT_EQ(VControl_AddKeyBinding(SDLK_UP, &cell), 0);

    Send(KeyDown(SDLK_a));
    Send(KeyDown(SDLK_UP));
    EXPECT_EQ(Held(cell), 2);
    EXPECT_TRUE(Latched(cell));

    Send(KeyEvent(SDL_KEYDOWN, SDLK_a, 0, 1));  // a repeat changes nothing
    EXPECT_EQ(Held(cell), 2);

    Send(KeyUp(SDLK_a));
    EXPECT_EQ(Held(cell), 1);
    EXPECT_TRUE(Latched(cell));

    // Only the latch goes: the arrow key is still down, so the whole cell must read exactly 1.
    VControl_ClearLatches();
    EXPECT_EQ(cell.load(), 1);
    Send(KeyUp(SDLK_UP));
    Send(KeyUp(SDLK_UP));  // a release without a hold stays at 0
    EXPECT_EQ(cell.load(), 0);

    // A quick press and release between two reads is still seen.
    Send(KeyDown(SDLK_a));
    Send(KeyUp(SDLK_a));
    // The press made the cell latch plus 1; the release took the count back to 0 and left the
    // latch, which is what a late reader finds.
    EXPECT_EQ(cell.load(), kControlPressLatch);
}

TEST_F(VControlTest, OneKeyDrivesEveryCellBoundToIt)
{
    ControlState a{0}, b{0}, other{0};
    VControl_AddKeyBinding(SDLK_RETURN, &a);
    VControl_AddKeyBinding(SDLK_RETURN, &b);
    VControl_AddKeyBinding(SDLK_SPACE, &other);
    Send(KeyDown(SDLK_RETURN));
    EXPECT_EQ(Held(a), 1);
    EXPECT_EQ(Held(b), 1);
    EXPECT_EQ(other.load(), 0);
}

TEST_F(VControlTest, BindingTwiceKeepsOneAndRemovalEndsIt)
{
    ControlState cell{0};
    VControl_AddKeyBinding(SDLK_x, &cell);
    // A second stored copy would make one press count as 2.
    VControl_AddKeyBinding(SDLK_x, &cell);
    Send(KeyDown(SDLK_x));
    EXPECT_EQ(Held(cell), 1);
    Send(KeyUp(SDLK_x));

    VControl_RemoveKeyBinding(SDLK_x, &cell);
    // The earlier press left its latch in the cell. It is wiped by hand so that the whole-cell
    // check below can only fail through the new press.
    cell = 0;
    Send(KeyDown(SDLK_x));
    EXPECT_EQ(cell.load(), 0);
}

TEST_F(VControlTest, KeysSharingAListKeepTheirOwnBindings)
{
    // Codes 512 apart land in one list.
    const SDL_Keycode k1 = 'a';
    // 'a' is 97, so the second code is 609. The lookup has to compare the full code and not just
    // the list it falls in.
    const SDL_Keycode k2 = 'a' + 512;
    ControlState c1{0}, c2{0};
    VControl_AddKeyBinding(k1, &c1);
    VControl_AddKeyBinding(k2, &c2);
    VControl_HandleKeyDown(k2);
    EXPECT_EQ(c1.load(), 0);
    EXPECT_EQ(Held(c2), 1);

    // Unlinking one entry must leave its neighbour in the list reachable: the release of k2 below
    // still has to bring c2 down to 0.
    VControl_RemoveKeyBinding(k1, &c1);
    VControl_HandleKeyDown(k1);
    EXPECT_EQ(c1.load(), 0);
    VControl_HandleKeyUp(k2);
    EXPECT_EQ(Held(c2), 0);
}

TEST_F(VControlTest, PoolGrowsPastOneChunkAndReusesFreedSlots)
{
    // 200 cells on 200 keys: more than three chunks of 64 slots.
    std::vector<ControlState> cells(200);
    // The vector has its final size before the first binding and is never resized, because the
    // bindings refer to the addresses of its elements.
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(VControl_AddKeyBinding(1000 + i, &cells[i]), 0);
    // Frees the 100 even slots, which the next loop fills again under new keys from 5000 up.
    for (int i = 0; i < 200; i += 2)
        VControl_RemoveKeyBinding(1000 + i, &cells[i]);
    for (int i = 0; i < 200; i += 2)
        ASSERT_EQ(VControl_AddKeyBinding(5000 + i, &cells[i]), 0);
    // Each cell gets one press through its current key: cell 3 through 1003, cell 4 through 5004.
    // A count other than 1 means a lost, doubled or misplaced binding.
    for (int i = 0; i < 200; ++i)
        VControl_HandleKeyDown(i % 2 ? 1000 + i : 5000 + i);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(Held(cells[i]), 1) << i;
    // The keys were never released, so the reset has to drop the held counts as well as the
    // latches.
    VControl_ResetStates();
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(cells[i].load(), 0) << i;
}

TEST_F(VControlTest, UnboundCellsAreNotTouchedByResetOrClear)
{
    // The loose cell starts with both parts set, so a reset or a clear that reached it would show
    // in the final comparison.
    ControlState bound{0}, loose{kControlPressLatch | 3};
    VControl_AddKeyBinding(SDLK_b, &bound);
    Send(KeyDown(SDLK_b));
    VControl_ClearLatches();
    EXPECT_EQ(bound.load(), 1);
    VControl_ResetStates();
    EXPECT_EQ(bound.load(), 0);
    EXPECT_EQ(loose.load(), kControlPressLatch | 3);
}

TEST_F(VControlTest, GestureBindingOfNoneOrUnknownTypeIsRefused)
{
    ControlState cell{0};
    VControl_Gesture none{VCONTROL_NONE, 0, 0, 0};
    VControl_Gesture odd{7, 0, 0, 0};
    EXPECT_EQ(VControl_AddGestureBinding(&none, &cell), -1);
    EXPECT_EQ(VControl_AddGestureBinding(&odd, &cell), -1);
    VControl_Gesture key{VCONTROL_KEY, SDLK_q, 0, 0};
    EXPECT_EQ(VControl_AddGestureBinding(&key, &cell), 0);
    Send(KeyDown(SDLK_q));
    EXPECT_EQ(Held(cell), 1);
    VControl_RemoveGestureBinding(&key, &cell);
    // The key is still down when its binding goes, so the count of 1 stays behind and has to be
    // cleared by hand.
    cell = 0;
    Send(KeyUp(SDLK_q));
    Send(KeyDown(SDLK_q));
    EXPECT_EQ(Held(cell), 0);
}

TEST_F(VControlTest, CaptureTakesTheNextKeyPressOnly)
{
    StartGestureCapture();
    VControl_Gesture g{};
    EXPECT_FALSE(TakeCapturedGesture(&g));
    Send(KeyUp(SDLK_z));  // releases are not captured
    EXPECT_FALSE(TakeCapturedGesture(&g));
    Send(KeyEvent(SDL_KEYDOWN, SDLK_z, 0, 1));  // nor repeats
    EXPECT_FALSE(TakeCapturedGesture(nullptr));
    Send(KeyDown(SDLK_F5));
    // A null target only asks whether a gesture was caught and does not use it up; the call after
    // it still receives F5.
    EXPECT_TRUE(TakeCapturedGesture(nullptr));
    ASSERT_TRUE(TakeCapturedGesture(&g));
    EXPECT_EQ(g.type, VCONTROL_KEY);
    EXPECT_EQ(g.keyOrPort, SDLK_F5);
    // Starting again forgets the gesture caught before.
    StartGestureCapture();
    EXPECT_FALSE(TakeCapturedGesture(&g));
}

TEST_F(VControlTest, KeyboardFlightKeysUpdateTheLastInputRecord)
{
    // Player 0: control 4 (weapon) on Return in slot 2; player 1 on Space.
    std::vector<VControl_Gesture> config(2 * 8 * 4, VControl_Gesture{VCONTROL_NONE, 0, 0, 0});
    // The table is flat, indexed as (player * 8 + control) * 4 + slot: this entry is (0 + 4) * 4 +
    // 2 = 18, the next (8 + 0) * 4 + 0 = 32, out of 64.
    config[(0 * 8 + 4) * 4 + 2] = {VCONTROL_KEY, SDLK_RETURN, 0, 0};
    config[(1 * 8 + 0) * 4 + 0] = {VCONTROL_KEY, SDLK_SPACE, 0, 0};
    VControl_SetFlightControls(config.data(), 2, 8);

    SDL_Event ret = KeyDown(SDLK_RETURN);
    SDL_Event space = KeyDown(SDLK_SPACE);
    EXPECT_EQ(FindFlightControlForEvent(&ret, 0), 4);
    EXPECT_EQ(FindFlightControlForEvent(&space, 0), -1);
    EXPECT_EQ(FindFlightControlForEvent(&space, 1), 0);
    EXPECT_EQ(FindFlightControlForEvent(&space, 2), -1);  // no third player

    Send(space);  // player 1's key leaves record 0 alone
    EXPECT_EQ(VControl_GetLastInput(0).flightControl, -1);
    Send(ret);
    VControl_LastInput rec = VControl_GetLastInput(0);
    EXPECT_EQ(rec.deviceKind, 0);
    EXPECT_EQ(rec.controllerKind, -1);
    EXPECT_EQ(rec.active, 1);
    EXPECT_EQ(rec.flightControl, 4);
    Send(KeyUp(SDLK_RETURN));
    // A keyboard release does not end the active mark.
    EXPECT_EQ(VControl_GetLastInput(0).active, 1);
}

// The main thread presses while the game thread clears latches and the
// setup menu binds and unbinds other keys: the lock and the atomic cells
// keep the lists whole and the counts exact.
TEST_F(VControlTest, ThreadedBindingChangesAndEventsStayConsistent)
{
    ControlState held{0};
    VControl_AddKeyBinding(SDLK_h, &held);
    std::atomic<bool> stop{false};
    std::vector<ControlState> scratch(64);
    // Keys 2000 to 2299 include 2152, which is 'h' (104) plus 4 * 512, so this thread also edits
    // the very list that holds the binding of h.
    std::thread game([&] {
        int round = 0;
        while (!stop.load()) {
            ControlState* c = &scratch[round % 64];
            VControl_AddKeyBinding(2000 + round % 300, c);
            VControl_ClearLatches();
            VControl_RemoveKeyBinding(2000 + round % 300, c);
            ++round;
        }
    });
    for (int i = 0; i < 2000; ++i) {
        // The bare handler has no repeat flag to filter on, so h pressed 2000 times without a
        // release must count to 2000. One lost update makes the last check fail.
        VControl_HandleKeyDown(SDLK_h);
        VControl_HandleKeyDown(2000 + i % 300);
        VControl_HandleKeyUp(2000 + i % 300);
    }
    stop = true;
    // The join comes before the final read and before scratch, which the thread still uses, is
    // destroyed.
    game.join();
    EXPECT_EQ(Held(held), 2000);
}

}  // namespace

}  // namespace vcontrol_test
