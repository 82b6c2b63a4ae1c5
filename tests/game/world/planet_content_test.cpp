// The default content holds what the orbit and scan screens read, and its
// surfaces look like their planet types.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/resources/string_table_resources.h"
#include "core/runtime/random.h"
#include "core/text/string_table.h"
#include "game/battle/battle_harness.h"
#include "game/battle/space_bodies.h"
#include "game/world/planet_scan.h"
#include "game/ui/worlds/planet_surface.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/draw_image.h"
#include "graphics/frames/drawable.h"
#include "graphics/test_support.h"

namespace planet_content_test {

namespace {

// A failed assertion in SetUp skips the test body, so no test runs its checks without the opened
// content.
class PlanetContentTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(battletest::OpenBattleContent()); }
};

// A digest of a frame's pixels, to tell pictures apart.
uint32_t PixelDigest(const Frame* f)
{
    // A frame with no normal image digests to 0, so two such frames would count as alike when
    // worlds are compared.
    if (!f || !f->image || !f->image->normal)
        return 0;
    SDL_Surface* s = f->image->normal;
    // This is the 32-bit FNV-1a hash: each byte is mixed in by xor and then multiplied, so the
    // order of the bytes counts. The unsigned product wraps, which the hash relies on.
    uint32_t h = 2166136261u;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        // Rows are reached by pitch, which may be wider than the visible row. The inner loop stops
        // at the visible bytes, so padding cannot make equal pictures differ.
        const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w * s->format->BytesPerPixel; ++x)
            h = (h ^ row[x]) * 16777619u;
    }
    SDL_UnlockSurface(s);
    return h;
}

// Loads the picture, takes its frame count and frees it again, so callers own nothing afterwards.
// A picture that does not load gives -1, which fails even a minimum of one frame.
int FrameCount(const char* key)
{
    Drawable* d = static_cast<Drawable*>(LoadGfxResource(key));
    if (!d)
        return -1;
    // maxIndex is the last valid index, so the count is one more. It has to be read before the
    // drawable is deleted.
    const int n = d->maxIndex + 1;
    DeleteDrawable(d);
    return n;
}

TEST_F(PlanetContentTest, PicturesHaveTheirFrames)
{
    // The counts are lower limits, so added frames do not break the test. The cursor frame is an
    // index, and it takes that index plus one frames to reach it.
    struct Want {
        const char* key;
        int atLeast;
    } wants[] = {{"graphics.miscdata", kLandingCursorFrame + 1}, {"graphics.orbitenter", 2},
                 {"graphics.lifecan", 1},  {"graphics.3do.shade", 16},
                 {"graphics.dos.shield", 1}, {"graphics.3do.shield", 1}};
    for (const Want& w : wants)
        EXPECT_GE(FrameCount(w.key), w.atLeast) << w.key;
}

// The home system's worlds have their own surfaces: a picture and a height
// map each, and no two worlds alike.
TEST_F(PlanetContentTest, TheHomeWorldsHaveSurfaceMasks)
{
    const char* const kNames[] = {"mercury", "venus", "earth",    "mars",     "jupiter", "saturn",
                                  "uranus",  "neptune", "pluto",  "luna",     "io",      "europa",
                                  "ganymede", "callisto", "titan", "triton",  "charon"};
    // Holds the digests of the worlds already seen. Each new world is checked against all of these
    // before its own is added, so every pair is compared once and none with itself.
    std::vector<uint32_t> looks;
    for (const char* name : kNames) {
        const std::string key = std::string("graphics.") + name + "mask";
        Drawable* d = static_cast<Drawable*>(LoadGfxResource(key.c_str()));
        ASSERT_NE(d, nullptr) << key;
        EXPECT_EQ(d->maxIndex + 1, 2) << key;
        const Frame* f = GetFirstFrame(d);
        EXPECT_GE(f->extent.width, 200) << key;
        EXPECT_GE(f->extent.height, 60) << key;
        // Only the first frame, the picture, goes into the digest; two worlds sharing a height map
        // would not be noticed here.
        const uint32_t look = PixelDigest(GetFirstFrame(d));
        EXPECT_EQ(std::count(looks.begin(), looks.end(), look), 0) << key << " looks like another world";
        looks.push_back(look);
        DeleteDrawable(d);
    }
}

