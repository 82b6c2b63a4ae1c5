// The orbit screen and its menu: the turning world above its surface map,
// the planet's name and the orbit menu (scan, star map, devices, cargo,
// roster, game options, leave orbit), with the world turning while the menu
// waits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/frames/geometry.h"

struct Frame;
struct MenuLoopState;
struct SystemVisit;
struct WorldDesc;

// Orbit menu items.
enum : int {
    ORBIT_ITEM_SCAN = 0,
    ORBIT_ITEM_STARMAP = 1,
    ORBIT_ITEM_DEVICES = 2,
    ORBIT_ITEM_CARGO = 3,
    ORBIT_ITEM_ROSTER = 4,
    ORBIT_ITEM_GAME_MENU = 5,
    ORBIT_ITEM_LEAVE = 6,
};

// The world's name as the planet data panel gives it.
std::string FormatWorldTypeName(const SystemVisit* v, const WorldDesc* w);

// Builds the orbit screen for the visit's nearWorld (a special system's
// own surface, or null).
void PrepareOrbitScreen(Frame* predefinedSurface);
// 1: with the orbit-entry picture; 0 or 3: with the world; 2: the menu and
// the surface map only.
void DrawOrbitScreen(int kind);
void DrawOrbitPanelFrame(void);
// The orbit view afresh, in one batch: the system's backdrop (kept on the
// extra screen for the world's turns) and the world in place. What else the
// view showed goes: the orbit-entry picture with its text, the planet data.
void RedrawOrbitView(void);
void DrawOrbitEnterPicture(void);
// The orbit-entry text (game string 526): its lines, each with the x shift
// of a leading "|N|".
struct OrbitEnterLine {
    int16_t dx;
    std::string text;
};
std::vector<OrbitEnterLine> OrbitEnterLines(const char* text);
// Draws the text centred over the picture whose left edge is at point.x, the
// first baseline one leading below point.y.
void DrawOrbitEnterText(Point point, int width);
int RunOrbitMenu(void);
int OrbitMenuInput(MenuLoopState* state);
void OrbitLoopHook(void);
void FreeOrbitScreen(void);
// The orbit screen of the visit's near world, whose world data is made:
// built (unless a special system built it), its menu run, and freed.
void RunOrbitVisit(SystemVisit* v);

// For tests: the orbit menu item the screen stands on.
int CurrentOrbitMenuItem(void);

// For tests: the last zoom into orbit. Each picture's frame number (0..N,
// N the last frame) with the tick it was drawn at, the ticks the zoom began
// and ended at, the length of a frame's slot, the world's turns and the
// ticks between them.
struct OrbitZoomFrame {
    int frame;
    uint32_t drawnAt;
};
struct OrbitZoomRecord {
    uint32_t start = 0, end = 0, frameTicks = 0;
    int lastFrame = 0;
    int turns = 0;
    uint32_t turnTicks = 0;
    std::vector<OrbitZoomFrame> frames;
};
const OrbitZoomRecord& LastOrbitZoom(void);
