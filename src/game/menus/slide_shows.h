// The game's fixed presentations framed by screen fades, the title screen
// shown while the kernel loads, the ship-spin presentation and the loading
// bar.
#pragma once

#include <cstdint>

#include "core/runtime/timing.h"
#include "media/sound/music_speech.h"

// Set by the setup menu when its settings need the content reloaded; the
// loading bar is drawn only while it is set.
extern bool g_reloadPending;
extern uint16_t LoadingBarStep;

void ShowLogoSlides(void);
void ShowIntroSlides(void);
void ShowEndingSlides(void);
void ShowDefeatSlides(int kind);
void ShowDrumallSlides(void);
// Plays the reload slides while the content and the kernel graphics are
// loaded again (the reloader the kernel installs; none: nothing reloads).
void ShowReloadSlides(void);
void SetContentReloader(void (*reload)(void));
void ShowTitleScreen(void (*work)(TimeCount fadeEnd));
void PlayShipSpinSlides(int speciesIndex, MusicHandle* music);
void StepLoadingBar(void);
// The defeat presentation of a kind, and the rectangle of a loading bar step
// (x, y, width, height), for tests.
const char* DefeatSlidesKey(int kind);
void LoadingBarRect(int step, int* x, int* y, int* w, int* h);

// What the presentations are played with (ShowPresentation by default; tests
// record the keys).
void SetPresentationPlayer(int (*player)(const char* key));
