/*
 * Turns seeds into star systems: planet and moon orbits, world properties, and the minerals, life
 * and energy nodes on a surface. FillOrbits lays out worlds and derives their seeds from their
 * positions, and AssignMoonCounts then sets how many moons the planets have. GenerateMoons and
 * GenerateWorldData later reseed from those seeds, and the node generators from the seeds in
 * WorldData. The functions share the one stream g_systemRandom, so a result depends on the number
 * and order of draws since the last seeding; adding, dropping or moving a draw changes what
 * follows it.
 */
#include "game/world/system_generation.h"

#include <cmath>
#include <cstring>

#include "core/options/option_globals.h"
#include "core/runtime/random.h"
#include "core/runtime/utils.h"
#include "core/startup/startup_globals.h"
#include "game/state/velocity.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"
#include "game/state/star_data.h"

namespace {

uint32_t Draw(void) { return RandomGen_next(g_systemRandom); }
uint16_t Draw16(void) { return uint16_t(Draw()); }

// Both ends are inclusive. A row is padded with {255, 0}, which no type can match because first is
// above last.
struct TypeRange {
    uint8_t first, last;
};

// Planet types a star of each colour allows.
constexpr TypeRange kAllowed[6][6] = {
    {{0, 18}, {27, 31}, {34, 38}, {40, 43}, {50, 58}, {255, 0}},
    {{2, 22}, {27, 31}, {35, 45}, {50, 58}, {255, 0}, {255, 0}},
    {{5, 5}, {7, 7}, {10, 27}, {40, 46}, {48, 58}, {255, 0}},
    {{5, 6}, {16, 27}, {41, 58}, {255, 0}, {255, 0}, {255, 0}},
    {{0, 12}, {27, 31}, {34, 39}, {46, 47}, {50, 58}, {255, 0}},
    {{4, 28}, {35, 38}, {40, 46}, {48, 58}, {255, 0}, {255, 0}},
};

// Gives the threshold FillOrbits compares with a random byte: 0 rejects a type outright, while 255
// accepts it unless the byte is 255 itself.
uint8_t TypeChance(unsigned color, unsigned type)
{
    if (color > 5)
        return 0;
    for (const TypeRange& r : kAllowed[color])
        if (type >= r.first && type <= r.last)
            return 255;
    return 0;
}

// Smallest planet orbit radius by star size, rocky and gas giant.
constexpr int16_t kMinRadius[3][2] = {{256, 768}, {512, 832}, {1024, 2112}};

constexpr uint8_t kStarEnergy[6] = {4, 3, 1, 0, 5, 2};

struct Zone {
    int16_t lo, hi;
};
// Temperate zones by star size (dwarf, giant) and colour; lo 0 hi 0 = none,
// lo -1 = the last planet moves to the edge.
constexpr Zone kTemperate[2][6] = {
    {{860, 1790}, {540, 1150}, {140, 280}, {0, 0}, {1240, 2560}, {320, 640}},
    {{-1, 0}, {-1, 0}, {3410, 7120}, {860, 1800}, {-1, 0}, {7630, 7936}},
};
constexpr Zone kInnerZone[6] = {{853, 1790}, {544, 1151}, {139, 287}, {68, 68}, {1231, 2569}, {312, 778}};

const StarRecord* CurrentStar(void) { return g_currentStar; }
unsigned CurrentStarColor(void) { return CurrentStar() ? StarColorOf(CurrentStar()->type) : 0; }

int PlanetCount(const SystemVisit* v) { return v->sun.moonCount > MAX_PLANETS ? MAX_PLANETS : v->sun.moonCount; }

// Angles count 64 steps to the circle, so adding 16 is a quarter turn and gives x the cosine. The
// shift by 14 removes the fixed-point scale of the sine table.
void PlaceOnOrbit(WorldDesc* w, int32_t radius, int angle)
{
    w->orbitRadius = int16_t(radius);
    w->x = int16_t(radius * SineTable[(angle + 16) & 63] >> 14);
    w->y = int16_t(radius * SineTable[angle & 63] >> 14);
}


// Spacing test that loosens as the caller's retries mount. At first radii must be two bands of 320
// apart: 1000 is in band 3 and 1500 in band 4, too close, while 1600 in band 5 passes. Later more
// than five steps of 64 are enough, and after 131069 retries everything passes, which guarantees
// that the search in FillOrbits ends.
bool TooClose(int32_t a, int32_t b, uint32_t retries)
{
    if (retries < 65535)
        return std::abs((a >> 6) / 5 - (b >> 6) / 5) <= 1;
    if (retries <= 131069)
        return std::abs((a >> 6) - (b >> 6)) <= 5;
    return false;
}

// Moons sit on evenly spaced rings: steps 0 to 3 give 35, 55, 75 and 95 before the resolution
// shift.
int16_t MoonRadiusStep(int i) { return int16_t((35 << ResolutionFactor) + i * (20 << ResolutionFactor)); }

float ScaleSingle(int value, int num, int den)
{
    return static_cast<float>(value) * static_cast<float>(num) / static_cast<float>(den);
}

// Shared exit of the node generators once node number n is made. A null out is allowed, for
// callers that want just the number.
uint16_t NodeReached(SurfaceNode* out, const SurfaceNode& made, uint16_t k)
{
    if (out)
        *out = made;
    return k;
}

}  // namespace

