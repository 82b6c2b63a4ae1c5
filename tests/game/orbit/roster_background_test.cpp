// The roster at resolution factor 2 keeps what lay under the selected ship
// and puts it back when the selection moves on, so that the picture's soft
// edges leave nothing behind; at other factors the plain picture is drawn.
#include <gtest/gtest.h>

#include "core/startup/startup_globals.h"
#include "fakes/log_capture.h"
#include "game/orbit/crew_roster.h"
#include "game/state/kernel_globals.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/frames/context.h"
#include "graphics/frames/draw_image.h"
#include "graphics/frames/drawable.h"
#include "graphics/test_support.h"

namespace roster_background_test {

namespace {

class RosterBackground : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedFactor_ = ResolutionFactor;
        savedStatus_ = StatusContext;
        context_ = CreateGraphicsContext();
        drawable_ = NewDrawable(0, 64 * 4, 240 * 4, 1);
        old_ = SetGraphicsContext(context_);
        SetForegroundFrame(&drawable_->frames[0]);
        StatusContext = context_;
    }
    void TearDown() override
    {
        StatusContext = savedStatus_;
        ResolutionFactor = savedFactor_;
        SetGraphicsContext(old_);
        DestroyGraphicsContext(context_);
        DeleteDrawable(drawable_);
    }
    void Fill(Color c, int x, int y, int w, int h)
    {
        SetForegroundColor(c);
        DrawFilledRectXYWH(x, y, w, h);
    }
    Color Pixel(int x, int y) { return gfxtest::At(drawable_->frames[0].image->normal, x, y); }

    GraphicsContext* context_ = nullptr;
    GraphicsContext* old_ = nullptr;
    Drawable* drawable_ = nullptr;
    int savedFactor_ = 0;
    GraphicsContext* savedStatus_ = nullptr;
};

TEST_F(RosterBackground, AtFactorTwoTheSelectedShipsGroundIsKeptAndPutBack)
{
    const Color ground{0, 0, 170, 255}, silhouette{255, 255, 255, 255};
    for (int factor : {0, 2}) {
        ResolutionFactor = factor;
        const int s = 1 << factor;
        RosterMenuState st{};
        st.selected = Point{3, 62};
        Fill(ground, 0, 0, 64 * s, 240 * s);
        LogCapture log;
        SaveRosterBackground(&st);
        EXPECT_EQ(st.background != nullptr, factor == 2) << "factor " << factor;
        // The blinking silhouette over the ship, then the selection moves on.
        Fill(silhouette, 3 * s, 62 * s, 16 * s, 16 * s);
        RestoreRosterShip(&st);
        const Color after = Pixel(3 * s + 8 * s, 62 * s + 8 * s);
        if (factor == 2) {
            EXPECT_EQ(gfxtest::Str(after), gfxtest::Str(ground)) << "the ground under the ship was not put back";
            EXPECT_NE(log.text().find("Saved x:12, y:248"), std::string::npos) << log.text();
        }
        FreeRosterBackground(&st);
        EXPECT_EQ(st.background, nullptr);
    }
}

}  // namespace

}  // namespace roster_background_test
