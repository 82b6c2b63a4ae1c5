/*
 * Runs a battle from set-up to clean-up. RunBattle calls BeginBattle, which prepares space, music,
 * input buffers, checksum rings and the first ships, hands the record to the input loop with
 * BattleFrame as its step, and closes with FinishBattle. A frame turns both sides' input into ship
 * bits, compares checksums when there are peers, steps the display list, waits for its due time
 * and is then counted. The activity flags IN_BATTLE, CHECK_ABORT and CHECK_LOAD decide whether
 * another frame follows. The loop record is static, so one battle runs at a time.
 */
#include "game/battle/battle_loop.h"

#include "core/runtime/alarms.h"
#include "core/runtime/log.h"
#include "core/runtime/random.h"
#include "core/runtime/state_lines.h"
#include "core/runtime/timing.h"
#include "core/startup/startup_globals.h"
#include "game/battle/battle_input.h"
#include "game/battle/battle_peers.h"
#include "game/battle/element.h"
#include "game/battle/ship_death.h"
#include "game/battle/ship_descriptor.h"
#include "game/battle/space_setup.h"
#include "game/battle/starship.h"
#include "game/battle/battle_input_buffers.h"
#include "game/battle/frame_checksums.h"
#include "game/battle/battle_sounds.h"
#include "game/state/game_sound.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/ui/input_loop.h"
#include "game/battle/player_input.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/drawing/draw_scale.h"
#include "media/sound/music_resume.h"
#include "media/sound/sound_effects.h"
#include "media/sound/sound_resources.h"

uint32_t g_battleFrameCount = 0;
uint8_t BattleShipsLeft[2];
int g_firstSide = 0, g_secondSide = 1;
MusicHandle* g_battleMusic = nullptr;
uint8_t g_battleMusicKind = 0;
int g_instantVictory = 0;
BattleServices g_battleServices{};

namespace {

// The ship changes of this battle, for the state lines.
uint32_t g_shipChanges = 0;

// BattleFrame casts the MenuLoopState pointer it receives to this type, so base must stay the
// first member.
struct BattleLoopRecord {
    MenuLoopState base;
    uint32_t crossfade;
    TimeCount previousTime;
    void (*frameCallback)(void);
};

bool HasPeers(void)
{
    for (ChecksumRing* r : g_peerChecksumRings)
        if (r)
            return true;
    return false;
}

// The flee start of side 0's ship (escape pressed).
void StartFleeing(StarShip* ship)
{
    Element* e = ship->element;
    BatchPrimitive& p = DisplayPrimitives[e->primIndex];
    // The immovable mass set below makes this test fail while the ship keeps it, so holding escape
    // does not restart the flight or take a second ship off the count.
    if (p.kind != PRIM_STAMP || e->lifeSpan != 1 || (e->stateFlags & (EF_TIMED | EF_NEW)) ||
        e->mass == IMMOVABLE_MASS)
        return;
    e->preprocess = FleePreprocess;
    e->mass = IMMOVABLE_MASS;
    e->turnWait = 3;
    e->thrustWait = 4;
    e->cycleIndex = 0;
    Velocity_clear(&e->velocity);
    ship->statusFlags &= uint16_t(~(SHIP_BEYOND_MAX_SPEED | SHIP_AT_MAX_SPEED));
    p.kind = PRIM_STAMPFILL;
    p.colour = Color{0x5A, 0, 0, 0xFF};
    // The count is an unsigned byte; the test keeps 0 from wrapping to 255.
    if (BattleShipsLeft[0])
        --BattleShipsLeft[0];
    ship->inputBits = 0;
}

// Reads an input byte for each ship of the side that has an element. A local side's byte goes to
// the peers at once and through the delay buffer; a network side's byte skips both.
void SideInput(int side, bool flee)
{
    PlayerInputContext* context = PlayerInput[side];
    for (QueueLink* l = g_sideShipQueues[side].head; l;) {
        QueueLink* next = l->succ;
        StarShip* ship = StarShipOf(l);
        if (ship->element) {
            ship->control = g_playerControl[side];
            uint8_t input = context ? context->ops->frameInput(context, ship) : 0;
            if (!IsNetworkSide(side)) {
                if (HasPeers()) {
                    BattlePeers_tellInput(input);
                    BattlePeers_flush();
                }
                BattleInputBuffer* b = BattleInputBufferOf(side);
                PushBattleInput(b, input);
                // The pop replaces the fresh byte with the oldest one: with one ship in flight and
                // a delay of 2, frame 5 plays the input of frame 3, and with a delay of 0 the same
                // byte comes back.
                PopBattleInput(b, &input);
            }
            uint8_t bits = 0;
            // A ship without crew gets no bits, yet its input was still sent and buffered above,
            // so peers and buffer stay in step.
            if (ship->descriptor && ship->descriptor->crew) {
                // Left wins when both turns are held.
                if (input & BATTLE_LEFT)
                    bits |= SHIP_LEFT;
                else if (input & BATTLE_RIGHT)
                    bits |= SHIP_RIGHT;
                if (input & (BATTLE_THRUST | BATTLE_THRUST_KEY))
                    bits |= SHIP_THRUST;
                if (input & BATTLE_WEAPON)
                    bits |= SHIP_WEAPON;
                if (input & BATTLE_SPECIAL)
                    bits |= SHIP_SPECIAL;
            }
            ship->inputBits = bits;
            if (side == 0 && flee && (input & BATTLE_ESCAPE))
                StartFleeing(ship);
        }
        l = next;
    }
}

}  // namespace

