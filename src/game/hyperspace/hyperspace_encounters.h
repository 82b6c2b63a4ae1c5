// Alien groups in hyperspace: the daily roll that makes them, their life on
// the radar and in the space window (materialising, closing in, fading
// away), and the touch that ends the flight in a meeting.
#pragma once

#include <cstdint>

#include "game/world/hyperspace_groups.h"
#include "graphics/frames/geometry.h"

struct Element;

void SpawnHyperspaceEncounters(void);
void UpdateHyperspaceEncounters(void);
void EncounterCollision(Element* self, Point* selfContact, Element* other, Point* otherContact);
void EncounterFadeStep(Element* element);
void DetachEncounterElements(void);
// Removes and frees an encounter of the queue.
void DropEncounter(Encounter* encounter);
