#include "lyssane_lines.h"

const char* LyssaneLine(int) { return nullptr; }
