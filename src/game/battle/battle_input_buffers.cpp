/*
 * Keeps a ring of input bytes for each side; a side pushes the byte it has just read and pops the
 * oldest one. Setup must run before the first push, which fails without storage, and its zero
 * bytes create the delay.
 */
#include "game/battle/battle_input_buffers.h"

#include <cerrno>

#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "game/battle/frame_checksums.h"

BattleInputBuffer g_battleInputBuffers[2];

void SetupBattleInputBuffers(void)
{
    const uint32_t delay = g_netplayInputDelay;
    for (BattleInputBuffer& b : g_battleInputBuffers) {
        HFree(b.data);
        // A delay of 3 gives 8 bytes, 3 of them filled below, so the ring has room for 5 more
        // pushes.
        b.size = 2 * delay + 2;
        b.data = static_cast<uint8_t*>(HCalloc(b.size));
        b.start = b.count = 0;
        for (uint32_t i = 0; i < delay; ++i)
            PushBattleInput(&b, 0);
    }
}

void FreeBattleInputBuffers(void)
{
    for (BattleInputBuffer& b : g_battleInputBuffers) {
        HFree(b.data);
        b = BattleInputBuffer{};
    }
}

bool PushBattleInput(BattleInputBuffer* b, uint8_t bits)
{
    if (!b->data || b->count == b->size) {
        LogMessage(log_Error, "NETPLAY:     battleInputBuffer full.\n");
        errno = ENOBUFS;
        return false;
    }
    b->data[(b->start + b->count) % b->size] = bits;
    ++b->count;
    return true;
}

bool PopBattleInput(BattleInputBuffer* b, uint8_t* out)
{
    if (b->count == 0) {
        errno = EAGAIN;
        return false;
    }
    *out = b->data[b->start];
    b->start = (b->start + 1) % b->size;
    --b->count;
    return true;
}

BattleInputBuffer* BattleInputBufferOf(int player) { return &g_battleInputBuffers[player & 1]; }
