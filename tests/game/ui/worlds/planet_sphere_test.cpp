/*
 * Checks the rendering of a turning planet against a slow per-pixel model, and its rotation,
 * shield and tint rules against worked numbers. The builders turn radius, sun and tilt into
 * SphereTables, MakeSphereTexture lengthens each map row, and a render call combines them for one
 * column, while SlowPixel reads the plain map directly. Tables must be filled before a frame is
 * rendered, and the input struct points at them, so they must outlive it. The rotation tests carry
 * state in a WorldRotation, so their calls depend on order.
 */
#include "game/ui/worlds/planet_sphere.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace planet_sphere_test {

namespace {

// A surface with a different colour in every texel, and a relief ramp.
struct Fixture {
    int W, H;
    std::vector<Color> image;
    std::vector<int8_t> relief;
};

Fixture MakeFixture(int W, int H)
{
    Fixture f{W, H, std::vector<Color>(size_t(W) * H), std::vector<int8_t>(size_t(W) * H)};
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            f.image[size_t(y) * W + x] = Color{uint8_t(x * 7 + y), uint8_t(y * 3 + 40), uint8_t((x * y) & 255), 255};
            // The relief spans -20 to 27, so it both darkens and brightens.
            f.relief[size_t(y) * W + x] = int8_t((x % 40) - 20 + (y % 9));
        }
    return f;
}

// The slow way: every pixel works out its light, its place on the sphere
// and its texels from scratch, reading the plain map with wrapping.
Color SlowPixel(const Fixture& f, int R, int column, int tilt, double sx, double sy, int x, int y)
{
    const double pi = 3.14159265358979323846;
    const int d2 = x * x + y * y;
    // Pixels less than one beyond the radius stay in as a soft rim; with R = 33 the cut is at 34 *
    // 34 = 1156.
    if (d2 >= (R + 1) * (R + 1))
        return Color{0, 0, 0, 0};
    // For a sun at (1000, 0), D is 1200 and the unit vector about (-0.64, 0, 0.77), so the side
    // with negative x is lit. The sun must not be at (0, 0) here, as len would be zero.
    const double D = 1.2 * std::sqrt(sx * sx + sy * sy);
    const double len = std::sqrt(sx * sx + sy * sy + D * D);
    const double l3[3] = {-sx / len, -sy / len, D / len};
    const double r = R;
    // This is not the true sphere height but a product that stays real on the rim, where d2 passes
    // R * R; it needs x and y within R. The vector's length is then not r, hence the division by
    // nl.
    const double z = std::sqrt(r * r - double(x) * x) * std::sqrt(r * r - double(y) * y) / r;
    const double nl = std::sqrt(double(x) * x + double(y) * y + z * z);
    // The 0.1 floor keeps the dark side visible. Past R the light falls off with distance: at
    // 33.25 with R = 33, three quarters are left.
    double lv = std::max(0.1, (x * l3[0] + y * l3[1] + z * l3[2]) / nl);
    if (d2 > R * R)
        lv = std::max(0.0, lv * (1 - (std::sqrt(double(d2)) - r)));
    const uint32_t light = uint32_t(std::lround(lv * 65536));
    if (light == 0)
        return Color{0, 0, 0, 0};

    // Rim pixels are pulled just inside the radius, which keeps both acos arguments within -1 to
    // 1.
    double d = std::sqrt(double(d2));
    if (d >= R)
        d = R - 0.1;
    const double a = std::atan2(double(y), double(x)) - tilt * pi / 180;
    const double lon = std::acos(-(d * std::cos(a)) / R), lat = std::acos(-(d * std::sin(a)) / R);
    const int H = f.H;
    const double v = std::min(lat * H / pi, double(H - 1));
    // Dividing by sin(lat) spreads the columns towards the poles; close to a pole the divisor
    // nears zero, so the middle column stands in. At the disc's centre with H = 67, u = 33 + (33.5
    // - 33) / 1 = 33.5.
    double u = H / 2;
    if (lat > 0.05 && lat < 3.1)
        u = std::clamp(H / 2 + (lon * H / pi - H / 2) / std::sin(lat), 0.0, double(H - 1));
    const int c0 = int(u), r0 = int(v);
    const double fu = u - c0, fv = v - r0;
    auto texel = [&](int c, int rr) { return f.image[size_t(rr) * f.W + (column + c) % f.W]; };
    int ch[3];
    if (fu == 0 && fv == 0) {
        const Color t = texel(c0, r0);
        ch[0] = t.r, ch[1] = t.g, ch[2] = t.b;
    } else {
        // A neighbour is taken only along an axis with a fraction. At v = H - 1 fv is 0, so r1
        // stays on the last row.
        const int c1 = fu != 0 ? c0 + 1 : c0, r1 = fv != 0 ? r0 + 1 : r0;
        const double e0 = std::hypot(fu, fv), e1 = std::hypot(fv, 1 - fu), e2 = std::hypot(fu, 1 - fv),
                     e3 = std::hypot(1 - fu, 1 - fv);
        // Each texel weighs in inversely to its distance, and the four weights add up to 1. At fu
        // = fv = 0.5 each is 1/4, or 16384 in 16.16 fixed point.
        const double w0 = 1 / ((1 / e1 + 1 / e2 + 1 / e3) * e0 + 1);
        const uint32_t w[4] = {uint32_t(w0 * 65536 + 0.5), uint32_t(e0 * w0 / e1 * 65536 + 0.5),
                               uint32_t(e0 * w0 / e2 * 65536 + 0.5), uint32_t(e0 * w0 / e3 * 65536 + 0.5)};
        const Color t[4] = {texel(c0, r0), texel(c1, r0), texel(c0, r1), texel(c1, r1)};
        for (int k = 0; k < 3; ++k) {
            uint32_t s = 0;
            for (int q = 0; q < 4; ++q)
                s += (k == 0 ? t[q].r : k == 1 ? t[q].g : t[q].b) * w[q];
            ch[k] = int(std::min<uint32_t>(s >> 16, 255));
        }
    }
    // Relief comes from the single texel at c0, r0, unblended, and scales with the channel: B = 16
    // on 200 adds 3200 >> 7 = 25.
    const int B = f.relief[size_t(r0) * f.W + (column + c0) % f.W];
    Color out;
    uint8_t* o[3] = {&out.r, &out.g, &out.b};
    for (int k = 0; k < 3; ++k)
        *o[k] = uint8_t(std::clamp<int64_t>(int64_t(light) * ch[k] / 65536 + ((B * ch[k]) >> 7), 0, 255));
    out.a = 255;
    return out;
}

