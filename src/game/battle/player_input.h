// The two battle sides' input contexts.
#pragma once

#include <cstdint>

struct PlayerInputContext;

// Control byte per side: low nibble 1 human, 2 or 6 computer, 8 network.
extern uint8_t g_playerControl[2];
extern PlayerInputContext* PlayerInput[2];

bool SetPlayerInput(uint16_t side);
bool SetPlayerInputAll(void);
void ClearPlayerInput(uint16_t side);
void ClearPlayerInputAll(void);
