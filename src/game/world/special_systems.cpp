/*
 * Gives the story's special worlds their shared tools: fixed orbits, encounters with guard ships,
 * surface reports and stored battle groups. Arrival code either meets the guards or fills the
 * SystemVisit with a font, a node picture and a report; the pickup helpers then show pages of that
 * report, and FreeSpecialWorldResources drops what is left. In the visit, null means not loaded.
 * The encounter and group helpers both build their ships in the shared GlobData.npcShipQueue, so
 * one must not run inside the other.
 */
#include "game/world/special_systems.h"

#include <cstring>

#include "core/options/option_globals.h"
#include "core/runtime/log.h"
#include "core/runtime/random.h"
#include "core/startup/startup_globals.h"
#include "core/text/string_table.h"
#include "game/state/velocity.h"
#include "game/world/ip_groups.h"
#include "game/world/planet_side_state.h"
#include "game/world/system_generation.h"
#include "game/world/battle_groups.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_hooks.h"
#include "game/state/game_state.h"
#include "game/state/ip_group.h"
#include "game/state/kernel_globals.h"
#include "game/state/link_queue.h"
#include "game/state/star_data.h"
#include "graphics/frames/drawable.h"
#include "graphics/text/font.h"
#include "media/sound/sound_resources.h"

namespace {

// The loaders free drawables, not single frames, so the frame's parent is looked up and handed
// over. Clearing the pointer makes a second call on the same slot do nothing.
void FreeFrameOf(Frame** frame)
{
    if (*frame) {
        Drawable* d = GetFrameParent(*frame);
        if (d)
            KernelLoaders_current().freeGraphics(d);
    }
    *frame = nullptr;
}

}  // namespace

uint8_t CurrentPlotId(void) { return g_currentStar ? g_currentStar->plotId : 0; }

bool AtSpecialPlanet(const SystemVisit* v, const WorldDesc* w) { return w && MatchWorld(v, w, 254, 255); }
bool AtSpecialMoon(const SystemVisit* v, const WorldDesc* w) { return w && MatchWorld(v, w, 254, 253); }
bool IsSeeded(void) { return g_optSeedType >= 1; }
bool IsHardDifficulty(void) { return GlobData.sis.difficulty == 2; }
bool IsExtendedGame(void) { return GlobData.sis.extended != 0; }
bool IsNomadGame(void) { return GlobData.sis.nomad != 0; }

void PlaceOnFixedOrbit(WorldDesc* w, int radius, bool moon)
{
    // The circle has 64 steps, so the index 16 further on is a quarter turn ahead and gives the
    // cosine for x. SineTable is scaled by 16384, and the product needs 32 bits.
    const int angle = AngleFromDelta(w->x, w->y) & 63;
    w->orbitRadius = int16_t(radius);
    w->x = int16_t(int32_t(radius) * SineTable[(angle + 16) & 63] / 16384);
    w->y = int16_t(int32_t(radius) * SineTable[angle & 63] / 16384);
    SetOrbitSpeed(w, moon ? 1 : 0, uint16_t(w->seed >> 16));
}

void PlaceAtAngle(WorldDesc* w, int radius, int angle)
{
    w->orbitRadius = int16_t(radius);
    w->x = int16_t(int32_t(radius) * SineTable[(angle + 16) & 63] / 16384);
    w->y = int16_t(int32_t(radius) * SineTable[angle & 63] / 16384);
    // The 16-bit casts keep a negative x from spilling its sign into the half that holds y: x =
    // -1, y = 2 gives 0x0002FFFF. Both coordinates must be final before this line.
    w->seed = (uint32_t(uint16_t(w->y)) << 16) | uint16_t(w->x);
    SetOrbitSpeed(w, 0, 0);
}

void PlaceMoonAtAngle(WorldDesc* moon, int radius, int angle)
{
    // The mask wraps angles outside 0..63, so 70 is stored as 6. Unlike PlaceAtAngle, this keeps
    // the moon's seed, whose upper half goes into the orbit speed.
    moon->angle = uint16_t(angle & 63);
    moon->orbitRadius = int16_t(radius);
    moon->x = int16_t(int32_t(radius) * SineTable[(angle + 16) & 63] / 16384);
    moon->y = int16_t(int32_t(radius) * SineTable[angle & 63] / 16384);
    SetOrbitSpeed(moon, 1, uint16_t(moon->seed >> 16));
}

void InsertPlanetCopyFirst(SystemVisit* v)
{
    int count = v->sun.moonCount;
    if (count >= MAX_PLANETS)
        count = MAX_PLANETS - 1;  // the outermost planet gives way
    // Runs from the top down so that each planet is copied before its place is overwritten. With
    // three planets, 2 goes to 3, 1 to 2 and 0 to 1, and the count becomes 4.
    for (int i = count; i > 0; --i)
        v->planets[i] = v->planets[i - 1];
    v->sun.moonCount = uint8_t(count + 1);
}

