// A conversation without its screen: the script's record and phrase table,
// the alien's phrases and the offered responses recorded, and choose(n)
// calling the handler of response n as the dialogue screen does.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/battle/battle_loop.h"

#include "core/text/string_table.h"
#include "game/comm/comm_session.h"
#include "game/comm/conversation_data.h"
#include "game/comm/conversation_start.h"
#include "game/comm/npc_phrases.h"
#include "game/state/game_activity.h"
#include "game/game_fixture.h"
#include "game/state/game_state.h"

namespace commtest {

// What the speech track was given: phrase numbers of spliced phrases (their
// texts are "p<n>"), and the texts and clips of spoken numbers.
struct SpeechLog {
    std::vector<int> phrases;
    std::vector<std::string> texts;
    std::vector<std::vector<std::string>> multiClips;
    std::vector<bool> timestamped;
    // The clip of each spliced phrase ("" for none or a multi-track).
    std::vector<std::string> clips;
    // Each request to play the speech: the phrases queued by then.
    std::vector<size_t> plays;
};
inline SpeechLog g_speech;

inline void RecordSplice(const char* clip, const char* text, const char* timestamps, void (*)(int))
{
    g_speech.clips.push_back(clip ? clip : "");
    g_speech.texts.push_back(text ? text : "");
    g_speech.timestamped.push_back(timestamps != nullptr);
    int n = 0;
    if (text && std::sscanf(text, "p%d", &n) == 1)
        g_speech.phrases.push_back(n);
    else
        g_speech.phrases.push_back(-1);
}

inline void RecordMulti(const char* const* clips, const char* text)
{
    std::vector<std::string> list;
    for (const char* const* c = clips; *c; ++c)
        list.push_back(*c);
    g_speech.multiClips.push_back(list);
    g_speech.clips.push_back("");
    g_speech.texts.push_back(text ? text : "");
    g_speech.phrases.push_back(-2);
    g_speech.timestamped.push_back(false);
}

inline void RecordPlayed(uint16_t) { g_speech.plays.push_back(g_speech.phrases.size()); }

// A phrase table of `count` phrases "p1".."p<count>" (or the given texts),
// named "phrase001"..., each with the clip "c<n>.ogg" and the timestamp "500".
inline StringTable* MakePhraseTable(int count, const std::vector<std::string>* texts = nullptr)
{
    StringTable* t = StringTable_new(static_cast<uint32_t>(count),
                                     STRTAB_HAS_NAMES | STRTAB_HAS_SOUNDCLIPS | STRTAB_HAS_TIMESTAMPS);
    auto fill = [&](uint32_t first, auto make) {
        std::string packed;
        std::vector<uint32_t> lengths;
        for (int n = 1; n <= count; ++n) {
            std::string s = make(n);
            packed += s;
            packed.push_back('\0');
            lengths.push_back(static_cast<uint32_t>(s.size() + 1));
        }
        StringTable_setEntries(t, first, static_cast<uint32_t>(count), packed.data(), lengths.data());
    };
    const uint32_t c = static_cast<uint32_t>(count);
    fill(0, [texts](int n) { return texts ? (*texts)[static_cast<size_t>(n - 1)] : "p" + std::to_string(n); });
    fill(c, [](int n) {
        char name[24];
        std::snprintf(name, sizeof name, "phrase%03d", n);
        return std::string(name);
    });
    fill(2 * c, [](int n) { return "c" + std::to_string(n) + ".ogg"; });
    fill(3 * c, [](int) { return std::string("500"); });
    t->nameIndex = NameIndex_new(0.85, 0.9);
    for (uint32_t j = 0; j < c; ++j)
        NameIndex_add(t->nameIndex, t->entries[c + j].data, &t->entries[c + j]);
    return t;
}

class ConversationTest : public gametest::GameTest {
protected:
    void SetUp() override
    {
        gametest::GameTest::SetUp();
        StartGame();
        g_speech = SpeechLog{};
        g_commSpeech = CommSpeechOps{RecordSplice, RecordMulti, RecordPlayed};
        savedActivity_ = GameActivity.load();
        GameActivity = ACTIVITY_HYPERSPACE;
    }
    void TearDown() override
    {
        if (running_)
            End();
        g_commSpeech = DefaultCommSpeechOps();
        GameActivity = savedActivity_;
        // A script that ends in an outright victory leaves it for a battle
        // that a test never runs.
        g_instantVictory = 0;
        gametest::GameTest::TearDown();
    }

    // Runs the script's init and intro with a phrase table of `count`
    // phrases.
    void Start(int id, int count, const std::vector<std::string>* texts = nullptr)
    {
        // A talk begins with no alternates asked for: the last one's session
        // cleared them.
        g_commResourceFlags = 0;
        ConversationData* data = GetConversationData(id);
        ASSERT_NE(data, nullptr);
        CurrentConversation = *data;
        table_ = MakePhraseTable(count, texts);
        CurrentConversation.phraseTable = StringTable_firstEntry(table_);
        CommSession_begin(&session_);
        // The speech is recorded, never played: a script's wait for it to be
        // played out returns at once, as it does once it was.
        g_commTalkDone = true;
        running_ = true;
        if (CurrentConversation.intro)
            CurrentConversation.intro();
    }
    std::vector<int> Offered() const
    {
        std::vector<int> out;
        for (int i = 0; i < session_.responseCount; ++i)
            out.push_back(session_.responses[i].phrase);
        return out;
    }
    // Chooses response n (it must be offered).
    void Choose(int n)
    {
        for (int i = 0; i < session_.responseCount; ++i) {
            if (session_.responses[i].phrase == n) {
                const ResponseEntry chosen = session_.responses[i];
                session_.responseCount = 0;
                FreeResponseTexts(&session_);
                chosen.handler(chosen.phrase);
                return;
            }
        }
        ADD_FAILURE() << "response " << n << " is not offered";
    }
    void End()
    {
        if (!ActivityFlagsSet(CHECK_ABORT | CHECK_LOAD) && CurrentConversation.post)
            CurrentConversation.post();
        if (CurrentConversation.uninit)
            CurrentConversation.uninit();
        CommSession_end();
        g_commTalkDone = false;
        CurrentConversation.phraseTable = nullptr;
        StringTable_destroy(table_);
        table_ = nullptr;
        running_ = false;
    }
    // Start, the choices in order, end.
    void Play(int id, int count, const std::vector<int>& choices)
    {
        Start(id, count);
        for (int c : choices)
            Choose(c);
    }

    CommSession session_{};
    StringTable* table_ = nullptr;
    bool running_ = false;
    uint16_t savedActivity_ = 0;
};

}  // namespace commtest
