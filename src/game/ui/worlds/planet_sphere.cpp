/*
 * Computes the pixels of a turning sphere and decides when it turns. BuildLightTable and
 * BuildSphereMap fill one SphereTables and must be given the same radius, because the renderers
 * walk both tables with a single index. MakeSphereTexture widens the map so that a frame can start
 * at any column without wrapping. The frame renderers combine these for one column, while
 * WorldRotation carries the column, the deadlines and the shield's throb from call to call.
 */
#include "game/ui/worlds/planet_sphere.h"

#include "game/ui/worlds/planet_surface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// The odd side gives the sphere a true centre pixel: R 37 makes 75.
int SphereSide(int R) { return 2 * R + 1; }

void BuildLightTable(SphereTables& t, int R, double dx, double dy)
{
    const int side = SphereSide(R);
    t.R = R;
    t.light.assign(static_cast<size_t>(side) * side, 0);
    // The light's height grows with the distance, so only the direction to the sun matters: an
    // offset of (3, 4) gives 6, and lz is about 0.77 at any distance.
    const double D = 1.2 * std::sqrt(dx * dx + dy * dy);
    double lx = -dx, ly = -dy, lz = D;
    double len = std::sqrt(lx * lx + ly * ly + lz * lz);
    if (len == 0) {  // the sun itself: light from the front
        lx = ly = 0;
        lz = len = 1;
    }
    lx /= len;
    ly /= len;
    lz /= len;
    const double r = R;
    for (int y = -R; y <= R; ++y) {
        for (int x = -R; x <= R; ++x) {
            // Pixels from R + 1 outwards keep light 0, which RenderSphereFrame turns into
            // transparency.
            const int d2 = x * x + y * y;
            if (d2 >= (R + 1) * (R + 1))
                continue;
            // This product stays real in the rim just outside R, where the root of R² - x² - y²
            // would not exist. The point isn't exactly on the sphere, so the dot product is
            // divided by its length.
            const double z = std::sqrt(r * r - double(x) * x) * std::sqrt(r * r - double(y) * y) / r;
            const double nl = std::sqrt(double(x) * x + double(y) * y + z * z);
            double v = nl > 0 ? (x * lx + y * ly + z * lz) / nl : lz;
            // The night side keeps a tenth of full light, so it is dark but still opaque.
            v = std::max(0.1, v);
            // The rim fades out over one pixel: with R 37, the pixel (37, 5) lies about 0.34
            // outside and keeps 66% of its light.
            if (d2 > R * R)
                v = std::max(0.0, v * (1 - (std::sqrt(double(d2)) - r)));
            // Stored in fixed point, with 65536 as full light.
            t.light[static_cast<size_t>(y + R) * side + (x + R)] = static_cast<uint32_t>(std::lround(v * 65536));
        }
    }
}

