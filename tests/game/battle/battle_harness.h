// A headless battle: two ships from a seed over the generated default
// content, each side flown by the computer pilot or by a script of battle
// input bytes, run unpaced with nothing drawn, the battle state hashed every
// frame. Shared by the battle tests and the benchmarks.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/content/content_dirs.h"
#include "core/qio/qio.h"
#include "core/options/option_globals.h"
#include "core/resources/resource_index.h"
#include "core/runtime/memory.h"
#include "core/runtime/random.h"
#include "game/battle/battle_input.h"
#include "game/battle/battle_loop.h"
#include "game/battle/element.h"
#include "game/battle/ship_descriptor.h"
#include "game/battle/space_bodies.h"
#include "game/battle/starship.h"
#include "game/battle/frame_checksums.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_sound.h"
#include "game/ui/input_loop.h"
#include "game/battle/player_input.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/color_map.h"
#include "media/sound/audio_sources.h"
#include "media/sound/mixer.h"
#include "media/sound/mixer_driver_table.h"
#include "media/sound/nosound_driver.h"
#include "media/sound/sound_resources.h"

#ifndef VRN_BINARY_DIR
#error "the harness reads the content of the build directory"
#endif

namespace battletest {

inline void CloseBattleContent(void)
{
    // A test that stopped the audio driver has closed the sound set-up
    // already (the sources have no stream locks then).
    if (g_audioSources[0].streamMutex != nullptr) {
        UninitDriverSources();
        SoundDecoder_Uninit();
        mixer_Uninit();
    }
    Res_uninit();
    UninitColorMaps();
    CloseStartupDirs();
    CloseContentRepository();
}

namespace detail {

// Repositories that other tests took the content away from: kept (and so
// reachable) rather than destroyed under whoever replaced them. The list is
// never destroyed, so that they stay reachable after the program's static
// destructors too, when the leak check runs.
inline std::vector<qio_Repository*>& g_abandonedRepositories = *new std::vector<qio_Repository*>;
inline qio_Repository* g_battleRepository = nullptr;

// Mounts the generated content in a repository of its own and loads its
// resource index.
inline bool MountBattleContent(void)
{
    if (g_battleRepository && g_repository == g_battleRepository && g_contentMount && g_contentDir) {
        // Only the resource index went (a kernel test ends with it).
        Res_uninit();
        Res_initTypes();
        RegisterGfxResourceTypes();
        InstallAudioResTypes();
        InstallShipResType();
        return LoadResourceIndexes(g_contentDir) > 0;
    }
    if (g_repository && g_repository != g_battleRepository)
        g_abandonedRepositories.push_back(g_repository);
    if (g_battleRepository && g_battleRepository != g_repository)
        g_abandonedRepositories.push_back(g_battleRepository);
    g_repository = nullptr;
    // The handle goes; its repository is kept above.
    if (g_contentDir)
        qio_closeDir(g_contentDir);
    g_contentDir = nullptr;
    g_contentMount = nullptr;
    if (OpenContentRepository() != 0)
        return false;
    g_battleRepository = g_repository;
    Res_uninit();
    Res_initTypes();
    RegisterGfxResourceTypes();
    InstallAudioResTypes();
    InstallShipResType();
    const std::string content = std::string(VRN_BINARY_DIR) + "/content";
    MountContentDir(content.c_str(), nullptr, "");
    return g_contentMount && LoadResourceIndexes(g_contentDir) > 0;
}

// True while the content mounted here is still the program's content: a
// test of the content directories or the kernel may have put in its own
// repository, unregistered the file systems or emptied the resource index.
inline bool BattleContentInPlace(void)
{
    return g_battleRepository && g_repository == g_battleRepository && g_contentMount && g_contentDir &&
           Res_hasKey("ship.tessarine.code");
}

// The silent mixer without its playback task: sounds and music load and
// nothing plays. Made again when a test stopped the audio driver (which
// takes the mixer and the sources with it).
inline bool SetUpBattleAudio(void)
{
    mixer_Uninit();
    if (!mixer_Init(22050, MIX_FORMAT_MONO8, MIX_QUALITY_NONE, MIX_FAKE_DATA))
        return false;
    const SoundDecoderFormats formats = MixerDecoderFormats();
    if (SoundDecoder_Init(0, &formats) != 0)
        return false;
    FillMixerDriverTable(&g_audioDriver, audio_DRIVER_NOSOUND, noSound_Uninit, noSound_GetError, noSound_GetSourcei);
    InitDriverSources("battle harness stream mutex");
    return true;
}

}  // namespace detail

// Mounts the generated content and registers the resource types, with the
// sound set-up (closed at exit); again whenever an earlier test took either
// away. False when the content is missing.
inline bool OpenBattleContent(void)
{
    static int state = 0;
    if (state == 0) {
        state = -1;
        InitColorMaps();
        std::atexit(CloseBattleContent);
        if (!detail::SetUpBattleAudio() || !detail::MountBattleContent())
            return false;
        state = 1;
        return true;
    }
    if (state != 1)
        return false;
    const bool audio = g_audioSources[0].streamMutex != nullptr;
    if (!audio && !detail::SetUpBattleAudio())
        state = -1;
    // Loaded sounds went with the mixer: the content is loaded anew as well.
    else if ((!audio || !detail::BattleContentInPlace()) && !detail::MountBattleContent())
        state = -1;
    return state == 1;
}

struct SideSetup {
    uint32_t species = SPECIES_TESSARINE;
    bool computer = true;
    std::vector<uint8_t> script;  // battle input bytes by frame (sides not flown by the computer)
};

struct BattleSetup {
    uint32_t seed = 1;
    SideSetup sides[2];
    int maxFrames = 600;
    uint8_t activity = ACTIVITY_NONE;  // an encounter seeds the generator from the clock
    // The battle zoom setting (0 step, 3 smooth): the step zoom a test
    // program starts with unless a test asks for the other.
    int32_t zoom = 0;
    // Side 1 counts as controlled over the network (its inputs still come
    // from its pilot or script here), as in a netplay battle.
    bool networkSide1 = false;
    // Called after each frame, before the next hash (may be empty).
    void (*afterFrame)(int frame) = nullptr;
    // Run as the game runs a battle instead: the input loop calls each
    // frame, which keeps the battle's own pace (24 frames a second), with
    // no hashes; `frameCallback` (may be null) runs in each frame and ends
    // the battle by clearing IN_BATTLE, and maxFrames does not apply.
    bool paced = false;
    void (*frameCallback)(void) = nullptr;
};

struct BattleRun {
    std::vector<uint32_t> hashes;  // the state before each frame
    int frames = 0;
    bool ended = false;  // the battle ended by itself
    int shipsLeft[2] = {0, 0};
};

namespace detail {

inline const std::vector<uint8_t>* g_scripts[2];
inline uint32_t g_frame;

inline uint8_t ScriptInput(PlayerInputContext* context, StarShip*)
{
    const std::vector<uint8_t>* s = g_scripts[context->player & 1];
    return s && g_frame < s->size() ? (*s)[g_frame] : 0;
}
inline int Ready(PlayerInputContext*) { return 1; }
inline int NoPick(PlayerInputContext*, void*) { return 0; }
inline void Delete(PlayerInputContext* context) { DeletePlayerInputContext(context); }
inline const PlayerInputOps kScriptOps = {ScriptInput, NoPick, Ready, Delete};

}  // namespace detail

// Runs one battle to its end or the frame limit.
inline BattleRun RunHeadlessBattle(const BattleSetup& setup)
{
    BattleRun run;
    GameActivity.store(setup.activity);
    // No music: headless, a victory ditty would never be heard to end.
    const uint8_t soundFlags = GlobData.SoundFlags;
    GlobData.SoundFlags = uint8_t(soundFlags | SOUND_FLAG_MUSIC_OFF);
    // The species asked for, whatever ship shuffle a game test left on.
    const int32_t shipSeed = g_optShipSeed;
    const uint8_t shipShuffle = GlobData.sis.shipShuffle;
    g_optShipSeed = 0;
    GlobData.sis.shipShuffle = 0;
    // The zoom asked for, whatever a setup menu test chose.
    const int32_t zoom = g_optSmoothMelee;
    g_optSmoothMelee = setup.zoom;
    const uint8_t control[2] = {g_playerControl[0], g_playerControl[1]};
    g_battleSpeed = 0xFF00;
    SeedGlobalRandom(setup.seed);
    InitSideShipQueues();
    for (int side = 0; side < 2; ++side) {
        ReinitQueue(&g_sideShipQueues[side]);
        AddBattleShip(side, setup.sides[side].species, 0);
        detail::g_scripts[side] = &setup.sides[side].script;
        g_playerControl[side] = setup.sides[side].computer ? CONTROL_COMPUTER_FLIES : CONTROL_HUMAN;
        if (side == 1 && setup.networkSide1)
            g_playerControl[side] |= CONTROL_NETWORK;
        PlayerInput[side] = setup.sides[side].computer ? NewComputerInputContext(uint16_t(side)) : nullptr;
        if (!PlayerInput[side]) {
            PlayerInput[side] = static_cast<PlayerInputContext*>(HMalloc(sizeof(PlayerInputContext)));
            InitPlayerInputContext(PlayerInput[side], &detail::kScriptOps, uint16_t(side));
        }
    }
    LoadBattlePlanetFrames(0);
    if (setup.paced)
        g_battleSpeed = 0;
    MenuLoopState* record = BeginBattle(setup.frameCallback);
    if (record && setup.paced) {
        const uint32_t first = g_battleFrameCount;
        RunInputLoop(record, false);
        run.frames = int(g_battleFrameCount - first);
    } else if (record) {
        for (detail::g_frame = 0; int(detail::g_frame) < setup.maxFrames; ++detail::g_frame) {
            run.hashes.push_back(BattleStateChecksum());
            ++run.frames;
            if (!BattleFrameUnpaced(record)) {
                run.ended = true;
                break;
            }
            if (setup.afterFrame)
                setup.afterFrame(int(detail::g_frame));
        }
    }
    run.shipsLeft[0] = BattleShipsLeft[0];
    run.shipsLeft[1] = BattleShipsLeft[1];
    FinishBattle(record != nullptr);
    g_battleSpeed = 0xFF00;
    FreeBattlePlanetFrames();
    ClearPlayerInputAll();
    GameActivity.store(ACTIVITY_NONE);
    GlobData.SoundFlags = soundFlags;
    g_optShipSeed = shipSeed;
    GlobData.sis.shipShuffle = shipShuffle;
    g_optSmoothMelee = zoom;
    g_playerControl[0] = control[0];
    g_playerControl[1] = control[1];
    return run;
}

}  // namespace battletest
