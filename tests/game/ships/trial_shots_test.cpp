// A shot fired only to be judged (the computer pilot's trial) draws nothing
// from the global generator, whichever species fires it: both netplay
// machines must see the same draws.
#include "game/battle/computer_pilot.h"
#include "game/ships/ship_fixture.h"
#include "game/ships/ship_modules.h"

namespace trial_shots_test {

namespace {

class TrialShots : public shiptest::ShipFixture {};

TEST_F(TrialShots, InitWeaponDrawsNothingFromTheGlobalGenerator)
{
    ShipDescriptor* (*const inits[])(void) = {Temurak_init, Bortaxi_init,  Vyllix_init,  Harnask_init,
                                              Earthling_init, Gostrane_init, Sorvane_init, Kliptak_init,
                                              Wezzet_init,  Plim_init};
    for (int factor : {0, 2}) {
        for (auto init : inits) {
            ResetDisplayList();
            ReinitQueue(&g_sideShipQueues[0]);
            ReinitQueue(&g_sideShipQueues[1]);
            ResolutionFactor = factor;
            ScreenWidth = 320 << factor;
            ScreenHeight = 240 << factor;
            StarShip* s = AddShip(0, init, Point{4000, 4000}, 3);
            StarShip* enemy = AddShip(1, init, Point{int16_t(4000 + (200 << factor)), int16_t(4000 + (120 << factor))});
            SCOPED_TRACE(std::string(s->descriptor->shipClass) + " at factor " + std::to_string(factor));
            s->statusFlags = SHIP_WEAPON;
            const uint32_t before = g_randomState;
            (void)TestWeaponHit(s->element, enemy->element, 320 << factor);
            EXPECT_EQ(g_randomState, before) << "the pilot's trial";
            Element copy = *s->element;
            Element* out[MAX_WEAPON_ELEMENTS] = {};
            const int n = s->descriptor->initWeapon(&copy, out);
            EXPECT_EQ(g_randomState, before) << "initWeapon itself";
            for (int i = 0; i < n; ++i)
                FreeElement(out[i]);
        }
    }
}

// The Bortaxi pilot's own trial spark at factor 2 is fired, judged and
// freed without a draw and without leaving an element behind.
TEST_F(TrialShots, BortaxiTrialSparkLeavesNoTrace)
{
    ResolutionFactor = 2;
    ScreenWidth = 1280;
    ScreenHeight = 960;
    StarShip* s = AddShip(0, Bortaxi_init, Point{8000, 8000}, 4);
    StarShip* enemy = AddShip(1, Bortaxi_init, Point{8000 + 1200, 8000});
    EvaluationRecord records[EVALUATION_COUNT] = {};
    for (EvaluationRecord& r : records)
        r.urgency = 0xFFFF;
    records[ENEMY_SHIP_INDEX].object = enemy->element;
    records[ENEMY_SHIP_INDEX].urgency = 5;
    const unsigned elements = CountLinks(&DisplayList);
    Element copy = *s->element;
    s->inputBits = 0;
    s->descriptor->intelligence(&copy, records, 4);
    EXPECT_EQ(CountLinks(&DisplayList), elements);
}

}  // namespace

}  // namespace trial_shots_test
