/*
 * Loads and frees the pictures that space scenes share, under a reference count. LoadSpaceGraphics
 * adds a reference and fills in what is missing, and FreeSpaceGraphics releases everything with
 * the last reference. Sets of three sizes go through LoadFrameTriple and FreeFrameTriple, which
 * allow several sizes to share one frame.
 */
#include "game/battle/space_graphics.h"

#include "core/startup/startup_globals.h"
#include "game/state/game_activity.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/drawable.h"

Frame* StarsFrame = nullptr;
Frame* SceneryFrame = nullptr;
Frame* StarsMiscFrames[3];
Frame* BoomFrames[3];
Frame* BlastFrames[3];
Frame* AsteroidFrames[3];
uint8_t g_spaceGraphicsRefs = 0;
bool g_spaceGraphicsReloadPending = false;

namespace {

Frame* LoadFirstFrame(const char* key)
{
    return GetFirstFrame(static_cast<Drawable*>(LoadGfxResource(key)));
}

void DeleteFrameDrawable(Frame** frame)
{
    if (*frame)
        DeleteDrawable(GetOwningDrawable(*frame));
    *frame = nullptr;
}

}  // namespace

// Only the second and third key may be null; such a slot repeats the frame before it. The first
// failed load returns 0 at once, leaving earlier slots filled and later ones untouched.
int LoadFrameTriple(Frame* triple[3], const char* key1, const char* key2, const char* key3)
{
    const char* keys[3] = {key1, key2, key3};
    for (int i = 0; i < 3; ++i) {
        if (i > 0 && !keys[i]) {
            triple[i] = triple[i - 1];
            continue;
        }
        triple[i] = LoadFirstFrame(keys[i]);
        if (!triple[i])
            return 0;
    }
    return 1;
}

int FreeFrameTriple(Frame* triple[3])
{
    int ok = 1;
    for (int i = 0; i < 3; ++i) {
        if (!triple[i])
            continue;
        // Slots may share a frame, so its drawable is deleted only at the first slot that holds
        // it: for A, A, B the second slot is skipped.
        bool seen = false;
        for (int j = 0; j < i; ++j)
            seen = seen || triple[j] == triple[i];
        if (!seen && !DeleteDrawable(GetOwningDrawable(triple[i])))
            ok = 0;
    }
    // The slots are cleared even when a deletion failed, so the result is the only trace of it.
    triple[0] = triple[1] = triple[2] = nullptr;
    return ok;
}

Frame* LastStarFrame(void)
{
    return StarsFrame ? GetFrameAt(StarsFrame, uint16_t(CountFrames(StarsFrame) - 1)) : nullptr;
}

int LoadSpaceGraphics(void)
{
    // The reference is counted before anything can fail, so a caller that gets 0 still holds one
    // and has to release it.
    const uint8_t before = g_spaceGraphicsRefs++;
    // A user that finds the images missing loads them too: the kernel counts
    // its reference while no activity is set yet.
    if (!(((before == 0 || !StarsFrame) && CurrentActivity() <= ACTIVITY_ENCOUNTER) || g_spaceGraphicsReloadPending))
        return 1;
    // Pictures already present are kept, so a later call can carry on after a set that failed to
    // load.
    if (!StarsFrame && !(StarsFrame = LoadFirstFrame("graphics.stars")))
        return 0;
    if (!SceneryFrame && !(SceneryFrame = LoadFirstFrame("graphics.scenery")))
        return 0;
    if (ResolutionFactor == 2 && !StarsMiscFrames[0] &&
        !LoadFrameTriple(StarsMiscFrames, "graphics.starsmisc.large", "graphics.starsmisc.medium",
                         "graphics.starsmisc.small"))
        return 0;
    if (!BoomFrames[0] &&
        !LoadFrameTriple(BoomFrames, "graphics.boom.large", "graphics.boom.medium", "graphics.boom.small"))
        return 0;
    if (!BlastFrames[0] &&
        !LoadFrameTriple(BlastFrames, "graphics.blast.large", "graphics.blast.medium", "graphics.blast.small"))
        return 0;
    if (!AsteroidFrames[0] && !LoadFrameTriple(AsteroidFrames, "graphics.asteroid.large",
                                               "graphics.asteroid.medium", "graphics.asteroid.small"))
        return 0;
    return 1;
}

int FreeSpaceGraphics(void)
{
    // Stopping at zero keeps an extra release from wrapping the 8-bit count to 255.
    if (g_spaceGraphicsRefs == 0)
        return 0;
    if (--g_spaceGraphicsRefs == 0) {
        FreeFrameTriple(BlastFrames);
        FreeFrameTriple(BoomFrames);
        FreeFrameTriple(AsteroidFrames);
        FreeFrameTriple(StarsMiscFrames);
        DeleteFrameDrawable(&StarsFrame);
        DeleteFrameDrawable(&SceneryFrame);
    }
    return 1;
}
