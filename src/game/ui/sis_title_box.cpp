/*
 * Draws the two blue boxes above the space window and formats what they show. Title texts end in
 * DrawSisTitleText, which either centres a finished text or lays out one being edited, and short
 * messages end in DrawSisMessage. Both paint through BoxScope, which makes the off-screen context
 * current, clips it to the box and batches the drawing, so coordinates inside count from the box's
 * corner. BlinkAutopilotLabel is meant to be called again and again; it keeps its timing and
 * colour step in g_label and redraws the title through DrawAutopilotLabel.
 */
#include "game/ui/sis_title_box.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/options/option_globals.h"
#include "core/runtime/timing.h"
#include "core/startup/startup_globals.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"
#include "game/ui/panel_draw.h"
#include "game/ui/screen_frame.h"
#include "game/ui/sis_flashes.h"
#include "game/ui/text_entry.h"
#include "game/state/star_data.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/frames/context.h"
#include "graphics/text/font.h"
#include "graphics/text/text_run.h"

namespace {

constexpr Color kBoxBlue = Rgb(0x00, 0x00, 0xA5);
constexpr Color kBoxText = Rgb(0xDE, 0x00, 0xDE);
constexpr Color kBoxTextDim = Rgb(0x94, 0x00, 0x94);
constexpr Color kAutopilotColors[7] = {Rgb(0x52, 0xA5, 0xC6), Rgb(0x31, 0x84, 0xB5), Rgb(0x18, 0x73, 0xA5),
                                       Rgb(0x10, 0x63, 0x8C), Rgb(0x08, 0x5A, 0x7B), Rgb(0x08, 0x4A, 0x6B),
                                       Rgb(0x00, 0x39, 0x5A)};
constexpr int16_t kQuendelHomeX = 6134, kQuendelHomeY = 5900;

// Kept between calls of BlinkAutopilotLabel; shown records that the label may be in the title box,
// so that the location is put back once when the target goes.
struct AutopilotLabelState {
    int colorIndex = 0;
    TimeCount nextBlink = 0;
    bool shown = false;
};
AutopilotLabelState g_label;

const char* Str(int n)
{
    const char* s = GameString(n);
    return s ? s : "";
}

// The saved-game screens set the summary flag while they draw a summary.
bool TinyFont(void) { return g_optTextGradients == 2 || g_drawingSaveSummary; }

// Draws in the off-screen context on the screen frame, clipped to the box.
class BoxScope {
public:
    explicit BoxScope(const Rect& box) : context_(OffScreenContext)
    {
        // Without an off-screen context nothing is drawn, and the context
        // that stays current keeps its frame and clipping.
        if (!ok())
            return;
        SetForegroundFrame(ScreenFrame);
        SetClipRect(&box);
        BeginDrawBatch();
    }
    // The clip is cleared while the off-screen context is still current: context_ is a member, so
    // it is destroyed after this body has run.
    ~BoxScope()
    {
        if (!ok())
            return;
        EndDrawBatch();
        const Rect none{};
        SetClipRect(&none);
    }
    bool ok() const { return context_.ok() && OffScreenContext != nullptr; }

private:
    ContextScope context_;
};

// Star-map positions count tenths of a unit, hence the division: offsets of 30 and 40 give 50 / 10
// = 5.0.
double DistanceTenths(Point a, Point b)
{
    const double dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy) / 10.0;
}

}  // namespace

// WindowType 1 moves the box 17 units right and down and makes it 33 units narrower. BlinkCursor
// in text_entry.cpp builds its strip from the same numbers, so a change here must be made there
// too.
Rect SisTitleBoxRect(void)
{
    const int u = PanelUnit();
    if (WindowType == 1)
        return MakeRect(24 * u, 18 * u, ScreenWidth - 181 * u, 7 * u);
    return MakeRect(7 * u, u, ScreenWidth - 148 * u, 7 * u);
}

Rect SisMessageBoxRect(void)
{
    const int u = PanelUnit();
    if (WindowType == 1)
        return MakeRect(ScreenWidth - 143 * u, 18 * u, 55 * u, 7 * u);
    return MakeRect(ScreenWidth - 127 * u, u, 55 * u, 7 * u);
}

