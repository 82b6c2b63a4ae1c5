/*
 * Plays presentations: a resource is either a script, whose string table holds one command per
 * entry, or a video that is handed on to its own player. A script runs inside the menu input loop,
 * which calls PresentationInput again and again; a pass either waits for a set time or runs
 * commands until one of them yields. Commands leave their results in a shared PresentationState
 * (clip, fonts, animation, music, colours, batch and skip flags), and later commands build on
 * them. Presentation_begin must fill that state before the loop and Presentation_end must release
 * what it holds afterwards. CALL nests a second script with a state of its own.
 */
#include "game/menus/presentation.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/content/content_dirs.h"
#include "core/resources/resource_index.h"
#include "core/resources/string_table_resources.h"
#include "core/runtime/log.h"
#include "core/startup/startup_globals.h"
#include "core/text/string_table.h"
#include "game/ui/bevel_box.h"
#include "game/state/game_activity.h"
#include "game/state/game_sound.h"
#include "game/state/kernel_globals.h"
#include "graphics/drawing/crossfade.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/drawing/draw_scale.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/frames/screen_fade.h"
#include "graphics/queue/draw_queue.h"
#include "graphics/text/font.h"
#include "graphics/text/typewriter_text.h"
#include "media/sound/sound_resources.h"
#include "game/menus/flagship_picture.h"
#include "game/menus/video_presentation.h"

namespace {

// Multiplying before dividing keeps parts of a second: 500 ms gives half of ONE_SECOND, where
// dividing first would give 0.
constexpr TimeCount Ticks(long long ms) { return static_cast<TimeCount>(ms * ONE_SECOND / 1000); }

// The factor is a shift count, not a multiplier: at 0 a script's 5 stays 5, at 2 it becomes 20.
int F(void) { return ResolutionFactor; }
int Scaled(int v) { return v << F(); }

// A script's width or height, scaled, within 0..limit.
int BoundedDim(int v, int limit)
{
    // The 64-bit product holds large script values without overflow before the clamp, and a
    // negative size ends up as 0.
    const int64_t scaled = static_cast<int64_t>(v) * (int64_t{1} << F());
    return static_cast<int>(std::clamp<int64_t>(scaled, 0, limit));
}

// Pressed serves the checks made once a pass in PresentationInput; Held serves commands that block
// in a loop of their own and must call PollInputState to see a change.
bool Pressed(int key) { return RepeatedInputState.cells[MenuCell(key)] != 0; }
bool Held(int key) { return HeldInputState.cells[MenuCell(key)] != 0; }
// A quit, or a load the quick-load key marked (a ship's spin shown in the
// shipyard): the presentation ends at once.
bool Ending(void) { return ActivityFlagsSet(CHECK_ABORT | CHECK_LOAD); }

// Commands that wait, fade or crossfade call this first, so that drawing gathered so far is not
// held back meanwhile. The flag keeps begin and end paired, which makes a call without an open
// batch harmless.
void CloseBatch(PresentationState* s)
{
    if (s->batching) {
        EndDrawBatch();
        s->batching = 0;
        Thread_yield();
    }
}

// Besides BATCH, the spin commands call this once the user has skipped, so that the remaining
// elements are drawn as one batch. A second call does nothing.
void OpenBatch(PresentationState* s)
{
    if (!s->batching) {
        s->batching = 1;
        BeginDrawBatch();
    }
}

// Reads hexadecimal RRGGBB: "FF8000" gives 255, 128, 0 with full alpha. Text that is not
// hexadecimal gives black and clears ok, so callers must test ok before using the colour.
Color ParseColour(const char* args, bool* ok)
{
    unsigned v = 0;
    *ok = std::sscanf(args, "%x", &v) == 1;
    return Color{static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v), 255};
}

// Any effect other than 'T', including the 0 a new state starts with, draws plain text and ignores
// the outline colour.
void DrawPresentationText(TextRun* run, Color colour, Color outline, int effect)
{
    if (effect == 'T') {
        DrawOutlinedText(run, colour, outline);
    } else {
        SetForegroundColor(colour);
        DrawTextRun(run);
    }
}

// Frame numbers come from scripts, so they are checked here; maxIndex is itself a valid index.
// Without an animation, or out of range, the result is null, which StampAt accepts.
Frame* AnimFrameAt(PresentationState* s, int index)
{
    if (!s->animFrame || index < 0)
        return nullptr;
    Drawable* d = GetFrameParent(s->animFrame);
    if (!d || index > d->maxIndex)
        return nullptr;
    return &d->frames[index];
}

// A null frame draws nothing, so a script naming a frame that does not exist simply goes on.
void StampAt(Frame* frame, int x, int y)
{
    if (!frame)
        return;
    Stamp st{{static_cast<int16_t>(x), static_cast<int16_t>(y)}, frame};
    PutStamp(&st);
}

// The state keeps just the first frame, but the drawable that owns it is what must be deleted.
// Clearing the pointer lets ANI and Presentation_end both call this.
void FreeAnim(PresentationState* s)
{
    if (s->animFrame)
        DeleteDrawable(GetFrameParent(s->animFrame));
    s->animFrame = nullptr;
}

