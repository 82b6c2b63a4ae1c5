// Whether two pictures on a planet's surface touch: the pixel-exact frame
// contact of the drawing layer, for pictures standing still one frame.
#pragma once

#include <cstdint>

struct Frame;

// -1 when either picture has no pixels to compare (the caller's boxes then
// decide); otherwise 1 when opaque pixels of `b`, its hot spot `dx`, `dy`
// surface units from the hot spot of `a`, overlap those of `a`, else 0.
int SurfacePicturesTouch(Frame* a, Frame* b, int32_t dx, int32_t dy);
