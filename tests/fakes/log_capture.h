// Captures what the log writes while a test runs.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/runtime/log.h"

// Sends the log to an unnamed temporary file while the object lives, rereads that whole file for
// each query, and restores the earlier stream before closing the file.
class LogCapture {
public:
    LogCapture()
    {
        file_ = std::tmpfile();
        old_ = SetLogStream(file_);
    }
    ~LogCapture()
    {
        SetLogStream(old_);
        std::fclose(file_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const
    {
        std::fflush(file_);
        long end = std::ftell(file_);
        std::string s(static_cast<size_t>(end), '\0');
        std::rewind(file_);
        size_t got = std::fread(s.data(), 1, s.size(), file_);
        s.resize(got);
        // Reading moved the position the log writes at, so it returns to the end for later lines
        // to append.
        std::fseek(file_, 0, SEEK_END);
        return s;
    }
    bool contains(const std::string& needle) const { return text().find(needle) != std::string::npos; }
    size_t count(const std::string& needle) const
    {
        std::string t = text();
        size_t n = 0;
        // Moving on by one counts overlapping matches: "aa" occurs twice in "aaa".
        for (size_t pos = t.find(needle); pos != std::string::npos; pos = t.find(needle, pos + 1))
            ++n;
        return n;
    }

private:
    FILE* file_;
    FILE* old_;
};
