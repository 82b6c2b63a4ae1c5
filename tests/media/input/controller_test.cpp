// Game controllers through SDL's virtual joysticks: buttons, axes with dead
// zones, hats, hot-plugging with the bindings remembered per port, the limit
// of two controllers and the stick-flight rules.
#include <gtest/gtest.h>

#include <vector>

#include "core/options/option_globals.h"
#include "fakes/log_capture.h"
#include "fakes/manual_clock.h"
#include "input_events_support.h"
#include "media/input/vcontrol.h"
#include "virtual_controller.h"

namespace controller_test {

using namespace inputtest;

namespace {

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pads.ok()) << SDL_GetError();
        VControl_Init();
        for (int p = 0; p < 2; ++p) {
            g_optDeadZoneLeft[p] = 8000;
            g_optDeadZoneRight[p] = 9000;
            g_optDirJoystick[p] = 0;
        }
        StickFlightActive = 0;
    }
    void TearDown() override
    {
        VControl_SetFlightControls(nullptr, 0, 0);
        VControl_Uninit();
        StickFlightActive = 0;
    }

    void Pump()
    {
        VirtualControllers::pump([](const SDL_Event* e) { VControl_HandleEvent(e); });
    }
    // Attaches a controller and lets VControl open it.
    int Plug()
    {
        int n = pads.attach();
        EXPECT_GE(n, 0) << SDL_GetError();
        Pump();
        return n;
    }
    int Bind(VControl_Gesture g, ControlState* cell) { return VControl_AddGestureBinding(&g, cell); }

    LogCapture log;
    VirtualControllers pads;
};

TEST_F(ControllerTest, PluggedControllerTakesPortZeroAndButtonsReachCells)
{
    int pad = Plug();
    ASSERT_EQ(VControl_ControllerCount(), 1);
    EXPECT_EQ(VControl_GetPortInstance(0), pads.instance(pad));
    EXPECT_EQ(VControl_GetPortInstance(1), -1);
    EXPECT_EQ(VControl_GetPortInstance(2), -1);
    EXPECT_TRUE(log.contains("VControl opened controller 0 (logical port 0): "));

    ControlState fire{0}, other{0};
    ASSERT_EQ(Bind({VCONTROL_BUTTON, 0, 3, 0}, &fire), 0);
    ASSERT_EQ(Bind({VCONTROL_BUTTON, 1, 3, 0}, &other), 0);  // port 1 is free: only remembered
    EXPECT_EQ(Bind({VCONTROL_BUTTON, 0, 21, 0}, &fire), -1);  // beyond the 21 buttons

    pads.button(pad, 3, true);
    Pump();
    EXPECT_EQ(Held(fire), 1);
    EXPECT_TRUE(Latched(fire));
    EXPECT_EQ(other.load(), 0);
    pads.button(pad, 3, false);
    Pump();
    EXPECT_EQ(fire.load(), kControlPressLatch);
}

