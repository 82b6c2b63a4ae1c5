/*
 * Builds the star field behind the space window and picks and loads the nebula laid over it.
 * BuildSystemBackdrop makes a window-sized picture and draws into it between BeginPictureDrawing
 * and EndPictureDrawing, placing stars through BackdropStarPoint. LoadNebula reads the file that
 * NebulaIndexFor chooses from the star's packed position. The three shared frames are plain
 * pointers, so g_orbitObjects and g_nebulaFrame must be set before a system's backdrop is built if
 * they are to appear in it.
 */
#include "game/ui/space_backdrop.h"

#include <cstdio>
#include <cstring>

#include "core/options/option_globals.h"
#include "core/resources/resource_index.h"
#include "core/resources/string_table_resources.h"
#include "core/runtime/random.h"
#include "core/startup/startup_globals.h"
#include "core/text/string_table.h"
#include "game/state/game_activity.h"
#include "game/state/kernel_globals.h"
#include "game/state/star_data.h"
#include "game/ui/screen_frame.h"
#include "game/ui/sis_title_box.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"

Frame* g_orbitObjects = nullptr;
Frame* g_nebulaFrame = nullptr;
Frame* g_systemBackdrop = nullptr;

Frame* LoadFirst(const char* key)
{
    return Res_hasKey(key) ? GetFirstFrame(static_cast<Drawable*>(LoadGfxResource(key))) : nullptr;
}

// The whole drawable goes, so other pointers to its frames are invalid afterwards. A second call
// does nothing because the pointer was cleared.
void FreeFrame(Frame** f)
{
    if (*f)
        DeleteDrawable(GetOwningDrawable(*f));
    *f = nullptr;
}

void StampFrame(Frame* f, Point p)
{
    if (!f)
        return;
    const Stamp s{p, f};
    PutStamp(&s);
}

Frame* SpaceWindowPicture(void)
{
    const Rect w = SpaceWindowRect();
    Drawable* d = NewDrawable(0, w.extent.width, w.extent.height, 1);
    return d ? GetFirstFrame(d) : nullptr;
}

// Draws into an off-screen picture until the returned context is restored.
GraphicsContext* BeginPictureDrawing(Frame* f)
{
    GraphicsContext* old = SetGraphicsContext(OffScreenContext);
    SetForegroundFrame(f);
    SetClipRect(nullptr);
    return old;
}

void EndPictureDrawing(GraphicsContext* old)
{
    // The off-screen context is shared, so the picture is detached from it before it can be freed
    // elsewhere.
    SetForegroundFrame(nullptr);
    SetGraphicsContext(old);
}

void StampSystemBackdrop(void) { StampFrame(g_systemBackdrop, Point{0, 0}); }

Point BackdropStarPoint(uint32_t r, int w, int h)
{
    // Positions are drawn in a reference size and then scaled, which keeps the pattern alike in
    // any window. With the first pair, r = 0x00C80100 gives x = 256 % 243 = 13 and y = 200 % 187 =
    // 13; a 486 by 374 window doubles both to 26.
    static const int kRef[4][2] = {{243, 187}, {210, 195}, {242, 227}, {1074, 924}};
    const int pick = g_optStarBackground < 0 ? 0 : g_optStarBackground > 3 ? 3 : g_optStarBackground;
    const int rw = kRef[pick][0], rh = kRef[pick][1];
    int x = int((r & 0xFFFF) % unsigned(rw)), y = int((r >> 16) % unsigned(rh));
    if (w != rw)
        x = x * w / rw;
    if (h != rh)
        y = y * h / rh;
    return Point{int16_t(x), int16_t(y)};
}

