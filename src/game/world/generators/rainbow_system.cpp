// The rainbow worlds (plots 42-51): each system's first planet is a
// rainbow world, which the star map marks once visited. On the hard
// difficulty OMBERLUX scouts circle it, more as the OMBERLUX spread.
#include "core/options/option_globals.h"
#include "core/runtime/random.h"
#include "game/state/velocity.h"
#include "game/world/generators/artifact_sets.h"
#include "game/world/ip_groups.h"
#include "game/world/special_systems.h"
#include "game/world/system_generation.h"
#include "game/world/battle_groups.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/ip_group.h"
#include "game/state/link_queue.h"

namespace {

// Both ends are included, so the range holds ten plots; the bit arithmetic in RainbowMakeWorldData
// counts from the first.
constexpr uint8_t kFirstPlot = 42, kLastPlot = 51;
constexpr uint8_t kRainbow = 32;

bool IsRainbowPlot(uint8_t plot) { return plot >= kFirstPlot && plot <= kLastPlot; }

int RainbowSetUpGroups(SystemVisit* v)
{
    const uint32_t multiplier = getGameState("OMBERLUX_MULTIPLIER");
    if (!IsHardDifficulty() || multiplier == 0)
        return SetUpDefaultGroups(v);
    // Groups stored on an earlier visit are loaded again. The roll for new ones happens just when
    // that load fails, so the number of scouts stays the same between visits until the stored
    // groups are lost.
    if (!LoadSystemGroups(int32_t(GlobData.battleGroupRef), 255)) {
        GlobData.battleGroupRef = 0;
        const unsigned groups = RainbowGroupCount(GlobalRandom() % 65536, multiplier);
        // The queue is emptied on each pass, so group i is stored with one OMBERLUX ship and not
        // with those of the groups before it. Group numbers start at 1.
        for (unsigned i = 1; i <= groups; ++i) {
            ReinitQueue(&GlobData.npcShipQueue);
            AddShipToQueue(RACE_OMBERLUX, &GlobData.npcShipQueue, 0);
            StoreSystemGroups(0, i);
        }
        ReinitQueue(&GlobData.npcShipQueue);
        // The new groups are read back from offset 0, where they were just stored, because the
        // loop below works on the group queue and not on the ships.
        LoadSystemGroups(0, 255);
    }
    // Every group keeps to the rainbow world, spread around its circle.
    const uint8_t at = uint8_t(v->sun.specialPlanet + 1);
    uint32_t a = (GlobalRandom() % 65536) % 9;
    for (QueueLink* l = GlobData.ipGroupQueue.head; l; l = l->succ) {
        IpGroup* g = LinkAs<IpGroup>(l);
        g->task = 0;
        g->sysLoc = at;
        g->dest = at;
        g->counter = 0;
        // The circle has 64 steps here and 16 orbit places, so the step is divided by four with
        // rounding. Step 30 gives place 8; step 62 rounds up to 16, which the mask wraps to place
        // 0.
        g->orbitPos = uint8_t(((a + 2) >> 2) & 15);
        // The next group stands 8 to 32 steps further on. From at most 64 that reaches 96 at the
        // highest, so one subtraction is enough to come back into the circle.
        a += (GlobalRandom() % 65536) % 25 + 8;
        if (a > 64)
            a -= 64;
    }
    return 1;
}

int RainbowMakePlanets(SystemVisit* v)
{
    MakeDefaultPlanets(v);
    if (!IsRainbowPlot(CurrentPlotId()) || v->sun.moonCount == 0)
        return 1;
    v->sun.specialPlanet = 0;
    WorldDesc* p = &v->planets[0];
    p->type = kRainbow;
    // With a seed type other than 0 the planet keeps its generated moons and orbit, and just its
    // type is changed.
    if (g_optSeedType != 0)
        return 1;
    p->moonCount = 0;
    // Near the top of the view the world would hide behind the sun's
    // glow: it is turned a quarter away.
    int angle = AngleFromDelta(p->x, p->y) & 63;
    // Angles 0-16 move up and 48-63 move down, so the result lies between 16 and 47: 5 becomes 21
    // and 50 becomes 34.
    if (angle < 17)
        angle += 16;
    else if (angle > 47)
        angle -= 16;
    const int radius = 256;
    p->orbitRadius = int16_t(radius);
    // The x value reads the sine table a quarter turn (16 of 64 steps) ahead, which makes it the
    // cosine. The product is formed in 32 bits and scaled down before it is narrowed.
    p->x = int16_t(int32_t(radius) * SineTable[(angle + 16) & 63] / 16384);
    p->y = int16_t(int32_t(radius) * SineTable[angle & 63] / 16384);
    SetOrbitSpeed(p, 0, uint16_t(p->seed >> 16));
    return 1;
}

int RainbowMakeWorldData(SystemVisit* v, WorldDesc* world)
{
    const uint8_t plot = CurrentPlotId();
    if (IsRainbowPlot(plot) && AtSpecialPlanet(v, world)) {
        const unsigned bit = plot - kFirstPlot;
        // Ten plots need more than eight bits, so they are split over two keys: plot 49 is bit 7
        // of the first, plot 50 is bit 0 of the second.
        if (bit < 8)
            SetKeyBits("RAINBOW_WORLD0", 1u << bit);
        else
            SetKeyBits("RAINBOW_WORLD1", 1u << (bit - 8));
    }
    return MakeDefaultWorldData(v, world);
}

}  // namespace

const SystemGeneratorSet RainbowGeneratorSet = {
    RainbowSetUpGroups, RestoreDefaultGroups, SaveDefaultGroups,   RainbowMakePlanets, MakeDefaultMoons,
    MakeDefaultName,    RainbowMakeWorldData, MakeDefaultMinerals, MakeNoNodes,        MakeDefaultLife,
    KeepNode,           TakeNoNode,           KeepNode,
};
