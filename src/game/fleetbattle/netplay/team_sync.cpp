/*
 * Sends local changes of ships and team names to the peers and merges the ones that come in. A
 * value sent is remembered as outstanding until something arrives for the same slot or name. While
 * it is outstanding, further local changes are stored but not sent; the arrival then shows whether
 * the current value still has to go out. The functions do nothing when the hooks supply no setup
 * for the menu.
 */
#include "game/fleetbattle/netplay/team_sync.h"

#include <cstring>

#include "game/fleetbattle/duelvane_setup.h"
#include "game/fleetbattle/netplay/netplay_hooks.h"
#include "game/fleetbattle/netplay/netplay_peer.h"
#include "game/fleetbattle/netplay/packet_send.h"

static DuelvaneSetup* SetupOf(DuelvaneMenuState* menu) { return NetplayHooks_current().menuSetup(menu); }

void SendWholeTeam(DuelvaneMenuState* menu, int team)
{
    DuelvaneSetup* setup = SetupOf(menu);
    if (!setup)
        return;
    TellPeersFleet(menu, team);
    for (int s = 0; s < DUELVANE_FLEET_SIZE; s++)
        DuelvaneSetup_setOutstandingShip(setup, team, s, DuelvaneSetup_shipAt(setup, team, s));
    TellPeersTeamName(menu, team);
    DuelvaneSetup_setOutstandingName(setup, team, DuelvaneSetup_name(setup, team));
}

bool SetShipAndTell(DuelvaneMenuState* menu, int team, int slot, uint8_t ship)
{
    DuelvaneSetup* setup = SetupOf(menu);
    if (!setup || !NetplayHooks_current().setFleetShip(menu, team, slot, ship))
        return false;
    // With 5 outstanding, a change to 7 is only stored. When the answer to 5 arrives,
    // ApplyRemoteShip finds 7 in the slot and sends it.
    if (DuelvaneSetup_outstandingShip(setup, team, slot) == DUELVANE_NOTHING_OUTSTANDING) {
        TellPeersFleetEntry(menu, team, slot);
        DuelvaneSetup_setOutstandingShip(setup, team, slot, ship);
    }
    return true;
}

bool SetTeamNameAndTell(DuelvaneMenuState* menu, int team, const char* name)
{
    DuelvaneSetup* setup = SetupOf(menu);
    if (!setup || !NetplayHooks_current().setFleetTeamName(menu, team, name))
        return false;
    if (!DuelvaneSetup_outstandingName(setup, team)) {
        TellPeersTeamName(menu, team);
        DuelvaneSetup_setOutstandingName(setup, team, DuelvaneSetup_name(setup, team));
    }
    return true;
}

void ApplyRemoteShip(DuelvaneMenuState* menu, NetplayPeer* peer, int team, int slot, uint8_t ship)
{
    DuelvaneSetup* setup = SetupOf(menu);
    if (!setup)
        return;
    const NetplayHooks& h = NetplayHooks_current();
    uint8_t outstanding = DuelvaneSetup_outstandingShip(setup, team, slot);
    // Nothing of ours is in flight, so this is the peer's own change: take it and answer with what
    // the slot now holds.
    if (outstanding == DUELVANE_NOTHING_OUTSTANDING) {
        h.setFleetShip(menu, team, slot, ship);
        QueueFleetEntryPacket(peer, team, static_cast<uint8_t>(slot), DuelvaneSetup_shipAt(setup, team, slot));
        return;
    }
    DuelvaneSetup_setOutstandingShip(setup, team, slot, DUELVANE_NOTHING_OUTSTANDING);
    // Both sides changed the slot at once. For the team numbered as the peer's player the peer's
    // value wins: with 5 outstanding and 9 received, 9 is set and no answer is sent.
    if (ship != outstanding && static_cast<uint32_t>(team) == peer->player) {
        h.setFleetShip(menu, team, slot, ship);
        return;
    }
    uint8_t current = DuelvaneSetup_shipAt(setup, team, slot);
    // The slot has not changed since the value was sent, so nothing more needs to go out. This is
    // also how this side's value stands in a conflict over the other team.
    if (current == outstanding)
        return;
    QueueFleetEntryPacket(peer, team, static_cast<uint8_t>(slot), current);
    DuelvaneSetup_setOutstandingShip(setup, team, slot, ship);
}

void ApplyRemoteTeamName(DuelvaneMenuState* menu, NetplayPeer* peer, int team, const char* name)
{
    DuelvaneSetup* setup = SetupOf(menu);
    if (!setup)
        return;
    const NetplayHooks& h = NetplayHooks_current();
    const char* outstanding = DuelvaneSetup_outstandingName(setup, team);
    // No name of ours is in flight: take the peer's and answer with the name as stored, its length
    // given without the terminator.
    if (!outstanding) {
        h.setFleetTeamName(menu, team, name);
        const char* now = DuelvaneSetup_name(setup, team);
        QueueTeamNamePacket(peer, team, now, static_cast<uint32_t>(std::strlen(now)));
        return;
    }
    if (std::strcmp(name, outstanding) == 0 && static_cast<uint32_t>(team) == peer->player) {
        h.setFleetTeamName(menu, team, name);
        DuelvaneSetup_setOutstandingName(setup, team, nullptr);
        return;
    }
    // The name is still the one that was sent, so the exchange is over and the next local change
    // may be sent at once.
    if (std::strcmp(DuelvaneSetup_name(setup, team), outstanding) == 0) {
        DuelvaneSetup_setOutstandingName(setup, team, nullptr);
        return;
    }
    const char* now = DuelvaneSetup_name(setup, team);
    QueueTeamNamePacket(peer, team, now, static_cast<uint32_t>(std::strlen(now)));
    DuelvaneSetup_setOutstandingName(setup, team, name);
}
