// The presentation player on the manual clock: timing commands, refused
// commands, content paths, nesting and long fades.
#include <optional>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/runtime/alarms.h"
#include "fakes/scoped_screen_fade.h"
#include "core/content/content_fixture.h"
#include "core/startup/startup_globals.h"
#include "core/text/string_table.h"
#include "fakes/log_capture.h"
#include "fakes/manual_clock.h"
#include "fakes/scripted_input.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_hooks.h"
#include "game/state/game_sound.h"
#include "game/ui/input_loop.h"
#include "game/menus/presentation.h"
#include "game/menus/slide_shows.h"
#include "graphics/frames/screen_fade.h"

namespace presentation_test {

namespace {

StringTable* Script(const std::vector<std::string>& lines)
{
    StringTable* t = StringTable_new(static_cast<uint32_t>(lines.size()), 0);
    std::string packed;
    std::vector<uint32_t> lengths;
    for (const std::string& l : lines) {
        packed += l;
        packed += '\0';
        lengths.push_back(static_cast<uint32_t>(l.size() + 1));
    }
    StringTable_setEntries(t, 0, static_cast<uint32_t>(lines.size()), packed.data(), lengths.data());
    return t;
}

class Presentations : public contenttest::ContentTest {
protected:
    void SetUp() override
    {
        ContentTest::SetUp();
        saved_ = GameActivity.load();
        GameActivity = 0;
        ResetInputSnapshots();
    }
    void TearDown() override
    {
        GameActivity = saved_;
        ResetInputSnapshots();
        ContentTest::TearDown();
    }
    // Runs the script's input function until the command index passes
    // `line` (0-based) or the script ends; the ticks from the start.
    TimeCount TicksUntilPast(StringTable* table, int line, PresentationState* s)
    {
        Presentation_begin(s, StringTable_firstEntry(table), 0);
        const TimeCount start = s->syncBase;
        for (int guard = 0; guard < 100000; ++guard) {
            if (s->commandIndex > line && s->waitUntil == 0)
                break;
            if (!PresentationInput(reinterpret_cast<MenuLoopState*>(s)))
                break;
            PollInputState();
        }
        return TimeCount_now() - start;
    }
    uint16_t saved_ = 0;
};

TEST_F(Presentations, TimingCommandsWaitTheirTicks)
{
    struct Case {
        std::vector<std::string> lines;
        int line;          // the line after which the time is read
        TimeCount ticks;   // how long the script waited
        TimeCount slack;   // polling granularity
    };
    const Case cases[] = {
        {{"WAIT 1000", "TEXT 1 1 x"}, 0, 840, 12},
        {{"SYNC 1000", "SYNC 3000", "CLS"}, 1, 2520, 12},
        {{"SYNC 1000", "DSYNC 500", "CLS"}, 1, 1260, 12},
        {{"SYNC 1000", "RESYNC", "SYNC 500", "CLS"}, 2, 840 + 420, 12},
    };
    for (const Case& c : cases) {
        fakes::ManualClock clock(1000);
        StringTable* t = Script(c.lines);
        PresentationState s{};
        const TimeCount waited = TicksUntilPast(t, c.line, &s);
        EXPECT_GE(waited, c.ticks) << c.lines[0] << " / " << c.lines[1];
        EXPECT_LE(waited, c.ticks + c.slack) << c.lines[0] << " / " << c.lines[1];
        Presentation_end(&s);
        StringTable_destroy(t);
    }
}

TEST_F(Presentations, SelectEndsAWaitAndCancelEndsThePresentation)
{
    fakes::ManualClock clock(1000);
    fakes::ScriptedInput input;
    input.add({{1200, MenuCell(KEY_MENU_SELECT), true}, {1250, MenuCell(KEY_MENU_SELECT), false},
               {1500, MenuCell(KEY_MENU_CANCEL), true}});
    StringTable* t = Script({"WAIT 10000", "WAIT 10000", "CLS"});
    PresentationState s{};
    Presentation_begin(&s, StringTable_firstEntry(t), 0);
    int calls = 0;
    while (PresentationInput(reinterpret_cast<MenuLoopState*>(&s)) && ++calls < 100000)
        PollInputState();
    // The first wait ended at the select press, the second at cancel.
    EXPECT_EQ(s.commandIndex, 2);
    EXPECT_LT(clock.nowMs(), 1600u);
    Presentation_end(&s);
    StringTable_destroy(t);
}

// The quick-load key as the game answers it when a quick save is there:
// the load is marked in the activity word for the game loop.
void MarkQuickLoad(void) { SetActivityFlags(CHECK_LOAD | START_INTERPLANETARY); }

// A presentation shown in a game (a ship's spin in the shipyard) ends as
// soon as the quick-load key marks the load, in a plain wait and in the
// spin's own wait alike, rather than playing on to its end.
TEST_F(Presentations, TheQuickLoadKeyEndsThePresentationAtOnce)
{
    void (*savedHook)(void) = g_gameHooks.requestQuickLoad;
    g_gameHooks.requestQuickLoad = MarkQuickLoad;
    const int quickLoad = MenuCell(KEY_MENU_QUICKLOAD);
    const std::vector<std::string> kScripts[] = {
        {"WAIT 10000", "WAIT 10000", "CLS"},
        {"SPINWAIT 10000", "WAIT 10000", "CLS"},
    };
    for (const std::vector<std::string>& lines : kScripts) {
        SCOPED_TRACE(lines[0]);
        GameActivity = ACTIVITY_SOLAR_SYSTEM;
        ResetInputSnapshots();
        fakes::ManualClock clock(1000);
        fakes::ScriptedInput input;
        input.add({{1200, quickLoad, true}, {1250, quickLoad, false}});
        StringTable* t = Script(lines);
        PresentationState s{};
        Presentation_begin(&s, StringTable_firstEntry(t), 0);
        int calls = 0;
        while (PresentationInput(reinterpret_cast<MenuLoopState*>(&s)) && ++calls < 100000)
            PollInputState();
        EXPECT_TRUE(ActivityFlagsSet(CHECK_LOAD));
        EXPECT_LT(clock.nowMs(), 1500u) << "the presentation played on after the load was marked";
        Presentation_end(&s);
        StringTable_destroy(t);
    }
    g_gameHooks.requestQuickLoad = savedHook;
}

TEST_F(Presentations, BadCommandsAreLoggedAndSkipped)
{
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"MOVIE 10 5 4", "Bad MOVIE command '10 5 4'"},
        {"MOVIE 0 1 2", "Bad MOVIE command '0 1 2'"},
        {"FONT 5", "Bad FONT command '5'"},
        {"LINE 1 2 3", "Bad LINE command '1 2 3'"},
        {"GETRECT", "Bad GETRECT command, can not use GETRECT without drawing a frame first"},
        {"DRAW x", "Bad DRAW command 'x'"},
        {"SPINSTAT 1 x", "Bad SPINSTAT command '1 x'"},
        {"ANI ../../etc/passwd", "refusing a path outside the content '../../etc/passwd'"},
        {"MUSIC /etc/passwd", "refusing a path outside the content '/etc/passwd'"},
        {"FONT 1 fonts/../../x", "refusing a path outside the content 'fonts/../../x'"},
    };
    for (const Case& c : cases) {
        fakes::ManualClock clock(1000);
        LogCapture log;
        StringTable* t = Script({c.line, "CLS"});
        PresentationState s{};
        Presentation_begin(&s, StringTable_firstEntry(t), 0);
        EXPECT_EQ(PresentationInput(reinterpret_cast<MenuLoopState*>(&s)), 0) << c.line;  // skipped, then the end
        EXPECT_EQ(s.commandIndex, 2) << c.line;
        EXPECT_TRUE(log.contains(c.message)) << c.line << "\n" << log.text();
        Presentation_end(&s);
        StringTable_destroy(t);
    }
}

