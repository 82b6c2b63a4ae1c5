/*
 * Carries draw commands from producer threads to the consumer thread through one shared ring. A
 * producer enters at KMX_DCQ_Enqueue, which may add a scissor command first, and KMX_DCQ_Push
 * stores the command at the insertion point. Outside a batch it is published at once; inside one
 * it waits for the outermost end. The consumer takes published commands in order with KMX_DCQ_Pop
 * and broadcasts when its pass is over, which wakes producers waiting for room. KMX_DCQ_Init must
 * run before commands can be queued.
 */
#include "graphics/queue/command_ring.h"

#include <SDL.h>

#include <atomic>

#include "core/runtime/log.h"
#include "core/runtime/main_wake.h"
#include "core/runtime/memory.h"
#include "core/runtime/sync.h"
#include "core/startup/startup_globals.h"
#include "graphics/frames/color_map.h"
#include "graphics/frames/context.h"
#include "graphics/frames/draw_image.h"
#include "graphics/frames/drawable.h"
#include "graphics/queue/dirty_box.h"
#include "graphics/queue/renderer.h"

namespace {

// Slots from front up to back are published and can be popped; slots from back up to
// insertionPoint belong to an open batch. size counts the first group and fullSize both. The mutex
// guards the indices and counts.
struct DrawCommandQueue {
    DrawCommand ring[DCQ_MAX];
    int front;
    int back;
    int insertionPoint;
    int batchDepth;
    int size;
    int fullSize;
    RecursiveMutex* mutex;
    CondVar* empty;
    Rect lastClip;  // the clip last sent to the screen; width 0 = none
};

DrawCommandQueue g_queue;
std::atomic<SDL_threadID> g_consumer{0};

// Caller holds the lock.
void Publish(void)
{
    // When the indices have wrapped, the difference is negative and needs DCQ_MAX added: front
    // 16380 and back 4 give -16376 + 16384 = 8. Equal indices mean an empty ring, which holds
    // because KMX_DCQ_Push never fills the last slot.
    g_queue.back = g_queue.insertionPoint;
    g_queue.size = g_queue.back - g_queue.front;
    if (g_queue.back < g_queue.front)
        g_queue.size += DCQ_MAX;
    g_queue.fullSize = g_queue.size;
    if (g_queue.size)
        MainWake_post();  // the renderer has commands to draw
}

// Holds the queue lock for a scope. Construction with a positive room can sleep or run a renderer
// pass, so queue state read before it may be out of date.
class QueueLock {
public:
    explicit QueueLock(int room) { KMX_DCQ_LockForRoom(room); }
    ~QueueLock() { KMX_DCQ_Unlock(); }
    QueueLock(const QueueLock&) = delete;
    QueueLock& operator=(const QueueLock&) = delete;
};

bool SameRect(const Rect& a, const Rect& b)
{
    return a.corner.x == b.corner.x && a.corner.y == b.corner.y && a.extent.width == b.extent.width &&
           a.extent.height == b.extent.height;
}

}  // namespace

void KMX_DCQ_Init(void)
{
    // A second call empties the ring but keeps the existing mutex and condition variable.
    // ScreenWidth and ScreenHeight must be set by now, since the dirty box takes its limits from
    // them.
    g_queue.front = g_queue.back = g_queue.insertionPoint = 0;
    g_queue.batchDepth = 0;
    g_queue.size = g_queue.fullSize = 0;
    g_queue.lastClip = Rect{};
    KMX_DirtyBox_SetLimits(ScreenWidth, ScreenHeight);
    if (!g_queue.mutex)
        g_queue.mutex = RecursiveMutex_create("DCQ", 5);
    if (!g_queue.empty)
        g_queue.empty = CondVar_create("DCQ empty", 5);
    KMX_DCQ_SetConsumerThread();
}

