// What the special systems of the story share: the special world, fixed
// placements and proper names, the guard encounter on arrival, the reports
// (ruins touched page by page, an artifact shown once, a report on arrival)
// with the lander font, hazard softening, and the table that gives each
// plot its generator set.
#pragma once

#include <cstdint>

#include "game/world/system_visit.h"

// Race numbers (the race queue's order; for 0..21 also the conversation id).
enum SpecialRace : uint16_t {
    RACE_QUENDEL = 0, RACE_VYLLIX = 1, RACE_EARTHLING = 2, RACE_PLIM = 3, RACE_DRAVVI = 4, RACE_RINDAK = 5,
    RACE_KESSIK = 6, RACE_NUVARI = 7, RACE_BROGMASH = 8, RACE_HOLLEK = 9, RACE_GANZ = 10, RACE_CORVATH = 11,
    RACE_SORVANE = 12, RACE_HARNASK = 13, RACE_GOSTRANE = 14, RACE_WEZZET = 15, RACE_OMBERLUX = 16,
    RACE_ZIBBIT = 17, RACE_XANDREL = 18, RACE_FENLIMBOP = 19, RACE_LYSSANE = 20, RACE_TEMURAK = 21,
    RACE_TESSARINE = 22,
};
// Conversation ids beyond the races'.
constexpr int CONVERSATION_TALKING_PET = 22;
constexpr int CONVERSATION_OMBERLUX_HOME = 23;

// "GLOBAL_FLAGS_AND_DATA": where a conversation takes place.
constexpr uint32_t AT_HOMEWORLD = 128;
constexpr uint32_t AT_SPECIAL_WORLD = 64;

constexpr uint16_t WHOLE_FLEET_CREW = 0xFFFF;

// The plot id of the current star (0 outside one or on a plain star).
uint8_t CurrentPlotId(void);
bool AtSpecialPlanet(const SystemVisit* v, const WorldDesc* w);
bool AtSpecialMoon(const SystemVisit* v, const WorldDesc* w);
bool IsSeeded(void);
bool IsHardDifficulty(void);
bool IsExtendedGame(void);
bool IsNomadGame(void);

// A planet (or moon) moved to a fixed orbit radius keeping its angle, with
// its orbit speed recomputed.
void PlaceOnFixedOrbit(WorldDesc* w, int radius, bool moon);
// A planet placed at the point of the given angle on the radius, its seed
// the packed location; its angle field stays.
void PlaceAtAngle(WorldDesc* w, int radius, int angle);
// A moon placed on its orbit at the angle, with its moon orbit speed.
void PlaceMoonAtAngle(WorldDesc* moon, int radius, int angle);
// Planets move up one place; the new planet 0 is a copy of the old first.
void InsertPlanetCopyFirst(SystemVisit* v);
// The planet name of the flagship becomes game string n and
// "BATTLE_PLANET" the planet's type.
void SetSpecialPlanetName(const WorldDesc* planet, int gameString);

// The guard encounter on arrival at a special world.
struct GuardEncounter {
    uint16_t race;
    uint16_t ships;  // 0: one entry with the whole fleet (crew 0xFFFF)
    bool ordersReturn;  // the race's groups return to their planets first
    bool storesGroups;  // the system's groups are stored first
    uint32_t where;  // "GLOBAL_FLAGS_AND_DATA"
    int conversation;
};
enum GuardOutcome : uint8_t {
    GUARDS_STOPPED_US,  // load, abort or ships left: no orbit
    GUARDS_DEFEATED,  // no ships left: the world may be visited
};
GuardOutcome RunGuardEncounter(SystemVisit* v, const GuardEncounter& g);

// Reports. The lander font and its effect picture go into the visit first.
void LoadLanderFont(SystemVisit* v);
void FreeLanderFont(SystemVisit* v);
// The report text `key` from page `firstPage` (freed when it has fewer
// pages); any report held before is freed.
bool LoadReport(SystemVisit* v, const char* key, int firstPage);
void FreeReport(SystemVisit* v);
// The picture energy nodes are drawn with (null key: none).
void SetEnergyNodePicture(SystemVisit* v, const char* key);
void FreeEnergyNodePicture(SystemVisit* v);
// The world's own surface picture for the orbit ("graphics.earthmask" and
// the like; null: none), held in the visit until the world's special
// resources are freed. A key the content lacks gives no picture.
void SetOrbitSurfacePicture(SystemVisit* v, const char* key);
// What shows a page: the discovery report unless replaced (tests record
// the pages instead); gives the one it replaces.
using ReportShower = void (*)(StringEntry* page);
ReportShower SetReportShower(ReportShower shower);
// The current page, then the next; the report is freed after its last page.
void ShowReportPage(SystemVisit* v);
void ShowReportAndFree(SystemVisit* v);
// Ruins: the font, "graphics.ruins" and the report; an artifact: the font,
// its picture (null: none) and its report.
void PrepareRuins(SystemVisit* v, const char* textKey, int firstPage);
void PrepareArtifact(SystemVisit* v, const char* pictureKey, const char* textKey, int firstPage);
// A report shown at once on arrival; the flagship does not enter orbit.
void ShowArrivalReport(SystemVisit* v, const char* textKey, int page);
// Frees what the reports of an orbit hold (the orbit screen's end).
void FreeSpecialWorldResources(SystemVisit* v);

// The surface map width in base pixels (243 or 210 by lander style, 33
// less in the 3DO window look).
int SurfaceMapBaseWidth(void);
// The next draw of the system's generator.
uint32_t SystemDraw(void);
// Node pickup: the next ruins page (the ruins stay); an artifact shown and
// dropped, the lander called back and its keys set to 1 (the node goes).
int TakeRuinsPage(SystemVisit* v);
int TakeArtifact(SystemVisit* v, const char* takenKey, const char* onShipKey);
// n nodes of energy at random places from the world's energy seed.
uint16_t MakeEnergyNodes(SystemVisit* v, uint16_t count, uint16_t n, SurfaceNode* node);
// A group that waits on its timer in a system with a battle-group record
// leaves at once (task 14, no destination) when it is the race's.
void SendFirstGroupAway(uint16_t race);
// A battle group of `ships` ships of the race (crew 0: the default) kept
// at the offset in the game-state key: made and stored when the key is 0;
// returns the offset. `captain` other than 0 names the first ship's captain.
uint32_t StoreDefinedGroup(const char* offsetKey, uint16_t race, uint16_t crew, uint8_t captain);

// A homeworld that the race guards while it lives or is known (guard
// encounter (race, race): no orbit) and that shows its ruins once the race
// is gone, from page 1 when `readKey` is set. False when the guards met the
// flagship.
bool ArriveAtRuinedHome(SystemVisit* v, uint16_t race, const char* textKey, const char* readKey);

// Lowers the world's hazards unless the difficulty is hard.
void SoftenHazards(SystemVisit* v, uint16_t tectonics, uint16_t weather);
