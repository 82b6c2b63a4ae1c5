// The wire format and the receiver, on peers without a socket.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "core/runtime/random.h"
#include "fakes/log_capture.h"
#include "game/fleetbattle/netplay/netplay_test_support.h"
#include "game/fleetbattle/netplay/packet_receive.h"
#include "game/fleetbattle/netplay/peer_protocols.h"

namespace packets_test {

namespace {

using nptest::NetplayFixture;
using nptest::TheRecord;
using Bytes = std::vector<uint8_t>;

TEST(NetplayWire, InitPacketBytes)
{
    // The header is the length, 0x0014 = 20, then type 0, high byte first. The protocol version
    // starts at byte 4, the program version at byte 8, the resolution factor is byte 12 and the
    // identity fills bytes 16 to 19. The Init tests further down change single bytes at these
    // offsets.
    Packet* p = MakeInitPacket(1, 0xA1B2C3D4);
    // Protocol 0.4 and program 0.8.5 where 0.4 has them, then the resolution
    // factor and the content identity.
    EXPECT_EQ(Bytes(p->wire, p->wire + p->length),
              (Bytes{0x00, 0x14, 0x00, 0x00, 0, 4, 0, 0, 0, 8, 5, 0, 1, 0, 0, 0, 0xA1, 0xB2, 0xC3, 0xD4}));
    Packet_delete(p);
}

TEST(NetplayWire, RandomSelectShipBytes)
{
    // The random choice travels as 0xFFFF in bytes 4 and 5; the receiver hands it to the ship
    // selection hook as -1.
    Packet* p = MakeSelectShipPacket(SELECT_SHIP_RANDOM);
    EXPECT_EQ(Bytes(p->wire, p->wire + p->length), (Bytes{0x00, 0x08, 0x00, 0x0C, 0xFF, 0xFF, 0x00, 0x00}));
    Packet_delete(p);
}

TEST(NetplayWire, FleetAndTeamNameLengths)
{
    // Eight bytes come before the entries and each entry takes two; the sum is rounded up to a
    // multiple of four. One entry gives 8 + 2 = 10, so 12; three give 14, so 16.
    const std::pair<uint32_t, uint32_t> fleet[] = {{0, 8}, {1, 12}, {2, 12}, {3, 16}, {4, 16}, {14, 36}};
    for (auto [n, len] : fleet)
        EXPECT_EQ(FleetPacketLength(n), len) << n;
    // Six bytes come before the text, and the text with its closing zero is rounded up to a
    // multiple of four. Three characters need 4 bytes, so 6 + 4 = 10; four need 5, rounded to 8,
    // so 14.
    const std::pair<uint32_t, uint32_t> names[] = {{0, 10}, {3, 10}, {4, 14}, {30, 38}};
    for (auto [chars, len] : names)
        EXPECT_EQ(TeamNamePacketLength(chars), len) << chars;
    uint8_t ships[3] = {24, 0xFF, 7};
    // Team 1 is byte 4 and the count 3 is in bytes 6 and 7. Then come pairs of slot and ship, (0,
    // 24), (1, 0xFF), (2, 7), and two zero bytes fill the packet up to 16.
    Packet* p = MakeFleetPacket(1, ships, 3);
    EXPECT_EQ(Bytes(p->wire, p->wire + p->length),
              (Bytes{0, 16, 0, 4, 1, 0, 0, 3, 0, 24, 1, 0xFF, 2, 7, 0, 0}));
    Packet_delete(p);
    p = MakeTeamNamePacket(0, "Abcd", 4);
    EXPECT_EQ(Bytes(p->wire, p->wire + p->length), (Bytes{0, 14, 0, 5, 0, 0, 'A', 'b', 'c', 'd', 0, 0, 0, 0}));
    Packet_delete(p);
}

class ReceiverTest : public NetplayFixture {
protected:
    // Feeds bytes into the peer's buffer and cuts what is complete.
    int Feed(NetplayPeer* p, const Bytes& bytes)
    {
        // Appends behind what earlier calls left uncut, which lets a test split a packet over two
        // calls. There is no bounds check: the bytes must fit in the rest of the receive buffer.
        std::memcpy(p->receiveEnd, bytes.data(), bytes.size());
        p->receiveEnd += bytes.size();
        return HandleReceivedBytes(p);
    }
    // The length field and the real number of bytes are separate arguments, so a header can claim
    // more or less than is there. The total must be at least 4. A length of 2049 is 0x0801 and is
    // stored as 0x08, 0x01.
    static Bytes Header(uint16_t length, uint16_t type, size_t total)
    {
        Bytes b(total, 0);
        b[0] = static_cast<uint8_t>(length >> 8);
        b[1] = static_cast<uint8_t>(length);
        b[2] = static_cast<uint8_t>(type >> 8);
        b[3] = static_cast<uint8_t>(type);
        return b;
    }
    // Takes over the packet and deletes it, so the caller must not use the pointer afterwards.
    static Bytes Of(Packet* p)
    {
        Bytes b(p->wire, p->wire + p->length);
        Packet_delete(p);
        return b;
    }
};

TEST_F(ReceiverTest, EveryTypeWithATooShortLengthIsRefused)
{
    for (uint16_t type = 0; type < NETPLAY_PACKET_TYPE_COUNT; type++) {
        // A new peer for each type keeps the buffer and counts of one refusal out of the next.
        NetplayPeer* p = BarePeer(1, PEER_IN_SETUP);
        // One byte below the type's minimum is the largest length that must still fail. The 16
        // bytes fed hold a whole header, so the refusal comes from the length field.
        uint16_t len = static_cast<uint16_t>(PacketKinds[type].minLength - 1);
        LogCapture log;
        errno = 0;
        EXPECT_EQ(Feed(p, Header(len, type, 16)), -1) << PacketKinds[type].name;
        EXPECT_EQ(errno, EBADMSG);
        EXPECT_TRUE(log.contains(std::string("Packet with bad length field received (type=") + PacketKinds[type].name))
            << log.text();
        // Entry 0 counts packets of all types, so a refused packet is not counted as received.
        EXPECT_EQ(p->receivedCounts[0], 0u);
    }
}

TEST_F(ReceiverTest, MalformedHeadersAreRefusedBeforeAnythingIsRead)
{
    struct Case {
        Bytes bytes;
        const char* log;
    };
    // Several cases claim far more bytes than the 8 given and must fail at once instead of waiting
    // for the rest. In the last one both fields are bad: bytes 2 and 3 are 0xDEAD = 57005, and
    // since the log names the type, the type is checked before the length.
    const Case cases[] = {
        {Header(8, 18, 8), "Packet with invalid type 18 received."},
        {Header(8, 0xFFFF, 8), "Packet with invalid type 65535 received."},
        {Header(8, 15, 8), "Packet with bad length field received (type=Checksum, lenfield=8."},
        {Header(0xFFFF, 1, 8), "Packet with bad length field received (type=Ping, lenfield=65535."},
        {Header(2049, 4, 8), "lenfield=2049."},
        {Bytes{0x13, 0x37, 0xDE, 0xAD, 0xBE, 0xEF, 0, 1}, "Packet with invalid type 57005 received."},
    };
    for (const Case& c : cases) {
        NetplayPeer* p = BarePeer(1, PEER_IN_SETUP);
        LogCapture log;
        EXPECT_EQ(Feed(p, c.bytes), -1);
        EXPECT_EQ(errno, EBADMSG);
        EXPECT_TRUE(log.contains(c.log)) << log.text();
    }
}

TEST_F(ReceiverTest, PacketsAreCutAcrossReadsAndHandledInOrder)
{
    NetplayPeer* p = BarePeer(1, PEER_IN_BATTLE);
    Bytes two = Of(MakeBattleInputPacket(0x05));
    Bytes second = Of(MakeBattleInputPacket(0x0A));
    two.insert(two.end(), second.begin(), second.end());
    Bytes third = Of(MakeBattleInputPacket(0x11));
    // Three bytes are less than the four-byte header, so at this point the receiver cannot even
    // know the length of the third packet.
    two.insert(two.end(), third.begin(), third.begin() + 3);
    ASSERT_EQ(Feed(p, two), 0);
    EXPECT_EQ(TheRecord().battleInput[1], (Bytes{0x05, 0x0A}));
    // After the two whole packets are cut, the rest has moved to the start of the buffer, where
    // the next read continues it.
    EXPECT_EQ(p->receiveEnd - p->receiveBuffer, 3);
    ASSERT_EQ(Feed(p, Bytes(third.begin() + 3, third.end())), 0);
    EXPECT_EQ(TheRecord().battleInput[1], (Bytes{0x05, 0x0A, 0x11}));
    EXPECT_EQ(p->receivedCounts[0], 3u);
    // Entry 0 is the total, so the count of a type sits at its number plus one.
    EXPECT_EQ(p->receivedCounts[PACKET_BATTLE_INPUT + 1], 3u);
}

TEST_F(ReceiverTest, FleetIsCheckedEntryByEntry)
{
    nptest::FakeMenu* menu = NewMenu("m");
    NetplayPeer* p = BarePeer(1, PEER_IN_SETUP, menu);
    // n = 3 needs 14 bytes: a length of 12 is too short.
    Bytes shortFleet = Header(12, PACKET_FLEET, 12);
    // Low byte of the entry count. The packet's own length leaves room for (12 - 8) / 2 = 2
    // entries, which is the actual size in the log.
    shortFleet[7] = 3;
    {
        LogCapture log;
        EXPECT_EQ(Feed(p, shortFleet), -1);
        EXPECT_TRUE(log.contains("Invalid fleet size. Specified size is 3, actual size = 2"));
    }
    // Slot 14 after two good entries: those stay applied.
    NetplayPeer* q = BarePeer(1, PEER_IN_SETUP, menu);
    // Three entries end at byte 14 and two filler bytes bring the packet to 16, so the length is
    // right and only an entry can fail.
    Bytes fleet = Header(16, PACKET_FLEET, 16);
    fleet[4] = 0;  // the receiver's own team: index = the peer's player
    fleet[7] = 3;
    // Pairs of slot and ship: (0, 4), (1, 5) and (14, 6). The last slot is one past the highest,
    // 13.
    Bytes entries = {0, 4, 1, 5, 14, 6};
    std::copy(entries.begin(), entries.end(), fleet.begin() + 8);
    LogCapture log;
    EXPECT_EQ(Feed(q, fleet), -1);
    EXPECT_TRUE(log.contains("Invalid ship position number 14 (max = 13)."));
    // Entries are applied while they are read and a later error does not undo them.
    EXPECT_EQ(DuelvaneSetup_shipAt(menu->setup, 1, 0), 4);
    EXPECT_EQ(DuelvaneSetup_shipAt(menu->setup, 1, 1), 5);
    // A ship number above 24.
    NetplayPeer* r = BarePeer(1, PEER_IN_SETUP, menu);
    // Slot 2 is in range, so the ship number alone causes the refusal.
    Bytes badShip = Of(MakeFleetEntryPacket(1, 2, 25));
    LogCapture log2;
    EXPECT_EQ(Feed(r, badShip), -1);
    EXPECT_TRUE(log2.contains("Invalid ship type number 25 (max = 24)."));
}

TEST_F(ReceiverTest, TeamNamesAreCutAndNeverReadPastThePacket)
{
    nptest::FakeMenu* menu = NewMenu("m");
    NetplayPeer* p = BarePeer(1, PEER_IN_SETUP, menu);
    std::string forty(40, 'x');
    // The team number on the wire is seen from the sender: 1 is the sender's own team. For a peer
    // that is player 1 that is team 0 in this side's setup, which is why the name is looked up
    // there; 0 on the wire would mean team 1.
    ASSERT_EQ(Feed(p, Of(MakeTeamNamePacket(1, forty.c_str(), 40))), 0);
    EXPECT_EQ(std::string(DuelvaneSetup_name(menu->setup, 0)), std::string(30, 'x'));
    // A 6-byte TeamName has no name area: the empty name, followed by a
    // packet whose bytes must not be taken as a name.
    DuelvaneSetup_rename(menu->setup, 1, "Old");
    // Its team field is 0, so it addresses team 1 here, the one just named "Old".
    Bytes six = Header(6, PACKET_TEAM_NAME, 6);
    Bytes ping = Of(MakePingPacket(0x41414141));
    six.insert(six.end(), ping.begin(), ping.end());
    ASSERT_EQ(Feed(p, six), 0);
    EXPECT_STREQ(DuelvaneSetup_name(menu->setup, 1), "");
    // The ping being counted shows that cutting went on exactly at byte 6.
    EXPECT_EQ(p->receivedCounts[PACKET_PING + 1], 1u);
}

TEST_F(ReceiverTest, WhileALocalResetRunsOnlyPingAckAbortAndResetCount)
{
    NetplayPeer* p = BarePeer(1, PEER_IN_BATTLE);
    // A local reset has begun, and the other side may still send packets from before it noticed.
    // Those are dropped with result 0 instead of ending the link.
    p->resetFlags = RESET_LOCAL;
    ASSERT_EQ(Feed(p, Of(MakeBattleInputPacket(3))), 0);
    ASSERT_EQ(Feed(p, Of(MakeReadyPacket())), 0);
    // A fleet packet belongs to the setup state, so the state is changed to leave the reset as the
    // only reason for dropping it.
    p->state = PEER_IN_SETUP;
    ASSERT_EQ(Feed(p, Of(MakeFleetEntryPacket(1, 0, 1))), 0);
    ASSERT_EQ(Feed(p, Of(MakePingPacket(77))), 0);
    EXPECT_TRUE(TheRecord().battleInput[1].empty());
    EXPECT_EQ(p->readyFlags, 0);
    // The ping alone was answered: an applied fleet entry or a taken Ready would have left other
    // traces here or in the flags.
    EXPECT_EQ(QueuedTypes(p), (std::vector<uint16_t>{PACKET_ACK}));
    // With only the remote reset under way, the same packets are errors.
    NetplayPeer* q = BarePeer(1, PEER_IN_BATTLE);
    q->resetFlags = RESET_REMOTE;
    // The state would normally allow battle input, so it is the remote reset that makes it an
    // error.
    EXPECT_EQ(Feed(q, Of(MakeBattleInputPacket(3))), -1);
    EXPECT_EQ(errno, EBADMSG);
    // A second Reset during one reset is a protocol error.
    EXPECT_EQ(Feed(q, Of(MakeResetPacket(1))), -1);
}

TEST_F(ReceiverTest, PacketsFromTheWrongStateEndTheLink)
{
    struct Case {
        uint32_t state;
        Packet* packet;
    };
    // The packets are all built here, before the loop, and each is deleted by Of when its turn
    // comes.
    const Case cases[] = {
        {PEER_IN_SETUP, MakeBattleInputPacket(1)}, {PEER_IN_BATTLE, MakeFleetEntryPacket(1, 0, 1)},
        {PEER_INIT, MakePingPacket(1)},            {PEER_IN_SETUP, MakeSeedRandomPacket(5)},
        {PEER_IN_SETUP, MakeHandshake1Packet()},   {PEER_IN_SETUP, MakeHandshakeCancelPacket()},
        {PEER_IN_BATTLE, MakeFrameCountPacket(3)}, {PEER_IN_SETUP, MakeSelectShipPacket(2)},
    };
    for (const Case& c : cases) {
        NetplayPeer* p = BarePeer(1, c.state);
        // The name is fetched first because Of deletes the packet during the Feed call.
        std::string name = PacketKinds[Packet_type(c.packet)].name;
        LogCapture log;
        EXPECT_EQ(Feed(p, Of(c.packet)), -1) << name;
        EXPECT_EQ(errno, EBADMSG);
        EXPECT_TRUE(log.contains("Packet of type '" + name + "' received from wrong state.")) << name;
    }
}

TEST_F(ReceiverTest, TheInitExchangeRefusesWhatWouldGoOutOfStep)
{
    struct Case {
        Bytes init;
        uint16_t abortReason;
        int error;
        const char* log;
    };
    Bytes good = Of(MakeInitPacket(0, 0x1234ABCD));
    // Copies the valid Init and changes one byte, so each case fails for a single reason. Byte 5
    // is the protocol's minor number, 10 the program's patch number, 12 the resolution factor, and
    // 19 the last byte of the identity, here 0xCD turned into 0xCE.
    auto with = [&](size_t at, uint8_t v) {
        Bytes b = good;
        b[at] = v;
        return b;
    };
    Bytes shortInit(good.begin(), good.begin() + 12);
    // The length field is corrected to 12 to match the cut, so the packet is well formed but ends
    // just before the resolution factor.
    shortInit[1] = 12;
    const Case cases[] = {
        {with(5, 3), ABORT_VERSION, ENOSYS, "Protocol version 0.3 not supported."},
        {with(10, 4), ABORT_VERSION, ENOSYS,
         "Remote side is running a version of VRN that is too old (0.8.4; 0.8.5 is required)."},
        {shortInit, ABORT_VERSION, ENOSYS, "does not tell its resolution factor and content"},
        {with(12, 2), ABORT_RESOLUTION_FACTOR, EPROTO, "resolution factor 2, this side at 0"},
        {with(19, 0xCE), ABORT_CONTENT, EPROTO, "other content (1234abce, here 1234abcd)"},
    };
    for (const Case& c : cases) {
        NetplayPeer* p = BarePeer(1, PEER_INIT);
        LogCapture log;
        EXPECT_EQ(Feed(p, c.init), -1) << c.log;
        // Version problems give ENOSYS and differing settings give EPROTO, unlike the EBADMSG of
        // malformed or misplaced packets.
        EXPECT_EQ(errno, c.error);
        EXPECT_TRUE(log.contains(c.log)) << log.text();
        // The refusal also queues an Abort to tell the other side why. This is an ASSERT because
        // the next line reads the first queued packet.
        ASSERT_EQ(QueuedTypes(p), (std::vector<uint16_t>{PACKET_ABORT}));
        // The reason is the 16-bit value right behind the four-byte header.
        EXPECT_EQ(ReadU16(p->queue.first->packet->wire + 4), c.abortReason);
        EXPECT_TRUE(TheRecord().saw("abort 1 " + std::to_string(c.abortReason)));
    }
    // A newer program of the same protocol with the same resolution factor
    // and content is taken: its Init counts as its ready.
    NetplayPeer* p = BarePeer(1, PEER_INIT);
    // Byte 9 is the program's minor number, so this Init claims 0.9.5.
    EXPECT_EQ(Feed(p, with(9, 9)), 0);
    EXPECT_EQ(p->readyFlags, READY_REMOTE);
}

// Every program version from 0.8.5 on is taken, whatever its major number.
TEST_F(ReceiverTest, EveryProgramVersionFromTheOldestOnIsAccepted)
{
    // The numbers must be compared from the major one down: 1.0.4 is taken although its patch is
    // below 5, and 0.7.9 is refused although its patch is above it.
    struct Case {
        uint8_t major, minor, patch;
        bool accepted;
    } cases[] = {
        {0, 8, 4, false}, {0, 7, 9, false}, {0, 8, 5, true}, {0, 8, 6, true}, {0, 9, 0, true},
        {1, 0, 0, true},  {1, 8, 5, true},  {1, 0, 4, true}, {2, 3, 1, true}, {255, 255, 255, true},
    };
    // Uses this side's own identity and resolution factor 0, so the version is the only thing that
    // can cause a refusal.
    const Bytes good = Of(MakeInitPacket(0, TheRecord().contentIdentity));
    for (const Case& c : cases) {
        Bytes init = good;
        init[8] = c.major;
        init[9] = c.minor;
        init[10] = c.patch;
        NetplayPeer* p = BarePeer(1, PEER_INIT);
        LogCapture log;
        EXPECT_EQ(Feed(p, init), c.accepted ? 0 : -1) << int(c.major) << "." << int(c.minor) << "." << int(c.patch);
        EXPECT_EQ(p->readyFlags == READY_REMOTE, c.accepted);
        EXPECT_EQ(log.contains("too old"), !c.accepted) << log.text();
    }
}

TEST_F(ReceiverTest, BattleValuesAreBounded)
{
    NetplayPeer* p = BarePeer(1, PEER_PRE_BATTLE);
    {
        LogCapture log;
        // 36 is the smallest delay refused; 35, tried below, is the largest one taken.
        EXPECT_EQ(Feed(p, Of(MakeInputDelayPacket(36))), -1);
        EXPECT_TRUE(log.contains("NETPLAY: [1]     Received absurdly large input delay value (36)."));
    }
    NetplayPeer* q = BarePeer(1, PEER_PRE_BATTLE);
    EXPECT_EQ(Feed(q, Of(MakeInputDelayPacket(35))), 0);
    EXPECT_EQ(q->inputDelay, 35u);

    // Fixes this side's frame, against which the end frame asked for by the peer is measured.
    TheRecord().battleFrame = 1000;
    NetplayPeer* e = BarePeer(1, PEER_ENDING_BATTLE);
    {
        LogCapture log;
        // 0xFFFFFFF0 is 4294967280 unsigned. It would be a small negative number if read as
        // signed, so it checks that the comparison is not fooled by that.
        EXPECT_EQ(Feed(e, Of(MakeFrameCountPacket(0xFFFFFFF0u))), -1);
        EXPECT_TRUE(log.contains("peer asked to end the battle at frame 4294967280, beyond frame 1000 + 3"));
    }
    NetplayPeer* f = BarePeer(1, PEER_ENDING_BATTLE);
    // 1003 = 1000 + 3 is the last frame accepted. It is kept in the session data, and the packet
    // also marks the remote side as ready.
    ASSERT_EQ(Feed(f, Of(MakeFrameCountPacket(1003))), 0);
    EXPECT_EQ(NetplayPeer_getSessionData(f)->remoteEndFrame, 1003u);
    EXPECT_EQ(f->readyFlags, READY_REMOTE);

    NetplayPeer* b = BarePeer(1, PEER_IN_BATTLE);
    // The packet is valid and the state is right, but the input cannot be stored. Losing it
    // silently would put the two battles out of step, so the link fails with ENOBUFS.
    TheRecord().inputFull = true;
    EXPECT_EQ(Feed(b, Of(MakeBattleInputPacket(1))), -1);
    EXPECT_EQ(errno, ENOBUFS);
}

TEST_F(ReceiverTest, AbortShowsItsNoticeAndEndsTheLink)
{
    NetplayPeer* p = BarePeer(1, PEER_IN_SETUP);
    // Abort is a legal packet here, and -1 is still the result, since that is how the receiver
    // tells its caller to end the link.
    EXPECT_EQ(Feed(p, Of(MakeAbortPacket(1))), -1);
    EXPECT_TRUE(TheRecord().saw("abort 1 1"));
}

TEST_F(ReceiverTest, SeedAndShipSelectionGoWhereTheyBelong)
{
    NetplayPeer* listener = BarePeer(1, PEER_PRE_BATTLE);
    listener->listener = 1;
    EXPECT_EQ(Feed(listener, Of(MakeSeedRandomPacket(99))), -1);  // only the connecting end takes a seed
    // A bare peer has its listener flag at 0, so this one stands for the connecting end.
    NetplayPeer* p = BarePeer(1, PEER_PRE_BATTLE);
    ASSERT_EQ(Feed(p, Of(MakeSeedRandomPacket(4242))), 0);
    EXPECT_EQ(p->seedFlags, 1);
    // The call returns the seed it replaces, which reads back the 4242 taken from the packet.
    EXPECT_EQ(SeedGlobalRandom(0), 4242u);

    NetplayPeer* s = BarePeer(1, PEER_SELECT_SHIP);
    ASSERT_EQ(Feed(s, Of(MakeSelectShipPacket(SELECT_SHIP_RANDOM))), 0);
    ASSERT_EQ(Feed(s, Of(MakeSelectShipPacket(13))), 0);
    // The random choice arrives as -1, and both selections reach the hook in the order they were
    // sent.
    EXPECT_EQ(TheRecord().ships, (std::vector<int>{-1, 13}));
    TheRecord().acceptShip = false;
    // Ship 3 is a valid packet in the right state; the hook's refusal alone makes the receiver
    // fail.
    EXPECT_EQ(Feed(s, Of(MakeSelectShipPacket(3))), -1);
}

}  // namespace

}  // namespace packets_test