// Takes no lock, so no other thread may be using the queue when it is torn down.
void KMX_DCQ_Uninit(void)
{
    if (g_queue.empty) {
        CondVar_destroy(g_queue.empty);
        g_queue.empty = nullptr;
    }
    if (g_queue.mutex) {
        RecursiveMutex_destroy(g_queue.mutex);
        g_queue.mutex = nullptr;
    }
}

bool KMX_DCQ_IsOpen(void) { return g_queue.mutex != nullptr; }

void KMX_DCQ_SetConsumerThread(void) { g_consumer = SDL_ThreadID(); }

bool KMX_DCQ_IsConsumerThread(void) { return SDL_ThreadID() == g_consumer.load(); }

void KMX_DCQ_LockForRoom(int n)
{
    if (!g_queue.mutex)
        return;  // no queue: nothing to guard, and always room
    RecursiveMutex_lock(g_queue.mutex);
    // With n = 1 a producer waits from 16383 commands on, so fullSize never passes 16383. With n =
    // -1 the bound is 16385, which is out of reach, so the loop is skipped.
    while (g_queue.fullSize >= DCQ_MAX - n) {
        LogMessage(log_Debug,
                   "DCQ overload (Size = %d, FullSize = %d, Requested = %d).  Sleeping until renderer is done.",
                   g_queue.size, g_queue.fullSize, n);
        {
            RecursiveMutexGuard again(g_queue.mutex);
            // An open batch has to be cut short here: its hidden commands could not be popped, and
            // the ring would never get room. Later pushes of that batch are published one by one.
            g_queue.batchDepth = 0;
            Publish();
        }
        if (KMX_DCQ_IsConsumerThread()) {
            // Only this thread would ever broadcast "DCQ empty": waiting for
            // it would never end. Drain the ring here instead.
            KMX_ProcessDrawQueue();
        } else {
            // The generation is read while the lock is still held, so a broadcast between the
            // unlocks and the wait is not missed. The caller may hold the recursive mutex several
            // times, and one level left locked would keep the renderer from popping. The same
            // depth is restored afterwards.
            const uint32_t generation = CondVar_generation(g_queue.empty);
            const int depth = RecursiveMutex_depth(g_queue.mutex);
            for (int i = 0; i < depth; ++i)
                RecursiveMutex_unlock(g_queue.mutex);
            CondVar_waitSince(g_queue.empty, generation);
            for (int i = 0; i < depth; ++i)
                RecursiveMutex_lock(g_queue.mutex);
        }
        LogMessage(log_Debug, "DCQ clear (Size = %d, FullSize = %d).  Continuing.", g_queue.size, g_queue.fullSize);
    }
}

void KMX_DCQ_Unlock(void)
{
    if (g_queue.mutex)
        RecursiveMutex_unlock(g_queue.mutex);
}

void KMX_DCQ_BeginBatch(void)
{
    QueueLock lock(-1);
    ++g_queue.batchDepth;
}

void KMX_DCQ_EndBatch(void)
{
    QueueLock lock(-1);
    // The depth may already be 0 when a full ring or KMX_DCQ_UnbatchAll ended the batch early; the
    // late call then just publishes again.
    if (g_queue.batchDepth > 0)
        --g_queue.batchDepth;
    if (g_queue.batchDepth == 0)
        Publish();
}

void KMX_DCQ_UnbatchAll(void)
{
    QueueLock lock(-1);
    g_queue.batchDepth = 0;
    Publish();
}

void KMX_DCQ_Push(const DrawCommand* command)
{
    QueueLock lock(1);
    g_queue.ring[g_queue.insertionPoint] = *command;
    g_queue.insertionPoint = (g_queue.insertionPoint + 1) % DCQ_MAX;
    ++g_queue.fullSize;
    if (g_queue.batchDepth == 0)
        Publish();
}

