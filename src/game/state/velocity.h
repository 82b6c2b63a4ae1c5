// An element's motion per frame: whole world units plus 1/32 fractions that
// accumulate between frames, with the integer arithmetic of angles, sines
// and moving by a velocity that the battle, the world's model and its
// drawing share.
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

constexpr int ANGLE_STEPS = 64;
constexpr uint16_t NO_ANGLE = 64;
constexpr int SINE_UNIT_SHIFT = 14;

extern const int32_t SineTable[64];
extern const uint16_t ArctanTable[33];

inline int32_t SineOf(int angle) { return SineTable[angle & 63]; }
inline int32_t CosineOf(int angle) { return SineTable[(angle + 16) & 63]; }
// The x and y of a vector of length r at angle a (arithmetic shifts).
inline int32_t VectorX(int angle, int32_t r) { return (CosineOf(angle) * r) >> SINE_UNIT_SHIFT; }
inline int32_t VectorY(int angle, int32_t r) { return (SineOf(angle) * r) >> SINE_UNIT_SHIFT; }
constexpr int FacingToAngle(int facing) { return (facing & 15) * 4; }
constexpr int AngleToFacing(int angle) { return ((angle + 2) >> 2) & 15; }

uint16_t AngleFromDelta(int32_t dx, int32_t dy);

void Velocity_getComponents(const Velocity* v, int16_t* x, int16_t* y);
void Velocity_getComponentsLong(const Velocity* v, int32_t* x, int32_t* y);
void Velocity_advance(Velocity* v, int16_t* dx, int16_t* dy, uint16_t frames);
void Velocity_advanceLong(Velocity* v, int32_t* dx, int32_t* dy, uint32_t frames);
void Velocity_setVector(Velocity* v, int32_t magnitude, int facing);
void Velocity_setComponents(Velocity* v, int32_t x, int32_t y);
void Velocity_addComponents(Velocity* v, int32_t dx, int32_t dy);
void Velocity_clear(Velocity* v);
inline bool Velocity_isZero(const Velocity* v)
{
    int32_t x, y;
    Velocity_getComponentsLong(v, &x, &y);
    return x == 0 && y == 0;
}
