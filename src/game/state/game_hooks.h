// What the game's records and rules ask of the layers above them: a change of
// the flagship's crew, fuel, landers or date redraws its panel; the escort
// fleet reads the master ship list and the starbase's prices; the input loop
// asks whether a screen that forbids a quick save is up, and saves or loads;
// the state files ask where in a solar system the flagship is; the game
// events ask where the fleets' journeys lead and roll for alien groups; a
// screen opens a screen of another folder (the options menu, the flagship's
// screens, the orbit, the lander's excursion). The kernel load fills the
// slots; an empty slot draws nothing and gives the answer of a game
// without that screen (see each slot).
#pragma once

#include <cstdint>

#include "graphics/frames/geometry.h"
#include "media/sound/music_speech.h"

struct RaceFleet;
struct StringEntry;
struct SystemVisit;
struct WorldScanPlace;

struct GameHooks {
    // The flagship's status panel.
    void (*updateSisGauges)(int16_t crewDelta, int32_t fuelDelta, int16_t resUnitDelta);
    void (*drawSisLanders)(void);
    void (*drawSisStatusText)(void);
    // The master ship list's species shuffle (empty: none).
    uint32_t (*mapShipShuffle)(uint32_t speciesId, int reverse);
    // The starbase's prices (empty: no value, and no cost limit).
    uint32_t (*speciesShipValue)(uint8_t raceIndex);
    bool (*fitsEscortCostLimit)(const RaceFleet* race);
    // Screens that are up (empty: not up).
    bool (*isSaveLoadMenuUp)(void);
    bool (*isSetupMenuOpen)(void);
    bool (*isLanderOnPlanet)(void);
    bool (*isConversationRunning)(void);
    // Quick save and quick load from the input loop (empty: nothing).
    void (*quickSave)(void);
    void (*requestQuickLoad)(void);
    // The planet or moon of the current solar-system visit (empty: none).
    bool (*currentWorld)(WorldScanPlace* place);
    // The species of a ship id, a ship's class word, in the master ship list
    // (empty: 0xFFFF, no such ship).
    uint16_t (*shipIdToSpecies)(const char* shipId);
    // Where a race's fleet stands at home (plot 0) or at a plot of the story,
    // packed x | y << 16 (empty, or 0xFFFFFFFF: not known).
    uint32_t (*fleetLocation)(const RaceFleet* race, unsigned awayPlot);
    // The daily roll for alien groups around the flagship in hyperspace
    // (empty: none come).
    void (*spawnHyperspaceEncounters)(void);
    // Runs `callback` first on the activity loop's next pass (empty: it
    // runs at once).
    void (*setPendingGameCallback)(void (*callback)(void));
    // The star map for the solar-system screens: the map screen (true when
    // a destination is set at its end; empty: false), the per-star flags
    // (star index, -1 the current star; empty: 0, nothing) and the ovals
    // clipped to the space window (empty: nothing drawn).
    bool (*runStarMapScreen)(void);
    int (*testStarFlag)(int starIndex, const char* flagName);
    void (*toggleStarFlag)(int starIndex, const char* flagName);
    void (*drawClippedOval)(int32_t x, int32_t y, int32_t w, int32_t h, int spacing, int thick);
    // Runs the conversation of the id with the captains the NPC ship queue
    // holds (empty: none takes place).
    void (*startConversation)(int conversationId);
    // The cargo panel shown over a conversation while the traders buy the
    // flagship's load (rows as the cargo screen's), and the panel of their
    // purchase of rainbow-world locations (empty: nothing drawn).
    void (*drawCargoPanel)(uint8_t oldRow, uint8_t newRow);
    void (*drawRainbowSalePanel)(uint16_t amount);
    // The lander picture of the status panel: 0 from the game, else the
    // shields and upgrades the flags name (empty: nothing drawn).
    void (*drawLanderStatus)(uint8_t flags);

    // Screens that another screen opens and that return to it.
    // The game options menu: 1 when the caller's screen goes on, 0 when an
    // abort or a load is pending (empty: 1).
    int (*runGameOptionsMenu)(void);
    void (*runSettingsMenu)(bool shipName);
    // The flagship's cargo, devices and crew roster screens: 0 when nothing
    // was done (empty: 0).
    int (*runCargoScreen)(void);
    int (*runDevicesScreen)(void);
    int (*runRosterScreen)(void);
    // The orbit screen of the visit's near world, from its building to its
    // freeing (empty: no orbit screen).
    void (*runOrbit)(SystemVisit* visit);
    // The save/load screen: 1 when a slot was saved or loaded (empty: 0).
    int (*runSaveLoadScreen)(bool save, bool fromMainMenu);
    // The spinning ship slides of a species (empty: none shown).
    void (*playShipSpinSlides)(int speciesIndex, MusicHandle* music);
    // Frees hyperspace's pictures before a slide show loads its own.
    void (*freeHyperspaceGraphics)(void);
    // The free room box of the cargo panel (empty: nothing drawn).
    void (*drawCargoFreeSpace)(void);
    // A lander excursion from the landing point the scan screen chose
    // (empty: none).
    void (*runLanderExcursion)(Point landingPoint);
    // The discovery report of a special world (empty: nothing shown).
    void (*showDiscoveryReport)(StringEntry* clickSound);

