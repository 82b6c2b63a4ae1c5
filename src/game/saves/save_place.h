// What a saved game asks of the solar-system visit: whether the flagship is
// in a system or in orbit, the orbited world's name, and bringing the
// system's location and groups up to date before saving. The defaults ask
// the visit model; tests install their own answers.
#pragma once

#include <cstddef>

struct SavePlaceHooks {
    bool (*inSystem)(void);
    bool (*inOrbit)(void);
    // The name of the orbited world (or the system's), cut to `size` - 1.
    void (*worldName)(char* out, size_t size);
    // Stores the flagship's place in the system into the interplanetary
    // fields of the game globals.
    void (*saveSystemLocation)(void);
    // Stores the system's alien groups into the group files.
    void (*storeSystemGroups)(void);
};

SavePlaceHooks DefaultSavePlaceHooks(void);
extern SavePlaceHooks g_savePlaceHooks;
