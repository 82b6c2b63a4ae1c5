/*
 * Defines the program's control cells and registers them, the flight array flattened player by
 * player.
 */
#include "media/input/program_cells.h"

#include "media/input/key_config.h"

ProgramInputCells g_inputCells;

void RegisterProgramInputCells(void)
{
    KMX_SetInputVectors(g_inputCells.menu, kProgramMenuCells, &g_inputCells.flight[0][0], kProgramPlayers,
                        kFlightControlCount);
}
