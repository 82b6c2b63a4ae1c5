// The star map's data: the star array, the plots of the story's special
// systems, the quasispace portals, and the look-ups over them.
#pragma once

#include <cstdint>

struct StarRecord {
    int16_t x;  // universe units 0..9999, y growing north
    int16_t y;
    uint8_t type;  // bits 5-7 colour, bits 3-4 size class, bits 0-2 7 (0 in a sentinel)
    uint8_t plotId;
    uint8_t namePrefix;   // 0 none; n: game string 390 + n
    uint8_t clusterName;  // game string index
};

constexpr int NUM_HYPER_STARS = 502;
constexpr int NUM_QUASI_STARS = 16;
constexpr int NUM_STAR_RECORDS = 520;
constexpr int QUASI_STAR_BASE = 503;
constexpr int16_t SENTINEL_COORD = 19998;

enum StarColor : uint8_t { BLUE_BODY = 0, GREEN_BODY, ORANGE_BODY, RED_BODY, WHITE_BODY, YELLOW_BODY };
enum StarSize : uint8_t { DWARF_STAR = 0, GIANT_STAR, SUPER_GIANT_STAR };

constexpr uint8_t MakeStarType(uint8_t color, uint8_t size) { return static_cast<uint8_t>((color << 5) | (size << 3) | 7); }
constexpr uint8_t StarColorOf(uint8_t type) { return type >> 5; }
constexpr uint8_t StarSizeOf(uint8_t type) { return (type >> 3) & 3; }

constexpr int NUM_PLOTS = 70;
constexpr uint8_t PLOT_NONE = 70;
constexpr uint8_t PLOT_UNKNOWN_NAME = 71;

struct PlotRecord {
    int16_t x;  // -1 not placed
    int16_t y;
    StarRecord* star;
    uint32_t bounds[NUM_PLOTS];
};

struct PortalRecord {
    int16_t hyperX, hyperY;
    int16_t quasiX, quasiY;
    StarRecord* nearStar;
};

constexpr int NUM_PORTALS = 16;

extern StarRecord g_starArray[NUM_STAR_RECORDS];
extern PlotRecord g_plotMap[NUM_PLOTS];
extern PortalRecord g_portalMap[NUM_PORTALS];
extern StarRecord* g_currentStar;

// The built-in default records (520 stars, 16 portals).
const StarRecord* DefaultStarTable(void);

void DefaaultStarmap(StarRecord* stars);
void DefaultPlot(PlotRecord* plots, StarRecord* stars);
void DefaultQuasispace(PortalRecord* portals);

// `point` packs x in the low and y in the high 16 bits.
StarRecord* FindNearestStar(StarRecord* stars, uint32_t point, bool namedOnly);
StarRecord* FindNearestNamedStar(StarRecord* stars, uint32_t point);

#include "graphics/frames/geometry.h"
StarRecord* FindNextStarInArea(StarRecord* after, const Point* centre, int16_t xRadius, int16_t yRadius);

// The star's full name (prefix and cluster name) into a buffer of `size`
// bytes, cut to fit; the cluster name's length plus 1, 0 without a name.
int FormatStarName(const StarRecord* star, char* buffer, int size);

uint8_t PlotIdByName(const char* name);
// The plot's lower-case name, or null above 69.
const char* PlotName(uint8_t id);
// Writes the plot's message name ("SOL_DEFINED") into buffer (at least 40 bytes).
void PlotMessageName(uint8_t id, char* buffer, int size);

inline uint32_t PackUniversePoint(int16_t x, int16_t y)
{
    return static_cast<uint16_t>(x) | (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16);
}
