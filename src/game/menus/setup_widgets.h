// The setup menu's widgets: the fixed set of screens, choices, sliders,
// buttons, labels, text entries and key entries, built from the entries of
// "text.setupmenu" and wired to their handlers, and the buttons' actions.
#pragma once

#include <string>
#include <vector>

#include "game/menus/setup_texts.h"
#include "graphics/widgets/widget.h"

struct StringBank;
struct Frame;

extern WidgetMenuScreen SetupScreens[kSetupScreens];
extern WidgetChoice SetupChoices[kSetupChoices];
extern WidgetSlider SetupSliders[kSetupSliders];
extern WidgetButton SetupButtons[kSetupButtons];
extern WidgetLabel SetupLabels[kSetupLabels];
extern WidgetTextEntry SetupTextEntries[kSetupTextEntries];
extern WidgetControlEntry SetupControlEntries[kSetupControlEntries];
extern WidgetMenuControlEntry SetupMenuControlEntries[kSetupMenuControlEntries];

// The screen to show next (null ends the menu) and the one drawn last.
extern WidgetMenuScreen* NextMenu;
extern WidgetMenuScreen* ShownMenu;

// Slider numbers.
enum SetupSlider {
    SLIDER_MUSIC = 0, SLIDER_SFX = 1, SLIDER_SPEECH = 2, SLIDER_GAMMA = 3, SLIDER_NEBULA = 4,
    SLIDER_DEADZONE_FIRST = 5,
};

// Builds every widget from the table's entries (texts kept in `bank`), with
// the background frames of the screens taken from `pictures` (frame n for
// screen n; null or too few frames: no background). False with the reason
// in `error` when the entries do not fit the widget set; the widgets are
// then half built and must be built again.
bool BuildSetupWidgets(const char* const* entries, int count, StringBank* bank, Frame* pictures,
                       std::string* error);
// Frees what the build allocated (option and line arrays); the texts stay in
// the bank.
void FreeSetupWidgets(void);

// Shows screen n: NextMenu := it, and it takes the focus with `event`.
void GoToSetupScreen(int n, int event);
// The button actions (acting on the select event only).
int SetupButtonAction(Widget* widget, int event);

// The entries of "text.setupmenu" as texts (an empty slot gives "").
std::vector<const char*> SetupEntryTexts(const struct StringTable* table);
