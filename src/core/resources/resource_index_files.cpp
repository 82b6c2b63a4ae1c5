// The resource index and files: index files in, configuration files out,
// and loading one resource file of the content.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/content/content_dirs.h"
#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/resources/property_file.h"
#include "core/qio/qio.h"
#include "core/resources/resource_file.h"
#include "core/resources/resource_index.h"

namespace {

// Binary resources are read whole; anything longer is refused.
constexpr size_t kMaxBinaryResourceSize = 64u << 20;

bool WriteText(qio_Stream* stream, const char* text)
{
    size_t n = std::strlen(text);
    return ResFile_write(text, 1, n, stream) == n;
}

}  // namespace

void Res_loadIndex(qio_DirHandle* dir, const char* fileName, const char* prefix)
{
    // Creates the index and its types even if the file turns out to define nothing. A key that is
    // already defined is replaced, as Res_define does for any repeated key.
    Res_currentIndex();
    ParsePropertyFile(dir, fileName, Res_define, prefix);
}

void Res_saveIndex(qio_DirHandle* dir, const char* fileName, const char* prefix, bool strip)
{
    // Written under a temporary name and renamed into place, so that a
    // failed write never leaves half a file.
    struct stat st;
    if (qio_stat(dir, fileName, &st) == 0 && S_ISDIR(st.st_mode))
        return;
    // The temporary file sits beside the target in the same directory: "a.cfg" is written as
    // "a.cfg.tmp".
    std::string tmpName = std::string(fileName) + ".tmp";
    qio_Stream* out = ResFile_open(dir, tmpName.c_str(), "wb");
    if (!out)
        return;
    // The marker is not null, so a directory that already has the temporary name needs its own
    // test.
    if (ResFile_isDirMarker(out)) {
        ResFile_close(out);
        return;
    }
    ResourceIndex* index = Res_currentIndex();
    size_t plen = prefix ? std::strlen(prefix) : 0;
    ResKeyList keys = Res_sortedKeys(prefix);
    bool ok = true;
    for (uint32_t i = 0; i < keys.count; ++i) {
        const char* key = keys.keys[i];
        ResourceDesc* desc = Res_lookup(index, key);
        if (!desc) {
            LogMessage(log_Warning, "Resource %s had no value", key);
            continue;
        }
        if (!desc->vtable) {
            LogMessage(log_Warning, "Resource %s had no type", key);
            continue;
        }
        // Types without a text form, such as UNKNOWNRES, are left out of the file.
        if (!desc->vtable->toString)
            continue;
        char buf[256];
        desc->vtable->toString(&desc->resdata, buf, sizeof buf);
        // Handlers come from several subsystems, so the terminator is set here whatever they did
        // with the buffer.
        buf[sizeof buf - 1] = '\0';
        // With the prefix "config." and strip set, the key "config.width" gives the line "width =
        // INT32:640". After one failed write the chain stops at ok, so nothing more is written.
        ok = ok && WriteText(out, (prefix && strip) ? key + plen : key) && WriteText(out, " = ") &&
             WriteText(out, desc->vtable->resType) && WriteText(out, ":") && WriteText(out, buf) &&
             ResFile_putNewline(out) != -1;
    }
    Res_freeKeyList(&keys);
    // Buffered data may fail only when the stream is closed, so this result counts; ResFile_close
    // would drop it. The call stands before ok so that the stream is closed after a failed write
    // as well.
    ok = qio_fclose(out) == 0 && ok;
    // The old file is touched only by this replacement. On failure the temporary file is deleted
    // and the problem is logged, but the caller is not told.
    if (!ok || qio_replace(dir, tmpName.c_str(), dir, fileName) != 0) {
        LogMessage(log_Error, "Error: could not write '%s'", fileName);
        qio_unlink(dir, tmpName.c_str());
    }
}

