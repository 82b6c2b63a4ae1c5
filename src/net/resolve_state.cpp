/*
 * Runs getaddrinfo at once, blocking the caller, and hands the result over later from the callback
 * list. The state keeps the outcome until then: an error pair for the failure callback or an
 * address list that passes to the success callback. Delivery does not end the state; its owner
 * still calls ResolveState_close, which also cancels a delivery that has not run.
 */
#include "net/resolve_state.h"

#include <cerrno>
#include <cstring>

#include "core/runtime/callbacks.h"
#include "core/runtime/log.h"
#include "core/runtime/memory.h"

static unsigned AddressWord(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

const char* ResolveErrorText(int32_t gaiError, int32_t errorCode)
{
    if (gaiError == EAI_SYSTEM)
        return std::strerror(errorCode);
    return gai_strerror(gaiError);
}

ResolveState* ResolveState_new(const char* host, const char* service, const struct addrinfo* hints,
                               ResolveSuccessCallback success, ResolveFailureCallback failure, void* extra)
{
    ResolveState* rs = static_cast<ResolveState*>(HCalloc(sizeof(ResolveState)));
    rs->refCount = 1;
    rs->state = 1;
    rs->successCallback = success;
    rs->failureCallback = failure;
    rs->extra = extra;
    LogMessage(log_Debug, "ResolveState %08x: ref=1 (%d)", AddressWord(rs), rs->refCount);
    // Clears what earlier calls left, so errorCode holds only what the lookup itself set.
    errno = 0;
    rs->gaiError = getaddrinfo(host, service, hints, &rs->addresses);
    rs->errorCode = errno;
    if (rs->gaiError != 0)
        rs->addresses = nullptr;
    rs->pending = Callback_add(
        [](void* arg) {
            ResolveState* r = static_cast<ResolveState*>(arg);
            // Cleared first, so that a close from inside the callback does not try to remove the
            // entry now running.
            r->pending = nullptr;
            // Keeps the state alive if the callback closes it.
            ResolveState_incRef(r);
            if (r->gaiError != 0) {
                ResolveErrorInfo info{r->gaiError, r->errorCode};
                r->failureCallback(r, &info);
            } else {
                struct addrinfo* list = r->addresses;
                r->addresses = nullptr;  // the success callback owns it now
                r->successCallback(r, list);
            }
            ResolveState_decRef(r);
        },
        rs);
    return rs;
}

void ResolveState_close(ResolveState* rs)
{
    if (rs->pending) {
        Callback_remove(rs->pending);
        rs->pending = nullptr;
    }
    rs->state = 0;
    ResolveState_decRef(rs);
}

void* ResolveState_getExtra(ResolveState* rs) { return rs->extra; }
void ResolveState_setExtra(ResolveState* rs, void* extra) { rs->extra = extra; }

void ResolveState_incRef(ResolveState* rs)
{
    rs->refCount++;
    LogMessage(log_Debug, "ResolveState %08x: ref++ (%d)", AddressWord(rs), rs->refCount);
}

bool ResolveState_decRef(ResolveState* rs)
{
    rs->refCount--;
    LogMessage(log_Debug, "ResolveState %08x: ref-- (%d)", AddressWord(rs), rs->refCount);
    if (rs->refCount > 0)
        return false;
    // A list is still here only when it was never delivered.
    if (rs->addresses)
        freeaddrinfo(rs->addresses);
    HFree(rs);
    return true;
}
