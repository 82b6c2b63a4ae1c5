// A game set up the way a new game starts: Lua state, game structures and
// the clock, over a content directory.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "core/options/option_globals.h"
#include "core/resources/resource_index.h"
#include "core/startup/startup_globals.h"
#include "game/battle/ship_descriptor.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_clock.h"
#include "game/kernel/game_start.h"
#include "game/state/game_globals.h"
#include "game/state/lua_state_fixture.h"
#include "game/ui/flagship_panel.h"
#include "game/ui/sis_flashes.h"

namespace gametest {

// The resource-unit deltas given to the flagship's gauges, as the panel's
// observer sees them.
inline std::vector<int16_t> g_resUnitDeltas;
inline void RecordResUnitDelta(int16_t, int32_t, int16_t r)
{
    if (r != 0)
        g_resUnitDeltas.push_back(r);
}

// Binds every species' code key to its ship module, so that ships load (by
// their descriptors alone: no images or texts in the test content).
inline void DefineShipCodes(void)
{
    // SHIP code of each species 1..28.
    static const int kCodes[LAST_SPECIES + 1] = {-1, 1,  4,  6,  11, 12, 13, 15, 16, 18, 21, 22, 23, 8, 5,
                                                 7,  10, 14, 19, 20, 24, 17, 2,  0,  3,  9,  26, 25, 27};
    InstallShipResType();
    for (uint32_t species = 1; species <= LAST_SPECIES; ++species) {
        const std::string key = std::string("ship.") + SpeciesWords[species] + ".code";
        Res_define(key.c_str(), ("SHIP:" + std::to_string(kCodes[species])).c_str());
    }
}

class GameTest : public LuaStateTest {
protected:
    void SetUp() override
    {
        LuaStateTest::SetUp();
        DefineShipCodes();
        // A list another harness kept loaded goes first: its icons and texts
        // would otherwise be lost under the new list.
        FreeMasterShipList();
        ASSERT_EQ(LoadMasterShipList(nullptr), 1);
        SaveOptions();
        g_optSeedType = 0;
        g_difficulty = 0;
        g_optExtended = 0;
        g_optNomad = 0;
        g_optHeadStart = 0;
        g_optShipStore = 0;
        g_optFleetPointSys = 0;
        ResolutionFactor = 0;
        g_resUnitDeltas.clear();
        SetSisGaugesObserver(RecordResUnitDelta);
    }
    void TearDown() override
    {
        // A screen a test drove without leaving it may still flash; its
        // alarm must not outlive the alarm queue a later test tears down.
        SetSisFlashRect(nullptr, 0);
        SetSisGaugesObserver(nullptr);
        if (started_) {
            UninitGameClock();
            UninitGameStructures();
        }
        FreeMasterShipList();
        RestoreOptions();
        LuaStateTest::TearDown();
    }
    void StartGame()
    {
        ASSERT_NE(InitGameStructures(), 0);
        ASSERT_EQ(InitGameClock(), 1);
        started_ = true;
    }

private:
    void SaveOptions()
    {
        const int32_t values[9] = {g_optSeedType, g_difficulty, g_optExtended, g_optNomad, g_optHeadStart,
                                   g_optShipStore, g_optFleetPointSys, g_optCustomSeed, g_optShipSeed};
        std::copy(values, values + 9, saved_);
        savedRes_ = ResolutionFactor;
    }
    void RestoreOptions()
    {
        g_optSeedType = saved_[0];
        g_difficulty = saved_[1];
        g_optExtended = saved_[2];
        g_optNomad = saved_[3];
        g_optHeadStart = saved_[4];
        g_optShipStore = saved_[5];
        g_optFleetPointSys = saved_[6];
        g_optCustomSeed = saved_[7];
        g_optShipSeed = saved_[8];
        ResolutionFactor = savedRes_;
    }
    bool started_ = false;
    int32_t saved_[9] = {};
    int savedRes_ = 0;
};

}  // namespace gametest
