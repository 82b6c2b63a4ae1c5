// The portrait's animations on the manual clock: pauses that do not count,
// blocked animations, and a mouth without frames.
#include <gtest/gtest.h>

#include <vector>

#include "core/runtime/random.h"
#include "fakes/manual_clock.h"
#include "game/comm/portrait_animation.h"
#include "game/ui/popup_window.h"

namespace portrait_animation_test {

namespace {

// The tests fill CurrentConversation with animations, call InitCommAnimations to build the
// sequences from them, then move a manual clock and refresh by hand. Results are read from
// g_commSequences and from the flags that processing writes back into the conversation. Those
// writes are why the whole conversation is saved and restored around each test.
class PortraitAnimationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = CurrentConversation;
        CurrentConversation = ConversationData{};
        CurrentConversation.ambientCount = 3;
        // The first two numbers of the three animations follow on without overlap (1 and 6, 7 and
        // 3, 10 and 4). The fourth is the ticks a frame lasts. Circular, yoyo and random playing
        // are all present, so the pause test covers each kind.
        CurrentConversation.ambient[0] = PortraitAnimation{1, 6, ANIM_CIRCULAR, 56, 0, 840, 2520, 0};
        CurrentConversation.ambient[1] = PortraitAnimation{7, 3, ANIM_YOYO, 56, 0, 300, 100, 0};
        CurrentConversation.ambient[2] = PortraitAnimation{10, 4, ANIM_RANDOM, 84, 0, 84, 0, 0};
    }
    void TearDown() override { CurrentConversation = saved_; }

    // The frames of every ambient sequence after each 21-tick refresh.
    static std::vector<int> Run(fakes::ManualClock& clock, int refreshes, int pauseAt, uint32_t pauseTicks)
    {
        std::vector<int> frames;
        for (int i = 0; i < refreshes; ++i) {
            // A pauseAt of -1 matches no refresh and gives the run without a pause.
            if (i == pauseAt) {
                // A pause: the clock goes on, the pause tells the portrait.
                clock.advanceMs(pauseTicks * 1000 / 840);
                // The hook is set just for this one notification, so nothing later in the process
                // calls into the portrait.
                g_gameStillHook = DelayCommAnimations;
                NotifyGameHeldStill(pauseTicks);
                g_gameStillHook = nullptr;
            }
            // 25 ms are 21 ticks.
            clock.advanceMs(25);
            ProcessCommAnimations(false, false);
            // Sequences 0 and 1 belong to the transition and the mouth, so the ambient ones start
            // at 2. With three of them each refresh adds three numbers, which is why the ends of a
            // run are compared three at a time.
            for (int s = 2; s < g_commSequenceCount; ++s)
                frames.push_back(g_commSequences[s].current);
        }
        return frames;
    }
    ConversationData saved_{};
};

TEST_F(PortraitAnimationTest, PauseWithDelayLeavesAnimationsWhereTheyStopped)
{
    std::vector<int> plain, paused;
    {
        // Both runs start from the same clock time and the same seed, set before the sequences are
        // built, so the pause is the only difference between them. The block ends this clock
        // before the second is made.
        fakes::ManualClock clock(1000);
        SeedGlobalRandom(4242);
        InitCommAnimations();
        plain = Run(clock, 400, -1, 0);
    }
    {
        fakes::ManualClock clock(1000);
        SeedGlobalRandom(4242);
        InitCommAnimations();
        // The pause falls before refresh 150, well inside the run, so frames on both sides of it
        // are compared.
        paused = Run(clock, 400, 150, 5040);
    }
    EXPECT_EQ(plain, paused);
    // And they did move.
    EXPECT_NE(std::vector<int>(plain.begin(), plain.begin() + 3), std::vector<int>(plain.end() - 3, plain.end()));
}

TEST_F(PortraitAnimationTest, BlockedAnimationWaitsARestartDelay)
{
    fakes::ManualClock clock(1000);
    CurrentConversation.ambientCount = 2;
    CurrentConversation.ambient[0] = PortraitAnimation{1, 6, ANIM_CIRCULAR, 200, 0, 0, 0, 0};
    // The last value is a mask of the animations that block this one; bit 0 stands for the first.
    CurrentConversation.ambient[1] = PortraitAnimation{7, 3, ANIM_CIRCULAR, 50, 0, 0, 0, 0x1};
    InitCommAnimations();
    // Both start after one tick; the first runs for 6 x 200 ticks and blocks
    // the second meanwhile.
    bool secondMovedWhileFirstRan = false;
    // Forty refreshes make 840 ticks, fewer than the 1200 the first animation needs, so it is
    // still running when the loop ends.
    for (int i = 0; i < 40; ++i) {
        clock.advanceMs(25);
        ProcessCommAnimations(false, false);
        if ((g_commActiveMask & 1) && (g_commActiveMask & 2))
            secondMovedWhileFirstRan = true;
    }
    EXPECT_FALSE(secondMovedWhileFirstRan);
}

