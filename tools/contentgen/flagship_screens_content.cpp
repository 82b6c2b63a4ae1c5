// Texts of the flagship's panel screens: the devices list (149-177), the
// cargo screen (178-187) and the trader's sale of rainbow-world locations
// (188-191).
#include "content_tree.h"

const char* FlagshipScreensGameString(int index)
{
    // The position in this list is the string's number less 149, so 176 reads entry 27, "Glowing
    // Rod". Unused numbers need their filler, or every later text would move down by one.
    static const char* const kTexts[] = {
        "DEVICES",  // 149
        "Portal Spawner", "Talking Pet", "Hollek Bomb", "Sun Device", "Rosy Sphere", "Aqua Helix",  // 150-155
        "Clear Spindle", "Quarrex Shard", "Quarrex Pair", "Quarrex Triad", "Quarrex Whole",  // 156-160
        "Sleeping Maidens", "Zibbit Broadcaster", "Quol Broadcaster", "Unused Device", "Unused Device",  // 161-165
        "Unused Device", "Mevvik Protector", "Egg Case", "Egg Case", "Egg Case",  // 166-170
        "Lyssane Shuttle", "Ganz Beast", "Unused Device", "Portal Key", "Tovvel's Trident",  // 171-175
        "Glowing Rod", "Moon Base",  // 176-177
        "CARGO",  // 178
        "Free",  // 179
        "Common", "Corrosive", "Base Metal", "Noble Gas", "Rare Earth", "Precious", "Radioactive",
        "Exotic",  // 180-187
        "WORLDS",  // 188
        "All paid",  // 189
        "worlds still", "to pay for",  // 190-191
    };
    // Stops the build when an entry is missing or extra, also when a lost comma joins two texts
    // into one. Swapped entries still pass.
    static_assert(sizeof kTexts / sizeof *kTexts == 191 - 149 + 1);
    return index >= 149 && index <= 191 ? kTexts[index - 149] : nullptr;
}