bool IsNetworkSide(int side) { return (g_playerControl[side & 1] & CONTROL_NETWORK) != 0; }

// Gives 1 only in a final battle or an encounter, and only with nomad at 1 or STARBASE_AVAILABLE
// set. Difficulty 1 then skips the BOMB_CARRIER test; otherwise that state must be 0.
int MayFleeBattle(void)
{
    const uint8_t activity = CurrentActivity();
    if (activity != ACTIVITY_FINAL_BATTLE && activity != ACTIVITY_ENCOUNTER)
        return 0;
    if (GlobData.sis.nomad == 1 || getGameState("STARBASE_AVAILABLE") != 0) {
        if (GlobData.sis.difficulty == 1)
            return 1;
        return getGameState("BOMB_CARRIER") == 0 ? 1 : 0;
    }
    return 0;
}

void PlayBattleMusic(int start)
{
    // Music already held is kept, so StartBattle can call this once to load it and again, with
    // start set, to fade it in.
    if (!g_battleMusic) {
        if (IsInHyperspace()) {
            g_battleMusic = AcquireMusic("music.hyperspace");
            g_battleMusicKind = 1;
        } else if (IsInQuasispace()) {
            g_battleMusic = AcquireMusic("music.quasispace");
            g_battleMusicKind = 2;
        } else {
            g_battleMusicKind = 0;
            if (CurrentActivity() == ACTIVITY_FINAL_BATTLE)
                g_battleMusic = AcquireMusic("music.battle.valdecor");
            if (!g_battleMusic)
                g_battleMusic = AcquireMusic("music.battle");
        }
    }
    if (start)
        FadeInGameMusic(g_battleMusic, 160);
}

void ReleaseBattleMusic(void)
{
    ReleaseMusic(g_battleMusic);
    g_battleMusic = nullptr;
}

namespace {

bool ListeningPeerSide(int side) { return BattlePeerListensOnSide(side); }

}  // namespace

int PlayerOrderIndex(int i)
{
    // Both machines of a netplay battle number their own player 0 and the
    // other machine's player 1: the end that listened keeps the order, the
    // end that connected reverses it, so that both set up the same player's
    // ships first and draw random numbers in the same sequence.
    if (IsNetworkSide(0) && !ListeningPeerSide(0))
        return i;
    if (IsNetworkSide(1) && ListeningPeerSide(1))
        return i;
    // Without a network side the order is reversed as well: 0 gives 1 and 1 gives 0.
    return 1 - i;
}

