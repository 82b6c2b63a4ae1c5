/*
 * Checks a multiplicative random number generator against exact values, because a change in the
 * arithmetic shows up as a different sequence. Tests that touch the global generator run in a
 * fixture that saves its three globals, sets a known start and puts them back afterwards. The same
 * sequence is then expected from separate generator objects, which keep their own state. The range
 * mapping takes its random value as an argument, so it is tested without the fixture.
 */
#include "core/runtime/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/options/option_globals.h"

namespace random_test {

namespace {

// Saves and restores the generator globals around each test.
class RandomTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedState_ = g_randomState;
        savedType_ = g_optSeedType;
        savedSeed_ = g_randomGameSeed;
        // Seed type 0 keeps the multiplier at 16807, whatever the game seed is.
        g_optSeedType = 0;
        g_randomGameSeed = 0;
        g_randomState = 12345;
    }
    void TearDown() override
    {
        g_randomState = savedState_;
        g_optSeedType = savedType_;
        g_randomGameSeed = savedSeed_;
    }
    static std::vector<uint32_t> Draw(int n)
    {
        std::vector<uint32_t> out;
        for (int i = 0; i < n; ++i)
            out.push_back(GlobalRandom());
        return out;
    }

private:
    uint32_t savedState_ = 0;
    int savedType_ = 0;
    uint32_t savedSeed_ = 0;
};

// The first value is 12345 * 16807 = 207482415, still below the modulus 0x7FFFFFFF.
const std::vector<uint32_t> kFromStart = {207482415u, 1790989824u, 2035175616u, 77048696u, 24794531u};

TEST_F(RandomTest, GlobalSequenceFromProgramStart)
{
    EXPECT_EQ(Draw(5), kFromStart);
    EXPECT_EQ(g_randomState, kFromStart.back());
}

TEST_F(RandomTest, SeedTypeRule)
{
    // The rule reads the seed-type option word as the option parser sets it.
    struct Case { int type; uint32_t gameSeed; bool usesGameSeed; };
    const Case cases[] = {
        {1, 16807, false},      // the game seed equal to the multiplier: same sequence
        {1, 2, false},          // below 3: multiplier 16807
        {1, 0x7FFFFFFD, false}, // above 0x7FFFFFFC: multiplier 16807
        {0, 48271, false},      // seed type 0 ignores the game seed
        {2, 48271, false},
        {1, 48271, true},
    };
    for (const Case& c : cases) {
        // Each draw advances the global state, so every case must start again from 12345.
        g_randomState = 12345;
        g_optSeedType = c.type;
        g_randomGameSeed = c.gameSeed;
        std::vector<uint32_t> seq = Draw(5);
        if (c.usesGameSeed)
            EXPECT_EQ(seq, (std::vector<uint32_t>{595905495u, 1558181227u, 1498755989u, 2021244883u, 887213142u}))
                << "type " << c.type << " seed " << c.gameSeed;
        else
            EXPECT_EQ(seq, kFromStart) << "type " << c.type << " seed " << c.gameSeed;
    }
}

// 12777300 is 100 * 127773, so the split product is 16807 * 0 - 2836 * 100 = -283600. Subtracting
// 0x7FFFFFFF in 32 bits wraps to 2147200049, two more than adding it would give.
TEST_F(RandomTest, StepCorrectsNegativeBySubtractingModulus)
{
    // The textbook value would be 2147200047.
    EXPECT_EQ(RandomStep(12777300u), 2147200049u);
    EXPECT_EQ(RandomStep(12345u), 207482415u);
    EXPECT_EQ(g_randomState, 12345u) << "RandomStep stores nothing";
    // A zero result becomes 1.
    EXPECT_EQ(RandomStep(0u), 1u);
}

TEST_F(RandomTest, SeedNormalisation)
{
    struct Case { uint32_t seed; uint32_t state; };
    // Zero becomes 1, and a seed above 0x7FFFFFFF has that value subtracted once: 0xFFFFFFFF gives
    // 0x80000000, which is still above the modulus.
    const Case cases[] = {{0, 1}, {0xFFFFFFFFu, 0x80000000u}, {0x80000000u, 1u}, {42, 42}, {0x7FFFFFFFu, 0x7FFFFFFFu}};
    for (const Case& c : cases) {
        g_randomState = 777;
        EXPECT_EQ(SeedGlobalRandom(c.seed), 777u);
        EXPECT_EQ(g_randomState, c.state) << c.seed;

        RandomGen* gen = RandomGen_newSeeded(5);
        EXPECT_EQ(RandomGen_seed(gen, c.seed), 5u);
        EXPECT_EQ(RandomGen_getSeed(gen), c.state) << c.seed;
        RandomGen_delete(gen);
    }
}

TEST_F(RandomTest, PerContextGenerators)
{
    // A new generator starts from the current global state.
    RandomGen* gen = RandomGen_new();
    EXPECT_EQ(RandomGen_getSeed(gen), 12345u);
    EXPECT_EQ(RandomGen_next(gen), kFromStart[0]);
    RandomGen* twin = RandomGen_clone(gen);
    EXPECT_EQ(RandomGen_next(gen), kFromStart[1]);
    EXPECT_EQ(RandomGen_next(twin), kFromStart[1]);
    EXPECT_EQ(g_randomState, 12345u) << "per-context generators leave the global one alone";
    RandomGen_delete(gen);
    RandomGen_delete(twin);

    RandomGen* raw = RandomGen_newSeeded(0);
    EXPECT_EQ(RandomGen_getSeed(raw), 0u) << "newSeeded takes the state as it is";
    RandomGen_delete(raw);
}

TEST(RandomInRange, Cases)
{
    struct Case { int32_t low, high; uint32_t value; int32_t result; };
    // The result is low + value % (high - low + 1), so -5..5 with 12 gives -5 + 1 = -4. Reversed
    // bounds give high. The full 32-bit range has a span that wraps to zero, and there the value
    // is added to low directly.
    const Case cases[] = {
        {5, 3, 0, 3},
        {5, 3, 0xFFFFFFFFu, 3},
        {0, 9, 123, 3},
        {-5, 5, 0, -5},
        {-5, 5, 12, -4},
        {7, 7, 999, 7},
        {0, 1, 0xFFFFFFFFu, 1},
        {-2147483647 - 1, 2147483647, 5, -2147483647 - 1 + 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RandomInRange(c.low, c.high, c.value), c.result) << c.low << ".." << c.high << " v " << c.value;
}

}  // namespace

}  // namespace random_test