void BuildSphereMap(SphereTables& t, int tiltDegrees, int H, int R)
{
    const int side = SphereSide(R);
    t.R = R;
    t.mapping.assign(static_cast<size_t>(side) * side, SphereMapPoint{});
    const double pi = 3.14159265358979323846;
    const double tilt = tiltDegrees * pi / 180;
    for (int y = -R; y <= R; ++y) {
        for (int x = -R; x <= R; ++x) {
            SphereMapPoint& e = t.mapping[static_cast<size_t>(y + R) * side + (x + R)];
            // Outside the disc the entry keeps its cleared weights and just points at its own
            // position.
            if (x * x + y * y >= (R + 1) * (R + 1)) {
                std::fill(e.col, e.col + 4, static_cast<uint16_t>(R + x));
                std::fill(e.row, e.row + 4, static_cast<uint16_t>(R + y));
                continue;
            }
            double d = std::sqrt(double(x) * x + double(y) * y);
            // Pulling rim pixels just inside R keeps both acos arguments within -1 to 1.
            if (d >= R)
                d = R - 0.1;
            // The tilt is taken off the angle here, so the renderers need no rotation. Both lon
            // and lat run from 0 to pi across the disc, and its centre maps to the middle of an H
            // x H window.
            const double a = std::atan2(double(y), double(x)) - tilt;
            const double lon = std::acos(-(d * std::cos(a)) / R);
            const double lat = std::acos(-(d * std::sin(a)) / R);
            double v = lat * H / pi;
            if (v > H - 1)
                v = H - 1;
            double u;
            // Near the poles sin(lat) approaches zero and the stretch below would blow up, so the
            // middle column is used.
            if (lat <= 0.05 || lat >= 3.1) {
                u = H / 2;
            } else {
                u = H / 2 + (lon * H / pi - H / 2) / std::sin(lat);
                if (u < 0)
                    u = 0;
                // A value just under H keeps its fraction, so its right neighbour can be column H.
                // The texture's H extra columns still cover that from start column W - 1.
                if (u >= H)
                    u = H - 1;
            }
            const int col0 = static_cast<int>(u), row0 = static_cast<int>(v);
            const double fu = u - col0, fv = v - row0;
            // An exact hit needs no blending. Leaving the weights at zero makes RenderSphereFrame
            // read one texel, and avoids a zero distance below.
            if (fu == 0 && fv == 0) {
                std::fill(e.col, e.col + 4, static_cast<uint16_t>(col0));
                std::fill(e.row, e.row + 4, static_cast<uint16_t>(row0));
                continue;
            }
            const int col1 = fu != 0 ? col0 + 1 : col0, row1 = fv != 0 ? row0 + 1 : row0;
            e.col[0] = e.col[2] = static_cast<uint16_t>(col0);
            e.col[1] = e.col[3] = static_cast<uint16_t>(col1);
            e.row[0] = e.row[1] = static_cast<uint16_t>(row0);
            e.row[2] = e.row[3] = static_cast<uint16_t>(row1);
            // Four texels are weighted by inverse distance, rearranged so that dist0 is never a
            // divisor. At fu = fv = 0.5 all distances match and each weight is 0.25, stored as
            // 16384. The weights add up to about 65536, which the renderer shifts away.
            const double dist0 = std::sqrt(fu * fu + fv * fv);
            const double dist1 = std::sqrt(fv * fv + (1 - fu) * (1 - fu));
            const double dist2 = std::sqrt(fu * fu + (1 - fv) * (1 - fv));
            const double dist3 = std::sqrt((1 - fu) * (1 - fu) + (1 - fv) * (1 - fv));
            const double w0 = 1 / ((1 / dist1 + 1 / dist2 + 1 / dist3) * dist0 + 1);
            const double w[4] = {w0, dist0 * w0 / dist1, dist0 * w0 / dist2, dist0 * w0 / dist3};
            for (int k = 0; k < 4; ++k)
                e.w[k] = static_cast<uint32_t>(w[k] * 65536 + 0.5);
        }
    }
}

std::vector<Color> MakeSphereTexture(const Color* image, int W, int H, bool forceOpaque)
{
    const int stride = W + H;
    std::vector<Color> tex(static_cast<size_t>(stride) * H);
    for (int y = 0; y < H; ++y) {
        Color* row = tex.data() + static_cast<size_t>(y) * stride;
        std::copy(image + static_cast<size_t>(y) * W, image + static_cast<size_t>(y + 1) * W, row);
        // Alpha is set before the first columns are repeated, so the copies are opaque too.
        if (forceOpaque)
            for (int x = 0; x < W; ++x)
                row[x].a = 255;
        // The modulo keeps repeating the row even when H is larger than W.
        for (int x = 0; x < H; ++x)
            row[W + x] = row[x % W];
    }
    return tex;
}

// A triangle wave over the column, between 100 and 256. For the 210 texture at factor 0, P is 4480
// and half is 2240: column 0 gives 256, column 9 gives 64 * 156 / 2240 + 100 = 104.
int ShieldPulseFactor(int column, int resolutionFactor, bool planetTexture)
{
    const int L = planetTexture ? 242 : 210;
    const int P = ((L << resolutionFactor) * 256 / 6) / 2;
    const int half = P / 2;
    return std::abs(((column * 256) % P) - half) * 156 / half + 100;
}

