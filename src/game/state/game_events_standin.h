// Stand-in for the timed game events until their handlers exist: the event
// script is set up and events are dispatched by name, and the 18 C handlers
// that scripts reach through the table "custom" do nothing yet.
#pragma once

#include <cstdint>

int InitGameEvents(void);
void UninitGameEvents(void);
void AddGameStartEvents(void);
void EventHandler(uint8_t id);
