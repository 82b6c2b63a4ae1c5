// The KESSIK captains' and castaway's branches, as tables of game states and
// choices.
#include "game/comm/scripts/script_case_table.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_globals.h"
#include "game/state/game_hooks.h"
#include "game/state/link_queue.h"

namespace kessik_comm_test {

namespace {

using commtest::ScriptCase;

// The highest number used here is 135, the answer by which allies are asked for a ship.
constexpr int kPhrases = 135;

// The tests that play a talk by hand zero this list first. That includes GLOBAL_FLAGS_AND_DATA,
// which has to be zero for the captains or the castaway to speak instead of the council.
const std::vector<const char*> kProps = {
    "KESSIK_MANNER", "KESSIK_VISITS", "KESSIK_HOME_VISITS", "FOUND_PLUTO_KESSIK", "KNOW_KESSIK_PASSWORD",
    "KESSIK_QUEST", "KESSIK_STACK0", "KESSIK_STACK1", "KESSIK_STACK2", "KNOW_HOMEWORLD", "GLOBAL_FLAGS_AND_DATA"};

// Besides the alliance and the escort, these talks depend on the ship store, the difficulty, the
// nomad setting and the cost limit hook. All of them are globals, so SetUp and TearDown put them
// back around each test. FOUND_PLUTO_KESSIK at 1 brings the castaway; at 0 or 2 a captain speaks.
class KessikComm : public commtest::ScriptTableTest {
protected:
    void SetUp() override
    {
        commtest::ScriptTableTest::SetUp();
        SetRaceAllied(6, false);
        ReinitQueue(&GlobData.escortQueue);
        ReinitQueue(&GlobData.shipStoreQueue);
        // One test replaces this hook with a function that always refuses. TearDown puts the saved
        // one back, and since it also runs after a failed ASSERT, the replacement can't reach
        // later tests.
        savedCostLimit_ = g_gameHooks.fitsEscortCostLimit;
    }
    void TearDown() override
    {
        g_gameHooks.fitsEscortCostLimit = savedCostLimit_;
        ReinitQueue(&GlobData.escortQueue);
        ReinitQueue(&GlobData.shipStoreQueue);
        GlobData.sis.difficulty = 0;
        GlobData.sis.nomad = 0;
        g_commResourceFlags = 0;
        commtest::ScriptTableTest::TearDown();
    }
    // Returns the first KESSIK ship in the escort, or null if there is none. The pointer leads
    // into the queue itself, so it must not be used after the queue is emptied. With two KESSIK
    // ships it doesn't tell which one is new.
    const ShipFragment* KessikEscort() const
    {
        for (QueueLink* l = GlobData.escortQueue.head; l; l = l->succ)
            if (LinkAs<ShipFragment>(l)->raceIndex == 6)
                return LinkAs<ShipFragment>(l);
        return nullptr;
    }

private:
    bool (*savedCostLimit_)(const RaceFleet*) = nullptr;
};

// KESSIK_VISITS picks the greeting: 74 at 0 and 75 at 1. A neutral second meeting leaves it at 1,
// while friendly captains count on to 7 and stop there. The three KESSIK_STACK states record how
// far each topic has come, so a finished topic drops out of the answers. Once KESSIK_STACK2 is 1,
// the third topic offers 122 directly, and that ends the talk in a fight.
TEST_F(KessikComm, NeutralCaptains)
{
    const std::vector<ScriptCase> cases = {
        {"first meeting", {}, {}, {74}, {88, 92, 94, 112}, SEGUE_HOSTILE, {{"KESSIK_VISITS", 1}}},
        {"second meeting", {{"KESSIK_VISITS", 1}}, {112}, {75, 113}, {}, SEGUE_PEACE,
         {{"KESSIK_VISITS", 1}, {"KESSIK_MANNER", 0}}},
        {"later meetings only count", {{"KESSIK_VISITS", 4}, {"KESSIK_MANNER", 3}}, {}, {}, {88, 92, 94, 112},
         SEGUE_PEACE, {{"KESSIK_VISITS", 5}}},
        {"the count stops at what a saved game keeps", {{"KESSIK_VISITS", 7}, {"KESSIK_MANNER", 3}}, {}, {},
         {88, 92, 94, 112}, SEGUE_PEACE, {{"KESSIK_VISITS", 7}}},
        {"the first topic in two steps", {}, {88, 90}, {74, 89, 91}, {92, 94, 112}, SEGUE_HOSTILE,
         {{"KESSIK_STACK0", 2}}},
        {"the second topic", {}, {92}, {74, 93}, {102, 106, 110}, SEGUE_HOSTILE, {}},
        {"after 106 its line comes first", {}, {92, 106}, {74, 93, 107}, {108, 102, 110}, SEGUE_HOSTILE, {}},
        {"the second topic done", {}, {92, 102, 104, 106, 108, 110}, {74, 93, 103, 105, 107, 109, 111},
         {88, 94, 112}, SEGUE_HOSTILE, {{"KESSIK_STACK1", 1}}},
        {"the third topic", {}, {94, 116, 118, 120}, {74, 95, 117, 119, 121}, {114, 122}, SEGUE_HOSTILE,
         {{"KESSIK_STACK2", 1}}},
        {"the third topic told: its question ends the talk", {{"KESSIK_STACK2", 1}, {"KESSIK_STACK1", 1}}, {122},
         {74, 123}, {}, SEGUE_HOSTILE, {}},
        {"on the quest", {{"KESSIK_QUEST", 1}, {"KESSIK_MANNER", 3}}, {98, 96}, {76, 99, 97}, {100}, SEGUE_PEACE,
         {}},
        {"on the quest, goodbye", {{"KESSIK_QUEST", 1}, {"KESSIK_MANNER", 3}, {"KESSIK_VISITS", 1}}, {100},
         {77, 101}, {}, SEGUE_PEACE, {}},
    };
    RunCases(CONV_KESSIK, kPhrases, kProps, cases);
}

// KESSIK_MANNER 2 gives 71 with no answers and no change to the count. With manner 1 the captains
// can still be left in peace through 86 on a later meeting, but the manner stays 1, so peace here
// doesn't mend the relation.
TEST_F(KessikComm, HostileCaptains)
{
    const std::vector<ScriptCase> cases = {
        {"enemies for good", {{"KESSIK_MANNER", 2}, {"KESSIK_VISITS", 1}}, {}, {71}, {}, SEGUE_HOSTILE,
         {{"KESSIK_MANNER", 2}, {"KESSIK_VISITS", 1}}},
        {"after a fight", {{"KESSIK_MANNER", 1}}, {}, {72}, {80, 82, 84, 86}, SEGUE_HOSTILE,
         {{"KESSIK_MANNER", 1}, {"KESSIK_VISITS", 1}}},
        {"after a fight, they let us go", {{"KESSIK_MANNER", 1}, {"KESSIK_VISITS", 1}}, {86}, {73, 87}, {},
         SEGUE_PEACE, {{"KESSIK_MANNER", 1}}},
        {"after a fight, an insult", {{"KESSIK_MANNER", 1}}, {84}, {72, 85}, {}, SEGUE_HOSTILE,
         {{"KESSIK_VISITS", 1}}},
    };
    RunCases(CONV_KESSIK, kPhrases, kProps, cases);
}

// Allies offer more ships only in the nomad game's easy setting, and never
// beyond three KESSIK escorts.
TEST_F(KessikComm, AlliesOfferShips)
{
    SetRaceAllied(6, true);
    // The nomad setting is 0 here, so 135 is missing from the answers even though the KESSIK are
    // allies. The first row is hostile because its manner is still 0.
    RunCases(CONV_KESSIK, kPhrases, kProps,
             {{"allies", {}, {124, 130}, {78, 125, 131}, {126, 128, 132}, SEGUE_HOSTILE, {}},
              {"allies, goodbye", {{"KESSIK_MANNER", 3}, {"KESSIK_VISITS", 1}}, {132}, {79, 133}, {}, SEGUE_PEACE,
               {}}});
    // An empty phrases list means that 135 must not be on offer, and the talk then ends without
    // choosing it. The last number is the count of KESSIK escorts at the end, including those the
    // case began with.
    struct Case {
        int nomad;
        int escorts;
        std::vector<int> offered;
        std::vector<int> phrases;  // after choosing 135
        int after;
    };
    // With two escorts the request is met with 62 and makes three. With three, 135 is still
    // offered but the reply is 26 and the count stays at 3. Nomad setting 2 takes the answer away.
    const Case cases[] = {
        {1, 0, {124, 126, 128, 130, 135, 132}, {78, 62}, 1},
        {1, 2, {124, 126, 128, 130, 135, 132}, {78, 62}, 3},
        {1, 3, {124, 126, 128, 130, 135, 132}, {78, 26}, 3},
        {2, 0, {124, 126, 128, 130, 132}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escorts);
        for (const char* p : kProps)
            setGameState(p, 0);
        setGameState("KESSIK_MANNER", 3);
        // The ship won in one case would otherwise count toward the limit of three in the next.
        ReinitQueue(&GlobData.escortQueue);
        AddEscortShips(6, static_cast<int16_t>(c.escorts));
        GlobData.sis.nomad = static_cast<uint8_t>(c.nomad);
        // The log is cleared before Start because the expected phrases include the greeting 78.
        commtest::g_speech = commtest::SpeechLog{};
        Start(CONV_KESSIK, kPhrases);
        EXPECT_EQ(Offered(), c.offered);
        if (!c.phrases.empty()) {
            Choose(135);
            EXPECT_EQ(commtest::g_speech.phrases, c.phrases);
            EXPECT_EQ(GetConversationSegue(), SEGUE_PEACE);
        }
        EXPECT_EQ(CountEscortsOfRace(6), c.after);
        End();
    }
}

// Meeting the castaway adds 0x10 to KNOW_HOMEWORLD and keeps the bits already there, so 1 becomes
// 0x11. A password with KESSIK_HOME_VISITS 7, the mark of the traders, is cleared along with the
// count; with a count of 2 both stay. Asking him to join with 61 too early brings 63, 65 and 66 in
// turn, and the answer remains on offer. Question 59 appears only after 56 and 48.
TEST_F(KessikComm, TheCastawayAtPluto)
{
    const std::vector<ScriptCase> cases = {
        {"the first meeting", {{"FOUND_PLUTO_KESSIK", 1}, {"KESSIK_MANNER", 1}, {"KNOW_HOMEWORLD", 1}}, {}, {1},
         {2, 4, 6, 7}, SEGUE_PEACE,
         {{"KESSIK_MANNER", 1}, {"KNOW_HOMEWORLD", 0x11}}},
        {"it clears a password bought from the traders",
         {{"FOUND_PLUTO_KESSIK", 1}, {"KESSIK_HOME_VISITS", 7}, {"KNOW_KESSIK_PASSWORD", 1}}, {}, {1},
         {2, 4, 6, 7}, SEGUE_PEACE, {{"KNOW_KESSIK_PASSWORD", 0}, {"KESSIK_HOME_VISITS", 0}}},
        {"a password told by the council stays",
         {{"FOUND_PLUTO_KESSIK", 1}, {"KESSIK_HOME_VISITS", 2}, {"KNOW_KESSIK_PASSWORD", 1}}, {}, {1},
         {2, 4, 6, 7}, SEGUE_PEACE, {{"KNOW_KESSIK_PASSWORD", 1}, {"KESSIK_HOME_VISITS", 2}}},
        {"a fight with the castaway leaves the manner", {{"FOUND_PLUTO_KESSIK", 1}}, {7}, {1, 134}, {},
         SEGUE_HOSTILE, {}},
        {"the story", {{"FOUND_PLUTO_KESSIK", 1}}, {2, 10, 13}, {1, 3, 11, 14}, {20, 18, 22}, SEGUE_PEACE, {}},
        {"the story's end", {{"FOUND_PLUTO_KESSIK", 1}}, {2, 10, 13, 22}, {1, 3, 11, 14, 23}, {27, 24},
         SEGUE_PEACE, {}},
        {"the story's end, and an insult", {{"FOUND_PLUTO_KESSIK", 1}}, {2, 10, 13, 22, 24},
         {1, 3, 11, 14, 23, 25, 134}, {}, SEGUE_HOSTILE, {{"KESSIK_MANNER", 0}}},
        {"from the story to the questions", {{"FOUND_PLUTO_KESSIK", 1}}, {2, 69}, {1, 3, 70}, {29, 33, 61, 68},
         SEGUE_PEACE, {}},
        {"the first questions", {{"FOUND_PLUTO_KESSIK", 1}}, {4, 29, 33}, {1, 5, 30, 34}, {31, 35, 61, 68},
         SEGUE_PEACE, {}},
        {"asked to join before the last question", {{"FOUND_PLUTO_KESSIK", 1}}, {6, 61, 61, 61},
         {1, 9, 63, 65, 66}, {29, 33, 61, 68}, SEGUE_PEACE, {}},
        {"the first group's later questions", {{"FOUND_PLUTO_KESSIK", 1}}, {4, 29, 31, 37},
         {1, 5, 30, 32, 40}, {45, 43, 33, 61, 68}, SEGUE_PEACE, {}},
        {"after 43 and 47, the last questions", {{"FOUND_PLUTO_KESSIK", 1}}, {4, 29, 31, 37, 45, 43, 47},
         {1, 5, 30, 32, 40, 46, 44, 49}, {52, 56, 50, 33, 61, 68}, SEGUE_PEACE, {}},
        {"after 56, 48 then 59", {{"FOUND_PLUTO_KESSIK", 1}}, {4, 29, 31, 37, 45, 43, 47, 56, 48},
         {1, 5, 30, 32, 40, 46, 44, 49, 58, 57}, {52, 59, 50, 33, 61, 68}, SEGUE_PEACE, {}},
        {"goodbye", {{"FOUND_PLUTO_KESSIK", 1}}, {4, 68}, {1, 5, 134}, {}, SEGUE_HOSTILE, {}},
    };
    RunCases(CONV_KESSIK, kPhrases, kProps, cases);
    EXPECT_EQ(g_commResourceFlags & COMM_ALT_MUSIC, COMM_ALT_MUSIC);
}

// The castaway joins only after question 59 was answered, with one crew (42
// on the easy difficulty) and its own captain's name; without room it says
// so.
TEST_F(KessikComm, TheCastawayJoinsAfterTheLastQuestion)
{
    // The shortest chain used here to reach question 59. Each answer opens the next, so the order
    // matters: 47 comes after 43, and 48 after 56.
    const std::vector<int> path = {4, 29, 31, 37, 45, 43, 47, 56, 48, 59};
    // A crew of 0 stands for no ship joining at all, in which case the test expects to find no
    // KESSIK escort.
    struct Case {
        int difficulty;
        int filler;
        int joining;
        int crew;
    };
    // The third case fills the escort with 12 ships first, so the castaway says 26 and stays
    // behind. The second has difficulty 1, which raises the crew from 1 to 42.
    const Case cases[] = {{0, 0, 62, 1}, {1, 0, 62, 42}, {0, 12, 26, 0}};
    for (const Case& c : cases) {
        // Gives each case its own number in a failure message: 0, 100 and 12.
        SCOPED_TRACE(c.difficulty * 100 + c.filler);
        for (const char* p : kProps)
            setGameState(p, 0);
        ReinitQueue(&GlobData.escortQueue);
        GlobData.sis.difficulty = static_cast<uint8_t>(c.difficulty);
        // The filler ships are of race 3, so a KESSIK ship found later can only be the castaway's.
        SetRaceAllied(3, true);
        AddEscortShips(3, static_cast<int16_t>(c.filler));
        setGameState("FOUND_PLUTO_KESSIK", 1);
        Start(CONV_KESSIK, kPhrases);
        for (int r : path)
            Choose(r);
        EXPECT_EQ(Offered(), (std::vector<int>{52, 50, 33, 61, 68}));
        // Cleared so that the comparison after 61 sees only the reply to it, not the phrases of
        // the whole path.
        commtest::g_speech = commtest::SpeechLog{};
        Choose(61);
        EXPECT_EQ(commtest::g_speech.phrases, std::vector<int>{c.joining});
        EXPECT_EQ(Offered(), std::vector<int>{});
        EXPECT_EQ(GetConversationSegue(), SEGUE_PEACE);
        const ShipFragment* ship = KessikEscort();
        if (c.crew == 0) {
            EXPECT_EQ(ship, nullptr);
        } else {
            ASSERT_NE(ship, nullptr);
            // The ship can't hold more than maxCrew, so 42 is an upper bound: a ship with room for
            // fewer is expected to be full.
            EXPECT_EQ(ship->crew, std::min<int>(c.crew, ship->maxCrew));
            EXPECT_EQ(ship->captainIndex, 21);
        }
        End();
        // The meeting counts as done even when there was no room for him, so he isn't met again.
        EXPECT_EQ(getGameState("FOUND_PLUTO_KESSIK"), 2u);
    }
}

// The castaway's crew and captain go to the ship he joins in, not to a
// KESSIK escort the flagship already had at full crew.
TEST_F(KessikComm, TheCastawaysCrewGoesToItsOwnShip)
{
    for (const char* p : kProps)
        setGameState(p, 0);
    ReinitQueue(&GlobData.escortQueue);
    GlobData.sis.difficulty = 0;
    SetRaceAllied(6, true);
    ASSERT_EQ(AddEscortShips(6, 1), 1);
    // The existing ship is remembered by its address before the talk. Afterwards both ships are
    // KESSIK escorts, and race alone couldn't tell them apart.
    const ShipFragment* old = KessikEscort();
    ASSERT_NE(old, nullptr);
    // Copied as values, because reading them through the pointer afterwards would compare the ship
    // with itself.
    const uint16_t fullCrew = old->crew;
    const uint8_t oldCaptain = old->captainIndex;
    setGameState("FOUND_PLUTO_KESSIK", 1);
    Start(CONV_KESSIK, kPhrases);
    for (int r : {4, 29, 31, 37, 45, 43, 47, 56, 48, 59, 61})
        Choose(r);
    int kessik = 0;
    for (QueueLink* l = GlobData.escortQueue.head; l; l = l->succ) {
        const ShipFragment* ship = LinkAs<ShipFragment>(l);
        if (ship->raceIndex != 6)
            continue;
        ++kessik;
        if (ship == old) {
            EXPECT_EQ(ship->crew, fullCrew);
            EXPECT_EQ(ship->captainIndex, oldCaptain);
        } else {
            EXPECT_EQ(ship->crew, 1);
            EXPECT_EQ(ship->captainIndex, 21);
        }
    }
    // Without this count the loop would also pass if the castaway's ship had never been added.
    EXPECT_EQ(kessik, 2);
    End();
}

// With the ship store on and the escort at its cost limit the castaway's
// ship goes to the store, still with his crew of 1 and his captain.
TEST_F(KessikComm, TheCastawaysShipInTheStoreKeepsHisCrewAndCaptain)
{
    for (const char* p : kProps)
        setGameState(p, 0);
    GlobData.sis.difficulty = 2;
    SetRaceAllied(6, true);
    // Refuses each ship a place in the escort, so added ships go to the store. The lambda captures
    // nothing, which lets it convert to the plain function pointer that the hook holds.
    g_gameHooks.fitsEscortCostLimit = [](const RaceFleet*) { return false; };
    // A KESSIK ship the player stored before keeps its own crew and captain.
    ASSERT_EQ(AddEscortShips(6, 1), 1);
    // Confirms that the refusing hook really sends ships to the store before the talk relies on
    // it. AddEscortShips still reports 1 for a ship that went there.
    ASSERT_EQ(CountLinks(&GlobData.shipStoreQueue), 1u);
    const ShipFragment* old = LinkAs<ShipFragment>(GlobData.shipStoreQueue.head);
    const uint16_t oldCrew = old->crew;
    const uint8_t oldCaptain = old->captainIndex;
    setGameState("FOUND_PLUTO_KESSIK", 1);
    Start(CONV_KESSIK, kPhrases);
    for (int r : {4, 29, 31, 37, 45, 43, 47, 56, 48, 59, 61})
        Choose(r);
    EXPECT_EQ(KessikEscort(), nullptr);
    ASSERT_EQ(CountLinks(&GlobData.shipStoreQueue), 2u);
    // The new ship may stand before or after the old one, so the test takes the second link and
    // falls back to the head if that is the old ship. This needs exactly two links, which the
    // ASSERT above makes sure of.
    const ShipFragment* added = LinkAs<ShipFragment>(GlobData.shipStoreQueue.head->succ);
    if (added == old)
        added = LinkAs<ShipFragment>(GlobData.shipStoreQueue.head);
    EXPECT_EQ(old->crew, oldCrew);
    EXPECT_EQ(old->captainIndex, oldCaptain);
    EXPECT_EQ(added->raceIndex, 6);
    EXPECT_EQ(added->crew, 1);
    EXPECT_EQ(added->captainIndex, 21);
    End();
}

// What the end of a talk remembers: a fight makes the KESSIK hostile and
// forgets the greetings (a password bought from the traders stays); a fight
// with the castaway changes nothing, and the castaway is met only once.
TEST_F(KessikComm, TheEndOfATalk)
{
    struct Case {
        const char* name;
        std::map<std::string, int> state;
        std::vector<int> choices;
        std::map<std::string, int> after;
    };
    // A first fight sets KESSIK_HOME_VISITS from 3 to 0, but a 7 with a known password is kept,
    // since clearing it would lose the mark of the traders. If the manner was already 1, a fight
    // leaves the counts as they are. A talk broken off without an answer counts as a fight with a
    // neutral captain, but not with the castaway, whose segue is peaceful from the start.
    const Case cases[] = {
        {"a fight", {{"KESSIK_HOME_VISITS", 3}}, {},
         {{"KESSIK_MANNER", 1}, {"KESSIK_VISITS", 0}, {"KESSIK_HOME_VISITS", 0}}},
        {"a fight keeps a password learned elsewhere", {{"KESSIK_HOME_VISITS", 7}, {"KNOW_KESSIK_PASSWORD", 1}},
         {}, {{"KESSIK_MANNER", 1}, {"KESSIK_HOME_VISITS", 7}, {"KNOW_KESSIK_PASSWORD", 1}}},
        {"a friendly captain insulted", {{"KESSIK_MANNER", 3}, {"KESSIK_STACK2", 1}, {"KESSIK_VISITS", 1}}, {122},
         {{"KESSIK_MANNER", 1}, {"KESSIK_VISITS", 0}}},
        {"a second fight remembers the greetings", {{"KESSIK_MANNER", 1}, {"KESSIK_HOME_VISITS", 2}}, {84},
         {{"KESSIK_MANNER", 1}, {"KESSIK_VISITS", 1}, {"KESSIK_HOME_VISITS", 2}}},
        {"enemies stay enemies", {{"KESSIK_MANNER", 2}, {"KESSIK_VISITS", 1}}, {},
         {{"KESSIK_MANNER", 2}, {"KESSIK_VISITS", 1}}},
        {"a peaceful goodbye", {{"KESSIK_VISITS", 1}}, {112}, {{"KESSIK_MANNER", 0}, {"KESSIK_VISITS", 1}}},
        {"the castaway met", {{"FOUND_PLUTO_KESSIK", 1}}, {}, {{"FOUND_PLUTO_KESSIK", 2}, {"KESSIK_MANNER", 0}}},
        {"a fight with the castaway", {{"FOUND_PLUTO_KESSIK", 1}, {"KESSIK_VISITS", 1}}, {7},
         {{"FOUND_PLUTO_KESSIK", 2}, {"KESSIK_MANNER", 0}, {"KESSIK_VISITS", 1}}},
        {"after the castaway the captains talk again", {{"FOUND_PLUTO_KESSIK", 2}}, {},
         {{"FOUND_PLUTO_KESSIK", 2}, {"KESSIK_MANNER", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have left the manner at 1 or FOUND_PLUTO_KESSIK at 2, and either
        // would change who speaks or how.
        for (const char* p : kProps)
            setGameState(p, 0);
        for (const auto& [k, v] : c.state)
            setGameState(k.c_str(), v);
        Play(CONV_KESSIK, kPhrases, c.choices);
        End();
        // Only the states a case names are compared. The property's name is added to the message,
        // because several checks share this one line.
        for (const auto& [k, v] : c.after)
            EXPECT_EQ(getGameState(k.c_str()), static_cast<uint32_t>(v)) << k;
    }
}

}  // namespace

}  // namespace kessik_comm_test
