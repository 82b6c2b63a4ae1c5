/*
 * Builds the state of a new game, mainly in GlobData, and takes it down again. The order of the
 * steps counts: making the star map settles the final seed, the master ship list is reloaded if
 * the seed changed, and only then do the race records copy their ship data from that list. Start
 * options are numbers where 0 leaves a value alone and 1 clears it. Race records made from the
 * list share its handles, while the last record in the queue owns its own, and teardown relies on
 * that position.
 */
#include "game/kernel/game_start.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/options/option_globals.h"
#include "core/runtime/log.h"
#include "core/startup/startup_globals.h"
#include "core/text/string_table.h"
#include "game/battle/ship_descriptor.h"
#include "game/world/battle_groups.h"
#include "game/world/fleet_seeding.h"
#include "game/world/starmap_seeding.h"
#include "game/world/system_visit.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"
#include "game/state/star_data.h"
#include "game/state/state_files.h"
#include "game/ui/flagship_panel.h"
#include "game/ui/screen_frame.h"
#include "graphics/frames/drawable.h"

namespace {

// The fields a race record takes from its species' ship: from the master
// ship list for the fleet species, from a loaded descriptor for the last one.
struct RaceShipFields {
    uint16_t crew, maxCrew;
    uint8_t maxEnergy;
    StringEntry* raceStrings;
    Frame* icons;
    Frame* meleeIcons;
    uint16_t fleetStrength;
    int16_t homeX, homeY;
};

// MasterShip and ShipDescriptor use the same member names, so one template reads either of them.
template <typename Ship>
RaceShipFields FieldsOf(const Ship& s)
{
    return {s.crew, s.maxCrew, s.maxEnergy, s.raceStrings, s.icons, s.meleeIcons, s.fleetStrength, s.homeX, s.homeY};
}

// Turns a ship's frame into the drawable a race record keeps. A null frame gives a null handle,
// which FreeRaceHandles skips.
Drawable* OwnerOf(Frame* frame) { return frame ? GetOwningDrawable(frame) : nullptr; }

// Frees the handles a race record owns (the last race's).
void FreeRaceHandles(RaceFleet* f)
{
    if (f->meleeIcons)
        DeleteDrawable(f->meleeIcons);
    if (f->icons)
        DeleteDrawable(f->icons);
    // The record keeps a single entry, but what has to be destroyed is the table it belongs to.
    if (f->raceStrings)
        StringTable_destroy(f->raceStrings->table);
    // Cleared so that a second call on the same record frees nothing twice.
    f->meleeIcons = f->icons = nullptr;
    f->raceStrings = nullptr;
}

// Copies handles, not what they refer to, so a record filled from the master list must not go
// through FreeRaceHandles. The home position is stored as the known location, from which
// AppendRace sets the real one.
void FillRace(RaceFleet* f, const RaceShipFields& m)
{
    f->crew = m.crew;
    f->maxCrew = m.maxCrew;
    f->maxEnergy = m.maxEnergy;
    f->raceStrings = m.raceStrings;
    f->icons = OwnerOf(m.icons);
    f->meleeIcons = OwnerOf(m.meleeIcons);
    f->strength = m.fleetStrength;
    f->knownLocationX = m.homeX;
    f->knownLocationY = m.homeY;
}

// Takes a record from the race queue without linking it in, so AppendRace must follow. Clearing
// the whole record wipes its link too and therefore has to come before the append.
RaceFleet* NewRace(uint32_t species)
{
    auto* f = LinkAs<RaceFleet>(AllocLink(&GlobData.raceQueue));
    *f = RaceFleet{};
    f->speciesId = species;
    // The class word stays with the master ship list; the record keeps the
    // species it was made from.
    f->shipIdWord = species;
    return f;
}

// Runs after FillRace, because the location is copied from the known location set there. A race
// without ship data goes in with the zeros NewRace left.
void AppendRace(RaceFleet* f)
{
    SeedFleet(f, g_plotMap);
    f->growth = 0;
    f->known = 0;
    f->allianceState = 2;
    f->daysLeft = 0;
    f->locationX = f->knownLocationX;
    f->locationY = f->knownLocationY;
    f->growthError = 0x7F;
    f->arrivalEvent = 255;
    f->shipsAvailable = g_optUnlockShips ? 1 : 0;
    AppendLink(&GlobData.raceQueue, &f->link);
}

}  // namespace

