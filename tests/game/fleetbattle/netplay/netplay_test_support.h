// Shared parts of the netplay tests: a fake fleet battle menu holding a
// team setup, hooks that record the notices, and peers without a socket.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/options/netplay_settings.h"
#include "core/runtime/alarms.h"
#include "core/runtime/callbacks.h"
#include "core/runtime/memory.h"
#include "game/fleetbattle/duelvane_setup.h"
#include "game/fleetbattle/netplay/netplay_hooks.h"
#include "game/fleetbattle/netplay/netplay_peer.h"
#include "game/fleetbattle/netplay/packet_send.h"
#include "game/fleetbattle/netplay/packets.h"
#include "game/fleetbattle/netplay/peer_registry.h"
#include "net/net_manager.h"
#include "game/state/game_activity.h"

namespace nptest {

// Stands for the fleet battle screen: the library only passes its address.
struct FakeMenu {
    DuelvaneSetup* setup;
    std::string name;
};

// Only the address travels through the library. The hooks below cast it back to FakeMenu before
// reading it, so code under test must reach the setup through them and not through the menu type's
// own fields.
inline DuelvaneMenuState* AsMenu(FakeMenu* m) { return reinterpret_cast<DuelvaneMenuState*>(m); }

// What the hooks saw.
struct Record {
    // Each notice is one line of text with its numbers in call order, for example "abort 1 1" for
    // player 1 and reason 1, or "reset 1 1 local".
    std::vector<std::string> notices;
    std::vector<uint8_t> battleInput[2];
    // Makes pushBattleInput refuse the byte, which the receiver must turn into an error.
    bool inputFull = false;
    uint32_t battleFrame = 0;
    // What setInputDelay last wrote. The value battleDelay below goes the other way: it is what
    // the inputDelay hook answers.
    uint32_t inputDelay = 0xFFFFFFFF;
    uint32_t battleDelay = 2;
    uint8_t resolutionFactor = 0;
    // This side's own identity. An Init packet has to carry the same number to be taken.
    uint32_t contentIdentity = 0x1234ABCD;
    std::vector<std::pair<uint32_t, uint32_t>> checksums;
    bool acceptShip = true;
    std::vector<int> ships;

