/*
 * Ties a socket to an entry in the event manager's table and to the callbacks run when it is
 * ready. A descriptor is created registered and holding one reference; setting a read, write or
 * exception callback also switches its event bits in the slot. Closing or detaching unregisters it
 * and gives that first reference back, so the memory lives until the other holders release theirs.
 */
#include "net/net_descriptor.h"

#include <cerrno>

#include "core/runtime/callbacks.h"
#include "core/runtime/memory.h"
#include "net/net_manager.h"
#include "net/socket.h"

NetDescriptor* NetDescriptor_new(Socket* socket, void* extra)
{
    NetDescriptor* nd = static_cast<NetDescriptor*>(HCalloc(sizeof(NetDescriptor)));
    nd->refCount = 1;
    nd->socket = socket;
    nd->extra = extra;
    // The zeroed record has no callbacks yet, so the manager registers it for FD_CLOSE alone.
    if (NetManager_addDescriptor(nd) == -1) {
        int e = errno;
        HFree(nd);
        errno = e;
        return nullptr;
    }
    return nd;
}

static void RunCloseCallback(void* arg)
{
    NetDescriptor* nd = static_cast<NetDescriptor*>(arg);
    if (nd->closeCallback)
        nd->closeCallback(nd);
    // Gives back the creating reference, which NetDescriptor_close left to this deferred call.
    NetDescriptor_decRef(nd);
}

void NetDescriptor_close(NetDescriptor* nd)
{
    if (nd->flags & NET_DESCRIPTOR_CLOSED)
        return;
    if (nd->slot)
        NetManager_removeDescriptor(nd);
    if (nd->socket && Socket_close(nd->socket) == -1) {
        // The handle could not be closed; the record is given up all the same
        // so that the descriptor never reaches it again.
        Socket_free(nd->socket);
    }
    nd->flags |= NET_DESCRIPTOR_CLOSED;
    nd->socket = nullptr;
    if (nd->closeCallback)
        Callback_add(RunCloseCallback, nd);
    else
        NetDescriptor_decRef(nd);
}

// Gives up the socket without closing it and without running the close callback, so the caller
// fetches it first with NetDescriptor_getSocket.
void NetDescriptor_detach(NetDescriptor* nd)
{
    if (nd->slot)
        NetManager_removeDescriptor(nd);
    nd->flags |= NET_DESCRIPTOR_CLOSED;
    nd->socket = nullptr;
    NetDescriptor_decRef(nd);
}

void NetDescriptor_incRef(NetDescriptor* nd) { nd->refCount++; }

bool NetDescriptor_decRef(NetDescriptor* nd)
{
    if (nd->refCount == 1) {
        // Only the memory goes here; unregistering and closing belong to the close and detach
        // calls before it.
        HFree(nd);
        return true;
    }
    nd->refCount--;
    return false;
}

Socket* NetDescriptor_getSocket(NetDescriptor* nd) { return nd->socket; }
void NetDescriptor_setExtra(NetDescriptor* nd, void* extra) { nd->extra = extra; }
void* NetDescriptor_getExtra(const NetDescriptor* nd) { return nd->extra; }
bool NetDescriptor_isClosed(const NetDescriptor* nd) { return (nd->flags & NET_DESCRIPTOR_CLOSED) != 0; }

static void SetMaskBits(NetDescriptor* nd, uint32_t bits, bool on)
{
    // After a close the callback is still stored, but there is no slot to carry its bits.
    if ((nd->flags & NET_DESCRIPTOR_CLOSED) || !nd->slot)
        return;
    if (on)
        nd->slot->eventMask |= bits;
    else
        nd->slot->eventMask &= ~bits;
    NetManager_updateEvent(nd);
}

void NetDescriptor_setReadCallback(NetDescriptor* nd, NetDescriptorCallback callback)
{
    nd->readCallback = callback;
    SetMaskBits(nd, FD_READ | FD_ACCEPT, callback != nullptr);
}

void NetDescriptor_setWriteCallback(NetDescriptor* nd, NetDescriptorCallback callback)
{
    nd->writeCallback = callback;
    SetMaskBits(nd, FD_WRITE, callback != nullptr);
}

void NetDescriptor_setExceptionCallback(NetDescriptor* nd, NetDescriptorCallback callback)
{
    nd->exceptionCallback = callback;
    SetMaskBits(nd, FD_OOB, callback != nullptr);
}

void NetDescriptor_setCloseCallback(NetDescriptor* nd, NetDescriptorCallback callback) { nd->closeCallback = callback; }