// The queue holds species 1 to FLEET_SPECIES_COUNT, then the second SPECIES_CORVATH fleet, then
// SPECIES_DRONE. The drone record must stay last: RebuildRaceQueue and UninitGameStructures free
// the handles of whichever record is at the tail, and any other record's handles belong to the
// master list.
void InitRaceQueue(void)
{
    InitQueue(&GlobData.raceQueue, RACE_QUEUE_SIZE, sizeof(RaceFleet));
    // The fleet species from the master ship list: their ships, fleet
    // strengths and home stars are the species modules' own. A species
    // whose ship did not load stays in the queue without ship data.
    for (uint32_t species = 1; species <= FLEET_SPECIES_COUNT; ++species) {
        RaceFleet* f = NewRace(species);
        if (const MasterShip* m = FindMasterShip(species))
            FillRace(f, FieldsOf(*m));
        AppendRace(f);
    }
    {
        // The second species-12 fleet starts without ships.
        RaceFleet* f = NewRace(SPECIES_CORVATH);
        if (const MasterShip* m = FindMasterShip(SPECIES_CORVATH))
            FillRace(f, FieldsOf(*m));
        // Zeroed before AppendRace, so that SeedFleet already gets a fleet without strength.
        f->strength = 0;
        AppendRace(f);
    }
    {
        // The last race's ship comes from its own module, and the record
        // owns its handles; without it the race stays in the queue with no
        // ship data rather than reading a failed load.
        RaceFleet* f = NewRace(SPECIES_DRONE);
        if (ShipDescriptor* d = LoadShip(SPECIES_DRONE, 0)) {
            FillRace(f, FieldsOf(*d));
            // Only after FillRace has copied the fields, since the descriptor is given up here.
            FreeShip(d, 0, 0);
        } else {
            LogMessage(log_Error, "InitRaceQueue(): could not load ship module 28");
        }
        AppendRace(f);
    }
}

void RebuildRaceQueue(void)
{
    // A queue without a pool has nothing to free. The tail's handles go first, because the record
    // that holds them is lost with the queue.
    if (GlobData.raceQueue.pool) {
        if (GlobData.raceQueue.tail)
            FreeRaceHandles(LinkAs<RaceFleet>(GlobData.raceQueue.tail));
        UninitQueue(&GlobData.raceQueue);
    }
    InitRaceQueue();
}

int InitGlobalGraphics(void)
{
    // Loaded once per run and kept until the kernel is freed.
    if (!LoadGlobalGraphics())
        return 0;
    if (CurrentActivity() == ACTIVITY_HYPERSPACE) {
        GlobData.ipLocationX = -1;
        GlobData.ipLocationY = -1;
    }
    return 1;
}

void FreeGlobalGraphics(void) { UnloadGlobalGraphics(); }

