/*
 * Holds one function with an empty body, so calling it early, late or more than once changes
 * nothing.
 */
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
