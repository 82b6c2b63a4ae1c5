// Stand-in for the fleet battle mode until it exists: it says so in a
// pop-up and returns to the main menu.
#pragma once

void EnterDuelvaneMode(void);