// DIMS centres a clip of the given size; sizes outside the screen are held
// to it, so the corner stays on screen and nothing overflows.
TEST_F(Presentations, DimsAreBoundedToTheScreen)
{
    struct Case {
        const char* line;
        Rect clip;
    };
    const int16_t sw = static_cast<int16_t>(ScreenWidth), sh = static_cast<int16_t>(ScreenHeight);
    const Case cases[] = {
        {"DIMS 100 50", Rect{{static_cast<int16_t>((sw - 100) / 2), static_cast<int16_t>((sh - 50) / 2)}, {100, 50}}},
        {"DIMS -2147483648 -2147483648", Rect{{static_cast<int16_t>(sw / 2), static_cast<int16_t>(sh / 2)}, {0, 0}}},
        {"DIMS 2147483647 100000", Rect{{0, 0}, {sw, sh}}},
        {"DIMS -5 40000", Rect{{static_cast<int16_t>(sw / 2), 0}, {0, sh}}},
    };
    for (const Case& c : cases) {
        fakes::ManualClock clock(1000);
        StringTable* t = Script({c.line, "CLS"});
        PresentationState s{};
        Presentation_begin(&s, StringTable_firstEntry(t), 0);
        PresentationInput(reinterpret_cast<MenuLoopState*>(&s));
        EXPECT_EQ(s.clip.corner.x, c.clip.corner.x) << c.line;
        EXPECT_EQ(s.clip.corner.y, c.clip.corner.y) << c.line;
        EXPECT_EQ(s.clip.extent.width, c.clip.extent.width) << c.line;
        EXPECT_EQ(s.clip.extent.height, c.clip.extent.height) << c.line;
        Presentation_end(&s);
        StringTable_destroy(t);
    }
}

