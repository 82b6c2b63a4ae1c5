// The consumer of the draw-command queue, on the main thread: one pass pops
// and executes every published command on the screen surfaces, records the
// dirty box, presents the frame and wakes producers waiting for room.
#pragma once

#include <cstdint>

struct Glyph;

// One renderer pass (main thread only).
void KMX_ProcessDrawQueue(void);
// Drains the queue without drawing (shut-down): deletions and signals are
// still carried out so that nothing leaks and no thread stays blocked.
void KMX_DiscardDrawQueue(void);

// The font of the frames-per-second overlay (the main game font). Empty
// slots mean no font: the overlay is not drawn.
struct FpsOverlayFont {
    bool (*ready)(void);
    const Glyph* (*glyph)(uint32_t code);
    void (*maxExtent)(int16_t* width, int16_t* height);
};
void KMX_SetFpsOverlayFont(const FpsOverlayFont& font);
// The main game font, which the overlay uses unless told otherwise.
extern const FpsOverlayFont KMX_GameFontForFps;

// The frame-rate measurement: the effective rate last measured (frames per
// second over the last interval) and the one last drawn on the overlay.
struct KMX_FpsOverlayState {
    uint32_t previousTime;
    uint32_t accumulated;
    int effective;
    int drawn;
    int frameCounter;
};
extern KMX_FpsOverlayState KMX_FpsOverlay;
