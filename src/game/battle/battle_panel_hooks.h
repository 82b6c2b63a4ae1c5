// The status panel's drawing as the battle engine calls it: a table that
// the status panels fill at start-up. Empty slots draw nothing, so battles
// run headless and before the panels exist; the captain's state (animation
// bytes, last frame's flags) steps alike either way.
#pragma once

#include <cstdint>

struct Element;
struct Point;
struct ShipDescriptor;
struct StarShip;

struct BattlePanelOps {
    // The crew and energy bars of a side changed by the deltas.
    void (*deltaStatusBars)(ShipDescriptor* descriptor, int side, int crewDelta, int energyDelta);
    void (*drawShipStatusBlock)(ShipDescriptor* descriptor, StarShip* ship, const Point* shift, int flags);
    void (*drawCaptainWindow)(StarShip* ship);
    void (*drawStatusBlockBevel)(StarShip* ship);
    void (*animateCaptain)(Element* element);
    void (*updateCaptainStatus)(Element* element);
    // Stamps a boarding mark at a point of the status panel.
    void (*stampStatusMark)(const Point* point, Element* mark);
    // The top of a side's status block in status-panel pixels.
    int16_t (*statusBlockTop)(int side);
};

extern BattlePanelOps g_battlePanel;
void SetBattlePanelOps(const BattlePanelOps& ops);

int16_t StatusBlockTopOf(int side);

void AnimateCaptain(Element* element);
void UpdateCaptainStatus(Element* element);
