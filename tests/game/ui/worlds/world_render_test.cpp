// The render state of a turning world, built over the default content.
#include "game/ui/worlds/world_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/resources/resource_index.h"
#include "game/battle/battle_harness.h"
#include "game/ui/worlds/dos_sphere.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/color_map.h"
#include "graphics/frames/drawable.h"
#include "graphics/frames/palette_transform.h"

namespace world_render_test {

namespace {

class WorldRenderTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(battletest::OpenBattleContent());
        g_landerSurfaceRandom = 0x12345678u;
    }
    void TearDown() override
    {
        FreeWorldRender(&po);
        g_landerSurfaceRandom = 0x12345678u;
    }
    WorldRender po;
};

OrbitViewOptions Options(SphereStyle style)
{
    OrbitViewOptions o{};
    o.style = style;
    o.planetTexture = true;
    o.inOrbit = true;
    return o;
}

WorldLook Look(const char* type, uint8_t classByte, bool shielded = false)
{
    WorldLook w{};
    w.seed = 0xABCDEF;
    w.type = SurfaceType{classByte, {30, 3, 12, 0}};
    w.colorTableKey = std::string("planet.") + type + ".colortable";
    w.xlatTableKey = std::string("planet.") + type + ".translatetable";
    w.temperature = 20;
    w.tilt = 12;
    w.shielded = shielded;
    w.gasGiant = classByte == 8;
    w.sunX = 800;
    w.sunY = -200;
    return w;
}

std::vector<Color> Pixels(Frame* f)
{
    Rect r;
    EXPECT_TRUE(GetFrameBounds(f, &r));
    std::vector<Color> px(size_t(r.extent.width) * r.extent.height);
    GetFrameColorBlock(f, reinterpret_cast<uint8_t*>(px.data()), r.extent.width, r.extent.height);
    return px;
}

TEST_F(WorldRenderTest, OrbitViewHasSurfaceLanderSurfaceAndATurningSphere)
{
    ASSERT_TRUE(BuildWorldSurface(&po, Look("water", 4), 0, 0, Options(SPHERE_OWN)));
    EXPECT_EQ(po.W, 243);
    EXPECT_EQ(po.H, 67);
    EXPECT_EQ(po.R, 33);
    Rect r;
    ASSERT_TRUE(GetFrameBounds(SurfaceFrame(&po), &r));
    EXPECT_EQ(r.extent.width, 243);
    ASSERT_NE(po.landerSurface, nullptr);
    ASSERT_TRUE(GetFrameBounds(GetFirstFrame(po.landerSurface), &r));
    EXPECT_EQ(r.extent.width, 4 * 243);
    EXPECT_EQ(r.extent.height, 4 * 67);
    EXPECT_EQ(po.shield, nullptr);

    Frame* first = SphereFrame(&po);
    const std::vector<Color> a = Pixels(first);
    const Color centre = a[33 * 67 + 33];
    EXPECT_EQ(centre.a, 255);
    EXPECT_GT(centre.b, centre.r);  // a water world is blue
    EXPECT_EQ(a[0].a, 0);           // off the world
    EXPECT_EQ(GetFrameHotSpot(first).x, 34);

    const int column = po.rot.column;
    RenderWorldStep(&po);
    EXPECT_NE(SphereFrame(&po), first);  // the other frame of the pair
    EXPECT_NE(po.rot.column, column);
    EXPECT_NE(Pixels(SphereFrame(&po)), a);
    RenderWorldStepBack(&po);
    EXPECT_EQ(po.rot.column, column);
    EXPECT_EQ(Pixels(SphereFrame(&po)), a);
}

TEST_F(WorldRenderTest, GasGiantsAndShieldedWorldsHaveNoLanderSurface)
{
    ASSERT_TRUE(BuildWorldSurface(&po, Look("bluegas", 8), 0, 0, Options(SPHERE_OWN)));
    EXPECT_EQ(po.landerSurface, nullptr);
    for (int8_t h : po.elevation)
        ASSERT_EQ(h, 0);  // no relief on a gas giant

    OrbitViewOptions o = Options(SPHERE_OWN);
    o.pulseShield = true;
    ASSERT_TRUE(BuildWorldSurface(&po, Look("crimson", 0, true), 0, 0, o));
    EXPECT_EQ(po.landerSurface, nullptr);
    ASSERT_NE(ShieldFrame(&po), nullptr);
    EXPECT_NE(po.pulseSource, nullptr);
    // The map under a shielded world is tinted red.
    const std::vector<Color> map = Pixels(SurfaceFrame(&po));
    EXPECT_EQ(map[500].r, 255);
    // The shield pulses with the column.
    const std::vector<Color> s1 = Pixels(ShieldFrame(&po));
    for (int i = 0; i < 8; ++i)
        RenderWorldStep(&po);
    EXPECT_NE(Pixels(ShieldFrame(&po)), s1);
}

