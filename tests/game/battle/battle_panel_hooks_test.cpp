// The captain window's ship state steps alike with and without a status
// panel: the ship modules read the last frame's flags and the animation
// bytes, so a battle on a machine that drew its panel once (or loaded the
// kernel in the same process) must not part from one that never did.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "game/battle/battle_panel_hooks.h"
#include "game/battle/element.h"
#include "game/battle/ship_descriptor.h"
#include "game/battle/starship.h"
#include "game/battle/status_panels.h"
#include "game/state/kernel_globals.h"

namespace battle_panel_hooks_test {

namespace {

struct FrameState {
    uint16_t status;
    uint16_t oldStatus;
    std::array<uint8_t, 5> animation;
    bool operator==(const FrameState&) const = default;
};

struct Step {
    uint16_t input;      // the control bits this frame
    uint8_t hitPoints;   // 0: the ship died this frame
};

// Weapon held three frames, then turning with the special, then the ship
// dies with its weapon still held.
const std::vector<Step> kFrames = {
    {SHIP_WEAPON, 10}, {SHIP_WEAPON, 10},       {SHIP_WEAPON, 10}, {0, 10},
    {SHIP_LEFT | SHIP_SPECIAL, 10},             {SHIP_SPECIAL, 10}, {0, 10},
    {SHIP_WEAPON | SHIP_THRUST, 10},            {SHIP_WEAPON, 0},
};

class CaptainState : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedOps_ = g_battlePanel;
        savedContext_ = StatusContext;
        StatusContext = nullptr;  // nothing to draw on: only the state steps
    }
    void TearDown() override
    {
        g_battlePanel = savedOps_;
        StatusContext = savedContext_;
    }

    // Plays kFrames through the battle engine's captain calls and lists the
    // state after each frame.
    static std::vector<FrameState> Play()
    {
        ShipDescriptor d{};
        StarShip ship{};
        Element e{};
        ship.descriptor = &d;
        ship.captainIndex = 1;
        e.owner = &ship;
        std::vector<FrameState> states;
        for (const Step& s : kFrames) {
            e.hitPoints = s.hitPoints;
            ship.statusFlags = uint16_t((ship.statusFlags & ~SHIP_INPUT_MASK) | s.input);
            AnimateCaptain(&e);
            UpdateCaptainStatus(&e);
            FrameState f{ship.statusFlags, ship.oldStatusFlags, {}};
            std::copy(std::begin(d.captainAnimation), std::end(d.captainAnimation), f.animation.begin());
            states.push_back(f);
        }
        return states;
    }

    BattlePanelOps savedOps_{};
    GraphicsContext* savedContext_ = nullptr;
};

TEST_F(CaptainState, WithoutAPanelTheLastFramesFlagsAreRemembered)
{
    g_battlePanel = BattlePanelOps{};
    const std::vector<FrameState> states = Play();
    for (size_t i = 0; i < states.size(); ++i)
        EXPECT_EQ(states[i].oldStatus, states[i].status) << "frame " << i;
    // Held weapon: the animation byte climbs to 2 and stays there.
    EXPECT_EQ(states[0].animation[3], 1);
    EXPECT_EQ(states[2].animation[3], 2);
    // The dead ship's controls are forgotten.
    EXPECT_EQ(states.back().status & SHIP_INPUT_MASK, 0);
}

TEST_F(CaptainState, StepsAlikeWithAndWithoutAPanel)
{
    g_battlePanel = BattlePanelOps{};
    const std::vector<FrameState> headless = Play();
    InstallBattlePanels();
    ASSERT_NE(g_battlePanel.animateCaptain, nullptr);
    ASSERT_NE(g_battlePanel.updateCaptainStatus, nullptr);
    const std::vector<FrameState> drawn = Play();
    ASSERT_EQ(headless.size(), drawn.size());
    for (size_t i = 0; i < drawn.size(); ++i)
        EXPECT_TRUE(headless[i] == drawn[i]) << "frame " << i;
}

}  // namespace

}  // namespace battle_panel_hooks_test
