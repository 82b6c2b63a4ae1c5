// The pixel-exact contact test of two frames moving in straight lines
// during one battle frame, which every collision of the battle engine uses.
#pragma once

#include <cstdint>

#include "graphics/frames/geometry.h"

struct CollisionControl {
    uint16_t time;  // output: the last contact-free time unit + 1
    Point end;      // in: the end point; out on contact: the last contact-free point
    Stamp stamp;    // the start point and the frame
};

// The path is 256 time units long (t = 0 the start, t = 256 the end); the
// units 0 .. min(limit, 257) - 1 are searched. Returns the first unit at
// which opaque pixels overlap, plus one, or 0 for none.
//
// On contact each end point is set to the object's last position before
// the contact (its start point when it had not moved yet), and each time
// field holds the unit after the object's last contact-free step. Callers
// elsewhere describe the end point as the point at the contact and the time
// fields as the result; this follows the drawing API's own rule.
int FindFrameContact(CollisionControl* a, CollisionControl* b, int limit);
