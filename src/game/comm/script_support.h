// What every dialogue script writes the same way: its portrait animations,
// the game-state rows it reads and sets, the responses it offers, and its
// uninit function.
#pragma once

#include <cstdint>

#include "game/comm/comm_session.h"
#include "game/comm/conversation_data.h"
#include "game/state/game_state.h"
#include "game/state/lua_glue.h"

namespace commscript {

// One portrait animation from its first and last frame.
constexpr PortraitAnimation Anim(uint16_t first, uint16_t last, uint16_t flags, uint16_t frameTime,
                                 uint16_t frameRandom, uint16_t restart, uint16_t restartRandom, uint32_t mask)
{
    return PortraitAnimation{first, static_cast<uint8_t>(last - first + 1), flags, frameTime, frameRandom,
                             restart, restartRandom, mask};
}

inline uint32_t State(const char* name) { return getGameState(name); }
inline void Set(const char* name, uint32_t value) { setGameState(name, static_cast<int>(value)); }
// A bit of the GLOBAL_FLAGS_AND_DATA row.
inline bool Flag(uint32_t bit) { return (State("GLOBAL_FLAGS_AND_DATA") & bit) != 0; }
// Offers the player the response `phrase`, in its own words.
inline void Offer(int phrase, ResponseHandler handler)
{
    AddPlayerResponse(static_cast<uint16_t>(phrase), handler, nullptr);
}

// The uninit function of a script that keeps nothing of its own.
inline int UninitScript(void)
{
    luaVrn_comm_uninit();
    return 0;
}

}  // namespace commscript