struct SphereCase {
    int W, H, R, tilt, column;
    double sunX, sunY;
};

TEST(PlanetSphere, RenderingMatchesTheSlowReference)
{
    // Columns 242 and 485 are the last of their maps, so there the visible half runs straight over
    // the seam.
    const SphereCase cases[] = {
        {243, 67, 33, 0, 0, 1000, 0},      {243, 67, 33, 23, 100, -500, 700},  {243, 67, 33, -40, 242, 0, -900},
        {243, 67, 33, 90, 200, 300, 300},  {486, 134, 66, 17, 485, -50, 20},   {60, 40, 18, 5, 30, 10, 10},
    };
    for (const SphereCase& c : cases) {
        const Fixture f = MakeFixture(c.W, c.H);
        SphereTables t;
        BuildLightTable(t, c.R, c.sunX, c.sunY);
        BuildSphereMap(t, c.tilt, c.H, c.R);
        const std::vector<Color> tex = MakeSphereTexture(f.image.data(), c.W, c.H, false);
        SphereRenderInput in{&t, tex.data(), {}, f.relief.data(), c.W, c.H, 3, false, false, false, 0};
        const int side = SphereSide(c.R);
        std::vector<Color> out(size_t(side) * side);
        RenderSphereFrame(in, c.column, out.data());
        int exact = 0, close = 0, lit = 0;
        for (int y = -c.R; y <= c.R; ++y)
            for (int x = -c.R; x <= c.R; ++x) {
                const Color got = out[size_t(y + c.R) * side + (x + c.R)];
                const Color want = SlowPixel(f, c.R, c.column, c.tilt, c.sunX, c.sunY, x, y);
                lit += want.a != 0;
                if (got == want)
                    ++exact;
                else if (got.a == want.a && std::abs(got.r - want.r) <= 1 && std::abs(got.g - want.g) <= 1 &&
                         std::abs(got.b - want.b) <= 1)
                    ++close;  // a last-bit difference of the floating-point tables
                else
                    ADD_FAILURE() << "tilt " << c.tilt << " column " << c.column << " at " << x << "," << y;
            }
        // For R = 33 the square has 4489 pixels, so 4444 must match exactly. The lit count keeps
        // two blank images from passing.
        EXPECT_GE(exact, (side * side) * 99 / 100) << "close " << close;
        EXPECT_GT(lit, side * side * 3 / 4);
    }
}

