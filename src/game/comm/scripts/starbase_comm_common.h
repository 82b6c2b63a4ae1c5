// What the two starbase scripts share: the commander's subtitle place, the
// colour maps of the commander's colour table and the change of music.
#pragma once

#include <cstdint>

struct ConversationData;

void SetStarbaseSubtitlePlacement(ConversationData* data);
// Fades to colour map `index` of the conversation's colour table (counted
// from the table's start) over `ticks`.
void FadeCommColorMap(int index, int ticks);
// Replaces the conversation's music by the music of `key`, going on at the
// position the old one had reached, faded to `volume` over `fadeTicks`.
void SwitchCommMusic(const char* key, int volume, int fadeTicks);
