// The widget set of the setup menu: what each screen holds, building every
// widget from the string table's entries, and the buttons' actions.
#include "game/menus/setup_widgets.h"

#include <cstdio>
#include <cstring>

#include "core/options/option_globals.h"
#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/startup/startup_globals.h"
#include "core/text/string_bank.h"
#include "core/text/string_table.h"
#include "game/menus/setup_bindings.h"
#include "game/menus/setup_gamma.h"
#include "game/menus/setup_menu.h"
#include "game/menus/setup_settings.h"
#include "graphics/frames/drawable.h"
#include "graphics/widgets/widget_draw.h"

// Owns the setup menu's widgets as fixed global arrays, fills them from a flat list of strings and
// carries out what the buttons do. BuildSetupWidgets first expands the compact screen table into
// child pointers, then consumes the strings strictly in order through a Reader, one section per
// widget kind, and hooks up the callbacks. After that, SetupButtonAction recognises a button by
// its place in the array and moves between screens by setting NextMenu. A build has to succeed
// before any screen is entered, since it installs the focus and event handlers. The widgets keep
// pointers to the strings, so those must outlive them.
WidgetMenuScreen SetupScreens[kSetupScreens];
WidgetChoice SetupChoices[kSetupChoices];
WidgetSlider SetupSliders[kSetupSliders];
WidgetButton SetupButtons[kSetupButtons];
WidgetLabel SetupLabels[kSetupLabels];
WidgetTextEntry SetupTextEntries[kSetupTextEntries];
WidgetControlEntry SetupControlEntries[kSetupControlEntries];
WidgetMenuControlEntry SetupMenuControlEntries[kSetupMenuControlEntries];

// The button actions steer the menu through this pointer: button 0 sets it to null to leave, the
// navigation buttons point it into SetupScreens, and the remaining buttons leave it as it was.
// None of them touches ShownMenu.
WidgetMenuScreen* NextMenu = nullptr;
WidgetMenuScreen* ShownMenu = nullptr;

