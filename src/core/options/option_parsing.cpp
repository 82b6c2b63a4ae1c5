/*
 * Turns argument texts and configuration keys into option values. The slot parsers store a result
 * and set `given`, and the readers leave a slot alone once `given` is set, so the command line has
 * to be handled before the configuration if it is to win. Names go through FindChoice,
 * whole-number arguments through ParseWholeNumber, and both volume paths through
 * VolumeFromPercent. The number, gamma and resolution parsers collect their messages in the shared
 * g_optionErrors, which keeps growing until ClearOptionErrors empties it.
 */
#include "core/options/option_parsing.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/options/config_source.h"

const ChoiceEntry kLookChoices[] = {{"pc", 2}, {"3do", 1}, {nullptr, 0}};
const ChoiceEntry kAudioQualityChoices[] = {{"low", 4}, {"medium", 2}, {"high", 1}, {nullptr, 0}};
// "none" and "nosound" both give 1, so the two spellings cannot be told apart after the lookup.
const ChoiceEntry kSoundDriverChoices[] = {
    {"openal", 2}, {"mixsdl", 0}, {"none", 1}, {"nosound", 1}, {nullptr, 0}};
const ChoiceEntry kBattleZoomChoices[] = {{"smooth", 3},   {"3do", 3},     {"step", 0}, {"pc", 0},
                                          {"bilinear", 2}, {"nearest", 1}, {nullptr, 0}};
// Each real scaler has a bit of its own, while "none" and "no" give 0, which sets no bit.
const ChoiceEntry kScalerChoices[] = {{"bilinear", 0x08}, {"biadapt", 0x10}, {"biadv", 0x20},
                                      {"triscan", 0x40},  {"hq", 0x80},      {"none", 0},
                                      {"no", 0},          {nullptr, 0}};
const ChoiceEntry kAccelChoices[] = {{"mmx", 2},  {"sse", 3},    {"3dnow", 4},
                                     {"none", 1}, {"detect", 0}, {nullptr, 0}};

const ChoiceEntry* FindChoice(const ChoiceEntry* list, const char* name)
{
    if (!name)
        return nullptr;
    // The null name is the only stop, so a list without that last entry would be read past its
    // end.
    for (; list->name; ++list) {
        if (std::strcmp(list->name, name) == 0)
            return list;
    }
    return nullptr;
}

char g_optionErrors[OPTION_ERRORS_SIZE];

void ClearOptionErrors(void) { g_optionErrors[0] = '\0'; }

void AppendOptionError(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    size_t len = std::strlen(g_optionErrors);
    if (len == 0) {
        std::vsnprintf(g_optionErrors, OPTION_ERRORS_SIZE, fmt, args);
    } else if (len < OPTION_ERRORS_SIZE - 1) {
        // The newline replaces the old terminator and the message starts behind it. With len 100
        // it goes to offset 101 with 411 bytes left, terminator included. A full buffer drops
        // further messages.
        g_optionErrors[len] = '\n';
        std::vsnprintf(g_optionErrors + len + 1, OPTION_ERRORS_SIZE - 1 - len, fmt, args);
    }
    va_end(args);
    g_optionErrors[OPTION_ERRORS_SIZE - 1] = '\0';
}

// strtol over the whole text; a number beyond 32 bits saturates, as a 32-bit
// long would, so that it cannot wrap into a valid range.
static int ParseWholeNumber(const char* text, long* out, const char* label)
{
    if (!text || !*text) {
        AppendOptionError("Error: Invalid value for '%s'.", label);
        return -1;
    }
    char* end;
    errno = 0;
    long n = std::strtol(text, &end, 10);
    if (*end != '\0') {
        AppendOptionError("Error: Junk characters in argument '%s'.", label);
        return -1;
    }
    // Where long has 64 bits, "5000000000" becomes 2147483647 here instead of wrapping to
    // 705032704 in the caller's cast.
    if (n > INT32_MAX)
        n = INT32_MAX;
    else if (n < INT32_MIN)
        n = INT32_MIN;
    *out = n;
    return 0;
}

int ParseIntOption(const char* text, int32_t* out, const char* label)
{
    long n;
    if (ParseWholeNumber(text, &n, label) != 0)
        return -1;
    *out = static_cast<int32_t>(n);
    return 0;
}

// Clamps a percentage to 0..100 and scales it to 0.0..1.0: 35 gives 0.35, -5 gives 0.0 and 250
// gives 1.0.
static float VolumeFromPercent(long n)
{
    if (n < 0)
        return 0.0f;
    if (n > 100)
        return 1.0f;
    return static_cast<float>(n) / 100.0f;
}

bool ParseVolumeArg(OptionSlot* slot, const char* text, const char* label)
{
    long n;
    if (ParseWholeNumber(text, &n, label) != 0)
        return false;
    slot->real = VolumeFromPercent(n);
    slot->given = 1;
    return true;
}

