// The default content's commander says the answer to what the captain
// asked: for every question the talk offers, the phrase the script speaks
// right after it, read from the generated phrase table, is about the same
// thing as the question.
#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "captain_lines.h"
#include "game/comm/conversation_harness.h"
#include "game/comm/generated_phrases.h"
#include "game/state/game_globals.h"

namespace commander_texts_test {

namespace {

using commtest::g_speech;
using commtest::GeneratedPhrases;
using commtest::Lower;

// What a question is about, in its own words and in its answer's.
struct Topic {
    // Looked for in the captain's line after lowering its case, so it must be written in lower
    // case itself.
    const char* question;
    // Looked for in the first text spoken after the choice. It can differ from the question where
    // the speaker changes the person, as "my ship" becomes "your ship".
    const char* answer;
};

// The key is the number of the question's phrase, which is also the choice that asks it. A choice
// missing here stops the test, and an entry that no walk asks fails it at the end, so the table
// and the walks have to change together.
const std::map<int, Topic> kTopics = {
    {49, {"came for the base", "came for the base"}},
    {50, {"gostrane are gone", "gostrane gone"}},
    {51, {"we won", "we won"}},
    {52, {"find radioactives", "find radioactives"}},
    {53, {"goodbye", "goodbye"}},
    {54, {"radioactives", "radioactives are here"}},
    {55, {"radioactives do", "radioactives do"}},
    {56, {"give them", "give them"}},
    {57, {"who are you", "who am i"}},
    {58, {"need", "need"}},
    {59, {"emergency", "emergency"}},
    {60, {"emergency", "emergency"}},
    {61, {"earth", "earth"}},
    {62, {"this base", "this base"}},
    {63, {"slave shield", "slave shield"}},
    {65, {"find radioactives", "find radioactives"}},
    {66, {"get the radioactives", "come back with the radioactives"}},
    {67, {"war", "war"}},
    {68, {"give me", "give you"}},
    {69, {"hierarchy", "hierarchy"}},
    {70, {"my ship", "your ship"}},
    {71, {"business", "business"}},
    {72, {"about the base", "about the base"}},
    {73, {"go", "go"}},
    {74, {"more about the base", "more about the base"}},
    {75, {"on our way", "on your way"}},
    {76, {"moon base", "moon base"}},
    {77, {"destroyed", "destroyed"}},
    {78, {"on our way", "on your way"}},
    {79, {"rather not say", "rather not say"}},
    {80, {"new alliance of free stars", "new alliance of free stars"}},
    {81, {"concordance of free species", "concordance of free species"}},
    {82, {"alliance of free stars", "alliance of free stars"}},
    {83, {"something else", "something else"}},
    {84, {"lander", "lander"}},
    {85, {"lander", "lander"}},
    {86, {"fuel", "fuel"}},
    {87, {"fuel", "fuel"}},
    {88, {"fuel", "fuel"}},
    {89, {"else", "what else"}},
    {90, {"probe", "probe"}},
    {91, {"scientists", "scientists"}},
    {92, {"crew", "crew"}},
    {93, {"destroy this base", "destroy this base"}},
};

// The talk runs on the generated texts themselves, so the checks compare real sentences and not
// just phrase numbers.
class CommanderTexts : public commtest::ConversationTest {
protected:
    void SetUp() override
    {
        // Loaded anew for each test. Phrase n is found at texts_[n - 1].
        texts_ = GeneratedPhrases("comm.commander.dialogue");
        commtest::ConversationTest::SetUp();
    }
    // Whether `text` is one of the commander's own phrases, not one of the
    // captain's lines.
    bool SaidByTheCommander(const std::string& text) const
    {
        // The same text may stand under several numbers. The search goes on past a match that is a
        // captain's line and succeeds if any of the matches belongs to the commander.
        for (size_t n = 1; n <= texts_.size(); ++n)
            if (texts_[n - 1] == text && !captainlines::IsCaptainLine("commander", int(n)))
                return true;
        // Also the result for a text that isn't in the table at all.
        return false;
    }
    // Start is given the address of this vector, so the questions looked up in the test and the
    // answers spoken come from one source.
    std::vector<std::string> texts_;
};

// A starting situation and a path of choices through the talk. It holds no expected phrases, since
// each answer is judged by the topic of its question.
struct Walk {
    const char* name;
    std::map<std::string, int> state;
    uint16_t radioactives, landers;
    uint32_t fuel;
    std::vector<int> choices;
};

// Each choice is checked on its own: its text must be the captain's and name the topic, and the
// first text after it must be the commander's and take the topic up.
TEST_F(CommanderTexts, EveryAnswerIsAboutItsQuestion)
{
    // The highest question is 93, and texts_ is indexed with the choice below without a bounds
    // check.
    ASSERT_GE(texts_.size(), 93u);
    // A choice can be made only when the talk offers it, so each walk follows a real path through
    // the menus. The three walks for the probe, the scientists and the crew share their first six
    // choices and part at the last one, where 90, 91 and 92 are offered together.
    const std::vector<Walk> walks = {
        {"first visit: who", {}, 0, 1, 1000, {57, 66}},
        {"first visit: what is needed", {}, 0, 1, 1000, {58, 61, 65}},
        {"first visit: the emergency", {}, 0, 1, 1000, {59}},
        {"first visit: the enemy", {}, 0, 1, 1000, {58, 60}},
        {"back without them", {{"STARBASE_VISITED", 1}}, 0, 0, 100, {52, 84, 86, 53}},
        {"lander and fuel again", {{"STARBASE_VISITED", 1}, {"LANDERS_LOST", 1}, {"GIVEN_FUEL_BEFORE", 1}}, 0, 0,
         100, {85, 88}},
        {"the radioactives", {{"STARBASE_VISITED", 1}}, 5, 1, 1000, {55, 56, 54, 62, 70, 71, 72, 74, 73}},
        {"the questions: the probe", {{"STARBASE_VISITED", 1}}, 5, 1, 1000, {54, 63, 67, 68, 69, 89, 90}},
        {"the questions: the scientists", {{"STARBASE_VISITED", 1}}, 5, 1, 1000, {54, 63, 67, 68, 69, 89, 91}},
        {"the questions: the crew", {{"STARBASE_VISITED", 1}}, 5, 1, 1000, {54, 63, 67, 68, 69, 89, 92}},
        {"the base menu's fuel", {{"STARBASE_VISITED", 1}, {"RADIOACTIVES_PROVIDED", 1}}, 0, 1, 100, {87}},
        {"the base will be destroyed",
         {{"STARBASE_VISITED", 1}, {"RADIOACTIVES_PROVIDED", 1}, {"WILL_DESTROY_BASE", 1}}, 0, 1, 1000, {93}},
        {"moon base: done", {{"STARBASE_VISITED", 1}, {"RADIOACTIVES_PROVIDED", 1}, {"MOONBASE_DESTROYED", 1}}, 0,
         1, 1000, {76, 77}},
        {"moon base: like that", {{"STARBASE_VISITED", 1}, {"RADIOACTIVES_PROVIDED", 1}, {"MOONBASE_DESTROYED", 1}},
         0, 1, 1000, {76, 78}},
        {"moon base: not saying",
         {{"STARBASE_VISITED", 1}, {"RADIOACTIVES_PROVIDED", 1}, {"MOONBASE_DESTROYED", 1}}, 0, 1, 1000, {76, 79}},
        {"moon base: leaving", {{"STARBASE_VISITED", 1}, {"RADIOACTIVES_PROVIDED", 1}, {"MOONBASE_DESTROYED", 1}}, 0,
         1, 1000, {75}},
        {"probe: won", {{"PROBE_GOSTRANE_ENCOUNTER", 1}}, 0, 1, 1000, {51, 80}},
        {"probe: came for the base", {{"PROBE_GOSTRANE_ENCOUNTER", 1}}, 0, 1, 1000, {49, 81}},
        {"probe: gone", {{"PROBE_GOSTRANE_ENCOUNTER", 1}}, 0, 1, 1000, {50, 82}},
        {"probe: own name", {{"PROBE_GOSTRANE_ENCOUNTER", 1}}, 0, 1, 1000, {50, 83}},
    };
    // Counts how often each question was put over all the walks. Reading a number that was never
    // asked gives 0, which is what the final loop looks for.
    std::map<int, int> asked;
    for (const Walk& w : walks) {
        SCOPED_TRACE(w.name);
        // Every walk starts from the same zeroed states, so the order of the walks doesn't matter.
        for (const char* p : {"STARBASE_VISITED", "RADIOACTIVES_PROVIDED", "MOONBASE_DESTROYED",
                              "PROBE_GOSTRANE_ENCOUNTER", "STARBASE_AVAILABLE", "WILL_DESTROY_BASE",
                              "NEW_ALLIANCE_NAME", "LANDERS_LOST", "GIVEN_FUEL_BEFORE", "STARBASE_YACK_STACK1",
                              "VYLLIX_BOMB_STATE"})
            setGameState(p, 0);
        for (const auto& [k, v] : w.state)
            setGameState(k.c_str(), v);
        GlobData.sis.elementAmounts[6] = w.radioactives;
        GlobData.sis.numLanders = static_cast<uint8_t>(w.landers);
        GlobData.sis.fuel = w.fuel;
        // Emptied before the talk starts, so that the log holds this walk's speech alone.
        g_speech = commtest::SpeechLog{};
        // The phrase count comes from the table itself, so phrases added to the content need no
        // change here.
        Start(CONV_STARBASE, static_cast<int>(texts_.size()), &texts_);
        g_commTalkDone = true;
        for (int choice : w.choices) {
            // The number of texts spoken so far is the index of the first one the choice will add.
            // If only the greeting was spoken, it is 1, and when choice 54 then adds two phrases,
            // texts[1] is the first of them.
            const size_t before = g_speech.texts.size();
            Choose(choice);
            // Without a new text, the read of texts[before] further down would run past the end of
            // the log.
            ASSERT_GT(g_speech.texts.size(), before) << "no answer to " << choice;
            const auto topic = kTopics.find(choice);
            // The entry is dereferenced below, so a question without a topic has to stop the test
            // here.
            ASSERT_NE(topic, kTopics.end()) << choice;
            // Phrase numbers start at 1 and the vector at 0.
            const std::string question = Lower(texts_[static_cast<size_t>(choice - 1)]);
            const std::string answer = Lower(g_speech.texts[before]);
            EXPECT_NE(question.find(topic->second.question), std::string::npos)
                << "question " << choice << ": " << question;
            EXPECT_TRUE(captainlines::IsCaptainLine("commander", choice)) << "question " << choice << ": " << question;
            EXPECT_NE(answer.find(topic->second.answer), std::string::npos)
                << "answer to " << choice << " (" << question << "): " << answer;
            // The text is passed as it was spoken, not lowered, because the lookup compares whole
            // texts exactly.
            EXPECT_TRUE(SaidByTheCommander(g_speech.texts[before])) << "answer to " << choice << ": " << answer;
            ++asked[choice];
        }
        End();
        // Cleared so that the next walk starts its talk with the flag down again.
        g_commTalkDone = false;
    }
    // Every question of the table was asked on some walk.
    for (const auto& [n, topic] : kTopics)
        EXPECT_GT(asked[n], 0) << "question " << n << " never asked";
}

}  // namespace

}  // namespace commander_texts_test
