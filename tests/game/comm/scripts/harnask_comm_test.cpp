// The HARNASK script: greetings and menus as tables, then trading with crew
// and artifacts against the flagship's gauges and the escort fleet.
#include <cstring>

#include "game/comm/scripts/script_case_table.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_globals.h"

namespace harnask_comm_test {

namespace {

using commtest::g_speech;
using commtest::ScriptCase;

// The properties these tests touch, cleared by Trading and handed to RunCases.
// CREW_SOLD_TO_HARNASK0 and 1 are the low and high byte of one total, so they belong here
// together.
const std::vector<const char*> kProps = {
    "HARNASK_MANNER", "HARNASK_VISITS", "HARNASK_HOME_VISITS", "HARNASK_SPACE_INFO", "HARNASK_HOME_INFO",
    "HARNASK_SALVAGE", "HARNASK_DISCLAIMER", "ATTACKED_HARNASK", "BOMB_VISITS", "KNOW_HARNASK_SLAVERS",
    "KNOW_HOMEWORLD", "KNOW_ABOUT_SHATTERED", "GLOBAL_FLAGS_AND_DATA", "MAIDENS_ON_SHIP", "EGG_CASE0_ON_SHIP",
    "EGG_CASE1_ON_SHIP", "EGG_CASE2_ON_SHIP", "FRAGMENTS_BOUGHT", "QUOL_BROADCASTERS_ON_SHIP", "PORTAL_SPAWNER_ON_SHIP",
    "SCANNED_MAIDENS", "SCANNED_FRAGMENTS", "SCANNED_CASTER", "SCANNED_SPAWNER", "ROSY_SPHERE", "ROSY_SPHERE_ON_SHIP",
    "TOVVELS_TRIDENT_ON_SHIP", "GLOWING_ROD_ON_SHIP", "HM_ENCOUNTERS", "CREW_SOLD_TO_HARNASK0",
    "CREW_SOLD_TO_HARNASK1"};

constexpr int kPhrases = 105;

// Holds the flagship's gauges at known values, because this script reads crew, fuel, modules and
// difficulty as well as the game state properties.
class HarnaskComm : public commtest::ScriptTableTest {
protected:
    void SetUp() override
    {
        ScriptTableTest::SetUp();
        // Each test starts with empty slots and so with an unarmed flagship. A test that wants the
        // normal talk in space has to arm it first, or it gets the salvage lines.
        std::memset(GlobData.sis.moduleSlots, 0, sizeof GlobData.sis.moduleSlots);
        GlobData.sis.difficulty = 0;
        GlobData.sis.crewEnlisted = 0;
        GlobData.sis.fuel = 0;
    }
    // Sets up a visit to the trading world with the given crew and an empty tank. It undoes what
    // an earlier purchase left in crew, fuel and properties, but not the escort fleet or the crew
    // price, so tests compare those with a value read beforehand.
    void Trading(int crew)
    {
        for (const char* p : kProps)
            setGameState(p, 0);
        setGameState("GLOBAL_FLAGS_AND_DATA", 0x80);
        // Two earlier visits give greeting 52, the phrase that the full phrase lists in the
        // selling and fuel tests begin with.
        setGameState("HARNASK_HOME_VISITS", 2);
        GlobData.sis.crewEnlisted = static_cast<uint16_t>(crew);
        // With the tank empty, the fuel after a deal equals the fuel that was bought.
        GlobData.sis.fuel = 0;
        // Crew pods for the crew.
        GlobData.sis.moduleSlots[0] = 3;
        // Slots 0 to 2 are taken by crew pods, which is why the fuel tests put their modules in
        // from slot 3 on.
        GlobData.sis.moduleSlots[1] = 3;
        GlobData.sis.moduleSlots[2] = 3;
    }
};

TEST_F(HarnaskComm, BranchesFollowTheGameState)
{
    GlobData.sis.moduleSlots[0] = 9;  // armed: not salvaged
    // KNOW_HARNASK_SLAVERS decides how soon the wares appear. From 0, response 75 leads to
    // questions first, and 26 then shows the wares and stores 3; from 3, response 75 shows them at
    // once. Wares already owned drop out of both lists: the sphere takes phrase 28 or 30 and
    // response 80 with it, the trident the other phrase and response 78. Crew is zero in these
    // rows, so response 77 is answered with the refusal 69 and the wares stay on offer.
    const std::vector<ScriptCase> cases = {
        {"first visit to the trading world", {{"GLOBAL_FLAGS_AND_DATA", 0x80}}, {}, {50}, {55, 74, 75, 73}, SEGUE_PEACE,
         {{"HARNASK_HOME_VISITS", 1}}},
        {"trading-world greetings stop at the fifth", {{"GLOBAL_FLAGS_AND_DATA", 0x80}, {"HARNASK_HOME_VISITS", 4}}, {},
         {54}, {55, 74, 75, 73}, SEGUE_PEACE, {{"HARNASK_HOME_VISITS", 4}}},
        {"an old attack is remembered", {{"GLOBAL_FLAGS_AND_DATA", 0x80}, {"ATTACKED_HARNASK", 1}}, {}, {50},
         {55, 74, 75, 73}, SEGUE_PEACE, {{"HARNASK_DISCLAIMER", 1}}},
        {"artifacts aboard are scanned once",
         {{"GLOBAL_FLAGS_AND_DATA", 0x80}, {"MAIDENS_ON_SHIP", 1}, {"EGG_CASE1_ON_SHIP", 1}, {"FRAGMENTS_BOUGHT", 2},
          {"PORTAL_SPAWNER_ON_SHIP", 1}, {"SCANNED_SPAWNER", 1}},
         {}, {50, 60, 64}, {55, 74, 75, 73}, SEGUE_PEACE, {{"SCANNED_MAIDENS", 1}, {"SCANNED_FRAGMENTS", 1}}},
        {"the shattered world", {{"GLOBAL_FLAGS_AND_DATA", 0x80}, {"HARNASK_HOME_INFO", 2}}, {55}, {50, 58},
         {74, 75, 73}, SEGUE_PEACE, {{"KNOW_ABOUT_SHATTERED", 2}, {"HARNASK_HOME_INFO", 3}}},
        {"asking to buy first tells of slaves", {{"GLOBAL_FLAGS_AND_DATA", 0x80}}, {75, 22}, {50, 19, 23},
         {24, 20, 26}, SEGUE_PEACE, {{"KNOW_HARNASK_SLAVERS", 1}}},
        {"the wares", {{"GLOBAL_FLAGS_AND_DATA", 0x80}}, {75, 26}, {50, 19, 66, 28, 30, 29, 31},
         {76, 80, 78, 79, 77, 81}, SEGUE_PEACE, {{"KNOW_HARNASK_SLAVERS", 3}}},
        {"owned wares are not offered",
         {{"GLOBAL_FLAGS_AND_DATA", 0x80}, {"KNOW_HARNASK_SLAVERS", 3}, {"ROSY_SPHERE", 1},
          {"TOVVELS_TRIDENT_ON_SHIP", 1}},
         {75}, {50, 66, 29, 31}, {76, 79, 77, 81}, SEGUE_PEACE, {}},
        {"buying with too little crew", {{"GLOBAL_FLAGS_AND_DATA", 0x80}, {"KNOW_HARNASK_SLAVERS", 3}}, {75, 77},
         {50, 66, 28, 30, 29, 31, 69}, {76, 80, 78, 79, 77, 81}, SEGUE_PEACE, {}},
        {"goodbye at the trading world", {{"GLOBAL_FLAGS_AND_DATA", 0x80}}, {73}, {50, 67}, {}, SEGUE_PEACE, {}},
        {"the bomb site", {{"GLOBAL_FLAGS_AND_DATA", 0x40}}, {4}, {2, 5}, {6, 73}, SEGUE_HOSTILE,
         {{"BOMB_VISITS", 2}}},
        {"leaving the bomb site in anger", {{"GLOBAL_FLAGS_AND_DATA", 0x40}, {"BOMB_VISITS", 3}}, {8}, {3, 9}, {},
         SEGUE_HOSTILE, {}},
        {"leaving the bomb site", {{"GLOBAL_FLAGS_AND_DATA", 0x40}, {"BOMB_VISITS", 3}}, {73}, {3, 10}, {},
         SEGUE_PEACE, {}},
        {"first meeting in space", {}, {}, {38}, {40, 73}, SEGUE_HOSTILE,
         {{"HARNASK_VISITS", 1}, {"KNOW_HOMEWORLD", 0x400}}},
        {"space information", {{"HARNASK_VISITS", 1}, {"HARNASK_SPACE_INFO", 3}}, {40, 73}, {39, 44, 45}, {},
         SEGUE_PEACE, {{"HARNASK_SPACE_INFO", 3}}},
        {"quiet later meetings", {{"HARNASK_VISITS", 3}}, {}, {}, {40, 73}, SEGUE_HOSTILE, {{"HARNASK_VISITS", 4}}},
        {"angry", {{"HARNASK_MANNER", 1}}, {}, {48}, {}, SEGUE_HOSTILE, {{"HARNASK_VISITS", 1}}},
        {"angry at home", {{"HARNASK_MANNER", 1}, {"GLOBAL_FLAGS_AND_DATA", 0x80}, {"HARNASK_HOME_VISITS", 1}}, {},
         {47}, {}, SEGUE_HOSTILE, {}},
        {"visit counts stop at what a saved game keeps", {{"HARNASK_VISITS", 7}}, {}, {}, {40, 73}, SEGUE_HOSTILE,
         {{"HARNASK_VISITS", 7}}},
    };
    RunCases(CONV_HARNASK, kPhrases, kProps, cases);
}

TEST_F(HarnaskComm, ADefencelessFlagshipIsSalvagedWithoutAGrudge)
{
    // With no escorts and with the slots empty since SetUp, the flagship has nothing to fight
    // with, which is what brings up the salvage lines.
    ReinitQueue(&GlobData.escortQueue);
    RunCases(CONV_HARNASK, kPhrases, kProps,
             {{"salvage", {}, {}, {93}, {}, SEGUE_HOSTILE, {{"HARNASK_SALVAGE", 1}}},
              {"salvage again", {{"HARNASK_SALVAGE", 1}}, {}, {94}, {}, SEGUE_HOSTILE, {}}});
    // Opening and closing without a choice would count as an attack for an armed ship, as the next
    // test shows; here ATTACKED_HARNASK must stay 0.
    Start(CONV_HARNASK, kPhrases);
    End();
    EXPECT_EQ(getGameState("ATTACKED_HARNASK"), 0u);
}

TEST_F(HarnaskComm, AFightInSpaceIsRemembered)
{
    // An armed module keeps the script out of the salvage branch.
    GlobData.sis.moduleSlots[0] = 10;
    setGameState("HARNASK_VISITS", 2);
    // No goodbye is chosen, so the hostile segue of a meeting in space still stands when the
    // conversation ends. The grudge and the reset of the visit count are therefore checked after
    // End.
    Start(CONV_HARNASK, kPhrases);
    End();
    EXPECT_EQ(getGameState("ATTACKED_HARNASK"), 1u);
    EXPECT_EQ(getGameState("HARNASK_VISITS"), 0u);
}

TEST_F(HarnaskComm, BuyingTakesCrewAndGivesWhatWasBought)
{
    // One purchase: the response that makes it, its price in crew, and what comes back, either
    // fuel or a property.
    struct Buy {
        int response;
        int crewPaid;
        int32_t fuelGot;
        // Null for the fuel, which goes into the tank and sets no property.
        const char* prop;
        int phrase;
    };
    // Fuel is counted in hundredths, so 10 crew buy 1000, or 10 units. Each of the three artifacts
    // costs 100 crew.
    for (const Buy& b : {Buy{77, 10, 1000, nullptr, 33}, Buy{78, 100, 0, "TOVVELS_TRIDENT_ON_SHIP", 35},
                         Buy{79, 100, 0, "GLOWING_ROD_ON_SHIP", 34}, Buy{80, 100, 0, "ROSY_SPHERE_ON_SHIP", 36}}) {
        SCOPED_TRACE(b.response);
        // Runs again for each purchase, since the one before took crew. Of 120 crew, 110 are left
        // after the fuel and 20 after an artifact.
        Trading(120);
        // At 3 the script goes from response 75 straight to the wares; at 0 the purchase would not
        // be on offer yet.
        setGameState("KNOW_HARNASK_SLAVERS", 3);
        g_speech = commtest::SpeechLog{};
        Play(CONV_HARNASK, kPhrases, {75, b.response});
        // Just the last phrase is compared, the answer to the purchase; the greeting and the list
        // of wares come before it.
        EXPECT_EQ(g_speech.phrases.back(), b.phrase);
        EXPECT_EQ(GlobData.sis.crewEnlisted, 120 - b.crewPaid);
        EXPECT_EQ(GlobData.sis.fuel, static_cast<uint32_t>(b.fuelGot));
        if (b.prop) {
            EXPECT_EQ(getGameState(b.prop), 1u);
        }
        End();
    }
}

TEST_F(HarnaskComm, BuyingAShipAddsAnEscortWhileThereIsRoom)
{
    Trading(150);
    setGameState("KNOW_HARNASK_SLAVERS", 3);
    const int room = EscortRoomLeft(13);
    // Stops the test here if the fleet is full, because the ship could not join and the checks
    // below would mean nothing.
    ASSERT_GT(room, 0);
    // The fleet is not emptied in this test, so the new ship is counted against what was there
    // before.
    const int before = CountEscortsOfRace(13);
    Play(CONV_HARNASK, kPhrases, {75, 76});
    EXPECT_EQ(g_speech.phrases.back(), 32);
    EXPECT_EQ(CountEscortsOfRace(13), before + 1);
    EXPECT_EQ(GlobData.sis.crewEnlisted, 50);
    // The crew sold raises the crew price when the deal is closed.
    const uint8_t price = GlobData.crewCost;
    // Set after the purchase but before the deal is closed, to show that the script adds to the
    // stored total then: 50 and the 100 just sold make 150, which still fits in the low byte.
    setGameState("CREW_SOLD_TO_HARNASK0", 50);
    // Response 81 leaves the wares and 73 is the goodbye; the total and the price are read after
    // both.
    Choose(81);
    Choose(73);
    EXPECT_EQ(getGameState("CREW_SOLD_TO_HARNASK0"), 150u);
    EXPECT_EQ(GlobData.crewCost, price + 7);
}

TEST_F(HarnaskComm, CrewPriceRisesAtTheThresholdsOfTheDifficulty)
{
    struct Case {
        int difficulty;
        // The crew sold in earlier conversations, as one 16-bit number.
        int oldTotal;
        int rise;
    };
    // 100 crew sold in this conversation each time.
    for (const Case& c : {Case{0, 0, 0}, Case{0, 50, 7}, Case{0, 200, 15}, Case{0, 100, 7}, Case{1, 150, 7},
                          Case{1, 450, 15}, Case{2, 0, 22}, Case{2, 20, 15}, Case{2, 30, 0}, Case{0, 65500, 0}}) {
        SCOPED_TRACE(testing::Message() << c.difficulty << " " << c.oldTotal);
        Trading(150);
        GlobData.sis.difficulty = static_cast<uint8_t>(c.difficulty);
        setGameState("KNOW_HARNASK_SLAVERS", 3);
        // The total is split over two properties of a byte each: 450 is stored as 194 here and 1
        // in the next.
        setGameState("CREW_SOLD_TO_HARNASK0", c.oldTotal & 0xFF);
        setGameState("CREW_SOLD_TO_HARNASK1", c.oldTotal >> 8);
        // Read anew for each row, because Trading does not reset the price and the rises add up
        // over the loop.
        const uint8_t price = GlobData.crewCost;
        // Response 78 is the purchase that costs 100 crew; 81 and 73 then close the deal.
        Play(CONV_HARNASK, kPhrases, {75, 78, 81, 73});
        EXPECT_EQ(GlobData.crewCost, price + c.rise);
        // The stored total wraps at 16 bits: 65500 and 100 make 65600, which leaves 64, so the low
        // byte is 64 and the high byte 0. That row expects no rise in price.
        const int total = (c.oldTotal + 100) & 0xFFFF;
        EXPECT_EQ(getGameState("CREW_SOLD_TO_HARNASK0"), static_cast<uint32_t>(total & 0xFF));
        EXPECT_EQ(getGameState("CREW_SOLD_TO_HARNASK1"), static_cast<uint32_t>(total >> 8));
        End();
    }
}

TEST_F(HarnaskComm, TheFirstArtifactPaysForTheSphereAboard)
{
    Trading(0);
    setGameState("MAIDENS_ON_SHIP", 1);
    // Marked as scanned, so that the greeting is not followed by the scan phrase and the list
    // below stays exact.
    setGameState("SCANNED_MAIDENS", 1);
    const int before = CountEscortsOfRace(13);
    // ROSY_SPHERE is still 0 after Trading, so selling the maidens with 83 settles the sphere
    // instead of bringing ships, and the talk goes on through response 15.
    Play(CONV_HARNASK, kPhrases, {74, 83, 15});
    EXPECT_EQ(g_speech.phrases, (std::vector<int>{52, 65, 12, 16}));
    EXPECT_EQ(getGameState("MAIDENS_ON_SHIP"), 0u);
    EXPECT_EQ(getGameState("ROSY_SPHERE"), 1u);
    // The same sale gives ships once the sphere is paid for, as the next test shows; here the
    // fleet must not grow.
    EXPECT_EQ(CountEscortsOfRace(13), before);
    EXPECT_EQ(Offered(), (std::vector<int>{82}));
}

TEST_F(HarnaskComm, SellingMaidensGivesShips)
{
    Trading(0);
    setGameState("MAIDENS_ON_SHIP", 1);
    setGameState("SCANNED_MAIDENS", 1);
    // The sphere counts as paid for, so this sale goes on to the reward in ships.
    setGameState("ROSY_SPHERE", 1);
    const int room = EscortRoomLeft(13);
    const int before = CountEscortsOfRace(13);
    Play(CONV_HARNASK, kPhrases, {74, 83});
    // Six ships are the full price. Phrase 95 means that they all fit, 96 that some did, and 97
    // that there was no room: with room for 4, four ships join and phrase 96 is spoken.
    const int told = room >= 6 ? 95 : room > 0 ? 96 : 97;
    EXPECT_EQ(g_speech.phrases, (std::vector<int>{52, 65, 87, 90, told}));
    EXPECT_EQ(CountEscortsOfRace(13), before + std::min(room, 6));
}

TEST_F(HarnaskComm, FuelFillsInStepsAndSaysHowMuch)
{
    Trading(0);
    // Each of these modules adds 10000 to a base of 1000, so two of them make 21000.
    GlobData.sis.moduleSlots[3] = 6;
    GlobData.sis.moduleSlots[4] = 6;  // 21000 hundredths in all
    setGameState("QUOL_BROADCASTERS_ON_SHIP", 1);
    setGameState("SCANNED_CASTER", 1);
    // As with the maidens, the sphere must be settled first, or the sale would pay for it instead
    // of leading to the choice of goods.
    setGameState("ROSY_SPHERE", 1);
    Play(CONV_HARNASK, kPhrases, {74, 84});
    EXPECT_EQ(GlobData.sis.fuel, 21000u);
    // The -1 stands where a number is spoken instead of a scripted phrase; its text is at the same
    // index, 5, in the list of texts.
    EXPECT_EQ(g_speech.phrases, (std::vector<int>{52, 65, 89, 90, 98, -1, 99, 101}));
    // Spoken in whole units: 21000 hundredths are 210.
    EXPECT_EQ(g_speech.texts[5], "210");
}

TEST_F(HarnaskComm, HardGamesCapTheFuelAt500Units)
{
    Trading(0);
    GlobData.sis.difficulty = 2;
    // Nine modules, slots 3 to 11, give 1000 and 9 times 10000, far above the limit, so the limit
    // and not the tank stops the filling.
    for (int i = 3; i < 12; ++i)
        GlobData.sis.moduleSlots[i] = 6;  // 91000
    // Starting at 40000 tells the total apart from the amount gained: 10000 hundredths go in, yet
    // the number spoken is 500, the fuel then aboard, and not 100.
    GlobData.sis.fuel = 40000;
    setGameState("QUOL_BROADCASTERS_ON_SHIP", 1);
    setGameState("SCANNED_CASTER", 1);
    setGameState("ROSY_SPHERE", 1);
    Play(CONV_HARNASK, kPhrases, {74, 84});
    EXPECT_EQ(GlobData.sis.fuel, 50000u);
    // Counted from the end, because the number is followed by two more phrases, as in the test
    // above.
    EXPECT_EQ(g_speech.texts[g_speech.texts.size() - 3], "500");
    EXPECT_EQ(g_speech.phrases.back(), 100);
}

}  // namespace

}  // namespace harnask_comm_test
