// The activity label of the status panel: the captain's and the flagship's
// names at its top, redrawn after a name changed (label 3) and for a saved
// game's summary (label 4, in the summary's small lettering while a summary
// is drawn).
#pragma once

void DrawActivityLabel(int label);
