/*
 * Works out the conversation screen's rectangles, wraps and draws its text, and fades the
 * surroundings to black in dark mode. Subtitles are drawn once into an off-screen overlay and
 * stamped over the portrait from there. CheckSubtitleChange follows the sound track's text and
 * picks its place and font flags, and UpdateCommGraphics then steps the animations and stamps the
 * text. Both share g_subtitle, where drawnText tells whether the overlay can be used again. Sizes
 * come from GetCommGeometry, scaled by the resolution factor.
 */
#include "game/comm/comm_layout.h"

#include <cstring>

#include "core/options/option_globals.h"
#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/runtime/timing.h"
#include "core/startup/startup_globals.h"
#include "core/text/utf8.h"
#include "game/comm/conversation_data.h"
#include "game/comm/oscilloscope.h"
#include "game/comm/portrait_animation.h"
#include "game/ui/activity_label.h"
#include "game/ui/bevel_box.h"
#include "game/state/game_activity.h"
#include "game/state/kernel_globals.h"
#include "game/ui/screen_frame.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/text/alt_font_text.h"
#include "graphics/text/font.h"
#include "graphics/text/text_run.h"
#include "media/sound/track_player.h"

// In order: the top strip, left strip, right strip, bottom strip, the strip under the portrait,
// and the response area. The portrait itself is in none of them. All are zero while the layout is
// off.
Rect g_commLayout[COMM_LAYOUT_RECTS];
uint32_t g_nextCommGraphicsTime = 0;
GraphicsContext* g_commPortraitContext = nullptr;
Font* g_commPlayerFont = nullptr;
Font* g_commComputerFont = nullptr;

namespace {

// Overlay pixels of this colour are left out when it is stamped. It differs from pure black, so
// black text or outlines still show.
constexpr Color kOverlayKey{0, 0, 8, 255};

struct SubtitleState {
    const char* shown;           // the track's page text last followed
    const char* drawnText;       // the text in the overlay
    // Handed back by DrawCommText when it only stamps the finished overlay, so callers get the
    // same y either way.
    int drawnBottom;
    // Stays set until UpdateCommGraphics has drawn, and also makes CheckSubtitleChange look up the
    // place again.
    bool redraw;
    Point location;
    int align;
    CustomSubtitleLocation* customs;
    // Points into the `customs` list, or is null for the default place; it must be cleared
    // whenever the list is freed.
    const CustomSubtitleLocation* current;
};
SubtitleState g_subtitle{};

GraphicsContext* g_subtitleContext = nullptr;
Drawable* g_subtitleOverlay = nullptr;

// Subtitle chunk indexes, with `first` inside the range and `last` just past it.
struct AltFontRange {
    bool on;
    int first, last;
};
AltFontRange g_altRange{false, -1, -1};

struct DarkState {
    bool on;
    // Runs from 1 to 50 while fading; 51 means the fade is finished.
    int step;
    TimeCount nextStep;
    bool responseArea;
};
DarkState g_dark{};

// Both tables are indexed by the fade step, up to 15. StepCommDarkFade takes only red, green and
// blue from them and sets the alpha to 255 itself.
const Color kDarkText[16] = {
    {0, 255, 16, 0},   {0, 255, 32, 0},   {0, 255, 48, 0},   {0, 255, 64, 0},   {0, 255, 80, 0},   {0, 255, 96, 0},
    {8, 255, 112, 0},  {16, 255, 128, 0}, {24, 255, 144, 0}, {32, 255, 160, 0}, {40, 255, 176, 0}, {48, 255, 192, 0},
    {56, 255, 208, 0}, {64, 255, 224, 0}, {72, 255, 240, 0}, {85, 255, 255, 0}};
const Color kDarkOutline[16] = {
    {224, 154, 20, 0}, {210, 135, 20, 0}, {196, 126, 20, 0}, {182, 117, 20, 0}, {168, 108, 20, 0}, {154, 99, 20, 0},
    {140, 90, 20, 0},  {126, 81, 20, 0},  {112, 72, 7, 0},   {98, 63, 7, 0},    {84, 54, 7, 0},    {70, 45, 0, 0},
    {56, 36, 0, 0},    {42, 27, 0, 0},    {28, 18, 0, 0},    {0, 0, 0, 0}};

Rect MakeRect(int x, int y, int w, int h)
{
    return Rect{{static_cast<int16_t>(x), static_cast<int16_t>(y)}, {static_cast<int16_t>(w), static_cast<int16_t>(h)}};
}

// The width of the run's first `count` characters with the current font.
int MeasureWidth(const TextRun* run, uint16_t count)
{
    // Scratch space for GetTextExtent, shared by all calls; the advances are not kept.
    static uint8_t advances[1024];
    // Works on a copy, so the caller's run keeps its own count.
    TextRun copy = *run;
    copy.count = count;
    Rect r{};
    if (!GetTextExtent(&copy, &r, advances, sizeof advances))
        return 0;
    return r.extent.width;
}

// The computer font is used only while TALK_NONE is set, which ApplyAltFontRange does for chunks
// inside the range.
Font* SubtitleFont(void)
{
    if (CurrentConversation.id == CONV_PLIM && g_optPlimCompFont && g_commComputerFont &&
        (CurrentConversation.talking.flags & TALK_NONE))
        return g_commComputerFont;
    return CurrentConversation.font;
}

// The lines the text wraps into at the width.
int CountLines(const char* text, int width)
{
    int lines = 0;
    const char* p = text;
    // Empty text gives 0 lines, and the cap of 1000 ends the loop whatever the text. DrawCommText
    // must wrap with the same width and font, or its vertical alignment will be off.
    while (p && *p && lines < 1000) {
        TextRun run{{0, 0}, p, ALIGN_LEFT, 0xFFFF};
        const char* next = nullptr;
        const bool last = WrapTextLine(&run, &next, width, 0xFFFF);
        ++lines;
        if (last)
            break;
        p = next;
    }
    return lines;
}

void DrawBullet(const TextRun* run, Color colour)
{
    // The mark sits 8 scaled pixels left of the text's baseline point, so the text itself does not
    // move.
    const int u = 1 << ResolutionFactor;
    // A font without the bullet gets a hyphen in its place.
    const char* mark = CurrentFont && !FindGlyph(CurrentFont, 0x2022) ? "-" : "\xE2\x80\xA2";
    TextRun bullet{{static_cast<int16_t>(run->baseline.x - 8 * u), run->baseline.y}, mark, ALIGN_LEFT, 0xFFFF};
    SetForegroundColor(colour);
    DrawTextRun(&bullet);
}

}  // namespace

