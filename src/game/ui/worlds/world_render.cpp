/*
 * Builds and redraws a turning world from its look: heights and colours first, then the pictures
 * derived from them, then one sphere frame per rotation step. BuildWorldSurface fills a
 * WorldRender in a fixed order, because the elevation vector starts as heights and is later
 * overwritten by relief, and the surface pixels may be reddened for a shield at the end.
 * RenderWorldFrame then draws from what the build left there, taking its path from whether the
 * flat style's pictures are loaded and from the style in force. The WorldRender owns its drawables
 * and has no destructor, so FreeWorldRender must release them; both build functions call it first.
 */
#include "game/ui/worlds/world_render.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/options/option_globals.h"
#include "core/resources/resource_index.h"
#include "core/resources/string_table_resources.h"
#include "core/runtime/log.h"
#include "core/runtime/random.h"
#include "core/startup/startup_globals.h"
#include "core/text/string_table.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/color_map.h"
#include "graphics/frames/drawable.h"
#include "graphics/frames/palette_transform.h"

OrbitViewOptions CurrentOrbitViewOptions(void)
{
    OrbitViewOptions o{};
    // Any setting other than 0 or 1 selects the own style.
    o.style = g_optSphereType == 0 ? SPHERE_PC : g_optSphereType == 1 ? SPHERE_3DO : SPHERE_OWN;
    o.landerPc = g_optLanderStyle == 2;
    o.windowType1 = WindowType == 1;
    o.planetTexture = g_optPlanetTexture != 0;
    o.scanPc = g_optScanStyle == 2;
    o.tintPc = g_optTintPlanSphere == 2;
    o.nebulae = g_optNebulae != 0;
    o.pulseShield = g_optPulseShield == 1;
    o.inOrbit = true;
    o.resolutionFactor = ResolutionFactor;
    return o;
}

// The base width loses 33 columns in the 3DO window look before scaling, so the cut scales too:
// with factor 2 and no PC lander style, (243 - 33) << 2 gives 840.
int OrbitMapWidth(const OrbitViewOptions& o)
{
    int w = o.landerPc ? 210 : 243;
    if (o.windowType1)
        w -= 33;
    return w << o.resolutionFactor;
}

int OrbitMapHeight(const OrbitViewOptions& o) { return 67 << o.resolutionFactor; }