TEST_F(Presentations, MovieShowsEachFrameForItsTime)
{
    fakes::ManualClock clock(1000);
    StringTable* t = Script({"MOVIE 10 3 3", "CLS"});
    PresentationState s{};
    const TimeCount waited = TicksUntilPast(t, 0, &s);
    EXPECT_GE(waited, 84u);
    EXPECT_LE(waited, 84u + 12);
    Presentation_end(&s);
    StringTable_destroy(t);
}

TEST_F(Presentations, NinthStatLineEndsThePresentation)
{
    fakes::ManualClock clock(1000);
    LogCapture log;
    std::vector<std::string> lines = {"STATBOX 10 10"};
    for (int i = 0; i < 9; ++i)
        lines.push_back("SPINSTAT 2 3 speed");
    lines.push_back("CLS");
    StringTable* t = Script(lines);
    PresentationState s{};
    s.skipped = 1;
    Presentation_begin(&s, StringTable_firstEntry(t), 0);
    s.skipped = 1;  // no key clicks and pauses
    EXPECT_EQ(PresentationInput(reinterpret_cast<MenuLoopState*>(&s)), 0);
    EXPECT_EQ(s.commandIndex, 10);
    EXPECT_TRUE(log.contains("SPINSTAT: Number of SPINSTAT entries exceeds max amount"));
    Presentation_end(&s);
    StringTable_destroy(t);
}

TEST_F(Presentations, CallNestingIsBounded)
{
    fakes::ManualClock clock(1000);
    LogCapture log;
    dir.write("slides/self.txt", "#(A)\nCALL slides/self.txt\n");
    StringTable* t = Script({"CALL slides/self.txt", "CLS"});
    PresentationState s{};
    Presentation_begin(&s, StringTable_firstEntry(t), 0);
    EXPECT_EQ(PresentationInput(reinterpret_cast<MenuLoopState*>(&s)), 0);
    EXPECT_TRUE(log.contains("CALL: presentations nest too deep 'slides/self.txt'")) << log.text();
    Presentation_end(&s);
    StringTable_destroy(t);
}

TEST(PresentationPaths, StayInsideTheContentTree)
{
    EXPECT_TRUE(IsContentTreePath("slides/intro/a.ani"));
    EXPECT_TRUE(IsContentTreePath("x..y/z"));
    for (const char* bad : {"", "/etc/passwd", "..", "a/../../b", "a/..", "c:\\x", "a\\b"})
        EXPECT_FALSE(IsContentTreePath(bad)) << bad;
}

TEST(PresentationFades, LongFadesStayInSixteenBits)
{
    EXPECT_EQ(FadeTicksFromMs(1000), 840);
    EXPECT_EQ(FadeTicksFromMs(39000), 32760);
    EXPECT_EQ(FadeTicksFromMs(40000), 32767);  // 33600 ticks would wrap negative
    EXPECT_EQ(FadeTicksFromMs(100000000), 32767);
    EXPECT_EQ(FadeTicksFromMs(-5), 0);
}

std::vector<std::string> g_played;
int Record(const char* key)
{
    g_played.push_back(key);
    return 1;
}

TEST(SlideShows, DefeatKindsAndTheLoadingBar)
{
    EXPECT_STREQ(DefeatSlidesKey(0), "slides.deathmarch");
    EXPECT_STREQ(DefeatSlidesKey(1), "slides.defeated");
    EXPECT_STREQ(DefeatSlidesKey(2), "slides.suicide");
    EXPECT_STREQ(DefeatSlidesKey(3), "slides.surrendered");
    EXPECT_STREQ(DefeatSlidesKey(7), "slides.defeated");

    fakes::ManualClock clock(1000);
    std::optional<fakes::ScopedScreenFade> fade(std::in_place);
    g_played.clear();
    SetPresentationPlayer(Record);
    ShowDefeatSlides(3);
    ShowLogoSlides();
    SetPresentationPlayer(nullptr);
    fade.reset();
    EXPECT_EQ(g_played, (std::vector<std::string>{"slides.surrendered", "slides.logo"}));

    int x, y, w, h;
    struct BarCase {
        int step, width;
    };
    for (const BarCase c : {BarCase{0, 7}, BarCase{39, 280}, BarCase{40, 287}}) {
        LoadingBarRect(c.step, &x, &y, &w, &h);
        EXPECT_EQ(w, c.width) << c.step;
        EXPECT_EQ(x, 16);
        EXPECT_EQ(h, 15);
    }
    g_reloadPending = true;
    LoadingBarStep = 40;
    StepLoadingBar();  // the full bar, then the counter starts again
    EXPECT_EQ(LoadingBarStep, 0);
    StepLoadingBar();
    EXPECT_EQ(LoadingBarStep, 1);
    g_reloadPending = false;
    StepLoadingBar();
    EXPECT_EQ(LoadingBarStep, 1);
}