TEST_F(PortraitAnimationTest, MouthWithoutFramesNeverMoves)
{
    fakes::ManualClock clock(1000);
    // An empty talking animation has no frames. The transition has two and is asked to play
    // forward, yet it must stay at frame 0 as well.
    CurrentConversation.talking = PortraitAnimation{};
    CurrentConversation.transition = PortraitAnimation{1, 2, 0, 28, 0, 0, 0, 0};
    InitCommAnimations();
    CurrentConversation.talking.flags |= TALK_ACTIVE;
    CurrentConversation.transition.flags |= TRANSITION_FORWARD;
    for (int i = 0; i < 20; ++i) {
        clock.advanceMs(25);
        ProcessCommAnimations(false, false);
    }
    EXPECT_EQ(g_commSequences[1].current, 0);
    EXPECT_EQ(g_commSequences[0].current, 0);
}

TEST_F(PortraitAnimationTest, MouthOpensAndClosesWhileTalking)
{
    fakes::ManualClock clock(1000);
    CurrentConversation.ambientCount = 0;
    CurrentConversation.talking = PortraitAnimation{2, 5, 0, 56, 0, 70, 0, 0};
    InitCommAnimations();
    CurrentConversation.talking.flags |= TALK_ACTIVE;
    int opened = 0;
    for (int i = 0; i < 40; ++i) {
        clock.advanceMs(25);
        ProcessCommAnimations(false, false);
        // Frame 0 is the closed mouth. The seed is not fixed here, so the test asks for at least
        // one open refresh and no exact count.
        if (g_commSequences[1].current != 0)
            ++opened;
    }
    EXPECT_GT(opened, 0);
    // The stop request is added beside TALK_ACTIVE. Five refreshes are 105 ticks, longer than one
    // 56-tick frame, and by then the mouth is closed and both flags are cleared.
    CurrentConversation.talking.flags |= TALK_STOP;
    for (int i = 0; i < 5; ++i) {
        clock.advanceMs(25);
        ProcessCommAnimations(false, false);
    }
    EXPECT_EQ(g_commSequences[1].current, 0);
    EXPECT_EQ(CurrentConversation.talking.flags & (TALK_ACTIVE | TALK_STOP), 0);
}

// A one-shot runs once and is disabled at the end of its run, whatever its
// length (one of a single frame used to run for ever); 0x0400 then enables
// the others, 0x0800 freezes them, stops the mouth and keeps its first frame
// as the base picture.
TEST_F(PortraitAnimationTest, OneShotsEndAfterOneRun)
{
    struct Case {
        const char* name;
        uint8_t frames;
        uint16_t effect;
    };
    const Case cases[] = {
        {"three frames, enabling the others", 3, ANIM_ENABLE_OTHERS},
        {"one frame, enabling the others", 1, ANIM_ENABLE_OTHERS},
        {"three frames, freezing the others", 3, ANIM_FREEZE_OTHERS},
        {"one frame, freezing the others", 1, ANIM_FREEZE_OTHERS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::ManualClock clock(1000);
        // Processing changes the flags stored in the conversation, so each case builds it anew.
        CurrentConversation = ConversationData{};
        CurrentConversation.ambientCount = 2;
        // At 21 ticks a frame even three frames take 63 ticks, far less than the 1260 ticks of the
        // loop below.
        CurrentConversation.ambient[0] =
            PortraitAnimation{1, c.frames, static_cast<uint16_t>(ANIM_CIRCULAR | ANIM_ONE_SHOT | c.effect), 21, 0, 0,
                              0, 0};
        // The other animation starts in the state opposite to the expected one, so the checks
        // below cannot pass unless the one-shot takes effect.
        const uint16_t otherFlags = c.effect == ANIM_ENABLE_OTHERS ? ANIM_CIRCULAR | ANIM_DISABLED : ANIM_CIRCULAR;
        CurrentConversation.ambient[1] = PortraitAnimation{7, 3, otherFlags, 56, 0, 840, 0, 0};
        CurrentConversation.talking = PortraitAnimation{4, 2, 0, 84, 0, 98, 0, 0};
        InitCommAnimations();
        for (int i = 0; i < 60; ++i) {
            clock.advanceMs(25);
            ProcessCommAnimations(false, false);
        }
        EXPECT_NE(CurrentConversation.ambient[0].flags & ANIM_DISABLED, 0) << "the one-shot ended";
        if (c.effect == ANIM_ENABLE_OTHERS) {
            EXPECT_EQ(CurrentConversation.ambient[1].flags & ANIM_DISABLED, 0);
        } else {
            EXPECT_NE(CurrentConversation.ambient[1].flags & ANIM_DISABLED, 0);
            EXPECT_NE(CurrentConversation.talking.flags & TALK_NONE, 0);
        }
    }
}

}  // namespace

}  // namespace portrait_animation_test
