// Where the space window lies on the game screen: the layout fact that the
// solar system's geometry and the screens that draw into the window share.
#pragma once

#include "graphics/frames/geometry.h"

// The space window for the current screen size, resolution factor and
// window type.
Rect SpaceWindowRect(void);
