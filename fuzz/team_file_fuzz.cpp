// Team files and the fleet battle settings file: the input as a team file
// and as "melee.cfg" in a scratch directory; whatever loads must hold only
// valid ship numbers and a terminated name, and write back in its size.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "core/qio/qio.h"
#include "core/runtime/log.h"
#include "game/fleetbattle/duelvane_setup.h"
#include "game/fleetbattle/melee_config.h"
#include "game/fleetbattle/team_files.h"

namespace {

// The same directory in two forms: g_root is the host path that WriteInput uses, g_dir the handle
// that the loaders read through.
std::string g_root;
qio_DirHandle* g_dir = nullptr;

// Mode "wb" truncates, so a short input leaves no tail of a longer one before it. The file is
// closed before any loader opens it, which puts the buffered bytes on disk.
void WriteInput(const char* name, const uint8_t* data, size_t size)
{
    std::string path = g_root + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
}

// Aborts on a broken rule, because an abort is what the fuzzer records as a crash. A slot passes
// if it is at most DUELVANE_MAX_SHIP or equals DUELVANE_NO_SHIP.
void CheckTeam(const DuelvaneTeam* team)
{
    for (uint32_t s : team->slots)
        if (s > DUELVANE_MAX_SHIP && s != DUELVANE_NO_SHIP)
            std::abort();
    if (std::strlen(team->name) > DUELVANE_LOADED_NAME_MAX)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The initialiser runs on the first input alone; later inputs reuse the directory and the
    // repository.
    static bool ready = [] {
        SetLogStream(std::fopen("/dev/null", "w"));
        char tmpl[] = "/tmp/team_fuzz_XXXXXX";
        if (!mkdtemp(tmpl))
            std::abort();
        g_root = tmpl;
        qio_init();
        qio_Repository* repo = qio_createRepository(0);
        if (!qio_mountDir(repo, "/", qio_FSTYPE_STDIO, nullptr, nullptr, g_root.c_str(), nullptr, qio_MOUNT_TOP,
                          nullptr))
            std::abort();
        g_dir = qio_openDir(repo, "/", 0);
        return g_dir != nullptr;
    }();
    if (!ready)
        return 0;

    WriteInput("fuzz.mle", data, size);
    DuelvaneTeam team;
    DuelvaneTeam_clear(&team);
    if (LoadTeamFile(g_dir, "fuzz.mle", &team))
        CheckTeam(&team);

    WriteInput(MELEE_CONFIG_FILE, data, size);
    DuelvaneSetup* setup = DuelvaneSetup_create();
    // Left unset here, so the two bytes may be read only after ReadMeleeConfig has succeeded.
    uint8_t controls[2];
    if (ReadMeleeConfig(g_dir, controls, setup)) {
        for (int t = 0; t < 2; ++t) {
            CheckTeam(&setup->teams[t]);
            // Bit 0x08 must be clear in both control bytes after a load: 0x07 passes, 0x0A aborts.
            if (controls[t] & 0x08)
                std::abort();
        }
        if (!WriteMeleeConfig(g_dir, controls, setup))
            std::abort();
    }
    DuelvaneSetup_destroy(setup);
    return 0;
}
