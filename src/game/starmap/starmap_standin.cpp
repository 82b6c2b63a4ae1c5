#include "game/starmap/starmap_standin.h"

#include "game/state/star_data.h"

int GenerateStarmap(int)
{
    DefaaultStarmap(g_starArray);
    DefaultPlot(g_plotMap, g_starArray);
    DefaultQuasispace(g_portalMap);
    return 1;
}

void SeedFleet(RaceFleet*, PlotRecord*) {}