// One colour per 100 degrees, starting at -250: 27 gives 277 / 100 = 2, the third colour, and 150
// or more gives the last. Temperatures just under -250 still give 0, as the division truncates
// toward zero.
Color OrbitColorOfTemperature(int16_t temperature)
{
    static const Color kColors[5] = {{0x00, 0x00, 0x73, 0xFF}, {0x00, 0x31, 0x42, 0xFF}, {0x00, 0x5A, 0x00, 0xFF},
                                     {0x7B, 0x00, 0x00, 0xFF}, {0x7B, 0x42, 0x00, 0xFF}};
    uint16_t index = uint16_t((temperature + 250) / 100);
    return kColors[index >= 5 ? 4 : index];
}

namespace {

// q^1.5 as q·√q: the square root and the product are exact IEEE operations,
// the same on every processor, which the C library's pow is not.
double PowerOneAndAHalf(double q) { return q * std::sqrt(q); }

}  // namespace

// Angle steps per day by Kepler's third law, with a period of 365.25 at radius 512. At 2048 the
// ratio is 4 and its power 8, so the world needs 2922 days for the 64 steps.
double PlanetOrbitSpeed(double radius) { return 64.0 / (PowerOneAndAHalf(radius / 512.0) * 365.25); }

// The argument r matters for moons alone: a multiple of 7 makes the moon run backwards. The moon
// period is 29 on the outermost ring and is halved around parents with a type above 49.
void SetOrbitSpeed(WorldDesc* w, int isMoon, uint16_t r)
{
    if (!isMoon) {
        w->orbitSpeed = PlanetOrbitSpeed(w->orbitRadius);
        return;
    }
    const double outer = MoonRadiusStep(3);
    double speed = 64.0 / (PowerOneAndAHalf(w->orbitRadius / outer) * 29.0);
    if (w->parent && w->parent->type > 49)
        speed *= 2.0;
    if (r % 7 == 0)
        speed = -speed;
    w->orbitSpeed = speed;
}

