// One end of a fleet battle played in lockstep over 127.0.0.1, for tests and
// benchmarks that need two real battle engines. A process holds one battle
// engine, so the other end runs in a second process: the program starts
// itself again (fork and exec, so that nothing opened here is shared) with
// the peer's part in an environment variable, and that process reports what
// its end saw through a pipe.
//
// Each end flies its own side with the computer pilot and picks its ships by
// the computer; the other side comes from the network: its inputs and ship
// selections arrive as packets and go through the battle input buffer and
// the ship picker. The listening end plays side 0, the connecting end side 1.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/options/netplay_settings.h"
#include "core/runtime/alarms.h"
#include "core/runtime/callbacks.h"
#include "core/runtime/random.h"
#include "game/battle/battle_input.h"
#include "game/battle/battle_loop.h"
#include "game/battle/ship_descriptor.h"
#include "game/battle/space_bodies.h"
#include "game/battle/starship.h"
#include "game/fleetbattle/battle_start.h"
#include "game/fleetbattle/duelvane_setup.h"
#include "game/battle/battle_input_buffers.h"
#include "game/battle/frame_checksums.h"
#include "game/fleetbattle/netplay/netplay_hooks.h"
#include "game/fleetbattle/netplay/netplay_peer.h"
#include "game/fleetbattle/netplay/packet_send.h"
#include "game/fleetbattle/netplay/peer_protocols.h"
#include "game/fleetbattle/netplay/peer_registry.h"
#include "net/net_manager.h"
#include "game/fleetbattle/ship_picker.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/battle/player_input.h"

#ifndef VRN_BINARY_DIR
#error "the battle reads the content of the build directory"
#endif
#include "../../battle/battle_harness.h"  // relative: benchmarks include this header too

