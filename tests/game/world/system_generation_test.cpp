// System generation: whole systems pinned by golden hashes (the same from
// every compiler and flag set), the physical-data and node rules, the
// pickers and the placers, and the guards against empty systems.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "game/state/velocity.h"
#include "game/world/ip_geometry.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "system_fixture.h"

namespace system_generation_test {

namespace {

using planettest::SystemTest;

// A running 64-bit hash over bytes. Each byte is mixed in by xor and then a multiplication, so the
// order of the Put calls matters as much as the values. Changing the start value, the multiplier
// or the order changes the golden hashes below.
struct Hash {
    uint64_t h = 1469598103934665603ull;
    void Add(const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ b[i]) * 1099511628211ull;
    }
    template <class T>
    void Put(T v)
    {
        // The bytes of the value as it lies in memory go in, so a field that changes its width
        // changes the hash even if its number stays the same.
        Add(&v, sizeof v);
    }
};

void HashWorld(Hash& h, const WorldDesc& w)
{
    h.Put(w.seed);
    h.Put(w.type);
    h.Put(w.moonCount);
    h.Put(w.orbitRadius);
    h.Put(w.x);
    h.Put(w.y);
    h.Put(w.angle);
    // What the game keeps of the orbit speed: the integer positions on the
    // orbit at a table of dates (the speed's last bit is not pinned).
    for (long double days : {0.0L, 1.0L, 37.5L, 365.25L, 4000.0L, 36524.0L}) {
        // The date is in days. Several dates, up to a hundred years of 365.24 days, let a small
        // error in speed grow until it moves the integer position.
        const IpPoint at = OrbitingPlanetPosition(w, days);
        h.Put(at.x);
        h.Put(at.y);
    }
}

void HashWorldData(Hash& h, const WorldData& d)
{
    // Hashed field by field and not as one block, since the struct also holds a pointer to its
    // planet type, whose value may differ from run to run.
    h.Put(d.starEnergy);
    h.Put(d.intensity);
    h.Put(d.tilt);
    h.Put(d.tectonics);
    h.Put(d.weather);
    h.Put(d.density);
    h.Put(d.radius);
    h.Put(d.gravity);
    h.Put(d.temperature);
    h.Put(d.dayLength);
    h.Put(d.atmosphere);
    h.Put(d.lifeChance);
    h.Put(d.mineralSeed);
    h.Put(d.lifeSeed);
}

void HashNodes(Hash& h, SystemVisit* v, WorldDesc* w)
{
    // Asking for ALL_NODES with no node to fill gives the count. The loops below then ask for the
    // nodes one at a time, the way a single node is looked up.
    const uint16_t minerals = v->generators->makeMineralNodes(v, w, ALL_NODES, nullptr);
    const uint16_t life = v->generators->makeLifeNodes(v, w, ALL_NODES, nullptr);
    h.Put(minerals);
    h.Put(life);
    for (uint16_t n = 0; n < minerals; ++n) {
        // Cleared first, so that bytes the generator does not write still have a fixed value when
        // the whole node is hashed.
        SurfaceNode node{};
        v->generators->makeMineralNodes(v, w, n, &node);
        h.Put(node);
    }
    for (uint16_t n = 0; n < life; ++n) {
        SurfaceNode node{};
        v->generators->makeLifeNodes(v, w, n, &node);
        h.Put(node);
    }
}

// Everything a visit can make of the star: the planets, every planet's moons,
// and the physical data and nodes of every world.
uint64_t HashSystem(SystemVisit* v)
{
    Hash h;
    v->generators->makePlanets(v);
    // The sun is a world like the others here, so its moonCount is the number of planets.
    h.Put(v->sun.moonCount);
    for (int p = 0; p < v->sun.moonCount; ++p)
        HashWorld(h, v->planets[p]);
    for (int p = 0; p < v->sun.moonCount; ++p) {
        WorldDesc* planet = &v->planets[p];
        // Moons go into one array that the next planet's moons overwrite, so they must be hashed
        // before the loop moves on.
        GenerateMoons(v, planet);
        for (int m = 0; m < planet->moonCount; ++m)
            HashWorld(h, v->moons[m]);
        // There is one worldData slot for the visit. It has to be filled for a world before that
        // world's data and nodes are hashed, so these three calls stay together and in this order.
        v->generators->makeWorldData(v, planet);
        HashWorldData(h, v->worldData);
        HashNodes(h, v, planet);
        for (int m = 0; m < planet->moonCount; ++m) {
            v->generators->makeWorldData(v, &v->moons[m]);
            HashWorldData(h, v->worldData);
            HashNodes(h, v, &v->moons[m]);
        }
    }
    return h.h;
}

TEST_F(SystemTest, WholeSystemsMatchTheirGoldenHashes)
{
    // The last row uses factor 2, and others vary the seed type and custom seed, one of them
    // negative.
    struct Case {
        uint8_t color, size;
        int16_t x, y;
        int32_t seedType, customSeed;
        int factor;
        uint64_t hash;
    };
    // clang-format off
    const Case cases[] = {
        {YELLOW_BODY, DWARF_STAR, 1752, 1450, 0, 0, 0, 0x0ba2a619e73c02abull},
        {BLUE_BODY, GIANT_STAR, 0, 0, 0, 0, 0, 0xe6560cdd21f1e4c8ull},
        {GREEN_BODY, SUPER_GIANT_STAR, 9999, 9999, 0, 0, 0, 0xf90051cad4b7b309ull},
        {ORANGE_BODY, DWARF_STAR, 4125, 812, 0, 0, 0, 0xcc72ac0213222cc7ull},
        {RED_BODY, GIANT_STAR, 2854, 6791, 0, 0, 0, 0x238bc37d814e1315ull},
        {WHITE_BODY, DWARF_STAR, 7000, 3000, 0, 0, 0, 0x03af2b29452bf1fcull},
        {RED_BODY, DWARF_STAR, 5230, 5230, 1, 0, 0, 0x9116a2d926095a2eull},
        {BLUE_BODY, SUPER_GIANT_STAR, 333, 8888, 2, 123456, 0, 0xe356d2b9b755d27bull},
        {YELLOW_BODY, GIANT_STAR, 6100, 120, 2, -77, 0, 0xbe08907253608db6ull},
        {GREEN_BODY, DWARF_STAR, 1752, 1450, 0, 0, 2, 0x074486e34ec707afull},
    };
    // clang-format on
    bool print = std::getenv("VRN_PRINT_GOLDEN") != nullptr;
    for (const Case& c : cases) {
        // The options are set before UseStar, because UseStar already computes the star's seed and
        // draws from it.
        g_optSeedType = c.seedType;
        g_optCustomSeed = c.customSeed;
        ResolutionFactor = c.factor;
        UseStar(MakeStarType(c.color, c.size), c.x, c.y);
        const uint64_t first = HashSystem(&visit_);
        // UseStar clears the visit and seeds again, so the second hash differs if anything outside
        // the visit carried over from the first.
        UseStar(MakeStarType(c.color, c.size), c.x, c.y);
        EXPECT_EQ(HashSystem(&visit_), first) << "a second visit of " << c.x << "," << c.y;
        // With the variable set, the hashes are printed in the form the table uses and are not
        // compared with it. The check of the second visit still runs.
        if (print)
            std::printf("0x%016llxull\n", static_cast<unsigned long long>(first));
        else
            EXPECT_EQ(first, c.hash) << "star " << c.x << "," << c.y << " seed type " << c.seedType;
    }
}

}  // namespace

