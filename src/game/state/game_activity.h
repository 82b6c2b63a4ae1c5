// The game's 16-bit activity word: the activity in the low byte, flags in the
// high byte. The main thread ORs the abort flag into it, so it and the other
// words the threads share are atomic.
#pragma once

#include <atomic>
#include <cstdint>

enum Activity : uint16_t {
    ACTIVITY_NONE = 0,       // main menu, fleet battle mode
    ACTIVITY_FINAL_BATTLE = 1,
    ACTIVITY_ENCOUNTER = 2,
    ACTIVITY_HYPERSPACE = 3,  // hyperspace or quasispace
    ACTIVITY_SOLAR_SYSTEM = 4,
    ACTIVITY_GAME_END = 5,
};

constexpr uint16_t CHECK_PAUSE = 0x0100;
constexpr uint16_t IN_BATTLE = 0x0200;
constexpr uint16_t START_ENCOUNTER = 0x0400;
constexpr uint16_t START_INTERPLANETARY = 0x0800;
constexpr uint16_t CHECK_LOAD = 0x1000;
constexpr uint16_t CHECK_RESTART = 0x2000;
constexpr uint16_t CHECK_ABORT = 0x4000;  // the game is asked to end
constexpr uint16_t ACTIVITY_KERNEL_LOADING = 0xFFFF;

extern std::atomic<uint16_t> GameActivity;
extern std::atomic<uint16_t> LastActivity;
extern std::atomic<uint16_t> NextActivity;

// Replaces the whole word but keeps an abort flag that the main thread may
// have set meanwhile, so that a quit request is never lost.
inline void ReplaceActivityWord(uint16_t word)
{
    uint16_t old = GameActivity.load();
    while (!GameActivity.compare_exchange_weak(old, static_cast<uint16_t>(word | (old & CHECK_ABORT)))) {
    }
}

inline uint8_t CurrentActivity(void) { return static_cast<uint8_t>(GameActivity.load() & 0xFF); }
inline void SetActivityFlags(uint16_t flags) { GameActivity.fetch_or(flags); }
inline void ClearActivityFlags(uint16_t flags) { GameActivity.fetch_and(static_cast<uint16_t>(~flags)); }
inline bool ActivityFlagsSet(uint16_t flags) { return (GameActivity.load() & flags) != 0; }

bool IsInGameActivity(void);  // activity 1-5
bool IsActivityNone(void);
bool IsInHyperOrQuasispace(void);
bool IsInHyperspace(void);  // and "QUENDEL_SPACE_SIDE" below 2
bool IsInQuasispace(void);  // and "QUENDEL_SPACE_SIDE" above 1
// Whether the quick-save slot may be used now; plays the error sound when not.
int CanUseQuickSlot(void);

// Screens that are up: 1 while the pop-up window or the quit confirmation
// is; the starbase screen (2 outfit, 3 shipyard); a saved game's summary
// being drawn.
extern int PopupActive;
extern uint8_t g_starbaseScreenMarker;
extern bool g_drawingSaveSummary;
