// The pause screen on an off-screen picture, with scripted input on the
// manual clock: the music it fades down comes back to where it was heading.
#include <gtest/gtest.h>

#include <optional>

#include "core/startup/startup_globals.h"
#include "fakes/manual_clock.h"
#include "fakes/scoped_music_fades.h"
#include "fakes/scripted_input.h"
#include "game/state/game_activity.h"
#include "game/state/kernel_globals.h"
#include "game/ui/input_loop.h"
#include "game/ui/pause_screen.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"

namespace pause_screen_test {

namespace {

constexpr int kPause = MenuCell(KEY_PAUSE);

class PauseScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedActivity_ = GameActivity.load();
        savedLast_ = LastActivity.load();
        savedScreen_ = ScreenContext;
        savedPicture_ = KernelFrames[FRAME_ACTIVITY];
        GameActivity = ACTIVITY_SOLAR_SYSTEM;
        LastActivity = ACTIVITY_SOLAR_SYSTEM;
        ResetMenuRepeatDelay();
        ResetInputSnapshots();
        screen_ = NewDrawable(0, ScreenWidth, ScreenHeight, 1);
        picture_ = NewDrawable(0, 40, 20, 1);
        context_ = CreateGraphicsContext();
        GraphicsContext* old = SetGraphicsContext(context_);
        SetForegroundFrame(&screen_->frames[0]);
        SetGraphicsContext(old);
        ScreenContext = context_;
        KernelFrames[FRAME_ACTIVITY] = picture_;
        fades_.emplace();
    }
    void TearDown() override
    {
        fades_.reset();
        ScreenContext = savedScreen_;
        KernelFrames[FRAME_ACTIVITY] = savedPicture_;
        SetGraphicsContext(nullptr);
        DestroyGraphicsContext(context_);
        DeleteDrawable(screen_);
        DeleteDrawable(picture_);
        GameActivity = savedActivity_;
        LastActivity = savedLast_;
        PauseRequested = 0;
        ResetInputSnapshots();
    }
    uint16_t savedActivity_ = 0, savedLast_ = 0;
    GraphicsContext* savedScreen_ = nullptr;
    Drawable* savedPicture_ = nullptr;
    Drawable* screen_ = nullptr;
    Drawable* picture_ = nullptr;
    GraphicsContext* context_ = nullptr;
    std::optional<fakes::ScopedMusicFades> fades_;
};

// Paused while the music fades (a loaded game's music fading in), the
// screen fades it down; un-paused, it fades back to where that fade was
// taking it, not to where it had come so far.
TEST_F(PauseScreen, UnpausedTheMusicFadesBackToWhereItsFadeWasHeading)
{
    struct Case {
        const char* what;
        int now, fadingTo;  // -1: no fade runs
        int endsAt;
    };
    const Case cases[] = {
        {"fading in", 30, 160, 160},
        {"fading out", 200, 0, 0},
        {"no fade", 160, -1, 160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fakes::ManualClock clock(1000);
        fakes::ScriptedInput input;
        // The pause key that asked for the screen is let go, pressed again
        // and let go.
        ImmediateInputState[kPause] = 1;
        input.add({{1100, kPause, false}, {1500, kPause, true}, {1600, kPause, false}});
        ApplyMusicVolume(c.now);
        if (c.fadingTo >= 0)
            StartMusicFade(c.fadingTo, 2520);
        PauseRequested = 1;
        ASSERT_TRUE(ShowPauseScreen());
        EXPECT_GE(clock.nowMs(), 1600u);
        EXPECT_FALSE(ActivityFlagsSet(CHECK_PAUSE));
        EXPECT_EQ(StreamDecoder_fadeEndVolume(), c.endsAt) << "the music's fade after the pause";
    }
}

}  // namespace

}  // namespace pause_screen_test
