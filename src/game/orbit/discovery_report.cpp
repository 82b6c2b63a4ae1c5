/*
 * Types a discovery's text into a grid of cells over the surface map, then puts the map back.
 * ShowDiscoveryReport sets up the context, font and saved picture and has ResolveReportText work
 * out the text. TypeReportText then alternates between LayoutReportPage, which only computes cells
 * and the next page's start, and drawing with waits. Grid and typist both take their layout from
 * CurrentLayout and their cell size from CellSize, so the characters fall inside the drawn cells.
 */
#include "game/orbit/discovery_report.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "core/text/string_table.h"
#include "core/text/utf8.h"
#include "game/ui/worlds/orbit_drawing.h"
#include "game/world/special_systems.h"
#include "game/ui/space_backdrop.h"
#include "game/world/system_visit.h"
#include "game/state/game_activity.h"
#include "game/state/game_sound.h"
#include "game/state/kernel_globals.h"
#include "game/state/lua_glue.h"
#include "game/ui/bevel_box.h"
#include "game/ui/input_loop.h"
#include "game/ui/input_waits.h"
#include "game/ui/screen_frame.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/text/font.h"
#include "graphics/text/text_run.h"

namespace {

constexpr int kContinuationString = 328;
constexpr int kCellFrame = 18;
constexpr int kGradientCellFrame = 21;
constexpr Color kTextColour{0, 255, 0, 255};
constexpr Color kCellColour{0, 57, 0, 255};

constexpr uint16_t kPeriodDelay = 420, kPeriodFast = 105;
constexpr uint16_t kCommaDelay = 210, kCommaFast = 52;
constexpr uint16_t kOtherDelay = 42, kOtherFast = 10;

bool IsBlank(uint32_t ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; }

size_t CharsIn(const char* from, const char* to) { return Utf8_charCountRange(from, to); }

// The bytes of the next character at p (at least one, never past end).
uint8_t CharBytes(const char* p, const char* end)
{
    const char* q = p;
    Utf8_decodeNextBounded(&q, end);
    // The lower bound of one keeps loops moving on bytes that do not decode. The caller must pass
    // p before end, since at end the result is still one.
    return uint8_t(std::max<ptrdiff_t>(1, std::min<ptrdiff_t>(q - p, end - p)));
}

// The cell frame of the orbit pictures, null while they are not loaded.
Frame* CellFrame(int n)
{
    // maxIndex is the last valid index, so a frame equal to it can still be used.
    if (!g_orbitObjects || !g_orbitObjects->parent || g_orbitObjects->parent->maxIndex < n)
        return nullptr;
    return &g_orbitObjects->parent->frames[n];
}

Extent CellSize(void)
{
    if (Frame* f = CellFrame(kCellFrame))
        return f->extent;
    // Without the pictures a cell is a plain square, 5 units wide at factor 0 and 10 at factor 1.
    const int16_t s = int16_t(5 << ResolutionFactor);
    return Extent{s, s};
}

ReportLayout CurrentLayout(void)
{
    const char* more = GameString(kContinuationString);
    return MakeReportLayout(g_optLanderStyle == 1, WindowType, more ? more : "");
}

// The context made for a report shown while no surface map exists (the
// centred form), destroyed when the report ends.
GraphicsContext* MakeCentredMapContext(void)
{
    GraphicsContext* c = CreateGraphicsContext();
    // The new context is current only while it is being set up; the caller's is put back before
    // returning.
    GraphicsContext* old = SetGraphicsContext(c);
    SetForegroundFrame(ScreenFrame);
    const int f = ResolutionFactor;
    const int W = 243 << f;
    Rect r = SurfaceMapRect(W);
    const Rect sw = SpaceWindowRect();
    if (sw.extent.width > W) {
        // The spare width is rounded down to whole units of the resolution. A window of 500 at
        // factor 1 leaves 500 - 486 = 14, so the area starts 7 + 4 = 11 from the window's left
        // edge and is 476 wide.
        const int spare = ((sw.extent.width - W) >> f) << f;
        r.extent.width = int16_t(W - (5 << f));
        r.corner.x = int16_t(sw.corner.x + spare / 2 + (2 << f));
    }
    SetClipRect(&r);
    SetGraphicsContext(old);
    return c;
}

int g_reportX = 0;

}  // namespace

