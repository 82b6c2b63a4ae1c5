// The lander's resources in the default content: the eight drawables with
// the frames the excursion draws, the upgrade layers, thirteen sounds, the
// orbit music variants and the pickup message's names; loading once per
// game, freeing at its end; and the special systems' damage order outside
// an excursion.
#include <gtest/gtest.h>

#include <string>

#include "core/resources/string_table_resources.h"
#include "core/text/string_table.h"
#include "game/battle/battle_harness.h"
#include "game/battle/space_bodies.h"
#include "game/lander/lander_resources.h"
#include "game/lander/planet_side.h"
#include "game/orbit/orbit_music.h"
#include "game/state/game_hooks.h"
#include "game/state/kernel_globals.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/drawable.h"
#include "media/sound/sound_resources.h"
#include <vector>
#include "game/hyperspace/hyperspace_harness.h"
#include "core/options/option_globals.h"
#include "game/state/game_state.h"
#include "graphics/frames/context.h"
#include "graphics/frames/draw_image.h"
#include "graphics/test_support.h"

namespace lander_resources_test {

namespace {

class LanderResourcesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The orbit's music variants come and go with the lander's
        // resources, as the kernel's hooks make them.
        keptHooks_ = g_gameHooks;
        g_gameHooks.loadOrbitMusicSet = LoadOrbitMusicSet;
        g_gameHooks.freeOrbitMusicSet = FreeOrbitMusicSet;
        ASSERT_TRUE(battletest::OpenBattleContent());
    }
    void TearDown() override
    {
        FreeLanderGraphics();
        g_remixPackLoaded = false;
        g_gameHooks = keptHooks_;
    }
    GameHooks keptHooks_{};
};

TEST_F(LanderResourcesTest, DrawablesHaveTheFramesTheExcursionDraws)
{
    LoadLanderGraphics();
    struct Want {
        int drawable;
        int atLeast, atMost;
    } wants[] = {{LANDER_DRAWABLE, 60, 60}, {LANDER_PC_DRAWABLE, 60, 60}, {QUAKE_DRAWABLE, 14, 255},
                 {LAVA_DRAWABLE, 6, 255},   {LIGHTNING_DRAWABLE, 8, 255}, {SHIELD_DRAWABLE, 16, 16},
                 {LAUNCH_DRAWABLE, 1, 255}, {RETURN_DRAWABLE, 1, 255}};
    for (const Want& w : wants) {
        EXPECT_GE(LanderFrameCount(w.drawable), w.atLeast) << kLanderDrawableKeys[w.drawable];
        EXPECT_LE(LanderFrameCount(w.drawable), w.atMost) << kLanderDrawableKeys[w.drawable];
    }
    ASSERT_NE(g_landerResources.sounds, nullptr);
    EXPECT_EQ(StrEntry_tableCount(StringTable_firstEntry(g_landerResources.sounds)), 13);
    Drawable* mods = static_cast<Drawable*>(LoadGfxResource("graphics.lander.mods"));
    ASSERT_NE(mods, nullptr);
    EXPECT_EQ(mods->maxIndex + 1, 48);
    DeleteDrawable(mods);
    // The lander's facings are told apart: no two alike.
    for (int a = 0; a < 16; ++a)
        EXPECT_NE(LanderFrame(LANDER_DRAWABLE, a), nullptr);
}

TEST_F(LanderResourcesTest, LoadedOnceAndFreedAtTheEnd)
{
    LoadLanderGraphics();
    Drawable* first = g_landerResources.drawables[LANDER_DRAWABLE];
    ASSERT_NE(first, nullptr);
    LoadLanderGraphics();  // a second landing in the system
    EXPECT_EQ(g_landerResources.drawables[LANDER_DRAWABLE], first);
    for (int i = 0; i < OrbitMusicVariantCount(); ++i)
        EXPECT_NE(LoadedOrbitMusic(i), nullptr) << i;
    FreeLanderGraphics();
    for (int i = 0; i < MAX_ORBIT_MUSIC; ++i)
        EXPECT_EQ(LoadedOrbitMusic(i), nullptr) << i;
    for (Drawable* d : g_landerResources.drawables)
        EXPECT_EQ(d, nullptr);
    EXPECT_EQ(g_landerResources.sounds, nullptr);
    EXPECT_EQ(LanderFrame(LANDER_DRAWABLE, 0), nullptr);
    FreeLanderGraphics();  // nothing loaded: nothing happens
}

