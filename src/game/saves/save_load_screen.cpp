#include "game/saves/save_load_screen.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/options/option_globals.h"
#include "core/runtime/log.h"
#include "core/runtime/timing.h"
#include "core/startup/startup_globals.h"
#include "core/text/utf8.h"
#include "game/ui/save_notices.h"
#include "game/saves/save_slots.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_activity.h"
#include "game/state/game_hooks.h"
#include "game/state/game_globals.h"
#include "game/state/game_sound.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"
#include "game/state/star_data.h"
#include "game/ui/activity_label.h"
#include "game/ui/bevel_box.h"
#include "game/ui/flagship_panel.h"
#include "game/ui/input_loop.h"
#include "game/ui/panel_draw.h"
#include "game/ui/panel_menus.h"
#include "game/ui/screen_frame.h"
#include "game/ui/sis_flashes.h"
#include "game/ui/sis_status_text.h"
#include "game/ui/sis_title_box.h"
#include "game/ui/text_entry.h"
#include "graphics/drawing/crossfade.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/frames/screen_fade.h"
#include "graphics/text/font.h"
#include "media/sound/music_speech.h"
#include "media/sound/sound_effects.h"

uint16_t g_lastSaveSlot = 0;

namespace {
// The music's volume while the screen is up (it plays again at it).
constexpr int kNormalMusicVolume = 160;
// The game menu of the status panel, and its items that open this screen.
constexpr int kGameMenu = 13;
constexpr int kGameMenuSave = 0, kGameMenuLoad = 1;
}  // namespace

