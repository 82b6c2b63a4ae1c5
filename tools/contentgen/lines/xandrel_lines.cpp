#include "xandrel_lines.h"

const char* XandrelLine(int) { return nullptr; }