namespace {

const Color kTintColors[3] = {{255, 0, 0, 255}, {255, 255, 255, 255}, {0, 255, 0, 255}};

// Light scales the colour, then relief adds a share of the same colour. With c 200, half light
// gives 100 and B 16 adds 25; a negative B darkens, and the clamp catches both ends.
uint8_t Shade(uint32_t l, int c, int B)
{
    const int64_t v = (static_cast<int64_t>(l) * c >> 16) + ((B * c) >> 7);
    return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255));
}

}  // namespace

void RenderSphereFrame(const SphereRenderInput& in, int column, Color* out)
{
    const SphereTables& t = *in.tables;
    const int R = t.R, side = SphereSide(R), stride = in.W + in.H;
    const Color* src = in.texture;
    // A ready-made tinted texture replaces the plain one if there is one; blending the tint over
    // the shaded pixel is a separate choice, and both can apply.
    if (in.tintKind >= 0 && in.tintKind <= 2 && in.tinted[in.tintKind])
        src = in.tinted[in.tintKind];
    // The start column must lie in 0 to W - 1, so that the window's last column still falls inside
    // the same texture row.
    src += column;
    const bool blend = in.blendTint && in.tintKind >= 0 && in.tintKind <= 2;
    const Color tint = blend ? kTintColors[in.tintKind] : Color{};
    const size_t n = static_cast<size_t>(side) * side;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t l = t.light[i];
        if (l == 0) {
            out[i] = Color{0, 0, 0, 0};
            continue;
        }
        const SphereMapPoint& e = t.mapping[i];
        int r, g, b;
        if (e.w[0] == 0) {
            const Color c = src[e.row[0] * stride + e.col[0]];
            r = c.r;
            g = c.g;
            b = c.b;
        } else {
            uint32_t sr = 0, sg = 0, sb = 0;
            for (int k = 0; k < 4; ++k) {
                const Color c = src[e.row[k] * stride + e.col[k]];
                sr += c.r * e.w[k];
                sg += c.g * e.w[k];
                sb += c.b * e.w[k];
            }
            r = std::min<uint32_t>(sr >> 16, 255);
            g = std::min<uint32_t>(sg >> 16, 255);
            b = std::min<uint32_t>(sb >> 16, 255);
        }
        // The relief has no repeated columns, unlike the texture, so the column is wrapped back by
        // hand.
        int relCol = column + e.col[0];
        if (relCol >= in.W)
            relCol -= in.W;
        const int B = in.relief ? in.relief[e.row[0] * in.W + relCol] : 0;
        Color px;
        px.r = Shade(l, r, B);
        // A shield cuts green and blue to about three quarters and adds red that follows the
        // light: 220 at full light, 130 on the night side. A pulse factor of 256 leaves that red
        // alone, and 104 lowers 220 to 89.
        if (in.shielded) {
            px.g = Shade(l, g / 2 + g / 4, B);
            px.b = Shade(l, b / 2 + b / 4, B);
            int J = static_cast<int>(std::min<uint32_t>(255, (static_cast<uint64_t>(l) * 100) >> 16)) + 120;
            if (in.pulse)
                J = J * in.pulseFactor / 256;
            px.r = static_cast<uint8_t>(std::min(255, px.r + J));
        } else {
            px.g = Shade(l, g, B);
            px.b = Shade(l, b, B);
        }
        px.a = 255;
        // The parts 69 and 186 add up to 255, so white over white stays 255.
        if (blend) {
            px.r = static_cast<uint8_t>(tint.r * 69 / 255 + px.r * 186 / 255);
            px.g = static_cast<uint8_t>(tint.g * 69 / 255 + px.g * 186 / 255);
            px.b = static_cast<uint8_t>(tint.b * 69 / 255 + px.b * 186 / 255);
        }
        out[i] = px;
    }
}

