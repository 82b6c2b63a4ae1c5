// The alien's phrases: a phrase number becomes text, voice clip and
// subtitle timestamps on the speech track; Lua expressions in texts are
// interpolated; numbers are spoken by the conversation's number table; the
// robot voice speaks seeded names; responses are composed; and the segue
// says how the talk ends.
#pragma once

#include <cstddef>
#include <cstdint>

struct StringEntry;

// Where spliced speech goes: the track player by default; tests record.
struct CommSpeechOps {
    void (*spliceTrack)(const char* clip, const char* text, const char* timestamps, void (*callback)(int));
    void (*spliceMultiTrack)(const char* const* clips, const char* text);
    // Told of each request to play the queued speech up to a track (null in
    // the game).
    void (*played)(uint16_t track);
};
extern CommSpeechOps g_commSpeech;
CommSpeechOps DefaultCommSpeechOps(void);

// The phrase entry of a 1-based phrase number in the running conversation's
// table, or null (0, beyond the table, or no table).
StringEntry* PhraseEntry(int phrase);
// The phrase's text ("" when it has none or does not exist).
const char* PhraseText(int phrase);

void NpcPhrase(int phrase, void (*callback)(int));
void NpcPhraseNoTimestamps(int phrase);
// format null means "%d".
void NpcNumber(int number, const char* format);

// A list of voice clips for one spoken number.
constexpr int MAX_NUMBER_CLIPS = 32;
struct NumberClips {
    const char* clips[MAX_NUMBER_CLIPS + 1];
    int count;
};
// Speaks a number with the conversation's number table; the clips added.
// clips null: the outermost call, which splices the result.
int SpeakNumber(int number, const char* format, NumberClips* clips);

// The buffer scripts compose response texts in.
constexpr size_t SHARED_PHRASE_BUF_SIZE = 2048;
extern char shared_phrase_buf[SHARED_PHRASE_BUF_SIZE];
// ComposeResponse(buffer, size, phrase1, text1, phrase2, text2, ...): the
// text of each phrase followed by its text argument; the list ends after a
// pair whose text is null or before a phrase number 0xFFFF. A result longer
// than the buffer is cut (and logged); the buffer is always terminated.
// Returns false when it was cut.
bool ComposeResponse(char* buffer, size_t size, ...);

enum Segue : int { SEGUE_PEACE = 0, SEGUE_HOSTILE = 1, SEGUE_VICTORY = 2, SEGUE_DEFEAT = 3 };
void SetConversationSegue(int kind);
int GetConversationSegue(void);

int PhraseIdByName(const char* name);
const char* PhraseNameById(int phrase);
// Empties the phrase's text (the phrase stays, silent and not offered).
void DisablePhrase(int phrase);
bool IsPhraseEnabled(int phrase);

// The robot voice of the seeded star map.
constexpr int ROBOT_TRACK_SLOTS = 11;
extern int16_t g_robotTracks[ROBOT_TRACK_SLOTS];
void ClearRobotTracks(void);
void AddRobotTrack(int16_t slot);
const char* SkipInterpolation(const char* text);
bool CallsSeededFunction(const char* start, const char* end);
// Copies the next chunk of text (interpolated) into out (at most
// MAX_INTERPOLATED characters); where the following chunk starts, or null.
constexpr size_t MAX_INTERPOLATED = 8192;
const char* SpliceInterpolatedPhrase(char* out, const char* text);
void MakeSubclipName(char* out, size_t size, const char* clip, int n);
// Frees the robot phrase table (at program end).
void FreeRobotPhrases(void);