ReportLayout MakeReportLayout(bool lander3do, int windowType, const char* continuationText)
{
    ReportLayout l;
    l.cellsPerRow = lander3do && windowType != 1 ? 40 : 34;
    l.centreLines = lander3do;
    l.continuation = continuationText ? continuationText : "";
    // The line ends its row by itself: a line break of its own adds nothing.
    while (!l.continuation.empty() && (l.continuation.back() == '\n' || l.continuation.back() == '\r'))
        l.continuation.pop_back();
    const int len = int(Utf8_charCount(l.continuation.c_str()));
    // A 6-character line in a row of 34 starts at cell 17 - 3 = 14. A line longer than the row
    // starts at 0 and is cut off at the row's end by LayoutReportPage.
    l.continuationCell = std::max(0, l.cellsPerRow / 2 - len / 2);
    return l;
}

uint16_t ReportCharDelay(uint32_t prev, uint32_t ch, bool fast)
{
    // A full stop pauses each time, so "..." pauses three times. In "Wow!!" only the first mark
    // gets the long delay, because the second follows its like; a mark after a blank gets the
    // ordinary one. A prev of 0, at the start of the text, does not count as blank.
    if (ch == '.' || ((ch == '!' || ch == '?') && !IsBlank(prev) && prev != ch))
        return fast ? kPeriodFast : kPeriodDelay;
    if (ch == ',')
        return fast ? kCommaFast : kCommaDelay;
    return fast ? kOtherFast : kOtherDelay;
}

ReportPage LayoutReportPage(const char* text, size_t length, size_t start, const ReportLayout& layout)
{
    // With nothing to lay out, the page is empty and next equals the length, which the typist
    // takes as the end.
    ReportPage page{{}, length};
    if (!text || start >= length)
        return page;
    const char* const end = text + length;
    // At least one cell per row keeps the clamp range below valid and lets every row take
    // something from the text.
    const int N = std::max(1, layout.cellsPerRow);
    // The first and last lines of the whole text, for the centred style.
    const char* firstBreak = static_cast<const char*>(std::memchr(text, '\n', length));
    const size_t firstLen = CharsIn(text, firstBreak ? firstBreak : end);
    const char* lastLine = nullptr;
    for (const char* q = end; q > text; --q)
        if (q[-1] == '\n') {
            // A line break as the very last byte leaves lastLine null, and then no row is centred
            // as the last line.
            lastLine = q < end ? q : nullptr;
            break;
        }

    const char* p = text + start;
    for (int row = 0; row < REPORT_ROWS && p < end; ++row) {
        const size_t left = CharsIn(p, end);
        if (row == REPORT_ROWS - 1) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
            // The bottom row is given up for the continuation line when more than a row of
            // characters is left, or when text follows a line break. With 34 cells, 35 characters
            // left bring the continuation line, while 34 without a break are laid out here.
            if (left > size_t(N) || (nl && nl + 1 < end)) {
                const std::string& more = layout.continuation;
                const char* c = more.c_str();
                const char* cend = c + more.size();
                int col = layout.continuationCell;
                for (const char* q = c; q < cend && col < N; ++col) {
                    const uint8_t n = CharBytes(q, cend);
                    // These offsets count into layout.continuation, not the text, and the flag
                    // tells the typist which string to read. Punctuation here gets no longer
                    // delay.
                    page.cells.push_back(ReportCell{uint8_t(row), uint8_t(col), uint32_t(q - c), n, true,
                                                    kOtherDelay, kOtherFast});
                    q += n;
                }
                // p has not moved in this row, so the next page begins with the text that would
                // have stood here.
                page.next = size_t(p - text);
                return page;
            }
        }
        int col = 0;
        if (layout.centreLines) {
            // Only a row that begins the whole text or its last line is centred; wrapped rows
            // start at cell 0. A first line of 10 characters in 40 cells starts at 15. At the
            // start of the last line, left is that line's own length, so 12 characters give (40 -
            // 10) / 2 - 2 = 13.
            if (p == text)
                col = (N - int(firstLen)) / 2;
            else if (p == lastLine)
                col = (N - (int(left) - 2)) / 2 - 2;
            // A first line longer than the row gives a negative start, which becomes 0 here.
            col = std::clamp(col, 0, N - 1);
        }
        // Counts visible characters only, while col also includes the centring and the separators.
        // It tells whether a word that does not fit may move down.
        int placed = 0;
        bool rowDone = false;
        while (!rowDone && p < end) {
            // The word: visible characters up to the first other one.
            const char* q = p;
            size_t wordChars = 0;
            for (;;) {
                const char* r = q;
                if (r >= end)
                    break;
                const UniChar ch = Utf8_decodeNextBounded(&r, end);
                if (ch == 0 || !IsGraphicChar(ch))
                    break;
                q = r;
                ++wordChars;
            }
            if (wordChars == 0) {
                // A separator: a cell of its own; a line break ends the row.
                const char* r = p;
                const UniChar ch = Utf8_decodeNextBounded(&r, end);
                // Always moves at least one byte, so the loop ends even when nothing decodes. A
                // separator advances col but adds no ReportCell, so it is neither drawn nor
                // clicked.
                p = r > p ? r : p + 1;
                if (ch == '\n' || ++col >= N)
                    rowDone = true;
                continue;
            }
            size_t take = wordChars;
            // In 34 cells, a word of 6 at column 30 moves to the next row if something visible
            // stands before it. A word of 40 at column 0 puts 34 characters here and 6 in the next
            // row.
            if (col + int(wordChars) > N) {
                if (placed > 0) {
                    rowDone = true;  // the word starts the next row
                    continue;
                }
                // Longer than the whole row: broken where the row ends.
                take = size_t(N - col);
            }
            UniChar prev = 0;
            // Steps back over UTF-8 trailing bytes (10xxxxxx) to the start of the character
            // before. A word cut by a row or page end thus still gets its real predecessor for the
            // delay rule.
            if (p > text) {
                const char* b = p - 1;
                while (b > text && (static_cast<unsigned char>(*b) & 0xC0) == 0x80)
                    --b;
                const char* r = b;
                prev = Utf8_decodeNextBounded(&r, end);
            }
            for (size_t i = 0; i < take; ++i) {
                const char* r = p;
                const UniChar ch = Utf8_decodeNextBounded(&r, end);
                ReportCell cell{uint8_t(row), uint8_t(col), uint32_t(p - text), uint8_t(r - p), false,
                                ReportCharDelay(prev, ch, false), ReportCharDelay(prev, ch, true)};
                // The word's last character also carries the time of the separator after it, which
                // has no cell. A closing full stop waits 420 + 42 = 462 ticks, or 105 + 10 = 115
                // when fast.
                if (i + 1 == take) {
                    cell.delay = uint16_t(cell.delay + kOtherDelay);
                    cell.fastDelay = uint16_t(cell.fastDelay + kOtherFast);
                }
                page.cells.push_back(cell);
                prev = ch;
                p = r;
                ++col;
                ++placed;
            }
            if (col >= N)
                rowDone = true;
        }
    }
    // Blanks that only end the text start no page of their own.
    const char* rest = p;
    while (rest < end && IsBlank(uint8_t(*rest)))
        ++rest;
    page.next = rest >= end ? length : size_t(p - text);
    return page;
}

