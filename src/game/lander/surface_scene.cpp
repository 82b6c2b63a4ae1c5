#include "game/lander/surface_scene.h"

#include <algorithm>
#include <cstdint>

#include "graphics/frames/drawable.h"

namespace {

bool SameSprite(const SceneSprite& a, const SceneSprite& b)
{
    if (a.frame != b.frame || a.at.x != b.at.x || a.at.y != b.at.y || a.filled != b.filled)
        return false;
    return !a.filled || (a.colour.r == b.colour.r && a.colour.g == b.colour.g && a.colour.b == b.colour.b &&
                         a.colour.a == b.colour.a);
}

struct Box {
    int x0, y0, x1, y1;  // x1, y1 past the end
    int64_t area() const { return int64_t(x1 - x0) * (y1 - y0); }
};

Box Join(const Box& a, const Box& b)
{
    return Box{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Overlapping or edge to edge.
bool Meet(const Box& a, const Box& b) { return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1; }

void Add(std::vector<Box>* boxes, const Rect& r, int width, int height)
{
    Box b{std::max<int>(r.corner.x, 0), std::max<int>(r.corner.y, 0),
          std::min<int>(r.corner.x + r.extent.width, width), std::min<int>(r.corner.y + r.extent.height, height)};
    if (b.x0 < b.x1 && b.y0 < b.y1)
        boxes->push_back(b);
}

// Joins the boxes that meet, then the pairs that grow the least, until at
// most `maxParts` are left.
void Merge(std::vector<Box>* boxes, size_t maxParts)
{
    bool joined = true;
    while (joined) {
        joined = false;
        for (size_t i = 0; i < boxes->size() && !joined; ++i)
            for (size_t j = i + 1; j < boxes->size() && !joined; ++j)
                if (Meet((*boxes)[i], (*boxes)[j])) {
                    (*boxes)[i] = Join((*boxes)[i], (*boxes)[j]);
                    boxes->erase(boxes->begin() + std::ptrdiff_t(j));
                    joined = true;
                }
    }
    while (boxes->size() > std::max<size_t>(maxParts, 1)) {
        size_t bi = 0, bj = 1;
        int64_t best = INT64_MAX;
        for (size_t i = 0; i < boxes->size(); ++i)
            for (size_t j = i + 1; j < boxes->size(); ++j) {
                const int64_t growth =
                    Join((*boxes)[i], (*boxes)[j]).area() - (*boxes)[i].area() - (*boxes)[j].area();
                if (growth < best) {
                    best = growth;
                    bi = i;
                    bj = j;
                }
            }
        (*boxes)[bi] = Join((*boxes)[bi], (*boxes)[bj]);
        boxes->erase(boxes->begin() + std::ptrdiff_t(bj));
        // A join may now meet another box.
        Merge(boxes, boxes->size());
    }
}

}  // namespace

Rect SceneSpriteBounds(const SceneSprite& s)
{
    if (!s.frame)
        return Rect{};
    return Rect{{int16_t(s.at.x - s.frame->hotSpot.x), int16_t(s.at.y - s.frame->hotSpot.y)}, s.frame->extent};
}

SceneChange SceneChanges(const SurfaceScene& before, const SurfaceScene& now, size_t maxParts)
{
    SceneChange change;
    const Rect& v = now.view;
    if (!before.valid || !now.valid || before.text || now.text || before.ground != now.ground ||
        before.groundAt.x != now.groundAt.x || before.groundAt.y != now.groundAt.y ||
        before.groundStep != now.groundStep || v.corner.x != before.view.corner.x ||
        v.corner.y != before.view.corner.y || v.extent.width != before.view.extent.width ||
        v.extent.height != before.view.extent.height) {
        change.whole = true;
        return change;
    }
    // The pictures that stay, matched in order; every other one, as it was
    // and as it is, marks its place. A pixel outside the marked places is
    // covered by the same pictures in the same order in both frames.
    std::vector<Box> boxes;
    std::vector<bool> kept(before.sprites.size(), false);
    size_t from = 0;
    for (const SceneSprite& s : now.sprites) {
        size_t i = from;
        while (i < before.sprites.size() && !SameSprite(before.sprites[i], s))
            ++i;
        if (i < before.sprites.size()) {
            kept[i] = true;
            from = i + 1;
        } else {
            Add(&boxes, SceneSpriteBounds(s), v.extent.width, v.extent.height);
        }
    }
    for (size_t i = 0; i < before.sprites.size(); ++i)
        if (!kept[i])
            Add(&boxes, SceneSpriteBounds(before.sprites[i]), v.extent.width, v.extent.height);
    Merge(&boxes, maxParts);
    int64_t area = 0;
    for (const Box& b : boxes)
        area += b.area();
    // Most of the view: drawing it whole costs no more.
    if (area * 4 >= int64_t(v.extent.width) * v.extent.height * 3) {
        change.whole = true;
        return change;
    }
    for (const Box& b : boxes)
        change.parts.push_back(Rect{{int16_t(b.x0), int16_t(b.y0)}, {int16_t(b.x1 - b.x0), int16_t(b.y1 - b.y0)}});
    return change;
}
