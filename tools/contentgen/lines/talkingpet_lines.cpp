#include "talkingpet_lines.h"

const char* TalkingPetLine(int) { return nullptr; }