    // What the lander and the orbit show of each other (empty: nothing
    // drawn, an empty box, no lander).
    void (*loadLanderGraphics)(void);
    void (*drawLanderBox)(bool hide);
    void (*freeLanderBoxContext)(void);
    Rect (*landerBoxRect)(void);
    void (*drawOrbitScreen)(int kind);
    void (*placeMineralNode)(int node);
    void (*saveScanCursorBackground)(void);
    void (*showLandingSite)(const Point* landerPoint);
    // Hits a special system orders on the lander on the surface: whether
    // crew is left (empty: false, no excursion).
    bool (*damageLanderRepeatedly)(int count, uint32_t interval);
    // The orbit's music variants, loaded with the lander's resources and
    // freed with them at the end of a game (empty: the orbit loads the one
    // it plays on its own).
    void (*loadOrbitMusicSet)(void);
    void (*freeOrbitMusicSet)(void);
    // The screen fades to black over `ticks`, and the call returns when the
    // fade is done (empty: no fade, at once).
    void (*fadeToBlack)(uint32_t ticks);
};
extern GameHooks g_gameHooks;

// The calls of the lower layers, each with its slot's empty answer.
void Hook_updateSisGauges(int16_t crewDelta, int32_t fuelDelta, int16_t resUnitDelta);
void Hook_drawSisLanders(void);
void Hook_drawSisStatusText(void);
uint32_t Hook_mapShipShuffle(uint32_t speciesId, int reverse);
uint32_t Hook_speciesShipValue(uint8_t raceIndex);
bool Hook_fitsEscortCostLimit(const RaceFleet* race);
bool Hook_isSaveLoadMenuUp(void);
bool Hook_isSetupMenuOpen(void);
bool Hook_isLanderOnPlanet(void);
bool Hook_isConversationRunning(void);
void Hook_quickSave(void);
void Hook_requestQuickLoad(void);
bool Hook_currentWorld(WorldScanPlace* place);
uint16_t Hook_shipIdToSpecies(const char* shipId);
uint32_t Hook_fleetLocation(const RaceFleet* race, unsigned awayPlot);
void Hook_spawnHyperspaceEncounters(void);
void Hook_setPendingGameCallback(void (*callback)(void));
bool Hook_runStarMapScreen(void);
int Hook_testStarFlag(int starIndex, const char* flagName);
void Hook_toggleStarFlag(int starIndex, const char* flagName);
void Hook_drawClippedOval(int32_t x, int32_t y, int32_t w, int32_t h, int spacing, int thick);
void Hook_startConversation(int conversationId);
void Hook_drawCargoPanel(uint8_t oldRow, uint8_t newRow);
void Hook_drawRainbowSalePanel(uint16_t amount);
void Hook_drawLanderStatus(uint8_t flags);
int Hook_runGameOptionsMenu(void);
void Hook_runSettingsMenu(bool shipName);
int Hook_runCargoScreen(void);
int Hook_runDevicesScreen(void);
int Hook_runRosterScreen(void);
void Hook_runOrbit(SystemVisit* visit);
int Hook_runSaveLoadScreen(bool save, bool fromMainMenu);
void Hook_playShipSpinSlides(int speciesIndex, MusicHandle* music);
void Hook_freeHyperspaceGraphics(void);
void Hook_drawCargoFreeSpace(void);
void Hook_runLanderExcursion(Point landingPoint);
void Hook_showDiscoveryReport(StringEntry* clickSound);
void Hook_loadLanderGraphics(void);
void Hook_drawLanderBox(bool hide);
void Hook_freeLanderBoxContext(void);
Rect Hook_landerBoxRect(void);
void Hook_drawOrbitScreen(int kind);
void Hook_placeMineralNode(int node);
void Hook_saveScanCursorBackground(void);
void Hook_showLandingSite(const Point* landerPoint);
bool Hook_damageLanderRepeatedly(int count, uint32_t interval);
void Hook_loadOrbitMusicSet(void);
void Hook_freeOrbitMusicSet(void);
void Hook_fadeToBlack(uint32_t ticks);