// Lays the start options over the current game state. In a new game it runs after the fuel and
// head-start values are set, so an option for the same value wins.
void ApplyDeviceAndUpgradeOptions(void)
{
    DurUruru& sis = GlobData.sis;
    if (sis.extended && (g_optSeedType == 0 || g_optSeedType == 1)) {
        PlotRecord& p = g_plotMap[7];
        if (p.star)
            p.star->type = 0x57;
    }
    g_keptResUnits = g_optInfiniteRU ? sis.resUnits : 0;
    // The fuel from before the fill-up is remembered: a new game with 1000 units keeps 1000 in
    // g_keptFuel while the tank shows its full capacity.
    if (g_optInfiniteFuel) {
        g_keptFuel = sis.fuel;
        sis.fuel = FuelTankCapacity();
    } else {
        g_keptFuel = 0;
    }

    // Entry i names the game state that g_startDeviceOptions[i] sets, so both must keep the same
    // order. Entries 7 to 10 share one state.
    static const char* const kDeviceProps[25] = {
        "PORTAL_SPAWNER_ON_SHIP", "TALKING_PET_ON_SHIP", "HOLLEK_BOMB_ON_SHIP", "SUN_DEVICE_ON_SHIP",
        "ROSY_SPHERE_ON_SHIP", "AQUA_HELIX_ON_SHIP", "CLEAR_SPINDLE_ON_SHIP", "QUARREX_CONDITION",
        "QUARREX_CONDITION", "QUARREX_CONDITION", "QUARREX_CONDITION", "MAIDENS_ON_SHIP",
        "ZIBBIT_BROADCASTERS_ON_SHIP", "QUOL_BROADCASTERS_ON_SHIP", "MEVVIK_PROTECTOR_ON_SHIP",
        "EGG_CASE0_ON_SHIP", "EGG_CASE1_ON_SHIP", "EGG_CASE2_ON_SHIP", "LYSSANE_SHUTTLE_ON_SHIP",
        "GANZ_BEAST_ON_SHIP", "DESTRUCT_CODE_ON_SHIP", "PORTAL_KEY_ON_SHIP", "TOVVELS_TRIDENT_ON_SHIP",
        "GLOWING_ROD_ON_SHIP", "MOONBASE_ON_SHIP"};
    for (int i = 0; i < 25; ++i) {
        int32_t v = g_startDeviceOptions[i];
        if (v == 0)
            continue;
        // The option is the value plus one: 1 writes 0 and 2 writes 1.
        int32_t value = v - 1;
        // Four options feed QUARREX_CONDITION. With option value 2, index 7 writes 1 and indexes
        // 8, 9 and 10 write 2, 3 and 4. The loop runs upwards, so the last nonzero option of the
        // four decides, even when it writes 0.
        if (i >= 8 && i <= 10)
            value = v == 1 ? 0 : i - 6;
        if (i >= 15 && i <= 17) {
            // Raises the knowledge to 2 but does not lower a higher value. The state set after it
            // is shared by the three egg cases, so the last nonzero one decides.
            if (v >= 2 && getGameState("KNOW_ABOUT_SHATTERED") < 2)
                setGameState("KNOW_ABOUT_SHATTERED", 2);
            setGameState("KNOW_LYSSANE_WORLD_SHATTERED", v - 1);
        }
        setGameState(kDeviceProps[i], value);
    }

    static const char* const kLevelProps[3] = {"IMPROVED_LANDER_SPEED", "IMPROVED_LANDER_CARGO",
                                               "IMPROVED_LANDER_SHOT"};
    // Options 0 to 2 are levels stored as the option minus one. Options 3 to 6 each control one
    // bit of LANDER_SHIELDS and leave the others alone: option 5 has bit 1 << 2, so 2 or more sets
    // the 4 and 1 clears it.
    for (int i = 0; i < 7; ++i) {
        int32_t v = g_startUpgradeOptions[i];
        if (v == 0)
            continue;
        if (i < 3) {
            setGameState(kLevelProps[i], v - 1);
        } else {
            uint32_t shields = getGameState("LANDER_SHIELDS");
            uint32_t bit = 1u << (i - 3);
            setGameState("LANDER_SHIELDS", static_cast<int>(v >= 2 ? shields | bit : shields & ~bit));
        }
    }
    ApplyModulePriceOptions();
}

// Options 7 to 12 pair with the six price entries in order: option 9 takes the third entry, so 2
// or more prices module 6 at 20 and 1 makes its cost 0. Fixed values are written, so a second run
// does no harm.
void ApplyModulePriceOptions(void)
{
    struct ModulePrice {
        int moduleId;
        uint8_t price;
    };
    static const ModulePrice kPrices[6] = {{13, 80}, {10, 80}, {6, 20}, {12, 100}, {11, 120}, {8, 80}};
    for (int i = 7; i < 13; ++i) {
        int32_t v = g_startUpgradeOptions[i];
        if (v == 0)
            continue;
        const ModulePrice& p = kPrices[i - 7];
        GlobData.moduleCost[p.moduleId] = v >= 2 ? p.price : 0;
    }
}

