// Stand-in for the dialogue scripts not built yet: meeting one of these
// species ends the talk at once, in peace, without showing the dialogue
// screen. Each species' entry goes (null) when its script is built.
#include "core/runtime/log.h"
#include "game/comm/conversation_data.h"
#include "game/comm/npc_phrases.h"
#include "game/comm/scripts/comm_scripts.h"

namespace {

const char* const kSpeciesOfConversation[] = {
    nullptr,    "VYLLIX",  nullptr,    nullptr,     nullptr,    nullptr,    "KESSIK",      "NUVARI",
    "BROGMASH", nullptr,   nullptr,     "CORVATH",   "SORVANE",  nullptr,    nullptr,       nullptr,
    "OMBERLUX probe", nullptr, nullptr, nullptr, nullptr, "TEMU-RAK", nullptr, nullptr,
    nullptr,   "CORVATH rebels",
};

}  // namespace

ConversationData* FallbackComm_init(int id)
{
    const int count = static_cast<int>(sizeof kSpeciesOfConversation / sizeof kSpeciesOfConversation[0]);
    const char* species = id >= 0 && id < count && kSpeciesOfConversation[id] ? kSpeciesOfConversation[id] : "?";
    LogMessage(log_Info, "The conversation with the %s (%d) is not available yet; it ends at once.", species, id);
    SetConversationSegue(SEGUE_PEACE);
    return nullptr;
}
