// What happens on a planet's surface while the lander is down, one frame at
// a time and without a screen: the lander's controls and crew, its shots,
// the nodes it picks up, the creatures, the earthquakes, lightning and lava,
// the lander's explosion and the cargo it scatters. The excursion screen
// feeds it input and draws it; tests drive it with scripted input.
#pragma once

#include <cstdint>
#include <vector>

#include "game/lander/lander_creatures.h"
#include "game/lander/lander_drive.h"
#include "game/world/lander_rules.h"
#include "game/world/planet_side_state.h"
#include "game/state/velocity.h"

struct Frame;

// What a surface object is.
enum SurfaceRole : uint8_t {
    SURFACE_MINERAL = 0,  // node kinds first: 0 mineral, 1 energy, 2 life
    SURFACE_ENERGY = 1,
    SURFACE_LIFE = 2,
    SURFACE_SHOT,
    SURFACE_QUAKE,
    SURFACE_LAVA,
    SURFACE_BOLT,
    SURFACE_EXPLOSION,
    SURFACE_LUMP,  // a lost lander's mineral that hops and settles as a node
    SURFACE_ROLES,
};

struct SurfaceObject {
    uint8_t role;
    bool dying;
    bool finite;         // lives out `life` frames
    uint16_t life, initialLife;
    int32_t x, y;        // surface units
    Velocity velocity;
    uint8_t node;        // nodes and lumps: the node number (0-based)
    uint8_t element;     // minerals and lumps: the element id
    uint8_t amount;      // minerals and lumps: units; a canister: its bio value
    uint8_t kind;        // creatures: the kind
    uint8_t hitPoints;   // creatures; lava: the flow facing
    uint8_t mass;        // bolts: 2 dangerous; hazards: the hazard kind
    uint8_t image, images;
    uint8_t delay;       // high nibble reload, low nibble countdown
    uint8_t facing;      // shots
    uint8_t stun;        // creature stun-flash colours still to show
    uint8_t size;        // mineral picture step (0 full, 1, 2 smaller)
    CreatureMind mind;
    Frame* picture;      // the node's picture as the scan screen made it (not owned)
};

// Settings fixed for one excursion.
struct SurfaceRules {
    int factor = 0;
    bool pcStyle = false;
    int32_t width = 0, height = 0;  // surface units
    // The 3DO-style view in pixels, in either style: hazards and bolts
    // start inside it.
    int32_t viewWidth = 0, viewHeight = 0;
    // The width of the style's own view in pixels (the PC style's box, or
    // the 3DO-style view; 0 stands for viewWidth): a creature nearer than
    // that may notice the lander.
    int32_t styleViewWidth = 0;
    int32_t mapWidth = 0;  // scan-map pixels at this factor
    int difficulty = 0;
    int godMode = 0;
    uint32_t shields = 0;
    bool partialPickup = false;
    bool scatterElements = false;
    bool improvedSpeed = false, improvedShot = false;
    bool hardClock = false;  // the game clock runs while down (difficulty 2)
    // Images per role (the drawables' frame counts) and half sizes of the
    // contact boxes per role, and of the lander.
    uint8_t images[SURFACE_ROLES] = {1, 4, 4, 1, 14, 6, 10, 9, 1};
    uint8_t creatureImages = 4;
    int16_t halfW[SURFACE_ROLES] = {3, 3, 6, 1, 8, 4, 3, 6, 2};
    int16_t halfH[SURFACE_ROLES] = {3, 3, 6, 1, 8, 4, 8, 6, 2};
    int16_t landerHalf = 6;
};

