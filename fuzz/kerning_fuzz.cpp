// Reads the input as a font's kerning file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/qio/qio.h"
#include "core/runtime/memory.h"
#include "graphics/text/font.h"
#include "graphics/text/font_file.h"

namespace {

// Setup fills these three once, and later inputs reuse them, each overwriting the same
// kerndat.fnt.
std::string g_dir;
qio_Repository* g_repo;
qio_DirHandle* g_root;

void Setup()
{
    // A repository that already exists marks the setup as done.
    if (g_repo)
        return;
    qio_init();
    char tmpl[] = "/tmp/kerning_fuzz_XXXXXX";
    if (!mkdtemp(tmpl))
        std::abort();
    g_dir = tmpl;
    g_repo = qio_createRepository(0);
    if (!qio_mountDir(g_repo, "/", qio_FSTYPE_STDIO, nullptr, nullptr, g_dir.c_str(), nullptr, qio_MOUNT_TOP, nullptr))
        std::abort();
    g_root = qio_openDir(g_repo, "/", 0);
    // The file goes first, because rmdir fails on a directory that still has entries.
    std::atexit([] {
        std::remove((g_dir + "/kerndat.fnt").c_str());
        ::rmdir(g_dir.c_str());
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Setup();
    FILE* f = std::fopen((g_dir + "/kerndat.fnt").c_str(), "wb");
    if (!f)
        return 0;
    if (size)
        std::fwrite(data, 1, size, f);
    // Closing flushes the buffered bytes, so the input is on disk before qio opens the same file
    // through its mount. An empty input leaves an empty file.
    std::fclose(f);
    qio_Stream* stream = qio_fopen(g_root, "kerndat.fnt", "rb");
    if (!stream)
        return 0;
    auto* font = static_cast<Font*>(HCalloc(sizeof(Font)));
    ReadKerningFile(stream, font);
    qio_fclose(stream);
    FreeFont(font);
    return 0;
}
