// The ground the lander drives over on a world of the home system whose
// surface is its own picture: Io of the real home system, over the default
// content, as the orbit builds it before the lander goes down.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "core/options/option_globals.h"
#include "game/battle/battle_harness.h"
#include "game/state/kernel_globals.h"
#include "game/ui/worlds/planet_surface.h"
#include "game/ui/worlds/world_render.h"
#include "game/world/sol_system.h"
#include "game/world/special_systems.h"
#include "game/world/system_fixture.h"
#include "game/world/world_look.h"
#include "graphics/frames/drawable.h"

namespace home_world_ground_test {

namespace {

class HomeWorldGround : public planettest::SystemTest {
protected:
    void SetUp() override
    {
        planettest::SystemTest::SetUp();
        ASSERT_TRUE(battletest::OpenBattleContent());
        savedSphere_ = g_optSphereType;
        savedRandom_ = g_landerSurfaceRandom;
        g_landerSurfaceRandom = 0x12345678u;
        UseStar(MakeStarType(YELLOW_BODY, DWARF_STAR), 1752, 1450);
        visit_.generators = &SolGeneratorSet;
        MakePlanets();
    }
    void TearDown() override
    {
        FreeWorldRender(&po_);
        FreeSpecialWorldResources(&visit_);
        g_optSphereType = savedSphere_;
        g_landerSurfaceRandom = savedRandom_;
        planettest::SystemTest::TearDown();
    }
    // Io, Jupiter's first moon, with its data and surface picture as the
    // orbit gets them, and the orbit's surfaces built from them.
    void BuildIo(int sphereType, int landerStyle)
    {
        g_optSphereType = sphereType;
        g_optLanderStyle = landerStyle;
        GenerateMoons(&visit_, &visit_.planets[4]);
        WorldDesc* io = &visit_.moons[0];
        ASSERT_EQ(SolGeneratorSet.makeWorldData(&visit_, io), 1);
        ASSERT_NE(visit_.orbitImages[0], nullptr) << "Io shows its own surface picture";
        WorldLook look = WorldLookOf(&visit_, io);
        look.predefined = GetOwningDrawable(visit_.orbitImages[0]);
        ASSERT_TRUE(BuildWorldSurface(&po_, look, 0, 0, CurrentOrbitViewOptions()));
        ASSERT_NE(po_.landerSurface, nullptr);
    }
    WorldRender po_;
    int32_t savedSphere_ = 0;
    uint32_t savedRandom_ = 0;
};

std::vector<Color> Pixels(Frame* f)
{
    Rect r;
    EXPECT_TRUE(GetFrameBounds(f, &r));
    std::vector<Color> px(size_t(r.extent.width) * r.extent.height);
    GetFrameColorBlock(f, reinterpret_cast<uint8_t*>(px.data()), r.extent.width, r.extent.height);
    return px;
}

// How many pixels each colour of a picture covers.
std::map<uint32_t, size_t> ColourCounts(const std::vector<Color>& px)
{
    std::map<uint32_t, size_t> counts;
    for (Color c : px)
        ++counts[uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b];
    return counts;
}

// The lander's ground shows Io's relief as its map does: many colours, none
// of which covers the ground, in the sphere styles that show Io's own
// picture and both lander styles.
TEST_F(HomeWorldGround, IoGroundShowsItsReliefInManyColours)
{
    struct Case {
        const char* what;
        int sphere, lander;
    } cases[] = {
        {"own sphere, PC lander", 2, 0},
        {"own sphere, 3DO lander", 2, 1},
        {"3DO sphere, 3DO lander", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(BuildIo(c.sphere, c.lander));
        const std::vector<Color> ground = Pixels(GetFirstFrame(po_.landerSurface));
        const std::map<uint32_t, size_t> counts = ColourCounts(ground);
        size_t most = 0;
        for (const auto& [colour, n] : counts)
            most = std::max(most, n);
        EXPECT_GE(counts.size(), 40u) << "the map shows " << ColourCounts(Pixels(SurfaceFrame(&po_))).size();
        EXPECT_LT(most * 10, ground.size()) << "one colour covers " << most << " of " << ground.size() << " pixels";
        FreeWorldRender(&po_);
        FreeSpecialWorldResources(&visit_);
    }
}

}  // namespace

}  // namespace home_world_ground_test
