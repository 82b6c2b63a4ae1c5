// The game thread, started by the main thread through a deferred spawn
// request under the name "Kelvast2Main", and the activity loop that runs a
// game.
#pragma once

#include "core/runtime/timing.h"

int Kelvast2Main(void* data);

// Makes the game the main menu chose (a new one, or the structures a load
// fills); false when no star map could be made, with the failure logged,
// nothing of the game left and the activity cleared for the menu.
bool SetUpMenuGame(void);

// The main menu's "load" choice, before the game's activity loop: the load
// screen. A game loaded there leaves its load in LastActivity for the
// loaded game's first activity (with the screen frame drawn around the
// space window); going back without a load leaves the abort flag and
// LastActivity 0.
void RunMainMenuLoad(void);

// The main-menu music variant (0-2) drawn when the game thread starts.
extern int g_mainMenuMusicVariant;

// Set by the star map's teleport command: run once at the next pass.
extern void (*PendingGameCallback)(void);

// The screens the activity loop dispatches to. The real ones by default;
// tests install their own.
struct ActivityServices {
    void (*converseWithEncounter)(void);
    void (*visitStarbase)(void);
    void (*completeBombInstallation)(void);
    void (*exploreSolarSystem)(void);
    void (*runHyperspace)(void);  // hyperspace flight inside the battle engine
    int (*startConversation)(int conversationId);
    void (*showDefeatSlides)(int kind);
    bool (*quickLoad)(void);
};
ActivityServices DefaultActivityServices(void);
void ActivityServices_install(const ActivityServices& services);

// One game's activity loop (the game must be set up).
void RunActivityLoop(void);
void HyperspaceFrameCallback(void);
void TitleScreenWork(TimeCount deadline);
