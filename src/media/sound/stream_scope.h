// The oscilloscope: a ring of recently queued sample data per streaming
// source, and the trace the dialogue screen draws from it.
#pragma once

#include <cstdint>

// Appends the decoder buffer's first `bytes` to the source's ring.
void AddScopeData(int source, uint32_t bytes);
// Fills points[0..width) with one vertical coordinate (0..height-1) each;
// false when no stream can be graphed.
bool GraphForegroundStream(uint8_t* points, int width, int height, bool wantSpeech);
// Puts the auto-scaling back to its start values.
void ResetScopeScale(void);