TEST_F(WorldRenderTest, SmallWorldsAndTheOtherStyles)
{
    ASSERT_TRUE(BuildWorldSurface(&po, Look("green", 4), 40, 20, Options(SPHERE_3DO)));
    EXPECT_EQ(po.R, 10);
    EXPECT_EQ(po.opts.style, SPHERE_OWN);  // small worlds turn in the own style
    EXPECT_EQ(po.landerSurface, nullptr);

    ASSERT_TRUE(BuildWorldSurface(&po, Look("green", 4), 0, 0, Options(SPHERE_3DO)));
    EXPECT_EQ(po.opts.style, SPHERE_3DO);
    const std::vector<Color> px = Pixels(SphereFrame(&po));
    EXPECT_EQ(px[33 * 67 + 34].a, 255);
    EXPECT_EQ(px[0].a, 0);

    OrbitViewOptions pc = Options(SPHERE_OWN);
    pc.scanPc = true;
    pc.tintPc = true;
    ASSERT_TRUE(BuildWorldSurface(&po, Look("green", 4), 0, 0, pc));
    for (Drawable* d : po.scanImages)
        EXPECT_NE(d, nullptr);
    const std::vector<Color> plain = Pixels(SphereFrame(&po));
    po.tintKind = 0;
    RenderWorldFrame(&po);
    const std::vector<Color> red = Pixels(SphereFrame(&po));
    const Color c = red[33 * 67 + 34], p = plain[33 * 67 + 34];
    EXPECT_GT(c.r, 2 * c.g);  // the mineral scan picture is red
    EXPECT_GT(p.g, p.r);      // the green world itself is not
    po.tintKind = WorldRender::SCAN_KIND_NONE;
    RenderWorldFrame(&po);
    EXPECT_EQ(Pixels(SphereFrame(&po)), plain);
}

TEST_F(WorldRenderTest, SameSeedSameSurfaceAndMissingTablesLeaveItBlank)
{
    ASSERT_TRUE(BuildWorldSurface(&po, Look("water", 4), 0, 0, Options(SPHERE_OWN)));
    const std::vector<Color> first = Pixels(SurfaceFrame(&po));
    ASSERT_TRUE(BuildWorldSurface(&po, Look("water", 4), 0, 0, Options(SPHERE_OWN)));
    EXPECT_EQ(Pixels(SurfaceFrame(&po)), first);

    WorldLook none = Look("water", 4);
    none.xlatTableKey = "planet.nosuch.translatetable";
    EXPECT_FALSE(BuildWorldSurface(&po, none, 0, 0, Options(SPHERE_OWN)));
    const std::vector<Color> blank = Pixels(SurfaceFrame(&po));
    EXPECT_EQ(blank[100].a, 0);
}

TEST_F(WorldRenderTest, SweepTintAddsTheScanColour)
{
    ASSERT_TRUE(BuildWorldSurface(&po, Look("water", 4), 0, 0, Options(SPHERE_OWN)));
    const Color base = po.surfacePixels[1000];
    MakeSweepTint(&po, Color{0, 255, 0, 255});
    const std::vector<Color> px = Pixels(GetFirstFrame(po.sweepTint));
    EXPECT_EQ(px[1000].g, std::min(255, base.g + 127));
    EXPECT_EQ(px[1000].r, base.r);
    EXPECT_EQ(po.sweepTintColor, (Color{0, 255, 0, 255}));
    MakeSweepTint(&po, Color{255, 0, 0, 255});
    EXPECT_EQ(Pixels(GetFirstFrame(po.sweepTint))[1000].r, std::min(255, base.r + 191));
}

}  // namespace

