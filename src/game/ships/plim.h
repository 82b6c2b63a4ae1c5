// The Plim module's boarder count, which its pilot and launches share.
#pragma once

struct Element;

// Live boarders of the ship (at most 8), or with `freeSlot` the lowest
// boarding slot that no boarder aboard an enemy holds.
int Plim_countBoarders(Element* ship, bool freeSlot);
