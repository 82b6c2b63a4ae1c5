// Event dispatch along the focus chain, the per-kind event handlers and the
// focus slots.
#include <algorithm>

#include "graphics/widgets/widget.h"

// Start of the focus chain, shared by the handlers and focus slots below; while it is null, events
// are dropped.
Widget* FocusedWidget = nullptr;

// Offers the event to the focused widget, then to its ancestors until a handler returns nonzero.
// DOWN on a choice, for example, is declined by ChoiceHandleEvent and so reaches the menu screen,
// which moves the highlight.
bool DispatchWidgetEvent(int event)
{
    for (Widget* w = FocusedWidget; w; w = w->parent)
        if (w->handleEvent && w->handleEvent(w, event))
            return true;
    return false;
}

// A null child or one without a receiveFocus slot counts as a refusal, so callers can scan child
// arrays with gaps.
static bool OfferFocus(Widget* w, int event) { return w && w->receiveFocus && w->receiveFocus(w, event); }

int MenuScreenHandleEvent(Widget* self, int event)
{
    auto* screen = reinterpret_cast<WidgetMenuScreen*>(self);
    const int n = screen->numChildren;
    if (n <= 0 || !screen->child)
        return 0;
    switch (event) {
    case WIDGET_EVENT_UP:
    case WIDGET_EVENT_DOWN: {
        const int step = event == WIDGET_EVENT_DOWN ? 1 : -1;
        // The stored highlight may lie outside the array; n is at least 1 here, so the clamp
        // bounds are valid.
        const int start = std::clamp(screen->highlighted, 0, n - 1);
        // Adding n keeps the remainder non-negative: going up from 0 among 5 children gives (0 - 1
        // + 5) % 5 = 4. The scan ends on returning to the start, so a lone child is not offered
        // the focus again.
        for (int i = (start + step + n) % n; i != start; i = (i + step + n) % n)
            if (OfferFocus(screen->child[i], event)) {
                screen->highlighted = i;
                return 1;
            }
        return 0;
    }
    // The last child gets the focus without being asked through receiveFocus and then handles a
    // SELECT, so cancelling a menu acts as choosing its last entry.
    case WIDGET_EVENT_CANCEL: {
        Widget* last = screen->child[n - 1];
        screen->highlighted = n - 1;
        FocusedWidget = last;
        return last && last->handleEvent ? last->handleEvent(last, WIDGET_EVENT_SELECT) : 0;
    }
    default:
        return 0;
    }
}

// With UP or DOWN the screen enters at the first willing child from that end and returns 0 if none
// accepts. With another event it offers the focus to the highlighted child and returns 1 whatever
// the answer.
int MenuScreenTakeFocus(Widget* self, int event)
{
    auto* screen = reinterpret_cast<WidgetMenuScreen*>(self);
    const int n = screen->child ? screen->numChildren : 0;
    // Parents are linked before the focus is offered, because DispatchWidgetEvent climbs through
    // them.
    for (int i = 0; i < n; ++i)
        if (screen->child[i])
            screen->child[i]->parent = self;
    if (event == WIDGET_EVENT_UP || event == WIDGET_EVENT_DOWN) {
        for (int k = 0; k < n; ++k) {
            int i = event == WIDGET_EVENT_DOWN ? k : n - 1 - k;
            if (OfferFocus(screen->child[i], event)) {
                screen->highlighted = i;
                return 1;
            }
        }
        return 0;
    }
    if (screen->highlighted >= 0 && screen->highlighted < n)
        OfferFocus(screen->child[screen->highlighted], event);
    return 1;
}

// LEFT and RIGHT move only the highlight, wrapping at the ends; SELECT commits it. onChange gets
// the earlier selection and also runs when the choice is the same.
int ChoiceHandleEvent(Widget* self, int event)
{
    auto* choice = reinterpret_cast<WidgetChoice*>(self);
    const int n = choice->numopts;
    switch (event) {
    case WIDGET_EVENT_RIGHT:
        if (n > 0)
            choice->highlighted = choice->highlighted + 1 >= n ? 0 : choice->highlighted + 1;
        return 1;
    case WIDGET_EVENT_LEFT:
        if (n > 0)
            choice->highlighted = choice->highlighted <= 0 ? n - 1 : choice->highlighted - 1;
        return 1;
    case WIDGET_EVENT_SELECT: {
        int old = choice->selected;
        choice->selected = choice->highlighted;
        if (choice->onChange)
            choice->onChange(choice, old);
        return 1;
    }
    default:
        return 0;
    }
}

int ChoiceTakeFocus(Widget* self, int /*event*/)
{
    auto* choice = reinterpret_cast<WidgetChoice*>(self);
    // Drops a highlight that was moved but not committed on an earlier visit.
    choice->highlighted = choice->selected;
    FocusedWidget = self;
    return 1;
}

