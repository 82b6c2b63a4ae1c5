// Starting a conversation: the race tables, the alert when the alien
// attacks at once, the battle after a hostile talk, and the moon's letter.
#include <cstring>
#include <iterator>
#include <set>
#include <string>

#include "conversation_fonts.h"
#include "fakes/log_capture.h"
#include "game/comm/conversation_harness.h"
#include "game/kernel/game_hooks_install.h"
#include "game/state/escort_fleet.h"
#include "core/resources/string_table_resources.h"
#include "core/text/string_table.h"
#include "game/world/system_visit.h"
#include "game/hyperspace/encounter_ships.h"
#include "game/hyperspace/hyperspace_encounters.h"
#include "game/state/game_globals.h"
#include "game/state/kernel_globals.h"
#include "game/state/star_data.h"

namespace conversation_start_test {

namespace {

struct Calls {
    std::vector<int> sides;
    int alerts = 0;
    int battles = 0;
    int sessions = 0;
    int ends = 0;
    int fight = 0;  // the alert's answer
};
Calls g_calls;

void FakeSide(int side) { g_calls.sides.push_back(side); }
uint8_t FakeAlert(void)
{
    ++g_calls.alerts;
    return g_calls.fight;
}
void FakeBattle(void) { ++g_calls.battles; }
void FakeEnd(void) { ++g_calls.ends; }
void FakeLoad(void) {}
void FakeStore(bool) {}
std::vector<uint32_t> g_started;  // the id of each talk the session ran
void (*g_duringTalk)(void) = nullptr;
void FakeSession(void)
{
    ++g_calls.sessions;
    g_started.push_back(CurrentConversation.id);
    if (g_duringTalk)
        g_duringTalk();
}

class StartConversationTest : public commtest::ConversationTest {
protected:
    void SetUp() override
    {
        commtest::ConversationTest::SetUp();
        g_calls = Calls{};
        g_started.clear();
        g_duringTalk = nullptr;
        g_commEncounter = CommEncounterOps{FakeSide, FakeAlert, FakeBattle, FakeEnd, FakeLoad, FakeStore, FakeSession};
        savedNext_ = NextActivity.load();
        savedCrew_ = GlobData.sis.crewEnlisted;
    }
    void TearDown() override
    {
        InstallCommEncounterOps();
        g_duringTalk = nullptr;
        NextActivity = savedNext_;
        GlobData.sis.crewEnlisted = savedCrew_;
        ReinitQueue(&GlobData.npcShipQueue);
        ReinitQueue(&GlobData.encounterQueue);
        commtest::ConversationTest::TearDown();
    }
    uint16_t savedNext_ = 0;
    uint16_t savedCrew_ = 0;
};

// Race 20 is the one race whose number is not its conversation: its fleet
// talks through the VYLLIX script (id 26) and its own conversation (20) is
// started directly.
TEST(ConversationTables, RaceToConversation)
{
    const int expected[27] = {0,  1,  26, 3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                              14, 15, 16, 17, 18, 19, 26, 21, 26, 26, 26, 25, 24};
    for (int race = 0; race < 27; ++race)
        EXPECT_EQ(ConversationIdOfRace(race), expected[race]) << race;
    EXPECT_EQ(ConversationIdOfRace(27), -1);
    EXPECT_EQ(ConversationIdOfRace(-1), -1);
}

TEST(ConversationTables, ConversationToTrackedRace)
{
    for (int id = 0; id <= 23; ++id)
        EXPECT_EQ(RaceOfConversationId(id), id);
    EXPECT_EQ(RaceOfConversationId(26), 16);
    EXPECT_EQ(RaceOfConversationId(27), 2);
    EXPECT_EQ(RaceOfConversationId(28), 11);
    EXPECT_EQ(RaceOfConversationId(29), 2);
}

TEST_F(StartConversationTest, AlertFightSkipsTheTalkButRunsPostAndUninit)
{
    AddShipToQueue(21, &GlobData.npcShipQueue, 0);
    g_calls.fight = 1;
    CommLuaState = nullptr;
    EXPECT_EQ(StartConversation(CONV_TEMURAK), 1);
    EXPECT_EQ(g_calls.alerts, 1);
    EXPECT_EQ(g_calls.sessions, 0);
    // The uninit dropped the comm state the init opened.
    EXPECT_EQ(CommLuaState, nullptr);
    EXPECT_EQ(g_calls.battles, 1);
    EXPECT_EQ(g_calls.sides, (std::vector<int>{1, 0}));
    EXPECT_EQ(g_calls.ends, 1);
}

TEST_F(StartConversationTest, AlertTalkRunsTheConversation)
{
    AddShipToQueue(21, &GlobData.npcShipQueue, 0);
    g_calls.fight = 0;
    // The session leaves the segue at peace: no battle.
    EXPECT_EQ(StartConversation(CONV_TEMURAK), 0);
    EXPECT_EQ(g_calls.sessions, 1);
    EXPECT_EQ(g_calls.battles, 0);
    EXPECT_EQ(getGameState("BATTLE_SEGUE"), 0u);
    EXPECT_EQ(getGameState("GLOBAL_FLAGS_AND_DATA"), 0u);
}

TEST_F(StartConversationTest, PeacefulStartTalksWithoutAlert)
{
    setGameState("TEMU_RAK_KILLED_ALL", 1);
    EXPECT_EQ(StartConversation(CONV_TEMURAK), 0);
    EXPECT_EQ(g_calls.alerts, 0);
    EXPECT_EQ(g_calls.sessions, 1);
}

TEST_F(StartConversationTest, NoBattleWithoutShips)
{
    g_calls.fight = 1;
    EXPECT_EQ(StartConversation(CONV_OMBERLUX_PROBE), 0);
    EXPECT_EQ(g_calls.battles, 0);
    EXPECT_EQ(getGameState("BATTLE_SEGUE"), 0u);
}

TEST_F(StartConversationTest, EveryIdHasAConversation)
{
    for (int id = 0; id <= CONV_CORVATH_REBEL; ++id) {
        ConversationData* data = GetConversationData(id);
        ASSERT_NE(data, nullptr) << id;
        EXPECT_NE(data->intro, nullptr) << id;
        if (data->uninit)
            data->uninit();
    }
    // The VYLLIX talk, also for an id without a script of its own.
    for (int id : {1, 29}) {
        g_calls = Calls{};
        setGameState("BATTLE_SEGUE", 0);
        EXPECT_EQ(StartConversation(id), 0) << id;
        EXPECT_EQ(g_calls.sessions, 1) << id;
        EXPECT_EQ(CurrentConversation.id, static_cast<uint32_t>(CONV_VYLLIX)) << id;
    }
    // Id 24 talks as the XANDREL and builds no side; ids 1 and 20 none
    // either.
    for (int id : {24, 1, 20}) {
        g_calls = Calls{};
        StartConversation(id);
        EXPECT_TRUE(g_calls.sides.empty()) << id;
    }
}

// The content's glyph check takes each conversation's fonts from its table:
// the table is the scripts' own. Every talk (both talks of the starbase and
// of the KESSIK id) names the speaker's font that the table gives for its
// phrase table, and every phrase table the table gives a font is a talk's.
TEST_F(StartConversationTest, EachTalkDrawsItsPhrasesInTheFontTheGlyphCheckTakes)
{
    std::set<std::string> talks;
    for (int id = 0; id <= CONV_CORVATH_REBEL; ++id) {
        for (int starbase : {0, 1}) {
            for (int flags : {0, 0x80}) {
                setGameState("STARBASE_AVAILABLE", starbase);
                setGameState("GLOBAL_FLAGS_AND_DATA", flags);
                ConversationData* data = GetConversationData(id);
                ASSERT_NE(data, nullptr) << id;
                ASSERT_NE(data->phraseTableKey, nullptr) << id;
                const conversationfonts::Conversation* c = conversationfonts::Find(data->phraseTableKey);
                ASSERT_NE(c, nullptr) << data->phraseTableKey << " has no fonts for the glyph check";
                EXPECT_EQ(c->speaker, data->fontKey ? data->fontKey : "") << data->phraseTableKey;
                talks.insert(data->phraseTableKey);
                if (data->uninit)
                    data->uninit();
            }
        }
    }
    for (const conversationfonts::Conversation& c : conversationfonts::kConversations)
        if (!c.speaker.empty()) {
            EXPECT_EQ(talks.count(std::string(c.dialogue)), 1u) << c.dialogue << " is no talk's";
        }
    EXPECT_EQ(talks.size(), std::size(conversationfonts::kConversations) - 1) << "a talk without a font";
}

TEST_F(StartConversationTest, AbortSkipsTheBattle)
{
    AddShipToQueue(21, &GlobData.npcShipQueue, 0);
    g_calls.fight = 1;
    SetActivityFlags(CHECK_ABORT);
    EXPECT_EQ(StartConversation(CONV_TEMURAK), 0);
    ClearActivityFlags(CHECK_ABORT);
    EXPECT_EQ(g_calls.battles, 0);
}

// The moon's letter used to be appended without looking at the name's
// 32-byte buffer.
TEST(MoonSuffix, BoundedByTheNameBuffer)
{
    char name[32] = "Vesta";
    EXPECT_TRUE(AppendMoonSuffix(name, sizeof name, 2));
    EXPECT_STREQ(name, "Vesta-C");
    EXPECT_TRUE(AppendMoonSuffix(name, sizeof name, 2));
    EXPECT_STREQ(name, "Vesta-C");  // not twice

    char full[32];
    std::string thirtyOne(31, 'n');
    std::memcpy(full, thirtyOne.c_str(), 32);
    char guard[8] = "GUARD";
    LogCapture log;
    EXPECT_FALSE(AppendMoonSuffix(full, sizeof full, 0));
    EXPECT_EQ(std::string(full), std::string(29, 'n') + "-A");
    EXPECT_STREQ(guard, "GUARD");
}

}  // namespace

namespace {

struct StateValue {
    const char* name;
    int value;
};

// A loaded game ends its talk where it was saved: the id by the saved
// story state, the next activity without the encounter start (and with the
// interplanetary start in a solar system), the load flag on the activity
// word, and the escape counter as saved; a lost game keeps its activities.
TEST_F(StartConversationTest, ALoadedGameResumesTheSavedTalk)
{
    struct Case {
        const char* name;
        std::vector<StateValue> states;
        uint8_t activity;
        bool lost;
        uint32_t id;
        uint16_t next;  // expected NextActivity, or the old one when lost
    };
    const std::vector<Case> cases = {
        {"the castaway at Pluto", {{"FOUND_PLUTO_KESSIK", 1}}, ACTIVITY_SOLAR_SYSTEM, false, CONV_KESSIK,
         ACTIVITY_SOLAR_SYSTEM | START_INTERPLANETARY},
        {"no story flag: the talking pet", {}, ACTIVITY_HYPERSPACE, false, CONV_TALKING_PET, ACTIVITY_HYPERSPACE},
        {"the GOSTRANE", {{"GLOBAL_FLAGS_AND_DATA", 0x10}}, ACTIVITY_HYPERSPACE, false, CONV_GOSTRANE,
         ACTIVITY_HYPERSPACE},
        {"another flag: the VYLLIX", {{"GLOBAL_FLAGS_AND_DATA", 0x40}}, ACTIVITY_SOLAR_SYSTEM, false, CONV_VYLLIX,
         ACTIVITY_SOLAR_SYSTEM | START_INTERPLANETARY},
        {"a lost game", {}, ACTIVITY_HYPERSPACE, true, CONV_TALKING_PET, 0x1777},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* p : {"FOUND_PLUTO_KESSIK", "GLOBAL_FLAGS_AND_DATA", "BATTLE_SEGUE"})
            setGameState(p, 0);
        for (const StateValue& v : c.states)
            setGameState(v.name, v.value);
        setGameState("ESCAPE_COUNTER", 0xA5);
        g_started.clear();
        // The talk itself moves the counter; the load restores it.
        g_duringTalk = [] { setGameState("ESCAPE_COUNTER", 3); };
        GlobData.sis.crewEnlisted = c.lost ? CREW_GAME_LOST : 10;
        GameActivity = static_cast<uint16_t>(c.activity | START_ENCOUNTER);
        NextActivity = c.lost ? 0x1777 : CHECK_LOAD;
        ConverseWithEncounter();
        EXPECT_EQ(g_started, (std::vector<uint32_t>{c.id}));
        EXPECT_EQ(NextActivity.load(), c.next);
        EXPECT_EQ(ActivityFlagsSet(CHECK_LOAD), !c.lost);
        EXPECT_EQ(getGameState("ESCAPE_COUNTER"), 0xA5u);
        GameActivity = ACTIVITY_HYPERSPACE;
    }
}

std::vector<std::pair<int, int>> g_queueAtTalk;  // race, crew
void RecordQueue(void)
{
    g_queueAtTalk.clear();
    for (QueueLink* l = GlobData.npcShipQueue.head; l; l = l->succ)
        g_queueAtTalk.emplace_back(LinkAs<ShipFragment>(l)->raceIndex, LinkAs<ShipFragment>(l)->crew);
}

// The final battle's talk is the talking pet's, with one ship of race 26;
// afterwards the game ends, unless it was lost.
TEST_F(StartConversationTest, TheFinalBattleTalkEndsTheGame)
{
    for (bool lost : {false, true}) {
        SCOPED_TRACE(lost ? "lost" : "won");
        g_started.clear();
        AddShipToQueue(5, &GlobData.npcShipQueue, 0);
        g_duringTalk = RecordQueue;
        GlobData.sis.crewEnlisted = lost ? CREW_GAME_LOST : 10;
        GameActivity = ACTIVITY_FINAL_BATTLE;
        setGameState("BATTLE_SEGUE", 0);
        ConverseWithEncounter();
        EXPECT_EQ(g_started, (std::vector<uint32_t>{CONV_TALKING_PET}));
        // The queue held the one ship of race 26 during the talk.
        ASSERT_EQ(g_queueAtTalk.size(), 1u);
        EXPECT_EQ(g_queueAtTalk[0].first, 26);
        EXPECT_EQ(CurrentActivity(), lost ? ACTIVITY_FINAL_BATTLE : ACTIVITY_GAME_END);
        ReinitQueue(&GlobData.npcShipQueue);
        GameActivity = ACTIVITY_HYPERSPACE;
    }
}

// A group met in hyperspace: its ships with their crews are the talk's, and
// afterwards the survivors (race, crew, maximum crew and energy) are written
// back with the flags of a talk or a battle, and the queue is emptied.
TEST_F(StartConversationTest, AHyperspaceGroupTalksAndKeepsItsSurvivors)
{
    g_commEncounter.loadEncounterShips = LoadEncounterShips;
    g_commEncounter.storeEncounterSurvivors = StoreEncounterSurvivors;
    for (bool battle : {false, true}) {
        SCOPED_TRACE(battle ? "a battle" : "a talk");
        ReinitQueue(&GlobData.encounterQueue);
        Encounter* e = EncounterOf(AllocLink(&GlobData.encounterQueue));
        ASSERT_NE(e, nullptr);
        std::memset(reinterpret_cast<char*>(e) + sizeof(QueueLink), 0, sizeof(Encounter) - sizeof(QueueLink));
        e->raceIndex = 13;
        e->shipCount = 2;
        e->ships[0] = EncounterShip{13, 5, 0, 0};
        e->ships[1] = EncounterShip{13, 7, 0, 0};
        AppendLink(&GlobData.encounterQueue, &e->link);
        setGameState("QUENDEL_SPACE_SIDE", 0);
        setGameState("BATTLE_SEGUE", 0);
        g_started.clear();
        g_queueAtTalk.clear();
        g_duringTalk = battle ? +[] {
            RecordQueue();
            setGameState("BATTLE_SEGUE", 1);
        }
                              : +[] { RecordQueue(); };
        GameActivity = ACTIVITY_HYPERSPACE;
        ConverseWithEncounter();
        EXPECT_EQ(g_started, (std::vector<uint32_t>{CONV_HARNASK}));
        EXPECT_EQ(g_queueAtTalk, (std::vector<std::pair<int, int>>{{13, 5}, {13, 7}}));
        EXPECT_EQ(g_calls.battles, battle ? 1 : 0);
        EXPECT_EQ(e->shipCount, 2);
        EXPECT_EQ(e->encounterFlags, battle ? ENCOUNTER_MET : ENCOUNTER_MET | ENCOUNTER_ONE_SHOT);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(e->ships[i].crew, i == 0 ? 5 : 7);
            EXPECT_GT(e->ships[i].maxCrew, 0) << "maximum crew written back";
            EXPECT_GT(e->ships[i].maxEnergy, 0) << "maximum energy written back";
        }
        EXPECT_EQ(CountLinks(&GlobData.npcShipQueue), 0u);
        g_calls = Calls{};
    }
}

