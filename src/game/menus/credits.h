// The credits: the credits text rolls over a background picture with music;
// after a won game fifteen species say farewell first, in a dialogue window
// at the top of the screen while the text already scrolls around it. Up and
// down set the speed; select or cancel end the roll, or it ends by itself
// once the text has stopped.
#pragma once

#include <cstdint>

#include "game/menus/credits_ring.h"
#include "game/ui/input_loop.h"
#include "graphics/frames/geometry.h"

struct Drawable;
struct GraphicsContext;

// The conversation calls the farewells make, filled by the kernel; tests
// install their own. Empty slots do nothing.
struct CreditsServices {
    int (*startConversation)(int id);
    void (*setCommIntroMode)(int mode, uint32_t ticks);
    // The oscilloscope and the speech slider switched off (or on again).
    void (*setScopeAndSliderOff)(bool off);
    // The dialogue window's size on the current screen.
    Extent (*dialogueWindowSize)(void);
};
extern CreditsServices g_creditsServices;

// The conversation ids of the farewells, in their order.
constexpr int CREDITS_FAREWELLS = 15;
extern const int kCreditsFarewellOrder[CREDITS_FAREWELLS];

void ShowCredits(bool farewells);

struct CreditsInputState : MenuLoopState {
    int exitKeysArmed;
    int speedKeysOn;
    int endAutomatically;
    TimeCount endTime;
};
int CreditsInput(MenuLoopState* state);
// The input-loop hook: scrolls and shows the credits when an update is due.
void CreditsFrame(void);

// A one-frame drawable filled with the colour, which is also its
// transparent colour key.
Drawable* NewKeyedFrame(int width, int height, Color colour);

// The roll's state, between the set-up and the end of ShowCredits; tests
// look at it.
struct CreditsRoll {
    CreditsRing ring;
    int speed;      // pixels a second, positive scrolls up
    int scrolling;  // 1 while the text moves
    TimeCount nextUpdate;
    int width, height;  // the credits area
    int farewellMode;
    Rect dialogueWindow;
    GraphicsContext* workContext;
    GraphicsContext* drawContext;
    Drawable* workFrame;
    Drawable* background;
    struct StringTable* text;
};
extern CreditsRoll g_creditsRoll;

// The next update's step and the ticks until the update after it, for a
// speed.
void CreditsStep(int speed, int factor, int* step, uint32_t* ticks);
