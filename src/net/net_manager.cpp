/*
 * Polls the registered sockets and turns what poll() reports into callback calls. Registering
 * gives a descriptor a slot with its table index and event mask; the callback setters change the
 * mask through the slot, and the next wait reads it. A pass handles one ready descriptor, then
 * polls the rest of the table again, because a callback may close or add descriptors. A removal
 * rewrites the index of the entry it moves, so slot and table stay in step.
 */
#include "net/net_manager.h"

#include <poll.h>

#include <cerrno>

#include "core/runtime/memory.h"
#include "net/net_descriptor.h"
#include "net/socket.h"

// The table of registered descriptors. Entries 0..count-1 are used; a
// removal moves the last entry into the hole.
static struct {
    NetDescriptor* descriptors[NET_MANAGER_MAX_DESCRIPTORS];
    uint32_t count;
} g_netManager;

void NetManager_setup(void) { g_netManager.count = 0; }
void NetManager_teardown(void) {}
uint32_t NetManager_count(void) { return g_netManager.count; }

int NetManager_addDescriptor(NetDescriptor* nd)
{
    if (g_netManager.count >= NET_MANAGER_MAX_DESCRIPTORS) {
        errno = EMFILE;
        return -1;
    }
    NetManagerSlot* slot = static_cast<NetManagerSlot*>(HMalloc(sizeof(NetManagerSlot)));
    slot->index = g_netManager.count;
    slot->eventMask = FD_CLOSE;
    if (nd->readCallback)
        slot->eventMask |= FD_READ | FD_ACCEPT;
    if (nd->writeCallback)
        slot->eventMask |= FD_WRITE;
    if (nd->exceptionCallback)
        slot->eventMask |= FD_OOB;
    nd->slot = slot;
    g_netManager.descriptors[g_netManager.count++] = nd;
    return 0;
}

void NetManager_removeDescriptor(NetDescriptor* nd)
{
    NetManagerSlot* slot = nd->slot;
    if (!slot)
        return;
    // With 4 entries, removing index 1 moves entry 3 into it, sets that slot's index to 1 and
    // leaves a count of 3.
    uint32_t last = g_netManager.count - 1;
    if (slot->index != last) {
        NetDescriptor* moved = g_netManager.descriptors[last];
        g_netManager.descriptors[slot->index] = moved;
        moved->slot->index = slot->index;
    }
    g_netManager.descriptors[last] = nullptr;
    g_netManager.count = last;
    HFree(slot);
    nd->slot = nullptr;
}

// poll() reads the mask from the slot at every wait, so a new mask needs no
// work here; a closed socket can no longer take one.
int NetManager_updateEvent(NetDescriptor* nd)
{
    if (!nd->slot || !nd->socket) {
        errno = EBADF;
        return -1;
    }
    return 0;
}

static short PollEventsOf(uint32_t mask)
{
    short events = POLLRDHUP;  // FD_CLOSE is always selected
    if (mask & (FD_READ | FD_ACCEPT))
        events |= POLLIN;
    if (mask & FD_WRITE)
        events |= POLLOUT;
    if (mask & FD_OOB)
        events |= POLLPRI;
    return events;
}

static uint32_t NetworkEventsOf(short revents, uint32_t mask)
{
    uint32_t bits = 0;
    if ((revents & POLLIN) && (mask & FD_READ))
        bits |= FD_READ;
    if ((revents & POLLOUT) && (mask & FD_WRITE))
        bits |= FD_WRITE;
    if ((revents & POLLPRI) && (mask & FD_OOB))
        bits |= FD_OOB;
    // poll() reports POLLHUP, POLLERR and POLLNVAL unasked, so these bits are not checked against
    // the mask.
    if (revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL))
        bits |= FD_CLOSE;
    return bits;
}

// Calls one callback with a reference held; true when the descriptor is
// still open afterwards.
static bool CallHeld(NetDescriptor* nd, NetDescriptorCallback callback)
{
    if (callback) {
        NetDescriptor_incRef(nd);
        callback(nd);
        // Read before the reference goes back, since that release may free the descriptor.
        bool closed = NetDescriptor_isClosed(nd);
        NetDescriptor_decRef(nd);
        return !closed;
    }
    return true;
}

static void HandleEvents(NetDescriptor* nd, uint32_t bits)
{
    // Reading comes first so that data which arrived along with a hang-up is delivered before
    // FD_CLOSE closes the descriptor. A false result ends the handling, as the descriptor may be
    // gone by then.
    if ((bits & FD_READ) && !CallHeld(nd, nd->readCallback))
        return;
    if ((bits & FD_WRITE) && !CallHeld(nd, nd->writeCallback))
        return;
    if ((bits & FD_OOB) && !CallHeld(nd, nd->exceptionCallback))
        return;
    // A listening socket's readiness is its FD_READ: the read callback has
    // run once for it already.
    if (bits & FD_CLOSE)
        NetDescriptor_close(nd);
}

int NetManager_process(int* timeout)
{
    uint32_t start = 0;
    int wait = *timeout;
    struct pollfd fds[NET_MANAGER_MAX_DESCRIPTORS];
    for (;;) {
        if (start >= g_netManager.count) {
            *timeout = wait;
            return 0;
        }
        uint32_t n = g_netManager.count - start;
        for (uint32_t i = 0; i < n; i++) {
            NetDescriptor* nd = g_netManager.descriptors[start + i];
            // poll() skips an entry with a negative handle.
            fds[i].fd = nd->socket ? nd->socket->fd : -1;
            fds[i].events = PollEventsOf(nd->slot->eventMask);
            fds[i].revents = 0;
        }
        int r;
        do {
            r = poll(fds, n, wait);
        } while (r == -1 && errno == EINTR);
        if (r == -1) {
            *timeout = wait;
            return -1;
        }
        if (r == 0) {
            *timeout = 0;
            return 0;
        }
        uint32_t i = 0;
        while (i < n && fds[i].revents == 0)
            i++;
        if (i == n) {
            *timeout = 0;
            return 0;
        }
        NetDescriptor* nd = g_netManager.descriptors[start + i];
        HandleEvents(nd, NetworkEventsOf(fds[i].revents, nd->slot->eventMask));
        // With 3 entries and only entry 1 ready, start goes from 0 to 2, and the next poll looks
        // at entry 2 alone with a wait of 0. The table may have shrunk meanwhile, which the test
        // at the top of the loop catches.
        start = start + i + 1;
        wait = 0;
    }
}
