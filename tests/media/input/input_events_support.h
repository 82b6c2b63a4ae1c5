// Synthetic SDL events and cell helpers for the input tests.
#pragma once

#include <SDL.h>

#include "media/input/vcontrol.h"

namespace inputtest {

// Builds zeroed SDL keyboard and text events for tests to hand to the input layer, and splits a
// control cell into its held count and its press latch.
inline SDL_Event KeyEvent(Uint32 type, SDL_Keycode sym, Uint16 mod = 0, Uint8 repeat = 0)
{
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

inline SDL_Event KeyDown(SDL_Keycode sym, Uint16 mod = 0) { return KeyEvent(SDL_KEYDOWN, sym, mod); }
inline SDL_Event KeyUp(SDL_Keycode sym, Uint16 mod = 0) { return KeyEvent(SDL_KEYUP, sym, mod); }

inline SDL_Event TextEvent(const char* bytes, size_t n)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // Stops at the size of SDL's text array; a text that fills it has no terminating zero.
    for (size_t i = 0; i < n && i < sizeof e.text.text; ++i)
        e.text.text[i] = bytes[i];
    return e;
}

// Masks off the latch, which can outlast the release of the key.
inline int Held(const ControlState& cell) { return cell.load() & kControlHeldMask; }
inline bool Latched(const ControlState& cell) { return (cell.load() & kControlPressLatch) != 0; }

}  // namespace inputtest
