// Stand-in for the screen frame until it is drawn: the space window's
// context is selected without a clip and border pieces draw nothing.
#pragma once

void SetSpaceWindowContext(void);
void DrawBorderPiece(int n);
