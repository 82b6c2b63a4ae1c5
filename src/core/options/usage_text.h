// The usage text shown by -h and -?.
#pragma once

#include <string>
#include <vector>

// The 106 usage lines with their defaults filled in.
std::vector<std::string> UsageLines(void);

// Logs the usage lines at level 1 on standard output, then switches the exit
// message box to its non-fatal form.
void ShowUsage(void);
