// Textured worlds of the system view: sizes, and a sphere made on the side
// without touching the visit's own world data or generator state.
#include "game/solarsys/textured_worlds.h"

#include <gtest/gtest.h>

#include <cstring>

#include "game/solarsys/world_picture.h"
#include "game/world/system_fixture.h"
#include "game/ui/worlds/world_render.h"

namespace textured_worlds_test {

namespace {

TEST(TexturedWorlds, MapSizesOfPlanetsAndMoons)
{
    struct Case {
        uint8_t type;
        bool moon, texture;
        int w, h;
    } cases[] = {
        {5, false, false, 363, 116}, {5, false, true, 374, 116}, {5, true, false, 5880 / 67, 28},
        {40, true, false, 9240 / 67, 44}, {40, true, true, 10648 / 75, 44}, {28, true, true, 6776 / 75, 28},
    };
    for (const Case& c : cases) {
        WorldDesc w{};
        w.type = c.type;
        int W = 0, H = 0;
        SmallWorldMapSize(&w, c.moon, c.texture, &W, &H);
        EXPECT_EQ(W, c.w) << int(c.type) << c.moon << c.texture;
        EXPECT_EQ(H, c.h) << int(c.type) << c.moon << c.texture;
    }
}

// Over the fixture's own small content (no planet colours: the surfaces stay
// blank, which is all these tests need).
class TexturedWorldTest : public planettest::SystemTest {
protected:
    void TearDown() override
    {
        FreeTexturedWorlds(&visit_);
        planettest::SystemTest::TearDown();
    }
};

TEST_F(TexturedWorldTest, SphereIsMadeOnTheSideAndFreed)
{
    MakePlanets();
    ASSERT_GT(visit_.sun.moonCount, 0);
    WorldDesc* p = &visit_.planets[0];
    visit_.worldData.temperature = 1234;
    const uint32_t state = RandomGen_getSeed(g_systemRandom);
    PrepareTexturedWorld(&visit_, p, false);
    ASSERT_NE(PictureOf(p)->rotation.render, nullptr);
    EXPECT_EQ(PictureOf(p)->rotation.render->W, 363);
    EXPECT_EQ(PictureOf(p)->rotation.render->H, 116);
    EXPECT_EQ(visit_.worldData.temperature, 1234);  // the visit's own data stays
    EXPECT_EQ(RandomGen_getSeed(g_systemRandom), state);
    WorldRender* first = PictureOf(p)->rotation.render;
    PrepareTexturedWorld(&visit_, p, false);  // once only
    EXPECT_EQ(PictureOf(p)->rotation.render, first);
    RotateSmallWorld(p);
    EXPECT_GE(PictureOf(p)->rotation.render->rot.column, 0);
    EXPECT_LT(PictureOf(p)->rotation.render->rot.column, 363);
    FreeTexturedWorlds(&visit_);
    EXPECT_EQ(PictureOf(p)->rotation.render, nullptr);
}

}  // namespace

}  // namespace textured_worlds_test
