/*
 * Runs a small interactive command shell over the qio file layer. The loop reads a line, splits it
 * into words, finds the first word in kCommands and calls that function with the shared
 * qio_ShellState, which carries the streams, the current directory and the exit flag. Commands
 * resolve their paths against state->cwd, which Cd replaces and the loop's function finally
 * closes. They report errors on state->err and return nonzero on failure, but the loop does not
 * act on that result; it ends on the exit flag or when input ends.
 */
#include "core/qio/debug_shell.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "core/runtime/memory.h"
#include "core/qio/qio.h"

namespace {

using Args = std::vector<std::string>;
using Command = int (*)(qio_ShellState* state, const Args& args);

// `want` includes the command word itself, so a command with one operand asks for 2.
bool CheckArgs(qio_ShellState* state, const Args& args, size_t want)
{
    if (args.size() == want)
        return true;
    std::fputs("Invalid number of arguments.\n", state->err);
    return false;
}

// Has to be called before anything else can change errno, so the commands use it directly in the
// message that follows a failed call.
const char* ErrnoText() { return std::strerror(errno); }

int Cat(qio_ShellState* state, const Args& args)
{
    if (!CheckArgs(state, args, 2))
        return 1;
    qio_Handle* h = qio_open(state->cwd, args[1].c_str(), O_RDONLY | O_BINARY, 0);
    if (!h) {
        std::fprintf(state->err, "Could not open file: %s\n", ErrnoText());
        return 1;
    }
    // The file's bytes go straight to the descriptor, past the stdio buffer. Text still waiting in
    // that buffer would otherwise appear after them.
    std::fflush(state->out);
    int fd = fileno(state->out);
    constexpr size_t kPiece = 65536;
    std::vector<char> buf(kPiece);
    unsigned total = 0;
    for (;;) {
        ssize_t n = qio_read(h, buf.data(), kPiece);
        if (n == -1) {
            if (errno == EINTR)
                continue;
            std::fprintf(state->err, "Could not read from file: %s\n", ErrnoText());
            break;
        }
        if (n == 0)
            break;
        ssize_t done = 0;
        // write may take fewer bytes than asked for. If it takes 4096 of 65536, the next round
        // offers the remaining 61440 from offset 4096. An interrupted call is repeated with
        // nothing counted.
        while (done < n) {
            ssize_t w = ::write(fd, buf.data() + done, static_cast<size_t>(n - done));
            if (w == -1) {
                if (errno == EINTR)
                    continue;
                qio_close(h);
                return 1;
            }
            done += w;
        }
        total += static_cast<unsigned>(n);
    }
    qio_close(h);
    std::fprintf(state->out, "[%u bytes]\n", total);
    return 0;
}

int Cd(qio_ShellState* state, const Args& args)
{
    if (!CheckArgs(state, args, 2))
        return 1;
    // The new directory is opened before the old handle is closed, so a failed cd leaves the shell
    // where it was with a usable cwd.
    qio_DirHandle* dir = qio_openDirRelative(state->cwd, args[1].c_str(), 0);
    if (!dir) {
        std::fprintf(state->err, "Could not access new dir: %s\n", ErrnoText());
        return 1;
    }
    qio_closeDir(state->cwd);
    state->cwd = dir;
    return 0;
}

// Shows the command line it would run, with archive members copied out to
// native files, and refuses to run it.
int Exec(qio_ShellState* state, const Args& args)
{
    if (args.size() < 2) {
        std::fputs("Invalid number of arguments.\n", state->err);
        return 1;
    }
    qio_DirHandle* tempDir = qio_openDirRelative(state->cwd, "/tmp", 0);
    if (!tempDir) {
        std::fprintf(state->err, "Could not open temp dir: %s.\n", ErrnoText());
        return 1;
    }
    std::vector<qio_StdioAccess*> accesses;
    // The program name is taken as typed; only the words after it are looked up as files.
    std::vector<std::string> words = {args[1]};
    int result = 0;
    for (size_t i = 2; i < args.size(); ++i) {
        qio_StdioAccess* a = qio_getStdioAccess(state->cwd, args[i].c_str(), O_RDONLY, tempDir);
        if (a) {
            accesses.push_back(a);
            // The path is copied into a std::string, so `words` does not depend on the access
            // object's own storage.
            words.push_back(qio_StdioAccess_getPath(a));
        } else if (errno == ENOENT) {
            // A word that names no existing file, such as an option like "-l", is passed on
            // unchanged. Any other error ends the loop.
            words.push_back(args[i]);
        } else {
            std::fprintf(state->err, "Cannot execute: Cannot get stdio access to %s: %s.\n", args[i].c_str(), ErrnoText());
            result = 1;
            break;
        }
    }
    if (result == 0) {
        std::fprintf(state->out, "Executing: %s", words[0].c_str());
        for (size_t i = 1; i < words.size(); ++i)
            std::fprintf(state->out, " %s", words[i].c_str());
        std::fputs("\n", state->out);
        std::fputs("Cannot execute: not supported on this platform.\n", state->err);
        result = 1;
    }
    // Runs on success and failure alike, and before tempDir is closed, since the accesses were
    // obtained with that directory.
    for (qio_StdioAccess* a : accesses)
        qio_releaseStdioAccess(a);
    qio_closeDir(tempDir);
    return result;
}

int Exit(qio_ShellState* state, const Args& args)
{
    if (!CheckArgs(state, args, 1))
        return 1;
    // Only sets the flag; the shell loop tests it once this command has returned.
    state->exit = true;
    return 0;
}

// Exercises the buffered stream calls on one file, switching between writing and reading with a
// seek in between. The named file is created, or emptied if it exists, because of mode "w+b".
int FwriteTest(qio_ShellState* state, const Args& args)
{
    if (!CheckArgs(state, args, 2))
        return 1;
    qio_Stream* s = qio_fopen(state->cwd, args[1].c_str(), "w+b");
    if (!s) {
        std::fprintf(state->err, "Could not open file: %s\n", ErrnoText());
        return 1;
    }
    // Serves as both failure flag and message format. Each else-if chain stops at the first
    // failing call, so errno still belongs to that call when the message is printed.
    const char* failed = nullptr;
    static const char kDigits[] = "0123456789\n";
    // Writes 11 bytes without the terminator, and qio_fputs adds the same 11 again. Offset 15 is
    // the second line's '4', so the file then holds "0123456789\n0123A56789\n", 22 bytes.
    if (qio_fwrite(kDigits, 11, 1, s) != 1)
        failed = "qio_fwrite() failed: %s\n";
    else if (qio_fputs(kDigits, s) == -1)
        failed = "qio_fputs() failed: %s\n";
    else if (qio_fseek(s, 15, SEEK_SET) == -1)
        failed = "qio_fseek() failed: %s\n";
    else if (qio_fputc('A', s) == -1)
        failed = "qio_fputc() failed: %s\n";
    else if (qio_fseek(s, 0, SEEK_SET) == -1)
        failed = "qio_fseek() failed: %s\n";
    if (!failed) {
        // Shorter than the lines of the file, so reading a line takes several calls: five
        // characters and a terminator fit at a time.
        char line[6];
        int n = 1;
        while (qio_fgets(line, sizeof line, s))
            std::fprintf(state->out, "%d: [%s]\n", n++, line);
        if (qio_ferror(s))
            std::fprintf(state->err, "qio_fgets() failed: %s\n", ErrnoText());
        // Reading ran to the end of the file, so that state is cleared before the stream is used
        // again.
        qio_clearerr(s);
        std::string q(100, 'Q');
        std::string block;
        for (int i = 0; i < 20; ++i)
            block += q;
        // Four bytes before the end of 22 is offset 18. The 20 blocks of 100 bytes written from
        // there bring the file to 2018 bytes, and 'B' then replaces the first line's '5'.
        if (qio_fseek(s, -4, SEEK_END) == -1)
            failed = "qio_fseek() failed: %s\n";
        else if (qio_fwrite(block.data(), 100, 20, s) != 20)
            failed = "qio_fwrite() failed: %s\n";
        else if (qio_fseek(s, 5, SEEK_SET) == -1)
            failed = "qio_fseek() failed: %s\n";
        else if (qio_fputc('B', s) == -1)
            failed = "qio_fputc() failed: %s\n";
    }
    if (failed)
        std::fprintf(state->err, failed, ErrnoText());
    qio_fclose(s);
    return failed ? 1 : 0;
}

int ListOne(qio_ShellState* state, const std::string& dirPath, const std::string& name)
{
    // An empty name or "*" lists the whole directory by prefix match. Other names are matched
    // literally, so "*.txt" finds only an entry with exactly that name.
    bool all = name.empty() || name == "*";
    qio_DirList* list = qio_getDirList(state->cwd, dirPath.c_str(), all ? "" : name.c_str(),
            all ? qio_MATCH_PREFIX : qio_MATCH_LITERAL);
    if (!list) {
        std::fprintf(state->err, "Error in qio_getDirList(): %s.\n", ErrnoText());
        return 1;
    }
    for (int i = 0; i < list->numNames; ++i)
        std::fprintf(state->out, "%s\n", list->names[i]);
    qio_freeDirList(list);
    return 0;
}

int Ls(qio_ShellState* state, const Args& args)
{
    if (args.size() == 1)
        return ListOne(state, "", "");
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The last slash separates directory and name: "a/b/c" lists "c" in "a/b", "/x" lists "x"
        // in "/", and "a/" leaves the name empty and lists all of "a". The first failing argument
        // ends the command.
        size_t slash = a.rfind('/');
        int r;
        if (slash == std::string::npos)
            r = ListOne(state, "", a);
        else
            r = ListOne(state, slash == 0 ? "/" : a.substr(0, slash), a.substr(slash + 1));
        if (r != 0)
            return r;
    }
    return 0;
}

