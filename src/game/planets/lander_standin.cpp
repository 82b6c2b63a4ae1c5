/*
 * A landing only opens a popup notice; the landing point goes unused.
 */
#include "game/planets/lander_standin.h"

#include "game/ui/popup_window.h"

const char* const kLanderNotReadyNotice = "The lander cannot go down yet.";

void RunPlanetSide(Point)
{
    ShowPopupWindow(kLanderNotReadyNotice);
}
