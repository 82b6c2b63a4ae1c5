// Batch brackets and the wait for the renderer. Commands queued between
// BeginDrawBatch and the outermost EndDrawBatch reach the renderer together.
#pragma once

void BeginDrawBatch(void);
void EndDrawBatch(void);
// Returns when the renderer has executed everything queued before.
void WaitForDrawQueue(void);
