/*
 * Lets lower layers call into screens and rules above them without linking to them, through one
 * shared table of function pointers. Each wrapper tests its slot on every call, then either
 * forwards the arguments unchanged or gives a fixed fallback answer. Callers therefore need no
 * null checks and work before the table is filled, but they cannot tell a fallback from a real
 * answer of the same value. A new slot needs a wrapper whose fallback lets its callers carry on
 * sensibly.
 */
#include "game/state/game_hooks.h"

// All slots start null, so until they are filled every wrapper gives its fallback. Slots are read
// afresh at each call, and a filled one takes effect from the next call on.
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
    // The fallback is the id itself whichever way `reverse` asks, so mapping an id there and back
    // still returns the same species.
    return g_gameHooks.mapShipShuffle ? g_gameHooks.mapShipShuffle(speciesId, reverse) : speciesId;
}

uint32_t Hook_speciesShipValue(uint8_t raceIndex)
{
    // A caller that adds up or compares values sees 0 here, the same as for a race whose filled
    // slot answers 0.
    return g_gameHooks.speciesShipValue ? g_gameHooks.speciesShipValue(raceIndex) : 0;
}

bool Hook_fitsEscortCostLimit(const RaceFleet* race)
{
    // The test is inverted compared with the other yes/no wrappers: an empty slot has to mean that
    // every race fits, so a missing limit must give true, not false.
    return !g_gameHooks.fitsEscortCostLimit || g_gameHooks.fitsEscortCostLimit(race);
}

// The && stops at an empty slot, so the pointer is never called when null and the answer is false.
// The next three wrappers work the same way.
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

// With an empty slot `place` is not written, so the caller may read it only after a true result.
bool Hook_currentWorld(WorldScanPlace* place) { return g_gameHooks.currentWorld && g_gameHooks.currentWorld(place); }

uint16_t Hook_shipIdToSpecies(const char* shipId)
{
    // 0xFFFF rather than 0 marks the missing ship, which leaves 0 free as a species number.
    return g_gameHooks.shipIdToSpecies ? g_gameHooks.shipIdToSpecies(shipId) : 0xFFFF;
}

uint32_t Hook_fleetLocation(const RaceFleet* race, unsigned awayPlot)
{
    // The position comes back in one word: x = 5, y = 3 is 5 | 3 << 16 = 0x00030005. Compare with
    // 0xFFFFFFFF before unpacking, or the missing answer reads as a position with both halves
    // 0xFFFF.
    return g_gameHooks.fleetLocation ? g_gameHooks.fleetLocation(race, awayPlot) : 0xFFFFFFFF;
}

void Hook_spawnHyperspaceEncounters(void)
{
    if (g_gameHooks.spawnHyperspaceEncounters)
        g_gameHooks.spawnHyperspaceEncounters();
}

// The caller must be ready for both timings: with an empty slot the callback has already run when
// this returns, otherwise it may still be waiting. A null callback is passed on to a filled slot,
// but ignored when the slot is empty.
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
    // The fallback 0 reads as a flag that is not set; as toggling also does nothing then, a toggle
    // followed by a test still gives 0.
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

int Hook_runGameOptionsMenu(void)
{
    // Unlike the other screen wrappers the fallback is 1, because 0 would tell the caller to leave
    // its own screen for an abort or a load that is not pending.
    return g_gameHooks.runGameOptionsMenu ? g_gameHooks.runGameOptionsMenu() : 1;
}

void Hook_runSettingsMenu(bool shipName)
{
    if (g_gameHooks.runSettingsMenu)
        g_gameHooks.runSettingsMenu(shipName);
}

int Hook_runCargoScreen(void)
{
    return g_gameHooks.runCargoScreen ? g_gameHooks.runCargoScreen() : 0;
}

int Hook_runDevicesScreen(void)
{
    return g_gameHooks.runDevicesScreen ? g_gameHooks.runDevicesScreen() : 0;
}

int Hook_runRosterScreen(void)
{
    return g_gameHooks.runRosterScreen ? g_gameHooks.runRosterScreen() : 0;
}

void Hook_runOrbit(SystemVisit* visit)
{
    if (g_gameHooks.runOrbit)
        g_gameHooks.runOrbit(visit);
}

int Hook_runSaveLoadScreen(bool save, bool fromMainMenu)
{
    return g_gameHooks.runSaveLoadScreen ? g_gameHooks.runSaveLoadScreen(save, fromMainMenu) : 0;
}

void Hook_playShipSpinSlides(int speciesIndex, MusicHandle* music)
{
    if (g_gameHooks.playShipSpinSlides)
        g_gameHooks.playShipSpinSlides(speciesIndex, music);
}

void Hook_freeHyperspaceGraphics(void)
{
    if (g_gameHooks.freeHyperspaceGraphics)
        g_gameHooks.freeHyperspaceGraphics();
}

void Hook_drawCargoFreeSpace(void)
{
    if (g_gameHooks.drawCargoFreeSpace)
        g_gameHooks.drawCargoFreeSpace();
}

void Hook_runLanderExcursion(Point landingPoint)
{
    if (g_gameHooks.runLanderExcursion)
        g_gameHooks.runLanderExcursion(landingPoint);
}

void Hook_showDiscoveryReport(StringEntry* clickSound)
{
    if (g_gameHooks.showDiscoveryReport)
        g_gameHooks.showDiscoveryReport(clickSound);
}

void Hook_loadLanderGraphics(void)
{
    if (g_gameHooks.loadLanderGraphics)
        g_gameHooks.loadLanderGraphics();
}

void Hook_drawLanderBox(bool hide)
{
    if (g_gameHooks.drawLanderBox)
        g_gameHooks.drawLanderBox(hide);
}

void Hook_freeLanderBoxContext(void)
{
    if (g_gameHooks.freeLanderBoxContext)
        g_gameHooks.freeLanderBoxContext();
}

Rect Hook_landerBoxRect(void)
{
    // The fallback is a value-initialised Rect, so the caller gets defined, zeroed fields rather
    // than leftover stack contents.
    return g_gameHooks.landerBoxRect ? g_gameHooks.landerBoxRect() : Rect{};
}

void Hook_drawOrbitScreen(int kind)
{
    if (g_gameHooks.drawOrbitScreen)
        g_gameHooks.drawOrbitScreen(kind);
}

void Hook_placeMineralNode(int node)
{
    if (g_gameHooks.placeMineralNode)
        g_gameHooks.placeMineralNode(node);
}

void Hook_saveScanCursorBackground(void)
{
    if (g_gameHooks.saveScanCursorBackground)
        g_gameHooks.saveScanCursorBackground();
}

void Hook_showLandingSite(const Point* landerPoint)
{
    if (g_gameHooks.showLandingSite)
        g_gameHooks.showLandingSite(landerPoint);
}

bool Hook_damageLanderRepeatedly(int count, uint32_t interval)
{
    // A false also comes back when no hit was dealt because the slot is empty, so the caller ends
    // its work on the lander in either case.
    return g_gameHooks.damageLanderRepeatedly ? g_gameHooks.damageLanderRepeatedly(count, interval) : false;
}

void Hook_loadOrbitMusicSet(void)
{
    if (g_gameHooks.loadOrbitMusicSet)
        g_gameHooks.loadOrbitMusicSet();
}

void Hook_freeOrbitMusicSet(void)
{
    if (g_gameHooks.freeOrbitMusicSet)
        g_gameHooks.freeOrbitMusicSet();
}

void Hook_fadeToBlack(uint32_t ticks)
{
    if (g_gameHooks.fadeToBlack)
        g_gameHooks.fadeToBlack(ticks);
}
