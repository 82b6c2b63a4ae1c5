// The glyph that shows a menu control's binding.
#pragma once

struct Frame;

// The first frames of the three glyph atlases: keys ("graphics.keyatlas",
// one frame per key-name row), axes ("graphics.axisatlas", 12 per controller
// layout) and buttons ("graphics.buttonatlas", 21 per controller layout).
struct MenuGlyphAtlases {
    Frame* keys;
    Frame* axes;
    Frame* buttons;
};

inline constexpr int kAxisGlyphsPerLayout = 12;
inline constexpr int kButtonGlyphsPerLayout = 21;

// With a controller type set, the glyph of the control's first controller
// axis or button binding; otherwise, or without one, the key glyph of the
// first binding. Null when the atlas it needs is missing or the control is
// out of range.
Frame* GetMenuControlGlyph(int control, const MenuGlyphAtlases* atlases);
// The same with the atlases the game registered (null before that).
Frame* GetMenuControlGlyph(int control);
void SetMenuGlyphAtlases(const MenuGlyphAtlases* atlases);
