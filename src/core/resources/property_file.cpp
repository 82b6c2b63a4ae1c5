#include "core/resources/property_file.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/runtime/log.h"

namespace {

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The position after the next line feed at or after p, or null at the end.
char* AfterNextLine(char* p)
{
    char* lf = std::strchr(p, '\n');
    return lf ? lf + 1 : nullptr;
}

}  // namespace

void ParseProperties(char* text, PropertyHandler handler, const char* prefix)
{
    char* p = text;
    for (;;) {
        while (IsSpace(*p))
            ++p;
        if (*p == '\0')
            return;
        if (*p == '#') {
            p = AfterNextLine(p);
            if (!p)
                return;
            continue;
        }

        char* key = p;
        char* q = p;
        while (*q != '\0' && *q != '=' && *q != '\n' && *q != '#')
            ++q;
        if (*q == '\0') {
            LogMessage(log_Warning, "Warning: Bare keyword at EOF");
            return;
        }
        if (*q != '=') {
            LogMessage(log_Warning, "Warning: Key without value");
            p = AfterNextLine(q);
            if (!p)
                return;
            continue;
        }
        char* keyEnd = q;
        while (keyEnd > key && IsSpace(keyEnd[-1]))
            --keyEnd;

        char* value = q + 1;
        while (*value != '\0' && *value != '\n' && *value != '#' && IsSpace(*value))
            ++value;
        char* e = value;
        while (*e != '\0' && *e != '#' && *e != '\n')
            ++e;
        char* valueEnd = e;
        while (valueEnd > value && IsSpace(valueEnd[-1]))
            --valueEnd;

        // Where the next line begins, found before the terminators go in.
        char* next = (*e == '\0') ? nullptr : AfterNextLine(e);

        *keyEnd = '\0';
        *valueEnd = '\0';
        if (prefix) {
            char buf[256];
            std::snprintf(buf, 255, "%s%s", prefix, key);
            handler(buf, value);
        } else {
            handler(key, value);
        }
        if (!next)
            return;
        p = next;
    }
}