// The mineral icons (frames 8 + 5 x category + size of "graphics.miscdata";
// the cargo screen shows size 3) wear the colours the load screen's
// summary writes each mineral's amount in, category by category, and the
// life icons are none of them: after a full scan, minerals and life tell
// apart.
TEST_F(PlanetContentTest, MineralIconsWearTheCargoColoursAndLifeIsNotOne)
{
    // Indexed by mineral category; the row order must match the order of the icons in the picture
    // file.
    static const Color kElement[8] = {{16, 115, 156, 255}, {206, 0, 0, 255},   {132, 132, 132, 255},
                                      {24, 41, 247, 255},  {0, 198, 0, 255},   {222, 222, 0, 255},
                                      {247, 107, 0, 255},  {165, 0, 165, 255}};
    Drawable* misc = static_cast<Drawable*>(LoadGfxResource("graphics.miscdata"));
    ASSERT_NE(misc, nullptr);
    // Samples the middle pixel only, so an icon's outline and shading towards the edge are free to
    // differ from the cargo colour.
    auto centre = [misc](int frame) {
        SDL_Surface* s = misc->frames[frame].image->normal;
        return gfxtest::At(s, s->w / 2, s->h / 2);
    };
    for (int c = 0; c < 8; ++c)
        for (int size = 0; size < 5; ++size) {
            // Category 3 at size 4 is frame 8 + 15 + 4 = 27, and the last one read is 8 + 35 + 4 =
            // 47. Alpha is left out of the comparison.
            const Color got = centre(8 + 5 * c + size);
            EXPECT_TRUE(got.r == kElement[c].r && got.g == kElement[c].g && got.b == kElement[c].b)
                << "category " << c << " size " << size << ": " << int(got.r) << "," << int(got.g) << ","
                << int(got.b);
        }
    // The four life icons are frames 4 to 7, directly before the first mineral icon at 8.
    for (int step = 0; step < 4; ++step) {
        SDL_Surface* s = misc->frames[4 + step].image->normal;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                const Color p = gfxtest::At(s, x, y);
                // A fully transparent pixel is not seen, so whatever colour it stores must not
                // fail the icon.
                if (p.a == 0)
                    continue;
                // Green is the minerals' (rare earths) and the life scan's
                // tint: a life icon is not green.
                EXPECT_FALSE(p.g > 120 && p.r < 120 && p.b < 120) << "life frame " << step << " at " << x << "," << y;
            }
    }
    DeleteDrawable(misc);
}

TEST_F(PlanetContentTest, EveryCreatureKindHasPictures)
{
    for (int kind = 0; kind < kCreatureKinds; ++kind) {
        Frame* f = LoadLifeFormFrames(kind);
        // Must stop the test on null, because the frames are walked and their owner looked up
        // right after.
        ASSERT_NE(f, nullptr) << kind;
        EXPECT_GE(CountFrames(f), 2) << kind;
        // The loader hands back a frame, but what has to be deleted is the drawable that owns it.
        DeleteDrawable(GetOwningDrawable(f));
    }
    // Kinds run from 0 to kCreatureKinds - 1, so the count itself is the first invalid kind and
    // must give null.
    EXPECT_EQ(LoadLifeFormFrames(kCreatureKinds), nullptr);
}

TEST_F(PlanetContentTest, OrbitAndScanStringsAreWritten)
{
    StringTable* table = LoadStringTableResource("text.kelvast");
    ASSERT_NE(table, nullptr);
    StringEntry* first = StringTable_firstEntry(table);
    for (int n : {325, 326, 327, 329, 378, 379, 380, 389, 523, 620, 629, 638}) {
        // The text is copied into a string of its own, so the checks do not depend on the table's
        // memory.
        const std::string text = StrEntry_text(StrEntry_atIndex(first, n));
        EXPECT_FALSE(text.empty()) << n;
        // A string that contains the table's own name counts as not written.
        EXPECT_EQ(text.find("kelvast"), std::string::npos) << n << ": " << text;
    }
    StringTable_destroy(table);
}

