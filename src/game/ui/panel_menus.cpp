#include "game/ui/panel_menus.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/options/option_globals.h"
#include "core/runtime/log.h"
#include "core/startup/startup_globals.h"
#include "core/text/utf8.h"
#include "game/ui/bevel_box.h"
#include "game/ui/flagship_panel.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_utils.h"
#include "game/ui/input_loop.h"
#include "game/state/kernel_globals.h"
#include "game/ui/panel_draw.h"
#include "game/ui/screen_frame.h"
#include "game/ui/sis_flashes.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/text/font.h"
#include "graphics/text/text_run.h"

namespace {

void (*g_redrawHook)(void) = nullptr;

constexpr int kSettingsLines[16] = {0, 0, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 4, 5, 6};
constexpr int kHelpOffsets[27] = {10, 17, 18, 5, 19, 20, 5, 10, 21, 5, 10, 22, 23, 24,
                                  25, 26, 26, 26, 26, 27, 27, 27, 27, 27, 28, 29, 10};
constexpr int kReverse[15] = {0, 1, 128, 5, 6, 3, 2, 4, 129, 0, 1, 2, 4, 5, 3};  // positions 44..58

bool g_panelCovered = false;

bool TextLayout(void) { return g_optTextMenu == 2; }

const char* Str(int n)
{
    const char* s = GameString(n);
    return s ? s : "";
}

Frame* PlayMenuPicture(int n)
{
    if (!g_playMenuFrame || n < 0 || n > g_playMenuFrame->maxIndex)
        return nullptr;
    return GetFrameAt(GetFirstFrame(g_playMenuFrame), uint16_t(n));
}

bool Pulsed(int key) { return RepeatedInputState.cells[MenuCell(key)] != 0; }

// The state the text layout shows for (m, i): the flight menu's states
// become their text positions; a menu the text layout does not rearrange
// (the encounter and settings menus, and the text positions
// themselves) is listed as it is. False only for an unknown state.
bool TextLayoutState(int* m, int* i)
{
    int mm = *m, ii = *i;
    if (MapMenuToPcMenu(&mm, &ii)) {
        *m = mm;
        *i = ii;
        return true;
    }
    return *i < 128;
}

void BackToTextMainMenu(uint8_t* current, int menu)
{
    if (menu != 0)
        DrawMenuItems(45, 1);
    else
        DrawMenuItems(44, 2);
    *current = PC_MENU_BACK;
}

}  // namespace

int MenuLastItem(int m)
{
    switch (m) {
    case 0: case 1: return 6;
    case 7: return 12;
    case 13: return 17;
    case 18: return 20;
    case 21: return 24;
    case 25: return 27;
    case 28: return 43;
    case 44: case 45: return 48;
    case 49: return 52;
    case 53: return 58;
    default: return m;
    }
}

int MenuItemVariant(int item)
{
    const uint8_t f = GlobData.SoundFlags;
    switch (item) {
    case 28: return 28 + ((f >> 4) & 1);
    case 30: return 30 + ((f >> 3) & 1);
    case 32: return 32 + (f >> 6);
    case 36: return 36 + (f & 7);
    default: return item;
    }
}

const char* MenuHelpText(int item)
{
    const char* s = nullptr;
    if (item >= 0 && item <= 16)
        s = GameString(773 + item);
    else if (item >= 17 && item <= 43)
        s = GameString(773 + kHelpOffsets[item - 17]);
    return s && *s ? s : nullptr;
}

