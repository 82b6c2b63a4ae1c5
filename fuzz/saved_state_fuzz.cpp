// Saved-game pieces the kernel reads: the 184-byte flagship record, and a
// STARINFO state file whose index and scan records come from the save.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "game/state/game_globals.h"
#include "game/state/state_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DurUruru sis{};
    DurUruru_read(&sis, data, size);

    if (size < 4)
        return 0;
    // The first bytes pick the world; the rest is the file's content.
    unsigned star = data[0] | (data[1] << 8);
    uint8_t moons[8];
    for (int i = 0; i < 8; ++i)
        moons[i] = static_cast<uint8_t>(data[2] >> (i % 4) & 3);
    WorldScanPlace place{star % 600, data[3] % 8u, static_cast<int>(data[3] >> 4) % 4 - 1, 8, moons};

    StateFile* f = StateFile_open(STARINFO_FILE, "wb");
    if (!f)
        return 0;
    size_t rest = size - 4;
    if (rest > 0xFFFF)
        rest = 0xFFFF;
    StateFile_write(data + 4, 1, static_cast<uint16_t>(rest), f);
    StateFile_close(f);

    WorldScanData scan{};
    LoadWorldScanInfo(place, &scan);
    SaveWorldScanInfo(place, scan);
    StateFile_delete(STARINFO_FILE);
    return 0;
}
