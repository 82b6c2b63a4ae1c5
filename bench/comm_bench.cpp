// The conversation screen: one refresh of the portrait and subtitles (the
// engine does one every 21 ticks, a budget of 25 ms) at resolution factor 2
// with 32 animation sequences changing and a subtitle page over them, with
// and without the subtitle changing; and wrapping a 2,000-character
// subtitle.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "core/options/option_globals.h"
#include "bench_font.h"
#include "core/runtime/memory.h"
#include "core/startup/startup_globals.h"
#include "game/comm/comm_layout.h"
#include "game/comm/conversation_data.h"
#include "game/comm/portrait_animation.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/text/font.h"
#include "graphics/text/text_run.h"

namespace {

const char* const kSubtitle =
    "We are the Temu-Rak. Your kind has been judged and found wanting; the cleansing of this region begins "
    "with your ship, and it will not end with it.";

// Stages the conversation screen for one benchmark: the constructor fills the global conversation
// data, creates the portrait context and starts the animations and subtitle, Refresh() then runs
// one update at a time, and the destructor takes down what was created. It works through globals,
// so only one should be alive at a time.
struct Screen {
    Font* font = bench::MakeBenchFont(14, 22, 18, 2, 24);
    Drawable* screen = nullptr;
    Drawable* portrait = nullptr;

    Screen()
    {
        // The screen globals come first: the drawable below takes its size from them, and
        // GetCommGeometry() gets no arguments, so it can only work from global state.
        ResolutionFactor = 2;
        ScreenWidth = 1280;
        ScreenHeight = 960;
        WindowType = 0;
        g_optSubtitles = 1;
        screen = NewDrawable(0, ScreenWidth, ScreenHeight, 1);
        // The base picture and 63 animation pieces of 240 x 160.
        portrait = NewDrawable(0, 240, 160, 64);
        const CommGeometry g = GetCommGeometry();
        // Start from an empty record, so that nothing from an earlier benchmark's conversation
        // carries over.
        CurrentConversation = ConversationData{};
        CurrentConversation.portraitFrame = GetFirstFrame(portrait);
        CurrentConversation.font = font;
        CurrentConversation.textColor = Color{255, 255, 255, 255};
        CurrentConversation.textBackColor = Color{0, 0, 0, 255};
        SetCommonSubtitlePlacement(&CurrentConversation);
        CurrentConversation.textAlign = ALIGN_CENTER;
        CurrentConversation.ambientCount = 30;
        // Two pieces for each sequence: i = 0 has pieces 1 and 2, i = 29 has 59 and 60. The
        // talking sequence takes the last three, 61 to 63, and piece 0 stays the base picture.
        for (int i = 0; i < 30; ++i)
            CurrentConversation.ambient[i] = PortraitAnimation{uint16_t(1 + 2 * i), 2, ANIM_CIRCULAR, 20, 0, 0, 0, 0};
        CurrentConversation.talking = PortraitAnimation{61, 3, 0, 0, 0, 0, 0, 0};
        CurrentConversation.transition = PortraitAnimation{};
        g_commPortraitContext = CreateGraphicsContext();
        // The frame and clip calls below act on the current context, so this one must be selected
        // before them.
        SetGraphicsContext(g_commPortraitContext);
        SetForegroundFrame(GetFirstFrame(screen));
        Rect clip{{int16_t(g.x0), int16_t(g.y0)}, {int16_t(g.A), int16_t(g.portraitHeight)}};
        SetClipRect(&clip);
        SetSubtitleLocation(CurrentConversation.textBaseline, ALIGN_CENTER);
        CreateSubtitleOverlay();
        InitCommAnimations();
        CurrentConversation.talking.flags |= TALK_ACTIVE;
        SetShownSubtitle(kSubtitle);
    }
    ~Screen()
    {
        DestroySubtitleOverlay();
        // Deselect the context before destroying it, and destroy it before the screen drawable
        // whose frame it draws on.
        SetGraphicsContext(nullptr);
        DestroyGraphicsContext(g_commPortraitContext);
        g_commPortraitContext = nullptr;
        DeleteDrawable(portrait);
        DeleteDrawable(screen);
        FreeFont(font);
    }
    // As if a refresh's 21 ticks had passed since the last one.
    void Refresh()
    {
        // As an unsigned 32-bit number -21 is 4294967275; adding it wraps round and so takes 21
        // ticks off.
        DelayCommAnimations(static_cast<uint32_t>(-21));
        UpdateCommGraphics();
    }
};

void BM_CommRefreshAnimations(benchmark::State& state)
{
    Screen screen;
    // The first refresh runs untimed, so the loop measures only the later ones, with the subtitle
    // left unchanged.
    screen.Refresh();
    for (auto _ : state)
        screen.Refresh();
    state.counters["budget_ms"] = 25;
}
BENCHMARK(BM_CommRefreshAnimations)->Unit(benchmark::kMillisecond);

void BM_CommRefreshNewSubtitle(benchmark::State& state)
{
    Screen screen;
    for (auto _ : state) {
        SetShownSubtitle(kSubtitle);
        screen.Refresh();
    }
    state.counters["budget_ms"] = 25;
}
BENCHMARK(BM_CommRefreshNewSubtitle)->Unit(benchmark::kMillisecond);

void BM_WrapTextLine2000(benchmark::State& state)
{
    Font* font = bench::MakeBenchFont(14, 22, 18, 2, 24);
    Font* old = SelectFont(font);
    std::string text;
    // Each sentence is 68 characters, so 30 copies give 2040, and the resize cuts the last one
    // short at exactly 2000.
    while (text.size() < 2000)
        text += "Subtitles wrap at blanks, and a word wider than the line is broken. ";
    text.resize(2000);
    int lines = 0;
    for (auto _ : state) {
        // Reset for each pass, so the counter reports the lines of one wrapping, not a sum over
        // the iterations.
        lines = 0;
        const char* p = text.c_str();
        while (p && *p) {
            TextRun run{{0, 0}, p, ALIGN_LEFT, 0xFFFF};
            const char* next = nullptr;
            const bool last = WrapTextLine(&run, &next, 900, 0xFFFF);
            ++lines;
            if (last)
                break;
            p = next;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = lines;
    // Put the earlier font back before freeing this one, or the current font would be a freed one.
    SelectFont(old);
    FreeFont(font);
}
BENCHMARK(BM_WrapTextLine2000)->Unit(benchmark::kMicrosecond);

}  // namespace
