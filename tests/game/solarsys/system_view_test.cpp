// The system view's rules that need no screen: the drawing order, the
// orbit colours over a nebula and the moons' lit sides.
#include <gtest/gtest.h>

#include <cstring>

#include "game/solarsys/system_view.h"
#include "game/solarsys/world_picture.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"
#include "game/world/system_fixture.h"
#include "graphics/frames/drawable.h"

namespace system_view_test {

namespace {

using SystemView = planettest::SystemTest;

TEST_F(SystemView, PlanetOnTheSunsLineIsDrawnFirst)
{
    visit_.sun.moonCount = 3;
    visit_.sun.displayPoint = Point{100, 50};
    visit_.planets[0].displayPoint = Point{10, 80};
    visit_.planets[1].displayPoint = Point{20, 50};
    visit_.planets[2].displayPoint = Point{30, 20};
    SortDrawOrder();
    EXPECT_EQ(visit_.drawFirst, 2);
    EXPECT_EQ(visit_.planets[2].drawNext, 1);
    EXPECT_EQ(visit_.planets[1].drawNext, -1) << "the sun after the planet of equal y";
    EXPECT_EQ(visit_.sun.drawNext, 0);
    EXPECT_EQ(visit_.drawLast, 0);
}

// Over a nebula the orbit colours are brightened; a system entered in a
// planet's inner system gives its moons the planet's colour as it is drawn.
TEST_F(SystemView, OverANebulaMoonsOfAnInnerSystemTakeTheirPlanetsBrightColour)
{
    const GameGlobals saved = GlobData;
    Frame* const savedNebula = g_nebulaFrame;
    Drawable* nebula = NewDrawable(0, 4, 4, 1);
    int planet = -1;
    for (int16_t x = 100; planet < 0 && x < 5000; x += 97) {
        UseStar(MakeStarType(YELLOW_BODY, DWARF_STAR), x, 2000);
        GlobData.ipPlanet = 0;
        GlobData.inOrbit = 0;
        PrepareSystem();
        for (int i = 0; i < visit_.sun.moonCount && planet < 0; ++i)
            if (visit_.planets[i].moonCount > 0)
                planet = i;
    }
    ASSERT_GE(planet, 0);
    auto enterInner = [&](Frame* backdrop) {
        g_nebulaFrame = backdrop;
        GlobData.ipPlanet = uint8_t(planet + 1);
        GlobData.inOrbit = 0;
        PrepareSystem();
        PrepareSystemPictures();
    };
    enterInner(nullptr);
    const Color plain = visit_.planets[planet].color;
    enterInner(GetFirstFrame(nebula));
    ASSERT_EQ(visit_.shownWorlds, visit_.moons);
    const Color bright = visit_.planets[planet].color;
    EXPECT_GE(bright.r, plain.r);
    EXPECT_GE(bright.g, plain.g);
    EXPECT_GE(bright.b, plain.b);
    EXPECT_GT(bright.r + bright.g + bright.b, plain.r + plain.g + plain.b);
    for (int m = 0; m < visit_.planets[planet].moonCount; ++m) {
        const Color c = visit_.moons[m].color;
        EXPECT_TRUE(c.r == bright.r && c.g == bright.g && c.b == bright.b) << "moon " << m;
    }
    g_nebulaFrame = savedNebula;
    DeleteDrawable(nebula);
    GlobData = saved;
}

// In an inner system a small or medium moon shows the side lit from where it
// stands around its planet: its picture's lighting column turns a quarter
// as the moon goes a quarter round. A gas giant's size of moon, and the
// planet itself, keep the planet's column wherever the moon is.
TEST_F(SystemView, ASmallMoonOfAnInnerSystemTurnsItsLitSideAsItCircles)
{
    const GameGlobals saved = GlobData;
    int planet = -1;
    for (int16_t x = 100; planet < 0 && x < 5000; x += 97) {
        UseStar(MakeStarType(YELLOW_BODY, DWARF_STAR), x, 2000);
        GlobData.ipPlanet = 0;
        GlobData.inOrbit = 0;
        PrepareSystem();
        for (int i = 0; i < visit_.sun.moonCount && planet < 0; ++i)
            if (visit_.planets[i].moonCount > 0)
                planet = i;
    }
    ASSERT_GE(planet, 0);
    GlobData.ipPlanet = uint8_t(planet + 1);
    GlobData.inOrbit = 0;
    PrepareSystem();
    PrepareSystemPictures();
    ASSERT_EQ(visit_.shownWorlds, visit_.moons);
    PositionMoons();
    WorldDesc* p = &visit_.planets[planet];
    const int planetColumn = PictureOf(p)->imageIndex & 15;

    // A planet type of each size class.
    int typeOfClass[3] = {-1, -1, -1};
    for (int t = 0; t < NUM_PLANET_TYPES; ++t)
        if (typeOfClass[PlanetSizeClassOf(PlanetTypeTable[t])] < 0)
            typeOfClass[PlanetSizeClassOf(PlanetTypeTable[t])] = t;
    WorldDesc* moon = &visit_.moons[0];
    const int16_t r = moon->orbitRadius > 0 ? moon->orbitRadius : 40;
    struct Place {
        int16_t x, y;
        int column;  // lit from this side
    } places[] = {{0, int16_t(-r), 0}, {r, 0, 4}, {0, r, 8}, {int16_t(-r), 0, 12}};
    for (int sizeClass = 0; sizeClass < 3; ++sizeClass) {
        ASSERT_GE(typeOfClass[sizeClass], 0);
        moon->type = uint8_t(typeOfClass[sizeClass]);
        for (const Place& at : places) {
            SCOPED_TRACE(testing::Message() << "size class " << sizeClass << " at " << at.x << "," << at.y);
            moon->x = at.x;
            moon->y = at.y;
            PositionMoons();
            const int index = PictureOf(moon)->imageIndex;
            EXPECT_EQ(index >> 4, sizeClass + 3) << "the inner system's size";
            EXPECT_EQ(index & 15, sizeClass < 2 ? at.column : planetColumn);
            EXPECT_EQ(PictureOf(p)->imageIndex & 15, planetColumn) << "the planet keeps its light";
        }
    }
    GlobData = saved;
}

}  // namespace

}  // namespace system_view_test