namespace {

using planettest::SystemTest;

TEST_F(SystemTest, PlanetsAreSortedInnerFirstAndKeepTheirSeeds)
{
    for (int16_t x : {10, 2000, 4321, 9000}) {
        UseStar(MakeStarType(BLUE_BODY, DWARF_STAR), x, int16_t(9999 - x));
        MakePlanets();
        const int n = visit_.sun.moonCount;
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 9);
        for (int i = 0; i < n; ++i) {
            const WorldDesc& p = visit_.planets[i];
            // The seed is the position: y in the upper 16 bits and x in the lower. The casts to
            // uint16_t keep a negative x from spreading its sign over the y half: x = -2 and y = 3
            // give 0x0003FFFE.
            EXPECT_EQ(p.seed, (uint32_t(uint16_t(p.y)) << 16) | uint16_t(p.x)) << "planet " << i;
            // Types from 50 on, the gas giants, start at 768 and the others at 256. The mask drops
            // the top bit of the type before the comparison.
            EXPECT_GE(p.orbitRadius, (p.type & 127) >= 50 ? 768 : 256);
            EXPECT_LE(p.orbitRadius, MAX_PLANET_RADIUS);
            if (i > 0) {
                // Equal radii are allowed; the order just may not go down.
                EXPECT_LE(visit_.planets[i - 1].orbitRadius, p.orbitRadius);
            }
        }
    }
}

