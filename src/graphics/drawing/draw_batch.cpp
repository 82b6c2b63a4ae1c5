/*
 * Forwards the batch brackets and the wait for the renderer to the command queue.
 */
#include "graphics/drawing/draw_batch.h"

#include "graphics/queue/command_ring.h"
#include "graphics/queue/draw_queue.h"

void BeginDrawBatch(void) { KMX_DCQ_BeginBatch(); }

void EndDrawBatch(void) { KMX_DCQ_EndBatch(); }

void WaitForDrawQueue(void) { KMX_QueueSignalAndWait(); }
