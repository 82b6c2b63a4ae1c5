// In every conversation of the default content (the commander's and the
// starbase's have tests of their own) the phrase a talk speaks
// after the captain's line is the answer to that line: each line offered
// names its topic in the generated text, "(topic 31)", and the first phrase
// spoken after it is written as an answer to it, "(answer to 31)". Each
// talk is walked from its opening through three choices, every walk from
// the same game state.
#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/runtime/memory.h"
#include "game/comm/conversation_harness.h"
#include "game/comm/generated_phrases.h"
#include "game/saves/game_state_fields.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"

namespace {

using commtest::g_speech;

struct Conversation {
    int id;
    const char* key;
    // Lines answered by whatever the talk's counter picks next, not by an
    // answer of their own (the WEZZET's rambling).
    std::set<int> rambles;
    // "GLOBAL_FLAGS_AND_DATA" for the talk (0x80: at the species' home).
    int flags = 0;
};

const Conversation kConversations[] = {
    {CONV_QUENDEL, "comm.quendel.dialogue", {}},
    {CONV_PLIM, "comm.plim.dialogue", {}},
    {CONV_DRAVVI, "comm.dravvi.dialogue", {}},
    {CONV_RINDAK, "comm.rindak.dialogue", {}},
    {CONV_NUVARI, "comm.nuvari.dialogue", {}},
    {CONV_BROGMASH, "comm.brogmash.dialogue", {}},
    {CONV_HOLLEK, "comm.hollek.dialogue", {}},
    {CONV_CORVATH, "comm.corvath.dialogue", {}},
    {CONV_SORVANE, "comm.sorvane.dialogue", {}},
    {CONV_HARNASK, "comm.harnask.dialogue", {}},
    {CONV_GOSTRANE, "comm.gostrane.dialogue", {}},
    {CONV_WEZZET, "comm.wezzet.dialogue", {53, 54, 55, 56, 57, 58, 59, 60, 61, 62}},
    {CONV_OMBERLUX_PROBE, "comm.probe.dialogue", {}},
    {CONV_ZIBBIT, "comm.zibbit.dialogue", {}},
    {CONV_XANDREL, "comm.xandrel.dialogue", {}},
    {CONV_FENLIMBOP, "comm.fenlimbop.dialogue", {}},
    {CONV_LYSSANE, "comm.lyssane.dialogue", {}},
    {CONV_TEMURAK, "comm.temurak.dialogue", {}},
    {CONV_TALKING_PET, "comm.talkingpet.dialogue", {}},
    {CONV_OMBERLUX, "comm.omberlux.dialogue", {}},
    {CONV_VYLLIX, "comm.vyllix.dialogue", {}},
    {CONV_KESSIK, "comm.kessik.dialogue", {}},
    {CONV_KESSIK, "comm.hushward.dialogue", {}, 0x80},
    {CONV_GANZ, "comm.ganz.dialogue", {}},
    {CONV_CORVATH_REBEL, "comm.corvath.rebel.dialogue", {}},
};

// The numbers a text names after `word`: "(topic 31)" or "(answer to 41, 42)".
std::set<int> Named(const std::string& text, const char* word)
{
    std::set<int> out;
    const std::regex list(std::string("\\(") + word + " ([0-9, ]+)\\)");
    for (std::sregex_iterator m(text.begin(), text.end(), list), end; m != end; ++m) {
        const std::string numbers = (*m)[1];
        const std::regex number("[0-9]+");
        for (std::sregex_iterator n(numbers.begin(), numbers.end(), number); n != end; ++n)
            out.insert(std::stoi(n->str()));
    }
    return out;
}

class ResponseTopics : public commtest::ConversationTest {
protected:
    void SetUp() override
    {
        for (const Conversation& c : kConversations)
            texts_.push_back(commtest::GeneratedPhrases(c.key));
        commtest::ConversationTest::SetUp();
        uint8_t* bytes = nullptr;
        uint32_t size = 0;
        ASSERT_EQ(serialiseGameState(GameStateFields, &bytes, &size), 1);
        state_.assign(bytes, bytes + size);
        HFree(bytes);
    }

