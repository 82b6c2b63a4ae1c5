#include "graphics/drawing/crossfade.h"

#include <algorithm>

#include "core/runtime/main_wake.h"
#include "core/runtime/timing.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/queue/draw_queue.h"
#include "graphics/video/video_driver.h"

std::atomic<int> TransitionAmount{255};

static constexpr TimeCount kCrossfadeTicks = 434;

static void MarkTransitionUpload(void*) { KMX_UploadTransitionScreen(nullptr); }

void CrossfadeScreen(int kind, const Rect* rect)
{
    if (kind == 2)
        return;
    (void)rect;  // the back end uploads the whole transition screen
    // The back end's layers belong to the main thread: mark the upload
    // there, ahead of the signal that the wait below queues.
    KMX_QueueCallback(MarkTransitionUpload, nullptr);
    TransitionAmount = 0;
    WaitForDrawQueue();
    const TimeCount start = TimeCount_now();
    while (TransitionAmount.load() <= 254) {
        Thread_sleep(8);
        const TimeCount elapsed = TimeCount_now() - start;
        TransitionAmount = int(std::min<uint64_t>(255, uint64_t(elapsed) * 255 / kCrossfadeTicks));
        MainWake_post();  // the idle renderer presents each step
    }
}
