// The setup menu's text "text.setupmenu" from content: the input is loaded as
// a STRTAB file and the menu's widgets are built from its entries (or the
// table is refused with its reason).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "core/content/content_dirs.h"
#include "core/qio/qio.h"
#include "core/resources/resource_index.h"
#include "core/resources/string_table_resources.h"
#include "core/runtime/log.h"
#include "core/text/string_bank.h"
#include "core/text/string_table.h"
#include "game/menus/setup_widgets.h"

namespace {

// Set once by Setup; the input writer and the exit handler both take their paths from it.
std::string g_dir;

void Setup()
{
    static FILE* devnull = std::fopen("/dev/null", "w");
    SetLogStream(devnull);
    char tmpl[] = "/tmp/vrn_setup_fuzz_XXXXXX";
    g_dir = mkdtemp(tmpl);
    qio_init();
    g_repository = qio_createRepository(0);
    qio_mountDir(g_repository, "/", qio_FSTYPE_STDIO, nullptr, nullptr, g_dir.c_str(), nullptr, qio_MOUNT_TOP,
                 nullptr);
    g_contentDir = qio_openDir(g_repository, "/", 0);
    std::atexit([] {
        // With an error code argument remove_all reports a failure there instead of throwing out
        // of the exit handler.
        std::error_code ec;
        std::filesystem::remove_all(g_dir, ec);
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The static's initialiser calls Setup on the first input alone; the comma expression then
    // yields true.
    static bool ready = (Setup(), true);
    (void)ready;
    {
        // The block ends the stream's life, which flushes and closes the file before the loader
        // reads it. Truncation keeps bytes of a longer earlier input out.
        std::ofstream out(g_dir + "/setup.txt", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Res_define("text.setupmenu", "STRTAB:setup.txt");
    StringTable* table = LoadStringTableResource("text.setupmenu");
    const std::vector<const char*> entries = SetupEntryTexts(table);
    StringBank* bank = StringBank_new();
    std::string error;
    BuildSetupWidgets(entries.data(), static_cast<int>(entries.size()), bank, nullptr, &error);
    // The widgets are freed before the bank and the table they were built from.
    FreeSetupWidgets();
    StringBank_delete(bank);
    if (table)
        StringTable_destroy(table);
    Res_uninit();
    return 0;
}
