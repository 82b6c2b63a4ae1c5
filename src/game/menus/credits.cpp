/*
 * Rolls the credits text over a background, optionally while a series of farewell conversations
 * runs. ShowCredits loads the resources, installs CreditsFrame as the input loop hook, runs the
 * loop with CreditsInput, then frees everything. The two share g_creditsRoll: CreditsInput changes
 * the speed, and CreditsFrame turns it into pixel steps and reports back through `scrolling` when
 * the roll has stopped. Text entries become pictures one block at a time, through the source
 * handed to the ring, and the ring's blocks are stacked in a work frame that is copied to the
 * screen.
 */
#include "game/menus/credits.h"

#include <cstdlib>
#include <cstring>

#include "core/options/option_globals.h"
#include "core/resources/string_table_resources.h"
#include "core/runtime/log.h"
#include "core/startup/startup_globals.h"
#include "core/text/string_table.h"
#include "game/menus/credits_text.h"
#include "game/state/game_activity.h"
#include "game/state/game_sound.h"
#include "game/state/kernel_globals.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/frames/palette_transform.h"
#include "graphics/frames/screen_fade.h"
#include "graphics/text/font.h"
#include "graphics/text/text_run.h"
#include "media/sound/music_speech.h"
#include "media/sound/sound_resources.h"

// Callbacks into the conversation side. Any slot may be null: the code here tests each before
// calling it.
CreditsServices g_creditsServices{};
CreditsRoll g_creditsRoll{};

// Conversation ids in the order RunFarewells starts them.
const int kCreditsFarewellOrder[CREDITS_FAREWELLS] = {19, 22, 3, 9, 8, 7, 20, 5, 4, 11, 13, 18, 10, 21, 0};