namespace {

std::vector<uint8_t> Indexes(Frame* f, int side)
{
    std::vector<uint8_t> px(size_t(side) * side, 0);
    GetFrameIndexRows(f, px.data(), side, side, 1);
    return px;
}

TEST_F(WorldRenderTest, FlatStyleTurnsPalettedSpheresOfBandsAndShades)
{
    WorldLook w = Look("water", 4);
    w.type.surfaceParams[3] = 150;  // heights round the middle bands
    ASSERT_TRUE(BuildWorldSurface(&po, w, 0, 0, Options(SPHERE_PC)));
    ASSERT_EQ(po.opts.style, SPHERE_PC);
    ASSERT_NE(po.dosSphere, nullptr);
    EXPECT_EQ(po.bandMask.width, 243 + 67);
    EXPECT_EQ(po.dosFrame, DosSphereFrameFor(800, -200));
    Frame* first = SphereFrame(&po);
    ASSERT_TRUE(IsFramePaletted(first));
    EXPECT_EQ(GetFrameNumber(first), po.dosFrame + (po.rot.toggle & 1));
    const std::vector<uint8_t> a = Indexes(first, 67);
    EXPECT_EQ(a[0], 255);  // off the world
    bool bands[4] = {};
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == 255)
            continue;
        ASSERT_LT(a[i], 128);
        EXPECT_EQ(a[i] & 31, po.dosShade[i] & 31);
        bands[a[i] >> 5] = true;
    }
    EXPECT_TRUE(bands[1] || bands[2] || bands[3]);  // not a flat colour
    // The sphere's colour map holds the blue world's colours now, not the
    // style's greys.
    const Color c = GetColorMapColor(kDosSphereColorMap, 100);
    EXPECT_GT(c.b, c.r + 40);

    // A scan tints the sphere's colour map, and the end of the scan brings
    // the world's colours back.
    StartDosSphereTint(&po, 2);
    FinishFadesAndTransforms();
    const Color green = GetColorMapColor(kDosSphereColorMap, 100);
    EXPECT_GT(green.g, green.b);
    StartDosSphereTint(&po, 3);
    FinishFadesAndTransforms();
    EXPECT_EQ(GetColorMapColor(kDosSphereColorMap, 100), c);

    RenderWorldStep(&po);
    Frame* second = SphereFrame(&po);
    EXPECT_NE(second, first);  // the other frame of the pair
    EXPECT_EQ(GetFrameNumber(second) & ~1, po.dosFrame);
    for (int i = 0; i < 10; ++i)
        RenderWorldStep(&po);
    EXPECT_NE(Indexes(SphereFrame(&po), 67), a);  // it turned
}

TEST_F(WorldRenderTest, FlatStyleFallsBackToTheLitSphereAtOtherSizes)
{
    OrbitViewOptions o = Options(SPHERE_PC);
    o.resolutionFactor = 1;  // the pictures are made for the smallest screen
    ASSERT_TRUE(BuildWorldSurface(&po, Look("water", 4), 0, 0, o));
    EXPECT_EQ(po.opts.style, SPHERE_OWN);
    EXPECT_EQ(po.dosSphere, nullptr);
    EXPECT_FALSE(IsFramePaletted(SphereFrame(&po)));
}

TEST_F(WorldRenderTest, PreviewMakesTheSurfaceTheBuildWillMake)
{
    const OrbitViewOptions o = Options(SPHERE_3DO);
    ASSERT_TRUE(BuildWorldSurface(&po, Look("green", 4), 0, 0, o));
    const std::vector<Color> built = Pixels(SurfaceFrame(&po));
    ASSERT_TRUE(PreviewWorldSurface(&po, Look("green", 4), o));
    EXPECT_EQ(po.sphere, nullptr);  // only the surface
    EXPECT_EQ(Pixels(SurfaceFrame(&po)), built);

    // A predefined surface of another size: its first frame at the map size.
    Drawable* own = NewDrawable(DRAWABLE_ALPHA, 60, 20, 2);
    std::vector<Color> px(60 * 20, Color{10, 200, 30, 255});
    PutFrameColorBlock(GetFirstFrame(own), reinterpret_cast<const uint8_t*>(px.data()), 60, 20);
    WorldLook w = Look("green", 4);
    w.predefined = own;
    ASSERT_TRUE(PreviewWorldSurface(&po, w, o));
    const std::vector<Color> preview = Pixels(SurfaceFrame(&po));
    ASSERT_EQ(preview.size(), size_t(243 * 67));
    EXPECT_EQ(preview[243 * 30 + 100], (Color{10, 200, 30, 255}));
    ASSERT_TRUE(BuildWorldSurface(&po, w, 0, 0, o));
    EXPECT_EQ(Pixels(SurfaceFrame(&po)), preview);
    FreeWorldRender(&po);
    DeleteDrawable(own);
}

}  // namespace

