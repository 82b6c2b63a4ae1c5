// Every conversation of the default content speaks the alien's lines in the
// alien's voice and offers the captain's lines as responses: from the
// opening and the first choices of each talk, no phrase the alien says is
// written as one of the captain's, and no response offered is written as
// the alien's.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "game/comm/conversation_harness.h"
#include "game/comm/generated_phrases.h"
#include "game/state/game_globals.h"

namespace phrase_roles_test {

namespace {

using commtest::g_speech;

// The generated captain's lines: "(You) ...", "Player to ...", and the
// numbered asks and pleas.
bool IsCaptainLine(const std::string& t)
{
    return t.rfind("(You)", 0) == 0 || t.rfind("Player to", 0) == 0 || t.find("(ask ") != std::string::npos ||
           t.find("(plea ") != std::string::npos;
}

// The generated alien's lines begin with the speaker's name in capitals:
// "COMMANDER: ...", "QUENDEL phrase 12.", "TEMU-RAK reason 2: ...".
bool IsAlienLine(const std::string& t)
{
    size_t n = 0;
    while (n < t.size() && (std::isupper(static_cast<unsigned char>(t[n])) || t[n] == '-'))
        ++n;
    if (n < 3 || n >= t.size())
        return false;
    return t[n] == ':' || t.compare(n, 7, " phrase") == 0;
}

struct Conversation {
    int id;
    const char* key;
};

const Conversation kConversations[] = {
    {CONV_QUENDEL, "comm.quendel.dialogue"},      {CONV_PLIM, "comm.plim.dialogue"},
    {CONV_DRAVVI, "comm.dravvi.dialogue"},        {CONV_RINDAK, "comm.rindak.dialogue"},
    {CONV_NUVARI, "comm.nuvari.dialogue"},        {CONV_BROGMASH, "comm.brogmash.dialogue"},
    {CONV_HOLLEK, "comm.hollek.dialogue"},        {CONV_CORVATH, "comm.corvath.dialogue"},
    {CONV_SORVANE, "comm.sorvane.dialogue"},      {CONV_HARNASK, "comm.harnask.dialogue"},
    {CONV_GOSTRANE, "comm.gostrane.dialogue"},    {CONV_WEZZET, "comm.wezzet.dialogue"},
    {CONV_OMBERLUX_PROBE, "comm.probe.dialogue"}, {CONV_ZIBBIT, "comm.zibbit.dialogue"},
    {CONV_XANDREL, "comm.xandrel.dialogue"},      {CONV_FENLIMBOP, "comm.fenlimbop.dialogue"},
    {CONV_LYSSANE, "comm.lyssane.dialogue"},      {CONV_TEMURAK, "comm.temurak.dialogue"},
    {CONV_TALKING_PET, "comm.talkingpet.dialogue"}, {CONV_OMBERLUX, "comm.omberlux.dialogue"},
};

class PhraseRoles : public commtest::ConversationTest {
protected:
    void SetUp() override
    {
        for (const Conversation& c : kConversations)
            texts_.push_back(commtest::GeneratedPhrases(c.key));
        commtest::ConversationTest::SetUp();
    }
    std::vector<std::vector<std::string>> texts_;
    int checkedResponses_ = 0, checkedPhrases_ = 0;

    // Plays the opening and `choices`; checks what was said and offered.
    // Returns the responses offered at the end.
    std::vector<int> Check(const Conversation& c, const std::vector<std::string>& texts, const std::vector<int>& choices)
    {
        g_speech = commtest::SpeechLog{};
        Start(c.id, static_cast<int>(texts.size()), &texts);
        g_commTalkDone = true;
        for (int r : choices) {
            // A talk replayed from its start may take another turn (the
            // first run changed the game's state): the walk ends there.
            const std::vector<int> now = Offered();
            if (std::find(now.begin(), now.end(), r) == now.end()) {
                End();
                g_commTalkDone = false;
                return {};
            }
            Choose(r);
        }
        for (const std::string& said : g_speech.texts)
            EXPECT_FALSE(IsCaptainLine(said)) << c.key << " after " << choices.size() << " choices says: " << said;
        const std::vector<int> offered = Offered();
        for (int r : offered) {
            ++checkedResponses_;
            if (r >= 1 && size_t(r) <= texts.size()) {
                EXPECT_FALSE(IsAlienLine(texts[size_t(r) - 1]))
                    << c.key << " offers " << r << ": " << texts[size_t(r) - 1];
            }
        }
        checkedPhrases_ += int(g_speech.texts.size());
        End();
        g_commTalkDone = false;
        return offered;
    }
};

TEST_F(PhraseRoles, AliensSpeakTheirLinesAndTheCaptainIsOfferedHis)
{
    for (size_t i = 0; i < std::size(kConversations); ++i) {
        const Conversation& c = kConversations[i];
        SCOPED_TRACE(c.key);
        const std::vector<std::string>& texts = texts_[i];
        ASSERT_GT(texts.size(), 10u) << c.key;
        const std::vector<int> first = Check(c, texts, {});
        for (int r : first) {
            const std::vector<int> second = Check(c, texts, {r});
            for (int r2 : second)
                Check(c, texts, {r, r2});
        }
    }
    // The walks reached far into the talks.
    EXPECT_GT(checkedResponses_, 150);
    EXPECT_GT(checkedPhrases_, 150);
}

}  // namespace

}  // namespace phrase_roles_test
