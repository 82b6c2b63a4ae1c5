// The record the starbase menu, the outfit screen and the shipyard share
// for one visit: each runs as the input function of the same loop state.
#pragma once

#include <cstdint>

#include "game/ui/input_loop.h"
#include "core/runtime/timing.h"
#include "graphics/frames/geometry.h"

struct Drawable;
struct Font;
struct AudioSample;
using MusicHandle = AudioSample*;
struct StringTable;

struct StarbaseMenuState {
    MenuLoopState base;
    uint16_t initialised;  // 0: the next call draws the screen anew
    uint8_t item;          // starbase: the menu item, kept through the sub-screens
    uint8_t mode;          // outfit: the mode
    uint8_t menuItem;      // outfit and shipyard: the item of their own menu
    Drawable* picture;     // starbase picture, parts menu or hangar
    MusicHandle* music;
    Frame* animFrame;
    Point animOrigin;
    TimeCount animDue;
    uint16_t slotCursor;       // outfit: the slot of the cursor
    uint8_t partKind;          // outfit: the kind shown in the part choice
    Drawable* partPictures;    // outfit: "graphics.outfitmodules"
    Drawable* shipPicture;     // outfit: "graphics.outfit", the flagship under its parts
    Font* moduleFont;
    uint8_t bay;               // shipyard: the cursor, a bay 0-11 or the crew place
    uint16_t pick;             // shipyard: 0x100 while picked; low byte the list entry
    uint8_t listShown;         // shipyard: 0 new, 1 stored
    uint8_t listRemembered;
    uint8_t column;            // shipyard: the column kept on the crew place
    StringTable* hangarMaps;   // shipyard: "colortable.hangar"
    uint16_t hangarMap;
    TimeCount hangarDue;
    bool fromStarbaseMenu;
};

// Starbase menu items.
enum StarbaseMenuItem : uint8_t { STARBASE_TALK, STARBASE_OUTFIT, STARBASE_SHIPYARD, STARBASE_LEAVE };

// The conversation calls the starbase makes, filled by the kernel; tests
// install their own. Empty slots do nothing.
struct StarbaseServices {
    int (*startConversation)(int id);
    void (*setCommIntroMode)(int mode, uint32_t ticks);
};
extern StarbaseServices g_starbaseServices;
