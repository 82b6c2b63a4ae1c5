// The robot voice of the default content speaks what the seeded star map
// shows: each star's name prefix and constellation name in the words the
// star map writes for them, and the digits of a position as number words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/comm/generated_phrases.h"
#include "game/state/star_data.h"

namespace robot_voice_words_test {

namespace {

class RobotVoiceWords : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        robot_ = commtest::GeneratedPhrases("comm.robot.dialogue");
        gameStrings_ = commtest::GeneratedPhrases("text.kelvast");
    }
    static void TearDownTestSuite()
    {
        robot_.clear();
        gameStrings_.clear();
    }
    // Robot phrase n (1-based), or "" past the table's end.
    static std::string Robot(int n) { return n >= 1 && size_t(n) <= robot_.size() ? robot_[size_t(n) - 1] : ""; }
    static std::string GameString(int n) { return n >= 0 && size_t(n) < gameStrings_.size() ? gameStrings_[size_t(n)] : ""; }

    static std::vector<std::string> robot_, gameStrings_;
};

std::vector<std::string> RobotVoiceWords::robot_, RobotVoiceWords::gameStrings_;

TEST_F(RobotVoiceWords, DigitsPointAndSeparatorAreWords)
{
    ASSERT_GE(robot_.size(), 40u + 255u);
    const char* const digits[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
    for (int d = 0; d < 10; ++d)
        EXPECT_EQ(Robot(d + 1), digits[d]);
    EXPECT_EQ(Robot(11), "point");
    EXPECT_FALSE(Robot(12).empty());
}

TEST_F(RobotVoiceWords, EveryStarOfTheMapIsSpokenAsTheMapNamesIt)
{
    ASSERT_GE(robot_.size(), 40u + 255u);
    ASSERT_GT(gameStrings_.size(), 404u);
    const StarRecord* stars = DefaultStarTable();
    int prefixes = 0;
    for (int i = 0; i < NUM_HYPER_STARS; ++i) {
        const StarRecord& s = stars[i];
        SCOPED_TRACE(GameString(s.clusterName));
        EXPECT_EQ(Robot(40 + s.clusterName), GameString(s.clusterName));
        if (s.namePrefix) {
            EXPECT_EQ(Robot(25 + s.namePrefix), GameString(390 + s.namePrefix));
            ++prefixes;
        }
    }
    EXPECT_GT(prefixes, 400);
    // A seeded map may rank a star up to the fourteenth: every prefix the
    // game strings name is spoken as written.
    for (int p = 1; p <= 14; ++p)
        EXPECT_EQ(Robot(25 + p), GameString(390 + p)) << "prefix " << p;
}

}  // namespace

}  // namespace robot_voice_words_test