namespace {

// One entry of a string-table resource, copied.
std::vector<uint8_t> TableEntry(const std::string& key, int entry)
{
    // Stays empty when the resource, the entry or its text is missing, so callers test the size
    // instead of handling an error.
    std::vector<uint8_t> out;
    StringTable* t = LoadStringTableResource(key.c_str());
    if (!t)
        return out;
    StringEntry* first = StringTable_firstEntry(t);
    if (first && entry < StrEntry_tableCount(first)) {
        StringEntry* e = StrEntry_atIndex(first, entry);
        const auto* p = reinterpret_cast<const uint8_t*>(StrEntry_text(e));
        if (p)
            out.assign(p, p + StrEntry_length(e));
    }
    // The bytes were copied above because the entry's text belongs to the table destroyed here.
    StringTable_destroy(t);
    return out;
}

// Puts the same pixels into every frame. An empty pixel vector leaves the frames as they were
// created, and a failed allocation returns null. The vector must hold w x h pixels, as no size is
// checked here.
Drawable* PictureOf(const std::vector<Color>& px, int w, int h, int frames = 1)
{
    Drawable* d = NewDrawable(DRAWABLE_ALPHA, w, h, frames);
    if (d && !px.empty())
        for (int i = 0; i < frames; ++i)
            PutFrameColorBlock(GetFrameAt(GetFirstFrame(d), uint16_t(i)), reinterpret_cast<const uint8_t*>(px.data()),
                               w, h);
    return d;
}

std::vector<Color> PixelsOf(Frame* f, int w, int h)
{
    std::vector<Color> px(static_cast<size_t>(w) * h);
    GetFrameColorBlock(f, reinterpret_cast<uint8_t*>(px.data()), w, h);
    return px;
}

// Takes the pointer by reference and clears it, so freeing the same field twice does nothing the
// second time.
void Free(Drawable*& d)
{
    if (d)
        DeleteDrawable(d);
    d = nullptr;
}

// The predefined surface's frame as a W x H picture.
std::vector<Color> PredefinedPixels(Frame* f, int W, int H)
{
    Rect r;
    // A missing frame still yields a full W x H picture, in opaque black, so callers can index it
    // without a size check.
    if (!f || !GetFrameBounds(f, &r))
        return std::vector<Color>(static_cast<size_t>(W) * H, Color{0, 0, 0, 255});
    if (r.extent.width == W && r.extent.height == H)
        return PixelsOf(f, W, H);
    Drawable* scaled = ResizeFrame(f, W, H);
    std::vector<Color> px = PixelsOf(GetFirstFrame(scaled), W, H);
    Free(scaled);
    return px;
}

// The sphere is double-buffered: two frames share one work buffer, and the rotation's toggle says
// which frame is drawn. Both need the same hot spot, or the world would jump sideways at each
// step.
void MakeSphereBuffers(WorldRender* po)
{
    const int side = SphereSide(po->R);
    po->sphere = NewDrawable(DRAWABLE_ALPHA, side, side, 2);
    for (int i = 0; i < 2 && po->sphere; ++i)
        SetFrameHotSpot(GetFrameAt(GetFirstFrame(po->sphere), uint16_t(i)), Point{int16_t(po->R + 1), int16_t(po->R + 1)});
    po->pixels.assign(static_cast<size_t>(side) * side, Color{0, 0, 0, 0});
}

void MakeShield(WorldRender* po)
{
    const int f = po->opts.resolutionFactor;
    if (po->opts.style == SPHERE_OWN || !po->orbitView) {
        // The halo reaches m pixels beyond the sphere on each side, hence the side of 2 (R + m) +
        // 1. With R = 33 and a margin of 4 that is 75 pixels.
        const int m = ShieldMargin(po->opts.inOrbit, po->R, f);
        const std::vector<Color> halo = MakeShieldHalo(po->R, m, po->opts.nebulae);
        const int side = 2 * (po->R + m) + 1;
        po->shield = PictureOf(halo, side, side);
        if (po->shield)
            SetFrameHotSpot(GetFirstFrame(po->shield), Point{int16_t(po->R + m + 1), int16_t(po->R + m + 1)});
    } else {
        po->shield = static_cast<Drawable*>(
            LoadGfxResource(po->opts.style == SPHERE_PC ? "graphics.dos.shield" : "graphics.3do.shield"));
    }
    // A pulsing shield needs its unpulsed original for every frame. The picture made above moves
    // to pulseSource, and shield becomes a two-frame buffer of the same size that RenderWorldFrame
    // fills. The hot spot has to be read from pulseSource, since shield no longer points to that
    // picture.
    if (po->shield && po->orbitView && po->opts.pulseShield && po->opts.style == SPHERE_OWN) {
        Rect r;
        GetFrameBounds(GetFirstFrame(po->shield), &r);
        po->pulseSource = po->shield;
        po->shield = NewDrawable(DRAWABLE_ALPHA, r.extent.width, r.extent.height, 2);
        const Point hot = GetFrameHotSpot(GetFirstFrame(po->pulseSource));
        for (int i = 0; i < 2 && po->shield; ++i)
            SetFrameHotSpot(GetFrameAt(GetFirstFrame(po->shield), uint16_t(i)), hot);
        po->rot.pulse = true;
    }
}

}  // namespace