void SetSpecialPlanetName(const WorldDesc* planet, int gameString)
{
    const char* name = GameString(gameString);
    char* out = GlobData.sis.planetName;
    std::strncpy(out, name ? name : "", sizeof GlobData.sis.planetName - 1);
    out[sizeof GlobData.sis.planetName - 1] = '\0';
    setGameState("BATTLE_PLANET", planet->type);
}

GuardOutcome RunGuardEncounter(SystemVisit*, const GuardEncounter& g)
{
    // The order has to come before StoreSystemGroups, or the groups would be stored with their old
    // tasks.
    if (g.ordersReturn)
        SetGroupsTask(g.race, GROUP_ORDER_RETURN);
    if (g.ordersReturn || g.storesGroups) {
        StoreSystemGroups(0, 255);
        ReinitQueue(&GlobData.ipGroupQueue);
    }
    if (g.ships == 0) {
        AddShipToQueue(g.race, &GlobData.npcShipQueue, WHOLE_FLEET_CREW);
    } else {
        for (uint16_t i = 0; i < g.ships; ++i)
            AddShipToQueue(g.race, &GlobData.npcShipQueue, 0);
    }
    SetActivityFlags(START_INTERPLANETARY);
    setGameState("GLOBAL_FLAGS_AND_DATA", g.where);
    Hook_startConversation(g.conversation);
    // After a load or abort the routine leaves at once: the flag stays set, and neither the ship
    // queue nor the system's groups are restored.
    if (ActivityFlagsSet(CHECK_LOAD | CHECK_ABORT))
        return GUARDS_STOPPED_US;
    // Must be read before ReinitQueue empties the queue, otherwise each encounter would count as
    // won.
    const bool shipsLeft = GlobData.npcShipQueue.head != nullptr;
    ClearActivityFlags(START_INTERPLANETARY);
    ReinitQueue(&GlobData.npcShipQueue);
    LoadSystemGroups(0, 0);
    return shipsLeft ? GUARDS_STOPPED_US : GUARDS_DEFEATED;
}

void LoadLanderFont(SystemVisit* v)
{
    const KernelLoaders& load = KernelLoaders_current();
    if (!v->landerFont)
        v->landerFont = load.loadFont("font.lander");
    if (!v->landerFontEffect) {
        Drawable* d = load.loadGraphics("graphics.landerfonteffect");
        v->landerFontEffect = d ? GetFirstFrame(d) : nullptr;
    }
}

void FreeLanderFont(SystemVisit* v)
{
    if (v->landerFont)
        KernelLoaders_current().freeFont(v->landerFont);
    v->landerFont = nullptr;
    FreeFrameOf(&v->landerFontEffect);
}

void FreeReport(SystemVisit* v)
{
    // reportText points at one entry inside a string table, so the table that owns the entry is
    // what gets destroyed.
    if (v->reportText)
        StringTable_destroy(StrEntry_table(v->reportText));
    v->reportText = nullptr;
}

// The report held before is gone even when this fails. A three-page text accepts firstPage 0 to 2;
// for 3 the table is destroyed here, because no pointer to it is kept.
bool LoadReport(SystemVisit* v, const char* key, int firstPage)
{
    FreeReport(v);
    StringTable* table = key ? KernelLoaders_current().loadStrings(key) : nullptr;
    if (!table)
        return false;
    StringEntry* first = StringTable_firstEntry(table);
    if (!first || firstPage < 0 || firstPage >= int(StrEntry_tableCount(first))) {
        StringTable_destroy(table);
        return false;
    }
    v->reportText = StrEntry_atIndex(first, firstPage);
    return v->reportText != nullptr;
}

void SetEnergyNodePicture(SystemVisit* v, const char* key)
{
    FreeEnergyNodePicture(v);
    if (!key)
        return;
    Drawable* d = KernelLoaders_current().loadGraphics(key);
    v->orbitImages[1] = d ? GetFirstFrame(d) : nullptr;
}

void FreeEnergyNodePicture(SystemVisit* v) { FreeFrameOf(&v->orbitImages[1]); }

void SetOrbitSurfacePicture(SystemVisit* v, const char* key)
{
    FreeFrameOf(&v->orbitImages[0]);
    if (!key)
        return;
    Drawable* d = KernelLoaders_current().loadGraphics(key);
    v->orbitImages[0] = d ? GetFirstFrame(d) : nullptr;
}

namespace {

StringEntry* ReportClick(void) { return MenuSounds ? StringTable_firstEntry(MenuSounds) : nullptr; }

ReportShower g_reportShower = nullptr;

void ShowCurrentPage(SystemVisit* v)
{
    LogMessage(log_Info, "The report shows page %u of %u.", unsigned(StrEntry_index(v->reportText)) + 1,
               unsigned(StrEntry_tableCount(v->reportText)));
    if (g_reportShower)
        g_reportShower(v->reportText);
    else
        Hook_showDiscoveryReport(ReportClick());
}

}  // namespace

