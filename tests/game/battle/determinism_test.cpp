// The same battle gives the same state every frame: twice in one process and
// once more in a second process; one bit of the seed changes it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "battle_harness.h"
#include "graphics/frames/drawable.h"
#include "core/options/option_globals.h"
#include "game/battle/battle_loop.h"
#include "game/state/game_sound.h"
#include "media/sound/music_speech.h"
#include "media/sound/sound_resources.h"

namespace determinism_test {

namespace {

using battletest::BattleRun;
using battletest::BattleSetup;

BattleSetup ComputerBattle(uint32_t seed)
{
    BattleSetup s;
    s.seed = seed;
    s.sides[0].species = SPECIES_TESSARINE;
    s.sides[1].species = SPECIES_QUENDEL;
    s.maxFrames = 400;
    return s;
}

std::string HashesText(const BattleRun& run)
{
    std::string text;
    for (uint32_t h : run.hashes) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%08x\n", h);
        text += buf;
    }
    return text;
}

class BattleDeterminism : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(battletest::OpenBattleContent()); }
};

TEST_F(BattleDeterminism, SameSeedSameHashEveryFrameInOneProcess)
{
    const BattleRun a = battletest::RunHeadlessBattle(ComputerBattle(12345));
    const BattleRun b = battletest::RunHeadlessBattle(ComputerBattle(12345));
    ASSERT_GT(a.frames, 50);
    ASSERT_EQ(a.hashes.size(), b.hashes.size());
    for (size_t i = 0; i < a.hashes.size(); ++i)
        ASSERT_EQ(a.hashes[i], b.hashes[i]) << "frame " << i;
}

TEST_F(BattleDeterminism, OneBitOfTheSeedChangesTheBattle)
{
    const BattleRun a = battletest::RunHeadlessBattle(ComputerBattle(12345));
    const BattleRun b = battletest::RunHeadlessBattle(ComputerBattle(12345 ^ 1));
    EXPECT_NE(a.hashes.front(), b.hashes.front());
    EXPECT_NE(HashesText(a), HashesText(b));
}

// The state the frame checksum leaves out, folded in after every frame: each
// element's frame and image set, and each ship's crew, energy, facing and
// counters.
std::vector<uint32_t> g_fullHashes;

void HashFullState(int)
{
    uint32_t state;
    Crc32_begin(&state);
    HashBattleState(&state);
    for (Element* e = FirstElement(); e; e = NextElement(e)) {
        Crc32_addU16(&state, uint16_t(e->currentFrame ? GetFrameNumber(e->currentFrame) : 0xFFFF));
        Crc32_addU16(&state, uint16_t(e->collisionControl.stamp.frame ? GetFrameNumber(e->collisionControl.stamp.frame) : 0xFFFF));
        if (const StarShip* s = (e->stateFlags & EF_SHIP) ? e->owner : nullptr) {
            Crc32_addU16(&state, s->crew);
            Crc32_addU16(&state, s->facing);
            Crc32_addByte(&state, s->energyCounter);
            Crc32_addByte(&state, s->weaponCounter);
            Crc32_addByte(&state, s->specialCounter);
        }
    }
    g_fullHashes.push_back(Crc32_end(state));
}

// The battle zoom (step or smooth) is a display setting of each player's
// own. With a side controlled over the network both ends let the view follow
// a lone ship alike, and the battle must not depend on the zoom at all:
// frame checksums and the fuller state alike every frame.
TEST_F(BattleDeterminism, TheZoomSettingDoesNotChangeANetplayBattle)
{
    struct Case {
        uint32_t seed, first, second;
    } cases[] = {
        // The Sorvane's blasts measure their picture, which the zoom used to
        // swap for a smaller one.
        {1303, SPECIES_SORVANE, SPECIES_EARTHLING},
        {1320, SPECIES_SORVANE, SPECIES_FENLIMBOP},
        {2413, SPECIES_BORTAXI, SPECIES_SORVANE},
        {977, SPECIES_CORVATH, SPECIES_XANDREL},
    };
    for (const Case& c : cases) {
        BattleSetup s;
        s.seed = c.seed;
        s.sides[0].species = c.first;
        s.sides[1].species = c.second;
        s.maxFrames = 1500;
        s.networkSide1 = true;
        s.afterFrame = HashFullState;
        BattleRun runs[2];
        std::vector<uint32_t> full[2];
        const int32_t zooms[2] = {0, 3};
        for (int k = 0; k < 2; ++k) {
            g_fullHashes.clear();
            s.zoom = zooms[k];
            runs[k] = battletest::RunHeadlessBattle(s);
            full[k] = g_fullHashes;
        }
        g_fullHashes.clear();
        SCOPED_TRACE(testing::Message() << "species " << c.first << " against " << c.second);
        ASSERT_GT(runs[0].frames, 100);
        ASSERT_EQ(runs[0].hashes.size(), runs[1].hashes.size());
        for (size_t f = 0; f < runs[0].hashes.size(); ++f)
            ASSERT_EQ(runs[0].hashes[f], runs[1].hashes[f]) << "parted at frame " << f;
        ASSERT_EQ(full[0].size(), full[1].size());
        for (size_t f = 0; f < full[0].size(); ++f)
            ASSERT_EQ(full[0][f], full[1][f]) << "the fuller state parted at frame " << f;
        EXPECT_EQ(runs[0].shipsLeft[0], runs[1].shipsLeft[0]);
        EXPECT_EQ(runs[0].shipsLeft[1], runs[1].shipsLeft[1]);
    }
}

