// The OMBERLUX probe script: each question line by its progress, the
// self-destruct code, the spoken position report and the special sequence.
#include <map>

#include "game/comm/conversation_harness.h"
#include "game/battle/battle_loop.h"
#include "game/state/game_globals.h"
#include "game/state/star_data.h"

namespace omberlux_probe_comm_test {

namespace {

using commtest::g_speech;

// Drives the probe's talk from chosen game states and checks which captain's lines are offered,
// which phrases are spoken and how the talk ends. The tests call Reset, Start, at most one Choose,
// the checks and then End, in that order, because the game properties and the speech log are
// globals shared by the cases. The position test also writes a star-map plot and the flagship's
// position, and the special-sequence test the difficulty.
const char* const kLines[] = {"OMBERLUX_PROBE_THREAT", "OMBERLUX_PROBE_WRONG", "OMBERLUX_PROBE_ID",
                              "OMBERLUX_PROBE_INFO", "OMBERLUX_PROBE_EXIT"};

class OmberluxProbeComm : public commtest::ConversationTest {
protected:
    void SetUp() override
    {
        commtest::ConversationTest::SetUp();
        // Copied after the base set-up, since the position test overwrites x and y of this plot;
        // TearDown puts the whole record back before the base class tears down.
        savedPlot_ = g_plotMap[20];
    }
    void TearDown() override
    {
        g_plotMap[20] = savedPlot_;
        commtest::ConversationTest::TearDown();
    }
    // Zeroes first and applies `state` last, so a case names only the properties that differ from
    // zero. A property used by a new case has to join one of the two lists, or its value leaks
    // into the cases after it.
    void Reset(const std::map<std::string, int>& state)
    {
        for (const char* p : kLines)
            setGameState(p, 0);
        for (const char* p : {"OMBERLUX_PROBE_VISITS", "DESTRUCT_CODE_ON_SHIP", "PROBE_EXHIBITED_BUG",
                              "GLOBAL_FLAGS_AND_DATA"})
            setGameState(p, 0);
        for (const auto& [k, v] : state)
            setGameState(k.c_str(), v);
        g_instantVictory = 0;
        g_speech = commtest::SpeechLog{};
    }
    PlotRecord savedPlot_{};
};

TEST_F(OmberluxProbeComm, EveryQuestionEndsInBattle)
{
    struct Case {
        const char* name;
        std::map<std::string, int> state;
        std::vector<int> offered;  // at the start
        int choice;
        std::vector<int> phrases;
        int segue;
        std::map<std::string, int> after;
    };
    // An offered line is its group's first number plus the progress: WRONG at 2 turns 17 into 19.
    // Progress counts no higher than 3, so a THREAT of 5 offers 9 + 3 = 12, is answered by 13 + 3
    // = 16 and is stored back as 3. Visits count up to 7 in the same way: 9 of them give greeting
    // 1 + 7 = 8.
    const std::vector<Case> cases = {
        {"threat, first", {}, {9, 17, 25, 35, 43}, 9, {1, 13, 51}, SEGUE_HOSTILE,
         {{"OMBERLUX_PROBE_THREAT", 1}, {"PROBE_EXHIBITED_BUG", 1}, {"OMBERLUX_PROBE_VISITS", 1}}},
        {"threat stays at its last answer", {{"OMBERLUX_PROBE_THREAT", 5}}, {12, 17, 25, 35, 43}, 12, {1, 16, 51},
         SEGUE_HOSTILE, {{"OMBERLUX_PROBE_THREAT", 3}}},
        {"wrong", {{"OMBERLUX_PROBE_WRONG", 2}}, {9, 19, 25, 35, 43}, 19, {1, 23, 51}, SEGUE_HOSTILE,
         {{"OMBERLUX_PROBE_WRONG", 3}}},
        {"exit", {{"OMBERLUX_PROBE_EXIT", 1}}, {9, 17, 25, 35, 44}, 44, {1, 48, 51}, SEGUE_HOSTILE,
         {{"OMBERLUX_PROBE_EXIT", 2}}},
        {"information", {{"OMBERLUX_PROBE_INFO", 3}}, {9, 17, 25, 38, 43}, 38, {1, 42, 51}, SEGUE_HOSTILE,
         {{"OMBERLUX_PROBE_INFO", 3}}},
        {"identity", {{"OMBERLUX_PROBE_ID", 2}}, {9, 17, 27, 35, 43}, 27, {1, 31, 51}, SEGUE_HOSTILE,
         {{"OMBERLUX_PROBE_ID", 3}}},
        {"greeting by visits", {{"OMBERLUX_PROBE_VISITS", 9}}, {9, 17, 25, 35, 43}, 9, {8, 13, 51}, SEGUE_HOSTILE,
         {{"OMBERLUX_PROBE_VISITS", 7}}},
        {"the self-destruct code", {{"DESTRUCT_CODE_ON_SHIP", 1}}, {53, 9, 17, 25, 35, 43}, 53, {1, 52},
         SEGUE_VICTORY, {{"PROBE_EXHIBITED_BUG", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset(c.state);
        Start(CONV_OMBERLUX_PROBE, 86);
        // A response of a line not offered this turn (progress 1 is 10)
        // is not there.
        std::vector<int> offered = Offered();
        EXPECT_EQ(offered, c.offered);
        Choose(c.choice);
        EXPECT_EQ(g_speech.phrases, c.phrases);
        EXPECT_TRUE(Offered().empty());
        EXPECT_EQ(GetConversationSegue(), c.segue);
        // Read before End, so these are the values the talk itself has stored.
        for (const auto& [k, v] : c.after)
            EXPECT_EQ(getGameState(k.c_str()), static_cast<uint32_t>(v)) << k;
        End();
    }
}

TEST_F(OmberluxProbeComm, PositionReportSpeaksTheDistanceToTheHomeworld)
{
    struct Case {
        const char* name;
        int plotX, plotY;
        int shipX, shipY;  // star-map units, y growing north
        std::vector<std::string> numbers;
        std::vector<int> signs;  // 54 plus, 55 minus
    };
    // The vertical distance is spoken first, in tenths of a spoken unit, its whole part padded to
    // three digits. In the first case 7000 - 2000 = 5000 becomes "500" and "0", then 6000 - 4000 =
    // 2000 becomes "200" and "0". For a plot in the lower half the subtraction turns round: 3037 -
    // 3000 = 37 is "003" and "7". A difference of zero takes the plus sign.
    const std::vector<Case> cases = {
        // A plot in the upper half counts from the plot, one in the lower
        // half from the flagship.
        {"upper half, ahead", 6000, 7000, 4000, 2000, {"500", "0", "200", "0"}, {54, 54}},
        {"upper half, behind", 6000, 7000, 6500, 8000, {"100", "0", "050", "0"}, {55, 55}},
        {"less than a unit", 3000, 3000, 3000, 3000, {"000", "0", "000", "0"}, {54, 54}},
        {"tenths", 3000, 3000, 3012, 3037, {"003", "7", "001", "2"}, {54, 54}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset({{"OMBERLUX_PROBE_ID", 3}});
        g_plotMap[20].x = static_cast<int16_t>(c.plotX);
        g_plotMap[20].y = static_cast<int16_t>(c.plotY);
        // A star-map unit is 16 log steps at ResolutionFactor 0, doubled with each step of the
        // factor. logY runs against the map's y, hence 9999 - shipY below.
        const int unit = 16 << ResolutionFactor;
        GlobData.sis.logX = c.shipX * unit;
        GlobData.sis.logY = (9999 - c.shipY) * unit;
        Start(CONV_OMBERLUX_PROBE, 86);
        Choose(28);
        // 1 greeting, 32, sign, number, 56, digit, 33, sign, number, 56, digit, 34, 51
        ASSERT_EQ(g_speech.texts.size(), 13u);
        EXPECT_EQ(g_speech.phrases[1], 32);
        EXPECT_EQ(g_speech.phrases[2], c.signs[0]);
        EXPECT_EQ(g_speech.texts[3], c.numbers[0]);
        EXPECT_EQ(g_speech.phrases[4], 56);
        EXPECT_EQ(g_speech.texts[5], c.numbers[1]);
        EXPECT_EQ(g_speech.phrases[6], 33);
        EXPECT_EQ(g_speech.phrases[7], c.signs[1]);
        EXPECT_EQ(g_speech.texts[8], c.numbers[2]);
        EXPECT_EQ(g_speech.texts[10], c.numbers[3]);
        EXPECT_EQ(g_speech.phrases[11], 34);
        EXPECT_EQ(g_speech.phrases[12], 51);
        // The signs, the point and "horizontal" carry no timestamps.
        EXPECT_FALSE(g_speech.timestamped[2]);
        EXPECT_FALSE(g_speech.timestamped[4]);
        EXPECT_FALSE(g_speech.timestamped[6]);
        EXPECT_TRUE(g_speech.timestamped[1]);
        End();
    }
}

TEST_F(OmberluxProbeComm, SpecialSequenceOnlyOnHardAtTheSpecialPlace)
{
    for (int difficulty : {0, 2}) {
        for (int flags : {0, 0x40}) {
            Reset({{"GLOBAL_FLAGS_AND_DATA", flags}});
            GlobData.sis.difficulty = static_cast<uint8_t>(difficulty);
            Start(CONV_OMBERLUX_PROBE, 86);
            // The other three combinations show that neither the difficulty nor the flag is enough
            // alone.
            const bool special = difficulty == 2 && flags == 0x40;
            if (special) {
                // 56, seventeen numbers, 56, 51; no responses.
                ASSERT_EQ(g_speech.texts.size(), 20u);
                EXPECT_EQ(g_speech.phrases.front(), 56);
                EXPECT_EQ(g_speech.texts[1], "1 ");
                EXPECT_EQ(g_speech.texts[6], "4000 ");
                EXPECT_EQ(g_speech.texts[17], "1337");
                EXPECT_EQ(g_speech.phrases.back(), 51);
                EXPECT_TRUE(Offered().empty());
                EXPECT_EQ(getGameState("PROBE_EXHIBITED_BUG"), 1u);
            } else {
                EXPECT_EQ(g_speech.phrases, std::vector<int>{1});
                EXPECT_FALSE(Offered().empty());
            }
            End();
        }
    }
    // Reset does not touch the difficulty, so it is set back by hand.
    GlobData.sis.difficulty = 0;
}

}  // namespace

}  // namespace omberlux_probe_comm_test