TEST_F(SystemTest, PlanetTypesFollowTheStarColour)
{
    // Colour 3 allows 5-6, 16-27, 41-58 only.
    for (int16_t x = 100; x < 9000; x += 700) {
        UseStar(MakeStarType(RED_BODY, GIANT_STAR), x, 77);
        MakePlanets();
        for (int i = 0; i < visit_.sun.moonCount; ++i) {
            const int t = visit_.planets[i].type;
            EXPECT_TRUE((t >= 5 && t <= 6) || (t >= 16 && t <= 27) || t >= 41) << t;
            EXPECT_NE(t, 32);
            EXPECT_NE(t, 33);
        }
    }
}

// A type draw whose low byte is 255 is rejected even for an allowed type:
// the next draw gives the type.
TEST_F(SystemTest, ATypeDrawWithLowByte255IsRejected)
{
    // Blue stars allow the small types 0-18 and 27-28.
    auto allowed = [](uint32_t r) {
        // The type comes from bits 8 to 15, the rejection from bits 0 to 7. A draw of 0x1EFF has
        // the byte 30, so type 30 % 29 = 1, which blue allows, yet its low byte of 255 rejects it.
        const uint32_t t = ((r >> 8) & 255) % 29;
        return t <= 18 || t >= 27;
    };
    // Looks for a generator state whose first two draws prove the rule. Both types must be
    // allowed, so that the low byte is the one reason to reject the first, and they must differ,
    // or the result would not show which draw was used.
    uint32_t state = 1, first = 0, second = 0;
    for (;; ++state) {
        RandomGen_seed(g_systemRandom, state);
        first = RandomGen_next(g_systemRandom);
        second = RandomGen_next(g_systemRandom);
        if ((first & 255) == 255 && allowed(first) && (second & 255) != 255 && allowed(second) &&
            ((first >> 8) & 255) % 29 != ((second >> 8) & 255) % 29)
            break;
    }
    UseStar(MakeStarType(BLUE_BODY, DWARF_STAR), 1, 1);
    // UseStar gives parents to the planets alone, and these moons are filled without
    // GenerateMoons.
    for (WorldDesc& m : visit_.moons)
        m.parent = &visit_.planets[0];
    // Seeded after UseStar, which seeds the same generator itself. In the other order the state
    // found above would be lost.
    RandomGen_seed(g_systemRandom, state);
    FillOrbits(&visit_, 1, visit_.moons, 0);
    EXPECT_EQ(visit_.moons[0].type, ((second >> 8) & 255) % 29);
}

TEST_F(SystemTest, MoonTypeRangeFollowsTheSeedType)
{
    struct Case {
        int32_t seedType;
        uint8_t parentType;
        int highest;  // exclusive
        uint8_t color;  // one that allows the highest type
    };
    // Under seed type 2 the parent matters: type 10 limits its moons to types below 29, type 52 to
    // types below 50. Under seed type 1 both parents give the same limit of 49.
    const Case cases[] = {{0, 52, 29, YELLOW_BODY}, {1, 10, 49, YELLOW_BODY}, {1, 52, 49, YELLOW_BODY},
                          {2, 10, 29, YELLOW_BODY}, {2, 52, 50, RED_BODY}};
    for (const Case& c : cases) {
        g_optSeedType = c.seedType;
        UseStar(MakeStarType(c.color, DWARF_STAR), 500, 500);
        int seen = 0;
        // 399 seeds with four moons make 1596 moons a row, enough for the highest type to turn up.
        for (uint32_t s = 1; s < 400; ++s) {
            // The parent's type is set again on each pass, since it takes part in choosing the
            // range.
            visit_.planets[0].type = c.parentType;
            visit_.planets[0].moonCount = 4;
            for (WorldDesc& m : visit_.moons)
                m.parent = &visit_.planets[0];
            RandomGen_seed(g_systemRandom, s * 7919);
            FillOrbits(&visit_, 4, visit_.moons, 0);
            for (const WorldDesc& m : visit_.moons) {
                EXPECT_LT(m.type, c.highest) << "seed type " << c.seedType;
                seen = std::max(seen, int(m.type));
            }
        }
        // The limit must be reached as well as kept. Without this check a range that is too narrow
        // would pass.
        EXPECT_EQ(seen, c.highest - 1) << "seed type " << c.seedType << " parent " << int(c.parentType);
    }
}

