/*
 * Turns velocities into whole steps per frame in integer arithmetic, without losing the fractions.
 * A component given in 1/32 units is split by StoreComponent into a whole vector and a remainder;
 * the advance calls add the remainder to an error that persists between calls and carry a unit for
 * each 32 reached. Setting or adding components restarts that error at 0. Angles run from 0 to 63,
 * with 0 toward negative y and 16 toward positive x.
 */
#include "game/state/velocity.h"

#include <cstdlib>

const int32_t SineTable[64] = {
    -16384, -16305, -16069, -15678, -15136, -14449, -13622, -12664, -11585, -10393, -9102, -7723, -6269,
    -4756,  -3196,  -1605,  0,      1605,   3196,   4756,   6269,   7723,   9102,   10393, 11585, 12664,
    13622,  14449,  15136,  15678,  16069,  16305,  16384,  16305,  16069,  15678,  15136, 14449, 13622,
    12664,  11585,  10393,  9102,   7723,   6269,   4756,   3196,   1605,   0,      -1605, -3196, -4756,
    -6269,  -7723,  -9102,  -10393, -11585, -12664, -13622, -14449, -15136, -15678, -16069, -16305,
};

// Indexed by the smaller side over the larger in 32nds; the result runs from 0 to 8, an eighth of
// a turn.
const uint16_t ArctanTable[33] = {0, 0, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 4, 5,
                                  5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 8, 8, 8};

namespace {

// One component into the vector, fraction and increment fields.
void StoreComponent(int32_t c, int16_t* vector, uint16_t* fract, int8_t* dir, uint8_t* incr)
{
    if (c >= 0) {
        *vector = int16_t(c >> 5);
        *fract = uint16_t(c & 31);
        *dir = 1;
        *incr = 0;
    } else {
        // The remainder is kept positive for both signs, and dir gives its direction. For -70:
        // vector -2, fraction 6, increment 12, and ReadComponent gets back -64 + 6 - 12 = -70.
        const int32_t n = -c;
        *vector = int16_t(-(n >> 5));
        *fract = uint16_t(n & 31);
        *dir = -1;
        *incr = uint8_t(2 * (n & 31));
    }
}

int32_t ReadComponent(int16_t vector, uint16_t fract, uint8_t incr)
{
    return int32_t(vector) * 32 + int32_t(fract) - int32_t(incr);
}

}  // namespace

uint16_t AngleFromDelta(int32_t dx, int32_t dy)
{
    if (dx == 0 && dy == 0)
        return NO_ANGLE;
    const uint32_t ax = uint32_t(std::abs(dx));
    const uint32_t ay = uint32_t(std::abs(dy));
    int32_t c;
    // Dividing by the larger side keeps the index at 32 or below. (10, 10) reads entry 32, so c is
    // 8, and the positive dy turns it into 32 - 8 = 24.
    if (ay < ax)
        c = 16 - ArctanTable[(ay * 32 + (ax >> 1)) / ax];
    else
        c = ArctanTable[(ax * 32 + (ay >> 1)) / ay];
    const int32_t a = dx < 0 ? 64 - c : c;
    if (dy > 0)
        return uint16_t((32 - a) & 63);
    return uint16_t(a & 63);
}

void Velocity_getComponents(const Velocity* v, int16_t* x, int16_t* y)
{
    *x = int16_t(v->vectorX * 32 + v->fractX - v->incrFractX);
    *y = int16_t(v->vectorY * 32 + v->fractY - v->incrFractY);
}

void Velocity_getComponentsLong(const Velocity* v, int32_t* x, int32_t* y)
{
    *x = ReadComponent(v->vectorX, v->fractX, v->incrFractX);
    *y = ReadComponent(v->vectorY, v->fractY, v->incrFractY);
}

void Velocity_advance(Velocity* v, int16_t* dx, int16_t* dy, uint16_t frames)
{
    // For a component of -70 over 6 frames from error 0, s is 36: one carry and error 4, so the
    // step is -1 - 12 = -13.
    uint16_t s = uint16_t(v->fractX * frames + v->errorX);
    v->errorX = s & 31;
    *dx = int16_t(v->incrDirX * (s >> 5) + v->vectorX * frames);
    s = uint16_t(v->fractY * frames + v->errorY);
    v->errorY = s & 31;
    *dy = int16_t(v->incrDirY * (s >> 5) + v->vectorY * frames);
}

void Velocity_advanceLong(Velocity* v, int32_t* dx, int32_t* dy, uint32_t frames)
{
    int32_t s = int32_t(int16_t(v->fractX)) * int32_t(frames) + int32_t(int16_t(v->errorX));
    v->errorX = uint16_t(s & 31);
    *dx = int32_t(v->incrDirX) * int32_t(uint32_t(s) >> 5) + int32_t(v->vectorX) * int32_t(frames);
    s = int32_t(int16_t(v->fractY)) * int32_t(frames) + int32_t(int16_t(v->errorY));
    v->errorY = uint16_t(s & 31);
    *dy = int32_t(v->incrDirY) * int32_t(uint32_t(s) >> 5) + int32_t(v->vectorY) * int32_t(frames);
}

void Velocity_clear(Velocity* v)
{
    *v = Velocity{};
    v->travelAngle = NO_ANGLE;
}

void Velocity_setVector(Velocity* v, int32_t magnitude, int facing)
{
    const int angle = FacingToAngle(facing);
    const int32_t m = magnitude * 32;
    StoreComponent(VectorX(angle, m), &v->vectorX, &v->fractX, &v->incrDirX, &v->incrFractX);
    StoreComponent(VectorY(angle, m), &v->vectorY, &v->fractY, &v->incrDirY, &v->incrFractY);
    v->errorX = v->errorY = 0;
    // Kept from the facing even at magnitude 0, where Velocity_setComponents would store NO_ANGLE.
    v->travelAngle = uint16_t(angle);
}

void Velocity_setComponents(Velocity* v, int32_t x, int32_t y)
{
    const uint16_t a = AngleFromDelta(x, y);
    if (a == NO_ANGLE) {
        *v = Velocity{};
        v->travelAngle = NO_ANGLE;
        return;
    }
    StoreComponent(x, &v->vectorX, &v->fractX, &v->incrDirX, &v->incrFractX);
    StoreComponent(y, &v->vectorY, &v->fractY, &v->incrDirY, &v->incrFractY);
    v->errorX = v->errorY = 0;
    v->travelAngle = a;
}

void Velocity_addComponents(Velocity* v, int32_t dx, int32_t dy)
{
    int32_t x, y;
    Velocity_getComponentsLong(v, &x, &y);
    Velocity_setComponents(v, x + dx, y + dy);
}
