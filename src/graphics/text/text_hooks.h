// What fonts and text need of the game above them: the game's abort flag,
// input polling and the menu sounds. The program fills the table at start-up;
// an empty slot means "no" (not aborting, cancel not held) or does nothing.
#pragma once

struct TextGameHooks {
    bool (*abortRequested)(void);      // the abort flag of the activity word
    void (*pollInput)(void);           // refreshes the held-input snapshot
    bool (*cancelHeld)(void);          // the menu control "cancel" is held
    void (*playMenuEffect)(int sound); // one of the menu sounds
};

void TextGameHooks_install(const TextGameHooks& hooks);
const TextGameHooks& TextGameHooks_current(void);
