// The proper names of worlds and the location line with its moon letter.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/resources/resource_index.h"
#include "core/resources/string_table_resources.h"
#include "core/text/string_table.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"
#include "game/world/system_fixture.h"
#include "game/world/world_names.h"

namespace world_names_test {

namespace {

// Fixture on top of SystemTest with a generated string table in place of the game's. It saves the
// globals it changes (GameStrings, the gradients option, the planet name) and puts them back in
// TearDown, so tests may overwrite the last two.
class WorldNames : public planettest::SystemTest {
protected:
    void SetUp() override
    {
        planettest::SystemTest::SetUp();
        std::string text;
        // Entry i holds the text s followed by i, so an expected s414 says directly which string
        // index the code looked up.
        for (int i = 0; i < 480; ++i)
            text += "#(s" + std::to_string(i) + ")\ns" + std::to_string(i) + "\n";
        dir.write("kelvast.txt", text);
        Res_define("text.kelvast", "STRTAB:kelvast.txt");
        savedStrings_ = GameStrings;
        GameStrings = StringTable_firstEntry(LoadStringTableResource("text.kelvast"));
        ASSERT_NE(GameStrings, nullptr);
        savedGradients_ = g_optTextGradients;
        g_optTextGradients = 0;
        std::memcpy(savedName_, GlobData.sis.planetName, sizeof savedName_);
    }
    void TearDown() override
    {
        // The test table is reached through GameStrings, so it has to be destroyed before the
        // saved pointer goes back.
        StringTable_destroy(StrEntry_table(GameStrings));
        GameStrings = savedStrings_;
        g_optTextGradients = savedGradients_;
        std::memcpy(GlobData.sis.planetName, savedName_, sizeof savedName_);
        planettest::SystemTest::TearDown();
    }
    // The inner system of planet p, the flagship near world w.
    void Near(int p, WorldDesc* w)
    {
        visit_.sun.moonCount = 9;
        visit_.planets[p].moonCount = 4;
        // One moon array serves whichever planet is asked for, so the parents are set anew on each
        // call.
        for (WorldDesc& m : visit_.moons)
            m.parent = &visit_.planets[p];
        visit_.shownWorlds = visit_.moons;
        visit_.nearWorld = w;
    }
    StringEntry* savedStrings_ = nullptr;
    int32_t savedGradients_ = 0;
    char savedName_[32]{};
};

const char* Name(void)
{
    // A null result means the world has no proper name; the placeholder lets the cases compare it
    // as text.
    const char* n = GetWorldProperName();
    return n ? n : "(none)";
}

TEST_F(WorldNames, ProperNamesOfSol)
{
    star_.plotId = PlotIdByName("sol");
    struct Case {
        int planet, moon;  // moon -1: the planet
        const char* name;
    };
    // Planets count up from s405, so planet 2 is s407 and planet 8 is s413. Moons have entries of
    // their own: moons 0 and 3 of planet 4 give s415 and s418, while moon 0 of planet 2 lies apart
    // at s468.
    const Case cases[] = {
        {0, -1, "s405"}, {2, -1, "s407"}, {8, -1, "s413"}, {2, 0, "s468"}, {2, 1, "s414"}, {2, 2, "(none)"},
        {4, 0, "s415"},  {4, 3, "s418"},  {5, 0, "s419"},  {5, 1, "(none)"}, {7, 0, "s420"}, {8, 0, "s439"},
        {3, 0, "(none)"},
    };
    for (const Case& c : cases) {
        Near(c.planet, c.moon < 0 ? &visit_.planets[c.planet] : &visit_.moons[c.moon]);
        EXPECT_STREQ(Name(), c.name) << "planet " << c.planet << " moon " << c.moon;
    }
    visit_.shownWorlds = visit_.planets;
    EXPECT_STREQ(Name(), "(none)") << "the outer system names nothing";
}

// In orbit the message box names the world the flagship orbits: the Moon by
// its own name, not by its planet's; a moon without one by the game's planet
// name.
TEST_F(WorldNames, OrbitNamesTheMoonNotItsPlanet)
{
    star_.plotId = PlotIdByName("sol");
    // planetName is the fallback, which the last check reaches because moon 2 has no proper name.
    std::strcpy(GlobData.sis.planetName, "Earth");
    Near(2, &visit_.moons[1]);
    EXPECT_STREQ(OrbitLocationName(), "s414");
    Near(2, &visit_.planets[2]);
    EXPECT_STREQ(OrbitLocationName(), "s407");
    Near(2, &visit_.moons[2]);
    EXPECT_STREQ(OrbitLocationName(), "Earth");
}

TEST_F(WorldNames, ProperNameOfASpecialPlanetFollowsTheStory)
{
    star_.plotId = PlotIdByName("omberlux");
    visit_.sun.specialPlanet = 3;
    Near(3, &visit_.planets[3]);
    EXPECT_STREQ(Name(), "(none)");
    // The name hangs on this state as well as on the planet: at 0 planet 3 has none, at 1 it is
    // s441, and planet 2 has none even then.
    setGameState("OMBERLUX_HOME_VISITS", 1);
    EXPECT_STREQ(Name(), "s441");
    Near(2, &visit_.planets[2]);
    EXPECT_STREQ(Name(), "(none)") << "only the special planet";
    setGameState("OMBERLUX_HOME_VISITS", 0);
}

TEST_F(WorldNames, LocationLineAddsTheMoonLetterOnlyWhereItFits)
{
    Near(1, &visit_.moons[1]);
    visit_.inOrbit = 1;
    // Both types are ordinary, so moon 0 takes A and moon 1, the near one, takes B.
    visit_.moons[0].type = 10;
    visit_.moons[1].type = 12;
    char line[40];
    struct Case {
        const char* name;
        int gradients;
        const char* expect;
    };
    const Case cases[] = {
        {"Planet II", 0, "Planet II-B"},
        {"Planet C", 0, "Planet C"},  // already ends in a moon letter
        {"Planet II", 2, "Planet II"},  // the text-gradients look names moons itself
    };
    for (const Case& c : cases) {
        std::snprintf(GlobData.sis.planetName, sizeof GlobData.sis.planetName, "%s", c.name);
        g_optTextGradients = c.gradients;
        FormatWorldName(line, sizeof line);
        EXPECT_STREQ(line, c.expect);
    }
    g_optTextGradients = 0;
    std::snprintf(GlobData.sis.planetName, sizeof GlobData.sis.planetName, "Planet II");
    // Planet II takes 9 characters and a terminator, 10 of the 11 bytes; with a dash and a letter
    // it would need 12.
    char small[11];
    FormatWorldName(small, sizeof small);
    EXPECT_STREQ(small, "Planet II") << "fewer than 3 places left: no letter";
}

TEST_F(WorldNames, MoonLetterIsBoundedByTheNameBuffer)
{
    char name[32];
    std::memset(name, 'x', 31);
    name[31] = '\0';
    EXPECT_FALSE(AppendMoonLetter(name, sizeof name, 'A'));
    EXPECT_EQ(std::strlen(name), 31u);
    // 29 characters leave exactly enough room for the dash, the letter and the terminator in bytes
    // 29 to 31. With 31 characters the call fails and leaves the name as it was.
    name[29] = '\0';
    EXPECT_TRUE(AppendMoonLetter(name, sizeof name, 'C'));
    EXPECT_STREQ(name + 29, "-C");
}

}  // namespace

}  // namespace world_names_test