    // Plays the opening and `choices` from the game state the test began
    // with, checks the answer to the last choice, and returns the lines
    // offered at the end.
    std::vector<int> Walk(const Conversation& c, const std::vector<std::string>& texts, const std::vector<int>& choices,
                          const std::vector<std::pair<const char*, int>>& states = {})
    {
        deserialiseGameState(GameStateFields, state_.data(), uint32_t(state_.size()), GAME_STATE_REVISION);
        if (c.flags)
            setGameState("GLOBAL_FLAGS_AND_DATA", c.flags);
        for (const auto& [name, value] : states)
            setGameState(name, value);
        g_speech = commtest::SpeechLog{};
        Start(c.id, static_cast<int>(texts.size()), &texts);
        g_commTalkDone = true;
        bool walked = true;
        for (size_t i = 0; i < choices.size() && walked; ++i) {
            const int r = choices[i];
            const std::vector<int> now = Offered();
            // A talk whose offers hang on more than the stored game state
            // (the WEZZET's rambling) may take another turn: the walk ends.
            walked = std::find(now.begin(), now.end(), r) != now.end();
            if (!walked)
                break;
            const size_t before = g_speech.texts.size();
            Choose(r);
            if (i + 1 < choices.size() || r < 1 || size_t(r) > texts.size())
                continue;
            const std::string& line = texts[size_t(r) - 1];
            const std::set<int> topic = Named(line, "topic");
            if (c.rambles.count(r)) {
                ++rambled_;
                continue;
            }
            EXPECT_EQ(topic, std::set<int>{r}) << c.key << " offers " << r << ": " << line;
            if (g_speech.texts.size() <= before) {
                ADD_FAILURE() << c.key << ": nothing answers " << r << " (" << line << ")";
                continue;
            }
            const std::string& answer = g_speech.texts[before];
            EXPECT_EQ(Named(answer, "answer to").count(r), 1u)
                << c.key << ": " << r << " (" << line << ") is answered with: " << answer;
            ++checked_[c.key];
        }
        const std::vector<int> offered = walked ? Offered() : std::vector<int>{};
        End();
        g_commTalkDone = false;
        return offered;
    }

    std::vector<std::vector<std::string>> texts_;
    std::vector<uint8_t> state_;
    std::map<std::string, int> checked_;
    int rambled_ = 0;
};

TEST_F(ResponseTopics, EveryLineOfferedIsAnsweredByItsOwnAnswer)
{
    for (size_t i = 0; i < std::size(kConversations); ++i) {
        const Conversation& c = kConversations[i];
        SCOPED_TRACE(c.key);
        const std::vector<std::string>& texts = texts_[i];
        ASSERT_GT(texts.size(), 10u) << c.key;
        for (int r : Walk(c, texts, {}))
            for (int r2 : Walk(c, texts, {r}))
                for (int r3 : Walk(c, texts, {r, r2}))
                    Walk(c, texts, {r, r2, r3});
    }
    // Every talk had answers to check, and the walks reached far into them.
    int total = 0;
    for (const Conversation& c : kConversations) {
        EXPECT_GT(checked_[c.key], 0) << c.key;
        total += checked_[c.key];
    }
    EXPECT_GT(total, 300);
    EXPECT_GT(rambled_, 0);
}

// A line whose answer a counter (how often it was asked) or the game's
// state picks: each phrase that can answer it names the line.
TEST_F(ResponseTopics, AnswersPickedByACounterOrTheGameStateNameTheirLine)
{
    struct Case {
        const char* key;
        std::vector<std::pair<const char*, int>> states;
        uint8_t nomad;
        int choice;
    };
    std::vector<Case> cases;
    for (int v = 0; v <= 3; ++v) {
        cases.push_back({"comm.corvath.rebel.dialogue", {{"CORVATH_REBEL_INFO", v}}, 0, 5});
        cases.push_back({"comm.ganz.dialogue", {{"GANZ_STACK_4", v}}, 0, 97});
        cases.push_back({"comm.rindak.dialogue", {{"RINDAK_STACK4", v}}, 0, 32});
    }
    // The nomad captain is asked to join at once.
    cases.push_back({"comm.rindak.dialogue", {}, 2, 37});
    const uint8_t savedNomad = GlobData.sis.nomad;
    for (const Case& k : cases) {
        size_t i = 0;
        while (i < std::size(kConversations) && std::string(kConversations[i].key) != k.key)
            ++i;
        ASSERT_LT(i, std::size(kConversations)) << k.key;
        SCOPED_TRACE(std::string(k.key) + " " + std::to_string(k.choice) +
                     (k.states.empty() ? "" : " at " + std::to_string(k.states[0].second)));
        GlobData.sis.nomad = k.nomad;
        Walk(kConversations[i], texts_[i], {k.choice}, k.states);
    }
    GlobData.sis.nomad = savedNomad;
    int total = 0;
    for (const auto& [key, n] : checked_)
        total += n;
    EXPECT_EQ(total, int(cases.size())) << "every case reached its answer";
}

}  // namespace
