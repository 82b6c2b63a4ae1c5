// String-table files from content: the input is split into a phrase file and
// a timestamp file and loaded as STRTAB, BINTAB and CONVERSATION resources.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "core/content/content_dirs.h"
#include "core/runtime/log.h"
#include "core/qio/qio.h"
#include "core/resources/resource_index.h"
#include "core/text/string_table.h"
#include "core/resources/string_table_resources.h"

namespace {

std::string g_dir;

// Runs once, on the first input, and leaves g_contentDir open on the scratch directory.
void Setup()
{
    static FILE* devnull = std::fopen("/dev/null", "w");
    SetLogStream(devnull);
    char tmpl[] = "/tmp/vrn_strtab_fuzz_XXXXXX";
    g_dir = mkdtemp(tmpl);
    qio_init();
    g_repository = qio_createRepository(0);
    // The scratch directory becomes the root of the repository, so a file that Write puts at
    // g_dir/t.txt is reached by resource definitions as plain t.txt.
    qio_mountDir(g_repository, "/", qio_FSTYPE_STDIO, nullptr, nullptr, g_dir.c_str(), nullptr, qio_MOUNT_TOP,
                 nullptr);
    g_contentDir = qio_openDir(g_repository, "/", 0);
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(g_dir, ec);
    });
}

void Write(const char* name, const std::string& bytes)
{
    std::ofstream out(g_dir + "/" + name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Reads every field of every entry so that a bad offset or length shows up as a faulty access. The
// test of e comes before table->count, so the count is not read when there is no first entry.
void Touch(StringTable* table)
{
    StringEntry* e = StringTable_firstEntry(table);
    for (uint32_t i = 0; e && i < table->count; ++i) {
        StringEntry* s = StrEntry_atIndex(e, static_cast<int>(i));
        StrEntry_charCount(s);
        StrEntry_name(s);
        StrEntry_soundClip(s);
        StrEntry_timestamp(s);
    }
    StringTable_destroy(table);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = (Setup(), true);
    (void)ready;
    std::string input(reinterpret_cast<const char*>(data), size);
    // The first \x01 byte splits the input: "ab\x01cd" gives phrases "ab" and stamps "cd", and
    // later \x01 bytes stay in the stamps. Without one, the whole input is phrases and the
    // timestamp file is empty.
    size_t cut = input.find('\x01');
    std::string phrases = input.substr(0, cut);
    std::string stamps = cut == std::string::npos ? std::string() : input.substr(cut + 1);
    Write("t.txt", phrases);
    Write("t.ts", stamps);
    // The binary table gets the whole input, \x01 included, behind four fixed 0xFF bytes.
    Write("b.bin", std::string("\xFF\xFF\xFF\xFF", 4) + input);

    Res_define("s", "STRTAB:t.txt");
    Res_define("b", "BINTAB:b.bin");
    Res_define("c", "CONVERSATION:t.txt:voice/:t.ts");
    Touch(LoadStringTableResource("s"));
    Touch(LoadStringTableResource("b"));
    Touch(LoadStringTableResource("c"));
    Res_uninit();
    return 0;
}