// What the quick keys did, through the input loop's hooks as the kernel
// fills them (the load asks the same question of the quick slot first).
int g_quickSaves = 0, g_quickLoads = 0;
std::vector<int> g_effects;
int g_introKey = 0;
// The intro's last slide: the key is pressed and let go after the script
// last read input.
int PressAtTheIntrosEnd(const char*)
{
    StartScreenFade(FadeToNormal, 0);
    ImmediateInputState[g_introKey] = CONTROL_PRESS_LATCH;
    return 1;
}
// The intro's slides, left on the screen for the fade to black.
int ShowTheIntro(const char*)
{
    StartScreenFade(FadeToNormal, 0);
    return 1;
}

// A quick key pressed in the intro's last moments, after its script last
// read input (the last slide, its music's fade-out, the fade to black), is
// refused there with the error sound; the game's first screen, once the new
// game is set up, neither saves nor loads for it.
TEST(SlideShows, AQuickKeyAtTheIntrosEndIsRefusedAndNeverActsAfterIt)
{
    const GameHooks savedHooks = g_gameHooks;
    const uint16_t savedActivity = GameActivity.load(), savedLast = LastActivity.load();
    const uint16_t savedCrew = GlobData.sis.crewEnlisted;
    g_gameHooks.quickSave = [] { ++g_quickSaves; };
    g_gameHooks.requestQuickLoad = [] {
        if (CanUseQuickSlot())
            ++g_quickLoads;
    };
    SetMenuEffectObserver([](int index) { g_effects.push_back(index); });
    struct Case {
        const char* what;
        int key;
        bool inTheFade;  // else at the last slide's end
    };
    const Case cases[] = {
        {"quick save, the last slide", MenuCell(KEY_MENU_QUICKSAVE), false},
        {"quick load, the last slide", MenuCell(KEY_MENU_QUICKLOAD), false},
        {"quick save, the fade to black", MenuCell(KEY_MENU_QUICKSAVE), true},
        {"quick load, the fade to black", MenuCell(KEY_MENU_QUICKLOAD), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fakes::ManualClock clock(1000);
        std::optional<fakes::ScopedScreenFade> fade(std::in_place);
        fakes::ScriptedInput input;
        ResetInputSnapshots();
        g_quickSaves = g_quickLoads = 0;
        g_effects.clear();
        // The main menu's new game: the game's activity, its marker in
        // LastActivity.
        GameActivity = ACTIVITY_SOLAR_SYSTEM;
        LastActivity = CHECK_LOAD | CHECK_RESTART;
        GlobData.sis.crewEnlisted = 10;
        g_introKey = c.key;
        if (c.inTheFade) {
            // Pressed and let go 200 ms into the fade.
            SetPresentationPlayer(ShowTheIntro);
            Alarm_addAt(1200, [](void*) { ImmediateInputState[g_introKey] = CONTROL_PRESS_LATCH; }, nullptr);
        } else {
            SetPresentationPlayer(PressAtTheIntrosEnd);
        }
        ShowIntroSlides();
        SetPresentationPlayer(nullptr);
        EXPECT_EQ(g_effects, std::vector<int>{2}) << "refused with the error sound";
        // Sol's first flight: the new game's marker is gone.
        LastActivity = 0;
        PollInputState();
        PollInputState();
        EXPECT_EQ(g_quickSaves, 0);
        EXPECT_EQ(g_quickLoads, 0);
        fade.reset();
    }
    SetMenuEffectObserver(nullptr);
    g_gameHooks = savedHooks;
    GameActivity = savedActivity;
    LastActivity = savedLast;
    GlobData.sis.crewEnlisted = savedCrew;
    ResetInputSnapshots();
    for (auto& cell : ImmediateInputState)
        cell = 0;
}

}  // namespace

}  // namespace presentation_test