namespace {

// Loads the flat style's sphere pictures and colour maps; false when they
// are missing or not of the sphere's size (the world then turns in the own
// style).
bool LoadDosSphere(WorldRender* po, int side)
{
    po->dosSphere = static_cast<Drawable*>(LoadGfxResource("graphics.dossphere"));
    Rect r;
    // Sixteen frames are needed, so the last index must be at least 15. The order of the tests
    // matters: the bounds are read only after the drawable is known to exist, and r is compared
    // only once it has been filled. On failure dosSphere goes back to null, which the drawing
    // functions use to tell the styles apart.
    if (!po->dosSphere || po->dosSphere->maxIndex < 15 || !GetFrameBounds(GetFirstFrame(po->dosSphere), &r) ||
        r.extent.width != side || r.extent.height != side || !IsFramePaletted(GetFirstFrame(po->dosSphere))) {
        LogMessage(log_Warning, "No flat-style sphere pictures of %d pixels: the world turns lit instead.", side);
        Free(po->dosSphere);
        return false;
    }
    for (int k = 0; k < 4; ++k)
        po->sphereColourMaps[k] = TableEntry("dossphere.colortable", k);
    // Only the plain map is required: two index bytes and 256 RGB triples, 770 bytes. A missing
    // scan tint is tolerated here, because StartDosSphereTint checks the size of the map it picks.
    if (po->sphereColourMaps[0].size() < 2 + 3 * 256) {
        LogMessage(log_Warning, "No colour map for the flat-style sphere: the world turns lit instead.");
        Free(po->dosSphere);
        return false;
    }
    return true;
}

ColorMapData MapData(std::vector<uint8_t>& bytes) { return ColorMapData(bytes.data(), bytes.size()); }

// The band mask of the flat style and the world's colours in the style's
// colour map (palette indexes 0..127).
void PrepareDosBands(WorldRender* po, const WorldLook& w, const SurfacePalette& palette)
{
    const int W = po->W, H = po->H, side = SphereSide(po->R);
    // The style's whole map goes in first, then the world's colours replace indexes 0..127. In the
    // reverse order the plain map would overwrite them.
    SetColorMap(MapData(po->sphereColourMaps[0]));
    if (palette.colorMap && palette.colorMapSize > 2) {
        Color colours[128];
        for (int p = 0; p < 128; ++p)
            colours[p] = PaletteColor(palette.colorMap, palette.colorMapSize, unsigned(p));
        SetColorMapColors(colours, MapData(po->sphereColourMaps[0]), 0, 128);
    }
    // The band thresholds come from the translate table, so without one the mask and the lookup
    // stay empty, though the colours above are already set.
    if (!palette.xlat) {
        LogMessage(3, "No planet mask generated.\n");
        return;
    }
    // Needs the elevation vector while it still holds heights, so this must run before
    // ComputeReliefMap.
    const int offset = po->predefined ? kPredefinedElevationOffset : SurfaceBaseElevation(w.type);
    const bool gas = SurfaceTopography(w.type) == SURFACE_GAS_GIANT;
    std::vector<uint8_t> index(static_cast<size_t>(W) * H);
    for (size_t i = 0; i < index.size(); ++i)
        index[i] = uint8_t(SurfaceColorIndex(po->elevation[i], offset, gas, false));
    po->bandMask = MakeBandMask(index.data(), W, H, ReadBandThresholds(palette.xlat), side, w.tilt);
    po->bandLookup = MakeBandLookup(side, po->bandMask.width, po->bandMask.height, w.tilt);
}

// The surface picture and the elevation map, generated from the seed or
// taken from the predefined surface.
bool MakeSurface(WorldRender* po, const WorldLook& w, const OrbitViewOptions& o, const SurfacePalette& palette,
                 bool firstFrameOnly)
{
    const int W = po->W, H = po->H;
    // Heights start at zero, and a predefined surface without a height frame keeps this flat map.
    po->elevation.assign(static_cast<size_t>(W) * H, 0);
    if (w.predefined) {
        Frame* first = GetFirstFrame(w.predefined);
        const int frames = CountFrames(first);
        // In a four-frame surface the flat style in orbit uses the second pair, frames 2 and 3;
        // otherwise the first frame is the picture. The heights are read from the frame after the
        // picked one. The style tested is the one in force after any fallback, not the requested
        // one.
        Frame* pick = (!firstFrameOnly && frames == 4 && po->orbitView && po->opts.style == SPHERE_PC)
                          ? GetFrameAt(first, 2)
                          : first;
        po->surfacePixels = PredefinedPixels(pick, W, H);
        if (!firstFrameOnly && frames > 1 && po->orbitView) {
            const std::vector<Color> heights =
                PredefinedPixels(GetFrameAt(pick, uint16_t(GetFrameNumber(pick) + 1)), W, H);
            // Adding 128 and narrowing to 8 bits equals subtracting 128: index 0 becomes -128, 128
            // becomes 0, and 200 gives 328, which wraps to 72. kPredefinedElevationOffset later
            // adds the 128 back.
            for (size_t i = 0; i < heights.size(); ++i)
                po->elevation[i] = static_cast<int8_t>(heights[i].r + 128);
        }
        return true;
    }
    // A generator of its own makes the terrain depend on the world's seed and not on random draws
    // made elsewhere. The seed 1 is replaced before anything is drawn.
    RandomGen* rng = RandomGen_newSeeded(1);
    RandomGen_seed(rng, w.seed);
    const TopographyJob job{po->elevation.data(), W, H, SurfaceGridFor(o.planetTexture), o.planetTexture, rng};
    GenerateTopography(job, w.type);
    RandomGen_delete(rng);
    // Transparent pixels remain if colouring fails for want of a translate table; the false result
    // then reaches the caller.
    po->surfacePixels.assign(static_cast<size_t>(W) * H, Color{0, 0, 0, 0});
    // The gas-giant rule follows the requested style, so a small world keeps the 3DO colouring
    // even though it turns in the own style. The magnified lander surface below uses the same
    // rule.
    return ColorizeElevation(po->surfacePixels.data(), po->elevation.data(), W, H, false, w.type, palette,
                             o.style == SPHERE_3DO);
}

// A home-system world seen in orbit with the Sol textures pack. Its colours
// are its own where it has a named table (gas giants and shielded worlds
// keep their type's: LoadWorldTables falls back to them).
bool SolTextured(const WorldLook& w, bool orbitView)
{
    return orbitView && (w.solPack || !w.namedColorTableKey.empty());
}

// The world's colour and translate entries for its temperature (the
// shielded colours for a shielded world in the flat style, the named ones
// of a Sol-textured world).
struct WorldTables {
    std::vector<uint8_t> colours, xlat;
    SurfacePalette palette() const
    {
        // The palette only points into these vectors, so the WorldTables must outlive it. A
        // translate table shorter than 262 bytes (three 16-bit thresholds and 256 indexes) is
        // passed as null, which later code takes as missing.
        return SurfacePalette{colours.data(), colours.size(), xlat.size() >= 262 ? xlat.data() : nullptr};
    }
};
WorldTables LoadWorldTables(const WorldLook& w, bool shieldedTable, bool solTable)
{
    WorldTables t;
    // The named colours count only together with their own translate table. If either fails to
    // load, both are overwritten below by the type's tables, so the two kinds never mix.
    if (solTable && !w.namedColorTableKey.empty() && Res_hasKey(w.namedColorTableKey.c_str())) {
        t.colours = TableEntry(w.namedColorTableKey, 0);
        t.xlat = TableEntry("planet.specialcolormap.translatetable", 0);
        if (!t.colours.empty() && t.xlat.size() >= 262)
            return t;
    }
    const int entry = WorldColorEntry(w.temperature);
    t.colours = TableEntry(shieldedTable ? "planet.shielded.colortable" : w.colorTableKey, entry);
    t.xlat = TableEntry(w.xlatTableKey, entry);
    return t;
}

}  // namespace

