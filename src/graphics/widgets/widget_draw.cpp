// Drawing of the widgets: the menu screen with its scrolling list, each
// kind's line, the help box and the label pop-up. Game thread; everything
// goes to the current graphics context with the menu font.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/startup/startup_globals.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/text/font.h"
#include "graphics/text/text_run.h"
#include "graphics/widgets/widget.h"
#include "graphics/widgets/widget_draw.h"
#include "graphics/widgets/widget_services.h"

Frame* MenuArrows = nullptr;
Font* MenuFont = nullptr;
// Initialised in member order: top left, bottom right, fill. SetMenuBoxColors takes the fill
// first.
MenuBoxColorSet MenuBoxColors = {{66, 66, 132, 255}, {132, 132, 198, 255}, {198, 198, 255, 255}};

namespace {

constexpr Color kWhite{255, 255, 255, 255};
constexpr Color kYellow{255, 255, 0, 255};
constexpr Color kLavender{198, 198, 255, 255};
constexpr Color kTeal{0, 119, 119, 255};
constexpr Color kWarning{177, 39, 71, 255};
constexpr Color kHelp{180, 173, 99, 255};
constexpr Color kOrange{223, 106, 19, 255};
constexpr Color kGreen{0, 198, 0, 255};
constexpr Color kGrey{123, 123, 123, 255};
constexpr Color kControlGrey{165, 165, 165, 255};
constexpr Color kBlack{0, 0, 0, 255};

int R() { return ResolutionFactor; }
// Turns a length in unscaled units into screen pixels: with ResolutionFactor 1, U(8) is 16.
int U(int v) { return v << ResolutionFactor; }
int Centre() { return ((ScreenWidth >> R()) / 2) << R(); }
// Halving happens in unscaled units, before the shift, so the columns fall on whole units. For a
// 640 pixel screen at factor 1, the middle is 320, the left column ends at 306 and the right one
// starts at 334.
int LeftColumn(int x) { return x + ((((ScreenWidth >> R()) / 2) - 7) << R()); }
int RightColumn() { return (((ScreenWidth >> R()) / 2) + 7) << R(); }
// Saturates instead of wrapping, so a coordinate far off screen cannot come back on the opposite
// side.
int16_t S16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

TextRun Run(int x, int y, const char* text, int32_t align)
{
    return TextRun{Point{S16(x), S16(y)}, text ? text : "", align, 0xFFFF};
}

// Leaves its colour set as the foreground; the widget drawing functions hold a TextState to give
// the caller's colour back.
void Text(int x, int y, const char* text, int32_t align, Color colour)
{
    SetForegroundColor(colour);
    TextRun run = Run(x, y, text, align);
    DrawTextRun(&run);
}

// A line's text and colour after its "&!" (warning) or "&_" (underline)
// prefix.
const char* StripPrefix(const char* line, const char* prefix)
{
    // Both prefixes are two bytes long, hence the fixed 2. The result points into the line itself;
    // null means no prefix, or a null line.
    return line && std::strncmp(line, prefix, 2) == 0 ? line + 2 : nullptr;
}

void Arrow(int frameIndex, int x, int y)
{
    // maxIndex is the last valid index, not a count. Without loaded arrows nothing is drawn, so
    // callers need no check of their own.
    if (!MenuArrows || !MenuArrows->parent || frameIndex > MenuArrows->parent->maxIndex)
        return;
    Stamp s{Point{S16(x), S16(y)}, &MenuArrows->parent->frames[frameIndex]};
    PutStamp(&s);
}

int ArrowWidth()
{
    // Needs frame 3 as well as frame 2, so a width is reported only when both the left and the
    // right arrow exist.
    if (!MenuArrows || !MenuArrows->parent || MenuArrows->parent->maxIndex < 3)
        return 0;
    return MenuArrows->parent->frames[2].extent.width;
}

void FillRect(int x, int y, int w, int h, Color colour)
{
    SetForegroundColor(colour);
    DrawFilledRectXYWH(x, y, w, h);
}

bool Focused(Widget* w) { return FocusedWidget == w; }

// Keeps the font, foreground colour (and optionally the effect frame) of the
// caller.
struct TextState {
    Font* font;
    Color colour;
    // SelectFont hands back the font it replaces, so one call both switches to the menu font and
    // saves the old one. The effect frame is not held here: DrawHelpLines and DrawLabelPopup save
    // and restore it themselves.
    TextState() : font(SelectFont(MenuFont)), colour(GetForegroundColor()) {}
    ~TextState()
    {
        SetForegroundColor(colour);
        SelectFont(font);
    }
    TextState(const TextState&) = delete;
    TextState& operator=(const TextState&) = delete;
};

// The category's colour stays the foreground on return, and DrawSliderWidget draws its bar and
// knob with it. The tooltips must be an array of three; null entries are skipped.
void Category(int x, int y, const char* text, bool focused, const char* const* tooltips)
{
    if (focused)
        DrawHelpLines(3, tooltips);
    Text(LeftColumn(x), y, text, ALIGN_RIGHT, focused ? kYellow : kWhite);
}

int Leading()
{
    uint16_t leading = 0;
    GetFontLeading(&leading);
    return leading;
}

}  // namespace