namespace {

// Work frame pixels of this colour are left out when the frame is stamped on the screen, which
// keeps the conversation window visible. Blocks use black as their key instead, so the background
// shows between the letters.
constexpr Color kWorkKey{0, 0, 255, 255};
constexpr Color kBlockKey{0, 0, 0, 255};
constexpr Color kTextColour{255, 255, 255, 255};

struct CreditsFont {
    int size;
    const char* key;
};
// Must stay in ascending size, since PickFont takes the first fit; the zero size ends the search.
// kFontCount leaves that last entry out.
constexpr CreditsFont kCreditsFonts[] = {
    {13, "credits.font.pt13"}, {17, "credits.font.pt17"}, {45, "credits.font.pt45"}, {0, nullptr}};
constexpr int kFontCount = 3;
Font* g_fonts[kFontCount];

int Factor(void) { return ResolutionFactor; }
// Top speed either way, in pixels per second: 130 at factor 0, 260 at factor 1.
int SpeedLimit(void) { return 130 << Factor(); }
uint32_t InputSleep(void) { return static_cast<uint32_t>(ONE_SECOND / (36 << Factor())); }

bool Pressed(int key) { return RepeatedInputState.cells[MenuCell(key)] != 0; }

// The smallest loaded font of at least `size` points: 14 gives the 17 point font, or the 45 point
// one if that failed to load. Null above 45.
Font* PickFont(int size)
{
    for (int i = 0; kCreditsFonts[i].size; ++i)
        if (kCreditsFonts[i].size >= size && g_fonts[i])
            return g_fonts[i];
    return nullptr;
}

// Measures with the font selected at the time, so the caller has to select one first.
int TextWidth(const char* text)
{
    TextRun run{{0, 0}, text, ALIGN_LEFT, 0xFFFF};
    Rect r{};
    GetTextExtent(&run, &r, nullptr, 0);
    return r.extent.width;
}

// Renders the next non-empty entry from *index in the direction into a
// keyed block of the credits width.
Drawable* BuildCreditsLines(GraphicsContext* context, int* index, int direction, Color key, Color text)
{
    StringTable* table = g_creditsRoll.text;
    const int count = table ? static_cast<int>(StringTable_slotCount(table)) : 0;
    StringEntry* first = table ? StringTable_firstEntry(table) : nullptr;
    int i = *index;
    const char* entry = nullptr;
    // Empty slots are stepped over in the direction of travel, so one call may move the index by
    // several entries.
    for (; i >= 0 && i < count; i += direction) {
        StringEntry* e = StrEntry_atIndex(first, i);
        if (e && StrEntry_length(e) > 0 && StrEntry_text(e) && StrEntry_text(e)[0]) {
            entry = StrEntry_text(e);
            break;
        }
    }
    // Parking the index just outside the table makes further calls in this direction end here at
    // once.
    if (!entry) {
        *index = direction > 0 ? count : -1;
        return nullptr;
    }
    *index = i + direction;

    // Static, so each call overwrites the last one's block; nothing may keep pointers into it
    // after the pieces are drawn.
    static CreditsBlockText block;
    // The index has already moved past this entry, so a bad one fails a single call and isn't
    // tried again by the next.
    if (!ParseCreditsBlock(entry, &block)) {
        LogMessage(log_Warning, "Credits entry %d has a bad header.", i);
        return nullptr;
    }
    Font* font = PickFont(block.size);
    if (!font) {
        LogMessage(log_Warning, "Credits entry %d: no font of %d points.", i, block.size);
        return nullptr;
    }
    GraphicsContext* old = SetGraphicsContext(context);
    Font* oldFont = SelectFont(font);
    const int blank = TextWidth(" ");
    CreditsColumn columns[CREDITS_COLUMNS];
    ParseCreditsColumns(block.spec, g_creditsRoll.width, blank, Factor(), columns);
    CutCreditsLines(&block);
    const int leading = font->leading;
    // Half a line of space is added below the text: 3 lines with a leading of 20 give a height of
    // 70.
    Drawable* frame = NewKeyedFrame(g_creditsRoll.width, block.lineCount * leading + leading / 2, key);
    if (frame) {
        Frame* oldFrame = SetForegroundFrame(&frame->frames[0]);
        SetForegroundColor(text);
        for (int p = 0; p < block.pieceCount; ++p) {
            const CreditsPiece& piece = block.pieces[p];
            if (!piece.text[0])
                continue;
            const CreditsColumn& c = columns[piece.column];
            const int32_t align = c.align == CREDITS_CENTRE ? ALIGN_CENTER
                                  : c.align == CREDITS_RIGHT ? ALIGN_RIGHT
                                                             : ALIGN_LEFT;
            TextRun run{{static_cast<int16_t>(c.x), static_cast<int16_t>(piece.line * leading)}, piece.text, align,
                        0xFFFF};
            DrawTextRun(&run);
        }
        SetForegroundFrame(oldFrame);
    }
    SelectFont(oldFont);
    SetGraphicsContext(old);
    return frame;
}

// Adapts BuildCreditsLines to the ring's source. The index comes back one step past the entry
// drawn, so stepping back once names it: starting at 4 going forward with 4 and 5 empty, 6 is
// drawn, the index becomes 7 and the block records 6.
bool BuildBlock(void* context, int* index, int direction, CreditsBlock* out)
{
    const int before = *index;
    Drawable* d = BuildCreditsLines(static_cast<GraphicsContext*>(context), index, direction, kBlockKey, kTextColour);
    if (!d)
        return false;
    *out = CreditsBlock{d, *index - direction, d->frames[0].extent.height};
    (void)before;
    return true;
}

void ReleaseBlock(void*, void* frame) { DeleteDrawable(static_cast<Drawable*>(frame)); }

CreditsBlockSource Source(void)
{
    const int count = g_creditsRoll.text ? static_cast<int>(StringTable_slotCount(g_creditsRoll.text)) : 0;
    return CreditsBlockSource{g_creditsRoll.workContext, count, BuildBlock, ReleaseBlock};
}

// Draws the background and the ring into the work frame.
void ComposeCreditsFrame(GraphicsContext* context)
{
    CreditsRoll& r = g_creditsRoll;
    if (!context || !r.workFrame)
        return;
    GraphicsContext* old = SetGraphicsContext(context);
    SetForegroundFrame(&r.workFrame->frames[0]);
    if (r.background) {
        Stamp st{{0, 0}, &r.background->frames[0]};
        PutStamp(&st);
    } else {
        SetBackgroundColor(Color{0, 0, 0, 255});
        ClearDrawableArea();
    }
    // The offset is how much of the stack lies above the top edge, so the first block usually
    // starts at a negative y.
    int y = -r.ring.offset;
    for (int i = 0; i < CreditsRing_count(&r.ring); ++i) {
        const CreditsBlock* b = CreditsRing_at(&r.ring, i);
        // A block without a picture still takes up its height, which keeps the ones below in
        // place.
        if (b->frame) {
            Stamp st{{0, static_cast<int16_t>(y)}, &static_cast<Drawable*>(b->frame)->frames[0]};
            PutStamp(&st);
        }
        y += b->height;
    }
    // Painting the window in the work frame's key colour cuts a hole in it, so copying the roll to
    // the screen doesn't cover the conversation.
    if (r.farewellMode) {
        SetForegroundColor(kWorkKey);
        DrawFilledRect(&r.dialogueWindow);
    }
    SetGraphicsContext(old);
}

void FreeFonts(void)
{
    for (Font*& f : g_fonts) {
        if (f)
            DeleteFont(f);
        f = nullptr;
    }
}

// Subtitles are forced on for the farewells and the player's setting is put back afterwards, also
// when an abort ends the loop early.
void RunFarewells(void)
{
    const CreditsServices& sv = g_creditsServices;
    const int32_t subtitles = g_optSubtitles;
    g_optSubtitles = 1;
    g_creditsRoll.farewellMode = 1;
    if (sv.setScopeAndSliderOff)
        sv.setScopeAndSliderOff(true);
    for (int id : kCreditsFarewellOrder) {
        if (ActivityFlagsSet(CHECK_ABORT))
            break;
        if (sv.setCommIntroMode)
            sv.setCommIntroMode(1, 0);
        if (sv.startConversation)
            sv.startConversation(id);
    }
    g_optSubtitles = subtitles;
    if (sv.setScopeAndSliderOff)
        sv.setScopeAndSliderOff(false);
    g_creditsRoll.farewellMode = 0;
}

}  // namespace