namespace {

// One child of a screen: a kind letter (B button, C choice, L label, S
// slider, T text entry, K control entry, M menu control entry) and its
// number; a range of numbers is written as two rows with kind '-' second.
struct Item {
    char kind;
    // For kind '-' this is the last number of the range, itself included, that the row before it
    // begins.
    int16_t n;
};

// One-letter macros keep a screen's row short enough to read as a list. They are undefined right
// after the table, since names such as T or S would otherwise be replaced in any later code that
// uses them.
#define B(n) {'B', n}
#define C(n) {'C', n}
#define L(n) {'L', n}
#define S(n) {'S', n}
#define T(n) {'T', n}
#define K(n) {'K', n}
#define M(n) {'M', n}
#define TO(n) {'-', n}

// The row's index is the screen number and the order within a row is the order of the children. A
// widget may be listed more than once: L(4), the blank label, separates groups on the same screen,
// and B(1) ends several screens. A TO row must directly follow the row it extends, as in K(0),
// TO(7) for K(0) to K(7).
const std::vector<Item> kScreenItems[kSetupScreens] = {
    {B(2), B(3), B(11), B(4), B(10), B(6), B(12), B(7), B(5), L(4), B(0)},
    {C(0), C(42), T(1), C(23), C(10), S(3), C(2), C(3), C(12), L(4), B(1)},
    {S(0), S(1), S(2), L(4), C(14), C(15), C(16), L(4), B(1)},
    {L(5), C(81), L(4), C(4), C(128), C(5), C(11), C(13), C(70), C(52), C(129), L(4), L(6), C(7), C(22), C(8),
     C(66), L(4), L(7), C(62), C(63), L(4), L(8), C(6), C(17), C(64), C(76), C(61), C(68), B(1)},
    {B(13), B(14), C(24), C(72), C(25), C(26), C(27), C(29), C(28), C(31), C(39), C(43), C(71), C(73), B(1)},
    {C(30), C(59), C(49), C(130), L(4), L(1), B(8), B(16), B(20), L(4), B(1)},
    {C(53), C(54), C(55), C(77), C(86), L(4), C(82), C(125), T(0), L(4), B(1)},
    {C(20), L(4), L(2), L(4), K(0), TO(7), L(4), B(9)},
    {C(9), C(21), C(47), L(4), C(46), C(34), C(80), L(4), B(1)},
    {L(5), C(38), C(45), C(48), C(33), C(83), C(67), C(127), C(56), L(4), L(6), C(58), C(65), L(4), L(7), C(35),
     S(4), C(36), C(37), C(75), C(57), L(4), L(8), C(44), C(69), C(85), B(1)},
    {C(32), C(40), C(84), C(41), C(60), C(78), C(74), C(79), C(126), L(4), B(1)},
    {C(87), TO(111), L(4), B(15)},
    {C(112), TO(124), L(4), B(15)},
    {L(2), L(4), M(0), TO(29), L(4), B(19), B(17), B(18), B(9)},
    {S(5), S(6), L(4), S(7), S(8), L(4), B(9)},
};

#undef B
#undef C
#undef L
#undef S
#undef T
#undef K
#undef M
#undef TO

// Turns a table row into the address of the widget's common header. The number is not checked
// against the array, so the table must stay within the kSetup counts. Null is returned for an
// unknown letter; the '-' rows never get here because ExpandScreens skips them.
Widget* WidgetOf(char kind, int n)
{
    switch (kind) {
    case 'B': return &SetupButtons[n].header;
    case 'C': return &SetupChoices[n].header;
    case 'L': return &SetupLabels[n].header;
    case 'S': return &SetupSliders[n].header;
    case 'T': return &SetupTextEntries[n].header;
    case 'K': return &SetupControlEntries[n].header;
    case 'M': return &SetupMenuControlEntries[n].header;
    default: return nullptr;
    }
}

// The children of every screen, expanded from the table once.
std::vector<Widget*> g_children[kSetupScreens];

// Clears each list before filling it, so a second build does not list the children twice. The
// result does not depend on the strings, only on the table.
void ExpandScreens(void)
{
    for (int s = 0; s < kSetupScreens; ++s) {
        std::vector<Widget*>& out = g_children[s];
        out.clear();
        const std::vector<Item>& items = kScreenItems[s];
        for (size_t i = 0; i < items.size(); ++i) {
            // A range's end row was already used by the row before it.
            if (items[i].kind == '-')
                continue;
            // A single item is treated as a range of one, so the loop below serves both cases.
            // C(87), TO(111) sets last to 111 and adds 25 choices; with the blank label and button
            // 15, that screen has 27 children.
            int last = items[i].n;
            // The size test comes first so that the last row of a screen does not look past the
            // end of the list.
            if (i + 1 < items.size() && items[i + 1].kind == '-')
                last = items[i + 1].n;
            for (int n = items[i].n; n <= last; ++n)
                out.push_back(WidgetOf(items[i].kind, n));
        }
    }
}

// Fills the part that all widget kinds share. The width function is the same for each of them, so
// only kind, event, focus, drawing and height differ. The values are positional and must follow
// the field order of Widget.
Widget Head(int32_t kind, int (*handle)(Widget*, int), int (*focus)(Widget*, int), void (*draw)(Widget*, int, int),
            int (*height)(Widget*))
{
    return Widget{kind, nullptr, handle, focus, draw, height, FullScreenWidgetWidth};
}

// Reads the entries in turn.
struct Reader {
    const char* const* entries;
    int count;
    int next;
    StringBank* bank;

    bool more() const { return next < count; }
    // Does not test for the end; the caller must know that an entry is left. lines checks more
    // first, and the title is covered by the count test at the start of the build.
    const char* take() { return entries[next++]; }
    // Splits the next entry into lines; -1 when the entries ran out.
    int lines(const char** out, int max)
    {
        if (!more())
            return -1;
        return SplitString(take(), '\n', max, out, bank);
    }
    // Up to three help lines, missing ones empty; false when out of entries.
    bool help(const char* out[3])
    {
        const char* parts[kMaxSplit];
        const int n = lines(parts, kMaxSplit);
        if (n < 0)
            return false;
        for (int i = 0; i < 3; ++i)
            out[i] = i < n ? parts[i] : "";
        return true;
    }
    // Upper limit for the lines of one entry. It has to stay above the longest list, which is the
    // 131 categories.
    static constexpr int kMaxSplit = 225;
};

// Always returns false, so a failed check can report and leave in one statement. The caller of the
// build may pass a null error when it does not want the message.
bool Fail(std::string* error, const char* message)
{
    if (error)
        *error = message;
    return false;
}

// Menu-sound-free slots for the text entries.
int EditSlot(WidgetTextEntry* entry, int /*event*/)
{
    EditTextEntry(entry);
    return 1;
}

// These four forwarders give the entry callbacks the exact signature of the onSelect and onDelete
// slots.
void RebindFlightSlot(WidgetControlEntry* e) { RebindFlightControl(e); }
void DeleteFlightSlot(WidgetControlEntry* e) { DeleteFlightBinding(e); }
void RebindMenuSlot(WidgetMenuControlEntry* e) { RebindControl(e); }
void DeleteMenuSlot(WidgetMenuControlEntry* e) { DeleteMenuControlBinding(e); }

// Needs only the new selection; the previous one is part of the slot's signature.
void ControlTemplateChanged(WidgetChoice* choice, int /*previous*/) { SelectControlTemplate(choice->selected); }

}  // namespace

