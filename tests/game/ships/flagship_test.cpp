// The flagship: characteristics built from the fitted modules, guns, point
// defence and the battle's crew written back.
#include "game/ships/flagship.h"

#include <algorithm>
#include <cmath>

#include "game/ships/ship_modules.h"
#include "game/state/game_state.h"
#include "game/ships/ship_harness.h"

namespace flagship_test {

namespace {

// Each kind of slot has its own value for empty, so the three must not be exchanged.
constexpr uint8_t kEmptyModule = 22, kEmptyDrive = 20, kEmptyJet = 21;

// Modules name their slot because a gun counts only at certain ones; thrusters and jets are plain
// counts, filled from slot 0 up.
struct Outfit {
    std::vector<std::pair<int, uint8_t>> modules;  // slot, id
    int thrusters;
    int jets;
};

// Writes the outfit straight into the global state that Flagship_init reads, so it must run before
// Load or Launch. All slots are emptied first, so nothing of an earlier outfit remains. Slots and
// counts are not checked against the array sizes. The 30 enlisted crew are what the crew checks
// below build on.
void Fit(const Outfit& o, uint8_t difficulty = 0)
{
    DurUruru& sis = GlobData.sis;
    std::fill(std::begin(sis.moduleSlots), std::end(sis.moduleSlots), kEmptyModule);
    std::fill(std::begin(sis.driveSlots), std::end(sis.driveSlots), kEmptyDrive);
    std::fill(std::begin(sis.jetSlots), std::end(sis.jetSlots), kEmptyJet);
    for (auto [slot, id] : o.modules)
        sis.moduleSlots[slot] = id;
    for (int i = 0; i < o.thrusters; ++i)
        sis.driveSlots[i] = 1;
    for (int i = 0; i < o.jets; ++i)
        sis.jetSlots[i] = 2;
    sis.difficulty = difficulty;
    sis.crewEnlisted = 30;
}

// Id 9 in slot 15 is this ship's single gun; the same id in slot 1 gives none, as the table below
// shows.
const Outfit kStartingShip{{{15, 9}, {1, 3}}, 2, 2};

class FlagshipTest : public ShipBench {
protected:
    void SetUp() override
    {
        ShipBench::SetUp();
        saved_ = GlobData.sis;
        g_optFlagshipColor = 0;
    }
    void TearDown() override
    {
        // The bench is torn down first and the saved state put back last, so that anything written
        // to it during the teardown is undone as well.
        ShipBench::TearDown();
        GlobData.sis = saved_;
    }
    // Valid only for a descriptor from Flagship_init, and only until its uninit, which sets
    // privateData to null.
    const FlagshipWeapons* Weapons(const ShipDescriptor* d) { return static_cast<FlagshipWeapons*>(d->privateData); }
    DurUruru saved_{};
};

TEST_F(FlagshipTest, StartingShipAtFactorZero)
{
    Fit(kStartingShip);
    ReplaceActivityWord(ACTIVITY_ENCOUNTER);
    ShipDescriptor* d = Load(Flagship_init);
    EXPECT_EQ(d->maxCrew, 51);
    EXPECT_EQ(d->crew, 31);  // the enlisted crew and the captain
    EXPECT_EQ(d->weaponEnergyCost, 3);
    EXPECT_EQ(d->maxThrust, 16);
    EXPECT_EQ(d->thrustIncrement, 4);
    EXPECT_EQ(d->thrustWait, 5);
    EXPECT_EQ(d->turnWait, 13);
    EXPECT_EQ(d->energy, d->maxEnergy);
    EXPECT_EQ(d->specialEnergyCost, 0);
    // 0x80 is one of the gun bits, which the table below reads through the mask 0x780. 0x2000 is
    // present here in an encounter and absent in fleet mode.
    EXPECT_EQ(d->shipFlags, 0x80 | 0x2000);
    EXPECT_EQ(d->weaponRange, 1152);
    ASSERT_NE(Weapons(d), nullptr);
    EXPECT_EQ(Weapons(d)->gunCount, 1);
    EXPECT_EQ(Weapons(d)->guns[0].damage, 2);
    EXPECT_EQ(Weapons(d)->guns[0].lifeSpan, 12);
    EXPECT_EQ(d->preprocess != nullptr && d->intelligence != nullptr && d->initWeapon != nullptr, true);
}

TEST_F(FlagshipTest, OutfitsGiveTheirCharacteristics)
{
    // specialCost serves two checks: the cost itself, and that the point-defence flag is set
    // exactly when the cost is above 0.
    struct Case {
        const char* name;
        Outfit outfit;
        uint8_t difficulty;
        int factor;
        uint16_t activity;
        int weaponCost, gunCount, specialCost, energyWait, maxThrust;
        uint16_t gunFlags;
    };
    // A ship without guns or tracking still has a weapon cost of 1. At hard the part above that
    // grows by half: the guns' 24 becomes 36, giving 37. Four tracking modules count as three, so
    // their 19 is 1 plus three times 6. Four gun modules make six guns, because a mount may hold
    // more than one.
    const Case cases[] = {
        {"no gun at any mount", {{{1, 3}}, 2, 2}, 0, 0, ACTIVITY_ENCOUNTER, 1, 0, 0, 10, 16, 0},
        {"guns off the mounts", {{{5, 11}, {12, 10}, {1, 9}}, 2, 0}, 0, 0, ACTIVITY_ENCOUNTER, 1, 0, 0, 10, 16, 0},
        {"level-3 guns at every mount",
         {{{15, 11}, {14, 11}, {13, 11}, {0, 11}}, 0, 0}, 0, 0, ACTIVITY_ENCOUNTER, 25, 6, 0, 10, 12, 0x780},
        {"level-3 guns at every mount, hard",
         {{{15, 11}, {14, 11}, {13, 11}, {0, 11}}, 0, 0}, 2, 0, ACTIVITY_ENCOUNTER, 37, 6, 0, 10, 12, 0x780},
        {"nine point-defence modules",
         {{{1, 13}, {2, 13}, {3, 13}, {4, 13}, {5, 13}, {6, 13}, {7, 13}, {8, 13}, {9, 13}}, 0, 0},
         0, 0, ACTIVITY_ENCOUNTER, 1, 0, 8, 10, 12, 0},
        {"four energy-wait modules", {{{1, 7}, {2, 7}, {3, 7}, {4, 7}}, 0, 0}, 0, 0, ACTIVITY_ENCOUNTER, 1, 0, 0, 4,
         12, 0},
        {"tracking, capped at three, hard",
         {{{1, 12}, {2, 12}, {3, 12}, {4, 12}}, 0, 0}, 2, 0, ACTIVITY_ENCOUNTER, 19, 0, 0, 10, 12, 0},
        {"hyperspace at factor 1, no thruster", {{}, 0, 0}, 0, 1, ACTIVITY_HYPERSPACE, 1, 0, 0, 10, 4, 0},
        {"hyperspace at factor 1, two thrusters", {{}, 2, 0}, 0, 1, ACTIVITY_HYPERSPACE, 1, 0, 0, 10, 12, 0},
        {"battle at factor 2", {{}, 0, 0}, 0, 2, ACTIVITY_ENCOUNTER, 1, 0, 0, 10, 48, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Outfit, factor and activity must all be set before Load, because the init derives the
        // whole descriptor from them.
        Fit(c.outfit, c.difficulty);
        ResolutionFactor = c.factor;
        ReplaceActivityWord(c.activity);
        ShipDescriptor* d = Load(Flagship_init);
        EXPECT_EQ(d->weaponEnergyCost, c.weaponCost);
        EXPECT_EQ(Weapons(d)->gunCount, c.gunCount);
        EXPECT_EQ(d->specialEnergyCost, c.specialCost);
        EXPECT_EQ((d->shipFlags & SHIPF_POINT_DEFENSE) != 0, c.specialCost > 0);
        EXPECT_EQ(d->energyWait, c.energyWait);
        EXPECT_EQ(d->maxThrust, c.maxThrust);
        EXPECT_EQ(d->shipFlags & 0x780, c.gunFlags);
    }
}

// The colour is looked up by the point-defence cost, which can reach 8 itself, so 0 to 8 all need
// an answer. Cost 8 repeats the colour of 7.
TEST_F(FlagshipTest, DefenceColourHasAnEntryForTheCappedCost)
{
    for (unsigned cost = 0; cost <= 8; ++cost) {
        const Color c = FlagshipDefenceColour(cost);
        EXPECT_EQ(c.r, 255);
        EXPECT_EQ(c.a, 255);
    }
    const Color last = FlagshipDefenceColour(8), seventh = FlagshipDefenceColour(7);
    EXPECT_EQ(last.g, seventh.g);
    EXPECT_EQ(last.b, seventh.b);
}

// With neither a gun nor a defence module, preprocess takes both keys out of the status flags and
// keeps both counters at 2. Should initWeapon be called all the same, it must report 0 elements.
TEST_F(FlagshipTest, WithoutGunsTheWeaponIsHeldAndFiresNothing)
{
    Fit({{{1, 3}}, 0, 0});
    ReplaceActivityWord(ACTIVITY_ENCOUNTER);
    Element* e = Launch(Flagship_init, 0, Point{4000, 4000});
    StarShip* s = e->owner;
    s->statusFlags |= SHIP_WEAPON | SHIP_SPECIAL;
    s->descriptor->preprocess(e);
    EXPECT_EQ(s->statusFlags & (SHIP_WEAPON | SHIP_SPECIAL), 0);
    EXPECT_EQ(s->weaponCounter, 2);
    EXPECT_EQ(s->specialCounter, 2);
    Element* out[MAX_WEAPON_ELEMENTS] = {};
    EXPECT_EQ(s->descriptor->initWeapon(e, out), 0);
}

// Postprocess only appends a relay; the relay's death looks for targets, takes the energy and
// makes the lasers. Two targets cost 8 together, not 8 each, so 42 falls to 34.
TEST_F(FlagshipTest, PointDefenceChargesOnceForAllTargetsInRange)
{
    Fit({{{1, 13}, {2, 13}}, 0, 0});
    ReplaceActivityWord(ACTIVITY_ENCOUNTER);
    Element* e = Launch(Flagship_init, 0, Point{4000, 4000});
    StarShip* s = e->owner;
    ShipDescriptor* d = s->descriptor;
    // At 4 world units to the pixel the rocks lie 50, 60 and 101 pixels away; the last is there to
    // be left out.
    Rock(Point{4000 + 4 * 50, 4000});
    Rock(Point{4000, 4000 - 4 * 60});
    Rock(Point{4000 + 4 * 101, 4000});  // out of range
    s->statusFlags |= SHIP_SPECIAL;
    const int before = CountElements();
    d->postprocess(e);
    ASSERT_EQ(CountElements(), before + 1);  // the relay
    Element* relay = ElementOf(DisplayList.tail);
    relay->death(relay);
    EXPECT_EQ(d->energy, 42 - 8);
    EXPECT_EQ(s->specialCounter, d->specialWait);
    // Calling death directly does not take the relay off the list, so it still counts beside the
    // two lasers.
    EXPECT_EQ(CountElements(), before + 1 + 2);
    Element* laser = ElementOf(DisplayList.tail);
    EXPECT_EQ(laser->mass, 2);
}

// The relay is made even when there is nothing to hit, so the charge has to wait until it has
// found a target. Energy and counter stay as they were.
TEST_F(FlagshipTest, PointDefenceWithNothingInRangeCostsNothing)
{
    Fit({{{1, 13}}, 0, 0});
    ReplaceActivityWord(ACTIVITY_ENCOUNTER);
    Element* e = Launch(Flagship_init, 0, Point{4000, 4000});
    ShipDescriptor* d = e->owner->descriptor;
    e->owner->statusFlags |= SHIP_SPECIAL;
    d->postprocess(e);
    Element* relay = ElementOf(DisplayList.tail);
    relay->death(relay);
    EXPECT_EQ(d->energy, 42);
    EXPECT_EQ(e->owner->specialCounter, 0);
}

// The battle crew includes the captain and the enlisted crew does not, so 12 aboard are written
// back as 11, in place of the 30 from Fit.
TEST_F(FlagshipTest, UninitWritesTheBattleCrewBack)
{
    Fit(kStartingShip);
    ReplaceActivityWord(ACTIVITY_ENCOUNTER);
    ShipDescriptor* first = Load(Flagship_init);
    ShipDescriptor* second = Load(Flagship_init);
    EXPECT_NE(first->privateData, second->privateData);  // each load owns its record
    second->crew = 12;
    second->uninit(second);
    EXPECT_EQ(second->privateData, nullptr);
    EXPECT_EQ(GlobData.sis.crewEnlisted, 11);
}

// Outside a battle the ship comes with a full crew of 50 whatever is enlisted: neither the 30 from
// Fit nor the captain's extra place counts.
TEST_F(FlagshipTest, FleetModeCountsNoCaptain)
{
    Fit(kStartingShip);
    ReplaceActivityWord(ACTIVITY_NONE);
    ShipDescriptor* d = Load(Flagship_init);
    EXPECT_EQ(d->crew, 50);
    EXPECT_EQ(d->maxCrew, 50);
    EXPECT_EQ(d->shipFlags & 0x2000, 0);
}

}  // namespace

namespace {

// The menu hook is a plain function pointer and carries no state, so the count is global and the
// test sets it to 0 itself.
int g_menuRuns = 0;
void CountMenuRun(void) { ++g_menuRuns; }

class FlagshipHyperspace : public FlagshipTest {
protected:
    void SetUp() override
    {
        // The base SetUp saves the state before Fit overwrites it. The launch comes last, since
        // the init chooses the hyperspace callbacks and graphics by the activity set here.
        FlagshipTest::SetUp();
        Fit({{}, 2, 0});
        ReplaceActivityWord(ACTIVITY_HYPERSPACE);
        // Hyperspace, not quasispace, whatever side of space an earlier test
        // left in the game state.
        setGameState("QUENDEL_SPACE_SIDE", 0);
        // -1 in both coordinates stands for no destination.
        GlobData.autopilotTargetX = GlobData.autopilotTargetY = -1;
        GlobData.sis.fuel = 500;
        Velocity_clear(&GlobData.ipVelocity);
        ship_ = Launch(Flagship_init, 0, kAt);
    }
    void TearDown() override
    {
        // The hook is cleared so that no later test runs this one's counter.
        g_runHyperspaceMenu = nullptr;
        FlagshipTest::TearDown();
    }
    int32_t Speed(void)
    {
        int32_t vx, vy;
        Velocity_getComponentsLong(&ship_->velocity, &vx, &vy);
        // The squares are taken as doubles, since a component of 50000 squared would already
        // overflow 32 bits.
        return int32_t(std::lround(std::sqrt(double(vx) * vx + double(vy) * vy)));
    }
    static constexpr Point kAt{4000, 4000};
    Element* ship_ = nullptr;
};

TEST_F(FlagshipHyperspace, HasOnlyTheFlightCallbacks)
{
    const ShipDescriptor* d = ship_->owner->descriptor;
    EXPECT_EQ(d->initWeapon, nullptr);
    EXPECT_EQ(d->intelligence, nullptr);
    EXPECT_STREQ(d->shipGraphicsKeys[0], "ship.flagship.graphics.hyperspace");
    EXPECT_EQ(d->weaponGraphicsKeys[0], nullptr);
    EXPECT_EQ(d->maxThrust, 12);  // (10 - 4 + 2 x 2) raised to the next multiple of 4
}

// With an empty tank preprocess removes the thrust key, so the engine adds no speed, and slows the
// ship itself. With fuel it leaves both key and velocity alone, as the second half checks.
TEST_F(FlagshipHyperspace, WithoutFuelThrustOnlySlowsTheShip)
{
    StarShip* s = ship_->owner;
    // Evaluated from left to right this is 320. The ship has to be moving for a loss of speed to
    // show.
    Velocity_setVector(&ship_->velocity, 10 * 32 / 32 * 32, 0);
    const int32_t before = Speed();
    GlobData.sis.fuel = 0;
    s->statusFlags = SHIP_THRUST;
    ship_->thrustWait = 0;
    s->descriptor->preprocess(ship_);
    EXPECT_EQ(s->statusFlags & SHIP_THRUST, 0);
    EXPECT_LT(Speed(), before);
    // With fuel the engine is left to thrust as for any ship.
    GlobData.sis.fuel = 100;
    s->statusFlags = SHIP_THRUST;
    const int32_t now = Speed();
    s->descriptor->preprocess(ship_);
    EXPECT_NE(s->statusFlags & SHIP_THRUST, 0);
    EXPECT_EQ(Speed(), now);
}

// A turn key by itself is enough to drop the destination, and both coordinates must go back to -1
// together.
TEST_F(FlagshipHyperspace, SteeringCancelsTheAutopilot)
{
    StarShip* s = ship_->owner;
    GlobData.autopilotTargetX = 100;
    GlobData.autopilotTargetY = 200;
    s->statusFlags = SHIP_LEFT;
    s->descriptor->preprocess(ship_);
    EXPECT_EQ(GlobData.autopilotTargetX, -1);
    EXPECT_EQ(GlobData.autopilotTargetY, -1);
}

TEST_F(FlagshipHyperspace, ArrivalWithinOneUnitClearsTheDestination)
{
    StarShip* s = ship_->owner;
    // Star-map position (500, 9999 - 300) at factor 0.
    GlobData.sis.logX = 500 * 16;
    GlobData.sis.logY = 300 * 16;
    GlobData.autopilotTargetX = 501;
    GlobData.autopilotTargetY = 9999 - 300 - 1;
    s->statusFlags = 0;
    s->descriptor->preprocess(ship_);
    EXPECT_EQ(GlobData.autopilotTargetX, -1);
    GlobData.autopilotTargetX = 503;
    GlobData.autopilotTargetY = 9999 - 300;
    s->descriptor->preprocess(ship_);
    EXPECT_EQ(GlobData.autopilotTargetX, 503);
}

// The pause between menus is kept in specialCounter. Nothing counts it down between the two
// postprocess calls here, so the second one finds it at 10 and leaves the menu closed though fire
// is still held.
TEST_F(FlagshipHyperspace, FireOpensTheMenuAtMostEveryTenFrames)
{
    StarShip* s = ship_->owner;
    g_menuRuns = 0;
    g_runHyperspaceMenu = CountMenuRun;
    s->statusFlags = SHIP_WEAPON;
    s->descriptor->postprocess(ship_);
    EXPECT_EQ(g_menuRuns, 1);
    EXPECT_EQ(s->specialCounter, 10);
    s->descriptor->postprocess(ship_);
    EXPECT_EQ(g_menuRuns, 1);
    // The weapon never fires in hyperspace: its counter only grows.
    const uint8_t weapon = s->weaponCounter;
    s->descriptor->preprocess(ship_);
    EXPECT_EQ(s->weaponCounter, weapon + 1);
}

}  // namespace

}  // namespace flagship_test
