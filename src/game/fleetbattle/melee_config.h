// The fleet battle settings file "melee.cfg" in the configuration
// directory: exactly 140 bytes, per player his control byte and his team in
// team-file layout.
#pragma once

#include <cstdint>

struct qio_DirHandle;
struct DuelvaneSetup;

constexpr char MELEE_CONFIG_FILE[] = "melee.cfg";
constexpr int MELEE_CONFIG_SIZE = 140;

// Reads both control bytes and teams; a network control byte becomes human.
// False (and the contents of `controls` and `setup` unspecified) when the
// file is missing, not exactly 140 bytes long, or unreadable.
bool ReadMeleeConfig(qio_DirHandle* dir, uint8_t controls[2], DuelvaneSetup* setup);

// The settings when "melee.cfg" cannot be used: player 0 human with
// built-in team 0, player 1 the first computer level with built-in team 1.
void ApplyDefaultMeleeSettings(uint8_t controls[2], DuelvaneSetup* setup);

// ReadMeleeConfig, falling back to the defaults; true when the file was used.
bool LoadMeleeSettings(qio_DirHandle* dir, uint8_t controls[2], DuelvaneSetup* setup);

// Writes the file through a temporary one: a failed write keeps the old
// file. False when it failed.
bool WriteMeleeConfig(qio_DirHandle* dir, const uint8_t controls[2], const DuelvaneSetup* setup);
