/*
 * Holds the one table of game callbacks that text code reads.
 */
#include "graphics/text/text_hooks.h"

static TextGameHooks g_hooks;

void TextGameHooks_install(const TextGameHooks& hooks) { g_hooks = hooks; }
const TextGameHooks& TextGameHooks_current(void) { return g_hooks; }
