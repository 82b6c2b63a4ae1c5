// The presentation player: scripts of drawing, text, music and timing
// commands stored as string tables (one command line per entry), and video
// presentations, played by resource key inside the common input loop.
#pragma once

#include <cstdint>

#include "core/runtime/timing.h"
#include "game/ui/input_loop.h"
#include "graphics/frames/geometry.h"
#include "graphics/text/text_run.h"
#include "media/sound/music_speech.h"

struct Drawable;
struct Font;
struct Frame;
struct GraphicsContext;
struct StringEntry;

constexpr int PRESENTATION_FONTS = 5;
constexpr int PRESENTATION_TEXT_LINES = 15;
constexpr int PRESENTATION_MAX_STATS = 8;
// CALL may nest this deep; a deeper CALL is refused.
constexpr int PRESENTATION_MAX_CALL_DEPTH = 8;

struct PresentationState {
    MenuInputFunc inputFunc;
    TimeCount syncBase;
    TimeCount lastSync;
    TimeCount waitUntil;
    int waitInterruptible;
    StringEntry* cursor;
    Font* fonts[PRESENTATION_FONTS];
    Frame* animFrame;
    MusicHandle* music;
    int batching;
    Frame* flagshipPicture;  // of DRAW SIS, composed once
    Frame* rotatedFrame;
    int rotatedSourceKind;
    int rotatedAngle;
    uint16_t commandIndex;
    Color textFadeColour;
    Color textColour;
    Color textBackColour;
    int textVAlign;
    int textEffect;
    Rect clip;
    Rect textRegion;
    TextRun textLines[PRESENTATION_TEXT_LINES];
    uint16_t textLineCount;
    char buffer[514];
    int movieFrame;
    int movieLastFrame;
    int movieFrameTime;
    Rect statBox;
    uint16_t statCount;
    Rect frameRect;
    uint16_t lastDrawnIndex;
    int frameDrawn;
    int skipped;
    // Of this player: the lines of the last TFI (the text runs point here),
    // the entry count and the CALL depth.
    char textStore[512];
    uint16_t commandCount;
    int callDepth;
    TimeCount sleepTicks;
};

// Plays the presentation of the key: 1 when a script or video played, 0
// when there was nothing to play.
int ShowPresentation(const char* key);
// Plays a script whose first entry is given; 0 for no script.
int RunPresentationScript(StringEntry* firstEntry);
int PresentationInput(MenuLoopState* state);

// For tests and nested scripts: sets up the state of a script (without
// running it) and frees what it holds afterwards.
void Presentation_begin(PresentationState* state, StringEntry* firstEntry, int callDepth);
void Presentation_end(PresentationState* state);

// Whether a path from a script stays inside the content tree: relative,
// without "..", drive letters or backslashes.
bool IsContentTreePath(const char* path);
// Milliseconds to ticks for a fade: clamped to 0..32767 ticks (about 39 s),
// the range of the fade's signed 16-bit tick count.
int16_t FadeTicksFromMs(long long ms);
