// Keeping both machines' copies of the two teams equal while both are in
// the fleet battle menu: at most one outstanding value per slot and per
// team name, every received value answered, conflicts settled by a fixed
// rule.
#pragma once

#include <cstdint>

struct DuelvaneMenuState;
struct NetplayPeer;

// The whole of team `team` to every peer of the menu in the fleet battle
// menu, each value then outstanding.
void SendWholeTeam(DuelvaneMenuState* menu, int team);
// A local change of a slot or a name: set it (redrawn by the screen) and,
// when it changed and nothing is outstanding, send it.
bool SetShipAndTell(DuelvaneMenuState* menu, int team, int slot, uint8_t ship);
bool SetTeamNameAndTell(DuelvaneMenuState* menu, int team, const char* name);
// A received slot or name.
void ApplyRemoteShip(DuelvaneMenuState* menu, NetplayPeer* peer, int team, int slot, uint8_t ship);
void ApplyRemoteTeamName(DuelvaneMenuState* menu, NetplayPeer* peer, int team, const char* name);