TEST_F(ControllerTest, AxisDirectionsCountOncePastTheDeadZone)
{
    int pad = Plug();
    SDL_JoystickID id = pads.instance(pad);
    ControlState left{0}, right{0};
    Bind({VCONTROL_AXIS, 0, 0, -1}, &left);
    Bind({VCONTROL_AXIS, 0, 0, 1}, &right);

    // A direction pressed past the dead zone (8000) holds until the stick
    // is back inside three quarters of it (6000), or has rested between
    // that and the dead zone for 150 ms. Each step comes `ms` after the one
    // before it.
    fakes::ManualClock clock(1000);
    struct Step {
        int value;
        int left, right;
        uint32_t ms = 0;
    } steps[] = {
        {8000, 0, 0},    // equal to the dead zone: neutral
        {8001, 0, 1},    // past it
        {20000, 0, 1},   // further out counts no twice
        {-20000, 1, 0},  // straight across: released and pressed in one event
        {-8000, 1, 0},   // back on the edge: still held
        {-6001, 1, 0},
        {-6000, 0, 0},   // clearly inside: released
        {-7999, 0, 0},   // not pressed again inside the dead zone
        {-8001, 1, 0},
        {0, 0, 0},
        {8001, 0, 1},
        {6001, 0, 1},
        {-7000, 0, 0},   // to the other side, short of its dead zone
        {8001, 0, 1},
        {6000, 0, 0},
        {8001, 0, 1},
        {7000, 0, 1, 10},   // inside near the edge: held a while,
        {7500, 0, 1, 149},  // however it moves there,
        {7500, 0, 0, 1},    // until it has stayed there 150 ms
        {7999, 0, 0, 10},
        {8001, 0, 1, 10},   // a new push
        {7900, 0, 1, 140},
        {8100, 0, 1, 140},  // back past the edge before the time is up:
        {7900, 0, 1, 10},   // the time starts again
        {7900, 0, 1, 149},
        {7900, 0, 0, 1},
    };
    for (const Step& s : steps) {
        clock.advanceMs(s.ms);
        VControl_HandleAxis(id, 0, s.value);
        EXPECT_EQ(Held(left), s.left) << s.value;
        EXPECT_EQ(Held(right), s.right) << s.value;
    }

    // Through SDL's events too; the right stick has its own dead zone.
    ControlState down{0};
    Bind({VCONTROL_AXIS, 0, 3, 1}, &down);
    pads.axis(pad, 3, 8500);  // past the left dead zone, inside the right one
    Pump();
    EXPECT_EQ(Held(down), 0);
    pads.axis(pad, 3, 9500);
    Pump();
    EXPECT_EQ(Held(down), 1);

    // Triggers use the fixed threshold.
    ControlState trigger{0};
    Bind({VCONTROL_AXIS, 0, 5, 1}, &trigger);
    VControl_HandleAxis(id, 5, 6881);
    EXPECT_EQ(Held(trigger), 0);
    VControl_HandleAxis(id, 5, 6882);
    EXPECT_EQ(Held(trigger), 1);

    EXPECT_EQ(Bind({VCONTROL_AXIS, 0, 6, 1}, &trigger), -1);
    EXPECT_EQ(Bind({VCONTROL_AXIS, 0, 1, 0}, &trigger), -1);
}

TEST_F(ControllerTest, StickValuesAreReadThroughTheDeadZone)
{
    EXPECT_EQ(VControl_GetControllerAxis(0, 0), 0);  // no controller yet
    int pad = Plug();
    struct Case {
        int axis;
        Sint16 set;
        int expected;
    } cases[] = {
        {0, 8000, 8000},    // equal to the dead zone is returned unchanged
        {0, 7999, 0},
        {1, -8000, -8000},
        {2, 8999, 0},       // right stick: 9000
        {2, -9000, -9000},
    };
    for (const Case& c : cases) {
        pads.axis(pad, c.axis, c.set);
        Pump();
        EXPECT_EQ(VControl_GetControllerAxis(0, c.axis), c.expected) << c.axis << " " << c.set;
    }
    EXPECT_EQ(VControl_GetControllerAxis(1, 0), 0);   // free port
    EXPECT_EQ(VControl_GetControllerAxis(2, 0), 0);   // no such port
    EXPECT_EQ(VControl_GetControllerAxis(0, 6), 0);   // no such axis
    EXPECT_EQ(VControl_GetControllerAxis(0, -1), 0);
}

TEST_F(ControllerTest, HatDirectionsAreBindable)
{
    int pad = Plug();
    ControlState up{0}, right{0};
    ASSERT_EQ(Bind({VCONTROL_HAT, 0, 0, kHatUp}, &up), 0);
    ASSERT_EQ(Bind({VCONTROL_HAT, 0, 0, kHatRight}, &right), 0);
    EXPECT_EQ(Bind({VCONTROL_HAT, 0, 1, kHatUp}, &up), -1);                 // one hat only
    EXPECT_EQ(Bind({VCONTROL_HAT, 0, 0, kHatUp | kHatLeft}, &up), -1);      // one direction per gesture

    pads.hat(pad, 0, SDL_HAT_UP);
    Pump();
    EXPECT_EQ(Held(up), 1);
    pads.hat(pad, 0, SDL_HAT_RIGHTUP);
    Pump();
    EXPECT_EQ(Held(up), 1);
    EXPECT_EQ(Held(right), 1);
    pads.hat(pad, 0, SDL_HAT_RIGHT);
    Pump();
    EXPECT_EQ(Held(up), 0);
    EXPECT_EQ(Held(right), 1);
    pads.hat(pad, 0, SDL_HAT_CENTERED);
    Pump();
    EXPECT_EQ(Held(right), 0);
    EXPECT_TRUE(Latched(up));
}

