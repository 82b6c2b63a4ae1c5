// The look of a world's surface as records: the planet type fields that
// shape a surface, and what the surface build reads of a world (its type,
// tables, climate and place toward the sun). Filled by the visit model,
// read by the drawing of turning worlds.
#pragma once

#include <cstdint>
#include <string>

struct Drawable;

// The planet type fields that shape a surface.
struct SurfaceType {
    uint8_t classByte;           // bits 2-3: topography kind (SURFACE_*)
    uint16_t surfaceParams[4];   // passes/bands, step (signed), craters, base elevation (signed)
};

enum : uint8_t {
    SURFACE_CRATERED = 0,  // faults and craters
    SURFACE_NOISY = 4,     // faults, craters and noise
    SURFACE_GAS_GIANT = 8, // bands and storms
    SURFACE_FLAT = 12,
};

inline uint8_t SurfaceTopography(const SurfaceType& t) { return t.classByte & 12; }
inline int SurfaceStep(const SurfaceType& t) { return static_cast<int16_t>(t.surfaceParams[1]); }
inline int SurfaceBaseElevation(const SurfaceType& t) { return static_cast<int16_t>(t.surfaceParams[3]); }

// What the surface build needs to know of a world.
struct WorldLook {
    uint32_t seed;
    SurfaceType type;
    std::string colorTableKey, xlatTableKey;
    int temperature;
    int tilt;
    bool shielded;
    bool gasGiant;              // atmosphere 65535
    int32_t sunX, sunY;         // the world's place in its system (its planet's for a moon)
    Drawable* predefined;       // a special system's own surface, or null (not owned)
    // With the Sol textures pack, a world of the home system with colours of
    // its own (NamedWorldColorTable); empty otherwise.
    std::string namedColorTableKey;
    // A world of the home system with the Sol textures pack, whatever its
    // tables: seen in orbit in the 3DO sphere style it shows no relief.
    bool solPack;
};