// Makes no sphere, texture, relief or lander surface. RenderWorldFrame therefore returns at once
// on such a render, and BuildWorldSurface must run before the world can turn.
bool PreviewWorldSurface(WorldRender* po, const WorldLook& w, const OrbitViewOptions& o)
{
    FreeWorldRender(po);
    po->opts = o;
    po->orbitView = true;
    po->W = OrbitMapWidth(o);
    po->H = OrbitMapHeight(o);
    po->R = 33 << o.resolutionFactor;
    po->type = w.type;
    po->shielded = w.shielded;
    po->gasGiant = w.gasGiant;
    po->predefined = w.predefined != nullptr;
    const WorldTables tables =
        LoadWorldTables(w, w.shielded && o.style == SPHERE_PC, SolTextured(w, true) && o.style != SPHERE_PC);
    const bool ok = MakeSurface(po, w, o, tables.palette(), true);
    po->surface = PictureOf(po->surfacePixels, po->W, po->H);
    return ok;
}

bool BuildWorldSurface(WorldRender* po, const WorldLook& w, int width, int height, const OrbitViewOptions& o)
{
    FreeWorldRender(po);
    po->opts = o;
    // Only both sizes at 0 mean the orbit view.
    po->orbitView = width == 0 && height == 0;
    if (!po->orbitView)
        po->opts.style = SPHERE_OWN;  // small worlds turn in the own style
    const int f = o.resolutionFactor;
    po->W = po->orbitView ? OrbitMapWidth(o) : width;
    po->H = po->orbitView ? OrbitMapHeight(o) : height;
    // The radius in orbit is 33, 66 or 132 for factors 0, 1 and 2. A small world takes half its
    // map height, less 2 at factor 2: a height of 44 gives 20.
    po->R = po->orbitView ? 33 << f : po->H / 2 - (f == 2 ? 2 : 0);
    po->type = w.type;
    po->shielded = w.shielded;
    po->gasGiant = w.gasGiant;
    po->predefined = w.predefined != nullptr;
    const int W = po->W, H = po->H;
    // The fallback has to be settled before the tables are loaded and the surface is made, since
    // both depend on the style really in force.
    if (po->opts.style == SPHERE_PC && !LoadDosSphere(po, SphereSide(po->R)))
        po->opts.style = SPHERE_OWN;
    const bool dos = po->opts.style == SPHERE_PC;

    const bool sol = SolTextured(w, po->orbitView);
    const WorldTables tables = LoadWorldTables(w, w.shielded && dos, sol && !dos);
    const SurfacePalette palette = tables.palette();
    // A false result does not stop the build: the remaining steps run on the blank surface, and
    // the value is returned at the end.
    const bool ok = MakeSurface(po, w, o, palette, false);
    if (dos)
        PrepareDosBands(po, w, palette);

    // Generated worlds are recoloured from the same heights with each scan table, while a
    // predefined surface has its finished pixels tinted. This needs the heights, so it comes
    // before the relief step.
    if (po->orbitView && o.scanPc && !w.shielded) {
        for (int k = 0; k < 3; ++k) {
            std::vector<Color> img(po->surfacePixels.size());
            if (w.predefined) {
                for (size_t i = 0; i < img.size(); ++i)
                    img[i] = TintScanPixel(po->surfacePixels[i], k);
            } else {
                const std::vector<uint8_t> scan = TableEntry("planet.scans.colortable", k);
                ColorizeElevation(img.data(), po->elevation.data(), W, H, false, w.type,
                                  SurfacePalette{scan.data(), scan.size(), palette.xlat}, false);
            }
            po->scanImages[k] = PictureOf(img, W, H);
            if (o.tintPc)
                po->tinted[k] = MakeSphereTexture(img.data(), W, H, false);
        }
    }

    if (po->orbitView && !w.shielded && !w.gasGiant) {
        // The PC look merely enlarges the finished picture. Otherwise the heights themselves are
        // magnified and coloured again, which adds detail between the pixels. Factor 2 and
        // predefined surfaces take the second way whatever the lander style.
        if (o.landerPc && f != 2 && !w.predefined) {
            Drawable* s = PictureOf(po->surfacePixels, W, H);
            po->landerSurface = ResizeFrame(GetFirstFrame(s), 4 * W, 4 * H);
            Free(s);
        } else {
            // Four times the size in each direction makes 16 heights per map pixel; an 840 x 268
            // map needs 3,601,920 bytes.
            std::vector<int8_t> big(static_cast<size_t>(16) * W * H);
            MagnifyElevation(po->elevation.data(), W, H, w.type, big.data());
            std::vector<Color> px(big.size());
            ColorizeElevation(px.data(), big.data(), 4 * W, 4 * H, w.predefined != nullptr, w.type, palette,
                              o.style == SPHERE_3DO);
            po->landerSurface = PictureOf(px, 4 * W, 4 * H);
        }
    }

    // Copied from the pixels before the shield reddens them further down, so the sphere keeps the
    // world's own colours.
    po->texture = MakeSphereTexture(po->surfacePixels.data(), W, H, w.predefined != nullptr);
    // From here on the elevation vector holds relief, no longer heights. Worlds in the first case
    // get an all-zero relief, so no terrain shading comes from them.
    if (w.gasGiant || SurfaceTopography(w.type) == SURFACE_GAS_GIANT || (sol && po->opts.style == SPHERE_3DO))
        std::fill(po->elevation.begin(), po->elevation.end(), 0);
    else
        ComputeReliefMap(po->elevation.data(), W, H);

    if (dos) {
        const int side = SphereSide(po->R);
        po->dosFrame = DosSphereFrameFor(w.sunX, w.sunY);
        // The sphere pictures are drawn over in place, so their shade indexes must be saved before
        // the first render. Both frames of the pair are later drawn from this one copy.
        po->dosShade.assign(static_cast<size_t>(side) * side, 255);
        GetFrameIndexRows(GetFrameAt(GetFirstFrame(po->dosSphere), uint16_t(po->dosFrame)), po->dosShade.data(), side,
                          side, 1);
        po->dosIndexes.assign(po->dosShade.size(), 255);
    } else {
        MakeSphereBuffers(po);
        BuildSphereMap(po->tables, w.tilt, H, po->R);
    }
    if (dos) {
        // Shaded by the sphere pictures.
    } else if (po->opts.style == SPHERE_3DO) {
        Drawable* shades = static_cast<Drawable*>(LoadGfxResource("graphics.3do.shade"));
        const int side = SphereSide(po->R);
        Frame* shade = nullptr;
        if (shades) {
            // The light angle picks one of the 16 shades.
            const double pi = 3.14159265358979323846;
            // The angle is 0 for a light with sunX 0 and negative sunY, and grows towards positive
            // sunX. It is rounded to 64 steps, then to 16 shades: sunX 1 and sunY 0 give step 16,
            // and (16 + 2) >> 2 picks shade 4. Just short of a full turn, step 64 gives 16, which
            // the mask below brings back to 0.
            double a = std::atan2(double(w.sunX), -double(w.sunY));
            if (a < 0)
                a += 2 * pi;
            const int angle = (int(a * 64 / (2 * pi) + 0.5) + 2) >> 2;
            shade = GetFrameAt(GetFirstFrame(shades), uint16_t(angle & 15));
            Rect r;
            // A shade of another size would not line up with the sphere's pixels, so it is ignored
            // and the even light below takes its place.
            if (shade && GetFrameBounds(shade, &r) && r.extent.width == side && r.extent.height == side)
                po->shade = PixelsOf(shade, side, side);
            DeleteDrawable(shades);
        }
        if (po->shade.empty()) {
            // No shade of this size: light the disc evenly.
            BuildLightTable(po->tables, po->R, 0, 0);
            po->shade.assign(static_cast<size_t>(side) * side, Color{0, 0, 0, 255});
            for (size_t i = 0; i < po->shade.size(); ++i)
                if (po->tables.light[i] == 0)
                    po->shade[i].r = 255;
        }
    } else {
        BuildLightTable(po->tables, po->R, w.sunX, w.sunY);
    }
    if (w.shielded)
        MakeShield(po);

    const int direction = RotationDirection(w.tilt);
    InitRotation(po->rot, direction, W, H, po->opts.style);
    // Set from pulseSource after InitRotation, so the flag is right whatever that call leaves in
    // it.
    po->rot.pulse = po->pulseSource != nullptr;
    if (po->orbitView && w.shielded && po->opts.style != SPHERE_PC) {
        // Green and blue stay, so the map's features remain visible. Only the surface picture and
        // later sweep tints see this change; the texture and lander surface are already made.
        for (Color& c : po->surfacePixels)
            c.r = 255;  // the shield tints the map red
    }
    po->surface = PictureOf(po->surfacePixels, W, H);
    // Draws the first frame, so the sphere is ready to show on return, already one step past the
    // rotation's start.
    RenderWorldStep(po);
    return ok;
}

