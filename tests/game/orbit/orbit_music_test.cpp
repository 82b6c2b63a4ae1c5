// The orbit music in the default content: the variants the orbit screen
// loads on entering orbit, the chosen music taken from them, and freeing
// them on leaving.
#include <gtest/gtest.h>

#include "core/options/option_globals.h"
#include "game/battle/battle_harness.h"
#include "game/battle/space_bodies.h"
#include "game/orbit/orbit_music.h"
#include "game/state/kernel_globals.h"
#include "media/sound/sound_resources.h"

namespace orbit_music_test {

namespace {

class OrbitMusicTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(battletest::OpenBattleContent()); }
    void TearDown() override
    {
        ReleaseOrbitMusic();
        FreeOrbitMusicSet();
        g_remixPackLoaded = false;
    }
};

TEST_F(OrbitMusicTest, OrbitMusicVariants)
{
    EXPECT_EQ(OrbitMusicVariantCount(), 5);
    g_remixPackLoaded = true;
    EXPECT_EQ(OrbitMusicVariantCount(), 6);
    g_remixPackLoaded = false;
    for (int n = 0; n < 6; ++n) {
        AudioSample** m = LoadOrbitMusic(n);
        EXPECT_NE(m, nullptr) << n;
        if (m)
            ReleaseMusic(m);
    }
}

TEST_F(OrbitMusicTest, SetLoadedOnceAndFreed)
{
    LoadOrbitMusicSet();
    MusicHandle* first = LoadedOrbitMusic(0);
    for (int i = 0; i < OrbitMusicVariantCount(); ++i)
        EXPECT_NE(LoadedOrbitMusic(i), nullptr) << i;
    EXPECT_EQ(LoadedOrbitMusic(OrbitMusicVariantCount()), nullptr);  // no sixth without the pack
    LoadOrbitMusicSet();  // loaded already: the same variants
    EXPECT_EQ(LoadedOrbitMusic(0), first);
    FreeOrbitMusicSet();
    for (int i = 0; i < MAX_ORBIT_MUSIC; ++i)
        EXPECT_EQ(LoadedOrbitMusic(i), nullptr) << i;
    FreeOrbitMusicSet();  // nothing loaded: nothing happens
}

// The orbit music is the variant of the loaded set, not a second copy of
// it; freeing the set lets go of it too.
TEST_F(OrbitMusicTest, TheOrbitMusicIsTheLoadedVariant)
{
    LoadOrbitMusicSet();
    for (uint32_t seed : {0u, 3u, 7u}) {
        SCOPED_TRACE(seed);
        SelectOrbitMusic(seed);
        const int v = OrbitMusicVariant(seed, OrbitMusicVariantCount());
        ASSERT_NE(LoadedOrbitMusic(v), nullptr);
        EXPECT_EQ(OrbitMusic(), LoadedOrbitMusic(v));
    }
    FreeOrbitMusicSet();
    EXPECT_EQ(OrbitMusic(), nullptr);
    // Without the set the orbit takes its own.
    SelectOrbitMusic(1);
    EXPECT_NE(OrbitMusic(), nullptr);
    ReleaseOrbitMusic();
}

}  // namespace

}  // namespace orbit_music_test
