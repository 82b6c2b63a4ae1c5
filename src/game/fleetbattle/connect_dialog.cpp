/*
 * Lets a player choose between listening and connecting, and edits the host, port and input delay
 * for it. RunConnectDialog drives ConnectDialogInput through the menu loop; the first pass builds
 * the widgets from the current settings, and later passes turn keys into widget events. The button
 * actions set a shared done flag and a result, which the input function checks at the end of its
 * pass. Edits stay in the widgets until Listen or Connect copies them to the settings. The widgets
 * are file-wide, so one dialog can run at a time.
 */
#include "game/fleetbattle/connect_dialog.h"

#include <cstdio>
#include <cstring>

#include "core/options/netplay_settings.h"
#include "core/startup/startup_globals.h"
#include "core/text/utf8.h"
#include "game/state/game_activity.h"
#include "game/state/kernel_globals.h"
#include "game/ui/text_entry.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/context.h"
#include "graphics/text/font.h"
#include "graphics/text/text_run.h"
#include "graphics/widgets/widget.h"
#include "graphics/widgets/widget_draw.h"

// Set for the duration of RunConnectDialog. The button actions do nothing while it is null.
ConnectDialogState* CurrentConnectDialog = nullptr;

namespace {

Font* ConnectDialogFont = nullptr;
// Raised by the three button actions and tested at the end of each input pass; the first pass of a
// run clears it.
int ConnectDialogDone = 0;

WidgetButton ListenButton, ConnectButton, CancelButton;
WidgetTextEntry HostEntry, PortEntry;
WidgetSlider InputDelaySlider;
// Top to bottom order on the screen, and the same array serves as the menu's child list.
Widget* Rows[6];
WidgetMenuScreen ConnectDialogScreen;

// The texts the settings point at after a confirmed run: the dialog's own
// entry buffers are edited in place, so the settings never alias them and
// an edit followed by Cancel changes nothing.
char ConfirmedHost[2][WIDGET_TEXTENTRY_SIZE];
char ConfirmedPort[2][WIDGET_TEXTENTRY_SIZE];

const char* Label(int n)
{
    const char* s = GameString(n);
    return s ? s : "";
}

// Scales a base length to the screen: with ResolutionFactor 2, 10 becomes 40.
int Shift(int v) { return v << ResolutionFactor; }

// maxLength leaves out the terminator, so the target needs maxLength + 1 bytes. Longer text is cut
// at that byte count, and a null source gives an empty string.
void CopyCut(char* dst, const char* src, int maxLength)
{
    std::snprintf(dst, size_t(maxLength) + 1, "%s", src ? src : "");
}

Color FocusColor(const Widget* w)
{
    return FocusedWidget == w ? BuildColor(0x00, 0xFF, 0xFF, 0xFF) : BuildColor(0x31, 0x31, 0x31, 0xFF);
}

void DrawText(int x, int y, const char* text, Color colour, int align)
{
    SetForegroundColor(colour);
    TextRun run{{int16_t(x), int16_t(y)}, text, align, 0xFFFF};
    DrawTextRun(&run);
}

// The x position is ignored because buttons are centred on a fixed column.
void DrawConnectButton(Widget* self, int, int y)
{
    auto* b = reinterpret_cast<WidgetButton*>(self);
    DrawText(Shift(160), y, b->name, FocusColor(self), ALIGN_CENTER);
}

// Lays the row out in columns of 32 base units: the label at 0, the track from column 3 to 6 and
// the number at column 7. The bar and knob are filled with the colour that drawing the label has
// just set.
void DrawConnectSlider(Widget* self, int x, int y)
{
    auto* s = reinterpret_cast<WidgetSlider*>(self);
    const int c = Shift(32);
    DrawText(x, y, s->category, FocusColor(self), ALIGN_LEFT);
    DrawFilledRectXYWH(x + 3 * c, y - Shift(4), 3 * c, Shift(2));
    // An empty range is treated as 1 to avoid a division by zero.
    const int range = s->max > s->min ? s->max - s->min : 1;
    // With factor 0, range 0 to 9 and value 3, the knob's centre is 96 + 3 * 96 / 9 = 128 units
    // from x, and the 3 unit wide knob starts at 127.
    DrawFilledRectXYWH(x + 3 * c + (s->value - s->min) * 3 * c / range - Shift(1), y - Shift(7), Shift(3), Shift(8));
    char value[16];
    std::snprintf(value, sizeof value, "%d", int(s->value));
    DrawText(x + 7 * c, y, value, FocusColor(self), ALIGN_LEFT);
}

// An entry at rest shows its value centred. While edited it becomes a left-aligned line in a
// filled box with a cursor, drawn from the state that ConnectEntryChanged keeps up to date.
void DrawConnectTextEntry(Widget* self, int x, int y)
{
    auto* e = reinterpret_cast<WidgetTextEntry*>(self);
    DrawText(x, y, e->category, FocusColor(self), ALIGN_LEFT);
    if (e->state & WTE_EDITING) {
        const int t = x + Shift(90);
        uint16_t leading = 0;
        GetFontLeading(&leading);
        // A leading of zero would give the box a negative height, so a fixed line height takes its
        // place.
        if (leading == 0)
            leading = uint16_t(Shift(10));
        const int boxLeft = t - 1, boxTop = y - leading + Shift(2), boxHeight = leading - 1;
        SetForegroundColor(BuildColor(0x00, 0xFF, 0xFF, 0xFF));
        DrawFilledRectXYWH(boxLeft, boxTop, Shift(250) - boxLeft, boxHeight);
        // The cursor: a bar, or with the character grid a block over the
        // character under it.
        const int chars = int(Utf8_charCount(e->value));
        // cursorPos counts characters, not bytes, and is held between 0 and the text length before
        // it is used to walk the string.
        const int at = e->cursorPos < 0 ? 0 : e->cursorPos > chars ? chars : e->cursorPos;
        // Measures the first bytes of a text by copying them into a terminated buffer. Callers
        // pass byte counts that end on a character boundary, so no UTF-8 sequence is split.
        auto widthOf = [](const char* text, size_t bytes) {
            char part[WIDGET_TEXTENTRY_SIZE];
            std::snprintf(part, sizeof part, "%.*s", int(bytes), text);
            TextRun run{{0, 0}, part, ALIGN_LEFT, 0xFFFF};
            Rect extent{};
            GetTextExtent(&run, &extent, nullptr, 0);
            return int(extent.extent.width);
        };
        const char* cursorChar = Utf8_skipChars(e->value, size_t(at));
        const int sx = boxLeft + widthOf(e->value, size_t(cursorChar - e->value));
        const int u = Shift(1);
        SetForegroundColor(BuildColor(0xFF, 0xFF, 0xFF, 0xFF));
        if (!(e->state & WTE_BLOCKCUR)) {
            DrawFilledRectXYWH(at < chars ? sx : sx + u, boxTop + u, u, boxHeight - 2);
        } else if (at < chars) {
            // The block takes the width of the single character under it, found by decoding one
            // step onward from the cursor.
            const char* next = cursorChar;
            Utf8_decodeNext(&next);
            int width = widthOf(cursorChar, size_t(next - cursorChar));
            if (ResolutionFactor == 2 && at == chars - 1)
                width -= 3;
            DrawFilledRectXYWH(sx + u, boxTop, width, boxHeight);
        } else {
            DrawFilledRectXYWH(sx + u - (ResolutionFactor == 2 ? 3 : 0), boxTop, u, boxHeight);
        }
        // Drawn after the cursor, so the character under a block remains readable.
        DrawText(t, y, e->value, BuildColor(0x31, 0x31, 0x31, 0xFF), ALIGN_LEFT);
    } else {
        DrawText(Shift(160), y, e->value, FocusColor(self), ALIGN_CENTER);
    }
}

// Rows are 16 base units apart, the first baseline 8 below y. It serves as the menu screen's draw
// function and is also called directly by DrawConnectDialog.
void DrawConnectDialogRows(Widget*, int x, int y)
{
    int baseline = y + Shift(8);
    for (Widget* w : Rows) {
        w->draw(w, x, baseline);
        baseline += Shift(16);
    }
}

void DrawConnectDialog(void)
{
    if (!ScreenContext)
        return;
    GraphicsContext* old = SetGraphicsContext(ScreenContext);
    BeginDrawBatch();
    // If the font failed to load, the font already selected is used, and nothing needs restoring
    // at the end.
    Font* oldFont = ConnectDialogFont ? SelectFont(ConnectDialogFont) : nullptr;
    const int w = Shift(260), h = Shift(110);
    Rect box{{int16_t((ScreenWidth - w) / 2), int16_t((ScreenHeight - h) / 2)}, {int16_t(w), int16_t(h)}};
    DrawMenuBox(&box, BuildColor(0xA5, 0xA5, 0xA5, 0xFF), BuildColor(0x42, 0x42, 0x42, 0xFF),
                BuildColor(0x84, 0x84, 0x84, 0xFF));
    DrawConnectDialogRows(&ConnectDialogScreen.header, box.corner.x + Shift(10), box.corner.y + Shift(10));
    if (ConnectDialogFont)
        SelectFont(oldFont);
    EndDrawBatch();
    SetGraphicsContext(old);
}

// The entry being edited and the editor's frame timer.
WidgetTextEntry* EditedEntry = nullptr;
TimeCount EntryFrameTimer = 0;

// Copies the editor's cursor into the entry, since the drawing code looks at the entry alone.
// Joystick entry selects the block cursor, the keyboard the bar.
int ConnectEntryChanged(TextEntryState* editor)
{
    if (EditedEntry) {
        EditedEntry->cursorPos = editor->cursorIndex;
        if (editor->joystickActive)
            EditedEntry->state |= WTE_BLOCKCUR;
        else
            EditedEntry->state &= ~WTE_BLOCKCUR;
    }
    return 1;
}

int ConnectEntryFrame(TextEntryState* editor)
{
    // Cursor moves change no text: follow them here too.
    ConnectEntryChanged(editor);
    DrawConnectDialog();
    // Waits for the time set on the previous frame and then sets the next one, 42 ticks on.
    // EditConnectTextEntry sets the first.
    Thread_sleepUntil(EntryFrameTimer);
    EntryFrameTimer = TimeCount_now() + 42;
    return 1;
}

// The common line editor on the entry's buffer; cancelled, the entry gets
// back the text it had.
int EditConnectTextEntry(WidgetTextEntry* entry, int)
{
    entry->state = WTE_EDITING;
    entry->cursorPos = int32_t(Utf8_charCount(entry->value));
    DrawConnectDialog();
    char saved[256];
    // Taken before the editor starts, because it writes straight into entry->value.
    std::snprintf(saved, sizeof saved, "%s", entry->value);
    TextEntryState editor{};
    editor.text = entry->value;
    editor.bufferSize = entry->maxlen + 1;  // with the terminator
    editor.charCount = entry->cursorPos;
    editor.changeCallback = ConnectEntryChanged;
    editor.frameCallback = ConnectEntryFrame;
    // The callbacks find their entry through this pointer, so it is valid exactly while
    // DoTextEntry runs.
    EditedEntry = entry;
    EntryFrameTimer = TimeCount_now() + 42;
    const bool accepted = DoTextEntry(&editor) != 0;
    EditedEntry = nullptr;
    // A cancelled edit restores the text and skips onChange; an accepted one keeps the buffer as
    // it is and reports the change.
    if (!accepted)
        CopyCut(entry->value, saved, entry->maxlen);
    else if (entry->onChange)
        entry->onChange(entry);
    // Leaving the editing state before the redraw makes the entry appear centred again.
    entry->state = 0;
    DrawConnectDialog();
    return 1;
}

void FillButton(WidgetButton* b, int (*action)(Widget*, int), const char* label)
{
    *b = WidgetButton{};
    b->header = Widget{WIDGET_BUTTON, nullptr, action, TakeWidgetFocus, DrawConnectButton, LineWidgetHeight,
                       FullScreenWidgetWidth};
    b->name = label;
}

void FillEntry(WidgetTextEntry* e, const char* label, const char* text)
{
    *e = WidgetTextEntry{};
    e->header = Widget{WIDGET_TEXTENTRY, nullptr, TextEntryHandleEvent, TakeWidgetFocus, DrawConnectTextEntry,
                       LineWidgetHeight, FullScreenWidgetWidth};
    e->onEdit = EditConnectTextEntry;
    e->category = label;
    // The limit shrinks as the resolution grows: 30 bytes at factor 0 and 27 at factor 2.
    e->maxlen = 31 - (1 << ResolutionFactor);
    CopyCut(e->value, text, e->maxlen);
}

// Rebuilds each widget from scratch on each run, so text left over from a cancelled run is
// replaced by the current settings.
void BuildWidgets(ConnectDialogState* state)
{
    FillButton(&ListenButton, ConnectDialogListen, Label(733));
    FillEntry(&HostEntry, Label(735), g_netplaySettings[state->player].host);
    FillButton(&ConnectButton, ConnectDialogConnect, Label(732));
    InputDelaySlider = WidgetSlider{};
    InputDelaySlider.header = Widget{WIDGET_SLIDER, nullptr, SliderHandleEvent, TakeWidgetFocus, DrawConnectSlider,
                                     LineWidgetHeight, FullScreenWidgetWidth};
    InputDelaySlider.drawValue = DrawSliderValue;
    InputDelaySlider.min = 0;
    InputDelaySlider.max = 9;
    InputDelaySlider.step = 1;
    // Held to the slider's limits, as the stored setting may lie outside 0 to 9.
    InputDelaySlider.value = g_inputDelaySetting < 0 ? 0 : g_inputDelaySetting > 9 ? 9 : g_inputDelaySetting;
    InputDelaySlider.category = Label(737);
    FillEntry(&PortEntry, Label(736), g_netplaySettings[state->player].port);
    FillButton(&CancelButton, ConnectDialogCancel, Label(734));
    Rows[0] = &ListenButton.header;
    Rows[1] = &HostEntry.header;
    Rows[2] = &ConnectButton.header;
    Rows[3] = &InputDelaySlider.header;
    Rows[4] = &PortEntry.header;
    Rows[5] = &CancelButton.header;
    ConnectDialogScreen = WidgetMenuScreen{};
    ConnectDialogScreen.header = Widget{WIDGET_MENUSCREEN, nullptr, MenuScreenHandleEvent, MenuScreenTakeFocus,
                                        DrawConnectDialogRows, ScreenWidgetHeight, FullScreenWidgetWidth};
    ConnectDialogScreen.numChildren = 6;
    ConnectDialogScreen.child = Rows;
    // No row is highlighted until MenuScreenTakeFocus is called on the finished screen.
    ConnectDialogScreen.highlighted = -1;
    for (Widget* w : Rows)
        w->parent = &ConnectDialogScreen.header;
}

// Copies the widget values into the settings. The settings hold pointers, so the texts go into
// static per-player buffers that outlive the dialog. Without withHost the earlier host remains in
// place.
void ConfirmTexts(int player, bool withHost)
{
    NetplaySettings& s = g_netplaySettings[player];
    if (withHost) {
        CopyCut(ConfirmedHost[player], HostEntry.value, WIDGET_TEXTENTRY_SIZE - 1);
        s.host = ConfirmedHost[player];
    }
    CopyCut(ConfirmedPort[player], PortEntry.value, WIDGET_TEXTENTRY_SIZE - 1);
    s.port = ConfirmedPort[player];
    g_inputDelaySetting = InputDelaySlider.value;
}

}  // namespace

