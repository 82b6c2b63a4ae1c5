// The built-in texts of the setup menu, in the layout of "text.setupmenu":
// the menu falls back to them when the content's table cannot be used, and
// the content generator writes them as the default table. Plain data, no
// engine calls.
#pragma once

#include <string>
#include <vector>

// The number of widgets of each kind the menu is made of.
inline constexpr int kSetupScreens = 15;
inline constexpr int kSetupChoices = 131;
inline constexpr int kSetupSliders = 9;
inline constexpr int kSetupButtons = 21;
inline constexpr int kSetupLabels = 9;
inline constexpr int kSetupTextEntries = 2;
inline constexpr int kSetupControlEntries = 8;
inline constexpr int kSetupMenuControlEntries = 30;

// Every entry of the table, in order.
std::vector<std::string> BuiltinSetupTexts(void);
// How many options choice n offers in the built-in texts (2 for a switch).
int BuiltinChoiceOptionCount(int choice);
