// The lander's controls driven by scripted input: turning and its wait, the
// move without inertia over a wrapping surface, the top and bottom edges, the
// shot wait and the shot's speed, and whole runs pinned by a state hash.
#include <gtest/gtest.h>

#include <vector>

#include "game/state/velocity.h"
#include "game/lander/lander_drive.h"
#include "game/world/lander_rules.h"

namespace lander_drive_test {

namespace {

// Scripts of held keys are fed to LanderDrive_step one frame at a time, and the resulting
// position, facing and shots are compared with known values. MakeDrive prepares a drive for a
// style and resolution factor, and Play runs a script on it and sums it up in an Outcome. The
// drive keeps its wait counters and part-pixel motion between steps, so the order and length of
// the runs matter, and a test that needs a fresh start makes a new drive.
constexpr LanderInput kIdle{};
// The flags stand for left, right, thrust, fire and leave, in that order.
constexpr LanderInput kThrust{false, false, true, false, false};
constexpr LanderInput kLeft{true, false, false, false, false};
constexpr LanderInput kRight{false, true, false, false, false};
constexpr LanderInput kBoth{true, true, false, false, false};
constexpr LanderInput kFire{false, false, false, true, false};
constexpr LanderInput kFireThrust{false, false, true, true, false};
constexpr LanderInput kRightThrustFire{false, true, true, true, false};
constexpr LanderInput kLeave{false, false, false, false, true};

struct ScriptRun {
    LanderInput input;
    int frames;
};

// The state after the last step played, with the shots counted over the whole script; left tells
// that a leave key cut the script short.
struct Outcome {
    int32_t x, y;
    int facing, shots;
    uint32_t hash;
    bool left;
};

// The style, factor and surface size are filled in before LanderDrive_init, which gets only the
// position and facing. The improved shot is not set here; a test that wants it sets it on the
// returned drive.
LanderDrive MakeDrive(bool pc, int factor, int32_t x, int32_t y, int facing)
{
    LanderDrive d{};
    d.factor = factor;
    d.pcStyle = pc;
    d.width = SurfaceWidth(pc, 0, factor);
    d.height = SurfaceHeight(factor);
    LanderDrive_init(&d, x, y, facing);
    return d;
}

// Plays the script; the hash covers every frame's position, facing and shot.
Outcome Play(LanderDrive* d, const std::vector<ScriptRun>& script)
{
    Outcome o{0, 0, 0, 0, 2166136261u, false};
    // This is 32-bit FNV-1a, fed with the low byte first so that the pinned hashes do not depend
    // on the machine's byte order. The multiplication is meant to wrap, which unsigned arithmetic
    // allows.
    auto mix = [&o](int32_t v) {
        for (int i = 0; i < 4; ++i) {
            o.hash ^= uint32_t(v >> (8 * i)) & 0xFF;
            o.hash *= 16777619u;
        }
    };
    for (const ScriptRun& r : script) {
        for (int f = 0; f < r.frames; ++f) {
            DriveStep s = LanderDrive_step(d, r.input);
            // The leaving frame adds nothing to the shots or the hash. This break ends only the
            // current run, so the outer loop tests o.left again to drop the remaining ones.
            if (s.leave) {
                o.left = true;
                break;
            }
            o.shots += s.shot.made;
            mix(d->x);
            mix(d->y);
            mix(d->facing);
            // A frame without a shot still mixes in a 0, so every frame adds four values and a
            // shot fired one frame later changes the hash.
            mix(s.shot.made ? s.shot.vx * 1000 + s.shot.vy : 0);
        }
        if (o.left)
            break;
    }
    o.x = d->x;
    o.y = d->y;
    o.facing = d->facing;
    return o;
}

// There are 16 facings, clockwise from 0 for up, so a left turn from 0 gives 15. Eight PC thrust
// frames move 8 * 36 / 32 = 9 pixels: 200 becomes 191, and on a surface 840 wide 835 wraps to 4
// and 3 to 834. The first turn or shot comes at once and the wait follows it: with a turn wait of
// 3 the turns fall on frames 1 and 5 of 8, and with a shot wait of 14 only two shots fit into 30
// frames.
TEST(LanderDrive, ScriptedRuns)
{
    struct Case {
        const char* name;
        bool pc;
        int32_t x, y;
        int facing;
        std::vector<ScriptRun> script;
        int32_t wantX, wantY;
        int wantFacing, wantShots;
    } cases[] = {
        {"thrust up, 36/32 a frame", true, 100, 200, 0, {{kThrust, 8}}, 100, 191, 0, 0},
        {"no inertia: idle frames do not move", true, 100, 200, 0, {{kThrust, 8}, {kIdle, 20}}, 100, 191, 0, 0},
        {"3DO style is faster", false, 100, 200, 4, {{kThrust, 32}}, 151, 200, 4, 0},
        {"right edge wraps to the left", true, 835, 100, 4, {{kThrust, 8}}, 4, 100, 4, 0},
        {"left edge wraps to the right", true, 3, 100, 12, {{kThrust, 8}}, 834, 100, 12, 0},
        {"top edge stops the lander", true, 100, 3, 0, {{kThrust, 30}}, 100, 0, 0, 0},
        {"bottom edge stops it and drops the sideways move", true, 100, 264, 6, {{kThrust, 40}}, 103, 267,
         6, 0},
        {"both turn keys: left wins", true, 100, 100, 0, {{kBoth, 1}}, 100, 100, 15, 0},
        {"PC turn wait 1", true, 100, 100, 0, {{kRight, 4}}, 100, 100, 2, 0},
        {"3DO turn wait 3", false, 100, 100, 0, {{kRight, 8}}, 100, 100, 2, 0},
        {"a turn key released does not drain the wait", false, 100, 100, 0, {{kLeft, 1}, {kIdle, 5}, {kLeft, 1}},
         100, 100, 15, 0},
        {"PC shot wait 10", true, 100, 100, 0, {{kFire, 30}}, 100, 100, 0, 3},
        {"3DO shot wait 14", false, 100, 100, 0, {{kFire, 30}}, 100, 100, 0, 2},
        {"escape ends the excursion at once", true, 100, 100, 0, {{kThrust, 2}, {kLeave, 1}, {kThrust, 50}}, 100,
         98, 0, 0},
    };
    for (const Case& c : cases) {
        LanderDrive d = MakeDrive(c.pc, 0, c.x, c.y, c.facing);
        Outcome o = Play(&d, c.script);
        EXPECT_EQ(o.x, c.wantX) << c.name;
        EXPECT_EQ(o.y, c.wantY) << c.name;
        EXPECT_EQ(o.facing, c.wantFacing) << c.name;
        EXPECT_EQ(o.shots, c.wantShots) << c.name;
    }
}

TEST(LanderDrive, ImprovedShotHalvesTheWait)
{
    LanderDrive d = MakeDrive(true, 0, 100, 100, 0);
    d.improvedShot = true;
    // Half the PC wait of 10 is 5, so a shot comes every sixth frame: 1, 7, 13, 19 and 25.
    EXPECT_EQ(Play(&d, {{kFire, 30}}).shots, 5);
}

// Facing 4 points right, so the lander's 36 is added wholly to the shot's 192 sideways and nothing
// goes into vy. The shot has to come on the very first step, as a new drive has no wait pending.
TEST(LanderDrive, ShotsWhileThrustingCarryTheLandersSpeed)
{
    for (bool thrust : {false, true}) {
        LanderDrive d = MakeDrive(true, 0, 100, 100, 4);
        DriveStep s = LanderDrive_step(&d, thrust ? kFireThrust : kFire);
        ASSERT_TRUE(s.shot.made);
        EXPECT_EQ(s.shot.vx, thrust ? 192 + 36 : 192) << thrust;
        EXPECT_EQ(s.shot.vy, 0);
        EXPECT_EQ(s.shot.facing, 4);
    }
}

TEST(LanderDrive, EdgeStopDropsTheSidewaysMoveForThatFrame)
{
    LanderDrive d = MakeDrive(false, 0, 200, 0, 2);  // up and to the right, already at the top
    int16_t x0 = int16_t(d.x);
    DriveStep s = LanderDrive_step(&d, kThrust);
    EXPECT_TRUE(s.stopped);
    EXPECT_EQ(d.x, x0);
    EXPECT_EQ(d.y, 0);
    // The velocity is cleared too, so no sideways motion is left over for the next frame.
    EXPECT_TRUE(Velocity_isZero(&d.velocity));
    // Turning away from the edge drives on at once.
    for (int i = 0; i < 5; ++i)
        LanderDrive_step(&d, kRight);
    // Five frames are the fewest that turn twice at the 3DO wait of 3, taking the facing from 2 to
    // 4, straight along the edge.
    EXPECT_EQ(d.facing, 4);
    LanderDrive_step(&d, kThrust);
    // The 3DO lander covers 51 pixels in 32 frames, about 1.6 a frame, so the first frame shows
    // one whole pixel.
    EXPECT_EQ(d.x, x0 + 1);
}

// Whole excursions' driving at each resolution factor, pinned: any change in
// the motion arithmetic, the wait counters or the wrap shows here.
TEST(LanderDrive, StateHashesOfLongRuns)
{
    const std::vector<ScriptRun> script = {{kThrust, 50},        {kRightThrustFire, 37}, {kFireThrust, 90},
                                     {kLeft, 9},           {kThrust, 400},         {kBoth, 13},
                                     {kRightThrustFire, 200}, {kIdle, 5},           {kFireThrust, 120}};
    struct Case {
        bool pc;
        int factor;
        uint32_t hash;
    } cases[] = {
        {true, 0, 1818735664u}, {false, 0, 1191526649u}, {true, 1, 1263194668u}, {false, 2, 3694539570u},
    };
    // The start is shifted by the factor like the surface, so each run begins at the same place on
    // the map. Playing the script on two fresh drives tells two failures apart: differing hashes
    // mean the result depends on something besides the input, while equal hashes that miss the
    // pinned one mean the driving itself has changed. The bounds hold whatever the hash is.
    for (const Case& c : cases) {
        LanderDrive d = MakeDrive(c.pc, c.factor, 10 << c.factor, 100 << c.factor, 3);
        Outcome a = Play(&d, script);
        LanderDrive e = MakeDrive(c.pc, c.factor, 10 << c.factor, 100 << c.factor, 3);
        Outcome b = Play(&e, script);
        EXPECT_EQ(a.hash, b.hash);
        EXPECT_GE(a.x, 0);
        EXPECT_LT(a.x, d.width);
        EXPECT_GE(a.y, 0);
        EXPECT_LT(a.y, d.height);
        EXPECT_EQ(a.hash, c.hash) << "pc " << c.pc << " factor " << c.factor << " x " << a.x << " y " << a.y
                                  << " facing " << a.facing << " shots " << a.shots;
    }
}

}  // namespace

}  // namespace lander_drive_test
