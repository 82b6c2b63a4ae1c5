// Subtitle pages, their timing and timestamp lists.
#include "media/sound/subtitle_pages.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "core/options/option_globals.h"
#include "core/runtime/memory.h"
#include "core/runtime/timing.h"
#include "media/sound/sound_kernel_hooks.h"

namespace {

// Cuts subtitle text at line breaks into heap-allocated pages, each with a display time in
// milliseconds, and separately parses lists of timestamps. SplitSubtitlePages asks PageRunTime for
// each page's time; SubtitlePageTime applies the same scroll formula but answers in ticks. The low
// three bits of the sound flags pick the text speed, where 0 leaves just the rate of 16 characters
// a second.
constexpr uint32_t kTextSpeeds[8] = {0, 12, 16, 24, 32, 0, 0, 0};

uint32_t TextSpeed(void) { return kTextSpeeds[Sound_soundFlags() & 7]; }

bool IsBreak(char c) { return c == '\r' || c == '\n'; }

// Milliseconds a page stays up. Both timings are in milliseconds: the
// smooth-scroll one is computed in ticks and converted.
int32_t PageRunTime(uint32_t pageLength, uint32_t lineLength)
{
    if (g_optSmoothScroll == 2 && Sound_speechOn() == 0 && (Sound_gameActivity() & 0xFF) != 5) {
        const uint32_t k = TextSpeed();
        uint32_t ticks = pageLength * ONE_SECOND / 16;
        if (k > 0) {
            // For 64 characters at speed 32 this is 2 seconds plus 420 ticks, against 4 seconds
            // above. Speeds 12 and 16 never come out shorter.
            const uint32_t t2 = (pageLength * ONE_SECOND + 13440) / k;
            if (t2 < ticks)
                ticks = t2;
        }
        return static_cast<int32_t>(ticks * 1000 / ONE_SECOND);
    }
    // 12 characters give 960, raised to 1000; 13 give 1040.
    const int32_t t = static_cast<int32_t>(80 * lineLength);
    return t > 1000 ? t : 1000;
}

}  // namespace

// "Wait for\nme." becomes "Wait for..." and "...me.". The pages are HMalloc blocks handed to the
// caller; text past MAX_TRACK_PAGES is dropped, and null text gives 0.
int SplitSubtitlePages(const char* text, char* pages[MAX_TRACK_PAGES], int32_t runTimes[MAX_TRACK_PAGES])
{
    int count = 0;
    bool prefixDots = false;
    const char* p = text;
    while (p && *p && count < MAX_TRACK_PAGES) {
        const char* end = p;
        while (*end && !IsBreak(*end))
            ++end;
        const size_t lineLength = static_cast<size_t>(end - p);
        const bool followedByBreak = *end != '\0';
        bool suffixDots = false;
        if (followedByBreak && lineLength > 0) {
            // The ctype calls need a non-negative value, which a plain char above 127 may not be.
            const unsigned char last = static_cast<unsigned char>(end[-1]);
            suffixDots = !std::ispunct(last) && !std::isspace(last);
        }
        const size_t size = (prefixDots ? 3 : 0) + lineLength + (suffixDots ? 3 : 0);
        char* page = static_cast<char*>(HMalloc(size + 1));
        size_t at = 0;
        if (prefixDots) {
            std::memcpy(page, "...", 3);
            at = 3;
        }
        std::memcpy(page + at, p, lineLength);
        at += lineLength;
        if (suffixDots) {
            std::memcpy(page + at, "...", 3);
            at += 3;
        }
        page[at] = '\0';
        pages[count] = page;
        // The scroll timing counts the added dots; the 80 ms timing doesn't.
        runTimes[count] = PageRunTime(static_cast<uint32_t>(at), static_cast<uint32_t>(lineLength));
        ++count;
        prefixDots = suffixDots;
        p = end;
        while (IsBreak(*p))
            ++p;
    }
    return count;
}

// Without wantTime, returns how far the speed-based time exceeds the shorter one: 48 characters at
// speed 12 give 1 second plus 1120 ticks, and 0 when the speed-based time is the shorter.
uint32_t SubtitlePageTime(uint32_t length, bool wantTime)
{
    const uint32_t k = TextSpeed();
    uint32_t t1 = length * ONE_SECOND / 16;
    uint32_t t2 = 0;
    if (k > 0) {
        t2 = (length * ONE_SECOND + 13440) / k;
        if (t2 < t1)
            t1 = t2;
    }
    if (wantTime)
        return t1;
    return k == 0 ? 0 : t2 - t1;
}

// "100,,250;300" yields 100 and 250: runs of separators count as one and ';' ends the list. Zeros
// and non-numbers are skipped, but a leading separator makes the whole list empty.
int ParseTimestamps(const char* timestamps, uint32_t* out, int maxCount)
{
    int count = 0;
    if (!timestamps)
        return 0;
    auto isSep = [](char c) { return c == ',' || c == '\r' || c == '\n'; };
    const char* p = timestamps;
    if (isSep(*p))
        return 0;
    while (*p && *p != ';' && count < maxCount) {
        const char* end = p;
        while (*end && *end != ';' && !isSep(*end))
            ++end;
        const size_t len = static_cast<size_t>(end - p);
        // A field longer than 31 characters is no number.
        if (len > 0 && len <= 31) {
            char field[32];
            std::memcpy(field, p, len);
            field[len] = '\0';
            const unsigned long v = std::strtoul(field, nullptr, 10);
            if (v > 0 && v <= 0x7FFFFFFF)
                out[count++] = static_cast<uint32_t>(v);
        }
        p = end;
        while (isSep(*p))
            ++p;
    }
    return count;
}