// Music that is still the current game music is stopped before its handle is released, so nothing
// goes on playing from a released handle.
void FreeMusic(PresentationState* s)
{
    if (s->music) {
        if (CurrentGameMusic == s->music)
            StopGameMusic();
        ReleaseMusic(s->music);
    }
    s->music = nullptr;
}

// The state takes over the handle and releases it at the next MUSIC or DITTY, or at the end. A
// null handle from a failed load still silences the old music.
void PlayMusic(PresentationState* s, MusicHandle* music)
{
    StopGameMusic();
    FreeMusic(s);
    s->music = music;
    if (music)
        PlayGameMusic(music, false, 1);
}

// Refuses a path that could leave the content tree.
bool CheckPath(const char* command, const char* path)
{
    if (IsContentTreePath(path))
        return true;
    LogMessage(log_Warning, "%s: refusing a path outside the content '%s'", command, path);
    return false;
}

// Draws the lines in the fade colour, keeps that screen as the start of the transition, then draws
// them again in the text colour and crossfades. The lines and region stay in the state for
// TextFadeOut.
void TextFadeIn(PresentationState* s, const char* args)
{
    // The lines are pointers into this copy; the command buffer will not do, as the next command
    // overwrites it while TFO may still need the text.
    std::snprintf(s->textStore, sizeof s->textStore, "%s", args);
    s->textLineCount = 0;
    char* p = s->textStore;
    // Splits the copy in place, so "a\r\nb" becomes "a" and "b". Lines beyond
    // PRESENTATION_TEXT_LINES are dropped, and empty text still makes one empty line.
    while (s->textLineCount < PRESENTATION_TEXT_LINES) {
        char* nl = std::strchr(p, '\n');
        if (nl)
            *nl = '\0';
        const size_t len = std::strlen(p);
        if (len && p[len - 1] == '\r')
            p[len - 1] = '\0';
        s->textLines[s->textLineCount++].text = p;
        if (!nl)
            break;
        p = nl + 1;
    }
    CloseBatch(s);
    uint16_t leading = 0;
    GetFontLeading(&leading);
    // Keeps the division by n below from ever dividing by zero.
    const int n = s->textLineCount ? s->textLineCount : 1;
    // Until a DIMS command sets the clip its height is 0, and the screen height stands in for it.
    const int clipH = s->clip.extent.height ? s->clip.extent.height : ScreenHeight;
    int y0;
    // With a height of 200, a leading of 10 and 3 lines, 'M' starts at 85, 'T' at 13, and any
    // other letter at 170, so the block sits at the bottom.
    if (s->textVAlign == 'M')
        y0 = (clipH - n * leading) / 2;
    else if (s->textVAlign == 'T')
        y0 = leading + leading / n;
    else
        y0 = clipH - n * leading;
    s->textRegion = Rect{{s->clip.corner.x, 0}, {s->clip.extent.width, static_cast<int16_t>(ScreenHeight)}};
    for (int i = 0; i < s->textLineCount; ++i)
        s->textLines[i] = TextRun{{static_cast<int16_t>(ScreenWidth / 2), static_cast<int16_t>(y0 + i * leading)},
                                  s->textLines[i].text, ALIGN_CENTER, 0xFFFF};
    for (int i = 0; i < s->textLineCount; ++i)
        DrawPresentationText(&s->textLines[i], s->textFadeColour, s->textFadeColour, s->textEffect);
    // The copy must be taken between the two drawings: it holds the fade-colour text, while the
    // batch holds the final colours that CrossfadeScreen moves towards.
    CopyScreenToTransition();
    BeginDrawBatch();
    for (int i = 0; i < s->textLineCount; ++i)
        DrawPresentationText(&s->textLines[i], s->textColour, s->textBackColour, s->textEffect);
    CrossfadeScreen(3, &s->textRegion);
    EndDrawBatch();
}

// The reverse of TextFadeIn, using the lines and region it left behind, so a TFI has to come
// first. The text ends up drawn in the fade colour and is not erased.
void TextFadeOut(PresentationState* s)
{
    CloseBatch(s);
    CopyScreenToTransition();
    BeginDrawBatch();
    for (int i = 0; i < s->textLineCount; ++i)
        DrawPresentationText(&s->textLines[i], s->textFadeColour, s->textFadeColour, s->textEffect);
    CrossfadeScreen(3, &s->textRegion);
    EndDrawBatch();
}

// Makes coordinates relative to the rectangle GETRECT stored: with its corner at (40, 20), the
// point (10, 5) becomes (50, 25). Without a drawn frame or with an empty rectangle the point stays
// as it is.
void FrameOffset(const PresentationState* s, int* x, int* y)
{
    if (s->frameDrawn && s->frameRect.extent.width > 0 && s->frameRect.extent.height > 0) {
        *x += s->frameRect.corner.x;
        *y += s->frameRect.corner.y;
    }
}

