// The lander's controls on the surface, one frame at a time: turning with a
// turn wait, thrust without inertia, shots with a shot wait, and the move
// over a surface that wraps left to right and stops at top and bottom.
#pragma once

#include <cstdint>

#include "game/state/velocity.h"

struct LanderInput {
    bool left, right, thrust, fire, leave;
};

struct LanderDrive {
    int32_t x, y;  // surface units
    int facing;    // 0..15
    int turnWait;
    int shotWait;
    Velocity velocity;
    // Settings fixed for the excursion.
    int factor;
    bool pcStyle;
    bool improvedSpeed;
    bool improvedShot;
    int32_t width, height;
};

struct LanderShot {
    bool made;
    int facing;
    int32_t vx, vy;  // 32nds of a unit per frame
};

struct DriveStep {
    bool leave;      // the player takes off
    int16_t dx, dy;  // this frame's move
    bool stopped;    // the move ran into the top or bottom edge
    LanderShot shot;
};

void LanderDrive_init(LanderDrive* d, int32_t x, int32_t y, int facing);
// Reads one frame of input, turns, fires and moves the lander.
DriveStep LanderDrive_step(LanderDrive* d, const LanderInput& in);
// Moves by (dx, dy): y clamped (dx then dropped and the velocity cleared),
// x wrapped. Returns whether an edge stopped the lander.
bool LanderDrive_move(LanderDrive* d, int16_t dx, int16_t dy);
