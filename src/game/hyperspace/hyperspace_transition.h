// The flagship's transitions in hyperspace: the arrival animation when a
// flight starts, and the spin-and-warp animation that ends a flight when it
// touches an alien group, a star or a portal.
#pragma once

#include <cstdint>

struct Element;

enum TransitionKind : uint8_t {
    TRANSITION_ENCOUNTER = 0,
    TRANSITION_ARRIVAL = 1,
    TRANSITION_PORTAL = 2,
};

void StartHyperspaceTransition(int32_t x, int32_t y, Element* ship, uint8_t kind);
void HyperspaceTransitionStep(Element* ship);
// The flagship's first-frame step and, while it runs, its arrival
// animation. As the battle engine's hook: nonzero when nothing more of the
// ship's pre-processing is to run this frame.
int PreprocessHyperspaceShipHook(Element* ship);
void PreprocessHyperspaceShip(Element* ship);
