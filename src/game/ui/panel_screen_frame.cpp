#include "game/ui/panel_screen_frame.h"

#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "game/state/kernel_globals.h"
#include "game/ui/bevel_box.h"
#include "game/ui/panel_draw.h"
#include "game/ui/screen_frame.h"

void DrawPanelScreenFrame(void)
{
    const int s = PanelUnit();
    if (g_optCustomBorder || ResolutionFactor == 2) {
        DrawBorderPiece(2);
        return;
    }
    const Rect r = MakeRect(2 * s, 20 * s, 60 * s, 116 * s);
    DrawBevelBox(&r, s, kPanelLight, kPanelDark, true, Rgb(0x00, 0x00, 0xA5), false, Color{});
}

Font* PanelNumberFont(void) { return KernelFonts[g_optTextGradients == 2 ? FONT_TINY_BOLD : FONT_TINY]; }
