// The lander excursion's screen places: where the surface shows in each
// lander style, where the pickup message stands and how it is coloured.
#include <gtest/gtest.h>

#include "core/startup/startup_globals.h"
#include "game/ui/worlds/orbit_drawing.h"
#include "game/lander/planet_side.h"

namespace planet_side_test {

namespace {

class LanderView : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedFactor_ = ResolutionFactor;
        savedWindow_ = WindowType;
        savedWidth_ = ScreenWidth;
        savedHeight_ = ScreenHeight;
    }
    void TearDown() override
    {
        ResolutionFactor = savedFactor_;
        WindowType = savedWindow_;
        ScreenWidth = savedWidth_;
        ScreenHeight = savedHeight_;
    }
    int savedFactor_ = 0, savedWindow_ = 0, savedWidth_ = 0, savedHeight_ = 0;
};

// The PC style shows the surface in a 56 by 53 box inside the radar frame
// at the foot of the status panel (the panel is the screen's right 64
// units); the 3DO style in the orbit view.
TEST_F(LanderView, EachLanderStyleHasItsView)
{
    struct Case {
        int factor, window;
        int x, y, w, h;
    };
    const Case cases[] = {
        {0, 2, 320 - 64 + 4, 240 - 57, 56, 53},
        {1, 2, 640 - 128 + 8, 480 - 114, 112, 106},
        {2, 0, 1280 - 256 + 16, 960 - 228, 224, 212},
        // the 3DO window look: the radar box moved left, not down
        {0, 1, 320 - 64 - 16 + 4, 240 - 57, 56, 53},
        {1, 1, 640 - 128 - 32 + 8, 480 - 114, 112, 106},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "factor " << c.factor);
        ResolutionFactor = c.factor;
        WindowType = c.window;
        ScreenWidth = 320 << c.factor;
        ScreenHeight = 240 << c.factor;
        const Rect pc = LanderViewRect(true);
        EXPECT_EQ(pc.corner.x, c.x);
        EXPECT_EQ(pc.corner.y, c.y);
        EXPECT_EQ(pc.extent.width, c.w);
        EXPECT_EQ(pc.extent.height, c.h);
        EXPECT_LE(pc.corner.y + pc.extent.height, ScreenHeight) << "the box stays on the screen";
        const Rect view = LanderViewRect(false);
        const Rect orbit = OrbitViewRect();
        EXPECT_EQ(view.corner.x, orbit.corner.x);
        EXPECT_EQ(view.corner.y, orbit.corner.y);
        EXPECT_EQ(view.extent.width, orbit.extent.width);
        EXPECT_EQ(view.extent.height, orbit.extent.height);
    }
}

TEST_F(LanderView, ThePickupMessageStandsInTheBoxOrOverThePickup)
{
    for (int f : {0, 1, 2}) {
        ResolutionFactor = f;
        const Point pc = LanderMessagePoint(true, 100, 90);
        EXPECT_EQ(pc.x, 28 << f);
        EXPECT_EQ(pc.y, 8 << f);
        const Point over = LanderMessagePoint(false, 100, 90);
        EXPECT_EQ(over.x, 100);
        EXPECT_EQ(over.y, 90 - (14 << f));
    }
}

// Red, orange, dark yellow, yellow; eight whites; the four back again.
TEST_F(LanderView, ThePickupMessageFadesThroughFireColours)
{
    struct Step {
        int framesLeft;
        uint8_t r, g, b;
    };
    const Step steps[] = {
        {0, 0xff, 0x18, 0x00},  {3, 0xff, 0x52, 0x00},  {4, 0xff, 0x8c, 0x00},  {7, 0xff, 0xff, 0x00},
        {8, 0xff, 0xff, 0xff},  {23, 0xff, 0xff, 0xff}, {24, 0xff, 0xff, 0x00}, {26, 0xff, 0x8c, 0x00},
        {29, 0xff, 0x52, 0x00}, {31, 0xff, 0x18, 0x00},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.framesLeft);
        const Color c = LanderMessageColour(s.framesLeft);
        EXPECT_EQ(c.r, s.r);
        EXPECT_EQ(c.g, s.g);
        EXPECT_EQ(c.b, s.b);
        EXPECT_EQ(c.a, 0xff);
    }
}

}  // namespace

}  // namespace planet_side_test
