/*
 * Runs the setup menu from loading to saving. RunSetupMenu builds the widgets, hands control to
 * the input loop, which works through SetupMenuInput, and stores the choices before it frees the
 * menu. A pass draws the screen NextMenu points at, with a crossfade when it differs from
 * ShownMenu, and turns menu keys into widget events. Text entries are edited in a nested line
 * editor whose hooks keep the widget and the screen up to date. The loaded resources are shared
 * through file-level pointers that are null while nothing is loaded.
 */
#include "game/menus/setup_menu.h"

#include <cstring>

#include "core/resources/string_table_resources.h"
#include "core/runtime/log.h"
#include "core/runtime/timing.h"
#include "core/startup/startup_globals.h"
#include "core/text/string_bank.h"
#include "core/text/string_table.h"
#include "game/menus/setup_settings.h"
#include "game/menus/setup_widgets.h"
#include "game/state/game_activity.h"
#include "game/state/game_sound.h"
#include "game/state/kernel_globals.h"
#include "game/ui/input_loop.h"
#include "game/ui/text_entry.h"
#include "graphics/drawing/crossfade.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/widgets/widget_draw.h"
#include "media/sound/sound_resources.h"

namespace {

// Handed to RunInputLoop through a cast to MenuLoopState, so inputFunc has to stay at the start.
struct SetupLoopState {
    MenuInputFunc inputFunc;
    int initialised;
    TimeCount lastPass;
};

bool g_inSetup = false;
StringTable* g_strings = nullptr;
StringBank* g_bank = nullptr;
Drawable* g_pictures = nullptr;
SoundBank* g_testSounds = nullptr;
std::string g_textError;

// Stays silent when the sound bank did not load or has no such entry.
void PlayTestSound(int entry)
{
    StringEntry* first = g_testSounds ? StringTable_firstEntry(g_testSounds) : nullptr;
    StringEntry* e = first ? StrEntry_atIndex(first, entry) : nullptr;
    if (e)
        PlaySoundNoPosition(e);
}

void DrawShownScreen(void)
{
    if (!NextMenu)
        return;
    GraphicsContext* old = SetGraphicsContext(ScreenContext);
    BeginDrawBatch();
    NextMenu->header.draw(&NextMenu->header, 0, 0);
    EndDrawBatch();
    SetGraphicsContext(old);
}

// The line editor's hooks.
WidgetTextEntry* g_editing = nullptr;
TimeCount g_nextEditFrame = 0;

// Mirrors the editor into the widget. A text too long for the widget is not copied, so the widget
// keeps the last one that fitted.
int TextEntryStateHook(TextEntryState* s)
{
    if (!g_editing)
        return 1;
    g_editing->cursorPos = s->cursorIndex;
    if (std::strlen(s->text) < sizeof g_editing->value)
        std::memcpy(g_editing->value, s->text, std::strlen(s->text) + 1);
    g_editing->state = s->joystickActive ? (g_editing->state | WTE_BLOCKCUR) : (g_editing->state & ~WTE_BLOCKCUR);
    return 1;
}

// Redraws at most once every 42 ticks, however often the editor calls it.
int TextEntryFrameHook(TextEntryState* /*s*/)
{
    const TimeCount now = TimeCount_now();
    if (now >= g_nextEditFrame) {
        DrawShownScreen();
        g_nextEditFrame = now + 42;
    }
    return 1;
}

}  // namespace

bool IsSetupMenuOpen(void) { return g_inSetup; }
const std::string& SetupMenuTextError(void) { return g_textError; }

