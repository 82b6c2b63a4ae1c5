/*
 * Answers every phrase number with nullptr, so callers get no words.
 */
#include "fenlimbop_lines.h"

const char* FenlimbopLine(int) { return nullptr; }
