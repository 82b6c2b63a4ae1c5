// Every conversation of the default content speaks the alien's lines in the
// alien's voice and offers the captain's lines as responses: on walks
// through the menus of each talk, no phrase the alien says is one of the
// captain's lines, and every response offered is one. Who speaks each
// phrase is the generator's own list (captain_lines.h): the texts carry no
// mark of it.
#include <algorithm>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "captain_lines.h"
#include "game/comm/conversation_harness.h"
#include "game/comm/scripts/answer_table.h"
#include "game/comm/generated_phrases.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"

namespace phrase_roles_test {

namespace {

using commtest::g_speech;

// Where a talk is met (the bits of GLOBAL_FLAGS_AND_DATA the scripts read):
// out in space, at a second place of the species (the BROGMASH helix post,
// the GANZ admiral's colony, the GOSTRANE at the VYLLIX prison) and at the
// species' home.
constexpr uint32_t kSecondPlace = 0x40, kAtHome = 0x80;

struct Conversation {
    int id;
    const char* species;  // the word of its phrase table, "comm.<species>.dialogue"
    std::vector<uint32_t> places = {0, kSecondPlace, kAtHome};
    // The starbase is the commander's until it is restored.
    int starbaseAvailable = 0;
};

const Conversation kConversations[] = {
    {CONV_QUENDEL, "quendel"},
    {CONV_PLIM, "plim"},
    {CONV_DRAVVI, "dravvi"},
    {CONV_RINDAK, "rindak"},
    {CONV_NUVARI, "nuvari"},
    {CONV_BROGMASH, "brogmash"},
    {CONV_HOLLEK, "hollek"},
    {CONV_CORVATH, "corvath"},
    {CONV_CORVATH_REBEL, "corvath.rebel"},
    {CONV_SORVANE, "sorvane"},
    {CONV_HARNASK, "harnask"},
    {CONV_GOSTRANE, "gostrane"},
    {CONV_WEZZET, "wezzet"},
    {CONV_OMBERLUX_PROBE, "probe"},
    {CONV_ZIBBIT, "zibbit"},
    {CONV_XANDREL, "xandrel"},
    {CONV_FENLIMBOP, "fenlimbop"},
    {CONV_LYSSANE, "lyssane"},
    {CONV_TEMURAK, "temurak"},
    {CONV_TALKING_PET, "talkingpet"},
    {CONV_OMBERLUX, "omberlux"},
    {CONV_VYLLIX, "vyllix"},
    // The KESSIK speak through their council at home.
    {CONV_KESSIK, "kessik", {0, kSecondPlace}},
    {CONV_KESSIK, "hushward", {kAtHome}},
    {CONV_GANZ, "ganz"},
    {CONV_STARBASE, "commander", {0}, 0},
    {CONV_STARBASE, "starbase", {0}, 1},
};

class PhraseRoles : public commtest::ConversationTest {
protected:
    void SetUp() override
    {
        for (const Conversation& c : kConversations)
            counts_.push_back(int(commtest::GeneratedPhrases(Key(c).c_str()).size()));
        commtest::ConversationTest::SetUp();
    }
    static std::string Key(const Conversation& c) { return "comm." + std::string(c.species) + ".dialogue"; }

    // Plays the opening at `place` and then up to `steps` choices, at each
    // menu the response `pick` + step places along it (round to its start),
    // on a table of `count` phrases whose texts are their numbers (so that
    // the speech log names what was said); checks every menu offered and
    // every phrase said, and notes them in `offered` and `said`.
    void Walk(const Conversation& c, int count, uint32_t place, int pick, int steps, std::set<int>* offered,
              std::set<int>* said)
    {
        const uint32_t flags = getGameState("GLOBAL_FLAGS_AND_DATA");
        const uint32_t starbase = getGameState("STARBASE_AVAILABLE");
        setGameState("GLOBAL_FLAGS_AND_DATA", int((flags & ~(kSecondPlace | kAtHome)) | place));
        setGameState("STARBASE_AVAILABLE", c.starbaseAvailable);
        g_speech = commtest::SpeechLog{};
        Start(c.id, count);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(CurrentConversation.phraseTableKey, Key(c));
        g_commTalkDone = true;
        for (int step = 0; step <= steps; ++step) {
            const std::vector<int> menu = Offered();
            for (int r : menu) {
                offered->insert(r);
                EXPECT_TRUE(captainlines::IsCaptainLine(c.species, r))
                    << c.species << " offers its own line " << r << " after " << step << " choices";
            }
            if (menu.empty() || step == steps)
                break;
            Choose(menu[size_t(pick + step) % menu.size()]);
        }
        // The phrases said whole (a number spoken or a line put together
        // from pieces is logged without one).
        for (int n : g_speech.phrases) {
            if (n < 1)
                continue;
            said->insert(n);
            EXPECT_FALSE(captainlines::IsCaptainLine(c.species, n)) << c.species << " says the captain's line " << n;
        }
        End();
        g_commTalkDone = false;
        setGameState("GLOBAL_FLAGS_AND_DATA", int(flags));
        setGameState("STARBASE_AVAILABLE", int(starbase));
    }

    std::vector<int> counts_;
};

TEST_F(PhraseRoles, AliensSpeakTheirLinesAndTheCaptainIsOfferedHis)
{
    size_t offeredLines = 0, saidLines = 0;
    for (size_t i = 0; i < std::size(kConversations); ++i) {
        const Conversation& c = kConversations[i];
        SCOPED_TRACE(c.species);
        const int count = counts_[i];
        ASSERT_GT(count, 10) << c.species;
        // Every talk has its captain's lines listed, all of them in its table.
        const std::span<const int> captains = captainlines::Of(c.species);
        ASSERT_FALSE(captains.empty()) << c.species;
        EXPECT_LE(captains.back(), count) << c.species;
        // At each of its places, talks whose every menu takes another turn,
        // each one played on from the game's state the last one left.
        std::set<int> offered, said;
        for (uint32_t place : c.places)
            for (int pick = 0; pick < 8; ++pick)
                Walk(c, count, place, pick, 12, &offered, &said);
        EXPECT_GE(offered.size(), 2u) << c.species;
        EXPECT_GE(said.size(), 2u) << c.species;
        offeredLines += offered.size();
        saidLines += said.size();
    }
    // The walks reached far into the talks: of the lines the list names as
    // the captain's, and of the others.
    EXPECT_GT(offeredLines, 400u);
    EXPECT_GT(saidLines, 650u);
}

// The table of which phrase answers which of the captain's lines agrees
// with who speaks them: each line it lists is the captain's, and none of
// its answers is, in talks and game states the walks above do not reach.
TEST_F(PhraseRoles, TheAnswerTableAgreesWithWhoSpeaks)
{
    int checked = 0;
    for (const auto& [species, answers] : commtest::AnswerTable()) {
        SCOPED_TRACE(species);
        ASSERT_FALSE(captainlines::Of(species).empty());
        for (const commtest::Answer& a : answers) {
            EXPECT_TRUE(captainlines::IsCaptainLine(species, a.response)) << species << " line " << a.response;
            for (int n : a.phrases)
                EXPECT_FALSE(captainlines::IsCaptainLine(species, n)) << species << " answer " << n;
            ++checked;
        }
    }
    EXPECT_GT(checked, 300);
}

}  // namespace

}  // namespace phrase_roles_test