int Mem(qio_ShellState* state, const Args& args)
{
    if (!CheckArgs(state, args, 1))
        return 1;
    std::fputs("Memory debugging not compiled in.\n", state->out);
    return 0;
}

int Mkdir(qio_ShellState* state, const Args& args)
{
    if (!CheckArgs(state, args, 2))
        return 1;
    if (qio_mkdir(state->cwd, args[1].c_str(), 0777) == -1) {
        std::fprintf(state->err, "Could not create directory: %s\n", ErrnoText());
        return 1;
    }
    return 0;
}

int Mount(qio_ShellState* state, const Args& args)
{
    if (!CheckArgs(state, args, 1))
        return 1;
    qio_printMounts(state->out, qio_getRepository(state->cwd));
    return 0;
}

int Mv(qio_ShellState* state, const Args& args)
{
    if (!CheckArgs(state, args, 3))
        return 1;
    if (qio_rename(state->cwd, args[1].c_str(), state->cwd, args[2].c_str()) == -1) {
        std::fprintf(state->err, "Could not rename: %s\n", ErrnoText());
        return 1;
    }
    return 0;
}

int Pwd(qio_ShellState* state, const Args& args)
{
    if (!CheckArgs(state, args, 1))
        return 1;
    const char* path = qio_dirHandlePath(state->cwd);
    size_t rootEnd = qio_dirHandleRootLength(state->cwd);
    // Puts the root part of the path in brackets: with path "/data/save" and root length 5 it
    // prints "[/data]/save".
    std::fprintf(state->out, "[%.*s]%s", static_cast<int>(rootEnd), path, path + rootEnd);
    return 0;
}

