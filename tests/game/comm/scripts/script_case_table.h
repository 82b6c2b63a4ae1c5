// A table of conversation cases: game states before, choices, and the
// phrases, offered responses, segue and game states expected after.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "game/comm/conversation_harness.h"

namespace commtest {

struct ScriptCase {
    const char* name;
    std::map<std::string, int> state;
    std::vector<int> choices;
    std::vector<int> phrases;
    std::vector<int> offered;  // after the last choice
    int segue;
    std::map<std::string, int> after;
};

class ScriptTableTest : public ConversationTest {
protected:
    // Runs every case from a clean slate of `props`, in `activity`.
    void RunCases(int id, int phraseCount, const std::vector<const char*>& props,
                  const std::vector<ScriptCase>& cases, uint8_t activity = ACTIVITY_HYPERSPACE)
    {
        for (const ScriptCase& c : cases) {
            SCOPED_TRACE(c.name);
            for (const char* p : props)
                setGameState(p, 0);
            for (const auto& [k, v] : c.state)
                setGameState(k.c_str(), v);
            GameActivity = activity;
            g_speech = SpeechLog{};
            Play(id, phraseCount, c.choices);
            EXPECT_EQ(g_speech.phrases, c.phrases);
            EXPECT_EQ(Offered(), c.offered);
            EXPECT_EQ(GetConversationSegue(), c.segue);
            for (const auto& [k, v] : c.after)
                EXPECT_EQ(getGameState(k.c_str()), static_cast<uint32_t>(v)) << k;
            End();
        }
    }
};

}  // namespace commtest
