// An element's motion per frame: whole world units plus 1/32 fractions that
// accumulate between frames. Only the record lives here; its operations come
// with the battle engine.
#pragma once

#include <cstdint>

struct Velocity {
    uint16_t travelAngle;  // 0-63; 64 not moving
    int16_t vectorX;
    int16_t vectorY;
    uint16_t fractX;
    uint16_t fractY;
    uint16_t errorX;
    uint16_t errorY;
    int8_t incrDirX;
    uint8_t incrFractX;
    int8_t incrDirY;
    uint8_t incrFractY;
};
