// Dark mode darkens the screen around the portrait step by step; the
// response area (the layout's sixth rectangle) darkens only while a script
// asks for it (the LYSSANE's scene).
#include <gtest/gtest.h>

#include "fakes/manual_clock.h"
#include "fakes/queued_screens_fixture.h"
#include "core/startup/startup_globals.h"
#include "game/comm/comm_layout.h"
#include "game/comm/conversation_data.h"
#include "game/state/kernel_globals.h"
#include "graphics/queue/renderer.h"

namespace dark_response_area_test {

namespace {

class DarkResponseArea : public fakes::QueuedScreensTest {
public:
    DarkResponseArea() : QueuedScreensTest(320, 240) {}

protected:
    void SetUp() override
    {
        QueuedScreensTest::SetUp();
        savedScreen_ = ScreenContext;
        savedRes_ = ResolutionFactor;
        savedConversation_ = CurrentConversation;
        ResolutionFactor = 0;
        CurrentConversation = ConversationData{};
        DrawOnScreen(nullptr);
        ScreenContext = context_;
    }
    void TearDown() override
    {
        if (IsCommDarkMode())
            SetCommDarkMode(false);
        SetDarkResponseArea(false);
        ScreenContext = savedScreen_;
        StopDrawingOnScreen();
        CurrentConversation = savedConversation_;
        ResolutionFactor = savedRes_;
        QueuedScreensTest::TearDown();
    }
    // Grey where the rectangle lies, then `steps` fade steps 56 ticks apart.
    // The brightness left in the middle of layout rectangle `rect`.
    int AfterSteps(int steps, bool responseArea, int rect, fakes::ManualClock& clock)
    {
        SDL_FillRect(screen(0), nullptr, SDL_MapRGB(screen(0)->format, 200, 200, 200));
        SetCommDarkMode(true);
        SetDarkResponseArea(responseArea);
        for (int i = 0; i < steps; ++i) {
            StepCommDarkFade();
            clock.advanceMs(70);
        }
        KMX_ProcessDrawQueue();
        const Rect& r = g_commLayout[rect];
        EXPECT_GT(r.extent.width, 0) << "rectangle " << rect;
        uint8_t red = 0, green = 0, blue = 0;
        SDL_GetRGB(Pixel(0, r.corner.x + r.extent.width / 2, r.corner.y + r.extent.height / 2), screen(0)->format,
                   &red, &green, &blue);
        SetCommDarkMode(false);
        return red;
    }

private:
    GraphicsContext* savedScreen_ = nullptr;
    int savedRes_ = 0;
    ConversationData savedConversation_{};
};

TEST_F(DarkResponseArea, TheResponseAreaDarkensOnlyWhenAsked)
{
    fakes::ManualClock clock(1000);
    EXPECT_LT(AfterSteps(20, false, 0, clock), 200) << "around the portrait";
    EXPECT_EQ(AfterSteps(20, false, 5, clock), 200) << "the response area, not asked";
    EXPECT_LT(AfterSteps(20, true, 5, clock), 200) << "the response area, asked";
}

}  // namespace

}  // namespace dark_response_area_test
