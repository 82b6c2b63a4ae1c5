/*
 * Keeps the one pointer through which start-up reads configuration. It begins at a stub that finds
 * no key, and null restores that stub, so callers need no null check.
 */
#include "core/options/config_source.h"

namespace {

void LoadNothing(qio_DirHandle*, const char*, const char*) {}
bool RemoveNothing(const char*) { return false; }
bool NoKey(const char*) { return false; }
int NoInt(const char*) { return 0; }
bool NoBool(const char*) { return false; }
const char* NoString(const char*) { return ""; }

constexpr ConfigSource kEmptySource = {LoadNothing, RemoveNothing, NoKey, NoInt,
                                       NoKey, NoBool, NoKey, NoString};

const ConfigSource* g_source = &kEmptySource;

}  // namespace

// Keeps the pointer, not a copy: the source must outlive its use.
void ConfigSource_install(const ConfigSource* source) { g_source = source ? source : &kEmptySource; }

const ConfigSource& ConfigSource_current(void) { return *g_source; }