TEST_F(SystemTest, MoonRadiiAreDistinctStepsAndScaleWithTheFactor)
{
    for (int factor : {0, 1, 2}) {
        ResolutionFactor = factor;
        UseStar(MakeStarType(YELLOW_BODY, DWARF_STAR), 42, 42);
        visit_.planets[0].type = 55;
        for (WorldDesc& m : visit_.moons)
            m.parent = &visit_.planets[0];
        FillOrbits(&visit_, 4, visit_.moons, 0);
        for (int i = 0; i < 4; ++i) {
            // The four moons fill the four steps in order. At factor 2 the first radius is 35 << 2
            // = 140 and the step 20 << 2 = 80, which gives 140, 220, 300 and 380.
            EXPECT_EQ(visit_.moons[i].orbitRadius, (35 << factor) + i * (20 << factor)) << "factor " << factor;
            const WorldDesc& m = visit_.moons[i];
            // Brings the radius back to factor 0, where the position behind the seed is computed.
            const int r = m.orbitRadius >> factor;
            // A full turn is 64 steps, so adding 16, a quarter turn, makes the sine table give the
            // cosine. The shift by 14 removes the table's fixed-point scale.
            const int16_t sx = int16_t(r * SineTable[(m.angle + 16) & 63] >> 14);
            const int16_t sy = int16_t(r * SineTable[m.angle & 63] >> 14);
            EXPECT_EQ(m.seed, (uint32_t(uint16_t(sy)) << 16) | uint16_t(sx)) << "the seed is the same at every factor";
        }
    }
}

TEST_F(SystemTest, OrbitSpeeds)
{
    WorldDesc planet{};
    planet.orbitRadius = 512;
    SetOrbitSpeed(&planet, 0, 0);
    // Speed is in steps of 1/64 turn per day, so one turn in 365.25 days is about 0.175.
    EXPECT_DOUBLE_EQ(planet.orbitSpeed, 64.0 / 365.25);  // one turn a year
    WorldDesc giant{};
    giant.type = 50;
    WorldDesc moon{};
    moon.parent = &giant;
    moon.orbitRadius = 95;
    SetOrbitSpeed(&moon, 1, 1);
    EXPECT_DOUBLE_EQ(moon.orbitSpeed, 2 * 64.0 / 29.0);
    // The minus sign is the retrograde motion. The planet above is given 0, also a multiple of 7,
    // and still moves forward, so the rule does not touch it.
    SetOrbitSpeed(&moon, 1, 14);  // a multiple of 7: retrograde
    EXPECT_DOUBLE_EQ(moon.orbitSpeed, -2 * 64.0 / 29.0);
}

TEST_F(SystemTest, MoonCountsBySizeClass)
{
    UseStar(MakeStarType(YELLOW_BODY, DWARF_STAR), 1, 1);
    visit_.sun.moonCount = 3;
    visit_.planets[0].type = 0;   // small
    visit_.planets[1].type = 30;  // medium
    visit_.planets[2].type = 57;  // gas giant
    RandomGen_seed(g_systemRandom, 99);
    // Draws the same numbers in advance that AssignMoonCounts will use, after which the generator
    // is seeded again. One number belongs to each planet, and the small planet uses up its own
    // even though it gets no moons.
    uint8_t c[3];
    for (uint8_t& b : c)
        b = uint8_t(RandomGen_next(g_systemRandom));
    RandomGen_seed(g_systemRandom, 99);
    AssignMoonCounts(&visit_);
    EXPECT_EQ(visit_.planets[0].moonCount, 0);
    // A low draw gives more moons. A draw of 40 is above 11 but not above 62, so a medium planet
    // gets one moon.
    EXPECT_EQ(visit_.planets[1].moonCount, c[1] <= 11 ? 2 : c[1] <= 62 ? 1 : 0);
    // For a gas giant a draw of 100 is above 62 but not above 126, which gives three moons.
    EXPECT_EQ(visit_.planets[2].moonCount, c[2] <= 62 ? 4 : c[2] <= 126 ? 3 : c[2] <= 190 ? 2 : c[2] <= 228 ? 1 : 0);
}

