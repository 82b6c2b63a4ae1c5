// The SORVANE traders' talk: greetings by mood, the chat topics, the colour
// talk, the trade hub's sales pitch and the credit account.
#include <cstring>

#include "core/startup/startup_globals.h"
#include "game/comm/scripts/quiet_case_table.h"
#include "game/comm/scripts/sorvane_comm.h"
#include "game/state/game_globals.h"
#include "game/ui/sis_status_text.h"

namespace sorvane_comm_test {

namespace {

using commtest::g_speech;
using commtest::ScriptCase;

constexpr int kPhrases = 281;
// Stands in an expected phrase list wherever a number is spoken; the digits themselves are in
// g_speech.texts at the same index. For {146, kNumber, 147} the number is the second entry, so
// texts.at(1) holds it.
constexpr int kNumber = -2;  // a spoken number in the speech log

// Clear sets exactly these game states to 0, and the table runs are given the same list. A state
// that a new case sets has to be added here, or its value stays in place for the conversations
// that follow in the same test.
const std::vector<const char*> kProps = {
    "MET_SORVANE", "SORVANE_ANGER", "SORVANE_HATE_COUNT", "SORVANE_MIFFED_COUNT", "SORVANE_PISSED_COUNT",
    "SORVANE_BUSINESS_COUNT", "SORVANE_YACK_STACK0", "SORVANE_YACK_STACK1", "SORVANE_YACK_STACK2",
    "SORVANE_YACK_STACK3", "SORVANE_YACK_STACK4", "WHY_SORVANE_BLUE", "WHY_SORVANE_PURPLE", "TRADED_WITH_SORVANE",
    "SORVANE_CREDIT0", "SORVANE_CREDIT1", "RAINBOW_WORLD0", "RAINBOW_WORLD1", "SORVANE_RAINBOW_COUNT",
    "SORVANE_RESCUE_COUNT", "SORVANE_RESCUE_REFUSED"};

// Runs SORVANE conversations against the global ship record and game states. SetUp saves the ship,
// the module prices and the status mode and then puts in known values; TearDown puts the saved
// ones back. A test either hands a case table to RunQuietCases or drives a talk by hand: Clear,
// set the states, StartQuiet or PlayQuiet, check, End. The states must be set before the start
// when the greeting depends on them.
class SorvaneComm : public commtest::QuietScriptTableTest {
protected:
    void SetUp() override
    {
        // The base goes first, so what is saved below is the state it leaves; TearDown undoes the
        // two in the opposite order.
        commtest::QuietScriptTableTest::SetUp();
        savedSis_ = GlobData.sis;
        // The length is that of the saved array, so savedCost_ must be kept the same size as the
        // price table.
        std::memcpy(savedCost_, GlobData.moduleCost, sizeof savedCost_);
        // Fuel on board keeps the tests out of the rescue talk, and no biological data means
        // nothing to sell from the hold. The stranded ship test sets the fuel to 0 itself.
        GlobData.sis.fuel = 5000;
        GlobData.sis.totalBioMass = 0;
        // The call returns the mode it replaces, which is how the old mode is saved and a known
        // one set in a single step.
        savedMode_ = SetSisStatusMode(SIS_STATUS_DATE);
    }
    void TearDown() override
    {
        // A test may stop at a failed assertion or leave its talk open. The talk has to end before
        // the globals it works on are put back.
        if (running_)
            End();
        GlobData.sis = savedSis_;
        std::memcpy(GlobData.moduleCost, savedCost_, sizeof savedCost_);
        // This option and ResolutionFactor go back to 0, not to a saved value, so 0 is what the
        // next test starts from.
        g_optInfiniteCredits = 0;
        ResolutionFactor = 0;
        // Comes after End, because ending a talk can itself change the status mode.
        SetSisStatusMode(savedMode_);
        commtest::QuietScriptTableTest::TearDown();
    }
    // Gives a hand-driven talk its clean start. It resets the listed game states and the speech
    // log but not the ship, so changes to GlobData last until TearDown.
    void Clear()
    {
        for (const char* p : kProps)
            setGameState(p, 0);
        g_speech = commtest::SpeechLog{};
    }
    // The status-strip mode now (read by setting it back).
    static int StatusMode()
    {
        // The setter is the way to read the mode: 0 goes in for a moment, the replaced value comes
        // out and is put back at once.
        const int mode = SetSisStatusMode(0);
        SetSisStatusMode(mode);
        return mode;
    }

