// The network descriptor: a socket with a reference count and the callbacks
// the event manager calls when the socket is ready.
#pragma once

#include <cstdint>

struct Socket;
struct NetDescriptor;
struct NetManagerSlot;

typedef void (*NetDescriptorCallback)(NetDescriptor* nd);

constexpr uint8_t NET_DESCRIPTOR_CLOSED = 0x01;

struct NetDescriptor {
    uint8_t flags;
    int32_t refCount;
    NetDescriptorCallback readCallback;
    NetDescriptorCallback writeCallback;
    NetDescriptorCallback exceptionCallback;
    NetDescriptorCallback closeCallback;
    Socket* socket;
    NetManagerSlot* slot;
    void* extra;
};

// A registered descriptor with one reference and no callbacks; NULL with
// errno (EMFILE with 64 registered) when it cannot be registered, the
// socket then still belongs to the caller.
NetDescriptor* NetDescriptor_new(Socket* socket, void* extra);
// Unregisters it and closes its socket. The close callback, if any, runs
// from the callback list later and then gives back the creating reference;
// without one the reference is given back at once.
void NetDescriptor_close(NetDescriptor* nd);
void NetDescriptor_detach(NetDescriptor* nd);
void NetDescriptor_incRef(NetDescriptor* nd);
// Frees the descriptor when this was the last reference (true).
bool NetDescriptor_decRef(NetDescriptor* nd);
Socket* NetDescriptor_getSocket(NetDescriptor* nd);
void NetDescriptor_setExtra(NetDescriptor* nd, void* extra);
void* NetDescriptor_getExtra(const NetDescriptor* nd);
void NetDescriptor_setReadCallback(NetDescriptor* nd, NetDescriptorCallback callback);
void NetDescriptor_setWriteCallback(NetDescriptor* nd, NetDescriptorCallback callback);
void NetDescriptor_setExceptionCallback(NetDescriptor* nd, NetDescriptorCallback callback);
void NetDescriptor_setCloseCallback(NetDescriptor* nd, NetDescriptorCallback callback);
bool NetDescriptor_isClosed(const NetDescriptor* nd);
