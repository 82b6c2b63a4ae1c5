// Stand-in for the settings menu of a new game's first flight until it
// exists: the captain and the ship keep their default names.
#pragma once

int RunSettingsMenu(int fromStart);