// Fills the planets of the visit, or moons when first points elsewhere. A count of 254 takes the
// number stored in the sun and 255 draws one; other values are used as they are, up to the array
// limit. For moons, first->parent must already be set, since it selects the range of types. With
// typesGiven the caller has filled in the types, and no draws are spent on them.
void FillOrbits(SystemVisit* v, uint8_t count, WorldDesc* first, int typesGiven)
{
    const bool moons = first != v->planets;
    unsigned n = count;
    if (n == 254)
        n = v->sun.moonCount;
    if (n == 255) {
        uint16_t r;
        // Multiples of 10 are drawn again, which leaves 1 to 9 with equal weight instead of
        // turning 0 into some other count.
        do
            r = Draw16();
        while (r % 10 == 0);
        n = r % 10;
        if (!moons)
            v->sun.moonCount = uint8_t(n);
    }
    const unsigned limit = moons ? MAX_MOONS : MAX_PLANETS;
    if (n > limit)
        n = limit;
    if (n == 0)
        return;

    unsigned typeCount = NUM_PLANET_TYPES;
    if (moons) {
        const WorldDesc* parent = first->parent;
        if (g_optSeedType == 1)
            typeCount = 49;
        else if (g_optSeedType >= 2 && parent && parent->type >= FIRST_GAS_GIANT)
            typeCount = 50;
        else
            typeCount = 29;
    }
    const unsigned color = CurrentStarColor();
    const unsigned size = CurrentStar() ? StarSizeOf(CurrentStar()->type) : 0;
    // Counts over the whole call and isn't reset per planet, so a crowded system moves on to the
    // looser spacing rules for its remaining planets.
    uint32_t retries = 0;
    for (unsigned i = 0; i < n; ++i) {
        WorldDesc* w = first + i;
        if (!typesGiven) {
            uint32_t r;
            do {
                r = Draw();
                // The type comes from the second byte and the acceptance test from the lowest, so
                // one draw serves both.
                w->type = uint8_t(((r >> 8) & 255) % typeCount);
            } while ((r & 255) >= TypeChance(color, w->type));
        }
        int32_t radius;
        if (!moons) {
            // The lower limit depends on the type, so the type has to be settled before the
            // radius. The radius then falls between this limit and 7935.
            const int32_t min = kMinRadius[size > 2 ? 2 : size][(w->type & 127) >= FIRST_GAS_GIANT ? 1 : 0];
            for (;;) {
                radius = int32_t(Draw16() % uint32_t(7936 - min)) + min;
                bool clear = true;
                for (int j = int(i) - 1; j >= 0; --j)
                    if (TooClose(radius, first[j].orbitRadius, retries)) {
                        clear = false;
                        break;
                    }
                if (clear)
                    break;
                ++retries;
            }
        } else {
            // Rings are not shared. There are four of them, so the search ends only while one is
            // still free, which requires a moon count of at most four.
            for (;;) {
                radius = MoonRadiusStep(int(Draw() & 3));
                bool clear = true;
                for (unsigned j = 0; j < i; ++j)
                    clear = clear && first[j].orbitRadius != radius;
                if (clear)
                    break;
            }
            w->moonCount = 0;
        }
        // One draw serves twice: the low six bits are the angle and the high half decides the
        // direction of a moon.
        const uint32_t r = Draw();
        w->angle = uint16_t(r & 63);
        PlaceOnOrbit(w, radius, w->angle);
        if (moons) {
            // The seed is built from the position without the resolution shift, so a moon has the
            // same seed, and thus the same surface, at any resolution.
            const int32_t seedRadius = radius >> ResolutionFactor;
            const int16_t sx = int16_t(seedRadius * SineTable[(w->angle + 16) & 63] >> 14);
            const int16_t sy = int16_t(seedRadius * SineTable[w->angle & 63] >> 14);
            w->seed = (uint32_t(uint16_t(sy)) << 16) | uint16_t(sx);
        } else {
            w->seed = (uint32_t(uint16_t(w->y)) << 16) | uint16_t(w->x);
        }
        SetOrbitSpeed(w, moons, uint16_t(r >> 16));
    }
    // Sorts from the innermost outwards after all draws are made. Whole records are swapped, so
    // type, seed and speed stay with their orbit. MakeGasGiantSpecial and PullInnerPlanetIn rely
    // on this order.
    for (unsigned i = 0; i < n; ++i)
        for (unsigned j = n - 1; j > i; --j)
            if (first[j].orbitRadius < first[i].orbitRadius) {
                const WorldDesc t = first[i];
                first[i] = first[j];
                first[j] = t;
            }
}

// Spends one draw per planet, even on those that can't have moons, so the stream doesn't depend on
// the planet types. For a gas giant a byte of 150 falls in 127 to 190 and gives 2 moons. Returns
// the count of the last planet, or 0 without planets.
uint8_t AssignMoonCounts(SystemVisit* v)
{
    uint8_t last = 0;
    for (int i = 0; i < PlanetCount(v); ++i) {
        const uint8_t c = uint8_t(Draw());
        const PlanetType& t = PlanetTypeTable[(v->planets[i].type & 127) % NUM_PLANET_TYPES];
        uint8_t moons = 0;
        switch (PlanetSizeClassOf(t)) {
        case MEDIUM_ROCKY_WORLD: moons = c <= 11 ? 2 : c <= 62 ? 1 : 0; break;
        case GAS_GIANT: moons = c <= 62 ? 4 : c <= 126 ? 3 : c <= 190 ? 2 : c <= 228 ? 1 : 0; break;
        default: break;
        }
        v->planets[i].moonCount = last = moons;
    }
    return last;
}

// Reseeding from the planet makes its moons independent of what was generated before. The planet's
// moonCount must be set by now. Parents are set on all moon slots before makeMoons runs, because
// FillOrbits reads the parent of the first one.
void GenerateMoons(SystemVisit* v, WorldDesc* planet)
{
    RandomGen_seed(g_systemRandom, planet->seed);
    for (int i = 0; i < MAX_MOONS; ++i) {
        WorldDesc& m = v->moons[i];
        m.parent = planet;
        if (i < planet->moonCount)
            m.color = planet->color;
    }
    v->generators->makeName(v, planet);
    v->generators->makeMoons(v, planet);
}

