// The generated default content carries every sound bank and music key the
// engine asks for, and each decodes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/content/content_dirs.h"
#include "core/resources/resource_index.h"
#include "fakes/log_capture.h"
#include "media/sound/audio_sample.h"
#include "media/sound/sound_engine.h"
#include "sound_test_support.h"

namespace default_sound_content_test {

namespace {

// The fixture mounts the content directory of the build, loads its resource indexes and starts the
// sound library, so the tests fetch sounds and music by key through the resource system. Each test
// acquires a bank or a piece, inspects its samples or decoder, and releases it before going on to
// the next. TearDown stops the sound library first, then takes down the resources and the
// directories.
class DefaultSoundContentTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(OpenContentRepository(), 0);
        ResourceTypeInstallers types{};
        types.audio = InstallAudioResTypes;
        // The installers are handed over before Res_initTypes, which sets up the types; audio is
        // the only kind given here.
        Res_setTypeInstallers(types);
        Res_uninit();
        Res_initTypes();
        std::string content = std::string(VRN_BINARY_DIR) + "/content";
        MountContentDir(content.c_str(), nullptr, "");
        // A fatal failure in SetUp makes googletest skip the test body, so missing content is
        // reported here and not as a string of bad keys.
        ASSERT_NE(g_contentMount, nullptr);
        ASSERT_GE(LoadResourceIndexes(g_contentDir), 1);
        soundtest::StartSoundLibrary(44100, MIX_FORMAT_STEREO16, MIX_QUALITY_LINEAR, 0);
    }
    void TearDown() override
    {
        soundtest::StopSoundLibrary();
        Res_uninit();
        Res_setTypeInstallers(ResourceTypeInstallers{});
        CloseStartupDirs();
        CloseContentRepository();
    }
    LogCapture log;
};

TEST_F(DefaultSoundContentTest, EverySoundBankLoadsWithDistinctSounds)
{
    struct Bank {
        const char* key;
        uint32_t atLeast;
    } banks[] = {{"sounds.menu", 6}, {"sounds.battle", 6}, {"sounds.lander", 1}, {"sounds.test", 2}};
    for (const auto& b : banks) {
        SoundBank* bank = AcquireSoundBank(b.key);
        ASSERT_NE(bank, nullptr) << b.key;
        EXPECT_GE(bank->count, b.atLeast) << b.key;
        for (uint32_t i = 0; i < bank->count; ++i) {
            AudioSample** cell = GetSoundBankSample(&bank->entries[i]);
            // Both the cell and the sample it points to are checked, since the lines below
            // dereference the two in turn.
            ASSERT_TRUE(cell && *cell) << b.key << " " << i;
            EXPECT_GT((*cell)->length, 0.01f) << b.key << " " << i;
            int32_t size = 0;
            // Asks the mixer for the size of the first buffer, which shows that sound data got
            // that far and not just a length.
            audio_GetBufferi((*cell)->buffers[0], audio_SIZE, &size);
            EXPECT_GT(size, 0);
        }
        ReleaseSoundBank(bank);
    }
}

TEST_F(DefaultSoundContentTest, EveryMusicKeyDecodes)
{
    const char* keys[] = {"music.mainmenu1", "music.mainmenu2", "music.mainmenu3", "music.orbit1", "music.orbit2",
                          "music.orbit3",    "music.orbit4",    "music.orbit5",    "music.orbit6", "music.space",
                          "music.battle",    "music.battle.valdecor", "music.hyperspace", "music.quasispace",
                          "music.starbase",  "music.meleemenu", "music.outfit",    "music.shipyard", "music.redalert",
                          "music.credits"};
    int tracker = 0, ogg = 0;
    for (const char* key : keys) {
        MusicHandle* m = AcquireMusic(key);
        ASSERT_NE(m, nullptr) << key;
        SoundDecoder* d = (*m)->decoder;
        ASSERT_NE(d, nullptr) << key;
        const std::string name = SoundDecoder_GetName(d);
        // Each comparison adds 0 or 1. The totals below, 1 and 19, make up all 20 keys, so no
        // piece may fall to some other decoder.
        tracker += name == "MikMod";
        ogg += name == "Ogg Vorbis";
        // One decoding step is enough here; the test for the Ogg pieces decodes them whole.
        EXPECT_GT(SoundDecoder_Decode(d), 0u) << key;
        EXPECT_NE(d->state, SOUNDDECODER_ERROR) << key;
        ReleaseMusic(m);
    }
    EXPECT_EQ(tracker, 1);
    EXPECT_EQ(ogg, 19);
}

