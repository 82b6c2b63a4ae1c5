// Crew and energy changes of a ship in battle: the only way the engine and
// the species change them. The numbers change here; the status panel draws
// the bars through the panel hooks.
#pragma once

struct Element;

// False when the energy is too low for a draw (the low-energy bit is set).
bool DeltaShipEnergy(Element* element, int delta);
// False when the crew is gone.
bool DeltaShipCrew(Element* element, int delta);
