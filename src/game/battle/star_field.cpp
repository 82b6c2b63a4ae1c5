/*
 * Keeps the star background in three layers and turns it into display primitives. InitGalaxy
 * scatters the stars, ties star i to primitive i and sorts each layer by y. DrawStarField then
 * scrolls the layers, projects the stars to screen points and puts their chain into DrawList. Each
 * layer spans twice the range of the one before and is scaled down twice as much, so farther stars
 * move more slowly. The sorted order is kept as a ring, which lets ScrollStarLayer find the stars
 * that cross an edge without testing them all.
 */
#include "game/battle/star_field.h"

#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/runtime/random.h"
#include "core/startup/startup_globals.h"
#include "game/battle/element.h"
#include "game/battle/space_graphics.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "graphics/frames/color_map.h"
#include "graphics/frames/drawable.h"

StarPosition g_starPositions[STAR_COUNT];
StarLayer StarLayers[STAR_LAYER_COUNT];
uint8_t* g_starTwinkle = nullptr;
int g_sceneryStarShown = 0;

namespace {

// The sizes must add up to STAR_COUNT and agree with the starts below and with the limits 30 and
// 90 used for star indices further down.
constexpr uint16_t kLayerSizes[STAR_LAYER_COUNT] = {30, 60, 90};
constexpr int kLayerStart[STAR_LAYER_COUNT] = {0, 30, 90};

bool Smooth(void) { return g_meleeZoomMode == 3; }

int StarIndex(const StarPosition* s) { return int(s - g_starPositions); }

Frame* StarFrameAt(int index)
{
    return StarsFrame ? GetFrameAt(StarsFrame, uint16_t(index)) : nullptr;
}

Frame* LastButOneStarFrame(void)
{
    return StarsFrame ? GetFrameAt(StarsFrame, uint16_t(CountFrames(StarsFrame) - 2)) : nullptr;
}

void SetupLayers(void)
{
    for (int l = 0; l < STAR_LAYER_COUNT; ++l) {
        StarLayers[l].count = kLayerSizes[l];
        StarLayers[l].first = &g_starPositions[kLayerStart[l]];
    }
}

}  // namespace

// Sorts by ascending y, as ScrollStarLayer needs. Only positions change places; primitives stay
// with their index, so star 89, the last of the middle layer, gets that layer's largest y.
void SortStarLayer(StarLayer* layer)
{
    StarPosition* s = layer->first;
    const int n = layer->count;
    for (int i = 0; i + 1 < n; ++i)
        for (int j = n - 1; j > i; --j)
            if (s[i].y > s[j].y) {
                const StarPosition t = s[i];
                s[i] = s[j];
                s[j] = t;
            }
    layer->ringStart = 0;
    layer->ringStartStar = layer->first;
    layer->last = layer->first + n - 1;
}

void ScrollStarLayer(int L, int32_t dx, int32_t dy)
{
    StarLayer& layer = StarLayers[L];
    // The layer wraps at arena height times 1, 2 or 4. A step dy must stay smaller than this,
    // since a star is wrapped once at most.
    const int32_t span = GetArenaSize().height << L;
    const int n = layer.count;
    StarPosition* s = layer.first;
    // Without vertical movement the ring order cannot change. x is left unwrapped here, because
    // DrawStarField brings it back into range.
    if (dy == 0) {
        for (int i = 0; i < n; ++i)
            s[i].x += dx;
        return;
    }
    int start = layer.ringStart;
    bool* wrapped = nullptr;
    // Marks the stars already moved by the wrapping loops, so that the last loop does not move
    // them again. 90 is the size of the largest layer.
    bool marks[90] = {};
    wrapped = marks;
    if (dy > 0) {
        // Moving down, the walk starts at the largest y and goes backwards until a star stays
        // inside. With span 1000 and dy = 30, y = 990 becomes 20, and the last star wrapped has
        // the smallest y and starts the ring.
        int i = (start + n - 1) % n;
        int newStart = start;
        for (int k = 0; k < n; ++k) {
            if (s[i].y < span - dy)
                break;
            s[i].x += dx;
            s[i].y += dy - span;
            wrapped[i] = true;
            newStart = i;
            i = (i + n - 1) % n;
        }
        start = newStart;
    } else {
        // Moving up, the walk starts at the smallest y. With span 1000 and dy = -30, y = 10
        // becomes 980, and the first star that did not wrap starts the ring.
        int i = start;
        int k = 0;
        for (; k < n; ++k) {
            if (s[i].y >= -dy)
                break;
            s[i].x += dx;
            s[i].y += dy + span;
            wrapped[i] = true;
            i = (i + 1) % n;
        }
        // If all stars wrapped, their order is unchanged and the old start still holds.
        if (k < n)
            start = i;
    }
    for (int i = 0; i < n; ++i)
        if (!wrapped[i]) {
            s[i].x += dx;
            s[i].y += dy;
        }
    layer.ringStart = uint16_t(start);
    layer.ringStartStar = &s[start];
}

