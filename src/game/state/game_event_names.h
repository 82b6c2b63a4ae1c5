// The 18 timed game events by id and name.
#pragma once

constexpr int NUM_GAME_EVENTS = 18;

// 0-17, or -1 for a name that is not an event's.
int EventIdByName(const char* name);
// The event's name, or null above 17.
const char* EventName(int id);