// Can be called again while the menu is loaded: strings, bank and sounds already held are kept,
// while the pictures are loaded anew when a graphics reload is pending.
bool BuildSetupMenu(void)
{
    if (!g_bank)
        g_bank = StringBank_new();
    if (!g_pictures || GraphicsReloadPending.load()) {
        if (g_pictures)
            DeleteDrawable(g_pictures);
        g_pictures = static_cast<Drawable*>(LoadGfxResource("graphics.setupmenu"));
    }
    LoadMenuArrows();
    if (!g_strings)
        g_strings = LoadStringTableResource("text.setupmenu");
    Frame* pictures = g_pictures && g_pictures->frames ? &g_pictures->frames[0] : nullptr;
    const std::vector<const char*> texts = SetupEntryTexts(g_strings);
    g_textError.clear();
    bool built = false;
    if (g_strings) {
        built = BuildSetupWidgets(texts.data(), static_cast<int>(texts.size()), g_bank, pictures, &g_textError);
    } else {
        g_textError = "Could not find strings for the setup menu!";
    }
    if (!built) {
        LogMessage(log_Error, "Setup menu: %s; using the built-in texts.", g_textError.c_str());
        // Static, so that the pointers handed to BuildSetupWidgets stay valid after this function
        // returns.
        static const std::vector<std::string> builtin = BuiltinSetupTexts();
        std::vector<const char*> fallback;
        for (const std::string& t : builtin)
            fallback.push_back(t.c_str());
        // A separate string, so that g_textError keeps the reason the content's table was refused.
        std::string error;
        built = BuildSetupWidgets(fallback.data(), static_cast<int>(fallback.size()), g_bank, pictures, &error);
        if (!built)
            LogMessage(log_Error, "Setup menu: the built-in texts do not build either: %s", error.c_str());
    }
    if (!g_testSounds)
        g_testSounds = AcquireSoundBank("sounds.test");
    return built;
}

void FreeSetupMenu(void)
{
    // The widgets go before the strings, the bank and the pictures they were built from. The
    // pointers are cleared after their release, so a later call does not free them twice.
    FreeSetupWidgets();
    if (g_strings)
        StringTable_delete(g_strings);
    g_strings = nullptr;
    if (g_bank)
        StringBank_delete(g_bank);
    g_bank = nullptr;
    if (g_pictures)
        DeleteDrawable(g_pictures);
    g_pictures = nullptr;
    FreeMenuArrows();
    if (g_testSounds)
        ReleaseSoundBank(g_testSounds);
    g_testSounds = nullptr;
}

int SetupMenuInput(MenuLoopState* loop)
{
    auto* s = reinterpret_cast<SetupLoopState*>(loop);
    if (!s->initialised) {
        s->initialised = 1;
        ResetMenuRepeatDelay();
        SettingsToSetupChoices();
        SetMenuFont(KernelFonts[FONT_TINY] ? KernelFonts[FONT_TINY] : KernelFonts[FONT_KELVAST]);
        SetMenuBoxColors(Color{165, 165, 165, 255}, Color{66, 66, 66, 255}, Color{132, 132, 132, 255});
        // No screen counts as shown yet, so the first pass takes the crossfade branch below.
        ShownMenu = nullptr;
        GoToSetupScreen(0, WIDGET_EVENT_DOWN);
        s->lastPass = TimeCount_now();
    }
    if (NextMenu && NextMenu != ShownMenu) {
        // The old screen has to be copied before the new one is drawn over it, because the
        // crossfade starts from that copy.
        CopyScreenToTransition();
        GraphicsContext* old = SetGraphicsContext(ScreenContext);
        BeginDrawBatch();
        NextMenu->header.draw(&NextMenu->header, 0, 0);
        CrossfadeScreen(3, nullptr);
        EndDrawBatch();
        SetGraphicsContext(old);
        ShownMenu = NextMenu;
        LogMessage(log_Info, "Setup screen: %s", ShownMenu->subtitle ? ShownMenu->subtitle : "");
    } else {
        DrawShownScreen();
    }
    const InputState& in = RepeatedInputState;
    // Of the four directions one is sent per pass, with up tested first. Select, cancel and delete
    // are tested on their own and can follow a direction in the same pass.
    auto pressed = [&](int key) { return in.cells[MenuCell(key)] != 0; };
    if (pressed(KEY_MENU_UP))
        DispatchWidgetEvent(WIDGET_EVENT_UP);
    else if (pressed(KEY_MENU_DOWN))
        DispatchWidgetEvent(WIDGET_EVENT_DOWN);
    else if (pressed(KEY_MENU_LEFT))
        DispatchWidgetEvent(WIDGET_EVENT_LEFT);
    else if (pressed(KEY_MENU_RIGHT))
        DispatchWidgetEvent(WIDGET_EVENT_RIGHT);
    if (pressed(KEY_MENU_SELECT))
        DispatchWidgetEvent(WIDGET_EVENT_SELECT);
    if (pressed(KEY_MENU_CANCEL))
        DispatchWidgetEvent(WIDGET_EVENT_CANCEL);
    if (pressed(KEY_MENU_DELETE))
        DispatchWidgetEvent(WIDGET_EVENT_DELETE);
    s->lastPass = Thread_sleepUntil(s->lastPass + 42);
    if (ActivityFlagsSet(CHECK_ABORT))
        return 0;
    // The menu ends once an event has left NextMenu null.
    return NextMenu != nullptr;
}