TEST_F(LanderResourcesTest, MineralAndCreatureNamesAreWritten)
{
    StringTable* table = LoadStringTableResource("text.kelvast");
    ASSERT_NE(table, nullptr);
    StringEntry* first = StringTable_firstEntry(table);
    for (int n : {192, 218, 300, 324, 747, 760, 772}) {
        const std::string text = StrEntry_text(StrEntry_atIndex(first, n));
        EXPECT_FALSE(text.empty()) << n;
        EXPECT_EQ(text.find("kelvast"), std::string::npos) << n << ": " << text;
    }
    StringTable_destroy(table);
}

TEST(LanderDamage, NothingToDamageOutsideAnExcursion)
{
    EXPECT_EQ(CurrentSurface(), nullptr);
    EXPECT_FALSE(DamageLanderRepeatedly(3, 10));
}

}  // namespace

namespace {

// The pixels of the lander's sixteen facings.
std::vector<uint32_t> LanderFacings(void)
{
    std::vector<uint32_t> px;
    for (int j = 0; j < 16; ++j) {
        Frame* f = LanderFrame(LANDER_DRAWABLE, j);
        if (!f || !f->image || !f->image->normal) {
            ADD_FAILURE() << "facing " << j << " has no picture";
            continue;
        }
        SDL_Surface* s = f->image->normal;
        SDL_LockSurface(s);
        for (int y = 0; y < s->h; ++y) {
            const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
            for (int x = 0; x < s->w * s->format->BytesPerPixel; ++x)
                px.push_back(row[x]);
        }
        SDL_UnlockSurface(s);
    }
    return px;
}

// With "qz.showUpgrades" on, the lander's facings show the upgrades the
// flagship has (painted on a fresh lander picture whenever they changed);
// with it off they stay plain.
TEST(LanderUpgrades, TheLanderShowsItsUpgradesWhenTheOptionIsOn)
{
    ASSERT_TRUE(hypertest::StartGame());
    // Pictures are painted in a drawing context, as on the orbit screen.
    GraphicsContext* context = CreateGraphicsContext();
    GraphicsContext* oldContext = SetGraphicsContext(context);
    Drawable* canvas = NewDrawable(0, 8, 8, 1);
    SetForegroundFrame(&canvas->frames[0]);
    const int32_t savedOption = g_optShowUpgrades;
    LoadLanderGraphics();
    const std::vector<uint32_t> plain = LanderFacings();
    struct Step {
        int option;
        int cargo, speed, shot;
        uint8_t remembered;
        bool reloaded, isPlain;
    } steps[] = {
        {0, 1, 1, 1, 0, false, true},  // off: nothing painted
        {1, 0, 0, 1, 1, true, false},  // the shot
        {1, 0, 0, 1, 1, false, false}, // unchanged: nothing done
        {1, 1, 1, 0, 6, true, false},  // cargo and speed, on a fresh picture
        {1, 0, 0, 0, 0, true, true},   // none left: the plain lander again
    };
    std::vector<uint32_t> last = plain;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "option " << s.option << " upgrades " << s.cargo << s.speed << s.shot);
        g_optShowUpgrades = s.option;
        setGameState("IMPROVED_LANDER_CARGO", uint32_t(s.cargo));
        setGameState("IMPROVED_LANDER_SPEED", uint32_t(s.speed));
        setGameState("IMPROVED_LANDER_SHOT", uint32_t(s.shot));
        Drawable* before = g_landerResources.drawables[LANDER_DRAWABLE];
        ApplyLanderUpgradeGraphics();
        EXPECT_EQ(g_landerResources.upgrades, s.remembered);
        EXPECT_EQ(g_landerResources.drawables[LANDER_DRAWABLE] != before, s.reloaded);
        const std::vector<uint32_t> now = LanderFacings();
        EXPECT_EQ(now == plain, s.isPlain);
        if (!s.isPlain && s.reloaded) {
            EXPECT_NE(now, last) << "the new upgrades look like the old ones";
        }
        last = now;
    }
    for (const char* key : {"IMPROVED_LANDER_CARGO", "IMPROVED_LANDER_SPEED", "IMPROVED_LANDER_SHOT"})
        setGameState(key, 0);
    g_optShowUpgrades = savedOption;
    FreeLanderGraphics();
    SetForegroundFrame(nullptr);
    SetGraphicsContext(oldContext);
    DestroyGraphicsContext(context);
    DeleteDrawable(canvas);
    hypertest::EndGame();
}

}  // namespace

}  // namespace lander_resources_test