void FreeWorldRender(WorldRender* po)
{
    Free(po->dosSphere);
    Free(po->surface);
    Free(po->landerSurface);
    for (Drawable*& d : po->scanImages)
        Free(d);
    Free(po->sphere);
    Free(po->shield);
    Free(po->pulseSource);
    Free(po->sweepTint);
    *po = WorldRender{};
}

Frame* SurfaceFrame(const WorldRender* po) { return po->surface ? GetFirstFrame(po->surface) : nullptr; }

Frame* SphereFrame(const WorldRender* po)
{
    // In the flat style the loaded pictures are themselves the drawing target: the light angle
    // gives the pair and the toggle the frame within it.
    if (po->dosSphere)
        return GetFrameAt(GetFirstFrame(po->dosSphere), uint16_t(po->dosFrame + (po->rot.toggle & 1)));
    return po->sphere ? GetFrameAt(GetFirstFrame(po->sphere), uint16_t(po->rot.toggle & 1)) : nullptr;
}

Frame* ShieldFrame(const WorldRender* po)
{
    if (!po->shield)
        return nullptr;
    // A pulsing shield follows the sphere's toggle, so the shield and sphere on show belong to the
    // same step; a steady one has a single picture.
    return po->pulseSource ? GetFrameAt(GetFirstFrame(po->shield), uint16_t(po->rot.toggle & 1))
                           : GetFirstFrame(po->shield);
}

