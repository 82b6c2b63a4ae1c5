// The render state of a turning world: its surface picture, relief, lander
// surface, scan pictures, the double-buffered sphere frames and the shield,
// built from the world's seed and planet type, and stepped by the rotation.
// The orbit screen keeps one for the world in orbit; the system view keeps
// one per small turning world.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/color.h"
#include "game/state/surface_look.h"
#include "game/ui/worlds/dos_sphere.h"
#include "game/ui/worlds/planet_sphere.h"
#include "game/ui/worlds/planet_surface.h"

struct Drawable;
struct Frame;

// The looks in force: from the options, or set by a test.
struct OrbitViewOptions {
    SphereStyle style;
    bool landerPc;       // "qz.landerStyle" in its PC style
    bool windowType1;    // the 3DO window look
    bool planetTexture;  // "qz.planetTexture"
    bool scanPc;         // "qz.scanStyle" in its PC style
    bool tintPc;         // "qz.tintPlanSphere" in its PC style
    bool nebulae;
    bool pulseShield;    // "config.pulseshield" in its 3DO style
    bool inOrbit;
    int resolutionFactor;
};
OrbitViewOptions CurrentOrbitViewOptions(void);

// The orbit view's map size.
int OrbitMapWidth(const OrbitViewOptions& o);
int OrbitMapHeight(const OrbitViewOptions& o);

struct WorldRender {
    int W = 0, H = 0, R = 0;
    bool orbitView = false;
    OrbitViewOptions opts{};
    SurfaceType type{};
    bool shielded = false, gasGiant = false, predefined = false;
    Drawable* surface = nullptr;        // the surface picture (one frame)
    Drawable* landerSurface = nullptr;  // 4W x 4H
    Drawable* scanImages[3] = {};       // PC scan style
    std::vector<int8_t> elevation;      // the relief map once built
    Drawable* sphere = nullptr;         // two frames, drawn in turn
    Drawable* shield = nullptr;         // the shield over the sphere, or null
    Drawable* pulseSource = nullptr;    // the shield as made, while it pulses
    Drawable* sweepTint = nullptr;      // the map in the scan colour (3DO scan style)
    Color sweepTintColor{0, 0, 0, 255};
    std::vector<Color> surfacePixels;   // the surface picture's pixels
    std::vector<Color> texture;
    std::vector<Color> tinted[3];
    std::vector<Color> pixels;          // the sphere work buffer
    std::vector<Color> shade;           // 3DO style
    SphereTables tables;
    // The flat palette-shaded style: the frames of "graphics.dossphere"
    // (written in place, two per light angle), the shade indexes of the
    // pair's first frame, the band mask and the colour maps of the style.
    Drawable* dosSphere = nullptr;
    int dosFrame = 0;
    std::vector<uint8_t> dosShade;
    std::vector<uint8_t> dosIndexes;
    BandMask bandMask;
    std::vector<int32_t> bandLookup;
    std::vector<uint8_t> sphereColourMaps[4];  // plain, then the three scan tints
    int tintKind = SCAN_KIND_NONE;
    WorldRotation rot;

    static constexpr int SCAN_KIND_NONE = 3;
};

// Builds everything for the world: the orbit view when width and height
// are 0, else a small sphere of that map size. False when the world's
// translate table is missing (the surface stays blank).
bool BuildWorldSurface(WorldRender* po, const WorldLook& w, int width, int height, const OrbitViewOptions& o);
void FreeWorldRender(WorldRender* po);

Frame* SurfaceFrame(const WorldRender* po);
Frame* SphereFrame(const WorldRender* po);  // the one on show
Frame* ShieldFrame(const WorldRender* po);

// Renders the sphere for the rotation's column into the frame of the
// current toggle (and the pulsed shield); RenderWorldStep advances first.
void RenderWorldFrame(WorldRender* po);
void RenderWorldStep(WorldRender* po);
// Moves the column one step back and renders (for a redraw in place).
void RenderWorldStepBack(WorldRender* po);

// The colour-map slot the flat style's sphere pictures are drawn through.
constexpr int kDosSphereColorMap = 122;

// The flat style's colour map moves towards the scan kind's tint (3: the
// world's own colours).
void StartDosSphereTint(WorldRender* po, int kind);

// The surface picture alone, as BuildWorldSurface makes it (shown while the
// flagship enters orbit in the 3DO look): the predefined surface's first
// frame at the map size, or the generated one.
bool PreviewWorldSurface(WorldRender* po, const WorldLook& w, const OrbitViewOptions& o);

// Remakes the sweep tint frame for a scan colour: the map with the colour
// added (three quarters for pure red, half for any other colour).
void MakeSweepTint(WorldRender* po, Color colour);
