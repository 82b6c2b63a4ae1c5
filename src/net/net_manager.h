// The event manager: one table of at most 64 registered descriptors and the
// dispatcher that waits for their sockets with poll() and calls their
// callbacks.
#pragma once

#include <cstdint>

struct NetDescriptor;

// Network event bits of an event mask.
constexpr uint32_t FD_READ = 0x01;
constexpr uint32_t FD_WRITE = 0x02;
constexpr uint32_t FD_OOB = 0x04;
constexpr uint32_t FD_ACCEPT = 0x08;
constexpr uint32_t FD_CLOSE = 0x20;

constexpr uint32_t NET_MANAGER_MAX_DESCRIPTORS = 64;

struct NetManagerSlot {
    uint32_t index;
    uint32_t eventMask;
};

void NetManager_setup(void);
void NetManager_teardown(void);
// Registers a descriptor with the mask of its callbacks; -1 with EMFILE when
// the table is full.
int NetManager_addDescriptor(NetDescriptor* nd);
void NetManager_removeDescriptor(NetDescriptor* nd);
// Re-reads the descriptor's event mask (the callbacks it has).
int NetManager_updateEvent(NetDescriptor* nd);
// Handles each ready descriptor at most once, in table order, waiting at
// most *timeout milliseconds for the first one and not at all for the rest.
// *timeout becomes 0, except when no descriptor is registered or the wait
// failed before anything was handled. -1 with errno on failure.
int NetManager_process(int* timeout);
// The number of registered descriptors.
uint32_t NetManager_count(void);