// A spin element: unless skipped, first in the back colour with the key
// click and a pause, then in the text colour.
template <typename Draw>
void SpinDraw(PresentationState* s, Draw draw)
{
    // The callback runs twice at the same place and must draw the same shape both times, or the
    // back colour would show beside the text colour.
    if (!s->skipped) {
        SetForegroundColor(s->textBackColour);
        draw(s->textBackColour);
        PlayMenuEffect(5);
        Thread_sleep(52);
    }
    SetForegroundColor(s->textColour);
    draw(s->textColour);
}

// Nothing in the spin helpers clears the flag again, so after one cancel the later spin elements
// appear without click or pause.
void PollSkip(PresentationState* s)
{
    PollInputState();
    if (Held(KEY_MENU_CANCEL) || Ending())
        s->skipped = 1;
}

// Sets the origin for the SPINSTAT lines that follow and restarts their count, so a new box begins
// again at its first row.
void StatBox(PresentationState* s, int x, int y)
{
    x = Scaled(x);
    y = Scaled(y);
    // The offset is added after scaling because the frame's rectangle is already in screen pixels.
    FrameOffset(s, &x, &y);
    s->statCount = 0;
    s->statBox = Rect{{static_cast<int16_t>(x), static_cast<int16_t>(y)},
                      {static_cast<int16_t>(Scaled(122)), static_cast<int16_t>(Scaled(60))}};
    SpinDraw(s, [&](Color c) { DrawBevelBox(&s->statBox, 1 << F(), c, c, false, c, false, BEVEL_CORNER_MARKER); });
    if (s->skipped)
        OpenBatch(s);
}

// 0 when the presentation must end.
int StatLine(PresentationState* s, const char* args)
{
    int filled = 0, empty = 0;
    char label[256] = {};
    // The label is required too. A malformed line is logged and passed over, while one stat too
    // many ends the whole presentation.
    if (std::sscanf(args, "%d %d %255[^\n]", &filled, &empty, label) != 3) {
        LogMessage(log_Warning, "Bad SPINSTAT command '%s'", args);
        return 1;
    }
    // Counting before use makes the first stat number 1, one leading below the top of the box:
    // with the box at y 100, a factor of 0 and a leading of 8, the rows lie at 109, 117 and so on.
    if (++s->statCount > PRESENTATION_MAX_STATS) {
        LogMessage(log_Warning, "SPINSTAT: Number of SPINSTAT entries exceeds max amount '%s'", args);
        return 0;
    }
    uint16_t leading = 0;
    GetFontLeading(&leading);
    const int x = s->statBox.corner.x + Scaled(3);
    const int y = s->statBox.corner.y + Scaled(1) + s->statCount * leading;
    TextRun run{{static_cast<int16_t>(x), static_cast<int16_t>(y)}, label, ALIGN_LEFT, 0xFFFF};
    // Nine squares are what the box has room for: the ninth ends at 3 + 63 + 8 * 6 + 5 = 119 of
    // its 122 units. A line such as "6 5" makes 11, so the label is drawn with a notice and
    // without squares.
    if (filled > 9 || filled + empty > 9) {
        LogMessage(log_Warning, "SPINSTAT: Stats exceed max values '%s'", args);
        char text[300];
        std::snprintf(text, sizeof text, "%s %s", label, "Exceed max!");
        run.text = text;
        DrawPresentationText(&run, Color{255, 85, 85, 255}, s->textBackColour, s->textEffect);
        return 1;
    }
    SpinDraw(s, [&](Color c) { DrawPresentationText(&run, c, s->textBackColour, s->textEffect); });
    const int side = Scaled(5);
    for (int i = 0; i < filled + empty; ++i) {
        const Rect sq{{static_cast<int16_t>(x + Scaled(63) + i * Scaled(6)), static_cast<int16_t>(y - Scaled(5))},
                      {static_cast<int16_t>(side), static_cast<int16_t>(side)}};
        SpinDraw(s, [&](Color c) {
            // A filled square relies on the foreground colour SpinDraw has just set; an empty one
            // is an outline with a dot in its middle.
            if (i < filled) {
                DrawFilledRect(&sq);
            } else {
                DrawBevelBox(&sq, 1 << F(), c, c, false, c, false, BEVEL_CORNER_MARKER);
                // The dot is one script unit at position 2 of 0 to 4. At a factor of 2 a unit is 4
                // pixels wide, hence the 4 by 4 rectangle.
                if (F() == 2)
                    DrawFilledRectXYWH(sq.corner.x + Scaled(2), sq.corner.y + Scaled(2), 4, 4);
                else
                    PlotPointXY(sq.corner.x + Scaled(2), sq.corner.y + Scaled(2));
            }
        });
        // Polling after each square lets a cancel take effect in the middle of a row.
        PollSkip(s);
    }
    if (s->skipped)
        OpenBatch(s);
    return 1;
}

