/*
 * Reports every axis as centred and the last event as invalid.
 */
#include "media/input/controller_axis_standin.h"

int32_t VControl_GetControllerAxis(int, int) { return 0; }
void FlushTextInput(void) {}

InputEventRecord VControl_GetLastInputEvent(void) { return InputEventRecord{false, 0, 0, 0}; }
