/*
 * Turns UTF-8 bytes into code points and back. Reading goes through one decoder, which works up to
 * a NUL or up to a given end; the counting, searching, line and conversion functions are loops
 * around it. A result of 0 can mean the end of the text or an invalid sequence, so loops that care
 * compare the cursor or look at the byte. Writing goes through one encoder that reports a lack of
 * room without writing. The remaining functions classify and map characters, copy bytes, and read
 * position markers at the start of a text.
 */
#include "core/text/utf8.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/runtime/log.h"
#include "core/startup/startup_globals.h"

namespace {

// Bytes of a sequence by its lead byte; 0 for a byte that cannot start one.
int SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    // Continuation bytes and leads from 0xF8 up end here.
    return 0;
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The decoder proper. With an end it never looks at or past it.
UniChar Decode(const char** cursor, const char* end)
{
    // The lead byte is read without a range test, so callers that pass an end first make sure with
    // FitsInRange that the cursor is before it.
    const unsigned char* start = reinterpret_cast<const unsigned char*>(*cursor);
    const unsigned char* stop = reinterpret_cast<const unsigned char*>(end);
    const unsigned char* p = start;
    auto available = [&](const unsigned char* q) { return !stop || q < stop; };

    unsigned char lead = *p;
    int len = SequenceLength(lead);
    if (len == 1) {
        *cursor = reinterpret_cast<const char*>(p + 1);
        return lead;
    }

    UniChar value = 0;
    unsigned lastByte = lead;
    uint32_t endWord = 0;
    if (len == 0) {
        endWord = 0x7FFFFFFF;
    } else {
        static const UniChar kMask[5] = {0, 0, 0x1F, 0x0F, 0x07};
        // The smallest value each length may carry. A longer form than needed is rejected: C0 80
        // has two well-formed bytes but gives 0, which is below 0x80.
        static const UniChar kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        // For E2 82 AC the lead leaves 2, the next byte makes it 0x82 and the last one 0x20AC.
        value = lead & kMask[len];
        ++p;
        if (!available(p) || *p == '\0')
            endWord = static_cast<uint32_t>(lead) << 24;
        bool complete = true;
        for (int i = 1; i < len; ++i) {
            // A NUL is not a continuation byte, so a text decoded without an end is never read
            // past its terminator.
            if (!available(p) || !IsContinuation(*p)) {
                lastByte = available(p) ? *p : 0;
                complete = false;
                break;
            }
            value = (value << 6) | (*p & 0x3F);
            ++p;
        }
        if (complete) {
            if (value >= kMin[len]) {
                *cursor = reinterpret_cast<const char*>(p);
                return value;
            }
            lastByte = available(p) ? *p : 0;
        }
    }

    // The precision for printing the text: without an end it prints up to the NUL, otherwise no
    // further than the end.
    int shown = INT_MAX;
    if (stop)
        shown = static_cast<int>(stop - start);
    LogMessage(log_Warning, "Warning: Invalid UTF8 sequence: result 0x%x last byte 0x%02x str 0x%08x %.*s",
               static_cast<unsigned>(value), lastByte, static_cast<unsigned>(endWord), shown,
               reinterpret_cast<const char*>(start));
    // Skips the rest of a broken sequence so that the next call starts at a byte that may be a
    // lead. A lead from 0xF8 up is not a continuation byte, so there the cursor does not move at
    // all.
    while (available(p) && IsContinuation(*p))
        ++p;
    *cursor = reinterpret_cast<const char*>(p);
    return 0;
}

// Whether the character at p starts a sequence that ends before end.
bool FitsInRange(const char* p, const char* end)
{
    if (p >= end)
        return false;
    int len = SequenceLength(static_cast<unsigned char>(*p));
    return len != 0 && end - p >= len;
}

}  // namespace

UniChar Utf8_decodeNext(const char** cursor) { return Decode(cursor, nullptr); }

UniChar Utf8_decodeNextBounded(const char** cursor, const char* end)
{
    if (!FitsInRange(*cursor, end)) {
        *cursor = end;
        return 0;
    }
    return Decode(cursor, end);
}

// Counts up to the first 0 from the decoder, so an invalid sequence ends the count just as the NUL
// does.
size_t Utf8_charCount(const char* text)
{
    size_t n = 0;
    while (Utf8_decodeNext(&text) != 0)
        ++n;
    return n;
}

size_t Utf8_charCountRange(const char* start, const char* end)
{
    size_t n = 0;
    while (FitsInRange(start, end) && Decode(&start, end) != 0)
        ++n;
    return n;
}