// Derives the properties in a fixed order from the world's own seed. Temperature comes early
// because the atmosphere and the chance of life depend on it, and density and radius must precede
// gravity.
void GenerateWorldData(WorldData* d, const WorldDesc* world)
{
    const SystemVisit* v = g_systemVisit;
    RandomGen_seed(g_systemRandom, world->seed);
    const unsigned color = CurrentStarColor();
    d->starSize = v->sun.type;
    if (color <= 5)
        d->starEnergy = kStarEnergy[color];
    switch (d->starSize) {
    case DWARF_STAR: d->intensity = uint16_t(d->starEnergy + 1); break;
    case GIANT_STAR: d->intensity = uint16_t(5 * d->starEnergy + 5); break;
    default: d->intensity = uint16_t(20 * d->starEnergy + 20); break;
    }
    const PlanetType& type = PlanetTypeTable[(world->type & 127) % NUM_PLANET_TYPES];
    d->planetType = &type;
    // A moon is heated according to its planet's distance from the star, not its own small orbit.
    d->orbitRadius = world->parent == &v->sun || !world->parent ? world->orbitRadius : world->parent->orbitRadius;

    // The root is 100 at radius 512 and grows with the square root of the distance. A dwarf star
    // of energy 4 has intensity 5, which gives 41550 / 100 - 273 = 142 there and 41550 / 200 - 273
    // = -66 at radius 2048. Raising a root of 0 to 1 avoids a division by zero.
    uint32_t root = IntSqrt(static_cast<uint32_t>(d->orbitRadius * 10000 / 512));
    if (root == 0)
        root = 1;
    int16_t t = int16_t(int32_t(uint32_t(d->intensity) * 90u * 277u / 3u / root) - 273);
    // Greenhouse warming applies to the visit's own worldData alone; another buffer gets the bare
    // temperature and skips the draw as well. With 142 degrees and a shift of 1 the rise is 400
    // plus 0 to 200. Below -40 the rise is 0, but the draw is still spent.
    if (d == &v->worldData && HasAtmosphere(type)) {
        const int shift = type.airClass >> 4;
        uint16_t g = 0;
        if (t >= 100)
            g = uint16_t(200 << shift);
        else if (t >= -40)
            g = uint16_t(20 << shift);
        t = int16_t(uint16_t(t) + g + uint16_t(Draw16() % uint16_t(g / 2 + 1)));
    }
    d->temperature = t;

    static const uint16_t kBase[6] = {20, 33, 60, 100, 150, 200};
    static const uint16_t kBonus[6] = {1, 1, 3, 5, 7, 10};
    const unsigned dc = (type.airClass & 15) > 5 ? 5 : type.airClass & 15;
    // Varies the density around its class value: for a base of 100 the result is 100 + 5 - (0 to
    // 9), so 96 to 105.
    d->density = uint16_t(kBase[dc] + kBonus[dc] - Draw16() % (kBase[dc] / 10));

    const uint8_t size = PlanetSizeClassOf(type);
    if (size == SMALL_ROCKY_WORLD)
        d->radius = uint16_t(Draw16() % 13 + 25);
    else if (size == MEDIUM_ROCKY_WORLD)
        d->radius = uint16_t(Draw16() % 38 + 75);
    else
        d->radius = uint16_t(Draw16() % 1200 + 300);

    if (size == GAS_GIANT) {
        d->dayLength = uint16_t(Draw16() % 80 + 80);
    } else if (uint8_t(Draw()) % 10 != 0) {
        d->dayLength = uint16_t(Draw16() % 150 + 150);
    } else {
        // About one rocky world in ten turns very slowly. Folding the draw below 48000 gives 12000
        // to 59999, which still fits in 16 bits.
        uint16_t u = Draw16();
        if (u >= 48000)
            u = uint16_t(u - 48000);
        d->dayLength = uint16_t(u + 12000);
    }
    d->gravity = uint16_t(uint32_t(d->density) * d->radius / 100);

    // Ten draws of 0 to 18 add up to -90 to 90, with values near 0 far more likely than the
    // extremes.
    int tilt = -90;
    for (int i = 0; i < 10; ++i)
        tilt += Draw16() % 19;
    d->tilt = int16_t(tilt);

    // The cap at 255 keeps the shifted result in 0 to 7; a base of 100 gives 100 to 195, so levels
    // 3 to 6.
    unsigned m = type.tectonicsBase + Draw16() % 96;
    if (m > 255)
        m = 255;
    d->tectonics = uint16_t(m >> 5);

    if (size == GAS_GIANT) {
        d->atmosphere = 65535;
        d->weather = 7;
        d->lifeChance = -1;
        return;
    }
    int atmosphereClass = HasAtmosphere(type) ? type.airClass >> 4 : -1;
    // The thinnest air class is lost in the cold. This also means the first row of kCold isn't
    // reached, so p is at least 32 and the reduction for far orbits can't make it negative.
    if (atmosphereClass == 0 && t < -40)
        atmosphereClass = -1;
    uint16_t a = 0;
    if (atmosphereClass < 0) {
        d->atmosphere = 0;
        d->weather = 0;
    } else {
        struct Air {
            int p, a, s;
        };
        static const Air kCold[3] = {{0, 0, 1}, {32, 10, 6}, {64, 75, 38}};
        static const Air kMild[3] = {{32, 10, 6}, {64, 75, 38}, {128, 200, 101}};
        static const Air kHot[3] = {{64, 75, 38}, {128, 200, 101}, {192, 2500, 1251}};
        const int c = atmosphereClass > 2 ? 2 : atmosphereClass;
        Air air = t < -40 ? kCold[c] : t <= 100 ? kMild[c] : kHot[c];
        // Since weather is p divided by 32, this moves it by exactly one level: mild air of class
        // 1 close to the star goes from 64 to 96, level 3.
        if (d->orbitRadius <= 1023)
            air.p += 32;
        else if (d->orbitRadius >= 5632)
            air.p -= 32;
        a = uint16_t(air.a + Draw16() % air.s);
        d->weather = uint16_t(air.p >> 5);
        d->atmosphere = a;
    }
    int life;
    if (t < -151)
        life = -300;
    else if (t < -51)
        life = -100;
    else if (t < 0)
        life = 100;
    else if (t <= 49)
        life = 300;
    else if (t <= 149)
        life = 50;
    else if (t <= 249)
        life = -100;
    else if (t <= 499)
        life = -400;
    else
        life = -800;
    if (d->atmosphere != 0) {
        if (a <= 14)
            life += 100;
        else if (a <= 29)
            life += 200;
        else if (a <= 99)
            life += 300;
        else if (a <= 999)
            life += 150;
        else if (a > 2499)
            life -= 100;
    } else if (t < -151) {
        life = -1300;
    } else if (t < -51) {
        life = -1100;
    } else if (t < 0) {
        life = -900;
    } else {
        life -= 1000;
    }
    // GenerateLife compares this with a draw of 0 to 1023. The best case, 0 to 49 degrees with an
    // atmosphere of 30 to 99, gives 300 + 300 + 360 = 960.
    d->lifeChance = int16_t(life + 360);
}

