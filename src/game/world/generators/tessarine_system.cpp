// The TESSARINE home (plot 53): its ruins tell their story one page per
// ruin, and reading them ends the TESSARINE; and the excavation site of the
// extended game (plot 69).
#include "core/options/option_globals.h"
#include "core/text/string_table.h"
#include "game/world/generators/special_sets.h"
#include "game/world/ip_groups.h"
#include "game/world/special_systems.h"
#include "game/world/system_generation.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_state.h"
#include "game/state/state_files.h"

namespace {

constexpr uint8_t kHomePlot = 53, kExcavationPlot = 69;
constexpr uint8_t kTelluric = 43;
constexpr int kFirstPageBit = 16;  // energy taken-mask bits 16-31: ruins read

bool AtHome(const SystemVisit* v, const WorldDesc* w) { return CurrentPlotId() == kHomePlot && AtSpecialPlanet(v, w); }
bool AtExcavation(const SystemVisit* v, const WorldDesc* w)
{
    return CurrentPlotId() == kExcavationPlot && IsExtendedGame() && AtSpecialPlanet(v, w);
}

// Sets the special planet of both plots after the default planets are made, because it changes
// their types and orbits. A star without planets is left as it is.
int TessarineMakePlanets(SystemVisit* v)
{
    const uint8_t plot = CurrentPlotId();
    MakeDefaultPlanets(v);
    if (v->sun.moonCount == 0)
        return 1;
    if (plot == kHomePlot) {
        if (IsSeeded()) {
            uint8_t special = PlaceTemperatePlanet(v);
            if (special >= v->sun.moonCount)
                special = 0;
            v->sun.specialPlanet = special;
            v->planets[special].type = RandomTemperateType();
        } else {
            // The fixed layout uses the second planet, or the first when there is no other.
            const uint8_t special = v->sun.moonCount > 1 ? 1 : 0;
            v->sun.specialPlanet = special;
            v->planets[special].type = kTelluric;
            PlaceOnFixedOrbit(&v->planets[special], 1044, false);
        }
    } else if (plot == kExcavationPlot) {
        v->sun.specialPlanet = 0;
        if (IsSeeded()) {
            const uint8_t special = RandomMoonIndex(&v->sun);
            v->sun.specialPlanet = special;
            // A random choice may fall on a gas giant, which is then given another type; other
            // planets keep theirs.
            if (v->planets[special].type >= FIRST_GAS_GIANT)
                v->planets[special].type = RandomPlanetType(4);
        }
    }
    return 1;
}

// The ruins already read: bits 16-31 of the world's energy taken mask, as
// the star's scan records hold them on arrival.
int PagesRead(SystemVisit* v)
{
    // The mask in the visit's world data is the fallback when no scan record can be loaded.
    uint32_t mask = v->worldData.takenMask[ENERGY_NODES];
    WorldScanData scan{};
    if (LoadWorldScanInfo(&scan))
        mask = scan.retrievedMasks[ENERGY_NODES];
    int k = 0;
    // Each pass clears the lowest set bit, so the passes count the ruins read. A mask of
    // 0x00050001 shifts to 5, then goes to 4 and 0, which makes two; the low bit 0 isn't counted.
    for (uint32_t bits = mask >> kFirstPageBit; bits; bits &= bits - 1)
        ++k;
    return k;
}

int TessarineMakeWorldData(SystemVisit* v, WorldDesc* world)
{
    const bool home = AtHome(v, world), dig = AtExcavation(v, world);
    if (home) {
        // The pages go by the number of ruins read, not by which ones: whatever ruin is read first
        // tells the first page, and the count shows where to go on after a return.
        const int read = PagesRead(v);
        PrepareRuins(v, "text.tessarineruins", 0);
        if (v->reportText) {
            // With three ruins read the report starts at index 3, the fourth page. Once the count
            // reaches the number of pages the report is dropped, which also keeps the index within
            // the table.
            if (read >= int(StrEntry_tableCount(v->reportText)))
                FreeReport(v);
            else
                v->reportText = StrEntry_atIndex(v->reportText, read);
        }
    } else if (dig) {
        PrepareArtifact(v, "graphics.excavationsite", "text.excavationsite", 0);
    }
    MakeDefaultWorldData(v, world);
    // These fixed values replace the default ones, so they must come after them; seeded games keep
    // what was generated.
    if (home && !IsSeeded()) {
        v->worldData.atmosphere = 72;
        v->worldData.temperature = 28;
    }
    // Both worlds are calmed, the excavation site's even where the site
    // itself is not (without the extended game).
    const bool sitePlanet = CurrentPlotId() == kExcavationPlot && AtSpecialPlanet(v, world);
    if (home || sitePlanet)
        SoftenHazards(v, 1, 1);
    return 1;
}

// The home has sixteen ruins, one for each of the mask bits 16-31 that record the reading.
uint16_t TessarineMakeEnergyNodes(SystemVisit* v, WorldDesc* world, uint16_t n, SurfaceNode* node)
{
    if (AtHome(v, world))
        return MakeSixteenEnergyNodes(v, world, n, node);
    if (AtExcavation(v, world))
        return MakeOneEnergyNode(v, world, n, node);
    return 0;
}

int TessarineTakeEnergy(SystemVisit* v, WorldDesc* world, uint16_t n)
{
    if (AtHome(v, world)) {
        // The upper bit for ruin n is n + 16, so ruin 5 uses bit 21. The limit is tested first, so
        // that a larger n can't ask for a node number of MAX_NODES or more.
        if (n >= MAX_NODES - kFirstPageBit || IsNodeTaken(&v->worldData, ENERGY_NODES, uint8_t(n + kFirstPageBit)))
            return 0;  // each ruin tells its page once
        // Marks the ruin as read in the upper half of the mask, which PagesRead counts on the next
        // arrival.
        MarkNodeTaken(&v->worldData, ENERGY_NODES, uint8_t(n + kFirstPageBit));
        setGameState("PLANETARY_CHANGE", 1);
        ShowReportPage(v);
        // Reading the first ruin is enough to end the race; the call is skipped when the alliance
        // state is already 0.
        if (RaceAllianceState(RACE_TESSARINE) != 0)
            KillRace(RACE_TESSARINE);
        // The ruin was recorded through its upper bit above, so 0 is returned and the node isn't
        // reported as picked up.
        return 0;
    }
    if (AtExcavation(v, world))
        return TakeRuinsPage(v);
    return 0;
}

}  // namespace

const SystemGeneratorSet TessarineGeneratorSet = {
    SetUpDefaultGroups, RestoreDefaultGroups,   SaveDefaultGroups,   TessarineMakePlanets,     MakeDefaultMoons,
    MakeDefaultName,    TessarineMakeWorldData, MakeDefaultMinerals, TessarineMakeEnergyNodes, MakeDefaultLife,
    KeepNode,           TessarineTakeEnergy,    KeepNode,
};
