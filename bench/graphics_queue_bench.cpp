// The draw-command queue and its renderer, and the frame-contact test.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "core/startup/startup_globals.h"
#include "graphics/canvas/canvas_ops.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/drawing/frame_contact.h"
#include "graphics/frames/color_map.h"
#include "graphics/frames/context.h"
#include "graphics/frames/draw_image.h"
#include "graphics/frames/drawable.h"
#include "graphics/queue/command_ring.h"
#include "graphics/queue/draw_queue.h"
#include "graphics/queue/renderer.h"
#include "graphics/video/render_backend.h"
#include "graphics/video/video_driver.h"

namespace {

// A back end that presents nothing: the renderer's own cost is measured.
void NoPre(int, int, int) {}
void NoPost(int) {}
void NoUpload(const SDL_Rect*) {}
void NoLayer(int, uint8_t, const SDL_Rect*) {}
void NoColor(uint8_t, uint8_t, uint8_t, uint8_t, const SDL_Rect*) {}
const KMX_RenderBackend kSilentBackend = {NoPre, NoPost, NoUpload, NoLayer, NoColor};

// 320 x 240 screens in memory, the queue, the silent back end.
struct Screens {
    Screens()
    {
        SDL_Init(0);
        ScreenWidth = 320;
        ScreenHeight = 240;
        for (int i = 0; i < 3; ++i)
            KMX_ScreenSurfaces[i] = SDL_CreateRGBSurface(0, 320, 240, 32, 0xFF000000, 0x00FF0000, 0x0000FF00, 0);
        // Entries 3 and 4 are aliases of surfaces 2 and 0, so the destructor frees just the first
        // three and then clears the whole array.
        KMX_ScreenSurfaces[3] = KMX_ScreenSurfaces[2];
        KMX_ScreenSurfaces[4] = KMX_ScreenSurfaces[0];
        InitColorMaps();
        KMX_DCQ_Init();
        KMX_DrawCanvas_Initialize();
        // The destructor leaves this pointer set; it stays valid because kSilentBackend lasts for
        // the whole program.
        KMX_CurrentBackend = &kSilentBackend;
    }
    ~Screens()
    {
        // Commands still waiting are dropped first, while the queue, colour maps and surfaces they
        // may refer to still exist.
        KMX_DiscardDrawQueue();
        KMX_DCQ_Uninit();
        UninitColorMaps();
        for (int i = 0; i < 3; ++i)
            SDL_FreeSurface(KMX_ScreenSurfaces[i]);
        for (SDL_Surface*& s : KMX_ScreenSurfaces)
            s = nullptr;
    }
};

void QueueSmallRect(int i)
{
    // The position walks along rows and wraps so that the 4x4 square stays on the 320x240 screen:
    // x is at most 315 and y at most 235. For i = 1000 it is x = 1000 % 316 = 52, y = 1000 / 316 =
    // 3.
    const Rect r{{int16_t(i % 316), int16_t((i / 316) % 236)}, {4, 4}};
    KMX_QueueRect(&r, BuildColor(uint8_t(i), 80, 200, 255), DRAWMODE_DEFAULT, 0);
}

// Commands per second from a producer thread through the renderer.
void BM_ProducerThroughRenderer(benchmark::State& state)
{
    Screens screens;
    const int perRound = 100000;
    for (auto _ : state) {
        std::atomic<bool> done{false};
        std::thread producer([&] {
            for (int i = 0; i < perRound; ++i)
                QueueSmallRect(i);
            done = true;
        });
        // The flag must be read before the size. Once done is seen, no more commands can arrive,
        // so an empty queue is final; the other way round, the producer could add its last
        // commands between the two reads and they would be left behind.
        while (!done.load() || KMX_DCQ_Size() > 0)
            KMX_ProcessDrawQueue();
        // The thread holds a reference to done, which ends with this round, and destroying an
        // unjoined thread would terminate the program.
        producer.join();
    }
    state.SetItemsProcessed(state.iterations() * perRound);
}
// Wall-clock time is used because the work is split over two threads, and the main thread's CPU
// time would miss the producer's share.
BENCHMARK(BM_ProducerThroughRenderer)->Unit(benchmark::kMillisecond)->UseRealTime();

// One batched frame of 10,000 commands, queued and rendered.
void BM_FrameOf10000Commands(benchmark::State& state)
{
    Screens screens;
    for (auto _ : state) {
        BeginDrawBatch();
        for (int i = 0; i < 10000; ++i)
            QueueSmallRect(i);
        EndDrawBatch();
        KMX_ProcessDrawQueue();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FrameOf10000Commands)->Unit(benchmark::kMillisecond);

// Two 64 x 64 masks whose boxes overlap over all 257 time units while both
// move every unit, and whose pixels never meet: even columns against odd.
Drawable* StripedMask(int parity)
{
    Drawable* d = NewDrawable(DRAWABLE_ALPHA, 64, 64, 1);
    SDL_Surface* s = d->frames[0].image->normal;
    // Clearing to zero makes the columns that are not painted below fully transparent.
    SDL_FillRect(s, nullptr, 0);
    for (int x = parity; x < 64; x += 2) {
        SDL_Rect column{x, 0, 1, 64};
        SDL_FillRect(s, &column, SDL_MapRGBA(s->format, 255, 255, 255, 255));
    }
    return d;
}

void BM_FindFrameContactWorstCase(benchmark::State& state)
{
    SDL_Init(0);
    ResolutionFactor = 0;
    GraphicsContext* context = CreateGraphicsContext();
    SetGraphicsContext(context);
    Drawable* even = StripedMask(0);
    Drawable* odd = StripedMask(1);
    for (auto _ : state) {
        // The controls are rebuilt on each pass, since FindFrameContact gets them by non-const
        // pointer and may change them.
        CollisionControl a{}, b{};
        a.stamp = Stamp{{0, 0}, &even->frames[0]};
        // Both masks run from x = 0 to 256, so their columns keep the same offset and even never
        // lands on odd. Vertically the second starts 4 below the first and ends 2 above it, far
        // less than the height of 64, so the boxes keep overlapping.
        a.end = Point{256, 256};
        b.stamp = Stamp{{0, 4}, &odd->frames[0]};
        b.end = Point{256, 254};
        if (FindFrameContact(&a, &b, 257) != 0) {
            state.SkipWithError("the masks met");
            break;
        }
    }
    // The context is detached before it is destroyed, so the current one is not left dangling.
    SetGraphicsContext(nullptr);
    DestroyGraphicsContext(context);
    DeleteDrawable(even);
    DeleteDrawable(odd);
}
BENCHMARK(BM_FindFrameContactWorstCase)->Unit(benchmark::kMicrosecond);

}  // namespace
