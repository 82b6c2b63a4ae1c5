// What each received packet does, by the state of the peer. Every packet's
// length has been checked against its type's minimum before it gets here.
#include <cerrno>
#include <cstring>

#include "core/runtime/log.h"
#include "core/runtime/random.h"
#include "core/runtime/timing.h"
#include "game/fleetbattle/duelvane_setup.h"
#include "game/fleetbattle/netplay/netplay_hooks.h"
#include "game/fleetbattle/netplay/netplay_peer.h"
#include "game/fleetbattle/netplay/packet_send.h"
#include "game/fleetbattle/netplay/packets.h"
#include "game/fleetbattle/netplay/peer_protocols.h"
#include "game/fleetbattle/netplay/team_sync.h"

constexpr uint32_t NETPLAY_MAX_INPUT_DELAY = 35;

// Handlers return 0 for a packet handled or ignored, and -1 with errno set for one that failed.
static int Fail(int error)
{
    errno = error;
    return -1;
}

static int WrongState(uint32_t type)
{
    // Logged before errno is set, as a log call may change it. The type indexes PacketKinds and
    // must be below 18.
    LogMessage(log_Error, "Packet of type '%s' received from wrong state.\n", PacketKinds[type].name);
    return Fail(EBADMSG);
}

// The reset rule of most packets: ignored while a local reset is under
// way (1), an error while only the remote one is (-1), else handled (0).
static int ResetGate(const NetplayPeer* peer)
{
    if (peer->resetFlags & RESET_LOCAL)
        return 1;
    if (peer->resetFlags & RESET_REMOTE)
        return -1;
    return 0;
}

// A macro because it has to return from the handler that uses it. It stands ahead of the state
// checks: packets sent before the other side heard of a local reset may no longer fit the state
// and are dropped quietly. Ping, Ack, Abort and Reset go without it.
#define RESET_GATE(peer)                 \
    do {                                 \
        int gate_ = ResetGate(peer);     \
        if (gate_ == 1)                  \
            return 0;                    \
        if (gate_ == -1)                 \
            return Fail(EBADMSG);        \
    } while (0)

static int RefuseInit(NetplayPeer* peer, uint16_t reason, int error)
{
    QueueAbortPacket(peer, reason);
    NetplayHooks_current().notifyAbort(peer, reason);
    return Fail(error);
}

// Protocol, program version, resolution factor and content are tested in that order, and the first
// mismatch is the one reported to both sides. An Init that passes counts as the other side's ready
// signal.
static int HandleInit(NetplayPeer* peer, const uint8_t* p, uint32_t length)
{
    RESET_GATE(peer);
    if (peer->state != PEER_INIT || (peer->readyFlags & READY_REMOTE))
        return WrongState(PACKET_INIT);
    if (p[4] != NETPLAY_PROTOCOL_MAJOR || p[5] != NETPLAY_PROTOCOL_MINOR) {
        LogMessage(log_Error, "Protocol version %d.%d not supported.\n", p[4], p[5]);
        return RefuseInit(peer, ABORT_VERSION, ENOSYS);
    }
    // Every program version from 0.8.5 on is accepted.
    const uint32_t theirVersion = uint32_t(p[8]) << 16 | uint32_t(p[9]) << 8 | p[10];
    // Each part has its own byte, so versions compare as plain numbers: 0.8.5 is 0x000805 and
    // 0.9.0 is 0x000900, higher although its last part is lower.
    const uint32_t oldestVersion = uint32_t(NETPLAY_PROGRAM_MAJOR) << 16 | uint32_t(NETPLAY_PROGRAM_MINOR) << 8 |
                                   uint32_t(NETPLAY_PROGRAM_PATCH);
    if (theirVersion < oldestVersion) {
        LogMessage(log_Error,
                   "Remote side is running a version of VRN that is too old (%d.%d.%d; %d.%d.%d is required).\n",
                   p[8], p[9], p[10], NETPLAY_PROGRAM_MAJOR, NETPLAY_PROGRAM_MINOR, NETPLAY_PROGRAM_PATCH);
        return RefuseInit(peer, ABORT_VERSION, ENOSYS);
    }
    // PacketKinds lets an Init through at INIT_PACKET_BASE_LENGTH, so the length has to be tested
    // before bytes 12 and 16 to 19 are read.
    if (length < INIT_PACKET_LENGTH) {
        LogMessage(log_Error,
                   "NETPLAY: [%u] The other side does not tell its resolution factor and content; a battle with it "
                   "would go out of step.\n",
                   peer->player);
        return RefuseInit(peer, ABORT_VERSION, ENOSYS);
    }
    const NetplayHooks& h = NetplayHooks_current();
    uint8_t ourFactor = h.resolutionFactor();
    if (p[12] != ourFactor) {
        LogMessage(log_Error,
                   "NETPLAY: [%u] The other side plays at resolution factor %u, this side at %u; both must play "
                   "at the same one.\n",
                   peer->player, p[12], ourFactor);
        return RefuseInit(peer, ABORT_RESOLUTION_FACTOR, EPROTO);
    }
    uint32_t ourContent = h.contentIdentity();
    uint32_t theirContent = ReadU32(p + 16);
    if (theirContent != ourContent) {
        LogMessage(log_Error,
                   "NETPLAY: [%u] The other side plays with other content (%08x, here %08x); both must play with "
                   "the same.\n",
                   peer->player, theirContent, ourContent);
        return RefuseInit(peer, ABORT_CONTENT, EPROTO);
    }
    OnReadyReceived(peer);
    return 0;
}

