/*
 * Builds name matchers of five kinds and tests names against them. A matcher keeps its own copy of
 * the pattern, and a regular expression is also compiled once at creation, so that matching only
 * has to run it. Matching gives 1, 0 or a negative code; when the regex library itself fails, the
 * code is a general one and the detail stays in the matcher, from which the error text can later
 * be made.
 */
#include "core/qio/matcher.h"

#include <cstdio>
#include <cstring>

#include "core/runtime/memory.h"

qio_Matcher* qio_Matcher_new(const char* pattern, qio_MatchType type, int* error)
{
    if (static_cast<int>(type) < 0 || type > qio_MATCH_REGEX) {
        *error = qio_MATCH_ERROR_NOTIMPL;
        return nullptr;
    }
    auto* m = static_cast<qio_Matcher*>(HCalloc(sizeof(qio_Matcher)));
    m->type = type;
    size_t len = std::strlen(pattern);
    m->pattern = static_cast<char*>(HMalloc(len + 1));
    std::memcpy(m->pattern, pattern, len + 1);
    if (type == qio_MATCH_REGEX) {
        // REG_NOSUB asks only whether a name matches, which is why regexec later gets no match
        // array.
        int r = regcomp(&m->regex, pattern, REG_EXTENDED | REG_NOSUB);
        if (r != 0) {
            m->regexError = r;
            *error = qio_MATCH_ERROR_SPECIFIC;
            // compiled is still false here, so the delete skips regfree for a pattern that did not
            // compile.
            qio_Matcher_delete(m);
            return nullptr;
        }
        m->compiled = true;
    }
    *error = 0;
    return m;
}

void qio_Matcher_delete(qio_Matcher* m)
{
    if (!m)
        return;
    if (m->compiled)
        regfree(&m->regex);
    HFree(m->pattern);
    HFree(m);
}

int qio_Matcher_match(qio_Matcher* m, const char* name)
{
    size_t plen = std::strlen(m->pattern);
    size_t nlen = std::strlen(name);
    switch (m->type) {
    case qio_MATCH_LITERAL:
        return std::strcmp(name, m->pattern) == 0;
    case qio_MATCH_PREFIX:
        return std::strncmp(name, m->pattern, plen) == 0;
    case qio_MATCH_SUFFIX:
        // The length test comes first so that the pointer cannot land before name: "a.txt" against
        // ".txt" compares 4 bytes from offset 1.
        return nlen >= plen && std::memcmp(name + nlen - plen, m->pattern, plen) == 0;
    case qio_MATCH_SUBSTRING:
        return std::strstr(name, m->pattern) != nullptr;
    case qio_MATCH_REGEX: {
        if (!m->compiled)
            return qio_MATCH_ERROR_UNINIT;
        int r = regexec(&m->regex, name, 0, nullptr, 0);
        if (r == 0)
            return 1;
        if (r == REG_NOMATCH)
            return 0;
        m->regexError = r;
        return qio_MATCH_ERROR_SPECIFIC;
    }
    }
    return qio_MATCH_ERROR_NOTIMPL;
}

const char* qio_Matcher_errorString(const qio_Matcher* m, int error, char* buf, size_t size)
{
    switch (error) {
    case qio_MATCH_ERROR_NOTIMPL:
        return "Not implemented";
    case 0:
    case 1:
        return "Success";
    case qio_MATCH_ERROR_UNINIT:
        return "Uninitialised use";
    case qio_MATCH_ERROR_SPECIFIC:
        if (!m)
            return "Unknown match-type specific error.";
        regerror(m->regexError, m->compiled ? &m->regex : nullptr, buf, size);
        return buf;
    default:
        return "Unknown error";
    }
}
