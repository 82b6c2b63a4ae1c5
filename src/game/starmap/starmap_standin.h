// Stand-in for the battle groups until they exist.
#pragma once

void ResetGroupFiles(int newGame);
void DeleteGroupFiles(void);
