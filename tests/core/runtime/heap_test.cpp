/*
 * Checks a heap that holds pointers to items owned by the test: the order of pops, removal from
 * any position, and the growth and shrinking of its capacity. The items sit in vectors that must
 * not reallocate while the heap points into them.
 */
#include "core/runtime/heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace heap_test {

namespace {

// Order comes from key alone; the tests start heapIndex at zero and never read it.
struct Item {
    uint32_t heapIndex;
    int key;
};

// Compares instead of subtracting, which could overflow for keys far apart. The smallest key pops
// first.
int CompareItems(const void* a, const void* b)
{
    int ka = static_cast<const Item*>(a)->key;
    int kb = static_cast<const Item*>(b)->key;
    return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

TEST(Heap, PopsInOrderAfterAddsAndRemoves)
{
    // The fixed seed gives the same keys on every run.
    std::mt19937 rng(7);
    std::vector<Item> items(200);
    for (size_t i = 0; i < items.size(); ++i)
        items[i].key = static_cast<int>(rng() % 1000);

    Heap* heap = Heap_new(CompareItems, 4, 4, 0.8);
    for (Item& it : items)
        Heap_add(heap, &it);
    // Remove every third item from wherever it sits.
    std::vector<int> expected;
    // Indices 0, 3, ... 198 go, which is 67 items, and 133 stay.
    for (size_t i = 0; i < items.size(); ++i) {
        if (i % 3 == 0)
            Heap_remove(heap, &items[i]);
        else
            expected.push_back(items[i].key);
    }
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(Heap_count(heap), expected.size());

    std::vector<int> popped;
    while (Heap_hasMore(heap)) {
        const Item* first = static_cast<const Item*>(Heap_first(heap));
        const Item* item = static_cast<const Item*>(Heap_pop(heap));
        // Looking at the first item must not remove it, so the pop returns the same pointer.
        ASSERT_EQ(first, item);
        popped.push_back(item->key);
    }
    EXPECT_EQ(popped, expected);
    EXPECT_EQ(Heap_pop(heap), nullptr);
    EXPECT_EQ(Heap_first(heap), nullptr);
    Heap_delete(heap);
}

TEST(Heap, RemoveOfLastAndSiftUpCases)
{
    // Layout after adding 0, 10, 1, 11, 12, 2, 3: removing 11 (a leaf of
    // the left subtree) moves 3 there, which must sift up past 10.
    std::vector<Item> items = {{0, 0}, {0, 10}, {0, 1}, {0, 11}, {0, 12}, {0, 2}, {0, 3}};
    Heap* heap = Heap_new(CompareItems, 8, 8, 0.8);
    for (Item& it : items)
        Heap_add(heap, &it);
    // The array becomes 0, 3, 1, 10, 12, 2 once 3 has changed places with 10.
    Heap_remove(heap, &items[3]);
    Heap_remove(heap, &items[5]);  // key 2, now in the last position
    std::vector<int> popped;
    while (Heap_hasMore(heap))
        popped.push_back(static_cast<const Item*>(Heap_pop(heap))->key);
    EXPECT_EQ(popped, (std::vector<int>{0, 1, 3, 10, 12}));
    Heap_delete(heap);
}

TEST(Heap, CapacityGrowsAndShrinks)
{
    std::vector<Item> items(17);
    for (size_t i = 0; i < items.size(); ++i)
        items[i].key = static_cast<int>(i);
    Heap* heap = Heap_new(CompareItems, 4, 4, 0.8);
    EXPECT_EQ(Heap_capacity(heap), 4u);
    for (int i = 0; i < 4; ++i)
        Heap_add(heap, &items[i]);
    EXPECT_EQ(Heap_capacity(heap), 4u);
    Heap_add(heap, &items[4]);
    EXPECT_EQ(Heap_capacity(heap), 8u) << "a fifth object doubles the capacity";
    // At capacity 8 (threshold 4) it never shrinks.
    while (Heap_count(heap) > 1)
        Heap_pop(heap);
    EXPECT_EQ(Heap_capacity(heap), 8u);
    // Empties the heap, so that the same items can be added again below.
    Heap_pop(heap);

    for (int i = 0; i < 9; ++i)
        Heap_add(heap, &items[i]);
    EXPECT_EQ(Heap_capacity(heap), 16u);
    Heap_pop(heap);  // 8 left
    Heap_pop(heap);  // 7 left: not below the threshold 7
    EXPECT_EQ(Heap_capacity(heap), 16u);
    // 0.8 of the halved capacity 8 is 6.4: seven items are still above that, six are below.
    Heap_pop(heap);  // 6 left: halves
    EXPECT_EQ(Heap_capacity(heap), 8u);
    Heap_delete(heap);

    // A requested capacity of 0 becomes 1, since doubling 0 would never make room.
    Heap* tiny = Heap_new(CompareItems, 0, 0, 0.8);
    EXPECT_EQ(Heap_capacity(tiny), 1u);
    Heap_add(tiny, &items[0]);
    Heap_add(tiny, &items[1]);
    EXPECT_EQ(Heap_count(tiny), 2u);
    Heap_delete(tiny);
    // The requested 5 is rounded up to 8, the next power of two.
    Heap* sized = Heap_new(CompareItems, 5, 2, 0.8);
    EXPECT_EQ(Heap_capacity(sized), 8u);
    Heap_delete(sized);
}

}  // namespace

}  // namespace heap_test
