// Property files read through resource file streams.
#include <cstddef>
#include <cstring>

#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/resources/property_file.h"
#include "core/resources/resource_file.h"

namespace {

// Property files are short texts; a longer one is refused.
constexpr size_t kMaxPropertyFileSize = 16u << 20;

// The text ends at a NUL byte: say where, since every key after it is lost.
void WarnAboutNul(const char* name, const char* text, size_t length)
{
    const void* nul = std::memchr(text, '\0', length);
    if (!nul)
        return;
    const char* end = static_cast<const char*>(nul);
    int line = 1;
    for (const char* p = text; p < end; ++p)
        line += *p == '\n';
    LogMessage(log_Warning, "Warning: '%s' line %d holds a NUL byte; the rest of the file is ignored", name, line);
}

void ParseNamedStream(qio_Stream* stream, const char* name, PropertyHandler handler, const char* prefix)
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
    WarnAboutNul(name, buf, got);
    ParseProperties(buf, handler, prefix);
    HFree(buf);
}

}  // namespace

void ParsePropertyStream(qio_Stream* stream, PropertyHandler handler, const char* prefix)
{
    ParseNamedStream(stream, "(stream)", handler, prefix);
}

void ParsePropertyFile(qio_DirHandle* dir, const char* fileName, PropertyHandler handler, const char* prefix)
{
    qio_Stream* stream = ResFile_open(dir, fileName, "rt");
    if (!stream)
        return;
    if (!ResFile_isDirMarker(stream))
        ParseNamedStream(stream, fileName, handler, prefix);
    ResFile_close(stream);
}