bool IsSpeechAvailable(void) { return g_optSpeech && g_voicePackOn; }

// At scale 0 on a 320 by 240 screen with WindowType 1, f is 16 and b is 1, which gives x0 23, y0
// 26, A 210 and windowHeight 195.
CommGeometry GetCommGeometry(void)
{
    CommGeometry g{};
    g.s = ResolutionFactor;
    g.u = 1 << g.s;
    g.W = ScreenWidth;
    g.H = ScreenHeight;
    g.w = WindowType == 1 ? 1 : 0;
    g.f = g.w * (16 << g.s);
    g.b = g.w << g.s;
    g.x0 = (6 << g.s) + g.b + g.f;
    g.y0 = (9 << g.s) + g.b + g.f;
    g.A = g.W - (64 << g.s) - (13 << g.s) - g.b - 2 * g.f;
    g.windowHeight = g.H - (13 << g.s) - 2 * g.f;
    g.portraitHeight = 107 << g.s;
    // The strip under the portrait is 4 scaled pixels high instead of 15 for WindowType 0, or
    // without speech when smooth scrolling is 2.
    const bool thin = WindowType == 0 || (!IsSpeechAvailable() && g_optSmoothScroll == 2);
    g.hs = thin ? 4 << g.s : 15 << g.s;
    return g;
}

// The strips must be computed again after a change to the window type, screen size or speech
// options, because the rectangles are stored and not derived on use.
void ComputeCommLayout(void)
{
    const CommGeometry g = GetCommGeometry();
    g_commLayout[0] = MakeRect(0, 0, g.x0 + g.A, g.y0);
    g_commLayout[1] = MakeRect(0, g.y0, g.x0, g.H - g.y0);
    g_commLayout[2] = MakeRect(g.x0 + g.A, 0, g.W - g.x0 - g.A, g.H);
    g_commLayout[3] = MakeRect(g.x0, g.y0 + g.windowHeight, g.A, g.H - g.y0 - g.windowHeight);
    g_commLayout[4] = MakeRect(g.x0, g.y0 + g.portraitHeight, g.A, g.hs);
    g_commLayout[5] = MakeRect(g.x0, g.y0 + g.portraitHeight + g.hs, g.A, g.windowHeight - g.portraitHeight - g.hs);
}

