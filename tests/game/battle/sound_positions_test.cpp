// Positional battle sounds: with the positional setting on, a queued sound
// plays where its element is drawn, follows the element from frame to frame,
// and lets go of it when the element leaves the display list.
#include <gtest/gtest.h>

#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "fakes/recording_audio_driver.h"
#include "game/battle/element.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_sound.h"

namespace sound_positions_test {

namespace {

class SoundPositionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = Saved{ResolutionFactor, ScreenWidth, ScreenHeight, WindowType, g_optPositionalSfx,
                       GlobData.SoundFlags, g_battleSpeed, GameActivity.load(), g_optSmoothMelee};
        g_optSmoothMelee = 0;
        ResolutionFactor = 0;
        ScreenWidth = 320;
        ScreenHeight = 240;
        WindowType = 2;
        g_optPositionalSfx = 1;
        GlobData.SoundFlags = 0;
        g_battleSpeed = 0xFF00;  // never drawn
        ReplaceActivityWord(ACTIVITY_NONE);
        ASSERT_TRUE(InitDisplayList());
        ResetDisplayList();
        ResetEffectChannels();
    }
    void TearDown() override
    {
        ResetDisplayList();
        ResetEffectChannels();
        ResolutionFactor = saved_.factor;
        ScreenWidth = saved_.width;
        ScreenHeight = saved_.height;
        WindowType = saved_.windowType;
        g_optPositionalSfx = saved_.positional;
        GlobData.SoundFlags = saved_.soundFlags;
        g_battleSpeed = saved_.battleSpeed;
        ReplaceActivityWord(saved_.activity);
        g_optSmoothMelee = saved_.smooth;
    }
    // An element that is not drawn, stays and does not move by itself.
    static Element* Body(Point at)
    {
        Element* e = AllocElement();
        AppendLink(&DisplayList, &e->link);
        e->side = NEUTRAL_SIDE;
        e->lifeSpan = 1;
        e->stateFlags = EF_NO_COLLIDE | EF_NO_MOTION | EF_NEW;
        e->currentLocation = e->nextLocation = at;
        return e;
    }
    static void MoveTo(Element* e, Point at)
    {
        e->currentLocation = e->nextLocation = at;
        e->stateFlags |= EF_MOVED;
    }

    struct Saved {
        int factor, width, height, windowType;
        int32_t positional;
        uint8_t soundFlags;
        uint16_t battleSpeed, activity;
        int32_t smooth;
    } saved_{};
};

TEST_F(SoundPositionsTest, ASoundFollowsItsElementAndLetsGoWhenItLeaves)
{
    fakes::RecordingAudioDriver driver;
    fakes::FakeSoundEntry sound;
    // The arena is 8192 x 7680 world units; the first frame shows its middle
    // at the closest zoom, four world units a pixel.
    Element* e = Body(Point{4096 - 4 * 100, 3840});
    ProcessDisplayList(0);
    QueueSoundEffect(&sound.entry, e);
    ProcessDisplayList(0);
    fakes::RecordedSource& ch = driver.source(1);
    ASSERT_EQ(ch.plays, 1);
    EXPECT_EQ(GetChannelOwner(1), e);
    // 100 pixels left of the window's centre: x = -100 / 160 of the unit.
    EXPECT_FLOAT_EQ(ch.position[0], -100 / 160.0f);
    EXPECT_NEAR(ch.position[2], 0.0f, 1e-6f);

    MoveTo(e, Point{4096 + 4 * 80, 3840 + 4 * 40});
    const int writes = ch.positionWrites;
    ProcessDisplayList(0);
    EXPECT_GT(ch.positionWrites, writes);
    EXPECT_FLOAT_EQ(ch.position[0], 80 / 160.0f);
    EXPECT_FLOAT_EQ(ch.position[2], 40 / 160.0f);

    e->stateFlags |= EF_DYING;
    ProcessDisplayList(0);
    EXPECT_EQ(GetChannelOwner(1), nullptr);
}

TEST_F(SoundPositionsTest, WithoutThePositionalSettingSoundsPlayStraightAhead)
{
    fakes::RecordingAudioDriver driver;
    fakes::FakeSoundEntry sound;
    g_optPositionalSfx = 0;
    Element* e = Body(Point{4096 - 4 * 100, 3840});
    ProcessDisplayList(0);
    QueueSoundEffect(&sound.entry, e);
    ProcessDisplayList(0);
    fakes::RecordedSource& ch = driver.source(1);
    ASSERT_EQ(ch.plays, 1);
    EXPECT_FLOAT_EQ(ch.position[0], 0.0f);
    EXPECT_FLOAT_EQ(ch.position[2], -1.0f);
}

}  // namespace

}  // namespace sound_positions_test