// Returns 0 if no star map could be made, before the ship list, race queue and ship queues are
// touched. SetUpMenuGame then calls UninitGameStructures itself.
int InitGameStructures(void)
{
    ResetGameGlobals();
    InitPlanetTables();
    DurUruru& sis = GlobData.sis;

    setGameState("SEED_TYPE", g_optSeedType);
    sis.extended = static_cast<uint8_t>(g_optExtended);
    sis.difficulty = static_cast<uint8_t>(g_difficulty);
    sis.nomad = static_cast<uint8_t>(g_optNomad);

    uint32_t seed;
    // Seed type 0 always plays seed 16807 with unshuffled ships, and overwrites the seed options
    // to match.
    if (g_optSeedType == 0) {
        g_optShipSeed = 0;
        g_optCustomSeed = 16807;
        seed = 16807;
        sis.shipShuffle = 0;
    } else {
        // On Hard with seed type 1 the player's seed is replaced by one drawn from the clock, at
        // most 2147483643. In the other cases the seed option is used as it stands.
        if (sis.difficulty == 2 && g_optSeedType == 1) {
            std::srand(static_cast<unsigned>(std::time(nullptr)));
            g_optCustomSeed = std::rand() % 2147483644;
        }
        seed = static_cast<uint32_t>(g_optCustomSeed);
        sis.shipShuffle = g_optShipSeed ? 1 : 0;
    }
    sis.gameSeed = seed;

    int result = GenerateStarmap(1);
    if (!result)
        return 0;
    // The retries may have moved the seed option on to a later seed.
    sis.gameSeed = static_cast<uint32_t>(g_optCustomSeed);

    g_playMenuFrame = LoadPlayMenuFrame();
    // Has to come after the final seed is known and before InitRaceQueue, which copies its ship
    // data from this list.
    ReloadMasterShipListIfSeedChanged(nullptr);
    InitRaceQueue();
    SetSpaceWindowContext();
    InitGlobalGraphics();
    InitStarInfo();
    ResetGroupFiles(1);

    static const uint8_t kWorth[3][8] = {
        {1, 2, 3, 4, 5, 6, 8, 25}, {2, 4, 6, 8, 10, 12, 16, 50}, {1, 2, 3, 4, 5, 6, 8, 16}};
    // Row 1 (Easy) doubles the worths of row 0, and row 2 (Hard) differs from row 0 only in the
    // last, 16 instead of 25. A difficulty above 2 uses row 0.
    std::memcpy(GlobData.elementWorth, kWorth[sis.difficulty <= 2 ? sis.difficulty : 0], 8);
    GlobData.SoundFlags = 2;
    std::memset(sis.elementAmounts, 0, sizeof sis.elementAmounts);

    // Slots are first filled with the empty marker, so those not named below stay empty.
    std::memset(sis.moduleSlots, EMPTY_MODULE, sizeof sis.moduleSlots);
    sis.moduleSlots[1] = 5;
    sis.moduleSlots[2] = 3;
    sis.moduleSlots[8] = 4;
    sis.moduleSlots[15] = 9;
    std::memset(sis.driveSlots, EMPTY_DRIVE, sizeof sis.driveSlots);
    sis.driveSlots[5] = sis.driveSlots[6] = 1;
    std::memset(sis.jetSlots, EMPTY_JET, sizeof sis.jetSlots);
    sis.jetSlots[0] = sis.jetSlots[6] = 2;

    if (sis.difficulty == 2) {
        setGameState("CREW_PURCHASED0", 100);
        setGameState("CREW_PURCHASED1", 0);
        sis.crewEnlisted = 31;
        sis.fuel = 1000;
    } else {
        sis.crewEnlisted = sis.extended ? 31 : 50;
        if (sis.difficulty == 1) {
            sis.driveSlots[7] = sis.driveSlots[8] = 1;
            sis.jetSlots[1] = sis.jetSlots[7] = 2;
            sis.fuel = 4338;
        } else {
            sis.fuel = 1000;
        }
    }
    // Added on top of the difficulty's own outfit: fuel becomes 3000 on Normal or Hard and 6338 on
    // Easy. The slots used here are ones the code above leaves empty.
    if (sis.nomad == 1) {
        sis.fuel += 2000;
        sis.driveSlots[3] = sis.driveSlots[4] = 1;
        sis.jetSlots[2] = sis.jetSlots[5] = 2;
    }

    if (g_optHeadStart) {
        setGameState("FOUND_PLUTO_KESSIK", 2);
        // Adds one bit and keeps whatever else is already known.
        setGameState("KNOW_HOMEWORLD", static_cast<int>(getGameState("KNOW_HOMEWORLD") | 0x10));
        if (sis.nomad == 0) {
            setGameState("MOONBASE_ON_SHIP", 1);
            setGameState("MOONBASE_DESTROYED", 1);
            // The total mass must match the single unit put into elementAmounts.
            sis.totalElementMass = 1;
            sis.elementAmounts[6] = 1;
        }
    }

    ApplyDeviceAndUpgradeOptions();

    InitQueue(&GlobData.shipStoreQueue, SHIP_STORE_SIZE, sizeof(ShipFragment));
    InitQueue(&GlobData.escortQueue, ESCORT_QUEUE_SIZE, sizeof(ShipFragment));
    InitQueue(&GlobData.npcShipQueue, NPC_SHIP_QUEUE_SIZE, sizeof(ShipFragment));
    InitQueue(&GlobData.ipGroupQueue, IP_GROUP_QUEUE_SIZE, IP_GROUP_LINK_SIZE);
    InitQueue(&GlobData.encounterQueue, ENCOUNTER_QUEUE_SIZE, ENCOUNTER_LINK_SIZE);

    // The start flag sends the first pass of RunActivityLoop into the solar system, unless an
    // encounter is due.
    GameActivity = START_INTERPLANETARY | ACTIVITY_SOLAR_SYSTEM;

    if (sis.difficulty == 1) {
        sis.resUnits = 2500;
        sis.numLanders = 2;
    } else {
        sis.resUnits = 0;
        sis.numLanders = 1;
    }
    GlobData.crewCost = 3;
    GlobData.fuelCost = 20;
    // Prices for modules 0 to 9. Higher ids stay at 0 unless a lander-upgrade option prices them
    // below.
    static const uint8_t kModuleCost[10] = {10, 10, 10, 40, 15, 10, 0, 40, 0, 40};
    std::memset(GlobData.moduleCost, 0, sizeof GlobData.moduleCost);
    std::memcpy(GlobData.moduleCost, kModuleCost, sizeof kModuleCost);
    // The lander upgrades may have priced modules: apply them again over the
    // base prices.
    ApplyModulePriceOptions();

    // The ship's name is game string 533; the captain gets a name of a
    // person, the one an empty captain's name becomes (530), not the ship's.
    const char* name = GameString(533);
    const char* captain = GameString(530);
    // A missing string gives an empty name, and a long one is cut to fit the field.
    std::snprintf(sis.shipName, sizeof sis.shipName, "%s", name ? name : "");
    std::snprintf(sis.captainName, sizeof sis.captainName, "%s", captain && *captain ? captain : name ? name : "");

    SetRaceAllied(2, true);
    AddEscortShips(2, 1);

    if (g_optHeadStart) {
        AddEscortShips(6, 1);
        SetEscortCrewAndCaptain(6, sis.difficulty == 1 ? 42 : 1, 21);
        StartRaceTracking(6);
    }

    g_currentStar = nullptr;
    GlobData.autopilotTargetX = GlobData.autopilotTargetY = -1;

    const PlotRecord& sol = g_plotMap[1];
    int f = ResolutionFactor;
    // Star map units are scaled by 16 << f and y is turned over. With f = 0, a star at (100, 9000)
    // gives logX 1600 and logY 999 * 16 = 15984.
    sis.logX = sol.x * (16 << f);
    sis.logY = (9999 - sol.y) * (16 << f);

    for (const char* prop : {"LAST_LOCATION_X", "LAST_LOCATION_Y", "ADV_AUTOPILOT_SAVE_X", "ADV_AUTOPILOT_SAVE_Y",
                             "ADV_AUTOPILOT_QUASI_X", "ADV_AUTOPILOT_QUASI_Y"})
        setGameState(prop, -1);
    return result;
}

void UninitGameStructures(void)
{
    UninitQueue(&GlobData.encounterQueue);
    UninitQueue(&GlobData.ipGroupQueue);
    UninitQueue(&GlobData.npcShipQueue);
    UninitQueue(&GlobData.escortQueue);
    UninitQueue(&GlobData.shipStoreQueue);
    DeleteGroupFiles();
    UninitStarInfo();
    // Before UninitQueue, which takes away the record holding these handles. A queue with no
    // records has no tail to free.
    if (GlobData.raceQueue.tail)
        FreeRaceHandles(LinkAs<RaceFleet>(GlobData.raceQueue.tail));
    UninitQueue(&GlobData.raceQueue);
    FreePlayMenuFrame(g_playMenuFrame);
    g_playMenuFrame = nullptr;
}

