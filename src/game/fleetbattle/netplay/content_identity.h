// What both machines of a netplay battle must share besides the program:
// a number that names the content in use, sent with the Init packet.
#pragma once

#include <cstdint>

// A CRC-32 of the content directory's "version" file followed by the
// addon packs loaded, in order. Worked out on first use and kept; 0 when no
// content is mounted.
uint32_t NetplayContentIdentity(void);
