// The program's log: levels, the log stream, the ring of kept lines and the
// message box shown at exit.
#pragma once

#include <cstdio>

enum LogLevel {
    log_Fatal = 1,
    log_Error = 2,
    log_Warning = 3,
    log_Info = 4,
    log_Debug = 5,
};

void InitLog(int keepLines);
void InitLogLock(void);
void UninitLog(void);
void SetLogLevel(int level);
FILE* SetLogStream(FILE* stream);
void SetLogCaptureLines(int lines);

void LogMessage(int level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void LogMessageDeferred(int level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

void SetLogExitBox(bool show, bool fatal);
void ShowLogAtExit(void);
void ShowMessageBox(const char* caption, bool fatal, const char* text);
