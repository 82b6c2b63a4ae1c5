// A renderer on small screen surfaces with a recording back end: the test's
// own thread is the main thread and the consumer of the draw-command queue.
#pragma once

#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/runtime/log.h"
#include "fakes/thread_system_fixture.h"
#include "graphics/drawing/crossfade.h"
#include "graphics/frames/color_map.h"
#include "graphics/queue/command_ring.h"
#include "graphics/queue/renderer.h"
#include "graphics/video/video_driver.h"
#include "graphics/queue/dirty_box.h"
#include "graphics/video/render_backend.h"

namespace gfxtest {

// What the back end was asked to do, one line per call, and the dirty box
// that the frame's preprocess saw.
struct BackendRecord {
    std::vector<std::string> calls;
    std::vector<KMX_DirtyBoxState> dirtyAtPreprocess;
    int presents() const;
};


class RendererTest : public fakes::ThreadSystemTest {
protected:
    void SetUp() override;
    void TearDown() override;
    SDL_Surface* screen(int n) { return KMX_ScreenSurfaces[n]; }

private:
    int savedWidth_ = 0, savedHeight_ = 0;
};

inline BackendRecord g_backend;

inline int BackendRecord::presents() const
{
    int n = 0;
    for (const std::string& c : calls)
        n += c == "post";
    return n;
}

inline void RecPre(int force, int, int)
{
    g_backend.calls.push_back("pre " + std::to_string(force));
    g_backend.dirtyAtPreprocess.push_back(KMX_DirtyBox);
}
inline void RecPost(int) { g_backend.calls.push_back("post"); }
inline void RecUpload(const SDL_Rect*) { g_backend.calls.push_back("upload transition"); }
inline void RecLayer(int screen, uint8_t alpha, const SDL_Rect*)
{
    g_backend.calls.push_back("layer " + std::to_string(screen) + " " + std::to_string(alpha));
}
inline void RecColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a, const SDL_Rect*)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "color %d %d %d %d", r, g, b, a);
    g_backend.calls.push_back(buf);
}

inline const KMX_RenderBackend kRecordingBackend = {RecPre, RecPost, RecUpload, RecLayer, RecColor};

inline void RendererTest::SetUp()
{
    fakes::ThreadSystemTest::SetUp();
    InitLogLock();  // the queue's locks log their blocking from two threads
    SetLogLevel(log_Debug);
    savedWidth_ = ScreenWidth;
    savedHeight_ = ScreenHeight;
    ScreenWidth = 64;
    ScreenHeight = 48;
    for (int i = 0; i < 3; ++i)
        KMX_ScreenSurfaces[i] =
            SDL_CreateRGBSurface(0, ScreenWidth, ScreenHeight, 32, 0xFF000000, 0x00FF0000, 0x0000FF00, 0);
    KMX_ScreenSurfaces[3] = KMX_ScreenSurfaces[2];
    KMX_ScreenSurfaces[4] = KMX_ScreenSurfaces[0];
    InitColorMaps();
    KMX_DCQ_Init();
    KMX_CurrentBackend = &kRecordingBackend;
    g_backend = BackendRecord{};
    TransitionAmount = 255;
    // No scissor or dirty area left by an earlier test.
    KMX_DirtyBox_SetLimits(ScreenWidth, ScreenHeight);
    KMX_DirtyBox_SetClip(nullptr);
    KMX_DirtyBox_Reset();
}

inline void RendererTest::TearDown()
{
    KMX_DiscardDrawQueue();
    KMX_DCQ_Uninit();
    KMX_CurrentBackend = &KMX_UnscaledBackend;
    KMX_SetFpsOverlayFont(KMX_GameFontForFps);
    GfxFlags = 0;
    UninitColorMaps();
    for (int i = 0; i < 3; ++i)
        SDL_FreeSurface(KMX_ScreenSurfaces[i]);
    for (SDL_Surface*& s : KMX_ScreenSurfaces)
        s = nullptr;
    ScreenWidth = savedWidth_;
    ScreenHeight = savedHeight_;
    UninitLog();
    fakes::ThreadSystemTest::TearDown();
}

}  // namespace gfxtest
