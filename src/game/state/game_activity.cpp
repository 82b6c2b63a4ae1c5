#include "game/state/game_activity.h"

#include "game/state/game_globals.h"
#include "game/state/game_hooks.h"
#include "game/state/game_sound.h"
#include "game/state/game_state.h"

std::atomic<uint16_t> GameActivity{0};
std::atomic<uint16_t> LastActivity{0};
std::atomic<uint16_t> NextActivity{0};
int PopupActive = 0;
uint8_t g_starbaseScreenMarker = 0;
bool g_drawingSaveSummary = false;

bool IsInGameActivity(void)
{
    uint8_t a = CurrentActivity();
    return a >= ACTIVITY_FINAL_BATTLE && a <= ACTIVITY_GAME_END;
}

bool IsActivityNone(void) { return CurrentActivity() == ACTIVITY_NONE; }

bool IsInHyperOrQuasispace(void) { return CurrentActivity() == ACTIVITY_HYPERSPACE; }

bool IsInHyperspace(void) { return IsInHyperOrQuasispace() && getGameState("QUENDEL_SPACE_SIDE") < 2; }

bool IsInQuasispace(void) { return IsInHyperOrQuasispace() && getGameState("QUENDEL_SPACE_SIDE") > 1; }

namespace {

// A game the quick slot serves: not the intro of a new game, whose game is
// not set up yet (the main menu's new-game marker still stands in
// LastActivity), and not a lost game's defeat slides. There is nothing to
// save, and no game loop to load at once.
bool GameUnderWay(void)
{
    return LastActivity.load() != (CHECK_LOAD | CHECK_RESTART) && GlobData.sis.crewEnlisted != CREW_GAME_LOST;
}

}  // namespace

int CanUseQuickSlot(void)
{
    uint8_t a = CurrentActivity();
    bool battleOk = !ActivityFlagsSet(IN_BATTLE) || a == ACTIVITY_HYPERSPACE;
    if (a != ACTIVITY_NONE && a != ACTIVITY_GAME_END && battleOk && !PopupActive && !Hook_isSaveLoadMenuUp() && !Hook_isLanderOnPlanet() &&
        !Hook_isConversationRunning() && GameUnderWay())
        return 1;
    PlayMenuEffect(2);
    return 0;
}
