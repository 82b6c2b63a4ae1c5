/*
 * Translates control, axis and button numbers into fixed names. The position in a table is the
 * number itself, so reordering entries would attach names to the wrong controls. The control names
 * also become part of the resource keys built in the key configuration, so changing one orphans
 * bindings saved under it.
 */
#include "media/input/control_names.h"

#include "media/input/vcontrol.h"

// Entry i names menu cell i; "pause" gives the keys "menu.pause.1" and so on.
const char* const MenuControlNames[kMenuControlCount] = {
    "pause",  "exit",    "abort",    "debug",      "fullscreen", "up",        "down",      "left",
    "right",  "select",  "cancel",   "special",    "pageup",     "pagedown",  "home",      "end",
    "zoomin", "zoomout", "delete",   "backspace",  "editcancel", "search",    "next",      "togglemap",
    "screenshot", "quicksave", "quickload", "debug_2", "debug_3", "debug_4",
};

const char* const FlightControlNames[kFlightControlCount] = {
    "up", "down", "left", "right", "weapon", "special", "escape", "thrust",
};

namespace {

// Rows are axis numbers, columns are layout - 1.
constexpr const char* kAxisNames[kControllerAxisCount][kControllerLayouts] = {
    {"LS H", "LS H", "LS H"}, {"LS V", "LS V", "LS V"}, {"RS H", "RS H", "RS H"},
    {"RS V", "RS V", "RS V"}, {"LT", "L2", "ZL"},       {"RT", "R2", "ZR"},
};

constexpr const char* kButtonNames[kControllerButtonCount][kControllerLayouts] = {
    {"A", "\u2573", "B"},
    {"B", "\u25EF", "A"},
    {"X", "\u25A1", "Y"},
    {"Y", "\u25B3", "X"},
    {"Back", "Share", "Minus"},
    {"Guide", "PS", "Home"},
    {"Start", "Options", "Plus"},
    {"LS", "L3", "LS"},
    {"RS", "R3", "RS"},
    {"LB", "L1", "L"},
    {"RB", "R1", "R"},
    {"Up", "Up", "Up"},
    {"Down", "Down", "Down"},
    {"Left", "Left", "Left"},
    {"Right", "Right", "Right"},
    {"Misc", "Mic", "Capture"},
    {"Paddle 1", "Paddle 1", "Paddle 1"},
    {"Paddle 3", "Paddle 3", "Paddle 3"},
    {"Paddle 2", "Paddle 2", "Paddle 2"},
    {"Paddle 4", "Paddle 4", "Paddle 4"},
    {"???", "TouchPad", "???"},
};

}  // namespace

// Layouts count from 1, so layout 2 with axis 4 reads column 1 and gives "L2". On null,
// InterrogateInputState falls back to showing the bare number.
const char* ControllerAxisName(int layout, int axis)
{
    if (layout < 1 || layout > kControllerLayouts || axis < 0 || axis >= kControllerAxisCount)
        return nullptr;
    return kAxisNames[axis][layout - 1];
}

const char* ControllerButtonName(int layout, int button)
{
    if (layout < 1 || layout > kControllerLayouts || button < 0 || button >= kControllerButtonCount)
        return nullptr;
    return kButtonNames[button][layout - 1];
}