// Takes either a frame number of the current animation or the word SIS for the flagship's picture,
// then x, y, scale and angle.
void DrawCommand(PresentationState* s, const char* args)
{
    // sscanf leaves fields it does not reach untouched, so these are the defaults: "3 10 20" draws
    // frame 3 at (10, 20) with scale 256 and no rotation.
    int v[5] = {0, 0, 0, 256, 0};
    char word[16] = {};
    std::sscanf(args, "%15s", word);
    bool sis = true;
    for (const char* p = "SIS"; *p; ++p)
        sis = sis && std::toupper(static_cast<unsigned char>(word[p - "SIS"])) == *p;
    // Requires the word to end here, so that a longer word starting with SIS does not match.
    sis = sis && word[3] == '\0';
    Frame* source = nullptr;
    int n;
    const int sourceKind = sis ? 1 : 0;
    if (sis) {
        std::sscanf(args, "%*s %d %d %d %d", &v[1], &v[2], &v[3], &v[4]);
        // The picture is composed on first use and kept until Presentation_end, so repeated draws
        // do not build it again.
        if (!s->flagshipPicture)
            s->flagshipPicture = ComposeFlagshipPicture();
        source = s->flagshipPicture;
    } else {
        n = std::sscanf(args, "%d %d %d %d %d", &v[0], &v[1], &v[2], &v[3], &v[4]);
        if (n < 1) {
            LogMessage(log_Warning, "Bad DRAW command '%s'", args);
            // From here GETRECT refuses to work and FrameOffset stops moving coordinates, until a
            // good DRAW of a frame.
            s->frameDrawn = 0;
            return;
        }
        source = AnimFrameAt(s, v[0]);
        s->frameDrawn = 1;
        s->lastDrawnIndex = static_cast<uint16_t>(v[0]);
    }
    if (!source)
        return;
    if (v[4] != 0) {
        if (s->rotatedSourceKind != sourceKind || s->rotatedAngle != v[4] || !s->rotatedFrame) {
            if (s->rotatedFrame)
                DeleteDrawable(GetFrameParent(s->rotatedFrame));
            Drawable* r = MakeRotatedFrame(source, -v[4]);
            s->rotatedFrame = r ? GetFirstFrame(r) : nullptr;
            s->rotatedSourceKind = sourceKind;
            s->rotatedAngle = v[4];
        }
        // If no rotated frame could be made, the picture is drawn unrotated rather than left out.
        source = s->rotatedFrame ? s->rotatedFrame : source;
    }
    // Scale and mode are drawing settings shared with other code, so the old values are put back
    // after the stamp.
    const int oldMode = SetDrawScaleMode(sis ? 1 : 2);
    const int oldScale = SetDrawScale(v[3]);
    StampAt(source, Scaled(v[1]), Scaled(v[2]));
    SetDrawScale(oldScale);
    SetDrawScaleMode(oldMode);
}

// Plays frames at the screen's origin and blocks until it ends, so it checks the keys and a
// pending quit or load itself.
void Animate(PresentationState* s, const char* args)
{
    int first, end, loops, duration, rate;
    if (std::sscanf(args, "%d %d %d %d %d", &first, &end, &loops, &duration, &rate) != 5) {
        LogMessage(log_Warning, "Bad ANIMATION command '%s'", args);
        return;
    }
    // A rate of zero would divide by zero below, and without loops or a duration there is nothing
    // to play.
    if (rate <= 0 || (loops == 0 && duration == 0))
        return;
    const TimeCount frameTime = ONE_SECOND / static_cast<TimeCount>(rate);
    const TimeCount endTime = TimeCount_now() + Ticks(duration);
    TimeCount next = TimeCount_now() + frameTime;
    // Playback starts at frame 0, not at first, and end is exclusive: with first 4 and end 8 it
    // shows 0 to 7, then repeats 4 to 7. The opening run counts as the first pass.
    int current = 0, passes = 0;
    for (;;) {
        if (ActionKeyHeld() || Ending())
            break;
        if (TimeCount_now() < next) {
            Thread_sleepUntil(next);
            continue;
        }
        StampAt(AnimFrameAt(s, current), 0, 0);
        if (++current == end) {
            current = first;
            ++passes;
        }
        // Whichever limit is reached first ends the run; with loops at 0 the duration alone
        // decides.
        if ((loops > 0 && passes == loops) || TimeCount_now() >= endTime)
            break;
        next = TimeCount_now() + frameTime;
    }
}

// Starts the fade and leaves the waiting to PresentationInput. Select cannot shorten this wait,
// though cancel still ends the presentation. Without a readable number there is no fade and no
// wait.
void StartPresentationFade(PresentationState* s, const char* args, int kind)
{
    long long ms = 0;
    if (std::sscanf(args, "%lld", &ms) != 1)
        return;
    const TimeCount end = StartScreenFade(kind, FadeTicksFromMs(ms));
    s->waitUntil = end + 84;
    s->waitInterruptible = 0;
}

// Runs another script to its end before the caller's next command. It has its own state and input
// loop, so its fonts, music and batch flag are separate from the caller's.
void CallScript(PresentationState* s, const char* path)
{
    CloseBatch(s);
    if (!CheckPath("CALL", path))
        return;
    // Stops scripts that call themselves or each other without end. With a limit of 4, scripts at
    // depths 0 to 3 would run.
    if (s->callDepth + 1 >= PRESENTATION_MAX_CALL_DEPTH) {
        LogMessage(log_Warning, "CALL: presentations nest too deep '%s'", path);
        return;
    }
    StringTable* table = LoadStringTableFile(g_contentDir, path);
    if (!table)
        return;
    PresentationState* inner = new PresentationState{};
    Presentation_begin(inner, StringTable_firstEntry(table), s->callDepth + 1);
    RunInputLoop(reinterpret_cast<MenuLoopState*>(inner), true);
    Presentation_end(inner);
    delete inner;
    // The inner state's cursor points into the table's entries, so the table must outlive the
    // loop.
    StringTable_destroy(table);
}

