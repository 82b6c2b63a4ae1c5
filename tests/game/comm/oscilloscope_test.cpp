// The oscilloscope's scaling of the music by its volume and its refresh
// interval, on the manual clock.
#include <gtest/gtest.h>

#include "core/startup/startup_globals.h"
#include "core/runtime/timing.h"
#include "fakes/manual_clock.h"
#include "game/comm/oscilloscope.h"
#include "graphics/frames/drawable.h"
#include "media/sound/music_speech.h"

namespace oscilloscope_test {

namespace {

// Samples of range 0..height-1 drawn from the music are scaled about the
// middle by the music volume over 160 (the talking volume draws them as
// they are); the voice is never scaled.
TEST(CommOscilloscope, MusicSamplesScaleWithTheVolume)
{
    Drawable* background = NewDrawable(0, 57, 40, 1);
    ASSERT_NE(background, nullptr);
    InitOscilloscope(&background->frames[0]);
    const uint8_t savedVolume = GetMusicVolume();
    struct Case {
        int volume, sample;
        bool scale;
        int expected;
    };
    const Case cases[] = {
        {160, 5, true, 5}, {80, 0, true, 10}, {80, 39, true, 29}, {255, 30, true, 35}, {0, 3, true, 20},
        {80, 0, false, 0},
    };
    for (const Case& c : cases) {
        ApplyMusicVolume(c.volume);
        EXPECT_EQ(ScaleOscilloscopeSample(c.sample, c.scale), c.expected)
            << "volume " << c.volume << " sample " << c.sample;
    }
    ApplyMusicVolume(savedVolume);
    UninitOscilloscope();
    DeleteDrawable(background);
}

// The next refresh falls 26 ticks on, 14 at the high resolution.
TEST(CommOscilloscope, RefreshInterval)
{
    fakes::ManualClock clock(1000);
    const int savedFactor = ResolutionFactor;
    for (int factor : {0, 1, 2}) {
        ResolutionFactor = factor;
        const uint32_t now = TimeCount_now();
        RefreshCommOscilloscope();
        EXPECT_EQ(g_nextOscilloscopeTime, now + (factor == 2 ? 14u : 26u)) << factor;
    }
    ResolutionFactor = savedFactor;
}

}  // namespace

}  // namespace oscilloscope_test
