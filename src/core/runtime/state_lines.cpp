/*
 * Writes state lines to the log by topic and leaves out repeats. When switched on, a call formats
 * its text and compares it with the topic's last printed line, then logs it if it is new or enough
 * frames have passed. One lock guards the table of last lines and is released before the log is
 * called.
 */
#include "core/runtime/state_lines.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "core/runtime/log.h"

namespace {

constexpr const char* kTopicNames[STATE_TOPICS] = {"input", "ip", "worlds", "lander", "hyper", "battle", "groups"};

struct LastLine {
    std::string text;
    uint32_t frame = 0;
    // Lets a topic's first line through even when its text is empty and so equals the initial one.
    bool printed = false;
};

std::mutex g_lock;
LastLine g_last[STATE_TOPICS];

}  // namespace

bool StateLinesOn(void)
{
    static const bool on = [] {
        const char* v = std::getenv("VRN_STATE_LINES");
        return v && v[0] && std::strcmp(v, "0") != 0;
    }();
    return on;
}

void LogStateLine(StateTopic topic, uint32_t frame, uint32_t every, const char* fmt, ...)
{
    if (!StateLinesOn() || topic < 0 || topic >= STATE_TOPICS)
        return;
    char text[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    {
        std::lock_guard<std::mutex> hold(g_lock);
        LastLine& last = g_last[topic];
        // Unsigned subtraction holds across a counter wrap: frame 2 after frame 0xFFFFFFFE counts
        // as 4 frames.
        const bool due = every != 0 && frame - last.frame >= every;
        if (last.printed && last.text == text && !due)
            return;
        last.text = text;
        last.frame = frame;
        last.printed = true;
    }
    // The time on the machine's monotonic clock, in milliseconds: a walk
    // times the frames by the program's own lines, however late it reads
    // them.
    const long long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    LogMessage(log_Info, "State: %s frame=%u ms=%lld %s", kTopicNames[topic], unsigned(frame), ms, text);
}