// Borrows the table's strings without copying them, so the table must outlive the result and any
// widgets built from it. A missing text becomes an empty string instead of being skipped, because
// a gap would shift all later entries. A null table gives an empty list, which BuildSetupWidgets
// rejects as too short.
std::vector<const char*> SetupEntryTexts(const StringTable* table)
{
    std::vector<const char*> out;
    if (!table)
        return out;
    for (uint32_t i = 0; i < table->count; ++i) {
        const char* text = table->entries[i].data;
        out.push_back(text ? text : "");
    }
    return out;
}

// Releases the two kinds of array that the build allocates, the options and the label lines; the
// strings they point to are not freed here. Resetting pointer and count together means that a
// second call does not free a block twice and that no count refers to a freed array.
void FreeSetupWidgets(void)
{
    for (WidgetChoice& c : SetupChoices) {
        HFree(c.options);
        c.options = nullptr;
        c.numopts = 0;
    }
    for (WidgetLabel& l : SetupLabels) {
        HFree(l.lines);
        l.lines = nullptr;
        l.lineCount = 0;
    }
}

// Fills all widgets or stops at the first section that does not fit, with false and a message.
// After a failure the earlier sections are already filled and the later ones are not, so the set
// must not be shown. The title and the other texts are kept as pointers, so the entries and the
// bank must live as long as the widgets. pictures may be null; the screens then have no
// background.
bool BuildSetupWidgets(const char* const* entries, int count, StringBank* bank, Frame* pictures,
                       std::string* error)
{
    // Must come before the loops below, which overwrite the option and line pointers; a rebuild
    // would otherwise lose the old arrays.
    FreeSetupWidgets();
    ExpandScreens();
    Reader r{entries, count, 0, bank};
    const char* parts[Reader::kMaxSplit];
    // Also covers the title, which is taken without a test of its own.
    if (count <= 2)
        return Fail(error, "Setup string table too short to even hold all indices!");

    // Screens.
    const char* title = r.take();
    const char* subtitles[Reader::kMaxSplit];
    if (r.lines(subtitles, Reader::kMaxSplit) != kSetupScreens)
        return Fail(error, "Incorrect number of Menu Subtitles");
    Drawable* pictureSet = pictures ? pictures->parent : nullptr;
    for (int s = 0; s < kSetupScreens; ++s) {
        WidgetMenuScreen& w = SetupScreens[s];
        w.header = Head(WIDGET_MENUSCREEN, MenuScreenHandleEvent, MenuScreenTakeFocus, DrawMenuScreenWidget,
                        ScreenWidgetHeight);
        w.title = title;
        w.subtitle = subtitles[s];
        w.bgStamp.origin = Point{0, 0};
        // maxIndex is the last valid frame, hence the <=. A set with maxIndex 9 gives pictures to
        // screens 0 to 9 and a null frame to 10 to 14.
        w.bgStamp.frame = pictureSet && s <= pictureSet->maxIndex ? &pictureSet->frames[s] : nullptr;
        w.numChildren = static_cast<int32_t>(g_children[s].size());
        // Points into the vector's own storage, so g_children must not grow after this without the
        // pointer being set again.
        w.child = g_children[s].data();
        w.highlighted = 0;
    }

    // Choices.
    const char* categories[Reader::kMaxSplit];
    const int nCategories = r.lines(categories, Reader::kMaxSplit);
    if (nCategories != kSetupChoices) {
        if (error) {
            char text[96];
            std::snprintf(text, sizeof text, "Incorrect number of Choice Options: %d. Should be %d", nCategories,
                          kSetupChoices);
            *error = text;
        }
        return false;
    }
    for (int c = 0; c < kSetupChoices; ++c) {
        WidgetChoice& w = SetupChoices[c];
        w.header = Head(WIDGET_CHOICE, ChoiceHandleEvent, ChoiceTakeFocus, DrawChoiceWidget, ChoiceWidgetHeight);
        w.category = categories[c];
        w.selected = w.highlighted = 0;
        w.choiceId = c;
        w.onChange = nullptr;
        const int n = r.lines(parts, Reader::kMaxSplit);
        if (n < 0)
            return Fail(error, "String table cut short while reading choices");
        // The number of options comes from the table and not from the built-in texts, so a content
        // table may offer a different number.
        w.numopts = n;
        w.options = static_cast<ChoiceOption*>(HCalloc(sizeof(ChoiceOption) * static_cast<size_t>(n)));
        for (int o = 0; o < n; ++o) {
            w.options[o].optname = parts[o];
            // Reads one entry per option, so a choice with six options uses up seven entries: the
            // names and six helps.
            if (!r.help(w.options[o].tooltip))
                return Fail(error, "String table cut short while reading choices");
        }
    }
    // The callbacks are set after the loop because the loop clears onChange for each choice. In
    // the built-in texts these numbers are the resolution, the music packs, the space music and
    // the window type.
    for (int c : {0, 9, 21, 46, 47, 81})
        SetupChoices[c].onChange = ValidateAddonChoice;
    // Renderer, scaler, scanlines, display mode, frame counter, aspect ratio and window scale, by
    // their numbers in the built-in texts.
    for (int c : {1, 2, 3, 10, 12, 23, 42})
        SetupChoices[c].onChange = ApplyGraphicsChoice;
    SetupChoices[CHOICE_CONTROL_TEMPLATE].onChange = ControlTemplateChanged;
    SetupChoices[CHOICE_SEED_TYPE].onChange = SeedTypeChanged;

    // Sliders.
    const char* sliderNames[Reader::kMaxSplit];
    if (r.lines(sliderNames, Reader::kMaxSplit) != kSetupSliders)
        return Fail(error, "Incorrect number of Slider Options");
    for (int s = 0; s < kSetupSliders; ++s) {
        WidgetSlider& w = SetupSliders[s];
        w.header = Head(WIDGET_SLIDER, SliderHandleEvent, TakeWidgetFocus, DrawSliderWidget, LineWidgetHeight);
        w.category = sliderNames[s];
        w.drawValue = DrawSliderValue;
        // Common defaults for all sliders; the lines after the loop replace them where a slider
        // differs, and so have to stay after it.
        w.min = 0;
        w.max = 100;
        w.step = 5;
        w.value = 75;
        w.onChange = nullptr;
        if (!r.help(w.tooltip))
            return Fail(error, "String table cut short while reading sliders");
    }
    for (int s = SLIDER_MUSIC; s <= SLIDER_SPEECH; ++s)
        SetupSliders[s].onChange = ApplyVolumeSlider;
    SetupSliders[SLIDER_GAMMA].step = 1;
    SetupSliders[SLIDER_GAMMA].drawValue = DrawGammaValue;
    // Replaces the handler that Head has just installed; the gamma slider keeps the common focus,
    // drawing and height functions.
    SetupSliders[SLIDER_GAMMA].header.handleEvent = GammaSliderHandleEvent;
    SetupSliders[SLIDER_NEBULA].step = 1;
    SetupSliders[SLIDER_NEBULA].max = 50;
    // Covers every slider from the first dead zone to the end of the array, so a slider of another
    // kind must be added before them.
    for (int s = SLIDER_DEADZONE_FIRST; s < kSetupSliders; ++s) {
        SetupSliders[s].step = 1;
        SetupSliders[s].drawValue = DrawDeadZoneValue;
        SetupSliders[s].onChange = ApplyDeadZoneSlider;
    }

    // Buttons.
    const char* buttonNames[Reader::kMaxSplit];
    if (r.lines(buttonNames, Reader::kMaxSplit) != kSetupButtons)
        return Fail(error, "Incorrect number of Button Options");
    for (int b = 0; b < kSetupButtons; ++b) {
        WidgetButton& w = SetupButtons[b];
        // All buttons share one handler, which works out the button from its address; the number
        // is not stored in the widget.
        w.header = Head(WIDGET_BUTTON, SetupButtonAction, TakeWidgetFocus, DrawButtonWidget, LineWidgetHeight);
        w.name = buttonNames[b];
        if (!r.help(w.tooltip))
            return Fail(error, "String table cut short while reading buttons");
    }

    // Labels.
    const char* labelNames[Reader::kMaxSplit];
    if (r.lines(labelNames, Reader::kMaxSplit) != kSetupLabels)
        return Fail(error, "Incorrect number of Label Options");
    for (int l = 0; l < kSetupLabels; ++l) {
        WidgetLabel& w = SetupLabels[l];
        w.header = Head(WIDGET_LABEL, IgnoreWidgetEvent, RefuseWidgetFocus, DrawLabelWidget, LabelWidgetHeight);
        const int n = r.lines(parts, Reader::kMaxSplit);
        if (n < 0)
            return Fail(error, "String table cut short while reading labels");
        w.lineCount = n;
        // The label gets an array of its own because parts is overwritten by the next label's
        // lines.
        w.lines = static_cast<const char**>(HCalloc(sizeof(const char*) * static_cast<size_t>(n)));
        for (int i = 0; i < n; ++i)
            w.lines[i] = parts[i];
    }

    // Text entries.
    const char* entryNames[Reader::kMaxSplit];
    const char* entryValues[Reader::kMaxSplit];
    // The || evaluates from left to right, so the names are always read before the values.
    if (r.lines(entryNames, Reader::kMaxSplit) != kSetupTextEntries ||
        r.lines(entryValues, Reader::kMaxSplit) != kSetupTextEntries)
        return Fail(error, "Incorrect number of Text Entries");
    for (int t = 0; t < kSetupTextEntries; ++t) {
        WidgetTextEntry& w = SetupTextEntries[t];
        w.header = Head(WIDGET_TEXTENTRY, TextEntryHandleEvent, TakeWidgetFocus, DrawTextEntryWidget,
                        LineWidgetHeight);
        w.category = entryNames[t];
        std::memset(w.value, 0, sizeof w.value);
        // The value is copied because the user edits it, unlike the names, which are only pointed
        // to. The limit of 31 leaves room for 30 characters and the terminator, in step with
        // maxlen.
        std::snprintf(w.value, 31, "%s", entryValues[t]);
        w.maxlen = 30;
        w.state = 0;
        w.cursorPos = 0;
        w.onEdit = EditSlot;
        w.onChange = t == 0 ? ValidateCustomSeedText : ApplyCustomResolution;
        if (!r.help(w.tooltip))
            return Fail(error, "String table cut short while reading text entries");
    }

    // Flight control entries.
    const char* controlNames[Reader::kMaxSplit];
    const int nControls = r.lines(controlNames, Reader::kMaxSplit);
    if (nControls < 0)
        return Fail(error, "String table cut short while reading control entries");
    if (nControls != kSetupControlEntries)
        return Fail(error, "Incorrect number of Control Entries");
    for (int k = 0; k < kSetupControlEntries; ++k) {
        WidgetControlEntry& w = SetupControlEntries[k];
        // Clears what an earlier build or binding left in the entry; it has to come before the
        // header and the other fields are set.
        std::memset(&w, 0, sizeof w);
        w.header = Head(WIDGET_CONTROLENTRY, ControlEntryHandleEvent, ControlEntryTakeFocus, DrawControlEntryWidget,
                        LineWidgetHeight);
        w.category = controlNames[k];
        w.controlIndex = k;
        w.pageCount = 2;
        w.onSelect = RebindFlightSlot;
        w.onDelete = DeleteFlightSlot;
    }

    // Menu control entries.
    const char* menuNames[Reader::kMaxSplit];
    const int nMenu = r.lines(menuNames, Reader::kMaxSplit);
    if (nMenu < 0)
        return Fail(error, "String table cut short while reading menu control entries");
    if (nMenu != kSetupMenuControlEntries)
        return Fail(error, "Incorrect number of Menu Control Entries");
    for (int m = 0; m < kSetupMenuControlEntries; ++m) {
        WidgetMenuControlEntry& w = SetupMenuControlEntries[m];
        std::memset(&w, 0, sizeof w);
        w.header = Head(WIDGET_MENUCONTROLENTRY, MenuControlEntryHandleEvent, MenuControlEntryTakeFocus,
                        DrawMenuControlEntryWidget, LineWidgetHeight);
        w.category = menuNames[m];
        w.controlIndex = m;
        w.pageCount = 3;
        w.onSelect = RebindMenuSlot;
        w.onDelete = DeleteMenuSlot;
    }
    // Reached only when every section was read, since each failed check returns earlier.
    RememberMenuControls();

    // Surplus entries are logged and otherwise ignored: everything needed has been read, so the
    // build still succeeds.
    if (r.more())
        LogMessage(log_Warning, "WARNING: Setup strings had %d garbage entries at the end.", r.count - r.next);
    return true;
}