void SettingsLineText(char* out, size_t size, int line, uint8_t f)
{
    // The settings as the status strip words them (sound, music, extras,
    // subtitle speed), then the two names and the way back.
    const int level = f >> 6;
    switch (line) {
    case 0: std::snprintf(out, size, "%s %s", Str(570), Str((f & 0x10) ? 573 : 574)); break;
    case 1: std::snprintf(out, size, "%s %s", Str(571), Str((f & 0x08) ? 573 : 574)); break;
    case 2:
        std::snprintf(out, size, "%s %s%s", Str(572), Str((f & 0x20) ? 574 : 573),
                      level == 2 ? "+" : level == 3 ? "++" : "");
        break;
    case 3: std::snprintf(out, size, "%s", Str(575 + (f & 7) % 5)); break;
    case 4: std::snprintf(out, size, "%s", Str(531)); break;
    case 5: std::snprintf(out, size, "%s", Str(532)); break;
    case 6: std::snprintf(out, size, "%s", Str(656)); break;
    default:
        if (size)
            out[0] = '\0';
    }
}

void MenuItemText(char* out, size_t size, int item)
{
    if (item == 21)
        std::snprintf(out, size, "%s(%d)", Str(660), int(GlobData.fuelCost));
    else if (item == 25)
        std::snprintf(out, size, "%s(%d)", Str(664), int(GlobData.crewCost));
    else
        std::snprintf(out, size, "%s", Str(item <= 43 ? item + 639 : item + 634));
}

int PcMenuReverse(int position) { return position >= 44 && position <= 58 ? kReverse[position - 44] : -1; }

// The menus of the starbase's screens (outfit 21, shipyard 25) have no
// lines in the text layout: they keep their pictures there, so that the
// player sees and moves through them whatever the menu look.
static bool HasNoTextForm(int menu, int item) { return item >= 0 && item < 128 && (menu == 21 || menu == 25); }

bool MapMenuToPcMenu(int* menu, int* item)
{
    const int m = *menu, i = *item;
    int ni = m == 1 ? 0 : 1;
    int nm = m == 1 ? 45 : 44;
    if (i == 128) {
        *menu = nm;
        *item = ni + 1;
        return true;
    }
    if (i == 129) {
        *menu = 49;
        *item = 3;
        return true;
    }
    if (i >= 128) {
        LogMessage(log_Error, "Unknown state combination: %d, %d", m, i);
        return false;
    }
    switch (m == 1 ? i : i + m) {
    case 0: nm = 44, ni = 0; break;
    case 1: break;
    case 2: nm = 49, ni = 1; break;
    case 3: nm = 49, ni = 0; break;
    case 4: nm = 49, ni = 2; break;
    case 5: ni |= 2; break;
    case 6: ni += 3; break;
    case 7: nm = 53, ni = 0; break;
    case 8: nm = 53, ni = 1; break;
    case 9: nm = 53, ni = 2; break;
    case 10: nm = 53, ni = 5; break;
    case 11: nm = 53, ni = 3; break;
    case 12: nm = 53, ni = 4; break;
    default: return false;
    }
    *menu = nm;
    *item = ni;
    return true;
}

bool StepMenuSelection(uint8_t* current, int menu)
{
    int m = menu, i = *current;
    bool text = TextLayout();
    // The outfit and shipyard menus have no text form: they keep their
    // pictures in the text layout too.
    if (text && HasNoTextForm(m, i))
        text = false;
    else if (text && !TextLayoutState(&m, &i))
        return false;
    const bool up = Pulsed(KEY_MENU_UP) || Pulsed(KEY_MENU_LEFT);
    const bool down = Pulsed(KEY_MENU_DOWN) || Pulsed(KEY_MENU_RIGHT);
    const int first = m == 1 ? 1 : m;
    const int a = m == 1 ? i : m + i;
    const bool c = text || (g_optSmoothScroll == 2 && !g_voicePackOn);
    int target;
    if (up) {
        if (a == 29) target = 43;
        else if (a == 30 || a == 31) target = 28;
        else if (a >= 32 && a <= 35) target = 30;
        else if (a >= 36 && a <= 40) target = 32;
        else if (a == 41) target = c ? 36 : 32;
        else target = a - 1 < first ? MenuLastItem(m) : a - 1;
    } else if (down) {
        if (a == 28 || a == 29) target = 30;
        else if (a == 30 || a == 31) target = 32;
        else if (a >= 32 && a <= 35) target = c ? 36 : 41;
        else if (a >= 36 && a <= 40) target = 41;
        else target = a + 1 > MenuLastItem(m) ? first : a + 1;
    } else {
        if (!text)
            return false;
        if (Pulsed(KEY_MENU_SELECT)) {
            const int r = PcMenuReverse(a);
            if (r == 128) {
                DrawMenuItems(49, 0);
                *current = 3;
                return true;
            }
            if (r != 129)
                return false;
        } else if (!(Pulsed(KEY_MENU_CANCEL) && m == 49)) {
            return false;
        }
        BackToTextMainMenu(current, menu);
        return true;
    }
    target = MenuItemVariant(target);
    const int relative = m == 1 ? target : target - m;
    DrawMenuItems(m, relative);
    const int r = text ? PcMenuReverse(m + relative) : -1;
    *current = uint8_t(r >= 0 ? r : relative);
    return true;
}

