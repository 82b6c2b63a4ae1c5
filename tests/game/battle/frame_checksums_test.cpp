// Battle input buffers, frame checksums, the accept rules of a remote
// checksum and the bound on a peer's battle end frame.
#include "game/battle/frame_checksums.h"

#include <gtest/gtest.h>

#include <cstring>

#include "fakes/log_capture.h"
#include "game/battle/element.h"
#include "game/battle/battle_input_buffers.h"

namespace frame_checksums_test {

namespace {

// Setup puts one zero in the buffer for each frame of delay, so an input comes out two frames
// after it went in: 0x11, pushed in frame 0, is popped in frame 2. Each frame pushes before it
// pops, which keeps the count at 2 between frames.
TEST(BattleInputBuffers, DelayTwoHoldsSixEntriesAndStartsWithTwoZeros)
{
    SetNetplayInputDelay(2);
    SetupBattleInputBuffers();
    BattleInputBuffer* b = BattleInputBufferOf(0);
    EXPECT_EQ(b->size, 6u);
    EXPECT_EQ(b->count, 2u);
    // Starts as neither zero nor a given input, so a pop that writes nothing cannot pass for one
    // of the expected zeros.
    uint8_t out = 0xFF;
    const uint8_t given[] = {0x11, 0x22, 0x33};
    const uint8_t taken[] = {0, 0, 0x11};
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(PushBattleInput(b, given[frame]));
        ASSERT_TRUE(PopBattleInput(b, &out));
        EXPECT_EQ(out, taken[frame]) << "frame " << frame;
    }
    // The delay is global and outlives the test, so it goes back to 0 for the tests that follow.
    FreeBattleInputBuffers();
    SetNetplayInputDelay(0);
}

TEST(BattleInputBuffers, DelayZeroGivesBackThePushAndRefusesOverflowAndUnderflow)
{
    LogCapture log;
    SetNetplayInputDelay(0);
    SetupBattleInputBuffers();
    BattleInputBuffer* b = BattleInputBufferOf(1);
    uint8_t out = 0;
    // With no delay nothing is filled in beforehand, so the first pop finds an empty buffer.
    EXPECT_FALSE(PopBattleInput(b, &out));
    EXPECT_EQ(errno, EAGAIN);
    ASSERT_TRUE(PushBattleInput(b, 0x08));
    ASSERT_TRUE(PopBattleInput(b, &out));
    EXPECT_EQ(out, 0x08);
    // Two entries fill the buffer at delay 0; the third push is refused and logged.
    ASSERT_TRUE(PushBattleInput(b, 1));
    ASSERT_TRUE(PushBattleInput(b, 2));
    EXPECT_FALSE(PushBattleInput(b, 3));
    EXPECT_EQ(errno, ENOBUFS);
    EXPECT_TRUE(log.contains("battleInputBuffer full."));
    FreeBattleInputBuffers();
}

TEST(FrameChecksums, Crc32IsTheStandardOne)
{
    uint32_t state;
    Crc32_begin(&state);
    for (const char* p = "123456789"; *p; ++p)
        Crc32_addByte(&state, uint8_t(*p));
    // The published check value of CRC-32 for the nine digits; the loop above stops before the
    // terminating zero.
    EXPECT_EQ(Crc32_end(state), 0xCBF43926u);
    Crc32_begin(&state);
    Crc32_addU32(&state, 0x34333231u);  // "1234", low byte first
    uint32_t bytes;
    Crc32_begin(&bytes);
    Crc32_addBytes(&bytes, reinterpret_cast<const uint8_t*>("1234"), 4);
    EXPECT_EQ(Crc32_end(state), Crc32_end(bytes));
}

struct AcceptCase {
    uint32_t frame;
    bool accepted;
    // Null for an accepted frame, whose log is not looked at.
    const char* message;
};

TEST(FrameChecksums, RemoteChecksumsOnlyWithinTheDelayWindow)
{
    // At frame 100 with delay 2 the frames 98 to 103 are accepted, six in all, as many as a
    // checksum ring has entries at that delay.
    const uint32_t current = 100, delay = 2;
    const AcceptCase cases[] = {
        {current + delay + 1, true, nullptr},
        {current + delay + 2, false, "too far in the future"},
        {current - delay, true, nullptr},
        {current - delay - 1, false, "too far in the past"},
    };
    for (const AcceptCase& c : cases) {
        // A fresh capture for each case, so one case's message cannot satisfy the next.
        LogCapture log;
        EXPECT_EQ(AcceptRemoteChecksum(0, c.frame, current, delay, 1), c.accepted) << c.frame;
        if (c.message) {
            EXPECT_TRUE(log.contains(c.message)) << log.text();
        }
    }
}

TEST(FrameChecksums, FramesAreVerifiedDelayFramesLate)
{
    SetNetplayInputDelay(2);
    ChecksumRing peer{};
    g_peerChecksumRings[0] = &peer;
    ChecksumRing_alloc(&peer, 2, 1);
    CreateChecksumRings();
    EXPECT_EQ(g_localChecksums.entryCount, 6u);
    // Ten frames pass through six entries; 7 and 8, compared below, are among the last six.
    for (uint32_t f = 0; f < 10; ++f) {
        StoreLocalChecksum(f, 1000 + f);
        StorePeerChecksum(0, f, 1000 + f);
    }
    EXPECT_TRUE(VerifyFrameChecksums(7));
    // The argument of VerifyFrameChecksums is the frame to compare, not the current one: it fails
    // for 8 because the peer's entry for 8 is now 1 against the local 1008.
    StorePeerChecksum(0, 8, 1);
    LogCapture log;
    EXPECT_FALSE(VerifyFrameChecksums(8));
    EXPECT_TRUE(log.contains("Network connections have gone out of sync."));
    FreeChecksumRings();
    // The ring is a local of this test, so the global pointer to it must not outlive it.
    g_peerChecksumRings[0] = nullptr;
    SetNetplayInputDelay(0);
}

TEST(FrameChecksums, UnhashedElementsDoNotChangeTheChecksum)
{
    ASSERT_TRUE(InitDisplayList());
    ResetDisplayList();
    Element* e = AllocElement();
    e->stateFlags = EF_UNHASHED;
    AppendLink(&DisplayList, &e->link);
    const uint32_t before = BattleStateChecksum();
    e->lifeSpan = 77;
    e->currentLocation = Point{5, 6};
    EXPECT_EQ(BattleStateChecksum(), before);
    // The same element now counts, which shows that the flag, and not an empty list, kept the
    // checksum equal above.
    e->stateFlags = 0;
    EXPECT_NE(BattleStateChecksum(), before);
    ResetDisplayList();
}

TEST(BattleEndFrame, APeerCannotPushTheEndBeyondTheLockstep)
{
    LogCapture log;
    uint32_t end = 50;
    EXPECT_TRUE(MergeBattleEndFrame(&end, 52, 49, 2));
    EXPECT_EQ(end, 52u) << "the larger of the two";
    EXPECT_TRUE(MergeBattleEndFrame(&end, 40, 49, 2));
    EXPECT_EQ(end, 52u);
    // Taking the larger frame alone would move the end to 0xFFFFFFF0. A refusal leaves the end as
    // it was, while the smaller 40 above is no refusal and merely changes nothing.
    EXPECT_FALSE(MergeBattleEndFrame(&end, 0xFFFFFFF0u, 49, 2));
    EXPECT_EQ(end, 52u) << "a far announcement is refused";
    EXPECT_TRUE(log.contains("refused"));
}

}  // namespace

}  // namespace frame_checksums_test