namespace {

bool g_screenUp = false;

const char* Str(int n)
{
    const char* s = GameString(n);
    return s ? s : "";
}

constexpr Color kRowCursor = Rgb(222, 0, 222);
constexpr Color kRowPlain = Rgb(0, 0, 165);
constexpr Color kLabel = Rgb(132, 0, 132);
constexpr Color kLocation = Rgb(222, 0, 222);
constexpr Color kCaption = Rgb(186, 0, 186);
constexpr Color kElementColours[8] = {Rgb(16, 115, 156), Rgb(206, 0, 0),   Rgb(132, 132, 132), Rgb(24, 41, 247),
                                      Rgb(0, 198, 0),    Rgb(222, 222, 0), Rgb(247, 107, 0),   Rgb(165, 0, 165)};
constexpr Color kBio = Rgb(123, 0, 206);

struct ScreenState {
    MenuInputFunc inputFunc;
    bool save;
    uint16_t cursor;
    bool chosen;
    SaveSummary summaries[NUM_SAVE_SLOTS];
    // A slot whose summary reads but whose game does not (load mode).
    bool damaged[NUM_SAVE_SLOTS];
};

ScreenState* g_screen = nullptr;
// The bomb's picture, loaded when a summary first shows the bomb aboard.
Drawable* g_bombPicture = nullptr;
// The screen's pictures: the last frame is the background of the space
// window, the one before it the heading picture over the slot list.
Drawable* g_screenPictures = nullptr;

// The background cut to the space window (a picture larger than the window
// would spill over the frame around it).
Drawable* g_fittedBackground = nullptr;

Frame* ScreenPicture(int fromEnd)
{
    if (!g_screenPictures)
        g_screenPictures = KernelLoaders_current().loadGraphics(kSaveScreenPicturesKey);
    if (!g_screenPictures || g_screenPictures->maxIndex + 1 < fromEnd)
        return nullptr;
    return &g_screenPictures->frames[g_screenPictures->maxIndex + 1 - fromEnd];
}

Frame* FittedBackground(const Rect& area)
{
    if (g_fittedBackground && (g_fittedBackground->frames[0].extent.width != area.extent.width ||
                               g_fittedBackground->frames[0].extent.height != area.extent.height)) {
        DeleteDrawable(g_fittedBackground);
        g_fittedBackground = nullptr;
    }
    if (g_fittedBackground)
        return &g_fittedBackground->frames[0];
    Frame* background = ScreenPicture(1);
    if (!background)
        return nullptr;
    g_fittedBackground = NewDrawable(0, area.extent.width, area.extent.height, 1);
    if (!g_fittedBackground)
        return nullptr;
    GraphicsContext* context = CreateGraphicsContext();
    GraphicsContext* old = SetGraphicsContext(context);
    SetForegroundFrame(&g_fittedBackground->frames[0]);
    SetForegroundColor(kBlack);
    DrawFilledRectXYWH(0, 0, area.extent.width, area.extent.height);
    const Point hot = GetFrameHotSpot(background);
    Stamp st{{hot.x, hot.y}, background};
    PutStamp(&st);
    SetGraphicsContext(old);
    DestroyGraphicsContext(context);
    return &g_fittedBackground->frames[0];
}

uint16_t LastSlot(bool save) { return save ? QUICK_SAVE_SLOT - 1 : QUICK_SAVE_SLOT; }

int U(void) { return PanelUnit(); }

Font* ListFont(void) { return KernelFonts[FONT_TINY]; }

int MeasureListText(const char* text) { return TextWidth(ListFont(), text); }

void ReadSummaries(ScreenState* s) { ReadSaveSlotList(s->save, s->summaries, s->damaged); }

// The space window's rectangle on the screen.
Rect Area(void) { return SpaceWindowRect(); }

int RowY(int row) { return (160 + 13 * row) * U(); }
// The left edge of the line editor's box over a row while a name is typed,
// in units from the space window's left; the flash pulses an outline a unit
// wide on it.
constexpr int kEditorBoxX = 30;
// A row starts 8 units into the space window, its text (the date and the
// name) this many units into the row: two units right of the editor box's
// edge, so that the outline leaves the date's first letter whole.
constexpr int kRowTextX = 24;
// The heading over the rows, in units from the space window's top.
constexpr int kHeadingTop = 146, kHeadingHeight = 12;

// The summary's two columns, in units from the space window's corner.
int LeftColumnX(void) { return WindowType == 1 ? 2 : 11; }
int RightColumnX(void) { return WindowType == 1 ? 138 : 158; }
int EscortIconX(void) { return WindowType == 1 ? 140 : 161; }
constexpr int kLeftColumnWidth = 69, kRightColumnWidth = 72;

struct CaptionBar {
    bool right;
    int y, width, string;
};
// Flagship cargo, resource units (or the bomb), escorts, credits and
// location.
constexpr CaptionBar kCaptionBars[] = {
    {false, 5, kLeftColumnWidth, 807},  {false, 76, kLeftColumnWidth, 808}, {true, 5, kRightColumnWidth, 809},
    {true, 87, kRightColumnWidth, 810}, {true, 111, kRightColumnWidth, 811},
};

void DrawCaptionBar(int x, int y, int width, int stringNumber)
{
    const char* caption = Str(stringNumber);
    const int u = U();
    FillRectIn(Rgb(6, 12, 186), x, y, width, u);
    FillRectIn(Rgb(5, 10, 155), x, y + 2 * u, width, u);
    FillRectIn(Rgb(3, 6, 93), x, y + 4 * u, width, u);
    TextAt(ListFont(), kCaption, x + width / 2, y + 5 * u + 5 * u, 1, caption);
}

bool CaptionsGiven(void)
{
    for (const CaptionBar& bar : kCaptionBars)
        if (!*Str(bar.string))
            return false;
    return true;
}

// The background, and with the captions given a black frame line inside it
// and the five caption bars.
void DrawSaveScreenBackground(void)
{
    const Rect area = Area();
    const int u = U();
    if (Frame* background = FittedBackground(area))
        StampAt(background, area.corner.x, area.corner.y);
    else
        FillRectIn(kBlack, area);
    if (!CaptionsGiven())
        return;
    const Color oldColour = SetForegroundColor(kBlack);
    DrawRectOutlineXYWH(area.corner.x + u, area.corner.y + u, area.extent.width - 2 * u, area.extent.height - 2 * u,
                        false);
    SetForegroundColor(oldColour);
    for (const CaptionBar& bar : kCaptionBars)
        DrawCaptionBar(area.corner.x + (bar.right ? RightColumnX() : LeftColumnX()) * u,
                       area.corner.y + bar.y * u, bar.width * u, bar.string);
}

// The slot's row text: the date and the name.
void RowText(const SaveSummary& s, char* out, size_t size)
{
    if (s.year == 0) {
        std::snprintf(out, size, "%s", Str(563));
        return;
    }
    char date[40];
    FormatGameDate(date, sizeof date, s.month, s.day, s.year);
    const char* name = s.legacyMarker[0] ? s.legacyName : s.name[0] ? s.name : Str(564);
    std::snprintf(out, size, "%s: %s", date, name);
}

void DrawRow(const ScreenState* s, uint16_t slot, int row, const char* editText, int cursorIndex)
{
    const int u = U();
    const Rect area = Area();
    const int x = area.corner.x + 8 * u, y = area.corner.y + RowY(row);
    const int width = area.extent.width - 16 * u;
    const int textX = x + kRowTextX * u;
    const bool current = slot == s->cursor;
    FillRectIn(current ? Rgb(40, 0, 40) : kBlack, x, y, width, 11 * u);
    char number[8];
    if (slot == QUICK_SAVE_SLOT)
        std::snprintf(number, sizeof number, "QS");
    else
        std::snprintf(number, sizeof number, "%02u", unsigned(slot));
    const Color colour = current ? kRowCursor : kRowPlain;
    TextAt(ListFont(), colour, x + 2 * u, y + 8 * u, 0, number);
    char text[160];
    if (editText) {
        char date[40];
        FormatGameDate(date, sizeof date, GlobData.clock.month, GlobData.clock.day, GlobData.clock.year);
        std::snprintf(text, sizeof text, "%s: %s", date, editText);
        TextAt(ListFont(), kRowCursor, textX, y + 8 * u, 0, text);
        // The cursor as the settings menu draws it: in black, a bar behind
        // the last character, or a box over the character under it (that
        // character drawn again on the box in the row's own colour). It is
        // placed in the whole row's text, which sets the gap between the
        // date's ": " and the name as it sets every other.
        char shown[160];
        std::snprintf(shown, sizeof shown, "%s: ", date);
        const TextCursorSpan c =
            TextCursorAt(ListFont(), text, static_cast<int>(Utf8_charCount(shown)) + cursorIndex);
        FillRectIn(kBlack, textX + c.x, y + 2 * u, c.width, 8 * u);
        if (*c.under) {
            TextAt(ListFont(), kRowCursor, textX + c.x, y + 8 * u, 0, c.under);
        }
        return;
    }
    RowText(s->summaries[slot], text, sizeof text);
    if (s->damaged[slot] && s->summaries[slot].year == 0)
        text[0] = '\0';  // nothing of it can be read: the tag alone
    if (s->damaged[slot]) {
        // The tag stays whole; the date and name make room for it.
        const int tagWidth = MeasureListText(DamagedSlotTag()) + 4 * u;
        FitTextToWidth(text, sizeof text, width - (kRowTextX + 2) * u - tagWidth, false, MeasureListText);
        TextAt(ListFont(), Rgb(206, 0, 0), x + width - 2 * u - tagWidth + 4 * u, y + 8 * u, 0, DamagedSlotTag());
        TextAt(ListFont(), colour, textX, y + 8 * u, 0, text);
        return;
    }
    FitTextToWidth(text, sizeof text, width - (kRowTextX + 2) * u, false, MeasureListText);
    TextAt(ListFont(), colour, textX, y + 8 * u, 0, text);
}

// The list's heading: a box with the mode's heading text, or, when the
// content gives no such text, the heading picture, centred over the list.
void DrawSlotListHeading(bool save)
{
    const Rect area = Area();
    const int u = U();
    const int top = area.corner.y + kHeadingTop * u;
    const char* heading = Str(save ? 805 : 806);
    if (*heading) {
        FillRectIn(kBlack, area.corner.x + 8 * u, top, area.extent.width - 16 * u, kHeadingHeight * u);
        const Color oldColour = SetForegroundColor(kRowPlain);
        DrawRectOutlineXYWH(area.corner.x + 8 * u, top, area.extent.width - 16 * u, kHeadingHeight * u, false);
        SetForegroundColor(oldColour);
        TextAt(KernelFonts[FONT_KELVAST], kCaption, area.corner.x + area.extent.width / 2, top + 10 * u, 1, heading);
    } else if (Frame* picture = ScreenPicture(2)) {
        StampAt(picture, area.corner.x + area.extent.width / 2, top);
    }
}

void DrawSlotList(const ScreenState* s)
{
    const int rows = SaveSlotRowsPerPage();
    const int first = s->cursor / rows * rows;
    const Rect area = Area();
    const int u = U();
    DrawSlotListHeading(s->save);
    for (int row = 0; row < rows; ++row) {
        const int slot = first + row;
        if (slot > LastSlot(s->save))
            FillRectIn(kBlack, area.corner.x + 8 * u, area.corner.y + RowY(row), area.extent.width - 16 * u, 11 * u);
        else
            DrawRow(s, uint16_t(slot), row, nullptr, 0);
    }
}

// Puts the running game's flagship record and escort fleet back whatever
// happens while a summary's record and escorts stand in their place.
class SummaryInstall {
public:
    explicit SummaryInstall(const SaveSummary& s) : saved_(GlobData.sis), escorts_(GlobData.escortQueue)
    {
        GlobData.sis = s.sis;
        g_drawingSaveSummary = true;
        // The summary's escorts, one ship of each species it names, for the
        // status panel's escort icons.
        LinkQueue shown{};
        if (InitQueue(&shown, ESCORT_QUEUE_SIZE, sizeof(ShipFragment))) {
            GlobData.escortQueue = shown;
            ownQueue_ = true;
            const int count = s.escortCount < 12 ? s.escortCount : 12;
            for (int i = 0; i < count; ++i)
                AddShipToQueue(s.escortSpecies[i], &GlobData.escortQueue, 0);
        }
    }
    ~SummaryInstall()
    {
        if (ownQueue_) {
            UninitQueue(&GlobData.escortQueue);
            GlobData.escortQueue = escorts_;
        }
        GlobData.sis = saved_;
        g_drawingSaveSummary = false;
    }
    SummaryInstall(const SummaryInstall&) = delete;
    SummaryInstall& operator=(const SummaryInstall&) = delete;

private:
    DurUruru saved_;
    LinkQueue escorts_;
    bool ownQueue_ = false;
};

// The summary's flags: the lander's shields and upgrades in the low seven
// bits, the bomb aboard in the top bit; the lander picture takes the
// upgrade bits as they are, with its own top bit saying they are given.
constexpr uint8_t SUMMARY_BOMB_ABOARD = 0x80;
constexpr uint8_t LANDER_FLAGS_GIVEN = 0x80;

// Greedy word wrap of `text` into lines no wider than `width`; a word wider
// than the line stands on a line of its own.
std::vector<std::string> WrapWords(const char* text, int width)
{
    std::vector<std::string> lines;
    std::string line;
    const char* p = text;
    while (*p) {
        while (*p == ' ')
            ++p;
        const char* end = p;
        while (*end && *end != ' ')
            ++end;
        if (end == p)
            break;
        const std::string word(p, end);
        const std::string joined = line.empty() ? word : line + " " + word;
        if (!line.empty() && MeasureListText(joined.c_str()) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = joined;
        }
        p = end;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// The glows: the colours of the discs of radius 3, 2 and 1 units, then the
// text's own.
struct Glow {
    Color rings[3];
    Color text;
};
constexpr Glow kBlueGlow = {{Rgb(2, 4, 62), Rgb(3, 6, 93), Rgb(4, 8, 124)}, Rgb(8, 15, 248)};
constexpr Glow kPurpleGlow = {{Rgb(31, 0, 31), Rgb(62, 0, 62), Rgb(93, 0, 93)}, Rgb(186, 0, 186)};
// The red of the list's damaged tag.
constexpr Glow kRedGlow = {{Rgb(34, 0, 0), Rgb(69, 0, 0), Rgb(103, 0, 0)}, Rgb(206, 0, 0)};

// Text with a glow: drawn at every offset within discs of radius 3, 2 and
// 1 units in the glow's darker colours, then plainly in its own colour.
void GlowingTextAt(Font* font, int x, int y, int align, const char* text, const Glow& glow = kBlueGlow)
{
    const int u = U();
    for (int ring = 0; ring < 3; ++ring) {
        const int r = (3 - ring) * u;
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                if (dx * dx + dy * dy <= r * r)
                    TextAt(font, glow.rings[ring], x + dx, y + dy, align, text);
    }
    TextAt(font, glow.text, x, y, align, text);
}

// The bomb aboard takes the lander's place: its picture with its caption
// glowing beside it, and under them the two lines about it in green (when
// both are set), as many lines as end above `bottom`.
void DrawBombSummary(int x, int y, int width, int bottom)
{
    const int u = U();
    if (!g_bombPicture)
        g_bombPicture = KernelLoaders_current().loadGraphics("graphics.hollekbomb");
    int captionX = x;
    if (g_bombPicture) {
        Frame* picture = GetFirstFrame(g_bombPicture);
        Rect bounds{};
        GetFrameBounds(picture, &bounds);
        const Point hot = GetFrameHotSpot(picture);
        StampAt(picture, x + hot.x, y - bounds.extent.height + u + hot.y);
        captionX = x + bounds.extent.width + 4 * u;
    }
    GlowingTextAt(KernelFonts[FONT_TINY], captionX, y, 0, Str(803));
    const char* first = Str(812);
    const char* second = Str(813);
    if (!*first || !*second)
        return;
    const std::string both = std::string(first) + " " + second;
    int lineY = y + 8 * u;
    for (const std::string& line : WrapWords(both.c_str(), width)) {
        if (lineY > bottom)
            break;
        TextAt(ListFont(), Rgb(0, 224, 0), x, lineY, 0, line.c_str());
        lineY += 7 * u;
    }
}

}  // namespace

void FreeSaveSummaryPictures(void)
{
    if (g_bombPicture)
        KernelLoaders_current().freeGraphics(g_bombPicture);
    g_bombPicture = nullptr;
    if (g_screenPictures)
        KernelLoaders_current().freeGraphics(g_screenPictures);
    g_screenPictures = nullptr;
    if (g_fittedBackground)
        DeleteDrawable(g_fittedBackground);
    g_fittedBackground = nullptr;
}

void DrawSaveSummary(const SaveSummary& summary, bool damaged)
{
    if (!ScreenContext)
        return;
    ContextScope scope(ScreenContext);
    BatchScope batch;
    const Rect area = Area();
    const int u = U();
    const int ax = area.corner.x, ay = area.corner.y;
    const int left = ax + LeftColumnX() * u, right = ax + RightColumnX() * u;
    Font* font = KernelFonts[FONT_TINY];
    if (summary.year == 0) {
        // A black box across both columns under their first captions.
        const int boxTop = ay + 40 * u, boxHeight = 24 * u;
        FillRectIn(kBlack, left, boxTop, right + kRightColumnWidth * u - left, boxHeight);
        // A file whose summary cannot be read is no empty slot: the box
        // carries the list's damaged tag instead.
        GlowingTextAt(KernelFonts[FONT_KELVAST], (left + right + kRightColumnWidth * u) / 2, boxTop + 16 * u, 1,
                      damaged ? DamagedSlotTag() : Str(804), damaged ? kRedGlow : kPurpleGlow);
        return;
    }
    SummaryInstall install(summary);
    DrawSummarySeedInfo(&summary.sis);
    char line[96];
    char date[40];
    FormatGameDate(date, sizeof date, summary.month, summary.day, summary.year);
    // The status panel shows the saved flagship: its picture with modules,
    // drives and jets, the escorts, the names, crew, fuel, the row of
    // landers and the bays; then the saved date in the status strip (the
    // whole-panel redraw writes the running game's date there).
    RefreshSisDisplay(0x08);
    DrawActivityLabel(4);
    DrawSisStatusText(date);

    // The escorts' icons under the first caption of the right column, four
    // to a row.
    int i = 0;
    for (QueueLink* l = GlobData.escortQueue.head; l && i < 16; l = l->succ, ++i) {
        const ShipFragment* f = LinkAs<ShipFragment>(l);
        if (!f->icons)
            continue;
        Frame* icon = GetFirstFrame(f->icons);
        const Point hot = GetFrameHotSpot(icon);
        StampAt(icon, ax + EscortIconX() * u + (i % 4) * 18 * u + hot.x, ay + (13 + (i / 4) * 18) * u + hot.y);
    }

    // The lander with the saved shields and upgrades in the status panel,
    // and the resource units under the left column's second caption;
    // the bomb aboard takes their place.
    if (summary.flags & SUMMARY_BOMB_ABOARD) {
        DrawBombSummary(left + 2 * u, ay + 104 * u, (kLeftColumnWidth - 4) * u, ay + 140 * u);
    } else {
        Hook_drawLanderStatus(uint8_t(summary.flags | LANDER_FLAGS_GIVEN));
        std::snprintf(line, sizeof line, "%u", unsigned(summary.sis.resUnits));
        TextAt(font, kLabel, left + kLeftColumnWidth * u / 2, ay + 94 * u, 1, line);
    }
    // The credits under the right column's second caption.
    std::snprintf(line, sizeof line, "%u", unsigned(summary.sorvaneCredit[0] | summary.sorvaneCredit[1] << 8));
    TextAt(font, kLabel, right + kRightColumnWidth * u / 2, ay + 105 * u, 1, line);

    // The cargo: the elements in two columns of four, then the bio data.
    for (int e = 0; e < 8; ++e) {
        std::snprintf(line, sizeof line, "%u", unsigned(summary.sis.elementAmounts[e]));
        TextAt(font, kElementColours[e], left + (6 + 33 * (e / 4)) * u, ay + (22 + 9 * (e % 4)) * u, 0, line);
    }
    std::snprintf(line, sizeof line, "%u", unsigned(summary.sis.totalBioMass));
    TextAt(font, kBio, left + 6 * u, ay + 62 * u, 0, line);

    // The place, under the right column's last caption.
    char line1[64], line2[64];
    FormatSummaryLocation(summary, line1, sizeof line1, line2, sizeof line2);
    TextAt(font, kLocation, right + kRightColumnWidth * u / 2, ay + 128 * u, 1, line1);
    TextAt(font, kLocation, right + kRightColumnWidth * u / 2, ay + 137 * u, 1, line2);
}

namespace {

void DrawSaveSlot(const ScreenState* s)
{
    if (!ScreenContext)
        return;
    ContextScope scope(ScreenContext);
    BatchScope batch;
    DrawSaveScreenBackground();
    DrawSaveSummary(s->summaries[s->cursor], s->damaged[s->cursor]);
    DrawSlotList(s);
}

int SaveLoadInput(MenuLoopState* base)
{
    auto* s = reinterpret_cast<ScreenState*>(base);
    const TimeCount began = TimeCount_now();
    auto pulsed = [](int key) { return RepeatedInputState.cells[MenuCell(key)] != 0; };
    int result = 1;
    if (ActivityFlagsSet(CHECK_ABORT) || pulsed(KEY_MENU_CANCEL)) {
        result = 0;
    } else if (pulsed(KEY_MENU_SELECT)) {
        // Nothing to load: the quick-save slot too, when it holds no game.
        // A damaged file there is tried, and refused with the box that
        // refuses every damaged game.
        if (!s->save && s->summaries[s->cursor].year == 0 && !s->damaged[s->cursor]) {
            PlayMenuEffect(2);
        } else {
            if (g_optInfiniteRU)
                GlobData.sis.resUnits = g_keptResUnits;
            if (g_optInfiniteFuel) {
                const uint32_t capacity = FuelTankCapacity();
                GlobData.sis.fuel = g_keptFuel < capacity ? g_keptFuel : capacity;
                if (g_keptFuel > capacity)
                    GlobData.sis.resUnits += GlobData.fuelCost * (g_keptFuel / 100 - capacity / 100);
            }
            PlayMenuEffect(1);
            s->chosen = true;
            result = 0;
        }
    } else {
        SlotMove move;
        bool moved = true;
        if (pulsed(KEY_MENU_LEFT) || pulsed(KEY_MENU_PAGE_UP))
            move = SLOT_PAGE_UP;
        else if (pulsed(KEY_MENU_RIGHT) || pulsed(KEY_MENU_PAGE_DOWN))
            move = SLOT_PAGE_DOWN;
        else if (pulsed(KEY_MENU_UP))
            move = SLOT_UP;
        else if (pulsed(KEY_MENU_DOWN))
            move = SLOT_DOWN;
        else
            moved = false;
        if (moved) {
            const uint16_t next = MoveSlotCursor(s->cursor, move, s->save, SaveSlotRowsPerPage());
            if (next != s->cursor) {
                s->cursor = next;
                DrawSaveSlot(s);
            }
        }
    }
    Thread_sleepUntil(began + 28);
    return result;
}

int RedrawNameRow(TextEntryState* entry)
{
    if (!g_screen || !ScreenContext)
        return 1;
    // A name that would reach the editor's width is refused.
    if (!SaveNameFitsRow(entry->text))
        return 0;
    ContextScope scope(ScreenContext);
    BatchScope batch;
    const int rows = SaveSlotRowsPerPage();
    DrawRow(g_screen, g_screen->cursor, g_screen->cursor % rows, entry->text, entry->cursorIndex);
    return 1;
}

int NameRowFrame(TextEntryState* entry)
{
    static int lastCursor = -1;
    if (entry->cursorIndex != lastCursor) {
        lastCursor = entry->cursorIndex;
        RedrawNameRow(entry);
    }
    return 1;
}

// The name typed for the slot; false when the editor was cancelled.
bool AskSaveName(ScreenState* s, char name[SAVE_NAME_MAX + 1])
{
    char start[SAVE_NAME_MAX + 1];
    std::snprintf(start, sizeof start, "%s", s->summaries[s->cursor].year ? s->summaries[s->cursor].name : "");
    FitTextToWidth(start, sizeof start, Area().extent.width - 104 * U(), true, MeasureListText);
    char buffer[SAVE_NAME_MAX + 1];
    std::snprintf(buffer, sizeof buffer, "%s", start);
    TextEntryState entry{};
    entry.text = buffer;
    entry.bufferSize = int(sizeof buffer);
    entry.charCount = int(Utf8_charCount(buffer));
    entry.changeCallback = RedrawNameRow;
    entry.frameCallback = NameRowFrame;
    RedrawNameRow(&entry);
    // The editor's row pulses while the name is typed.
    const int rows = SaveSlotRowsPerPage();
    if (ScreenContext) {
        ContextScope scope(ScreenContext);
        const Rect box = SaveNameEditorBox(s->cursor);
        SetSisFlashRect(&box, 1);
    }
    const bool accepted = DoTextEntry(&entry) != 0;
    ClearCursorFlashRect();
    SetSisFlashRect(nullptr, 0);
    // The row plainly again, and what the menus stand on.
    if (ScreenContext) {
        ContextScope scope(ScreenContext);
        BatchScope batch;
        DrawRow(s, s->cursor, s->cursor % rows, nullptr, 0);
    }
    if (void (*redraw)(void) = OptionsRedrawHook())
        redraw();
    SetMenuSounds(15, 16);
    if (accepted)
        std::snprintf(name, SAVE_NAME_MAX + 1, "%s", buffer);
    return accepted;
}

const char* SeedTypeName(int n)
{
    static const char* const kNames[] = {"None", "Planet", "MRQ", "Pallamund"};
    return n >= 0 && n <= 3 ? kNames[n] : "???";
}

const char* DifficultyName(int n) { return n == 0 ? "Normal" : n == 1 ? "Easy" : n == 2 ? "Hard" : "CYO"; }

void LogChoice(bool save, uint16_t slot, const SaveSummary& s)
{
    LogMessage(log_Info, "%s", save ? "Saving > " : "Loading > ");
    LogMessage(log_Info, "Name: %s\n", s.name);
    LogMessage(log_Info, "Slot: %d\n", int(slot));
    LogMessage(log_Info, "Seed Type: %s\n", SeedTypeName(g_optSeedType));
    LogMessage(log_Info, "Seed: %d\n", int(GlobData.sis.gameSeed));
    LogMessage(log_Info, "Difficulty: %s\n", DifficultyName(GlobData.sis.difficulty));
    LogMessage(log_Info, "Extended: %s\n", GlobData.sis.extended ? "True" : "False");
    LogMessage(log_Info, "Nomad: %s\n\n", GlobData.sis.nomad ? "Easy" : "Off");
}

}  // namespace

bool IsSaveLoadMenuUp(void) { return g_screenUp; }

void ReadSaveSlotList(bool save, SaveSummary* summaries, bool* damaged)
{
    for (uint16_t slot = 0; slot < NUM_SAVE_SLOTS; ++slot) {
        SaveSummary& summary = summaries[slot];
        damaged[slot] = false;
        if (!LoadGame(slot, &summary)) {
            std::memset(&summary, 0, sizeof summary);  // year 0: nothing to choose
            // A file there whose summary cannot be read is no empty slot.
            damaged[slot] = CheckSavedGame(slot, false) == SLOT_DAMAGED;
            continue;
        }
        // The load list says which games would be refused.
        if (!save)
            damaged[slot] = CheckSavedGame(slot, false) != SLOT_LOADS;
    }
}

void DrawSaveNameEntry(const char* text, int cursor, int flags, uint16_t slot)
{
    if (!ScreenContext)
        return;
    static ScreenState alone;
    const ScreenState* s = g_screen;
    if (!s) {
        alone = ScreenState{};
        alone.cursor = slot;
        s = &alone;
    }
    ContextScope scope(ScreenContext);
    BatchScope batch;
    DrawRow(s, slot, slot % SaveSlotRowsPerPage(), flags & 1 ? text : nullptr, cursor);
}

int SaveNameEditorWidth(void)
{
    const int u = PanelUnit();
    return ScreenWidth - 115 * u - (WindowType == 1 ? 33 * u : 0);
}

Rect SaveNameEditorBox(uint16_t slot)
{
    const int u = U();
    const Rect area = Area();
    return MakeRect(area.corner.x + kEditorBoxX * u, area.corner.y + RowY(slot % SaveSlotRowsPerPage()),
                    SaveNameEditorWidth(), 11 * u);
}

bool SaveNameFitsRow(const char* name)
{
    char date[40], text[160];
    FormatGameDate(date, sizeof date, GlobData.clock.month, GlobData.clock.day, GlobData.clock.year);
    std::snprintf(text, sizeof text, "%s: %s", date, name);
    // The text starts inside the editor's box (see kRowTextX) and ends
    // before the outline on its right edge.
    const int u = U();
    const int start = (8 + kRowTextX - kEditorBoxX) * u;
    return start + MeasureListText(text) + u <= SaveNameEditorWidth();
}

void DrawSaveLoadScreen(bool save, uint16_t cursor, const SaveSummary* summaries, const bool* damaged)
{
    static ScreenState shown;
    shown = ScreenState{};
    shown.save = save;
    shown.cursor = cursor > LastSlot(save) ? 0 : cursor;
    for (int slot = 0; slot < NUM_SAVE_SLOTS; ++slot) {
        shown.summaries[slot] = summaries[slot];
        shown.damaged[slot] = damaged && damaged[slot];
    }
    DrawSaveSlot(&shown);
}

int SaveSlotRowsPerPage(void) { return WindowType < 2 ? 2 : 5; }

uint16_t MoveSlotCursor(uint16_t cursor, SlotMove move, bool save, int rows)
{
    const int last = LastSlot(save);
    const int c = cursor;
    switch (move) {
    case SLOT_UP: return uint16_t(c == 0 ? last : c - 1);
    case SLOT_DOWN: return uint16_t(c >= last ? 0 : c + 1);
    case SLOT_PAGE_UP: return uint16_t(c == 0 ? last : c - rows < 0 ? 0 : c - rows);
    case SLOT_PAGE_DOWN: return uint16_t(c >= last ? 0 : c + rows > last ? last : c + rows);
    }
    return cursor;
}

void FitTextToWidth(char* text, size_t size, int width, bool dropEllipsis, int (*measure)(const char* text))
{
    if (!text || size < 4 || measure(text) <= width)
        return;
    size_t len = std::strlen(text);
    while (len > 0 && measure(text) > width) {
        --len;
        // Whole characters only: step back over continuation bytes.
        while (len > 0 && (uint8_t(text[len]) & 0xC0) == 0x80)
            --len;
        if (len + 4 > size)
            continue;
        std::memcpy(text + len, "...", 4);
    }
    if (dropEllipsis)
        text[len] = '\0';
}

void FormatSummaryLocation(const SaveSummary& s, char* line1, size_t size1, char* line2, size_t size2)
{
    const int64_t W = int64_t(16 << ResolutionFactor) * 625;
    int x = int((int64_t(s.sis.logX) * 625 + W / 2) / W);
    int y = int(9999 - (int64_t(s.sis.logY) * 625 + W / 2) / W);
    line1[0] = line2[0] = '\0';
    switch (s.activity) {
    case ACTIVITY_FINAL_BATTLE:
    case ACTIVITY_SOLAR_SYSTEM:
    case SUMMARY_IN_ORBIT:
    case SUMMARY_STARBASE: {
        const uint32_t side = getGameState("QUENDEL_SPACE_SIDE");
        setGameState("QUENDEL_SPACE_SIDE", 0);
        const Point at{int16_t(x), int16_t(y)};
        StarRecord* star = FindNextStarInArea(nullptr, &at, 1, 1);
        setGameState("QUENDEL_SPACE_SIDE", int(side));
        if (star) {
            char name[64];
            FormatStarName(star, name, int(sizeof name));
            std::snprintf(line1, size1, "%s", name);
            x = star->x;
            y = star->y;
        }
        break;
    }
    case ACTIVITY_HYPERSPACE: std::snprintf(line1, size1, "%s", Str(518)); break;
    case SUMMARY_QUASISPACE: std::snprintf(line1, size1, "%s", Str(519)); break;
    default: break;
    }
    if (s.activity == SUMMARY_IN_ORBIT)
        std::snprintf(line2, size2, "%s", s.sis.planetName);
    else if (s.activity == SUMMARY_STARBASE)
        std::snprintf(line2, size2, "%s", Str(468));
    else if (s.activity == ACTIVITY_FINAL_BATTLE)
        std::snprintf(line2, size2, "%s", Str(437));
    else
        std::snprintf(line2, size2, "%03u.%01u : %03u.%01u", unsigned(x / 10), unsigned(x % 10), unsigned(y / 10),
                      unsigned(y % 10));
    if (g_optTextGradients == 1) {
        ReplaceCharInString(line1, ' ', '\t');
        ReplaceCharInString(line2, ' ', '\t');
    }
}

int RunSaveLoadScreen(bool save, bool fromMainMenu)
{
    g_screenUp = true;
    void (*oldHook)(void) = SetInputLoopHook(nullptr);
    // The music fades out and pauses; its volume is back for when it goes on.
    Thread_sleepUntil(StartMusicFade(0, 420));
    PauseGameMusic();
    StopAllEffectChannels();
    ApplyMusicVolume(kNormalMusicVolume);

    static ScreenState state;
    ScreenState* s = &state;
    *s = ScreenState{};
    s->inputFunc = SaveLoadInput;
    s->save = save;
    s->cursor = g_lastSaveSlot > LastSlot(save) ? 0 : g_lastSaveSlot;
    g_screen = s;
    ReadSummaries(s);

    Frame* captured = nullptr;
    if (ScreenContext) {
        ContextScope scope(ScreenContext);
        const Rect whole = MakeRect(0, 0, ScreenWidth, ScreenHeight);
        captured = CaptureScreenRect(&whole);
    }
    // The game menu stays in the status panel with the item that opened the
    // screen lit.
    DrawMenuItems(kGameMenu, save ? kGameMenuSave : kGameMenuLoad);
    // From the game the screen cross-fades in over the space window; from
    // the main menu it fades in from black.
    if (!fromMainMenu && ScreenContext)
        CopyScreenToTransition();
    DrawSaveSlot(s);
    if (fromMainMenu) {
        StartScreenFade(FadeToNormal, 420);
    } else if (ScreenContext) {
        const Rect area = Area();
        CrossfadeScreen(g_optScrTransition, &area);
    }
    SetMenuSounds(399, 0);
    LogMessage(log_Info, "The %s screen is up.", save ? "save" : "load");

    int result = 0;
    for (;;) {
        s->chosen = false;
        RunInputLoop(reinterpret_cast<MenuLoopState*>(s), true);
        if (!s->chosen)
            break;
        if (save) {
            char name[SAVE_NAME_MAX + 1] = "";
            if (!AskSaveName(s, name)) {
                DrawSaveSlot(s);
                continue;
            }
            PlayMenuEffect(1);
            NoticeCapture covered{};
            DrawSaveLoadNotice(&covered);
            result = SaveGame(s->cursor, &s->summaries[s->cursor], name);
            RestoreNoticeArea(&covered);
        } else {
            DrawSaveLoadNotice(nullptr);
            result = LoadGame(s->cursor, nullptr);
        }
        if (result)
            break;
        ReadSummaries(s);
        if (save) {
            ShowSaveFailedBox();
            DrawSaveSlot(s);
        } else {
            // The list first, over the loading notice, so that the refusal
            // (centred elsewhere) stands alone; the running game goes on as
            // it was.
            DrawSaveSlot(s);
            ShowLoadFailedBox();
        }
    }
    SetMenuSounds(15, 16);

    if (result) {
        if (!save)
            SetActivityFlags(CHECK_LOAD);
        LogChoice(save, s->cursor, s->summaries[s->cursor]);
        g_lastSaveSlot = s->cursor == QUICK_SAVE_SLOT ? 0 : s->cursor;
    }
    if (!ActivityFlagsSet(CHECK_ABORT) && (save || (!fromMainMenu && !result)) && captured && ScreenContext) {
        ContextScope scope(ScreenContext);
        CopyScreenToTransition();
        {
            BatchScope batch;
            Stamp back{{0, 0}, captured};
            PutStamp(&back);
            UpdateSisGauges(0x7FFF, 0x7FFF, 0x7FFF);
        }
        const Rect area = Area();
        CrossfadeScreen(g_optScrTransition, &area);
    }
    if (captured)
        DeleteDrawable(GetFrameParent(captured));
    FreeSaveSummaryPictures();
    g_screen = nullptr;
    ResumeGameMusic();
    SetInputLoopHook(oldHook);
    g_screenUp = false;
    LogMessage(log_Info, "The %s screen is left.", save ? "save" : "load");
    return result;
}