// Ignores case in the script's word only, so name must be given in capitals. Both must end
// together, which keeps FONT from matching FONT1X.
bool WordIs(const char* word, const char* name)
{
    for (; *word && *name; ++word, ++name)
        if (std::toupper(static_cast<unsigned char>(*word)) != *name)
            return false;
    return *word == '\0' && *name == '\0';
}

// Next goes on with the following command in the same pass, Yield returns to the input loop first,
// and End finishes the presentation.
enum class Step { Next, Yield, End };

// Carries out one command. Those with a timed wait set waitUntil and yield, since
// PresentationInput does the waiting. An unknown word is passed over without a message.
Step RunCommand(PresentationState* s, const char* word, const char* args)
{
    bool ok = false;
    int a = 0, b = 0, c = 0, d = 0;
    if (WordIs(word, "DIMS")) {
        if (std::sscanf(args, "%d %d", &a, &b) == 2) {
            // A clip larger than the screen clips nothing more than the
            // screen does; bounding it keeps the centring in range.
            const int w = BoundedDim(a, ScreenWidth), h = BoundedDim(b, ScreenHeight);
            // Centres the clip: 240 by 100 on a 320 by 200 screen has its corner at (40, 50).
            s->clip = Rect{{static_cast<int16_t>((ScreenWidth - w) / 2), static_cast<int16_t>((ScreenHeight - h) / 2)},
                           {static_cast<int16_t>(w), static_cast<int16_t>(h)}};
            SetClipRect(&s->clip);
        }
    } else if (WordIs(word, "FONT") || WordIs(word, "FONT1X") || WordIs(word, "FONT4X")) {
        // A script can list both variants: exactly one of them applies at a given factor, and the
        // plain word applies at every factor.
        if ((WordIs(word, "FONT1X") && F() == 2) || (WordIs(word, "FONT4X") && F() != 2))
            return Step::Next;
        char path[256] = {};
        // With a number alone the command selects a font loaded earlier into that slot; with a
        // path it loads the slot first.
        const int n = std::sscanf(args, "%d %255[^\n]", &a, path);
        if (n < 1 || a < 0 || a >= PRESENTATION_FONTS) {
            LogMessage(log_Warning, "Bad FONT command '%s'", args);
            return Step::Next;
        }
        if (n == 2 && CheckPath("FONT", path)) {
            if (s->fonts[a])
                DeleteFont(s->fonts[a]);
            s->fonts[a] = ReadFontFile(path);
        }
        SelectFont(s->fonts[a]);
    } else if (WordIs(word, "ANI") || WordIs(word, "ANI1X") || WordIs(word, "ANI4X")) {
        if ((WordIs(word, "ANI1X") && F() == 2) || (WordIs(word, "ANI4X") && F() != 2))
            return Step::Next;
        if (!CheckPath("ANI", args))
            return Step::Next;
        // The old animation goes before the new one is read, so after a failed read later DRAW
        // commands show no frame instead of an outdated one.
        FreeAnim(s);
        Drawable* drawable = ReadGraphicFile(args);
        s->animFrame = drawable ? GetFirstFrame(drawable) : nullptr;
    } else if (WordIs(word, "MUSIC")) {
        if (CheckPath("MUSIC", args))
            PlayMusic(s, LoadMusicFromFile(args));
    } else if (WordIs(word, "DITTY")) {
        char key[300];
        std::snprintf(key, sizeof key, "ship.%s.ditty", args);
        PlayMusic(s, AcquireMusic(key));
    } else if (WordIs(word, "WAIT")) {
        if (std::sscanf(args, "%d", &a) == 1) {
            // Closing the batch first lets the user see what was drawn before the pause.
            CloseBatch(s);
            s->waitUntil = TimeCount_now() + Ticks(a);
            s->waitInterruptible = 1;
            return Step::Yield;
        }
    } else if (WordIs(word, "WAITDITTY")) {
        // Blocks here instead of yielding, so it has to poll the input itself. Without music it
        // passes at once.
        while (s->music && IsMusicStreamPlaying(s->music)) {
            if (Held(KEY_MENU_CANCEL) || Ending()) {
                StopGameMusic();
                s->skipped = 1;
                return Step::Yield;
            }
            Thread_sleep(84);
            PollInputState();
        }
    } else if (WordIs(word, "SPINWAIT")) {
        // Once the user has skipped, further pauses of this kind are passed over.
        if (std::sscanf(args, "%d", &a) == 1 && !s->skipped) {
            const TimeCount until = TimeCount_now() + Ticks(a);
            while (TimeCount_now() < until) {
                if (Held(KEY_MENU_CANCEL) || Ending()) {
                    OpenBatch(s);
                    s->skipped = 1;
                    return Step::Yield;
                }
                Thread_sleep(10);
                PollInputState();
            }
        }
    } else if (WordIs(word, "SYNC")) {
        if (std::sscanf(args, "%d", &a) == 1) {
            CloseBatch(s);
            // Counts from syncBase, not from now, so time spent drawing does not add up over a
            // long script. A moment already past causes no delay beyond the next pass.
            s->lastSync = s->waitUntil = s->syncBase + Ticks(a);
            s->waitInterruptible = 0;
            return Step::Yield;
        }
    } else if (WordIs(word, "RESYNC")) {
        s->syncBase = s->lastSync = TimeCount_now();
    } else if (WordIs(word, "DSYNC")) {
        if (std::sscanf(args, "%d", &a) == 1) {
            CloseBatch(s);
            // Counts from the last SYNC and does not move it: after SYNC 1000, DSYNC 500 aims at
            // 1500 ms, and a second DSYNC 500 aims at the same moment.
            s->waitUntil = s->lastSync + Ticks(a);
            s->waitInterruptible = 0;
            return Step::Yield;
        }
    } else if (WordIs(word, "BGC")) {
        const Color col = ParseColour(args, &ok);
        if (ok)
            SetBackgroundColor(col);
    } else if (WordIs(word, "TC") || WordIs(word, "TBC") || WordIs(word, "TFC")) {
        const Color col = ParseColour(args, &ok);
        if (ok)
            (WordIs(word, "TC") ? s->textColour : WordIs(word, "TBC") ? s->textBackColour : s->textFadeColour) = col;
    } else if (WordIs(word, "TVA")) {
        s->textVAlign = std::toupper(static_cast<unsigned char>(args[0]));
    } else if (WordIs(word, "TE")) {
        s->textEffect = std::toupper(static_cast<unsigned char>(args[0]));
    } else if (WordIs(word, "TEXT")) {
        char text[256];
        if (std::sscanf(args, "%d %d %255[^\n]", &a, &b, text) == 3) {
            TextRun run{{static_cast<int16_t>(Scaled(a)), static_cast<int16_t>(Scaled(b))}, text, ALIGN_CENTER, 0xFFFF};
            DrawPresentationText(&run, s->textColour, s->textBackColour, s->textEffect);
        }
    } else if (WordIs(word, "TEXTSPIN")) {
        int used = 0;
        // %n is not counted in the result, so 2 is enough; it gives the place where the text
        // starts, after the blanks.
        if (std::sscanf(args, "%d %d %n", &a, &b, &used) >= 2) {
            char text[512];
            std::snprintf(text, sizeof text, "%s", args + used);
            int x = Scaled(a), y = Scaled(b);
            FrameOffset(s, &x, &y);
            SetForegroundColor(s->textColour);
            SetBackgroundColor(s->textBackColour);
            TextRun run{{static_cast<int16_t>(x), static_cast<int16_t>(y + Scaled(7))}, text, ALIGN_LEFT, 0xFFFF};
            // Typing can be cut short through the skip flag, which is why it is tested right
            // afterwards.
            DrawTypewriterText(&run, s->animFrame, &s->skipped);
            if (s->skipped)
                OpenBatch(s);
        }
    } else if (WordIs(word, "SPINSTAT")) {
        if (!StatLine(s, args))
            return Step::End;
    } else if (WordIs(word, "TFI")) {
        TextFadeIn(s, args);
    } else if (WordIs(word, "TFO")) {
        TextFadeOut(s);
    } else if (WordIs(word, "SAVEBG")) {
        // RESTBG makes the same copy the other way round over the current clip, so a DIMS between
        // the two changes the area that is put back.
        KMX_QueueCopy(&s->clip, 0, 1);
    } else if (WordIs(word, "RESTBG")) {
        KMX_QueueCopy(&s->clip, 1, 0);
    } else if (WordIs(word, "DRAW")) {
        DrawCommand(s, args);
    } else if (WordIs(word, "BATCH")) {
        OpenBatch(s);
    } else if (WordIs(word, "UNBATCH")) {
        if (s->batching) {
            EndDrawBatch();
            s->batching = 0;
        }
    } else if (WordIs(word, "FTC") || WordIs(word, "FTB") || WordIs(word, "FTW")) {
        // A fade needs the finished picture on the screen, so the batch is closed before it
        // starts.
        CloseBatch(s);
        StartPresentationFade(s, args, WordIs(word, "FTC") ? FadeToNormal : WordIs(word, "FTB") ? FadeToBlack : FadeToWhite);
        return Step::Yield;
    } else if (WordIs(word, "CLS")) {
        CloseBatch(s);
        ClearScreenArea();
    } else if (WordIs(word, "CALL")) {
        CallScript(s, args);
    } else if (WordIs(word, "LINE")) {
        if (std::sscanf(args, "%d %d %d %d", &a, &b, &c, &d) != 4) {
            LogMessage(log_Warning, "Bad LINE command '%s'", args);
        } else {
            SetForegroundColor(s->textColour);
            DrawLineXY(Scaled(a), Scaled(b), Scaled(c), Scaled(d));
        }
    } else if (WordIs(word, "LINESPIN")) {
        if (std::sscanf(args, "%d %d %d %d", &a, &b, &c, &d) != 4) {
            LogMessage(log_Warning, "Bad LINESPIN command '%s'", args);
        } else {
            int x1 = Scaled(a), y1 = Scaled(b), x2 = Scaled(c), y2 = Scaled(d);
            FrameOffset(s, &x1, &y1);
            FrameOffset(s, &x2, &y2);
            const Line line{{static_cast<int16_t>(x1), static_cast<int16_t>(y1)},
                            {static_cast<int16_t>(x2), static_cast<int16_t>(y2)}};
            SpinDraw(s, [&](Color) { DrawLineSegment(&line, static_cast<uint8_t>(1 << F())); });
            if (s->skipped)
                OpenBatch(s);
        }
    } else if (WordIs(word, "GETRECT")) {
        if (!s->frameDrawn) {
            LogMessage(log_Warning,
                       "Bad GETRECT command, can not use GETRECT without drawing a frame first '%s'", args);
        } else if (Frame* fr = AnimFrameAt(s, s->lastDrawnIndex)) {
            // Stores the bounds that FrameOffset adds for the spin commands. They belong to the
            // last frame drawn, so a GETRECT has to follow each DRAW whose position matters.
            GetFrameBounds(fr, &s->frameRect);
        }
    } else if (WordIs(word, "STATBOX")) {
        if (std::sscanf(args, "%d %d", &a, &b) != 2)
            LogMessage(log_Warning, "Bad STATBOX command '%s'", args);
        else
            StatBox(s, a, b);
    } else if (WordIs(word, "MOVIE")) {
        // The rate is a divisor and must be positive, and the first frame may not lie beyond the
        // last.
        if (std::sscanf(args, "%d %d %d", &a, &b, &c) != 3 || a <= 0 || b < 0 || b > c) {
            LogMessage(log_Warning, "Bad MOVIE command '%s'", args);
            return Step::Next;
        }
        CloseBatch(s);
        s->movieFrame = b;
        s->movieLastFrame = c;
        s->movieFrameTime = static_cast<int>(ONE_SECOND / static_cast<TimeCount>(a));
        // Already due, so the next pass shows the first frame at once. "10 0 29" then shows frames
        // 0 to 29, a tenth of a second each.
        s->waitUntil = TimeCount_now();
        s->waitInterruptible = 1;
        return Step::Yield;
    } else if (WordIs(word, "ANIMATE")) {
        Animate(s, args);
        return Step::Yield;
    }
    return Step::Next;
}

}  // namespace