void LoadMenuArrows(void)
{
    // Cheap to call repeatedly: it loads again only when there are no arrows or a graphics reload
    // is pending. The pending flag is only read here, not cleared.
    if (MenuArrows && !GraphicsReloadPending.load())
        return;
    FreeMenuArrows();
    auto* d = static_cast<Drawable*>(LoadGfxResource("graphics.setupmenuarrows"));
    MenuArrows = d && d->frames ? &d->frames[0] : nullptr;
}

void FreeMenuArrows(void)
{
    // MenuArrows points at a frame inside its drawable, so the whole set is released through the
    // parent. Clearing the pointer makes a second call do nothing.
    if (MenuArrows && MenuArrows->parent)
        DeleteDrawable(MenuArrows->parent);
    MenuArrows = nullptr;
}

// Returns the previous font so that the caller can put it back. The new one is used from the next
// TextState on; the font selected at the moment does not change.
Font* SetMenuFont(Font* font)
{
    Font* old = MenuFont;
    MenuFont = font;
    return old;
}

void SetMenuBoxColors(Color fill, Color topLeft, Color bottomRight)
{
    MenuBoxColors = MenuBoxColorSet{topLeft, bottomRight, fill};
}

void DrawHelpLines(int count, const char* const* lines)
{
    if (count < 1 || !lines)
        return;
    Frame* effect = SetFontEffectFrame(nullptr);
    {
        TextState keep;
        const int x = ((ScreenWidth - U(4)) >> 1) + U(2);
        // The block is placed upwards from the bottom edge by its line count. With height 480,
        // factor 1 and three lines, y starts at 480 + 6 - 48 = 438 and goes on to 456 and 474.
        int y = ScreenHeight + U(3) - count * U(8);
        for (int i = 0; i < count; ++i, y += U(9)) {
            const char* line = lines[i];
            // A missing line still uses up its row, because the loop header advances y; the lines
            // after it keep their places.
            if (!line)
                continue;
            if (const char* warn = StripPrefix(line, "&!"))
                Text(x, y, warn, ALIGN_CENTER, kWarning);
            else
                Text(x, y, line, ALIGN_CENTER, kHelp);
        }
    }
    // Runs after the inner block has closed, so font and colour are already restored when the
    // caller's effect frame returns.
    SetFontEffectFrame(effect);
}

void DrawMenuBox(const Rect* rect, Color fill, Color topLeft, Color bottomRight)
{
    const WidgetServices& s = WidgetServices_current();
    // The bevel drawing comes from an optional service; while it is not set, no box is drawn.
    if (s.drawBevelBox)
        s.drawBevelBox(rect, U(2), topLeft, bottomRight, true, fill, 1, 0x505050);
}

