// The machinery that turns argument texts and configuration keys into option
// values: option slots with their given-on-the-command-line flag, the value
// parsers with their messages, the configuration readers and the buffer of
// collected error messages.
#pragma once

#include <cstddef>
#include <cstdint>

// One option's value and whether the command line set it. Integer options use
// `value`, volumes and gamma use `real`.
struct OptionSlot {
    int32_t value;
    float real;
    uint8_t given;
};

// A {name, value} pair of a choice list; a list ends with a null name.
struct ChoiceEntry {
    const char* name;
    int32_t value;
};

extern const ChoiceEntry kLookChoices[];
extern const ChoiceEntry kAudioQualityChoices[];
extern const ChoiceEntry kSoundDriverChoices[];
extern const ChoiceEntry kBattleZoomChoices[];
extern const ChoiceEntry kScalerChoices[];
extern const ChoiceEntry kAccelChoices[];

// Exact, case-sensitive lookup; null when the name is not in the list.
const ChoiceEntry* FindChoice(const ChoiceEntry* list, const char* name);

// Collected messages of a bad command line, newline-separated.
constexpr size_t OPTION_ERRORS_SIZE = 512;
extern char g_optionErrors[OPTION_ERRORS_SIZE];

void ClearOptionErrors(void);
// Appends a printf-like message; what does not fit is cut.
void AppendOptionError(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Value parsers for command-line arguments. `label` names the value in the
// messages.
int ParseIntOption(const char* text, int32_t* out, const char* label);
bool ParseVolumeArg(OptionSlot* slot, const char* text, const char* label);
bool ParseChoiceOption(OptionSlot* slot, const char* text, const ChoiceEntry* list);
// Gamma from the command line: a number from kMinGamma to kMaxGamma.
inline constexpr double kMinGamma = 0.4, kMaxGamma = 2.5;
bool ParseGammaArg(OptionSlot* slot, const char* text);
bool ParseResolutionArg(const char* text, int32_t* width, int32_t* height);

// Configuration readers. Each does nothing when the command line gave the
// option; keys of another type are ignored.
void ReadBoolConfig(OptionSlot* slot, const char* key);
void ReadChoiceBoolConfig(OptionSlot* slot, const char* key, int32_t valueIfTrue, int32_t valueIfFalse);
void ReadChoiceConfig(OptionSlot* slot, const char* key, const ChoiceEntry* list);
void ReadVolumeConfig(OptionSlot* slot, const char* key);
void ReadDeadZoneConfig(OptionSlot* slot, const char* key);
// Plain integer key: true when the value was taken.
bool ReadIntConfig(OptionSlot* slot, const char* key);
