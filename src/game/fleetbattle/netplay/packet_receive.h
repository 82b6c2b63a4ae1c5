// Receiving: a connected peer's bytes cut into packets and handed to the
// packet handlers.
#pragma once

#include <cstdint>

struct NetDescriptor;
struct NetplayPeer;

// The read callback of a connected peer's descriptor. A bad packet ends the
// link: the error goes to the peer's error callback and the descriptor is
// closed (its close callback marks the peer disconnected).
void ReceivePackets(NetDescriptor* nd);
// Cuts and handles the whole packets between the peer's receive buffer and
// receiveEnd, then moves the rest to the buffer's start. 0, or -1 with
// errno (EBADMSG for a malformed packet) at the first bad one.
int HandleReceivedBytes(NetplayPeer* peer);