void SetStarPosition(uint32_t packedPoint, int index)
{
    // Each half is read as a signed 16-bit number: 0x030C04B0 sets x to 1200 and y to 780.
    g_starPositions[index].x = int16_t(packedPoint & 0xFFFF);
    g_starPositions[index].y = int16_t(packedPoint >> 16);
}

void InitStarTwinkle(void)
{
    // Freeing first lets this run again without leaking the old counters. They cover the two
    // nearer layers, 30 + 60 stars.
    FreeStarTwinkle();
    g_starTwinkle = static_cast<uint8_t*>(HCalloc(90));
    for (int i = 0; i < 90; ++i)
        g_starTwinkle[i] = uint8_t(GlobalRandom() & 31);
}

void FreeStarTwinkle(void)
{
    HFree(g_starTwinkle);
    g_starTwinkle = nullptr;
}

void InitGalaxy(void)
{
    const uint8_t activity = CurrentActivity();
    g_sceneryStarShown = (GlobData.sis.extended && getGameState("XANDREL_PROTECTING_VALDECOR") != 0 &&
                          activity != ACTIVITY_FINAL_BATTLE && activity != ACTIVITY_HYPERSPACE)
                             ? 1
                             : 0;
    const ArenaSize a = GetArenaSize();
    LogMessage(log_Debug, "InitGalaxy(): transition_width = %d, transition_height = %d", int(a.width / 2),
               int(a.height / 2));
    const bool hyper = IsInHyperOrQuasispace();
    const Color c1 = GetColorMapColor(1, 9);
    const Color c2 = hyper ? GetColorMapColor(53, 254) : GetColorMapColor(1, 7);
    uint32_t chain = 0xFFFFFFFF;
    for (int i = 0; i < STAR_COUNT; ++i) {
        // Takes the head of the free list; the high half of links names the next free primitive.
        // The list must hand out 0, 1, 2 and so on, because DrawStarField uses the star number as
        // the primitive index.
        const uint16_t p = DisplayPrimFreeHead;
        DisplayPrimFreeHead = uint16_t(DisplayPrimitives[p].links >> 16);
        BatchPrimitive& prim = DisplayPrimitives[p];
        prim.flags = 0;
        // Shifts of 5, 6 and 7 double the range from layer to layer, in step with the spans used
        // for scrolling and drawing.
        const int shift = i < 30 ? 5 : i < 90 ? 6 : 7;
        g_starPositions[i].x = int32_t((GlobalRandom() & 0xFFFF) % uint32_t(a.windowWidth)) << shift;
        g_starPositions[i].y = int32_t((GlobalRandom() & 0xFFFF) % uint32_t(a.windowHeight)) << shift;
        if (i < 90) {
            prim.kind = PRIM_STAMP;
            prim.colour = c1;
            prim.shape.stamp.frame = (i == 89 && g_sceneryStarShown && SceneryFrame) ? SceneryFrame : StarFrameAt(0);
            if (IsInQuasispace() && ResolutionFactor == 2)
                prim.flags = 2;
        } else {
            prim.flags = PRIM_FLAG_UNSCALED;
            prim.kind = ResolutionFactor == 2 ? PRIM_STAMP : PRIM_POINT;
            prim.colour = c2;
            if (ResolutionFactor == 2)
                prim.shape.stamp.frame = LastButOneStarFrame();
        }
        // Each star goes in front of the ones before it, so the finished chain runs from 179 to 0.
        // The local head is not kept, as DrawStarField builds the same one from constants.
        InsertDisplayPrimitive(&chain, p, uint16_t(chain));
    }
    SetupLayers();
    for (auto& layer : StarLayers)
        SortStarLayer(&layer);
}