TEST(PlanetSphere, PolesSampleTheMiddleColumn)
{
    SphereTables t;
    // At this radius a rim pixel, pulled in by 0.1, has lat = acos(131.9 / 132), about 0.039; R =
    // 66 would give 0.055 and miss the limit.
    const int R = 132, H = 268;
    BuildSphereMap(t, 0, H, R);
    const int side = SphereSide(R);
    // With no tilt, lat = acos(-y / R): the top and bottom rim pixels lie
    // within 0.05 of the poles (only at the largest sphere); their
    // neighbours further in do not.
    for (int y : {-R, R}) {
        const SphereMapPoint& e = t.mapping[size_t(y + R) * side + R];
        EXPECT_EQ(e.col[0], H / 2) << y;
        // This looks three pixels to the side, because without a tilt the column at x = 0 is H / 2
        // at every latitude.
        const SphereMapPoint& in = t.mapping[size_t(y / 2 + R) * side + R + 3];
        EXPECT_NE(in.col[0], H / 2) << y;
    }
    // Outside the disc the entry keeps its own place, unweighted.
    const SphereMapPoint& corner = t.mapping[0];
    EXPECT_EQ(corner.col[0], 0);
    EXPECT_EQ(corner.row[0], 0);
    EXPECT_EQ(corner.w[0], 0u);
}

TEST(PlanetSphere, TextureRepeatsItsFirstColumnsAfterEachRow)
{
    const Fixture f = MakeFixture(10, 4);
    std::vector<Color> img = f.image;
    // The last argument makes the texture opaque, so this 7 must come back as 255, at column 0 and
    // at its copy in column 10.
    img[0].a = 7;
    const std::vector<Color> tex = MakeSphereTexture(img.data(), 10, 4, true);
    // Rows are W + H long, so H columns can be read from any start without wrapping: from column 9
    // they end at 12.
    ASSERT_EQ(tex.size(), 14u * 4u);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 14; ++x) {
            Color want = f.image[size_t(y) * 10 + x % 10];
            EXPECT_EQ(tex[size_t(y) * 14 + x], want) << x << "," << y;
        }
}

TEST(PlanetSphere, ColumnWrapsBothWaysAndTiltParityTurnsTheOtherWay)
{
    EXPECT_EQ(RotationDirection(0), 1);
    // An odd tilt of either sign reverses the turn, although -23 % 2 is -1 in C++.
    EXPECT_EQ(RotationDirection(23), -1);
    EXPECT_EQ(RotationDirection(-23), -1);
    EXPECT_EQ(RotationDirection(-24), 1);

    WorldRotation rot;
    InitRotation(rot, -1, 243, 67, SPHERE_OWN);
    EXPECT_EQ(rot.toggle, 1);
    AdvanceRotation(rot);
    EXPECT_EQ(rot.column, 242);
    EXPECT_EQ(rot.toggle, 0);
    InitRotation(rot, 1, 243, 67, SPHERE_PC);
    EXPECT_EQ(rot.toggle, 0);
    rot.column = 242;
    AdvanceRotation(rot);
    EXPECT_EQ(rot.column, 0);
    RetreatRotation(rot);
    EXPECT_EQ(rot.column, 242);
}

TEST(PlanetSphere, PulseFactorIs100MidPeriodAnd256AtItsEnds)
{
    // P = (210 * 256 / 6) / 2 = 4480: 17.5 columns per period.
    EXPECT_EQ(ShieldPulseFactor(0, 0, false), 256);
    EXPECT_EQ(ShieldPulseFactor(35, 0, false), 256);  // 35 * 256 = 2 P
    const int mid = (4480 / 2) / 256;                  // column 8.75 → nearest 8 and 9
    EXPECT_LT(ShieldPulseFactor(mid, 0, false), 120);
    EXPECT_LT(ShieldPulseFactor(mid + 1, 0, false), 120);
    int lo = 256, hi = 0;
    for (int c = 0; c < 500; ++c) {
        lo = std::min(lo, ShieldPulseFactor(c, 1, true));
        hi = std::max(hi, ShieldPulseFactor(c, 1, true));
    }
    EXPECT_GE(lo, 100);
    EXPECT_LE(hi, 256);
}