// Takes both coordinates from one draw. They are picked on a reference map with a margin of 8 and
// scaled to the actual map afterwards, so a window size or lander style changes the scale but not
// the relative place: x 100 on a width of 210 becomes 115 on 243.
void RandomSurfaceLocation(SurfaceNode* node)
{
    const uint32_t r = Draw();
    const int refW = g_optPlanetTexture ? 242 : 210;
    const int refH = g_optPlanetTexture ? 75 : 67;
    int mapW = WindowType == 1 ? 210 : 243;
    if (g_optLanderStyle != 1)
        mapW -= 33;
    int x = int((r & 255) % unsigned(refW - 16)) + 8;
    int y = int(((r >> 8) & 255) % unsigned(refH - 16)) + 8;
    if (mapW != refW)
        x = int(ScaleSingle(x, mapW, refW));
    if (refH != 67)
        y = int(ScaleSingle(y, 67, refH));
    node->x = int16_t(x << ResolutionFactor);
    node->y = int16_t(y << ResolutionFactor);
}

namespace {

// Makes nodes in sequence until number n, counted from 0, is reached; that node goes to out and n
// is returned. If n is past the end, out is untouched and the result is the number of nodes, at
// most MAX_NODES. Earlier nodes must be generated too, as their draws determine the later ones.
uint16_t MineralNodes(WorldData* d, uint16_t n, SurfaceNode* out, bool forced, uint8_t forcedCount,
                      uint8_t forcedElement, uint8_t forcedQuality)
{
    RandomGen_seed(g_systemRandom, d->mineralSeed);
    SurfaceNode node{};
    uint16_t k = 0;
    bool replaced = false;
    for (int i = 0; i < 8; ++i) {
        const Deposit& dep = d->planetType->deposits[i];
        uint8_t element = dep.element;
        unsigned quality = dep.qualityAndMax >> 4;
        unsigned count = uint8_t(Draw()) % ((dep.qualityAndMax & 15) + 1u);
        // The forced deposit takes the place of the first one whose count came out as 0. If none
        // did, the planet keeps its own deposits and the forced values go unused.
        if (forced && !replaced && count == 0) {
            replaced = true;
            count = forcedCount;
            element = forcedElement;
            quality = forcedQuality;
        }
        for (unsigned j = 0; j < count; ++j) {
            const int amount = int((d->starSize + quality) * 50 + Draw16() % 100);
            // What was already taken from node n, in units of 10, shrinks its size class but not
            // the loads in the high byte. An amount of 180 with 4 taken leaves 140, so class 0,
            // while the high byte stays 180 / 10 + 1 = 19. The state of n is read for earlier
            // nodes too, which is harmless because they are discarded.
            int left = n < MAX_NODES ? amount - 10 * d->nodeState[MINERAL_NODES][n] : amount;
            if (left < 0)
                left = 0;
            const uint16_t size = left <= 149 ? 0 : left <= 224 ? 1 : 2;
            RandomSurfaceLocation(&node);
            node.amountAndSize = uint16_t(((amount / 10 + 1) << 8) | size);
            node.kind = element;
            if (k >= n)
                return NodeReached(out, node, k);
            if (++k == MAX_NODES)
                return k;
        }
    }
    return k;
}

}  // namespace

