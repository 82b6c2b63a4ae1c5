/*
 * Formats and draws the small text strip of the flagship panel. One file-wide mode chooses the
 * text: SetSisStatusMode changes it without drawing, FormatSisStatusText turns it into words, and
 * DrawSisStatusText paints them into the off-screen frame. The strip's place is taken from the
 * status context's clip corner, so both contexts must exist before a draw shows anything.
 */
#include "game/ui/sis_status_text.h"

#include <cstdio>

#include "core/options/option_globals.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"
#include "game/ui/panel_draw.h"
#include "game/ui/screen_frame.h"
#include "graphics/frames/context.h"
#include "graphics/text/text_run.h"

namespace {

int g_statusMode = SIS_STATUS_DATE;

constexpr const char* kDateSeparator = "\xC2\xB7";
constexpr const char* kInfinity = "\xE2\x88\x9E";

const char* Str(int n)
{
    const char* s = GameString(n);
    return s ? s : "";
}

const char* UnlimitedWord(void)
{
    return (g_optTextMenu == 2 && g_optTextGradients == 2) ? Str(587) : kInfinity;
}

}  // namespace

int SetSisStatusMode(int mode)
{
    const int old = g_statusMode;
    g_statusMode = mode;
    return old;
}

void GetSisStatusRect(Rect* out)
{
    const int u = PanelUnit();
    *out = MakeRect(2 * u, 130 * u, 60 * u, 7 * u);
}

void FormatGameDate(char* out, size_t size, int month, int day, int year)
{
    const char* sep = kDateSeparator;
    // Game strings 448 to 459 serve months 1 to 12, so month 2 reads string 449; the month must
    // count from 1.
    switch (g_optDateFormat) {
    case 1:
        std::snprintf(out, size, "%02d%s%02d%s%04d", month, sep, day, sep, year);
        break;
    case 2:
        std::snprintf(out, size, "%02d %s%s%04d", day, Str(447 + month), sep, year);
        break;
    case 3:
        std::snprintf(out, size, "%02d%s%02d%s%04d", day, sep, month, sep, year);
        break;
    default:
        std::snprintf(out, size, "%s %02d%s%04d", Str(447 + month), day, sep, year);
        break;
    }
}

void FormatSisStatusText(char* out, size_t size)
{
    if (g_statusMode == SIS_STATUS_CREDITS) {
        if (g_optInfiniteCredits) {
            std::snprintf(out, size, "%s %s", UnlimitedWord(), Str(585));
        } else {
            // The amount is kept as two bytes: 1 in SORVANE_CREDIT1 and 44 in SORVANE_CREDIT0 give
            // 1 * 256 + 44 = 300. The masks keep higher bits of either state out of the sum.
            const unsigned credits =
                (getGameState("SORVANE_CREDIT1") & 0xFF) << 8 | (getGameState("SORVANE_CREDIT0") & 0xFF);
            std::snprintf(out, size, "%u %s", credits, Str(585));
        }
    } else if (g_statusMode == SIS_STATUS_RES_UNITS) {
        if (getGameState("VYLLIX_BOMB_STATE") > 1 || g_optInfiniteRU)
            std::snprintf(out, size, "%s %s", UnlimitedWord(), Str(586));
        else
            std::snprintf(out, size, "%u %s", unsigned(GlobData.sis.resUnits), Str(586));
    } else {
        // The yellow and red date modes land here too; they differ from the plain date only in the
        // colour DrawSisStatusText picks.
        const GameClock& c = GlobData.clock;
        FormatGameDate(out, size, c.month, c.day, c.year);
    }
}

void DrawSisStatusText(const char* text)
{
    if (!StatusContext || !OffScreenContext)
        return;
    const int u = PanelUnit();
    Rect statusClip{};
    {
        // The corner has to be read while the status context is current, because the drawing below
        // runs in the off-screen context, which has a clip rectangle of its own.
        ContextScope status(StatusContext);
        GetClipRect(&statusClip);
    }
    char buf[128];
    if (!text) {
        FormatSisStatusText(buf, sizeof buf);
        text = buf;
    }
    ContextScope scope(OffScreenContext);
    SetForegroundFrame(ScreenFrame);
    const Rect clip = MakeRect(statusClip.corner.x + 2 * u, statusClip.corner.y + 130 * u, 60 * u, 7 * u);
    SetClipRect(&clip);
    {
        BatchScope batch;
        FillRectIn(Rgb(0x00, 0x42, 0x00), 0, 0, 60 * u, 7 * u);
        DrawBorderPiece(9);
        Font* font;
        // Declared outside the branch because text may point into it until TextAt has run.
        char copy[100];
        if (g_optTextGradients == 2 || g_optCustomBorder) {
            font = KernelFonts[FONT_TINY];
        } else {
            font = KernelFonts[FONT_TINY_BOLD];
            text = CopyBlanksToTabs(copy, sizeof copy, text);
        }
        const Color c = g_statusMode == SIS_STATUS_DATE_YELLOW ? Rgb(0x84, 0x84, 0x00)
                        : g_statusMode == SIS_STATUS_DATE_RED  ? Rgb(0x84, 0x00, 0x00)
                                                               : Rgb(0x00, 0x84, 0x00);
        TextAt(font, c, 30 * u, 6 * u, ALIGN_CENTER, text);
    }
    const Rect none{};
    SetClipRect(&none);
}
