// The ring of rendered credits blocks that covers the credits area while the
// text scrolls: blocks are built below the end as the text rises and above
// the start as it sinks, and freed once they have left the area.
#pragma once

#include <cstdint>

constexpr int CREDITS_RING_SLOTS = 32;
// Start = end means empty, so the ring holds one block less than its slots.
constexpr int CREDITS_RING_MAX_BLOCKS = CREDITS_RING_SLOTS - 1;

struct CreditsBlock {
    void* frame;
    int entry;  // the string-table entry it was built from (-1: none)
    int height;
};

struct CreditsRing {
    CreditsBlock slots[CREDITS_RING_SLOTS];
    int start, end;
    int offset;  // how far the start block's top lies above the area's top
    int total;   // the height of the blocks held
};

// Where the blocks come from: `build` renders the next non-empty entry from
// *index in the direction (+1 or -1) and moves the index past it; false
// when none was built (an entry it could not use, or none left), the index
// moved past what it looked at; `release` frees a block's frame.
struct CreditsBlockSource {
    void* context;
    int entryCount;
    bool (*build)(void* context, int* index, int direction, CreditsBlock* out);
    void (*release)(void* context, void* frame);
};

int CreditsRing_count(const CreditsRing* ring);
const CreditsBlock* CreditsRing_at(const CreditsRing* ring, int i);  // i from the start
void CreditsRing_reset(CreditsRing* ring, const CreditsBlock& first);
// Moves the text by step pixels (positive: up) and builds and frees blocks
// so that the area of the given height stays covered.
void CreditsRing_scroll(CreditsRing* ring, int step, int areaHeight, const CreditsBlockSource* source);
void CreditsRing_free(CreditsRing* ring, const CreditsBlockSource* source);

// The speed rule after a move: with the text pulled down beyond a twentieth
// of the area a downward roll slows; once its end has risen above the bottom
// margin (a twenty-fifth) an upward roll slows. `bottom` is where the text
// ended before the move. Gives the scrolling flag.
int CreditsSpeedAfterMove(int* speed, int offset, int bottom, int areaHeight, int scrolling);
