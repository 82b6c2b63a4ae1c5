// The stdio handler: native directories as a mountable file system. Its
// instance covers the whole native tree (root "/"); the mount's in-path
// selects the directory.
#pragma once

#include "core/qio/handler.h"

extern const qio_FileSystemHandler stdio_fileSystemHandler;

// The name alone for an empty directory path; else the path without one
// trailing '/', a '/', and the name. Owned result.
char* qio_joinPaths(const char* dirPath, const char* name);

// The native path of name inside a directory of a stdio instance; owned, or
// null (ENAMETOOLONG) when too long. Right for grafted directories too,
// whose mounts have an empty in-path.
char* stdio_entryNativePath(qio_PDirHandle* dir, const char* name);
