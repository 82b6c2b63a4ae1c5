// Hyperspace and quasispace flight inside the battle engine: each frame
// builds the view afresh (stars, radar, ambient sprites, the coordinates),
// the view follows the flagship and burns fuel, and touching a star starts
// the arrival.
#pragma once

#include <cstdint>

#include "graphics/frames/geometry.h"

struct Element;
struct Frame;

struct HyperspaceFlightState {
    uint16_t fuelAccX, fuelAccY;  // accumulated absolute log-unit movement
    uint16_t fuelRemainder;       // sixteenths of a universe unit carried over
    uint8_t fuelCharged;          // universe units of this accumulation already paid
    int16_t lastShownX, lastShownY;
    uint16_t starAnimCounter;
    Point spawnedPortalPos;
};
extern HyperspaceFlightState g_hyperspaceFlight;

// The per-flight part of the state (fuel accounting, shown coordinates).
void ResetHyperspaceFlightState(void);

// A one-frame element of the view at a universe point (x low, y high); null
// when the pool is empty.
Element* AddHyperspaceElement(uint32_t point);
void ProcessHyperspaceFrame(void);
void RunHyperspaceFrame(void);
// The view's movement of this frame in world units; may shorten it at the
// edge of the universe.
bool ApplyHyperspaceMotion(int32_t* dx, int32_t* dy);
void StarCollision(Element* self, Point* selfContact, Element* other, Point* otherContact);
void StarElementDeath(Element* element);
// The autopilot brought the flagship to its destination (x, y): a star
// lying exactly there is entered, as if the flagship had flown into it. The
// autopilot stops the flagship within a unit of its destination, where it
// may not touch the star's centre.
void EnterAutopilotStar(Element* ship, int16_t x, int16_t y);
// A symbol on the radar at a point of its context, drawn with the radar at
// the end of the frame (the encounters' and the portals' blips).
void AddRadarBlip(Frame* frame, Point at);
// The radar is drawn again whole in the next frame: something else may
// have drawn over it (a menu, a screen of the hyperspace menu).
void ForgetRadarPicture(void);
// The flagship's element (the first ship of side 0), or null.
Element* FlagshipElement(void);
// The element's world position as a log position of the universe.
void ElementLogPosition(const Element* element, int32_t* logX, int32_t* logY);
