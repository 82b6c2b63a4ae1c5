// Stand-in for the draw-command queue until the queue and its renderer exist:
// screen commands are recorded (so their producers can be checked) and
// deletions happen at once, since no renderer can still hold the object.
#pragma once

#include <vector>

#include "graphics/queue/draw_queue.h"

enum class StandinCommandKind { Line, Rect, Image, FilledImage, FontChar, CopyToImage, SetMipmap };

struct StandinDrawCommand {
    StandinCommandKind kind;
    KMX_DrawImage* image;
    const Glyph* glyph;
    ColorMap* colorMap;
    int x1, y1, x2, y2;  // line ends, or the image position in x1, y1
    Rect rect;
    Color colour;
    DrawMode mode;
    int scale;
    int scaleMode;
    int dest;
    int thickness;
};

// The commands recorded so far.
const std::vector<StandinDrawCommand>& StandinQueue_commands(void);
// Forgets them, releasing the colour-map references they hold.
void StandinQueue_clear(void);
