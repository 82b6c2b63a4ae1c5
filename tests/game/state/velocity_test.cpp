/*
 * Checks velocities kept as whole steps per frame plus a remainder in 32nds, and the angle
 * arithmetic on a circle of 64 steps. Components are set, read back and advanced; advancing
 * carries the remainder in the error fields, so a velocity's movement depends on the frames
 * already run. The angle tests compare the tables with their formulas and turn vectors back into
 * angles.
 */
#include "game/state/velocity.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velocity_test {

namespace {

TEST(Velocity, NegativeComponentStoredAndMovesItsWholeLength)
{
    Velocity v{};
    Velocity_setComponents(&v, -33, 0);
    // -33 is -(1 * 32 + 1): one step back each frame, and the remainder of 1 adds one more over 32
    // frames.
    EXPECT_EQ(v.vectorX, -1);
    EXPECT_EQ(v.fractX, 1);
    EXPECT_EQ(v.incrDirX, -1);
    EXPECT_EQ(v.incrFractX, 2);
    int16_t x, y;
    Velocity_getComponents(&v, &x, &y);
    EXPECT_EQ(x, -33);
    EXPECT_EQ(y, 0);
    int total = 0;
    for (int i = 0; i < 32; ++i) {
        int16_t dx, dy;
        Velocity_advance(&v, &dx, &dy, 1);
        total += dx;
        EXPECT_EQ(dy, 0);
    }
    EXPECT_EQ(total, -33);
}

TEST(Velocity, ComponentsRoundTripOverARange)
{
    for (int32_t c = -2000; c <= 2000; c += 7) {
        Velocity v{};
        Velocity_setComponents(&v, c, -c / 3 + 1);
        int32_t x, y;
        Velocity_getComponentsLong(&v, &x, &y);
        EXPECT_EQ(x, c);
        EXPECT_EQ(y, -c / 3 + 1);
        // Many frames at once move as far as the frames one by one.
        Velocity a = v, b = v;
        int32_t lx, ly, sx = 0, sy = 0;
        // Advancing changes the accumulated error, so each way of moving gets its own copy.
        Velocity_advanceLong(&a, &lx, &ly, 50);
        for (int i = 0; i < 50; ++i) {
            int16_t dx, dy;
            Velocity_advance(&b, &dx, &dy, 1);
            sx += dx;
            sy += dy;
        }
        EXPECT_EQ(lx, sx) << c;
        EXPECT_EQ(ly, sy) << c;
    }
}

TEST(Velocity, ZeroVectorsKeepTheirAngleRules)
{
    Velocity v{};
    v.errorX = 5;
    Velocity_setComponents(&v, 0, 0);
    // 64 lies outside the angles 0 to 63 and marks a vector without direction. A zero speed set
    // along a facing keeps its angle: 5 * 4 = 20.
    EXPECT_EQ(v.travelAngle, 64);
    EXPECT_EQ(v.vectorX, 0);
    EXPECT_EQ(v.errorX, 0);
    EXPECT_EQ(v.incrDirX, 0);
    Velocity_setVector(&v, 0, 5);
    EXPECT_EQ(v.travelAngle, 20);
}

TEST(Velocity, AddComponentsResetsTheAccumulatedFractions)
{
    Velocity v{};
    Velocity_setComponents(&v, 17, 9);
    int16_t dx, dy;
    Velocity_advance(&v, &dx, &dy, 1);
    // Makes sure that there is a fraction for the next call to clear.
    ASSERT_NE(v.errorX, 0);
    Velocity_addComponents(&v, 1, 1);
    EXPECT_EQ(v.errorX, 0);
    EXPECT_EQ(v.errorY, 0);
    int32_t x, y;
    Velocity_getComponentsLong(&v, &x, &y);
    EXPECT_EQ(x, 18);
    EXPECT_EQ(y, 10);
}

TEST(Angles, AngleFromDeltaCases)
{
    struct Case {
        int dx, dy;
        uint16_t angle;
    } const cases[] = {
        {0, -1, 0}, {1, 0, 16}, {0, 1, 32}, {-1, 0, 48}, {1, -1, 8}, {0, 0, 64},
        {-1, -1, 56}, {1, 1, 24}, {-1, 1, 40}, {1000, -3, 16}, {3, -1000, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AngleFromDelta(c.dx, c.dy), c.angle) << c.dx << "," << c.dy;
}

TEST(Angles, AngleFromDeltaInvertsTheSineTable)
{
    for (int a = 0; a < 64; ++a)
        EXPECT_EQ(AngleFromDelta(VectorX(a, 5000), VectorY(a, 5000)), a) << a;
}

TEST(Angles, TablesMatchTheirDefinitions)
{
    for (int i = 0; i < 64; ++i)
        EXPECT_NEAR(SineTable[i], -16384.0 * std::cos(i * 2 * M_PI / 64), 1.5) << i;
    // Entry 32 is a slope of 1, an eighth of the circle: angle 8.
    for (int i = 0; i <= 32; ++i)
        EXPECT_EQ(ArctanTable[i], uint16_t(std::lround(std::atan(i / 32.0) * 64 / (2 * M_PI)))) << i;
}

TEST(Velocity, SetVectorAlongAFacing)
{
    Velocity v{};
    Velocity_setVector(&v, 10, 4);  // right
    int32_t x, y;
    Velocity_getComponentsLong(&v, &x, &y);
    // Speed 10 gives 10 * 32 = 320, and facing 4 gives angle 4 * 4 = 16.
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(v.travelAngle, 16);
}

}  // namespace

}  // namespace velocity_test
