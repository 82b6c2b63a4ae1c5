// The RINDAK system: selenic and metal worlds, the captain's ship waiting
// at the special planet, and in the nomad game a RINDAK station whose
// arrival report sends escorts while the RINDAK are allied.
#include "core/options/option_globals.h"
#include "game/world/generators/special_sets.h"
#include "game/world/ip_groups.h"
#include "game/world/special_systems.h"
#include "game/world/system_generation.h"
#include "game/world/battle_groups.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/link_queue.h"

namespace {

constexpr uint8_t kSelenic = 27;
constexpr uint8_t kMetal = 6;
constexpr int kRindakHomeName = 440;
constexpr uint8_t kStation = 255;

bool Has(const char* key) { return getGameState(key) != 0; }
bool Allied(void) { return RaceAllianceState(RACE_RINDAK) == 1; }

// Builds one of two layouts, a fixed one of six planets or a seeded one with a random count. Both
// clear the planets' moons, so the station's moon has to be added at the very end.
int RindakMakePlanets(SystemVisit* v)
{
    v->sun.specialPlanet = 0;
    v->sun.specialMoon = 0;
    if (!IsSeeded()) {
        v->sun.moonCount = 6;
        static const uint8_t kTypes[6] = {kSelenic, kSelenic, kSelenic, kMetal, kMetal, kMetal};
        for (int i = 0; i < 6; ++i) {
            v->planets[i].type = kTypes[i];
            v->planets[i].moonCount = 0;
        }
        FillOrbits(v, 6, v->planets, 1);
        // Placing sorts the planets by radius and so would shuffle the types:
        // the fixed layout keeps its selenic worlds inside and its metal
        // worlds outside, so the types are given again by place.
        for (int i = 0; i < 6; ++i)
            v->planets[i].type = kTypes[i];
    } else {
        // Each pick in the loop below uses one byte of R, so its four bytes serve up to nine
        // planets, which need four picks.
        const uint32_t R = SystemDraw();
        const uint8_t count = RandomPlanetCount(2);
        v->sun.moonCount = count;
        FillOrbits(v, count, v->planets, 0);
        if (g_optSeedType >= 2)
            v->sun.specialPlanet = PlaceTemperatePlanet(v);
        // Every planet starts as metal, whatever type it had; the loop below then turns half of
        // them, rounded down, into selenic worlds.
        for (int i = 0; i < count; ++i) {
            v->planets[i].type = kMetal;
            v->planets[i].moonCount = 0;
        }
        int p = 0;
        for (int k = 0; k < count / 2; ++k) {
            // Before pick k there are count - k metal worlds left, so n always names an existing
            // one and the inner loop, which has no end test, must stop.
            const int n = int(((R >> (8 * k)) & 255) % uint32_t(count - k));
            // Walks round the planets from the last pick, passing over selenic ones, to the metal
            // world number n. With five planets and bytes 7 and 9, n is 2 and planet 2 changes;
            // then n is 1, and from planet 2 the walk passes 3 and takes 4.
            for (int found = 0, i = p;; i = (i + 1) % count) {
                if (v->planets[i].type == kSelenic)
                    continue;
                if (found++ == n) {
                    v->planets[i].type = kSelenic;
                    p = i;
                    break;
                }
            }
        }
    }
    // The index from PlaceTemperatePlanet may lie beyond the planets that exist; the first planet
    // then serves.
    if (v->sun.specialPlanet >= v->sun.moonCount)
        v->sun.specialPlanet = 0;
    // This moon carries the station. Without the alliance the planet keeps no moons, and
    // RindakMakeMoons then places no station, though it doesn't ask about the alliance itself.
    if (IsNomadGame() && Allied())
        v->planets[v->sun.specialPlanet].moonCount = 1;
    return 1;
}

int RindakMakeMoons(SystemVisit* v, WorldDesc* planet)
{
    MakeDefaultMoons(v, planet);
    // The type is set after the default moons are made, or they would overwrite it. The comparison
    // with the moon count keeps the station from being written to a moon the planet doesn't have.
    if (IsNomadGame() && AtSpecialPlanet(v, planet) && v->sun.specialMoon < planet->moonCount)
        v->moons[v->sun.specialMoon].type = kStation;
    return 1;
}

int RindakMakeName(SystemVisit* v, WorldDesc* planet)
{
    MakeDefaultName(v, planet);
    if (AtSpecialPlanet(v, planet))
        SetSpecialPlanetName(planet, kRindakHomeName);
    return 1;
}

// At the station a report takes the place of the world data, so the default generator isn't called
// there.
int RindakMakeWorldData(SystemVisit* v, WorldDesc* world)
{
    if (!(IsNomadGame() && AtSpecialMoon(v, world) && Allied()))
        return MakeDefaultWorldData(v, world);
    const int n = CountEscortsOfRace(RACE_RINDAK);
    const int limit = IsHardDifficulty() ? 1 : 2;
    const int room = EscortRoomLeft(RACE_RINDAK);
    if (n < limit && room > 0) {
        ShowArrivalReport(v, "text.rindakbase", 2);
        // Below the hard difficulty a captain with one RINDAK escort gets one more and a captain
        // with none gets two. On hard the limit of 1 means that ships come just to a captain who
        // has none.
        AddEscortShips(RACE_RINDAK, n == 1 ? 1 : 2);
    } else {
        // Page 1 is for a captain who is under the limit but has no room, page 0 for one who
        // already has his share; page 2 above goes with the ships.
        ShowArrivalReport(v, "text.rindakbase", n < limit ? 1 : 0);
    }
    return 1;
}

// Nobody waits after the recruitment. Otherwise the captain waits until his death, and after it
// his brother does, but just while the maidens are aboard and he is alive himself.
bool CaptainWaits(void)
{
    return !Has("RINDAK_RECRUITED") &&
           (!Has("RINDAK_KIA") || (!Has("RINDAK_BRO_KIA") && Has("MAIDENS_ON_SHIP")));
}

int RindakSetUpGroups(SystemVisit* v)
{
    // The reference stays 0 when nobody waits. RindakSaveGroups relies on this: it takes an empty
    // system for a death just when the reference is not 0.
    GlobData.battleGroupRef = 0;
    if (CaptainWaits()) {
        const uint32_t ref = getGameState("RINDAK_GRPOFFS");
        if (!(ref && LoadSystemGroups(int32_t(ref), 255))) {
            // The captain's ship: crew 1, the captain or, after his death,
            // his brother.
            ReinitQueue(&GlobData.npcShipQueue);
            // The low bit of "RINDAK_KIA" picks the captain: 21 while the first lives, 22 for his
            // brother. The index is set before the group is stored, so that it is stored with the
            // ship.
            if (ShipFragment* ship = AddShipToQueue(RACE_RINDAK, &GlobData.npcShipQueue, 1))
                ship->captainIndex = uint8_t(21 + (getGameState("RINDAK_KIA") & 1));
            // An existing reference is handed over again, and -1 stands for having none. The
            // returned offset goes back into the key in both cases, and the key is read afresh
            // below.
            const int32_t offset = StoreSystemGroups(ref ? int32_t(ref) : -1, 1);
            ReinitQueue(&GlobData.npcShipQueue);
            setGameState("RINDAK_GRPOFFS", uint32_t(offset));
        }
        GlobData.battleGroupRef = getGameState("RINDAK_GRPOFFS");
    }
    SetUpDefaultGroups(v);
    if (Has("RINDAK_RECRUITED"))
        SendFirstGroupAway(RACE_RINDAK);
    return 1;
}

int RindakRestoreGroups(SystemVisit* v)
{
    RestoreDefaultGroups(v);
    if (Has("RINDAK_RECRUITED"))
        SendFirstGroupAway(RACE_RINDAK);
    return 1;
}

int RindakSaveGroups(SystemVisit* v)
{
    // A death is read from an empty group queue: someone was waiting here, he wasn't recruited,
    // and no group is left. The check comes before the default saving.
    if (GlobData.battleGroupRef != 0 && !Has("RINDAK_RECRUITED") && !GlobData.ipGroupQueue.head) {
        // The captain's ship was destroyed.
        if (Has("RINDAK_KIA")) {
            // The first loss sets "RINDAK_KIA"; a second one, with the maidens aboard, sets
            // "RINDAK_BRO_KIA", after which CaptainWaits stays false.
            if (Has("MAIDENS_ON_SHIP"))
                setGameState("RINDAK_BRO_KIA", 1);
        } else {
            setGameState("RINDAK_KIA", 1);
            setGameState("RINDAK_VISITS", 0);
            // On the hard difficulty the brother is counted dead together with the captain, so he
            // doesn't come to wait.
            if (IsHardDifficulty())
                setGameState("RINDAK_BRO_KIA", 1);
        }
    }
    return SaveDefaultGroups(v);
}

}  // namespace

const SystemGeneratorSet RindakGeneratorSet = {
    RindakSetUpGroups,   RindakRestoreGroups, RindakSaveGroups, RindakMakePlanets, RindakMakeMoons,
    RindakMakeName,      RindakMakeWorldData, MakeDefaultMinerals, MakeNoNodes,     MakeDefaultLife,
    KeepNode,            TakeNoNode,          KeepNode,
};
