/*
 * Defines functions of the same names as the real queue, so a program links one or the other.
 * Drawing calls append a record to one global list, which can be inspected and then cleared;
 * nothing is drawn. Mipmap changes and deletions act at once instead of being recorded. The list
 * has no lock, so its callers must not run at the same time.
 */
#include "graphics/queue/draw_queue_standin.h"

#include "core/runtime/memory.h"
#include "graphics/frames/color_map.h"
#include "graphics/frames/draw_image.h"
#include "graphics/video/video_driver.h"

static std::vector<StandinDrawCommand> g_commands;

// Fields a producer doesn't set stay zero or null, and both KMX_QueueDeleteImage and
// StandinQueue_clear search the records by testing such pointers.
static StandinDrawCommand Blank(StandinCommandKind kind)
{
    StandinDrawCommand c{};
    c.kind = kind;
    return c;
}

void KMX_QueueLine(int x1, int y1, int x2, int y2, Color colour, DrawMode mode, int dest, uint8_t thickness)
{
    StandinDrawCommand c = Blank(StandinCommandKind::Line);
    c.x1 = x1; c.y1 = y1; c.x2 = x2; c.y2 = y2;
    c.colour = colour; c.mode = mode; c.dest = dest; c.thickness = thickness;
    g_commands.push_back(c);
}

void KMX_QueueRect(const Rect* rect, Color colour, DrawMode mode, int dest)
{
    StandinDrawCommand c = Blank(StandinCommandKind::Rect);
    // The screen size is resolved at recording time, so a later change of size leaves the record
    // as it is.
    c.rect = rect ? *rect : Rect{{0, 0}, {int16_t(ScreenWidth), int16_t(ScreenHeight)}};
    c.colour = colour; c.mode = mode; c.dest = dest;
    g_commands.push_back(c);
}

void KMX_QueueImage(KMX_DrawImage* image, int x, int y, int scale, int scaleMode, ColorMap* colorMap, DrawMode mode, int dest)
{
    StandinDrawCommand c = Blank(StandinCommandKind::Image);
    c.image = image; c.x1 = x; c.y1 = y;
    // Scale 256 is recorded as 0, as the real queue stores it, so a check sees the same value from
    // either.
    c.scale = scale == 256 ? 0 : scale;
    // The record takes over the caller's reference to the colour map and keeps it until
    // StandinQueue_clear.
    c.scaleMode = scaleMode; c.colorMap = colorMap; c.mode = mode; c.dest = dest;
    g_commands.push_back(c);
}

void KMX_QueueFilledImage(KMX_DrawImage* image, int x, int y, int scale, int scaleMode, Color colour, DrawMode mode, int dest)
{
    StandinDrawCommand c = Blank(StandinCommandKind::FilledImage);
    c.image = image; c.x1 = x; c.y1 = y;
    c.scale = scale == 256 ? 0 : scale;
    c.scaleMode = scaleMode; c.colour = colour; c.mode = mode; c.dest = dest;
    g_commands.push_back(c);
}

void KMX_QueueFontChar(const Glyph* glyph, KMX_DrawImage* backing, int x, int y, DrawMode mode, int dest)
{
    StandinDrawCommand c = Blank(StandinCommandKind::FontChar);
    // The backing image shares the image field, so deleting it clears the record here too.
    c.glyph = glyph; c.image = backing; c.x1 = x; c.y1 = y; c.mode = mode; c.dest = dest;
    g_commands.push_back(c);
}

void KMX_QueueCopyToImage(KMX_DrawImage* image, const Rect* rect, int source)
{
    StandinDrawCommand c = Blank(StandinCommandKind::CopyToImage);
    c.image = image;
    // A null rect is recorded as the zero rectangle, not as the whole screen as in KMX_QueueRect.
    if (rect)
        c.rect = *rect;
    // This kind has no target screen, so dest holds the source screen instead.
    c.dest = source;
    g_commands.push_back(c);
}

void KMX_QueueSetMipmap(KMX_DrawImage* image, KMX_DrawImage* mipmap, int hotX, int hotY)
{
    // No renderer runs the command later, so it takes effect now.
    KMX_DrawImage_SetMipmap(image, mipmap, hotX, hotY);
}

bool KMX_QueueDeleteImage(KMX_DrawImage* image)
{
    if (!image)
        return false;
    // The image is freed right away, so records that name it are set to null first; otherwise a
    // later look at the list would follow a dangling pointer. The records themselves stay, so the
    // number and order of commands don't change.
    for (StandinDrawCommand& c : g_commands)
        if (c.image == image)
            c.image = nullptr;
    KMX_DrawImage_Delete(image);
    return true;
}

bool KMX_QueueDeleteData(void* block)
{
    if (!block)
        return false;
    HFree(block);
    return true;
}

// Returns the live list, not a copy: later queue calls can move its elements, so pointers into it
// don't last.
const std::vector<StandinDrawCommand>& StandinQueue_commands(void) { return g_commands; }

void StandinQueue_clear(void)
{
    // The references have to go before the records, which hold the only pointers to them here.
    for (StandinDrawCommand& c : g_commands)
        if (c.colorMap)
            ReleaseColorMap(c.colorMap);
    g_commands.clear();
}