    DurUruru savedSis_{};
    uint8_t savedCost_[20]{};
    int savedMode_ = 0;
};

TEST_F(SorvaneComm, SmallTalkTopicsAndColours)
{
    // A row lists the states before, the choices, the phrases heard, the responses offered after
    // the last choice, the segue and the states to check. In "topic 0 to its end" greeting 1 is
    // followed by 4 for choice 233 and 6 for choice 5; SORVANE_YACK_STACK0 reaches 2 and 233 is no
    // longer offered. A state missing from the last column is not checked.
    const std::vector<ScriptCase> cases = {
        {"a first meeting is small talk whatever the mood", {{"SORVANE_ANGER", 3}}, {}, {1}, {233, 7, 11, 20},
         SEGUE_PEACE, {{"MET_SORVANE", 1}, {"SORVANE_BUSINESS_COUNT", 1}, {"SORVANE_ANGER", 3}}},
        {"second greeting", {{"MET_SORVANE", 1}, {"SORVANE_BUSINESS_COUNT", 1}}, {}, {2}, {233, 7, 11, 20},
         SEGUE_PEACE, {{"SORVANE_BUSINESS_COUNT", 2}}},
        {"later greetings repeat the last", {{"MET_SORVANE", 1}, {"SORVANE_BUSINESS_COUNT", 2}}, {}, {3},
         {233, 7, 11, 20}, SEGUE_PEACE, {{"SORVANE_BUSINESS_COUNT", 2}}},
        {"topic 0 to its end", {}, {233, 5}, {1, 4, 6}, {7, 11, 20}, SEGUE_PEACE, {{"SORVANE_YACK_STACK0", 2}}},
        {"topic 1 comes first and opens the trade", {}, {7}, {1, 8}, {9, 17, 233, 11, 20}, SEGUE_PEACE,
         {{"SORVANE_YACK_STACK1", 1}}},
        {"topic 1 at its end offers only the trade", {{"SORVANE_YACK_STACK1", 2}}, {}, {1}, {233, 17, 11, 20},
         SEGUE_PEACE, {}},
        {"topic 1 past its end offers nothing", {{"SORVANE_YACK_STACK1", 3}}, {}, {1}, {233, 11, 20}, SEGUE_PEACE,
         {}},
        {"topic 2 comes first, then topics 1 and 0", {}, {11, 13}, {1, 12, 14}, {15, 7, 233, 20}, SEGUE_PEACE,
         {{"SORVANE_YACK_STACK2", 2}}},
        {"topic 2 leads to the colours", {{"SORVANE_YACK_STACK2", 3}}, {}, {1}, {233, 7, 18, 20}, SEGUE_PEACE, {}},
        {"goodbye", {}, {20}, {1, 21}, {}, SEGUE_PEACE, {}},
        {"the colour talk", {{"SORVANE_YACK_STACK2", 3}}, {18}, {1, 19}, {93, 95, 101, 105}, SEGUE_PEACE,
         {{"SORVANE_YACK_STACK2", 4}}},
        {"the colour questions run out", {{"SORVANE_YACK_STACK2", 3}}, {18, 93, 95, 97, 99},
         {1, 19, 94, 96, 98, 100}, {101, 105}, SEGUE_PEACE, {{"WHY_SORVANE_BLUE", 1}}},
        {"the last colour question leads back to the chat", {{"SORVANE_YACK_STACK2", 3}, {"WHY_SORVANE_BLUE", 1}},
         {18, 101, 103}, {1, 19, 102, 104}, {233, 7, 20}, SEGUE_PEACE, {}},
        {"leaving the colour talk offends", {{"SORVANE_YACK_STACK2", 3}}, {18, 105}, {1, 19, 106}, {},
         SEGUE_HOSTILE, {{"SORVANE_ANGER", 1}}},
    };
    RunQuietCases(CONV_SORVANE, kPhrases, kProps, cases);
}

TEST_F(SorvaneComm, MoodsDecideTheGreetingAndTheEnd)
{
    // SORVANE_ANGER picks the mood once MET_SORVANE is set: 1 is miffed, 2 angry, and 3 or 7
    // hostile. Each mood has its own greeting counter that stops at its last greeting:
    // SORVANE_HATE_COUNT 0, 1 and 2 give phrases 50, 51 and 52, and 2 stays 2. Choice 44 brings
    // the anger back to 0, while 46 and 91 raise it by one and end in a hostile segue.
    const std::vector<ScriptCase> cases = {
        {"miffed", {{"MET_SORVANE", 1}, {"SORVANE_ANGER", 1}}, {}, {33}, {36, 44, 46, 48}, SEGUE_PEACE,
         {{"SORVANE_MIFFED_COUNT", 1}}},
        {"miffed, third time", {{"MET_SORVANE", 1}, {"SORVANE_ANGER", 1}, {"SORVANE_MIFFED_COUNT", 2}}, {}, {35},
         {36, 44, 46, 48}, SEGUE_PEACE, {{"SORVANE_MIFFED_COUNT", 2}}},
        {"the miffed talk runs out", {{"MET_SORVANE", 1}, {"SORVANE_ANGER", 1}}, {36, 38, 40, 42},
         {33, 37, 39, 41, 43}, {44, 46, 48}, SEGUE_PEACE, {{"SORVANE_YACK_STACK3", 4}}},
        {"making peace returns to the chat", {{"MET_SORVANE", 1}, {"SORVANE_ANGER", 1}}, {44}, {33, 45},
         {233, 7, 11, 20}, SEGUE_PEACE, {{"SORVANE_ANGER", 0}}},
        {"miffed to angry", {{"MET_SORVANE", 1}, {"SORVANE_ANGER", 1}}, {46}, {33, 47}, {}, SEGUE_HOSTILE,
         {{"SORVANE_ANGER", 2}}},
        {"miffed goodbye", {{"MET_SORVANE", 1}, {"SORVANE_ANGER", 1}}, {48}, {33, 49}, {}, SEGUE_PEACE,
         {{"SORVANE_ANGER", 1}}},
        {"angry", {{"MET_SORVANE", 1}, {"SORVANE_ANGER", 2}}, {}, {78}, {81, 91, 89}, SEGUE_PEACE,
         {{"SORVANE_PISSED_COUNT", 1}}},
        {"the angry talk leads to placating", {{"MET_SORVANE", 1}, {"SORVANE_ANGER", 2}}, {81, 83}, {78, 82, 84},
         {85, 91, 89}, SEGUE_PEACE, {{"SORVANE_YACK_STACK4", 2}}},
        {"angry to hostile for good", {{"MET_SORVANE", 1}, {"SORVANE_ANGER", 2}}, {91}, {78, 92}, {}, SEGUE_HOSTILE,
         {{"SORVANE_ANGER", 3}}},
        {"angry goodbye", {{"MET_SORVANE", 1}, {"SORVANE_ANGER", 2}}, {89}, {78, 90}, {}, SEGUE_PEACE, {}},
        {"hostile offers two closings", {{"MET_SORVANE", 1}, {"SORVANE_ANGER", 3}}, {}, {50}, {53, 54}, SEGUE_PEACE,
         {{"SORVANE_HATE_COUNT", 1}}},
        {"hostile, fighting", {{"MET_SORVANE", 1}, {"SORVANE_ANGER", 3}, {"SORVANE_HATE_COUNT", 1}}, {53}, {51, 56},
         {}, SEGUE_HOSTILE, {{"SORVANE_HATE_COUNT", 2}}},
        {"hostile, parting", {{"MET_SORVANE", 1}, {"SORVANE_ANGER", 7}, {"SORVANE_HATE_COUNT", 2}}, {54}, {52, 55},
         {}, SEGUE_PEACE, {{"SORVANE_HATE_COUNT", 2}}},
    };
    RunQuietCases(CONV_SORVANE, kPhrases, kProps, cases);
}

TEST_F(SorvaneComm, TradeHub)
{
    // On entry to the hub SORVANE_YACK_STACK2 picks the pitch phrase as 17 plus its value: 6 gives
    // 23 and becomes 7, and 14 gives 31 and stays. The value 15 would give 32 by that sum, but 31
    // is spoken and 15 is kept. Phrase 107 is heard just in the row where TRADED_WITH_SORVANE
    // starts at 0, and the hub then sets it.
    const std::vector<ScriptCase> cases = {
        {"the trade opened from the chat", {{"MET_SORVANE", 1}, {"SORVANE_YACK_STACK1", 1}, {"SORVANE_CREDIT0", 9}},
         {17}, {1, 22, 107, 108}, {110, 111, 112, 109}, SEGUE_PEACE,
         {{"SORVANE_YACK_STACK2", 6}, {"TRADED_WITH_SORVANE", 1}}},
        {"a trader met after the pitch began opens the hub",
         {{"MET_SORVANE", 1}, {"SORVANE_YACK_STACK2", 6}, {"SORVANE_CREDIT1", 1}, {"TRADED_WITH_SORVANE", 1}}, {},
         {23, 108}, {110, 111, 112, 109}, SEGUE_PEACE, {{"SORVANE_YACK_STACK2", 7}}},
        {"the purple question once", {{"MET_SORVANE", 1}, {"SORVANE_YACK_STACK2", 6}, {"SORVANE_CREDIT0", 1},
         {"TRADED_WITH_SORVANE", 1}}, {110}, {23, 108, 113}, {111, 112, 109}, SEGUE_PEACE,
         {{"WHY_SORVANE_PURPLE", 1}}},
        {"leaving the hub", {{"MET_SORVANE", 1}, {"SORVANE_YACK_STACK2", 14}, {"SORVANE_CREDIT0", 1},
         {"TRADED_WITH_SORVANE", 1}}, {109}, {31, 108, 143}, {}, SEGUE_PEACE, {{"SORVANE_YACK_STACK2", 14}}},
        {"a pitch value past its range is kept", {{"MET_SORVANE", 1}, {"SORVANE_YACK_STACK2", 15},
         {"SORVANE_CREDIT0", 1}, {"TRADED_WITH_SORVANE", 1}}, {}, {31, 108}, {110, 111, 112, 109}, SEGUE_PEACE,
         {{"SORVANE_YACK_STACK2", 15}}},
        {"unsold rainbow worlds keep the hub open",
         {{"MET_SORVANE", 1}, {"SORVANE_YACK_STACK2", 6}, {"RAINBOW_WORLD1", 1}, {"TRADED_WITH_SORVANE", 1}}, {},
         {23, 108}, {110, 111, 112, 109}, SEGUE_PEACE, {}},
    };
    RunQuietCases(CONV_SORVANE, kPhrases, kProps, cases);
}

// A ship with no fuel and nothing to pay with hears the rescue talk instead
// of the hub; unlimited credits keep the hub.
TEST_F(SorvaneComm, AStrandedShipIsOfferedARescue)
{
    // Replaces the 5000 from SetUp for all runs of this test. None of the rows accepts the rescue
    // with 67, so no fuel comes aboard between them.
    GlobData.sis.fuel = 0;
    // The opening is 57 plus SORVANE_RESCUE_COUNT, so 0 gives 57 and 5 gives 62, where the count
    // stops. After a refusal 63 replaces it. In the last row RAINBOW_WORLD0 is 5, two bits and so
    // two worlds; with SORVANE_RAINBOW_COUNT at 2 none is left to sell, and the ship counts as
    // unable to pay.
    const std::vector<ScriptCase> cases = {
        {"first rescue talk", {{"MET_SORVANE", 1}, {"SORVANE_YACK_STACK2", 6}}, {}, {23, 57, 66}, {67, 68},
         SEGUE_PEACE, {{"SORVANE_RESCUE_COUNT", 1}, {"TRADED_WITH_SORVANE", 0}}},
        {"the rescue count stops at 5", {{"MET_SORVANE", 1}, {"SORVANE_YACK_STACK2", 6}, {"SORVANE_RESCUE_COUNT", 5}},
         {}, {23, 62, 66}, {67, 68}, SEGUE_PEACE, {{"SORVANE_RESCUE_COUNT", 5}}},
        {"refusing", {{"MET_SORVANE", 1}, {"SORVANE_YACK_STACK2", 6}}, {68}, {23, 57, 66, 76}, {}, SEGUE_PEACE,
         {{"SORVANE_RESCUE_REFUSED", 1}}},
        {"after a refusal", {{"MET_SORVANE", 1}, {"SORVANE_YACK_STACK2", 6}, {"SORVANE_RESCUE_REFUSED", 1}}, {64},
         {23, 63, 77}, {}, SEGUE_PEACE, {}},
        {"rainbow worlds already sold do not pay", {{"MET_SORVANE", 1}, {"SORVANE_YACK_STACK2", 6},
         {"RAINBOW_WORLD0", 5}, {"SORVANE_RAINBOW_COUNT", 2}}, {}, {23, 57, 66}, {67, 68}, SEGUE_PEACE, {}},
    };
    RunQuietCases(CONV_SORVANE, kPhrases, kProps, cases);

    // The state below is that of the first rescue row, so the option alone makes the difference. A
    // SORVANE_RESCUE_COUNT still at 0 shows that the rescue talk was not entered.
    g_optInfiniteCredits = 1;
    RunQuietCases(CONV_SORVANE, kPhrases, kProps,
             {{"unlimited credits keep the hub", {{"MET_SORVANE", 1}, {"SORVANE_YACK_STACK2", 6}}, {},
               {23, 107, 108}, {111, 112, 109}, SEGUE_PEACE, {{"SORVANE_RESCUE_COUNT", 0}}}});
}

// The trade takes the purchase or the sale out of the hub when there is no
// credit or nothing left to sell; the next conversation offers them again.
TEST_F(SorvaneComm, TheHubDropsWhatTheTradeClosed)
{
    Clear();
    setGameState("MET_SORVANE", 1);
    setGameState("SORVANE_YACK_STACK2", 6);
    setGameState("SORVANE_CREDIT0", 5);
    setGameState("TRADED_WITH_SORVANE", 1);
    StartQuiet(CONV_SORVANE, kPhrases);
    // The flag and the disabled response stand in for what a trade would do. Both are set after
    // StartQuiet, because a new talk begins without them.
    g_sorvaneTalk.noCredit = true;
    DisablePhrase(112);
    Choose(110);
    // Choosing 110 builds the offer anew: 110 is gone because it was asked, 111 because of
    // noCredit and 112 because it was disabled.
    EXPECT_EQ(Offered(), (std::vector<int>{109}));
    End();
    // The second talk has 111 and 112 again, so those closings last one conversation. The purple
    // question does not return, since WHY_SORVANE_PURPLE is a game state and was not cleared in
    // between.
    StartQuiet(CONV_SORVANE, kPhrases);
    EXPECT_EQ(Offered(), (std::vector<int>{111, 112, 109}));
}

// The sales pitch: ten hub entries speak phrases 22 to 31, and every later
// one phrase 31; the pitch's counter stops at 14.
TEST_F(SorvaneComm, TheSalesPitchRunsOnceThrough)
{
    Clear();
    setGameState("MET_SORVANE", 1);
    // With this at 1 the chat offers the trade response 17, the way into the first pitch.
    setGameState("SORVANE_YACK_STACK1", 1);
    setGameState("SORVANE_CREDIT0", 50);
    std::vector<int> pitch;
    PlayQuiet(CONV_SORVANE, kPhrases, {17});
    // Here the chat greeting comes first and the pitch second. In the later meetings the talk
    // opens at the hub, so the pitch is at index 0.
    pitch.push_back(g_speech.phrases.at(1));
    End();
    // Eleven meetings after the first make twelve entries: 22 once, 23 to 30 once each, and 31
    // three times, which shows that the last phrase repeats.
    for (int meeting = 0; meeting < 11; ++meeting) {
        g_speech = commtest::SpeechLog{};
        PlayQuiet(CONV_SORVANE, kPhrases, {});
        pitch.push_back(g_speech.phrases.at(0));
        End();
    }
    EXPECT_EQ(pitch, (std::vector<int>{22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 31, 31}));
    EXPECT_EQ(getGameState("SORVANE_YACK_STACK2"), 14u);
}

TEST_F(SorvaneComm, TheCreditAccountNeverGoesNegative)
{
    // One call of AdjustSorvaneCredit: the account before, the signed change, the expected return
    // value and account, and the phrases with the number spoken if the charge is refused.
    struct Case {
        const char* name;
        uint16_t account;
        int16_t delta;
        int result;
        uint16_t after;
        std::vector<int> phrases;
        std::string number;
    };
    // A credit is added in 16 bits: 65520 + 32 = 65552, less 65536 leaves 16. A charge equal to
    // the account is covered, so 300 - 300 leaves 0. Against 10 credits a charge of 25 returns 0,
    // leaves the account at 10 and names the missing 15.
    const Case cases[] = {
        {"a credit", 100, 25, 1, 125, {}, ""},
        {"a credit wraps at 16 bits", 0xFFF0, 0x20, 1, 0x0010, {}, ""},
        {"a charge the account covers", 300, -300, 1, 0, {}, ""},
        {"a charge too large names the shortfall", 10, -25, 0, 10, {146, kNumber, 147}, "15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        StartQuiet(CONV_SORVANE, kPhrases);
        // The account is kept as two bytes, low byte first: 300 is 0x012C, so SORVANE_CREDIT0 gets
        // 44 and SORVANE_CREDIT1 gets 1.
        setGameState("SORVANE_CREDIT0", c.account & 0xFF);
        setGameState("SORVANE_CREDIT1", c.account >> 8);
        // Drops the greeting, so the log holds only what the adjustment itself says.
        g_speech = commtest::SpeechLog{};
        EXPECT_EQ(AdjustSorvaneCredit(c.delta), c.result);
        EXPECT_EQ(SorvaneCreditAccount(), c.after);
        EXPECT_EQ(g_speech.phrases, c.phrases);
        if (!c.number.empty()) {
            EXPECT_EQ(g_speech.texts.at(1), c.number);
        }
        End();
    }
}

// Placating an angry trader costs the ship's equipment when it is worth
// enough: everything but the fuel tanks' contents up to 10 units, the crew
// pods that house the crew and the modules the traders do not take.
TEST_F(SorvaneComm, PlacatingStripsAWellEquippedShip)
{
    // The table is indexed by part kind, with landers at 0, drives at 1 and jets at 2. One price
    // for all makes the worth ten times the number of parts counted.
    for (uint8_t& c : GlobData.moduleCost)
        c = 10;
    DurUruru& sis = GlobData.sis;
    const uint8_t modules[16] = {3, 4, 3, 3, 5, 6, 13, 14, 22, 22, 22, 22, 22, 22, 22, 22};
    std::memcpy(sis.moduleSlots, modules, sizeof modules);
    std::memset(sis.driveSlots, EMPTY_DRIVE, sizeof sis.driveSlots);
    std::memset(sis.jetSlots, EMPTY_JET, sizeof sis.jetSlots);
    sis.driveSlots[3] = 1;
    sis.jetSlots[0] = 2;
    sis.numLanders = 2;
    sis.crewEnlisted = 60;  // two pods house the crew
    // Worth: landers 20, drive 10, jet 10, modules 4, 3, 5, 6, 13 (50).
    EXPECT_EQ(ShipEquipmentWorth(), 90u);

    Clear();
    setGameState("MET_SORVANE", 1);
    setGameState("SORVANE_ANGER", 2);
    // Two angry topics already heard, which is when the placating response 85 is offered.
    setGameState("SORVANE_YACK_STACK4", 2);
    sis.fuel = 4000;
    sis.totalBioMass = 7;
    // The total and the single amount below agree, so the hold is consistent before it is emptied.
    sis.totalElementMass = 30;
    sis.elementAmounts[2] = 30;
    PlayQuiet(CONV_SORVANE, kPhrases, {85});
    EXPECT_EQ(g_speech.phrases, (std::vector<int>{78, 88}));
    EXPECT_EQ(getGameState("SORVANE_ANGER"), 0u);
    // The pods in slots 0 and 2 stay for the crew and the third, in slot 3, goes. Module 14 stays
    // in slot 7; the other fitted slots become 22, the empty value.
    const uint8_t stripped[16] = {3, 22, 3, 22, 22, 22, 22, 14, 22, 22, 22, 22, 22, 22, 22, 22};
    EXPECT_EQ(0, std::memcmp(sis.moduleSlots, stripped, sizeof stripped));
    EXPECT_EQ(sis.driveSlots[3], EMPTY_DRIVE);
    EXPECT_EQ(sis.jetSlots[0], EMPTY_JET);
    EXPECT_EQ(sis.numLanders, 0);
    // Fuel is counted in hundredths of a unit, so 1000 is the 10 units left to the ship.
    EXPECT_EQ(sis.fuel, 1000u);
    EXPECT_EQ(sis.totalBioMass, 0);
    EXPECT_EQ(sis.totalElementMass, 0);
    EXPECT_EQ(sis.elementAmounts[2], 0);
    End();

    // Now worth 0: the trader stays angry.
    Clear();
    // The ship is used just as the first talk left it: two pods that the crew needs and module 14,
    // none of which counts. The same choice 85 is therefore answered with 87 instead of 88, and
    // the anger stays at 2.
    setGameState("MET_SORVANE", 1);
    setGameState("SORVANE_ANGER", 2);
    setGameState("SORVANE_YACK_STACK4", 2);
    g_speech = commtest::SpeechLog{};
    PlayQuiet(CONV_SORVANE, kPhrases, {85});
    EXPECT_EQ(g_speech.phrases, (std::vector<int>{78, 87}));
    EXPECT_EQ(getGameState("SORVANE_ANGER"), 2u);
}

// The strip shows the credits during the talk; the mode before comes back
// afterwards unless there was none.
TEST_F(SorvaneComm, TheStatusStripShowsCreditsDuringTheTalk)
{
    // Mode 0 stands for no mode at all. It is the case where End has nothing to go back to and
    // leaves the credits showing.
    for (int before : {static_cast<int>(SIS_STATUS_RES_UNITS), 0}) {
        SCOPED_TRACE(before);
        Clear();
        SetSisStatusMode(before);
        StartQuiet(CONV_SORVANE, kPhrases);
        EXPECT_EQ(StatusMode(), SIS_STATUS_CREDITS);
        End();
        EXPECT_EQ(StatusMode(), before == 0 ? SIS_STATUS_CREDITS : before);
    }
}

TEST_F(SorvaneComm, AtResolutionFactorTwoTheEyesRedrawInFull)
{
    // Has to be set before the talk starts, since the animation flags are checked right after
    // StartQuiet. TearDown ends the talk and sets the factor back to 0.
    ResolutionFactor = 2;
    Clear();
    StartQuiet(CONV_SORVANE, kPhrases);
    EXPECT_TRUE(CurrentConversation.ambient[2].flags & ANIM_FULL_REDRAW);
    EXPECT_TRUE(CurrentConversation.ambient[3].flags & ANIM_FULL_REDRAW);
    // Compared as a whole value: this animation is disabled and carries no redraw flag, unlike the
    // two before it.
    EXPECT_EQ(CurrentConversation.ambient[4].flags, ANIM_DISABLED);
    EXPECT_FALSE(CurrentConversation.ambient[1].flags & ANIM_FULL_REDRAW);
}

}  // namespace

}  // namespace sorvane_comm_test
