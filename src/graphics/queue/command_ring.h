// The draw-command queue: a ring of DCQ_MAX commands under the recursive
// mutex "DCQ". Producers (the game thread) append; the renderer on the main
// thread pops. Commands queued inside a batch become visible to the
// renderer together at the outermost end of the batch. A producer that
// finds the ring full publishes everything and sleeps on "DCQ empty" until
// the renderer has drained it; the consumer thread itself never sleeps: it
// drains the ring by running a renderer pass instead.
#pragma once

#include <cstdint>

#include "graphics/queue/draw_command.h"

constexpr int DCQ_MAX = 0x4000;

void KMX_DCQ_Init(void);
void KMX_DCQ_Uninit(void);
// True between KMX_DCQ_Init and KMX_DCQ_Uninit.
bool KMX_DCQ_IsOpen(void);
// Makes the calling thread the consumer (KMX_DCQ_Init does so for its
// caller).
void KMX_DCQ_SetConsumerThread(void);
bool KMX_DCQ_IsConsumerThread(void);
// Returns holding the lock once more, after waiting while the ring has no
// room for n more commands. n = -1 just locks.
void KMX_DCQ_LockForRoom(int n);
void KMX_DCQ_Unlock(void);
void KMX_DCQ_BeginBatch(void);
void KMX_DCQ_EndBatch(void);
void KMX_DCQ_UnbatchAll(void);
void KMX_DCQ_Push(const DrawCommand* command);
// The oldest published command; false when none is published.
bool KMX_DCQ_Pop(DrawCommand* out);
void KMX_DCQ_Clear(void);
// The entry of every producer: brings the screen clip in line with the
// current context's clip before a drawing command, then pushes. Without a
// queue (graphics not open) nothing can be drawn and nothing queued can
// still use an object: deletions happen at once, the rest is dropped.
void KMX_DCQ_Enqueue(const DrawCommand* command);

// Published commands, commands in the ring (published or batched), the
// batch depth; each read under the lock.
int KMX_DCQ_Size(void);
int KMX_DCQ_FullSize(void);
int KMX_DCQ_BatchDepth(void);
// Wakes producers waiting for room (the renderer, after every pass).
void KMX_DCQ_BroadcastEmpty(void);
