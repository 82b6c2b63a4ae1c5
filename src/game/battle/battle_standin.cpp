#include "game/battle/battle_standin.h"

#include "core/runtime/memory.h"
#include "core/runtime/timing.h"

bool g_battleRunning = false;

namespace {

uint8_t NoInput(PlayerInputContext*) { return 0; }
int NoPick(PlayerInputContext*) { return 0; }
int Ready(PlayerInputContext*) { return 1; }
void Delete(PlayerInputContext* c) { HFree(c); }

const PlayerInputOps kOps = {NoInput, NoPick, Ready, Delete};

PlayerInputContext* Make(int side)
{
    auto* c = static_cast<PlayerInputContext*>(HCalloc(sizeof(PlayerInputContext)));
    c->ops = &kOps;
    c->side = side;
    return c;
}

}  // namespace

PlayerInputContext* CreateHumanInput(int side) { return Make(side); }
PlayerInputContext* CreateComputerInput(int side) { return Make(side); }
PlayerInputContext* CreateNetworkInput(int side) { return Make(side); }

void RunBattle(void (*frameCallback)(void))
{
    // One frame at 24 frames a second, so that a game left in hyperspace
    // neither spins the processor nor stops the clock.
    g_battleRunning = true;
    if (frameCallback)
        frameCallback();
    Thread_sleep(35);
    g_battleRunning = false;
}

int LoadSpaceGraphics(void) { return 1; }
void FreeSpaceGraphics(void) {}
