/*
 * Turns slider positions into window gammas and back, spreading positions 0 to 100 evenly over the
 * logarithm of the range in g_gammaRange. FitGammaRange widens that range around a given gamma,
 * and AdjustGammaRange then shifts one end so that a whole position yields 1. The slider handler
 * tries a new gamma on the display first and moves the slider only when it was accepted. A
 * position therefore has a meaning only together with the current range.
 */
#include "game/menus/setup_gamma.h"

#include <cmath>
#include <cstdio>

#include "core/runtime/log.h"
#include "core/startup/startup_globals.h"
#include "game/menus/setup_settings.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/text/text_run.h"
#include "graphics/widgets/widget.h"

GammaRange g_gammaRange;
const char* const kGammaUnavailableHelp = "&!This display cannot change its gamma.";

namespace {

constexpr double kScale = 2.1972;

// Gamma 1 lies at 1 on this scale, since its logarithm is 0. FromU is the inverse.
double U(double gamma) { return std::log(gamma) / kScale + 1.0; }
double FromU(double u) { return std::exp((u - 1.0) * kScale); }

double GammaAtRaw(double v)
{
    const double l = U(g_gammaRange.minimum), h = U(g_gammaRange.maximum);
    double g = FromU(l + (h - l) * v / 100.0);
    return std::fabs(g - 1.0) < 0.001 ? 1.0 : g;
}

}  // namespace

double GammaAt(int v) { return GammaAtRaw(v); }

// The result is not clamped: a gamma outside the range gives a position below 0 or above 100.
int GammaPosition(double gamma)
{
    const double l = U(g_gammaRange.minimum), h = U(g_gammaRange.maximum);
    return static_cast<int>(std::lround((U(gamma) - l) / ((h - l) / 100.0)));
}

void AdjustGammaRange(int which)
{
    double l = U(g_gammaRange.minimum), h = U(g_gammaRange.maximum);
    const double d = (h - l) / 100.0;
    // The whole position nearest to gamma 1. With 0.4 and 2.5, which are reciprocals, it is 50;
    // that already gives 1, and nothing moves.
    const long step = std::lround((1.0 - l) / d);
    const double g = GammaAtRaw(static_cast<double>(step));
    if (g == 1.0)
        return;
    // A hundred times the offset of that position from 1 on the scale. The position follows a
    // shift of the maximum by step / 100, so a shift of e / step cancels the offset; for the
    // minimum the share is (100 - step) / 100.
    const double e = std::log(g) / kScale * 100.0;
    // A step at an end of the range cannot be moved from that end.
    if (which == 1 && step != 0) {
        h -= e / static_cast<double>(step);
        g_gammaRange.maximum = FromU(h);
    } else if (which == 0 && step != 100) {
        l -= e / static_cast<double>(100 - step);
        g_gammaRange.minimum = FromU(l);
    }
}

void FitGammaRange(double gamma)
{
    if (!(g_gammaRange.minimum < gamma))
        g_gammaRange.minimum = gamma - 0.03;
    else if (!(gamma < g_gammaRange.maximum))
        g_gammaRange.maximum = gamma + 0.3;
    AdjustGammaRange(gamma < g_gammaRange.maximum ? 1 : 0);
}

int GammaSliderHandleEvent(Widget* self, int event)
{
    auto* slider = reinterpret_cast<WidgetSlider*>(self);
    if (event != WIDGET_EVENT_LEFT && event != WIDGET_EVENT_RIGHT)
        return 0;
    const int v = slider->value + (event == WIDGET_EVENT_LEFT ? -slider->step : slider->step);
    const double gamma = GammaAtRaw(v);
    const SetupPlatform& p = SetupPlatform_current();
    if (!p.setWindowGamma || !p.setWindowGamma(static_cast<float>(gamma))) {
        // Nothing changed on the screen: the slider stays where it was and
        // says why.
        LogMessage(log_Warning, "Unable to set gamma correction: the display has no gamma.");
        slider->tooltip[0] = kGammaUnavailableHelp;
        slider->tooltip[1] = "";
        slider->tooltip[2] = "";
        return 1;
    }
    slider->value = v;
    if (gamma < g_gammaRange.minimum) {
        AdjustGammaRange(1);
        slider->value = 0;
    } else if (gamma > g_gammaRange.maximum) {
        AdjustGammaRange(0);
        slider->value = 100;
    }
    return 1;
}

void DrawGammaValue(WidgetSlider* slider, int x, int y)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", GammaAt(slider->value));
    TextRun run{Point{static_cast<int16_t>(x + (14 << ResolutionFactor)), static_cast<int16_t>(y)}, text,
                ALIGN_LEFT, 0xFFFF};
    DrawTextRun(&run);
}
