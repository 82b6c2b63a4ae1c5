/*
 * Computes what the scan screen shows and allows: sweep colours and timing, cursor movement and
 * blink, dispatch checks, panel texts and starting points. The caller owns the state that lasts
 * between calls, the landing cursor and the life slots, while g_scanWorld is shared by the whole
 * program. A cursor move changes only position and move time; the blink call then notices the new
 * map point and restarts, and the wake time is read from the nextBlink it leaves. Both panel
 * builders use the same conversion and format helpers.
 */
#include "game/world/planet_scan.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// Zeroed at start, so its three function pointers are null until the world is filled in.
ScanWorld g_scanWorld{};

ScanKindLook ScanKindLookOf(int kind)
{
    switch (kind) {
    case SCAN_MINERALS:
        return {{255, 0, 0, 255}, {156, 0, 0, 255}, 325};
    case SCAN_ENERGY:
        return {{255, 255, 255, 255}, {99, 99, 99, 255}, 326};
    // Life shares this branch with every other number, SCAN_NONE included.
    default:
        return {{0, 255, 0, 255}, {0, 115, 0, 255}, 327};
    }
}

Color ScannedNodeColor(int c, int kind)
{
    c = std::clamp(c, 0, 7);
    // Fades the channels the final colour lacks: 255 at c = 0, 255 - 109 = 146 at c = 3, and 0 at
    // c = 7. The end colours are cyan, red and magenta, separate from the sweep colours of
    // ScanKindLookOf.
    const auto fade = static_cast<uint8_t>(255 - c * 255 / 7);
    switch (kind) {
    case SCAN_MINERALS:
        return {fade, 255, 255, 255};
    case SCAN_ENERGY:
        return {255, fade, fade, 255};
    case SCAN_LIFE:
        return {255, fade, 255, 255};
    default:
        return {255, 255, 255, 255};
    }
}

int ScanSweepEndRow(bool planetTexture, int f) { return (planetTexture ? 84 : 76) << f; }

uint32_t ScanSweepStepTicks(bool planetTexture, int f)
{
    // The divisors are the unshifted rows of ScanSweepEndRow and should change with them. Whole
    // division gives 17 or 19 ticks at factor 2, and 20 or 22 otherwise.
    return (f == 2 ? 1470u : 1725u) / (planetTexture ? 84u : 76u);
}

uint32_t ScanSweepRedrawTicks(int f) { return f == 2 ? 14 : 20; }

int FirstScanMenuItem(bool textMenu3do, bool shielded, bool gasGiant)
{
    return textMenu3do && (shielded || gasGiant) ? SCAN_ITEM_LEAVE : SCAN_ITEM_ALL;
}

namespace {

// The signed difference keeps the order right when the tick counter wraps: now = 5 and when =
// 0xFFFFFFF0 differ by 21, so the time has come. It holds while the two are less than 2^31 ticks
// apart.
bool Reached(uint32_t now, uint32_t when) { return static_cast<int32_t>(now - when) >= 0; }

}  // namespace

bool MoveLandingCursor(LandingCursor& c, const CursorKeys& keys, uint32_t now, int f, int mapWidth)
{
    // A nextMove of 0 means no wait is running.
    if (c.nextMove != 0 && !Reached(now, c.nextMove))
        return false;
    int step = 1 << f;
    const bool direction = keys.up || keys.down || keys.left || keys.right;
    if (direction && keys.next)
        step *= 3;
    // The width is not shifted by f, unlike the height and the step, so mapWidth must come in
    // already scaled.
    const int width = 4 * mapWidth;
    const int height = 268 << f;
    int x = c.x, y = c.y;
    if (keys.left)
        x -= 4 * step;
    if (keys.right)
        x += 4 * step;
    x = ((x % width) + width) % width;
    int dy = 0;
    if (keys.up)
        dy -= 4 * step;
    if (keys.down)
        dy += 4 * step;
    // A vertical step that would leave the map is dropped whole, not shortened: at y = 4 a tripled
    // step of 12 upwards does nothing.
    if (y + dy >= 0 && y + dy < height)
        y += dy;
    // A blocked or cancelled move starts no wait, so the next key acts at once.
    if (x == c.x && y == c.y)
        return false;
    c.x = x;
    c.y = y;
    c.nextMove = now + 21;
    return true;
}

