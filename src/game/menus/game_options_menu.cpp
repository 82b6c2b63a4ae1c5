/*
 * Runs the game options menu and its settings submenu as nested input loops: the loop calls an
 * input function, which returns 0 to close the menu and 1 to keep it open. Sound settings are kept
 * in the bits of `GlobData.SoundFlags`, and the highlighted item number doubles as the display of
 * a setting's present value. Name editing runs a text-entry loop inside the settings menu. When
 * `g_namingPending` is set, the settings menu goes through the captain's name and then the ship's
 * without waiting for select. An abort or load request ends both menus.
 */
#include "game/menus/game_options_menu.h"

#include <cstdio>
#include <cstring>

#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "core/text/utf8.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_sound.h"
#include "game/state/kernel_globals.h"
#include "game/state/game_hooks.h"
#include "game/ui/activity_label.h"
#include "game/ui/flagship_panel.h"
#include "game/ui/input_loop.h"
#include "game/ui/panel_draw.h"
#include "game/ui/panel_menus.h"
#include "game/ui/screen_frame.h"
#include "game/ui/sis_flashes.h"
#include "game/ui/sis_status_text.h"
#include "game/ui/text_entry.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/frames/context.h"

namespace {

constexpr int kOptionsMenu = 13;
constexpr int kSettingsMenu = 28;
enum OptionsItem { OPT_SAVE, OPT_LOAD, OPT_QUIT, OPT_SETTINGS, OPT_BACK };

// Counts the names asked for during forced naming: 1 for the captain, 2 for the ship, 0 outside
// it.
int g_namingStep = 0;

const char* Str(int n)
{
    const char* s = GameString(n);
    return s ? s : "";
}

// The input loop takes this through a cast to MenuLoopState, so the input function has to stay
// first.
struct OptionsMenuState {
    MenuInputFunc inputFunc;
    uint8_t item;
};

struct SettingsMenuState {
    MenuInputFunc inputFunc;
    uint8_t item;
    bool shipName;
};

bool Pulsed(int key) { return RepeatedInputState.cells[MenuCell(key)] != 0; }

bool Leaving(void) { return ActivityFlagsSet(CHECK_ABORT | CHECK_LOAD); }

void DrawSettingStatus(int item)
{
    char text[128];
    SettingStatusText(item, GlobData.SoundFlags, text, sizeof text);
    DrawSisStatusText(text);
}

void RedrawUnderMenus(void)
{
    if (void (*redraw)(void) = OptionsRedrawHook())
        redraw();
}

// The captain's (x 3, y 10, 58 x 7) or the flagship's (x 2, y 20, 60 x 7)
// field of the panel, plain or being edited.
struct NameField {
    bool captain;
};
// The text-entry callbacks receive only the entry, so EditName leaves here which name is being
// edited.
NameField g_field{};
int g_drawnCursor = -1;

// Gives 0, with nothing drawn, for edited text too wide for its field: at a unit of 1 the
// captain's field is 58 wide, so a text of 56 or more fails. Outside editing the panel's own
// drawing is used and `text` is ignored.
int DrawNameEntry(bool captain, const char* text, int cursor, bool editing)
{
    if (!editing) {
        if (captain)
            DrawSisCaptainName(0);
        else
            DrawSisShipName(1, 0);
        return 1;
    }
    if (!StatusContext)
        return 1;
    const int u = PanelUnit();
    const Rect field = captain ? MakeRect(3 * u, 10 * u, 58 * u, 7 * u) : MakeRect(2 * u, 20 * u, 60 * u, 7 * u);
    Font* font = captain && g_optTextGradients != 2 ? KernelFonts[FONT_TINY_BOLD] : KernelFonts[FONT_TINY];
    if (TextWidth(font, text) + 2 * u >= field.extent.width)
        return 0;
    ContextScope scope(StatusContext);
    BatchScope batch;
    FillRectIn(captain ? Rgb(82, 82, 255) : Rgb(123, 0, 0), field);
    const Color ink = captain ? Rgb(82, 255, 255) : Rgb(255, 82, 0);
    const int left = field.corner.x + field.extent.width / 2 - TextWidth(font, text) / 2;
    TextAt(font, ink, left, field.corner.y + 6 * u, 0, text);
    // The cursor in black: a bar behind the last character, or a box over
    // the character under it (that character drawn again in the field's
    // colour on the box).
    const TextCursorSpan c = TextCursorAt(font, text, cursor);
    FillRectIn(kBlack, left + c.x, field.corner.y + u, c.width, 6 * u);
    if (*c.under) {
        TextAt(font, captain ? Rgb(82, 82, 255) : Rgb(123, 0, 0), left + c.x, field.corner.y + 6 * u, 0, c.under);
    }
    return 1;
}

int NameEntryChanged(TextEntryState* entry)
{
    g_drawnCursor = entry->cursorIndex;
    return DrawNameEntry(g_field.captain, entry->text, entry->cursorIndex, true);
}

int NameEntryFrame(TextEntryState* entry)
{
    if (entry->cursorIndex != g_drawnCursor)
        NameEntryChanged(entry);
    return 1;
}

void EditName(bool captain)
{
    SetSisFlashRect(nullptr, 0);
    char* name = captain ? GlobData.sis.captainName : GlobData.sis.shipName;
    char buffer[32];
    // Typing goes into a copy, so an entry that is not accepted leaves the stored name as it was.
    // The 32 bytes match the length written back below.
    std::snprintf(buffer, sizeof buffer, "%s", name);
    g_field.captain = captain;
    DrawSisStatusText(Str(g_optTextGradients == 1 ? 534 : 527));
    TextEntryState entry{};
    entry.text = buffer;
    entry.bufferSize = int(sizeof buffer);
    entry.charCount = int(Utf8_charCount(buffer));
    entry.changeCallback = NameEntryChanged;
    entry.frameCallback = NameEntryFrame;
    NameEntryChanged(&entry);
    const bool accepted = DoTextEntry(&entry) != 0;
    ClearCursorFlashRect();
    if (accepted)
        std::snprintf(name, 32, "%s", buffer);
    // During forced naming a name cannot stay empty, whether the entry was accepted or not, so a
    // default string takes its place.
    if (g_namingPending && name[0] == '\0')
        std::snprintf(name, 32, "%s", Str(captain ? 530 : 529));
    DrawNameEntry(captain, name, 0, false);
    DrawActivityLabel(3);
    RedrawUnderMenus();
}

}  // namespace