static int CharacterCount(const char* text)
{
    int n = 0;
    // Counts the bytes that do not have the form 10xxxxxx, that is, the first byte of each UTF-8
    // sequence: C3 A9 counts as one character. A null text gives 0.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); p && *p; ++p)
        if ((*p & 0xC0) != 0x80)
            ++n;
    return n;
}

Rect DrawLabelPopup(WidgetLabel* label, Rect* out)
{
    Frame* effect = SetFontEffectFrame(nullptr);
    Rect box{};
    {
        TextState keep;
        SetForegroundColor(kBlack);
        int longest = 0;
        for (int i = 0; i < label->lineCount; ++i)
            longest = std::max(longest, CharacterCount(label->lines[i]));
        const int h = LabelWidgetHeight(&label->header) + U(16);
        // The width is an estimate of 6 units per character, not a measurement. With 20 characters
        // at factor 1 it is 32 + 240 = 272; on a 640 pixel screen bx becomes 180 and the box 280
        // wide, so its middle is at 320.
        const int w = U(16) + ((6 * longest) << R());
        const int bx = ((((ScreenWidth >> R()) - (w >> R())) >> 1) << R()) - U(2);
        const int by = ((((ScreenHeight >> R()) - (h >> R())) >> 1) << R()) - U(2);
        box = Rect{Point{S16(bx), S16(by)}, Extent{S16(w + U(4)), S16(h + U(4))}};
        BeginDrawBatch();
        DrawMenuBox(&box, MenuBoxColors.fill, MenuBoxColors.topLeft, MenuBoxColors.bottomRight);
        // Set again because drawing the box may have changed the foreground, and DrawTextRun is
        // given no colour of its own.
        SetForegroundColor(kBlack);
        for (int i = 0; i < label->lineCount; ++i) {
            TextRun run = Run(bx + (w + U(4)) / 2, by + U(16) + i * U(8), label->lines[i], ALIGN_CENTER);
            DrawTextRun(&run);
        }
        EndDrawBatch();
    }
    SetFontEffectFrame(effect);
    if (out)
        *out = box;
    return box;
}

// Has the signature of a slider's drawValue slot. It sets neither font nor colour but uses what
// the caller selected; x is the right end of the bar. The buffer holds the longest 32-bit value,
// 11 characters with its sign.
void DrawSliderValue(WidgetSlider* slider, int x, int y)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(slider->value));
    TextRun run = Run(x + U(14), y, text, ALIGN_LEFT);
    DrawTextRun(&run);
}

void DrawMenuScreenWidget(Widget* self, int /*x*/, int /*y*/)
{
    auto* screen = reinterpret_cast<WidgetMenuScreen*>(self);
    const int rows = WindowType != 0 ? 13 : 10;
    // A last index of 0 is taken as a window not set up yet.
    if (MenuListLast == 0)
        MenuListLast = static_cast<int16_t>(rows);
    TextState keep;
    if (screen->bgStamp.frame)
        PutStamp(&screen->bgStamp);
    const int titleX = ((ScreenWidth - U(4)) >> 1) + U(2);
    Text(titleX, U(7), screen->title, ALIGN_CENTER, kWhite);
    Text(titleX, U(15), screen->subtitle, ALIGN_CENTER, kWhite);

    const int n = screen->child ? screen->numChildren : 0;
    int sum = 0;
    // Adds up the first rows + 1 children whatever the scroll position, as the window runs from 0
    // to rows inclusive. The sum centres the list: five children 16 high at factor 1 give 5 * 26 =
    // 130, and on a 480 pixel screen y = (480 + 16 - 130) / 2 = 183.
    for (int i = 0; i < n && i <= rows; ++i)
        if (screen->child[i] && screen->child[i]->height)
            sum += screen->child[i]->height(screen->child[i]) + U(5);
    int y = (ScreenHeight + U(8) - sum) / 2;

    // Must come before MenuListFirst and MenuListLast are read, since it moves that window to the
    // highlighted child.
    ScrollMenuList(n, screen->highlighted, rows);
    const int first = MenuListFirst, last = MenuListLast;
    if (n > rows) {
        if (first > 0)
            Arrow(0, U(309), rows == 13 ? U(11) : U(10));
        // The down arrow disappears once the window reaches the last child: with 14 children and a
        // window of 0 to 13, neither arrow is drawn.
        if (last != n - 1)
            Arrow(1, U(309), rows == 13 ? U(218) : U(178));
    }
    for (int i = std::max(first, 0); i < std::min(n, last + 1); ++i) {
        Widget* child = screen->child[i];
        if (!child)
            continue;
        if (child->draw)
            child->draw(child, 0, y);
        // A child without a draw function still takes up its height and the gap; a null child
        // takes up nothing.
        y += (child->height ? child->height(child) : 0) + U(5);
    }
}

