// Stand-in for the game-controller axes and the text-input queue until the
// input library provides them: no controller, nothing queued.
#pragma once

#include <cstdint>

int32_t VControl_GetControllerAxis(int port, int axis);
void FlushTextInput(void);

// The last input event: device 0 keyboard, 1 controller; `serial` changes
// with every new event; an invalid record is dropped by its readers.
struct InputEventRecord {
    bool valid;
    int device;
    int controllerType;
    uint32_t serial;
};
InputEventRecord VControl_GetLastInputEvent(void);