namespace {

// Steps 1 to 9 of a frame: input, checksums, the display list. False when
// the battle has ended.
bool SimulateFrame(BattleLoopRecord* record)
{
    SetMenuSounds(0, 0);
    if (HasPeers()) {
        // Taken before this frame's input is applied, so it covers the state that earlier frames
        // left.
        const uint32_t checksum = BattleStateChecksum();
        BattlePeers_tellChecksum(g_battleFrameCount, checksum);
        BattlePeers_flush();
        StoreLocalChecksum(g_battleFrameCount, checksum);
        BattlePeers_poll();
    }
    const bool flee = MayFleeBattle() != 0;
    SideInput(g_firstSide, flee);
    SideInput(g_secondSide, flee);
    if (HasPeers())
        BattlePeers_flush();
    if (ActivityFlagsSet(CHECK_ABORT | CHECK_LOAD))
        ClearActivityFlags(IN_BATTLE);
    // The delay test keeps the subtraction below from wrapping under zero: with a delay of 3,
    // frame 3 is the first to check, and it verifies frame 0.
    if (HasPeers() && g_battleFrameCount >= g_netplayInputDelay && !ActivityFlagsSet(CHECK_ABORT)) {
        if (!BattlePeers_allUp()) {
            // A lost peer sends no more checksums: that is not a difference
            // of the two battles, and there is nobody left to reset with.
            LogMessage(log_Error, "The network connection to the other side was lost.\n");
            SetActivityFlags(CHECK_ABORT);
        } else if (!VerifyFrameChecksums(g_battleFrameCount - g_netplayInputDelay)) {
            SetActivityFlags(CHECK_ABORT);
            BattlePeers_beginChecksumReset();
        }
    }
    BeginDrawBatch();
    if (record->frameCallback)
        record->frameCallback();
    ProcessDisplayList(1);
    record->crossfade = 0;
    EndDrawBatch();
    // Read after the callback and the display list, so a flag that either of them sets ends the
    // battle in this same frame.
    return ActivityFlagsSet(IN_BATTLE) && !ActivityFlagsSet(CHECK_LOAD | CHECK_ABORT);
}

// Tests IN_BATTLE anew after the pacing wait; a frame that finds it cleared is not counted and
// ends the loop.
int CountFrame(void)
{
    if (ActivityFlagsSet(IN_BATTLE)) {
        ++g_battleFrameCount;
        if (StateLinesOn())
            LogStateLine(STATE_BATTLE, g_battleFrameCount, 24, "ships=%d,%d changes=%u", int(BattleShipsLeft[0]),
                         int(BattleShipsLeft[1]), unsigned(g_shipChanges));
        return 1;
    }
    return 0;
}

}  // namespace

void BeginShipChange(void)
{
    if (StateLinesOn())
        LogStateLine(STATE_BATTLE, g_battleFrameCount, 0, "ships=%d,%d changes=%u picking=1", int(BattleShipsLeft[0]),
                     int(BattleShipsLeft[1]), unsigned(g_shipChanges));
}

void EndShipChange(void) { ++g_shipChanges; }

int BattleFrame(MenuLoopState* state)
{
    auto* record = reinterpret_cast<BattleLoopRecord*>(state);
    if (!SimulateFrame(record))
        return 0;
    // The high byte of the speed sets the pace: 0 gives a period of 35, 1 gives 17 by integer
    // division, and 255 yields without sleeping.
    const uint8_t interval = uint8_t(g_battleSpeed >> 8);
    if (interval == 255) {
        Async_process();
        Thread_yield();
    } else {
        const TimeCount period = 35 / (interval + 1);
        const TimeCount due = record->previousTime + period;
        Thread_sleepUntil(due);
        // The next frame adds the period again, so it is taken off here to leave the due time that
        // NextFrameDue returned.
        record->previousTime = NextFrameDue(due, TimeCount_now(), period) - period;
    }
    return CountFrame();
}

int BattleFrameUnpaced(MenuLoopState* state)
{
    if (!SimulateFrame(reinterpret_cast<BattleLoopRecord*>(state)))
        return 0;
    return CountFrame();
}

