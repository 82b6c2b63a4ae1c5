/*
 * Expands path text and creates directories with POSIX calls. ExpandPath runs its steps in a fixed
 * order: variables, home directory, current directory, then slashes, dots and runs of "/". Each
 * step works on a std::string, and the caller's buffer is written only once all of them have
 * succeeded. Failures are reported through errno, which the helpers set themselves where no system
 * call does. JoinAbsolutePath offers the current-directory step alone, and MakeDirs works on its
 * own.
 */
#include "core/content/content_path.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/runtime/log.h"

namespace {

// A leading backslash counts only under EP_SLASHES, because only then does it later become "/". An
// empty path is relative.
bool IsAbsolute(const std::string& path, int flags)
{
    return !path.empty() && (path[0] == '/' || ((flags & EP_SLASHES) && path[0] == '\\'));
}

// The current directory followed by a "/", or false with errno.
bool CurrentDirPrefix(std::string* out)
{
    // The buffer grows from 256 to 512, 1024 and so on while getcwd reports ERANGE; another error
    // ends the attempt with its errno kept.
    std::vector<char> buf(256);
    while (!getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE)
            return false;
        buf.resize(buf.size() * 2);
    }
    out->assign(buf.data());
    if (out->empty()) {
        errno = ENOENT;
        return false;
    }
    // In the root directory the text is already "/", and a second slash would give "//".
    if (out->back() != '/')
        out->push_back('/');
    return true;
}

// The value of %APPDATA% when the variable is unset. Here it stands for the
// configuration home, $XDG_CONFIG_HOME or else $HOME/.config; without
// either, the fall-backs of the Windows profile, with their warnings.
std::string AppDataFallback()
{
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return xdg;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config";
    LogMessage(log_Warning, "Warning: %%APPDATA%% is not set. Falling back to \"%%USERPROFILE%%\\Application Data\"");
    if (const char* profile = std::getenv("USERPROFILE"))
        return std::string(profile) + "\\Application Data";
    LogMessage(log_Warning, "Warning: %%USERPROFILE%% is not set. Falling back to \"%s\" for %%APPDATA%%", ".\\userdata");
    return ".\\userdata";
}

// Makes one pass, so a "%" inside a substituted value is not expanded again. With X set to "/d",
// "%X%/f" gives "/d/f". An unset name gives nothing, except APPDATA, which has its fall-back. On
// failure, *out holds the part done so far.
bool ExpandVariables(const std::string& in, std::string* out)
{
    out->clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out->push_back(in[i]);
            continue;
        }
        size_t close = in.find('%', i + 1);
        if (close == std::string::npos) {
            errno = EINVAL;
            return false;
        }
        std::string name = in.substr(i + 1, close - i - 1);
        if (const char* value = std::getenv(name.c_str()))
            out->append(value);
        else if (name == "APPDATA")
            out->append(AppDataFallback());
        // The loop's own increment then steps past the closing "%".
        i = close;
    }
    return true;
}

// Removes "." components and resolves ".." against the one before it, after
// a leading "/".
bool ResolveDots(std::string* path)
{
    bool rooted = !path->empty() && (*path)[0] == '/';
    std::vector<std::string> parts;
    size_t start = rooted ? 1 : 0;
    // The "<=" lets a final "/" yield one more, empty part: "a/" gives "a" and "", which is how
    // the trailing slash survives the rebuild.
    while (start <= path->size()) {
        size_t end = path->find('/', start);
        if (end == std::string::npos)
            end = path->size();
        std::string part = path->substr(start, end - start);
        if (part == ".") {
            // dropped
        } else if (part == "..") {
            // Empty parts come from doubled slashes. They go first so that ".." removes a real
            // component: "/a//.." becomes "/" rather than "/a/".
            while (!parts.empty() && parts.back().empty())
                parts.pop_back();
            if (parts.empty()) {
                errno = EINVAL;
                return false;
            }
            parts.pop_back();
        } else {
            parts.push_back(part);
        }
        start = end + 1;
    }
    // A trailing "/" (an empty last part) is kept; so is a trailing "/" left
    // by a removed "." or "..".
    std::string result = rooted ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            result.push_back('/');
        result += parts[i];
    }
    // Tested on the text before the rebuild: "a/b/.." leaves the one part "a" and ends as "a/".
    bool hadTrailing = path->size() > 1 && (path->back() == '/' || path->ends_with("/.") || path->ends_with("/.."));
    if (hadTrailing && !result.empty() && result.back() != '/')
        result.push_back('/');
    *path = result;
    return true;
}

}  // namespace

