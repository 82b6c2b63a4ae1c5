// The 15 built-in teams of the fleet battle mode.
#pragma once

struct DuelvaneTeam;

constexpr int PRESET_TEAM_COUNT = 15;

// Fills `team` with built-in team `index` (0-14); names 0-4 are game
// strings 539-543.
void FillPresetTeam(int index, DuelvaneTeam* team);