namespace lockstep {

using Clock = std::chrono::steady_clock;  // the same clock in both processes

inline int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// What both ends are told alike.
struct Match {
    uint32_t delay = 2;  // each end's own setting (the battle takes the larger)
    int32_t connectingDelay = -1;  // the connecting end's setting when not `delay`
    uint32_t seed = 4242;
    // Frames driven one after the other without the input loop (whose
    // passes and unpaced frames each yield for a millisecond): what the
    // lockstep itself allows.
    bool framesOnly = false;
    // The connecting end disturbs its battle's random generator after this
    // frame (0: never), as a machine that went its own way would.
    uint32_t disturbAfterFrame = 0;
    // The connecting end's process ends at once after this frame (0: never),
    // as a machine that crashed or lost its network would.
    uint32_t vanishAfterFrame = 0;
    // The battle zoom setting of each end (0 step, 3 smooth): a display
    // setting, which the battle must not depend on.
    int32_t zoom = 0;
    int32_t connectingZoom = -1;  // the connecting end's when not `zoom`
    // Species of each side's fleet, in slot order (side s fights team 1 - s).
    std::vector<uint32_t> fleets[2];
};

// What one end saw.
struct EndResult {
    uint32_t ran = 0;          // the battle was played (to its end or an abort)
    uint32_t resets = 0;       // reset notices (a checksum mismatch among them)
    uint32_t aborted = 0;      // the abort flag at the battle's end
    uint32_t endFrame = 0;     // the frame counter when the battle ended
    uint32_t delay = 0;        // the input delay the battle ran with
    uint32_t peerState = 0;    // the peer's state afterwards
    uint32_t linkUp = 0;       // the connection still up afterwards
    uint32_t shipsLeft[2] = {0, 0};
    std::vector<uint32_t> checksums;  // this end's checksum of every frame, in order
    std::vector<int64_t> sentNs;      // per frame: this side's input was made, just before it went out
    std::vector<int64_t> arrivedNs;   // per input of the other side: its packet was handled
    std::vector<int64_t> appliedNs;   // per input of the other side: a frame took it
    std::string error;                // why it stopped early
};

// How long an end waits on the other one at each step of the set-up, and
// for its result and its exit: a bound for a hang, not for speed (a second
// copy of the test program, with the sanitizers, takes many seconds to
// start and load its content on a busy machine).
constexpr int kOtherEndPatienceMs = 120000;

namespace detail {

inline EndResult* g_result = nullptr;
inline uint32_t g_disturbAfterFrame = 0;
inline uint32_t g_vanishAfterFrame = 0;

struct MenuStandIn {
    DuelvaneSetup* setup;
};

inline DuelvaneSetup* SetupOf(DuelvaneMenuState* m) { return m ? reinterpret_cast<MenuStandIn*>(m)->setup : nullptr; }

inline NetplayHooks EndHooks()
{
    NetplayHooks h = DefaultNetplayHooks();
    h.receiveShipSelection = ReceiveRemoteShipSelection;
    h.menuSetup = SetupOf;
    h.setFleetShip = [](DuelvaneMenuState* m, int team, int slot, uint8_t ship) {
        return DuelvaneSetup_putShip(SetupOf(m), team, slot, ship);
    };
    h.setFleetTeamName = [](DuelvaneMenuState* m, int team, const char* name) {
        return DuelvaneSetup_rename(SetupOf(m), team, name);
    };
    h.pushBattleInput = [](uint32_t player, uint8_t bits) {
        if (!PushBattleInput(BattleInputBufferOf(int(player)), bits))
            return false;
        g_result->arrivedNs.push_back(NowNs());
        return true;
    };
    h.popBattleInput = [](uint32_t player, uint8_t* bits) {
        if (!PopBattleInput(BattleInputBufferOf(int(player)), bits))
            return false;
        g_result->appliedNs.push_back(NowNs());
        return true;
    };
    h.notifyReset = [](NetplayPeer* p, int reason, bool byRemote) {
        ++g_result->resets;
        DefaultNetplayHooks().notifyReset(p, reason, byRemote);
    };
    return h;
}

inline void RecordFrame(void)
{
    g_result->checksums.push_back(ChecksumRing_lookup(&g_localChecksums, g_battleFrameCount));
    if (g_disturbAfterFrame && g_battleFrameCount == g_disturbAfterFrame)
        g_randomState ^= 0x5A5A;
    if (g_vanishAfterFrame && g_battleFrameCount == g_vanishAfterFrame)
        _exit(0);
}

// The computer pilot, noting when each input was made (the battle loop
// sends it at once).
inline uint8_t PilotInputNoted(PlayerInputContext* context, StarShip* ship)
{
    const uint8_t input = computer_intelligence(context, ship);
    if (ship)
        g_result->sentNs.push_back(NowNs());
    return input;
}
inline int AlwaysReady(PlayerInputContext*) { return 1; }
inline const PlayerInputOps kNotedComputerOps = {PilotInputNoted, ComputerPickShipStep, AlwaysReady,
                                                 DeletePlayerInputContext};

// Pumps the network until `done` or the deadline.
template <typename Done>
bool PumpUntil(Done done, int limitMs)
{
    const auto end = Clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (Clock::now() > end)
            return false;
        int t = 5;
        NetManager_process(&t);
        Async_process();
        FlushAllPeerQueues();
        Callback_process();
    }
    return true;
}

inline bool TeamsSettled(const DuelvaneSetup* setup)
{
    for (int t = 0; t < 2; ++t) {
        if (DuelvaneSetup_outstandingName(setup, t))
            return false;
        for (int s = 0; s < DUELVANE_FLEET_SIZE; ++s)
            if (DuelvaneSetup_outstandingShip(setup, t, s) != 0xFE)
                return false;
    }
    return true;
}

inline void AwaitEndOfBattle(void) { SyncAllPeersToState(true, PEER_IN_SETUP); }

}  // namespace detail

