/*
 * Builds a species' ShipDescriptor from the SHIP resource type and releases it again. The resource
 * loader copies what the species module returns into a heap block, LoadCodeResource detaches that
 * block, and LoadShip adds icons, names and, on request, battle images and sounds. With a ship
 * seed set, LoadShip can join two species: the code and hull of one with the fleet data, captain
 * and most of the texts of the other. A descriptor from LoadShip goes back through FreeShip.
 */
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/options/option_globals.h"
#include "core/resources/resource_index.h"
#include "core/resources/string_table_resources.h"
#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/text/string_table.h"
#include "game/battle/ship_descriptor.h"
#include "game/battle/space_graphics.h"
#include "game/battle/battle_sounds.h"
#include "game/state/game_sound.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/drawable.h"
#include "media/sound/music_resume.h"
#include "media/sound/sound_effects.h"
#include "media/sound/sound_resources.h"

const char* const SpeciesWords[LAST_SPECIES + 1] = {
    "",         "quendel",  "vyllix",   "earthling", "plim",     "dravvi",    "rindak",  "kessik",
    "nuvari",   "brogmash", "hollek",   "ganz",      "corvath",  "sorvane",   "harnask", "gostrane",
    "wezzet",   "omberlux", "zibbit",   "xandrel",   "fenlimbop", "lyssane",  "temurak", "tessarine",
    "bortaxi",  "kliptak",  "flagship", "valdecor",  "drone",
};

namespace {

void LoadShipCodeResource(const char* data, ResourceData* value)
{
    value->ptr = nullptr;
    // Only the low byte counts, so a text of 259 would select slot 3; null or text that is no
    // number gives 0.
    const unsigned code = unsigned(std::strtol(data ? data : "", nullptr, 10)) & 0xFF;
    if (code >= SHIP_MODULE_COUNT) {
        LogMessage(log_Warning, "Unknown SHIP identifier '%d'", int(code));
        return;
    }
    const ShipModuleInit init = ShipModuleInitTable[code];
    // A species whose module is not built yet yields nothing: its ships
    // cannot be loaded.
    if (!init)
        return;
    // Each load gets a block of its own, so LoadShip can change and free one copy without touching
    // another of the same species.
    auto* d = static_cast<ShipDescriptor*>(HMalloc(sizeof(ShipDescriptor)));
    std::memcpy(d, init(), sizeof(ShipDescriptor));
    value->ptr = d;
}

bool FreeShipCodeResource(void* value)
{
    HFree(value);
    return true;
}

void CodeKey(uint32_t species, char* key, size_t size)
{
    std::snprintf(key, size, "ship.%s.code", species <= LAST_SPECIES ? SpeciesWords[species] : "");
}

Frame* LoadFirstFrameOf(const char* key)
{
    return key ? GetFirstFrame(static_cast<Drawable*>(LoadGfxResource(key))) : nullptr;
}

void DeleteFrameOwner(Frame** f)
{
    if (*f)
        DeleteDrawable(GetOwningDrawable(*f));
    *f = nullptr;
}

void DestroyStrings(StringEntry** entry)
{
    if (*entry)
        StringTable_destroy((*entry)->table);
    *entry = nullptr;
}

// Trades pointers and lengths, so both tables still hold one text per entry and can be destroyed
// as usual. Nothing is exchanged when either table is too short for its index.
void SwapEntryTexts(StringTable* a, uint32_t ia, StringTable* b, uint32_t ib)
{
    if (!a || !b || ia >= a->count || ib >= b->count)
        return;
    StringEntry& x = a->entries[ia];
    StringEntry& y = b->entries[ib];
    std::swap(x.data, y.data);
    std::swap(x.length, y.length);
}

StringEntry* FirstEntryOf(StringTable* t) { return t ? StringTable_firstEntry(t) : nullptr; }

bool LoadTriple(Frame* triple[3], const char* const keys[3])
{
    // No first key means the species has no such images, which counts as success; LoadShip
    // therefore demands the hull image separately.
    if (!keys[0])
        return true;
    if (LoadFrameTriple(triple, keys[0], keys[1], keys[2]) == 0)
        return false;
    // Species pick frames modulo the count: an image without frames is
    // refused here rather than divided by later.
    for (int i = 0; i < 3; ++i)
        if (keys[i] && CountFrames(triple[i]) == 0)
            return false;
    return true;
}

}  // namespace

bool InstallShipResType(void)
{
    return Res_registerType("SHIP", LoadShipCodeResource, FreeShipCodeResource, nullptr);
}

ShipDescriptor* LoadCodeResource(const char* key)
{
    if (!key || !Res_get(key))
        return nullptr;
    return static_cast<ShipDescriptor*>(Res_detach(key));
}

ShipDescriptor* CaptureCodeRes(ShipDescriptor* descriptor, void*, ShipDescriptor** out)
{
    if (!descriptor) {
        LogMessage(log_Fatal, "dummy::CaptureCodeRes() hCode==NULL! FATAL!");
        return nullptr;
    }
    *out = descriptor;
    return descriptor;
}