namespace {

bool FramesOftenEnough(const LandingFrames& frames)
{
    return frames.every > 0 && frames.every <= kLandingBlinkTicks;
}

}  // namespace

uint8_t BlinkLandingCursor(LandingCursor& c, uint32_t now, const LandingFrames& frames)
{
    const int mx = CursorMapX(c), my = CursorMapY(c);
    // The initial -1 matches no map point, so the first call also lands here. Level 0 reverses the
    // step before it is used, which is why -2 leads to a rise.
    if (mx != c.blinkX || my != c.blinkY) {
        c.blinkX = mx;
        c.blinkY = my;
        c.blinkLevel = 0;
        c.blinkStep = -2;
        c.nextBlink = now + kLandingBlinkTicks;
    }
    bool step = Reached(now, c.nextBlink);
    if (FramesOftenEnough(frames)) {
        // With frames at 100 and 140, a step due at 115 is taken at 100 (15 against 25 ticks),
        // while one due at 125 waits for 140. A tie goes to the present frame.
        if (frames.now)
            step = static_cast<int32_t>(c.nextBlink - now) <= static_cast<int32_t>(frames.next - c.nextBlink);
        else if (step)
            step = Reached(now, c.nextBlink + kLandingBlinkTicks);
    }
    if (step) {
        // Steps of 2 hit 0 and 26 exactly, which this reversal relies on; another step size must
        // divide 26 or the level would run past the ends.
        if (c.blinkLevel == 0 || c.blinkLevel == 26)
            c.blinkStep = -c.blinkStep;
        c.blinkLevel += c.blinkStep;
        // Added to the due time, not to now, so a step taken late does not shift the later ones.
        c.nextBlink += kLandingBlinkTicks;
        // Fallen behind (the game stood still): the grid starts again.
        if (Reached(now, c.nextBlink))
            c.nextBlink = now + kLandingBlinkTicks;
    }
    // Spreads a five-bit level over eight bits by repeating its top bits at the bottom: 26 gives
    // 208 | 6 = 214, the brightest grey reached.
    const int v = (c.blinkLevel >> 2) | (c.blinkLevel << 3);
    return static_cast<uint8_t>(std::min(v, 255));
}

uint32_t LandingCursorWakeBy(const LandingCursor& c, const LandingFrames& frames)
{
    if (frames.every == 0)
        return c.nextBlink;
    // With frames further apart than the shade steps, the earlier of the two times wins.
    if (FramesOftenEnough(frames) || static_cast<int32_t>(frames.next - c.nextBlink) <= 0)
        return frames.next;
    return c.nextBlink;
}

int LanderCost(int gravity) { return std::min(2 * std::max(gravity, 0), 300); }

LanderRefusal CheckLanderDispatch(bool shielded, bool gasGiant, int32_t fuel, int cost, int landers, int crew)
{
    // The order decides which refusal is reported when several apply; fuel equal to the cost is
    // enough.
    if (shielded || gasGiant)
        return LANDER_NO_SURFACE;
    if (fuel < cost)
        return LANDER_NO_FUEL;
    if (landers <= 0)
        return LANDER_NO_LANDER;
    if (crew <= 0)
        return LANDER_NO_CREW;
    return LANDER_OK;
}

int LanderFuelLineMode(int32_t fuelLeft, int32_t distanceToSol)
{
    if (fuelLeft < distanceToSol)
        return 5;
    if (fuelLeft - distanceToSol < 500)
        return 4;
    return 0;
}

std::string FormatHundredths(long value, const char* unit)
{
    char buf[64];
    // Three digits in all up to 9999, with further decimals cut, not rounded: 999 reads 9.99 and
    // 1239 reads 12.3.
    if (value < 1000)
        std::snprintf(buf, sizeof buf, "%ld.%02ld%s", value / 100, value % 100, unit);
    else
        std::snprintf(buf, sizeof buf, "%ld.%ld%s", value / 100, value / 10 % 10, unit);
    return buf;
}

std::string FormatDayLength(long value, bool longDay, const char* unit)
{
    char buf[64];
    // Long days come in tenths and others in hundredths, so longDay must follow the same limit of
    // 2400 as DayLengthValue.
    if (longDay)
        std::snprintf(buf, sizeof buf, "%ld.%ld%s", value / 10, value % 10, unit);
    else
        std::snprintf(buf, sizeof buf, "%ld.%02ld%s", value / 100, value % 100, unit);
    return buf;
}

