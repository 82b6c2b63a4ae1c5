// Property files read through resource file streams.
#include <cstddef>

#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/resources/property_file.h"
#include "core/resources/resource_file.h"

namespace {

// Property files are short texts; a longer one is refused.
constexpr size_t kMaxPropertyFileSize = 16u << 20;

}  // namespace

void ParsePropertyStream(qio_Stream* stream, PropertyHandler handler, const char* prefix)
{
    if (!stream || ResFile_isDirMarker(stream))
        return;
    size_t length = ResFile_length(stream);
    if (length > kMaxPropertyFileSize) {
        LogMessage(log_Warning, "Warning: property file of %zu bytes is too long; ignored", length);
        return;
    }
    auto* buf = static_cast<char*>(HMalloc(length + 1));
    size_t got = ResFile_read(buf, 1, length, stream);
    buf[got] = '\0';
    ParseProperties(buf, handler, prefix);
    HFree(buf);
}

void ParsePropertyFile(qio_DirHandle* dir, const char* fileName, PropertyHandler handler, const char* prefix)
{
    qio_Stream* stream = ResFile_open(dir, fileName, "rt");
    if (!stream)
        return;
    if (!ResFile_isDirMarker(stream))
        ParsePropertyStream(stream, handler, prefix);
    ResFile_close(stream);
}