// Judges the text alone, without looking at the disk. Empty and absolute paths are refused, and so
// is any path with a backslash or a colon.
bool IsContentTreePath(const char* path)
{
    if (!path || !*path || path[0] == '/' || std::strchr(path, '\\') || std::strchr(path, ':'))
        return false;
    const char* p = path;
    while (*p) {
        const char* end = std::strchr(p, '/');
        const size_t len = end ? static_cast<size_t>(end - p) : std::strlen(p);
        // Compares whole path parts: "a/../b" is refused, while "a..b/c" passes.
        if (len == 2 && p[0] == '.' && p[1] == '.')
            return false;
        if (!end)
            break;
        p = end + 1;
    }
    return true;
}

int16_t FadeTicksFromMs(long long ms)
{
    // Clamping before the multiplication keeps the product in range and turns negative times into
    // 0; the result is then capped at what int16_t holds.
    const long long ticks = std::clamp<long long>(ms, 0, 1000000000LL) * ONE_SECOND / 1000;
    return static_cast<int16_t>(std::min<long long>(ticks, INT16_MAX));
}

// Overwrites the state without releasing anything, so it must be given a fresh state or one that
// Presentation_end has emptied.
void Presentation_begin(PresentationState* s, StringEntry* first, int callDepth)
{
    *s = PresentationState{};
    s->inputFunc = PresentationInput;
    s->cursor = first;
    s->commandCount = first ? StrEntry_tableCount(first) : 0;
    s->callDepth = callDepth;
    // Matches neither source kind, 0 or 1, so the first rotated DRAW has to build its frame.
    s->rotatedSourceKind = -1;
    s->textVAlign = 'B';
    // A negative number means that no movie is running, which is how PresentationInput tells a
    // plain wait from a movie.
    s->movieFrame = -1;
    s->syncBase = s->lastSync = TimeCount_now();
}