// Makes a one-frame drawable filled with its own key colour, so it starts out fully transparent.
// The caller owns it. Null for sizes that are not positive or don't fit a signed 16-bit value.
Drawable* NewKeyedFrame(int width, int height, Color colour)
{
    if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF)
        return nullptr;
    Drawable* d = NewDrawable(FRAME_MEMORY_IMAGE, width, height, 1);
    if (!d)
        return nullptr;
    SetFrameColorKey(&d->frames[0], colour);
    GraphicsContext* context = CreateGraphicsContext();
    if (context) {
        GraphicsContext* old = SetGraphicsContext(context);
        SetForegroundFrame(&d->frames[0]);
        SetBackgroundColor(colour);
        ClearDrawableArea();
        SetGraphicsContext(old);
        DestroyGraphicsContext(context);
    }
    return d;
}

// Turns a speed in pixels per second into a step and the ticks until the next one, holding updates
// to about 36 << factor a second by taking bigger steps. At factor 0, speed 9 gives 1 pixel every
// ONE_SECOND / 9; speed 130 gives (130 + 35) / 36 = 4 pixels every 4 * ONE_SECOND / 130.
void CreditsStep(int speed, int factor, int* step, uint32_t* ticks)
{
    // Speed 0 is reachable with the keys and would divide by zero below.
    if (speed == 0) {
        *step = 0;
        *ticks = ONE_SECOND;
        return;
    }
    const int magnitude = std::abs(speed);
    const int unit = 36 << factor;
    const int steps = (magnitude + unit - 1) / unit;
    *step = speed < 0 ? -steps : steps;
    *ticks = static_cast<uint32_t>(steps * ONE_SECOND / magnitude);
}