// Records the target and gives it the focus at once with the event that led there. An unknown
// number changes nothing, so the current NextMenu stays. The focus function is installed by
// BuildSetupWidgets, which must have run before.
void GoToSetupScreen(int n, int event)
{
    if (n < 0 || n >= kSetupScreens)
        return;
    NextMenu = &SetupScreens[n];
    NextMenu->header.receiveFocus(&NextMenu->header, event);
}

// Returns 1 for a selection it has carried out and 0 for any other event.
int SetupButtonAction(Widget* widget, int event)
{
    if (event != WIDGET_EVENT_SELECT)
        return 0;
    // Gets the button's number from its distance to the start of the array. This needs the header
    // to be the first member of WidgetButton and the widget to be an element of SetupButtons.
    const int b = static_cast<int>(reinterpret_cast<WidgetButton*>(widget) - SetupButtons);
    switch (b) {
    case 0:
        NextMenu = nullptr;
        break;
    case 1:
        // Going back to the main screen also resets the scrolling and passes the select event,
        // where the other screens are entered with the down event.
        ResetMenuScroll();
        NextMenu = &SetupScreens[0];
        NextMenu->header.receiveFocus(&NextMenu->header, WIDGET_EVENT_SELECT);
        break;
    case 2:
        // Rewrites the field from the requested window size each time the screen opens, so an edit
        // that was typed but not taken over is gone. A width of 1280 and a height of 720 show as
        // 1280x720.
        std::snprintf(SetupTextEntries[1].value, sizeof SetupTextEntries[1].value, "%dx%d", g_requestedWindowWidth,
                      g_requestedWindowHeight);
        GoToSetupScreen(1, WIDGET_EVENT_DOWN);
        break;
    case 3: GoToSetupScreen(3, WIDGET_EVENT_DOWN); break;
    case 4: GoToSetupScreen(2, WIDGET_EVENT_DOWN); break;
    case 5: GoToSetupScreen(4, WIDGET_EVENT_DOWN); break;
    case 6: GoToSetupScreen(5, WIDGET_EVENT_DOWN); break;
    case 7: {
        // Chooses only what the field shows; the stored option is not changed here. With seed type
        // 0 or a seed of 2, the field shows 16807, while a seed of 5 with another type is shown as
        // 5.
        int32_t seed = g_optCustomSeed;
        if (SetupChoices[CHOICE_SEED_TYPE].selected == 0 || seed < 3 || seed > 2147483644)
            seed = 16807;
        std::snprintf(SetupTextEntries[0].value, sizeof SetupTextEntries[0].value, "%d", seed);
        GoToSetupScreen(6, WIDGET_EVENT_DOWN);
        break;
    }
    case 8:
        // Setting the fields directly does not run the choice's onChange, so SelectControlTemplate
        // is called explicitly to keep the bindings shown in step with the first layout.
        SetupChoices[CHOICE_CONTROL_TEMPLATE].selected = SetupChoices[CHOICE_CONTROL_TEMPLATE].highlighted = 0;
        SelectControlTemplate(0);
        GoToSetupScreen(7, WIDGET_EVENT_DOWN);
        break;
    case 9: GoToSetupScreen(5, WIDGET_EVENT_DOWN); break;
    case 10: GoToSetupScreen(8, WIDGET_EVENT_DOWN); break;
    case 11: GoToSetupScreen(9, WIDGET_EVENT_DOWN); break;
    case 12: GoToSetupScreen(10, WIDGET_EVENT_DOWN); break;
    case 13: GoToSetupScreen(11, WIDGET_EVENT_DOWN); break;
    case 14: GoToSetupScreen(12, WIDGET_EVENT_DOWN); break;
    case 15: GoToSetupScreen(4, WIDGET_EVENT_DOWN); break;
    case 16:
        // Brings the key texts up to date before the screen that shows them is entered.
        RefreshMenuControlTexts();
        GoToSetupScreen(13, WIDGET_EVENT_DOWN);
        break;
    // This and the next two act on the key bindings and leave NextMenu alone.
    case 17: WriteMenuControlOverrides(); break;
    case 18: RevertMenuControls(); break;
    case 19: ResetMenuControlsToDefault(); break;
    case 20: GoToSetupScreen(14, WIDGET_EVENT_DOWN); break;
    // Buttons 0 to 20 all have a case, so only a button added to the array without one would end
    // here and be reported as not handled.
    default: return 0;
    }
    return 1;
}
