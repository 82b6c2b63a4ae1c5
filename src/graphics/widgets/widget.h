// The setup menu's widgets: the records of the eight kinds, their five
// operations, event dispatch along the focus chain and the module state the
// drawing shares. A builder outside this library creates the records, wires
// their callbacks and turns menu keys into widget events.
#pragma once

#include <cstdint>

#include "core/color.h"
#include "graphics/frames/geometry.h"

struct Font;
struct Frame;

enum WidgetKind : int32_t {
    WIDGET_MENUSCREEN = 0,
    WIDGET_CHOICE = 1,
    WIDGET_BUTTON = 2,
    WIDGET_LABEL = 3,
    WIDGET_SLIDER = 4,
    WIDGET_TEXTENTRY = 5,
    WIDGET_CONTROLENTRY = 6,
    WIDGET_MENUCONTROLENTRY = 7,
};

enum WidgetEvent : int32_t {
    WIDGET_EVENT_UP = 0,
    WIDGET_EVENT_DOWN = 1,
    WIDGET_EVENT_LEFT = 2,
    WIDGET_EVENT_RIGHT = 3,
    WIDGET_EVENT_SELECT = 4,
    WIDGET_EVENT_CANCEL = 5,
    WIDGET_EVENT_DELETE = 6,
};

// The header every widget record begins with.
struct Widget {
    int32_t kind;  // WidgetKind
    Widget* parent;
    int (*handleEvent)(Widget* self, int event);   // nonzero when handled
    int (*receiveFocus)(Widget* self, int event);  // nonzero when the focus is taken
    void (*draw)(Widget* self, int x, int y);
    int (*height)(Widget* self);
    int (*width)(Widget* self);
};

struct WidgetMenuScreen {
    Widget header;
    const char* title;
    const char* subtitle;
    Stamp bgStamp;
    int32_t numChildren;
    Widget** child;
    int32_t highlighted;
};

struct ChoiceOption {
    const char* optname;
    const char* tooltip[3];
};

struct WidgetChoice {
    Widget header;
    const char* category;
    int32_t numopts;
    ChoiceOption* options;
    int32_t selected;
    int32_t highlighted;
    int32_t choiceId;
    void (*onChange)(WidgetChoice* self, int oldval);
};

// Its handleEvent is the button's own action.
struct WidgetButton {
    Widget header;
    const char* name;
    const char* tooltip[3];
};

struct WidgetLabel {
    Widget header;
    int32_t lineCount;
    const char** lines;
};

struct WidgetSlider {
    Widget header;
    void (*drawValue)(WidgetSlider* self, int x, int y);
    int32_t min, max, step, value;
    const char* category;
    const char* tooltip[3];
    void (*onChange)(WidgetSlider* self);
};

constexpr int WIDGET_TEXTENTRY_SIZE = 32;
constexpr uint32_t WTE_EDITING = 0x1;
constexpr uint32_t WTE_BLOCKCUR = 0x2;  // overwrite cursor

struct WidgetTextEntry {
    Widget header;
    int (*onEdit)(WidgetTextEntry* self, int event);
    int (*onChange)(WidgetTextEntry* self);
    const char* category;
    char value[WIDGET_TEXTENTRY_SIZE];  // UTF-8, NUL-terminated
    int32_t maxlen;                     // bytes
    uint32_t state;
    int32_t cursorPos;  // in characters
    const char* tooltip[3];
};

constexpr int WIDGET_CONTROLNAME_SIZE = 16;

struct WidgetControlEntry {
    Widget header;
    void (*onSelect)(WidgetControlEntry* self);
    void (*onDelete)(WidgetControlEntry* self);
    const char* category;
    int32_t controlIndex;
    int32_t highlighted;  // column 0 or 1
    char controlname[2][2][WIDGET_CONTROLNAME_SIZE];  // page, column
    int32_t page;
    int32_t pageCount;  // 2
};

struct WidgetMenuControlEntry {
    Widget header;
    void (*onSelect)(WidgetMenuControlEntry* self);
    void (*onDelete)(WidgetMenuControlEntry* self);
    const char* category;
    int32_t controlIndex;
    int32_t highlighted;
    char controlname[3][2][WIDGET_CONTROLNAME_SIZE];
    int32_t page;
    int32_t pageCount;  // 3
};

// Module state.
extern Widget* FocusedWidget;
extern int16_t MenuListFirst;
extern int16_t MenuListLast;
extern Frame* MenuArrows;  // frames 0 up, 1 down, 2 left, 3 right
extern Font* MenuFont;
struct MenuBoxColorSet {
    Color topLeft, bottomRight, fill;
};
extern MenuBoxColorSet MenuBoxColors;

// Offers the event to the focused widget, then to its parent and so on up
// the chain; true at the first that handles it.
bool DispatchWidgetEvent(int event);

// The window of visible children: 0 .. 13, or 0 .. 10 with window type 0.
void ResetMenuScroll(void);
// The number of rows of the list window: 13, or 10 with window type 0.
int MenuListRows(void);
// Moves the window so that the highlighted child of a screen of `count`
// children is visible with some context (what drawing a screen does first).
void ScrollMenuList(int count, int highlighted, int rows);

// Handlers and focus slots, one per kind.
int MenuScreenHandleEvent(Widget* self, int event);
int MenuScreenTakeFocus(Widget* self, int event);
int ChoiceHandleEvent(Widget* self, int event);
int ChoiceTakeFocus(Widget* self, int event);
int SliderHandleEvent(Widget* self, int event);
int TextEntryHandleEvent(Widget* self, int event);
int ControlEntryHandleEvent(Widget* self, int event);
int ControlEntryTakeFocus(Widget* self, int event);
int MenuControlEntryHandleEvent(Widget* self, int event);
int MenuControlEntryTakeFocus(Widget* self, int event);
int TakeWidgetFocus(Widget* self, int event);
int RefuseWidgetFocus(Widget* self, int event);
int IgnoreWidgetEvent(Widget* self, int event);

// Height and width slots.
int ScreenWidgetHeight(Widget* self);
int FullScreenWidgetWidth(Widget* self);
int ChoiceWidgetHeight(Widget* self);
int LineWidgetHeight(Widget* self);
int LabelWidgetHeight(Widget* self);

// The text a TEXTENTRY shows: its value cut to 31 - (1 << r) bytes, at most,
// without splitting a UTF-8 sequence. The value itself is left as it is.
void CutTextEntryValue(const char* value, int resolutionFactor, char out[WIDGET_TEXTENTRY_SIZE]);
// The page text of a control entry ("page of pages") from `format` (entry
// 676 of the game strings), which is used only when it holds exactly two %d
// and no other conversion; otherwise a built-in format. At most outSize - 1
// bytes.
void FormatControlPageText(char* out, size_t outSize, const char* format, int page, int pageCount);
