// Start-up and shut-down of the sockets library. POSIX sockets need no
// start-up: StartWinsock reports the version word 0x0202 (2.2) and StopWinsock
// does nothing. Sends pass MSG_NOSIGNAL, so a closed peer never raises SIGPIPE.
#pragma once

int StartWinsock(void);
void StopWinsock(void);
