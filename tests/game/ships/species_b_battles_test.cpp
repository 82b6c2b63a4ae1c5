// Each of these species loads from the default content with its pictures
// and sounds, and fights a whole computer battle deterministically.
#include <gtest/gtest.h>

#include "core/text/string_table.h"
#include "game/battle/battle_harness.h"
#include "game/battle/battle_panel_hooks.h"
#include "game/battle/status_panels.h"
#include "graphics/frames/drawable.h"

namespace species_b_battles_test {

namespace {

// Checks a table of species against the default content and then lets each of them fight. The
// table drives two tests: one loads every ship and compares its pictures, sounds and strings with
// the row, the other runs a seeded battle twice and compares the frame hashes. The flagship and
// probe are loaded separately, because the flagship's look depends on the current activity. The
// last test plays a scripted battle and samples the crew after each frame through a plain function
// that writes to a global vector.
struct LoadRow {
    uint32_t species;
    const char* name;
    int weaponFrames;  // 0: none
    int specialFrames;
    int sounds;  // at least
};

// The order of the rows matters to the battles: the index gives the seed, 1000 + i, and the
// opponent five rows on. Row 8, Xandrel, wraps round to (8 + 5) % 13 = 0 and meets Dravvi. Adding
// or moving a row changes the pairings.
const LoadRow kSpecies[] = {
    {SPECIES_DRAVVI, "Dravvi", 4, 0, 8},     {SPECIES_RINDAK, "Rindak", 16, 5, 5},
    {SPECIES_OMBERLUX, "Omberlux", 0, 0, 5}, {SPECIES_KESSIK, "Kessik", 16, 16, 5},
    {SPECIES_NUVARI, "Nuvari", 16, 0, 5},    {SPECIES_LYSSANE, "Lyssane", 16, 0, 5},
    {SPECIES_BROGMASH, "Brogmash", 16, 10, 5}, {SPECIES_ZIBBIT, "Zibbit", 1, 64, 5},
    {SPECIES_XANDREL, "Xandrel", 16, 16, 5}, {SPECIES_HOLLEK, "Hollek", 16, 0, 5},
    {SPECIES_GANZ, "Ganz", 4, 4, 5},         {SPECIES_CORVATH, "Corvath", 16, 16, 5},
    {SPECIES_FENLIMBOP, "Fenlimbop", 8, 16, 5},
};

class SpeciesContent : public testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test tries to load ships
    // without content.
    void SetUp() override { ASSERT_TRUE(battletest::OpenBattleContent()); }
};

TEST_F(SpeciesContent, EachSpeciesLoadsWithItsOwnLook)
{
    for (const LoadRow& r : kSpecies) {
        SCOPED_TRACE(r.name);
        ShipDescriptor* d = LoadShip(r.species, 1);
        // Stops here on a failed load, since the lines below read through the pointer.
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(CountFrames(d->shipFrames[0]), 16);
        EXPECT_EQ(CountFrames(d->weaponFrames[0]), r.weaponFrames);
        EXPECT_EQ(CountFrames(d->specialFrames[0]), r.specialFrames);
        ASSERT_NE(d->sounds, nullptr);
        EXPECT_GE(int(d->sounds->count), r.sounds);
        EXPECT_NE(d->ditty, nullptr);
        EXPECT_NE(d->captainBackground, nullptr);
        EXPECT_GE(CountFrames(d->captainBackground), 15);
        ASSERT_NE(d->raceStrings, nullptr);
        EXPECT_GE(d->raceStrings->table->count, 21u);
        EXPECT_STREQ(StrEntry_text(StrEntry_atIndex(d->raceStrings, 2)), r.name);
        // Frees the ship before the next row is loaded. The last argument repeats the one given to
        // LoadShip: 1 here, 0 for the probe below.
        FreeShip(d, 1, 1);
    }
}

TEST_F(SpeciesContent, FlagshipAndProbeLoad)
{
    // LoadShip picks the flagship's form by the activity, so the word has to be set before each
    // load: weapons in an encounter, none in hyperspace.
    ReplaceActivityWord(ACTIVITY_ENCOUNTER);
    ShipDescriptor* f = LoadShip(SPECIES_FLAGSHIP, 1);
    ASSERT_NE(f, nullptr);
    EXPECT_GE(CountFrames(f->weaponFrames[0]), 21);
    EXPECT_EQ(CountFrames(f->shipFrames[0]), 16);
    FreeShip(f, 1, 1);
    ReplaceActivityWord(ACTIVITY_HYPERSPACE);
    ShipDescriptor* h = LoadShip(SPECIES_FLAGSHIP, 1);
    ASSERT_NE(h, nullptr);
    // 16 facings, then the warp frames of the arrival and departure.
    EXPECT_EQ(CountFrames(h->shipFrames[0]), 24);
    EXPECT_EQ(h->weaponFrames[0], nullptr);
    FreeShip(h, 1, 1);
    ReplaceActivityWord(ACTIVITY_NONE);
    ShipDescriptor* p = LoadShip(SPECIES_DRONE, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->shipClass, "xandrelprobe");
    EXPECT_NE(p->meleeIcons, nullptr);
    FreeShip(p, 1, 0);
}

// Computer against computer from a fixed seed: the battle stays within its
// frame bound and replays frame for frame.
TEST_F(SpeciesContent, EachSpeciesFightsTheSameBattleTwice)
{
    for (size_t i = 0; i < std::size(kSpecies); ++i) {
        const LoadRow& r = kSpecies[i];
        SCOPED_TRACE(r.name);
        battletest::BattleSetup s;
        s.seed = uint32_t(1000 + i);
        // The seed is tied to the row, so a failing species can be run again alone with the same
        // battle.
        s.sides[0].species = r.species;
        s.sides[1].species = kSpecies[(i + 5) % std::size(kSpecies)].species;
        s.maxFrames = 400;
        const battletest::BattleRun a = battletest::RunHeadlessBattle(s);
        const battletest::BattleRun b = battletest::RunHeadlessBattle(s);
        // Two battles that never started would have equal hashes, so at least one frame is
        // required.
        EXPECT_GT(a.frames, 0);
        EXPECT_LE(a.frames, s.maxFrames);
        EXPECT_EQ(a.hashes, b.hashes);
    }
}

}  // namespace