void DrawButtonWidget(Widget* self, int /*x*/, int y)
{
    auto* button = reinterpret_cast<WidgetButton*>(self);
    TextState keep;
    const bool focused = Focused(self);
    if (focused)
        DrawHelpLines(3, button->tooltip);
    Text(Centre(), y, button->name, ALIGN_CENTER, focused ? kYellow : kLavender);
}

void DrawLabelWidget(Widget* self, int /*x*/, int y)
{
    auto* label = reinterpret_cast<WidgetLabel*>(self);
    TextState keep;
    for (int i = 0; i < label->lineCount; ++i, y += U(10)) {
        const char* line = label->lines[i];
        // The returned text starts after the prefix, so the marker itself is neither shown nor
        // measured.
        if (const char* warn = StripPrefix(line, "&!")) {
            Text(Centre(), y, warn, ALIGN_CENTER, kWarning);
        } else if (const char* under = StripPrefix(line, "&_")) {
            Text(Centre(), y, under, ALIGN_CENTER, kTeal);
            // The underline: as wide as the text, r high, r below the top of
            // the text's box measured at the next line's baseline.
            TextRun next = Run(Centre(), y + U(10), under, ALIGN_CENTER);
            Rect box{};
            if (GetTextExtent(&next, &box, nullptr, 0))
                DrawFilledRectXYWH(box.corner.x, box.corner.y + U(1), box.extent.width, U(1));
        } else {
            Text(Centre(), y, line, ALIGN_CENTER, kTeal);
        }
    }
}

void DrawChoiceWidget(Widget* self, int x, int y)
{
    auto* choice = reinterpret_cast<WidgetChoice*>(self);
    TextState keep;
    const bool focused = Focused(self);
    const bool valid = choice->options && choice->numopts > 0;
    // Category is not used here because the help lines belong to the highlighted option rather
    // than to the widget.
    Text(LeftColumn(x), y, choice->category, ALIGN_RIGHT, focused ? kYellow : kWhite);
    if (!valid)
        return;
    if (!focused) {
        // An unfocused choice shows the option in force; a focused one shows the highlighted
        // option, yellow if it is also the selected one and orange if not. Clamping keeps a stale
        // index inside the options array.
        int sel = std::clamp(choice->selected, 0, choice->numopts - 1);
        Text(RightColumn(), y, choice->options[sel].optname, ALIGN_LEFT, kWhite);
        return;
    }
    const int hi = std::clamp(choice->highlighted, 0, choice->numopts - 1);
    const ChoiceOption& opt = choice->options[hi];
    DrawHelpLines(3, opt.tooltip);
    TextRun run = Run(RightColumn(), y, opt.optname, ALIGN_LEFT);
    Text(RightColumn(), y, opt.optname, ALIGN_LEFT, hi == choice->selected ? kYellow : kOrange);
    Rect box{};
    // The arrows are placed from the measured text, so they move with the length of the option
    // name.
    if (GetTextExtent(&run, &box, nullptr, 0)) {
        Arrow(2, box.corner.x - U(10), y);
        Arrow(3, box.corner.x + box.extent.width + U(10), y);
    }
    // One dash per option, 4 units wide at steps of 6, with the highlighted one in green.
    for (int i = 0; i < choice->numopts; ++i)
        FillRect(RightColumn() + i * U(6), y + U(4), U(4), U(1), i == hi ? kGreen : kGrey);
}

