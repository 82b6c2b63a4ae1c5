// A solar-system visit on the test's own star: the random context, the
// planet tables and the options generation reads, restored afterwards.
#pragma once

#include <cstring>

#include "core/options/option_globals.h"
#include "core/runtime/random.h"
#include "core/startup/startup_globals.h"
#include "game/world/system_generation.h"
#include "game/state/star_data.h"
#include "game/state/lua_state_fixture.h"

namespace planettest {

// Fixes the globals that generation depends on, so that a test's result follows from its star and
// its own settings alone. Tests may change the options and the factor freely, because TearDown
// puts back the values saved here.
class SystemTest : public gametest::LuaStateTest {
protected:
    void SetUp() override
    {
        gametest::LuaStateTest::SetUp();
        savedSeedType_ = g_optSeedType;
        savedCustomSeed_ = g_optCustomSeed;
        savedFactor_ = ResolutionFactor;
        savedWindowType_ = WindowType;
        savedTexture_ = g_optPlanetTexture;
        savedLander_ = g_optLanderStyle;
        savedStar_ = g_currentStar;
        g_optSeedType = 0;
        g_optCustomSeed = 0;
        ResolutionFactor = 0;
        WindowType = 0;
        g_optPlanetTexture = 0;
        g_optLanderStyle = 0;
        InitPlanetTables();
        // Must exist before UseStar below, which seeds it and draws from it.
        g_systemRandom = RandomGen_new();
        std::memset(&visit_, 0, sizeof visit_);
        g_systemVisit = &visit_;
        UseStar(MakeStarType(YELLOW_BODY, DWARF_STAR), 1000, 2000);
    }
    void TearDown() override
    {
        // The visit is a member of this fixture, so the global pointer to it must not outlast the
        // test.
        g_systemVisit = nullptr;
        RandomGen_delete(g_systemRandom);
        g_systemRandom = nullptr;
        g_currentStar = savedStar_;
        g_optSeedType = savedSeedType_;
        g_optCustomSeed = savedCustomSeed_;
        ResolutionFactor = savedFactor_;
        WindowType = savedWindowType_;
        g_optPlanetTexture = savedTexture_;
        g_optLanderStyle = savedLander_;
        gametest::LuaStateTest::TearDown();
    }
    // A fresh visit of a star of this type at (x, y), its sun set up as
    // entering the system does before the planets are made.
    void UseStar(uint8_t type, int16_t x, int16_t y)
    {
        star_ = StarRecord{x, y, type, 0, 0, 0};
        g_currentStar = &star_;
        // Wipes planets and moons too, so a test sets up its worlds after this call, not before.
        std::memset(&visit_, 0, sizeof visit_);
        visit_.generators = &DefaultGeneratorSet;
        visit_.sun.type = StarSizeOf(type);
        // Written out because the zero left by memset is a valid index and would name the first
        // planet as special.
        visit_.sun.specialPlanet = NO_SPECIAL_WORLD;
        visit_.sun.specialMoon = NO_SPECIAL_WORLD;
        visit_.shownWorlds = visit_.planets;
        // Planets alone get a parent here. A test that fills the moons directly has to set theirs.
        for (WorldDesc& p : visit_.planets)
            p.parent = &visit_.sun;
        RandomGen_seed(g_systemRandom, SeedOfStar(&star_));
        // The first number drawn from the star's seed, so nothing may draw between the two lines.
        visit_.sun.seed = RandomGen_next(g_systemRandom);
    }
    void MakePlanets() { visit_.generators->makePlanets(&visit_); }

    SystemVisit visit_{};
    StarRecord star_{};

private:
    int32_t savedSeedType_ = 0, savedCustomSeed_ = 0, savedTexture_ = 0, savedLander_ = 0;
    int savedFactor_ = 0, savedWindowType_ = 0;
    StarRecord* savedStar_ = nullptr;
};

}  // namespace planettest