// Shows the frame composed last time, then scrolls and composes the next, so the drawing work
// falls after the timed copy.
void CreditsFrame(void)
{
    CreditsRoll& r = g_creditsRoll;
    const TimeCount now = TimeCount_now();
    // The signed difference keeps the comparison right when the tick counter wraps.
    if (static_cast<int32_t>(now - r.nextUpdate) < 0)
        return;
    int step = 0;
    uint32_t ticks = 0;
    CreditsStep(r.speed, Factor(), &step, &ticks);
    r.nextUpdate = now + ticks;

    if (r.drawContext && r.workFrame) {
        GraphicsContext* old = SetGraphicsContext(r.drawContext);
        Stamp st{{0, 0}, &r.workFrame->frames[0]};
        PutStamp(&st);
        SetGraphicsContext(old);
        // The copy has to be finished before the same work frame is drawn over below.
        WaitForDrawQueue();
    }

    // Taken before CreditsRing_scroll, which works on the ring itself. The speed check gets the
    // position after the step and may change r.speed.
    const int bottom = r.ring.total - r.ring.offset;
    const int offset = r.ring.offset + step;
    r.scrolling = CreditsSpeedAfterMove(&r.speed, offset, bottom, r.height, r.scrolling);
    const CreditsBlockSource source = Source();
    CreditsRing_scroll(&r.ring, step, r.height, &source);
    ComposeCreditsFrame(r.workContext);
}

// One pass of the input loop: 0 leaves the credits, 1 goes on. `state` must be the
// CreditsInputState that ShowCredits set up.
int CreditsInput(MenuLoopState* state)
{
    auto* s = static_cast<CreditsInputState*>(state);
    CreditsRoll& r = g_creditsRoll;
    // Scrolling again after a stop cancels the running countdown.
    if (r.scrolling)
        s->endTime = 0;
    if (ActivityFlagsSet(CHECK_ABORT))
        return 0;
    const bool exit = Pressed(KEY_MENU_SELECT) || Pressed(KEY_MENU_CANCEL);
    if (s->exitKeysArmed && exit)
        return 0;
    if (s->speedKeysOn) {
        // The change grows with the speed: 2 at speed 9, 21 at speed 100. Holding Up from 9 goes
        // 7, 5, 3, 2, 1, 0 and then negative, which rolls backwards. With both keys held, Down
        // wins.
        const int d = std::abs(r.speed) / 5 + 1;
        const bool up = Pressed(KEY_MENU_UP), down = Pressed(KEY_MENU_DOWN);
        if (up)
            r.speed += down ? d : -d;
        else if (down)
            r.speed += d;
        if (r.speed > SpeedLimit())
            r.speed = SpeedLimit();
        if (r.speed < -SpeedLimit())
            r.speed = -SpeedLimit();
    }
    if (r.scrolling) {
        Thread_sleep(InputSleep());
        return 1;
    }
    // Once the roll has stopped the exit keys work even if they started disarmed, from this very
    // pass on.
    s->exitKeysArmed = 1;
    if (s->endAutomatically) {
        const TimeCount now = TimeCount_now();
        // Zero means no countdown yet; the first pass after the stop sets it 4200 ticks ahead.
        if (s->endTime == 0)
            s->endTime = now + 4200;
        else if (static_cast<int32_t>(now - s->endTime) > 0)
            return 0;
    }
    if (exit)
        return 0;
    Thread_sleep(InputSleep());
    return 1;
}

