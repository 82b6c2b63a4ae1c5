// The starbase's mineral sale counts the free room down on the status panel,
// whatever context the dialogue left current: drawn through the queue onto a
// screen where the space window and the status panel lie side by side.
#include <gtest/gtest.h>

#include "fakes/queued_screens_fixture.h"
#include "core/startup/startup_globals.h"
#include "game/comm/scripts/starbase_comm.h"
#include "game/orbit/cargo_screen.h"
#include "game/state/game_globals.h"
#include "game/state/kernel_globals.h"
#include "game/ui/panel_draw.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/queue/renderer.h"

namespace starbase_sale_screen_test {

namespace {

// The panel takes the rightmost 64 columns: kPanelX is 320 - 64 = 256, so the space window covers
// x 0 to 255 and the panel x 256 to 319.
constexpr int kWidth = 320, kHeight = 240, kPanelX = kWidth - 64;

// Builds two contexts on one screen drawable, clipped side by side, and installs them as the
// game's globals. SetUp keeps the old globals and TearDown puts them back, so later tests see what
// was there before.
class StarbaseSaleScreen : public fakes::QueuedScreensTest {
public:
    StarbaseSaleScreen() : QueuedScreensTest(kWidth, kHeight) {}

protected:
    void SetUp() override
    {
        QueuedScreensTest::SetUp();
        savedRes_ = ResolutionFactor;
        savedStatus_ = StatusContext;
        savedSpace_ = SpaceContext;
        savedSis_ = GlobData.sis;
        ResolutionFactor = 0;
        int16_t w = 0, h = 0;
        screen_ = CreateScreenDrawable(0, &w, &h);
        const Rect panel = MakeRect(kPanelX, 0, 64, kHeight);
        const Rect space = MakeRect(0, 0, kPanelX, kHeight);
        status_ = MakeScreenContext(&panel);
        space_ = MakeScreenContext(&space);
        StatusContext = status_;
        SpaceContext = space_;
        // The dialogue's context is current while its handlers run.
        SetGraphicsContext(space_);
        GlobData.sis.totalElementMass = 100;
    }
    void TearDown() override
    {
        // Queued commands are dropped before the contexts and the drawable go, so that none is
        // left to run against a destroyed object.
        KMX_DiscardDrawQueue();
        SetGraphicsContext(nullptr);
        ForgetForegroundFrame();
        DestroyGraphicsContext(status_);
        DestroyGraphicsContext(space_);
        DeleteDrawable(screen_);
        StatusContext = savedStatus_;
        SpaceContext = savedSpace_;
        GlobData.sis = savedSis_;
        ResolutionFactor = savedRes_;
        QueuedScreensTest::TearDown();
    }
    // The frame and clip setters act on the current context, so the new one is made current for
    // the two calls and the previous one is then put back.
    GraphicsContext* MakeScreenContext(const Rect* clip)
    {
        GraphicsContext* c = CreateGraphicsContext();
        GraphicsContext* old = SetGraphicsContext(c);
        SetForegroundFrame(GetFirstFrame(screen_));
        SetClipRect(clip);
        SetGraphicsContext(old);
        return c;
    }
    static uint32_t Mapped(uint8_t r, uint8_t g, uint8_t b)
    {
        return SDL_MapRGB(KMX_ScreenSurfaces[0]->format, r, g, b);
    }

    Drawable* screen_ = nullptr;
    GraphicsContext* status_ = nullptr;
    GraphicsContext* space_ = nullptr;

private:
    int savedRes_ = 0;
    GraphicsContext* savedStatus_ = nullptr;
    GraphicsContext* savedSpace_ = nullptr;
    DurUruru savedSis_{};
};

TEST_F(StarbaseSaleScreen, TheFreeRoomIsDrawnOnTheStatusPanelNotTheDialogue)
{
    const Rect box = CargoFreeSpaceRect();
    const int x = box.corner.x + box.extent.width / 2, y = box.corner.y + box.extent.height / 2;
    const uint32_t black = Mapped(0, 0, 0);
    // This only queues the drawing; the pixels can be read once the queue has been processed.
    DefaultStarbaseSaleDrawOps().freeSpace();
    KMX_ProcessDrawQueue();
    EXPECT_EQ(Pixel(0, kPanelX + x, y), Mapped(0x00, 0x00, 0xA5)) << "the status panel's free-room box";
    // Samples the same row at the box's own x without the panel offset, which is where the box
    // would land if it were drawn in the dialogue's context.
    for (int dx = 0; dx < box.extent.width; dx += 4)
        EXPECT_EQ(Pixel(0, box.corner.x + dx, y), black) << "the dialogue window at x " << box.corner.x + dx;
    EXPECT_EQ(CurrentContext, space_) << "the dialogue's context is current again";
}

}  // namespace

}  // namespace starbase_sale_screen_test