int Rm(qio_ShellState* state, const Args& args)
{
    if (!CheckArgs(state, args, 2))
        return 1;
    if (qio_unlink(state->cwd, args[1].c_str()) == -1) {
        std::fprintf(state->err, "Could not remove file: %s\n", ErrnoText());
        return 1;
    }
    return 0;
}

int Rmdir(qio_ShellState* state, const Args& args)
{
    if (!CheckArgs(state, args, 2))
        return 1;
    if (qio_rmdir(state->cwd, args[1].c_str()) == -1) {
        std::fprintf(state->err, "Could not remove directory: %s\n", ErrnoText());
        return 1;
    }
    return 0;
}

int Stat(qio_ShellState* state, const Args& args)
{
    if (!CheckArgs(state, args, 2))
        return 1;
    struct stat st;
    if (qio_stat(state->cwd, args[1].c_str(), &st) == -1) {
        std::fprintf(state->err, "Could not stat file: %s\n", ErrnoText());
        return 1;
    }
    // The mask keeps the permission and set-id bits and drops the file type, so 0100644 is shown
    // as 0644.
    std::fprintf(state->out, "size %ld bytes\nuid %d  gid %d  mode 0%o\n", static_cast<long>(st.st_size),
            static_cast<int>(st.st_uid), static_cast<int>(st.st_gid), static_cast<unsigned>(st.st_mode & 07777));
    char buf[64];
    // ctime_r ends its text with a newline, so these formats have none. It needs at least 26 bytes
    // of buffer.
    std::fprintf(state->out, "last access:        %s", ctime_r(&st.st_atime, buf));
    std::fprintf(state->out, "last modification:  %s", ctime_r(&st.st_mtime, buf));
    std::fprintf(state->out, "last status change: %s", ctime_r(&st.st_ctime, buf));
    return 0;
}