void FreeShip(ShipDescriptor* d, int freeNames, int freeBattleData)
{
    if (!d)
        return;
    // uninit runs first, while the descriptor and its images are still whole; the block goes last
    // because codeHandle points at the descriptor itself.
    if (d->uninit)
        d->uninit(d);
    if (freeBattleData) {
        FreeFrameTriple(d->specialFrames);
        FreeFrameTriple(d->weaponFrames);
        FreeFrameTriple(d->shipFrames);
        DeleteFrameOwner(&d->captainBackground);
        ReleaseMusic(d->ditty);
        d->ditty = nullptr;
        ReleaseSoundBank(d->sounds);
        d->sounds = nullptr;
    }
    if (freeNames) {
        DeleteFrameOwner(&d->meleeIcons);
        DeleteFrameOwner(&d->icons);
        DestroyStrings(&d->raceStrings);
    }
    HFree(d->codeHandle);
}

// A descriptor freed before it became a ship (or loaded only for its
// names) goes with its private data.
static void FreeNameDescriptor(ShipDescriptor* n)
{
    if (n && n->uninit)
        n->uninit(n);
    HFree(n);
}

ShipDescriptor* LoadShip(uint32_t speciesId, int loadBattleData)
{
    if (speciesId > LAST_SPECIES)
        return nullptr;
    // d supplies the ship that is flown, n the species that was asked for. Without a seed both
    // come from the same key, loaded twice into separate blocks.
    const uint32_t codeSpecies = g_optShipSeed ? MapShipShuffle(speciesId, 0) : speciesId;
    char key[64];
    // CaptureCodeRes leaves its output alone on failure, so these nulls are what the check below
    // finds.
    ShipDescriptor* d = nullptr;
    ShipDescriptor* n = nullptr;
    CodeKey(codeSpecies, key, sizeof key);
    CaptureCodeRes(LoadCodeResource(key), nullptr, &d);
    CodeKey(speciesId, key, sizeof key);
    CaptureCodeRes(LoadCodeResource(key), nullptr, &n);
    if (!d || !n) {
        FreeNameDescriptor(d);
        FreeNameDescriptor(n);
        return nullptr;
    }
    // Set before anything below can fail, since FreeShip releases the block through this pointer.
    d->codeHandle = d;
    n->codeHandle = n;
    d->fleetStrength = n->fleetStrength;
    d->homeX = n->homeX;
    d->homeY = n->homeY;
    d->icons = LoadFirstFrameOf(d->iconsKey);
    d->meleeIcons = LoadFirstFrameOf(d->meleeIconsKey);
    if (n->raceStringsKey) {
        StringTable* nameTable = LoadStringTableResource(n->raceStringsKey);
        StringTable* codeTable = d == n || !d->raceStringsKey || std::strcmp(d->raceStringsKey, n->raceStringsKey) == 0
                                     ? LoadStringTableResource(n->raceStringsKey)
                                     : LoadStringTableResource(d->raceStringsKey);
        // d keeps the table of the species asked for. Entry 4 and the last but one are exchanged
        // with the code species' table, so with 12 entries in each, 4 and 10 follow the code. The
        // other table, now holding the replaced texts, is destroyed.
        d->raceStrings = FirstEntryOf(nameTable);
        n->raceStrings = FirstEntryOf(codeTable);
        if (nameTable && codeTable) {
            SwapEntryTexts(nameTable, 4, codeTable, 4);
            if (nameTable->count >= 2 && codeTable->count >= 2)
                SwapEntryTexts(nameTable, nameTable->count - 2, codeTable, codeTable->count - 2);
        }
        if (codeTable)
            StringTable_destroy(codeTable);
        n->raceStrings = nullptr;
    }
    if (loadBattleData) {
        // The tests stop at the first failure. The hull must have an image, while weapon and
        // special images may be absent altogether.
        bool ok = LoadTriple(d->shipFrames, d->shipGraphicsKeys) && d->shipFrames[0] &&
                  LoadTriple(d->weaponFrames, d->weaponGraphicsKeys) &&
                  LoadTriple(d->specialFrames, d->specialGraphicsKeys);
        if (ok && n->captainGraphicsKey)
            ok = (d->captainBackground = LoadFirstFrameOf(n->captainGraphicsKey)) != nullptr;
        if (ok && n->dittyKey)
            d->ditty = AcquireMusic(n->dittyKey);  // a missing ditty only stays silent
        if (ok && d->soundsKey)
            ok = (d->sounds = AcquireSoundBank(d->soundsKey)) != nullptr;
        // FreeShip gives back whatever part was loaded; n has no images or strings left to release
        // here and needs only its uninit and its block freed.
        if (!ok) {
            FreeShip(d, 1, 1);
            FreeNameDescriptor(n);
            return nullptr;
        }
    }
    FreeNameDescriptor(n);
    return d;
}
