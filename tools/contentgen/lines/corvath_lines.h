// The written lines of the CORVATH royalists' phrase table: the servants of
// the Throne in their space and at their throne world, the talk that can
// start their civil war, and their talk once it rages.
#pragma once

// The text of phrase `phrase` (1-based) of "comm.corvath.dialogue", or
// nullptr when the table has no such phrase.
const char* CorvathLine(int phrase);