// How the surface reaches the world it is on and the sounds; every slot may
// be null.
struct SurfaceHooks {
    void* ctx = nullptr;
    // A node's take slot: nonzero when the node goes.
    int (*take)(void* ctx, int kind, int node) = nullptr;
    void (*markTaken)(void* ctx, int kind, int node) = nullptr;
    void (*clearTaken)(void* ctx, int kind, int node) = nullptr;
    // Adds the taken part of a mineral node to the world's node state.
    void (*addTakenAmount)(void* ctx, int node, int amount) = nullptr;
    int (*mineralNodeCount)(void* ctx) = nullptr;
    // The new node of a settled lump: its element, amount and map point.
    void (*settleNode)(void* ctx, int node, int element, int amount, int mapX, int mapY) = nullptr;
    void (*planetaryChange)(void* ctx) = nullptr;
    int (*category)(int element) = nullptr;
    void (*sound)(void* ctx, int index, int priority) = nullptr;
    // A crew member joined (+1) or was lost (-1); `slot` is the slot drawn.
    void (*crewChanged)(void* ctx, int delta, int slot) = nullptr;
    // The pickup message: take and game string; the gauge grows.
    void (*pickedUp)(void* ctx, int take, int string, bool mineral, int oldLoad, int newLoad) = nullptr;
    void (*energyTouched)(void* ctx) = nullptr;
    // The picture an object shows this frame (null object: the lander).
    // Contacts compare the pictures' pixels where both are given; the
    // rules' boxes stand in for a missing one.
    Frame* (*picture)(void* ctx, const SurfaceObject* o) = nullptr;
};

constexpr uint8_t FRAME_FLAG_ON_TOP = 0x10;
constexpr uint8_t FRAME_FLAG_LIGHTNING_HIT = 0x20;
constexpr int SURFACE_OBJECT_CAPACITY = 150;
constexpr int PICKUP_MESSAGE_FRAMES = 32;

struct SurfaceWorld {
    SurfaceRules rules;
    SurfaceHooks hooks;
    PlanetSideState state;
    LanderDrive lander;
    int crew;
    int hitFlash;
    int shownFlash;  // the hit flash the lander shows this frame
    bool shieldedHit;
    uint32_t explosionCounter;
    uint8_t frameFlags;
    bool started;
    uint32_t frames;
    std::vector<SurfaceObject> objects;
    // The running pickup message.
    int messageTake;
    int messageString;
    // A node's take slot is running (it may run surface frames of its own,
    // during which no node is taken).
    bool takingNode = false;
};

// A fresh surface with the lander at (x, y) facing `facing`, no crew, in
// transit; the objects are added by the caller.
void SurfaceWorld_init(SurfaceWorld* w, const SurfaceRules& rules, const SurfaceHooks& hooks,
                       const HazardChances& chances, int mineralCapacity, int32_t x, int32_t y, int facing);
// Appends an object; null when the surface is full.
SurfaceObject* SurfaceWorld_add(SurfaceWorld* w, const SurfaceObject& o);
SurfaceObject SurfaceNodeObject(int kind, int node, int32_t x, int32_t y, int value0, int value1, int difficulty);

// One hit or one more crew member: `delta` +1 adds, anything else is a hit
// of hazard `kind`.
void ChangeLanderCrew(SurfaceWorld* w, int delta, int kind);

// One frame of the excursion with the player's input: 0 when it ends (take
// off or the lander is gone), 1 to go on.
int SurfaceWorld_input(SurfaceWorld* w, const LanderInput& in);
// One surface frame: moves the lander by (dx, dy), starts hazards, moves
// and animates every object, and checks the lander's contacts when `drop`
// is 0.
void SurfaceWorld_frame(SurfaceWorld* w, int16_t dx, int16_t dy, int32_t drop);
// Where an object shows relative to the view's centre (the lander), its x
// moved by a surface width into the view when the surface wraps.
void SurfaceWorld_viewPoint(const SurfaceWorld* w, const SurfaceObject& o, int32_t viewWidth, int32_t* x,
                            int32_t* y);

// A digest of everything the surface holds, for scenario checks.
uint64_t SurfaceWorld_hash(const SurfaceWorld* w);