// One end: set up the network, connect, agree on the battle as the fleet
// screen does after both players confirmed, play it to its end and leave
// the peer connected (call CloseEnd afterwards). `listening` runs once the
// listening end listens.
template <typename Listening>
EndResult PlayEnd(bool listens, const std::string& port, const Match& match, Listening listening)
{
    EndResult result;
    detail::g_result = &result;
    const uint32_t local = listens ? 0 : 1, remote = 1 - local;
    detail::g_disturbAfterFrame = listens ? 0 : match.disturbAfterFrame;
    detail::g_vanishAfterFrame = listens ? 0 : match.vanishAfterFrame;
    Alarm_init();
    Callback_init();
    NetManager_setup();
    ResetNetplaySettings();
    GameActivity = 0;
    const NetplayHooks savedHooks = NetplayHooks_current();
    SetNetplayHooks(detail::EndHooks());
    // Both teams alike on both ends (team synchronisation checks it).
    detail::MenuStandIn menu{DuelvaneSetup_create()};
    for (int side = 0; side < 2; ++side)
        for (size_t i = 0; i < match.fleets[side].size(); ++i)
            DuelvaneSetup_putShip(menu.setup, 1 - side, int(i), uint8_t(MasterShipIndex(match.fleets[side][i])));
    static std::string portText;
    portText = port;
    g_netplaySettings[remote] = NetplaySettings{uint8_t(listens ? 1 : 0), "127.0.0.1", portText.c_str()};
    NetplayPeer* peer = StartPlayerPeer(remote, reinterpret_cast<DuelvaneMenuState*>(&menu));
    Callback_process();
    listening();
    auto fail = [&](const char* why) {
        result.error = why;
        SetNetplayHooks(savedHooks);
        DuelvaneSetup_destroy(menu.setup);
        return result;
    };
    if (!detail::PumpUntil([&] { return g_netplayPeers[remote] && peer->state == PEER_IN_SETUP; },
                           kOtherEndPatienceMs))
        return fail("no connection");
    if (!detail::PumpUntil([&] { return detail::TeamsSettled(menu.setup) && peer->queue.count == 0; },
                           kOtherEndPatienceMs))
        return fail("the teams did not settle");
    // The battle confirmation of both players.
    OfferConfirmationToAll();
    FlushAllPeerQueues();
    if (!detail::PumpUntil(
            [&] {
                if (peer->state == PEER_IN_SETUP && !(peer->confirmFlags & (CONFIRM_LOCAL | CONFIRM_CANCEL_PENDING)))
                    OfferConfirmation(peer);
                return peer->state == PEER_PRE_BATTLE;
            },
            kOtherEndPatienceMs))
        return fail("no confirmation");
    // Input delay and seed, then both to the battle.
    const uint32_t ownDelay = !listens && match.connectingDelay >= 0 ? uint32_t(match.connectingDelay) : match.delay;
    TellAllPeersInputDelay(ownDelay);
    if (NetplayPeer_isListener(peer)) {
        SeedGlobalRandom(match.seed);
        QueueSeedRandomPacket(peer, match.seed);
    }
    FlushAllPeerQueues();
    if (!SyncAllPeersToState(true, PEER_INTER_BATTLE) || !RegisteredPeersUp())
        return fail("the battle start was not agreed");
    result.delay = UpdateNetplayInputDelay(ownDelay);

    g_playerControl[local] = CONTROL_COMPUTER_FLIES | CONTROL_COMPUTER_PICKS;
    g_playerControl[remote] = CONTROL_NETWORK;
    if (!SetPlayerInputAll())
        return fail("no input contexts");
    PlayerInput[local]->ops = &detail::kNotedComputerOps;
    InitSideShipQueues();
    for (LinkQueue& q : g_sideShipQueues)
        ReinitQueue(&q);
    BuildBattleFleets(menu.setup);
    const BattleServices savedServices = g_battleServices;
    g_battleServices = FleetBattleServices(savedServices);
    // Only the synchronisation of the wait after the battle (nobody presses
    // a key here).
    g_battleServices.awaitBattleEnd = detail::AwaitEndOfBattle;
    SetNextShipPicker(FleetNextShipPicker);
    const uint8_t soundFlags = GlobData.SoundFlags;
    GlobData.SoundFlags = uint8_t(soundFlags | SOUND_FLAG_MUSIC_OFF);
    // The species asked for on both ends, whatever ship shuffle a game test
    // left on in this process.
    const int32_t shipSeed = g_optShipSeed;
    const uint8_t shipShuffle = GlobData.sis.shipShuffle;
    g_optShipSeed = 0;
    GlobData.sis.shipShuffle = 0;
    const uint16_t speed = g_battleSpeed;
    g_battleSpeed = 0xFF00;  // unpaced: as fast as the lockstep allows
    const int32_t zoom = g_optSmoothMelee;
    g_optSmoothMelee = !listens && match.connectingZoom >= 0 ? match.connectingZoom : match.zoom;
    LoadBattlePlanetFrames(uint8_t(GlobalRandom() % 59));
    if (match.framesOnly) {
        MenuLoopState* record = BeginBattle(detail::RecordFrame);
        if (record)
            while (BattleFrameUnpaced(record)) {
            }
        FinishBattle(record != nullptr);
    } else {
        RunBattle(detail::RecordFrame);
    }
    result.ran = 1;
    result.endFrame = g_battleFrameCount;
    result.aborted = ActivityFlagsSet(CHECK_ABORT) ? 1 : 0;
    result.shipsLeft[0] = BattleShipsLeft[0];
    result.shipsLeft[1] = BattleShipsLeft[1];
    FreeBattlePlanetFrames();
    g_battleSpeed = speed;
    g_optSmoothMelee = zoom;
    GlobData.SoundFlags = soundFlags;
    g_optShipSeed = shipSeed;
    GlobData.sis.shipShuffle = shipShuffle;
    SetNextShipPicker(nullptr);
    g_battleServices = savedServices;
    for (LinkQueue& q : g_sideShipQueues)
        ReinitQueue(&q);
    ClearPlayerInputAll();
    g_playerControl[0] = g_playerControl[1] = CONTROL_HUMAN;
    SetNetplayInputDelay(0);
    GameActivity = 0;
    result.peerState = g_netplayPeers[remote] ? g_netplayPeers[remote]->state : PEER_UNCONNECTED;
    result.linkUp = g_netplayPeers[remote] && PeerLinkUp(g_netplayPeers[remote]) ? 1 : 0;
    SetNetplayHooks(savedHooks);
    DuelvaneSetup_destroy(menu.setup);
    return result;
}

