#include "core/runtime/log.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/runtime/sync.h"

namespace {

const char kFatalPreamble[] = "Vantorix Brimhold encountered a fatal error.\n\nPart of the log follows:\n\n";

std::atomic<FILE*> g_stream{nullptr};

char g_ring[LOG_RING_LINES][LOG_LINE_SIZE];
int g_oldest;
int g_kept;
int g_next;
int g_captureLimit = LOG_RING_LINES;
std::atomic<int> g_ringLevel{log_Error};
// The highest level written to the log stream.
std::atomic<int> g_streamLevel{log_Debug};

// The deferred line has its own small lock (not a Mutex, so the mutex code
// may log through it while it blocks).
std::mutex g_deferredLock;
char g_deferred[LOG_LINE_SIZE];
bool g_deferredPending;

// Set by the game thread, read by whichever thread ends the process.
std::atomic<bool> g_exitBoxShown{true};
std::atomic<bool> g_exitBoxFatal{true};
bool g_exitHandlerRegistered;

Mutex* g_logLock;
std::atomic<bool> g_logLockPresent{false};

struct RingLock {
    bool held;
    RingLock() : held(g_logLockPresent.load()) { if (held) Mutex_lock(g_logLock); }
    ~RingLock() { if (held) Mutex_unlock(g_logLock); }
};

FILE* Stream(void)
{
    FILE* s = g_stream.load();
    return s ? s : stderr;
}

// Writes the line through to the log stream at once: a file stream would
// otherwise hold it in its buffer, and a crash would lose the lines that
// explain it.
void WriteLine(const char* line)
{
    FILE* s = Stream();
    std::fprintf(s, "%s\n", line);
    std::fflush(s);
}

int ClampLines(int n) { return std::clamp(n, 1, LOG_RING_LINES); }

// Takes the next ring slot, dropping the oldest line when the ring holds
// the capture limit. Caller holds the ring lock.
char* TakeSlot(void)
{
    int slot = g_next;
    g_next = (g_next + 1) % LOG_RING_LINES;
    if (g_kept < g_captureLimit) {
        ++g_kept;
    } else {
        int limit = std::max(g_captureLimit, 1);
        g_oldest = (g_oldest + (g_kept - (limit - 1))) % LOG_RING_LINES;
        g_kept = limit;
    }
    return g_ring[slot];
}

void Format(char* buf, const char* fmt, va_list args)
{
    int n = std::vsnprintf(buf, LOG_LINE_SIZE, fmt, args);
    if (n < 0)
        buf[0] = '\0';
}

void CopyLine(char* dst, const char* src)
{
    size_t n = ::strnlen(src, LOG_LINE_SIZE - 1);
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

bool DisplayAvailable(void)
{
    const char* optOut = std::getenv("VRN_NO_MESSAGE_BOX");
    if (optOut && *optOut)
        return false;
    auto headless = [](const char* driver) {
        return driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
    };
    if (headless(std::getenv("SDL_VIDEODRIVER")))
        return false;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return !headless(SDL_GetCurrentVideoDriver());
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

}  // namespace

void InitLog(int keepLines)
{
    g_captureLimit = ClampLines(keepLines);
    g_stream.store(stderr);
    g_streamLevel.store(log_Debug);
    {
        RingLock lock;
        g_oldest = g_kept = g_next = 0;
    }
    {
        std::lock_guard<std::mutex> guard(g_deferredLock);
        g_deferredPending = false;
    }
    if (!g_exitHandlerRegistered) {
        g_exitHandlerRegistered = true;
        std::atexit(ShowLogAtExit);
    }
}

void InitLogLock(void)
{
    // After the exit handler the lock still exists, only marked absent.
    if (!g_logLock)
        g_logLock = Mutex_create("Logging Lock", 8);
    g_logLockPresent.store(true);
}

void UninitLog(void)
{
    g_exitBoxShown = false;
    if (g_logLockPresent.exchange(false)) {
        Mutex_destroy(g_logLock);
        g_logLock = nullptr;
    }
}

void SetLogLevel(int level) { g_ringLevel.store(level); }

int GetLogLevel(void) { return g_ringLevel.load(); }

FILE* SetLogStream(FILE* stream) { return g_stream.exchange(stream); }

bool OpenLogFile(const char* path)
{
    std::fflush(stderr);
    if (!std::freopen(path, "w", stderr))
        return false;
    std::setvbuf(stderr, nullptr, _IOLBF, BUFSIZ);
    return true;
}

int SetLogStreamLevel(int level) { return g_streamLevel.exchange(std::clamp(level, int(log_Fatal), int(log_Debug))); }

int GetLogStreamLevel(void) { return g_streamLevel.load(); }

int ConsoleLogLevel(bool terminal, const char* wanted)
{
    if (wanted && *wanted) {
        char* end = nullptr;
        const long level = std::strtol(wanted, &end, 10);
        if (end && *end == '\0' && level >= log_Fatal && level <= log_Debug)
            return int(level);
    }
    return terminal ? log_Warning : log_Debug;
}

void SetLogCaptureLines(int lines)
{
    RingLock lock;
    g_captureLimit = ClampLines(lines);
    if (g_kept > g_captureLimit) {
        g_oldest = (g_oldest + (g_kept - g_captureLimit)) % LOG_RING_LINES;
        g_kept = g_captureLimit;
    }
}

void LogMessage(int level, const char* fmt, ...)
{
    char buf[LOG_LINE_SIZE];
    va_list args;
    va_start(args, fmt);
    Format(buf, fmt, args);
    va_end(args);

    if (level < 6 && level <= g_streamLevel.load())
        WriteLine(buf);
    if (level > g_ringLevel.load())
        return;

    char deferred[LOG_LINE_SIZE];
    bool haveDeferred = false;
    {
        std::lock_guard<std::mutex> guard(g_deferredLock);
        if (g_deferredPending) {
            g_deferredPending = false;
            CopyLine(deferred, g_deferred);
            haveDeferred = true;
        }
    }
    char* deferredSlot = nullptr;
    char* slot;
    {
        RingLock lock;
        if (haveDeferred)
            deferredSlot = TakeSlot();
        slot = TakeSlot();
    }
    if (deferredSlot)
        CopyLine(deferredSlot, deferred);
    CopyLine(slot, buf);
}

void LogMessageDeferred(int level, const char* fmt, ...)
{
    char buf[LOG_LINE_SIZE];
    va_list args;
    va_start(args, fmt);
    Format(buf, fmt, args);
    va_end(args);

    if (level < 6 && level <= g_streamLevel.load())
        WriteLine(buf);
    if (level > g_ringLevel.load())
        return;
    std::lock_guard<std::mutex> guard(g_deferredLock);
    CopyLine(g_deferred, buf);
    g_deferredPending = true;
}

void SetLogExitBox(bool show, bool fatal)
{
    g_exitBoxShown = show;
    g_exitBoxFatal = fatal;
}

size_t BuildLogExitText(char* out, size_t outSize, bool fatalForm)
{
    if (outSize == 0)
        return 0;
    const size_t limit = outSize - 1;
    size_t len = 0;
    auto append = [&](const char* s, size_t n) {
        n = std::min(n, limit - len);
        std::memcpy(out + len, s, n);
        len += n;
    };

    if (fatalForm)
        append(kFatalPreamble, sizeof kFatalPreamble - 1);

    {
        RingLock lock;
        for (int i = 0; i < g_kept && len < limit; ++i) {
            const char* line = g_ring[(g_oldest + i) % LOG_RING_LINES];
            size_t n = ::strnlen(line, LOG_LINE_SIZE - 1);
            size_t room = limit - len;
            if (n + 1 > room)
                n = room - 1;  // cut so that the newline is the last character
            append(line, n);
            append("\n", 1);
        }
    }

    std::lock_guard<std::mutex> guard(g_deferredLock);
    if (g_deferredPending) {
        g_deferredPending = false;
        append(g_deferred, ::strnlen(g_deferred, LOG_LINE_SIZE - 1));
    }
    out[len] = '\0';
    return len;
}

void ShowLogAtExit(void)
{
    // Taking the switch also keeps a second caller (two threads ending the
    // process at once) from reporting again.
    if (g_exitBoxShown.exchange(false)) {
        const bool fatal = g_exitBoxFatal;
        static char text[LOG_EXIT_TEXT_SIZE];
        BuildLogExitText(text, sizeof text, fatal);
        // Every kept line was written to the log stream when it was logged:
        // without a display there is no box, and the terminal is not given
        // the same lines a second time.
        ShowMessageBox("Vantorix", fatal, text);
    }
    // The lock is only marked absent, not destroyed: other threads may
    // still be logging while the process ends.
    g_logLockPresent.store(false);
}

void ShowMessageBox(const char* caption, bool fatal, const char* text)
{
    if (!DisplayAvailable())
        return;
    SDL_ShowSimpleMessageBox(fatal ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION, caption, text, nullptr);
}
