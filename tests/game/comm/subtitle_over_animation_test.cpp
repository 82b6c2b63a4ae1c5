// The subtitle stays readable over the portrait's animations: the XANDREL
// probe's lights and the starbase commander's blinking and console lights,
// from the default content, run through the dialogue screen's own update
// for many frames while a page is shown. Every pixel of the subtitle's text
// on the first frame is still in the subtitle's colour afterwards.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "core/content/content_dirs.h"
#include "core/resources/resource_index.h"
#include "core/resources/string_table_resources.h"
#include "core/runtime/random.h"
#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "core/text/string_table.h"
#include "fakes/manual_clock.h"
#include "fakes/queued_screens_fixture.h"
#include "game/comm/comm_layout.h"
#include "game/comm/comm_scripts.h"
#include "game/comm/conversation_data.h"
#include "game/comm/npc_phrases.h"
#include "game/comm/portrait_animation.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/files/png_file.h"
#include "graphics/frames/color_map.h"
#include "graphics/frames/drawable.h"
#include "graphics/frames/palette_transform.h"
#include "graphics/text/font.h"

namespace subtitle_over_animation_test {

namespace {

class SubtitleOverAnimation : public fakes::QueuedScreensTest {
protected:
    SubtitleOverAnimation() : QueuedScreensTest(320, 240) {}
    void SetUp() override
    {
        QueuedScreensTest::SetUp();
        savedFactor_ = ResolutionFactor;
        savedWindow_ = WindowType;
        ResolutionFactor = 0;
        WindowType = 0;
        savedSubtitles_ = g_optSubtitles;
        savedFlags_ = g_commResourceFlags;
        savedSegue_ = GetConversationSegue();
        g_optSubtitles = 1;
        ASSERT_EQ(OpenContentRepository(), 0);
        Res_uninit();
        Res_initTypes();
        RegisterGfxResourceTypes();
        RegisterStringTableTypes();
        const std::string content = std::string(VRN_BINARY_DIR) + "/content";
        MountContentDir(content.c_str(), nullptr, "");
        ASSERT_NE(g_contentMount, nullptr);
        ASSERT_GT(LoadResourceIndexes(g_contentDir), 0);
        SeedGlobalRandom(12345);
    }
    void TearDown() override
    {
        // A colour-map step still running reads the colour table freed below.
        FinishFadesAndTransforms();
        DestroySubtitleOverlay();
        ResetSubtitleState();
        g_commPortraitContext = nullptr;
        StopDrawingOnScreen();
        if (portrait_)
            DeleteDrawable(portrait_);
        if (font_)
            DeleteFont(font_);
        if (colours_)
            StringTable_delete(colours_);
        CurrentConversation = ConversationData{};
        Res_uninit();
        CloseStartupDirs();
        CloseContentRepository();
        ResolutionFactor = savedFactor_;
        WindowType = savedWindow_;
        g_optSubtitles = savedSubtitles_;
        g_commResourceFlags = savedFlags_;
        SetConversationSegue(savedSegue_);
        QueuedScreensTest::TearDown();
    }

    // The conversation's portrait, colours and font as the dialogue screen
    // loads them, the page shown, and the first frame drawn.
    void Begin(const ConversationData& data, const char* page)
    {
        CurrentConversation = data;
        ConversationData& c = CurrentConversation;
        portrait_ = static_cast<Drawable*>(LoadGfxResource(c.portraitKey));
        ASSERT_NE(portrait_, nullptr);
        c.portraitFrame = &portrait_->frames[0];
        colours_ = LoadStringTableResource(c.colorTableKey);
        ASSERT_NE(colours_, nullptr);
        c.colorTable = StringTable_firstEntry(colours_);
        SetColorMap(GetColorMapData(reinterpret_cast<uint8_t*>(c.colorTable->data), c.colorTable->length));
        font_ = static_cast<Font*>(LoadGfxResource(c.fontKey));
        ASSERT_NE(font_, nullptr);
        c.font = font_;

        const CommGeometry g = GetCommGeometry();
        const Rect clip{{0, 0}, {static_cast<int16_t>(g.A), static_cast<int16_t>(g.portraitHeight)}};
        DrawOnScreen(&clip);
        g_commPortraitContext = context_;
        SetSubtitleLocation(c.textBaseline, static_cast<int>(c.textAlign));
        ResetSubtitleState();
        CreateSubtitleOverlay();
        InitCommAnimations();
        SetShownSubtitle(page);
        UpdateCommGraphics();
        KMX_ProcessDrawQueue();
    }

    // The pixels of the portrait window in the subtitle's colour.
    std::vector<int> TextPixels()
    {
        const CommGeometry g = GetCommGeometry();
        const Color t = CurrentConversation.textColor;
        const uint32_t colour = SDL_MapRGB(screen(0)->format, t.r, t.g, t.b);
        std::vector<int> out;
        for (int y = 0; y < g.portraitHeight; ++y)
            for (int x = 0; x < g.A; ++x)
                if (Pixel(0, x, y) == colour)
                    out.push_back(y * 320 + x);
        return out;
    }

