#include "game/starmap/starmap_standin.h"

#include "game/state/state_files.h"
#include "game/state/star_data.h"

int GenerateStarmap(int)
{
    DefaaultStarmap(g_starArray);
    DefaultPlot(g_plotMap, g_starArray);
    DefaultQuasispace(g_portalMap);
    return 1;
}

void SeedFleet(RaceFleet*, PlotRecord*) {}

void ResetGroupFiles(int)
{
    StateFile_delete(RANDGRPINFO_FILE);
    StateFile_delete(DEFGRPINFO_FILE);
}

void DeleteGroupFiles(void)
{
    StateFile_delete(RANDGRPINFO_FILE);
    StateFile_delete(DEFGRPINFO_FILE);
}

void ProcessHyperspaceFrame(void) {}
void FreeHyperspaceGraphics(void) {}
