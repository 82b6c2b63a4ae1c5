/*
 * Defines the atomic activity word, which starts with no flags set.
 */
#include "game/kernel/game_activity.h"

std::atomic<uint16_t> GameActivity{0};
