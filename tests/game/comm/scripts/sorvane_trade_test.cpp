// The SORVANE trade: buying fuel, technology and information, selling
// biological data and rainbow worlds, and the rescue of a stranded ship.
#include <cstring>

#include "core/options/option_globals.h"
#include "core/runtime/random.h"
#include "core/startup/startup_globals.h"
#include "game/comm/generated_phrases.h"
#include "game/comm/scripts/quiet_case_table.h"
#include "game/comm/scripts/sorvane_comm.h"
#include "game/comm/scripts/sorvane_trade.h"
#include "game/state/game_globals.h"
#include "game/state/star_data.h"
#include "game/ui/sis_status_text.h"

namespace sorvane_trade_test {

namespace {

using commtest::g_speech;
using commtest::ScriptCase;

// Given as the phrase count to each talk started here; the part name tests also require at least
// this many dialogue texts.
constexpr int kPhrases = 281;
constexpr int kNumber = -2;  // a spoken number in the speech log

// Covers what the trades write as well as what they read: a purchase can set lander improvements,
// homeworld bits or the password, and these must not reach the next case.
const std::vector<const char*> kProps = {
    "MET_SORVANE", "SORVANE_ANGER", "SORVANE_YACK_STACK2", "WHY_SORVANE_PURPLE", "TRADED_WITH_SORVANE",
    "SORVANE_CREDIT0", "SORVANE_CREDIT1", "RAINBOW_WORLD0", "RAINBOW_WORLD1", "SORVANE_RAINBOW_COUNT",
    "SORVANE_RESCUE_COUNT", "SORVANE_RESCUE_REFUSED", "SORVANE_FUEL_PROCEDURE", "SORVANE_TECH_PROCEDURE",
    "SORVANE_INFO_PROCEDURE", "SORVANE_EVENTS_INFO_STACK", "SORVANE_ALIEN_INFO_STACK",
    "SORVANE_HISTORY_INFO_STACK", "KNOW_HOMEWORLD", "LANDER_SHIELDS", "IMPROVED_LANDER_SPEED",
    "IMPROVED_LANDER_CARGO", "IMPROVED_LANDER_SHOT", "FOUND_PLUTO_KESSIK", "KNOW_KESSIK_PASSWORD",
    "KESSIK_HOME_VISITS", "GANZ_BEAST", "GANZ_BEAST_ON_SHIP"};

// At the hub: the pitch told, trade known, the purple question asked.
std::map<std::string, int> AtHub(std::map<std::string, int> more)
{
    // With SORVANE_YACK_STACK2 at 14 the pitch is phrase 31 and the counter no longer moves, so
    // the hub talks open with the same 31, 108. The three procedure flags silence the one-time
    // explanations.
    std::map<std::string, int> s = {{"MET_SORVANE", 1},         {"SORVANE_YACK_STACK2", 14},
                                    {"TRADED_WITH_SORVANE", 1}, {"WHY_SORVANE_PURPLE", 1},
                                    {"SORVANE_FUEL_PROCEDURE", 1}, {"SORVANE_TECH_PROCEDURE", 1},
                                    {"SORVANE_INFO_PROCEDURE", 1}};
    // Entries from the caller replace the defaults, so a case can turn an explanation back on with
    // {"SORVANE_FUEL_PROCEDURE", 0}.
    for (const auto& [k, v] : more)
        s[k] = v;
    return s;
}

// Holds the ship, the prices, the star and the status mode in known states for trades at the hub.
// A trade changes two stores: game states such as the credit bytes, which Clear or a table run
// resets, and GlobData, which is reset just once per test. Table tests go through Run; the others
// call Clear, SetAll and a start function in that order.
class SorvaneTrade : public commtest::QuietScriptTableTest {
protected:
    void SetUp() override
    {
        commtest::QuietScriptTableTest::SetUp();
        savedSis_ = GlobData.sis;
        std::memcpy(savedCost_, GlobData.moduleCost, sizeof savedCost_);
        savedStar_ = g_currentStar;
        savedMode_ = SetSisStatusMode(SIS_STATUS_DATE);
        // The technology sales have a reset of their own, called at both ends of a test so that
        // one test's purchases do not reach the next.
        ResetSorvaneTechSales();
        // A plain ship: no modules, half a tank of 10 units, no cargo.
        DurUruru& sis = GlobData.sis;
        std::memset(sis.moduleSlots, EMPTY_MODULE, sizeof sis.moduleSlots);
        std::memset(sis.driveSlots, EMPTY_DRIVE, sizeof sis.driveSlots);
        std::memset(sis.jetSlots, EMPTY_JET, sizeof sis.jetSlots);
        sis.numLanders = 0;
        sis.fuel = 500;
        sis.crewEnlisted = 0;
        sis.totalElementMass = 0;
        sis.totalBioMass = 0;
        sis.difficulty = 0;
        sis.extended = 0;
        // A price of 0 means that the module's technology is not owned yet, so the traders can
        // offer it.
        std::memset(GlobData.moduleCost, 0, sizeof GlobData.moduleCost);
        // No star is needed below the hardest difficulty. On the hardest a null star means that no
        // technology is for sale.
        g_currentStar = nullptr;
    }
    void TearDown() override
    {
        // The talk has to end while the test's ship and star are still in place.
        if (running_)
            End();
        GlobData.sis = savedSis_;
        std::memcpy(GlobData.moduleCost, savedCost_, sizeof savedCost_);
        // A test may have pointed this at a StarRecord on its own stack, which is gone by now.
        g_currentStar = savedStar_;
        g_optInfiniteCredits = 0;
        SetSisStatusMode(savedMode_);
        ResetSorvaneTechSales();
        commtest::QuietScriptTableTest::TearDown();
    }
    // Game states start afresh for each case, but the ship and the prices do not: what one case
    // buys is still aboard in the next, within a call and between calls.
    void Run(const std::vector<ScriptCase>& cases) { RunQuietCases(CONV_SORVANE, kPhrases, kProps, cases); }
    void Clear()
    {
        for (const char* p : kProps)
            setGameState(p, 0);
        g_speech = commtest::SpeechLog{};
    }
    // Adds to the states already there, so it is called after Clear when a test needs to know them
    // all.
    void SetAll(const std::map<std::string, int>& state)
    {
        for (const auto& [k, v] : state)
            setGameState(k.c_str(), v);
    }