// Steps are held at the limits: value 98, step 5 and max 100 give 103, stored as 100. onChange
// runs even if the value stayed put.
int SliderHandleEvent(Widget* self, int event)
{
    auto* slider = reinterpret_cast<WidgetSlider*>(self);
    // 64-bit: a value near the ends of the range does not wrap.
    if (event == WIDGET_EVENT_LEFT)
        slider->value = static_cast<int32_t>(std::max<int64_t>(slider->min, int64_t{slider->value} - slider->step));
    else if (event == WIDGET_EVENT_RIGHT)
        slider->value = static_cast<int32_t>(std::min<int64_t>(slider->max, int64_t{slider->value} + slider->step));
    else
        return 0;
    if (slider->onChange)
        slider->onChange(slider);
    return 1;
}

int TextEntryHandleEvent(Widget* self, int event)
{
    auto* entry = reinterpret_cast<WidgetTextEntry*>(self);
    if (event == WIDGET_EVENT_SELECT && entry->onEdit)
        return entry->onEdit(entry, WIDGET_EVENT_SELECT);
    return 0;
}

// The two control-entry kinds differ in their page count and in where the
// column lands when moving back a page.
template <class Entry>
static int ControlEntryEvent(Widget* self, int event, bool backToSecondColumnAlways)
{
    auto* entry = reinterpret_cast<Entry*>(self);
    // Turns the page of each sibling of the same kind, so the list pages together; without a menu
    // screen as parent, only this entry turns.
    auto setPages = [&](int page) {
        auto* screen = reinterpret_cast<WidgetMenuScreen*>(self->parent);
        if (!screen || screen->header.kind != WIDGET_MENUSCREEN || !screen->child) {
            entry->page = page;
            return;
        }
        for (int i = 0; i < screen->numChildren; ++i) {
            Widget* sibling = screen->child[i];
            if (sibling && sibling->kind == self->kind)
                reinterpret_cast<Entry*>(sibling)->page = page;
        }
        entry->page = page;
    };
    // A count of zero or less acts as one page, so wrapping lands on page 0.
    const int pages = std::max(1, entry->pageCount);
    switch (event) {
    case WIDGET_EVENT_SELECT:
        if (!entry->onSelect)
            return 0;
        entry->onSelect(entry);
        return 1;
    case WIDGET_EVENT_DELETE:
        if (!entry->onDelete)
            return 0;
        entry->onDelete(entry);
        return 1;
    case WIDGET_EVENT_RIGHT:
        // RIGHT goes through both columns before turning the page. With two pages, (page, column)
        // runs (0,0), (0,1), (1,0), (1,1), (0,0).
        if (entry->highlighted == 0) {
            entry->highlighted = 1;
        } else {
            entry->highlighted = 0;
            setPages(entry->page + 1 >= pages ? 0 : entry->page + 1);
        }
        return 1;
    case WIDGET_EVENT_LEFT:
        if (entry->highlighted == 1) {
            entry->highlighted = 0;
        } else {
            // Must be read before setPages changes entry->page. Without the flag, page 1 column 0
            // goes to page 0 column 0, while page 0 wraps to the last page's second column.
            const bool fromFirst = entry->page <= 0;
            setPages(fromFirst ? pages - 1 : entry->page - 1);
            entry->highlighted = (fromFirst || backToSecondColumnAlways) ? 1 : 0;
        }
        return 1;
    default:
        return 0;
    }
}

int ControlEntryHandleEvent(Widget* self, int event)
{
    return ControlEntryEvent<WidgetControlEntry>(self, event, false);
}

int MenuControlEntryHandleEvent(Widget* self, int event)
{
    return ControlEntryEvent<WidgetMenuControlEntry>(self, event, true);
}

template <class Entry>
static int ControlEntryFocus(Widget* self)
{
    // Takes the column over from the entry losing the focus, so moving up or down stays in one
    // column; this must precede the change of FocusedWidget.
    int column = 0;
    if (FocusedWidget && FocusedWidget->kind == self->kind)
        column = reinterpret_cast<Entry*>(FocusedWidget)->highlighted;
    reinterpret_cast<Entry*>(self)->highlighted = column;
    FocusedWidget = self;
    return 1;
}

int ControlEntryTakeFocus(Widget* self, int /*event*/) { return ControlEntryFocus<WidgetControlEntry>(self); }
int MenuControlEntryTakeFocus(Widget* self, int /*event*/) { return ControlEntryFocus<WidgetMenuControlEntry>(self); }

int TakeWidgetFocus(Widget* self, int /*event*/)
{
    FocusedWidget = self;
    return 1;
}

// Refusing makes the menu screen's scan pass over this child.
int RefuseWidgetFocus(Widget* /*self*/, int /*event*/) { return 0; }
int IgnoreWidgetEvent(Widget* /*self*/, int /*event*/) { return 0; }