void FormatCargoFill(char* out, size_t size, unsigned mass, unsigned capacity)
{
    if (capacity == 0) {
        std::snprintf(out, size, "---");
        return;
    }
    const double p = 100.0 * mass / capacity;
    if (p == 100.0)
        std::snprintf(out, size, "%.0f%%", p);
    else if (p > 9)
        std::snprintf(out, size, "%.1f%%", p);
    else
        std::snprintf(out, size, "%.2f%%", p);
}

void DrawMineralSubmenu(void)
{
    if (!StatusContext)
        return;
    const int u = PanelUnit();
    ContextScope scope(StatusContext);
    BatchScope batch;
    DrawPanelValueBox("");
    Font* font = KernelFonts[FONT_TINY];
    const Color amountColour = Rgb(0x55, 0x55, 0xFF), valueColour = Rgb(0x00, 0xAA, 0xAA);
    char buf[32];
    int y = 24 * u;
    for (int k = 0; k < 8; ++k, y += 9 * u) {
        StampAt(MiscDataFrame(11 + 5 * k), 10 * u, y);
        std::snprintf(buf, sizeof buf, "%u", unsigned(GlobData.sis.elementAmounts[k]));
        TextAt(font, amountColour, 32 * u, y, ALIGN_RIGHT, buf);
        TextAt(font, amountColour, 21 * u, y, ALIGN_LEFT, "x");
        std::snprintf(buf, sizeof buf, "%u", unsigned(GlobData.elementWorth[k]));
        TextAt(font, valueColour, 58 * u, y, ALIGN_RIGHT, buf);
    }
    FillRectIn(kBlack, 4 * u, y - 6 * u, 56 * u, u);
    StampAt(MiscDataFrame(68), 10 * u, y);
    std::snprintf(buf, sizeof buf, "%u", unsigned(GlobData.sis.totalBioMass));
    TextAt(font, amountColour, 32 * u, y, ALIGN_RIGHT, buf);
    y += 4 * u;
    FillRectIn(Rgb(0x52, 0x52, 0xFF), 4 * u, y, 56 * u, u);
    y += 8 * u;
    char values[4][32];
    std::snprintf(values[0], sizeof values[0], "%s", FormatFuelText(GlobData.sis.fuel));
    std::snprintf(values[1], sizeof values[1], "%u", unsigned(GlobData.sis.crewEnlisted));
    std::snprintf(values[2], sizeof values[2], "%u", unsigned(GlobData.sis.numLanders));
    FormatCargoFill(values[3], sizeof values[3], GlobData.sis.totalElementMass, StorageBayCapacity());
    for (int k = 0; k < 4; ++k, y += 8 * u) {
        TextAt(font, valueColour, 6 * u, y, ALIGN_LEFT, Str(593 + k));
        TextAt(font, valueColour, 58 * u, y, ALIGN_RIGHT, values[k]);
    }
}

void DrawSubmenuIfEnabled(void)
{
    if (g_optSubmenu)
        DrawMineralSubmenu();
}

