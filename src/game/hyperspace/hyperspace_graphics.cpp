/*
 * Loads, swaps and frees the pictures and colours of hyperspace and quasispace.
 * LoadHyperspaceGraphics runs for each flight: it loads the shared pictures once, renews the star
 * frames when the side or the animation option has changed, and puts the ambient frames into
 * StarsFrame, setting the ones found there aside. RestoreSpaceAmbientFrames undoes that exchange,
 * and FreeHyperspaceGraphics does so before it frees anything. g_ambientSwapped tells which of the
 * two sets g_ambientFrames holds at the moment.
 */
#include "game/hyperspace/hyperspace_graphics.h"

#include <utility>

#include "core/options/option_globals.h"
#include "core/runtime/log.h"
#include "core/startup/startup_globals.h"
#include "core/resources/string_table_resources.h"
#include "core/text/string_table.h"
#include "game/battle/space_graphics.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"
#include "game/ui/screen_frame.h"
#include "game/ui/sis_title_box.h"
#include "game/ui/flagship_panel.h"
#include "game/hyperspace/hyperspace_flight.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/color_map.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"

Frame* g_beaconFrames = nullptr;
Frame* g_hyperStarFrames = nullptr;
Frame* g_hyperStarSlot[3] = {};
// Holds the hyperspace set only while g_ambientSwapped is false; after the swap it keeps the
// frames taken out of StarsFrame.
Frame* g_ambientFrames = nullptr;
Frame* g_ambientSlot[3] = {};
Frame* g_setAsideSlot[3] = {};
// True only if the animated set was really loaded; StarFrameIndex counts frames by it, as the two
// sets are laid out differently.
bool g_hyperStarsAnimated = false;

bool HyperStarsWanted(void) { return ResolutionFactor == 2 && g_optHyperStars != 0; }

namespace {

StringTable* g_colorTable = nullptr;
bool g_ambientSwapped = false;
bool g_loadedOnce = false;
int g_starSide = -1;  // 0 hyperspace, 1 quasispace: the side of the loaded star frames
// Whether the loaded star frames were loaded for the animated stars (they
// are the plain ones when the animated set is missing: that is not tried,
// nor warned about, again at every flight).
bool g_starsLoadedAnimated = false;

// A missing picture is logged and gives null, which HyperStarFrame and StampRadar allow for.
Frame* LoadFirst(const char* key)
{
    Frame* f = GetFirstFrame(static_cast<Drawable*>(LoadGfxResource(key)));
    if (!f)
        LogMessage(log_Warning, "Warning: LoadHyperspaceGraphics(): '%s' is missing.", key);
    return f;
}

// Deletes the whole drawable that owns the frame, so all its other frames go with it. The pointer
// is cleared, which makes a second call harmless.
void FreeFrame(Frame** f)
{
    if (*f)
        DeleteDrawable(GetOwningDrawable(*f));
    *f = nullptr;
}

void SetSlot(Frame* slot[3], Frame* f) { slot[0] = slot[1] = slot[2] = f; }

void LoadStarFrames(int side)
{
    const bool animated = HyperStarsWanted();
    // Compares what was asked for, not what was obtained, so a missing animated set does not cause
    // a new load each time.
    if (g_starSide == side && g_hyperStarFrames && g_starsLoadedAnimated == animated)
        return;
    FreeFrame(&g_hyperStarFrames);
    g_hyperStarsAnimated = false;
    if (animated) {
        const char* key = side ? "graphics.quasispace.anim" : "graphics.hyperstars.anim";
        g_hyperStarFrames = GetFirstFrame(static_cast<Drawable*>(LoadGfxResource(key)));
        if (g_hyperStarFrames)
            g_hyperStarsAnimated = true;
        else
            LogMessage(log_Warning, "Warning: LoadHyperspaceGraphics(): '%s' is missing; the stars stand still.", key);
    }
    // Reached with null when still stars are wanted or the animated set is missing.
    if (!g_hyperStarFrames)
        g_hyperStarFrames = LoadFirst(side ? "graphics.quasispace" : "graphics.hyperstars");
    g_starSide = side;
    g_starsLoadedAnimated = animated;
    // The slots still point at the frames freed above, so they have to be set again after every
    // load.
    SetSlot(g_hyperStarSlot, g_hyperStarFrames);
}

// Exchanges the two ambient sets; a second call puts them back. g_ambientSlot refers to the
// hyperspace set in either state, and g_setAsideSlot to the other set only while it is set aside.
void SwapAmbient(void)
{
    std::swap(StarsFrame, g_ambientFrames);
    g_ambientSwapped = !g_ambientSwapped;
    SetSlot(g_ambientSlot, g_ambientSwapped ? StarsFrame : g_ambientFrames);
    SetSlot(g_setAsideSlot, g_ambientSwapped ? g_ambientFrames : nullptr);
}

void ApplyHyperspaceColorMap(bool quasi)
{
    // Entries 0 and 1 are hyperspace and quasispace, and 2 and 3 the same pair for colour option
    // 1: quasispace with that option gives 3.
    const int n = (quasi ? 1 : 0) + 2 * (g_optHyperSpaceColor == 1 ? 1 : 0);
    StringEntry* e = g_colorTable ? StrEntry_atIndex(StringTable_firstEntry(g_colorTable), n) : nullptr;
    // Without a table or with an empty entry the colour map in use stays.
    if (!e || StrEntry_length(e) == 0)
        return;
    auto* bytes = reinterpret_cast<uint8_t*>(const_cast<char*>(StrEntry_text(e)));
    SetColorMap(GetColorMapData(bytes, StrEntry_length(e)));
}

}  // namespace

