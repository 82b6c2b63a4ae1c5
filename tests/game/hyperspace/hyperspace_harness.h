// A headless hyperspace flight over the generated default content: a new
// game's structures, the star map, the Lua game state and the battle
// engine with the hyperspace hooks, the flagship flown by a script of
// battle input bytes, unpaced and with nothing drawn. Shared by the star
// map tests and the hyperspace benchmark.
#pragma once

#include <cstdint>
#include <functional>

#include "../battle/battle_harness.h"
#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "fakes/manual_clock.h"
#include "game/kernel/game_start.h"
#include "game/state/game_state.h"
#include "game/state/lua_glue.h"
#include "game/hyperspace/hyperspace_encounters.h"
#include "game/hyperspace/hyperspace_flight.h"
#include "game/hyperspace/starmap_services.h"
#include "game/state/star_data.h"
#include "game/ui/input_loop.h"
#include "media/sound/sound_effects.h"

namespace hypertest {

// What StartGame changes and EndGame puts back.
struct SavedSettings {
    int factor, width, height;
    int32_t seedType;
    uint8_t soundFlags;
};
inline SavedSettings g_saved;

// Opens the content and a Lua state, sets up a new game's structures at
// the resolution factor and installs the star map's services; false when
// something is missing.
inline bool StartGame(int factor = 0)
{
    if (!battletest::OpenBattleContent())
        return false;
    g_saved = SavedSettings{ResolutionFactor, ScreenWidth, ScreenHeight, g_optSeedType, GlobData.SoundFlags};
    ResolutionFactor = factor;
    ScreenWidth = 320 << factor;
    ScreenHeight = 240 << factor;
    luaVrn_init();
    if (!GameLuaState)
        luaVrn_initState();
    else
        luaVrn_reinitState();
    if (!InitDisplayList() || !InitSideShipQueues())
        return false;
    // The race queue takes the species' crews, strengths and homes from the
    // master ship list (loaded once per process, kept to its end).
    if (!g_masterShipList.pool && !LoadMasterShipList(nullptr))
        return false;
    g_optSeedType = 0;
    if (InitGameStructures() == 0)
        return false;
    InstallStarmapServices();
    GlobData.SoundFlags |= SOUND_FLAG_MUSIC_OFF;
    return true;
}

inline void EndGame(void)
{
    // No mixer runs under the tests: an effect the game started stays
    // playing until it is stopped, and the next wait for quiet would wait
    // for ever.
    StopAllEffectChannels();
    UninitGameStructures();
    ReplaceActivityWord(ACTIVITY_NONE);
    LastActivity = 0;
    g_currentStar = nullptr;
    ResolutionFactor = g_saved.factor;
    ScreenWidth = g_saved.width;
    ScreenHeight = g_saved.height;
    g_optSeedType = g_saved.seedType;
    GlobData.SoundFlags = g_saved.soundFlags;
}

// Battle input of the flagship for a frame.
using FlightScript = std::function<uint8_t(int frame)>;

struct FlightRun {
    int frames = 0;
    bool ended = false;  // the flight ended by itself (a transition completed)
};

namespace detail {

inline FlightScript g_script;
inline int g_frame;

inline uint8_t Input(PlayerInputContext*, StarShip*) { return g_script ? g_script(g_frame) : 0; }
inline int Ready(PlayerInputContext*) { return 1; }
inline int NoPick(PlayerInputContext*, void*) { return 0; }
inline void Delete(PlayerInputContext* context) { DeletePlayerInputContext(context); }
inline const PlayerInputOps kOps = {Input, NoPick, Ready, Delete};

inline void FrameCallback(void)
{
    auto counter = uint8_t(getGameState("QUENDEL_SPACE_COUNTER"));
    if (getGameState("QUENDEL_SPACE") == 1) {
        if (counter < 9)
            ++counter;
    } else if (counter > 0) {
        --counter;
    }
    setGameState("QUENDEL_SPACE_COUNTER", counter);
    ProcessHyperspaceFrame();
}

}  // namespace detail

// One flight: up to maxFrames frames, `afterFrame` (may be empty) seeing
// each frame's number after it ran and stopping the flight by returning
// false.
inline FlightRun Fly(const FlightScript& script, int maxFrames, const std::function<bool(int)>& afterFrame = {})
{
    FlightRun run;
    ReplaceActivityWord(ACTIVITY_HYPERSPACE);
    g_battleSpeed = 0xFF00;
    detail::g_script = script;
    g_playerControl[0] = CONTROL_HUMAN;
    // The flagship opens the hyperspace menu on a held cancel key: the
    // flight starts with no menu key held.
    ResetInputSnapshots();
    ClearPlayerInputAll();
    PlayerInput[0] = static_cast<PlayerInputContext*>(HMalloc(sizeof(PlayerInputContext)));
    InitPlayerInputContext(PlayerInput[0], &detail::kOps, 0);
    MenuLoopState* record = BeginBattle(detail::FrameCallback);
    if (record) {
        for (detail::g_frame = 0; detail::g_frame < maxFrames; ++detail::g_frame) {
            ++run.frames;
            if (!BattleFrameUnpaced(record)) {
                run.ended = true;
                break;
            }
            if (afterFrame && !afterFrame(detail::g_frame))
                break;
        }
    }
    FinishBattle(record != nullptr);
    ClearPlayerInputAll();
    detail::g_script = nullptr;
    return run;
}

namespace detail {

inline fakes::ManualClock* g_pacedClock;
inline uint32_t g_pacedEndMs, g_pacedWorkMs;

inline void PacedFrameCallback(void)
{
    FrameCallback();
    ++g_frame;
    g_pacedClock->advanceMs(g_pacedWorkMs);
    if (g_pacedClock->nowMs() >= g_pacedEndMs)
        ClearActivityFlags(IN_BATTLE);
}

}  // namespace detail

// A flight flown as the game flies it, on the manual clock: the input loop
// calls each frame, which keeps the flight's own pace (24 frames a second),
// each frame's work taking `workMs`. It ends after `gameMs` game
// milliseconds, or by itself. Returns the frames flown.
inline int FlyPaced(fakes::ManualClock& clock, const FlightScript& script, uint32_t gameMs, uint32_t workMs)
{
    ReplaceActivityWord(ACTIVITY_HYPERSPACE);
    g_battleSpeed = 0;
    detail::g_script = script;
    detail::g_frame = 0;
    detail::g_pacedClock = &clock;
    detail::g_pacedEndMs = clock.nowMs() + gameMs;
    detail::g_pacedWorkMs = workMs;
    g_playerControl[0] = CONTROL_HUMAN;
    ResetInputSnapshots();
    ClearPlayerInputAll();
    PlayerInput[0] = static_cast<PlayerInputContext*>(HMalloc(sizeof(PlayerInputContext)));
    InitPlayerInputContext(PlayerInput[0], &detail::kOps, 0);
    MenuLoopState* record = BeginBattle(detail::PacedFrameCallback);
    if (record)
        RunInputLoop(record, false);
    FinishBattle(record != nullptr);
    ClearPlayerInputAll();
    detail::g_script = nullptr;
    detail::g_pacedClock = nullptr;
    g_battleSpeed = 0xFF00;
    return detail::g_frame;
}

// A hash of the flight's state: the flagship, its fuel, the encounters and
// the display list.
inline uint32_t FlightStateHash(void)
{
    uint32_t h = 2166136261u;
    auto mix = [&h](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            h ^= (v >> (8 * i)) & 0xFF;
            h *= 16777619u;
        }
    };
    mix(uint32_t(GlobData.sis.logX));
    mix(uint32_t(GlobData.sis.logY));
    mix(GlobData.sis.fuel);
    mix(g_currentStar ? uint32_t(g_currentStar - g_starArray) : 0xFFFFu);
    for (QueueLink* l = GlobData.encounterQueue.head; l; l = l->succ) {
        const Encounter* e = EncounterOf(l);
        mix(uint32_t(e->logX));
        mix(uint32_t(e->logY));
        mix(uint32_t(e->raceIndex) | uint32_t(e->shipCount) << 8 | uint32_t(e->encounterFlags) << 16);
        mix(uint32_t(uint16_t(e->appearCounter)));
    }
    mix(BattleStateChecksum());
    return h;
}

}  // namespace hypertest
