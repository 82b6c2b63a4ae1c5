// Interplanetary flight: entering a star system, flying the flagship among
// its planets and moons, zooming, entering inner systems and orbits, and
// leaving for hyperspace at the edge of the widest view.
#pragma once

#include <cstdint>

#include "core/runtime/timing.h"
#include "game/world/system_place.h"
#include "game/world/system_visit.h"

struct Velocity;

extern Rect g_zoomBox;
extern TimeCount g_nextIpFrame;
extern TimeCount g_nextClockTick;

void ExploreSolarSys(void);
int DoIpFlight(SystemVisit* v);
void DoIpMenu(void);
void LeaveIpView(void);
void StartIpView(void);
// Sets the view radius for the flagship's place; true in an inner system.
bool ChooseView(void);
WorldDesc* CheckWorldContact(void);

// One flight frame with these controls (turn -1, 0 or +1; thrust).
struct IpControls {
    int turn;
    bool thrust;
    bool manual;
};
void RunIpFlightFrame(SystemVisit* v, IpControls controls);
// The steering of the autopilot toward the window's nearest edge.
IpControls AutopilotControls(Point ip, int facing, int windowWidth, int windowHeight, bool smart);
// One thrust step along the facing at this top speed.
void ApplyIpThrust(Velocity* velocity, int facing, int maxSpeed);
// The music of a system owned by this species (1..27; others and 0 have the
// common space music).
const char* SystemMusicKey(uint32_t species);
// The flagship's point when it enters a planet's inner system, facing away.
Point InnerSystemEntryPoint(int facing);