// The child prints the hashes of the battle; the parent compares them with
// its own run.
TEST_F(BattleDeterminism, SecondProcessGivesTheSameHashes)
{
    if (const char* out = std::getenv("VRN_BATTLE_HASH_OUT")) {
        const BattleRun run = battletest::RunHeadlessBattle(ComputerBattle(777));
        FILE* f = std::fopen(out, "w");
        ASSERT_NE(f, nullptr);
        std::fputs(HashesText(run).c_str(), f);
        std::fclose(f);
        return;
    }
    const std::string path = testing::TempDir() + "battle_hashes.txt";
    std::remove(path.c_str());
    const std::string self = std::string(VRN_BINARY_DIR) + "/tests/game_tests";
    const std::string command = "VRN_BATTLE_HASH_OUT=" + path + " timeout 60 " + self +
                                " --gtest_filter=BattleDeterminism.SecondProcessGivesTheSameHashes >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    FILE* f = std::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    std::string child;
    char buf[64];
    while (std::fgets(buf, sizeof buf, f))
        child += buf;
    std::fclose(f);
    const BattleRun mine = battletest::RunHeadlessBattle(ComputerBattle(777));
    EXPECT_EQ(child, HashesText(mine));
}

}  // namespace

namespace {

// What an earlier screen or conversation of the same process may leave
// behind, and how to take it away again.
struct Leftover {
    const char* name;
    void (*leave)();
    void (*undo)();
};

MusicHandle* g_leftMusic = nullptr;
int32_t g_keptZoom = 0;

const Leftover kLeftovers[] = {
    // Music still streaming from the screen before, which the battle does
    // not stop with the music off: the wait after a ship's death is for the
    // victory ditty only.
    {"MusicStillStreamingFromTheScreenBefore",
     [] {
         g_leftMusic = AcquireMusic("music.battle");
         StartMusicStream(g_leftMusic, true, 1);
     },
     [] {
         HaltMusicStream(MUSIC_ANY);
         ReleaseMusic(g_leftMusic);
         g_leftMusic = nullptr;
     }},
    // The setup menu's smooth battle zoom (its catalogue default), which
    // its tests used to leave set: the battle then hashed otherwise from
    // frame 132 on while one ship was alone.
    {"SmoothZoomChosenInTheSetupMenu",
     [] {
         g_keptZoom = g_optSmoothMelee;
         g_optSmoothMelee = 3;
     },
     [] { g_optSmoothMelee = g_keptZoom; }},
};

class BattleAfterLeftovers : public testing::TestWithParam<Leftover> {
protected:
    void SetUp() override { ASSERT_TRUE(battletest::OpenBattleContent()); }
};

TEST_P(BattleAfterLeftovers, PlaysAsItDidBefore)
{
    // Short enough that ships die and the next ones come in.
    BattleSetup s = ComputerBattle(31);
    const BattleRun before = battletest::RunHeadlessBattle(s);
    ASSERT_GT(before.frames, 100);
    GetParam().leave();
    const BattleRun after = battletest::RunHeadlessBattle(s);
    GetParam().undo();
    ASSERT_EQ(after.frames, before.frames);
    for (size_t f = 0; f < before.hashes.size(); ++f)
        ASSERT_EQ(after.hashes[f], before.hashes[f]) << "parted at frame " << f;
}

INSTANTIATE_TEST_SUITE_P(Battle, BattleAfterLeftovers, testing::ValuesIn(kLeftovers),
                         [](const testing::TestParamInfo<Leftover>& i) { return std::string(i.param.name); });

}  // namespace

}  // namespace determinism_test
