// What the lander's surface view shows in one frame, as the pictures it
// draws in their order, and the parts of the view that differ between two
// frames: a view drawn again only in those parts (each part drawn whole,
// ground and every picture clipped to it) shows what drawing it all would.
#pragma once

#include <cstddef>
#include <vector>

#include "core/color.h"
#include "graphics/frames/geometry.h"

struct Frame;

// One picture of the view: a stamp at `at` (view pixels), or its
// silhouette in `colour`.
struct SceneSprite {
    Frame* frame;
    Point at;
    bool filled;
    Color colour;
};

struct SurfaceScene {
    bool valid = false;     // false: nothing is known to be on the screen
    Rect view{};            // where the view is on the screen
    Frame* ground = nullptr;  // the surface picture (null: black ground)
    Point groundAt{};       // the middle copy's place; the others one surface width to each side
    int groundStep = 0;     // the surface width
    bool text = false;      // the pickup message shows
    std::vector<SceneSprite> sprites;
};

// The parts of the view (view pixels, inside it, at most `maxParts`) that
// show something else in `now` than in `before`; `whole` when either frame
// is unknown, the view or its ground moved, or text shows in either.
struct SceneChange {
    bool whole = false;
    std::vector<Rect> parts;
};

SceneChange SceneChanges(const SurfaceScene& before, const SurfaceScene& now, size_t maxParts);
// A picture's pixels in the view.
Rect SceneSpriteBounds(const SceneSprite& s);