TEST(PlanetSphere, ThrobbingShieldRunsDownAndBackEveryThirdCall)
{
    WorldRotation rot;
    std::vector<int> seen;
    for (int i = 0; i < 36; ++i)
        seen.push_back(ThrobbingShieldFactor(rot, 0));
    // A value lasts three calls and the run of ten repeats after 30, so 36 calls cover the turn at
    // 98 and the restart.
    const int order[] = {255, 230, 197, 164, 131, 98, 131, 164, 197, 230, 255, 230};
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ(seen[i], order[i / 3]) << i;
    // The state lives in the WorldRotation, so a new one starts at 255 again, here held for four
    // calls.
    WorldRotation big;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ThrobbingShieldFactor(big, 2), 255);
    EXPECT_EQ(ThrobbingShieldFactor(big, 2), 230);
}

TEST(PlanetSphere, AnimationTickStepsRedrawsAndRunsTheClockOnHard)
{
    WorldRotation rot;
    InitRotation(rot, 1, 243, 67, SPHERE_OWN);
    const uint32_t interval = RotationInterval(SPHERE_OWN, 0);
    EXPECT_EQ(interval, 41u);
    EXPECT_EQ(RotationInterval(SPHERE_PC, 1), 35u);
    EXPECT_EQ(RotationInterval(SPHERE_3DO, 2), 6u);

    OrbitTickActions a = OrbitAnimationTick(rot, 1000, SPHERE_OWN, 0, true, false);
    EXPECT_TRUE(a.step && a.redraw && a.clockTick);
    a = OrbitAnimationTick(rot, 1010, SPHERE_OWN, 0, true, false);
    EXPECT_FALSE(a.step || a.redraw || a.clockTick);
    // This is 36 ms after the first tick: enough for the calendar, short of the 41 ms rotation
    // interval.
    a = OrbitAnimationTick(rot, 1036, SPHERE_OWN, 0, true, false);
    EXPECT_TRUE(a.clockTick);  // the calendar runs between rotation steps
    EXPECT_FALSE(a.step);
    a = OrbitAnimationTick(rot, 1041, SPHERE_OWN, 0, false, false);
    EXPECT_TRUE(a.step && a.redraw);
    EXPECT_FALSE(a.clockTick);  // not on other difficulties

    // With the late clock, the clock waits for a rotation step.
    WorldRotation late;
    late.nextRotation = 500;
    a = OrbitAnimationTick(late, 100, SPHERE_OWN, 0, true, true);
    EXPECT_FALSE(a.clockTick);
    a = OrbitAnimationTick(late, 500, SPHERE_OWN, 0, true, true);
    EXPECT_TRUE(a.clockTick && a.step);
}

TEST(PlanetSphere, ShieldHaloAndGlow)
{
    const int R = 33, m = ShieldMargin(true, R, 0);
    EXPECT_EQ(m, 7);
    EXPECT_EQ(ShieldMargin(false, 66, 1), 14 * 2);
    const std::vector<Color> halo = MakeShieldHalo(R, m, false);
    // Rs is 33 + 7 = 40 and the image 81 pixels square; the samples 2 and 6 pixels outside the rim
    // stay within the margin.
    const int Rs = R + m, side = 2 * Rs + 1;
    ASSERT_EQ(halo.size(), size_t(side) * side);
    EXPECT_EQ(halo[size_t(Rs) * side + Rs], (Color{0, 0, 0, 0}));          // over the world
    EXPECT_EQ(halo[0], (Color{0, 0, 0, 0}));                               // corner
    const Color near = halo[size_t(Rs) * side + Rs + R + 2];
    const Color far = halo[size_t(Rs) * side + Rs + R + 6];
    EXPECT_EQ(near.a, 255);
    EXPECT_GT(near.r, far.r);  // the glow fades outwards
    const std::vector<Color> veil = MakeShieldHalo(R, m, true);
    EXPECT_EQ(veil[size_t(Rs) * side + Rs + R + 2].r, 255);
    EXPECT_LT(veil[size_t(Rs) * side + Rs + R + 2].a, 220);

    // A shielded world glows red; its green and blue are three quarters.
    const int W = 60, H = 40, r = 18;
    Fixture f = MakeFixture(W, H);
    // With one colour and no relief every blend of texels gives the same value, so the centre
    // shows the shield's effect alone.
    std::fill(f.image.begin(), f.image.end(), Color{0, 200, 200, 255});
    std::fill(f.relief.begin(), f.relief.end(), 0);
    SphereTables t;
    BuildLightTable(t, r, 0, 0);
    BuildSphereMap(t, 0, H, r);
    const std::vector<Color> tex = MakeSphereTexture(f.image.data(), W, H, false);
    std::vector<Color> plain(size_t(SphereSide(r)) * SphereSide(r)), shield(plain.size());
    SphereRenderInput in{&t, tex.data(), {}, f.relief.data(), W, H, 3, false, false, false, 0};
    RenderSphereFrame(in, 0, plain.data());
    in.shielded = true;
    RenderSphereFrame(in, 0, shield.data());
    const size_t centre = size_t(r) * SphereSide(r) + r;
    EXPECT_EQ(plain[centre], (Color{0, 200, 200, 255}));
    EXPECT_EQ(shield[centre], (Color{220, 150, 150, 255}));
    in.pulse = true;
    // The factor counts in 256ths: 220 * 128 / 256 = 110.
    in.pulseFactor = 128;
    RenderSphereFrame(in, 0, shield.data());
    EXPECT_EQ(shield[centre].r, 110);
}