void DrawLoadFromMainMenuBackdrop(void)
{
    if (ScreenContext) {
        ContextScope scope(ScreenContext);
        BatchScope batch;
        FillRectIn(kBlack, 0, 0, ScreenWidth, ScreenHeight);
    }
    DrawScreenFrame();
    if (StatusContext) {
        ContextScope scope(StatusContext);
        BatchScope batch;
        FillRectIn(kPanelGrey, 0, 0, 64 * PanelUnit(), ScreenHeight);
    }
    // The options menu stands behind the load screen, "Load" lit.
    DrawMenuItems(kOptionsMenu, OPT_LOAD);
}

// Moves a setting on and returns the item number that shows its new value. Items 0 to 3 only flip
// to their partner and leave the byte alone, since SettingsMenuInput calls the toggle functions
// for them.
int ApplySettingsSelect(int item, uint8_t* f)
{
    if (item == 0 || item == 1)
        return item ^ 1;
    if (item == 2 || item == 3)
        return item ^ 1;
    if (item >= 4 && item <= 7) {
        // The top two bits hold a level, and 0x20 is set with any level above 0. From 0 the byte
        // runs through 0x60, 0xA0 and 0xE0 with items 5, 6 and 7; then the mask clears all three
        // bits and item 4 comes back.
        const int oldLevel = *f >> 6;
        if (*f < 192) {
            *f = uint8_t((*f + 64) | 0x20);
            return 5 + oldLevel;
        }
        *f = uint8_t(*f & 0x1F);
        return 4;
    }
    if (item >= 8 && item <= 12) {
        // The low three bits cycle through 0 to 4: a 4 gives (4 + 1) % 5 = 0 and item 8. The other
        // bits stay.
        const int next = ((*f & 7) + 1) % 5;
        *f = uint8_t((*f & ~7) | next);
        return 8 + next;
    }
    return item;
}

// Bit 0x20 reads the other way round from 0x10 and 0x08: when set it picks string 574, where they
// pick 573.
void SettingStatusText(int item, uint8_t f, char* out, unsigned size)
{
    const bool textMenu = g_optTextMenu == 2;
    if (item == 0 || item == 1)
        std::snprintf(out, size, "%s %s", Str(570), Str((f & 0x10) ? 573 : 574));
    else if (item == 2 || item == 3)
        std::snprintf(out, size, "%s %s", Str(571), Str((f & 0x08) ? 573 : 574));
    else if (item >= 4 && item <= 7)
        std::snprintf(out, size, "%s %s%s", Str(572), Str((f & 0x20) ? 574 : 573),
                      textMenu && item == 6 ? "+" : textMenu && item == 7 ? "++" : "");
    else if (item >= 8 && item <= 12)
        std::snprintf(out, size, "%s", Str(575 + (f & 7)));
    else if (item == 13 || item == 14)
        std::snprintf(out, size, "%s", Str(g_optTextGradients == 1 ? 534 : 527));
    else if (size)
        out[0] = '\0';
}

