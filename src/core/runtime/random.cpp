/*
 * Produces repeatable pseudo-random numbers by passing a 32-bit state through one step function
 * and keeping the result as the next state. The global generator and the heap-allocated ones share
 * that step. Equal states therefore give equal sequences while g_optSeedType and g_randomGameSeed
 * stay the same.
 */
#include "core/runtime/random.h"

#include "core/runtime/memory.h"
#include "core/options/option_globals.h"

uint32_t g_randomGameSeed = 0;
uint32_t g_randomState = 12345;

struct RandomGen {
    uint32_t state;
};

static constexpr uint32_t kModulus = 0x7FFFFFFF;

uint32_t RandomStep(uint32_t x)
{
    uint32_t v;
    const uint32_t s = g_randomGameSeed;
    if (g_optSeedType == 1 && s >= 3 && s <= 0x7FFFFFFC) {
        const uint32_t q = kModulus / s;
        const uint32_t r = kModulus % s;
        v = s * (x % q) - r * (x / q);
    } else {
        // For x = 127773 the quotient is 1 and the remainder 0, so v wraps to -2836 and the
        // subtraction below gives 2147480813. Adding the modulus would give 2147480811 and change
        // the sequence.
        v = 16807u * (x % 127773u) - 2836u * (x / 127773u);
    }
    // A negative result is brought back by subtracting the modulus with
    // wrap-around; the sequence the game relies on is built this way.
    if (static_cast<int32_t>(v) < 0)
        v -= kModulus;
    // Zero times any multiplier stays zero, so a zero state would repeat for ever.
    if (v == 0)
        v = 1;
    return v;
}

static uint32_t NormaliseSeed(uint32_t seed)
{
    if (seed == 0)
        return 1;
    if (static_cast<int32_t>(seed) < 0)
        return seed - kModulus;
    return seed;
}

uint32_t GlobalRandom(void)
{
    g_randomState = RandomStep(g_randomState);
    return g_randomState;
}

uint32_t SeedGlobalRandom(uint32_t seed)
{
    uint32_t old = g_randomState;
    g_randomState = NormaliseSeed(seed);
    return old;
}

RandomGen* RandomGen_new(void) { return RandomGen_newSeeded(12345); }

// Stores the state as given, unlike RandomGen_seed, so that a clone continues exactly where its
// source stands.
RandomGen* RandomGen_newSeeded(uint32_t state)
{
    RandomGen* gen = static_cast<RandomGen*>(HMalloc(sizeof(RandomGen)));
    gen->state = state;
    return gen;
}

RandomGen* RandomGen_clone(const RandomGen* gen) { return RandomGen_newSeeded(gen->state); }

void RandomGen_delete(RandomGen* gen) { HFree(gen); }

uint32_t RandomGen_next(RandomGen* gen)
{
    gen->state = RandomStep(gen->state);
    return gen->state;
}

uint32_t RandomGen_seed(RandomGen* gen, uint32_t seed)
{
    uint32_t old = gen->state;
    gen->state = NormaliseSeed(seed);
    return old;
}

uint32_t RandomGen_getSeed(const RandomGen* gen) { return gen->state; }

int32_t RandomInRange(int32_t low, int32_t high, uint32_t value)
{
    if (low > high)
        return high;
    // Unsigned arithmetic lets the range cross zero: -5..5 has span 11, and value 13 gives offset
    // 2 and result -3.
    const uint32_t span = static_cast<uint32_t>(high) - static_cast<uint32_t>(low) + 1u;
    // span 0 means all 2^32 values: every value maps onto itself.
    const uint32_t offset = span == 0 ? value : value % span;
    return static_cast<int32_t>(static_cast<uint32_t>(low) + offset);
}