// The mean colour of a generated surface of a type, through the content's
// own tables for a temperate world.
Color MeanSurfaceColour(const char* name, const SurfaceType& type)
{
    const std::string base = std::string("planet.") + name;
    StringTable* colours = LoadStringTableResource((base + ".colortable").c_str());
    StringTable* xlats = LoadStringTableResource((base + ".translatetable").c_str());
    EXPECT_NE(colours, nullptr) << name;
    EXPECT_NE(xlats, nullptr) << name;
    // The fatal ASSERT macros need a function returning void, so the missing table is reported by
    // EXPECT above and the function leaves here by hand.
    if (!colours || !xlats)
        return Color{};
    // The same entry number is used for both tables, so the colours and the translation belong to
    // the same temperature.
    const int entry = WorldColorEntry(20);
    StringEntry* c = StrEntry_atIndex(StringTable_firstEntry(colours), entry);
    StringEntry* x = StrEntry_atIndex(StringTable_firstEntry(xlats), entry);
    const int W = 243, H = 67;
    std::vector<int8_t> map(size_t(W) * H);
    RandomGen* rng = RandomGen_newSeeded(1);
    // The fixed seed gives the same heights on every run and for every name of the same type, so
    // differences in the mean come from the tables.
    RandomGen_seed(rng, 4711);
    GenerateTopography(TopographyJob{map.data(), W, H, SurfaceGridFor(false), false, rng}, type);
    RandomGen_delete(rng);
    std::vector<Color> img(map.size());
    // The palette below carries a length for the colours but none for the translation table, so
    // its size has to be checked here.
    EXPECT_GE(StrEntry_length(x), 262);
    // The palette points straight into both tables' text, so they can be destroyed only after the
    // colouring is done.
    const bool ok = ColorizeElevation(
        img.data(), map.data(), W, H, false, type,
        SurfacePalette{reinterpret_cast<const uint8_t*>(StrEntry_text(c)), StrEntry_length(c),
                       reinterpret_cast<const uint8_t*>(StrEntry_text(x))},
        false);
    EXPECT_TRUE(ok);
    // At most 243 x 67 x 255 = 4151655 per channel, which fits even a 32-bit long.
    long r = 0, g = 0, b = 0;
    for (Color p : img)
        r += p.r, g += p.g, b += p.b;
    const long n = long(img.size());
    StringTable_destroy(colours);
    StringTable_destroy(xlats);
    return Color{uint8_t(r / n), uint8_t(g / n), uint8_t(b / n), 255};
}

TEST_F(PlanetContentTest, SurfacesLookLikeTheirTypes)
{
    // One type serves all the rocky names and one the gas, so within a type only the colour tables
    // change. The margins of 40 ask for a clear tint, not an exact shade.
    const SurfaceType rocky{0x84, {250, 2, 80, 200}};
    const SurfaceType gas{0x0A, {10, 2, 8, 29}};
    const Color water = MeanSurfaceColour("water", rocky);
    EXPECT_GT(water.b, water.r + 40);
    const Color crimson = MeanSurfaceColour("crimson", rocky);
    EXPECT_GT(crimson.r, crimson.b + 40);
    const Color green = MeanSurfaceColour("green", rocky);
    EXPECT_GT(green.g, green.r + 40);
    const Color yellowGas = MeanSurfaceColour("yellowgas", gas);
    // Yellow is red and green together, so both must stand clear of blue.
    EXPECT_GT(yellowGas.r, yellowGas.b + 40);
    EXPECT_GT(yellowGas.g, yellowGas.b + 40);
}

}  // namespace

}  // namespace planet_content_test
