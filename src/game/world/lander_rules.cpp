/*
 * Turns the conditions of a lander excursion into numbers: callers pass in facings, classes, loads
 * and random values and get back chances, speeds, amounts or a small result struct. Nothing is
 * remembered between calls; what changes is the holds or scatter list the caller hands over. Both
 * pickup functions let Take decide how much fits before they touch the holds. Mineral pickups also
 * feed the scatter list, whose entries the scatter functions turn into node numbers, amounts and
 * picture sizes.
 */
#include "game/world/lander_rules.h"

#include "core/runtime/random.h"
#include "game/state/velocity.h"

namespace {

// Filled by position: speedDivisor, turnWait, shotWait, capacity, mapWidth. Reordering the
// struct's fields would silently mix these values up.
const LanderStyle kStyle3do = {10, 3, 14, 50, 243};
const LanderStyle kStylePc = {14, 1, 10, 64, 210};

const uint8_t kTectonicsChance[8] = {0, 0, 3, 6, 12, 24, 48, 96};
const uint8_t kWeatherChance[8] = {0, 0, 3, 6, 9, 18, 36, 72};
const uint8_t kTemperatureChance[8] = {0, 0, 3, 6, 12, 36, 72, 144};
// Ascending bounds, one fewer than the entries of kTemperatureChance, so the class counted from
// them (0 to 7) can index that table directly.
const int kTemperatureSteps[7] = {50, 100, 150, 250, 350, 550, 800};

// Packed bits, unpacked in CreatureTraitsOf. BaseCreatureTable in planet_scan.cpp holds the same
// bytes, so a change belongs in both.
const uint8_t kCreatureTable[CREATURE_KINDS][2] = {
    {0x00, 0x11}, {0x00, 0x16}, {0x40, 0x13}, {0x80, 0x35}, {0x00, 0xa2}, {0x12, 0x21}, {0x15, 0x58},
    {0x50, 0x22}, {0x92, 0x83}, {0xd4, 0xfa}, {0x64, 0x33}, {0x25, 0x12}, {0x62, 0x22}, {0xa8, 0x64},
    {0xe2, 0xc9}, {0x78, 0x13}, {0x39, 0x11}, {0xb0, 0x87}, {0x79, 0x2f}, {0x71, 0x11}, {0x52, 0x26},
    {0x59, 0x24}, {0x40, 0x58}, {0xc0, 0x11}, {0x12, 0x11}, {0xf8, 0xff},
};
const uint8_t kAttackChance[4] = {0, 6, 13, 26};
const int kCreatureSpeeds[4] = {0, 16, 32, 57};

int ClampIndex(int v) { return v < 0 ? 0 : v > 7 ? 7 : v; }

int32_t Wrap(int32_t v, int32_t size)
{
    // The remainder keeps the sign of v, so -5 with size 972 stays -5 and needs the size added to
    // become 967.
    v %= size;
    return v < 0 ? v + size : v;
}

}  // namespace

const LanderStyle& LanderStyleOf(bool pcStyle) { return pcStyle ? kStylePc : kStyle3do; }

int32_t SurfaceWidth(bool pcStyle, int windowType, int factor)
{
    // At factor 0 the 3DO style gives 243 * 4 = 972 units, or 210 * 4 = 840 with window type 1.
    int w = LanderStyleOf(pcStyle).mapWidth - (windowType == 1 ? 33 : 0);
    return int32_t(w) << factor << 2;
}

int32_t SurfaceHeight(int factor) { return int32_t(67) << factor << 2; }

int TemperatureHazardClass(int temperature)
{
    int n = 0;
    for (int step : kTemperatureSteps)
        if (temperature >= step)
            ++n;
    return n;
}

HazardChances HazardChancesOf(int tectonics, int weather, int temperature, bool extended)
{
    int t = ClampIndex(tectonics);
    int w = ClampIndex(weather);
    HazardChances c;
    // The extended rule touches class 1 alone, lifting its chance from 0 to 1; lava has no such
    // exception.
    c.earthquake = (extended && t == 1) ? 1 : kTectonicsChance[t];
    c.lightning = (extended && w == 1) ? 1 : kWeatherChance[w];
    c.lava = kTemperatureChance[TemperatureHazardClass(temperature)];
    return c;
}