void DrawMenuPicture(int item, int stamp)
{
    if (item == 12 || (item >= 53 && item <= 58 && !PlayMenuPicture(item))) {
        if (g_optSubmenu) {
            DrawMineralSubmenu();
            g_panelCovered = true;
        }
    } else {
        if (g_panelCovered)
            UpdateSisGauges(SIS_REDRAW, SIS_REDRAW, SIS_REDRAW);
        g_panelCovered = false;
    }
    if (stamp && StatusContext) {
        ContextScope scope(StatusContext);
        StampAt(PlayMenuPicture(item), 0, 0);
    }
}

void DrawMenuItems(int m, int i)
{
    if (ActivityFlagsSet(CHECK_LOAD | CHECK_ABORT) || !StatusContext)
        return;
    bool text = TextLayout();
    if (text && !(m == 255 && i == 1)) {
        if (HasNoTextForm(m, i))
            text = false;
        else if (!TextLayoutState(&m, &i))
            return;
    }
    const bool highlight = i >= 0;
    int e = i < 0 ? 0 : i;
    if (m == 1)
        e -= 1;
    // The text layout lists the settings menu one line a setting; the
    // picture layout shows the state's own picture (sound on or off, each
    // level), whose help line belongs to that state.
    if (text && m == 28 && e >= 0 && e < 16)
        e = kSettingsLines[e];
    const bool hasPicture = m != 255 && e >= 0 && e <= MenuLastItem(m) - m;
    const int item = m + e;

    BeginDrawUnderFlash();
    {
        ContextScope scope(StatusContext);
        BatchScope batch;
        const int u = PanelUnit();
        const int H = ScreenHeight;
        const int B = WindowType == 1 ? H - 88 * u : H - 57 * u;
        const int p = ResolutionFactor == 2 ? 2 : 0;
        if (text && hasPicture) {
            const Rect area = WindowType == 0 ? MakeRect(2 * u, B - 3 * u - p, 60 * u, 59 * u)
                                              : MakeRect(2 * u, B - 12 * u - p, 60 * u, 67 * u);
            if (g_optCustomBorder)
                DrawBorderPiece(10);
            else
                FillRectIn(kPanelGrey, area);
            const int n = m == 28 ? 7 : MenuLastItem(m) - m + 1;
            int top = B - 8 * u - p;
            if (8 * u * n > 65 * u)
                LogMessage(log_Error, "Warning, no room for all menu items!");
            else
                top += (65 * u - 8 * u * n) / 2;
            top += WindowType == 0 ? u : WindowType == 1 ? -4 * u : 0;
            const Rect box = MakeRect(3 * u, top, 58 * u, 8 * u * n + 3 * u);
            const Color boxFill = Rgb(0x00, 0x00, 0xAD);
            if (ResolutionFactor == 2)
                DrawStampedBevelBox(&box, true, boxFill, g_optCustomBorder ? 1 : 9, g_optCustomBorder != 0);
            else if (g_optCustomBorder)
                DrawStampedBevelBox(&box, true, boxFill, 1, true);
            else
                DrawBevelBox(&box, u, Rgb(0x7B, 0x7B, 0x7B), Rgb(0x31, 0x31, 0x31), true, boxFill, false,
                             BEVEL_CORNER_MARKER);
            const int innerX = box.corner.x + u, innerY = box.corner.y + u, innerW = box.extent.width - 2 * u;
            Font* font = KernelFonts[FONT_KELVAST];
            for (int k = 0; k < n; ++k) {
                const int lineItem = m + k;
                const int baseline = innerY + 7 * u + k * 8 * u;
                const bool current = highlight && k == e;
                // The current item has its bar on every drawing of the
                // box: a redraw of the same state (back from a sub-screen,
                // after a scan) shows the same picture.
                if (current) {
                    Drawable* bevel = KernelFrames[FRAME_CUST_BEVEL];
                    if (g_optCustomBorder)
                        StampAt(bevel ? GetFirstFrame(bevel) : nullptr, innerX + u, baseline - 6 * u);
                    else
                        FillRectIn(Rgb(0x52, 0x52, 0xFF), innerX + u, baseline - 6 * u, innerW - 2 * u, 7 * u);
                }
                char line[256];
                // The settings menu shows one line a setting, in its
                // present state; the other menus one line an item.
                if (m == 28)
                    SettingsLineText(line, sizeof line, k, GlobData.SoundFlags);
                else
                    MenuItemText(line, sizeof line, lineItem);
                TextAt(font, current ? Rgb(0x52, 0xFF, 0xFF) : Rgb(0x00, 0xAD, 0xAD), innerX + 2 * u, baseline,
                       ALIGN_LEFT, line);
            }
            if (g_optSubmenu)
                DrawMenuPicture(item, 0);
        } else {
            int y, h;
            // A clear (no picture) takes the picture layout's whole box:
            // the outfit and shipyard menus keep their pictures and help
            // line there in the text layout too, and none of it may stay.
            if (g_optTextMenu == 1 || !text || !hasPicture) {
                y = WindowType == 0 ? B - 3 * u : B - 11 * u;
                h = WindowType == 0 ? 59 * u : 65 * u;
            } else {
                y = WindowType == 0 ? B - 3 * u - p : B - 8 * u - p;
                h = WindowType == 0 ? 56 * u : 62 * u;
            }
            Font* font = KernelFonts[FONT_PLAYMENU];
            uint16_t leading = 0;
            int16_t tallest = 0;
            int8_t descent = 0;
            if (font) {
                Font* old = SelectFont(font);
                GetFontLeading(&leading);
                GetFontMaxHeight(&tallest);
                GetFontBaseline(&descent);
                if (old)
                    SelectFont(old);
            }
            const int helpBaseline = y + leading - (WindowType == 0 ? 0 : 2 * u);
            // The help line's letters stand up to (tallest - descent) above
            // its baseline, and their shadow a unit higher: in window types
            // 1 and 2 that is above the box, so the clear starts there too,
            // or an earlier item's help line leaves its top rows behind.
            const int top = font ? std::min(y, helpBaseline - (tallest - descent) - u) : y;
            if (g_optCustomBorder)
                DrawBorderPiece(10);
            else
                FillRectIn(kPanelGrey, 2 * u, top, 60 * u, h + (y - top));
            if (hasPicture) {
                if (g_optSubmenu)
                    DrawMenuPicture(item, 1);
                else
                    StampAt(PlayMenuPicture(item), 0, 0);
                if (const char* help = highlight ? MenuHelpText(item) : nullptr) {
                    if (g_optCustomBorder)
                        DrawBorderPiece(11);
                    else
                        FillRectIn(kPanelGrey, 2 * u, WindowType == 0 ? y + 2 * u : y, 60 * u, leading);
                    int16_t x = int16_t(32 * u);
                    const char* shown = ApplyTextXOffset(help, &x);
                    TextRun run{{x, int16_t(helpBaseline)}, shown, ALIGN_CENTER, 0xFFFF};
                    if (font && CurrentContext && GetForegroundFrame()) {
                        Font* old = SelectFont(font);
                        DrawTextWithShadow(&run, 7, Rgb(0x74, 0x74, 0x74), Rgb(0x31, 0x31, 0x31));
                        if (old)
                            SelectFont(old);
                    }
                }
                if (item == 21 || item == 25) {
                    char price[20];
                    std::snprintf(price, sizeof price, "%u",
                                  unsigned(item == 21 ? GlobData.fuelCost : GlobData.crewCost));
                    const bool bold = g_optTextGradients == 1 && (item == 25 || !g_optWholeFuel);
                    TextAt(KernelFonts[bold ? FONT_TINY_BOLD : FONT_TINY], Rgb(0x00, 0xFF, 0x00), 58 * u,
                           B + 51 * u, ALIGN_RIGHT, price);
                }
            }
        }
    }
    EndDrawUnderFlash();
}

void SetOptionsRedrawHook(void (*hook)(void)) { g_redrawHook = hook; }

void (*OptionsRedrawHook(void))(void) { return g_redrawHook; }
