/*
 * Draws a waveform into an off-screen picture and stamps that picture into the radar box, and
 * moves a slider knob along its bar by track progress. RefreshCommOscilloscope drives one pass of
 * both: it selects StatusContext for the wave, SpaceContext for the slider, then restores the
 * caller's context. InitOscilloscope must come first, since without its drawable the wave
 * functions return without drawing. The slider keeps its own state, which InitSpeechSlider resets.
 */
#include "game/comm/oscilloscope.h"

#include <vector>

#include "core/options/option_globals.h"
#include "core/runtime/timing.h"
#include "core/startup/startup_globals.h"
#include "game/comm/comm_layout.h"
#include "game/ui/bevel_box.h"
#include "game/state/kernel_globals.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "media/sound/music_speech.h"
#include "media/sound/stream_scope.h"
#include "media/sound/track_player.h"

uint32_t g_nextOscilloscopeTime = 0;

namespace {

// The drawable and context belong to this struct and are destroyed by UninitOscilloscope; the
// background is borrowed. Samples are measured in the logical size, which is the picture's size
// shifted right by ResolutionFactor.
struct Scope {
    Frame* background;
    Drawable* drawing;
    GraphicsContext* context;
    int width, height;  // logical
    bool off;
};
Scope g_scope{};

struct Slider {
    Stamp bar;
    Stamp knob;
    int travel;
    // Offset of the last drawn knob; -1 matches no real offset, so it means nothing is drawn yet.
    int lastOffset;
    bool forceRedraw;
    bool off;
};
Slider g_slider{};

Color WaveColour(bool dimmed)
{
    Color c = g_optScopeStyle == 2 ? Color{121, 0, 206, 255} : Color{131, 74, 255, 255};
    // Dimming keeps 77 percent of each colour channel, rounded down, and leaves alpha alone: 131,
    // 74, 255 becomes 100, 56, 196.
    if (dimmed) {
        c.r = static_cast<uint8_t>(c.r * 77 / 100);
        c.g = static_cast<uint8_t>(c.g * 77 / 100);
        c.b = static_cast<uint8_t>(c.b * 77 / 100);
    }
    return c;
}

// Inside the radar box of the status panel.
Stamp RadarOrigin(void)
{
    // One logical pixel is u screen pixels: with ResolutionFactor 2, u is 4 and the origin is x
    // 16, y ScreenHeight - 228. The frame stays null until a wave has been drawn, which callers
    // test before stamping.
    const int u = 1 << ResolutionFactor;
    return Stamp{{static_cast<int16_t>(4 * u), static_cast<int16_t>(ScreenHeight - 57 * u)}, nullptr};
}

}  // namespace

Frame* ActivityFrame(int n)
{
    Drawable* d = KernelFrames[FRAME_ACTIVITY];
    // maxIndex is the last valid index, so n equal to it is accepted.
    if (!d || n < 0 || n > d->maxIndex)
        return nullptr;
    return &d->frames[n];
}

void InitOscilloscope(Frame* background)
{
    g_scope.background = background;
    // A repeated call changes the background but keeps the drawable and its size until
    // UninitOscilloscope.
    if (!g_scope.drawing && background) {
        g_scope.drawing = NewDrawable(0, background->extent.width, background->extent.height, 1);
        g_scope.context = CreateGraphicsContext();
        g_scope.width = background->extent.width >> ResolutionFactor;
        g_scope.height = background->extent.height >> ResolutionFactor;
    }
}

void UninitOscilloscope(void)
{
    if (g_scope.drawing)
        DeleteDrawable(g_scope.drawing);
    if (g_scope.context)
        DestroyGraphicsContext(g_scope.context);
    g_scope = Scope{};
}

int ScaleOscilloscopeSample(int sample, bool scale)
{
    const int volume = GetMusicVolume();
    if (!scale || volume == 160)
        return sample;
    // Music volume stretches the wave about the middle line, with 160 as full size: height 40,
    // sample 30 and volume 80 give 20 + 10 * 80 / 160 = 25.
    const int mid = g_scope.height / 2;
    return mid + (sample - mid) * volume / 160;
}

void DrawOscilloscopeWave(Stamp* stamp, const uint8_t* samples, bool dimmed, bool scale)
{
    if (!g_scope.drawing || !g_scope.context)
        return;
    const int u = 1 << ResolutionFactor;
    GraphicsContext* old = SetGraphicsContext(g_scope.context);
    SetForegroundFrame(&g_scope.drawing->frames[0]);
    if (g_scope.background) {
        // Stamping at the hot spot puts the background's top left corner at 0, 0 of the drawable.
        Stamp bg{{static_cast<int16_t>(g_scope.background->hotSpot.x), static_cast<int16_t>(g_scope.background->hotSpot.y)},
                 g_scope.background};
        PutStamp(&bg);
    }
    const Color oldColour = SetForegroundColor(WaveColour(dimmed));
    if (samples) {
        // Each segment joins two neighbouring samples, so width samples make width - 1 segments
        // and the last read stays inside the buffer.
        for (int i = 0; i + 1 < g_scope.width; ++i) {
            const int y1 = ScaleOscilloscopeSample(samples[i], scale);
            const int y2 = ScaleOscilloscopeSample(samples[i + 1], scale);
            Line line{{static_cast<int16_t>(i * u), static_cast<int16_t>(y1 * u)},
                      {static_cast<int16_t>((i + 1) * u), static_cast<int16_t>(y2 * u)}};
            DrawLineSegment(&line, static_cast<uint8_t>(u));
        }
    } else {
        const int y = g_scope.height / 2 * u;
        Line line{{0, static_cast<int16_t>(y)}, {static_cast<int16_t>((g_scope.width - 1) * u), static_cast<int16_t>(y)}};
        DrawLineSegment(&line, static_cast<uint8_t>(u));
    }
    SetForegroundColor(oldColour);
    SetGraphicsContext(old);
    // Hands out a frame of the shared drawable, so the next wave drawn overwrites it.
    if (stamp)
        stamp->frame = &g_scope.drawing->frames[0];
}