static int HandlePing(NetplayPeer* peer, const uint8_t* p, uint32_t)
{
    if (peer->state <= PEER_INIT)
        return WrongState(PACKET_PING);
    const uint32_t id = ReadU32(p + 4);
    if (id & PING_PAUSED) {
        // The other side's game is paused: it sends no input for now, and
        // says so instead.
        peer->remotePaused = 1;
        peer->remotePausedMs = Clock_getTicksMs();
        // Counts as progress, so a pause longer than the time-out does not close the link while
        // this side waits for battle input.
        peer->lastProgressMs = peer->remotePausedMs;
    }
    QueueAckPacket(peer, id);
    return 0;
}

// Nothing to do: an Ack serves by arriving, which breaks the silence for a wait that counts any
// packet.
static int HandleAck(NetplayPeer* peer, const uint8_t*, uint32_t)
{
    if (peer->state <= PEER_INIT)
        return WrongState(PACKET_ACK);
    return 0;
}

static int HandleReady(NetplayPeer* peer, const uint8_t*, uint32_t)
{
    RESET_GATE(peer);
    // PEER_IN_SETUP is left out, as the handshake packets settle that phase. A remote ready flag
    // still set means a second Ready for the same step, which is refused.
    bool stateOk = peer->state == PEER_INIT || (peer->state >= PEER_PRE_BATTLE && peer->state <= PEER_ENDING_BATTLE2);
    if (!stateOk || (peer->readyFlags & READY_REMOTE))
        return WrongState(PACKET_READY);
    OnReadyReceived(peer);
    return 0;
}

static DuelvaneMenuState* MenuOf(NetplayPeer* peer)
{
    PeerSessionData* data = NetplayPeer_getSessionData(peer);
    return data ? data->menu : nullptr;
}

// A received team change cancels this side's confirmation of the battle.
static void CancelConfirmationForChange(NetplayPeer* peer)
{
    if (peer->confirmFlags & CONFIRM_LOCAL) {
        WithdrawConfirmation(peer);
        NetplayHooks_current().notifyConfirmCancelled(MenuOf(peer), peer->player);
    }
}

// The byte is seen from the sender: 0 is the sender's own team, anything else the receiver's. With
// peer->player 1, byte 0 gives team 1 and byte 1 gives team 0. The player must be 0 or 1.
static int TeamIndexOf(const NetplayPeer* peer, uint8_t teamByte)
{
    return teamByte == 0 ? static_cast<int>(peer->player) : static_cast<int>(1 - peer->player);
}