void DrawReportGrid(int x)
{
    const ReportLayout layout = CurrentLayout();
    const Extent cell = CellSize();
    const int s = 1 << ResolutionFactor;
    BeginDrawBatch();
    const Color oldBack = SetBackgroundColor(Color{0, 0, 0, 255});
    ClearDrawableArea();
    // The gradient look needs both the option and its frame; otherwise the plain frame is used, or
    // a filled rectangle when that is missing too.
    const bool gradient = g_optTextGradients == 2 && CellFrame(kGradientCellFrame);
    Frame* frame = CellFrame(gradient ? kGradientCellFrame : kCellFrame);
    const Color oldFore = SetForegroundColor(kCellColour);
    for (int row = 0; row < REPORT_ROWS; ++row)
        for (int col = 0; col < layout.cellsPerRow; ++col) {
            const int cx = x + col * (cell.width + s), cy = s + row * (cell.height + s);
            if (!frame) {
                DrawFilledRectXYWH(cx, cy, cell.width, cell.height);
                continue;
            }
            // Adding the hot spot puts the frame's top left corner, rather than its hot spot, at
            // the cell's corner.
            Stamp st{Point{int16_t(cx + frame->hotSpot.x), int16_t(cy + frame->hotSpot.y)}, frame};
            if (gradient)
                PutStamp(&st);
            else
                PutFilledStamp(&st);
        }
    SetForegroundColor(oldFore);
    SetBackgroundColor(oldBack);
    EndDrawBatch();
}

