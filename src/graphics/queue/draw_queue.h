// The producers of the draw-command queue: each fills one command and
// queues it (KMX_DCQ_Enqueue). Drawing to the screen, copies between
// screens, and deletions of what queued commands may still use.
#pragma once

#include <cstdint>

#include "graphics/frames/geometry.h"
#include "graphics/queue/draw_command.h"

struct KMX_DrawImage;
struct ColorMap;
struct Glyph;

void KMX_QueueLine(int x1, int y1, int x2, int y2, Color colour, DrawMode mode, int dest, uint8_t thickness);
// Null rect = the whole screen.
void KMX_QueueRect(const Rect* rect, Color colour, DrawMode mode, int dest);
// The colour map is a counted reference that travels with the command.
void KMX_QueueImage(KMX_DrawImage* image, int x, int y, int scale, int scaleMode, ColorMap* colorMap, DrawMode mode,
                    int dest);
void KMX_QueueFilledImage(KMX_DrawImage* image, int x, int y, int scale, int scaleMode, Color colour, DrawMode mode,
                          int dest);
void KMX_QueueFontChar(const Glyph* glyph, KMX_DrawImage* backing, int x, int y, DrawMode mode, int dest);
// Null rect = the whole screen.
void KMX_QueueCopy(const Rect* rect, int source, int dest);
void KMX_QueueCopyToImage(KMX_DrawImage* image, const Rect* rect, int source);
void KMX_QueueSetMipmap(KMX_DrawImage* image, KMX_DrawImage* mipmap, int hotX, int hotY);
// False (nothing queued) for null.
bool KMX_QueueDeleteImage(KMX_DrawImage* image);
bool KMX_QueueDeleteData(void* block);
// Queues a signal and returns once the renderer has executed everything
// queued before it; an open batch is published first.
void KMX_QueueSignalAndWait(void);
void KMX_QueueReinitVideo(int driver, uint32_t flags, int width, int height);
void KMX_QueueCallback(DrawCallbackFn function, void* argument);
