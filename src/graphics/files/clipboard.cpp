/*
 * Copies nothing: a null surface gives -1 and any other gives 1, with a log notice the first time.
 */
#include "graphics/files/clipboard.h"

#include <atomic>

#include "core/runtime/log.h"

namespace {

std::atomic<bool> g_noticeGiven{false};

}  // namespace

int KMX_CopySurfaceToClipboard(SDL_Surface* surface)
{
    if (!surface)
        return -1;
    // The exchange sets the flag and returns its old value in one step, so only one of several
    // threads logs.
    if (!g_noticeGiven.exchange(true))
        LogMessage(log_Debug, "Screenshot not copied to the clipboard: no picture clipboard on this system");
    return 1;
}

void KMX_ResetClipboardNotice(void) { g_noticeGiven = false; }