TEST_F(SystemTest, WorldDataFormulas)
{
    // A gas giant: fixed atmosphere, weather and no life; radius 300..1499.
    UseStar(MakeStarType(YELLOW_BODY, GIANT_STAR), 1, 1);
    WorldDesc& giant = visit_.planets[0];
    giant.type = 54;
    giant.orbitRadius = 2048;
    giant.seed = 1234;
    WorldData d{};
    GenerateWorldData(&d, &giant);
    EXPECT_EQ(d.starEnergy, 2);
    EXPECT_EQ(d.intensity, 15);
    // 15 * 90 * 277 / 3 / IntSqrt(2048 * 10000 / 512) - 273 = 124650 / 200 - 273
    EXPECT_EQ(d.temperature, 124650 / 200 - 273);
    EXPECT_EQ(d.atmosphere, 65535);
    EXPECT_EQ(d.weather, 7);
    EXPECT_EQ(d.lifeChance, -1);
    EXPECT_GE(d.radius, 300);
    EXPECT_LT(d.radius, 1500);
    // Computed from the density and radius of the same result, as both are random within their
    // ranges.
    EXPECT_EQ(d.gravity, d.density * d.radius / 100);
    EXPECT_GE(d.tilt, -90);
    EXPECT_LE(d.tilt, 90);

    // An airless world far out: life chance by the cold rows.
    UseStar(MakeStarType(RED_BODY, DWARF_STAR), 1, 1);
    WorldDesc& rock = visit_.planets[1];
    rock.type = 2;  // quasidegenerate: no atmosphere
    rock.orbitRadius = 7900;
    rock.seed = 77;
    GenerateWorldData(&visit_.worldData, &visit_.planets[1]);
    // energy 0: intensity 1, 8310 / IntSqrt(154296) = 8310 / 392 -> 21 - 273
    EXPECT_EQ(visit_.worldData.temperature, 8310 / 392 - 273);
    EXPECT_EQ(visit_.worldData.atmosphere, 0);
    EXPECT_EQ(visit_.worldData.weather, 0);
    // The two parts are added, so the life chance is -940. Negative values are normal here and are
    // not cut off at zero.
    EXPECT_EQ(visit_.worldData.lifeChance, -1300 + 360);
}

TEST_F(SystemTest, GreenhouseHeatOnlyForTheWorldInOrbit)
{
    UseStar(MakeStarType(WHITE_BODY, GIANT_STAR), 1, 1);
    WorldDesc& p = visit_.planets[0];
    p.type = 38;  // primordial, atmosphere class 2
    p.orbitRadius = 600;
    p.seed = 4242;
    // The same world is computed twice, once into a local struct and once into the visit's own
    // data. The second alone gets the greenhouse heat, so the difference between the two is that
    // heat.
    WorldData scratch{};
    GenerateWorldData(&scratch, &p);
    GenerateWorldData(&visit_.worldData, &p);
    // IntSqrt(600 * 10000 / 512) is 108, and 249300 / 108 = 2308, so the plain temperature is
    // 2035.
    EXPECT_EQ(scratch.temperature, 30 * 90 * 277 / 3 / 108 - 273);
    // Atmosphere class 2 adds 200 << 2 = 800 and a random part of up to half of that, so the world
    // in orbit lies between 2835 and 3235.
    EXPECT_GE(visit_.worldData.temperature, scratch.temperature + (200 << 2));
    EXPECT_LE(visit_.worldData.temperature, scratch.temperature + (200 << 2) + (200 << 2) / 2);
}

