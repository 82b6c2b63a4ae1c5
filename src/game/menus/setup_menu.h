// The setup menu: loading its texts and pictures, running its screens in the
// input loop, the text-entry editor, and what the rest of the game asks of
// it.
#pragma once

#include <string>

struct MenuLoopState;
struct WidgetTextEntry;

// Runs the whole menu from the main menu; the settings are applied and saved
// when it closes.
void RunSetupMenu(void);
// True while the menu runs.
bool IsSetupMenuOpen(void);

// Builds the widgets from "text.setupmenu". A table that does not fit the
// widget set is logged and the built-in texts are used instead; false only
// when even they do not build.
bool BuildSetupMenu(void);
// Frees what BuildSetupMenu loaded.
void FreeSetupMenu(void);
// The reason the content's table was refused at the last build (empty when
// it was used).
const std::string& SetupMenuTextError(void);

int SetupMenuInput(MenuLoopState* state);
// Edits a text entry in the line editor; its onChange runs when the edit is
// accepted, the old value comes back when it is cancelled.
void EditTextEntry(WidgetTextEntry* entry);