Frame* BuildSystemBackdrop(RandomGen* random, int forEncounter)
{
    Frame* stars = g_orbitObjects;
    Frame* ownStars = nullptr;
    RandomGen* ownRandom = nullptr;
    if (forEncounter) {
        if (!g_optNebulae)
            return LoadFirst("graphics.segue");
        ownStars = stars = LoadFirst("graphics.orbitbackground");
        const Point at = g_currentStar ? Point{g_currentStar->x, g_currentStar->y} : FlagshipStarmapPosition();
        // Seeding from the position gives the same place the same stars on each encounter.
        random = ownRandom = RandomGen_newSeeded(PackUniversePoint(at.x, at.y));
    }
    Frame* picture = SpaceWindowPicture();
    if (picture && random) {
        const Rect win = SpaceWindowRect();
        GraphicsContext* old = BeginPictureDrawing(picture);
        SetBackgroundColor(Color{0, 0, 0, 255});
        ClearDrawableArea();
        const bool small = ResolutionFactor < 2 || g_optUnscaledStarSystem;
        const int first = small ? 0 : 25, few = 5, many = small ? 30 : 90;
        // Eight frames are strewn 5 times each and eight more 30 or 90 times, 280 or 760 stars in
        // all. A number is drawn even for a missing frame, so the caller's generator advances by
        // the same amount.
        for (int f = 0; f < 16; ++f) {
            const int n = f < 8 ? few : many;
            Frame* star = stars ? GetFrameAt(stars, uint16_t(first + f)) : nullptr;
            for (int k = 0; k < n; ++k) {
                const Point p = BackdropStarPoint(RandomGen_next(random), win.extent.width, win.extent.height);
                StampFrame(star, p);
            }
        }
        if (g_nebulaFrame && !forEncounter) {
            const DrawMode oldMode = SetDrawMode(DrawMode{DRAWMODE_ALPHA, int16_t(5 * g_optNebulaeVolume + 5)});
            StampFrame(g_nebulaFrame, Point{0, 0});
            SetDrawMode(oldMode);
        }
        EndPictureDrawing(old);
    }
    // Frees only the set loaded for an encounter; ownStars is null when the shared g_orbitObjects
    // was used.
    FreeFrame(&ownStars);
    if (ownRandom)
        RandomGen_delete(ownRandom);
    return picture;
}

int NebulaIndexFor(uint32_t packed, int count, bool always)
{
    if (count <= 0)
        return -1;
    int16_t x = int16_t(packed & 0xFFFF), y = int16_t(packed >> 16);
    if (g_optSeedType != 0) {
        const uint32_t s = RandomStep((uint32_t(uint16_t(x)) << 16) | uint16_t(y));
        x = int16_t(s & 0xFFFF);
        y = int16_t(s >> 16);
    }
    // Adding the modulus makes negative remainders positive. With 10 files, x = 23 picks index 3;
    // y = 5 gives draw 5 and shows it, while y = -3 gives draw 13, above 10, and so -1.
    const int index = ((x % count) + count) % count;
    const int draw = ((y % (count + 6)) + count + 6) % (count + 6);
    return count >= draw || always ? index : -1;
}

Frame* LoadNebula(uint32_t packed)
{
    if (!g_optNebulae || ((LastActivity.load() & CHECK_LOAD) && (NextActivity.load() == 0)))
        return nullptr;
    const StarRecord* home = g_plotMap[1].star;
    // The star DistanceToSol measures to has no nebula inside its own system, but keeps it when
    // seen from hyperspace.
    if (home && PackUniversePoint(home->x, home->y) == packed && !IsInHyperOrQuasispace())
        return nullptr;
    if (!Res_hasKey("nebula.resource"))
        return nullptr;
    StringTable* list = LoadStringTableResource("nebula.resource");
    if (!list)
        return nullptr;
    StringEntry* first = StringTable_firstEntry(list);
    const int count = first ? StrEntry_tableCount(first) : 0;
    // Seen from hyperspace (an encounter's backdrop) every star has its
    // nebula; in a star system only those the decision picks.
    const int index = NebulaIndexFor(packed, count, IsInHyperOrQuasispace());
    Frame* nebula = nullptr;
    if (index >= 0) {
        char path[256];
        std::snprintf(path, sizeof path, "%s", StrEntry_text(StrEntry_atIndex(first, index)));
        size_t n = std::strlen(path);
        // The list's lines may end in blanks or line ends, which would spoil the file name; a line
        // with nothing left loads no nebula.
        while (n > 0 && (path[n - 1] == '\n' || path[n - 1] == '\r' || path[n - 1] == ' '))
            path[--n] = '\0';
        if (Drawable* d = n ? ReadGraphicFile(path) : nullptr)
            nebula = GetFirstFrame(d);
    }
    StringTable_destroy(list);
    return nebula;
}
