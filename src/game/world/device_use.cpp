/*
 * Lists the devices on board the flagship and carries out the use of one, with game-state
 * properties as the record of what is held. ListShipDevices puts each number through OnBoard, and
 * UseDevice passes a number to its handler, which may first check where the flagship is and return
 * 0 without acting. Handlers that lead to an encounter raise START_ENCOUNTER and leave their
 * results in game-state properties. Inside a system they also store and empty the group queue
 * through StoreGroupsForEncounter.
 */
#include "game/world/device_use.h"

#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "core/runtime/log.h"
#include "core/runtime/timing.h"
#include "game/world/system_place.h"
#include "game/world/system_visit.h"
#include "game/world/battle_groups.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_sound.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"
#include "game/state/star_data.h"
#include "graphics/frames/screen_fade.h"

namespace {

// The property that puts each device on board; null: never listed.
constexpr const char* kDeviceProps[NUM_DEVICES] = {
    "PORTAL_SPAWNER_ON_SHIP", "TALKING_PET_ON_SHIP", "HOLLEK_BOMB_ON_SHIP", "SUN_DEVICE_ON_SHIP",
    "ROSY_SPHERE_ON_SHIP", "AQUA_HELIX_ON_SHIP", "CLEAR_SPINDLE_ON_SHIP", "QUARREX_CONDITION",
    "QUARREX_CONDITION", "QUARREX_CONDITION", "QUARREX_CONDITION", "MAIDENS_ON_SHIP",
    "ZIBBIT_BROADCASTERS_ON_SHIP", "QUOL_BROADCASTERS_ON_SHIP", nullptr, nullptr,
    nullptr, "MEVVIK_PROTECTOR_ON_SHIP", "EGG_CASE0_ON_SHIP", "EGG_CASE1_ON_SHIP",
    "EGG_CASE2_ON_SHIP", "LYSSANE_SHUTTLE_ON_SHIP", "GANZ_BEAST_ON_SHIP", nullptr,
    "PORTAL_KEY_ON_SHIP", "TOVVELS_TRIDENT_ON_SHIP", "GLOWING_ROD_ON_SHIP", "MOONBASE_ON_SHIP",
};

// The caller must keep n below NUM_DEVICES, as the table is indexed without a check.
bool OnBoard(unsigned n)
{
    if (!kDeviceProps[n])
        return false;
    const uint32_t v = getGameState(kDeviceProps[n]);
    // Devices 7 to 10 share one property whose value tells which of them is held: value 3 lists
    // device 9 alone, since 9 - 6 is 3.
    if (n >= 7 && n <= 10)
        return v == n - 6;
    return v != 0;
}

// The groups of the system are stored and let go before an encounter
// that is not with one of them; true when there were any.
bool StoreGroupsForEncounter(void)
{
    // Cleared even when there are no groups to store, so every caller starts its encounter with no
    // group chosen.
    g_encounterGroup = 0;
    if (!GlobData.ipGroupQueue.pool || !GlobData.ipGroupQueue.head)
        return false;
    // Storing has to come first, because the queue is emptied on the next line and the groups
    // could no longer be read from it.
    StoreSystemGroups(0, 255);
    ReinitQueue(&GlobData.ipGroupQueue);
    return true;
}

// `name` is the plot's lower-case name ("vyllix"), as the plot list holds it.
bool AtPlot(const char* name)
{
    // A plot number at or past NUM_PLOTS counts as no match, as does having no current star.
    const uint8_t plot = PlotIdByName(name);
    return plot < NUM_PLOTS && g_currentStar && g_currentStar->plotId == plot;
}

// In orbit of the special planet of the system visited.
bool OrbitingSpecialPlanet(void)
{
    const SystemVisit* v = g_systemVisit;
    return v && IsInOrbit() && v->nearWorld && MatchWorld(v, v->nearWorld, 254, 255);
}

void SaveOrbitPlace(void)
{
    if (IsInOrbit())
        SaveSolarSysLocation();
}

int UsePortalSpawnerDevice(void)
{
    const bool extended = GlobData.sis.extended != 0;
    // Quasispace is accepted only in the extended game; hyperspace is accepted in both.
    if (!(IsInHyperspace() || (extended && IsInQuasispace())))
        return 0;
    const uint8_t difficulty = GlobData.sis.difficulty;
    // Difficulty 0 pays 1000, difficulty 1 pays 500 and the rest pay 2000. The tank must hold the
    // full cost even with the infinite fuel option, which only skips the deduction.
    const uint32_t cost = difficulty == 0 ? 1000 : difficulty == 1 ? 500 : 2000;
    if (GlobData.sis.fuel < cost)
        return 0;
    if (!g_optInfiniteFuel)
        GlobData.sis.fuel -= cost;
    if (extended && IsInHyperspace()) {
        // Half a unit is added before dividing to round to the nearest unit. With ResolutionFactor
        // 0 the unit is 16, so logX 40 gives 48 / 16 = 3. Y is also flipped, so logY 40 gives
        // 9996.
        const int32_t u = 16 << ResolutionFactor;
        setGameState("LAST_LOCATION_X", int((GlobData.sis.logX + u / 2) / u));
        setGameState("LAST_LOCATION_Y", int(9999 - (GlobData.sis.logY + u / 2) / u));
    }
    setGameState("PORTAL_COUNTER", 1);
    LogMessage(log_Info, "The portal spawner opens a portal to quasispace.");
    return 1;
}

int UseTalkingPet(void)
{
    NextActivity.fetch_or(CHECK_LOAD);
    SetActivityFlags(START_ENCOUNTER);
    setGameState("GLOBAL_FLAGS_AND_DATA", 0);
    if (IsInHyperOrQuasispace()) {
        // SHIP_TO_COMPEL is set only if someone is there: here a waiting encounter, in a system a
        // group that was just stored.
        if (GlobData.encounterQueue.pool && GlobData.encounterQueue.head)
            setGameState("SHIP_TO_COMPEL", 1);
        ClearActivityFlags(IN_BATTLE);
        SaveFlagshipFacing();
    } else {
        if (StoreGroupsForEncounter())
            setGameState("SHIP_TO_COMPEL", 1);
        if (AtPlot("valdecor"))
            setGameState("READY_TO_CONFUSE_XANDREL", 1);
        SaveOrbitPlace();
    }
    return 1;
}

// The sun device flares the sun white; at the prison world of the VYLLIX
// it sets them free and their ship comes at once.
int UseSunDevice(void)
{
    if (CurrentActivity() != ACTIVITY_SOLAR_SYSTEM || !IsInOrbit())
        return 0;
    PlayMenuEffect(3);
    // The wait runs 1680 ticks past the time the fade call returned. At the prison world the
    // function returns without the second fade below.
    const TimeCount white = StartScreenFade(250, 840);
    Thread_sleepUntil(white + 1680);
    if (AtPlot("vyllix") && OrbitingSpecialPlanet()) {
        setGameState("VYLLIX_EMERGING", 1);
        SetActivityFlags(START_ENCOUNTER);
        StoreGroupsForEncounter();
        // The queue is emptied before the add, so the encounter holds this one ship and none left
        // from earlier.
        ReinitQueue(&GlobData.npcShipQueue);
        AddShipToQueue(1, &GlobData.npcShipQueue, 0);
        return 2;
    }
    Thread_sleepUntil(StartScreenFade(253, 1680));
    return 2;
}

// Using a piece raises the shared condition by one and clears the piece's own property, so it
// leaves the list. Going from 1 to 2 makes OnBoard list device 8 instead of 7. A condition of 0
// refuses the piece.
int UseQuarrexPiece(uint8_t device)
{
    const uint32_t condition = getGameState("QUARREX_CONDITION");
    if (condition == 0)
        return 0;
    setGameState("QUARREX_CONDITION", int(uint8_t(condition + 1)));
    setGameState(kDeviceProps[device], 0);
    setGameState("DISCUSSED_QUARREX", 0);
    setGameState("NUVARI_QUARREX_HELP", 0);
    return 1;
}

int UseBroadcasters(void)
{
    if (IsInHyperOrQuasispace()) {
        if (getGameState("QUENDEL_SPACE_SIDE") > 1)
            return 0;
        setGameState("USED_BROADCASTER", 1);
        return 1;
    }
    if (CurrentActivity() != ACTIVITY_SOLAR_SYSTEM || !IsInSystem())
        return 0;
    // This case comes before the race 14 test below, so it wins when both would apply. Being in
    // orbit is already proved by OrbitingSpecialPlanet, so the place is saved without another
    // check.
    if (AtPlot("vyllix") && OrbitingSpecialPlanet() && getGameState("VYLLIX_UNLEASHED") == 0) {
        NextActivity.fetch_or(CHECK_LOAD);
        SetActivityFlags(START_ENCOUNTER);
        StoreGroupsForEncounter();
        setGameState("GLOBAL_FLAGS_AND_DATA", 128);
        SaveSolarSysLocation();
        return 1;
    }
    const bool gostrane = AtPlot("gostrane");
    // Only the head of the queue is looked at. It must not be used after StoreGroupsForEncounter,
    // which empties the queue.
    const IpGroup* first =
        GlobData.ipGroupQueue.pool && GlobData.ipGroupQueue.head ? LinkAs<IpGroup>(GlobData.ipGroupQueue.head) : nullptr;
    // StartRaceTracking is asked only at the gostrane plot. Elsewhere the first group must be of
    // race 14, and the flag value then becomes 32 instead of 16.
    if ((gostrane && StartRaceTracking(14)) || (first && first->race == 14)) {
        NextActivity.fetch_or(CHECK_LOAD);
        SetActivityFlags(START_ENCOUNTER);
        StoreGroupsForEncounter();
        setGameState("GLOBAL_FLAGS_AND_DATA", gostrane ? 16 : 32);
        SaveOrbitPlace();
        return 1;
    }
    return 0;
}

}  // namespace

