// The visit to the home starbase: the commander's talks, the starbase menu
// and the time that passes while the base works on the flagship.
#pragma once

#include <cstdint>

struct MenuLoopState;
struct Frame;

void VisitStarbase(void);
void CompleteBombInstallation(void);
int DoStarbaseMenu(MenuLoopState* state);
void PassStarbaseTime(void);
// old 255 draws all four captions.
void DrawStarbaseMenuItems(int oldItem, int newItem);
void AnimateStarbase(MenuLoopState* state, Frame* frame);
// The centre of the interplanetary view, where the flagship is put after
// the bomb was fitted.
void InterplanetaryCentre(int* x, int* y);
