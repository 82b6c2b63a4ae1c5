// The computer pilot: what a computer-flown ship sees (five evaluation
// records) and the shared maneuvers and firing decisions species pilots use.
#pragma once

#include <cstdint>

struct Element;
struct PlayerInputContext;
struct StarShip;

enum MoveIntent : uint32_t {
    PURSUE = 0,
    AVOID = 1,
    ENTICE = 2,
    NO_MOVEMENT = 3,
};

enum EvaluationIndex {
    ENEMY_SHIP_INDEX = 0,
    CREW_OBJECT_INDEX = 1,
    ENEMY_WEAPON_INDEX = 2,
    GRAVITY_MASS_INDEX = 3,
    FIRST_EMPTY_INDEX = 4,
    EVALUATION_COUNT = 5,
};

struct EvaluationRecord {
    Element* object;
    uint16_t facing;
    uint16_t urgency;  // smaller = more urgent; 0xFFFF empty
    uint32_t moveIntent;
};

uint8_t ShipIntelligence(PlayerInputContext* context, StarShip* ship);
void ShipIntelligenceCommon(Element* shipCopy, EvaluationRecord* records, int count);
int TurnShipToward(Element* shipCopy, uint16_t angle);
int ThrustToward(Element* shipCopy, uint16_t angle);
uint16_t PredictCollision(Element* e, Element* o, uint16_t frames, int32_t radius);
int TestWeaponHit(Element* shooter, Element* target, int32_t range);
uint16_t ComputeManeuverability(uint16_t maxThrust, uint16_t thrustIncrement, uint8_t turnWait,
                                uint8_t thrustWait);
