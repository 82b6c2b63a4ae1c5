// Crew pods: crew drained from a ship floats as pods that fly to the
// draining ship (or home) and are picked up by the ship they touch.
#pragma once

struct Element;
struct Point;

void SpawnCrewPods(Element* victim, Element* drainer, int count);
void CrewPodPreprocess(Element* pod);
void OnCrewPodCollision(Element* pod, Point* point, Element* other, Point* otherPoint);
