// The three-layer star field behind battles and hyperspace: 180 stars drawn
// by the first 180 display primitives, scrolled with parallax and projected
// for the zoom.
#pragma once

#include <cstdint>

constexpr int STAR_COUNT = 180;
constexpr int STAR_LAYER_COUNT = 3;

struct StarPosition {
    int32_t x, y;
};

struct StarLayer {
    uint16_t ringStart;
    uint16_t count;
    StarPosition* first;
    StarPosition* ringStartStar;
    StarPosition* last;
};

extern StarPosition g_starPositions[STAR_COUNT];
extern StarLayer StarLayers[STAR_LAYER_COUNT];
extern uint8_t* g_starTwinkle;
extern int g_sceneryStarShown;

void InitGalaxy(void);
void DrawStarField(int mode, int32_t dx, int32_t dy);
void SortStarLayer(StarLayer* layer);
void ScrollStarLayer(int layerIndex, int32_t dx, int32_t dy);
void SetStarPosition(uint32_t packedPoint, int index);
void InitStarTwinkle(void);
void FreeStarTwinkle(void);
