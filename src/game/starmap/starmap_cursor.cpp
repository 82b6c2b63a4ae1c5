/*
 * Moves the star map's cursor and names what lies under it. MoveStarMapCursor either restores the
 * saved map under the old cursor and stamps the new one, or recentres and repaints the map when
 * the cursor leaves the window. ShowStarUnderCursor then snaps g_mapCursor to a star or portal on
 * the same spot and updates coordinates and title. g_mapTitleText remembers the last title, so an
 * unchanged one is not drawn again.
 */
#include "game/starmap/starmap_cursor.h"

#include <cstdio>
#include <cstring>

#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "game/ui/screen_restore.h"
#include "game/world/star_flags.h"
#include "game/starmap/starmap_drawing.h"
#include "game/starmap/starmap_view.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"
#include "game/state/star_data.h"
#include "game/ui/sis_title_box.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"

namespace {

int32_t ClampUniverse(int32_t v) { return v < 0 ? 0 : (v > 9999 ? 9999 : v); }

// strchr also finds the terminating zero, hence the second test. Capitals count as consonants.
bool IsVowel(char c) { return std::strchr("aeiouy", c) != nullptr && c != 0; }

void DefaultTitle(char* out, size_t size)
{
    // Display modes 1 to 4 take strings 464 to 467; otherwise it is 462 or 463.
    int n = 462;
    if (g_mapDisplayMode >= 1 && g_mapDisplayMode <= 4)
        n = 463 + g_mapDisplayMode;
    else if (g_optTextGradients == 1 || WindowType == 1)
        n = 463;
    const char* t = GameString(n);
    std::snprintf(out, size, "%s", t ? t : "");
}

}  // namespace

void ShortenPortalName(const char* name, char* out, size_t size)
{
    const size_t len = std::strlen(name);
    if (len <= 11) {
        std::snprintf(out, size, "%s", name);
        return;
    }
    // "Canes Venatici" has the vowel "a" at byte 9 and "n" at byte 8, so it becomes "Canes Ven.".
    // If bytes 6 to 9 are all vowels, the first six bytes remain.
    for (int i = 9; i >= 6; --i)
        if (!IsVowel(name[i])) {
            std::snprintf(out, size, "%.*s.", i + 1, name);
            return;
        }
    std::snprintf(out, size, "%.6s.", name);
}

void StarMapTitleFor(const StarRecord* star, char* out, size_t size)
{
    // Maps cluster numbers 133 to 148 to 0 to 15: 133 + 123 is 256, which the mask turns into 0.
    // Other numbers land above 15.
    const unsigned k = (unsigned(star->clusterName) + 123) & 0xFF;
    if (InQuasispace()) {
        // Only the 16 portal letters have a bit of their own.
        const uint32_t known = getGameState("KNOW_QS_PORTAL");
        // The range test comes first, since a shift by 32 or more is undefined. An unknown portal
        // gets string 132 in place of its name.
        if (k > 15 || !((known >> k) & 1)) {
            const char* t = GameString(132);
            std::snprintf(out, size, "%s", t ? t : "");
            return;
        }
        // Number 15 has no record among the 15 portals and falls through to its ordinary star
        // name.
        if (k != 15) {
            const PortalRecord& p = g_portalMap[k];
            char near[32] = "";
            if (p.nearStar) {
                const char* cluster = GameString(p.nearStar->clusterName);
                ShortenPortalName(cluster ? cluster : "", near, sizeof near);
            }
            // Coordinates are tenths, padded to five places: 987 prints as 098.7.
            std::snprintf(out, size, "[%c] To %05.1f : %05.1f (Near %.12s)", 'A' + k, p.hyperX / 10.0, p.hyperY / 10.0,
                          near);
            return;
        }
    }
    FormatStarName(star, out, int(size));
}

// With `to` the cursor is put on that point and dx and dy are ignored; otherwise it moves by dx,
// dy in logical pixels, y growing downwards.
void MoveStarMapCursor(int dx, int dy, const Point* to)
{
    const MapWindow m = GetMapWindow();
    // The old screen position, needed below to wipe the cursor from where it was.
    const int32_t sx0 = UniverseToLogicalX(g_mapCursor.x), sy0 = UniverseToLogicalY(g_mapCursor.y);
    int32_t sx, sy;
    if (to) {
        g_mapCursor = *to;
        sx = UniverseToLogicalX(g_mapCursor.x);
        sy = UniverseToLogicalY(g_mapCursor.y);
    } else {
        sx = sx0 + dx;
        sy = sy0 + dy;
        if (dx != 0) {
            // Several universe units can share a pixel. Starting one step short of the target, the
            // loop goes on until the column differs from the old one, so that the cursor visibly
            // moves; the guard ends it if that never happens.
            int32_t ux = LogicalToUniverseX(sx) - dx;
            for (int guard = 0; UniverseToLogicalX(ux) == sx0 && guard < 20000; ++guard)
                ux += dx;
            g_mapCursor.x = int16_t(ClampUniverse(ux));
            sx = UniverseToLogicalX(g_mapCursor.x);
        }
        if (dy != 0) {
            // The same for y with the signs turned round, as universe y grows upwards.
            int32_t uy = LogicalToUniverseY(sy) + dy;
            for (int guard = 0; UniverseToLogicalY(uy) == sy0 && guard < 20000; ++guard)
                uy -= dy;
            // Clamping at the map's edge can undo part of the move, so the screen position is
            // worked out again from the result.
            g_mapCursor.y = int16_t(ClampUniverse(uy));
            sy = UniverseToLogicalY(g_mapCursor.y);
        }
    }
    if (sx >= 0 && sx < m.w && sy >= 0 && sy < m.h) {
        if (!SpaceContext)
            return;
        GraphicsContext* old = SetGraphicsContext(SpaceContext);
        BeginDrawBatch();
        Rect bounds{};
        if (g_mapCursorFrame && GetFrameBounds(g_mapCursorFrame, &bounds)) {
            // Multiplied rather than shifted, because the old position may be negative.
            int32_t x = bounds.corner.x + sx0 * (1 << m.f), y = bounds.corner.y + sy0 * (1 << m.f);
            int32_t w = bounds.extent.width, h = bounds.extent.height;
            // A rectangle sticking out on the left loses that part of its width: x = -3, w = 10
            // becomes x = 0, w = 7. The top works likewise.
            if (x < 0) {
                w += x;
                x = 0;
            }
            if (y < 0) {
                h += y;
                y = 0;
            }
            if (x + w > m.wpx)
                w = m.wpx - x;
            if (y + h > m.hpx)
                h = m.hpx - y;
            if (w > 0 && h > 0) {
                const Rect r{{int16_t(x), int16_t(y)}, {int16_t(w), int16_t(h)}};
                // The saved copy holds the map without its cursor (PaintStarMap saves before
                // drawing it), so restoring this patch erases the old cursor.
                RestoreScreenRect(&r);
            }
            const Stamp st{{int16_t(sx * (1 << m.f)), int16_t(sy * (1 << m.f))}, g_mapCursorFrame};
            PutStamp(&st);
        }
        EndDrawBatch();
        SetGraphicsContext(old);
        // Forced, since the restored patch may have wiped part of the ship marker.
        BlinkShipMarker(nullptr, 1);
    } else {
        // Out of the window: centre the view on the cursor and paint the whole map, which draws
        // cursor and marker too.
        g_mapViewCenter = g_mapCursor;
        PaintStarMap(0, nullptr);
    }
}

