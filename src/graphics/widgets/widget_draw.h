// Drawing of the setup-menu widgets, the help box, the menu box and the
// label pop-up; the menu arrows, font and box colours they use.
#pragma once

#include "core/color.h"
#include "graphics/frames/geometry.h"
#include "graphics/widgets/widget.h"

// Loads the first frame of "graphics.setupmenuarrows" into MenuArrows,
// unless it is loaded and no graphics reload is pending.
void LoadMenuArrows(void);
void FreeMenuArrows(void);
// Returns the previous menu font.
Font* SetMenuFont(Font* font);
void SetMenuBoxColors(Color fill, Color topLeft, Color bottomRight);

// The help box at the bottom of the screen: `count` lines (at least 1); a
// line beginning "&!" is a warning.
void DrawHelpLines(int count, const char* const* lines);
// The kernel's bevelled box with a 2r border, filled.
void DrawMenuBox(const Rect* rect, Color fill, Color topLeft, Color bottomRight);
// A label as a centred pop-up; the box is returned and written to `out`.
Rect DrawLabelPopup(WidgetLabel* label, Rect* out);
// A slider's value as "%d", left-aligned at (x + 14r, y).
void DrawSliderValue(WidgetSlider* slider, int x, int y);

// The draw slots.
void DrawMenuScreenWidget(Widget* self, int x, int y);
void DrawChoiceWidget(Widget* self, int x, int y);
void DrawButtonWidget(Widget* self, int x, int y);
void DrawLabelWidget(Widget* self, int x, int y);
void DrawSliderWidget(Widget* self, int x, int y);
void DrawTextEntryWidget(Widget* self, int x, int y);
void DrawControlEntryWidget(Widget* self, int x, int y);
void DrawMenuControlEntryWidget(Widget* self, int x, int y);