static int HandleFleet(NetplayPeer* peer, const uint8_t* p, uint32_t length)
{
    RESET_GATE(peer);
    if (peer->state != PEER_IN_SETUP)
        return WrongState(PACKET_FLEET);
    uint32_t n = ReadU16(p + 6);
    // The slot and ship pairs start at byte 8, so 14 of them need 8 + 28 = 36 bytes. A longer
    // packet passes and its rest is ignored. The count has 16 bits, so the sum cannot overflow.
    if (length < 8 + 2 * n) {
        LogMessage(log_Warning, "Invalid fleet size. Specified size is %d, actual size = %d\n", static_cast<int>(n),
                   static_cast<int>((length - 8) / 2));
        return Fail(EBADMSG);
    }
    CancelConfirmationForChange(peer);
    int team = TeamIndexOf(peer, p[4]);
    // Each pair is checked and applied in turn, so ships ahead of a bad pair have already been
    // changed.
    for (uint32_t i = 0; i < n; i++) {
        uint8_t slot = p[8 + 2 * i];
        uint8_t ship = p[9 + 2 * i];
        if (ship > DUELVANE_MAX_SHIP && ship != DUELVANE_NO_SHIP) {
            LogMessage(log_Warning, "Invalid ship type number %d (max = %d).\n", ship, DUELVANE_MAX_SHIP);
            return Fail(EBADMSG);
        }
        if (slot >= DUELVANE_FLEET_SIZE) {
            LogMessage(log_Warning, "Invalid ship position number %d (max = %d).\n", slot, DUELVANE_FLEET_SIZE - 1);
            return Fail(EBADMSG);
        }
        ApplyRemoteShip(MenuOf(peer), peer, team, slot, ship);
    }
    return 0;
}

static int HandleTeamName(NetplayPeer* peer, const uint8_t* p, uint32_t length)
{
    RESET_GATE(peer);
    if (peer->state != PEER_IN_SETUP)
        return WrongState(PACKET_TEAM_NAME);
    CancelConfirmationForChange(peer);
    // The name area runs from byte 6 to the end and ends with at least one
    // zero; a packet without room for a name carries the empty name.
    uint32_t chars = length >= 7 ? length - 7 : 0;
    // A longer name is cut to leave room for the closing zero. A 12-byte packet gives 5
    // characters, bytes 6 to 10.
    if (chars > TEAM_NAME_MAX_RECEIVED)
        chars = TEAM_NAME_MAX_RECEIVED;
    char name[TEAM_NAME_MAX_RECEIVED + 1];
    std::memcpy(name, p + 6, chars);
    name[chars] = '\0';
    ApplyRemoteTeamName(MenuOf(peer), peer, TeamIndexOf(peer, p[4]), name);
    return 0;
}

static int HandleHandshake0(NetplayPeer* peer, const uint8_t*, uint32_t)
{
    RESET_GATE(peer);
    if (peer->state != PEER_IN_SETUP || (peer->confirmFlags & CONFIRM_REMOTE))
        return WrongState(PACKET_HANDSHAKE0);
    peer->confirmFlags |= CONFIRM_REMOTE;
    // While a cancel is still unacknowledged the answer is held back; HandleHandshakeCancelAck
    // sends it later.
    if ((peer->confirmFlags & CONFIRM_LOCAL) && !(peer->confirmFlags & CONFIRM_CANCEL_PENDING))
        QueueHandshake1Packet(peer);
    return 0;
}

static int HandleHandshake1(NetplayPeer* peer, const uint8_t*, uint32_t)
{
    RESET_GATE(peer);
    if (peer->state != PEER_IN_SETUP || !(peer->confirmFlags & (CONFIRM_LOCAL | CONFIRM_CANCEL_PENDING)))
        return WrongState(PACKET_HANDSHAKE1);
    // This answers a confirmation since withdrawn: the other side's agreement is noted, but setup
    // goes on until the cancel is acknowledged.
    if (peer->confirmFlags & CONFIRM_CANCEL_PENDING) {
        peer->confirmFlags |= CONFIRM_REMOTE;
        return 0;
    }
    // Read before both flags are cleared. If no confirmation had come before, the other side still
    // needs a Handshake1 from here; if one had, this packet ends the exchange.
    bool remoteWasSet = (peer->confirmFlags & CONFIRM_REMOTE) != 0;
    peer->confirmFlags &= static_cast<uint8_t>(~(CONFIRM_LOCAL | CONFIRM_REMOTE));
    if (!remoteWasSet)
        QueueHandshake1Packet(peer);
    peer->state = PEER_PRE_BATTLE;
    return 0;
}