// Zeroed rectangles have no width, and StepCommDarkFade skips those.
void ResetCommLayout(bool on)
{
    if (on)
        ComputeCommLayout();
    else
        std::memset(g_commLayout, 0, sizeof g_commLayout);
}

// Sets run->count to the characters of one line and `next` to where the following line starts.
// Returns true when no text is left. A line must be strictly narrower than `width`. If "go home "
// fits but "go home now" does not, the count is 8, `next` points at "now" and the result is false.
bool WrapTextLine(TextRun* run, const char** next, int width, uint16_t maxCount)
{
    const char* start = run->text;
    const char* p = start;
    uint16_t count = 0;
    uint16_t fitCount = 0;
    const char* fitNext = nullptr;
    for (;;) {
        const char* before = p;
        const UniChar ch = Utf8_decodeNext(&p);
        // A line break is not counted in the line, and a carriage return with a newline after it
        // is one break. Text that ends in a break gives no extra empty line.
        if (ch == 0 || ch == '\n' || ch == '\r') {
            const char* after = ch == 0 ? nullptr : p;
            if (ch == '\r' && after && *after == '\n')
                ++after;
            // An empty line is accepted at any width, so blank lines always move on.
            if (MeasureWidth(run, count) < width || count == 0) {
                run->count = count;
                *next = after;
                return after == nullptr || *after == '\0';
            }
            break;
        }
        ++count;
        // The count includes the space, so the next line starts at a word. Reaching maxCount is
        // treated as a possible break too, even inside a word.
        if (ch == ' ' || count == maxCount) {
            if (MeasureWidth(run, count) < width) {
                // Remembers the last break that fitted, to fall back on once a later word is too
                // wide.
                fitCount = count;
                fitNext = p;
                if (count == maxCount) {
                    run->count = count;
                    *next = p;
                    return *p == '\0';
                }
                continue;
            }
            break;
        }
        (void)before;
    }
    if (fitNext) {
        run->count = fitCount;
        *next = fitNext;
        return false;
    }
    // A single word wider than the line: take as many of its characters as
    // fit, at least one, so that every line makes progress.
    uint16_t n = 1;
    // Counts characters and not bytes, so a multi-byte character is never split.
    const char* cut = Utf8_skipChars(start, 1);
    while (*cut && *cut != ' ' && *cut != '\n' && *cut != '\r' && MeasureWidth(run, static_cast<uint16_t>(n + 1)) < width) {
        ++n;
        cut = Utf8_skipChars(start, n);
    }
    run->count = n;
    *next = cut;
    return *cut == '\0';
}

// Equals A from GetCommGeometry less the arrow's width and 14 scaled pixels. At scale 0, an A of
// 243 and an arrow 10 wide leave 219.
int ResponseLineWidth(void)
{
    const CommGeometry g = GetCommGeometry();
    int arrow = 0;
    // The arrow is frame 6, so the set must reach that index; otherwise no room is kept for it.
    if (KernelFrames[FRAME_ACTIVITY] && KernelFrames[FRAME_ACTIVITY]->maxIndex >= 6)
        arrow = KernelFrames[FRAME_ACTIVITY]->frames[6].extent.width;
    return g.W - arrow - (64 << g.s) - (13 << g.s) - (8 << g.s) - (2 << g.s) - (4 << g.s) - g.b - 2 * g.f;
}

void CreateSubtitleOverlay(void)
{
    const CommGeometry g = GetCommGeometry();
    // Frees an earlier overlay first, so this can be called again after the geometry has changed.
    DestroySubtitleOverlay();
    g_subtitleContext = CreateGraphicsContext();
    g_subtitleOverlay = NewDrawable(0, g.A, g.portraitHeight, 1);
    if (!g_subtitleContext || !g_subtitleOverlay)
        return;
    SetFrameColorKey(&g_subtitleOverlay->frames[0], kOverlayKey);
    GraphicsContext* old = SetGraphicsContext(g_subtitleContext);
    // The context keeps its target frame and background colour, so DrawCommText only has to select
    // it and clear to get an empty, see-through overlay.
    SetForegroundFrame(&g_subtitleOverlay->frames[0]);
    SetBackgroundColor(kOverlayKey);
    ClearDrawableArea();
    SetGraphicsContext(old);
    g_subtitle.drawnText = nullptr;
}

