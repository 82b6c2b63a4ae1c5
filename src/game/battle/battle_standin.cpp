#include "game/battle/battle_standin.h"

#include "core/runtime/memory.h"

bool g_battleRunning = false;

namespace {

uint8_t NoInput(PlayerInputContext*, StarShip*) { return 0; }
int NoPick(PlayerInputContext*, void*) { return 0; }
int Ready(PlayerInputContext*) { return 1; }
void Delete(PlayerInputContext* c) { HFree(c); }

const PlayerInputOps kOps = {NoInput, NoPick, Ready, Delete};

PlayerInputContext* Make(int side)
{
    auto* c = static_cast<PlayerInputContext*>(HCalloc(sizeof(PlayerInputContext)));
    c->ops = &kOps;
    c->player = uint16_t(side);
    return c;
}

}  // namespace

PlayerInputContext* CreateHumanInput(int side) { return Make(side); }
PlayerInputContext* CreateComputerInput(int side) { return Make(side); }
PlayerInputContext* CreateNetworkInput(int side) { return Make(side); }

void RunBattle(void (*frameCallback)(void))
{
    g_battleRunning = true;
    if (frameCallback)
        frameCallback();
    g_battleRunning = false;
}

int LoadSpaceGraphics(void) { return 1; }
void FreeSpaceGraphics(void) {}