static int HandleHandshakeCancel(NetplayPeer* peer, const uint8_t*, uint32_t)
{
    RESET_GATE(peer);
    if (peer->state != PEER_IN_SETUP || !(peer->confirmFlags & CONFIRM_REMOTE))
        return WrongState(PACKET_HANDSHAKE_CANCEL);
    peer->confirmFlags &= static_cast<uint8_t>(~CONFIRM_REMOTE);
    // The other side keeps its cancel pending, and holds back a renewed confirmation, until this
    // arrives.
    QueueHandshakeCancelAckPacket(peer);
    return 0;
}

static int HandleHandshakeCancelAck(NetplayPeer* peer, const uint8_t*, uint32_t)
{
    RESET_GATE(peer);
    if (peer->state != PEER_IN_SETUP || !(peer->confirmFlags & CONFIRM_CANCEL_PENDING))
        return WrongState(PACKET_HANDSHAKE_CANCEL_ACK);
    peer->confirmFlags &= static_cast<uint8_t>(~CONFIRM_CANCEL_PENDING);
    // A local flag here means this side confirmed again while the cancel was under way. That
    // confirmation goes out now, as Handshake1 if the other side has confirmed too, else as
    // Handshake0.
    if (peer->confirmFlags & CONFIRM_LOCAL) {
        if (peer->confirmFlags & CONFIRM_REMOTE)
            QueueHandshake1Packet(peer);
        else
            QueueHandshake0Packet(peer);
    }
    return 0;
}

static int HandleSeedRandom(NetplayPeer* peer, const uint8_t* p, uint32_t)
{
    RESET_GATE(peer);
    // Only the connecting end takes a seed, so the listening end's choice holds for both and their
    // random sequences can match.
    if (peer->state != PEER_PRE_BATTLE || peer->listener)
        return WrongState(PACKET_SEED_RANDOM);
    SeedGlobalRandom(ReadU32(p + 4));
    peer->seedFlags |= 0x01;
    return 0;
}

static int HandleInputDelay(NetplayPeer* peer, const uint8_t* p, uint32_t)
{
    RESET_GATE(peer);
    if (peer->state != PEER_PRE_BATTLE)
        return WrongState(PACKET_INPUT_DELAY);
    uint32_t delay = ReadU32(p + 4);
    // The value is unsigned, so 35 passes, 36 fails, and a negative number fails as a huge one.
    if (delay > NETPLAY_MAX_INPUT_DELAY) {
        LogMessage(log_Error, "NETPLAY: [%d]     Received absurdly large input delay value (%d).\n",
                   static_cast<int>(peer->player), static_cast<int>(delay));
        return Fail(EBADMSG);
    }
    peer->inputDelay = delay;
    return 0;
}

static int HandleSelectShip(NetplayPeer* peer, const uint8_t* p, uint32_t)
{
    RESET_GATE(peer);
    if (peer->state != PEER_SELECT_SHIP)
        return WrongState(PACKET_SELECT_SHIP);
    uint16_t slot = ReadU16(p + 4);
    PeerSessionData* data = NetplayPeer_getSessionData(peer);
    // -1 stands for a random choice. Other slot numbers are not checked here; the hook's answer
    // decides whether the packet fails.
    int s = slot == SELECT_SHIP_RANDOM ? -1 : static_cast<int>(slot);
    if (!NetplayHooks_current().receiveShipSelection(data ? data->picker : nullptr, peer->player, s))
        return Fail(EBADMSG);
    return 0;
}

