// One talk on the dialogue screen: its resources, the screen, the input loop
// in which the alien's phrases play with subtitles (the talk segue) and the
// player picks one of up to eight responses, the farewell wait and the
// summary of what was said.
#pragma once

#include <cstdint>
#include <string>

#include "game/ui/input_loop.h"
#include "graphics/text/text_run.h"

using ResponseHandler = void (*)(uint16_t phrase);

struct ResponseEntry {
    uint16_t phrase;
    TextRun run;
    ResponseHandler handler;
    char* ownedText;  // an interpolated copy, or null
    int bottom;       // below its last line, as last drawn
};

constexpr int MAX_RESPONSES = 8;
constexpr int CHOSEN_TEXT_SIZE = 1024;

struct CommSession : MenuLoopState {
    uint16_t introDone;
    uint8_t responseCount;
    uint8_t selected;
    uint8_t firstShown;  // 0xFF: redraw the list from the top
    ResponseEntry responses[MAX_RESPONSES];
    char chosenText[CHOSEN_TEXT_SIZE];
};

// The running conversation's session, or null.
CommSession* CurrentCommSession(void);
bool IsConversationRunning(void);
// Makes a zeroed session current (and forgets it); the conversation runs
// between the two. Tests drive scripts through them without the screen.
void CommSession_begin(CommSession* session);
void CommSession_end(void);
void FreeResponseTexts(CommSession* session);

void RunConversationSession(void);
// The record's portrait, colour table, music and phrase table, with the
// alternates its comm resource flags ask for (a flag is cleared again when
// its alternate is missing or does not load), and their release.
void LoadCommResources(void);
void FreeCommResources(void);
// The colour map a talk is brought in with: the entry the conversation's
// colour-table handle points to. A script that moves the handle to another
// entry before the first speech (a prison tint, an angry face, a dim base)
// is seen in that map; other map numbers a script names count from the
// table's start.
struct StringEntry;
StringEntry* CommFirstColorMap(void);
// Takes the screen as it is as the picture the dialogue screen's intro
// crossfades from, then opens the draw batch the dialogue screen is drawn in.
void BeginTalkScreenBatch(void);
// Refused (with a log line) when eight responses are already offered.
void AddPlayerResponse(uint16_t phrase, ResponseHandler handler, const char* text);
void PlayNpcSpeech(uint16_t track);
bool RunTalkSegue(uint16_t track);
// One pass of the talk segue's input loop: the keys that turn, seek or skip
// the speech and the reading hold between pages. Returns 0 when the speech
// ended (or the wait is over).
struct TalkSegueState : MenuLoopState {
    TimeCount nextTime;
    uint16_t waitTrack;
    bool seekBack;
    bool seeking;
    bool ended;
};
int TalkSegueInput(MenuLoopState* state);
// The wait after a talk's last words: the music fades out and the talk ends
// with the fade, unless cancel (the summary) or left (the speech again)
// starts the fade over.
void RunFarewellWait(void);
void SetCommIntroMode(int mode, uint32_t ticks);
void SetTalkingAnimation(bool on);
void RefreshCommScreen(bool talking);
void RedrawResponseArea(void);
void ShowConversationSummary(void);
// A subtitle page's text as the summary shows it.
std::string SummaryText(const char* subtitle);
void ShowPlayerFeedback(const char* text);
void DrawResponses(CommSession* session);
// The talk-done flag: set once the queued speech has been played.
extern bool g_commTalkDone;
// The music volume while the alien talks.
int TalkingMusicVolume(void);

void InitDialogueEngine(void);
void UninitDialogueEngine(void);
