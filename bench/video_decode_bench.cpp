// Decoding and output of the default content's video, in frames per second,
// at resolution factors 0 and 2 (the format plays at 14.622 frames per
// second).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/qio/qio.h"
#include "core/startup/startup_globals.h"
#include "media/video/video_decoder.h"

namespace {

// The decoder writes its picture into these rows, which it reaches through the Line callback, so
// decoding and pixel output are timed together without a window. The benchmark mounts the video
// directory, loads the video, sizes the rows to the canvas and then decodes frame after frame.
std::vector<std::vector<uint32_t>> g_rows;

// The index is not checked, so it must stay below canvasHeight; the pointer holds until g_rows is
// assigned again.
void* Line(VideoDecoder*, uint32_t line) { return g_rows[line].data(); }

void BM_DecodeVideo(benchmark::State& state)
{
    const char* content = std::getenv("VRN_BENCH_CONTENT");
    const std::string videoDir = std::string(content ? content : "content") + "/video";
    qio_init();
    qio_Repository* repo = qio_createRepository(0);
    // The video lies in the content package; the benchmark reads an unpacked
    // copy (VRN_BENCH_CONTENT/video/drumall.*).
    if (!qio_mountDir(repo, "/", qio_FSTYPE_STDIO, nullptr, nullptr, videoDir.c_str(), nullptr, qio_MOUNT_RDONLY | qio_MOUNT_TOP,
                      nullptr)) {
        state.SkipWithError("no unpacked video: unzip the content package into VRN_BENCH_CONTENT");
        return;
    }
    qio_DirHandle* dir = qio_openDir(repo, "/", 0);
    ResolutionFactor = int(state.range(0));
    VideoDecoder_Init(0, 32, 0xFF000000, 0x00FF0000, 0x0000FF00, 0);
    VideoDecoder* d = VideoDecoder_Load(dir, "drumall.duk");
    if (!d) {
        state.SkipWithError("drumall.duk does not load");
        return;
    }
    // At factor 2 the canvas differs from the video: 320 by 200 would become 316 by 207. The rows
    // are allocated from these values, so they must be set first.
    d->canvasWidth = ResolutionFactor == 2 ? d->width - 4 : d->width;
    d->canvasHeight = ResolutionFactor == 2 ? d->height + 7 : d->height;
    g_rows.assign(size_t(d->canvasHeight), std::vector<uint32_t>(size_t(d->canvasWidth)));
    d->GetCanvasLine = Line;
    int64_t frames = 0;
    for (auto _ : state) {
        // Rewinds when no further frame comes, so the loop can run longer than the video.
        if (VideoDecoder_Decode(d) <= 0)
            VideoDecoder_SeekFrame(d, 0);
        ++frames;
    }
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    VideoDecoder_Free(d);
    VideoDecoder_Uninit();
    qio_closeDir(dir);
    qio_destroyRepository(repo);
    qio_uninit();
    ResolutionFactor = 0;
}

}  // namespace

BENCHMARK(BM_DecodeVideo)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
