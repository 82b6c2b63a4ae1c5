// Weapon elements: lasers (one-frame lines) and missiles (images that fly
// for a number of frames), their hits and blasts, homing on the nearest
// enemy ship, and boarding marks on a ship's status picture.
#pragma once

#include <cstdint>

#include "core/color.h"
#include "graphics/frames/geometry.h"

struct Element;
struct Frame;
using ElementCallbackPtr = void (*)(Element* element);

struct LaserSpec {
    Point origin;
    int16_t deltaX, deltaY;
    uint16_t flags;
    uint16_t side;
    int16_t offset;  // display pixels along the facing
    uint16_t facing;
    Color colour;
};

struct MissileSpec {
    Point origin;
    uint16_t flags;
    uint16_t side;
    int16_t offset;
    int16_t speed;  // world units per frame
    uint8_t hitPoints;
    uint16_t damage;
    uint16_t facing;
    uint16_t imageIndex;
    uint16_t lifeSpan;
    Frame** images;
    ElementCallbackPtr preprocess;
    int16_t blastOffset;
};

Element* SpawnLaser(const LaserSpec* spec);
Element* SpawnMissile(const MissileSpec* spec);
void OnWeaponCollision(Element* weapon, Point* contactPoint, Element* other, Point* otherContact);
Element* ResolveWeaponHit(Element* weapon, Point* contactPoint, Element* other);
uint16_t TrackNearestEnemy(Element* element, uint16_t* facing);
void MarkShipSilhouette(Element* element, Element* mark, int mode);
