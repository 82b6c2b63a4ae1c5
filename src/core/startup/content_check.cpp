/*
 * Probes the mounted content once and ends the process with the verdict as its exit status, or
 * returns at once when the check was not asked for.
 */
#include "core/startup/content_check.h"

#include <cstdlib>

#include "core/content/content_dirs.h"
#include "core/runtime/log.h"
#include "core/resources/resource_index.h"
#include "core/text/string_table.h"
#include "core/resources/string_table_resources.h"

void RunContentCheckIfAsked(void)
{
    // Only the variable's presence counts: a value of 0 starts the check too.
    if (!std::getenv("VRN_CHECK_CONTENT"))
        return;
    int indexes = LoadResourceIndexes(g_contentDir);
    LogMessage(log_Info, "Content check: %d resource index file(s) loaded from '%s'", indexes,
               g_baseContentDirPath);
    StringTable* strings = LoadStringTableResource("text.kelvast");
    // A table that did not load counts as zero strings, so it fails the check just as an empty one
    // does.
    unsigned count = strings ? strings->count : 0;
    LogMessage(log_Info, "Content check: text.kelvast holds %u strings", count);
    StringTable_destroy(strings);
    bool ok = indexes > 0 && count > 0;
    LogMessage(log_Info, "Content check: %s", ok ? "passed" : "failed");
    SetLogExitBox(false, false);
    std::exit(ok ? EXIT_SUCCESS : EXIT_FAILURE);
}