// Closes the connection and the network set-up of PlayEnd.
inline void CloseEnd(void)
{
    DropAllPeers();
    Callback_process();
    Callback_uninit();
    Alarm_uninit();
    ResetNetplaySettings();
}

// Opens the generated content and the master ship list (again when an
// earlier test emptied either).
inline bool OpenContent(void)
{
    static uint8_t* loaded = nullptr;
    if (!battletest::OpenBattleContent())
        return false;
    if (!g_masterShipList.pool || g_masterShipList.pool != loaded || !g_masterShipList.head) {
        FreeMasterShipList();
        if (LoadMasterShipList(nullptr) != 1)
            return false;
        loaded = g_masterShipList.pool;
    }
    return true;
}

// ---- The result over a pipe ----

namespace detail {

inline bool WriteAll(int fd, const void* data, size_t n)
{
    const char* p = static_cast<const char*>(data);
    while (n) {
        const ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

template <typename T>
void PutVector(std::string* out, const std::vector<T>& v)
{
    const uint32_t n = uint32_t(v.size());
    out->append(reinterpret_cast<const char*>(&n), sizeof(n));
    if (!v.empty())
        out->append(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T));
}

template <typename T>
bool GetVector(const std::string& in, size_t* at, std::vector<T>* v)
{
    uint32_t n;
    if (*at + sizeof(n) > in.size())
        return false;
    std::memcpy(&n, in.data() + *at, sizeof(n));
    *at += sizeof(n);
    if (n > (in.size() - *at) / sizeof(T))
        return false;
    v->resize(n);
    if (n)  // an empty vector may have no storage to copy into
        std::memcpy(v->data(), in.data() + *at, n * sizeof(T));
    *at += n * sizeof(T);
    return true;
}

constexpr size_t kFixed = 9 * sizeof(uint32_t);

}  // namespace detail

inline std::string Encode(const EndResult& r)
{
    std::string out;
    const uint32_t fixed[9] = {r.ran,    r.resets, r.aborted,      r.endFrame,     r.peerState,
                               r.linkUp, r.delay,  r.shipsLeft[0], r.shipsLeft[1]};
    out.append(reinterpret_cast<const char*>(fixed), sizeof(fixed));
    detail::PutVector(&out, r.checksums);
    detail::PutVector(&out, r.sentNs);
    detail::PutVector(&out, r.arrivedNs);
    detail::PutVector(&out, r.appliedNs);
    out.append(r.error);
    return out;
}

inline bool Decode(const std::string& in, EndResult* r)
{
    if (in.size() < detail::kFixed)
        return false;
    uint32_t fixed[9];
    std::memcpy(fixed, in.data(), sizeof(fixed));
    r->ran = fixed[0];
    r->resets = fixed[1];
    r->aborted = fixed[2];
    r->endFrame = fixed[3];
    r->peerState = fixed[4];
    r->linkUp = fixed[5];
    r->delay = fixed[6];
    r->shipsLeft[0] = fixed[7];
    r->shipsLeft[1] = fixed[8];
    size_t at = detail::kFixed;
    if (!detail::GetVector(in, &at, &r->checksums) || !detail::GetVector(in, &at, &r->sentNs) ||
        !detail::GetVector(in, &at, &r->arrivedNs) || !detail::GetVector(in, &at, &r->appliedNs))
        return false;
    r->error = in.substr(at);
    return true;
}

// ---- The second process ----

constexpr const char* kPeerVariable = "VRN_LOCKSTEP_PEER";

inline std::string MatchToText(const Match& m)
{
    std::string t = std::to_string(m.delay);
    t += ' ';
    t += std::to_string(m.connectingDelay);
    t += m.framesOnly ? " 1" : " 0";
    t += ' ';
    t += std::to_string(m.disturbAfterFrame);
    t += ' ';
    t += std::to_string(m.vanishAfterFrame);
    auto add = [&t](size_t v) {
        t += ' ';
        t += std::to_string(v);
    };
    add(m.seed);
    t += ' ';
    t += std::to_string(m.zoom);
    t += ' ';
    t += std::to_string(m.connectingZoom);
    for (int s = 0; s < 2; ++s) {
        add(m.fleets[s].size());
        for (uint32_t sp : m.fleets[s])
            add(sp);
    }
    return t;
}

// True in the process started as the connecting end.
inline bool IsPeerProcess(void) { return std::getenv(kPeerVariable) != nullptr; }

// The connecting end's whole life: plays, writes its result to the pipe and
// ends the process. Spec: "fd port delay connectingDelay framesOnly
// disturbAfterFrame vanishAfterFrame seed zoom connectingZoom n0 species... n1
// species...".
[[noreturn]] inline void RunPeerProcess(void)
{
    const char* spec = std::getenv(kPeerVariable);
    int fd = -1;
    char port[16] = {0};
    Match m;
    int used = 0;
    unsigned delay = 0, framesOnly = 0, disturb = 0, vanish = 0, seed = 0;
    int connectingDelay = -1, zoom = 0, connectingZoom = -1;
    if (std::sscanf(spec, "%d %15s %u %d %u %u %u %u %d %d%n", &fd, port, &delay, &connectingDelay, &framesOnly,
                    &disturb, &vanish, &seed, &zoom, &connectingZoom, &used) != 10)
        _exit(3);
    m.zoom = zoom;
    m.connectingZoom = connectingZoom;
    m.connectingDelay = connectingDelay;
    m.vanishAfterFrame = vanish;
    m.delay = delay;
    m.framesOnly = framesOnly != 0;
    m.disturbAfterFrame = disturb;
    m.seed = seed;
    const char* p = spec + used;
    for (int s = 0; s < 2; ++s) {
        unsigned n = 0;
        if (std::sscanf(p, "%u%n", &n, &used) != 1 || n > 14)
            _exit(3);
        p += used;
        for (unsigned i = 0; i < n; ++i) {
            unsigned sp = 0;
            if (std::sscanf(p, "%u%n", &sp, &used) != 1)
                _exit(3);
            p += used;
            m.fleets[s].push_back(sp);
        }
    }
    EndResult r;
    if (!OpenContent())
        r.error = "no content";
    else
        r = PlayEnd(false, port, m, [] {});
    const std::string bytes = Encode(r);
    const bool written = detail::WriteAll(fd, bytes.data(), bytes.size());
    close(fd);
    // The other end closes first: it has our result now.
    detail::PumpUntil([] { return !RegisteredPeersUp(); }, 3000);
    _exit(written ? 0 : 4);
}

// The connecting end in its own process.
class PeerProcess {
public:
    PeerProcess() = default;
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;
    ~PeerProcess() { finish(1000); }