TEST_F(SystemTest, MineralNodesStopAtTheAskedNode)
{
    UseStar(MakeStarType(YELLOW_BODY, DWARF_STAR), 1752, 1450);
    MakePlanets();
    // A world with many deposits: oolite has 8 entries of up to 4 nodes.
    WorldDesc& w = visit_.planets[0];
    // The type is changed after the planets are made, so the world data must be computed after
    // this line to match it.
    w.type = 0;
    visit_.generators->makeWorldData(&visit_, &w);
    const uint16_t all = GenerateMinerals(&visit_.worldData, ALL_NODES, nullptr);
    ASSERT_GT(all, 3);
    // Eight entries of up to four nodes give 32 at most, which is also the size of the array
    // below.
    EXPECT_LE(all, 32);
    SurfaceNode nodes[32]{};
    // When one node is asked for and exists, the call returns its own index and not the count.
    for (uint16_t n = 0; n < all; ++n)
        EXPECT_EQ(GenerateMinerals(&visit_.worldData, n, &nodes[n]), n);
    SurfaceNode again{};
    // Node 3 is asked for again after the last one. It can match only if a call starts afresh from
    // the seed and does not go on from where the former call stopped.
    EXPECT_EQ(GenerateMinerals(&visit_.worldData, 3, &again), 3);
    EXPECT_EQ(std::memcmp(&again, &nodes[3], sizeof again), 0) << "nodes come out the same in any order";
    for (uint16_t n = 0; n < all; ++n) {
        EXPECT_GE(nodes[n].x, 8);
        EXPECT_LT(nodes[n].x, 210);
        EXPECT_GE(nodes[n].y, 8);
        EXPECT_LT(nodes[n].y, 67);
        // The low byte is the size of the picture, from 0 to 2. The amount is in the bits above
        // it.
        EXPECT_LE(nodes[n].amountAndSize & 255, 2);
    }
    EXPECT_EQ(visit_.worldData.energySeed, visit_.worldData.mineralSeed);
}

TEST_F(SystemTest, MineralsTakenShrinkTheNodePicture)
{
    UseStar(MakeStarType(BLUE_BODY, SUPER_GIANT_STAR), 5, 5);
    WorldDesc& w = visit_.planets[0];
    w.type = 4;  // treasure: quality 2 deposits
    // MakePlanets is not called here, so the radius and the seed that the world data is computed
    // from are given by hand.
    w.orbitRadius = 3000;
    w.seed = 31337;
    visit_.generators->makeWorldData(&visit_, &w);
    SurfaceNode full{}, emptied{};
    ASSERT_EQ(GenerateMinerals(&visit_.worldData, 0, &full), 0);
    EXPECT_EQ(full.amountAndSize & 255, 2);  // (2 + 2) * 50 + u > 224
    // Records 30 units as already taken from node 0. The same node is then asked for again, with
    // nothing else changed.
    visit_.worldData.nodeState[MINERAL_NODES][0] = 30;
    GenerateMinerals(&visit_.worldData, 0, &emptied);
    EXPECT_EQ(emptied.amountAndSize & 255, 0);
    EXPECT_EQ(emptied.amountAndSize >> 8, full.amountAndSize >> 8) << "the amount stays";
}

TEST_F(SystemTest, LowLifeChanceStillGivesLifeBelowTen)
{
    UseStar(MakeStarType(YELLOW_BODY, DWARF_STAR), 1, 1);
    WorldData d{};
    // Set by hand because GenerateWorldData, which would fill it in, is not run.
    d.planetType = &PlanetTypeTable[13];
    d.lifeChance = 5;
    int withLife = 0, checked = 0;
    for (uint32_t seed = 1; seed < 20000 && checked < 6; ++seed) {
        RandomGen_seed(g_systemRandom, seed);
        // Repeats the first draw GenerateLife makes from this seed, so the test knows the number
        // its decision rests on.
        const uint32_t c = RandomGen_next(g_systemRandom) & 1023;
        d.lifeSeed = seed;
        const uint16_t n = GenerateLife(&d, ALL_NODES, nullptr);
        // The life chance is 5, yet draws up to 9 give life as well: a draw of 7 does and a draw
        // of 10 does not.
        if (c < 10) {
            ++checked;
            withLife += n > 0;
        } else {
            EXPECT_EQ(n, 0) << "draw " << c;
        }
    }
    // Without this the next check would also pass if no low draw had been found, as 0 equals 0.
    EXPECT_EQ(checked, 6);
    EXPECT_EQ(withLife, checked);
    d.planetType = &PlanetTypeTable[50];
    // Close to the top of the 0 to 1023 range, so a zero count comes from the type and not from a
    // poor draw.
    d.lifeChance = 1000;
    EXPECT_EQ(GenerateLife(&d, ALL_NODES, nullptr), 0) << "gas giants have no life";
}

