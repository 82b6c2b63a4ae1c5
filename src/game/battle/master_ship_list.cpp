/*
 * Loads each species' ship descriptor and keeps its figures, icons and texts in a list sorted by
 * species name, for lookup by species id, class or list position. The list takes over the icons
 * and string tables from the descriptors, and FreeMasterShipList destroys them. g_masterShipSeed
 * remembers the custom seed the data was loaded under, so that ReloadMasterShipListIfSeedChanged
 * can tell when it is out of date. A species that fails to load is left out, so positions do not
 * follow species ids.
 */
#include <cstring>

#include "core/options/option_globals.h"
#include "core/text/string_table.h"
#include "game/battle/battle_loop.h"
#include "game/battle/ship_descriptor.h"
#include "graphics/frames/drawable.h"

LinkQueue g_masterShipList;
int32_t g_masterShipSeed = -1;

namespace {

MasterShip* MasterOf(QueueLink* link) { return reinterpret_cast<MasterShip*>(link); }

// The species name is entry 2 of the species' string table, as the ship
// descriptor specifies it (not entry 1).
const char* SpeciesName(const MasterShip* m)
{
    if (!m->raceStrings)
        return "";
    const StringEntry* e = StrEntry_atIndex(m->raceStrings, 2);
    const char* t = e ? StrEntry_text(e) : nullptr;
    return t ? t : "";
}

// -1 stands for no custom seed, which is also the value g_masterShipSeed starts with.
int32_t WantedSeed(void) { return g_optShipSeed ? g_optCustomSeed : -1; }

}  // namespace

int LoadMasterShipList(void (*yield)(void))
{
    // A list loaded before is replaced, with its pictures and texts.
    FreeMasterShipList();
    if (!InitQueue(&g_masterShipList, FLEET_SPECIES_COUNT, sizeof(MasterShip)))
        return 0;
    for (uint32_t species = 1; species <= FLEET_SPECIES_COUNT; ++species) {
        QueueLink* link = AllocLink(&g_masterShipList);
        if (!link)
            break;
        if (yield)
            yield();
        MasterShip* m = MasterOf(link);
        m->speciesId = species;
        ShipDescriptor* d = LoadShip(species, 0);
        if (!d) {
            // The link is not in the list yet, so it must go back to the pool here; the loop in
            // FreeMasterShipList would not find it.
            FreeLink(&g_masterShipList, link);
            continue;
        }
        m->shipClass = d->shipClass;
        m->shipFlags = d->shipFlags;
        m->cost = d->cost;
        m->crew = d->crew;
        m->maxCrew = d->maxCrew;
        m->energy = d->energy;
        m->maxEnergy = d->maxEnergy;
        m->raceStringsKey = d->raceStringsKey;
        m->iconsKey = d->iconsKey;
        m->meleeIconsKey = d->meleeIconsKey;
        m->raceStrings = d->raceStrings;
        m->icons = d->icons;
        m->meleeIcons = d->meleeIcons;
        m->fleetStrength = d->fleetStrength;
        m->homeX = d->homeX;
        m->homeY = d->homeY;
        // The record goes on using the descriptor's icons and raceStrings, as the name comparison
        // below does, so this call must leave them alive.
        FreeShip(d, 0, 0);
        QueueLink* before = g_masterShipList.head;
        // Insertion sort: the new record goes before the first greater name, so Bee lands between
        // Ant and Cat. Passing equal names keeps them in species order; before ends up null when
        // no name is greater.
        while (before && std::strcmp(SpeciesName(MasterOf(before)), SpeciesName(m)) <= 0)
            before = before->succ;
        InsertLink(&g_masterShipList, link, before);
        if (g_battleServices.stepLoadingBar)
            g_battleServices.stepLoadingBar();
    }
    g_masterShipSeed = WantedSeed();
    return 1;
}

void FreeMasterShipList(void)
{
    if (!g_masterShipList.pool)
        return;
    for (QueueLink* l = g_masterShipList.head; l; l = l->succ) {
        MasterShip* m = MasterOf(l);
        // Icons are frames within a drawable, so the owning drawable is what gets deleted.
        if (m->meleeIcons)
            DeleteDrawable(GetOwningDrawable(m->meleeIcons));
        if (m->icons)
            DeleteDrawable(GetOwningDrawable(m->icons));
        if (m->raceStrings)
            StringTable_destroy(m->raceStrings->table);
        m->meleeIcons = m->icons = nullptr;
        m->raceStrings = nullptr;
    }
    UninitQueue(&g_masterShipList);
}

void ReloadMasterShipListIfSeedChanged(void (*yield)(void))
{
    if (g_masterShipSeed == WantedSeed())
        return;
    // Pointers to records, icons or texts taken from the list earlier are invalid from here on.
    FreeMasterShipList();
    LoadMasterShipList(yield);
}

MasterShip* FindMasterShip(uint32_t speciesId)
{
    for (QueueLink* l = g_masterShipList.head; l; l = l->succ)
        if (MasterOf(l)->speciesId == speciesId)
            return MasterOf(l);
    return nullptr;
}

int MasterShipIndex(uint32_t speciesId)
{
    int i = 0;
    for (QueueLink* l = g_masterShipList.head; l; l = l->succ, ++i)
        if (MasterOf(l)->speciesId == speciesId)
            return i;
    return -1;
}

uint16_t MasterShipSpeciesByClass(const char* shipClass)
{
    for (QueueLink* l = g_masterShipList.head; l; l = l->succ) {
        const MasterShip* m = MasterOf(l);
        if (m->shipClass && shipClass && std::strcmp(m->shipClass, shipClass) == 0)
            return static_cast<uint16_t>(m->speciesId);
    }
    return 0xFFFF;
}

uint16_t MasterShipCost(int position)
{
    // A negative position must be caught before the cast, which would turn -1 into a huge index. A
    // position without a record costs 0.
    QueueLink* l = position >= 0 ? GetLinkByIndex(&g_masterShipList, unsigned(position)) : nullptr;
    return l ? MasterOf(l)->cost : 0;
}

Frame* MasterShipIcons(int position)
{
    QueueLink* l = position >= 0 ? GetLinkByIndex(&g_masterShipList, unsigned(position)) : nullptr;
    return l ? MasterOf(l)->icons : nullptr;
}

Frame* MasterShipMeleeIcons(int position)
{
    QueueLink* l = position >= 0 ? GetLinkByIndex(&g_masterShipList, unsigned(position)) : nullptr;
    return l ? MasterOf(l)->meleeIcons : nullptr;
}
