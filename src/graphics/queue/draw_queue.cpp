/*
 * Turns each drawing or cleanup request into a command record on the stack and passes it to
 * KMX_DCQ_Enqueue, which copies it into the ring. Small values are stored in the record, but
 * images, glyphs and callback arguments travel as pointers and must stay alive until the command
 * has run. Deletions therefore go through the same queue, behind the commands that use the object.
 * KMX_QueueSignalAndWait is the one call that waits for earlier commands to be executed.
 */
#include "graphics/queue/draw_queue.h"

#include <SDL.h>

#include "core/runtime/sync.h"
#include "core/runtime/threads.h"
#include "core/startup/startup_globals.h"
#include "graphics/queue/command_ring.h"
#include "graphics/queue/renderer.h"

// The caller must then fill the union member that belongs to the kind, since the renderer picks
// the member by kind alone.
static DrawCommand Blank(uint32_t kind)
{
    DrawCommand c{};
    c.kind = kind;
    return c;
}

// Read when the command is queued, so a mode change still waiting in the queue doesn't alter the
// rectangle.
static Rect WholeScreen(void) { return Rect{{0, 0}, {int16_t(ScreenWidth), int16_t(ScreenHeight)}}; }

void KMX_QueueLine(int x1, int y1, int x2, int y2, Color colour, DrawMode mode, int dest, uint8_t thickness)
{
    DrawCommand c = Blank(DCQ_LINE);
    c.line = DrawLineCommand{x1, y1, x2, y2, colour, mode, dest, thickness};
    KMX_DCQ_Enqueue(&c);
}

void KMX_QueueRect(const Rect* rect, Color colour, DrawMode mode, int dest)
{
    DrawCommand c = Blank(DCQ_RECT);
    c.rect = DrawRectCommand{rect ? *rect : WholeScreen(), colour, mode, dest};
    KMX_DCQ_Enqueue(&c);
}

void KMX_QueueImage(KMX_DrawImage* image, int x, int y, int scale, int scaleMode, ColorMap* colorMap, DrawMode mode,
                    int dest)
{
    DrawCommand c = Blank(DCQ_IMAGE);
    // No reference is added for colorMap: the caller's own goes with the command and must not be
    // released by the caller as well.
    c.image = DrawImageCommand{image, x, y, dest, colorMap, Color{}, mode, scale == 256 ? 0 : scale, scaleMode};
    KMX_DCQ_Enqueue(&c);
}

void KMX_QueueFilledImage(KMX_DrawImage* image, int x, int y, int scale, int scaleMode, Color colour, DrawMode mode,
                          int dest)
{
    DrawCommand c = Blank(DCQ_FILLEDIMAGE);
    c.image = DrawImageCommand{image, x, y, dest, nullptr, colour, mode, scale == 256 ? 0 : scale, scaleMode};
    KMX_DCQ_Enqueue(&c);
}

void KMX_QueueFontChar(const Glyph* glyph, KMX_DrawImage* backing, int x, int y, DrawMode mode, int dest)
{
    DrawCommand c = Blank(DCQ_FONTCHAR);
    c.fontChar = DrawFontCharCommand{glyph, backing, x, y, mode, dest};
    KMX_DCQ_Enqueue(&c);
}

void KMX_QueueCopy(const Rect* rect, int source, int dest)
{
    DrawCommand c = Blank(DCQ_COPY);
    c.copy = DrawCopyCommand{rect ? *rect : WholeScreen(), source, dest};
    KMX_DCQ_Enqueue(&c);
}

void KMX_QueueCopyToImage(KMX_DrawImage* image, const Rect* rect, int source)
{
    DrawCommand c = Blank(DCQ_COPYTOIMAGE);
    c.copyToImage = DrawCopyToImageCommand{image, rect ? *rect : WholeScreen(), source};
    KMX_DCQ_Enqueue(&c);
}

void KMX_QueueSetMipmap(KMX_DrawImage* image, KMX_DrawImage* mipmap, int hotX, int hotY)
{
    DrawCommand c = Blank(DCQ_SETMIPMAP);
    c.setMipmap = DrawSetMipmapCommand{image, mipmap, hotX, hotY};
    KMX_DCQ_Enqueue(&c);
}

// True means the image has been given up, and the caller must not use it again, even though the
// deletion may still be pending.
bool KMX_QueueDeleteImage(KMX_DrawImage* image)
{
    if (!image)
        return false;
    DrawCommand c = Blank(DCQ_DELETEIMAGE);
    c.deleteImage = image;
    KMX_DCQ_Enqueue(&c);
    return true;
}

bool KMX_QueueDeleteData(void* block)
{
    if (!block)
        return false;
    DrawCommand c = Blank(DCQ_DELETEDATA);
    c.deleteData = block;
    KMX_DCQ_Enqueue(&c);
    return true;
}

void KMX_QueueSignalAndWait(void)
{
    if (KMX_DCQ_IsConsumerThread()) {
        // The renderer runs on this thread: run it rather than wait for it.
        KMX_DCQ_UnbatchAll();
        KMX_ProcessDrawQueue();
        return;
    }
    ThreadLocal* local = ThreadLocal_current();
    // A thread not started by the thread system has no semaphore of its own.
    Semaphore* own = nullptr;
    Semaphore* sem = local ? local->flushSem : (own = Semaphore_create(0, "FlushGraphics", 0));
    // The lock is kept from here to the signal so that no other producer can open a batch in
    // between and hide the signal from the renderer.
    KMX_DCQ_LockForRoom(1);
    KMX_DCQ_UnbatchAll();
    DrawCommand c = Blank(DCQ_SIGNAL);
    c.signal = sem;
    KMX_DCQ_Enqueue(&c);
    // The renderer needs the lock to pop the signal, so it must be free before the wait. A caller
    // that holds the queue lock itself would never wake up.
    KMX_DCQ_Unlock();
    Semaphore_wait(sem);
    if (own)
        Semaphore_destroy(own);
}

// The switch takes its turn in the queue, so drawings queued earlier still go to the old mode.
void KMX_QueueReinitVideo(int driver, uint32_t flags, int width, int height)
{
    DrawCommand c = Blank(DCQ_REINITVIDEO);
    c.reinitVideo = DrawReinitVideoCommand{driver, flags, width, height};
    KMX_DCQ_Enqueue(&c);
}

// The function runs on the thread that executes the queue. With no queue open the command is
// dropped and the function is never called.
void KMX_QueueCallback(DrawCallbackFn function, void* argument)
{
    DrawCommand c = Blank(DCQ_CALLBACK);
    c.callback = DrawCallbackCommand{function, argument};
    KMX_DCQ_Enqueue(&c);
}
