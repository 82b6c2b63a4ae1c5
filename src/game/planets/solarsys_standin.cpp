#include "game/planets/solarsys_standin.h"

#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_sound.h"
#include "game/state/star_data.h"
#include "game/state/state_files.h"
#include "game/ui/screen_frame.h"

void FreeLanderGraphics(void) {}
bool IsLanderOnPlanet(void) { return false; }

int RunDevicesScreen(void) { return 0; }
int RunCargoScreen(void) { return 0; }
int RunRosterScreen(void) { return 0; }

int UsePortalSpawner(void)
{
    PlayMenuEffect(2);  // no device can act yet
    return 1;
}