TEST(PlanetSphere, ScanTintChoosesTheTintedTextureOrBlends)
{
    const int W = 60, H = 40, r = 18;
    Fixture f = MakeFixture(W, H);
    std::fill(f.image.begin(), f.image.end(), Color{100, 100, 100, 255});
    std::fill(f.relief.begin(), f.relief.end(), 0);
    std::vector<Color> red(f.image.size(), Color{90, 0, 0, 255});
    SphereTables t;
    BuildLightTable(t, r, 0, 0);
    BuildSphereMap(t, 0, H, r);
    const std::vector<Color> tex = MakeSphereTexture(f.image.data(), W, H, false);
    const std::vector<Color> tinted = MakeSphereTexture(red.data(), W, H, false);
    std::vector<Color> out(size_t(SphereSide(r)) * SphereSide(r));
    const size_t centre = size_t(r) * SphereSide(r) + r;
    SphereRenderInput in{&t, tex.data(), {tinted.data(), nullptr, nullptr}, f.relief.data(), W, H, 0, false,
                         false, false, 0};
    RenderSphereFrame(in, 5, out.data());
    EXPECT_EQ(out[centre], (Color{90, 0, 0, 255}));
    // Slot 2 is null as well, so with blendTint set the tint is mixed into the base texel during
    // rendering.
    in.tinted[0] = nullptr;
    in.tintKind = 2;
    in.blendTint = true;
    RenderSphereFrame(in, 5, out.data());
    EXPECT_EQ(out[centre], (Color{72, 141, 72, 255}));  // 100 * 186/255 plus 69 of green
}

TEST(PlanetSphere, ZoomEndsAtFullSize)
{
    EXPECT_DOUBLE_EQ(OrbitZoomScale(42, 42), 1.0);
    EXPECT_NEAR(OrbitZoomScale(0, 42), 0.134, 1e-9);
    EXPECT_LT(OrbitZoomScale(20, 42), OrbitZoomScale(21, 42));
}

}  // namespace

namespace {

TEST(PlanetSphere, ThreeDoStyleSubtractsTheShadeAndTints)
{
    const int W = 60, H = 40, r = 18, side = SphereSide(r);
    std::vector<Color> img(size_t(W) * H, Color{100, 150, 200, 255});
    // Only the sphere map is built: this style takes its light from the shade image, not from a
    // light table.
    SphereTables t;
    BuildSphereMap(t, 0, H, r);
    const std::vector<Color> tex = MakeSphereTexture(img.data(), W, H, false);
    std::vector<Color> shade(size_t(side) * side, Color{30, 30, 30, 255});
    shade[0] = Color{255, 0, 0, 255};
    // At the exact centre H = 40 puts the sample on texel 20, 20 with no fraction; one pixel right
    // u is about 20.7.
    const size_t centre = size_t(r) * side + r + 1;  // one pixel right: a weighted entry
    ASSERT_NE(t.mapping[centre].w[0], 0u);
    std::vector<Color> out(shade.size());
    Sphere3doInput in{&t, tex.data(), shade.data(), W, H, 3, true, false};
    Render3doSphereFrame(in, 7, out.data());
    EXPECT_EQ(out[centre], (Color{70, 120, 170, 255}));
    EXPECT_EQ(out[0].a, 0);  // off the world
    in.tintKind = 0;
    Render3doSphereFrame(in, 7, out.data());
    EXPECT_EQ(out[centre], (Color{70 + 68, 120, 170, 255}));
    // This tint puts the mean of the shaded channels into red and clears the rest: (70 + 120 +
    // 170) / 3 = 120.
    in.scanPc = true;
    Render3doSphereFrame(in, 7, out.data());
    EXPECT_EQ(out[centre], (Color{120, 0, 0, 255}));
}

}  // namespace

}  // namespace planet_sphere_test