void UpdateOscilloscope(void)
{
    if (g_scope.off || !g_scope.drawing)
        return;
    std::vector<uint8_t> samples(static_cast<size_t>(g_scope.width > 0 ? g_scope.width : 1));
    const bool speech = IsSpeechAvailable();
    Stamp stamp = RadarOrigin();
    // Speech is tried first and drawn unscaled. If it yields no samples, g_optNonStopOscill lets
    // the other stream show dimmed and volume-scaled; otherwise a flat line is drawn. Without
    // speech, the first call already asks for that other stream.
    if (GraphForegroundStream(samples.data(), g_scope.width, g_scope.height, speech)) {
        DrawOscilloscopeWave(&stamp, samples.data(), false, !speech);
    } else if (speech && g_optNonStopOscill &&
               GraphForegroundStream(samples.data(), g_scope.width, g_scope.height, false)) {
        DrawOscilloscopeWave(&stamp, samples.data(), true, true);
    } else {
        DrawOscilloscopeWave(&stamp, nullptr, false, false);
    }
    if (stamp.frame) {
        PutStamp(&stamp);
        DrawRadarFrame();
    }
}

void ClearOscilloscope(void)
{
    if (!StatusContext || !g_scope.drawing)
        return;
    GraphicsContext* old = SetGraphicsContext(StatusContext);
    Stamp stamp = RadarOrigin();
    DrawOscilloscopeWave(&stamp, nullptr, false, false);
    if (stamp.frame)
        PutStamp(&stamp);
    SetGraphicsContext(old);
}

void SetOscilloscopeOff(bool off) { g_scope.off = off; }

void InitSpeechSlider(int x, int y, int length, Frame* bar, Frame* knob)
{
    g_slider = Slider{};
    g_slider.bar = Stamp{{static_cast<int16_t>(x), static_cast<int16_t>(y)}, bar};
    const int knobHeight = knob ? knob->extent.height : 0;
    const int barHeight = bar ? bar->extent.height : 0;
    // Centres the knob on the bar's height: a knob 12 high on a bar 4 high starts 4 pixels above
    // it.
    g_slider.knob = Stamp{{static_cast<int16_t>(x), static_cast<int16_t>(y - (knobHeight - barHeight) / 2)}, knob};
    g_slider.travel = length - (knob ? knob->extent.width : 0);
    g_slider.lastOffset = -1;
    g_slider.forceRedraw = true;
}

void SetSpeechSliderImage(Frame* knob)
{
    g_slider.knob.frame = knob;
    g_slider.forceRedraw = true;
}

void SetSpeechSliderOff(bool off) { g_slider.off = off; }

int SpeechSliderOffset(void) { return g_slider.lastOffset; }

void UpdateSpeechSlider(void)
{
    if (g_slider.off || (!IsSpeechAvailable() && g_optSmoothScroll == 2))
        return;
    // Progress is asked for on a scale of travel, the bar length less the knob width, so the knob
    // stops at the bar's end. A negative travel counts as 0.
    const int offset = static_cast<int>(GetTrackProgress(static_cast<uint32_t>(g_slider.travel > 0 ? g_slider.travel : 0)));
    if (offset == g_slider.lastOffset && !g_slider.forceRedraw)
        return;
    g_slider.lastOffset = offset;
    g_slider.forceRedraw = false;
    g_slider.knob.origin.x = static_cast<int16_t>(g_slider.bar.origin.x + offset);
    BeginDrawBatch();
    // The pictures' hot spots are their centres: place them by their corners.
    for (Stamp* st : {&g_slider.bar, &g_slider.knob}) {
        if (!st->frame)
            continue;
        Stamp placed{{static_cast<int16_t>(st->origin.x + st->frame->hotSpot.x),
                      static_cast<int16_t>(st->origin.y + st->frame->hotSpot.y)},
                     st->frame};
        PutStamp(&placed);
    }
    EndDrawBatch();
}

void RefreshCommOscilloscope(void)
{
    g_nextOscilloscopeTime = TimeCount_now() + (ResolutionFactor == 2 ? 14 : 26);
    GraphicsContext* old = nullptr;
    if (StatusContext) {
        old = SetGraphicsContext(StatusContext);
        UpdateOscilloscope();
    }
    if (SpaceContext) {
        GraphicsContext* prev = SetGraphicsContext(SpaceContext);
        // Keeps the first context replaced, because prev is StatusContext when both panels exist
        // and restoring that would leave the caller in the wrong one.
        if (!old)
            old = prev;
        UpdateSpeechSlider();
    }
    if (old)
        SetGraphicsContext(old);
}