ReportShower SetReportShower(ReportShower shower)
{
    const ReportShower old = g_reportShower;
    g_reportShower = shower;
    return old;
}

void ShowReportPage(SystemVisit* v)
{
    if (!v->reportText)
        return;
    ShowCurrentPage(v);
    // The index counts from 0: after index 2 of three pages, next is 3 and the report is freed, so
    // later touches show nothing.
    const int next = int(StrEntry_index(v->reportText)) + 1;
    if (next >= int(StrEntry_tableCount(v->reportText)))
        FreeReport(v);
    else
        v->reportText = StrEntry_atIndex(v->reportText, next);
}

void ShowReportAndFree(SystemVisit* v)
{
    if (!v->reportText)
        return;
    ShowCurrentPage(v);
    FreeReport(v);
}

void PrepareRuins(SystemVisit* v, const char* textKey, int firstPage)
{
    LoadLanderFont(v);
    SetEnergyNodePicture(v, "graphics.ruins");
    // The result may be ignored: without a text the ruins keep their picture, and ShowReportPage
    // returns on the null report.
    LoadReport(v, textKey, firstPage);
}

void PrepareArtifact(SystemVisit* v, const char* pictureKey, const char* textKey, int firstPage)
{
    LoadLanderFont(v);
    SetEnergyNodePicture(v, pictureKey);
    LoadReport(v, textKey, firstPage);
}

void ShowArrivalReport(SystemVisit* v, const char* textKey, int page)
{
    LoadLanderFont(v);
    if (LoadReport(v, textKey, page))
        ShowReportAndFree(v);
    FreeLanderFont(v);
    // Set even when the text could not be loaded, so the flagship stays out of orbit either way.
    v->noOrbit = 1;
}

void FreeSpecialWorldResources(SystemVisit* v)
{
    FreeReport(v);
    FreeLanderFont(v);
    FreeEnergyNodePicture(v);
    FreeFrameOf(&v->orbitImages[0]);
}

void SoftenHazards(SystemVisit* v, uint16_t tectonics, uint16_t weather)
{
    if (IsHardDifficulty())
        return;
    v->worldData.tectonics = tectonics;
    v->worldData.weather = weather;
}

int SurfaceMapBaseWidth(void) { return (g_optLanderStyle == 1 ? 243 : 210) - (WindowType == 1 ? 33 : 0); }

uint32_t SystemDraw(void) { return RandomGen_next(g_systemRandom); }

int TakeRuinsPage(SystemVisit* v)
{
    ShowReportPage(v);
    return 0;
}

int TakeArtifact(SystemVisit* v, const char* takenKey, const char* onShipKey)
{
    ShowReportAndFree(v);
    RequestLanderTakeoff();
    setGameState(takenKey, 1);
    setGameState(onShipKey, 1);
    return 1;
}

uint16_t MakeEnergyNodes(SystemVisit* v, uint16_t count, uint16_t n, SurfaceNode* node)
{
    return GenerateEnergy(&v->worldData, 1, count, 0, n, node);
}

void SendFirstGroupAway(uint16_t race)
{
    if (GlobData.battleGroupRef == 0 || !GlobData.ipGroupQueue.head)
        return;
    // Looks at the head of the queue alone; a group of the race further back keeps its task.
    IpGroup* g = LinkAs<IpGroup>(GlobData.ipGroupQueue.head);
    if (g->race == race && (g->task & IP_TASK_TIMER)) {
        g->task = 14;
        g->dest = 0;
    }
}

// Offset 0 stands for a group not stored yet, so later calls return the first one and ignore the
// other arguments. Making the group queues a single ship in the npc queue, which is emptied before
// and after, so ships a caller had waiting there are lost.
uint32_t StoreDefinedGroup(const char* offsetKey, uint16_t race, uint16_t crew, uint8_t captain)
{
    uint32_t offset = getGameState(offsetKey);
    if (offset != 0)
        return offset;
    ReinitQueue(&GlobData.npcShipQueue);
    ShipFragment* ship = AddShipToQueue(race, &GlobData.npcShipQueue, crew);
    if (ship && captain)
        ship->captainIndex = captain;
    offset = uint32_t(StoreSystemGroups(-1, 1));
    ReinitQueue(&GlobData.npcShipQueue);
    setGameState(offsetKey, offset);
    return offset;
}

// The outcome of the encounter is not consulted: noOrbit is set even when the guards were beaten.
bool ArriveAtRuinedHome(SystemVisit* v, uint16_t race, const char* textKey, const char* readKey)
{
    if (StartRaceTracking(race)) {
        RunGuardEncounter(v, GuardEncounter{race, 0, true, true, AT_HOMEWORLD, int(race)});
        v->noOrbit = 1;
        return false;
    }
    PrepareRuins(v, textKey, readKey && getGameState(readKey) ? 1 : 0);
    return true;
}