void TypeReportText(StringEntry* clickSound, const char* text, size_t length)
{
    if (!text || length == 0 || !*text)
        return;
    const int f = ResolutionFactor, s = 1 << f;
    const ReportLayout layout = CurrentLayout();
    const Extent cell = CellSize();
    Rect area{};
    GetClipRect(&area);
    int x;
    // A clip area narrower than the map starts one unit in. Otherwise the start is half a cell
    // rounded down to whole units: 10 wide at factor 1 gives 5, then 4.
    if (area.extent.width != 0 && area.extent.width < (SurfaceMapBaseWidth() << f)) {
        x = s;
    } else {
        x = ((cell.width / 2) >> f) << f;
        if (g_optLanderStyle != 1)
            x += s;
    }
    if (WindowType == 1)
        x += s;
    g_reportX = x;

    DrawReportGrid(x);
    const Color oldFore = SetForegroundColor(kTextColour);
    FlushInput();
    size_t pos = 0;
    bool typing = true;
    for (;;) {
        const ReportPage page = LayoutReportPage(text, length, pos, layout);
        // The deadline runs on from the page's start by adding each delay to it, rather than
        // restarting from the current time. Time spent drawing therefore does not slow the typing.
        TimeCount deadline = TimeCount_now();
        bool batch = false;
        for (const ReportCell& c : page.cells) {
            if (ActivityFlagsSet(CHECK_ABORT))
                break;
            char glyph[8] = {};
            const char* from = c.continuation ? layout.continuation.c_str() + c.offset : text + c.offset;
            // At most 7 bytes are copied into the zeroed buffer, so the glyph stays
            // null-terminated.
            std::memcpy(glyph, from, std::min<size_t>(c.bytes, sizeof glyph - 1));
            TextRun run{Point{int16_t(x + c.col * (cell.width + s) + cell.width / 2),
                              int16_t(s + c.row * (cell.height + s) + cell.height)},
                        glyph, ALIGN_CENTER, 1};
            DrawTextRun(&run);
            if (!typing)
                continue;
            if (clickSound)
                PlaySoundEffect(clickSound, NoSoundPosition(), nullptr, 2);
            // Read anew for each character, so holding or letting go of the key changes the pace
            // in the middle of a page.
            const bool fast = HeldInputState.cells[MenuCell(KEY_MENU_RIGHT)] != 0;
            deadline += fast ? c.fastDelay : c.delay;
            if (AwaitActionInputUntil(true, deadline, false) && !ActivityFlagsSet(CHECK_ABORT)) {
                // typing is not set again, so the pages after this one also appear without clicks
                // or delays.
                typing = false;  // the rest of the page at once
                BeginDrawBatch();
                batch = true;
            }
        }
        // Reached after an abort as well, so a batch begun in the loop is always closed.
        if (batch)
            EndDrawBatch();
        // The last page waits here too, so the text stays up until the player acts.
        if (ActivityFlagsSet(CHECK_ABORT) || !AwaitActionInput(true, -1, false))
            break;
        // A page that did not get past its own start ends the report, which rules out an endless
        // loop.
        if (page.next >= length || page.next <= pos)
            break;
        pos = page.next;
        DrawReportGrid(x);
        SetForegroundColor(kTextColour);
    }
    SetForegroundColor(oldFore);
}

char* ResolveReportText(const char* text)
{
    if (!text)
        return nullptr;
    // Report texts come from the content: their expressions run in the
    // game's sandboxed script state only (no files, no system calls, an
    // instruction and memory budget), never in a state of their own.
    luaVrn_comm_init(nullptr, nullptr);
    // Both branches must give memory that free can release, which is why plain text is copied
    // rather than returned as it is.
    char* out = luaVrn_hasInterpolation(text) ? luaVrn_stringInterpolate(text) : strdup(text);
    luaVrn_comm_uninit();
    return out;
}

void ShowDiscoveryReport(StringEntry* clickSound)
{
    SystemVisit* v = g_systemVisit;
    if (!v || !v->reportText)
        return;
    const char* text = StrEntry_text(v->reportText);
    if (!text)
        return;
    // own stays null when the surface map has a context, and only a context made here is destroyed
    // at the end.
    GraphicsContext* own = HasSurfaceMapContext() ? nullptr : MakeCentredMapContext();
    GraphicsContext* oldContext = SetGraphicsContext(own ? own : GetSurfaceMapContext());
    Rect clip{};
    GetClipRect(&clip);
    const Rect whole{Point{0, 0}, clip.extent};
    // Taken before the typist clears the area, since this picture is what restores the map
    // afterwards.
    Frame* saved = CaptureScreenRect(&whole);

    Font* oldFont = SelectFont(v->landerFont);
    Frame* oldEffect = SetFontEffectFrame(g_optTextGradients == 2 ? v->landerFontEffect : nullptr);

    // When the text cannot be worked out nothing is typed, but the font, picture and context are
    // still put back.
    if (char* typed = ResolveReportText(text)) {
        TypeReportText(clickSound, typed, std::strlen(typed));
        std::free(typed);
    }

    SetFontEffectFrame(oldEffect);
    SelectFont(oldFont);
    if (saved) {
        Stamp back{Point{0, 0}, saved};
        // Must come before the context switch below, as the picture was captured in the report
        // context's coordinates.
        PutStamp(&back);
    }
    SetGraphicsContext(oldContext);
    if (own)
        DestroyGraphicsContext(own);
    // The frame belongs to its parent drawable, so deleting the parent frees both.
    if (saved && saved->parent)
        DeleteDrawable(saved->parent);
    // Waits for the keys to be let go, so the press that closed the report does not act on what
    // comes next.
    AwaitInputRelease(-1, true);
}
