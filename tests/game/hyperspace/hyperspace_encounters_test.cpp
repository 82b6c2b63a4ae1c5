// Alien groups in hyperspace: the daily roll, a new group's ships and place
// (and a place that cannot be found), and a group met, fought and written
// back after a scripted battle.
#include <gtest/gtest.h>

#include "fakes/manual_clock.h"
#include "fakes/scripted_input.h"
#include "game/state/game_hooks.h"
#include "game/battle/battle_sounds.h"
#include "game/battle/space_bodies.h"
#include "graphics/canvas/canvas.h"
#include "graphics/frames/draw_image.h"
#include "graphics/frames/drawable.h"
#include "game/world/battle_groups.h"
#include "game/world/system_visit.h"
#include "game/state/kernel_globals.h"
#include "core/resources/string_table_resources.h"
#include "core/text/string_table.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>
#include "game/state/escort_fleet.h"
#include "game/hyperspace/encounter_alert.h"
#include "game/hyperspace/encounter_battle.h"
#include "game/world/hyperspace_coords.h"
#include "game/hyperspace/hyperspace_graphics.h"
#include "game/hyperspace/quasispace.h"
#include "hyperspace_harness.h"

namespace hyperspace_encounters_test {

namespace {

class Encounters : public testing::Test {
protected:
    void SetUp() override
    {
        savedNoHome_ = g_optNoHQEncounters;
        savedSlaughter_ = g_optSlaughterMode;
        g_optNoHQEncounters = 0;
        ASSERT_TRUE(hypertest::StartGame());
        ResetDisplayList();
        PutFlagshipAt(3000, 3000);
        SetActivityFlags(IN_BATTLE);
        SeedGlobalRandom(99);
    }
    void TearDown() override
    {
        hypertest::EndGame();
        g_optNoHQEncounters = savedNoHome_;
        g_optSlaughterMode = savedSlaughter_;
    }
    // Only race `race` has a fleet: strength `strength` at (x, y).
    static RaceFleet* OnlyFleet(int race, uint16_t strength, int x, int y)
    {
        for (QueueLink* l = GlobData.raceQueue.head; l; l = l->succ)
            LinkAs<RaceFleet>(l)->strength = 0;
        RaceFleet* f = GetRaceFleet(uint16_t(race));
        f->strength = strength;
        f->locationX = int16_t(x);
        f->locationY = int16_t(y);
        return f;
    }
    static int Spawned(int rolls)
    {
        int n = 0;
        for (int i = 0; i < rolls; ++i) {
            SpawnHyperspaceEncounters();
            n += int(CountLinks(&GlobData.encounterQueue));
            ReinitQueue(&GlobData.encounterQueue);
        }
        return n;
    }
    static Encounter* NewEncounter(int race, int sx, int sy, uint16_t radius)
    {
        Encounter* e = EncounterOf(AllocLink(&GlobData.encounterQueue));
        *e = Encounter{};
        e->raceIndex = uint8_t(race);
        e->sphereX = int16_t(sx);
        e->sphereY = int16_t(sy);
        e->sphereRadius = radius;
        AppendLink(&GlobData.encounterQueue, &e->link);
        return e;
    }
    int32_t savedNoHome_ = 0, savedSlaughter_ = 0;
};

TEST_F(Encounters, AFleetCoversTheFlagshipInsideItsSphere)
{
    struct Case {
        int dx, dy;
        bool covered;
    };
    // Strength 10: radius 55.
    for (const Case c : {Case{54, 54, false}, Case{30, 30, true}, Case{0, 54, true}, Case{55, 0, false}}) {
        OnlyFleet(8, 10, 3000 + c.dx, 3000 - c.dy);
        const int n = Spawned(40);
        if (c.covered)
            EXPECT_GT(n, 0) << c.dx << "," << c.dy;
        else
            EXPECT_EQ(n, 0) << c.dx << "," << c.dy;
    }
}

TEST_F(Encounters, NoHomeEncountersLeavesTheEndlessScoutsOnly)
{
    g_optNoHQEncounters = 1;
    OnlyFleet(8, 500, 3000, 3000);
    EXPECT_EQ(Spawned(30), 0);
    g_optNoHQEncounters = 0;
    OnlyFleet(16, INFINITE_FLEET, 9000, 9000);
    setGameState("STARBASE_AVAILABLE", 0);
    SpawnHyperspaceEncounters();
    ASSERT_EQ(CountLinks(&GlobData.encounterQueue), 1u);
    EXPECT_EQ(EncounterOf(GlobData.encounterQueue.head)->encounterFlags, ENCOUNTER_ONE_SHOT);
    // An endless race never gets a second group while one is on its way.
    for (int i = 0; i < 10; ++i)
        SpawnHyperspaceEncounters();
    EXPECT_EQ(CountLinks(&GlobData.encounterQueue), 1u);
}

TEST_F(Encounters, ANewGroupHasItsShipsAndAPlaceInItsSphere)
{
    for (int i = 0; i < 30; ++i) {
        ReinitQueue(&GlobData.encounterQueue);
        ResetDisplayList();
        Encounter* e = NewEncounter(8, 3000, 3000, 300);
        UpdateHyperspaceEncounters();
        ASSERT_EQ(CountLinks(&GlobData.encounterQueue), 1u);
        EXPECT_GE(e->shipCount, 1);
        EXPECT_LE(e->shipCount, 5);
        const int dx = e->x - 3000, dy = e->y - 3000;
        EXPECT_LE(dx * dx + dy * dy, 300 * 300);
        EXPECT_EQ(e->logX, UniverseToLogX(e->x));
        EXPECT_NE(e->element, nullptr);
    }
}

// A sphere that misses the area around the flagship: the places drawn for
// the group are bounded and the group is dropped, with the same draws on
// every machine.
TEST_F(Encounters, AGroupWhosePlaceCannotBeFoundIsDropped)
{
    Encounter* e = NewEncounter(12, 9000, 9000, 10);  // exactly one ship: no composition draws
    (void)e;
    SeedGlobalRandom(1234);
    UpdateHyperspaceEncounters();
    EXPECT_EQ(CountLinks(&GlobData.encounterQueue), 0u);
    SeedGlobalRandom(1234);
    for (int i = 0; i < ENCOUNTER_PLACEMENT_TRIES; ++i)
        GlobalRandom();
    const uint32_t expected = GlobalRandom();
    SeedGlobalRandom(1234);
    NewEncounter(12, 9000, 9000, 10);
    UpdateHyperspaceEncounters();
    EXPECT_EQ(GlobalRandom(), expected);
}

TEST_F(Encounters, QuasispaceDropsTheGroupsWithoutElements)
{
    NewEncounter(8, 3000, 3000, 300);
    NewEncounter(9, 3000, 3000, 300);
    setGameState("QUENDEL_SPACE_SIDE", 3);
    UpdateHyperspaceEncounters();
    EXPECT_EQ(CountLinks(&GlobData.encounterQueue), 0u);
}

TEST_F(Encounters, ShipFleetIndexFindsItsEntryWhateverWasSkipped)
{
    ReinitQueue(&GlobData.npcShipQueue);
    ReinitQueue(&GlobData.escortQueue);
    // The fleet battle mode: no fleets behind the ships; nothing happens.
    ReplaceActivityWord(ACTIVITY_NONE);
    StarShip lone{};
    lone.side = 1;
    lone.fleetIndex = 0;
    lone.crew = 3;
    StoreBattleShipCrew(&lone);

    ReplaceActivityWord(ACTIVITY_ENCOUNTER);
    for (int i = 0; i < 3; ++i)
        AddShipToQueue(8, &GlobData.npcShipQueue, uint16_t(10 + i));
    AddEscortShips(4, 1);
    ShipFragment* escort = LinkAs<ShipFragment>(GlobData.escortQueue.tail);
    escort->slot = 5;
    BuildBattleSide(1);
    BuildBattleSide(0);
    // The second alien ship leaves the side queue (as a skipped or used-up
    // ship would): the third still maps to the third entry.
    QueueLink* second = GetLinkByIndex(&g_sideShipQueues[1], 1);
    RemoveLink(&g_sideShipQueues[1], second);
    StarShip* third = StarShipOf(GetLinkByIndex(&g_sideShipQueues[1], 1));
    EXPECT_EQ(third->fleetIndex, 2);
    third->crew = 1;
    StoreBattleShipCrew(third);
    EXPECT_EQ(LinkAs<ShipFragment>(GetLinkByIndex(&GlobData.npcShipQueue, 2))->crew, 1);
    EXPECT_EQ(LinkAs<ShipFragment>(GetLinkByIndex(&GlobData.npcShipQueue, 1))->crew, 11);
    // An escort by its bay; the flagship has no entry.
    StarShip* esc = nullptr;
    StarShip* flagship = nullptr;
    for (QueueLink* l = g_sideShipQueues[0].head; l; l = l->succ) {
        if (StarShipOf(l)->fleetIndex == 5)
            esc = StarShipOf(l);
        if (StarShipOf(l)->fleetIndex == 0xFFFF)
            flagship = StarShipOf(l);
    }
    ASSERT_NE(esc, nullptr);
    ASSERT_NE(flagship, nullptr);
    esc->crew = 2;
    StoreBattleShipCrew(esc);
    EXPECT_EQ(escort->crew, 2);
    flagship->crew = 7;
    StoreBattleShipCrew(flagship);
    ReinitQueue(&g_sideShipQueues[0]);
    ReinitQueue(&g_sideShipQueues[1]);
}

TEST_F(Encounters, SlaughterModeSparesEndlessFleetsAndTheNamedRaces)
{
    struct Case {
        int race;
        uint16_t strength;
        unsigned destroyed;
        uint16_t after;
        uint16_t alliance;
    };
    const Case cases[] = {
        {9, 100, 3, 97, 2}, {9, 3, 3, 0, 0}, {9, 2, 5, 0, 0}, {16, INFINITE_FLEET, 3, INFINITE_FLEET, 2},
        {13, INFINITE_FLEET, 2, INFINITE_FLEET, 2}, {12, 50, 4, 50, 2}, {8, 50, 4, 50, 2}, {4, 50, 4, 50, 2},
        {13, 0, 4, 0, 2},
    };
    for (const Case& c : cases) {
        RaceFleet* f = GetRaceFleet(uint16_t(c.race));
        f->strength = c.strength;
        f->allianceState = 2;
        ApplySlaughterLoss(uint16_t(c.race), c.destroyed);
        EXPECT_EQ(f->strength, c.after) << "race " << c.race;
        EXPECT_EQ(f->allianceState, c.alliance) << "race " << c.race;
    }
}

TEST_F(Encounters, TallyValues)
{
    // A ship is worth an eighth of its price (cost x 100), twice that for
    // race 12, and 550 for race 16 whatever its price.
    const MasterShip* ship12 = FindMasterShip(GetRaceFleet(12)->speciesId);
    const MasterShip* ship3 = FindMasterShip(GetRaceFleet(3)->speciesId);
    ASSERT_NE(ship12, nullptr);
    ASSERT_NE(ship3, nullptr);
    ASSERT_GT(ship12->cost, 0);
    EXPECT_EQ(TallyShipValue(16), 550);
    EXPECT_EQ(TallyShipValue(12), ship12->cost * 100 / 8 * 2);
    EXPECT_EQ(TallyShipValue(3), ship3->cost * 100 / 8);
}

TEST(EncounterAlert, IconRing)
{
    struct Case {
        int k, f;
        int16_t x, y;
    };
    const Case cases[] = {{0, 0, 10, 51}, {9, 0, -44, -27}, {3, 2, -132, 160}, {10, 0, 0, 0}};
    for (const Case& c : cases) {
        int16_t x, y;
        EncounterIconOffset(c.k, c.f, &x, &y);
        if (c.k < 10) {
            EXPECT_EQ(x, c.x) << c.k;
            EXPECT_EQ(y, c.y) << c.k;
        } else {
            // The second ring lies 18 units further out on the same ray.
            int16_t x0, y0;
            EncounterIconOffset(c.k - 10, c.f, &x0, &y0);
            const int d0 = x0 * x0 + y0 * y0, d1 = x * x + y * y;
            EXPECT_GT(d1, d0);
            EXPECT_EQ((x > 0) == (x0 > 0), true);
        }
    }
}

TEST_F(Encounters, APeacefulEndLeavesTheFleets)
{
    ReinitQueue(&GlobData.npcShipQueue);
    AddShipToQueue(8, &GlobData.npcShipQueue, 0);
    ReplaceActivityWord(ACTIVITY_HYPERSPACE);
    BuildBattleSide(1);
    setGameState("BATTLE_SEGUE", 0);
    EndEncounter();
    EXPECT_EQ(CountLinks(&GlobData.npcShipQueue), 1u);
    EXPECT_EQ(CountLinks(&g_sideShipQueues[1]), 0u);
}

// A meeting in a system that ends in peace sends no race after the
// flagship, also when a battle with the same race did before; a battle
// sends the race fought.
TEST_F(Encounters, OnlyABattleSendsTheRaceMetAfterTheFlagship)
{
    struct Case {
        const char* what;
        uint32_t segue;
        int16_t pursuer;
    } cases[] = {{"a talk ending in peace", 0, -1}, {"a battle", 1, 8}};
    for (const Case& c : cases) {
        ReinitQueue(&GlobData.npcShipQueue);
        AddShipToQueue(8, &GlobData.npcShipQueue, 0);
        ReplaceActivityWord(ACTIVITY_SOLAR_SYSTEM);
        g_lastEncounterRace = 8;  // left by an earlier battle with the race
        BuildBattleSide(1);
        EXPECT_EQ(g_lastEncounterRace, -1) << c.what;
        setGameState("BATTLE_SEGUE", c.segue);
        BattleShipsLeft[0] = BattleShipsLeft[1] = 1;  // nobody won: no tally
        EndEncounter();
        EXPECT_EQ(g_lastEncounterRace, c.pursuer) << c.what;
        EXPECT_EQ(getGameState("BATTLE_SEGUE"), 0u) << c.what;
    }
    g_lastEncounterRace = -1;
    setGameState("ESCAPE_COUNTER", 0);
    ReinitQueue(&GlobData.npcShipQueue);
    ReplaceActivityWord(ACTIVITY_HYPERSPACE);
}

// The quick-load key as the game answers it when a quick save is there:
// the load is marked in the activity word for the game loop.
void MarkQuickLoad(void) { SetActivityFlags(CHECK_LOAD | START_INTERPLANETARY); }

// The quick-load key during the tally of a won battle (the battle is over,
// so the key is let through): the tally's fades, flashes and waits for a
// key end at once, and the destroyed ships still leave the group. The key
// is a tap whose press and release the event pump took in one go: only its
// press latch is seen, so no key stays held to hurry the tally along.
TEST_F(Encounters, TheQuickLoadKeyCutsTheVictoryTallyShort)
{
    void (*savedHook)(void) = g_gameHooks.requestQuickLoad;
    g_gameHooks.requestQuickLoad = MarkQuickLoad;
    {
        fakes::ManualClock clock(2000);
        fakes::ScriptedInput input;  // its alarms, and the cells released at the end
        Alarm_addAt(2100, [](void*) { ImmediateInputState[MenuCell(KEY_MENU_QUICKLOAD)] = CONTROL_PRESS_LATCH; },
                    nullptr);
        ClearActivityFlags(IN_BATTLE);
        ReplaceActivityWord(ACTIVITY_HYPERSPACE);
        ReinitQueue(&GlobData.npcShipQueue);
        for (int i = 0; i < 3; ++i) {
            ShipFragment* f = AddShipToQueue(8, &GlobData.npcShipQueue, 0);
            ASSERT_NE(f, nullptr);
            f->crew = 0;
        }
        setGameState("BATTLE_SEGUE", 1);
        BattleShipsLeft[0] = 1;  // the player won
        BattleShipsLeft[1] = 0;
        ResetInputSnapshots();
        EndEncounter();
        EXPECT_TRUE(ActivityFlagsSet(CHECK_LOAD)) << "the key was not seen during the tally";
        EXPECT_LT(clock.nowMs(), 2600u) << "the tally went on after the load was marked";
        EXPECT_EQ(CountLinks(&GlobData.npcShipQueue), 0u);
    }
    g_gameHooks.requestQuickLoad = savedHook;
    g_lastEncounterRace = -1;
    ReplaceActivityWord(ACTIVITY_HYPERSPACE);
}

// A group closes in on the flagship and the flight ends in a meeting; the
// group's ships fight a scripted battle and what is left of them is written
// back into the group.
TEST_F(Encounters, AGroupIsMetFoughtAndStoredBack)
{
    fakes::ManualClock clock(2000);
    ClearActivityFlags(IN_BATTLE);
    Encounter* e = NewEncounter(8, 3000, 3010, 200);
    (void)e;
    GlobData.shipFacing = 1;
    const hypertest::FlightRun run = hypertest::Fly([](int) { return uint8_t(0); }, 3000);
    ASSERT_TRUE(run.ended);
    ASSERT_TRUE(GameActivity.load() & START_ENCOUNTER);
    Encounter* met = EncounterOf(GlobData.encounterQueue.head);
    ASSERT_NE(met, nullptr);
    EXPECT_EQ(met->raceIndex, 8);
    EXPECT_EQ(met->element, nullptr);
    const int ships = met->shipCount;
    ASSERT_GE(ships, 1);

    // The meeting as the conversation runs it: the group's ships fight.
    ReinitQueue(&GlobData.npcShipQueue);
    for (int i = 0; i < ships; ++i)
        AddShipToQueue(met->ships[i].raceIndex, &GlobData.npcShipQueue, met->ships[i].crew);
    ReplaceActivityWord(ACTIVITY_HYPERSPACE);
    setGameState("BATTLE_SEGUE", 1);
    // The flagship alone on the player's side, whatever escort the new game
    // gave under the ship-store option an earlier test left: with an escort
    // the player's pick-ship window would open and wait for keys.
    ReinitQueue(&GlobData.escortQueue);
    BuildBattleSide(1);
    BuildBattleSide(0);
    EXPECT_EQ(int(CountLinks(&g_sideShipQueues[1])), ships);
    ReplaceActivityWord(ACTIVITY_ENCOUNTER);
    g_battleSpeed = 0xFF00;
    for (int side = 0; side < 2; ++side) {
        g_playerControl[side] = CONTROL_COMPUTER_FLIES;
        PlayerInput[side] = NewComputerInputContext(uint16_t(side));
    }
    MenuLoopState* record = BeginBattle(nullptr);
    ASSERT_NE(record, nullptr);
    for (int f = 0; f < 2500 && BattleFrameUnpaced(record); ++f) {
    }
    FinishBattle(true);
    ClearPlayerInputAll();
    // Every alien ship that left the battle wrote its crew back by its place.
    for (QueueLink* l = g_sideShipQueues[1].head; l; l = l->succ) {
        const StarShip* s = StarShipOf(l);
        if (s->speciesId == 0) {
            const ShipFragment* entry = LinkAs<ShipFragment>(GetLinkByIndex(&GlobData.npcShipQueue, s->fleetIndex));
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->crew, s->crew);
        }
    }
    ReplaceActivityWord(ACTIVITY_HYPERSPACE);
    FreeBattlePlanetFrames();
    ReinitQueue(&g_sideShipQueues[0]);
    ReinitQueue(&g_sideShipQueues[1]);
}

// Under the extended rules a battle in orbit of a moon is fought over the
// moon: the platform's moon (type 254) gives its scenery and its name.
TEST_F(Encounters, AnExtendedBattleInOrbitOfAMoonIsFoughtOverTheMoon)
{
    auto visit = std::make_unique<SystemVisit>();
    visit->planets[2].parent = &visit->sun;
    visit->moons[1].parent = &visit->planets[2];
    visit->moons[1].type = 254;
    visit->nearWorld = &visit->moons[1];
    SystemVisit* savedVisit = g_systemVisit;
    g_systemVisit = visit.get();
    StringEntry* savedStrings = GameStrings;
    GameStrings = StringTable_firstEntry(LoadStringTableResource("text.kelvast"));
    ASSERT_NE(GameString(437), nullptr);
    ReinitQueue(&GlobData.npcShipQueue);
    AddShipToQueue(8, &GlobData.npcShipQueue, 0);
    ReplaceActivityWord(ACTIVITY_SOLAR_SYSTEM);
    setGameState("BATTLE_PLANET", 3);
    std::snprintf(GlobData.sis.planetName, sizeof GlobData.sis.planetName, "%s", "Old Name");
    for (uint8_t extended : {0, 1}) {
        GlobData.sis.extended = extended;
        BuildBattleSide(1);
        EXPECT_NE(BattlePlanetFrames[0], nullptr);
        if (extended) {
            EXPECT_STREQ(GlobData.sis.planetName, GameString(437));
            EXPECT_EQ(BattlePlanetFrames[1], nullptr) << "the scenery is one frame, not three planet sizes";
        } else {
            EXPECT_STREQ(GlobData.sis.planetName, "Old Name");
            EXPECT_NE(BattlePlanetFrames[1], nullptr) << "the picked planet in its three sizes";
        }
        FreeBattlePlanetFrames();
    }
    GlobData.sis.extended = 0;
    g_systemVisit = savedVisit;
    StringTable_destroy(StrEntry_table(GameStrings));
    GameStrings = savedStrings;
    ReinitQueue(&g_sideShipQueues[1]);
}

// The picture of a battle planet's large frame, to tell two planet types
// apart.
uint32_t PictureHash(const Frame* f)
{
    uint32_t h = 2166136261u;
    if (!f || !f->image || !f->image->normal)
        return 0;
    for (int y = 0; y < f->extent.height; ++y)
        for (int x = 0; x < f->extent.width; ++x) {
            const Color c = KMX_DrawCanvas_GetPixel(f->image->normal, x, y);
            for (uint8_t b : {c.r, c.g, c.b, c.a})
                h = (h ^ b) * 16777619u;
        }
    return h;
}

// An ordinary moon's battle, under the extended rules, is fought over that
// moon's own type; under the normal rules over the battle planet picked for
// the system. The moon's name is not replaced.
TEST_F(Encounters, AnExtendedBattleInOrbitOfAnOrdinaryMoonIsFoughtOverItsType)
{
    auto visit = std::make_unique<SystemVisit>();
    visit->planets[2].parent = &visit->sun;
    visit->moons[1].parent = &visit->planets[2];
    visit->moons[1].type = 5;
    visit->nearWorld = &visit->moons[1];
    SystemVisit* savedVisit = g_systemVisit;
    g_systemVisit = visit.get();
    ReinitQueue(&GlobData.npcShipQueue);
    AddShipToQueue(8, &GlobData.npcShipQueue, 0);
    ReplaceActivityWord(ACTIVITY_SOLAR_SYSTEM);
    setGameState("BATTLE_PLANET", 3);
    LoadBattlePlanetFrames(5);
    const uint32_t moonType = PictureHash(BattlePlanetFrames[0]);
    LoadBattlePlanetFrames(3);
    const uint32_t battlePlanet = PictureHash(BattlePlanetFrames[0]);
    FreeBattlePlanetFrames();
    ASSERT_NE(moonType, 0u);
    ASSERT_NE(moonType, battlePlanet) << "the two types must look different for this test";
    std::snprintf(GlobData.sis.planetName, sizeof GlobData.sis.planetName, "%s", "Old Name");
    for (uint8_t extended : {0, 1}) {
        GlobData.sis.extended = extended;
        BuildBattleSide(1);
        EXPECT_EQ(PictureHash(BattlePlanetFrames[0]), extended ? moonType : battlePlanet) << int(extended);
        EXPECT_NE(BattlePlanetFrames[2], nullptr) << "three sizes of an ordinary type";
        EXPECT_STREQ(GlobData.sis.planetName, "Old Name");
        FreeBattlePlanetFrames();
    }
    GlobData.sis.extended = 0;
    g_systemVisit = savedVisit;
    ReinitQueue(&g_sideShipQueues[1]);
}

// A group turns toward the flagship every fourth frame: a turn of 3 or more
// facings takes 2 facings at half speed, a smaller one 1 facing at full
// speed, either way round.
TEST_F(Encounters, AGroupSteersTowardTheFlagshipTwoFacingsAtHalfSpeed)
{
    struct Case {
        int off;       // facings from the course to the flagship
        int turnedTo;  // facings off after the turn
        bool half;
    };
    for (const Case c : {Case{3, 1, true}, Case{1, 0, false}, Case{-3, -1, true}, Case{-1, 0, false},
                         Case{5, 3, true}}) {
        ReinitQueue(&GlobData.encounterQueue);
        ResetDisplayList();
        Encounter* E = NewEncounter(8, 3000, 3000, 2000);
        UpdateHyperspaceEncounters();  // composed, placed and shown
        ASSERT_NE(E->element, nullptr);
        E->x = 3200;
        E->y = 3000;
        E->logX = UniverseToLogX(E->x);
        E->logY = UniverseToLogY(E->y);
        E->appearCounter = 0;
        Element* e = E->element;
        e->death = nullptr;
        const int g = (AngleFromDelta(3000 - 3200, 0) + 2) >> 2;
        Velocity_setVector(&e->velocity, 4, (g + c.off) & 15);
        e->thrustWait = 0;
        UpdateHyperspaceEncounters();
        ASSERT_EQ(E->element, e) << c.off;
        EXPECT_EQ((e->velocity.travelAngle + 2) >> 2 & 15, (g + c.turnedTo) & 15) << c.off;
        int32_t vx, vy;
        Velocity_getComponentsLong(&e->velocity, &vx, &vy);
        const int32_t speed = EncounterSpeed(8);
        const double magnitude = std::sqrt(double(vx) * vx + double(vy) * vy);
        EXPECT_NEAR(magnitude, c.half ? speed / 2 : speed, speed / 16.0) << c.off;
        EXPECT_EQ(e->thrustWait, 3);
        // The next three frames keep the course.
        Velocity_setVector(&e->velocity, 4, (g + 4) & 15);
        const uint16_t away = e->velocity.travelAngle;
        for (int frame = 0; frame < 3; ++frame)
            UpdateHyperspaceEncounters();
        EXPECT_EQ(e->velocity.travelAngle, away) << "no turn before the fourth frame: " << c.off;
        UpdateHyperspaceEncounters();
        EXPECT_NE(e->velocity.travelAngle, away) << "the fourth frame turns again: " << c.off;
    }
}

// A group pushed out of its sphere fades out over its frames, one every
// second frame, and is removed at -9; one that falls off the radar is
// removed at once.
TEST_F(Encounters, AGroupLeavingItsSphereFadesOutAndOneOffTheRadarGoesAtOnce)
{
    ReinitQueue(&GlobData.encounterQueue);
    ResetDisplayList();
    Encounter* E = NewEncounter(8, 3000, 3000, 100);
    UpdateHyperspaceEncounters();
    ASSERT_NE(E->element, nullptr);
    E->appearCounter = 0;
    E->element->death = nullptr;
    E->x = 3000 + 100 + 100;  // at sphereRadius + 100: outside
    E->y = 3000;
    E->logX = UniverseToLogX(E->x);
    E->logY = UniverseToLogY(E->y);
    E->element->thrustWait = 5;
    Velocity_clear(&E->element->velocity);
    UpdateHyperspaceEncounters();
    ASSERT_EQ(CountLinks(&GlobData.encounterQueue), 1u);
    EXPECT_EQ(E->appearCounter, -1);
    EXPECT_EQ(E->element->death, EncounterFadeStep);
    int frames = 0;
    while (CountLinks(&GlobData.encounterQueue) == 1 && frames < 100) {
        Element* e = E->element;
        UpdateHyperspaceEncounters();
        if (CountLinks(&GlobData.encounterQueue) == 0)
            break;
        EncounterFadeStep(e);  // its life span ran out: the fade goes on
        ++frames;
    }
    EXPECT_EQ(CountLinks(&GlobData.encounterQueue), 0u);
    EXPECT_GE(frames, 8);
    EXPECT_LE(frames, 18) << "8 counts, one every second frame";

    // Off the radar: gone in the same frame.
    ResetDisplayList();
    E = NewEncounter(8, 3000, 3000, 2000);
    UpdateHyperspaceEncounters();
    ASSERT_NE(E->element, nullptr);
    E->appearCounter = 0;
    E->element->death = nullptr;
    E->x = 3000 + ElementAreaHalfWidth() + 50;
    E->logX = UniverseToLogX(E->x);
    E->element->thrustWait = 5;
    Velocity_clear(&E->element->velocity);
    UpdateHyperspaceEncounters();
    EXPECT_EQ(CountLinks(&GlobData.encounterQueue), 0u);
}

// "Moving hyperstars" at the largest resolution: a group met and left
// behind waits 108 counts, materialises through the last 18 frames of the
// star frames, loops frames 139..169 while steady and, pushed out of its
// sphere, fades out from the first frame back through 187..170.
TEST(AnimatedEncounters, AGroupMetMaterialisesLoopsAndFadesThroughItsFrames)
{
    const int32_t savedOption = g_optHyperStars, savedNoHome = g_optNoHQEncounters;
    g_optHyperStars = 1;
    g_optNoHQEncounters = 1;
    ASSERT_TRUE(hypertest::StartGame(2));
    for (QueueLink* l = GlobData.raceQueue.head; l; l = l->succ)
        LinkAs<RaceFleet>(l)->strength = 0;  // no other group appears
    PutFlagshipAt(3000, 3000);
    GlobData.sis.fuel = 100000;
    ReinitQueue(&GlobData.encounterQueue);
    Encounter* E = EncounterOf(AllocLink(&GlobData.encounterQueue));
    *E = Encounter{};
    E->raceIndex = 8;
    E->sphereX = E->sphereY = 3000;
    E->sphereRadius = 400;
    E->encounterFlags = ENCOUNTER_MET;
    E->shipCount = 2;
    E->x = 3120;
    E->y = 3000;
    E->logX = UniverseToLogX(E->x);
    E->logY = UniverseToLogY(E->y);
    AppendLink(&GlobData.encounterQueue, &E->link);

    std::vector<int> appearing, steady, fading;
    int firstCounter = 0;
    bool pushedOut = false;
    auto record = [](std::vector<int>& v, const Element* e) {
        const int index = e->currentFrame ? e->currentFrame->index : -1;
        if (v.empty() || v.back() != index)
            v.push_back(index);
    };
    hypertest::Fly([](int) { return uint8_t(0); }, 400, [&](int frame) {
        if (!GlobData.encounterQueue.head)
            return false;  // the faded group is gone
        const Element* e = E->element;
        if (!e)
            return true;
        if (frame == 0)
            firstCounter = E->appearCounter;
        if (pushedOut) {
            record(fading, e);
        } else if (e->death) {
            record(appearing, e);
        } else {
            record(steady, e);
            if (steady.size() == 5) {
                // Push the group past its sphere (it keeps steering toward
                // the flagship): it starts fading next frame.
                E->x = int16_t(E->sphereX + E->sphereRadius + 110);
                E->logX = UniverseToLogX(E->x);
                pushedOut = true;
            }
        }
        return true;
    });
    EXPECT_EQ(GlobData.encounterQueue.head, nullptr) << "the fade-out ends by removing the group";
    EXPECT_EQ(firstCounter, 108);
    std::vector<int> expectAppearing;
    for (int i = 170; i <= 187; ++i)
        expectAppearing.push_back(i);
    EXPECT_EQ(appearing, expectAppearing);
    ASSERT_EQ(steady.size(), 5u);
    for (size_t i = 0; i < steady.size(); ++i) {
        EXPECT_GE(steady[i], 139);
        EXPECT_LE(steady[i], 169);
        if (i > 0) {
            EXPECT_EQ(steady[i], steady[i - 1] == 169 ? 139 : steady[i - 1] + 1);
        }
    }
    std::vector<int> expectFading{0};
    for (int i = 187; i >= 170; --i)
        expectFading.push_back(i);
    ASSERT_GE(fading.size(), 17u);
    EXPECT_EQ(std::vector<int>(fading.begin(), fading.begin() + 17),
              std::vector<int>(expectFading.begin(), expectFading.begin() + 17));
    ReinitQueue(&GlobData.encounterQueue);
    FreeHyperspaceGraphics();
    hypertest::EndGame();
    g_optHyperStars = savedOption;
    g_optNoHQEncounters = savedNoHome;
}

// The battle of a meeting, run whole as the conversation runs it: the
// computer fights for the flagship, and hits and explosions play from the
// shared battle sound bank, which is given back when the battle ends.
namespace battlesound {
int g_sharedBankSounds = 0;
void Observe(SoundBank* bank, int, Element*)
{
    if (bank && bank == BattleSounds && ++g_sharedBankSounds == 3)
        SetActivityFlags(CHECK_ABORT);  // enough heard: the battle may end
}
}  // namespace battlesound

TEST_F(Encounters, AnEncounterBattleSoundsItsHitsFromTheSharedBank)
{
    fakes::ManualClock clock(2000);
    ReinitQueue(&GlobData.npcShipQueue);
    AddShipToQueue(8, &GlobData.npcShipQueue, 0);
    ReinitQueue(&GlobData.escortQueue);
    ReplaceActivityWord(ACTIVITY_HYPERSPACE);
    BuildBattleSide(1);
    BuildBattleSide(0);
    const uint8_t soundFlags = GlobData.SoundFlags;
    GlobData.SoundFlags = uint8_t(soundFlags | 0x20);  // the computer fights, unpaced
    g_playerControl[1] = CONTROL_COMPUTER_FLIES;
    PlayerInput[1] = NewComputerInputContext(1);
    ASSERT_EQ(BattleSounds, nullptr);
    // The battle first waits for every sound to end, and no mixer runs here
    // to end the effects an earlier test may have started.
    StopAllEffectChannels();
    ASSERT_FALSE(IsAnySoundPlaying()) << "a stream is left playing";
    battlesound::g_sharedBankSounds = 0;
    SetBattleSoundObserver(battlesound::Observe);
    RunEncounterBattle();
    SetBattleSoundObserver(nullptr);
    EXPECT_GE(battlesound::g_sharedBankSounds, 3);
    EXPECT_EQ(BattleSounds, nullptr) << "the bank is given back after the battle";
    EXPECT_EQ(CurrentActivity(), ACTIVITY_HYPERSPACE) << "the activity is put back";
    EXPECT_EQ(GlobData.sis.crewEnlisted, CREW_GAME_LOST) << "an aborted battle ends the game";
    GlobData.SoundFlags = soundFlags;
    ClearActivityFlags(CHECK_ABORT);
    ClearPlayerInputAll();
    FreeBattlePlanetFrames();
    ReinitQueue(&g_sideShipQueues[0]);
    ReinitQueue(&g_sideShipQueues[1]);
}

}  // namespace

}  // namespace hyperspace_encounters_test