Point FlagshipStarmapPosition(void)
{
    // L is 10000 panel units' worth, so the lambda divides by 16 * PanelUnit() and rounds halves
    // up. With a unit of 1, 1607 gives 1009375 / 10000 = 100 and 1608 gives 1010000 / 10000 = 101.
    // The 64-bit product keeps large log coordinates from overflowing, and subtracting from 9999
    // turns the downward log y into a northward one.
    const int64_t L = 16LL * PanelUnit() * 625;
    auto toStarmap = [&](int32_t c) { return int16_t((int64_t(c) * 625 + L / 2) / L); };
    return Point{toStarmap(GlobData.sis.logX), int16_t(9999 - toStarmap(GlobData.sis.logY))};
}

void DrawSisMessage(const char* text)
{
    BoxScope box(SisMessageBoxRect());
    if (!box.ok())
        return;
    const int u = PanelUnit();
    FillRectIn(kBoxBlue, 0, 0, 55 * u, 7 * u);
    DrawBorderPiece(6);
    // The blanks become tabs in a copy: the caller's text may be a literal
    // or a string table's entry.
    char copy[256];
    Font* font = KernelFonts[FONT_TINY];
    if (!TinyFont()) {
        font = KernelFonts[FONT_TINY_BOLD];
        text = CopyBlanksToTabs(copy, sizeof copy, text);
    }
    TextAt(font, kBoxText, 27 * u, 6 * u, ALIGN_CENTER, text);
}

void FormatHyperspaceCoordinates(char* out, size_t size, uint32_t point)
{
    // For x = 1234 and y = 56 the result is "123.4:005.6", or "123.4 : 005.6" with the spaced
    // separator.
    const unsigned x = point & 0xFFFF, y = point >> 16;
    const char* sep = g_optTextGradients == 2 ? " " : "";
    std::snprintf(out, size, "%03u.%01u%s:%s%03u.%01u", x / 10, x % 10, sep, sep, y / 10, y % 10);
}

void DrawHyperspaceCoordinates(uint32_t point)
{
    char buf[100];
    FormatHyperspaceCoordinates(buf, sizeof buf, point);
    DrawSisMessage(buf);
}

void DrawSisTitle(const char* text) { DrawSisTitleText(text, -1, -1, 0); }