// Draws for the current column and toggle without moving either, so calling it again, after a tint
// change for instance, redraws the same step.
void RenderWorldFrame(WorldRender* po)
{
    Frame* target = SphereFrame(po);
    if (!target || po->texture.empty())
        return;
    const int column = po->rot.column;
    if (po->dosSphere) {
        const int side = SphereSide(po->R);
        // Shade indexes go in and finished indexes come out in a separate buffer, which keeps
        // dosShade intact for the next column.
        RenderDosSphereIndexes(po->bandMask, po->bandLookup, column, po->dosShade.data(), side, po->dosIndexes.data());
        PutFrameIndexRows(target, po->dosIndexes.data(), side, side);
        return;
    }
    if (po->opts.style == SPHERE_3DO) {
        const Sphere3doInput in{&po->tables, po->texture.data(), po->shade.empty() ? nullptr : po->shade.data(),
                                po->W, po->H, po->tintKind, po->opts.tintPc, po->opts.scanPc};
        Render3doSphereFrame(in, column, po->pixels.data());
    } else {
        const bool pulse = po->rot.pulse;
        SphereRenderInput in{&po->tables,
                             po->texture.data(),
                             {nullptr, nullptr, nullptr},
                             po->elevation.data(),
                             po->W,
                             po->H,
                             po->tintKind,
                             !po->opts.scanPc && po->opts.tintPc,
                             po->shielded,
                             pulse,
                             pulse ? ShieldPulseFactor(column, po->opts.resolutionFactor, po->opts.planetTexture) : 0};
        for (int k = 0; k < 3; ++k)
            in.tinted[k] = po->tinted[k].empty() ? nullptr : po->tinted[k].data();
        RenderSphereFrame(in, column, po->pixels.data());
    }
    const int side = SphereSide(po->R);
    PutFrameColorBlock(target, reinterpret_cast<const uint8_t*>(po->pixels.data()), side, side);
    if (po->pulseSource) {
        Frame* src = GetFirstFrame(po->pulseSource);
        Rect r;
        if (GetFrameBounds(src, &r)) {
            // Each pulse starts from the untouched source, so factors do not pile up from frame to
            // frame. The factor is computed from the same column as the sphere's, which keeps the
            // two in step.
            std::vector<Color> px = PixelsOf(src, r.extent.width, r.extent.height);
            const int c = ShieldPulseFactor(column, po->opts.resolutionFactor, po->opts.planetTexture);
            PulseShieldPixels(px.data(), px.size(), c, po->opts.nebulae, px.data());
            PutFrameColorBlock(ShieldFrame(po), reinterpret_cast<const uint8_t*>(px.data()), r.extent.width,
                               r.extent.height);
        }
    }
}

