// Stand-in for the timed game events until their handlers exist: the event
// script is set up and events are dispatched by name; of the 18 C handlers
// that scripts reach through the table "custom" only the daily encounter
// roll and the natural portal's opening and closing act yet.
#pragma once

#include <cstdint>

int InitGameEvents(void);
void UninitGameEvents(void);
void AddGameStartEvents(void);
void EventHandler(uint8_t id);
