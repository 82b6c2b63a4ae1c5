// Sorted directory listings merged over every mount, filtered by a pattern.
#pragma once

#include <cstddef>

struct qio_DirHandle;

enum qio_MatchType : int {
    qio_MATCH_LITERAL = 0,
    qio_MATCH_PREFIX = 1,
    qio_MATCH_SUFFIX = 2,
    qio_MATCH_SUBSTRING = 3,
    qio_MATCH_REGEX = 4,
};

struct qio_DirList {
    const char** names;
    int numNames;
    char* buffer;
};

// Size of each buffer handed to a handler's directory reading.
constexpr size_t qio_DIR_BUFFER_SIZE = 2048;

// A missing directory gives an empty list; null (errno EIO) for a bad pattern.
qio_DirList* qio_getDirList(qio_DirHandle* dir, const char* path, const char* pattern, qio_MatchType matchType);
void qio_freeDirList(qio_DirList* list);
