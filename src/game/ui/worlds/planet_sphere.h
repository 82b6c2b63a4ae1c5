// The turning planet sphere: the light table and sphere map computed once
// per orbit, and the per-step renderer that samples the surface texture
// through them, one map column further on every rotation step, with sun
// light, relief shading, shield glow and scan tint. Also the rotation clock
// of the orbited world and the shield overlays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/color.h"

// One sphere pixel's place on the map: four texels and their weights
// (16.16, summing to one). w[0] == 0 means p[0] alone.
struct SphereMapPoint {
    uint16_t col[4];
    uint16_t row[4];
    uint32_t w[4];
};

// The per-orbit tables of a sphere of radius R: (2R + 1) squared entries.
struct SphereTables {
    int R = 0;
    std::vector<uint32_t> light;         // 16.16, 0 outside the disc
    std::vector<SphereMapPoint> mapping; // texel places
};

int SphereSide(int R);

// Light from the sun direction (dx, dy): the world's place in its system.
void BuildLightTable(SphereTables& t, int R, double dx, double dy);
// The map place of every sphere pixel for a tilt in degrees and map height H.
void BuildSphereMap(SphereTables& t, int tiltDegrees, int H, int R);

// The surface image widened to W + H columns: each row followed by a copy
// of its first H pixels, so a window from any column reads without wrapping.
// Pixels that are not opaque become opaque when `forceOpaque` is set.
std::vector<Color> MakeSphereTexture(const Color* image, int W, int H, bool forceOpaque);

// The pulse factor of a column: a triangle wave from 256 at the ends of a
// period down to 100 in its middle.
int ShieldPulseFactor(int column, int resolutionFactor, bool planetTexture);

// What one rendering samples and how it shades.
struct SphereRenderInput {
    const SphereTables* tables;
    const Color* texture;         // (W + H) x H
    const Color* tinted[3];       // the tinted textures, or null
    const int8_t* relief;         // W x H
    int W, H;
    int tintKind;                 // 0..2 a scan kind, 3 none
    bool blendTint;               // 3DO scan style with the PC tint style
    bool shielded;
    bool pulse;
    int pulseFactor;              // ShieldPulseFactor of the column when pulsing
};

// Renders the (2R + 1) squared sphere for `column` into `out`.
void RenderSphereFrame(const SphereRenderInput& in, int column, Color* out);

// The 3DO style: the texture darkened by a shade picture of the same size
// as the sphere (red 255 marks pixels off the world); only pixels whose map
// entry is weighted are drawn. With a tint, the 3DO scan style adds the
// scan colour and the PC scan style turns the pixel into its scan picture.
struct Sphere3doInput {
    const SphereTables* tables;
    const Color* texture;  // (W + H) x H
    const Color* shade;    // (2R + 1) squared, or null
    int W, H;
    int tintKind;
    bool tintPc;     // the PC tint style
    bool scanPc;     // the PC scan style
};
void Render3doSphereFrame(const Sphere3doInput& in, int column, Color* out);

// The glowing shield halo round a sphere of radius R, `margin` pixels wide
// (R' = R + margin): (2R' + 1) squared pixels.
std::vector<Color> MakeShieldHalo(int R, int margin, bool nebulae);

// The shield margin in pixels: 7 (in orbit) or 14 base pixels, scaled with
// the sphere radius.
int ShieldMargin(bool inOrbit, int R, int resolutionFactor);

// Scales the shield's pixels by the pulse factor c into `out`.
void PulseShieldPixels(const Color* source, size_t n, int c, bool nebulae, Color* out);

// The three sphere styles of the option "qz.sphereType".
enum SphereStyle : uint8_t { SPHERE_PC = 0, SPHERE_3DO = 1, SPHERE_OWN = 2 };

// The rotation of the orbited world.
struct WorldRotation {
    int toggle = 0;
    int column = 0;
    int step = 1;
    int W = 0, H = 0;
    bool pulse = false;
    uint32_t nextRedraw = 0, nextRotation = 0, nextClockTick = 0;
    int throbIndex = 0, throbDirection = 1, throbCalls = 0;
};

// The turning direction: -1 for an odd tilt, +1 for an even one.
int RotationDirection(int tilt);
void InitRotation(WorldRotation& rot, int step, int W, int H, SphereStyle style);
// Toggles the frame and moves the column one step, wrapping within 0..W-1.
void AdvanceRotation(WorldRotation& rot);
// Moves the column one step back, the frame toggled (for a redraw in place).
void RetreatRotation(WorldRotation& rot);
// Ticks between rotation steps for a style and resolution factor.
uint32_t RotationInterval(SphereStyle style, int resolutionFactor);

// What one animation tick asks for.
struct OrbitTickActions {
    bool clockTick;  // run the game clock (hard difficulty)
    bool redraw;     // draw the sphere now
    bool step;       // render the next rotation step
};
OrbitTickActions OrbitAnimationTick(WorldRotation& rot, uint32_t now, SphereStyle style, int resolutionFactor,
                                    bool hardDifficulty, bool lateClock);

// The throbbing shield's draw factor for this call: 255, 230, 197, 164, 131,
// 98 and back, moving every 3rd call (every 4th at resolution factor 2).
int ThrobbingShieldFactor(WorldRotation& rot, int resolutionFactor);

// The scale of frame i of N of the zoom into orbit (1 at the last frame).
double OrbitZoomScale(int i, int N);