    // Compares whole lines, so "abort 1" does not match a recorded "abort 1 1".
    bool saw(const std::string& what) const
    {
        for (const std::string& n : notices)
            if (n == what)
                return true;
        return false;
    }
};

// The hooks capture nothing and reach the record through this function. Being inline, it shares
// one static object between the test files that include it. SetUp overwrites that object, so
// results do not leak from one test into the next.
inline Record& TheRecord()
{
    static Record r;
    return r;
}

inline std::string PeerTag(NetplayPeer* p) { return std::to_string(p->player); }

// Starts from the default hooks and replaces those the tests watch or steer; a hook not assigned
// here keeps its default behaviour.
inline NetplayHooks RecordingHooks()
{
    NetplayHooks h = DefaultNetplayHooks();
    h.pushBattleInput = [](uint32_t player, uint8_t bits) {
        if (TheRecord().inputFull)
            return false;
        // The mask keeps the index within the two queues whatever player number comes in.
        TheRecord().battleInput[player & 1].push_back(bits);
        return true;
    };
    // Takes the oldest byte first. On an empty queue it answers false and leaves the caller's byte
    // untouched.
    h.popBattleInput = [](uint32_t player, uint8_t* bits) {
        std::vector<uint8_t>& q = TheRecord().battleInput[player & 1];
        if (q.empty())
            return false;
        *bits = q.front();
        q.erase(q.begin());
        return true;
    };
    h.receiveChecksum = [](NetplayPeer*, uint32_t f, uint32_t c) { TheRecord().checksums.push_back({f, c}); };
    h.battleFrame = [] { return TheRecord().battleFrame; };
    h.setInputDelay = [](uint32_t d) { TheRecord().inputDelay = d; };
    h.inputDelay = [] { return TheRecord().battleDelay; };
    h.receiveShipSelection = [](void*, uint32_t, int slot) {
        // Recorded before the answer is given, so a refused selection also shows up in ships.
        TheRecord().ships.push_back(slot);
        return TheRecord().acceptShip;
    };
    h.menuSetup = [](DuelvaneMenuState* m) -> DuelvaneSetup* {
        return m ? reinterpret_cast<FakeMenu*>(m)->setup : nullptr;
    };
    // Unlike menuSetup, this hook and the next one read the menu without a null check, so a peer
    // whose packets reach them needs a menu.
    h.setFleetShip = [](DuelvaneMenuState* m, int team, int slot, uint8_t ship) {
        return DuelvaneSetup_putShip(reinterpret_cast<FakeMenu*>(m)->setup, team, slot, ship);
    };
    h.setFleetTeamName = [](DuelvaneMenuState* m, int team, const char* name) {
        return DuelvaneSetup_rename(reinterpret_cast<FakeMenu*>(m)->setup, team, name);
    };
    h.notifyConnected = [](NetplayPeer* p) { TheRecord().notices.push_back("connected " + PeerTag(p)); };
    h.notifyConnectError = [](NetplayPeer* p) { TheRecord().notices.push_back("error " + PeerTag(p)); };
    h.notifyDisconnected = [](NetplayPeer* p) { TheRecord().notices.push_back("disconnected " + PeerTag(p)); };
    h.notifyConfirmCancelled = [](DuelvaneMenuState*, uint32_t player) {
        TheRecord().notices.push_back("cancelled " + std::to_string(player));
    };
    h.notifyAbort = [](NetplayPeer* p, int reason) {
        TheRecord().notices.push_back("abort " + PeerTag(p) + " " + std::to_string(reason));
    };
    h.notifyReset = [](NetplayPeer* p, int reason, bool byRemote) {
        TheRecord().notices.push_back("reset " + PeerTag(p) + " " + std::to_string(reason) +
                                      (byRemote ? " remote" : " local"));
    };
    h.resolutionFactor = [] { return TheRecord().resolutionFactor; };
    h.contentIdentity = [] { return TheRecord().contentIdentity; };
    return h;
}

// Sets up the deferred work, the dispatcher and the recording hooks, and
// puts everything back afterwards.
class NetplayFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Alarm_init();
        Callback_init();
        NetManager_setup();
        // The record is emptied before the hooks that write to it are installed.
        TheRecord() = Record{};
        SetNetplayHooks(RecordingHooks());
        ResetNetplaySettings();
        GameActivity = 0;
        // The timeout is a global that a test may change; TearDown restores it from here.
        savedTimeout_ = g_netplayPeerTimeoutMs;
    }
    void TearDown() override
    {
        // Peers go first, while the callbacks, the hooks and the menus they point to still exist.
        // Bare peers were not entered in the registry by BarePeer, so they are freed by hand.
        DropAllPeers();
        for (NetplayPeer* p : barePeers_)
            FreeBarePeer(p);
        // Runs work that dropping the peers may have deferred, so that the two counts below are
        // taken after it.
        Callback_process();
        EXPECT_EQ(NetManager_count(), 0u);
        EXPECT_EQ(g_netplayPeerCount, 0u);
        Callback_uninit();
        Alarm_uninit();
        SetNetplayHooks(DefaultNetplayHooks());
        ResetNetplaySettings();
        g_netplayPeerTimeoutMs = savedTimeout_;
        GameActivity = 0;
        // Menus go last, because the session data of a peer holds a plain pointer to its menu.
        for (FakeMenu* m : menus_) {
            DuelvaneSetup_destroy(m->setup);
            delete m;
        }
    }

    // The fixture owns the menu and its setup until TearDown; a test must not delete either.
    FakeMenu* NewMenu(const std::string& name)
    {
        FakeMenu* m = new FakeMenu{DuelvaneSetup_create(), name};
        menus_.push_back(m);
        return m;
    }

    // A connected-looking peer without a socket, in `state`, with a menu.
    NetplayPeer* BarePeer(uint32_t player, uint32_t state, FakeMenu* menu = nullptr)
    {
        // Fields not set below count on the zeroed memory: tests expect the flags and packet
        // counts to start at 0.
        NetplayPeer* p = static_cast<NetplayPeer*>(HCalloc(sizeof(NetplayPeer)));
        p->player = player;
        p->state = state;
        p->connected = 1;
        p->checksumPeriod = 1;
        SendQueue_empty(&p->queue);
        p->receiveBuffer = static_cast<uint8_t*>(HMalloc(NETPLAY_RECEIVE_BUFFER_SIZE));
        // An end equal to the start means an empty buffer. Feeding bytes moves the end forward.
        p->receiveEnd = p->receiveBuffer;
        PeerSessionData* d = static_cast<PeerSessionData*>(HCalloc(sizeof(PeerSessionData)));
        // For library code that disposes of session data through this pointer. FreeBarePeer frees
        // the data directly instead, so only one of the two may happen to a peer.
        d->destroy = [](void* x) { HFree(x); };
        d->menu = menu ? AsMenu(menu) : nullptr;
        p->peerData = d;
        barePeers_.push_back(p);
        return p;
    }
    static void FreeBarePeer(NetplayPeer* p)
    {
        // The queued packets are discarded while the peer that holds the queue still exists.
        SendQueue_discard(&p->queue);
        HFree(p->receiveBuffer);
        HFree(p->peerData);
        HFree(p);
    }
    // The types of the packets queued for a peer, in order.
    static std::vector<uint16_t> QueuedTypes(const NetplayPeer* p)
    {
        // Walks the queue without removing anything, so a test can still look at the packets
        // afterwards.
        std::vector<uint16_t> t;
        for (SendQueueNode* n = p->queue.first; n; n = n->next)
            t.push_back(Packet_type(n->packet));
        return t;
    }
    // Copies the bytes, so they stay valid after the packet is deleted.
    static std::vector<uint8_t> WireOf(const Packet* p) { return std::vector<uint8_t>(p->wire, p->wire + p->length); }

    uint32_t savedTimeout_ = 0;
    std::vector<NetplayPeer*> barePeers_;
    std::vector<FakeMenu*> menus_;
};

}  // namespace nptest
