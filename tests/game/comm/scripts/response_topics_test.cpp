// In every conversation of the default content (the commander's and the
// starbase's have tests of their own) the phrase a talk speaks after the
// captain's line is the answer to that line: answer_table.h lists, for each
// line a captain may be offered, the phrases that answer it. Each talk is
// walked from its opening through three choices, every walk from the same
// game state, with every phrase standing for its own number.
#include <algorithm>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/runtime/memory.h"
#include "game/comm/conversation_harness.h"
#include "game/comm/scripts/answer_table.h"
#include "game/comm/generated_phrases.h"
#include "game/saves/game_state_fields.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"

namespace response_topics_test {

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

// The species' word of a phrase table's key: "comm.corvath.rebel.dialogue"
// gives "corvath.rebel".
std::string SpeciesOf(const char* key)
{
    std::string k = key;
    k = k.substr(5);  // "comm."
    return k.substr(0, k.size() - 9);  // ".dialogue"
}

// The phrases that answer line r of a talk; empty when the table has none.
std::set<int> AnswersTo(const char* key, int r)
{
    std::set<int> out;
    const auto found = commtest::AnswerTable().find(SpeciesOf(key));
    if (found == commtest::AnswerTable().end())
        return out;
    for (const commtest::Answer& a : found->second)
        if (a.response == r)
            out.insert(a.phrases.begin(), a.phrases.end());
    return out;
}

class ResponseTopics : public commtest::ConversationTest {
protected:
    void SetUp() override
    {
        // The talks speak "p1", "p2", ...: the speech log reads back which
        // phrase was spoken. The generated table gives each talk its size.
        for (const Conversation& c : kConversations) {
            std::vector<std::string> numbered;
            const size_t count = commtest::GeneratedPhrases(c.key).size();
            for (size_t n = 1; n <= count; ++n)
                numbered.push_back("p" + std::to_string(n));
            texts_.push_back(std::move(numbered));
        }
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
        answer_ = 0;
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
            if (c.rambles.count(r)) {
                ++rambled_;
                continue;
            }
            const std::set<int> answers = AnswersTo(c.key, r);
            EXPECT_FALSE(answers.empty()) << c.key << " offers " << r << ", which no phrase answers";
            if (g_speech.phrases.size() <= before) {
                ADD_FAILURE() << c.key << ": nothing answers " << r;
                continue;
            }
            answer_ = g_speech.phrases[before];
            EXPECT_EQ(answers.count(answer_), 1u) << c.key << ": " << r << " is answered with phrase " << answer_;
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
    // The first phrase spoken after the last choice of the last walk.
    int answer_ = 0;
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
// state picks: every phrase that can answer it names the line. Each case
// sets the counter or the state that picks one of the answers, walks to the
// line, and checks that the answer it meant was spoken.
TEST_F(ResponseTopics, AnswersPickedByACounterOrTheGameStateNameTheirLine)
{
    using States = std::vector<std::pair<const char*, int>>;
    struct Case {
        const char* key;
        States states;
        std::vector<int> choices;
        int answer;
        // What the game holds outside its state table (alliances, the
        // flagship's record, the clock).
        std::function<void()> setup = nullptr;
    };
    const auto allied = [](uint16_t race) { return [race] { SetRaceAllied(race, true); }; };
    constexpr uint16_t kPlim = 3, kKessik = 6, kNuvari = 7, kHollek = 9;
    constexpr int kHome = 0x80, kSecondPlace = 0x40;
    std::vector<Case> cases;
    const auto add = [&cases](const char* key, States states, std::vector<int> choices, int answer,
                              std::function<void()> setup = nullptr) {
        cases.push_back({key, std::move(states), std::move(choices), answer, std::move(setup)});
    };

    // The CORVATH rebels: what they tell by the count, and the DRAVVI.
    for (int v = 0; v <= 3; ++v)
        add("comm.corvath.rebel.dialogue", {{"CORVATH_REBEL_INFO", v}}, {5}, 6 + v);
    for (int absorbed = 0; absorbed <= 1; ++absorbed)
        add("comm.corvath.rebel.dialogue",
            {{"DRAVVI_VISITS", 1}, {"DRAVVI_HOME_VISITS", 1}, {"CORVATH_ABSORBED_DRAVVI", absorbed}}, {32},
            absorbed ? 33 : 34);
    // The CORVATH royalists in space, at home and in the civil war.
    for (int i = 0; i <= 3; ++i)
        add("comm.corvath.dialogue", {{"CORVATH_REBEL_INFO", i}}, {21 + 2 * i}, 22 + 2 * i);
    for (int absorbed = 0; absorbed <= 1; ++absorbed)
        add("comm.corvath.dialogue",
            {{"DRAVVI_VISITS", 1}, {"DRAVVI_HOME_VISITS", 1}, {"CORVATH_ABSORBED_DRAVVI", absorbed}}, {12},
            absorbed ? 13 : 14);
    for (int visits = 0; visits <= 1; ++visits)
        for (int r : {47, 48})
            add("comm.corvath.dialogue", {{"RINDAK_VISITS", 1}, {"CORVATH_REBEL_VISITS", visits}}, {43, r},
                visits ? 50 : 49);
    for (int told = 0; told <= 1; ++told) {
        add("comm.corvath.dialogue", {{"GLOBAL_FLAGS_AND_DATA", kHome}, {"CORVATH_ROYALIST_INFO", told}}, {3},
            told ? 5 : 4);
        add("comm.corvath.dialogue", {{"CORVATH_CIVIL_WAR", 1}, {"CORVATH_ROYALIST_INFO", told}}, {57},
            told ? 59 : 58);
    }
    // The GANZ: the running insult, the questions by their counts.
    for (int v = 0; v <= 3; ++v) {
        add("comm.ganz.dialogue", {{"GANZ_STACK_4", v}}, {97}, 98 + v);
        add("comm.ganz.dialogue", {{"GANZ_INFO", v}}, {84}, 85 + v);
        add("comm.ganz.dialogue", {{"GANZ_STACK_1", 14}, {"GANZ_STACK_3", v}}, {89 + 2 * v}, 90 + 2 * v);
    }
    for (int k = 0; k <= 9; ++k)
        add("comm.ganz.dialogue", {{"GANZ_STACK_1", 4 + k}}, {64 + 2 * k}, 65 + 2 * k);
    // The RINDAK.
    for (int v = 0; v <= 3; ++v)
        add("comm.rindak.dialogue", {{"RINDAK_STACK4", v}}, {32}, 33 + v);
    for (int s = 0; s <= 2; ++s)
        add("comm.rindak.dialogue", {{"RINDAK_STACK1", s}}, {19 + 2 * s}, 20 + 2 * s);
    add("comm.rindak.dialogue", {{"RINDAK_STACK3", 1}}, {27}, 29);
    add("comm.rindak.dialogue", {{"RINDAK_STACK3", 2}}, {30}, 31);
    add("comm.rindak.dialogue", {{"RINDAK_STACK2", 1}}, {39}, 40);
    add("comm.rindak.dialogue", {}, {37}, 38);
    // The nomad captain is asked to join at once.
    add("comm.rindak.dialogue", {}, {37}, 42, [] { GlobData.sis.nomad = 2; });
    // The BROGMASH, hostile and allied.
    for (int v = 1; v <= 3; ++v)
        add("comm.brogmash.dialogue", {{"BROGM_INFO", v}}, {10}, 11 + v);
    for (int s = 0; s <= 3; ++s) {
        add("comm.brogmash.dialogue", {{"BROGM_STACK_1", s}}, {15 + 2 * s}, 16 + 2 * s);
        add("comm.brogmash.dialogue", {{"BROGM_MANNER", 1}, {"BROGM_INFO", s}}, {94}, 95 + s);
        add("comm.brogmash.dialogue", {{"BROGM_MANNER", 1}, {"BROGM_STACK_1", s}}, {118}, 119 + s);
    }
    for (int d = 0; d <= 7; ++d)
        add("comm.brogmash.dialogue", {{"BROGM_MANNER", 1}, {"BROGM_DEMEANOR", d}}, {109},
            110 + 2 * (d & 3) + (d > 3 ? 1 : 0));
    // The DRAVVI as allies (their ship date not reached) and at home.
    const States dravviAllies = {{"DRAVVI_MANNER", 3}, {"DRAVVI_SHIP_YEAR", 20}};
    for (int v = 0; v <= 7; ++v) {
        States info = dravviAllies, fortune = dravviAllies;
        info.push_back({"DRAVVI_INFO", v});
        fortune.push_back({"DRAVVI_FORTUNE", v});
        add("comm.dravvi.dialogue", info, {161}, 163 + v);
        add("comm.dravvi.dialogue", fortune, {171}, 172 + v);
    }
    add("comm.dravvi.dialogue", {{"DRAVVI_MANNER", 3}}, {161}, 162);
    for (int w = 0; w <= 3; ++w)
        add("comm.dravvi.dialogue", {{"DRAVVI_MANNER", 3}, {"DRAVVI_WAR", w}}, {102}, 103 + w);
    const States dravviHome = {{"GLOBAL_FLAGS_AND_DATA", kHome}, {"CLEAR_SPINDLE", 1}, {"DRAVVI_SENSE_VICTOR", 1},
                               {"DRAVVI_ON_THE_MOVE", 1}};
    for (int f = 0; f <= 2; ++f) {
        for (int m = 0; m <= 2; ++m) {
            States s = dravviHome;
            s.insert(s.end(), {{"DRAVVI_FLEET", f}, {"DRAVVI_MISSION", 1}, {"DRAVVI_MIGRATE", m}});
            add("comm.dravvi.dialogue", s, {124 + f}, 127 + m);
        }
        for (int back = 0; back <= 1; ++back) {
            States s = dravviHome;
            s.insert(s.end(), {{"DRAVVI_FLEET", f}, {"DRAVVI_RETURN", back}});
            add("comm.dravvi.dialogue", s, {124 + f}, 130 + back);
        }
        States worry = dravviHome;
        worry.insert(worry.end(), {{"DRAVVI_MISSION", 1}, {"DRAVVI_WORRY", f}});
        add("comm.dravvi.dialogue", worry, {124, 132 + f}, 135 + f);
    }
    // The NUVARI and the HOLLEK as allies: at home by the mission and the
    // news told, away by the mission.
    struct News {
        int mission, told, nuvari, hollek;
    };
    for (const News& n : {News{1, 0, 72, 88}, News{2, 0, 70, 86}, News{2, 1, 71, 87}}) {
        add("comm.nuvari.dialogue",
            {{"GLOBAL_FLAGS_AND_DATA", kHome}, {"HOLLEK_NUVARI_MISSION", n.mission}, {"NUVARI_WAR_NEWS", n.told}},
            {69}, n.nuvari, allied(kNuvari));
        add("comm.hollek.dialogue",
            {{"GLOBAL_FLAGS_AND_DATA", kHome}, {"HOLLEK_NUVARI_MISSION", n.mission}, {"HOLLEK_WAR_NEWS", n.told}},
            {85}, n.hollek, allied(kHollek));
    }
    for (int done = 0; done <= 1; ++done) {
        const States home = {{"GLOBAL_FLAGS_AND_DATA", kHome}, {"HOLLEK_NUVARI_MISSION", done ? 5 : 2}};
        add("comm.nuvari.dialogue", home, {73}, done ? 75 : 74, allied(kNuvari));
        add("comm.nuvari.dialogue", home, {76}, done ? 77 : 78, allied(kNuvari));
        add("comm.hollek.dialogue", home, {89}, done ? 91 : 90, allied(kHollek));
        add("comm.hollek.dialogue", home, {92}, done ? 93 : 108, allied(kHollek));
    }
    for (int told = 0; told <= 1; ++told) {
        add("comm.nuvari.dialogue", {{"HOLLEK_NUVARI_MISSION", 1}, {"NUVARI_INFO", told}}, {61}, 62 + told,
            allied(kNuvari));
        add("comm.nuvari.dialogue", {{"HOLLEK_NUVARI_MISSION", 5}, {"NUVARI_INFO", told}}, {54}, 55 + told,
            allied(kNuvari));
        add("comm.hollek.dialogue", {{"HOLLEK_NUVARI_MISSION", 1}, {"HOLLEK_INFO", told}}, {76}, 77 + told,
            allied(kHollek));
        add("comm.hollek.dialogue", {{"HOLLEK_NUVARI_MISSION", 5}, {"HOLLEK_INFO", told}}, {69}, 70 + told,
            allied(kHollek));
        add("comm.hollek.dialogue",
            {{"GLOBAL_FLAGS_AND_DATA", kSecondPlace}, {"BOMB_STACK1", 2}, {"BOMB_INFO", told}}, {27}, 28 + told);
    }
    // The HOLLEK before the alliance: the talk's steps, and the QUARREX at
    // the bomb or away from it.
    for (int s = 0; s <= 3; ++s)
        add("comm.hollek.dialogue", {{"HOLLEK_STACK1", s}}, {36 + 2 * s}, 37 + 2 * s);
    add("comm.hollek.dialogue", {{"HOLLEK_STACK1", 3}}, {44}, 45);
    add("comm.hollek.dialogue", {{"QUARREX_CONDITION", 1}}, {56}, 57);
    add("comm.hollek.dialogue", {{"GLOBAL_FLAGS_AND_DATA", kSecondPlace}, {"QUARREX_CONDITION", 1}}, {56}, 113);
    // The HARNASK: at their trading world, in space and at the bomb.
    for (int i = 0; i <= 3; ++i)
        add("comm.harnask.dialogue", {{"GLOBAL_FLAGS_AND_DATA", kHome}, {"HARNASK_HOME_INFO", i}}, {55}, 56 + i);
    add("comm.harnask.dialogue", {{"GLOBAL_FLAGS_AND_DATA", kHome}}, {73}, 67);
    add("comm.harnask.dialogue", {{"GLOBAL_FLAGS_AND_DATA", kHome}, {"HARNASK_HOME_VISITS", 2}}, {73}, 68);
    add("comm.harnask.dialogue", {}, {73}, 45);
    add("comm.harnask.dialogue", {{"GLOBAL_FLAGS_AND_DATA", kSecondPlace}}, {73}, 10);
    add("comm.harnask.dialogue", {{"GLOBAL_FLAGS_AND_DATA", kHome}}, {75}, 19);
    const States buying = {{"GLOBAL_FLAGS_AND_DATA", kHome}, {"KNOW_HARNASK_SLAVERS", 3}};
    add("comm.harnask.dialogue", buying, {75}, 66);
    struct Buy {
        int line, bought;
    };
    for (const Buy& b : {Buy{77, 33}, Buy{78, 35}, Buy{79, 34}, Buy{80, 36}}) {
        add("comm.harnask.dialogue", buying, {75, b.line}, b.bought, [] { GlobData.sis.crewEnlisted = 500; });
        add("comm.harnask.dialogue", buying, {75, b.line}, 69, [] { GlobData.sis.crewEnlisted = 5; });
    }
    add("comm.harnask.dialogue", buying, {75, 76}, 69, [] { GlobData.sis.crewEnlisted = 5; });
    struct Item {
        int line;
        const char* aboard;
    };
    for (const Item& i : {Item{83, "MAIDENS_ON_SHIP"}, Item{84, "QUOL_BROADCASTERS_ON_SHIP"},
                          Item{85, "EGG_CASE0_ON_SHIP"}, Item{86, "PORTAL_SPAWNER_ON_SHIP"}})
        add("comm.harnask.dialogue", {{"GLOBAL_FLAGS_AND_DATA", kHome}, {i.aboard, 1}}, {74, i.line}, 12);
    add("comm.harnask.dialogue", {{"GLOBAL_FLAGS_AND_DATA", kHome}, {"QUOL_BROADCASTERS_ON_SHIP", 1}, {"ROSY_SPHERE", 1}},
        {74, 84}, 89);
    // The GOSTRANE: where their worship is asked, and what they tell by the
    // count.
    for (int w = 0; w <= 2; ++w)
        add("comm.gostrane.dialogue", {{"GLOBAL_FLAGS_AND_DATA", 0x10}, {"GOSTRANE_WORSHIP", w}}, {74}, 16 + w);
    for (int i = 0; i <= 4; ++i)
        add("comm.gostrane.dialogue", {{"GOSTRANE_INFO", i}}, {87 + i}, 42 + i);
    // The probe: each of its lines by its count; the fourth question of who
    // it is gets the position.
    struct ProbeLine {
        const char* count;
        int first, answer;
    };
    for (const ProbeLine& l : {ProbeLine{"OMBERLUX_PROBE_THREAT", 9, 13}, ProbeLine{"OMBERLUX_PROBE_WRONG", 17, 21},
                               ProbeLine{"OMBERLUX_PROBE_ID", 25, 29}, ProbeLine{"OMBERLUX_PROBE_INFO", 35, 39},
                               ProbeLine{"OMBERLUX_PROBE_EXIT", 43, 47}})
        for (int p = 0; p <= 3; ++p)
            add("comm.probe.dialogue", {{l.count, p}}, {l.first + p},
                l.first == 25 && p == 3 ? 32 : l.answer + p);
    // The XANDREL.
    for (int i = 0; i <= 3; ++i)
        add("comm.xandrel.dialogue", {{"XANDREL_INFO", i}}, {68 + 2 * i}, 69 + 2 * i);
    // The FENLIMBOP: the distress at home or not, what they tell by the
    // count, and the news by the time left.
    const std::vector<int> questions = {26, 42, 57, 64, 99};
    add("comm.fenlimbop.dialogue", {{"GLOBAL_FLAGS_AND_DATA", kHome}}, questions, 100);
    add("comm.fenlimbop.dialogue", {}, questions, 109);
    const int kInfo[4] = {179, 183, 191, 197};
    for (int v = 0; v <= 3; ++v)
        add("comm.fenlimbop.dialogue", {{"MET_FENLIM", 1}, {"FENLIM_INFO", v}}, {178}, kInfo[v]);
    const auto year = [](int y, int month) {
        return [y, month] {
            GlobData.sis.difficulty = 0;
            GlobData.clock.year = static_cast<uint16_t>(y);
            GlobData.clock.month = static_cast<uint8_t>(month);
        };
    };
    add("comm.fenlimbop.dialogue", {{"MET_FENLIM", 1}}, {209}, 252, year(2155, 1));
    add("comm.fenlimbop.dialogue", {{"MET_FENLIM", 1}, {"TEMU_RAK_FRENZY", 1}}, {209}, 240, year(2155, 1));
    add("comm.fenlimbop.dialogue", {{"MET_FENLIM", 1}, {"HOLLEK_NUVARI_MISSION", 2}}, {209}, 210, year(2155, 1));
    add("comm.fenlimbop.dialogue", {{"MET_FENLIM", 1}, {"HOLLEK_NUVARI_MISSION", 5}}, {209}, 224, year(2159, 2));
    add("comm.fenlimbop.dialogue", {{"MET_FENLIM", 1}, {"HOLLEK_NUVARI_MISSION", 5}}, {209}, 234, year(2159, 6));
    // The LYSSANE: the three talks that go on by their counts, and the
    // ambush.
    for (int v = 0; v <= 2; ++v) {
        add("comm.lyssane.dialogue", {{"LYSSANE_HOME_VISITS", 1}, {"LYSSANE_STACK0", v}}, {32 + 2 * v}, 33 + 2 * v);
        add("comm.lyssane.dialogue", {{"LYSSANE_HOME_VISITS", 1}, {"LYSSANE_STACK1", v}}, {38 + 2 * v}, 39 + 2 * v);
        add("comm.lyssane.dialogue", {{"LYSSANE_HOME_VISITS", 1}, {"LYSSANE_STACK2", v}}, {44 + 2 * v}, 45 + 2 * v);
    }
    for (int i = 0; i <= 3; ++i)
        add("comm.lyssane.dialogue", {{"WEZZET_KNOW_AMBUSH", 1}, {"LYSSANE_INFO", i}}, {79}, 80 + i);
    // The TEMU RAK, calm and in their frenzy.
    for (int v = 0; v <= 3; ++v) {
        add("comm.temurak.dialogue", {{"TEMU_RAK_REASONS", v}}, {39 + 2 * v}, 40 + 2 * v);
        add("comm.temurak.dialogue", {{"TEMU_RAK_FRENZY", 1}, {"TEMU_RAK_REASONS", v}}, {15 + v}, 19 + v);
        add("comm.temurak.dialogue", {{"TEMU_RAK_FRENZY", 1}, {"TEMU_RAK_PLEAD", v}}, {23 + 2 * v}, 24 + 2 * v);
        add("comm.temurak.dialogue", {{"TEMU_RAK_FRENZY", 1}, {"TEMU_RAK_INFO", v}}, {31 + v}, 35 + v);
    }
    add("comm.temurak.dialogue", {{"TEMU_RAK_INFO", 1}}, {61}, 62);
    add("comm.temurak.dialogue", {{"TEMU_RAK_INFO", 2}}, {63}, 64);
    add("comm.temurak.dialogue", {}, {65}, 66);
    add("comm.temurak.dialogue", {{"TEMU_RAK_PLEAD", 1}}, {67}, 68);
    add("comm.temurak.dialogue", {{"TEMU_RAK_PLEAD", 2}}, {71}, 72);
    add("comm.temurak.dialogue", {}, {73}, 74);
    add("comm.temurak.dialogue", {{"TEMU_RAK_BYES", 1}}, {73}, 64);
    // The talking pet aboard.
    for (int v = 0; v <= 7; ++v) {
        add("comm.talkingpet.dialogue", {{"TALKING_PET_ON_SHIP", 1}, {"TALKING_PET_INFO", v}}, {45}, 46 + v);
        add("comm.talkingpet.dialogue", {{"TALKING_PET_ON_SHIP", 1}, {"TALKING_PET_SUGGESTIONS", v}}, {79}, 80 + v);
    }
    // The OMBERLUX: the talk's steps, and the farewell by the visits.
    for (int s = 2; s <= 6; ++s)
        add("comm.omberlux.dialogue", {{"OMBERLUX_STACK1", s}}, {26 + 2 * (s - 2)}, 27 + 2 * (s - 2));
    add("comm.omberlux.dialogue", {}, {56}, 57);
    add("comm.omberlux.dialogue", {{"OMBERLUX_HOME_VISITS", 1}}, {56}, 58);
    // The VYLLIX once the flagship was rebuilt.
    add("comm.vyllix.dialogue", {{"VYLLIX_BOMB_STATE", 2}}, {68}, 69);
    add("comm.vyllix.dialogue", {{"VYLLIX_BOMB_STATE", 2}, {"VYLLIX_STACK", 1}}, {68}, 70);
    // The KESSIK castaway asked again and again.
    for (int n = 1; n <= 3; ++n) {
        std::vector<int> asked = {4};
        asked.insert(asked.end(), size_t(n), 61);
        add("comm.kessik.dialogue", {{"FOUND_PLUTO_KESSIK", 1}}, asked, n == 1 ? 63 : n == 2 ? 65 : 66);
    }
    // The council: the proof asked before or after their manner turned, the
    // party's farewell by the visits, and what the allies tell by the count.
    for (int manner : {0, 3})
        add("comm.hushward.dialogue", {{"KNOW_KESSIK_PASSWORD", 1}, {"KESSIK_MANNER", manner}}, {36},
            manner ? 38 : 37);
    struct Party {
        int visits, line;
    };
    for (const Party& p : {Party{0, 112}, Party{1, 113}, Party{5, 114}})
        add("comm.hushward.dialogue", {{"KESSIK_PARTY", 1}, {"KESSIK_HOME_VISITS", p.visits}}, {p.line}, 115);
    for (int i = 0; i <= 4; ++i)
        add("comm.hushward.dialogue", {{"KESSIK_INFO", i}}, {136}, i <= 3 ? 137 + i : 141, allied(kKessik));
    // The WEZZET's ambush asked at home or at the sun.
    add("comm.wezzet.dialogue", {{"GLOBAL_FLAGS_AND_DATA", kHome}, {"WEZZET_AMBUSH", 1}}, {99}, 1);
    add("comm.wezzet.dialogue", {{"GLOBAL_FLAGS_AND_DATA", kSecondPlace}, {"WEZZET_AMBUSH", 1}}, {99}, 109);
    // The PLIM as allies, angry, and at the MEVVIK world by their manner.
    for (int v = 0; v <= 3; ++v) {
        add("comm.plim.dialogue", {{"PLIM_MANNER", 3}, {"PLIM_GENERAL_INFO", v}}, {14}, 15 + v, allied(kPlim));
        add("comm.plim.dialogue", {{"PLIM_MANNER", 3}, {"PLIM_PERSONAL_INFO", v}}, {19}, 20 + v, allied(kPlim));
    }
    for (int v = 0; v <= 1; ++v)
        add("comm.plim.dialogue", {{"PLIM_MANNER", 1}, {"PLIM_GENERAL_INFO", v}}, {68}, 69 + v);
    for (int v = 0; v <= 7; ++v)
        add("comm.plim.dialogue", {{"PLIM_MANNER", 1}, {"PLIM_PERSONAL_INFO", v}}, {73 + v}, 81 + std::min(v, 3));
    struct Mevvik {
        int line, angry, calm;
    };
    for (const Mevvik& m : {Mevvik{91, 92, 93}, Mevvik{94, 95, 96}, Mevvik{97, 99, 98}, Mevvik{100, 102, 102},
                            Mevvik{107, 111, 110}}) {
        add("comm.plim.dialogue", {{"GLOBAL_FLAGS_AND_DATA", kSecondPlace}, {"PLIM_MANNER", 1}}, {m.line}, m.angry);
        add("comm.plim.dialogue", {{"GLOBAL_FLAGS_AND_DATA", kSecondPlace}}, {m.line}, m.calm);
    }
    add("comm.plim.dialogue", {{"GLOBAL_FLAGS_AND_DATA", kSecondPlace}, {"PLIM_MANNER", 3}}, {100}, 101,
        allied(kPlim));
    // The QUENDEL in space and at home.
    for (int v = 0; v <= 3; ++v) {
        add("comm.quendel.dialogue", {{"MET_QUENDEL", 1}, {"QUENDEL_INFO", v}}, {v ? 17 : 16}, 18 + v);
        add("comm.quendel.dialogue", {{"MET_QUENDEL", 1}, {"QUENDEL_HINTS", v}}, {v ? 30 : 28}, v ? 30 + v : 29);
    }
    for (int s = 0; s <= 2; ++s)
        add("comm.quendel.dialogue", {{"MET_QUENDEL", 1}, {"QUENDEL_STACK_5", s}}, {22 + 2 * s}, 23 + 2 * s);
    const States quendelHome = {{"MET_QUENDEL", 1}, {"QUENDEL_SPACE_SIDE", 2}};
    for (int checked = 1; checked <= 2; ++checked) {
        States s = quendelHome;
        s.insert(s.end(), {{"KNOW_ZIBBIT_ZOMBIES", 1}, {"QUENDEL_CHECKED_ZIBBIT", checked}});
        add("comm.quendel.dialogue", s, {64}, 65 + checked);
    }
    for (int visits = 0; visits <= 1; ++visits) {
        States s = quendelHome;
        s.insert(s.end(), {{"KNOW_QUENDEL_WANT_WRECK", 1}, {"PORTAL_KEY_ON_SHIP", 1}, {"QUENDEL_HOME_VISITS", visits}});
        add("comm.quendel.dialogue", s, {80}, visits ? 81 : 82);
    }

    const DurUruru savedSis = GlobData.sis;
    const GameClock savedDate = GlobData.clock;
    std::map<uint16_t, uint16_t> savedAlliance;
    for (uint16_t race : {kPlim, kKessik, kNuvari, kHollek})
        savedAlliance[race] = GetRaceFleet(race)->allianceState;
    std::set<std::pair<std::string, int>> answers;
    for (const Case& k : cases) {
        size_t i = 0;
        while (i < std::size(kConversations) && std::string(kConversations[i].key) != k.key)
            ++i;
        ASSERT_LT(i, std::size(kConversations)) << k.key;
        std::string states;
        for (const auto& [name, value] : k.states)
            states += std::string(" ") + name + "=" + std::to_string(value);
        std::string choices;
        for (int r : k.choices)
            choices += " " + std::to_string(r);
        SCOPED_TRACE(std::string(k.key) + states + ", choices" + choices);
        if (k.setup)
            k.setup();
        const int before = checked_[k.key];
        Walk(kConversations[i], texts_[i], k.choices, k.states);
        GlobData.sis = savedSis;
        GlobData.clock.year = savedDate.year;
        GlobData.clock.month = savedDate.month;
        GlobData.clock.day = savedDate.day;
        for (const auto& [race, state] : savedAlliance)
            GetRaceFleet(race)->allianceState = state;
        if (checked_[k.key] != before + 1) {
            ADD_FAILURE() << "the walk did not reach its answer";
            continue;
        }
        // The case reached the answer it meant to.
        EXPECT_EQ(answer_, k.answer) << "expected phrase " << k.answer;
        answers.insert({k.key, k.answer});
    }
    // Each case is an answer of its own.
    EXPECT_GT(answers.size(), 250u);
}

}  // namespace

}  // namespace response_topics_test
