// The program's log: levels, the log stream, the ring of kept lines and the
// exit report.
//
// Every line goes at once to the log stream (standard error unless changed)
// and, when its level is at or below the ring level (2: fatal and error
// lines), into a ring of up to 128 kept lines of at most 1023 characters.
// At process exit, when the exit box is on, a display exists and
// VRN_NO_MESSAGE_BOX is not set, the kept lines are shown in a message box
// (after a fatal error with a preamble); they are not written out again.
#pragma once

#include <cstddef>
#include <cstdio>

enum LogLevel {
    log_Fatal = 1,
    log_Error = 2,
    log_Warning = 3,
    log_Info = 4,
    log_Debug = 5,
};

constexpr int LOG_RING_LINES = 128;
constexpr size_t LOG_LINE_SIZE = 1024;
constexpr size_t LOG_EXIT_TEXT_SIZE = 16384;

// Keeps `keepLines` lines (1..128), writes every level to standard error, empties the
// ring and the deferred line, and registers the exit handler (once).
void InitLog(int keepLines);
// Creates "Logging Lock"; until then no lock is taken.
void InitLogLock(void);
// Switches the exit box off and destroys the lock.
void UninitLog(void);
// The ring level: the highest level kept in the ring (2 unless changed).
// At log_Debug the log is in debug mode: the synchronisation objects then
// trace their blocking too (sync.h).
void SetLogLevel(int level);
int GetLogLevel(void);
FILE* SetLogStream(FILE* stream);
// For --logfile: reopens standard error onto the file (emptied) and makes it
// line-buffered, so that what other code writes to standard error reaches the
// file line by line as the log's own lines do. False (errno set) when the
// file cannot be opened; standard error is then closed.
bool OpenLogFile(const char* path);
// The highest level written to the log stream (5, every line, unless
// changed); lines above it still reach the ring. Returns the old level.
int SetLogStreamLevel(int level);
int GetLogStreamLevel(void);
// The stream level for the program's own standard error: a player's
// terminal shows warnings, errors and the banner; a file or a pipe (a log
// the player or a test asked for) gets every line. A level 1-5 in `wanted`
// (the environment's VRN_LOG_LEVEL) overrides both.
int ConsoleLogLevel(bool terminal, const char* wanted);
// Clamps to 1..128 and drops the oldest kept lines beyond it.
void SetLogCaptureLines(int lines);

void LogMessage(int level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Prints the line but takes no lock; it joins the ring just before the line
// of the next LogMessage. For the mutex code, which the log's lock uses.
void LogMessageDeferred(int level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

void SetLogExitBox(bool show, bool fatal);
// The exit handler.
void ShowLogAtExit(void);
// Shows a message box when a display exists and VRN_NO_MESSAGE_BOX is not
// set; otherwise does nothing.
void ShowMessageBox(const char* caption, bool fatal, const char* text);

// Builds the exit text into `out` (at most outSize - 1 characters and a
// terminating zero): the fatal preamble when `fatalForm`, the kept lines
// oldest first each with a newline (the line that does not fit is cut so
// that its last fitting character is the newline), then a pending deferred
// line as far as it fits (it is taken: the pending flag is cleared).
// Returns the text's length.
size_t BuildLogExitText(char* out, size_t outSize, bool fatalForm);