// Releases what the commands left in the state. Pointers are cleared as they go, so the state can
// be begun again.
void Presentation_end(PresentationState* s)
{
    if (s->batching) {
        EndDrawBatch();
        s->batching = 0;
    }
    if (s->music && IsMusicStreamPlaying(s->music)) {
        // Sleeps until the fade-out is over before stopping, so the music does not break off; the
        // last call undoes the fade for whatever plays next.
        Thread_sleepUntil(StartMusicFade(0, 840));
        StopGameMusic();
        StartMusicFade(160, 0);
    }
    FreeMusic(s);
    if (s->rotatedFrame)
        DeleteDrawable(GetFrameParent(s->rotatedFrame));
    s->rotatedFrame = nullptr;
    if (s->flagshipPicture)
        DeleteDrawable(GetFrameParent(s->flagshipPicture));
    s->flagshipPicture = nullptr;
    FreeAnim(s);
    for (Font*& font : s->fonts) {
        if (font)
            DeleteFont(font);
        font = nullptr;
    }
}

// One pass of the input loop: returns 0 to end the presentation and 1 to be called again. While
// waitUntil is set it waits or plays the movie; otherwise it runs commands.
int PresentationInput(MenuLoopState* base)
{
    auto* s = reinterpret_cast<PresentationState*>(base);
    // Tested before the wait, so cancel also ends a presentation in the middle of a fade or a
    // SYNC.
    if (Pressed(KEY_MENU_CANCEL) || Ending())
        return 0;
    if (s->waitUntil != 0) {
        TimeCount sleep = 10;
        const TimeCount now = TimeCount_now();
        if (now >= s->waitUntil) {
            if (s->movieFrame < 0) {
                s->waitUntil = 0;
                return 1;
            }
            // Shows the due frame, then sets the time for the next. After the last frame the movie
            // ends, but the sleep below still keeps that frame up for its full time.
            StampAt(AnimFrameAt(s, s->movieFrame), 0, 0);
            s->movieFrame = s->movieFrame >= s->movieLastFrame ? -1 : s->movieFrame + 1;
            sleep = static_cast<TimeCount>(s->movieFrameTime);
            if (s->movieFrame < 0)
                s->waitUntil = 0;
            else
                s->waitUntil = now + sleep;
        }
        // Cutting the wait short also drops the rest of a movie; the next pass goes on with the
        // following command.
        if (s->waitInterruptible &&
            (Pressed(KEY_MENU_SELECT) || Pressed(KEY_MENU_SPECIAL) || Pressed(KEY_MENU_RIGHT))) {
            s->waitUntil = 0;
            s->movieFrame = -1;
            return 1;
        }
        Thread_sleep(sleep);
        return 1;
    }
    for (;;) {
        if (s->commandIndex >= s->commandCount || !s->cursor)
            return 0;
        const char* line = StrEntry_text(s->cursor);
        ++s->commandIndex;
        // Moving on before the command runs means that a yield resumes at the following entry and
        // does not repeat this one.
        s->cursor = StrEntry_relative(s->cursor, 1);
        if (!line || !*line)
            continue;
        char word[16] = {};
        if (std::sscanf(line, "%15s", word) != 1)
            continue;
        const size_t wordLen = std::strlen(word);
        const char* rest = line + wordLen;
        // sscanf skips leading blanks, so an indented line yields a word that does not match the
        // line's start.
        if (std::strncmp(line, word, wordLen) != 0)
            continue;  // the word must begin the line
        // Drops one character only; it may be a line break, and further blanks stay part of the
        // arguments.
        if (*rest)
            ++rest;  // the separating character
        std::snprintf(s->buffer, 512, "%s", rest);
        const Step step = RunCommand(s, word, s->buffer);
        if (step == Step::End)
            return 0;
        if (step == Step::Yield)
            return 1;
    }
}

