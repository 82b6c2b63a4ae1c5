// The roster over the flagship's panel as a new game of the default content
// has it: the selected escort blinks on its own icon, and leaving the roster
// leaves the panel as it found it, at every resolution factor.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/runtime/callbacks.h"
#include "core/startup/startup_globals.h"
#include "fakes/manual_clock.h"
#include "game/hyperspace/hyperspace_harness.h"
#include "game/orbit/crew_roster.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_globals.h"
#include "game/state/kernel_globals.h"
#include "game/ui/flagship_panel.h"
#include "game/ui/input_loop.h"
#include "graphics/frames/context.h"
#include "graphics/frames/draw_image.h"
#include "graphics/frames/drawable.h"
#include "graphics/test_support.h"

namespace roster_panel_test {

namespace {

using Shot = std::vector<std::string>;

// The panel's escort places, in panel units, in escort-queue order: the top
// left corner of each escort's icon.
constexpr Point kSpots[12] = {{3, 62}, {45, 62}, {3, 78}, {45, 78}, {3, 46}, {45, 46},
                              {3, 94}, {45, 94}, {3, 30}, {45, 30}, {3, 110}, {45, 110}};

class RosterOnThePanel : public ::testing::Test {
protected:
    void TearDown() override { Finish(); }
    // Ends the game and puts the status context back.
    void Finish()
    {
        for (int k = 0; k < NUM_MENU_KEYS; ++k)
            ImmediateInputState[MenuCell(k)] = 0;
        ResetInputSnapshots();
        if (started_)
            hypertest::EndGame();
        started_ = false;
        if (context_) {
            StatusContext = savedStatus_;
            SetGraphicsContext(nullptr);
            DestroyGraphicsContext(context_);
        }
        context_ = nullptr;
        if (panel_)
            DeleteDrawable(panel_);
        panel_ = nullptr;
    }
    // A new game at the factor, its panel drawn whole into a picture of the
    // panel's size.
    void Start(int factor)
    {
        ASSERT_TRUE(hypertest::StartGame(factor));
        started_ = true;
        const int u = 1 << factor;
        width_ = 64 * u;
        height_ = 240 * u;
        savedStatus_ = StatusContext;
        context_ = CreateGraphicsContext();
        panel_ = NewDrawable(0, int16_t(width_), int16_t(height_), 1);
        GraphicsContext* old = SetGraphicsContext(context_);
        SetForegroundFrame(&panel_->frames[0]);
        SetGraphicsContext(old);
        StatusContext = context_;
    }
    // The panel's pixels, but for the status strip the roster writes the
    // escort's crew into.
    Shot Panel()
    {
        const int u = width_ / 64;
        Shot px;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                const bool strip = x >= 2 * u && x < 62 * u && y >= 130 * u && y < 137 * u;
                px.push_back(strip ? "" : gfxtest::Str(gfxtest::At(panel_->frames[0].image->normal, x, y)));
            }
        return px;
    }
    // Where two shots differ, as a box (count 0 when nowhere).
    struct Box {
        int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
    };
    Box Differences(const Shot& a, const Shot& b) const
    {
        Box box;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                const size_t i = size_t(y) * size_t(width_) + size_t(x);
                if (a[i] == b[i])
                    continue;
                ++box.count;
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
        return box;
    }

    bool started_ = false;
    int width_ = 0, height_ = 0;
    GraphicsContext* context_ = nullptr;
    GraphicsContext* savedStatus_ = nullptr;
    Drawable* panel_ = nullptr;
};

// Each pass of the roster's loop (or more often: the loop's waits run it
// too): the panel as it finds it, then the next key of the walk, and cancel
// at its end.
struct RosterWalk {
    std::vector<int> keys;
    size_t next = 0;
    bool released = true;
    std::vector<Shot> shots;
    CallbackEntry* entry = nullptr;
    std::function<Shot()> shoot;
};

void WalkPass(void* arg)
{
    auto* w = static_cast<RosterWalk*>(arg);
    w->entry = nullptr;
    w->shots.push_back(w->shoot());
    // A key is a tap (a latched press the next poll takes, released by the
    // one after), with a pass between two taps.
    if (!w->released) {
        w->released = true;
    } else if (w->next < w->keys.size()) {
        ImmediateInputState[MenuCell(w->keys[w->next++])].fetch_or(CONTROL_PRESS_LATCH);
        w->released = false;
    } else {
        ImmediateInputState[MenuCell(KEY_MENU_CANCEL)].fetch_or(CONTROL_PRESS_LATCH);
        return;
    }
    w->entry = Callback_add(WalkPass, w);
}

TEST_F(RosterOnThePanel, TheSelectedEscortBlinksOnItsIconAndLeavingRestoresThePanel)
{
    for (int factor : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "factor " << factor);
        Start(factor);
        // The new game's escorts and two more, so that the selection moves.
        ASSERT_GE(CountLinks(&GlobData.escortQueue), 1u) << "a new game starts with an escort";
        ASSERT_EQ(AddEscortShips(3, 2), 2);
        const int escorts = int(CountLinks(&GlobData.escortQueue));
        RefreshSisDisplay(8);
        const Shot before = Panel();

        // Where each escort's icon stands in the panel.
        const int u = 1 << factor;
        std::vector<Box> icons;
        int k = 0;
        for (QueueLink* l = GlobData.escortQueue.head; l; l = l->succ, ++k) {
            Frame* icon = GetFirstFrame(LinkAs<ShipFragment>(l)->icons);
            ASSERT_NE(icon, nullptr);
            const Point spot = kSpots[k];
            icons.push_back(Box{spot.x * u, spot.y * u, spot.x * u + icon->extent.width,
                                spot.y * u + icon->extent.height, 1});
        }

        fakes::ManualClock clock;
        RosterWalk walk;
        walk.keys = {KEY_MENU_DOWN, KEY_MENU_RIGHT, KEY_MENU_UP};
        walk.shoot = [this] { return Panel(); };
        walk.entry = Callback_add(WalkPass, &walk);
        EXPECT_EQ(RunRosterScreen(), 1);
        if (walk.entry)
            Callback_remove(walk.entry);
        ASSERT_GT(walk.shots.size(), walk.keys.size() * 2) << "the walk did not run";

        // While the roster runs, the panel differs only on one escort's icon
        // (the selected one's blinking silhouette).
        for (size_t i = 1; i < walk.shots.size(); ++i) {
            const Box d = Differences(before, walk.shots[i]);
            if (d.count == 0)
                continue;
            bool onAnIcon = false;
            for (const Box& icon : icons)
                onAnIcon |= d.left >= icon.left && d.top >= icon.top && d.right <= icon.right && d.bottom <= icon.bottom;
            EXPECT_TRUE(onAnIcon) << "pass " << i << ": the blink at (" << d.left << ", " << d.top << ")-(" << d.right
                                  << ", " << d.bottom << ") covers no escort's icon of " << escorts;
        }
        // Leaving: the panel as it was, with no picture left behind.
        const Box after = Differences(before, Panel());
        EXPECT_EQ(after.count, 0) << "the roster left (" << after.left << ", " << after.top << ")-(" << after.right
                                  << ", " << after.bottom << ") changed";
        Finish();
    }
}

}  // namespace

}  // namespace roster_panel_test
