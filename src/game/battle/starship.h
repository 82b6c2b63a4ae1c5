// Ships of the two battle sides: the side queues of StarShip records and
// the ship element's callbacks (energy, turning, thrust, firing, damage from
// heavy bodies).
#pragma once

#include <cstdint>

#include "game/state/link_queue.h"
#include "game/state/star_ship.h"

struct Element;
struct Frame;
struct Point;
struct ShipDescriptor;
struct StringEntry;

// inputBits and the low five bits of statusFlags.
enum : uint8_t {
    SHIP_LEFT = 0x01,
    SHIP_RIGHT = 0x02,
    SHIP_THRUST = 0x04,
    SHIP_WEAPON = 0x08,
    SHIP_SPECIAL = 0x10,
};

// statusFlags bits above the input bits.
enum : uint16_t {
    SHIP_INPUT_MASK = 0x001F,
    SHIP_LOW_ENERGY = 0x0020,
    SHIP_BEYOND_MAX_SPEED = 0x0040,
    SHIP_AT_MAX_SPEED = 0x0080,
    SHIP_IN_GRAVITY_WELL = 0x0100,
    SHIP_PLAY_VICTORY_DITTY = 0x0200,
};

constexpr unsigned SIDE_QUEUE_CAPACITY = 14;
extern LinkQueue g_sideShipQueues[2];

// Creates both side queues (once per program).
bool InitSideShipQueues(void);
void UninitSideShipQueues(void);
// Appends a ship of `speciesId` to a side; null when the side is full.
StarShip* AddBattleShip(int side, uint32_t speciesId, uint16_t crew);

int SpawnShip(StarShip* ship);
int ReplaceShip(StarShip* oldShip, int side);
int SpawnFirstShips(void);
void ShipPreprocess(Element* element);
void OnShipPostProcess(Element* element);
void OnShipCollision(Element* element, Point* point, Element* other, Point* otherPoint);
uint16_t ThrustShip(Element* element);
void StepElementAnimation(Element* element);
// Hyperspace flight's first-frame step of the flagship (nonzero: nothing
// more this frame); set by the hyperspace code, empty otherwise.
extern int (*g_preprocessHyperspaceShip)(Element* element);

// Chooses the next ship of a side (the pick-ship screen or the fleet
// picker). Exchangeable so that panels and the fleet mode plug in; the
// default takes the side's first ship that has not fought yet.
using NextShipPicker = StarShip* (*)(int side, StarShip* oldShip);
void SetNextShipPicker(NextShipPicker picker);
// The picker in place (so that a caller can put it back after a change).
NextShipPicker GetNextShipPicker(void);
StarShip* PickFirstUnusedShip(int side, StarShip* oldShip);
