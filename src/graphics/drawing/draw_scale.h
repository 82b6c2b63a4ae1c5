// The global draw scale (256 = 1:1) and scale mode (1 nearest, 2 bilinear,
// other trilinear) that stamps and filled rectangles are drawn with.
#pragma once

int SetDrawScale(int scale);
int GetDrawScale(void);
int SetDrawScaleMode(int mode);
int GetDrawScaleMode(void);
