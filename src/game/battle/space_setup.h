// Setting up and tearing down the space of a battle or of hyperspace flight.
#pragma once

int InitSpace(void);
void UninitSpace(void);
// Hyperspace flight's steps of the space set-up, filled in by the hyperspace
// code (empty slots: nothing happens): its graphics load when hyperspace
// space is set up, the ambient frames go back when it is torn down, and the
// first frame is drawn before the battle loop starts.
struct HyperspaceSpaceHooks {
    void (*loadGraphics)(void);
    void (*restoreAmbientFrames)(void);
    void (*firstFrame)(void);
};
extern HyperspaceSpaceHooks g_hyperspaceSpaceHooks;