void DrawStarField(int mode, int32_t dx, int32_t dy)
{
    // The low half is the first primitive and the high half the last. Mode 0 only hands out this
    // chain and leaves stars and points as they were.
    const uint32_t starsChain = 179u | 0u << 16;
    if (mode == 0) {
        DrawList = starsChain;
        return;
    }
    const ArenaSize a = GetArenaSize();
    const bool smooth = Smooth();
    const uint16_t z = g_spaceZoom;
    int32_t ox, oy;
    int shift = 0;
    int32_t divisor = 0;
    if (IsInHyperOrQuasispace()) {
        if (g_starTwinkle) {
            for (int i = 0; i < 90; ++i) {
                Frame* f = DisplayPrimitives[i].shape.stamp.frame;
                if (!f)
                    continue;
                if (i < 30) {
                    // Near stars count through 32 steps, showing frames 37 to 47 in steps 0 to 10
                    // and frame 48 in the rest. The middle layer counts through 16 steps with
                    // frames 26 to 36, so it rests for less time.
                    g_starTwinkle[i] = uint8_t((g_starTwinkle[i] + 1) & 31);
                    DisplayPrimitives[i].shape.stamp.frame =
                        GetFrameAt(f, uint16_t(g_starTwinkle[i] > 10 ? 48 : 37 + g_starTwinkle[i]));
                } else {
                    g_starTwinkle[i] = uint8_t((g_starTwinkle[i] + 1) & 15);
                    DisplayPrimitives[i].shape.stamp.frame =
                        GetFrameAt(f, uint16_t(g_starTwinkle[i] > 10 ? 48 : 26 + g_starTwinkle[i]));
                }
            }
        }
        for (int l = 2; l >= 0; --l)
            ScrollStarLayer(l, 8 * dx, 8 * dy);
        ox = int16_t(a.width / 2) - a.width / 4;
        oy = int16_t(a.height / 2) - a.height / 4;
        // Both settings scale the nearest layer by 1/16, as 4096 is 16 times 256. With the scroll
        // of 8 * dx, a near star moves by dx / 2.
        if (smooth)
            divisor = 4096;
        else
            shift = 4;
    } else {
        if (mode == 2) {
            // Turns the smooth zoom, where 256 is the closest scale, into a step: 256 gives 0, 512
            // gives 1 and 1024 gives 2. Only the smooth branches use it.
            const int k = z >> 9;
            for (int i = 0; i < 90; ++i) {
                BatchPrimitive& prim = DisplayPrimitives[i];
                const bool near = i < 30;
                if (i == 89 && g_sceneryStarShown && SceneryFrame) {
                    prim.shape.stamp.frame = GetFrameAt(SceneryFrame, uint16_t(smooth ? k : z));
                    continue;
                }
                if (!smooth) {
                    prim.kind = PRIM_STAMP;
                    prim.flags = (!near && z == 1 && ResolutionFactor == 2) ? PRIM_FLAG_UNSCALED : 0;
                    // Near stars use frame z and the middle layer (z + 1) squared, so steps 0, 1
                    // and 2 give frames 1, 4 and 9 there.
                    prim.shape.stamp.frame = StarFrameAt(near ? z : (z + 1) * (z + 1));
                } else {
                    if (ResolutionFactor == 2) {
                        prim.kind = PRIM_STAMP;
                        prim.flags = (!near && k == 1) ? PRIM_FLAG_UNSCALED : 0;
                    } else {
                        prim.kind = near ? (z <= 256 ? PRIM_STAMP : PRIM_POINT) : PRIM_POINT;
                        prim.flags = 0;
                    }
                    prim.shape.stamp.frame = StarFrameAt(near ? k : (k + 1) * (k + 1));
                }
            }
        }
        for (int l = 2; l >= 0; --l)
            ScrollStarLayer(l, dx, dy);
        ox = g_spaceOrigin[0];
        oy = g_spaceOrigin[1];
        // Both zoom forms give the same scale: smooth zoom 512 divides an offset of 800 by 8 to
        // get 100, and step 1 shifts it by 3 to get 100 as well.
        if (smooth)
            divisor = 4 * int32_t(z);
        else
            shift = z + 2;
    }
    int32_t spanX = a.width;
    for (int l = 0; l < STAR_LAYER_COUNT; ++l) {
        StarLayer& layer = StarLayers[l];
        bool first = true;
        for (int i = 0; i < layer.count; ++i) {
            StarPosition& s = layer.first[i];
            // The corrected x is stored in the star itself. One span is added or removed at most,
            // so a single scroll must stay below spanX.
            if (s.x < 0)
                s.x += spanX;
            else if (s.x >= spanX)
                s.x -= spanX;
            Point p;
            if (!smooth)
                p = Point{int16_t((s.x - ox) >> shift), int16_t((s.y - oy) >> shift)};
            else
                p = Point{int16_t((int64_t(s.x - ox) * 256) / divisor), int16_t((int64_t(s.y - oy) * 256) / divisor)};
            BatchPrimitive& prim = DisplayPrimitives[StarIndex(&s)];
            // If a layer's first star lands on its old point, this layer and the farther ones,
            // which move less, keep their points. Mode 2 recomputes everything, since a change of
            // zoom can move other stars while this one stays put.
            if (first && mode != 2) {
                first = false;
                if (prim.shape.point.x == p.x && prim.shape.point.y == p.y) {
                    DrawList = starsChain;
                    return;
                }
            }
            first = false;
            // Stamps receive their position through shape.point too, so both shapes must keep it
            // in the same place.
            prim.shape.point = p;
        }
        if (smooth)
            divisor *= 2;
        else
            ++shift;
        // The origin doubles along with the scale, so its share of the screen position is the same
        // in each layer and parallax comes from the scrolling alone.
        ox *= 2;
        oy *= 2;
        spanX *= 2;
    }
    DrawList = starsChain;
}
