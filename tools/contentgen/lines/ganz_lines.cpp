#include "ganz_lines.h"

const char* GanzLine(int) { return nullptr; }
