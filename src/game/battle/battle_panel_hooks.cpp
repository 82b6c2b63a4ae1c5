#include "game/battle/battle_panel_hooks.h"

#include "core/startup/startup_globals.h"

BattlePanelOps g_battlePanel{};

void SetBattlePanelOps(const BattlePanelOps& ops) { g_battlePanel = ops; }

int16_t StatusBlockTopOf(int side)
{
    if (g_battlePanel.statusBlockTop)
        return g_battlePanel.statusBlockTop(side);
    // Side 1 above, side 0 below, each half the panel's height.
    return int16_t(side == 1 ? 0 : ScreenHeight / 2);
}

void AnimateCaptain(Element* element)
{
    if (g_battlePanel.animateCaptain)
        g_battlePanel.animateCaptain(element);
}

void UpdateCaptainStatus(Element* element)
{
    if (g_battlePanel.updateCaptainStatus)
        g_battlePanel.updateCaptainStatus(element);
}
