// Bindings of keys, game-controller axes, buttons and hats to control cells.
//
// The main thread hands every SDL event to VControl_HandleEvent, which presses
// and releases the cells bound to the input; the game thread reads the cells.
// A cell counts in bits 0-15 the bound inputs held now, and bit 16 latches a
// press since the latch was last cleared. Up to 2 game controllers are kept,
// on logical ports 0 and 1; controller bindings are remembered by port and
// applied to a controller when it takes that port.
//
// Threads: the binding lists, the controllers, the stored controller
// bindings, the capture and the last-input records are guarded by one lock,
// taken by every call here; the cells are atomic words, so the game thread
// reads them and clears their latches while the main thread presses them.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

using ControlState = std::atomic<int32_t>;

inline constexpr int32_t kControlPressLatch = 0x10000;
inline constexpr int32_t kControlHeldMask = 0xFFFF;

enum VControl_GestureType : int32_t {
    VCONTROL_NONE = 0,
    VCONTROL_KEY = 1,
    VCONTROL_AXIS = 2,
    VCONTROL_BUTTON = 3,
    VCONTROL_HAT = 4,
};

// Hat directions, as SDL gives them.
inline constexpr int32_t kHatUp = 1;
inline constexpr int32_t kHatRight = 2;
inline constexpr int32_t kHatDown = 4;
inline constexpr int32_t kHatLeft = 8;

// One bound input: a key, one direction of a controller axis, a controller
// button or one direction of a hat.
struct VControl_Gesture {
    int32_t type;       // VControl_GestureType
    int32_t keyOrPort;  // key: the SDL key code; axis, button, hat: the logical port
    int32_t index;      // axis, button or hat number
    int32_t direction;  // axis: polarity -1 or +1; hat: one direction bit
};
static_assert(sizeof(VControl_Gesture) == 16);

inline constexpr int kControllerAxisCount = 6;
inline constexpr int kControllerButtonCount = 21;
inline constexpr int kMaxControllers = 2;
// The trigger axes (4 and 5) count as pressed beyond this value.
inline constexpr int kTriggerThreshold = 6881;
// Axis motions beyond this value are captured for rebinding.
inline constexpr int kCaptureAxisThreshold = 15000;

// What each player used last (record 0 also serves the keyboard).
struct VControl_LastInput {
    int deviceKind;      // 0 keyboard, 1 controller
    int controllerKind;  // SDL's game controller type; -1 for the keyboard
    int active;
    int flightControl;
};

// Set by the game while ships are steered with the analogue sticks; with it
// set, a player's directional-stick choice keeps stick motion from reaching
// the bindings.
extern std::atomic<int> StickFlightActive;

// Life
void VControl_Init(void);
void VControl_Uninit(void);
void VControl_ResetBindings(void);

// Bindings. Adding gives 0, or -1 when refused.
int VControl_AddGestureBinding(const VControl_Gesture* gesture, ControlState* target);
void VControl_RemoveGestureBinding(const VControl_Gesture* gesture, ControlState* target);
int VControl_AddKeyBinding(SDL_Keycode key, ControlState* target);
void VControl_RemoveKeyBinding(SDL_Keycode key, ControlState* target);
int VControl_AddAxisBinding(SDL_JoystickID instance, int axis, int polarity, ControlState* target);
void VControl_RemoveAxisBinding(SDL_JoystickID instance, int axis, int polarity, ControlState* target);
int VControl_AddButtonBinding(SDL_JoystickID instance, int button, ControlState* target);
void VControl_RemoveButtonBinding(SDL_JoystickID instance, int button, ControlState* target);
int VControl_AddHatBinding(SDL_JoystickID instance, int hat, int direction, ControlState* target);
void VControl_RemoveHatBinding(SDL_JoystickID instance, int hat, int direction, ControlState* target);
// How many controller bindings are remembered for the ports.
size_t VControl_StoredBindingCount(void);

// Controllers
void VControl_AddController(int deviceIndex);
void OpenControllerAtIndex(int deviceIndex);
void VControl_RemoveController(SDL_JoystickID instance);
// The stick or trigger value after its dead zone; 0 without a controller.
int VControl_GetControllerAxis(int port, int axis);
// The instance on port 0 or 1; -1 when free or for another port.
SDL_JoystickID VControl_GetPortInstance(int port);
int VControl_ControllerCount(void);

// Events and cells
void VControl_HandleEvent(const SDL_Event* event);
void VControl_HandleKeyDown(SDL_Keycode key);
void VControl_HandleKeyUp(SDL_Keycode key);
void VControl_HandleButtonDown(SDL_JoystickID instance, int button);
void VControl_HandleButtonUp(SDL_JoystickID instance, int button);
// An axis direction is pressed when the value passes the axis's dead zone
// (trigger threshold). It is released at once when the value is back within
// three quarters of it; between that and the threshold, once the value has
// rested there for a moment (150 ms), so that a stick wavering on the edge
// is one held input and a stick resting just inside lets go.
void VControl_HandleAxis(SDL_JoystickID instance, int axis, int value);
// Releases the pressed axis directions whose value has rested inside the
// dead zone for that moment. SDL sends no event while a stick rests: the
// main thread calls this before each drain of the event queue.
void VControl_ReleaseRestingAxes(void);
void VControl_HandleHat(SDL_JoystickID instance, int hat, int value);
void VControl_ResetStates(void);
void VControl_ClearLatches(void);

// Capture of the next input, for rebinding.
void StartGestureCapture(void);
// Whether an input was captured since StartGestureCapture; when one was and
// `gesture` is given, it is filled with that input.
bool TakeCapturedGesture(VControl_Gesture* gesture);

// The flight controls (players x controls x 4 gestures) that the last-input
// records follow; null for none.
void VControl_SetFlightControls(const VControl_Gesture* config, int players, int controls);
int FindFlightControlForEvent(const SDL_Event* event, int player);
void NoteControllerInput(const SDL_Event* event);
VControl_LastInput VControl_GetLastInput(int port);

// Holds the VControl lock for a scope: for callers that change the flight
// controls while the main thread may read them.
class VControlLock {
public:
    VControlLock();
    ~VControlLock();
    VControlLock(const VControlLock&) = delete;
    VControlLock& operator=(const VControlLock&) = delete;
};

// Gesture text (gesture_text.cpp)
// Parses a gesture; on failure its type is VCONTROL_NONE.
void VControl_ParseGesture(VControl_Gesture* gesture, const char* text);
// Prints a gesture; the empty text for type VCONTROL_NONE.
void VControl_DumpGesture(char* buffer, size_t size, const VControl_Gesture* gesture);