bool KMX_DCQ_Pop(DrawCommand* out)
{
    QueueLock lock(-1);
    if (g_queue.size == 0)
        return false;
    // Equal indices with a nonzero count contradict each other, so the count is dropped rather
    // than handing out a stale slot.
    if (g_queue.front == g_queue.back && g_queue.size != DCQ_MAX) {
        LogMessage(log_Debug, "Augh!  Assertion failure in DCQ!  Front == Back, Size != DCQ_MAX");
        g_queue.size = 0;
        return false;
    }
    *out = g_queue.ring[g_queue.front];
    g_queue.front = (g_queue.front + 1) % DCQ_MAX;
    --g_queue.size;
    --g_queue.fullSize;
    return true;
}

// Forgets the commands without running them or releasing what they point to, and wakes no one
// waiting on a signal. KMX_DiscardDrawQueue takes care of those for published commands.
void KMX_DCQ_Clear(void)
{
    QueueLock lock(-1);
    g_queue.front = g_queue.back = g_queue.insertionPoint = 0;
    g_queue.batchDepth = 0;
    g_queue.size = g_queue.fullSize = 0;
}

static void SendScissor(const Rect* clip)
{
    DrawCommand c{};
    if (clip) {
        c.kind = DCQ_SCISSORON;
        c.scissor.rect = *clip;
    } else {
        c.kind = DCQ_SCISSOROFF;
    }
    // This re-enters KMX_DCQ_Enqueue from within itself. It ends there because scissor kinds lie
    // above DCQ_LAST_DRAWING_KIND and so skip the clip check.
    KMX_DCQ_Enqueue(&c);
}

// What a command leaves to do when there is no queue to carry it.
static void DropWithoutQueue(const DrawCommand* command)
{
    switch (command->kind) {
    case DCQ_DELETEIMAGE:
        KMX_DrawImage_Delete(command->deleteImage);
        break;
    case DCQ_DELETEDATA:
        HFree(command->deleteData);
        break;
    case DCQ_IMAGE:
        ReleaseColorMap(command->image.colorMap);
        break;
    case DCQ_SIGNAL:
        // Without this post, a thread in KMX_QueueSignalAndWait would wait forever for a renderer
        // that has no queue.
        Semaphore_post(command->signal);
        break;
    default:
        break;
    }
}

void KMX_DCQ_Enqueue(const DrawCommand* command)
{
    if (!KMX_DCQ_IsOpen()) {
        DropWithoutQueue(command);
        return;
    }
    // Held across both pushes so that another producer can't slip its own clip between the scissor
    // command and the drawing it is for. Only a wait for room inside KMX_DCQ_Push lets go of it.
    QueueLock lock(-1);
    const Frame* frame = CurrentDrawFrame();
    if (command->kind <= DCQ_LAST_DRAWING_KIND && frame && frame->type == FRAME_SCREEN) {
        if (CurrentContext) {
            const Rect clip = CurrentContext->clip;
            if (!SameRect(clip, g_queue.lastClip)) {
                // The clip is recorded before it is sent, so a run of drawings with the same clip
                // sends one scissor command. Width 0 means no clip and turns the scissor off.
                g_queue.lastClip = clip;
                SendScissor(clip.extent.width != 0 ? &clip : nullptr);
            }
        } else if (g_queue.lastClip.extent.width != 0) {
            g_queue.lastClip.extent.width = 0;
            SendScissor(nullptr);
        }
    }
    KMX_DCQ_Push(command);
}

int KMX_DCQ_Size(void)
{
    QueueLock lock(-1);
    return g_queue.size;
}

int KMX_DCQ_FullSize(void)
{
    QueueLock lock(-1);
    return g_queue.fullSize;
}

int KMX_DCQ_BatchDepth(void)
{
    QueueLock lock(-1);
    return g_queue.batchDepth;
}

void KMX_DCQ_BroadcastEmpty(void)
{
    // Without a queue (closed, or never opened) nobody waits for it to empty.
    if (g_queue.empty)
        CondVar_broadcast(g_queue.empty);
}