namespace {

BattleLoopRecord g_loopRecord;

// Steps 1 to 7 of a battle: 1 when the loop may run, 0 when the battle ended
// before its first frame (instant victory), -1 on failure.
int StartBattle(void (*frameCallback)(void))
{
    if (CurrentActivity() != ACTIVITY_NONE)
        SeedGlobalRandom(uint32_t(TimeCount_now()));
    PlayBattleMusic(0);
    const int kind = InitSpace();
    // The flag is used up here. This exit needs no CleanupBattle, because buffers, rings and peers
    // are set up further down; FinishBattle still releases the space and the music.
    if (g_instantVictory) {
        g_instantVictory = 0;
        BattleShipsLeft[0] = 1;
        BattleShipsLeft[1] = 0;
        return 0;
    }
    SetActivityFlags(IN_BATTLE);
    BattleShipsLeft[0] = uint8_t(CountLinks(&g_sideShipQueues[0]));
    BattleShipsLeft[1] = uint8_t(CountLinks(&g_sideShipQueues[1]));
    if (g_meleeZoomMode == 3)
        SetDrawScaleMode(g_meleeZoomMode);
    // When only side 0 is networked, the local side goes first, so its input is sent before the
    // network side is asked for its own.
    if (IsNetworkSide(0) && !IsNetworkSide(1)) {
        g_firstSide = 1;
        g_secondSide = 0;
    } else {
        g_firstSide = 0;
        g_secondSide = 1;
    }
    SetupBattleInputBuffers();
    CreateChecksumRings();
    g_battleFrameCount = 0;
    g_shipChanges = 0;
    ClearVictoryShip();
    BattlePeers_attach(&g_loopRecord);
    bool ok;
    if (kind == 1) {
        ok = ReplaceShip(nullptr, 0) != 0;
    } else if (IsNetworkSide(0) && IsNetworkSide(1)) {
        LogMessage(log_Error, "Only one side at a time can be network controlled.\n");
        ok = false;
    } else {
        ok = SpawnFirstShips() != 0;
    }
    if (!ok)
        return -1;
    PlayBattleMusic(1);
    g_flightInputActive = 1;
    BattlePeers_clearBattleEndFrames();
    if (!BattlePeers_syncInBattle())
        return -1;
    g_loopRecord = BattleLoopRecord{};
    g_loopRecord.base.inputFunc = BattleFrame;
    g_loopRecord.crossfade = IsInHyperOrQuasispace() ? 1 : 0;
    g_loopRecord.previousTime = 0;
    g_loopRecord.frameCallback = frameCallback;
    if (IsInHyperOrQuasispace() && g_hyperspaceSpaceHooks.firstFrame)
        g_hyperspaceSpaceHooks.firstFrame();
    return 1;
}

// Undoes what StartBattle sets up after its instant victory exit. BeginBattle calls it on failure
// and FinishBattle after a battle that ran, so a battle passes through it once at most.
void CleanupBattle(bool failed)
{
    if (failed) {
        SetActivityFlags(CHECK_ABORT);
        if (CurrentActivity() == ACTIVITY_NONE) {
            BattlePeers_resetToSetup();
            ClearActivityFlags(CHECK_ABORT);
        }
    }
    g_flightInputActive = 0;
    FreeBattleInputBuffers();
    FreeChecksumRings();
    BattlePeers_attach(nullptr);
    RememberMusicPosition();
    StopVictoryDitty();
    StopGameMusic();
    StopAllEffectChannels();
    // Queued sounds belong to this battle's ships, whose banks go with them.
    QueueSoundEffect(SOUND_QUEUE_BLOCK, nullptr);
    FlushSoundQueue();
}

}  // namespace

MenuLoopState* BeginBattle(void (*frameCallback)(void))
{
    // Comes before StartBattle, which may reseed the global generator from the clock, so the
    // pilot's seed derives from the state left before the battle.
    SeedPilotRandom(g_randomState);
    const int started = StartBattle(frameCallback);
    if (started == 1)
        return &g_loopRecord.base;
    if (started < 0)
        CleanupBattle(true);
    return nullptr;
}

// Must also follow a BeginBattle that returned null, since InitSpace and the music were already
// started by then. With ran false it skips CleanupBattle, which BeginBattle has already called if
// the start failed.
void FinishBattle(bool ran)
{
    if (ran) {
        if (CurrentActivity() == ACTIVITY_NONE) {
            if (!ActivityFlagsSet(CHECK_ABORT)) {
                if (g_battleServices.awaitBattleEnd)
                    g_battleServices.awaitBattleEnd();
            } else {
                BattlePeers_resetToSetup();
                ClearActivityFlags(CHECK_ABORT);
            }
        }
        CleanupBattle(false);
    }
    UninitSpace();
    ReleaseBattleMusic();
}

int RunBattle(void (*frameCallback)(void))
{
    MenuLoopState* record = BeginBattle(frameCallback);
    if (record)
        RunInputLoop(record, false);
    FinishBattle(record != nullptr);
    return 0;
}