// Borrows the screen's drawing settings and the menu sounds and gives them back afterwards.
// Returns 0 only when there is no first entry, even if the user cancels.
int RunPresentationScript(StringEntry* first)
{
    if (!first)
        return 0;
    GraphicsContext* oldContext = SetGraphicsContext(ScreenContext);
    Rect oldClip{};
    GetClipRect(&oldClip);
    Font* oldFont = SelectFont(nullptr);
    SetBackgroundColor(Color{0, 0, 0, 255});
    uint16_t moveSounds = 0, selectSounds = 0;
    GetMenuSounds(&moveSounds, &selectSounds);
    // Silences the menu's own key sounds, which would otherwise be heard when the user skips a
    // wait.
    SetMenuSounds(0, 0);
    auto* s = new PresentationState{};
    Presentation_begin(s, first, 0);
    RunInputLoop(reinterpret_cast<MenuLoopState*>(s), true);
    Presentation_end(s);
    delete s;
    SetMenuSounds(moveSounds, selectSounds);
    SelectFont(oldFont);
    // The clip was read with the screen's context active, so it must be restored before the
    // context is. An empty one is passed as null, meaning no clip.
    SetClipRect(oldClip.extent.width ? &oldClip : nullptr);
    SetGraphicsContext(oldContext);
    return 1;
}

// Chooses by resource type: string tables run as scripts and videos go to the video player.
// Returns 0 if the key is unknown, the table does not load or the type cannot be shown.
int ShowPresentation(const char* key)
{
    const char* type = Res_typeName(key);
    if (!type)
        return 0;
    if (std::strcmp(type, "STRTAB") == 0) {
        StringTable* table = LoadStringTableResource(key);
        if (!table)
            return 0;
        const int result = RunPresentationScript(StringTable_firstEntry(table));
        // Must wait until the script has finished, as its cursor walks the table's own entries.
        StringTable_destroy(table);
        return result;
    }
    if (std::strcmp(type, "3DOVID") == 0)
        return PlayVideoPresentation(key);
    LogMessage(log_Warning, "Tried to present '%s', of non-presentable type '%s'", key, type);
    return 0;
}