void DrawSliderWidget(Widget* self, int x, int y)
{
    auto* slider = reinterpret_cast<WidgetSlider*>(self);
    TextState keep;
    const bool focused = Focused(self);
    Category(x, y, slider->category, focused, slider->tooltip);
    const int barX = RightColumn(), barW = 2 * ((ScreenWidth - x) / 8);
    DrawFilledRectXYWH(barX, y - U(4), barW, U(2));
    // A slider whose range is empty keeps its knob at the start.
    const int64_t range = int64_t{slider->max} - slider->min;
    // Scales the value to the bar in 64 bits, so neither the range nor the product overflows. On a
    // 640 pixel screen with x 0 the bar is 160 wide; value 25 of 0 to 100 gives 25 * 160 / 100 =
    // 40. The clamp below holds values outside the range at the bar's ends.
    const int64_t offset = range > 0 ? (int64_t{slider->value} - slider->min) * barW / range : 0;
    const int knobCentre = barX + static_cast<int>(std::clamp<int64_t>(offset, 0, barW));
    DrawFilledRectXYWH(knobCentre - (U(3) >> 1), y - U(7), U(3), U(8));
    if (slider->drawValue)
        slider->drawValue(slider, barX + barW, y);
}

void DrawTextEntryWidget(Widget* self, int x, int y)
{
    auto* entry = reinterpret_cast<WidgetTextEntry*>(self);
    TextState keep;
    BeginDrawBatch();
    const bool focused = Focused(self);
    Category(x, y, entry->category, focused, entry->tooltip);
    // Drawn from a cut copy: the value itself is left whole.
    char shown[WIDGET_TEXTENTRY_SIZE];
    CutTextEntryValue(entry->value, R(), shown);
    const int rx = RightColumn();
    if (!(entry->state & WTE_EDITING)) {
        Text(rx, y, shown, ALIGN_LEFT, focused ? kYellow : kLavender);
        // This early return has to close the batch opened above, like the normal end of the
        // function.
        EndDrawBatch();
        return;
    }
    const int leading = Leading();
    // The box reaches up from y by the font's leading: with leading 20, y 100 and factor 1 it
    // covers 84 to 102.
    const int boxX = rx - U(1), boxY = y - leading + U(2);
    const int boxW = ScreenWidth - rx - U(9), boxH = leading - U(1);
    FillRect(boxX, boxY, boxW, boxH, kYellow);

    // One entry per character is enough, as the cut copy holds at most 31 bytes and so at most 31
    // characters.
    uint8_t advances[WIDGET_TEXTENTRY_SIZE] = {};
    TextRun run = Run(rx, y, shown, ALIGN_LEFT);
    Rect textBox{};
    GetTextExtent(&run, &textBox, advances, sizeof advances);
    const int taken = run.count;
    const int cursor = std::clamp(entry->cursorPos, 0, taken);
    int cx = rx;
    // The cursor stands after the advances of the characters before it: with advances of 12 and
    // cursorPos 2, it is 24 pixels right of the text's start.
    for (int i = 0; i < cursor; ++i)
        cx += advances[i];
    const bool atEnd = cursor >= taken;
    if (atEnd && R() == 2)
        cx -= 3;
    // The overwrite cursor is as wide as the character it covers; at the end there is none, so it
    // narrows to one unit.
    if (entry->state & WTE_BLOCKCUR)
        FillRect(cx, boxY, atEnd ? U(1) : advances[cursor], boxH, kBlack);
    else
        FillRect(cx, boxY + U(1), U(1), boxH - U(2), kBlack);
    // Drawn after the box and the cursor, so that the character under a block cursor stays
    // visible.
    Text(rx, y, shown, ALIGN_LEFT, kTeal);
    EndDrawBatch();
}

