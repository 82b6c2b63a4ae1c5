#include "graphics/queue/draw_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "core/runtime/main_wake.h"
#include "core/runtime/memory.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/queue/command_ring.h"
#include "graphics/queue/renderer.h"
#include "graphics/queue/renderer_fixture.h"
#include "graphics/test_support.h"

namespace draw_queue_test {

namespace {

using gfxtest::At;
using gfxtest::Str;

const Color kRed = BuildColor(255, 0, 0, 255);
const Color kBlack = BuildColor(0, 0, 0, 255);

Rect R(int x, int y, int w, int h) { return Rect{{int16_t(x), int16_t(y)}, {int16_t(w), int16_t(h)}}; }

void QueuePixel(int x, int y, Color c)
{
    const Rect r = R(x, y, 1, 1);
    KMX_QueueRect(&r, c, DRAWMODE_DEFAULT, 0);
}

std::vector<uint32_t> PopKinds(void)
{
    std::vector<uint32_t> kinds;
    DrawCommand c;
    while (KMX_DCQ_Pop(&c))
        kinds.push_back(c.kind);
    return kinds;
}

using DrawQueueTest = gfxtest::RendererTest;

TEST_F(DrawQueueTest, BatchesReachTheRendererAtTheOutermostEnd)
{
    BeginDrawBatch();
    BeginDrawBatch();
    QueuePixel(1, 1, kRed);
    QueuePixel(2, 1, kRed);
    EndDrawBatch();
    EXPECT_EQ(KMX_DCQ_Size(), 0);
    EXPECT_EQ(KMX_DCQ_FullSize(), 2);
    KMX_ProcessDrawQueue();
    EXPECT_EQ(Str(At(screen(0), 1, 1)), Str(kBlack)) << "drawn before the outer batch ended";
    EndDrawBatch();
    EXPECT_EQ(KMX_DCQ_Size(), 2);
    KMX_ProcessDrawQueue();
    EXPECT_EQ(Str(At(screen(0), 1, 1)), Str(kRed));
    EXPECT_EQ(Str(At(screen(0), 2, 1)), Str(kRed));

    // An end without a begin publishes and leaves the depth at 0.
    KMX_DCQ_BeginBatch();
    KMX_DCQ_UnbatchAll();
    EndDrawBatch();
    EXPECT_EQ(KMX_DCQ_BatchDepth(), 0);
    QueuePixel(3, 1, kRed);
    EXPECT_EQ(KMX_DCQ_Size(), 1);
}

// The main loop sleeps between frames; a frame drawn in a batch wakes it
// once, when the whole frame is there, never for a part of it.
TEST_F(DrawQueueTest, AFrameInABatchWakesTheMainLoopOnceWhenItEnds)
{
    MainWake_wait(0);  // forget a wake left by the fixture or another test
    BeginDrawBatch();
    BeginDrawBatch();
    for (int x = 0; x < 64; ++x)
        QueuePixel(x, 2, kRed);
    EXPECT_TRUE(KMX_QueueDeleteData(HMalloc(8)));
    EndDrawBatch();
    EXPECT_FALSE(MainWake_wait(0)) << "woken for a part of the frame";
    EndDrawBatch();
    EXPECT_TRUE(MainWake_wait(0)) << "the finished frame did not wake the main loop";
    EXPECT_FALSE(MainWake_wait(0)) << "one frame, more than one wake";
    KMX_ProcessDrawQueue();
    EXPECT_EQ(Str(At(screen(0), 63, 2)), Str(kRed));
    EXPECT_FALSE(MainWake_wait(0)) << "drawing the frame woke the main loop again";
}

TEST_F(DrawQueueTest, DeleteOfNullQueuesNothing)
{
    EXPECT_FALSE(KMX_QueueDeleteImage(nullptr));
    EXPECT_FALSE(KMX_QueueDeleteData(nullptr));
    EXPECT_EQ(KMX_DCQ_FullSize(), 0);
    EXPECT_TRUE(KMX_QueueDeleteData(HMalloc(8)));
    EXPECT_EQ(KMX_DCQ_Size(), 1);  // freed when the fixture discards the queue
}

// The clip travels as one SCISSORON per change in front of the first screen
// command that meets it, and one SCISSOROFF when it is cleared.
TEST_F(DrawQueueTest, OneScissorCommandPerClipChange)
{
    GraphicsContext* context = CreateGraphicsContext();
    SetGraphicsContext(context);
    int16_t w, h;
    Drawable* screenDrawable = CreateScreenDrawable(0, &w, &h);
    SetForegroundFrame(&screenDrawable->frames[0]);
    const Rect clip = R(4, 4, 20, 10);

    struct Step {
        const Rect* clip;  // null: clear the clip
        std::vector<uint32_t> kinds;
    };
    const std::vector<Step> steps = {
        {&clip, {DCQ_SCISSORON, DCQ_RECT}},
        {&clip, {DCQ_RECT}},
        {nullptr, {DCQ_SCISSOROFF, DCQ_RECT}},
        {nullptr, {DCQ_RECT}},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SetClipRect(steps[i].clip);
        PlotPointXY(0, 0);
        EXPECT_EQ(PopKinds(), steps[i].kinds) << "step " << i;
    }
    // Commands that do not draw never carry the clip.
    SetClipRect(&clip);
    KMX_QueueCallback(nullptr, nullptr);
    EXPECT_EQ(PopKinds(), std::vector<uint32_t>{DCQ_CALLBACK});

    SetGraphicsContext(nullptr);
    DestroyGraphicsContext(context);
    DeleteDrawable(screenDrawable);
}

// --- With a producer thread ---------------------------------------------------

using DrawQueueThreads = gfxtest::RendererTest;

struct Producer {
    std::atomic<int> stage{0};
};

int FillBatchPastTheRing(void* data)
{
    auto* p = static_cast<Producer*>(data);
    BeginDrawBatch();
    for (int i = 0; i < DCQ_MAX - 1; ++i)
        QueuePixel(i % 64, 0, kRed);
    p->stage = 1;
    QueuePixel(5, 5, kRed);  // no room: publishes the batch and sleeps
    p->stage = 2;
    EndDrawBatch();
    return 0;
}

TEST_F(DrawQueueThreads, FullRingPublishesTheBatchAndSleepsUntilDrained)
{
    Producer p;
    SpawnThread(FillBatchPastTheRing, &p, 0, "producer");
    ASSERT_TRUE(fakes::WaitFor([&] { return p.stage.load() == 1 && KMX_DCQ_Size() == DCQ_MAX - 1; }, false));
    EXPECT_EQ(KMX_DCQ_BatchDepth(), 0) << "the overload wait publishes open batches";
    EXPECT_EQ(p.stage.load(), 1) << "the push did not wait for room";
    EXPECT_EQ(CountLogged("DCQ overload (Size = 0, FullSize = 16383, Requested = 1).  Sleeping until renderer "
                          "is done."),
              1);
    KMX_ProcessDrawQueue();
    ASSERT_TRUE(fakes::WaitFor([&] { return p.stage.load() == 2 && Thread_pendingCount() == 0; }));
    EXPECT_EQ(CountLogged("DCQ clear"), 1);
    KMX_ProcessDrawQueue();
    EXPECT_EQ(Str(At(screen(0), 5, 5)), Str(kRed));
    EXPECT_EQ(KMX_DCQ_FullSize(), 0);
}

int DrawInBatchThenWait(void* data)
{
    auto* p = static_cast<Producer*>(data);
    BeginDrawBatch();
    QueuePixel(7, 7, kRed);
    WaitForDrawQueue();
    p->stage = 1;
    EndDrawBatch();
    return 0;
}

TEST_F(DrawQueueThreads, WaitForDrawQueueInsideABatchReturns)
{
    Producer p;
    SpawnThread(DrawInBatchThenWait, &p, 0, "waiter");
    ASSERT_TRUE(fakes::WaitFor([&] {
        KMX_ProcessDrawQueue();
        return p.stage.load() == 1;
    }));
    EXPECT_EQ(Str(At(screen(0), 7, 7)), Str(kRed)) << "the wait ended before the drawing was done";
    ASSERT_TRUE(fakes::WaitFor([] { return Thread_pendingCount() == 0; }));
}

int ProduceMany(void* data)
{
    auto* count = static_cast<std::atomic<int>*>(data);
    for (int frame = 0; frame < 50; ++frame) {
        BeginDrawBatch();
        for (int i = 0; i < 200; ++i)
            QueuePixel(i % 64, frame % 48, kRed);
        EndDrawBatch();
    }
    WaitForDrawQueue();
    *count = 1;
    return 0;
}

TEST_F(DrawQueueThreads, ProducerAndRendererRunTogether)
{
    std::atomic<int> done{0};
    SpawnThread(ProduceMany, &done, 0, "producer");
    ASSERT_TRUE(fakes::WaitFor([&] {
        KMX_ProcessDrawQueue();
        return done.load() == 1;
    }));
    ASSERT_TRUE(fakes::WaitFor([] { return Thread_pendingCount() == 0; }));
    EXPECT_EQ(KMX_DCQ_FullSize(), 0);
    EXPECT_EQ(Str(At(screen(0), 63, 49 % 48)), Str(kRed));
}

}  // namespace

namespace {

TEST(DrawQueueClosed, AnEmptiedQueueThatIsClosedWakesNobody)
{
    // The queue opened on this thread and closed again: the renderer's idle
    // step, run by a wait on the consumer thread (a cross-fade's, say),
    // tells nobody that it is empty.
    KMX_DCQ_Init();
    KMX_DCQ_Uninit();
    ASSERT_TRUE(KMX_DCQ_IsConsumerThread());
    KMX_DCQ_BroadcastEmpty();
    EXPECT_FALSE(KMX_DCQ_IsOpen());
}

}  // namespace

}  // namespace draw_queue_test
