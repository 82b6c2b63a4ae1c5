// Pixel collisions between elements, bounces by mass, gravity wells and the
// overlap test used when placing elements.
#pragma once

#include <cstdint>

struct CollisionControl;
struct Element;

uint16_t TestElementCollisions(Element* start, Element* e, int timeLimit, uint16_t doneMask);
void Bounce(Element* e, Element* o);
int ApplyGravityWells(Element* e);
int ElementOverlapsAny(Element* e);
// Destroys an element that may not appear where it was created.
void DestroyElement(Element* e);

// FindFrameContact with the battle's own graphics context current, so that
// the physics never depends on which context drawing left current. The
// resolution factor (the contact test's pixel step) is part of the battle's
// state: netplay peers must agree on it.
int BattleFrameContact(CollisionControl* a, CollisionControl* b, int limit);