TEST_F(SystemTest, ListedLifeAndEnergyNodes)
{
    WorldData d{};
    d.lifeSeed = 5;
    d.energySeed = 6;
    // The -1 ends the list and is not counted, and a species listed twice gets two nodes.
    const int8_t species[] = {3, 9, 9, -1};
    EXPECT_EQ(GenerateLifeOf(&d, species, ALL_NODES, nullptr), 3);
    SurfaceNode node{};
    EXPECT_EQ(GenerateLifeOf(&d, species, 1, &node), 1);
    EXPECT_EQ(node.kind, 9);
    EXPECT_EQ(GenerateEnergy(&d, 1, 16, 7, ALL_NODES, nullptr), 16);
    EXPECT_EQ(GenerateEnergy(&d, 1, 16, 7, 15, &node), 15);
    EXPECT_EQ(node.kind, 7);
    // With a count of 0 the return value is 0 even though node 0 was asked for, so here 0 does not
    // mean that the node exists.
    EXPECT_EQ(GenerateEnergy(&d, 1, 0, 7, 0, &node), 0);
}

TEST_F(SystemTest, Pickers)
{
    for (uint32_t s = 1; s < 3000; s += 13) {
        // Seeded once per pass; the pickers below go on drawing from the same sequence.
        RandomGen_seed(g_systemRandom, s);
        // The argument selects a range: 1 gives the small types up to 28, 2 the medium ones, 4
        // both of these, 8 medium and large, 16 gas giants, and 0 always gives 0. Types 32 and 33
        // are in none of the ranges checked with both bounds.
        const uint8_t medium = RandomPlanetType(2);
        EXPECT_TRUE((medium >= 29 && medium <= 31) || (medium >= 34 && medium <= 49)) << int(medium);
        const uint8_t any = RandomPlanetType(4);
        EXPECT_TRUE(any <= 31 || (any >= 34 && any <= 49)) << int(any);
        const uint8_t wide = RandomPlanetType(8);
        EXPECT_TRUE((wide >= 29 && wide <= 31) || (wide >= 34 && wide <= 58)) << int(wide);
        EXPECT_GE(RandomPlanetType(16), 50);
        EXPECT_LT(RandomPlanetType(1), 29);
        EXPECT_EQ(RandomPlanetType(0), 0);
        const uint8_t count = RandomPlanetCount(3);
        EXPECT_GE(count, 3);
        EXPECT_LE(count, 9);
        // The argument is the lowest count allowed. Above the maximum of 9 it gives 9, not the
        // argument.
        EXPECT_EQ(RandomPlanetCount(12), 9);
        const uint8_t after = RandomPlanetAfter(4);
        EXPECT_GE(after, 5);
        EXPECT_LE(after, 9);
    }
}

TEST_F(SystemTest, PickersAndPlacersSurviveEmptyRanges)
{
    // Each of these divided by zero before.
    EXPECT_EQ(RandomPlanetAfter(9), 10);
    // With no planet left after the given one, the answer is simply the next number, even far
    // beyond the nine planets a system can have.
    EXPECT_EQ(RandomPlanetAfter(200), 201);
    WorldDesc moonless{};
    EXPECT_EQ(RandomMoonIndex(&moonless), 0);
    UseStar(MakeStarType(YELLOW_BODY, DWARF_STAR), 1, 1);
    // No planets at all: the placers must leave the special world unset and return 0.
    visit_.sun.moonCount = 0;
    MakeGasGiantSpecial(&visit_);
    EXPECT_EQ(visit_.sun.specialPlanet, NO_SPECIAL_WORLD);
    EXPECT_EQ(PlaceTemperatePlanet(&visit_), 0);
    EXPECT_EQ(PullInnerPlanetIn(&visit_), 0);
}