void ShowStarUnderCursor(void)
{
    char title[256];
    DefaultTitle(title, sizeof title);
    const int32_t lx = UniverseToLogicalX(g_mapCursor.x), ly = UniverseToLogicalY(g_mapCursor.y);
    const StarRecord* best = nullptr;
    const Point centre = g_mapCursor;
    for (StarRecord* s = FindNextStarInArea(nullptr, &centre, 75, 75); s; s = FindNextStarInArea(s, &centre, 75, 75)) {
        // The area search is generous; what counts is sharing the cursor's logical pixel, so how
        // near a star must be depends on the zoom.
        if (UniverseToLogicalX(s->x) != lx || UniverseToLogicalY(s->y) != ly)
            continue;
        // The largest star wins, and among equals the last one found.
        if (!best || StarSizeOf(s->type) >= StarSizeOf(best->type))
            best = s;
    }
    if (!best) {
        // With no star the cursor stays put, unless its pixel converts to a point off the map;
        // then it is set to the edge.
        const int32_t ux = LogicalToUniverseX(lx), uy = LogicalToUniverseY(ly);
        if (ux < 0)
            g_mapCursor.x = 0;
        else if (ux > 9999)
            g_mapCursor.x = 9999;
        if (uy < 0)
            g_mapCursor.y = 0;
        else if (uy > 9999)
            g_mapCursor.y = 9999;
    } else {
        // Snapping to the exact star matters to callers that use g_mapCursor as a destination or
        // for fuel.
        g_mapCursor = Point{best->x, best->y};
        StarMapTitleFor(best, title, sizeof title);
    }
    bool portal = false;
    if (getGameState("QUENDEL_SPACE") != 0) {
        // The same point at which PaintStarMap stamps the portal. It is tested after the stars and
        // so overrides a star there.
        const Point p = InQuasispace() ? Point{5000, 5000} : Point{g_plotMap[0].x, g_plotMap[0].y};
        const Point a = UniverseToPixel(p), b = UniverseToPixel(g_mapCursor);
        if (a.x == b.x && a.y == b.y) {
            g_mapCursor = p;
            const char* t = GameString(132);
            std::snprintf(title, sizeof title, "%s", t ? t : "");
            portal = true;
        }
    }
    // Drawn before the title test, because the coordinates can change while the title stays the
    // same.
    DrawHyperspaceCoordinates(PackUniversePoint(g_mapCursor.x, g_mapCursor.y));
    if (std::strcmp(title, g_mapTitleText) == 0)
        return;
    std::snprintf(g_mapTitleText, sizeof g_mapTitleText, "%s", title);
    if (best && !portal) {
        char shown[256];
        const int index = int(best - g_starArray);
        // The cut at 251 bytes leaves room for the brackets, two spaces and the terminator in 256.
        if (g_optShowVisitedStars && TestStarFlag(index, STAR_FLAG_VISITED))
            std::snprintf(shown, sizeof shown, "%c %.251s %c", '(', title, ')');
        else
            std::snprintf(shown, sizeof shown, "%s", title);
        DrawSisTitle(shown);
    } else if (!InQuasispace()) {
        // Colour and context are changed and put back only if the off-screen context exists.
        GraphicsContext* old = OffScreenContext ? SetGraphicsContext(OffScreenContext) : nullptr;
        const Color c = ColorFromWord(g_mapDisplayMode == 1 ? 0xFF0000C6 : 0xFFFE3973);
        const Color oldColour = OffScreenContext ? SetForegroundColor(c) : c;
        DrawSisTitleText(title, -1, -1, 8);
        if (OffScreenContext) {
            SetForegroundColor(oldColour);
            SetGraphicsContext(old);
        }
    } else {
        // In quasispace this covers empty space and the portal point alike; `title` is then kept
        // just for the comparison above.
        DrawSisTitle(GameString(519));
    }
}