void Render3doSphereFrame(const Sphere3doInput& in, int column, Color* out)
{
    const SphereTables& t = *in.tables;
    const int side = SphereSide(t.R), stride = in.W + in.H;
    const bool tint = in.tintPc && in.tintKind >= 0 && in.tintKind <= 2;
    const Color tc = tint ? kTintColors[in.tintKind] : Color{};
    const size_t n = static_cast<size_t>(side) * side;
    for (size_t i = 0; i < n; ++i) {
        const SphereMapPoint& e = t.mapping[i];
        // Without a shade picture nothing is subtracted. A shade whose red is 255 marks a pixel to
        // leave transparent.
        const Color sh = in.shade ? in.shade[i] : Color{0, 0, 0, 255};
        if (e.w[0] == 0 || sh.r == 255) {
            out[i] = Color{0, 0, 0, 0};
            continue;
        }
        // Takes the nearest texel without blending, and shades by subtraction instead of scaling.
        const Color c = in.texture[e.row[0] * stride + column + e.col[0]];
        Color px{static_cast<uint8_t>(std::max(0, c.r - sh.r)), static_cast<uint8_t>(std::max(0, c.g - sh.g)),
                 static_cast<uint8_t>(std::max(0, c.b - sh.b)), 255};
        if (tint) {
            if (in.scanPc) {
                px = TintScanPixel(px, in.tintKind);
                px.a = 255;
            } else {
                // Adds the tint on top, up to 68 a channel, with no dimming of the pixel beneath.
                px.r = static_cast<uint8_t>(std::min(255, px.r + (tc.r * 69 >> 8)));
                px.g = static_cast<uint8_t>(std::min(255, px.g + (tc.g * 69 >> 8)));
                px.b = static_cast<uint8_t>(std::min(255, px.b + (tc.b * 69 >> 8)));
            }
        }
        out[i] = px;
    }
}

int ShieldMargin(bool inOrbit, int R, int resolutionFactor)
{
    const int m = inOrbit ? 7 : 14;
    // The resolution factor cancels out, so the margin follows R alone: R 37 gives 7 * 37 / 33 = 7
    // in orbit and 15 otherwise.
    return (m << resolutionFactor) * R / (33 << resolutionFactor);
}

std::vector<Color> MakeShieldHalo(int R, int margin, bool nebulae)
{
    const int Rs = R + margin, side = 2 * Rs + 1;
    std::vector<Color> out(static_cast<size_t>(side) * side, Color{0, 0, 0, 0});
    for (int y = -Rs; y <= Rs; ++y) {
        for (int x = -Rs; x <= Rs; ++x) {
            const int d2 = x * x + y * y;
            Color& px = out[static_cast<size_t>(y + Rs) * side + (x + Rs)];
            if (d2 <= R * R || d2 >= (Rs + 1) * (Rs + 1))
                continue;
            const double d = std::sqrt(double(d2));
            // The innermost ring fades in from the planet's edge to soften the join: half a pixel
            // outside R the alpha is 110.
            if (d <= R + 0.8) {
                px = Color{255, 0, 0, static_cast<uint8_t>((d - R) * 220)};
                continue;
            }
            // The glow then weakens outwards: with margin 7, a distance of 3.5 gives v 82 and
            // strength 138. A margin of zero takes 221 directly, which avoids dividing by it, and
            // v from 221 up would make 220 - v negative.
            const int v = margin > 0 ? static_cast<int>((d - R) * 165 / margin) : 221;
            if (v < 221)
                px = nebulae ? Color{255, 0, 0, static_cast<uint8_t>(220 - v)}
                             : Color{static_cast<uint8_t>(220 - v), 0, 0, 255};
            else
                px = nebulae ? Color{255, 0, 0, 0} : Color{0, 0, 0, 255};
        }
    }
    return out;
}

void PulseShieldPixels(const Color* source, size_t n, int c, bool nebulae, Color* out)
{
    for (size_t i = 0; i < n; ++i) {
        Color px = source[i];
        // With nebulae the strength is in the alpha, so only that is scaled. Otherwise opaque
        // pixels dim by colour and the soft inner ring by alpha. A c of 256 changes nothing; more
        // could overflow a byte.
        if (nebulae) {
            px.a = static_cast<uint8_t>(px.a * c >> 8);
        } else if (px.a == 255) {
            px.r = static_cast<uint8_t>(px.r * c >> 8);
            px.g = static_cast<uint8_t>(px.g * c >> 8);
            px.b = static_cast<uint8_t>(px.b * c >> 8);
        } else if (px.a != 0) {
            px.a = static_cast<uint8_t>(px.a * c >> 8);
        }
        out[i] = px;
    }
}

