// The gamma slider: positions 0 to 100 spread over a range of gammas on a
// logarithmic scale, with the range moved so that one position is exactly 1.
#pragma once

#include <cstdint>

struct Widget;
struct WidgetSlider;

struct GammaRange {
    double minimum = 0.4;
    double maximum = 2.5;
};
extern GammaRange g_gammaRange;

// The gamma of slider position v (a result within 0.001 of 1 is 1).
double GammaAt(int v);
// The position (rounded) that shows the gamma.
int GammaPosition(double gamma);
// Moves one end of the range (1 the maximum, 0 the minimum) so that gamma 1
// falls on a whole position.
void AdjustGammaRange(int which);
// Widens the range to hold the gamma and aligns it, as the menu does when it
// opens.
void FitGammaRange(double gamma);

// The slider's handler: left and right set the window gamma at once. When
// the display has no gamma, the slider keeps its value and its help line
// says so.
int GammaSliderHandleEvent(Widget* self, int event);
void DrawGammaValue(WidgetSlider* slider, int x, int y);
// The help line shown on the gamma slider once the display refused a gamma.
extern const char* const kGammaUnavailableHelp;
