// Quasispace and its portals: the portal elements of each hyperspace frame,
// what touching a portal does, where each jump between the two spaces puts
// the flagship, and the advanced autopilot's legs through quasispace.
#pragma once

#include <cstdint>

#include "graphics/frames/geometry.h"

struct Element;

// The quendel homeworld, the 16th quasispace star.
constexpr int16_t QUASI_HOME_X = 6134;
constexpr int16_t QUASI_HOME_Y = 5900;
constexpr int16_t QUASI_CENTRE = 5000;

void PlacePortalElements(void);
void PortalCollision(Element* self, Point* selfContact, Element* other, Point* otherContact);
void PortalElementDeath(Element* element);
void AdvancedAutopilotStep(void);
// The ends of the flagship's transitions into and inside quasispace.
void CompletePortalJump(void);
void CompleteQuasispaceArrival(void);
// Puts the flagship at a universe position.
void PutFlagshipAt(int32_t x, int32_t y);
