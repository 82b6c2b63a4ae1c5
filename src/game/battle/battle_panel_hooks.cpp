#include "game/battle/battle_panel_hooks.h"

#include "core/startup/startup_globals.h"
#include "game/battle/status_panels.h"

BattlePanelOps g_battlePanel{};

void SetBattlePanelOps(const BattlePanelOps& ops) { g_battlePanel = ops; }

int16_t StatusBlockTopOf(int side)
{
    if (g_battlePanel.statusBlockTop)
        return g_battlePanel.statusBlockTop(side);
    // Side 1 above, side 0 below, each half the panel's height.
    return int16_t(side == 1 ? 0 : ScreenHeight / 2);
}

// A panel's slots step the captain's state as they draw; with none
// installed the state steps all the same, so that a battle computes alike
// with and without a panel.
void AnimateCaptain(Element* element)
{
    if (g_battlePanel.animateCaptain) {
        g_battlePanel.animateCaptain(element);
        return;
    }
    CaptainStamp stamps[16];
    StepCaptainOf(element, stamps, 16);
}

void UpdateCaptainStatus(Element* element)
{
    if (g_battlePanel.updateCaptainStatus)
        g_battlePanel.updateCaptainStatus(element);
    else
        SettleCaptainStatus(element);
}
