// Stand-in for the game's music and sound effects until they are played.
#pragma once

void PlayMenuEffect(int sound);
void StartMainMenuMusic(void);