namespace {

bool AllZero(const std::vector<int8_t>& v)
{
    for (int8_t h : v)
        if (h != 0)
            return false;
    return true;
}

// With the Sol textures pack a home-system world takes its colours from its
// own named table, and in the 3DO sphere style shows no relief: so does the
// shielded Earth, which has no named table. Elsewhere the relief stays.
TEST_F(WorldRenderTest, HomeWorldsWithTheSolPackTakeTheirTableAndLoseTheirReliefIn3do)
{
    const ResourceDesc* crimson = Res_lookup(Res_currentIndex(), "planet.crimson.colortable");
    ASSERT_NE(crimson, nullptr);
    ASSERT_GE(Res_define("planet.mars.colortable", (std::string("BINTAB:") + crimson->data).c_str()), 0);

    ASSERT_TRUE(BuildWorldSurface(&po, Look("water", 4), 0, 0, Options(SPHERE_3DO)));
    const std::vector<Color> plain = Pixels(SurfaceFrame(&po));
    EXPECT_FALSE(AllZero(po.elevation)) << "an ordinary world has its relief";
    FreeWorldRender(&po);

    struct Case {
        const char* what;
        bool solPack, named, shielded;
        SphereStyle style;
        bool flat;
    } cases[] = {
        {"Mars, 3DO", true, true, false, SPHERE_3DO, true},
        {"shielded Earth, 3DO", true, false, true, SPHERE_3DO, true},
        {"Mars, own style", true, true, false, SPHERE_OWN, false},
        {"another star, 3DO", false, false, false, SPHERE_3DO, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorldLook w = Look(c.shielded ? "crimson" : "water", c.shielded ? 0 : 4, c.shielded);
        w.solPack = c.solPack;
        if (c.named)
            w.namedColorTableKey = "planet.mars.colortable";
        ASSERT_TRUE(BuildWorldSurface(&po, w, 0, 0, Options(c.style)));
        EXPECT_EQ(AllZero(po.elevation), c.flat);
        if (c.named && c.style == SPHERE_3DO) {
            EXPECT_NE(Pixels(SurfaceFrame(&po)), plain) << "the colours are the named table's";
        }
        FreeWorldRender(&po);
    }
    Res_remove("planet.mars.colortable");
}

// How far apart neighbouring columns of a picture are: for each column x,
// the mean over the rows of the difference to column x + 1 (the last
// column to the first, where the picture wraps round the world).
template <typename Diff>
std::vector<double> ColumnSteps(int W, int H, const Diff& diff)
{
    std::vector<double> steps(size_t(W), 0.0);
    for (int x = 0; x < W; ++x) {
        for (int y = 0; y < H; ++y)
            steps[size_t(x)] += diff(x, (x + 1) % W, y);
        steps[size_t(x)] /= H;
    }
    return steps;
}

// The hardest join of two neighbouring columns inside a picture, with a
// quarter more for the unevenness of a picture stretched to the wider map.
double Hardest(const std::vector<double>& steps)
{
    return 1.25 * *std::max_element(steps.begin(), steps.end() - 1);
}

// The home system's own surface pictures wrap round their worlds: the
// turning sphere reads past the right edge into the left one, and the two
// join no harder than neighbouring columns inside the picture do, in colour
// and in relief, at both map widths.
TEST_F(WorldRenderTest, HomeSystemSurfacesJoinWhereTheyWrap)
{
    static const char* const kWorlds[] = {"mercury", "venus",  "earth", "mars",   "jupiter",  "saturn",
                                          "uranus",  "neptune", "pluto", "luna",   "io",       "europa",
                                          "ganymede", "callisto", "titan", "triton", "charon"};
    for (bool landerPc : {true, false}) {
        for (const char* world : kWorlds) {
            SCOPED_TRACE(std::string(world) + (landerPc ? ", 210 wide" : ", 243 wide"));
            auto* mask = static_cast<Drawable*>(LoadGfxResource((std::string("graphics.") + world + "mask").c_str()));
            ASSERT_NE(mask, nullptr);
            WorldLook w = Look("water", 4);
            w.predefined = mask;
            OrbitViewOptions o = Options(SPHERE_OWN);
            o.landerPc = landerPc;
            ASSERT_TRUE(BuildWorldSurface(&po, w, 0, 0, o));
            const int W = po.W, H = po.H, stride = W + H;
            const std::vector<double> colour = ColumnSteps(W, H, [&](int a, int b, int y) {
                const Color p = po.texture[size_t(y) * stride + a], q = po.texture[size_t(y) * stride + b];
                return std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
            });
            const std::vector<double> relief = ColumnSteps(W, H, [&](int a, int b, int y) {
                return std::abs(po.elevation[size_t(y) * W + a] - po.elevation[size_t(y) * W + b]);
            });
            EXPECT_LE(colour.back(), Hardest(colour));
            EXPECT_LE(relief.back(), Hardest(relief));
            FreeWorldRender(&po);
            DeleteDrawable(mask);
        }
    }
}

}  // namespace

}  // namespace world_render_test