// An unknown or null name clears `given` but keeps the old value, so a configuration reader may
// still fill the slot. No message is added here; the caller learns of the failure from the result
// alone.
bool ParseChoiceOption(OptionSlot* slot, const char* text, const ChoiceEntry* list)
{
    const ChoiceEntry* e = FindChoice(list, text);
    if (!e) {
        slot->given = 0;
        return false;
    }
    slot->value = e->value;
    slot->given = 1;
    return true;
}

bool ParseGammaArg(OptionSlot* slot, const char* text)
{
    static const char kLabel[] = "gamma correction";
    if (!text || !*text) {
        AppendOptionError("Error: Invalid value for '%s'.", kLabel);
        return false;
    }
    char* end;
    // strtod also accepts "nan", which is neither below kMinGamma nor above kMaxGamma, so the
    // finite test has to come before the range test.
    double g = std::strtod(text, &end);
    if (*end != '\0') {
        AppendOptionError("Error: Junk characters in argument '%s'.", kLabel);
        return false;
    }
    // "nan", "inf" and numbers beyond a float are no gamma.
    if (!std::isfinite(g) || std::fabs(g) > 3.0e38) {
        AppendOptionError("Error: Invalid value for '%s'.", kLabel);
        return false;
    }
    // The setup menu's gamma slider spans the same range: below it the
    // picture is all but black, above it all but white.
    if (g < kMinGamma || g > kMaxGamma) {
        AppendOptionError("Error: Gamma correction has to be between %.1f and %.1f (1.0 changes nothing).",
                          kMinGamma, kMaxGamma);
        return false;
    }
    slot->real = static_cast<float>(g);
    slot->given = 1;
    return true;
}

// The outputs are written only after both numbers were read. Window size limits are not checked
// here, so negative or zero sizes reach the caller.
bool ParseResolutionArg(const char* text, int32_t* width, int32_t* height)
{
    // Read as long, which the C runtime saturates, so that a number beyond 32
    // bits cannot wrap.
    long w, h;
    if (!text || std::sscanf(text, "%ldx%ld", &w, &h) != 2) {
        AppendOptionError("Error: invalid argument specified as resolution.");
        return false;
    }
    *width = static_cast<int32_t>(std::clamp<long>(w, INT32_MIN, INT32_MAX));
    *height = static_cast<int32_t>(std::clamp<long>(h, INT32_MIN, INT32_MAX));
    return true;
}

// `given` is set here too, so when two keys feed one slot, the first one read wins.
void ReadBoolConfig(OptionSlot* slot, const char* key)
{
    const ConfigSource& src = ConfigSource_current();
    if (slot->given || !src.isBool(key))
        return;
    slot->value = src.getBool(key) ? 1 : 0;
    slot->given = 1;
}

void ReadChoiceBoolConfig(OptionSlot* slot, const char* key, int32_t valueIfTrue, int32_t valueIfFalse)
{
    const ConfigSource& src = ConfigSource_current();
    if (slot->given || !src.isBool(key))
        return;
    slot->value = src.getBool(key) ? valueIfTrue : valueIfFalse;
    slot->given = 1;
}

void ReadChoiceConfig(OptionSlot* slot, const char* key, const ChoiceEntry* list)
{
    const ConfigSource& src = ConfigSource_current();
    if (slot->given || !src.isString(key))
        return;
    const ChoiceEntry* e = FindChoice(list, src.getString(key));
    if (e) {
        slot->value = e->value;
        slot->given = 1;
    } else {
        slot->given = 0;
    }
}

void ReadVolumeConfig(OptionSlot* slot, const char* key)
{
    const ConfigSource& src = ConfigSource_current();
    if (slot->given || !src.isInt(key))
        return;
    slot->real = VolumeFromPercent(src.getInt(key));
    slot->given = 1;
}

void ReadDeadZoneConfig(OptionSlot* slot, const char* key)
{
    const ConfigSource& src = ConfigSource_current();
    if (slot->given || !src.isInt(key))
        return;
    // The cast turns negative numbers into large ones, so one comparison checks both ends: 32767
    // is kept, while 32768 and -1 (4294967295 unsigned) both give 6881.
    uint32_t n = static_cast<uint32_t>(src.getInt(key));
    slot->value = n < 0x8000 ? static_cast<int32_t>(n) : 6881;
    slot->given = 1;
}

// Unlike the other readers, this one leaves `given` as it was and reports through its result, so a
// later reader can still replace the value.
bool ReadIntConfig(OptionSlot* slot, const char* key)
{
    const ConfigSource& src = ConfigSource_current();
    if (slot->given || !src.isInt(key))
        return false;
    slot->value = src.getInt(key);
    return true;
}
