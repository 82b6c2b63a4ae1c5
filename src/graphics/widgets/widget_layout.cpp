// Widget sizes and the window of visible children of a menu screen.
#include "core/startup/startup_globals.h"
#include "graphics/widgets/widget.h"

int16_t MenuListFirst = 0;
int16_t MenuListLast = 0;

int MenuListRows(void) { return WindowType == 0 ? 10 : 13; }

void ResetMenuScroll(void)
{
    MenuListFirst = 0;
    MenuListLast = static_cast<int16_t>(MenuListRows());
}

// Moves the window for highlight h among n children. With n = 20, rows = 10 and window 0 to 10, h
// = 8 reaches the lower margin: l becomes 11 and f becomes 8 - 7 = 1.
void ScrollMenuList(int n, int h, int rows)
{
    int f = MenuListFirst, l = MenuListLast;
    // A last index of 0 means the window has not been set up yet.
    if (l == 0)
        l = rows;
    // Down: keep two children of context below the highlighted one.
    if (h >= l - 2 && l < n - 1) {
        if (h == n - 1) {
            if (n != f + rows - 2) {
                ++f;
                ++l;
            } else {
                l = n - 1;
                f = n - rows - 1;
            }
        } else {
            l = h + 3;
            if (l < n) {
                f = h - (rows - 3);
            } else {
                l = n - 1;
                f = n - rows - 1;
            }
        }
    }
    // Up: the same above it.
    if (f != 0 && h <= f + 2) {
        // A highlight above the window shifts it by one; otherwise the window is placed anew from
        // h. With 10 rows, f = 5 and h = 7 give 4 to 14.
        if (h < f) {
            --f;
            --l;
        } else {
            f = h - 3;
            if (f < 0) {
                f = 0;
                l = rows;
            } else {
                l = h + (rows - 3);
            }
        }
    }
    MenuListFirst = static_cast<int16_t>(f);
    MenuListLast = static_cast<int16_t>(l);
}

// Doubles with each resolution step: factors 0, 1 and 2 give 8, 16 and 32.
static int Line(void) { return 8 << ResolutionFactor; }

int ScreenWidgetHeight(Widget* /*self*/) { return ScreenHeight; }
int FullScreenWidgetWidth(Widget* /*self*/) { return ScreenWidth; }
int ChoiceWidgetHeight(Widget* /*self*/) { return Line(); }
int LineWidgetHeight(Widget* /*self*/) { return Line(); }
int LabelWidgetHeight(Widget* self) { return reinterpret_cast<WidgetLabel*>(self)->lineCount * Line(); }
