/*
 * Computes the space window's rectangle from the screen size less fixed margins, which double with
 * each step of ResolutionFactor and are larger for window type 1.
 */
#include "game/state/space_window.h"

#include "core/startup/startup_globals.h"

Rect SpaceWindowRect(void)
{
    const int u = 1 << ResolutionFactor;
    const int s = ScreenWidth, h = ScreenHeight;
    auto r = [](int x, int y, int w, int ht) {
        return Rect{{static_cast<int16_t>(x), static_cast<int16_t>(y)},
                    {static_cast<int16_t>(w), static_cast<int16_t>(ht)}};
    };
    if (WindowType == 1)
        return r(23 * u, 26 * u, s - 110 * u, h - 45 * u);
    return r(6 * u, 9 * u, s - 77 * u, h - 13 * u);
}