    // Starts this program again with `args` (argv[0] first) as the
    // connecting end of `match` on `port`.
    bool start(const std::vector<std::string>& args, const std::string& port, const Match& match)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        std::string var = kPeerVariable;
        var += '=';
        var += std::to_string(fds[1]);
        var += ' ';
        var += port;
        var += ' ';
        var += MatchToText(match);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, kPeerVariable, std::strlen(kPeerVariable)) != 0)
                env.emplace_back(*e);
        env.push_back(var);
        std::vector<char*> argv, envp;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_ = fork();
        if (pid_ < 0) {
            close(fds[0]);
            close(fds[1]);
            return false;
        }
        if (pid_ == 0) {
            execve("/proc/self/exe", argv.data(), envp.data());
            _exit(127);
        }
        close(fds[1]);
        fd_ = fds[0];
        return true;
    }

    // The connecting end's result, waiting at most `limitMs` for it.
    bool result(EndResult* out, int limitMs)
    {
        std::string bytes;
        const auto end = Clock::now() + std::chrono::milliseconds(limitMs);
        char buf[65536];
        while (fd_ >= 0) {
            const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
            if (left <= 0)
                return false;
            pollfd p{fd_, POLLIN, 0};
            const int r = poll(&p, 1, left);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                return false;
            const ssize_t n = read(fd_, buf, sizeof(buf));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            bytes.append(buf, size_t(n));
        }
        return Decode(bytes, out);
    }

    // Waits for the process to end (killing it after `limitMs`); its exit
    // status, or -1.
    int finish(int limitMs)
    {
        if (fd_ >= 0) {
            close(fd_);
            fd_ = -1;
        }
        if (pid_ <= 0)
            return -1;
        int status = 0;
        const auto end = Clock::now() + std::chrono::milliseconds(limitMs);
        for (;;) {
            const pid_t w = waitpid(pid_, &status, WNOHANG);
            if (w == pid_)
                break;
            if (w < 0 || Clock::now() > end) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                pid_ = -1;
                return -1;
            }
            usleep(2000);
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
};

}  // namespace lockstep