void DestroySubtitleOverlay(void)
{
    // The context goes first, since the frame it draws to belongs to the overlay.
    if (g_subtitleContext)
        DestroyGraphicsContext(g_subtitleContext);
    if (g_subtitleOverlay)
        DeleteDrawable(g_subtitleOverlay);
    g_subtitleContext = nullptr;
    g_subtitleOverlay = nullptr;
    g_subtitle.drawnText = nullptr;
}

// Draws the wrapped text and returns the y for the line after it. A subtitle goes through the
// overlay and ends up in the caller's context; the other kinds are drawn straight into the current
// context.
int DrawCommText(int kind, TextRun* run)
{
    const CommGeometry g = GetCommGeometry();
    const bool subtitle = kind == COMM_TEXT_SUBTITLE;
    GraphicsContext* callerContext = nullptr;
    Font* oldFont = nullptr;
    int width;
    int y = run->baseline.y;
    if (subtitle) {
        // Compares pointers, not characters. The same text at a new place or in new colours is
        // laid out again only after RequestSubtitleRedraw has cleared drawnText.
        if (run->text == g_subtitle.drawnText && g_subtitleOverlay) {
            Stamp st{{0, 0}, &g_subtitleOverlay->frames[0]};
            PutStamp(&st);
            return g_subtitle.drawnBottom;
        }
        if (!g_subtitleContext)
            return y;
        callerContext = SetGraphicsContext(g_subtitleContext);
        ClearDrawableArea();
        g_subtitle.drawnText = run->text;
        oldFont = SelectFont(SubtitleFont());
        width = CurrentConversation.textWidth;
        if (CurrentConversation.textValign != VALIGN_TOP) {
            uint16_t leading = 0;
            GetFontLeading(&leading);
            const int lines = CountLines(run->text, width);
            // With three lines, a leading of 10 and y 50, bottom alignment starts the block at 20
            // and middle alignment at 35. A block that would start above the overlay starts at 0.
            const int shift = CurrentConversation.textValign == VALIGN_BOTTOM ? lines * leading : lines * leading / 2;
            y -= shift;
            if (y < 0)
                y = 0;
        }
        // The placement gives the top of the block: its first line sits one
        // leading below.
        uint16_t firstLeading = 0;
        GetFontLeading(&firstLeading);
        y += firstLeading;
    } else {
        width = ResponseLineWidth();
        Color colour{};
        const bool dark = g_dark.on;
        switch (kind) {
        case COMM_TEXT_SELECTED: colour = dark ? Color{85, 85, 255, 255} : Color{214, 214, 214, 255}; break;
        case COMM_TEXT_UNSELECTED: colour = dark ? Color{0, 0, 170, 255} : Color{0, 165, 165, 255}; break;
        case COMM_TEXT_ERASED: colour = dark ? Color{0, 0, 0, 255} : Color{0, 0, 165, 255}; break;
        default: colour = GetForegroundColor(); break;
        }
        // The player's own text has no bullet and takes the foreground colour the caller has set.
        if (kind != COMM_TEXT_PLAYER)
            DrawBullet(run, colour);
        SetForegroundColor(colour);
    }
    uint16_t leading = 0;
    GetFontLeading(&leading);
    // Lines at or below this y are not drawn but still advance y, so the returned value covers the
    // whole text.
    const int responseLimit = g.H - 2 * g.f - (13 << g.s);
    // A count of 0xFFFF means the whole text, kept here as -1 so that it is never counted down.
    int remaining = run->count == 0xFFFF ? -1 : run->count;
    const char* p = run->text;
    // Does not look at TALK_NONE, unlike SubtitleFont: with the flag clear, lines are measured in
    // the conversation's font and still go to the alternate-font call.
    const bool altFont = CurrentConversation.id == CONV_PLIM && g_optPlimCompFont && g_commComputerFont;
    while (p && *p) {
        TextRun line{{run->baseline.x, static_cast<int16_t>(y)}, p, run->align, 0xFFFF};
        const char* next = nullptr;
        const bool last = WrapTextLine(&line, &next, width, remaining >= 0 ? static_cast<uint16_t>(remaining) : 0xFFFF);
        if (subtitle) {
            if (altFont)
                DrawOutlinedAltFontText(&line, CurrentConversation.textColor, CurrentConversation.textBackColor,
                                        g_commComputerFont, '*');
            else
                DrawOutlinedText(&line, CurrentConversation.textColor, CurrentConversation.textBackColor);
        } else if (y < responseLimit) {
            DrawTextRun(&line);
        }
        y += leading;
        if (remaining >= 0) {
            remaining -= line.count;
            if (remaining <= 0)
                break;
        }
        // The second test ends the loop if wrapping makes no progress, which would otherwise
        // repeat forever.
        if (last || (line.count == 0 && next == p))
            break;
        p = next;
    }
    if (subtitle) {
        // Undone in reverse order: the font goes back while the overlay's context is still
        // selected, then the caller's context returns so that the stamp lands there.
        SelectFont(oldFont);
        SetGraphicsContext(callerContext);
        Stamp st{{0, 0}, &g_subtitleOverlay->frames[0]};
        PutStamp(&st);
        g_subtitle.drawnBottom = y;
    }
    return y;
}