void DrawSisTitleText(const char* text, int cursor, int brightCount, int flags)
{
    char location[256] = "";
    // Null asks for the current location. An activity that none of the branches handles leaves the
    // string empty, which just clears the box.
    if (!text) {
        const uint8_t activity = CurrentActivity();
        if ((activity == ACTIVITY_FINAL_BATTLE || activity == ACTIVITY_SOLAR_SYSTEM) && g_currentStar) {
            FormatStarName(g_currentStar, location, sizeof location);
        } else if (activity == ACTIVITY_HYPERSPACE) {
            if (IsInHyperspace()) {
                std::snprintf(location, sizeof location, "%s", Str(518));
            } else {
                std::snprintf(location, sizeof location, "%s", Str(519));
                const Point p = FlagshipStarmapPosition();
                // Drawing the title also has this lasting effect: at the Quendel home position,
                // once visited, the planet name in the global data is overwritten.
                if (p.x == kQuendelHomeX && p.y == kQuendelHomeY && getGameState("QUENDEL_HOME_VISITS") != 0)
                    std::snprintf(GlobData.sis.planetName, sizeof GlobData.sis.planetName, "%s", Str(148));
            }
        }
        text = location;
    }
    BoxScope box(SisTitleBoxRect());
    if (!box.ok())
        return;
    const int u = PanelUnit();
    const Rect r = SisTitleBoxRect();
    // With SIS_TITLE_KEEP_COLOR the caller must have set the colour in the off-screen context
    // beforehand, as BlinkAutopilotLabel does. The colour matters only to centred text; edited
    // text uses the two fixed box colours.
    if (!(flags & SIS_TITLE_KEEP_COLOR))
        SetForegroundColor(kBoxText);
    if (flags & SIS_TITLE_STOP_FLASH)
        SetSisFlashRect(nullptr, 0);
    const Color colour = GetForegroundColor();
    Font* font = KernelFonts[FONT_TINY];
    char copy[100];
    if (!TinyFont()) {
        font = KernelFonts[FONT_TINY_BOLD];
        // A text with a cursor keeps its own characters, so the widths measured below belong to
        // the text as the caller passed it.
        if (cursor < 0)
            text = CopyBlanksToTabs(copy, sizeof copy, text);
    }
    FillRectIn(kBoxBlue, 0, 0, r.extent.width, r.extent.height);
    DrawBorderPiece(5);
    if (cursor < 0 && brightCount < 0) {
        TextAt(font, colour, r.extent.width / 2, 6 * u, ALIGN_CENTER, text);
        return;
    }
    // Editing: left-aligned, with the cursor and the bright part.
    const int length = int(std::strlen(text));
    uint8_t widths[256] = {};
    if (font) {
        Font* old = SelectFont(font);
        TextRun run{{0, 0}, text, ALIGN_LEFT, 0xFFFF};
        Rect extent{};
        GetTextExtent(&run, &extent, widths, sizeof widths);
        if (old)
            SelectFont(old);
    }
    if (cursor >= 0 && cursor <= length) {
        // The cursor's left edge is the 3-unit margin plus the widths before it: with a unit of 1,
        // widths 5 and 6 and cursor 2 it is 3 + 11 = 14.
        int x0 = 3 * u;
        for (int i = 0; i < cursor && i < 256; ++i)
            x0 += widths[i];
        Rect cur{};
        // The block cursor is painted here in black, under the text drawn afterwards, and blinking
        // is paused. The thin cursor is left to BlinkCursor, which only needs its rectangle.
        if (flags & SIS_TITLE_BLOCK_CURSOR) {
            SetCursorFlashPaused(1);
            int w;
            int x = x0;
            if (cursor == length) {
                w = ResolutionFactor == 2 ? 4 : u;
                if (ResolutionFactor == 2)
                    x -= 3;
            } else if (cursor == length - 1) {
                w = widths[cursor] - (ResolutionFactor == 2 ? 3 : 0);
            } else {
                w = widths[cursor] - (cursor < brightCount ? u : 0);
            }
            if (w > 199) {
                w = ResolutionFactor == 2 ? 4 : u;
                x = x0;
            }
            cur = MakeRect(x, 0, w, 7 * u);
            FillRectIn(kBlack, cur);
        } else {
            cur = MakeRect(cursor < length ? x0 - u : x0, u, u, 5 * u);
            SetCursorFlashPaused(0);
        }
        // The rectangle counts from the title box's corner; BlinkCursor sets a matching clip
        // before it fills it.
        SetCursorFlashRect(&cur, OffScreenContext);
    }
    // For "ABCDE" and a bright count of 2, "AB" is drawn bright and "CDE" dim right after it; 0
    // makes the whole text dim. A negative count, or one that reaches the length, draws it all
    // bright.
    if (brightCount >= 0 && brightCount < length) {
        char bright[256];
        std::snprintf(bright, sizeof bright, "%.*s", brightCount, text);
        TextAt(font, kBoxText, 3 * u, 6 * u, ALIGN_LEFT, bright);
        TextAt(font, kBoxTextDim, 3 * u + TextWidth(font, bright), 6 * u, ALIGN_LEFT, text + brightCount);
    } else {
        TextAt(font, kBoxText, 3 * u, 6 * u, ALIGN_LEFT, text);
    }
}

int DifficultyWordString(int difficulty)
{
    // The chooser labels its choices easy, normal, hard with game strings
    // 696, 697 and 695; the summary names the stored difficulty with the
    // same words. Any other value keeps its plain offset.
    switch (difficulty) {
    case 0: return 697;
    case 1: return 696;
    case 2: return 695;
    default: return 695 + difficulty;
    }
}

void FormatSummarySetting(char* out, size_t size, const DurUruru* s)
{
    char difficulty[11], extended[12], nomad[10];
    std::snprintf(difficulty, sizeof difficulty, "%s", Str(DifficultyWordString(s->difficulty)));
    std::snprintf(extended, sizeof extended, "%s", s->extended ? Str(698) : "");
    if (s->nomad)
        std::snprintf(nomad, sizeof nomad, "%s%s", Str(699), s->nomad == 2 ? "+" : "-");
    else
        nomad[0] = '\0';
    // The last three parts are joined without blanks, so any space between them has to come from
    // game strings 698 and 699.
    std::snprintf(out, size, "%s %s%s%s", Str(694), difficulty, extended, nomad);
}

void DrawSummarySeedInfo(const DurUruru* s)
{
    char title[100] = "";
    const unsigned seedType = unsigned(g_optSeedType);
    // The seed type's name is only a fallback: a nonzero game seed replaces it with the setting
    // line and puts the seed in the message box, which is otherwise left blank.
    if (seedType != 0)
        std::snprintf(title, 32, "%s", Str(564 + int(seedType)));
    DrawSisMessage("");
    if (s->gameSeed != 0) {
        FormatSummarySetting(title, sizeof title, s);
        char seed[16];
        std::snprintf(seed, sizeof seed, "%u", unsigned(s->gameSeed));
        DrawSisMessage(seed);
    }
    DrawSisTitle(title);
}

