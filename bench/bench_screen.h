// The game's screen for the adventure's benchmarks: three 32-bit screen
// surfaces in memory at the current ScreenWidth x ScreenHeight, the draw
// queue and its renderer behind a back end that presents nothing, the
// screen drawable with the screen, status and space contexts on it as the
// kernel makes them. A benchmark queues a frame's drawing as the game does
// and calls Render() to have the renderer put it on the surfaces: what a
// frame costs the player apart from the window's own presentation.
#pragma once

#include <SDL.h>

#include "core/resources/string_table_resources.h"
#include "core/text/string_table.h"
#include "game/state/kernel_globals.h"
#include "game/ui/screen_frame.h"
#include "graphics/canvas/canvas_ops.h"
#include "graphics/frames/color_map.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/queue/command_ring.h"
#include "graphics/queue/renderer.h"
#include "graphics/video/render_backend.h"
#include "graphics/video/video_driver.h"

namespace bench {

namespace detail {
inline void NoPre(int, int, int) {}
inline void NoPost(int) {}
inline void NoUpload(const SDL_Rect*) {}
inline void NoLayer(int, uint8_t, const SDL_Rect*) {}
inline void NoColor(uint8_t, uint8_t, uint8_t, uint8_t, const SDL_Rect*) {}
inline const KMX_RenderBackend kSilentBackend = {NoPre, NoPost, NoUpload, NoLayer, NoColor};
}  // namespace detail

class GameScreen {
public:
    // Call once ScreenWidth and ScreenHeight are set (after the content and
    // the resolution factor).
    GameScreen()
    {
        SDL_Init(0);
        for (int i = 0; i < 3; ++i)
            KMX_ScreenSurfaces[i] =
                SDL_CreateRGBSurface(0, ScreenWidth, ScreenHeight, 32, 0xFF000000, 0x00FF0000, 0x0000FF00, 0);
        KMX_ScreenSurfaces[3] = KMX_ScreenSurfaces[2];
        KMX_ScreenSurfaces[4] = KMX_ScreenSurfaces[0];
        if (!KMX_DCQ_IsOpen())
            KMX_DCQ_Init();
        KMX_DrawCanvas_Initialize();
        oldBackend_ = KMX_CurrentBackend;
        KMX_CurrentBackend = &detail::kSilentBackend;
        LoadColourTable();
        old_ = {ScreenContext, StatusContext, SpaceContext, ScreenDrawable, ScreenFrame};
        ScreenContext = CreateGraphicsContext();
        int16_t w = 0, h = 0;
        ScreenDrawable = CreateScreenDrawable(0, &w, &h);
        ScreenFrame = GetFirstFrame(ScreenDrawable);
        GraphicsContext* old = SetGraphicsContext(ScreenContext);
        SetForegroundFrame(ScreenFrame);
        SetGraphicsContext(old);
        StatusContext = CreateGraphicsContext();
        SpaceContext = CreateGraphicsContext();
        old = SetGraphicsContext(StatusContext);
        SetForegroundFrame(ScreenFrame);
        const Rect status{{int16_t(ScreenWidth - (64 << ResolutionFactor)), 0},
                          {int16_t(64 << ResolutionFactor), int16_t(ScreenHeight)}};
        SetClipRect(&status);
        SetSpaceWindowContext();  // the screen, clipped to the space window
        SetGraphicsContext(old);
    }
    ~GameScreen()
    {
        KMX_DiscardDrawQueue();
        SetGraphicsContext(nullptr);
        DestroyGraphicsContext(SpaceContext);
        DestroyGraphicsContext(StatusContext);
        DestroyGraphicsContext(ScreenContext);
        FreeDrawable(ScreenDrawable);
        KMX_DiscardDrawQueue();
        ScreenContext = old_.screen;
        StatusContext = old_.status;
        SpaceContext = old_.space;
        ScreenDrawable = old_.drawable;
        ScreenFrame = old_.frame;
        KMX_CurrentBackend = oldBackend_;
        for (int i = 0; i < 3; ++i)
            SDL_FreeSurface(KMX_ScreenSurfaces[i]);
        for (SDL_Surface*& s : KMX_ScreenSurfaces)
            s = nullptr;
    }
    GameScreen(const GameScreen&) = delete;
    GameScreen& operator=(const GameScreen&) = delete;

    // The renderer empties the queue onto the surfaces.
    static void Render() { KMX_ProcessDrawQueue(); }

    // Pixels of the main screen surface that are not black: shows that the
    // frames reached the surface.
    static double LitPixels()
    {
        const SDL_Surface* s = KMX_ScreenSurfaces[0];
        long n = 0;
        for (int y = 0; y < s->h; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < s->w; ++x)
                n += (row[x] & 0xFFFFFF00u) != 0;
        }
        return double(n);
    }

private:
    // The game's colour maps (the star field's colours among them), as the
    // kernel loads them.
    static void LoadColourTable()
    {
        StringTable* table = LoadStringTableResource("colortable.main");
        if (StringEntry* first = StringTable_firstEntry(table)) {
            auto* bytes = reinterpret_cast<uint8_t*>(const_cast<char*>(StrEntry_text(first)));
            SetColorMap(GetColorMapData(bytes, StrEntry_length(first)));
        }
        if (table)
            StringTable_destroy(table);
    }

    struct Saved {
        GraphicsContext *screen, *status, *space;
        Drawable* drawable;
        Frame* frame;
    };
    Saved old_{};
    const KMX_RenderBackend* oldBackend_ = nullptr;
};

}  // namespace bench