void EditTextEntry(WidgetTextEntry* entry)
{
    char saved[WIDGET_TEXTENTRY_SIZE];
    // TextEntryStateHook overwrites the value during the edit, so cancelling needs this copy.
    std::memcpy(saved, entry->value, sizeof saved);
    entry->state |= WTE_EDITING;
    // Puts the cursor behind the last character, counted in characters and not in bytes.
    entry->cursorPos = static_cast<int32_t>(Utf8_charCount(entry->value));
    DrawShownScreen();
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "%s", entry->value);
    TextEntryState editor{};
    editor.text = buffer;
    editor.bufferSize = entry->maxlen + 1;
    editor.charCount = entry->cursorPos;
    editor.changeCallback = TextEntryStateHook;
    editor.frameCallback = TextEntryFrameHook;
    // Set only while the editor runs; TextEntryStateHook does nothing without it.
    g_editing = entry;
    g_nextEditFrame = 0;
    const bool accepted = DoTextEntry(&editor) != 0;
    g_editing = nullptr;
    if (accepted) {
        const size_t n = strnlen(buffer, sizeof entry->value - 1);
        std::memcpy(entry->value, buffer, n);
        entry->value[n] = '\0';
        // Runs after the new text is in place, because a handler may read and rewrite it, as
        // ValidateCustomSeedText does.
        if (entry->onChange)
            entry->onChange(entry);
    } else {
        std::memcpy(entry->value, saved, sizeof saved);
    }
    entry->state &= ~WTE_EDITING;
    DrawShownScreen();
}

void RunSetupMenu(void)
{
    g_inSetup = true;
    SetMenuSounds(15, 16);
    SetupPlatform platform = SetupPlatform_current();
    // A test sound hook that is already installed is kept. The table is copied first because
    // SetupPlatform_install replaces it as a whole.
    if (!platform.playTestSound) {
        platform.playTestSound = PlayTestSound;
        SetupPlatform_install(&platform);
    }
    if (!BuildSetupMenu()) {
        // No menu could be made (its reason is in the log): the settings
        // stay as they are.
        FreeSetupMenu();
        NextMenu = ShownMenu = nullptr;
        g_inSetup = false;
        SetMenuSounds(3, 16);
        return;
    }
    SetupLoopState state{};
    state.inputFunc = SetupMenuInput;
    RunInputLoop(reinterpret_cast<MenuLoopState*>(&state), true);
    // An abort that ended the menu is used up here, and the settings are stored in that case too.
    // Storing reads the widgets, so it has to come before FreeSetupMenu.
    ClearActivityFlags(CHECK_ABORT);
    SetupChoicesToSettings();
    FreeSetupMenu();
    NextMenu = ShownMenu = nullptr;
    g_inSetup = false;
    SetMenuSounds(3, 16);
}