long WorldMassHundredths(int density, int radius)
{
    // In 64 bits: the cube of a large radius does not fit in 32.
    const int64_t r = radius;
    // The 5000 rounds to the nearest hundredth: density 100 and radius 100 give 1005000 / 10000 =
    // 100, shown as 1.00. The result is at least 1, so no world shows a mass of zero.
    const int64_t mass = (static_cast<int64_t>(density) * (r * r * r / 100) + 5000) / 10000;
    return static_cast<long>(std::max<int64_t>(mass, 1));
}

// 240 gives 100 hundredths (1.00), and 2400 gives 100 tenths (10.0). Only the long branch rounds
// to nearest.
long DayLengthValue(int d) { return d >= 2400 ? (d + 12) / 24 : d * 10 / 24; }

std::vector<PlanetDataLine> PlanetDataLines(const ScanWorldFacts& w, GameStringFn str)
{
    // A missing lookup function or string becomes empty text, so the formatting below never
    // receives a null pointer.
    auto S = [&](int n) {
        const char* s = str ? str(n) : nullptr;
        return s ? s : "";
    };
    char buf[96];
    std::vector<PlanetDataLine> out;
    const bool gas = w.atmosphere == 65535;
    // Divides by 512 with rounding, so a radius of 512 reads 1.00. The product is taken in 64 bits
    // because a large radius times 100 would overflow 32.
    out.push_back({620, FormatHundredths(static_cast<long>((int64_t(w.orbitRadius) * 100 + 256) >> 9), S(621)), 0});
    if (gas)
        out.push_back({622, S(623), 0});
    else if (w.atmosphere == 0)
        out.push_back({622, S(624), 0});
    else
        out.push_back({622, FormatHundredths(long(w.atmosphere) * 2, S(625)), 0});
    std::snprintf(buf, sizeof buf, "%d%s c", w.temperature, "\xC2\xB0");
    out.push_back({626, buf, 3});
    // A gas giant counts as having weather here, though it gets no tectonics class below. Classes
    // are stored from 0 and shown from 1.
    if (w.atmosphere != 0) {
        std::snprintf(buf, sizeof buf, "%s %u", S(629), unsigned(w.weather + 1));
        out.push_back({627, buf, 2});
    } else {
        out.push_back({627, S(628), 2});
    }
    if (gas) {
        out.push_back({630, S(628), 1});
    } else {
        std::snprintf(buf, sizeof buf, "%s %u", S(629), unsigned(w.tectonics + 1));
        out.push_back({630, buf, 1});
    }
    out.push_back({631, FormatHundredths(WorldMassHundredths(w.density, w.radius), S(632)), 0});
    out.push_back({633, FormatHundredths(w.radius, S(632)), 0});
    out.push_back({634, FormatHundredths(std::max(w.gravity, 1), S(635)), 0});
    out.push_back({636, FormatDayLength(DayLengthValue(w.dayLength), w.dayLength >= 2400, S(637)), 0});
    std::snprintf(buf, sizeof buf, "%d%s", std::abs(w.tilt), "\xC2\xB0");
    out.push_back({638, buf, 0});
    return out;
}

// The values keep the order of PlanetDataLines, and having no labels they are told apart by
// position alone.
std::vector<std::string> PlanetDataIconValues(const ScanWorldFacts& w)
{
    static const char kWorld[] = "\xE2\x99\x81";     // the world glyph after each number
    static const char kInfinity[] = "\xE2\x88\x9E";
    static const char kDegree[] = "\xC2\xB0";
    char buf[64];
    std::vector<std::string> out;
    const bool gas = w.atmosphere == 65535;
    out.push_back(FormatHundredths(static_cast<long>((int64_t(w.orbitRadius) * 100 + 256) >> 9), kWorld));
    out.push_back(gas ? std::string(kInfinity) : FormatHundredths(long(w.atmosphere) * 2, kWorld));
    std::snprintf(buf, sizeof buf, "%d%s", w.temperature, kDegree);
    out.push_back(buf);
    std::snprintf(buf, sizeof buf, "<%u>", w.atmosphere == 0 ? 0u : unsigned(w.weather + 1));
    out.push_back(buf);
    std::snprintf(buf, sizeof buf, "<%u>", gas ? 0u : unsigned(w.tectonics + 1));
    out.push_back(buf);
    out.push_back(FormatHundredths(WorldMassHundredths(w.density, w.radius), kWorld));
    out.push_back(FormatHundredths(w.radius, kWorld));
    out.push_back(FormatHundredths(std::max(w.gravity, 1), kWorld));
    out.push_back(FormatDayLength(DayLengthValue(w.dayLength), w.dayLength >= 2400, kWorld));
    std::snprintf(buf, sizeof buf, "%d%s", std::abs(w.tilt), kDegree);
    out.push_back(buf);
    return out;
}