uint16_t ListShipDevices(uint8_t* out, uint16_t max)
{
    uint16_t n = 0;
    // A full buffer ends the scan, so the highest device numbers are the ones left out.
    for (unsigned d = 0; d < NUM_DEVICES && n < max; ++d)
        if (OnBoard(d))
            out[n++] = uint8_t(d);
    return n;
}

int UseDevice(uint8_t device)
{
    switch (device) {
    case 0:
        return UsePortalSpawnerDevice();
    case 1:
        return UseTalkingPet();
    // Ends the game by marking the crew as lost and raising g_bombDetonated; it has no check of
    // place.
    case 2:
        setGameState("HOLLEK_BOMB", 0);
        ClearActivityFlags(IN_BATTLE);
        GlobData.sis.crewEnlisted = CREW_GAME_LOST;
        g_bombDetonated = true;
        return 1;
    case 3:
        return UseSunDevice();
    case 4:
    case 5:
    case 6:
        return UseQuarrexPiece(device);
    case 12:
    case 13:
        return UseBroadcasters();
    // Devices that are listed but have no case, such as 17, end here and do nothing.
    default:
        return 0;
    }
}

int UsePortalSpawner(void)
{
    // The result is turned round for the caller: success plays effect 3 and returns 0, while a
    // refusal plays effect 2 and returns 1.
    const int r = UseDevice(0);
    PlayMenuEffect(r ? 3 : 2);
    return r ? 0 : 1;
}
