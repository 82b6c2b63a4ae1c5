#include "game/ui/activity_label.h"

#include "game/ui/flagship_panel.h"

void DrawActivityLabel(int label)
{
    (void)label;  // both labels show the same two names
    DrawSisCaptainName(0);
    DrawSisShipName(1, 0);
}