// For an absolute path nothing is written, not even a terminator, and buffer itself is returned.
// Otherwise the result points at the terminating zero, where the caller can append the path.
// *outOffset is set to 0 in both cases.
char* JoinAbsolutePath(char* buffer, size_t size, const char* path, size_t* outOffset, int flags)
{
    std::string p(path);
    if (outOffset)
        *outOffset = 0;
    if (IsAbsolute(p, flags))
        return buffer;
    std::string cwd;
    if (!CurrentDirPrefix(&cwd))
        return nullptr;
    if (cwd.size() >= size) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    std::memcpy(buffer, cwd.data(), cwd.size());
    buffer[cwd.size()] = '\0';
    return buffer + cwd.size();
}

// With EP_ALL in "/srv/run", "a/./b//c" first becomes "/srv/run/a/./b//c", then "/srv/run/a/b//c"
// and finally "/srv/run/a/b/c". The buffer may be the same memory as path, since path is copied
// first.
int ExpandPath(char* buffer, size_t size, const char* path, int flags)
{
    std::string work(path);
    // Variables come first so that a value beginning with "~" or "/" is treated like typed text by
    // the steps below.
    if (flags & EP_ENVVARS) {
        std::string expanded;
        if (!ExpandVariables(work, &expanded))
            return -1;
        if (expanded.size() >= size) {
            errno = ENAMETOOLONG;
            return -1;
        }
        work = expanded;
    }

    std::string result;
    bool absoluteDone = false;
    if ((flags & EP_HOME) && !work.empty() && work[0] == '~') {
        if (work.size() > 1 && work[1] != '/') {
            errno = EINVAL;
            return -1;
        }
        const char* home = std::getenv("HOME");
        if (!home) {
            errno = ENOENT;
            return -1;
        }
        std::string homeDir(home);
        if ((flags & EP_ABSOLUTE) && !IsAbsolute(homeDir, flags)) {
            if (!CurrentDirPrefix(&result))
                return -1;
        }
        absoluteDone = true;
        result += homeDir;
        result += work.substr(1);
    } else {
        if ((flags & EP_ABSOLUTE) && !absoluteDone && !IsAbsolute(work, flags)) {
            if (!CurrentDirPrefix(&result))
                return -1;
        }
        result += work;
    }
    // One check is enough here: the remaining steps replace or remove characters and never
    // lengthen the text.
    if (result.size() >= size) {
        errno = ENAMETOOLONG;
        return -1;
    }

    // This has to precede ResolveDots, which splits at "/" only.
    if (flags & EP_SLASHES) {
        for (char& c : result) {
            if (c == '\\')
                c = '/';
        }
    }
    if ((flags & EP_DOTS) && !ResolveDots(&result))
        return -1;
    if (flags & EP_SINGLESLASH) {
        std::string collapsed;
        for (char c : result) {
            if (c == '/' && !collapsed.empty() && collapsed.back() == '/')
                continue;
            collapsed.push_back(c);
        }
        result = collapsed;
    }
    std::memcpy(buffer, result.c_str(), result.size() + 1);
    return 0;
}

// For "/a/b/c" with only "/a" present, stat finds "/a", misses "/a/b", and mkdir then makes "/a/b"
// and "/a/b/c". An empty path or "/" has no component and gives 0 at once.
int MakeDirs(const char* path)
{
    std::string p(path);
    bool creating = false;
    // Each prefix of the path that ends a component, shortest first.
    for (size_t end = p.find_first_not_of('/'); end != std::string::npos && end < p.size();
         end = p.find_first_not_of('/', end)) {
        end = p.find('/', end);
        if (end == std::string::npos)
            end = p.size();
        std::string prefix = p.substr(0, end);
        struct stat st;
        if (!creating) {
            if (stat(prefix.c_str(), &st) == 0)
                continue;
            if (errno != ENOENT) {
                // Saved because logging may itself change errno.
                int err = errno;
                LogMessage(log_Error, "Can't stat \"%s\": %s", prefix.c_str(), std::strerror(err));
                errno = err;
                return -1;
            }
            // Below a missing directory nothing can exist, so the deeper prefixes go straight to
            // mkdir.
            creating = true;
        }
        if (mkdir(prefix.c_str(), 0777) == 0)
            continue;
        int err = errno;
        // Another process or thread may have made it in the meantime.
        if (err == EEXIST && stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            continue;
        LogMessage(log_Error, "Error: Can't create %s: %s", prefix.c_str(), std::strerror(err));
        errno = err;
        return -1;
    }
    return 0;
}

// Unlike MakeDirs, it needs an existing parent, logs nothing and fails with EEXIST when the name
// is taken.
int MakeDir(const char* path) { return mkdir(path, 0777); }

const char* GetHomeDir(void) { return std::getenv("HOME"); }

// Tests existence only, so a directory counts too.
bool FileExists(const char* path) { return access(path, F_OK) == 0; }