void RequestSubtitleRedraw(void)
{
    g_subtitle.redraw = true;
    g_subtitle.drawnText = nullptr;
}

// The default place and the list of custom places are kept; only the current choice and the text
// are forgotten.
void ResetSubtitleState(void)
{
    g_subtitle.shown = nullptr;
    g_subtitle.drawnText = nullptr;
    g_subtitle.current = nullptr;
    g_subtitle.redraw = true;
}

// The text stands only until CheckSubtitleChange next finds that the track's text differs from it.
void SetShownSubtitle(const char* text)
{
    g_subtitle.shown = text;
    RequestSubtitleRedraw();
}

void CheckSubtitleChange(void)
{
    const char* text = GetCurrentSubtitle();
    // Kept because FindCustomSubtitleLocation replaces the current place, and the comparison below
    // needs the old one.
    const CustomSubtitleLocation* before = g_subtitle.current;
    if (text == g_subtitle.shown && !g_subtitle.redraw)
        return;
    // One chunk index selects both the custom place and the font flags, so they change together
    // with the text.
    const int index = FindSubtitleChunkIndex(text);
    FindCustomSubtitleLocation(index);
    ApplyAltFontRange(index);
    RequestSubtitleRedraw();
    if (text == g_subtitle.shown && before != g_subtitle.current)
        LogMessage(log_Warning, "Dialog text and location changed out of sync");
    g_subtitle.shown = text;
}

void UpdateCommGraphics(void)
{
    // Set before the early return, so the time moves on even when there is no portrait to draw.
    g_nextCommGraphicsTime = TimeCount_now() + 21;
    if (!g_commPortraitContext)
        return;
    GraphicsContext* old = SetGraphicsContext(g_commPortraitContext);
    BeginDrawBatch();
    const bool redraw = g_subtitle.redraw;
    // A running colour-map change (the commander's low-power flicker) moves
    // the colours first; the refresh then draws the whole portrait in them,
    // so no frame stamped later shows other colours than the face under it.
    ProcessCommAnimations(false, true);
    bool changed = ProcessCommAnimations(redraw, false);
    // Animation frames are drawn over the subtitle, so it is stamped again after any change.
    // Unless a redraw was asked for, that only copies the finished overlay.
    if ((changed || redraw) && g_optSubtitles && g_subtitle.shown) {
        TextRun run{};
        run.text = g_subtitle.shown;
        run.count = 0xFFFF;
        if (g_subtitle.current) {
            run.baseline = Point{g_subtitle.current->x, g_subtitle.current->y};
            run.align = g_subtitle.current->align;
        } else {
            run.baseline = g_subtitle.location;
            run.align = g_subtitle.align;
        }
        DrawCommText(COMM_TEXT_SUBTITLE, &run);
    }
    // Cleared even when subtitles are off or there is no text, so a request does not linger and
    // force a full portrait redraw each time.
    g_subtitle.redraw = false;
    EndDrawBatch();
    SetGraphicsContext(old);
}

