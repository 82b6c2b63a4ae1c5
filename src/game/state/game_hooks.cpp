#include "game/state/game_hooks.h"

GameHooks g_gameHooks = {};

void Hook_updateSisGauges(int16_t crewDelta, int32_t fuelDelta, int16_t resUnitDelta)
{
    if (g_gameHooks.updateSisGauges)
        g_gameHooks.updateSisGauges(crewDelta, fuelDelta, resUnitDelta);
}

void Hook_drawSisLanders(void)
{
    if (g_gameHooks.drawSisLanders)
        g_gameHooks.drawSisLanders();
}

void Hook_drawSisStatusText(void)
{
    if (g_gameHooks.drawSisStatusText)
        g_gameHooks.drawSisStatusText();
}

uint32_t Hook_mapShipShuffle(uint32_t speciesId, int reverse)
{
    return g_gameHooks.mapShipShuffle ? g_gameHooks.mapShipShuffle(speciesId, reverse) : speciesId;
}

uint32_t Hook_speciesShipValue(uint8_t raceIndex)
{
    return g_gameHooks.speciesShipValue ? g_gameHooks.speciesShipValue(raceIndex) : 0;
}

bool Hook_fitsEscortCostLimit(const RaceFleet* race)
{
    return !g_gameHooks.fitsEscortCostLimit || g_gameHooks.fitsEscortCostLimit(race);
}

bool Hook_isSaveLoadMenuUp(void) { return g_gameHooks.isSaveLoadMenuUp && g_gameHooks.isSaveLoadMenuUp(); }

bool Hook_isSetupMenuOpen(void) { return g_gameHooks.isSetupMenuOpen && g_gameHooks.isSetupMenuOpen(); }

bool Hook_isLanderOnPlanet(void) { return g_gameHooks.isLanderOnPlanet && g_gameHooks.isLanderOnPlanet(); }

bool Hook_isConversationRunning(void)
{
    return g_gameHooks.isConversationRunning && g_gameHooks.isConversationRunning();
}

void Hook_quickSave(void)
{
    if (g_gameHooks.quickSave)
        g_gameHooks.quickSave();
}

void Hook_requestQuickLoad(void)
{
    if (g_gameHooks.requestQuickLoad)
        g_gameHooks.requestQuickLoad();
}

bool Hook_currentWorld(WorldScanPlace* place) { return g_gameHooks.currentWorld && g_gameHooks.currentWorld(place); }

uint16_t Hook_shipIdToSpecies(const char* shipId)
{
    return g_gameHooks.shipIdToSpecies ? g_gameHooks.shipIdToSpecies(shipId) : 0xFFFF;
}

uint32_t Hook_fleetLocation(const RaceFleet* race, unsigned awayPlot)
{
    return g_gameHooks.fleetLocation ? g_gameHooks.fleetLocation(race, awayPlot) : 0xFFFFFFFF;
}

void Hook_spawnHyperspaceEncounters(void)
{
    if (g_gameHooks.spawnHyperspaceEncounters)
        g_gameHooks.spawnHyperspaceEncounters();
}

void Hook_setPendingGameCallback(void (*callback)(void))
{
    if (g_gameHooks.setPendingGameCallback)
        g_gameHooks.setPendingGameCallback(callback);
    else if (callback)
        callback();
}

bool Hook_runStarMapScreen(void) { return g_gameHooks.runStarMapScreen ? g_gameHooks.runStarMapScreen() : false; }

int Hook_testStarFlag(int starIndex, const char* flagName)
{
    return g_gameHooks.testStarFlag ? g_gameHooks.testStarFlag(starIndex, flagName) : 0;
}

void Hook_toggleStarFlag(int starIndex, const char* flagName)
{
    if (g_gameHooks.toggleStarFlag)
        g_gameHooks.toggleStarFlag(starIndex, flagName);
}

void Hook_drawClippedOval(int32_t x, int32_t y, int32_t w, int32_t h, int spacing, int thick)
{
    if (g_gameHooks.drawClippedOval)
        g_gameHooks.drawClippedOval(x, y, w, h, spacing, thick);
}

void Hook_startConversation(int conversationId)
{
    if (g_gameHooks.startConversation)
        g_gameHooks.startConversation(conversationId);
}

void Hook_drawCargoPanel(uint8_t oldRow, uint8_t newRow)
{
    if (g_gameHooks.drawCargoPanel)
        g_gameHooks.drawCargoPanel(oldRow, newRow);
}

void Hook_drawRainbowSalePanel(uint16_t amount)
{
    if (g_gameHooks.drawRainbowSalePanel)
        g_gameHooks.drawRainbowSalePanel(amount);
}

void Hook_drawLanderStatus(uint8_t flags)
{
    if (g_gameHooks.drawLanderStatus)
        g_gameHooks.drawLanderStatus(flags);
}