int SettingsMenuInput(MenuLoopState* base)
{
    auto* s = reinterpret_cast<SettingsMenuState*>(base);
    if (Leaving()) {
        g_namingStep = 0;
        return 0;
    }
    bool select = Pulsed(KEY_MENU_SELECT);
    // Forced naming acts as if select had been pressed on the name item due next, so the editor
    // opens without a key.
    if (g_namingPending) {
        ++g_namingStep;
        s->item = uint8_t(g_namingStep == 1 ? 13 : 14);
        select = true;
    }
    if (Pulsed(KEY_MENU_CANCEL) && !g_namingPending)
        return 0;
    if (select) {
        int item = s->item;
        switch (item) {
        case 0: case 1: ToggleSoundEffects(); item = ApplySettingsSelect(item, &GlobData.SoundFlags); break;
        case 2: case 3: ToggleGameMusic(); item = ApplySettingsSelect(item, &GlobData.SoundFlags); break;
        case 13: case 14: {
            DrawMenuItems(kSettingsMenu, item);
            EditName(item == 13);
            if (g_namingPending) {
                // An abort or load during the entry ends forced naming, so after the captain the
                // ship's name is not asked for.
                if (Leaving()) {
                    g_namingPending = false;
                    g_namingStep = 0;
                    return 0;
                }
                if (g_namingStep == 1) {
                    // The captain is done, so a nested menu handles the ship's name; its first
                    // input call raises the step to 2. That inner run clears the pending flag, and
                    // this menu closes as soon as it returns.
                    RunSettingsMenu(true);
                    return 0;
                }
                g_namingPending = false;
                g_namingStep = 0;
                return 0;
            }
            break;
        }
        case 15: return 0;
        default: item = ApplySettingsSelect(item, &GlobData.SoundFlags); break;
        }
        s->item = uint8_t(item);
        DrawMenuItems(kSettingsMenu, s->item);
        if (g_optTextMenu == 2)
            DrawMenuItems(kSettingsMenu, s->item);
        DrawSettingStatus(s->item);
        return 1;
    }
    if (StepMenuSelection(&s->item, kSettingsMenu))
        DrawSettingStatus(s->item);
    return 1;
}

// Outside forced naming `shipName` has no effect on the starting item: bit 0x10 of the flags picks
// item 0 or 1.
void RunSettingsMenu(bool shipName)
{
    SettingsMenuState s{SettingsMenuInput, 0, shipName};
    if (g_namingPending)
        s.item = shipName ? 14 : 13;
    // The items of the toggles show their present state.
    if (!g_namingPending)
        s.item = uint8_t((GlobData.SoundFlags >> 4) & 1);
    DrawMenuItems(kSettingsMenu, s.item);
    DrawSettingStatus(s.item);
    RunInputLoop(reinterpret_cast<MenuLoopState*>(&s), false);
    DrawSisStatusText(nullptr);
}

int GameOptionsMenuInput(MenuLoopState* base)
{
    auto* s = reinterpret_cast<OptionsMenuState*>(base);
    if (Leaving() || Pulsed(KEY_MENU_CANCEL))
        return 0;
    if (!Pulsed(KEY_MENU_SELECT)) {
        StepMenuSelection(&s->item, kOptionsMenu);
        InputLoop_restUntilInput();
        return 1;
    }
    switch (s->item) {
    case OPT_BACK: return 0;
    case OPT_QUIT:
        DrawMenuItems(kOptionsMenu, OPT_QUIT);
        if (RunQuitConfirmation())
            return 0;
        return 1;
    case OPT_SAVE:
    case OPT_LOAD:
        SetSisFlashRect(nullptr, 0);
        // A true result closes the options menu as well; otherwise the menu is drawn again and its
        // flashing box set up anew.
        if (Hook_runSaveLoadScreen(s->item == OPT_SAVE, false))
            return 0;
        DrawMenuItems(kOptionsMenu, s->item);
        SetSisFlashMenuBox(-1, 0);
        return 1;
    case OPT_SETTINGS:
        RunSettingsMenu(false);
        DrawMenuItems(kOptionsMenu, s->item);
        return 1;
    default: return 1;
    }
}

int RunGameOptionsMenu(void)
{
    if (LastActivity.load() == CHECK_LOAD) {
        // The main menu started the game to load one: no game is running
        // yet, so there is nothing to save and no panel to show.
        DrawLoadFromMainMenuBackdrop();
        // There is no game to go back to, so leaving the load screen with a false result has to
        // abort.
        if (!Hook_runSaveLoadScreen(false, true))
            SetActivityFlags(CHECK_ABORT);
        return 0;
    }
    OptionsMenuState s{GameOptionsMenuInput, OPT_SAVE};
    DrawMenuItems(kOptionsMenu, OPT_SAVE);
    SetSisFlashMenuBox(-1, 0);
    SetMenuSounds(15, 16);
    RunInputLoop(reinterpret_cast<MenuLoopState*>(&s), false);
    SetSisFlashMenuBox(-3, 0);
    // 1 means play goes on; 0 tells the caller that an abort or load is pending.
    return Leaving() ? 0 : 1;
}
