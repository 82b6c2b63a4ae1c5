/*
 * Checks how named game state values are packed into a bit stream, matched to a revision and read
 * back. The first tests work on the tables alone: bit counts, the byte size that identifies a
 * revision, row order and bit order. The later ones set values by name, serialise them and
 * deserialise the result, in several cases overwriting the live values in between so that what is
 * read must have come from the stream. The caller owns the serialised buffer and releases it with
 * free.
 */
#include "game/saves/game_state_fields.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fakes/log_capture.h"
#include "game/state/game_state.h"
#include "game/state/lua_state_fixture.h"

namespace game_state_fields_test {

namespace {

TEST(GameStateFieldsTest, EveryRevisionHasItsByteSizeAndNoOtherSizeHasOne)
{
    // Indexed by revision, so a new revision needs its size added here. Sizes round up to whole
    // bytes: 1238 bits at revision 0 give (1238 + 7) / 8 = 155, and 2465 bits at revision 5 give
    // 309.
    const uint32_t sizes[] = {155, 157, 229, 297, 305, 309};
    for (int rev = 0; rev <= GAME_STATE_REVISION; ++rev) {
        EXPECT_EQ((CountGameStateBits(GameStateFields, rev) + 7) / 8, sizes[rev]) << rev;
        EXPECT_EQ(FindGameStateRevision(GameStateFields, sizes[rev]), rev) << rev;
    }
    EXPECT_EQ(CountGameStateBits(GameStateFields, 0), 1238u);
    EXPECT_EQ(CountGameStateBits(GameStateFields, 5), 2465u);
    // Only an exact size names a revision; near misses on either side of a real size must give -1.
    for (uint32_t bad : {0u, 1u, 154u, 156u, 158u, 230u, 308u, 310u, 400u})
        EXPECT_EQ(FindGameStateRevision(GameStateFields, bad), -1) << bad;
    // A null table acts as one without rows: its 0 bits make size 0 match revision 0, and size 3
    // matches none.
    EXPECT_EQ(FindGameStateRevision(nullptr, 0), 0);
    EXPECT_EQ(FindGameStateRevision(nullptr, 3), -1);
    EXPECT_EQ(CountGameStateBits(nullptr, 5), 0u);
}

TEST(GameStateFieldsTest, LegacyTableHoldsTheOldRowsWithTheGroupOffsetsAtTheirOldPlaces)
{
    const GameStateField* legacy = LegacyGameStateFields();
    std::vector<std::string> names;
    // Only a row with neither name nor bits ends the table. A row with bits but no name is passed
    // over.
    for (const GameStateField* f = legacy; f->name || f->bits; ++f)
        if (f->name)
            names.emplace_back(f->name);
    ASSERT_EQ(names.size(), 404u);
    EXPECT_EQ(CountGameStateBits(legacy, 1), 1255u);
    EXPECT_EQ(FindGameStateRevision(legacy, 157), 1);
    EXPECT_EQ(FindGameStateRevision(legacy, 155), 0);
    // A name that is not found gives 404, one past the last index, which fails each of the
    // comparisons below.
    auto at = [&](const char* n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    EXPECT_EQ(at("RINDAK_GRPOFFS"), at("LANDER_SHIELDS") + 1);
    EXPECT_EQ(at("SORVANE8_GRPOFFS"), at("LANDER_SHIELDS") + 11);
    EXPECT_EQ(at("MET_SORVANE"), at("LANDER_SHIELDS") + 12);
    EXPECT_EQ(at("XANDREL_PROBE_GRPOFFS"), at("SORVANE_HATE_COUNT") + 1);
    EXPECT_EQ(at("COLONY_GRPOFFS"), at("XANDREL_PROTECTING_VALDECOR") + 1);
    EXPECT_EQ(at("VALDECOR_GRPOFFS"), at("GOSTRANE_FIGHT_BROGMASH") + 1);
    EXPECT_EQ(names.back(), "KNOW_QS_PORTAL");
}

// The first rows' bits, least significant first, crossing bytes.
TEST(GameStateFieldsTest, PackingFillsLowBitsFirstAndCrossesBytes)
{
    // Values are matched to rows by position. The first three rows take 3 + 2 + 3 bits and fill
    // byte 0, so the fourth starts at bit 0 of byte 1.
    std::vector<uint32_t> values(453, 0);
    values[0] = 5;  // RINDAK_VISITS 3 bits
    values[1] = 2;  // RINDAK_STACK1 2 bits
    values[2] = 7;  // RINDAK_STACK2 3 bits: bits 5-7
    values[3] = 3;  // RINDAK_STACK3 2 bits: byte 1 bits 0-1
    std::vector<uint8_t> out;
    PackGameState(GameStateFields, values, &out);
    ASSERT_EQ(out.size(), GAME_STATE_BYTES);
    EXPECT_EQ(out[0], 0xF5);  // 101 | 10 << 3 | 111 << 5
    EXPECT_EQ(out[1], 0x03);
}

// Tests that get or set live values by name run on this fixture; the table-only tests above need
// none.
class GameStateStreamTest : public gametest::LuaStateTest {};

TEST_F(GameStateStreamTest, ValuesComeBackExactlyAtEveryWidthAndOffset)
{
    // Every row holds a value of its full width, so 32-bit rows straddle
    // bytes at odd offsets.
    uint32_t seed = 12345;
    std::vector<std::pair<const char*, uint32_t>> expected;
    for (const GameStateField* f = GameStateFields; f->name || f->bits; ++f) {
        if (!f->name)
            continue;
        // The fixed seed and wrapping unsigned arithmetic give the same values on each run.
        seed = seed * 1103515245u + 12345u;
        // Shifting a 32-bit one by 32 is undefined, so full-width rows take the seed whole.
        // Narrower rows keep its low bits, 0 to 7 for 3 bits, and so always fit.
        const uint32_t v = f->bits == 32 ? seed : seed % (1u << f->bits);
        setGameState(f->name, static_cast<int>(v));
        expected.emplace_back(f->name, v);
    }
    uint8_t* buf = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(serialiseGameState(GameStateFields, &buf, &size), 1);
    ASSERT_EQ(size, GAME_STATE_BYTES);
    for (auto& e : expected)
        setGameState(e.first, 0);
    ASSERT_EQ(deserialiseGameState(GameStateFields, buf, size, GAME_STATE_REVISION), 1);
    std::free(buf);
    for (auto& e : expected)
        EXPECT_EQ(getGameState(e.first), e.second) << e.first;
}

TEST_F(GameStateStreamTest, TooWideValueIsSavedAsItsLargestWithAWarningAndThirtyTwoBitsNeverWarn)
{
    LogCapture log;
    // The live value stays 2 until it is saved. Cutting it to its low bit would give 0 and lose
    // the flag; the largest 1-bit value is 1.
    setGameState("RINDAK_KIA", 2);  // 1 bit: a set flag stays set
    setGameState("STARBASE_BULLETS", -1);  // 32 bits
    uint8_t* buf = nullptr;
    uint32_t size = 0;
    serialiseGameState(GameStateFields, &buf, &size);
    ASSERT_EQ(deserialiseGameState(GameStateFields, buf, size, 5), 1);
    std::free(buf);
    EXPECT_EQ(getGameState("RINDAK_KIA"), 1u);
    EXPECT_EQ(getGameState("STARBASE_BULLETS"), 0xFFFFFFFFu);
    // One warning in all, so the 32-bit row holding 0xFFFFFFFF raised none.
    EXPECT_EQ(log.count("does not fit"), 1u);
    EXPECT_TRUE(log.contains("'RINDAK_KIA' (2)"));
}

// An unset map place (-1) stays unset through a saved game, without a
// warning; a place on the map comes back as it was.
TEST_F(GameStateStreamTest, UnsetMapPlacesStayUnsetAndSetOnesComeBack)
{
    LogCapture log;
    setGameState("LAST_LOCATION_X", -1);
    setGameState("LAST_LOCATION_Y", -1);
    setGameState("ADV_AUTOPILOT_SAVE_X", 9999);
    setGameState("ADV_AUTOPILOT_SAVE_Y", 0);
    setGameState("ADV_AUTOPILOT_QUASI_X", -1);
    setGameState("ADV_AUTOPILOT_QUASI_Y", 5000);
    uint8_t* buf = nullptr;
    uint32_t size = 0;
    serialiseGameState(GameStateFields, &buf, &size);
    // 1 is none of the values expected below, so a place the load failed to write would show.
    for (const char* n : {"LAST_LOCATION_X", "LAST_LOCATION_Y", "ADV_AUTOPILOT_SAVE_X", "ADV_AUTOPILOT_SAVE_Y",
                          "ADV_AUTOPILOT_QUASI_X", "ADV_AUTOPILOT_QUASI_Y"})
        setGameState(n, 1);
    ASSERT_EQ(deserialiseGameState(GameStateFields, buf, size, GAME_STATE_REVISION), 1);
    std::free(buf);
    EXPECT_EQ(int32_t(getGameState("LAST_LOCATION_X")), -1);
    EXPECT_EQ(int32_t(getGameState("LAST_LOCATION_Y")), -1);
    EXPECT_EQ(getGameState("ADV_AUTOPILOT_SAVE_X"), 9999u);
    EXPECT_EQ(getGameState("ADV_AUTOPILOT_SAVE_Y"), 0u);
    EXPECT_EQ(int32_t(getGameState("ADV_AUTOPILOT_QUASI_X")), -1);
    EXPECT_EQ(getGameState("ADV_AUTOPILOT_QUASI_Y"), 5000u);
    EXPECT_EQ(log.count("does not fit"), 0u);
}

TEST_F(GameStateStreamTest, OlderRevisionZeroesTheRowsItLacksAndShortStreamChangesNothing)
{
    // Revision 1 has neither of these rows; they start nonzero so that the load's zeroing can be
    // seen.
    setGameState("SYS_VISITED_00", 77);
    setGameState("REV_5_PAD", 1);
    std::vector<uint8_t> stream(157, 0);
    // AUTOPILOT_OK is bit 1238, KNOW_QS_PORTAL bits 1239-1254.
    stream[1238 / 8] |= 1 << (1238 % 8);
    // Byte 154, bit 7: the row's lowest bit, with its other fifteen in bytes 155 and 156.
    stream[1239 / 8] |= 1 << (1239 % 8);  // KNOW_QS_PORTAL = 1
    ASSERT_EQ(deserialiseGameState(GameStateFields, stream.data(), 157, 1), 1);
    EXPECT_EQ(getGameState("AUTOPILOT_OK"), 1u);
    EXPECT_EQ(getGameState("KNOW_QS_PORTAL"), 1u);
    EXPECT_EQ(getGameState("SYS_VISITED_00"), 0u);
    EXPECT_EQ(getGameState("REV_5_PAD"), 0u);

    // The stream holds 0 for this row, so a 3 that survives shows the refused load wrote nothing
    // to it.
    setGameState("RINDAK_VISITS", 3);
    LogCapture log;
    EXPECT_EQ(deserialiseGameState(GameStateFields, stream.data(), 156, 1), 0);
    EXPECT_EQ(getGameState("RINDAK_VISITS"), 3u);
    EXPECT_TRUE(log.contains("less bytes available than expected"));
}

// Story values wider than their rows: counters and flags keep their
// largest storable value, bit sets the bits their rows hold; all ten
// rainbow worlds survive a save.
TEST_F(GameStateStreamTest, StoryValuesWiderThanTheirRowsSurviveASave)
{
    // Both ways of narrowing are told apart: the counter 9 in 2 bits loads as 3, where masking
    // would give 1, while the bit set 0x15 in 4 bits loads as 0x5, where the largest value would
    // be 0xF.
    const struct {
        const char* name;
        uint32_t value, loaded;
    } kCases[] = {
        {"TALKING_PET_VISITS", 255, 7},  // 3 bits
        {"TALKING_PET_VISITS", 8, 7},    // once wrapped round to 0
        {"RINDAK_VISITS", 7, 7},
        {"FENLIM_DISTRESS", 9, 3},       // 2 bits
        {"RAINBOW_WORLD0", 0xFF, 0xFF},
        {"RAINBOW_WORLD1", 0x03, 0x03},  // the ninth and tenth rainbow worlds
        {"LANDER_SHIELDS", 0x15, 0x05},  // a bit set keeps its own bits
        {"FENLIM_KNOW_MASK", 0x10 | 0x5, 0x5},  // 4 bits
        {"KNOW_QS_PORTAL", 0x10000 | 0x8001, 0x8001},  // 16 bits
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.value);
        setGameState(c.name, static_cast<int>(c.value));
        uint8_t* buf = nullptr;
        uint32_t size = 0;
        serialiseGameState(GameStateFields, &buf, &size);
        setGameState(c.name, 0);
        ASSERT_EQ(deserialiseGameState(GameStateFields, buf, size, GAME_STATE_REVISION), 1);
        std::free(buf);
        EXPECT_EQ(getGameState(c.name), c.loaded);
        // Each case starts from zero, as each save writes the whole table and one name is used
        // twice.
        setGameState(c.name, 0);
    }
}

}  // namespace

}  // namespace game_state_fields_test
