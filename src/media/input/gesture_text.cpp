// The text form of gestures in the key-binding files:
//   key NAME
//   joystick PORT axis AXIS positive|negative
//   joystick PORT button BUTTON
//   joystick PORT hat HAT left|right|up|down
#include <strings.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/runtime/log.h"
#include "media/input/key_names.h"
#include "media/input/vcontrol.h"

namespace {

// Gesture text is cut to 255 characters before it is split.
constexpr size_t kTextSize = 256;
constexpr size_t kTokenSize = 64;
// Key files are property files; the line is not known here.
constexpr int kUnknownLine = -1;

// Cuts the text into white-space separated tokens of at most 63 characters.
class Tokens {
public:
    explicit Tokens(const char* text)
    {
        // strncpy writes no terminator when the text fills the limit, hence the explicit one.
        std::strncpy(buf_, text, kTextSize - 1);
        buf_[kTextSize - 1] = '\0';
        pos_ = buf_;
    }

    // The next token, "" at the end.
    const char* next()
    {
        while (*pos_ && IsSpace(*pos_))
            ++pos_;
        size_t n = 0;
        while (*pos_ && !IsSpace(*pos_)) {
            // Characters past the limit are consumed but not stored, so an overlong word stays one
            // token instead of spilling into the next.
            if (n < kTokenSize - 1)
                token_[n++] = *pos_;
            ++pos_;
        }
        token_[n] = '\0';
        // The same buffer is returned each time, so a token must be used before the next call
        // overwrites it.
        return token_;
    }

private:
    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

    char buf_[kTextSize];
    char token_[kTokenSize];
    const char* pos_;
};

// Returns false so that parsers can return the call directly. The format supplies the outer
// quotes, which is why lists are passed as "axis', 'button', or 'hat".
bool ExpectedKeyword(const char* expected)
{
    LogMessage(log_Warning, "VControl: Expected '%s' on config file line %d", expected, kUnknownLine);
    return false;
}

// A decimal number that fits an int and has nothing after it.
bool ParseInt(const char* token, int32_t* out)
{
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an older ERANGE would
    // reject a good number.
    errno = 0;
    long v = std::strtol(token, &end, 10);
    // An empty token, as from a missing field, stops at end == token; "3x" fails on the leftover
    // character. The INT limits matter where long is wider than int.
    if (end == token || *end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX) {
        LogMessage(log_Warning, "VControl: Expected integer on config line %d", kUnknownLine);
        return false;
    }
    *out = static_cast<int32_t>(v);
    return true;
}

// Reads the words after "joystick" and writes the gesture only when all the parts it needs have
// parsed. Words after the last needed one are not looked at.
bool ParseJoystick(Tokens* t, VControl_Gesture* g)
{
    int32_t port = 0;
    int32_t number = 0;
    if (!ParseInt(t->next(), &port))
        return false;
    // Points into the token buffer, so each matching branch has to return once it has read further
    // tokens; a later comparison would see a different word.
    const char* kind = t->next();
    if (strcasecmp(kind, "axis") == 0) {
        if (!ParseInt(t->next(), &number))
            return false;
        const char* sign = t->next();
        int32_t polarity = 0;
        if (strcasecmp(sign, "positive") == 0)
            polarity = 1;
        else if (strcasecmp(sign, "negative") == 0)
            polarity = -1;
        else
            return ExpectedKeyword("positive' or 'negative");
        *g = {VCONTROL_AXIS, port, number, polarity};
        return true;
    }
    if (strcasecmp(kind, "button") == 0) {
        if (!ParseInt(t->next(), &number))
            return false;
        *g = {VCONTROL_BUTTON, port, number, 0};
        return true;
    }
    if (strcasecmp(kind, "hat") == 0) {
        if (!ParseInt(t->next(), &number))
            return false;
        const char* dir = t->next();
        int32_t bits = 0;
        if (strcasecmp(dir, "left") == 0)
            bits = kHatLeft;
        else if (strcasecmp(dir, "right") == 0)
            bits = kHatRight;
        else if (strcasecmp(dir, "up") == 0)
            bits = kHatUp;
        else if (strcasecmp(dir, "down") == 0)
            bits = kHatDown;
        else
            return ExpectedKeyword("left', 'right', 'up' or 'down");
        *g = {VCONTROL_HAT, port, number, bits};
        return true;
    }
    return ExpectedKeyword("axis', 'button', or 'hat");
}

// Knows single directions only; a value combining two bits gives null, and the dump is then empty.
const char* HatDirectionName(int32_t bits)
{
    switch (bits) {
    case kHatUp: return "up";
    case kHatRight: return "right";
    case kHatDown: return "down";
    case kHatLeft: return "left";
    default: return nullptr;
    }
}

}  // namespace

// The gesture is defined on every path: null text gives type none silently, while bad text gives
// type none with a warning and a printed line.
void VControl_ParseGesture(VControl_Gesture* gesture, const char* text)
{
    *gesture = {VCONTROL_NONE, 0, 0, 0};
    if (!text)
        return;
    Tokens t(text);
    const char* first = t.next();
    bool ok = false;
    if (strcasecmp(first, "key") == 0) {
        const char* name = t.next();
        SDL_Keycode code = KeyNameToCode(name);
        // KeyNameToCode's 0 is taken as an unknown name.
        if (code == 0) {
            LogMessage(log_Warning, "VControl: Illegal key name '%s' on config file line %d", name, kUnknownLine);
        } else {
            *gesture = {VCONTROL_KEY, code, 0, 0};
            ok = true;
        }
    } else if (strcasecmp(first, "joystick") == 0) {
        ok = ParseJoystick(&t, gesture);
    } else {
        ExpectedKeyword("key' or 'joystick");
    }
    if (!ok) {
        *gesture = {VCONTROL_NONE, 0, 0, 0};
        std::printf("Error parsing %s\n", text);
    }
}

// Writes the form VControl_ParseGesture reads: an axis on port 0, index 1, direction -1 becomes
// "joystick 0 axis 1 negative". A gesture without a text form gives an empty string, and long text
// is cut to the buffer.
void VControl_DumpGesture(char* buffer, size_t size, const VControl_Gesture* g)
{
    if (!buffer || size == 0)
        return;
    switch (g->type) {
    case VCONTROL_KEY:
        std::snprintf(buffer, size, "key %s", KeyCodeToName(g->keyOrPort));
        break;
    case VCONTROL_AXIS:
        std::snprintf(buffer, size, "joystick %d axis %d %s", g->keyOrPort, g->index,
                      g->direction > 0 ? "positive" : "negative");
        break;
    case VCONTROL_BUTTON:
        std::snprintf(buffer, size, "joystick %d button %d", g->keyOrPort, g->index);
        break;
    case VCONTROL_HAT:
        if (const char* dir = HatDirectionName(g->direction)) {
            std::snprintf(buffer, size, "joystick %d hat %d %s", g->keyOrPort, g->index, dir);
            // Leaves the switch; an unnamed direction goes on to the empty string below.
            break;
        }
        buffer[0] = '\0';
        break;
    default:
        buffer[0] = '\0';
        break;
    }
}
