// The fixed-layout saves of the predecessor ("kelvast2.%02u"): read only.
#include "game/saves/save_slots.h"

int LoadLegacyGameFromBytes(const uint8_t*, size_t, SaveSummary*)
{
    return 0;
}
