/*
 * Keeps a run of rendered blocks in step with the scrolling text. A scroll shifts `offset`, drops
 * at most one block that has left the area on the trailing side, then builds blocks on the other
 * side until the area is covered, the entries run out or the ring is full. `total - offset` is
 * where the text ends, measured from the area's top, so both values must change together with the
 * slots.
 */
#include "game/menus/credits_ring.h"

namespace {

// A C++ remainder keeps the sign of the dividend, so stepping back from slot 0 needs the second
// modulo: -1 gives (-1 + 32) % 32 = 31.
int Wrap(int slot) { return (slot % CREDITS_RING_SLOTS + CREDITS_RING_SLOTS) % CREDITS_RING_SLOTS; }

bool Full(const CreditsRing* ring) { return CreditsRing_count(ring) >= CREDITS_RING_MAX_BLOCKS; }

void Release(const CreditsBlockSource* source, CreditsBlock* block)
{
    if (block->frame && source && source->release)
        source->release(source->context, block->frame);
    *block = CreditsBlock{nullptr, -1, 0};
}

// The text moved up: drop the start block once it has left the top, then
// fill the bottom. The last block stays, so that the ring remembers where
// the text stands even when it has all left the area.
void MoveDown(CreditsRing* r, int areaHeight, const CreditsBlockSource* source)
{
    if (CreditsRing_count(r) > 1 && r->slots[r->start].height <= r->offset) {
        CreditsBlock* b = &r->slots[r->start];
        r->total -= b->height;
        r->offset -= b->height;
        Release(source, b);
        r->start = Wrap(r->start + 1);
    }
    int index = r->start == r->end ? 0 : r->slots[Wrap(r->end - 1)].entry + 1;
    while (r->total - r->offset < areaHeight && index < source->entryCount && !Full(r)) {
        CreditsBlock b{nullptr, -1, 0};
        const int before = index;
        if (!source->build(source->context, &index, 1, &b)) {
            // A failed build may just have skipped an unusable entry, so the loop goes on; with an
            // index that did not move it would repeat for ever.
            if (index <= before)
                break;
            continue;
        }
        r->slots[r->end] = b;
        r->total += b.height;
        r->end = Wrap(r->end + 1);
    }
}

// The text moved down: drop the end block once it lies below the area,
// then fill the top.
void MoveUp(CreditsRing* r, int areaHeight, const CreditsBlockSource* source)
{
    if (CreditsRing_count(r) > 1) {
        const int last = Wrap(r->end - 1);
        if (r->total - r->offset - r->slots[last].height >= areaHeight) {
            r->total -= r->slots[last].height;
            Release(source, &r->slots[last]);
            r->end = last;
        }
    }
    int index = r->start == r->end ? source->entryCount - 1 : r->slots[r->start].entry - 1;
    while (r->offset < 0 && index >= 0 && !Full(r)) {
        CreditsBlock b{nullptr, -1, 0};
        const int before = index;
        if (!source->build(source->context, &index, -1, &b)) {
            if (index >= before)
                break;
            continue;
        }
        r->start = Wrap(r->start - 1);
        r->slots[r->start] = b;
        r->total += b.height;
        // A block put above the start moves the start up by its height, so the offset grows by as
        // much: from -10, a block of 40 gives 30.
        r->offset += b.height;
    }
}

}  // namespace

int CreditsRing_count(const CreditsRing* ring) { return Wrap(ring->end - ring->start); }

const CreditsBlock* CreditsRing_at(const CreditsRing* ring, int i)
{
    if (i < 0 || i >= CreditsRing_count(ring))
        return nullptr;
    return &ring->slots[Wrap(ring->start + i)];
}

void CreditsRing_reset(CreditsRing* ring, const CreditsBlock& first)
{
    *ring = CreditsRing{};
    for (CreditsBlock& b : ring->slots)
        b = CreditsBlock{nullptr, -1, 0};
    ring->slots[0] = first;
    ring->start = 0;
    ring->end = 1;
    ring->total = first.height;
    ring->offset = 0;
}

void CreditsRing_scroll(CreditsRing* ring, int step, int areaHeight, const CreditsBlockSource* source)
{
    ring->offset += step;
    if (step > 0)
        MoveDown(ring, areaHeight, source);
    else if (step < 0)
        MoveUp(ring, areaHeight, source);
}

void CreditsRing_free(CreditsRing* ring, const CreditsBlockSource* source)
{
    while (ring->start != ring->end) {
        Release(source, &ring->slots[ring->start]);
        ring->start = Wrap(ring->start + 1);
    }
    ring->total = 0;
    ring->offset = 0;
}

// Each slowing call takes about a tenth off the speed, and the extra 1 lets small speeds reach
// zero: 50 goes to 44, -50 to -44, 1 to 0. With an area of 500 the limits are an offset below -25
// and more than 20 pixels free under the text.
int CreditsSpeedAfterMove(int* speed, int offset, int bottom, int areaHeight, int scrolling)
{
    int s = *speed;
    if (offset < -(areaHeight / 20)) {
        if (s < 0)
            s = s - s / 10 + 1;
    } else if (areaHeight / 25 < areaHeight - bottom) {
        if (s > 0)
            s = s - (s / 10 + 1);
        scrolling = s != 0;
    } else {
        scrolling = 1;
    }
    *speed = s;
    return scrolling;
}