void ShowCredits(bool farewells)
{
    CreditsRoll& r = g_creditsRoll;
    MusicHandle* music = AcquireMusic("music.credits");
    GraphicsContext* oldContext = SetGraphicsContext(ScreenContext);
    SetClipRect(nullptr);
    r = CreditsRoll{};
    r.width = ScreenWidth;
    r.height = ScreenHeight;
    SetBackgroundColor(Color{0, 0, 0, 255});
    ClearScreenArea();

    r.text = LoadStringTableResource("credits.credits");
    if (!r.text) {
        LogMessage(log_Warning, "The credits text \"credits.credits\" is missing.");
        if (music)
            ReleaseMusic(music);
        SetGraphicsContext(oldContext);
        return;
    }
    r.background = static_cast<Drawable*>(LoadGfxResource("credits.background"));
    for (int i = 0; i < kFontCount; ++i)
        g_fonts[i] = static_cast<Font*>(LoadGfxResource(kCreditsFonts[i].key));
    if (r.background) {
        Stamp st{{0, 0}, &r.background->frames[0]};
        PutStamp(&st);
    }
    StartScreenFade(FadeToNormal, 420);

    const Extent window = g_creditsServices.dialogueWindowSize ? g_creditsServices.dialogueWindowSize()
                                                               : Extent{0, 0};
    // Centred across the screen: a 240 wide window on a 640 wide screen starts at x 200. Without
    // the service it is empty.
    r.dialogueWindow = Rect{{static_cast<int16_t>((r.width - window.width) / 2), static_cast<int16_t>(5 << Factor())},
                            window};

    r.workContext = CreateGraphicsContext();
    r.drawContext = CreateGraphicsContext();
    r.workFrame = NewKeyedFrame(r.width, r.height, kWorkKey);
    if (r.drawContext) {
        GraphicsContext* old = SetGraphicsContext(r.drawContext);
        SetForegroundFrame(ScreenFrame);
        SetGraphicsContext(old);
    }
    // The ring starts with a blank block one screen high, numbered -1 to sit before entry 0, so
    // the text follows a screen's height of empty space.
    CreditsRing_reset(&r.ring, CreditsBlock{NewKeyedFrame(1, r.height, kWorkKey), -1, r.height});

    // CreditsFrame copies the work frame before composing a new one, so the first picture has to
    // be ready before the hook goes in.
    ComposeCreditsFrame(r.workContext);
    r.scrolling = 1;
    r.speed = 9 << Factor();
    r.nextUpdate = TimeCount_now();
    void (*oldHook)(void) = SetInputLoopHook(CreditsFrame);

    if (farewells)
        RunFarewells();

    if (!ActivityFlagsSet(CHECK_ABORT)) {
        if (music)
            PlayGameMusic(music, true, 1);
        SetMenuSounds(0, 0);
        CreditsInputState state{};
        state.inputFunc = CreditsInput;
        // After farewells the exit keys wait until the roll has stopped, and the screen then stays
        // until one is pressed. Without them the keys work at once and the credits also end by
        // themselves.
        state.exitKeysArmed = farewells ? 0 : 1;
        state.endAutomatically = farewells ? 0 : 1;
        state.speedKeysOn = 1;
        state.endTime = 0;
        FlushInput();
        RunInputLoop(&state, true);
        FlushInput();
    }

    // The hook goes first, because CreditsFrame uses the contexts, work frame and ring freed
    // below.
    SetInputLoopHook(oldHook);
    StartMusicFade(0, 420);
    if (r.workContext)
        DestroyGraphicsContext(r.workContext);
    if (r.drawContext)
        DestroyGraphicsContext(r.drawContext);
    r.workContext = r.drawContext = nullptr;
    if (r.workFrame)
        DeleteDrawable(r.workFrame);
    r.workFrame = nullptr;
    const CreditsBlockSource source = Source();
    CreditsRing_free(&r.ring, &source);
    SetGraphicsContext(ScreenContext);
    // Waits for the fade to finish, and with it gives the music fade of the same length time to
    // end before the music is stopped.
    Thread_sleepUntil(StartScreenFade(FadeToBlack, 420));
    FinishFadesAndTransforms();
    if (music) {
        if (CurrentGameMusic == music)
            StopGameMusic();
        ReleaseMusic(music);
    }
    // Brings the music level back up after the fade to 0, so that later music isn't silent.
    StartMusicFade(160, 0);
    StringTable_destroy(r.text);
    r.text = nullptr;
    if (r.background)
        DeleteDrawable(r.background);
    r.background = nullptr;
    FreeFonts();
    (void)oldContext;
}
