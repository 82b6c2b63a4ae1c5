/*
 * Returns a fixed version word; neither call keeps any state.
 */
#include "net/socket_startup.h"

int StartWinsock(void) { return 0x0202; }
void StopWinsock(void) {}