int WriteTest(qio_ShellState* state, const Args& args)
{
    if (!CheckArgs(state, args, 2))
        return 1;
    // O_EXCL makes the open fail if the file already exists, so this test does not overwrite one.
    qio_Handle* h = qio_open(state->cwd, args[1].c_str(), O_WRONLY | O_CREAT | O_EXCL | O_BINARY, 0644);
    if (!h) {
        std::fprintf(state->err, "Could not open file: %s\n", ErrnoText());
        return 1;
    }
    // The size of 14 covers the 13 visible and newline characters plus the terminator, and all 14
    // bytes are written. A short write counts as failure.
    static const char kText[14] = "Hello world!\n";
    int result = 0;
    if (qio_write(h, kText, sizeof kText) != static_cast<ssize_t>(sizeof kText)) {
        std::fprintf(state->err, "Write failed: %s\n", ErrnoText());
        result = 1;
    }
    qio_close(h);
    return result;
}

struct CommandEntry {
    const char* name;
    Command run;
};

// Names are compared exactly and with case. A new command needs an entry here to be reachable.
constexpr CommandEntry kCommands[] = {
    {"cat", Cat}, {"cd", Cd}, {"exec", Exec}, {"exit", Exit}, {"fwritetest", FwriteTest},
    {"ls", Ls}, {"mem", Mem}, {"mkdir", Mkdir}, {"mount", Mount}, {"mv", Mv},
    {"pwd", Pwd}, {"rm", Rm}, {"rmdir", Rmdir}, {"stat", Stat}, {"writetest", WriteTest},
};

// Splits on whitespace only, with no quoting or escapes, so a name containing a space cannot be
// typed. "  cat  a " gives "cat" and "a"; the test below keeps trailing blanks from adding an
// empty word.
Args SplitWords(const char* line)
{
    Args words;
    const char* p = line;
    while (*p) {
        while (*p && std::isspace(static_cast<unsigned char>(*p)))
            p++;
        const char* start = p;
        while (*p && !std::isspace(static_cast<unsigned char>(*p)))
            p++;
        if (p > start)
            words.emplace_back(start, static_cast<size_t>(p - start));
    }
    return words;
}

}  // namespace

// Takes over the calling thread until exit or end of input. A null repository leaves cwd null,
// which ends the program through abort, as does a failure to open "/".
void qio_debugShellOn(qio_Repository* repository, FILE* in, FILE* out, FILE* err)
{
    qio_ShellState state{false, in, out, err, repository ? qio_openDir(repository, "/", 0) : nullptr};
    if (!state.cwd) {
        std::fputs("Fatal: Could not open working dir.\n", err);
        std::abort();
    }
    // The prompt and the closing newline are written only for a terminal, so piped input gives
    // output without them.
    bool terminal = isatty(fileno(in));
    char line[1024];
    while (!state.exit) {
        if (terminal) {
            std::fputs("> ", out);
            std::fflush(out);
        }
        if (!std::fgets(line, sizeof line, in)) {
            // A read interrupted by a signal is tried again after its error state is cleared; end
            // of input or another error ends the shell.
            if (std::feof(in) || errno != EINTR)
                break;
            std::clearerr(in);
            continue;
        }
        size_t len = std::strlen(line);
        // The zero test comes first because a line starting with a null byte has length 0, and
        // line[len - 1] would then lie before the buffer.
        if (len == 0 || (line[len - 1] != '\n' && line[len - 1] != '\r')) {
            std::fputs("Too long command line.\n", err);
            // The rest of an over-long line is dropped, not run as a command.
            if (len == sizeof line - 1) {
                int c;
                while ((c = std::fgetc(in)) != EOF && c != '\n') {
                }
            }
            continue;
        }
        Args words = SplitWords(line);
        if (words.empty())
            continue;
        const CommandEntry* found = nullptr;
        for (const CommandEntry& c : kCommands) {
            if (words[0] == c.name) {
                found = &c;
                break;
            }
        }
        if (!found) {
            std::fputs("Invalid command.\n", err);
            continue;
        }
        // The command gets the shell's own state, so changes to cwd or the exit flag last beyond
        // the call.
        found->run(&state, words);
    }
    if (terminal)
        std::fputs("\n", out);
    // This may be a handle opened by Cd rather than the one opened above, as Cd closes the one it
    // replaces.
    qio_closeDir(state.cwd);
}

void qio_debugShell(FILE* in, FILE* out, FILE* err) { qio_debugShellOn(g_repository, in, out, err); }