// Both ending phases count, because inputs and checksums can still arrive while the two sides
// settle the last frame.
static bool InBattleFrames(const NetplayPeer* peer)
{
    return peer->state >= PEER_IN_BATTLE && peer->state <= PEER_ENDING_BATTLE2;
}

static int HandleBattleInput(NetplayPeer* peer, const uint8_t* p, uint32_t)
{
    RESET_GATE(peer);
    if (!InBattleFrames(peer))
        return WrongState(PACKET_BATTLE_INPUT);
    // A full buffer is an error and not a dropped input, since one missing byte would shift the
    // later ones to other frames.
    if (!NetplayHooks_current().pushBattleInput(peer->player, p[4]))
        return Fail(ENOBUFS);
    return 0;
}

static int HandleFrameCount(NetplayPeer* peer, const uint8_t* p, uint32_t)
{
    RESET_GATE(peer);
    if (peer->state != PEER_ENDING_BATTLE)
        return WrongState(PACKET_FRAME_COUNT);
    uint32_t frame = ReadU32(p + 4);
    const NetplayHooks& h = NetplayHooks_current();
    PeerSessionData* data = NetplayPeer_getSessionData(peer);
    // Without session data the merge works on a throwaway value, so the frame is still checked.
    uint32_t unused = 0;
    // The other side can run ahead by no more than the input delay: an end
    // frame beyond that would keep the battle from ever ending.
    if (!MergeBattleEndFrame(data ? &data->remoteEndFrame : &unused, frame, h.battleFrame(), h.inputDelay()))
        return Fail(EBADMSG);
    // The frame count doubles as the ready signal of this phase.
    OnReadyReceived(peer);
    return 0;
}

static int HandleChecksum(NetplayPeer* peer, const uint8_t* p, uint32_t)
{
    RESET_GATE(peer);
    if (!InBattleFrames(peer))
        return WrongState(PACKET_CHECKSUM);
    NetplayHooks_current().receiveChecksum(peer, ReadU32(p + 4), ReadU32(p + 8));
    return 0;
}

// Taken in any state, even during a reset. The failure result is intended: it reports the
// connection as ended, not the packet as malformed.
static int HandleAbort(NetplayPeer* peer, const uint8_t* p, uint32_t)
{
    NetplayHooks_current().notifyAbort(peer, ReadU16(p + 4));
    return Fail(ECONNABORTED);
}

static int HandleReset(NetplayPeer* peer, const uint8_t* p, uint32_t)
{
    // There is no reset gate, since the other side's Reset has to get through while a local one is
    // under way. A second one is refused.
    if (peer->resetFlags & RESET_REMOTE)
        return WrongState(PACKET_RESET);
    OnResetReceived(peer, ReadU16(p + 4));
    return 0;
}

// Indexed by packet type, so the rows must keep the order of the type numbers and match
// NETPLAY_PACKET_TYPE_COUNT. The first value is the minimum length, and a handler may read no
// further without a check of its own: Checksum reads bytes 4 to 11 and so needs 12.
const NetplayPacketKind PacketKinds[18] = {
    {INIT_PACKET_BASE_LENGTH, HandleInit, "Init"},
    {8, HandlePing, "Ping"},
    {8, HandleAck, "Ack"},
    {4, HandleReady, "Ready"},
    {8, HandleFleet, "Fleet"},
    {6, HandleTeamName, "TeamName"},
    {4, HandleHandshake0, "Handshake0"},
    {4, HandleHandshake1, "Handshake1"},
    {4, HandleHandshakeCancel, "HandshakeCancel"},
    {4, HandleHandshakeCancelAck, "HandshakeCancelAck"},
    {8, HandleSeedRandom, "SeedRandom"},
    {8, HandleInputDelay, "InputDelay"},
    {8, HandleSelectShip, "SelectShip"},
    {8, HandleBattleInput, "BattleInput"},
    {8, HandleFrameCount, "FrameCount"},
    {12, HandleChecksum, "Checksum"},
    {8, HandleAbort, "Abort"},
    {8, HandleReset, "Reset"},
};
