// The dialogue screen's geometry, subtitles and response lines: wrapping and
// drawing text, following the speech track's subtitle pages, custom
// subtitle positions, the computer font for phrase ranges, and the dark mode
// in which everything around the subtitles fades to black.
#pragma once

#include <cstdint>

#include "graphics/frames/geometry.h"

struct TextRun;
struct GraphicsContext;
struct Drawable;

// The layout values for the current screen size, resolution factor and
// window type (window-relative unless said otherwise).
struct CommGeometry {
    int s;           // resolution factor
    int u;           // 1 << s
    int W, H;        // screen size
    int w;           // 1 in the framed look (window type 1)
    int f;           // the frame of the framed look
    int b;           // w << s
    int x0, y0;      // window origin on the screen
    int A;           // window width
    int windowHeight;
    int portraitHeight;
    int hs;          // slider strip height
};
CommGeometry GetCommGeometry(void);
bool IsSpeechAvailable(void);

// The six layout rectangles (screen coordinates): above, left and right of
// the window, below it, the slider strip and the response area.
constexpr int COMM_LAYOUT_RECTS = 6;
extern Rect g_commLayout[COMM_LAYOUT_RECTS];
void ComputeCommLayout(void);
void ResetCommLayout(bool on);

// Fits one line of the run's text into width: sets the run's count and
// *next to where the following line starts. True when this line ends the
// text. A word wider than the line is broken where it stops fitting.
bool WrapTextLine(TextRun* run, const char** next, int width, uint16_t maxCount);

// Kinds of DrawCommText.
enum : int {
    COMM_TEXT_SUBTITLE = 1,
    COMM_TEXT_SELECTED = -1,
    COMM_TEXT_UNSELECTED = -2,
    COMM_TEXT_ERASED = -3,
    COMM_TEXT_PLAYER = -4,
};
int DrawCommText(int kind, TextRun* run);
// The width response lines wrap at.
int ResponseLineWidth(void);

void CheckSubtitleChange(void);
void UpdateCommGraphics(void);
void RequestSubtitleRedraw(void);
// Forgets the subtitle shown (the next check draws the current one anew).
void ResetSubtitleState(void);
// Shows a text as the current subtitle page (as a page change would).
void SetShownSubtitle(const char* text);

// The subtitle overlay: a context drawing into a portrait-sized frame whose
// colour key (0, 0, 8) lets the portrait through.
void CreateSubtitleOverlay(void);
void DestroySubtitleOverlay(void);

// Where subtitles go: the record's baseline and alignment unless a custom
// location matches the current page.
struct CustomSubtitleLocation {
    uint16_t chunkIndex;
    int16_t x, y;
    int align;
    CustomSubtitleLocation* next;
};
void SetSubtitleLocation(Point baseline, int align);
void AddCustomSubtitleLocation(uint16_t index, uint32_t packedPoint, int align);
void FreeCustomSubtitleLocations(void);
const CustomSubtitleLocation* FindCustomSubtitleLocation(int index);

void SetAltFontPhraseRange(int firstTrack, int endTrack);
void ClearAltFontPhraseRange(void);
void ApplyAltFontRange(int index);

void SetCommDarkMode(bool on);
bool IsCommDarkMode(void);
void StepCommDarkFade(void);
// Scripts ask for the response area to darken too.
void SetDarkResponseArea(bool on);
bool IsDarkResponseArea(void);

void ClearResponseArea(void);
void DrawResponseAreaFrame(const Rect* rect);

// The next time the portrait and subtitles are due for a refresh.
extern uint32_t g_nextCommGraphicsTime;

struct Font;
// The contexts and fonts of the running conversation.
extern GraphicsContext* g_commPortraitContext;
extern Font* g_commPlayerFont;
extern Font* g_commComputerFont;