void DrawAutopilotLabel(void)
{
    char text[600];
    if (GlobData.sis.fuel == 0) {
        std::snprintf(text, sizeof text, "%s", Str(520));
    } else if (!g_optSmartAutoPilot) {
        std::snprintf(text, sizeof text, "%s", Str(521));
    } else {
        const Point p = FlagshipStarmapPosition();
        const Point t{GlobData.autopilotTargetX, GlobData.autopilotTargetY};
        const double d = DistanceTenths(p, t);
        StarRecord* star = FindNextStarInArea(nullptr, &t, 1, 1);
        const bool portalKnown = t.x == kQuendelHomeX && t.y == kQuendelHomeY &&
                                 (getGameState("KNOW_QS_PORTAL") & 0x8000);
        // Coordinates stand in for a name when no star is found at the target, and in quasispace
        // unless the target is the portal already known. A target x of 1234 prints as 123.4.
        if ((IsInQuasispace() && !portalKnown) || !star) {
            std::snprintf(text, sizeof text, "%s %s %03u.%01u:%03u.%01u - %.1f", Str(521), Str(524),
                          unsigned(t.x) / 10, unsigned(t.x) % 10, unsigned(t.y) / 10, unsigned(t.y) % 10, d);
        } else if (t.x == int16_t(getGameState("LAST_LOCATION_X")) && t.y == int16_t(getGameState("LAST_LOCATION_Y"))) {
            std::snprintf(text, sizeof text, "%s %s %s", Str(521), Str(524), Str(518));
        } else {
            char name[256] = "";
            FormatStarName(star, name, sizeof name);
            Font* font = KernelFonts[TinyFont() ? FONT_TINY : FONT_TINY_BOLD];
            const int room = SisTitleBoxRect().extent.width;
            // Three wordings are tried from longest to shortest until one fits the box; the last
            // drops the star's name and is taken without measuring.
            std::snprintf(text, sizeof text, "%s %s %s - %.1f", Str(521), Str(524), name, d);
            if (TextWidth(font, text) > room)
                std::snprintf(text, sizeof text, "%s %s - %.1f", Str(525), name, d);
            if (TextWidth(font, text) > room)
                std::snprintf(text, sizeof text, "%s - %.1f", Str(521), d);
        }
    }
    DrawSisTitleText(text, -1, -1, SIS_TITLE_KEEP_COLOR);
}

void BlinkAutopilotLabel(int stop)
{
    if (stop || g_optBubbleWarp) {
        g_label.shown = false;
        return;
    }
    // A coordinate of -1 means no target. With an empty tank the label goes on regardless, since
    // DrawAutopilotLabel then has its own text for that.
    if ((GlobData.autopilotTargetX == -1 || GlobData.autopilotTargetY == -1) && GlobData.sis.fuel != 0) {
        if (g_label.shown) {
            DrawSisTitleText(nullptr, -1, -1, 0);
            g_label.colorIndex = 0;
            if (GlobData.sis.extended) {
                setGameState("LAST_LOCATION_X", -1);
                setGameState("LAST_LOCATION_Y", -1);
            }
        }
        g_label.shown = false;
        return;
    }
    const TimeCount now = TimeCount_now();
    // The signed difference survives the counter wrapping: with now at 0xFFFFFFF0 and the next
    // blink at 5 it is -21, still too early.
    if (int32_t(now - g_label.nextBlink) < 0)
        return;
    if (!ActivityFlagsSet(CHECK_ABORT) && GlobData.sis.crewEnlisted != CREW_GAME_LOST) {
        // The colour must be set in the context DrawSisTitleText reads it from, so the off-screen
        // one is made current first.
        ContextScope scope(OffScreenContext);
        if (scope.ok()) {
            const Color old = SetForegroundColor(kAutopilotColors[g_label.colorIndex]);
            DrawAutopilotLabel();
            SetForegroundColor(old);
        }
    }
    // The colour step and the timer advance even when nothing was drawn; a full cycle takes 7 * 63
    // = 441 ticks.
    g_label.colorIndex = (g_label.colorIndex + 1) % 7;
    g_label.nextBlink = now + 63;
    g_label.shown = true;
}
