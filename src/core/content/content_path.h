// Native paths: expansion of environment variables and the home directory,
// absolute form and normalisation, and creation of missing directories.
#pragma once

#include <cstddef>

enum ExpandPathFlags : int {
    EP_HOME = 1,            // "~/" becomes $HOME
    EP_ABSOLUTE = 2,        // relative paths are joined to the current directory
    EP_ENVVARS = 4,         // "%NAME%" becomes the variable's value
    EP_DOTS = 8,            // "." and ".." components are resolved
    EP_SLASHES = 16,        // "\" becomes "/"
    EP_SINGLESLASH = 32,    // runs of "/" become one
    EP_ALL = 63,
};

// Expands path into buffer (size bytes). Gives 0, or -1 with errno EINVAL
// (unclosed "%", "~" not followed by "/", ".." above the start), ENOENT
// ($HOME unset, no current directory) or ENAMETOOLONG.
int ExpandPath(char* buffer, size_t size, const char* path, int flags);
// Writes the prefix that makes path absolute (the current directory and a
// "/", nothing for a path beginning with "/"); gives the position after it,
// or null with errno.
char* JoinAbsolutePath(char* buffer, size_t size, const char* path, size_t* outOffset, int flags);

// Creates the directory and every missing parent. Gives 0, or -1 with errno
// after logging the reason.
int MakeDirs(const char* path);
int MakeDir(const char* path);
const char* GetHomeDir(void);
bool FileExists(const char* path);
