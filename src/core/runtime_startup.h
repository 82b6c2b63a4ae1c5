// Start and stop of the task system, the alarms and the callback list, kept
// behind these hooks until their libraries exist.
#pragma once

void StartTaskServices(void);
void StopTaskServices(void);
void StartTimedCallbackServices(void);  // alarms, then the callback list
void StopTimedCallbackServices(void);   // the callback list, then alarms