// Quasispace talks to the QUENDEL; in a solar system race 1's ships and
// race 16's after a talk leave, other ships stay for the system.
TEST_F(StartConversationTest, WhereTheTalkHappensDecidesWhatStays)
{
    struct Case {
        const char* name;
        uint8_t activity;
        int quasi;
        int race;
        bool battle;
        uint32_t id;
        size_t shipsAfter;
    };
    const std::vector<Case> cases = {
        {"quasispace", ACTIVITY_HYPERSPACE, 2, 5, false, CONV_QUENDEL, 0},
        {"race 1 in a system", ACTIVITY_SOLAR_SYSTEM, 0, 1, false, CONV_VYLLIX, 0},
        {"race 16 after a talk", ACTIVITY_SOLAR_SYSTEM, 0, 16, false, CONV_OMBERLUX_PROBE, 0},
        {"race 16 after a battle", ACTIVITY_SOLAR_SYSTEM, 0, 16, true, CONV_OMBERLUX_PROBE, 1},
        {"another race stays", ACTIVITY_SOLAR_SYSTEM, 0, 13, false, CONV_HARNASK, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReinitQueue(&GlobData.npcShipQueue);
        AddShipToQueue(static_cast<uint16_t>(c.race), &GlobData.npcShipQueue, 0);
        setGameState("QUENDEL_SPACE_SIDE", c.quasi);
        setGameState("BATTLE_SEGUE", 0);
        g_started.clear();
        g_duringTalk = c.battle ? +[] { setGameState("BATTLE_SEGUE", 1); } : nullptr;
        GameActivity = c.activity;
        ConverseWithEncounter();
        ASSERT_FALSE(g_started.empty());
        EXPECT_EQ(g_started.back(), c.id);
        EXPECT_EQ(CountLinks(&GlobData.npcShipQueue), c.shipsAfter);
        GameActivity = ACTIVITY_HYPERSPACE;
    }
    setGameState("QUENDEL_SPACE_SIDE", 0);
}

}  // namespace