size_t Utf8_countChar(const char* text, UniChar ch)
{
    size_t n = 0;
    for (;;) {
        UniChar c = Utf8_decodeNext(&text);
        // Tested before the comparison, so asking for character 0 gives 0.
        if (c == 0)
            return n;
        if (c == ch)
            ++n;
    }
}

// The index counts characters, not bytes: in "añb" the b is at 2, though its byte offset is 3. An
// invalid sequence takes up one position.
int Utf8_indexOf(const char* text, UniChar ch)
{
    int i = 0;
    while (*text != '\0') {
        const char* before = text;
        UniChar c = Utf8_decodeNext(&text);
        if (c == ch)
            return i;
        // The decoder can stay on a byte it cannot start from; without this check the loop would
        // never end.
        if (text == before)
            break;
        ++i;
    }
    return ch == 0 ? i : -1;
}

int Utf8_lastIndexOf(const char* text, UniChar ch)
{
    int i = 0;
    int last = -1;
    while (*text != '\0') {
        const char* before = text;
        UniChar c = Utf8_decodeNext(&text);
        // Invalid sequences decode to 0 as well, so a search for 0 is kept out here and answered
        // with the final position below.
        if (c == ch && ch != 0)
            last = i;
        if (text == before)
            break;
        ++i;
    }
    return ch == 0 ? i : last;
}

const char* Utf8_skipChars(const char* text, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const char* before = text;
        // Gives the position before the failed step, so the result never passes the NUL and stops
        // at an invalid sequence.
        if (Utf8_decodeNext(&text) == 0)
            return before;
    }
    return text;
}

const char* Utf8_nextLine(const char* text, const char** lineEnd, const char** nextLine)
{
    const char* p = text;
    for (;;) {
        const char* before = p;
        UniChar c = Utf8_decodeNext(&p);
        // The byte at before tells the two meanings of 0 apart. At the real end both outputs point
        // to the NUL; at an invalid sequence nextLine is where the decoder stopped.
        if (c == 0) {
            *lineEnd = before;
            if (*before == '\0') {
                *nextLine = before;
                return text;
            }
            *nextLine = p;
            return nullptr;
        }
        if (c == '\r') {
            *lineEnd = before;
            *nextLine = p;
            return text;
        }
        // In "ab\n\rcd" the line ends at offset 2 and the next one starts at 4, as the pair counts
        // as one break.
        if (c == '\n') {
            *lineEnd = before;
            *nextLine = (*p == '\r') ? p + 1 : p;
            return text;
        }
    }
}

size_t Utf8_toCodePoints(UniChar* array, size_t capacity, const char* text)
{
    if (capacity == 0)
        return 0;
    size_t n = 0;
    // One element is held back for the closing 0, which the returned count leaves out.
    while (n < capacity - 1) {
        UniChar c = Utf8_decodeNext(&text);
        if (c == 0)
            break;
        array[n++] = c;
    }
    array[n] = 0;
    return n;
}

size_t Utf8_toCodePointsRange(UniChar* array, size_t capacity, const char* start, const char* end)
{
    if (capacity == 0)
        return 0;
    size_t n = 0;
    while (n < capacity - 1 && FitsInRange(start, end)) {
        UniChar c = Decode(&start, end);
        if (c == 0)
            break;
        array[n++] = c;
    }
    array[n] = 0;
    return n;
}