    // The text pixels no longer in the subtitle's colour.
    int Covered(const std::vector<int>& text)
    {
        const Color t = CurrentConversation.textColor;
        const uint32_t colour = SDL_MapRGB(screen(0)->format, t.r, t.g, t.b);
        int n = 0;
        for (int p : text)
            if (Pixel(0, p % 320, p / 320) != colour)
                ++n;
        return n;
    }

    // Frames of the dialogue screen's refresh, one every 21 ms, as its
    // loops run them.
    void Run(fakes::ManualClock& clock, int frames)
    {
        for (int i = 0; i < frames; ++i) {
            clock.advanceMs(21);
            UpdateCommGraphics();
            KMX_ProcessDrawQueue();
        }
    }

    void Save(const char* name)
    {
        const std::string path = std::string(VRN_BINARY_DIR) + "/" + name;
        KMX_sdl_to_png(screen(0), SDL_RWFromFile(path.c_str(), "wb"), 1);
    }

    // The talk runs 1,500 frames (over half a minute) with the page shown,
    // its lights and blinking going and its mouth moving; every text pixel
    // of the first frame keeps the subtitle's colour.
    void Check(ConversationData* (*init)(void), const char* page, const char* shot)
    {
        fakes::ManualClock clock;
        ConversationData data = *init();
        if (data.uninit)
            data.uninit();
        data.talking.flags |= TALK_ACTIVE;
        // The commander's low-power flicker, a colour-map animation, runs
        // as his talk's start turns it on at this resolution.
        for (int i = 0; i < data.ambientCount; ++i)
            if (data.ambient[i].flags & ANIM_COLORXFORM)
                data.ambient[i].flags &= static_cast<uint16_t>(~ANIM_DISABLED);
        Begin(data, page);
        if (HasFatalFailure())
            return;
        const std::vector<int> text = TextPixels();
        ASSERT_GT(text.size(), 100u) << "no subtitle drawn";
        Run(clock, 1500);
        Save(shot);
        EXPECT_EQ(Covered(text), 0) << "of " << text.size() << " text pixels";
    }

    int savedFactor_ = 0, savedWindow_ = 0, savedSubtitles_ = 0, savedSegue_ = 0;
    uint8_t savedFlags_ = 0;
    Drawable* portrait_ = nullptr;
    Font* font_ = nullptr;
    StringTable* colours_ = nullptr;
};

// Under the commander's low-power flicker the colours change while his eyes
// and mouth move: what the refresh leaves on the screen is the portrait as a
// whole redraw in the current colours shows it, never a face in the earlier
// colours with the moving parts in the new ones.
TEST_F(SubtitleOverAnimation, TheCommandersFlickerRecoloursTheWholeFace)
{
    fakes::ManualClock clock;
    ConversationData data = *CommanderComm_init();
    if (data.uninit)
        data.uninit();
    data.talking.flags |= TALK_ACTIVE;
    bool flicker = false;
    for (int i = 0; i < data.ambientCount; ++i)
        if (data.ambient[i].flags & ANIM_COLORXFORM) {
            data.ambient[i].flags &= static_cast<uint16_t>(~ANIM_DISABLED);
            flicker = true;
        }
    ASSERT_TRUE(flicker) << "the commander has no colour-map animation";
    g_optSubtitles = 0;
    Begin(data, "COMMANDER: Welcome.");
    if (HasFatalFailure())
        return;
    const CommGeometry g = GetCommGeometry();
    int mismatched = 0, checks = 0;
    for (int round = 0; round < 12; ++round) {
        Run(clock, 40);
        std::vector<uint32_t> shown;
        for (int y = 0; y < g.portraitHeight; ++y)
            for (int x = 0; x < g.A; ++x)
                shown.push_back(Pixel(0, x, y));
        GraphicsContext* old = SetGraphicsContext(g_commPortraitContext);
        BeginDrawBatch();
        DrawCommAnimations(g_commSequences, g_commSequenceCount, true);
        EndDrawBatch();
        SetGraphicsContext(old);
        KMX_ProcessDrawQueue();
        size_t k = 0;
        int differ = 0;
        for (int y = 0; y < g.portraitHeight; ++y)
            for (int x = 0; x < g.A; ++x)
                if (Pixel(0, x, y) != shown[k++])
                    ++differ;
        ++checks;
        if (differ > 0)
            ++mismatched;
    }
    Save("commander_flicker.png");
    EXPECT_EQ(mismatched, 0) << "of " << checks << " looks at the portrait";
}

TEST_F(SubtitleOverAnimation, TheProbesLightsLeaveTheTextWhole)
{
    Check(XandrelComm_init, "XANDREL probe: This is a recorded message of the Xandrel. Turn back.",
          "subtitle_over_animation_probe.png");
}

TEST_F(SubtitleOverAnimation, TheCommandersAnimationsLeaveTheTextWhole)
{
    Check(CommanderComm_init, "COMMANDER: Who am I? The commander of this starbase, what is left of its crew.",
          "subtitle_over_animation_commander.png");
}

}  // namespace

}  // namespace subtitle_over_animation_test