namespace {

// A talk started over a loaded game in orbit of a moon: the moon without a
// name of its own is called by its planet's name and its letter; a moon
// with a proper name (Luna) and the special kinds of moon keep theirs.
class MoonLetterTest : public StartConversationTest {
protected:
    void SetUp() override
    {
        StartConversationTest::SetUp();
        std::string text;
        for (int i = 0; i < 480; ++i)
            text += "#(s" + std::to_string(i) + ")\ns" + std::to_string(i) + "\n";
        dir.write("kelvast.txt", text);
        Res_define("text.kelvast", "STRTAB:kelvast.txt");
        savedStrings_ = GameStrings;
        GameStrings = StringTable_firstEntry(LoadStringTableResource("text.kelvast"));
        ASSERT_NE(GameStrings, nullptr);
        savedGradients_ = g_optTextGradients;
        savedStar_ = g_currentStar;
        std::memcpy(savedName_, GlobData.sis.planetName, sizeof savedName_);
        g_optTextGradients = 2;
        std::memset(&visit_, 0, sizeof visit_);
        star_ = StarRecord{};
        star_.plotId = PlotIdByName("sol");
        g_currentStar = &star_;
        g_systemVisit = &visit_;
    }
    void TearDown() override
    {
        g_systemVisit = nullptr;
        g_currentStar = savedStar_;
        StringTable_destroy(StrEntry_table(GameStrings));
        GameStrings = savedStrings_;
        g_optTextGradients = savedGradients_;
        std::memcpy(GlobData.sis.planetName, savedName_, sizeof savedName_);
        LastActivity.fetch_and(static_cast<uint16_t>(~CHECK_LOAD));
        StartConversationTest::TearDown();
    }
    // In orbit of moon m of planet p.
    void Orbit(int p, int m, uint8_t type)
    {
        visit_.sun.moonCount = 9;
        visit_.planets[p].moonCount = 4;
        for (WorldDesc& w : visit_.moons) {
            w.parent = &visit_.planets[p];
            w.type = 0;
        }
        visit_.moons[m].type = type;
        visit_.shownWorlds = visit_.moons;
        visit_.nearWorld = &visit_.moons[m];
        visit_.inOrbit = 1;
    }
    SystemVisit visit_{};
    StarRecord star_{};
    StarRecord* savedStar_ = nullptr;
    StringEntry* savedStrings_ = nullptr;
    int32_t savedGradients_ = 0;
    char savedName_[sizeof GlobData.sis.planetName]{};
};

TEST_F(MoonLetterTest, OnlyAMoonWithoutANameTakesItsLetter)
{
    struct Case {
        const char* name;
        int planet, moon;
        uint8_t type;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"Luna has a name", 2, 1, 0, "Luna", "Luna"},
        {"a moon of Mars without one", 3, 1, 0, "Mars", "Mars-B"},
        {"a special moon", 3, 1, 253, "Mars", "Mars"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Orbit(c.planet, c.moon, c.type);
        std::snprintf(GlobData.sis.planetName, sizeof GlobData.sis.planetName, "%s", c.before);
        LastActivity.fetch_or(CHECK_LOAD);
        setGameState("BATTLE_SEGUE", 0);
        StartConversation(CONV_QUENDEL);
        EXPECT_STREQ(GlobData.sis.planetName, c.after);
    }
}

}  // namespace

}  // namespace conversation_start_test