// An odd tilt turns the world backwards; the test holds for negative odd tilts too.
int RotationDirection(int tilt) { return (tilt & 1) ? -1 : 1; }

void InitRotation(WorldRotation& rot, int step, int W, int H, SphereStyle style)
{
    rot = WorldRotation{};
    rot.step = step;
    rot.W = W;
    rot.H = H;
    rot.toggle = style == SPHERE_PC ? 0 : 1;
}

void AdvanceRotation(WorldRotation& rot)
{
    rot.toggle ^= 1;
    rot.column += rot.step;
    // Passing an end lands exactly on the opposite one, so no overshoot is carried over. With
    // steps of 1 or -1, RetreatRotation undoes this precisely.
    if (rot.column < 0)
        rot.column = rot.W - 1;
    else if (rot.column >= rot.W)
        rot.column = 0;
}

void RetreatRotation(WorldRotation& rot)
{
    rot.toggle ^= 1;
    rot.column -= rot.step;
    if (rot.column < 0)
        rot.column = rot.W - 1;
    else if (rot.column >= rot.W)
        rot.column = 0;
}

// The interval shrinks as the factor grows, because wider maps need more steps per turn: the PC
// style waits 70 ticks at factor 0 and 17 at factor 2.
uint32_t RotationInterval(SphereStyle style, int f)
{
    switch (style) {
    case SPHERE_PC:
        return 840 / (12 << f);
    case SPHERE_3DO:
        return 5040 / (210 << f);
    default:
        return 10080 / (243 << f);
    }
}

namespace {

// The signed difference survives a wrap of the counter: now 5 against a deadline of 0xFFFFFFFB is
// 10 ticks late.
bool Reached(uint32_t now, uint32_t when) { return static_cast<int32_t>(now - when) >= 0; }

}  // namespace

OrbitTickActions OrbitAnimationTick(WorldRotation& rot, uint32_t now, SphereStyle style, int f, bool hard,
                                    bool lateClock)
{
    OrbitTickActions act{false, false, false};
    auto clock = [&] {
        if (hard && Reached(now, rot.nextClockTick)) {
            act.clockTick = true;
            rot.nextClockTick = now + 35;
        }
    };
    if (!lateClock)
        clock();
    if (!Reached(now, rot.nextRotation))
        return act;
    // With lateClock the clock is looked at only on calls where a turn is due.
    if (lateClock)
        clock();
    // Deadlines count from now, not from the missed time, so a long pause causes one late turn and
    // no burst.
    rot.nextRotation = now + RotationInterval(style, f);
    // Redraws happen only together with a step, so the real gap is 14 ticks rounded up to whole
    // turns.
    if (Reached(now, rot.nextRedraw)) {
        rot.nextRedraw = now + 14;
        act.redraw = true;
    }
    act.step = true;
    return act;
}

int ThrobbingShieldFactor(WorldRotation& rot, int f)
{
    static const int kFactors[6] = {255, 230, 197, 164, 131, 98};
    const int factor = kFactors[rot.throbIndex];
    const int every = f == 2 ? 4 : 3;
    // Each factor is held for three calls, or four at f 2. At either end of the table the
    // direction flips before the index moves, so it swings back without repeating the end value.
    if (++rot.throbCalls >= every) {
        rot.throbCalls = 0;
        if (rot.throbIndex + rot.throbDirection < 0 || rot.throbIndex + rot.throbDirection > 5)
            rot.throbDirection = -rot.throbDirection;
        rot.throbIndex += rot.throbDirection;
    }
    return factor;
}

double OrbitZoomScale(int i, int N)
{
    // Also keeps N 0 out of the division. The scale starts at 0.134, reaches about 0.77 halfway
    // and is nearly 1 at the end, so the last jump doesn't show.
    if (i >= N)
        return 1.0;
    return 1.134 - std::exp(-2.0 * i / N);
}
