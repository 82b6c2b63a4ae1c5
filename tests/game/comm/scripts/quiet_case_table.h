// The table of conversation cases for scripts that wait for their speech to
// be played before they go on: the speech counts as played at once, so
// that a case runs to its end without the dialogue screen's talk loop.
#pragma once

#include "game/comm/comm_session.h"
#include "game/comm/scripts/script_case_table.h"

namespace commtest {

class QuietScriptTableTest : public ScriptTableTest {
protected:
    void TearDown() override
    {
        g_commTalkDone = false;
        ScriptTableTest::TearDown();
    }
    // Start, with the speech taken as played.
    void StartQuiet(int id, int count)
    {
        g_commResourceFlags = 0;
        ConversationData* data = GetConversationData(id);
        ASSERT_NE(data, nullptr);
        CurrentConversation = *data;
        table_ = MakePhraseTable(count);
        CurrentConversation.phraseTable = StringTable_firstEntry(table_);
        CommSession_begin(&session_);
        g_commTalkDone = true;
        running_ = true;
        if (CurrentConversation.intro)
            CurrentConversation.intro();
    }
    void PlayQuiet(int id, int count, const std::vector<int>& choices)
    {
        StartQuiet(id, count);
        for (int c : choices) {
            Choose(c);
            g_commTalkDone = true;
        }
    }
    void RunQuietCases(int id, int phraseCount, const std::vector<const char*>& props,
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
            PlayQuiet(id, phraseCount, c.choices);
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
