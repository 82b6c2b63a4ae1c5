// Start-up and shut-down of the sockets library. On Linux the sockets need no
// start-up: StartWinsock always succeeds and returns the version word 0x0202
// (2.2), StopWinsock does nothing. The names stay those the netplay code and
// start-up use on every platform.
#pragma once

int StartWinsock(void);
void StopWinsock(void);