int Utf8_encodeChar(char* buffer, size_t size, UniChar ch)
{
    if (ch > 0x7FFFFFFF) {
        LogMessage(log_Warning, "Warning: Invalid or unsupported unicode char (%lu)", static_cast<unsigned long>(ch));
        return 0;
    }
    if (ch < 0x80) {
        if (size < 1)
            return -1;
        buffer[0] = static_cast<char>(ch);
        return 1;
    }
    // The largest value for each length from 2 to 6 bytes. The check above keeps ch within the
    // last limit, so the search ends. Decode accepts at most 4 bytes, so values above 0x1FFFFF
    // cannot be read back.
    static const UniChar kLimit[] = {0x7FF, 0xFFFF, 0x1FFFFF, 0x3FFFFFF, 0x7FFFFFFF};
    static const unsigned char kLead[] = {0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    int len = 2;
    while (ch > kLimit[len - 2])
        ++len;
    if (size < static_cast<size_t>(len))
        return -len;
    // Fills from the last byte backwards, six bits at a time. 0x20AC needs 3 bytes: AC, then 82,
    // and the remaining 2 joins lead 0xE0 to give E2.
    for (int i = len - 1; i > 0; --i) {
        buffer[i] = static_cast<char>(0x80 | (ch & 0x3F));
        ch >>= 6;
    }
    buffer[0] = static_cast<char>(kLead[len - 2] | ch);
    return len;
}

// Works from a count, so a 0 inside the array is written as a NUL byte and does not stop it. The
// result counts the closing NUL, unlike the counts from the decoding side.
size_t Utf8_fromCodePointsN(char* buffer, size_t size, const UniChar* array, size_t n)
{
    if (size == 0)
        return 0;
    size_t avail = size - 1;
    size_t pos = 0;
    for (size_t i = 0; i < n && pos < avail; ++i) {
        int r = Utf8_encodeChar(buffer + pos, avail - pos, array[i]);
        if (r == 0) {
            // The loop condition leaves at least one free byte, so the replacement fits.
            buffer[pos] = '?';
            r = 1;
        } else if (r < 0) {
            // Stops at the first character that does not fit whole, so the output is never cut
            // inside a sequence.
            break;
        }
        pos += static_cast<size_t>(r);
    }
    buffer[pos] = '\0';
    return pos + 1;
}

size_t Utf8_fromCodePointsCounted(char* buffer, size_t size, const UniChar* array, size_t n)
{
    return Utf8_fromCodePointsN(buffer, size, array, n);
}

size_t Utf8_fromCodePoints(char* buffer, size_t size, const UniChar* array)
{
    size_t n = 0;
    while (array[n] != 0)
        ++n;
    return Utf8_fromCodePointsN(buffer, size, array, n);
}

// Leaves out the space, 127 to 160 and the private use range 0xE000 to 0xF8FF. IsTextChar differs
// only in letting space and tab through.
bool IsGraphicChar(UniChar ch)
{
    return (ch >= 33 && ch <= 126) || (ch > 160 && (ch < 0xE000 || ch > 0xF8FF));
}

bool IsTextChar(UniChar ch)
{
    return (ch >= 32 && ch <= 126) || ch == '\t' || (ch > 160 && (ch < 0xE000 || ch > 0xF8FF));
}

// Maps ASCII letters only; é, for example, comes back as it is.
UniChar ToUpperChar(UniChar ch)
{
    return (ch >= 'a' && ch <= 'z') ? ch - 'a' + 'A' : ch;
}

UniChar ToLowerChar(UniChar ch)
{
    return (ch >= 'A' && ch <= 'Z') ? ch - 'A' + 'a' : ch;
}

// Writes all size bytes, filling the rest with NULs. The limit is in bytes, so a long text can be
// cut inside a UTF-8 sequence; "abcdef" with size 4 becomes "abc".
char* CopyStringBounded(char* dest, size_t size, const char* src)
{
    if (size == 0)
        return nullptr;
    size_t i = 0;
    for (; i < size && src[i] != '\0'; ++i)
        dest[i] = src[i];
    for (; i < size; ++i)
        dest[i] = '\0';
    dest[size - 1] = '\0';
    return dest;
}

int CompareStrings(const char* a, const char* b) { return std::strcmp(a, b); }

namespace {

const char* ApplyOffset(const char* text, int16_t* coord, int resolutionFactor, char bar)
{
    if (text[0] != bar)
        return text;
    int bars = 0;
    const char* second = nullptr;
    for (const char* p = text; *p; ++p) {
        // The count runs to the end of the text, so a third bar anywhere makes the whole thing
        // ordinary text.
        if (*p == bar && ++bars == 2)
            second = p;
    }
    if (bars != 2)
        return text;
    // The number as "%d" would read it: blanks, a sign and digits, then the bar.
    char* numEnd = nullptr;
    errno = 0;
    long n = std::strtol(text + 1, &numEnd, 10);
    if (numEnd == text + 1) {
        LogMessage(log_Debug, "\nVariable between delimiters is missing, corrupt, or not an integer: %s\n", text);
        return text;
    }
    // long can be wider than int, so the number is brought into int range before the shift.
    if (n > INT_MAX)
        n = INT_MAX;
    if (n < INT_MIN)
        n = INT_MIN;
    if (n != 0) {
        // Shifting as unsigned keeps negative numbers well defined, and the sum wraps at 16 bits.
        // With a factor of 1, "|-3|Hi" moves 100 to 94 and gives "Hi". A number of 0 only strips
        // the marker.
        unsigned shifted = static_cast<unsigned>(n) << resolutionFactor;
        *coord = static_cast<int16_t>(static_cast<uint16_t>(*coord) + static_cast<uint16_t>(shifted));
    }
    return second + 1;
}

}  // namespace

const char* ApplyTextXOffset(const char* text, int16_t* x) { return ApplyOffset(text, x, ResolutionFactor, '|'); }

const char* ApplyTextYOffset(const char* text, int16_t* y) { return ApplyOffset(text, y, ResolutionFactor, ':'); }
