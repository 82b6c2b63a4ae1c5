/*
 * Checks the calculations behind the planet scan and the choice of a landing site, from sweep
 * timing and data texts to lander refusals and life form slots. Most tests feed a table of inputs
 * to a function and compare the result, without loading content. The cursor tests instead carry a
 * LandingCursor from call to call and pass the time in by hand, so their calls depend on order and
 * on ticks that move forward. The slot test likewise builds up its state step by step. The data
 * panel tests fill one set of world facts and copy it, changing only the atmosphere for the gas
 * and airless worlds.
 */
#include "game/world/planet_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/runtime/timing.h"

namespace planet_scan_test {

namespace {

TEST(PlanetScan, NodeColourRunsFromWhiteToTheKindsColour)
{
    // The colour fades from white in sevenths and rounds to nearest: at step 3 of kind 1, green
    // and blue are 255 x 4 / 7 = 145.7, so 146. Step 9 gives the same as step 7, and kind 3 stays
    // white.
    struct Case {
        int c, kind;
        Color want;
    } cases[] = {
        {0, 0, {255, 255, 255, 255}}, {7, 0, {0, 255, 255, 255}},   {7, 1, {255, 0, 0, 255}},
        {7, 2, {255, 0, 255, 255}},   {3, 1, {255, 146, 146, 255}}, {5, 3, {255, 255, 255, 255}},
        {9, 0, {0, 255, 255, 255}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScannedNodeColor(c.c, c.kind), c.want) << c.c << " " << c.kind;
}

TEST(PlanetScan, SweepTimingAndFirstMenuItem)
{
    EXPECT_EQ(ScanSweepEndRow(false, 0), 76);
    // The end row grows with the second argument, 84 << 1 = 168, while the step time below divides
    // by the unscaled 84.
    EXPECT_EQ(ScanSweepEndRow(true, 1), 168);
    // Whole ticks with the fraction dropped: 1725 / 76 gives 22 and 1470 / 84 gives 17.
    EXPECT_EQ(ScanSweepStepTicks(false, 0), 1725u / 76u);
    EXPECT_EQ(ScanSweepStepTicks(true, 2), 1470u / 84u);
    EXPECT_EQ(ScanSweepRedrawTicks(2), 14u);
    // In these cases the leave item comes first only when the first flag is set together with one
    // of the other two; the first flag alone is not enough.
    EXPECT_EQ(FirstScanMenuItem(true, false, true), SCAN_ITEM_LEAVE);
    EXPECT_EQ(FirstScanMenuItem(true, true, false), SCAN_ITEM_LEAVE);
    EXPECT_EQ(FirstScanMenuItem(false, true, true), SCAN_ITEM_ALL);
    EXPECT_EQ(FirstScanMenuItem(true, false, false), SCAN_ITEM_ALL);
}

TEST(PlanetScan, CursorWrapsInXAndStopsAtTopAndBottom)
{
    // The cursor moves in units of a quarter map column, so x runs from 0 to 4 x 243 - 1 = 971.
    // The flags passed in are up, down, left, right and next.
    const int W = 243;
    LandingCursor c;
    c.x = 0;
    c.y = 0;
    // Left from the first column wraps to the last.
    EXPECT_TRUE(MoveLandingCursor(c, {false, false, true, false, false}, 100, 0, W));
    EXPECT_EQ(c.x, 4 * W - 4);
    // A move at tick 100 blocks the next one for 21 ticks. The limit is inclusive: tick 121 itself
    // moves again.
    EXPECT_EQ(c.nextMove, 121u);
    // Too early for the next move.
    EXPECT_FALSE(MoveLandingCursor(c, {false, false, false, true, false}, 110, 0, W));
    EXPECT_TRUE(MoveLandingCursor(c, {false, false, false, true, false}, 121, 0, W));
    // 968 + 4 = 972 is one past the last position and wraps to 0.
    EXPECT_EQ(c.x, 0);
    // Up at the top does not move; down at the bottom does not either.
    EXPECT_FALSE(MoveLandingCursor(c, {true, false, false, false, false}, 200, 0, W));
    EXPECT_EQ(c.y, 0);
    // One more step of 4 would reach 268, past the last row 267. The ticks from here on lie far
    // beyond the 21-tick delay, so a refusal can only come from the edge.
    c.y = 267 - 3;
    EXPECT_FALSE(MoveLandingCursor(c, {false, true, false, false, false}, 300, 0, W));
    EXPECT_EQ(c.y, 264);
    // A diagonal at the bottom still moves sideways.
    EXPECT_TRUE(MoveLandingCursor(c, {false, true, false, true, false}, 400, 0, W));
    EXPECT_EQ(c.y, 264);
    EXPECT_EQ(c.x, 4);
}

TEST(PlanetScan, NextKeyTriplesTheCursorStep)
{
    // The step is 4 << f, tripled by the next key: at factor 2 that is 16 x 3 = 48.
    struct Case {
        int f;
        bool next;
        int dx;
    } cases[] = {{0, false, 4}, {0, true, 12}, {1, false, 8}, {2, true, 48}};
    for (const Case& k : cases) {
        // Each case needs a fresh cursor, since the delay left by an earlier move would refuse
        // this one at tick 1.
        LandingCursor c;
        c.x = 400;
        c.y = 100;
        ASSERT_TRUE(MoveLandingCursor(c, {false, false, false, true, k.next}, 1, k.f, 243 << k.f));
        EXPECT_EQ(c.x, 400 + k.dx) << k.f << k.next;
    }
    // The "next" key alone moves nothing.
    LandingCursor c;
    EXPECT_FALSE(MoveLandingCursor(c, {false, false, false, false, true}, 1, 0, 243));
}

TEST(PlanetScan, CursorBlinksBetweenDarkAndBrightAndRestartsOnAMove)
{
    LandingCursor c;
    c.x = 40;
    c.y = 40;
    uint32_t t = 1000;
    EXPECT_EQ(BlinkLandingCursor(c, t), 0);  // new point: level 0
    std::vector<int> levels;
    for (int i = 0; i < 30; ++i) {
        // Time moves on by one blink period before each call, so every call is exactly due and
        // makes one step.
        t += 52;
        BlinkLandingCursor(c, t);
        levels.push_back(c.blinkLevel);
    }
    // The level climbs by 2 from 0 to 26 in 13 steps and falls back in 13 more, so a full cycle
    // takes 26 x 52 = 1352 ticks.
    EXPECT_EQ(levels[0], 2);
    EXPECT_EQ(levels[12], 26);
    EXPECT_EQ(levels[13], 24);
    EXPECT_EQ(levels[25], 0);
    EXPECT_EQ(levels[26], 2);
    // Between blinks the level stays.
    const int before = c.blinkLevel;
    BlinkLandingCursor(c, t + 10);
    EXPECT_EQ(c.blinkLevel, before);
    // Moving to another map point starts over from dark.
    c.x += 4;
    // The restart does not wait for the next blink: only 20 ticks have passed since the last step.
    EXPECT_EQ(BlinkLandingCursor(c, t + 20), 0);
    c.blinkLevel = 26;
    EXPECT_EQ((26 >> 2) | (26 << 3), 214);
}

// The blink against a world that turns (and draws a frame) every `turn`
// ticks, woken as the cursor's loop is (at what it asks for, and at least
// every 35 ticks, the input loop's idle pace): every shade step shares a
// frame with the world, lies at most half a frame off its 52-tick grid, and
// the steps keep their rate. A world that turns more slowly than the blink
// leaves the blink its own wake-ups, on its grid.
TEST(PlanetScan, CursorBlinkStepsInTheWorldsFrames)
{
    // Turns of up to 52 ticks can carry the blink steps in their own frames; 70 is the case that
    // is too slow for it.
    for (const uint32_t turn : {41u, 35u, 24u, 20u, 17u, 52u, 70u}) {
        LandingCursor c;
        c.x = c.y = 40;
        const uint32_t start = 5000;
        uint32_t now = start;
        // The 7 ticks put the world's turns out of phase with the blink grid, so the two do not
        // line up from the start.
        uint32_t nextTurn = start + 7;
        BlinkLandingCursor(c, now);  // arrives: grid from `start`
        int steps = 0, alone = 0;
        int32_t worst = 0;
        const uint32_t end = start + 20 * ONE_SECOND;
        // Ticks are compared by their signed difference, which stays right when the unsigned
        // counter wraps.
        while (static_cast<int32_t>(now - end) < 0) {
            const uint32_t asked = LandingCursorWakeBy(c, LandingFrames{nextTurn, turn, false});
            // Wakes at whichever comes first, the time the cursor asked for or 35 ticks from now.
            now = static_cast<int32_t>(asked - (now + 35)) < 0 ? asked : now + 35;
            const bool turned = static_cast<int32_t>(now - nextTurn) >= 0;
            // The next turn is set before the blink is told of it, so the blink weighs this frame
            // against the one still to come.
            if (turned)
                nextTurn = now + turn;
            // Must be read before the call, which moves the due time on when it makes a step.
            const uint32_t due = c.nextBlink;
            const int level = c.blinkLevel;
            BlinkLandingCursor(c, now, LandingFrames{nextTurn, turn, turned});
            // A step always changes the level by 2, up or down, so a changed level marks exactly
            // one step.
            if (c.blinkLevel != level) {
                ++steps;
                alone += turned ? 0 : 1;
                // The absolute value is needed because a step may be pulled forward to an early
                // frame as well as held back to a late one.
                worst = std::max(worst, std::abs(static_cast<int32_t>(now - due)));
            }
        }
        const int expected = int(20 * ONE_SECOND / kLandingBlinkTicks);
        EXPECT_NEAR(steps, expected, 1) << turn;
        if (turn <= kLandingBlinkTicks) {
            EXPECT_EQ(alone, 0) << turn;
            // Half a turn, with one tick spare for rounding: a turn of 41 allows 20 + 1 = 21
            // ticks.
            EXPECT_LE(worst, int32_t(turn / 2 + 1)) << turn;
        } else {
            // Steps may fall between the world's frames here, but each must land exactly on its
            // due tick.
            EXPECT_EQ(worst, 0) << turn;
        }
    }
}

TEST(PlanetScan, LanderDispatchCostAndRefusals)
{
    EXPECT_EQ(LanderCost(0), 0);
    EXPECT_EQ(LanderCost(120), 240);
    // The cost is twice the argument up to a ceiling of 300: 151 would otherwise cost 302.
    EXPECT_EQ(LanderCost(151), 300);
    // Each refused case breaks a single condition, so the table does not settle which refusal wins
    // when several apply.
    struct Case {
        bool shielded, gas;
        int32_t fuel;
        int landers, crew;
        LanderRefusal want;
    } cases[] = {
        {false, false, 240, 1, 1, LANDER_OK},  // fuel exactly the cost
        {false, false, 239, 1, 1, LANDER_NO_FUEL},  {true, false, 9999, 1, 1, LANDER_NO_SURFACE},
        {false, true, 9999, 1, 1, LANDER_NO_SURFACE}, {false, false, 9999, 0, 1, LANDER_NO_LANDER},
        {false, false, 9999, 2, 0, LANDER_NO_CREW},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckLanderDispatch(c.shielded, c.gas, c.fuel, 240, c.landers, c.crew), c.want) << c.fuel;
    // 100 is below the cost of 200 and gives 5; 600, exactly three times the cost, still gives 4;
    // 700 gives 0.
    EXPECT_EQ(LanderFuelLineMode(100, 200), 5);
    EXPECT_EQ(LanderFuelLineMode(600, 200), 4);
    EXPECT_EQ(LanderFuelLineMode(700, 200), 0);
}

TEST(PlanetScan, HundredthsAndDayLengthTexts)
{
    // Below 1000 the text keeps two decimals, from 1000 on only one. The last digit is cut, not
    // rounded: 123456 becomes 1234.5.
    EXPECT_EQ(FormatHundredths(5, " g"), "0.05 g");
    EXPECT_EQ(FormatHundredths(999, "u"), "9.99u");
    EXPECT_EQ(FormatHundredths(1000, "u"), "10.0u");
    EXPECT_EQ(FormatHundredths(123456, ""), "1234.5");
    // The flag chooses the unit of the value: tenths when true, hundredths when false.
    EXPECT_EQ(FormatDayLength(1234, true, " d"), "123.4 d");
    EXPECT_EQ(FormatDayLength(57, false, " d"), "0.57 d");
    // From 2400 up the result is in tenths, below it in hundredths, so 100 stands for 10 here and
    // for 1 with 240. 4812 x 10 / 240 = 200.5 rounds up to 201, while 2399 must stay at 999.
    EXPECT_EQ(DayLengthValue(2400), 100);
    EXPECT_EQ(DayLengthValue(4812), 201);
    EXPECT_EQ(DayLengthValue(240), 100);
    EXPECT_EQ(DayLengthValue(2399), 999);
}

const char* FakeString(int n)
{
    // The string is static so that the returned pointer outlives the call. The next call
    // overwrites it, so a caller has to use or copy the text first.
    static std::string s;
    s = "<" + std::to_string(n) + ">";
    return s.c_str();
}

TEST(PlanetScan, DataPanelLines)
{
    ScanWorldFacts w{};
    w.orbitRadius = 512;  // (512 * 100 + 256) >> 9 = 100
    w.atmosphere = 50;
    w.temperature = -12;
    w.weather = 2;
    w.tectonics = 0;
    w.density = 100;
    w.radius = 100;
    w.gravity = 0;
    w.dayLength = 240;
    w.tilt = -23;
    const std::vector<PlanetDataLine> lines = PlanetDataLines(w, FakeString);
    ASSERT_EQ(lines.size(), 10u);
    // The labels are checked in panel order, so moving a line fails here as well as in the values
    // below.
    const int labels[10] = {620, 622, 626, 627, 630, 631, 633, 634, 636, 638};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(lines[i].labelString, labels[i]);
    EXPECT_EQ(lines[0].value, "1.00<621>");
    EXPECT_EQ(lines[1].value, "1.00<625>");
    // The two escaped bytes are the degree sign in UTF-8.
    EXPECT_EQ(lines[2].value, "-12\xC2\xB0 c");
    // Classes are shown counting from one: weather 2 reads 3 and tectonics 0 reads 1.
    EXPECT_EQ(lines[3].value, "<629> 3");
    EXPECT_EQ(lines[4].value, "<629> 1");
    EXPECT_EQ(lines[5].value, "1.00<632>");  // 100 x 10000 + 5000 over 10000
    EXPECT_EQ(lines[7].value, "0.01<635>");  // gravity at least 1
    EXPECT_EQ(lines[8].value, "1.00<637>");
    // The sign of the tilt is dropped: -23 shows as 23.
    EXPECT_EQ(lines[9].value, "23\xC2\xB0");

    ScanWorldFacts gas = w;
    // 65535 marks a gas giant, whose atmosphere and tectonics lines become words without a number.
    gas.atmosphere = 65535;
    const std::vector<PlanetDataLine> g = PlanetDataLines(gas, FakeString);
    EXPECT_EQ(g[1].value, "<623>");
    EXPECT_EQ(g[4].value, "<628>");
    ScanWorldFacts bare = w;
    bare.atmosphere = 0;
    const std::vector<PlanetDataLine> b = PlanetDataLines(bare, FakeString);
    EXPECT_EQ(b[1].value, "<624>");
    EXPECT_EQ(b[3].value, "<628>");
}

TEST(PlanetScan, IconPanelValuesHaveNoLabels)
{
    ScanWorldFacts w{};
    w.orbitRadius = 512;
    w.atmosphere = 50;
    w.temperature = -12;
    w.weather = 2;
    w.tectonics = 4;
    w.density = 100;
    w.radius = 100;
    w.gravity = 0;
    w.dayLength = 240;
    w.tilt = -23;
    // The world sign is the UTF-8 form of the astronomical symbol for Earth, U+2641; it takes the
    // place of the unit words.
    const std::string world = "\xE2\x99\x81", deg = "\xC2\xB0";
    const std::vector<std::string> v = PlanetDataIconValues(w);
    const std::vector<std::string> want = {"1.00" + world, "1.00" + world, "-12" + deg, "<3>", "<5>",
                                           "1.00" + world, "1.00" + world, "0.01" + world, "1.00" + world, "23" + deg};
    EXPECT_EQ(v, want);

    ScanWorldFacts gas = w;
    gas.atmosphere = 65535;
    const std::vector<std::string> g = PlanetDataIconValues(gas);
    EXPECT_EQ(g[1], "\xE2\x88\x9E");  // infinity
    EXPECT_EQ(g[3], "<3>");             // a gas giant has weather
    EXPECT_EQ(g[4], "<0>");             // but no tectonics
    ScanWorldFacts bare = w;
    bare.atmosphere = 0;
    const std::vector<std::string> b = PlanetDataIconValues(bare);
    // Without air this panel shows a plain zero, where the labelled panel has a word.
    EXPECT_EQ(b[1], "0.00" + world);
    EXPECT_EQ(b[3], "<0>");  // no weather without air
}

TEST(PlanetScan, MassOfALargeWorldDoesNotOverflow)
{
    // 2000^3 is past 32 bits.
    EXPECT_EQ(WorldMassHundredths(500, 2000), 4000000L);
    // The quotient is far below one hundredth here, but the result does not drop under 1.
    EXPECT_EQ(WorldMassHundredths(1, 1), 1L);
}

TEST(PlanetScan, HazardColours)
{
    const Color plain{123, 0, 206, 255}, yellow{123, 123, 0, 255}, red{255, 0, 0, 255};
    ScanWorldFacts w{};
    // The limits differ by kind: value 4 is still yellow for kinds 1 and 3 but already red for
    // kind 2. Kind 0 stays plain at any value.
    struct Case {
        int kind, value;
        Color want;
    } cases[] = {
        {1, 1, plain}, {1, 2, yellow}, {1, 4, yellow}, {1, 5, red},   {2, 1, plain}, {2, 3, yellow},
        {2, 4, red},   {3, 1, plain},  {3, 4, yellow}, {3, 5, red},   {0, 9, plain},
    };
    for (const Case& c : cases) {
        // All three facts get the same value, so the table tests the limits and not which fact a
        // kind reads.
        w.tectonics = w.weather = w.temperatureClass = c.value;
        EXPECT_EQ(HazardColor(c.kind, w), c.want) << c.kind << " " << c.value;
    }
}

TEST(PlanetScan, NodeFramesAndLifeStart)
{
    EXPECT_EQ(MineralFirstFrame(0), 8);
    EXPECT_EQ(MineralFirstFrame(3), 23);
    // Category 9 wraps to 1 among the eight categories: 8 + 5 x 1 = 13.
    EXPECT_EQ(MineralFirstFrame(9), 13);
    int x, y;
    LifeStartPoint(0x1234ABCDu, 0, 243, 67, 0, &x, &y);
    // The low byte gives x and the next byte y: 205 % 227 + 8 = 213 and 171 % 51 + 8 = 26. The
    // span is the side less 16, which keeps the point 8 away from every edge.
    EXPECT_EQ(x, 0xCD % 227 + 8);
    EXPECT_EQ(y, 0xAB % 51 + 8);
    LifeStartPoint(0, 0x00640BB8u, 972, 268, 2, &x, &y);
    // At factor 2 the second random value is used, 16 bits for each axis, since a byte could not
    // reach across 972 columns: x is 132 + 8 = 140 and y is 100 + 8 = 108.
    EXPECT_EQ(x, 3000 % 956 + 8);
    EXPECT_EQ(y, 100 % 252 + 8);
}

TEST(PlanetScan, DifficultyChangesOnlyThisGamesCreatureTable)
{
    // The difficulty numbers are not in order of hardness: 0 is normal, 1 easy and 2 hard.
    const CreatureTable hard = CreatureTableForDifficulty(2);
    EXPECT_EQ(hard.kind[23][0], 0xD8);
    EXPECT_EQ(hard.kind[23][1], 0x55);
    const CreatureTable easy = CreatureTableForDifficulty(1);
    EXPECT_EQ(easy.kind[25][0], 0xD0);
    EXPECT_EQ(easy.kind[25][1], 0x8F);
    // Easy changes kind 25 but must leave kind 23, which only hard alters, at its base value.
    EXPECT_EQ(easy.kind[23][0], 0xC0);
    // A hard game before does not leak into the next normal one.
    const CreatureTable normal = CreatureTableForDifficulty(0);
    EXPECT_EQ(normal.kind[23][0], 0xC0);
    EXPECT_EQ(normal.kind[23][1], 0x11);
    EXPECT_EQ(normal.kind[25][0], 0xF8);
    EXPECT_EQ(BaseCreatureTable().kind[23][0], 0xC0);
    EXPECT_TRUE(CreatureRoams(normal, 5));
    EXPECT_FALSE(CreatureRoams(normal, 4));
}

TEST(PlanetScan, AtMostThreeLifeFormSlots)
{
    LifeSlots slots;
    bool isNew = false;
    EXPECT_EQ(LifeSlotFor(slots, 7, &isNew), 0);
    EXPECT_TRUE(isNew);
    EXPECT_EQ(LifeSlotFor(slots, 9, &isNew), 1);
    EXPECT_EQ(LifeSlotFor(slots, 7, &isNew), 0);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(LifeSlotFor(slots, 2, &isNew), 2);
    EXPECT_EQ(LifeSlotFor(slots, 11, &isNew), -1);  // a fourth species gets none
    // The refused call must clear the flag itself, as the call before it had just given out a new
    // slot.
    EXPECT_FALSE(isNew);
    // The refusal pushes nobody out: kind 9 still has its slot.
    EXPECT_EQ(LifeSlotFor(slots, 9, &isNew), 1);
}

}  // namespace

}  // namespace planet_scan_test
