// Elements: every object that moves in space (ships, shots, asteroids, the
// planet, explosions, crew pods) is one record of the display list, with its
// behaviour in four callbacks. The pool, the display primitives that draw
// the elements, and the per-frame processing live here.
#pragma once

#include <cstdint>

#include "game/state/velocity.h"
#include "game/state/link_queue.h"
#include "graphics/drawing/frame_contact.h"
#include "graphics/drawing/primitive_list.h"

struct Element;
struct StarShip;
struct Frame;

using ElementCallback = void (*)(Element* element);
using CollisionCallback = void (*)(Element* self, Point* selfContact, Element* other, Point* otherContact);

// State flags of an element.
enum : uint16_t {
    EF_SHIP = 0x0004,
    EF_NEW = 0x0008,
    EF_DYING = 0x0010,
    EF_MOVED = 0x0020,
    EF_NO_COLLIDE = 0x0040,
    EF_HIT = 0x0080,
    EF_NO_KIN_COLLIDE = 0x0100,
    EF_STUCK = 0x0200,
    EF_TIMED = 0x0400,
    EF_PRE_DONE = 0x0800,
    EF_POST_DONE = 0x1000,
    EF_NO_MOTION = 0x2000,
    EF_CREW = 0x4000,
    EF_UNHASHED = 0x8000,  // left out of the battle-state hash
};

constexpr uint16_t NEUTRAL_SIDE = 0xFFFF;
constexpr uint8_t IMMOVABLE_MASS = 100;

struct Element {
    QueueLink link;
    ElementCallback preprocess;
    ElementCallback postprocess;
    CollisionCallback collision;
    ElementCallback death;
    uint16_t side;
    uint16_t stateFlags;
    uint16_t lifeSpan;
    uint16_t hitPoints;
    uint8_t mass;
    uint8_t turnWait;
    uint8_t thrustWait;
    uint8_t cycleIndex;
    Velocity velocity;
    CollisionControl collisionControl;
    uint16_t primIndex;
    Point currentLocation;
    Frame* currentFrame;
    Frame** currentImages;  // per zoom level the first frame of that level's images
    Point nextLocation;
    Frame* nextFrame;
    Frame** nextImages;
    StarShip* owner;
    Element* target;
};

constexpr unsigned DISPLAY_LIST_CAPACITY = 150;
constexpr unsigned DISPLAY_PRIMITIVE_COUNT = 330;
constexpr uint16_t PRIM_NOT_DRAWN = 8;  // kinds from 8 on are not drawn

extern LinkQueue DisplayList;
extern BatchPrimitive DisplayPrimitives[DISPLAY_PRIMITIVE_COUNT];
extern uint16_t DisplayPrimFreeHead;
extern uint32_t DrawList;  // first index in the low half, last in the high half

// Zoom: step mode levels 0..2, smooth mode factors 256..1024.
extern uint16_t g_spaceZoom;
extern uint16_t g_spaceZoomMax;
extern int32_t g_spaceOrigin[2];
// 0 step zoom, 3 smooth zoom ("config.smoothmelee").
extern uint8_t g_meleeZoomMode;
// Low byte: frames until the next drawn frame; high byte: the draw interval
// (0 every frame, 255 never drawn and unpaced).
extern uint16_t g_battleSpeed;

inline Element* ElementOf(QueueLink* link) { return reinterpret_cast<Element*>(link); }
inline Element* FirstElement(void) { return ElementOf(DisplayList.head); }
inline Element* NextElement(const Element* e) { return ElementOf(e->link.succ); }

// Creates the display list's pool (once per program).
bool InitDisplayList(void);
void UninitDisplayList(void);

Element* AllocElement(void);
void FreeElement(Element* element);
void RemoveElement(Element* element);
void ClearTargetReferences(const Element* element);
void ApplyElementNextState(Element* element);
void PreProcessElement(Element* element);
void InsertDisplayPrimitive(uint32_t* list, uint16_t index, uint16_t before);
void ResetDisplayList(void);
void ProcessDisplayList(int clearFirst);
// Hyperspace flight's share of each frame's view movement (world units);
// set by the hyperspace code, which may shorten the movement.
extern bool (*g_hyperspaceMotion)(int32_t* dx, int32_t* dy);

// The arena: the space window size in pixels and in world units.
struct ArenaSize {
    int16_t windowWidth, windowHeight;  // pixels
    int32_t width, height;              // world units (32 x the window)
};
ArenaSize GetArenaSize(void);
// The collision record's frame: the frame of the first image set matching
// `frame` (the largest images are the collision images).
Frame* CollisionFrameOf(Frame** images, Frame* frame);
