// The Dravvi shouts, the shared Kessik voice and the rebirth; the Rindak's
// old scout and self-destruct.
#include <set>

#include "core/text/string_table.h"
#include "game/state/game_state.h"
#include "game/state/lua_glue.h"
#include "game/ships/dravvi.h"
#include "game/ships/ship_modules.h"
#include "game/ships/ship_harness.h"
#include "game/state/star_data.h"
#include "media/sound/sound_resources.h"

namespace dravvi_rindak_test {

namespace {

// A sound bank of `count` empty entries (only its size matters here).
struct FakeBank {
    // bank.entries points into this object's own vector, so a FakeBank must outlive each
    // descriptor that borrows it. A count of 0 gives a null entry pointer.
    explicit FakeBank(uint32_t count) : entries(count)
    {
        bank.count = count;
        bank.entries = count ? entries.data() : nullptr;
    }
    std::vector<StringEntry> entries;
    SoundBank bank{};
};

using DravviTest = ShipBench;

// Shouts are drawn from index 2 upwards: a bank of 3 offers only index 2, a bank of 7 offers 2 to
// 6. Sizes 0 to 2 hold no shout, and the special must then pay its energy without playing or
// reading anything.
TEST_F(DravviTest, ShoutIsSafeForEveryBankSize)
{
    for (uint32_t size : {0u, 1u, 2u, 3u, 4u, 7u}) {
        SCOPED_TRACE(size);
        FakeBank bank(size);
        Element* e = Launch(Dravvi_init, 0, Point{4000, 4000});
        ShipDescriptor* d = e->owner->descriptor;
        d->sounds = &bank.bank;
        int last = -1;
        for (int shout = 0; shout < 12; ++shout) {
            // Energy and wait are put back before each call. Otherwise the wait of 16 left by the
            // previous shout would only count down, and neither the gain from 2 to 4 nor a new
            // sound would follow.
            d->energy = 2;
            d->specialWait = 0;
            e->owner->statusFlags = SHIP_SPECIAL;
            shipbench::g_shipSounds.clear();
            d->postprocess(e);
            EXPECT_EQ(d->energy, 4);
            EXPECT_EQ(d->specialWait, 16);
            if (size <= 2) {
                EXPECT_TRUE(shipbench::g_shipSounds.empty());
                continue;
            }
            ASSERT_EQ(shipbench::g_shipSounds.size(), 1u);
            const int n = shipbench::g_shipSounds[0].index;
            EXPECT_GE(n, 2);
            EXPECT_LT(n, int(size));
            // With three entries index 2 has to repeat. From four up, two shouts in a row must
            // differ, so size 4 has to alternate between 2 and 3. The starting value -1 lets the
            // first shout pass.
            if (size > 3) {
                EXPECT_NE(n, last);
            }
            last = n;
        }
        // The bank dies at the end of this round while the descriptor lives on, so the borrowed
        // pointer is dropped first.
        d->sounds = nullptr;
    }
}

// With the special held at full energy nothing may happen: no wait starts, and the unchanged
// random state shows that not even a shout was drawn. While a wait is running the key is ignored
// too: 3 becomes 2 and the energy stays at 1.
TEST_F(DravviTest, NoShoutAtFullEnergyAndTheWaitCountsDown)
{
    Element* e = Launch(Dravvi_init, 0, Point{4000, 4000});
    ShipDescriptor* d = e->owner->descriptor;
    e->owner->statusFlags = SHIP_SPECIAL;
    const uint32_t before = g_randomState;
    d->postprocess(e);
    EXPECT_EQ(d->energy, 12);
    EXPECT_EQ(d->specialWait, 0);
    EXPECT_EQ(g_randomState, before);
    d->specialWait = 3;
    d->energy = 1;
    d->postprocess(e);
    EXPECT_EQ(d->specialWait, 2);
    EXPECT_EQ(d->energy, 1);
}

// The voice bank is shared by reference count, at most one reference a ship. The count goes 2
// after both rebirths, still 2 after a repeated one, 1 after the first ship's uninit, still 1
// after its second, and 0 after the other ship's.
TEST_F(DravviTest, KessikVoiceIsReleasedOnceByTheLastShip)
{
    Element* a = Launch(Dravvi_init, 0, Point{4000, 4000});
    Element* b = Launch(Dravvi_init, 1, Point{1000, 1000});
    for (Element* e : {a, b}) {
        e->owner->speciesId = SPECIES_KESSIK;
        e->owner->captainIndex = 21;
        e->target = e;  // a reborn ship
        e->stateFlags |= EF_NEW;
        e->owner->descriptor->preprocess(e);
    }
    EXPECT_EQ(DravviKessikBankUsers(), 2);
    // A second rebirth of the same ship takes no second reference.
    a->stateFlags |= EF_NEW;
    a->owner->descriptor->preprocess(a);
    EXPECT_EQ(DravviKessikBankUsers(), 2);
    ShipDescriptor* da = a->owner->descriptor;
    da->uninit(da);
    EXPECT_EQ(DravviKessikBankUsers(), 1);
    da->uninit(da);  // a second uninit of the same ship changes nothing
    EXPECT_EQ(DravviKessikBankUsers(), 1);
    ShipDescriptor* db = b->owner->descriptor;
    db->uninit(db);
    EXPECT_EQ(DravviKessikBankUsers(), 0);
}

// Finds the rebirth marker of the ship (at the front of the list).
Element* MarkerOf(const Element* ship)
{
    // The marker is known by sharing the ship's owner, having a death callback and being timed.
    // Null means that the coin flip placed none, which the seed loop below relies on to try again.
    for (Element* e = FirstElement(); e; e = NextElement(e))
        if (e != ship && e->owner == ship->owner && e->death && (e->stateFlags & EF_TIMED))
            return e;
    return nullptr;
}

TEST_F(DravviTest, RisesAgainWithFreshCrewEnergyAndScaledThrust)
{
    ResolutionFactor = 1;
    Element* e = nullptr;
    // Seeds until the coin flip places a marker.
    for (uint32_t seed = 1; seed < 64; ++seed) {
        // Each seed gets a fresh bench, so nothing of a failed try is left over. The seed is set
        // just before the launch, so that the flip in preprocess depends on it alone.
        TearDown();
        SetUp();
        ResolutionFactor = 1;
        SeedGlobalRandom(seed);
        e = Launch(Dravvi_init, 0, Point{4000, 4000});
        e->stateFlags |= EF_NEW;
        e->owner->descriptor->preprocess(e);
        if (MarkerOf(e))
            break;
    }
    Element* marker = MarkerOf(e);
    ASSERT_NE(marker, nullptr);
    ShipDescriptor* d = e->owner->descriptor;
    EXPECT_EQ(d->maxThrust, 64);  // the init scales only at factor 2
    EXPECT_EQ(d->preprocess, nullptr);  // an ordinary start
    // While crew is left the marker keeps itself alive.
    marker->stateFlags |= EF_DYING;
    // The marker's own death callback undoes the dying: it clears the flag and grants one more
    // frame of life. It thus comes back here frame after frame to look at the crew.
    marker->death(marker);
    EXPECT_EQ(marker->stateFlags & EF_DYING, 0);
    EXPECT_EQ(marker->lifeSpan, 1);
    // Crew gone: the ship's death becomes the rebirth.
    d->crew = 0;
    e->hitPoints = 0;
    // Read before the marker's callback runs, since that call makes the ship's death lead to the
    // rebirth. The risen ship must have this callback back.
    ElementCallback normalDeath = e->death;
    marker->death(marker);
    EXPECT_EQ(e->mass, 11);
    ASSERT_NE(e->death, nullptr);
    e->death(e);  // the explosion begins
    ASSERT_NE(e->death, nullptr);
    e->death(e);  // the explosion ends: the ship rises
    EXPECT_EQ(d->crew, 8);
    EXPECT_EQ(d->energy, 12);
    // The thrust was 64 before the rebirth and is doubled to 128 here at factor 1.
    EXPECT_EQ(d->maxThrust, 128);
    EXPECT_EQ(d->thrustIncrement, 32);
    EXPECT_EQ(e->mass, 1);
    EXPECT_EQ(e->death, normalDeath);
    // A target pointing at the ship itself is the sign of a reborn ship, the same one the Kessik
    // test sets by hand. With EF_NEW set and preprocess filled in again, the next frame can run
    // the reborn ship's start.
    EXPECT_EQ(e->target, e);
    EXPECT_EQ(e->stateFlags, EF_SHIP | EF_NEW | EF_NO_KIN_COLLIDE);
    EXPECT_NE(d->preprocess, nullptr);
}

using RindakTest = ShipBench;

TEST_F(RindakTest, OldScoutAtTheHomeStarBeforeRecruiting)
{
    luaVrn_init();
    luaVrn_initState();
    ASSERT_NE(GameLuaState, nullptr);
    // g_currentStar will point at this local record, so it must be put back before the test
    // returns. The checks after that are EXPECTs, which do not leave early and skip the restoring.
    StarRecord home{};
    home.plotId = 2;
    StarRecord* savedStar = g_currentStar;
    const DurUruru savedSis = GlobData.sis;
    g_currentStar = &home;
    setGameState("RINDAK_RECRUITED", 0);
    ReplaceActivityWord(ACTIVITY_ENCOUNTER);
    GlobData.sis.difficulty = 0;
    ShipDescriptor normal = *Rindak_init();
    EXPECT_EQ(normal.maxThrust, 8);
    EXPECT_EQ(normal.thrustIncrement, 4);
    EXPECT_EQ(normal.turnWait, 4);
    EXPECT_EQ(normal.thrustWait, 3);
    EXPECT_EQ(normal.weaponWait, 10);  // a dart every 11 frames
    EXPECT_STREQ(normal.shipGraphicsKeys[0], "ship.rindak.graphics.oldscout.large");
    EXPECT_EQ(normal.specialGraphicsKeys[0], nullptr);
    GlobData.sis.difficulty = 2;
    ShipDescriptor hard = *Rindak_init();
    EXPECT_EQ(hard.maxThrust, 35);
    EXPECT_EQ(hard.specialGraphicsKeys[0], nullptr);
    // The two effects hang on different conditions. The slow engine needs difficulty 0 as well as
    // an unrecruited Rindak, as difficulty 2 already gave 35 above. The missing special graphics
    // need only the unrecruited state.
    setGameState("RINDAK_RECRUITED", 1);
    GlobData.sis.difficulty = 0;
    ShipDescriptor recruited = *Rindak_init();
    EXPECT_EQ(recruited.maxThrust, 35);
    EXPECT_STREQ(recruited.specialGraphicsKeys[0], "ship.rindak.graphics.destruct.large");
    setGameState("RINDAK_RECRUITED", 0);
    g_currentStar = savedStar;
    GlobData.sis = savedSis;
    luaVrn_uninitState();
}

// A release is the special key set in the old flags and clear in the new ones. From step 1 or step
// 2 it moves the counter to 3; without a release the counter stays.
TEST_F(RindakTest, ReleasesArmTheSelfDestruct)
{
    Element* e = Launch(Rindak_init, 0, Point{4000, 4000});
    StarShip* s = e->owner;
    uint8_t& arm = s->descriptor->captainAnimation[4];
    arm = 1;  // the captain window stepped it on the press
    s->oldStatusFlags = SHIP_SPECIAL;
    s->statusFlags = 0;
    s->descriptor->preprocess(e);
    EXPECT_EQ(arm, 3);
    arm = 2;
    s->descriptor->preprocess(e);
    EXPECT_EQ(arm, 3);
    s->oldStatusFlags = 0;
    s->descriptor->preprocess(e);  // no release: no change
    EXPECT_EQ(arm, 3);
}

TEST_F(RindakTest, SelfDestructHurtsByDistance)
{
    Element* rindak = Launch(Rindak_init, 0, Point{8000, 6000});
    // The last victim has exactly as many hit points as the blast takes, 10 at 90 pixels: it must
    // end at 0 with its life over. The one at 181 pixels lies just outside the radius and loses
    // nothing.
    struct Victim {
        int pixels;  // display pixels from the blast
        uint16_t hitPoints;
        uint16_t expectLeft;
        bool ends;
    };
    const Victim victims[] = {
        {0, 30, 30 - 19, false},
        {90, 30, 30 - 10, false},  // ((180 - 90) * 18) / 180 + 1
        {180, 30, 30 - 1, false},
        {181, 30, 30, false},
        {90, 10, 0, true},
    };
    std::vector<Element*> rocks;
    for (const Victim& v : victims) {
        // One display pixel is 4 world units at this scale, so 90 pixels put the rock at x 8360.
        Element* r = Rock(Point{int16_t(8000 + 4 * v.pixels), 6000});
        r->hitPoints = v.hitPoints;
        rocks.push_back(r);
    }
    StarShip* s = rindak->owner;
    // At step 5 postprocess ends the ship at once, but the rocks are hurt only when the element it
    // appended to the list dies. That death is called by hand below.
    s->descriptor->captainAnimation[4] = 5;
    s->descriptor->postprocess(rindak);
    EXPECT_EQ(s->descriptor->crew, 0);
    EXPECT_EQ(rindak->lifeSpan, 0);
    EXPECT_NE(rindak->stateFlags & EF_NO_COLLIDE, 0);
    Element* trigger = ElementOf(DisplayList.tail);
    ASSERT_NE(trigger, rindak);
    trigger->death(trigger);
    for (size_t i = 0; i < rocks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rocks[i]->hitPoints, victims[i].expectLeft);
        EXPECT_EQ(rocks[i]->lifeSpan == 0, victims[i].ends);
    }
}

}  // namespace

}  // namespace dravvi_rindak_test