TEST_F(ControllerTest, BindingsMadeBeforePluggingAreAppliedToThePortTaken)
{
    ControlState a{0}, b{0};
    Bind({VCONTROL_BUTTON, 0, 1, 0}, &a);
    Bind({VCONTROL_BUTTON, 1, 1, 0}, &b);
    EXPECT_EQ(VControl_StoredBindingCount(), 2u);

    int first = Plug();
    int second = Plug();
    EXPECT_EQ(VControl_GetPortInstance(0), pads.instance(first));
    EXPECT_EQ(VControl_GetPortInstance(1), pads.instance(second));
    EXPECT_TRUE(log.contains("Applied 2 bindings for logical port 1"));

    pads.button(second, 1, true);
    Pump();
    EXPECT_EQ(a.load(), 0);
    EXPECT_EQ(Held(b), 1);
    pads.button(second, 1, false);
    Pump();

    // Unplugging frees port 0; the next controller takes it with its bindings.
    pads.detach(first);
    Pump();
    EXPECT_EQ(VControl_GetPortInstance(0), -1);
    EXPECT_EQ(VControl_ControllerCount(), 1);
    EXPECT_TRUE(log.contains("removed"));
    int third = Plug();
    EXPECT_EQ(VControl_GetPortInstance(0), pads.instance(third));
    pads.button(third, 1, true);
    Pump();
    EXPECT_EQ(Held(a), 1);
}

TEST_F(ControllerTest, RemovedBindingDoesNotComeBackOnReplug)
{
    ControlState cell{0};
    VControl_Gesture g{VCONTROL_BUTTON, 0, 2, 0};
    int pad = Plug();
    VControl_AddGestureBinding(&g, &cell);
    pads.detach(pad);
    Pump();

    // Removed while no controller holds the port.
    VControl_RemoveGestureBinding(&g, &cell);
    EXPECT_EQ(VControl_StoredBindingCount(), 0u);

    int again = Plug();
    pads.button(again, 2, true);
    Pump();
    EXPECT_EQ(cell.load(), 0);

    // Removed while plugged in: gone from the controller and from memory.
    VControl_AddGestureBinding(&g, &cell);
    VControl_RemoveGestureBinding(&g, &cell);
    pads.button(again, 2, false);
    Pump();
    pads.button(again, 2, true);
    Pump();
    EXPECT_EQ(cell.load(), 0);
    EXPECT_EQ(VControl_StoredBindingCount(), 0u);
}

TEST_F(ControllerTest, AThirdControllerIsRefusedAndClosed)
{
    Plug();
    Plug();
    int third = Plug();
    EXPECT_EQ(VControl_ControllerCount(), 2);
    EXPECT_TRUE(log.contains("Maximum of 2 controllers already connected, ignoring additional controller"));
    ControlState cell{0};
    VControl_AddButtonBinding(pads.instance(third), 0, &cell);
    pads.button(third, 0, true);
    Pump();
    EXPECT_EQ(cell.load(), 0);
}

TEST_F(ControllerTest, OpeningTheSameDeviceTwiceKeepsOneRecord)
{
    int pad = Plug();
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == pads.instance(pad))
            OpenControllerAtIndex(i);
    }
    EXPECT_EQ(VControl_ControllerCount(), 1);
    EXPECT_TRUE(log.contains("already in list"));
    VControl_RemoveController(12345);
    EXPECT_TRUE(log.contains("Controller instance 12345 not found for removal"));
}

