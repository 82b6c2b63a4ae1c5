// A status-panel context drawing into an off-screen frame, so that panel
// tests read the pixels the panels draw.
#pragma once

#include <gtest/gtest.h>

#include "core/startup/startup_globals.h"
#include "game/state/kernel_globals.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/frames/draw_image.h"
#include "graphics/test_support.h"

namespace paneltest {

// SetUp puts a context of its own into StatusContext, with a one-frame drawable as its foreground,
// so whatever draws through StatusContext ends in pixels that Pixel can read. A derived fixture
// that overrides SetUp or TearDown must call these too.
class PanelSurface : public ::testing::Test {
protected:
    static constexpr int kWidth = 64, kHeight = 240;
    void SetUp() override
    {
        savedRes_ = ResolutionFactor;
        savedStatus_ = StatusContext;
        ResolutionFactor = 0;
        context_ = CreateGraphicsContext();
        drawable_ = NewDrawable(0, kWidth, kHeight, 1);
        // The foreground frame is set on the current context, so the new one is made current just
        // for that call.
        GraphicsContext* old = SetGraphicsContext(context_);
        SetForegroundFrame(&drawable_->frames[0]);
        SetGraphicsContext(old);
        StatusContext = context_;
    }
    void TearDown() override
    {
        StatusContext = savedStatus_;
        ResolutionFactor = savedRes_;
        // No context may stay current once it is destroyed, and a panel may have left this one so.
        SetGraphicsContext(nullptr);
        DestroyGraphicsContext(context_);
        DeleteDrawable(drawable_);
    }
    Color Pixel(int x, int y) { return gfxtest::At(drawable_->frames[0].image->normal, x, y); }
    std::string PixelStr(int x, int y) { return gfxtest::Str(Pixel(x, y)); }

    GraphicsContext* context_ = nullptr;
    Drawable* drawable_ = nullptr;

private:
    int savedRes_ = 0;
    GraphicsContext* savedStatus_ = nullptr;
};

}  // namespace paneltest
