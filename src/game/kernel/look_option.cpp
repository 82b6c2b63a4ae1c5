/*
 * Tests an option value against 2, the one it accepts.
 */
#include "game/kernel/look_option.h"

bool IsLookPc(int32_t value) { return value == 2; }