TEST_F(ControllerTest, StickFlightKeepsTheChosenStickFromTheBindings)
{
    int pad = Plug();
    SDL_JoystickID id = pads.instance(pad);
    ControlState leftStick{0}, rightStick{0};
    Bind({VCONTROL_AXIS, 0, 0, 1}, &leftStick);
    Bind({VCONTROL_AXIS, 0, 2, 1}, &rightStick);

    struct Case {
        int flight, choice;
        bool leftReaches, rightReaches;
    } cases[] = {
        {0, 1, true, true}, {1, 0, true, true},  {1, 1, false, true},
        {1, 3, false, true}, {1, 2, true, false}, {1, 4, true, false},
    };
    for (const Case& c : cases) {
        StickFlightActive = c.flight;
        g_optDirJoystick[0] = c.choice;
        leftStick = 0;
        rightStick = 0;
        VControl_HandleAxis(id, 0, 30000);
        VControl_HandleAxis(id, 2, 30000);
        EXPECT_EQ(Held(leftStick) == 1, c.leftReaches) << c.flight << "/" << c.choice;
        EXPECT_EQ(Held(rightStick) == 1, c.rightReaches) << c.flight << "/" << c.choice;
        StickFlightActive = 0;
        VControl_HandleAxis(id, 0, 0);
        VControl_HandleAxis(id, 2, 0);
    }
}

TEST_F(ControllerTest, CaptureTakesStrongAxisMotionsAndButtonPresses)
{
    int pad = Plug();
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pads.instance(pad);
    e.caxis.axis = 1;
    VControl_Gesture g{};

    StartGestureCapture();
    e.caxis.value = 15000;
    VControl_HandleEvent(&e);
    e.caxis.value = -15000;
    VControl_HandleEvent(&e);
    EXPECT_FALSE(TakeCapturedGesture(&g));
    e.caxis.value = -16000;
    VControl_HandleEvent(&e);
    ASSERT_TRUE(TakeCapturedGesture(&g));
    EXPECT_EQ(g.type, VCONTROL_AXIS);
    EXPECT_EQ(g.keyOrPort, 0);
    EXPECT_EQ(g.index, 1);
    EXPECT_EQ(g.direction, -1);

    StartGestureCapture();
    pads.button(pad, 7, true);
    Pump();
    ASSERT_TRUE(TakeCapturedGesture(&g));
    EXPECT_EQ(g.type, VCONTROL_BUTTON);
    EXPECT_EQ(g.keyOrPort, 0);
    EXPECT_EQ(g.index, 7);
}

TEST_F(ControllerTest, FlightButtonsUpdateTheLastInputOfTheirPort)
{
    std::vector<VControl_Gesture> config(2 * 8 * 4, VControl_Gesture{VCONTROL_NONE, 0, 0, 0});
    config[(0 * 8 + 4) * 4 + 0] = {VCONTROL_BUTTON, 0, 0, 0};  // player 0 weapon: button 0
    config[(1 * 8 + 7) * 4 + 1] = {VCONTROL_BUTTON, 1, 6, 0};  // player 1 thrust: button 6
    VControl_SetFlightControls(config.data(), 2, 8);
    int first = Plug();
    int second = Plug();

    pads.button(second, 6, true);
    Pump();
    VControl_LastInput rec = VControl_GetLastInput(1);
    EXPECT_EQ(rec.deviceKind, 1);
    EXPECT_EQ(rec.controllerKind, SDL_CONTROLLER_TYPE_VIRTUAL);
    EXPECT_EQ(rec.active, 1);
    EXPECT_EQ(rec.flightControl, 7);
    EXPECT_EQ(VControl_GetLastInput(0).flightControl, -1);
    pads.button(second, 6, false);
    Pump();
    EXPECT_EQ(VControl_GetLastInput(1).active, 0);

    pads.button(first, 9, true);  // not a flight control
    Pump();
    EXPECT_EQ(VControl_GetLastInput(0).flightControl, -1);
    pads.button(first, 0, true);
    Pump();
    EXPECT_EQ(VControl_GetLastInput(0).flightControl, 4);
}

}  // namespace

}  // namespace controller_test
