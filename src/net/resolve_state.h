// Host lookup whose result is delivered later, from the callback list, and
// the error records of the connecting and listening states.
#pragma once

#include <netdb.h>

#include <cstdint>

struct CallbackEntry;
struct ResolveState;

// What the error callbacks of ConnectState and ListenState receive.
struct NetErrorInfo {
    int32_t stage;      // 1: the lookup failed; 2: no connection, or nothing listens
    int32_t errorCode;  // an errno value
    int32_t gaiError;   // stage 1: the resolver's own code (gai_strerror), else 0
};

struct ResolveErrorInfo {
    int32_t gaiError;   // the non-zero result of getaddrinfo
    int32_t errorCode;  // errno right after the lookup
};

// The text of a failed lookup: the resolver's message, or for a system
// error the text of errno.
const char* ResolveErrorText(int32_t gaiError, int32_t errorCode);

typedef void (*ResolveSuccessCallback)(ResolveState* rs, struct addrinfo* addresses);
typedef void (*ResolveFailureCallback)(ResolveState* rs, const ResolveErrorInfo* info);

struct ResolveState {
    int32_t refCount;
    int32_t state;  // 1 pending, 0 closed
    ResolveSuccessCallback successCallback;
    ResolveFailureCallback failureCallback;
    void* extra;
    CallbackEntry* pending;
    int32_t gaiError;
    int32_t errorCode;
    struct addrinfo* addresses;
};

// Looks the host (NULL: the local addresses) and service up at once and
// queues the delivery; the callbacks never run inside this call. The
// success callback owns the list it receives.
ResolveState* ResolveState_new(const char* host, const char* service, const struct addrinfo* hints,
                               ResolveSuccessCallback success, ResolveFailureCallback failure, void* extra);
void ResolveState_close(ResolveState* rs);
void* ResolveState_getExtra(ResolveState* rs);
void ResolveState_setExtra(ResolveState* rs, void* extra);
void ResolveState_incRef(ResolveState* rs);
bool ResolveState_decRef(ResolveState* rs);