// Opens the path under the content directory and lends the stream to the loader, which must not
// close it, as that is done here. A directory has length 1, so it passes the empty check and the
// loader receives the marker; ResFile_read then gives 0.
void* Res_loadFile(const char* path, ResourceLoaderFun loader)
{
    qio_Stream* stream = ResFile_open(g_contentDir, path, "rb");
    if (!stream) {
        LogMessage(log_Warning, "Warning: Can't open '%s'", path);
        return nullptr;
    }
    size_t length = ResFile_length(stream);
    LogMessage(log_Info, "\t'%s' -- %lu bytes", path, static_cast<unsigned long>(length));
    if (length == 0) {
        LogMessage(log_Warning, "Warning: Trying to load empty file '%s'.", path);
        ResFile_close(stream);
        return nullptr;
    }
    // The loader takes a 32-bit length; larger files are refused so that the cast below loses
    // nothing.
    if (length > 0xFFFFFFFFu) {
        LogMessage(log_Warning, "Warning: '%s' is too large to load.", path);
        ResFile_close(stream);
        return nullptr;
    }
    // Set only around the loader call, so that code run by the loader can tell which file it is
    // working on.
    g_currentResourcePath = path;
    void* result = loader(stream, static_cast<uint32_t>(length));
    g_currentResourcePath = nullptr;
    ResFile_close(stream);
    return result;
}

void* Res_readBinary(qio_Stream* stream, uint32_t length)
{
    // The minimum of 4 also keeps length - 4 from wrapping around to a huge size.
    if (!stream || ResFile_isDirMarker(stream) || length < 4)
        return nullptr;
    uint8_t marker[4];
    if (ResFile_read(marker, 1, 4, stream) != 4)
        return nullptr;
    if (marker[0] != 0xFF || marker[1] != 0xFF || marker[2] != 0xFF || marker[3] != 0xFF) {
        LogMessage(log_Warning, "LZ-compressed binary data not supported");
        return nullptr;
    }
    size_t size = length - 4;
    // Checked before allocating, so a huge length costs no memory. A length of 1028 leaves 1024
    // bytes to read.
    if (size > kMaxBinaryResourceSize) {
        LogMessage(log_Warning, "Warning: binary resource of %zu bytes is too large; refused", size);
        return nullptr;
    }
    // A file holding only the marker gives a one-byte block, so null keeps meaning failure.
    void* block = HMalloc(size ? size : 1);
    if (ResFile_read(block, 1, size, stream) != size) {
        HFree(block);
        return nullptr;
    }
    return block;
}

void Res_saveIndexOverFile(qio_DirHandle* dir, const char* fileName, const char* prefix, bool strip)
{
    // The index's keys as "TYPE:data", the form a file defines them in.
    struct Entry {
        std::string key, text;
    };
    // Taken as owned strings before anything is removed, because the removal below frees the
    // descriptors they come from.
    std::vector<Entry> own;
    ResourceIndex* index = Res_currentIndex();
    ResKeyList keys = Res_sortedKeys(prefix);
    for (uint32_t i = 0; i < keys.count; ++i) {
        ResourceDesc* desc = Res_lookup(index, keys.keys[i]);
        if (!desc || !desc->vtable || !desc->vtable->toString)
            continue;
        char buf[256];
        desc->vtable->toString(&desc->resdata, buf, sizeof buf);
        buf[sizeof buf - 1] = '\0';
        own.push_back(Entry{keys.keys[i], std::string(desc->vtable->resType) + ":" + buf});
    }
    Res_freeKeyList(&keys);
    auto removePrefixed = [prefix] {
        // The list holds copies of the keys, so entries can be removed while it is walked.
        ResKeyList all = Res_sortedKeys(prefix);
        for (uint32_t i = 0; i < all.count; ++i)
            Res_remove(all.keys[i]);
        Res_freeKeyList(&all);
    };
    // The file's keys, the index's over them, written; then the index is
    // put back as it was.
    removePrefixed();
    Res_loadIndex(dir, fileName, prefix);
    // Defined after the file's keys so that the index wins: with a=1 in the index and a=2, b=3 in
    // the file, a=1 and b=3 are saved.
    for (const Entry& e : own)
        Res_define(e.key.c_str(), e.text.c_str());
    Res_saveIndex(dir, fileName, prefix, strip);
    // Also drops the keys that came only from the file, such as b in that example, before the
    // index's own are defined again.
    removePrefixed();
    for (const Entry& e : own)
        Res_define(e.key.c_str(), e.text.c_str());
}
