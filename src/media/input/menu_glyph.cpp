/*
 * Picks the atlas frame that pictures a menu control's binding. The lookup reads the control's row
 * in MenuControls and turns one of its gestures into a frame number, offset by controller layout
 * for axes and buttons. The short overload uses g_atlases, which SetMenuGlyphAtlases fills.
 */
#include "media/input/menu_glyph.h"

#include "core/options/option_globals.h"
#include "graphics/frames/drawable.h"
#include "media/input/key_config.h"
#include "media/input/key_names.h"

namespace {

MenuGlyphAtlases g_atlases;

Frame* FrameOf(Frame* atlas, int index)
{
    if (!atlas || index < 0 || index > 0xFFFF)
        return nullptr;
    return GetFrameAt(atlas, static_cast<uint16_t>(index));
}

}  // namespace

Frame* GetMenuControlGlyph(int control, const MenuGlyphAtlases* atlases)
{
    if (!atlases || control < 0 || control >= kMenuControlCount)
        return nullptr;
    const MenuControlEntry& entry = MenuControls[control];
    int layout = g_optControllerType;
    if (layout >= 1 && layout <= kControllerLayouts) {
        for (const VControl_Gesture& g : entry.gestures) {
            if (g.type == VCONTROL_BUTTON)
                return FrameOf(atlases->buttons, g.index + kButtonGlyphsPerLayout * (layout - 1));
            // An axis has two frames, negative then positive: axis 1 pushed positive in layout 2
            // gives 2 * 1 + 1 + 12 = frame 15.
            if (g.type == VCONTROL_AXIS)
                return FrameOf(atlases->axes,
                               2 * g.index + (g.direction > 0 ? 1 : 0) + kAxisGlyphsPerLayout * (layout - 1));
        }
    }
    // The key code is taken from the first gesture whatever its type.
    return FrameOf(atlases->keys, KeyCodeToIndex(entry.gestures[0].keyOrPort));
}

Frame* GetMenuControlGlyph(int control) { return GetMenuControlGlyph(control, &g_atlases); }

void SetMenuGlyphAtlases(const MenuGlyphAtlases* atlases) { g_atlases = atlases ? *atlases : MenuGlyphAtlases{}; }