namespace {

// Serves both control entry records, which share field names but differ in their number of pages.
// c shifts the category and the name columns; menuKind adds the help lines and the limits on the
// page marks.
template <class Entry>
void DrawControlEntry(Entry* entry, int x, int y, int c, bool menuKind)
{
    TextState keep;
    Widget* self = &entry->header;
    const bool focused = Focused(self);
    const int catX = x + ScreenWidth / 5 + c;
    Text(catX, y, entry->category, ALIGN_RIGHT, focused ? kYellow : kControlGrey);
    // The page count comes from the array's own size, 2 or 3, so the clamped page stays inside
    // controlname whatever the record's fields say.
    const int pages = static_cast<int>(sizeof entry->controlname / sizeof entry->controlname[0]);
    const int page = std::clamp(entry->page, 0, pages - 1);
    // With x 0, a 640 pixel screen and c = 10, catX is 128 + 10 = 138 and the columns are centred
    // at 266 and 479.
    const int colX[2] = {2 * catX - c, 2 * catX - c + ScreenWidth / 3};
    for (int col = 0; col < 2; ++col) {
        // One byte longer than the stored name and zeroed, so a name that fills all 16 bytes still
        // ends in a NUL.
        char name[WIDGET_CONTROLNAME_SIZE + 1] = {};
        std::memcpy(name, entry->controlname[page][col], WIDGET_CONTROLNAME_SIZE);
        if (focused && entry->highlighted == col) {
            if (menuKind) {
                static const char* const help[2] = {"Press Return to edit", "or Delete to remove"};
                DrawHelpLines(2, help);
            }
            Text(colX[col], y, name[0] ? name : "---", ALIGN_CENTER, kYellow);
        } else if (name[0]) {
            Text(colX[col], y, name, ALIGN_CENTER, kLavender);
        } else {
            Text(colX[col], y, "---", ALIGN_CENTER, kWarning);
        }
    }
    // The arrows, marks and page text are shared by the list, so only the focused entry draws
    // them.
    if (!focused || entry->pageCount <= 1)
        return;
    const int a = ArrowWidth();
    const int m = (colX[0] + colX[1]) / 2;
    int k = entry->controlIndex;
    if (menuKind)
        k = std::min(k, 10);
    // Goes back up controlIndex rows of 13 units, so each row finds the same height above the
    // list. With leading 20 and factor 1, row 3 at y 200 gives 200 - 4 - 20 - 78 = 98, as does row
    // 0 at y 122.
    int t = y - U(2) - Leading() - k * (U(8) + U(5));
    if (menuKind)
        t = std::max(t, U(22));
    if (entry->page > 0)
        Arrow(2, colX[0] - a - U(38), y);
    Arrow(3, colX[1] + a + U(38), y);
    // Three marks of 16 units with gaps of 4 span 56 units, which equals 3 * 16 + 8, so they are
    // centred on m.
    const int dotsX = m - (U(16) * entry->pageCount + U(8)) / 2;
    for (int p = 0; p < entry->pageCount; ++p)
        FillRect(dotsX + p * U(20), t, U(16), U(2), p == entry->page ? kGreen : kGrey);
    char text[12];
    const WidgetServices& s = WidgetServices_current();
    // Pages count from 0 inside and from 1 on screen. Without the string service a null format is
    // passed, which selects the built-in text.
    FormatControlPageText(text, sizeof text, s.gameString ? s.gameString(676) : nullptr, entry->page + 1,
                          entry->pageCount);
    Text(m, t - U(4), text, ALIGN_CENTER, kHelp);
}

}  // namespace

void DrawControlEntryWidget(Widget* self, int x, int y)
{
    DrawControlEntry(reinterpret_cast<WidgetControlEntry*>(self), x, y, U(5), false);
}

void DrawMenuControlEntryWidget(Widget* self, int x, int y)
{
    // The cast relies on the header being the record's first member and on self really being of
    // this kind, since the kind field is not checked.
    DrawControlEntry(reinterpret_cast<WidgetMenuControlEntry*>(self), x, y, U(22), true);
}
