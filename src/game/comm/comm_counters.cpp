/*
 * Steps the named dialogue counters and picks a greeting by their value. Writes go through
 * SetCounterState, which cuts the value to the limit SavedCounterLimit finds in the table. The
 * greeting functions read the counter first, speak, then store the new value.
 */
#include "game/comm/comm_counters.h"

#include <algorithm>
#include <cstring>

#include "game/comm/npc_phrases.h"
#include "game/state/game_state.h"

namespace {

// The name must match the game state property exactly, since it is compared as text.
struct CounterWidth {
    const char* name;
    uint8_t bits;
};

// The counters the dialogue scripts step, with the bits a saved game gives
// them.
constexpr CounterWidth kCounters[] = {
    {"QUENDEL_VISITS", 3},        {"QUENDEL_HOME_VISITS", 3}, {"NO_PORTAL_VISITS", 1}, {"QUENDEL_INFO", 2},
    {"QUENDEL_HINTS", 2},         {"HARNASK_VISITS", 3},      {"HARNASK_HOME_VISITS", 3}, {"HARNASK_SALVAGE", 1},
    {"HARNASK_SPACE_INFO", 2},    {"HARNASK_HOME_INFO", 2},   {"BOMB_VISITS", 3},      {"FRAGMENTS_BOUGHT", 2},
    {"WEZZET_VISITS", 3},         {"WEZZET_HOME_VISITS", 3},  {"WEZZET_SUN_VISITS", 3}, {"WEZZET_RAMBLE", 5},
    {"WEZZET_INFO", 4},           {"WEZZET_INSULTS", 3},      {"PLIM_VISITS", 3},      {"PLIM_HOME_VISITS", 3},
    {"MEVVIK_VISITS", 3},         {"PLIM_GENERAL_INFO", 2},   {"PLIM_PERSONAL_INFO", 3}, {"TEMU_RAK_VISITS", 2},
    {"TEMU_RAK_REASONS", 2},      {"TEMU_RAK_PLEAD", 2},      {"TEMU_RAK_INFO", 2},    {"OMBERLUX_PROBE_VISITS", 3},
    {"HOLLEK_VISITS", 3},         {"HOLLEK_HOME_VISITS", 3},
    {"VYLLIX_HOME_VISITS", 3},    {"KESSIK_VISITS", 3},       {"KESSIK_HOME_VISITS", 3}, {"KESSIK_INFO", 3},
    {"NUVARI_VISITS", 3},         {"NUVARI_HOME_VISITS", 3},  {"BROGM_VISITS", 3},     {"BROGM_HOME_VISITS", 3},
    {"HELIX_VISITS", 3},          {"CORVATH_VISITS", 3},      {"CORVATH_HOME_VISITS", 3},
    {"CORVATH_REBEL_VISITS", 3},  {"CORVATH_REBEL_INFO", 3},
};

}  // namespace

uint32_t SavedCounterLimit(const char* name)
{
    // A width of 3 bits gives a limit of 7, and 1 bit gives 1.
    for (const CounterWidth& c : kCounters)
        if (std::strcmp(c.name, name) == 0)
            return (1u << c.bits) - 1;
    return 0xFFFFFFFFu;
}

void SetCounterState(const char* name, uint32_t value)
{
    const uint32_t limit = SavedCounterLimit(name);
    setGameState(name, static_cast<int>(value < limit ? value : limit));
}

uint32_t StepCounterState(const char* name)
{
    const uint32_t now = getGameState(name);
    SetCounterState(name, now + 1);
    // Reads the counter again because the stored value may have been cut: a 2-bit counter at 3
    // stays at 3.
    return getGameState(name);
}

void GreetFirstAndLater(const char* name, int first, int later)
{
    const uint32_t v = getGameState(name);
    if (v == 0) {
        NpcPhrase(first, nullptr);
        SetCounterState(name, 1);
    } else if (v == 1) {
        // Nothing is stored here, so the later phrase repeats until other code moves the counter
        // on.
        NpcPhrase(later, nullptr);
    } else {
        SetCounterState(name, v + 1);
    }
}

void GreetFourVisits(const char* name, int p0, int p1, int p2, int p3)
{
    const int phrases[4] = {p0, p1, p2, p3};
    const uint32_t v = getGameState(name);
    // Returning before the store holds the counter at 3; stepping it to 4 would silence every
    // later visit.
    if (v == 3) {
        NpcPhrase(p3, nullptr);
        return;
    }
    if (v < 3)
        NpcPhrase(phrases[v], nullptr);
    SetCounterState(name, v + 1);
}

void GreetFourVisitsCapped(const char* name, int p0, int p1, int p2, int p3)
{
    const int phrases[4] = {p0, p1, p2, p3};
    // The cut keeps the index inside the four phrases, and the store below then lowers a counter
    // of 6 to 3.
    const uint32_t v = std::min<uint32_t>(getGameState(name), 3);
    NpcPhrase(phrases[v], nullptr);
    SetCounterState(name, v < 3 ? v + 1 : 3);
}
