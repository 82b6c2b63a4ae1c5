// Battle input buffers: every side's input is delayed by the netplay input
// delay (0 without netplay), so local and remote input take effect alike.
#pragma once

#include <cstdint>

struct BattleInputBuffer {
    uint8_t* data;
    uint32_t size;
    uint32_t start;
    uint32_t count;
};

extern BattleInputBuffer g_battleInputBuffers[2];

void SetupBattleInputBuffers(void);
void FreeBattleInputBuffers(void);
bool PushBattleInput(BattleInputBuffer* buffer, uint8_t bits);
bool PopBattleInput(BattleInputBuffer* buffer, uint8_t* out);
BattleInputBuffer* BattleInputBufferOf(int player);