// The kinds are the hazard numbers of PlanetDataLine. Yellow begins at class 2, the first with a
// nonzero chance in the plain hazard tables of lander_rules.cpp.
Color HazardColor(int kind, const ScanWorldFacts& w)
{
    const Color plain{123, 0, 206, 255}, yellow{123, 123, 0, 255}, red{255, 0, 0, 255};
    switch (kind) {
    case 1:
        return w.tectonics >= 5 ? red : w.tectonics >= 2 ? yellow : plain;
    case 2:
        return w.weather >= 4 ? red : w.weather >= 2 ? yellow : plain;
    case 3:
        return w.temperatureClass > 4 ? red : w.temperatureClass >= 2 ? yellow : plain;
    default:
        return plain;
    }
}

// Five frames per category after the first eight: category 3 starts at 3 * 5 + 8 = 23.
int MineralFirstFrame(int category) { return (category & 7) * 5 + 8; }

// Keeps 8 pixels clear of each edge: a width of 243 gives x from 8 to 234. A side of 16 or less
// uses its middle, which also avoids a remainder by zero.
void LifeStartPoint(uint32_t r1, uint32_t r2, int W, int H, int f, int* x, int* y)
{
    uint32_t r, s;
    if (f == 2) {
        r = r2 & 0xFFFF;
        s = r2 >> 16;
    } else {
        r = r1 & 0xFF;
        s = (r1 >> 8) & 0xFF;
    }
    *x = W > 16 ? static_cast<int>(r % uint32_t(W - 16)) + 8 : W / 2;
    *y = H > 16 ? static_cast<int>(s % uint32_t(H - 16)) + 8 : H / 2;
}

const CreatureTable& BaseCreatureTable(void)
{
    static const CreatureTable kTable = {{
        {0x00, 0x11}, {0x00, 0x16}, {0x40, 0x13}, {0x80, 0x35}, {0x00, 0xa2}, {0x12, 0x21}, {0x15, 0x58},
        {0x50, 0x22}, {0x92, 0x83}, {0xd4, 0xfa}, {0x64, 0x33}, {0x25, 0x12}, {0x62, 0x22}, {0xa8, 0x64},
        {0xe2, 0xc9}, {0x78, 0x13}, {0x39, 0x11}, {0xb0, 0x87}, {0x79, 0x2f}, {0x71, 0x11}, {0x52, 0x26},
        {0x59, 0x24}, {0x40, 0x58}, {0xc0, 0x11}, {0x12, 0x11}, {0xf8, 0xff},
    }};
    return kTable;
}

CreatureTable CreatureTableForDifficulty(int difficulty)
{
    // Works on a copy, so the shared base table stays as it is. The replacement bytes match those
    // in CreatureTraitsOf; at difficulty 2 they give kind 23 a speed class, so CreatureRoams
    // becomes true for it.
    CreatureTable t = BaseCreatureTable();
    if (difficulty == 2) {
        t.kind[23][0] = 0xD8;
        t.kind[23][1] = 0x55;
    } else if (difficulty == 1) {
        t.kind[25][0] = 0xD0;
        t.kind[25][1] = 0x8F;
    }
    return t;
}

int LifeSlotFor(LifeSlots& slots, int species, bool* isNew)
{
    if (isNew)
        *isNew = false;
    // Known species are looked for before any free slot, or one species could take two. The
    // species must not be negative, since -1 marks a free slot.
    for (int i = 0; i < 3; ++i)
        if (slots.species[i] == species)
            return i;
    for (int i = 0; i < 3; ++i)
        if (slots.species[i] < 0) {
            slots.species[i] = species;
            if (isNew)
                *isNew = true;
            return i;
        }
    return -1;
}