// These accessors give direct access to the live widgets; values written through them are
// overwritten when the next run calls BuildWidgets.
WidgetTextEntry* ConnectDialogHostEntry(void) { return &HostEntry; }
WidgetTextEntry* ConnectDialogPortEntry(void) { return &PortEntry; }
int* ConnectDialogDelayValue(void) { return &InputDelaySlider.value; }

// Confirms as the connecting side, and so needs the host text as well as the port and delay.
int ConnectDialogConnect(Widget*, int event)
{
    if (event != WIDGET_EVENT_SELECT || !CurrentConnectDialog)
        return 0;
    ConnectDialogDone = 1;
    ConfirmTexts(CurrentConnectDialog->player, true);
    g_netplaySettings[CurrentConnectDialog->player].listens = 0;
    CurrentConnectDialog->result = 1;
    return 0;
}

// Confirms as the listening side. The host is left out because a listener has no use for it, so an
// edit made there is dropped.
int ConnectDialogListen(Widget*, int event)
{
    if (event != WIDGET_EVENT_SELECT || !CurrentConnectDialog)
        return 0;
    ConnectDialogDone = 1;
    ConfirmTexts(CurrentConnectDialog->player, false);
    g_netplaySettings[CurrentConnectDialog->player].listens = 1;
    CurrentConnectDialog->result = 1;
    return 0;
}

