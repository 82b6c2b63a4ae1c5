/*
 * Compares a look option's value with one fixed number per look.
 */
#include "game/state/look_option.h"

bool IsLookPc(int32_t value) { return value == 2; }

bool IsLook3do(int32_t value) { return value == 1; }
