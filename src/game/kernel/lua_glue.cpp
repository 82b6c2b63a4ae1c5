/*
 * Registers scripts as a resource type whose loaded form is plain text in HMalloc memory. The
 * reader returns null for a directory marker, an oversized script or a short read, and the
 * matching free function hands the text back to HFree.
 */
#include "game/kernel/lua_glue.h"

#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/resources/resource_file.h"
#include "core/resources/resource_index.h"

namespace {

void* ReadScriptText(qio_Stream* stream, uint32_t length)
{
    if (ResFile_isDirMarker(stream))
        return nullptr;
    if (length > MAX_SCRIPT_SIZE) {
        LogMessage(log_Warning, "Warning: script '%s' of %u bytes is too large; refused",
                   g_currentResourcePath ? g_currentResourcePath : "?", length);
        return nullptr;
    }
    // The extra byte holds the ending 0; the size limit above keeps length + 1 from wrapping
    // round.
    auto* text = static_cast<char*>(HMalloc(length + 1));
    if (ResFile_read(text, 1, length, stream) != length) {
        LogMessage(log_Warning, "Warning: could not read script '%s'",
                   g_currentResourcePath ? g_currentResourcePath : "?");
        HFree(text);
        return nullptr;
    }
    text[length] = '\0';
    return text;
}

void LoadScriptResource(const char* path, ResourceData* value) { value->ptr = Res_loadFile(path, ReadScriptText); }

bool FreeScriptResource(void* text)
{
    HFree(text);
    return true;
}

}  // namespace

int luaVrn_init(void) { return Res_registerType("SCRIPT", LoadScriptResource, FreeScriptResource, nullptr); }

// The script engine keeps no state between games yet.
void luaVrn_uninit(void) {}
