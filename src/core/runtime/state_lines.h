// State lines for the walks that drive the built program on an X server:
// with VRN_STATE_LINES=1 in the environment the program logs, as it runs,
// what a walk steers by ("State: <topic> frame=<n> ms=<clock> <fields>", the
// clock being the machine's monotonic one in milliseconds): the keys the
// input loop takes, the flagship's place and heading in a solar system, the
// lander's on a surface, the flagship's place in hyperspace, the battle
// loop's frames, the groups flying in a solar system. Off otherwise, and then nothing is computed.
#pragma once

#include <cstdint>

enum StateTopic {
    STATE_INPUT,   // the menu and flight keys an input poll took
    STATE_IP,      // the flagship in a solar system
    STATE_WORLDS,  // the worlds shown in a solar system
    STATE_LANDER,  // the lander on a surface
    STATE_HYPER,   // the flagship in hyperspace or quasispace
    STATE_BATTLE,  // the frames of the battle loop (battles and hyperspace)
    STATE_GROUPS,  // the groups flying in a solar system
    STATE_TOPICS,
};

// Whether the environment asks for state lines (read once).
bool StateLinesOn(void);
// Logs "State: <topic> frame=<frame> ms=<clock> <text>" when `text` differs from the
// last line of the topic, or `every` frames after it (0: only on change).
void LogStateLine(StateTopic topic, uint32_t frame, uint32_t every, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));
