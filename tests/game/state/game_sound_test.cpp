// The effect-channel chooser and the per-frame effect queue.
#include <gtest/gtest.h>

#include "game/state/game_globals.h"
#include "fakes/recording_audio_driver.h"
#include "game/state/game_sound.h"

namespace game_sound_test {

namespace {

// Checks which channel a sound effect gets, how many effects a frame may queue and where an effect
// is heard. The chooser returns slots 0 to 3, which stand for channels 1 to 4; channel 0 is kept
// for the menu. It remembers each slot's last sound and the order of use between calls, so tests
// reset it before they start. The last test plays through a recording driver to see the choice
// reach a real source.
bool g_busy[5] = {};
// Indexed by channel, not by slot, so g_busy[1] belongs to slot 0.
bool Busy(int channel) { return g_busy[channel]; }

// Makes distinct addresses that serve only as identities; nothing may read through them.
StringEntry* Sound(uintptr_t n) { return reinterpret_cast<StringEntry*>(n * 16); }

class EffectChannels : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetEffectChannels();
        for (bool& b : g_busy)
            b = false;
        savedFlags_ = GlobData.SoundFlags;
        GlobData.SoundFlags = SOUND_FLAG_EFFECTS_OFF;  // the queue test plays nothing
    }
    void TearDown() override
    {
        ResetEffectChannels();
        GlobData.SoundFlags = savedFlags_;
    }
    uint8_t savedFlags_ = 0;
};

TEST_F(EffectChannels, SameSoundReusesItsChannelAndIdleChannelsComeFirst)
{
    EXPECT_EQ(ChooseEffectSlot(Sound(1), Busy), 0);
    g_busy[1] = true;
    EXPECT_EQ(ChooseEffectSlot(Sound(2), Busy), 1);  // channel 1 busy: next idle is channel 2
    g_busy[2] = true;
    EXPECT_EQ(ChooseEffectSlot(Sound(1), Busy), 0);  // the same explosion cuts the first
    // The order runs from least to most recently used. After slots 0, 1 and 0 again, slot 0 is
    // last and slot 1 just before it.
    const uint8_t* order = ChannelRecencyOrder();
    EXPECT_EQ(order[2], 1);
    EXPECT_EQ(order[3], 0);
}

TEST_F(EffectChannels, AllBusyTakesTheLeastRecentlyUsed)
{
    // With one channel freed at a time, each new sound has a single place to go, which fixes the
    // order of use.
    for (bool& b : g_busy)
        b = true;
    // Slots used in the order 2, 0, 3, 1 (by their sounds).
    g_busy[3] = false;
    EXPECT_EQ(ChooseEffectSlot(Sound(3), Busy), 2);
    g_busy[3] = true;
    g_busy[1] = false;
    EXPECT_EQ(ChooseEffectSlot(Sound(1), Busy), 0);
    g_busy[1] = true;
    g_busy[4] = false;
    EXPECT_EQ(ChooseEffectSlot(Sound(4), Busy), 3);
    g_busy[4] = true;
    g_busy[2] = false;
    EXPECT_EQ(ChooseEffectSlot(Sound(2), Busy), 1);
    g_busy[2] = true;
    // Taking slot 2 also makes it the newest, so the next sound gets slot 0.
    EXPECT_EQ(ChooseEffectSlot(Sound(9), Busy), 2);   // least recently used
    EXPECT_EQ(ChooseEffectSlot(Sound(10), Busy), 0);  // then the next
}

TEST_F(EffectChannels, BlockedQueueDropsTheRestOfTheFrameOnly)
{
    QueueSoundEffect(Sound(1), nullptr);
    // The block marks the queue as full, so the count jumps to its limit and the next sound finds
    // no room until the flush.
    QueueSoundEffect(SOUND_QUEUE_BLOCK, nullptr);
    QueueSoundEffect(Sound(2), nullptr);
    EXPECT_EQ(SoundQueueCount(), SOUND_QUEUE_SIZE);
    FlushSoundQueue();
    EXPECT_EQ(SoundQueueCount(), 0);
    for (int i = 0; i < 10; ++i)
        QueueSoundEffect(Sound(static_cast<uintptr_t>(i + 1)), nullptr);
    EXPECT_EQ(SoundQueueCount(), SOUND_QUEUE_SIZE);  // at most eight a frame
    FlushSoundQueue();
    EXPECT_EQ(SoundQueueCount(), 0);
}

bool PointAt(const void*, SoundPoint* p)
{
    *p = SoundPoint{200, 100};
    return true;
}

TEST_F(EffectChannels, PositionIsRelativeToTheSpaceWindowCentre)
{
    EXPECT_FALSE(SoundPositionOfElement(nullptr).positional);
    SetElementPointReader(PointAt);
    int dummy = 0;
    const SfxPosition p = SoundPositionOfElement(&dummy);
    // The reader is global and is taken out before the checks.
    SetElementPointReader(nullptr);
    EXPECT_TRUE(p.positional);
    // 320x240, factor 0, window type 2: centre (128, 120).
    EXPECT_EQ(p.x, 200 - 128);
    // The offsets are 72 and -20: right of the centre and above it.
    EXPECT_EQ(p.y, 100 - 120);
}

}  // namespace

namespace {

// An effect that needs no position still plays on an effect channel.
TEST(SoundWithoutPosition, PlaysOnAnEffectChannel)
{
    fakes::RecordingAudioDriver driver;
    fakes::FakeSoundEntry sound;
    ResetEffectChannels();
    const uint8_t savedFlags = GlobData.SoundFlags;
    GlobData.SoundFlags = 0;
    PlaySoundNoPosition(&sound.entry);
    int plays = 0;
    // Any of the four channels will do, so the plays are added up.
    for (int ch = 1; ch <= 4; ++ch)
        plays += driver.source(ch).plays;
    EXPECT_EQ(plays, 1);
    EXPECT_EQ(driver.source(0).plays, 0);  // the menu's channel stays free
    GlobData.SoundFlags = SOUND_FLAG_EFFECTS_OFF;
    PlaySoundNoPosition(&sound.entry);
    EXPECT_EQ(driver.source(1).plays + driver.source(2).plays + driver.source(3).plays + driver.source(4).plays, 1);
    GlobData.SoundFlags = savedFlags;
    // The channels are stopped while the sound and the driver still exist, as both are locals.
    StopAllEffectChannels();
    ResetEffectChannels();
}

}  // namespace

}  // namespace game_sound_test
