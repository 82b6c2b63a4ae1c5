// The game's pseudo-random generators: one global generator and any number
// of per-context ones, all the Park-Miller minimal-standard generator
// computed with Schrage's method in 32-bit arithmetic. The exact sequence
// matters: seeded star maps and worlds depend on it.
#pragma once

#include <cstdint>

// The seed-type rule reads the seed-type option (g_optSeedType, set by the
// option parser) and the game seed, which the game kernel copies from its
// flagship record into g_randomGameSeed whenever that changes. With seed
// type 1 and a game seed from 3 to 0x7FFFFFFC, the game seed takes the
// multiplier's place in every step.
extern uint32_t g_randomGameSeed;

// The state of GlobalRandom; 12345 at program start.
extern uint32_t g_randomState;

struct RandomGen;

uint32_t GlobalRandom(void);
// Sets the global state (0 becomes 1, a negative seed s becomes
// s - 0x7FFFFFFF) and returns the previous state.
uint32_t SeedGlobalRandom(uint32_t seed);
// One generator step applied to `value`, stored nowhere.
uint32_t RandomStep(uint32_t value);

RandomGen* RandomGen_new(void);
RandomGen* RandomGen_newSeeded(uint32_t state);
RandomGen* RandomGen_clone(const RandomGen* gen);
void RandomGen_delete(RandomGen* gen);
uint32_t RandomGen_next(RandomGen* gen);
uint32_t RandomGen_seed(RandomGen* gen, uint32_t seed);
uint32_t RandomGen_getSeed(const RandomGen* gen);

// Maps `value` into low..high: high when low > high, else
// low + value mod (high - low + 1). The full 32-bit range gives low + value.
int32_t RandomInRange(int32_t low, int32_t high, uint32_t value);