Frame* LastAmbientFrame(void)
{
    // The hyperspace set is in StarsFrame while swapped. AddStarElements uses its last frame as
    // the small collision shape of far stars.
    Frame* a = g_ambientSwapped ? StarsFrame : g_ambientFrames;
    return a ? GetFrameAt(a, uint16_t(CountFrames(a) - 1)) : nullptr;
}

Frame* HyperStarFrame(uint16_t index)
{
    return g_hyperStarFrames ? GetFrameAt(g_hyperStarFrames, index) : nullptr;
}

void LoadHyperspaceGraphics(void)
{
    const bool quasi = getGameState("QUENDEL_SPACE_SIDE") > 1;
    ResetHyperspaceFlightState();
    if (!g_loadedOnce) {
        g_beaconFrames = LoadFirst("graphics.beacon");
        g_ambientFrames = LoadFirst("graphics.ambient");
        g_colorTable = LoadStringTableResource("colortable.hyperspace");
        g_loadedOnce = true;
    } else if (ResolutionFactor == 2 && !g_ambientSwapped) {
        // g_ambientFrames is the hyperspace set here, because nothing is swapped; in the swapped
        // state this would free the set kept for space.
        FreeFrame(&g_ambientFrames);
        g_ambientFrames = LoadFirst("graphics.ambient");
    }
    LoadStarFrames(quasi ? 1 : 0);
    // Swapping only when not yet swapped matters, as a second swap would bring the space set back
    // in the middle of a flight.
    if (!g_ambientSwapped && g_ambientFrames)
        SwapAmbient();

    if (LastActivity.load() & CHECK_LOAD) {
        if ((LastActivity.load() & 0xFF) == 0)
            DrawScreenFrame();
        else
            RefreshSisDisplay(8);
    } else {
        DrawSpaceWindowBevel();
    }
    if (GlobData.autopilotTargetX == -1 || GlobData.autopilotTargetY == -1)
        DrawSisTitle(nullptr);
    // Comes before the background colours below, which are looked up in the colour map.
    ApplyHyperspaceColorMap(quasi);
    if (FlagshipStatusContext) {
        GraphicsContext* old = SetGraphicsContext(FlagshipStatusContext);
        SetBackgroundColor(GetColorMapColor(53, 253));
        SetGraphicsContext(old);
    }
    if (SpaceContext) {
        GraphicsContext* old = SetGraphicsContext(SpaceContext);
        SetBackgroundColor(GetColorMapColor(53, 255));
        SetGraphicsContext(old);
    }
    setGameState("USED_BROADCASTER", 0);
    setGameState("BROADCASTER_RESPONSE", 0);
}

void RestoreSpaceAmbientFrames(void)
{
    if (g_ambientSwapped)
        SwapAmbient();
}

void FreeHyperspaceGraphics(void)
{
    // Must be first: otherwise the space set would be freed through g_ambientFrames, and
    // StarsFrame would keep the hyperspace one.
    RestoreSpaceAmbientFrames();
    FreeFrame(&g_beaconFrames);
    FreeFrame(&g_hyperStarFrames);
    FreeFrame(&g_ambientFrames);
    SetSlot(g_hyperStarSlot, nullptr);
    SetSlot(g_ambientSlot, nullptr);
    SetSlot(g_setAsideSlot, nullptr);
    if (g_colorTable)
        StringTable_destroy(g_colorTable);
    g_colorTable = nullptr;
    // Together with g_loadedOnce below, this makes the next LoadHyperspaceGraphics load everything
    // again.
    g_starSide = -1;
    g_hyperStarsAnimated = false;
    g_loadedOnce = false;
}