uint16_t GenerateMinerals(WorldData* d, uint16_t n, SurfaceNode* node)
{
    return MineralNodes(d, n, node, false, 0, 0, 0);
}

uint16_t GenerateMineralsWith(WorldData* d, uint16_t n, SurfaceNode* node, uint8_t forcedCount,
                              uint8_t forcedElement, uint8_t forcedQuality)
{
    return MineralNodes(d, n, node, true, forcedCount, forcedElement, forcedQuality);
}

uint16_t GenerateLife(WorldData* d, uint16_t n, SurfaceNode* out)
{
    RandomGen_seed(g_systemRandom, d->lifeSeed);
    if (PlanetSizeClassOf(*d->planetType) == GAS_GIANT)
        return 0;
    const int c = int(Draw() & 1023);
    // Life appears when the draw is below the chance. With a chance of 9 or less, even a negative
    // one, draws of 0 to 9 still succeed, a floor of 10 in 1024.
    if (c >= d->lifeChance && (c >= 10 || d->lifeChance > 9))
        return 0;
    SurfaceNode node{};
    uint16_t k = 0;
    // One to three groups of one species, each with 1 to 10 creatures. The low byte of a draw
    // picks the species and the high byte the count; two groups may share a species.
    const unsigned groups = uint8_t(Draw()) % 3 + 1;
    for (unsigned g = 0; g < groups; ++g) {
        const uint16_t u = Draw16();
        const uint16_t species = (u & 255) % 23;
        const unsigned count = ((u >> 8) % 10) + 1;
        for (unsigned j = 0; j < count; ++j) {
            RandomSurfaceLocation(&node);
            node.kind = species;
            node.amountAndSize = 0;
            if (k >= n)
                return NodeReached(out, node, k);
            if (++k == MAX_NODES)
                return k;
        }
    }
    return k;
}

// Places one creature per entry of a list that must end with a negative value. Follows the same
// convention for n and the result as GenerateLife, but ignores the chance of life and the gas
// giant test.
uint16_t GenerateLifeOf(WorldData* d, const int8_t* species, uint16_t n, SurfaceNode* out)
{
    RandomGen_seed(g_systemRandom, d->lifeSeed);
    SurfaceNode node{};
    uint16_t k = 0;
    for (; species[k] >= 0 && k < MAX_NODES; ++k) {
        RandomSurfaceLocation(&node);
        node.kind = uint16_t(species[k]);
        node.amountAndSize = 0;
        if (k >= n)
            return NodeReached(out, node, k);
    }
    return k;
}

// The index which selects the mineral, energy or life seed, and anything outside 0 to 2 falls back
// to the energy seed. Returns n when that node exists, otherwise count.
uint16_t GenerateEnergy(WorldData* d, int which, uint16_t count, uint16_t kind, uint16_t n, SurfaceNode* out)
{
    const uint32_t seeds[3] = {d->mineralSeed, d->energySeed, d->lifeSeed};
    RandomGen_seed(g_systemRandom, seeds[which < 0 || which > 2 ? 1 : which]);
    SurfaceNode node{};
    for (uint16_t k = 0; k < count; ++k) {
        RandomSurfaceLocation(&node);
        node.amountAndSize = 0;
        node.kind = kind;
        if (k >= n)
            return NodeReached(out, node, k);
    }
    return count;
}

