#include "core/runtime_startup.h"

// Nothing to start yet: the task system, the alarm heap and the callback list
// have no state of their own so far.
void StartTaskServices(void) {}
void StopTaskServices(void) {}
void StartTimedCallbackServices(void) {}
void StopTimedCallbackServices(void) {}
