/*
 * Turns both players' settings into one fixed-size block and back. Loading tries the file first
 * and turns to the built-in defaults on any failure, so LoadMeleeSettings hands back filled
 * settings either way. Reading fills the caller's arrays record by record, while writing builds
 * the whole block in memory before a single call stores it.
 */
#include "game/fleetbattle/melee_config.h"

#include <sys/stat.h>

#include "core/qio/qio.h"
#include "core/qio/stream.h"
#include "game/battle/battle_input.h"
#include "game/fleetbattle/duelvane_setup.h"
#include "game/fleetbattle/preset_teams.h"
#include "game/fleetbattle/team_files.h"

namespace {

constexpr uint8_t kHumanControl = CONTROL_HUMAN | CONTROL_HANDICAP_SPECIAL;                             // 0x11
constexpr uint8_t kComputerControl = CONTROL_COMPUTER_FLIES | CONTROL_COMPUTER_PICKS | CONTROL_HANDICAP_SPECIAL;  // 0x16

// A record is 140 / 2 = 70 bytes with the control byte first, so player 1's starts at byte 70. A
// failure in the second record leaves the first already stored.
bool ReadRecords(qio_Stream* stream, uint8_t controls[2], DuelvaneSetup* setup)
{
    struct stat st{};
    if (qio_fstat(qio_streamHandle(stream), &st) != 0 || st.st_size != MELEE_CONFIG_SIZE)
        return false;
    for (int i = 0; i < 2; ++i) {
        const int c = qio_fgetc(stream);
        if (c < 0)
            return false;
        controls[i] = uint8_t(c);
        // One set network bit replaces the whole byte, as a saved file cannot bring back a
        // connection.
        if (controls[i] & CONTROL_NETWORK)
            controls[i] = kHumanControl;
        if (DuelvaneSetup_readTeam(setup, i, stream) != 0)
            return false;
    }
    return true;
}

}  // namespace

bool ReadMeleeConfig(qio_DirHandle* dir, uint8_t controls[2], DuelvaneSetup* setup)
{
    qio_Stream* stream = dir ? qio_fopen(dir, MELEE_CONFIG_FILE, "rb") : nullptr;
    if (!stream)
        return false;
    const bool ok = ReadRecords(stream, controls, setup);
    qio_fclose(stream);
    return ok;
}

void ApplyDefaultMeleeSettings(uint8_t controls[2], DuelvaneSetup* setup)
{
    controls[0] = kHumanControl;
    controls[1] = kComputerControl;
    DuelvaneTeam team;
    for (int t = 0; t < 2; ++t) {
        FillPresetTeam(t, &team);
        for (int s = 0; s < DUELVANE_FLEET_SIZE; ++s)
            DuelvaneSetup_putShip(setup, t, s, DuelvaneTeam_shipAt(&team, s));
        DuelvaneSetup_rename(setup, t, team.name);
    }
}

bool LoadMeleeSettings(qio_DirHandle* dir, uint8_t controls[2], DuelvaneSetup* setup)
{
    if (ReadMeleeConfig(dir, controls, setup))
        return true;
    // The failed read may have changed part of the output, so the defaults overwrite both control
    // bytes, every ship slot and both names.
    ApplyDefaultMeleeSettings(controls, setup);
    return false;
}

bool WriteMeleeConfig(qio_DirHandle* dir, const uint8_t controls[2], const DuelvaneSetup* setup)
{
    if (!dir)
        return false;
    uint8_t bytes[MELEE_CONFIG_SIZE];
    for (int i = 0; i < 2; ++i) {
        uint8_t* record = bytes + i * (MELEE_CONFIG_SIZE / 2);
        record[0] = controls[i];
        DuelvaneTeam_toBytes(&setup->teams[i], record + 1);
    }
    return WriteFileReplacing(dir, MELEE_CONFIG_FILE, bytes, sizeof bytes);
}