    DurUruru savedSis_{};
    uint8_t savedCost_[20]{};
    StarRecord* savedStar_ = nullptr;
    int savedMode_ = 0;
};

TEST_F(SorvaneTrade, BuyingFuel)
{
    // A unit of fuel is 100 in sis.fuel and costs 1 credit. The tank holds 1000 and starts at 500,
    // so filling it takes 5 units and leaves 95 of 100 credits. With 3 credits the same choice 198
    // buys 3 units, the tank is still not full and the fuel menu comes back. A fixed amount that
    // does not fit or cannot be paid is refused whole.
    const std::vector<ScriptCase> cases = {
        {"no credit: nothing to buy", AtHub({}), {111}, {31, 108, 129}, {112, 109}, SEGUE_PEACE, {}},
        {"the buy list", AtHub({{"SORVANE_CREDIT0", 100}}), {111}, {31, 108, 130}, {133, 151, 150, 134, 135},
         SEGUE_PEACE, {}},
        {"the fuel menu, explained the first time", AtHub({{"SORVANE_CREDIT0", 100}, {"SORVANE_FUEL_PROCEDURE", 0}}),
         {111, 133}, {31, 108, 130, 148, 136}, {137, 139, 140, 141, 198, 142}, SEGUE_PEACE,
         {{"SORVANE_FUEL_PROCEDURE", 1}}},
        {"one unit", AtHub({{"SORVANE_CREDIT0", 100}}), {111, 133, 137}, {31, 108, 130, 136, 138, 136},
         {137, 139, 140, 141, 198, 142}, SEGUE_PEACE, {{"SORVANE_CREDIT0", 99}}},
        {"more than the tank holds is refused", AtHub({{"SORVANE_CREDIT0", 100}}), {111, 133, 141},
         {31, 108, 130, 136, 149, 136}, {137, 139, 140, 141, 198, 142}, SEGUE_PEACE, {{"SORVANE_CREDIT0", 100}}},
        {"more than the account pays is refused", AtHub({{"SORVANE_CREDIT0", 3}}), {111, 133, 139},
         {31, 108, 130, 136, 146, kNumber, 147, 136}, {137, 139, 140, 141, 198, 142}, SEGUE_PEACE,
         {{"SORVANE_CREDIT0", 3}}},
        {"filling the tank leaves the fuel out of the list", AtHub({{"SORVANE_CREDIT0", 100}}), {111, 133, 198},
         {31, 108, 130, 136, 138}, {151, 150, 134, 135}, SEGUE_PEACE, {{"SORVANE_CREDIT0", 95}}},
        {"filling the tank with what the account pays", AtHub({{"SORVANE_CREDIT0", 3}}), {111, 133, 198},
         {31, 108, 130, 136, 138, 136}, {137, 139, 140, 141, 198, 142}, SEGUE_PEACE, {{"SORVANE_CREDIT0", 0}}},
        {"back to the list", AtHub({{"SORVANE_CREDIT0", 100}}), {111, 133, 142, 134}, {31, 108, 130, 136, 204, 132},
         {111, 112, 109}, SEGUE_PEACE, {}},
    };
    // Cases run one at a time so that each begins with half a tank; a purchase would otherwise
    // leave the next case with less room.
    for (const ScriptCase& c : cases) {
        GlobData.sis.fuel = 500;
        Run({c});
    }
    GlobData.sis.extended = 1;
    GlobData.sis.fuel = 1000;
    // The capacity rises from 1000 to 6000. With 1000 aboard 50 units are missing, so the fill
    // costs 50 of the 100 credits and phrase 199 comes before 138.
    GlobData.sis.moduleSlots[0] = 5;  // a fuel tank: 60 units
    Run({{"the extended game comments a full fill", AtHub({{"SORVANE_CREDIT0", 100}}), {111, 133, 198},
          {31, 108, 130, 136, 199, 138}, {151, 150, 134, 135}, SEGUE_PEACE, {{"SORVANE_CREDIT0", 50}}}});
    EXPECT_EQ(GlobData.sis.fuel, 6000u);
}

// A tank fuller than its capacity (a tank sold since it was filled) needs no
// fuel: the missing amount is not computed by a subtraction that wraps.
TEST_F(SorvaneTrade, AnOverfullTankNeedsNothing)
{
    // Three times the capacity of 1000 that this ship has without tank modules.
    GlobData.sis.fuel = 3000;
    Clear();
    SetAll(AtHub({{"SORVANE_CREDIT0", 100}}));
    StartQuiet(CONV_SORVANE, kPhrases);
    // Empties the offer made at the hub, so that Offered returns only what SorvaneBuy adds.
    session_.responseCount = 0;
    g_speech = commtest::SpeechLog{};
    // Calls the handler directly with the fill response, without going through 111 and 133. It
    // should just show the fuel menu again: no thanks in phrase 138, no charge, no change to the
    // fuel.
    SorvaneBuy(198);
    EXPECT_EQ(g_speech.phrases, std::vector<int>{136});
    EXPECT_EQ(Offered(), (std::vector<int>{137, 139, 140, 141, 198, 142}));
    EXPECT_EQ(GlobData.sis.fuel, 3000u);
    EXPECT_EQ(SorvaneCreditAccount(), 100);
    End();
}

TEST_F(SorvaneTrade, UnlimitedCreditsDeductNothing)
{
    // With the account at 0 this option is what opens the buy list; without it response 111 is
    // answered by 129. One unit then takes the fuel from 500 to 600 and the account stays at 0.
    g_optInfiniteCredits = 1;
    Run({{"one unit on the house", AtHub({}), {111, 133, 137}, {31, 108, 130, 136, 138, 136},
          {137, 139, 140, 141, 198, 142}, SEGUE_PEACE, {{"SORVANE_CREDIT0", 0}}}});
    EXPECT_EQ(GlobData.sis.fuel, 600u);
}

TEST_F(SorvaneTrade, BuyingTechnology)
{
    // A full tank keeps the fuel response 133 out of the buy lists expected below.
    GlobData.sis.fuel = 1000;
    // SORVANE_CREDIT1 at 1 is an account of 256. The first technology costs 150, so an account of
    // 100 is too small: the shortfall is spoken, nothing is charged and the buy list returns.
    Run({
        {"the first offer, explained", AtHub({{"SORVANE_CREDIT1", 1}, {"SORVANE_TECH_PROCEDURE", 0}}), {111, 151},
         {31, 108, 130, 200, 205}, {195, 196}, SEGUE_PEACE, {{"SORVANE_TECH_PROCEDURE", 1}}},
        {"declined", AtHub({{"SORVANE_CREDIT1", 1}}), {111, 151, 196}, {31, 108, 130, 205, 202},
         {151, 150, 134, 135}, SEGUE_PEACE, {}},
        {"too dear", AtHub({{"SORVANE_CREDIT0", 100}}), {111, 151, 195},
         {31, 108, 130, 205, 146, kNumber, 147}, {151, 150, 134, 135}, SEGUE_PEACE, {{"SORVANE_CREDIT0", 100}}},
    });
    // Checked before the first real purchase, because a price set by one run would stay for the
    // rest of the test.
    EXPECT_EQ(GlobData.moduleCost[10], 0) << "nothing was bought";
    // Each kind of effect: a module's price, a property, a lander shield.
    Run({{"a module's price", AtHub({{"SORVANE_CREDIT1", 1}}), {111, 151, 195}, {31, 108, 130, 205, 218, 206},
          {195, 196}, SEGUE_PEACE, {{"SORVANE_CREDIT1", 0}, {"SORVANE_CREDIT0", 106}}}});
    // Buying row 0 of the list sets the price of module kind 10, and 256 - 150 leaves 106 credits.
    // The offer phrase is 205 plus the row and the purchase phrase 218 plus the row.
    EXPECT_EQ(GlobData.moduleCost[10], 80);
    // Marks row 2 as owned without buying it. Row 1 is still next, but once it is bought the offer
    // goes straight to row 3, phrase 208 and not 207.
    GlobData.moduleCost[13] = 80;
    EXPECT_EQ(NextSorvaneTech(), 1);
    Run({{"a property", AtHub({{"SORVANE_CREDIT1", 1}}), {111, 151, 195}, {31, 108, 130, 206, 219, 208},
          {195, 196}, SEGUE_PEACE, {{"IMPROVED_LANDER_SPEED", 1}}}});
    EXPECT_EQ(NextSorvaneTech(), 3);
    // IMPROVED_LANDER_SPEED is given again because Run clears it with the other properties;
    // without it row 1 would be offered once more.
    Run({{"a shield", AtHub({{"SORVANE_CREDIT1", 1}, {"IMPROVED_LANDER_SPEED", 1}}), {111, 151, 195},
          {31, 108, 130, 208, 221, 209}, {195, 196}, SEGUE_PEACE, {{"LANDER_SHIELDS", 1}}}});
    // A row outside the list is answered with false.
    EXPECT_FALSE(OwnsSorvaneTech(99));
}

// On the hardest difficulty each trader sells its own range, and the price
// grows by 50 for each technology of the list owned.
TEST_F(SorvaneTrade, TheHardestDifficultyNarrowsAndRaisesTheOffer)
{
    GlobData.sis.fuel = 1000;
    GlobData.sis.difficulty = 2;
    // A local record, so g_currentStar must not keep pointing at it after the test; the last lines
    // set it to null.
    StarRecord star{};
    star.plotId = 9;  // rows 3 and 4
    g_currentStar = &star;
    // The first unowned row of this trader's own range, although rows 0 to 2 are unowned too.
    EXPECT_EQ(NextSorvaneTech(), 3);
    // Owning a row outside the range still counts for the price: 150 + 50 * 1 = 200 for row 3. The
    // account of 256 covers that, so the number spoken after offer 208 is no refusal, and 195 and
    // 196 follow it.
    GlobData.moduleCost[10] = 80;  // row 0 owned
    Run({{"one owned", AtHub({{"SORVANE_CREDIT1", 1}}), {111, 151}, {31, 108, 130, 208, 146, kNumber, 147},
          {195, 196}, SEGUE_PEACE, {}}});
    EXPECT_EQ(SorvaneTechPrice(3), 200);
    // 256 - 200 leaves 56 credits, all in the low byte. The offer of row 4 follows at once with
    // its own number.
    Run({{"bought at the raised price", AtHub({{"SORVANE_CREDIT1", 1}}), {111, 151, 195},
          {31, 108, 130, 208, 146, kNumber, 147, 221, 209, 146, kNumber, 147}, {195, 196}, SEGUE_PEACE,
          {{"SORVANE_CREDIT0", 56}, {"SORVANE_CREDIT1", 0}, {"LANDER_SHIELDS", 1}}}});
    // Two rows are owned now, so the price is 150 + 50 * 2 = 250.
    EXPECT_EQ(SorvaneTechPrice(4), 250);
    // Owning rows 3 and 4 uses up this trader's range, and -1 means nothing to sell even though
    // other rows are unowned. The buy list in the next run therefore lacks response 151.
    setGameState("IMPROVED_LANDER_CARGO", 1);
    setGameState("LANDER_SHIELDS", 1);
    EXPECT_EQ(NextSorvaneTech(), -1);
    Run({{"the range sold out", AtHub({{"SORVANE_CREDIT1", 1}, {"LANDER_SHIELDS", 1},
          {"IMPROVED_LANDER_CARGO", 1}}), {111}, {31, 108, 130}, {150, 134, 135}, SEGUE_PEACE, {}}});
    star.plotId = 3;  // not a trader's star
    EXPECT_EQ(NextSorvaneTech(), -1);
    g_currentStar = nullptr;
    EXPECT_EQ(NextSorvaneTech(), -1);
}

TEST_F(SorvaneTrade, BuyingInformation)
{
    GlobData.sis.fuel = 1000;
    GlobData.moduleCost[10] = 80;
    // A piece of information costs 75: 200 leaves 125, and 50 is too little, so the stack stays
    // where it was. Each subject has its own stack, whose value picks the next phrase; an alien
    // stack of 13 gives 182 and becomes 14. KNOW_HOMEWORLD is a set of bits, 1 << 3 from the first
    // event. A subject told to its end leaves the menu, and once all three are finished response
    // 150 leaves the buy list.
    Run({
        {"the information menu, explained", AtHub({{"SORVANE_CREDIT0", 200}, {"SORVANE_INFO_PROCEDURE", 0}}),
         {111, 150}, {31, 108, 130, 157}, {152, 153, 154, 155}, SEGUE_PEACE, {{"SORVANE_INFO_PROCEDURE", 1}}},
        {"the first event tells a homeworld", AtHub({{"SORVANE_CREDIT0", 200}}), {111, 150, 152},
         {31, 108, 130, 158, 161}, {152, 153, 154, 155}, SEGUE_PEACE,
         {{"SORVANE_CREDIT0", 125}, {"SORVANE_EVENTS_INFO_STACK", 1}, {"KNOW_HOMEWORLD", 1 << 3}}},
        {"the KESSIK password, while their castaway is not found",
         AtHub({{"SORVANE_CREDIT0", 200}, {"SORVANE_ALIEN_INFO_STACK", 13}}), {111, 150, 153},
         {31, 108, 130, 158, 182}, {152, 153, 154, 155}, SEGUE_PEACE,
         {{"KNOW_KESSIK_PASSWORD", 1}, {"KESSIK_HOME_VISITS", 7}, {"KNOW_HOMEWORLD", 1 << 4},
          {"SORVANE_ALIEN_INFO_STACK", 14}}},
        {"no password once the castaway was found",
         AtHub({{"SORVANE_CREDIT0", 200}, {"SORVANE_ALIEN_INFO_STACK", 13}, {"FOUND_PLUTO_KESSIK", 2}}),
         {111, 150, 153}, {31, 108, 130, 158, 182}, {152, 153, 154, 155}, SEGUE_PEACE,
         {{"KNOW_KESSIK_PASSWORD", 0}, {"KESSIK_HOME_VISITS", 0}, {"KNOW_HOMEWORLD", 1 << 4}}},
        {"history at its last piece", AtHub({{"SORVANE_CREDIT0", 200}, {"SORVANE_HISTORY_INFO_STACK", 8}}),
         {111, 150, 154}, {31, 108, 130, 158, 193}, {152, 153, 155}, SEGUE_PEACE,
         {{"SORVANE_HISTORY_INFO_STACK", 9}}},
        {"too poor for a piece", AtHub({{"SORVANE_CREDIT0", 50}}), {111, 150, 152},
         {31, 108, 130, 158, 146, kNumber, 147}, {151, 150, 134, 135}, SEGUE_PEACE,
         {{"SORVANE_EVENTS_INFO_STACK", 0}}},
        {"everything told", AtHub({{"SORVANE_CREDIT0", 200}, {"SORVANE_EVENTS_INFO_STACK", 8},
         {"SORVANE_ALIEN_INFO_STACK", 16}, {"SORVANE_HISTORY_INFO_STACK", 8}}), {111, 150, 154},
         {31, 108, 130, 158, 193, 194}, {151, 134, 135}, SEGUE_PEACE, {}},
    });
}

// Biological data and rainbow worlds are sold for credits; with nothing left
// to sell the sale response goes for the rest of the talk.
TEST_F(SorvaneTrade, Selling)
{
    GlobData.sis.fuel = 1000;
    Run({{"nothing to sell", AtHub({{"SORVANE_CREDIT0", 1}}), {112}, {31, 108, 114}, {111, 109}, SEGUE_PEACE,
          {}}});

    // One sale: the ship and the worlds found, the choices made, and the phrases, offer, account
    // and sold world count expected after it.
    struct Case {
        const char* name;
        int difficulty;
        bool extended;
        int bio;
        int rainbowBits;
        std::vector<int> choices;
        std::vector<int> phrases;
        std::vector<int> offered;
        int credit;
        int rainbowCount;
    };
    // The account starts at 1. Ten units of data bring 2 credits each, so 21, but 1 each on the
    // hardest difficulty, so 11. The bits 0x5 are two worlds, which bring 1000 each in the fourth
    // row, so 2001; the one world of the last row brings 125, so 126. If the other kind of goods
    // is left, 115 is spoken again and its sale offered; otherwise 112 is gone from the hub.
    const Case cases[] = {
        {"bio data", 0, false, 10, 0, {112, 117}, {31, 108, 115, 118, kNumber, 119, kNumber, 120}, {111, 109}, 21,
         0},
        {"bio data on the hardest difficulty", 2, false, 10, 0, {112, 117},
         {31, 108, 115, 118, kNumber, 119, kNumber, 120}, {111, 109}, 11, 0},
        {"bio data, rainbow worlds left", 0, false, 3, 0x5, {112, 117},
         {31, 108, 115, 118, kNumber, 119, kNumber, 120, 115}, {121, 128}, 7, 0},
        {"rainbow worlds", 1, false, 0, 0x5, {112, 121}, {31, 108, 115, 122, kNumber, 123, kNumber, 124},
         {111, 109}, 2001, 2},
        {"rainbow worlds in the extended game, bio data left", 2, true, 4, 0x1, {112, 121},
         {31, 108, 115, 122, kNumber, 123, kNumber, 124, 115}, {117, 128}, 126, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These ship fields are set again for each case, since Clear does not reach them and a
        // sale empties the biological data.
        GlobData.sis.difficulty = static_cast<uint8_t>(c.difficulty);
        GlobData.sis.extended = c.extended;
        GlobData.sis.totalBioMass = static_cast<uint16_t>(c.bio);
        Clear();
        SetAll(AtHub({{"SORVANE_CREDIT0", 1}, {"RAINBOW_WORLD0", c.rainbowBits}}));
        PlayQuiet(CONV_SORVANE, kPhrases, c.choices);
        EXPECT_EQ(g_speech.phrases, c.phrases);
        EXPECT_EQ(Offered(), c.offered);
        EXPECT_EQ(SorvaneCreditAccount(), c.credit);
        EXPECT_EQ(getGameState("SORVANE_RAINBOW_COUNT"), static_cast<uint32_t>(c.rainbowCount));
        End();
    }
}

// The extended game's sale of the hostile GANZ beast's remains.
TEST_F(SorvaneTrade, SellingBioDataFreesTheGanzBeast)
{
    GlobData.sis.extended = 1;
    // One unit is enough for the sale response 117 to be offered.
    GlobData.sis.totalBioMass = 1;
    Run({{"beast", AtHub({{"SORVANE_CREDIT0", 1}, {"GANZ_BEAST", 2}, {"GANZ_BEAST_ON_SHIP", 2}}), {112, 117},
          {31, 108, 115, 118, kNumber, 119, kNumber, 120}, {111, 109}, SEGUE_PEACE, {{"GANZ_BEAST_ON_SHIP", 0}}}});
}

// The account stops at its largest value: a sale never wraps it to a small
// one.
TEST_F(SorvaneTrade, ASaleNeverWrapsTheAccount)
{
    // Worth 80 credits at 2 each. 65520 + 80 = 65600 would wrap to 64, and AdjustSorvaneCredit
    // does wrap when it adds a credit, so the sale has to limit the amount it adds.
    GlobData.sis.totalBioMass = 40;
    Clear();
    SetAll(AtHub({{"SORVANE_CREDIT0", 0xF0}, {"SORVANE_CREDIT1", 0xFF}}));
    PlayQuiet(CONV_SORVANE, kPhrases, {112, 117});
    // The account ends at its limit, and all the data is taken although just 15 of the 80 credits
    // fit.
    EXPECT_EQ(SorvaneCreditAccount(), 0xFFFF);
    EXPECT_EQ(GlobData.sis.totalBioMass, 0);
}

// Puts a ship without fuel at the position of g_plotMap[1], the home that the rescue measures its
// distance from. With no credit and nothing to sell, the talk goes to the rescue instead of the
// hub.
class SorvaneRescue : public SorvaneTrade {
protected:
    void SetUp() override
    {
        // The base sets the fuel to 500, so it has to run before the fuel is set to 0 below.
        SorvaneTrade::SetUp();
        savedPlot_ = g_plotMap[1];
        g_plotMap[1].x = 1752;
        g_plotMap[1].y = 1450;
        PlaceShip(1752, 1450);
        GlobData.sis.fuel = 0;
    }
    void TearDown() override
    {
        g_plotMap[1] = savedPlot_;
        SorvaneTrade::TearDown();
    }
    static void PlaceShip(int x, int y)
    {
        // Ship positions have 16 steps to a map unit, doubled for each step of ResolutionFactor,
        // and the y axis runs the other way from 9999. At factor 0, x 1752 becomes 28032 and y
        // 1450 becomes 8549 * 16 = 136784.
        const int unit = 16 << ResolutionFactor;
        GlobData.sis.logX = x * unit;
        GlobData.sis.logY = (9999 - y) * unit;
    }
    // A zero account on its own does not bring the rescue talk; it also takes the empty tank from
    // SetUp.
    std::map<std::string, int> Stranded() const { return AtHub({{"SORVANE_CREDIT0", 0}}); }
    PlotRecord savedPlot_{};
};

// A ship worth nothing gets its fuel free and the talk ends; a needed amount
// below one unit is given free as well.
TEST_F(SorvaneRescue, GiftsEndTheTalk)
{
    // The ship stands at home, so it needs 0 for the distance plus 200. Accepting sets no refusal,
    // and 231 ends the talk with no response offered.
    Run({{"nothing to take", Stranded(), {67}, {31, 57, 66, 231}, {}, SEGUE_PEACE,
          {{"SORVANE_RESCUE_REFUSED", 0}}}});
    EXPECT_EQ(GlobData.sis.fuel, 200u);

    GlobData.sis.fuel = 0;
    // Three landers at 5 credits could pay, so the gift is due to the small amount: 50 is half a
    // unit. The return value 0 means that there is no deal to answer.
    GlobData.sis.numLanders = 3;
    GlobData.moduleCost[0] = 5;
    Clear();
    SetAll(Stranded());
    StartQuiet(CONV_SORVANE, kPhrases);
    g_speech = commtest::SpeechLog{};
    EXPECT_EQ(PrepareRescueDeal(50), 0);
    EXPECT_EQ(g_speech.phrases, std::vector<int>{231});
    EXPECT_EQ(GlobData.sis.fuel, 50u);
    EXPECT_EQ(GlobData.sis.numLanders, 3);
    End();
}

TEST_F(SorvaneRescue, TheNeedIsTheDistanceHomePlus200)
{
    EXPECT_EQ(SorvaneRescueFuelNeeded(), 200);
    // 300 and 400 are the sides of a right triangle with a third side of 500, and 500 + 200 = 700.
    PlaceShip(1752 + 300, 1450 - 400);
    EXPECT_EQ(SorvaneRescueFuelNeeded(), 700);
}

// The deal never takes fuel tanks, the crew pods that house the crew, nor
// the storage bays that hold the cargo; drives and jets go from the first
// fitted slot. Equipment is taken until its worth pays the fuel, and asking
// again after a refusal gets the same deal.
TEST_F(SorvaneRescue, TheDealTakesOnlyWhatTheShipCanSpare)
{
    DurUruru& sis = GlobData.sis;
    // Crew and cargo are what make the pod, kind 3, and the bay, kind 4, indispensable; the
    // modules 5 and 6 are not taken either. That leaves the drive, the jet and the lander as the
    // spare parts.
    sis.crewEnlisted = 50;
    sis.totalElementMass = 400;
    const uint8_t modules[16] = {3, 5, 4, 6, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22};
    std::memcpy(sis.moduleSlots, modules, sizeof modules);
    // The drive and the jet are not in their first slots, so the deal has to search for a fitted
    // one.
    sis.driveSlots[3] = 1;
    sis.jetSlots[5] = 2;
    sis.numLanders = 1;
    for (int k = 0; k < 14; ++k)
        GlobData.moduleCost[k] = 1;

    Clear();
    SetAll(Stranded());
    // 67 asks for the deal and 73 turns it down, so the whole offer is in the log while the ship
    // keeps its parts.
    PlayQuiet(CONV_SORVANE, kPhrases, {67, 73});
    const std::vector<int> first = g_speech.phrases;
    ASSERT_GE(first.size(), 6u);
    // 200 hundredths of fuel, of a capacity of 16000, are worth 2: two of
    // the three spare parts are asked for, each as a count and a class.
    EXPECT_EQ(std::vector<int>(first.begin(), first.begin() + 5), (std::vector<int>{31, 57, 66, 69, 71}));
    EXPECT_EQ(first.back(), 75);
    // Cuts the three opening phrases and the closing 75, leaving the offer alone to compare with
    // the second talk.
    const std::vector<int> offer(first.begin() + 3, first.end() - 1);
    // Phrase 251 is the count of one. The three spare parts are of different classes, so two parts
    // taken means that it is spoken twice.
    int counts = 0;
    for (int p : offer)
        counts += p == 251;
    EXPECT_EQ(counts, 2);
    EXPECT_EQ(getGameState("SORVANE_RESCUE_REFUSED"), 1u);
    End();

    // Ship and position are as before, so the deal draws from the same seed. After a refusal the
    // talk opens with 31 and 63 and the response is 65, so the offer begins at index 2.
    Clear();
    SetAll(Stranded());
    setGameState("SORVANE_RESCUE_REFUSED", 1);
    PlayQuiet(CONV_SORVANE, kPhrases, {65});
    EXPECT_EQ(std::vector<int>(g_speech.phrases.begin() + 2, g_speech.phrases.end()), offer)
        << "the same seed, the same deal";
    EXPECT_EQ(Offered(), (std::vector<int>{72, 73}));
    Choose(72);
    EXPECT_EQ(g_speech.phrases.back(), 74);
    EXPECT_EQ(std::memcmp(sis.moduleSlots, modules, sizeof modules), 0) << "no module is spare";
    // Which two of the three parts go depends on the draws; the test fixes only how many.
    const int taken = (sis.numLanders == 0) + (sis.driveSlots[3] == EMPTY_DRIVE) + (sis.jetSlots[5] == EMPTY_JET);
    EXPECT_EQ(taken, 2);
    EXPECT_EQ(sis.fuel, 200u);
    End();
}

}  // namespace

namespace {

// Phrase 267 comes before the highest class taken only when that class was
// not the first one taken. What is taken is worked out here from the same
// seed the deal draws from: a lander on draws v & 3 = 0 while one is left, a
// module (every slot holds one) on v & 3 = 3, until two are taken.
TEST_F(SorvaneRescue, TheHighestClassIsAnnouncedOnlyWhenItCameLater)
{
    DurUruru& sis = GlobData.sis;
    // Both kinds are worth 1 and the fuel is worth 2, so exactly two parts pay for it.
    GlobData.moduleCost[0] = 1;
    GlobData.moduleCost[7] = 1;
    // Counts the mixed deals by what went first: index 0 for the lander, index 1 for a module.
    int seen[2] = {0, 0};
    // Ship and home move together, so the need stays at 200 while each step of 100 adds 1 to the
    // seed. The search stops once both orders have been seen.
    for (int x = 100; x < 9900 && (seen[0] == 0 || seen[1] == 0); x += 100) {
        SCOPED_TRACE(x);
        g_plotMap[1].x = static_cast<int16_t>(x);
        PlaceShip(x, 1450);
        sis.numLanders = 1;
        std::memset(sis.moduleSlots, 7, sizeof sis.moduleSlots);
        // Slots 1, 4, 7 and 10, the lander, and the position.
        const uint32_t seed = 4u * 7 + 1 + static_cast<uint32_t>(x / 100) + 1013u * (1450 / 100);
        // A generator of the test's own repeats the draws without disturbing the one in the game.
        RandomGen* gen = RandomGen_new();
        RandomGen_seed(gen, seed);
        int firstClass = -1, landers = 0, modules = 0;
        for (int draw = 0; draw < 255 && landers + modules < 2; ++draw) {
            const uint32_t v = RandomGen_next(gen);
            int k = -1;
            // Draws that leave 1 or 2 find nothing, as this ship has no drives or jets, and
            // neither does a second 0 once the lander is taken. In those cases k stays -1.
            if ((v & 3) == 0 && landers == 0)
                k = 0, ++landers;
            else if ((v & 3) == 3)
                k = 7, ++modules;
            // Setting this from an empty draw does no harm: k is then -1 and the next draw tries
            // again.
            if (firstClass < 0)
                firstClass = k;
        }
        RandomGen_delete(gen);
        ASSERT_EQ(landers + modules, 2);

        Clear();
        SetAll(Stranded());
        PlayQuiet(CONV_SORVANE, kPhrases, {67});
        std::vector<int> expected = {31, 57, 66, 69, 71};
        if (landers)
            expected.insert(expected.end(), {251, 235});
        // Class 7 is the highest possible here and is named last. With the lander taken first 267
        // comes before it; with a module first, or two modules, it does not. 250 plus the number
        // taken is the count phrase.
        if (modules) {
            if (firstClass != 7)
                expected.push_back(267);
            expected.insert(expected.end(), {250 + modules, 240});
        }
        EXPECT_EQ(g_speech.phrases, expected);
        // A deal of two modules has no order to tell apart, so it counts for neither side.
        if (landers && modules)
            ++seen[firstClass == 7];
        End();
    }
    // Without these two checks the loop could end having met just one of the orders, and the test
    // would prove nothing about the other.
    EXPECT_GT(seen[0], 0) << "a lander taken first";
    EXPECT_GT(seen[1], 0) << "a module taken first";
}

}  // namespace

namespace {

// The traders call the parts they sell and take what the outfit screen
// calls them (game string 480 + the part kind), read from the generated
// content: the offer of every technology that lets the starbase build a
// module and the word that it was bought name that module, and every class
// of equipment a rescue deal takes is named as its part.
class SorvanePartNames : public SorvaneRescue {
protected:
    void SetUp() override
    {
        texts_ = commtest::GeneratedPhrases("comm.sorvane.dialogue");
        gameStrings_ = commtest::GeneratedPhrases("text.kelvast");
        SorvaneRescue::SetUp();
    }
    // Phrase numbers start at 1 and the texts at 0, hence the n - 1; the game strings below are
    // indexed directly. Both are put in lower case so that the search ignores capitals, and at()
    // throws on a bad index.
    std::string Phrase(int n) const { return commtest::Lower(texts_.at(static_cast<size_t>(n - 1))); }
    std::string PartName(int kind) const { return commtest::Lower(gameStrings_.at(static_cast<size_t>(480 + kind))); }
    std::vector<std::string> texts_, gameStrings_;
};

TEST_F(SorvanePartNames, EveryModuleTechnologyNamesThePartItLetsTheStarbaseBuild)
{
    ASSERT_GE(texts_.size(), static_cast<size_t>(kPhrases));
    // The highest kind looked up is 13, and 480 + 13 = 493 has to be a valid index.
    ASSERT_GT(gameStrings_.size(), 493u);
    // Lets the test buy the whole list in one talk without running out of credits.
    g_optInfiniteCredits = 1;
    Clear();
    SetAll(AtHub({}));
    PlayQuiet(CONV_SORVANE, kPhrases, {111, 151});
    int modules = 0;
    for (int row = 0; row < SORVANE_TECH_COUNT; ++row) {
        SCOPED_TRACE(row);
        // Each pass buys one row and the next must then be on offer; if the order broke, the
        // phrases below would be matched to the wrong technology.
        ASSERT_EQ(NextSorvaneTech(), row);
        // Read before the log is cleared: the last phrase is the offer of this row, spoken by the
        // opening choices or by the purchase before.
        const int offer = g_speech.phrases.back();
        uint8_t before[sizeof GlobData.moduleCost];
        // The kinds whose price goes from 0 to something else during the purchase are the modules
        // this row unlocked. A row that gives a property or a shield changes no price and is
        // passed over.
        std::memcpy(before, GlobData.moduleCost, sizeof before);
        g_speech = commtest::SpeechLog{};
        Choose(195);
        g_commTalkDone = true;
        ASSERT_FALSE(g_speech.phrases.empty());
        const int bought = g_speech.phrases.front();
        for (int kind = 0; kind < int(sizeof before); ++kind) {
            if (before[kind] != 0 || GlobData.moduleCost[kind] == 0)
                continue;
            ++modules;
            const std::string name = PartName(kind);
            EXPECT_NE(Phrase(offer).find(name), std::string::npos) << offer << ": " << Phrase(offer) << " / " << name;
            EXPECT_NE(Phrase(bought).find(name), std::string::npos) << bought << ": " << Phrase(bought) << " / " << name;
        }
    }
    // Keeps the loop from passing without having compared a single name.
    EXPECT_EQ(modules, 6) << "six of the technologies are modules";
    End();
}

TEST_F(SorvanePartNames, EveryClassARescueDealTakesIsNamedAsItsPart)
{
    ASSERT_GE(texts_.size(), static_cast<size_t>(kPhrases));
    ASSERT_GT(gameStrings_.size(), 493u);
    DurUruru& sis = GlobData.sis;
    // Kinds 5 and 6 are left out because a rescue deal does not take them. Kinds 3 and 4 can be
    // taken here since the ship has no crew and no cargo to house.
    for (int kind : {0, 1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13}) {
        SCOPED_TRACE(kind);
        // A ship whose only spare equipment is two parts of this kind, each
        // worth one: the deal takes both, and names their class last.
        std::memset(sis.moduleSlots, EMPTY_MODULE, sizeof sis.moduleSlots);
        std::memset(sis.driveSlots, EMPTY_DRIVE, sizeof sis.driveSlots);
        std::memset(sis.jetSlots, EMPTY_JET, sizeof sis.jetSlots);
        sis.numLanders = 0;
        sis.fuel = 0;
        std::memset(GlobData.moduleCost, 0, sizeof GlobData.moduleCost);
        // The other prices are 0, so only this kind can pay. The 200 of fuel needed is worth 2,
        // which makes two parts.
        GlobData.moduleCost[kind] = 1;
        if (kind == 0)
            sis.numLanders = 2;
        else if (kind == 1)
            sis.driveSlots[0] = sis.driveSlots[1] = 1;
        else if (kind == 2)
            sis.jetSlots[0] = sis.jetSlots[1] = 2;
        else
            std::memset(sis.moduleSlots, kind, sizeof sis.moduleSlots);
        Clear();
        SetAll(Stranded());
        PlayQuiet(CONV_SORVANE, kPhrases, {67});
        // Guards the access to the last two phrases.
        ASSERT_GE(g_speech.phrases.size(), 3u);
        // The count phrase is 250 plus the number taken, and the class phrase follows it as the
        // last one spoken.
        EXPECT_EQ(g_speech.phrases[g_speech.phrases.size() - 2], 252) << "two taken";
        const int named = g_speech.phrases.back();
        EXPECT_NE(Phrase(named).find(PartName(kind)), std::string::npos)
            << named << ": " << Phrase(named) << " / " << PartName(kind);
        End();
    }
}

}  // namespace

}  // namespace sorvane_trade_test
