// Names of the menu and flight controls (the keys of the binding files) and
// the names of controller axes and buttons per controller layout.
#pragma once

inline constexpr int kMenuControlCount = 30;
inline constexpr int kFlightControlCount = 8;
// Controller layouts with their own names: 1 Xbox, 2 PlayStation 4, 3 the
// third layout.
inline constexpr int kControllerLayouts = 3;

extern const char* const MenuControlNames[kMenuControlCount];
extern const char* const FlightControlNames[kFlightControlCount];

// The name of an axis (0-5) or a button (0-20) in a layout (1-3); null out of
// range.
const char* ControllerAxisName(int layout, int axis);
const char* ControllerButtonName(int layout, int button);
