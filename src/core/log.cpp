/*
 * Formats each message into one line on a single stream, stderr unless another is set. LogMessage
 * and LogMessageDeferred behave alike, both writing at once through WriteLine, while levels,
 * capture and message boxes have no effect.
 */
#include "core/log.h"

#include <cstdarg>
#include <cstdio>

static FILE* g_logStream;

void InitLog(int) { g_logStream = stderr; }
void InitLogLock(void) {}
void UninitLog(void) {}
void SetLogLevel(int) {}
FILE* SetLogStream(FILE* stream)
{
    FILE* old = g_logStream;
    g_logStream = stream;
    return old;
}
void SetLogCaptureLines(int) {}

static void WriteLine(int level, const char* fmt, va_list args)
{
    char buf[1024];
    // Longer messages are cut to 1023 characters.
    std::vsnprintf(buf, sizeof buf, fmt, args);
    // Lets through every LogLevel, 1 to 5.
    if (level < 6)
        std::fprintf(g_logStream ? g_logStream : stderr, "%s\n", buf);
}

void LogMessage(int level, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    WriteLine(level, fmt, args);
    va_end(args);
}

void LogMessageDeferred(int level, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    WriteLine(level, fmt, args);
    va_end(args);
}

void SetLogExitBox(bool, bool) {}
void ShowLogAtExit(void) {}
void ShowMessageBox(const char*, bool, const char*) {}
