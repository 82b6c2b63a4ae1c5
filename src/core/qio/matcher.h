// Name matching for directory listings: literal, prefix, suffix, substring
// and POSIX extended regular expressions.
#pragma once

#include <regex.h>

#include "core/qio/dir_list.h"

enum : int {
    qio_MATCH_ERROR_NOTIMPL = -2,
    qio_MATCH_ERROR_SPECIFIC = -3,
    qio_MATCH_ERROR_UNINIT = -4,
};

struct qio_Matcher {
    qio_MatchType type;
    char* pattern;
    regex_t regex;
    bool compiled;
    int regexError;       // last error of the regular-expression library
};

// A new matcher, or null with *error set.
qio_Matcher* qio_Matcher_new(const char* pattern, qio_MatchType type, int* error);
void qio_Matcher_delete(qio_Matcher* matcher);
// 1 match, 0 no match, negative an error.
int qio_Matcher_match(qio_Matcher* matcher, const char* name);
// Text for a match result; the matcher may be null.
const char* qio_Matcher_errorString(const qio_Matcher* matcher, int error, char* buf, size_t size);