uint16_t MakeOneEnergyNode(SystemVisit* v, WorldDesc*, uint16_t n, SurfaceNode* node)
{
    return GenerateEnergy(&v->worldData, 1, 1, 0, n, node);
}

uint16_t MakeSixteenEnergyNodes(SystemVisit* v, WorldDesc*, uint16_t n, SurfaceNode* node)
{
    return GenerateEnergy(&v->worldData, 1, 16, 0, n, node);
}

// Unpacks a location with x in the low half and y in the high half, for nodes at a fixed place
// instead of a drawn one.
int MakeNodeRecord(SurfaceNode* node, uint16_t kind, uint16_t amount, uint32_t location)
{
    node->x = int16_t(location & 0xFFFF);
    node->y = int16_t(location >> 16);
    node->amountAndSize = amount;
    node->kind = kind;
    return 1;
}

// Steps back from the tilt member to the WorldData around it, so the pointer must refer to that
// member and not to a copy of the value. Density and radius must already be set; the formula
// matches the one in GenerateWorldData.
uint16_t ComputeGravity(const int16_t* tiltField)
{
    const WorldData* d = reinterpret_cast<const WorldData*>(reinterpret_cast<const char*>(tiltField) -
                                                            offsetof(WorldData, tilt));
    return uint16_t(uint32_t(d->density) * d->radius / 100);
}

// The lowest set flag among those tested wins, and one draw is spent even if none is set. The
// additions skip types 32 and 33: with flag 2, remainders 0 to 2 give 29 to 31 and 3 to 18 give 34
// to 49.
uint8_t RandomPlanetType(unsigned flags)
{
    const uint32_t r = Draw();
    if (flags & 1)
        return uint8_t(r % 29);
    if (flags & 2) {
        const uint32_t a = r % 19;
        return uint8_t(a <= 2 ? a + 29 : a + 31);
    }
    if (flags & 4) {
        const uint32_t a = r % 48;
        return uint8_t(a < 32 ? a : a + 2);
    }
    if (flags & 8) {
        const uint32_t a = r % 28;
        return uint8_t(a <= 2 ? a + 29 : a + 31);
    }
    if (flags & 16)
        return uint8_t(r % 9 + 50);
    return 0;
}

uint8_t RandomGemType(void)
{
    static const uint8_t kTypes[3] = {34, 39, 47};
    return kTypes[Draw() % 3];
}

uint8_t RandomDustType(void)
{
    static const uint8_t kTypes[3] = {23, 24, 5};
    return kTypes[Draw() % 3];
}

uint8_t RandomTemperateType(void)
{
    static const uint8_t kTypes[4] = {38, 42, 43, 37};
    return kTypes[Draw() & 3];
}

uint8_t RandomGasGiantType(void) { return uint8_t(Draw() % 9 + 50); }

// Gives a count from min to 9, with min first brought into 1 to 9: a min of 3 yields 3 + (0 to 6).
uint8_t RandomPlanetCount(unsigned min)
{
    const unsigned lo = min == 0 ? 1 : min <= 9 ? min : 9;
    return uint8_t(lo + Draw() % (10 - lo));
}

uint8_t RandomPlanetAfter(unsigned index)
{
    // Drawn before the test so that the stream advances equally for any index. An index of 5 gives
    // 6 to 9.
    const uint32_t r = Draw();
    if (index >= 9)  // no planet can follow the ninth: the next index, without a modulo by zero
        return uint8_t(index + 1);
    return uint8_t(index + 1 + r % (9 - index));
}

uint8_t RandomMoonIndex(const WorldDesc* world)
{
    const uint32_t r = Draw();
    return world->moonCount == 0 ? 0 : uint8_t(r % world->moonCount);
}

