// The one routine through which every hit takes hit points or crew.
#pragma once

#include <cstdint>

struct Element;

void DoDamage(Element* element, int damage);
