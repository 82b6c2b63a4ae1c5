// The SORVANE traders (plots 7-15): each system keeps one trader ship,
// made on the first visit and stored for every later one; in the extended
// game one system hides a precursor base on a moon and another a stele.
#include "core/runtime/log.h"
#include "game/world/generators/artifact_sets.h"
#include "game/world/ip_groups.h"
#include "game/world/special_systems.h"
#include "game/world/system_generation.h"
#include "game/world/battle_groups.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/link_queue.h"

namespace {

constexpr uint8_t kFirstPlot = 7, kLastPlot = 15;
constexpr uint8_t kBasePlot = 8, kStelePlot = 14;
constexpr uint8_t kPrecursorBase = 252;

// The game-state key that holds the trader group of the plot; null for a
// plot that is not a trader's.
const char* TraderGroupKey(uint8_t plot)
{
    static const char* const kKeys[] = {
        "SORVANE0_GRPOFFS", "SORVANE1_GRPOFFS", "SORVANE2_GRPOFFS", "SORVANE3_GRPOFFS", "SORVANE4_GRPOFFS",
        "SORVANE5_GRPOFFS", "SORVANE6_GRPOFFS", "SORVANE7_GRPOFFS", "SORVANE8_GRPOFFS",
    };
    return plot >= kFirstPlot && plot <= kLastPlot ? kKeys[plot - kFirstPlot] : nullptr;
}

int SorvaneSetUpGroups(SystemVisit* v)
{
    if (IsExtendedGame() && HasKey("TEMU_RAK_FRENZY"))
        return SetUpDefaultGroups(v);
    const char* key = TraderGroupKey(CurrentPlotId());
    uint32_t ref = 0;
    if (key)
        ref = getGameState(key);
    else
        LogMessage(log_Warning, "GetSorvaneRef(): reference unknown");
    if (ref == 0) {
        ReinitQueue(&GlobData.npcShipQueue);
        AddShipToQueue(RACE_SORVANE, &GlobData.npcShipQueue, 0);
        const int32_t offset = StoreSystemGroups(-1, 1);
        ReinitQueue(&GlobData.npcShipQueue);
        if (offset > 0)
            ref = uint32_t(offset);
        if (!key)
            LogMessage(log_Warning, "SetSorvaneRef(): reference unknown");
        else if (ref != 0)
            setGameState(key, ref);
    }
    GlobData.battleGroupRef = ref;
    return SetUpDefaultGroups(v);
}

int SorvaneMakePlanets(SystemVisit* v)
{
    MakeDefaultPlanets(v);
    if (v->sun.moonCount == 0)
        return 1;
    const uint8_t plot = CurrentPlotId();
    if (plot == kBasePlot) {
        uint8_t special = 2;
        uint8_t type = 0;
        if (IsSeeded()) {
            special = RandomMoonIndex(&v->sun);
            type = RandomGemType();
        }
        KeepSpecialPlanet(v, special, 0);
        v->sun.specialMoon = 0;
        WorldDesc* p = &v->planets[v->sun.specialPlanet];
        if (IsSeeded())
            p->type = type;
        // The precursor base needs a moon of its own to sit on.
        if (IsExtendedGame() && p->moonCount <= 3)
            ++p->moonCount;
    } else if (plot == kStelePlot) {
        uint8_t special = 3;
        uint8_t type = 0;
        if (IsSeeded()) {
            special = RandomMoonIndex(&v->sun);
            type = RandomPlanetType(4);
        }
        KeepSpecialPlanet(v, special, 0);
        if (IsSeeded())
            v->planets[v->sun.specialPlanet].type = type;
    }
    return 1;
}

int SorvaneMakeMoons(SystemVisit* v, WorldDesc* planet)
{
    MakeDefaultMoons(v, planet);
    if (IsExtendedGame() && CurrentPlotId() == kBasePlot && AtSpecialPlanet(v, planet) &&
        v->sun.specialMoon < planet->moonCount)
        v->moons[v->sun.specialMoon].type = kPrecursorBase;
    return 1;
}

bool AtStele(const SystemVisit* v, const WorldDesc* w)
{
    return IsExtendedGame() && CurrentPlotId() == kStelePlot && AtSpecialPlanet(v, w);
}

int SorvaneMakeWorldData(SystemVisit* v, WorldDesc* world)
{
    if (IsExtendedGame() && CurrentPlotId() == kBasePlot && AtSpecialMoon(v, world)) {
        ShowArrivalReport(v, "text.precursorbase", 0);
        return 1;
    }
    if (AtStele(v, world))
        PrepareArtifact(v, "graphics.stele", "text.stele", 0);
    return MakeDefaultWorldData(v, world);
}

uint16_t SorvaneMakeEnergyNodes(SystemVisit* v, WorldDesc* world, uint16_t n, SurfaceNode* node)
{
    return AtStele(v, world) ? MakeOneEnergyNode(v, world, n, node) : 0;
}

// The stele is read, not carried off: it stays for the next landing.
int SorvaneTakeEnergy(SystemVisit* v, WorldDesc* world, uint16_t)
{
    if (AtStele(v, world))
        ShowReportAndFree(v);
    return 0;
}

}  // namespace

const SystemGeneratorSet SorvaneGeneratorSet = {
    SorvaneSetUpGroups, RestoreDefaultGroups, SaveDefaultGroups,   SorvaneMakePlanets,     SorvaneMakeMoons,
    MakeDefaultName,    SorvaneMakeWorldData, MakeDefaultMinerals, SorvaneMakeEnergyNodes, MakeDefaultLife,
    KeepNode,           SorvaneTakeEnergy,    KeepNode,
};