void StartDosSphereTint(WorldRender* po, int kind)
{
    if (!po->dosSphere)
        return;
    // Kinds 0..2 use maps 1..3, and any other value returns to map 0, the world's own. A map that
    // is too short is skipped, leaving the colours as they are.
    std::vector<uint8_t>& map = po->sphereColourMaps[kind >= 0 && kind < 3 ? kind + 1 : 0];
    if (map.size() >= 2 + 3 * 256)
        XFormPLUT(MapData(map), 210);
}

void RenderWorldStep(WorldRender* po)
{
    AdvanceRotation(po->rot);
    RenderWorldFrame(po);
}

void RenderWorldStepBack(WorldRender* po)
{
    RetreatRotation(po->rot);
    RenderWorldFrame(po);
}

void MakeSweepTint(WorldRender* po, Color colour)
{
    if (po->surfacePixels.empty())
        return;
    const bool red = colour == Color{255, 0, 0, 255};
    // Integer arithmetic gives 191 for pure red and 127 otherwise. With green at 255, a pixel's
    // green of 100 becomes 227, while 200 would reach 327 and is held at 255.
    const int factor = red ? 255 * 3 / 4 : 255 / 2;
    // Works on a copy, so a new scan colour is added to the plain map and not on top of the
    // previous tint. Alpha is left alone.
    std::vector<Color> px = po->surfacePixels;
    for (Color& c : px) {
        c.r = static_cast<uint8_t>(std::min(255, c.r + colour.r * factor / 255));
        c.g = static_cast<uint8_t>(std::min(255, c.g + colour.g * factor / 255));
        c.b = static_cast<uint8_t>(std::min(255, c.b + colour.b * factor / 255));
    }
    // The frame is made once and then overwritten for each later colour; FreeWorldRender releases
    // it.
    if (!po->sweepTint)
        po->sweepTint = NewDrawable(DRAWABLE_ALPHA, po->W, po->H, 1);
    PutFrameColorBlock(GetFirstFrame(po->sweepTint), reinterpret_cast<const uint8_t*>(px.data()), po->W, po->H);
    po->sweepTintColor = colour;
}
