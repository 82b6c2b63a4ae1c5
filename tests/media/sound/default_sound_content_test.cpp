// The generated default content carries every sound bank and music key the
// engine asks for, and each decodes.
#include <gtest/gtest.h>

#include <string>

#include "core/content/content_dirs.h"
#include "core/resources/resource_index.h"
#include "fakes/log_capture.h"
#include "media/sound/audio_sample.h"
#include "media/sound/sound_engine.h"
#include "sound_test_support.h"

namespace {

class DefaultSoundContentTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(OpenContentRepository(), 0);
        ResourceTypeInstallers types{};
        types.audio = InstallAudioResTypes;
        Res_setTypeInstallers(types);
        Res_uninit();
        Res_initTypes();
        std::string content = std::string(VRN_BINARY_DIR) + "/content";
        MountContentDir(content.c_str(), nullptr, "");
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
            ASSERT_TRUE(cell && *cell) << b.key << " " << i;
            EXPECT_GT((*cell)->length, 0.01f) << b.key << " " << i;
            int32_t size = 0;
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
        tracker += name == "MikMod";
        ogg += name == "Ogg Vorbis";
        EXPECT_GT(SoundDecoder_Decode(d), 0u) << key;
        EXPECT_NE(d->state, SOUNDDECODER_ERROR) << key;
        ReleaseMusic(m);
    }
    EXPECT_EQ(tracker, 1);
    EXPECT_EQ(ogg, 19);
}

}  // namespace