TEST_F(SystemTest, GasGiantSpecialMovesOutward)
{
    UseStar(MakeStarType(YELLOW_BODY, DWARF_STAR), 1, 1);
    visit_.sun.moonCount = 1;
    visit_.planets[0].type = 3;
    // With y left at 0 by UseStar the planet lies directly to the right of the sun, which gives an
    // angle that is easy to check after the move.
    visit_.planets[0].x = 300;
    visit_.planets[0].orbitRadius = 300;
    MakeGasGiantSpecial(&visit_);
    EXPECT_EQ(visit_.sun.specialPlanet, 0);
    EXPECT_GE(visit_.planets[0].type, 50);
    // 300 is inside the smallest orbit of a gas giant, so changing the type forces the planet out
    // to at least 768.
    EXPECT_GE(visit_.planets[0].orbitRadius, 768);
    EXPECT_GT(visit_.planets[0].x, 0) << "it stays at its angle (to the right)";
    EXPECT_EQ(visit_.planets[0].y, 0);
}

TEST_F(SystemTest, TemperatePlanetByStar)
{
    struct Case {
        uint8_t color, size;
        int expect;  // -1: the planet nearest the zone; -2: the last planet; else an index
        int lo, hi;
    };
    const Case cases[] = {
        {YELLOW_BODY, DWARF_STAR, -1, 320, 640}, {RED_BODY, DWARF_STAR, 0, 0, 0},
        {BLUE_BODY, GIANT_STAR, -2, 7936, 7936}, {GREEN_BODY, SUPER_GIANT_STAR, 3, 0, 0},
    };
    for (const Case& c : cases) {
        UseStar(MakeStarType(c.color, c.size), 1, 1);
        visit_.sun.moonCount = 3;
        // Ordered from the inside out, as generated planets are. For the yellow dwarf the planet
        // at 1000 is the nearest to the zone of 320 to 640 and is pulled into it.
        const int16_t radii[3] = {1000, 3000, 6000};
        for (int i = 0; i < 3; ++i)
            visit_.planets[i].orbitRadius = radii[i];
        const uint8_t index = PlaceTemperatePlanet(&visit_);
        if (c.expect == -1) {
            EXPECT_EQ(index, 0);
            EXPECT_GE(visit_.planets[0].orbitRadius, c.lo);
            EXPECT_LE(visit_.planets[0].orbitRadius, c.hi);
        } else if (c.expect == -2) {
            // The last of three planets is chosen and moved from 6000 out to 7936.
            EXPECT_EQ(index, 2);
            EXPECT_EQ(visit_.planets[2].orbitRadius, 7936);
        } else {
            // Here an index is returned and the first planet stays where it was. For the green
            // star it is 3, the number of planets, which is one past the last of them.
            EXPECT_EQ(index, c.expect);
            EXPECT_EQ(visit_.planets[0].orbitRadius, 1000);
        }
    }
}

TEST_F(SystemTest, PullInnerPlanetIntoItsZone)
{
    UseStar(MakeStarType(YELLOW_BODY, DWARF_STAR), 1, 1);
    visit_.sun.specialPlanet = 0;
    visit_.sun.moonCount = 2;
    visit_.planets[0].orbitRadius = 1500;
    visit_.planets[1].orbitRadius = 3000;
    // Returns 1 when the planet was moved. It goes from 1500 to somewhere from 312 to 777, still
    // inside the second planet's orbit.
    ASSERT_EQ(PullInnerPlanetIn(&visit_), 1);
    EXPECT_GE(visit_.planets[0].orbitRadius, 312);
    EXPECT_LT(visit_.planets[0].orbitRadius, 778);
    EXPECT_EQ(PullInnerPlanetIn(&visit_), 0) << "already inside";
}

TEST_F(SystemTest, DefaultNameIsBoundedAndSetsTheBattlePlanet)
{
    UseStar(MakeStarType(YELLOW_BODY, DWARF_STAR), 1, 1);
    visit_.planets[2].type = 44;
    // Fills the name to its last byte with no terminator. strnlen then returns the full size
    // unless MakeDefaultName wrote a terminator within the array.
    std::memset(GlobData.sis.planetName, 'x', sizeof GlobData.sis.planetName);
    MakeDefaultName(&visit_, &visit_.planets[2]);
    EXPECT_LT(strnlen(GlobData.sis.planetName, sizeof GlobData.sis.planetName), sizeof GlobData.sis.planetName);
    // The value stored is the planet's type, 44, and not its index, 2.
    EXPECT_EQ(getGameState("BATTLE_PLANET"), 44u);
}

}  // namespace

}  // namespace system_generation_test
