// The proper names of worlds and the name the flagship's place is shown
// by: the name rules of the visit, read from the star's plot and the story.
#pragma once

#include <cstddef>

const char* GetWorldProperName(void);
// What the message box names in orbit: the world's proper name when it has
// one (the Moon, not its planet Earth), else the planet name of the game.
const char* OrbitLocationName(void);
void FormatWorldName(char* buffer, size_t size);
// Appends "-X" (the moon letter) to a name within its buffer; false when it
// does not fit (the name is left as it is).
bool AppendMoonLetter(char* name, size_t size, char letter);
