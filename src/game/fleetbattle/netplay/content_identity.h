// What both machines of a netplay battle must share besides the program:
// a number that names the content in use, sent with the Init packet.
#pragma once

#include <cstdint>

// A CRC-32 of the content directory's "version" file, the bytes of every
// archive mounted into the content (the content package first) and the
// addon packs available, in order. Worked out again whenever the content
// has been mounted anew; 0 when no content is mounted.
uint32_t NetplayContentIdentity(void);