// Used when the chunk has no custom place. A subtitle already in the overlay moves only after
// RequestSubtitleRedraw.
void SetSubtitleLocation(Point baseline, int align)
{
    g_subtitle.location = baseline;
    g_subtitle.align = align;
}

void AddCustomSubtitleLocation(uint16_t index, uint32_t packedPoint, int align)
{
    auto* node = static_cast<CustomSubtitleLocation*>(HCalloc(sizeof(CustomSubtitleLocation)));
    node->chunkIndex = index;
    // The low 16 bits hold x and the high 16 bits y, both signed and unscaled. 0x00280064 is x 100
    // and y 40, stored as 200 and 80 at resolution factor 1.
    node->x = static_cast<int16_t>(static_cast<int16_t>(packedPoint & 0xFFFF) << ResolutionFactor);
    node->y = static_cast<int16_t>(static_cast<int16_t>(packedPoint >> 16) << ResolutionFactor);
    node->align = align;
    // Appends at the end, so when two entries share a chunk index, the one added first is found.
    CustomSubtitleLocation** tail = &g_subtitle.customs;
    while (*tail)
        tail = &(*tail)->next;
    *tail = node;
}

void FreeCustomSubtitleLocations(void)
{
    CustomSubtitleLocation* node = g_subtitle.customs;
    while (node) {
        // Read before the node is freed, since its memory must not be touched afterwards.
        CustomSubtitleLocation* next = node->next;
        HFree(node);
        node = next;
    }
    g_subtitle.customs = nullptr;
    g_subtitle.current = nullptr;
}

// Besides returning the entry, it makes it the current one. Without a match the current place
// becomes null, which brings back the default.
const CustomSubtitleLocation* FindCustomSubtitleLocation(int index)
{
    g_subtitle.current = nullptr;
    for (const CustomSubtitleLocation* n = g_subtitle.customs; n; n = n->next) {
        if (n->chunkIndex == index) {
            g_subtitle.current = n;
            break;
        }
    }
    return g_subtitle.current;
}

void SetAltFontPhraseRange(int firstTrack, int endTrack)
{
    // An empty or reversed range changes nothing, so a range set earlier stays in force.
    if (firstTrack >= endTrack)
        return;
    g_altRange.on = true;
    // Tracks are turned into chunk indexes at this moment. The end track is outside the range: 3
    // and 5 cover tracks 3 and 4.
    g_altRange.first = FindTrackFirstChunkIndex(static_cast<uint16_t>(firstTrack));
    g_altRange.last = FindTrackFirstChunkIndex(static_cast<uint16_t>(endTrack));
}

void ClearAltFontPhraseRange(void)
{
    g_altRange = AltFontRange{false, -1, -1};
    // Dropping the flag returns SubtitleFont to the conversation's own font.
    CurrentConversation.talking.flags &= static_cast<uint16_t>(~TALK_NONE);
}

void ApplyAltFontRange(int index)
{
    // With no range set, the talking flags are left as they are.
    if (!g_altRange.on)
        return;
    uint16_t& talk = CurrentConversation.talking.flags;
    if (index >= g_altRange.first && index < g_altRange.last) {
        // Inside the range the talking animation is switched off and a forward transition
        // cancelled; outside it the talking flag is set again, but the transition is not.
        talk = static_cast<uint16_t>((talk | TALK_NONE) & ~TALK_ACTIVE);
        CurrentConversation.transition.flags &= static_cast<uint16_t>(~TRANSITION_FORWARD);
    } else {
        talk = static_cast<uint16_t>((talk & ~TALK_NONE) | TALK_ACTIVE);
    }
}

void SetCommDarkMode(bool on)
{
    if (on) {
        g_dark.on = true;
        SetOscilloscopeOff(true);
        SetSpeechSliderOff(true);
        // StepCommDarkFade paints these rectangles, so they must be filled before its first step.
        ComputeCommLayout();
        g_dark.step = 1;
        // Zero makes the first step due at once.
        g_dark.nextStep = 0;
    } else {
        g_dark.on = false;
        SetOscilloscopeOff(false);
        SetSpeechSliderOff(false);
        ResetCommLayout(false);
        ClearAltFontPhraseRange();
        g_dark.responseArea = false;
    }
}

