// The star map's cursor: moved by the direction keys or put on a point by
// the search, redrawn over the saved map or scrolling it; after each move
// it snaps to a star drawn under it and the title box says what is there.
#pragma once

#include <cstddef>

#include "graphics/frames/geometry.h"

struct StarRecord;

void MoveStarMapCursor(int dx, int dy, const Point* to);
void ShowStarUnderCursor(void);
// The title ShowStarUnderCursor would show for the star (without the
// visited brackets), into `out`.
void StarMapTitleFor(const StarRecord* star, char* out, size_t size);
// A cluster name shortened for the portal title: more than 11 bytes are cut
// after the first non-vowel from byte 9 down to 6, with '.' appended.
void ShortenPortalName(const char* name, char* out, size_t size);
