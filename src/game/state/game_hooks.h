// What the game's records and rules ask of the layers above them: a change of
// the flagship's crew, fuel, landers or date redraws its panel; the escort
// fleet reads the master ship list and the starbase's prices; the input loop
// asks whether a screen that forbids a quick save is up, and saves or loads;
// the state files ask where in a solar system the flagship is; the game
// events ask where the fleets' journeys lead and roll for alien groups. The kernel load
// fills the slots; an empty slot draws nothing and gives the answer of a game
// without that screen (see each slot).
#pragma once

#include <cstdint>

struct RaceFleet;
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