// Closes the dialog without calling ConfirmTexts, which leaves the settings untouched.
int ConnectDialogCancel(Widget*, int event)
{
    if (event != WIDGET_EVENT_SELECT || !CurrentConnectDialog)
        return 0;
    ConnectDialogDone = 1;
    CurrentConnectDialog->result = 0;
    return 0;
}

// One pass of the dialog: set up on the first call, handle at most one key, wait out the frame,
// then report whether to go on. A return of 0 ends the input loop.
int ConnectDialogInput(MenuLoopState* loop)
{
    ConnectDialogState* state = reinterpret_cast<ConnectDialogState*>(loop);
    if (!state->initialised) {
        state->initialised = 1;
        ResetMenuRepeatDelay();
        ConnectDialogDone = 0;
        state->lastFrameTime = TimeCount_now();
        BuildWidgets(state);
        // Has to follow BuildWidgets, since the focus goes to a row that must already exist.
        MenuScreenTakeFocus(&ConnectDialogScreen.header, WIDGET_EVENT_DOWN);
        DrawConnectDialog();
    }
    static const struct {
        int key, event;
    } kKeys[] = {{KEY_MENU_UP, WIDGET_EVENT_UP},         {KEY_MENU_DOWN, WIDGET_EVENT_DOWN},
                 {KEY_MENU_LEFT, WIDGET_EVENT_LEFT},     {KEY_MENU_RIGHT, WIDGET_EVENT_RIGHT},
                 {KEY_MENU_SELECT, WIDGET_EVENT_SELECT}, {KEY_MENU_CANCEL, WIDGET_EVENT_CANCEL},
                 {KEY_MENU_DELETE, WIDGET_EVENT_DELETE}};
    for (const auto& k : kKeys) {
        if (RepeatedInputState.cells[MenuCell(k.key)]) {
            DispatchWidgetEvent(k.event);
            DrawConnectDialog();
            // The first pressed key in table order wins, so with Up and Select held together Up
            // alone is handled in this pass.
            break;
        }
    }
    Thread_sleepUntil(state->lastFrameTime + 42);
    state->lastFrameTime = TimeCount_now();
    if (ActivityFlagsSet(CHECK_ABORT)) {
        // An abort is no confirmation: the caller must not connect.
        state->result = 0;
        return 0;
    }
    return ConnectDialogDone ? 0 : 1;
}

// Returns 1 if the player confirmed and 0 after Cancel or an abort. The settings have been updated
// by the time it returns 1.
int RunConnectDialog(int player)
{
    ConnectDialogFont = static_cast<Font*>(LoadGfxResource("font.player"));
    ConnectDialogState state{};
    state.loop.inputFunc = ConnectDialogInput;
    state.player = player & 1;
    // Starts as confirmed; Cancel and an abort are the two paths that set it to 0.
    state.result = 1;
    CurrentConnectDialog = &state;
    RunInputLoop(&state.loop, true);
    CurrentConnectDialog = nullptr;
    // The focus still points at one of the dialog's widgets, so it is cleared before another
    // screen draws or handles events.
    FocusedWidget = nullptr;
    if (ConnectDialogFont)
        DeleteFont(ConnectDialogFont);
    // Reset after deletion, so that a later draw does not select a font that is gone.
    ConnectDialogFont = nullptr;
    return state.result;
}