int LanderMineralCapacity(bool pcStyle, bool improvedCargo, int freeRoom)
{
    int cap = LanderStyleOf(pcStyle).capacity;
    if (improvedCargo)
        cap *= 2;
    // The limit comes after the doubling: a 3DO capacity of 100 with 70 free gives 70, and an
    // overfull hold gives 0, not a negative capacity.
    if (freeRoom < 0)
        freeRoom = 0;
    return freeRoom < cap ? freeRoom : cap;
}

int LanderBioCapacity(bool pcStyle) { return LanderStyleOf(pcStyle).capacity; }

SurfacePoint LandingSpot(SurfacePoint chosen, int factor, int32_t width, int32_t height, uint32_t r1, uint32_t r2)
{
    // At factor 0 the remainder runs 0 to 127, so taking off half gives an offset of -64 to 63.
    uint32_t span = uint32_t(2 * (64 << factor));
    int32_t half = 64 << factor;
    int32_t x = Wrap(int32_t(chosen.x) + int32_t(r1 % span) - half, width);
    int32_t y = int32_t(chosen.y) + int32_t(r2 % span) - half;
    if (y < 0)
        y = 0;
    if (y > height - 1)
        y = height - 1;
    return SurfacePoint{int16_t(x), int16_t(y)};
}

void LanderVelocityOf(int facing, int factor, bool improvedSpeed, bool pcStyle, int32_t* vx, int32_t* vy)
{
    int32_t speed = (improvedSpeed ? 896 : 512) << factor;
    int a = FacingToAngle(facing);
    // The components are divided, not the speed, since 512 / 10 would already lose its fraction
    // before the vector is taken.
    int divisor = LanderStyleOf(pcStyle).speedDivisor;
    *vx = VectorX(a, speed) / divisor;
    *vy = VectorY(a, speed) / divisor;
}

void LanderShotVelocityOf(int facing, int factor, int32_t* vx, int32_t* vy)
{
    int a = FacingToAngle(facing);
    *vx = VectorX(a, 192 << factor);
    *vy = VectorY(a, 192 << factor);
}

int LanderShotWait(bool pcStyle, bool improvedShot)
{
    int w = LanderStyleOf(pcStyle).shotWait;
    return improvedShot ? w / 2 : w;
}

CreatureTraits CreatureTraitsOf(int kind, int difficulty)
{
    // An unknown kind becomes a harmless, immobile creature that ignores the lander, and the table
    // is not read out of bounds.
    if (kind < 0 || kind >= CREATURE_KINDS)
        return CreatureTraits{2, 0, 0, 0, 0, 0};
    uint8_t b0 = kCreatureTable[kind][0];
    uint8_t b1 = kCreatureTable[kind][1];
    if (kind == 23 && difficulty == 2) {
        b0 = 0xd8;
        b1 = 0x55;
    } else if (kind == 25 && difficulty == 1) {
        b0 = 0xd0;
        b1 = 0x8f;
    }
    // Kind 23 at difficulty 2 has bytes 0xd8 and 0x55: behaviour 0, awareness 2 * 5 + 5 = 15,
    // speed class 1, attack 26, 5 hit points and 5 units of bio.
    CreatureTraits t;
    t.behaviour = b0 & 3;
    t.awareness = uint8_t(((b0 >> 2) & 3) * 5 + 5);
    t.speedClass = (b0 >> 4) & 3;
    t.attack = kAttackChance[(b0 >> 6) & 3];
    t.hitPoints = b1 >> 4;
    t.bioValue = b1 & 15;
    return t;
}

int CreatureSpeed(int speedClass) { return kCreatureSpeeds[speedClass & 3]; }