bool IsCommDarkMode(void) { return g_dark.on; }

void SetDarkResponseArea(bool on) { g_dark.responseArea = on; }
bool IsDarkResponseArea(void) { return g_dark.responseArea; }

// Does one step per call at most, and only when its time has come, so it can be called every
// frame. Nothing happens outside dark mode or after step 50.
void StepCommDarkFade(void)
{
    if (!g_dark.on || g_dark.step > 50)
        return;
    const TimeCount now = TimeCount_now();
    if (now < g_dark.nextStep)
        return;
    g_dark.nextStep = now + 56;
    if (ScreenContext) {
        GraphicsContext* old = SetGraphicsContext(ScreenContext);
        Rect oldClip{};
        GetClipRect(&oldClip);
        // The rectangles are in screen coordinates and reach past any smaller clip, so the clip is
        // lifted and put back afterwards.
        SetClipRect(nullptr);
        // The alpha grows from 5 at step 1 through 51 at step 10 to 255 at step 50. Each step is
        // painted over the last, and the final one is fully black.
        const Color oldColour = SetForegroundColor(Color{0, 0, 0, static_cast<uint8_t>(g_dark.step * 51 / 10)});
        BeginDrawBatch();
        // The sixth rectangle is the response area, darkened only when SetDarkResponseArea has
        // asked for it.
        const int count = g_dark.responseArea ? 6 : 5;
        for (int i = 0; i < count; ++i)
            if (g_commLayout[i].extent.width > 0)
                DrawFilledRect(&g_commLayout[i]);
        EndDrawBatch();
        SetForegroundColor(oldColour);
        // A saved clip of zero width stands for no clip.
        SetClipRect(oldClip.extent.width ? &oldClip : nullptr);
        SetGraphicsContext(old);
    }
    // The subtitle colours follow the tables for the first 15 steps and then stay. The redraw
    // request is needed because the overlay still holds the old colours.
    if (g_dark.step <= 15) {
        const Color t = kDarkText[g_dark.step];
        const Color o = kDarkOutline[g_dark.step];
        CurrentConversation.textColor = Color{t.r, t.g, t.b, 255};
        CurrentConversation.textBackColor = Color{o.r, o.g, o.b, 255};
        RequestSubtitleRedraw();
    }
    ++g_dark.step;
}

void ClearResponseArea(void)
{
    if (!SpaceContext)
        return;
    const CommGeometry g = GetCommGeometry();
    GraphicsContext* old = SetGraphicsContext(SpaceContext);
    // These must match the COMM_TEXT_ERASED colours in DrawCommText, where erased text vanishes by
    // having the background's colour.
    const Color oldColour = SetForegroundColor(g_dark.on ? Color{0, 0, 0, 255} : Color{0, 0, 165, 255});
    // The same area as g_commLayout[5], but measured from the window's corner: SpaceContext needs
    // no x0 or y0, while the frame below is drawn in screen coordinates and does.
    const Rect area = MakeRect(0, g.portraitHeight + g.hs, g.A, g.windowHeight - g.portraitHeight - g.hs);
    DrawFilledRect(&area);
    SetForegroundColor(oldColour);
    SetGraphicsContext(old);
    if (g_optSmoothScroll == 2 && !IsSpeechAvailable() && !g_dark.on) {
        const Rect screen = MakeRect(g.x0, g.y0 + g.portraitHeight + g.hs, g.A,
                                     g.windowHeight - g.portraitHeight - g.hs);
        DrawResponseAreaFrame(&screen);
    }
}

// `rect` is in screen coordinates, whichever context the caller has selected.
void DrawResponseAreaFrame(const Rect* rect)
{
    if (!ScreenContext)
        return;
    const int u = 1 << ResolutionFactor;
    GraphicsContext* old = SetGraphicsContext(ScreenContext);
    DrawBevelBox(rect, u, Color{132, 132, 132, 255}, Color{66, 66, 66, 255}, false, Color{82, 82, 82, 255}, false,
                 Color{82, 82, 82, 255});
    SetGraphicsContext(old);
    DrawActivityLabel(15);
}