// Picks among the planets at radius 768 or beyond, using the current seed value instead of a draw.
// Because the planets are sorted, all those after the first match qualify as well. If there is
// none, any planet may be chosen, and it is moved outwards at its old angle. Its seed stays as
// FillOrbits made it.
void MakeGasGiantSpecial(SystemVisit* v)
{
    const uint32_t s = RandomGen_getSeed(g_systemRandom);
    const int count = PlanetCount(v);
    if (count == 0)
        return;
    int first = -1;
    for (int i = 0; i < count && first < 0; ++i)
        if (v->planets[i].orbitRadius >= 768)
            first = i;
    const int special = first >= 0 ? first + int(s % uint32_t(count - first)) : int(s % uint32_t(count));
    v->sun.specialPlanet = uint8_t(special);
    WorldDesc* w = &v->planets[special];
    w->type = RandomPlanetType(16);
    if (w->orbitRadius < 768) {
        const int32_t radius = RandomInRange(768, 7936, s);
        PlaceOnOrbit(w, radius, AngleFromDelta(w->x, w->y));
        SetOrbitSpeed(w, 0, 1);
    }
}

// Returns the index of the planet that ends up in the temperate zone. A supergiant or an unknown
// colour gives the planet count, which is not a valid index, and a star without a zone gives 0
// with nothing moved.
uint8_t PlaceTemperatePlanet(SystemVisit* v)
{
    const uint32_t s = RandomGen_getSeed(g_systemRandom);
    const int count = PlanetCount(v);
    const unsigned size = CurrentStar() ? StarSizeOf(CurrentStar()->type) : 0;
    const unsigned color = CurrentStarColor();
    if (size >= SUPER_GIANT_STAR || color > 5)
        return uint8_t(count);
    if (count == 0)
        return 0;
    const Zone zone = kTemperate[size][color];
    if (zone.lo == 0 && zone.hi == 0)
        return 0;
    if (zone.lo < 0) {
        WorldDesc* w = &v->planets[count - 1];
        w->angle = uint16_t(s & 63);
        PlaceOnOrbit(w, 7936, w->angle);
        w->orbitSpeed = PlanetOrbitSpeed(7936);
        return uint8_t(count - 1);
    }
    const int mid = (zone.lo + zone.hi) / 2;
    int best = 0;
    for (int i = 1; i < count; ++i)
        if (std::abs(v->planets[i].orbitRadius - mid) <= std::abs(v->planets[best].orbitRadius - mid))
            best = i;
    WorldDesc* w = &v->planets[best];
    if (w->orbitRadius >= zone.lo && w->orbitRadius <= zone.hi)
        return uint8_t(best);
    // A planet outside the zone goes to the half nearer to it: with a zone of 860 to 1790 the
    // middle is 1325, so a planet at 600 is given the range 860 to 1325.
    const int32_t radius = w->orbitRadius < zone.lo ? RandomInRange(zone.lo, mid, s) : RandomInRange(mid, zone.hi, s);
    w->angle = uint16_t(s & 63);
    PlaceOnOrbit(w, radius, w->angle);
    w->orbitSpeed = PlanetOrbitSpeed(radius);
    return uint8_t(best);
}

// Moves the first planet into the inner zone of the star's colour, provided it is the special one.
// Returns 1 when it was moved and 0 when it stayed, including when it was already in the zone.
int PullInnerPlanetIn(SystemVisit* v)
{
    const int count = PlanetCount(v);
    if (v->sun.specialPlanet != 0 || count == 0)
        return 0;
    const unsigned color = CurrentStarColor();
    if (color > 5)
        return 0;
    int lo = kInnerZone[color].lo, hi = kInnerZone[color].hi;
    const int outer = count >= 2 ? v->planets[1].orbitRadius : 0;
    if (g_optSeedType >= 2 && color == RED_BODY) {
        lo = 139;
        hi = 287;
        // Trims the zone to stay 320 inside the second planet: with that one at 500, the range 139
        // to 287 becomes 139 to 180.
        if (count >= 2 && hi + 319 >= outer && lo + 320 < outer)
            hi = outer - 320;
    }
    WorldDesc* w = &v->planets[0];
    if (w->orbitRadius >= lo && w->orbitRadius <= hi)
        return 0;
    if (color == RED_BODY && g_optSeedType < 2)
        return 0;
    // An empty zone would make the modulo below divide by zero or work on a wrapped range.
    if (hi <= lo)
        return 0;
    const uint32_t r = Draw();
    const int radius = int(uint16_t(r) % unsigned(hi - lo)) + lo;
    // The move is dropped if it would put the first planet at or past the second, which keeps the
    // planets in order. The draw has been spent by then.
    if ((g_optSeedType < 2 || count > 1) && count > 1 && radius >= outer)
        return 0;
    w->angle = uint16_t(r & 63);
    PlaceOnOrbit(w, radius, w->angle);
    w->orbitSpeed = PlanetOrbitSpeed(radius);
    return 1;
}