LanderHitResult LanderHit(int crew, int kind, uint32_t shieldMask, int godMode, uint32_t roll)
{
    LanderHitResult r{crew, false, 0, LANDER_SOUND_NONE};
    if (crew <= 0)
        return r;
    // The range test comes before the shift, because shifting a 32-bit value by a negative count
    // or by 32 and more is undefined.
    bool shielded = kind >= 0 && kind < 32 && (shieldMask & (1u << kind)) != 0;
    if ((shielded && roll % 100 <= 94) || godMode > 1) {
        r.shielded = true;
        r.hitFlash = HIT_FLASH_FRAMES;
        return r;
    }
    r.crew = crew - 1;
    r.hitFlash = HIT_FLASH_FRAMES;
    r.sound = LANDER_SOUND_CREW_LOST;
    return r;
}

bool AddScatterEntry(ScatterList* list, uint8_t element, uint16_t amount)
{
    // A full list refuses the entry, but PickUpMineral ignores the answer, so the minerals are
    // still loaded.
    if (list->count >= SCATTER_ENTRIES)
        return false;
    list->elements[list->count] = element;
    list->amounts[list->count] = amount;
    ++list->count;
    return true;
}

int ScatterNodeNumber(int nodeCount, int j)
{
    const int n = nodeCount + j;
    return n >= 32 ? -1 : n;
}

int ScatterAmount(uint16_t entryAmount, uint32_t roll)
{
    // Integer percentages keep the result the same on every machine.
    int32_t p = RandomInRange(25, 75, roll);
    // Cut down to whole units: an entry of 1 leaves nothing even at 75 percent.
    int32_t amount = p * int32_t(entryAmount) / 100;
    return amount < 1 ? 0 : int(amount);
}

int ScatterSize(int amount)
{
    // In tenths, so amounts up to 14 give size 1, 15 to 22 size 2, and 23 or more size 3.
    if (amount * 10 <= 149)
        return 1;
    if (amount * 10 <= 224)
        return 2;
    return 3;
}

int MineralSizeStep(int amount) { return (amount < 23 ? 1 : 0) + (amount < 16 ? 1 : 0); }

namespace {

// The shared part of a pickup: how much fits and whether the node is done.
PickupResult Take(uint16_t load, uint16_t capacity, int amount, bool keepRestOnPartial, bool refuseOnPartial)
{
    // Starts out as a refusal: nothing taken, the whole amount left, the full-hold sound.
    PickupResult r{0, false, amount, LANDER_SOUND_FULL};
    if (load >= capacity)
        return r;
    int room = capacity - load;
    if (amount <= room) {
        r.take = amount;
        r.usedUp = true;
        r.remainder = 0;
        r.sound = LANDER_SOUND_PICKUP;
        return r;
    }
    if (refuseOnPartial)
        return r;
    r.take = room;
    r.sound = LANDER_SOUND_PICKUP;
    // With room for 20 of 60 units, 20 are taken; the node either keeps 40 or is finished and the
    // 40 are lost.
    if (keepRestOnPartial) {
        r.remainder = amount - room;
    } else {
        r.usedUp = true;
        r.remainder = 0;
    }
    return r;
}

}  // namespace

PickupResult PickUpMineral(LanderHolds* holds, uint8_t element, uint8_t category, int amount, bool partialPickup)
{
    if (amount <= 0)
        return PickupResult{0, true, 0, LANDER_SOUND_NONE};
    PickupResult r = Take(holds->mineralLoad, holds->mineralCapacity, amount, partialPickup, false);
    if (r.take > 0) {
        holds->mineralLoad = uint16_t(holds->mineralLoad + r.take);
        // A category out of range is left out of the breakdown only; the total load and the
        // scatter list still count it.
        if (category < LANDER_CARGO_CATEGORIES)
            holds->categoryLoads[category] = uint16_t(holds->categoryLoads[category] + r.take);
        AddScatterEntry(&holds->scatter, element, uint16_t(r.take));
    }
    return r;
}

PickupResult PickUpBio(LanderHolds* holds, int bio, bool partialPickup)
{
    // Here partialPickup means refusal: a canister that does not fit whole stays untouched.
    // Without the flag, what fits is taken and the rest is lost with the canister.
    PickupResult r = Take(holds->bioLoad, holds->bioCapacity, bio, false, partialPickup);
    holds->bioLoad = uint16_t(holds->bioLoad + r.take);
    return r;
}