// Every Ogg piece is a tune of its own, at least 16 seconds long (but the red
// alert: a short clip played once, whose end the alert screen waits for),
// and plays without a click: no jump between neighbouring samples stands out
// of the music's own curve (the second difference stays below a fifth of
// full scale), also where the loop goes back from its end to its start.
TEST_F(DefaultSoundContentTest, EveryOggPieceIsLongClickFreeAndItsOwnTune)
{
    const char* keys[] = {"music.mainmenu1", "music.mainmenu2", "music.mainmenu3", "music.orbit1", "music.orbit2",
                          "music.orbit3",    "music.orbit4",    "music.orbit5",    "music.orbit6", "music.space",
                          "music.battle",    "music.battle.valdecor", "music.hyperspace", "music.quasispace",
                          "music.starbase",  "music.meleemenu", "music.outfit",    "music.shipyard", "music.redalert"};
    // Holds the full samples of each piece heard so far, so two keys count as the same tune only
    // if they match sample for sample.
    std::set<std::vector<int16_t>> tunes;
    for (const char* key : keys) {
        MusicHandle* m = AcquireMusic(key);
        ASSERT_NE(m, nullptr) << key;
        SoundDecoder* d = (*m)->decoder;
        ASSERT_NE(d, nullptr) << key;
        const uint32_t bytes = SoundDecoder_DecodeAll(d);
        const uint32_t frame = SoundDecoder_FrameSize(d->format);
        ASSERT_TRUE(frame == 2 || frame == 4) << key << ": 16-bit PCM expected";
        std::vector<int16_t> pcm;
        // Keeps the first channel only: with 4-byte stereo frames it reads bytes 0-1, 4-5, 8-9 and
        // so on. An incomplete frame at the end is left out, and memcpy avoids an unaligned read.
        for (uint32_t at = 0; at + frame <= bytes; at += frame) {
            int16_t v;
            std::memcpy(&v, static_cast<const uint8_t*>(d->buffer) + at, sizeof v);
            pcm.push_back(v);
        }
        ASSERT_GT(d->frequency, 0u);
        // Whole seconds, rounded down: at 44100 Hz, 705600 samples give 16 and one sample fewer
        // gives 15. The upper limit of 3 for the short clip thus admits anything below 4 seconds.
        const size_t seconds = pcm.size() / d->frequency;
        if (std::strcmp(key, "music.redalert") == 0) {
            EXPECT_GE(seconds, 1u) << key;
            EXPECT_LE(seconds, 3u) << key;
        } else {
            EXPECT_GE(seconds, 16u) << key;
        }
        int worst = 0;
        size_t worstAt = 0;
        const size_t n = pcm.size();
        for (size_t i = 0; i < n; ++i) {
            // A steady slope gives 0: 100, 200, 300 makes 300 - 400 + 100. A lone spike 100, 5000,
            // 100 makes -9800, beyond the limit of 6553. The modulo joins the last sample to the
            // first, and adding n before subtracting 1 keeps the unsigned index from wrapping at i
            // = 0. The sum is at most about 131000, which fits an int.
            const int bend = pcm[(i + 1) % n] - 2 * pcm[i] + pcm[(i + n - 1) % n];
            if (std::abs(bend) > worst)
                worst = std::abs(bend), worstAt = i;
        }
        EXPECT_LT(worst, 32768 / 5) << key << ": a click at sample " << worstAt << " of " << n;
        // insert reports false when an equal piece is already in the set.
        EXPECT_TRUE(tunes.insert(pcm).second) << key << " plays the same as another piece";
        ReleaseMusic(m);
    }
}

}  // namespace

}  // namespace default_sound_content_test