namespace {

std::vector<int> g_rindakCrew;

void RecordRindakCrew(int)
{
    // The cast from link to ship relies on the link being the first member of StarShip. An empty
    // queue or a missing descriptor is recorded as -1, which keeps it apart from a crew of 0. One
    // entry is pushed on every call, so the index in the vector is the frame.
    const QueueLink* l = g_sideShipQueues[0].head;
    const StarShip* s = l ? reinterpret_cast<const StarShip*>(l) : nullptr;
    g_rindakCrew.push_back(s && s->descriptor ? s->descriptor->crew : -1);
}

// Three presses of the special button: the first two arm, the third blows
// the scout up in the frame of the press.
TEST_F(SpeciesContent, RindakThirdPressDestroysTheShipInThatFrame)
{
    battletest::BattleSetup s;
    s.seed = 77;
    s.sides[0].species = SPECIES_RINDAK;
    s.sides[0].computer = false;
    s.sides[1].species = SPECIES_HOLLEK;
    s.sides[1].computer = false;
    s.maxFrames = 120;
    // One input word for each of the 120 frames, idle unless set below.
    s.sides[0].script.assign(120, 0);
    s.sides[1].script.assign(120, 0);
    // Each press lasts three frames, for example 40 to 42, and the idle frames up to 50 make the
    // next one a new press.
    for (int press : {40, 50, 60})
        for (int f = press; f < press + 3; ++f)
            s.sides[0].script[size_t(f)] = 0x10;
    s.afterFrame = RecordRindakCrew;
    // The vector is global, so entries from an earlier run would shift every index.
    g_rindakCrew.clear();
    // The captain window steps the arming state too (nothing is drawn).
    InstallBattlePanels();
    battletest::RunHeadlessBattle(s);
    // The panel hooks are global too. They are taken out before the checks, so a failed ASSERT
    // cannot leave them in place for later tests.
    SetBattlePanelOps(BattlePanelOps{});
    ASSERT_GT(g_rindakCrew.size(), 61u);
    // Frame 39 is the last before the first press and 59 the last before the third; 60 is the
    // frame in which the third goes down.
    EXPECT_EQ(g_rindakCrew[39], 6);
    EXPECT_EQ(g_rindakCrew[59], 6) << "two presses only arm it";
    EXPECT_EQ(g_rindakCrew[60], 0) << "the third press fires it at once";
}

}  // namespace

}  // namespace species_b_battles_test
