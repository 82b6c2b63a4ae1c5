// The flagship's menus as pictures of the play menu's frames, for the
// picture menu look: the orbit and flight menus, the scan menu, the game
// menu, the red alert and the settings. Each item shows a symbol of what it
// does over its name, in the box the starbase's menus are drawn in.
#include <cstdlib>
#include <vector>

#include "content_tree.h"
#include "png_writer.h"

namespace {

// Turns a frame index into one finished menu picture with its size, pixels and hot spot.
// FlightMenuFrame looks the index up in two fixed tables through ItemOf, draws the menu box, then
// the symbol, then the name, and hands the result back through its out parameters. The symbols are
// made of hard-coded strokes in picture coordinates, which a Pen writes into the picture it points
// at. Later strokes cover earlier ones, so the order within a symbol matters.
struct Ink {
    uint8_t r, g, b;
};

constexpr Ink kBright{82, 255, 255}, kDim{0, 173, 173}, kWhite{230, 230, 230}, kRed{255, 82, 82};

// A symbol may serve several frames: GameMenu is at 5 and 20, Back at 17 and 43, while AutoLevel
// and TextLevel are told apart by the item's level.
enum class Symbol {
    Scan, Starmap, Devices, Cargo, Roster, GameMenu, Navigate,
    Mineral, Energy, Life, ExitScan, AutoScan, Dispatch,
    Save, Load, Quit, Settings, Back,
    Talk, Fight,
    SoundOn, SoundOff, MusicOn, MusicOff, AutoLevel, TextLevel, Captain, Flagship,
};

struct Item {
    Symbol symbol;
    int level;  // the level bars lit, for the settings with levels
    const char* name;  // nine letters of the 6-pixel font at most
};

// Frames 0-20 and 28-43; 21-27 are the starbase's.
const Item* ItemOf(int index)
{
    // The position in the table is the frame index, so inserting or reordering an entry renumbers
    // the frames after it. The table is static because ItemOf returns pointers into it.
    static const Item kItems[] = {
        {Symbol::Scan, 0, "Scan"},           {Symbol::Starmap, 0, "Starmap"},
        {Symbol::Devices, 0, "Devices"},     {Symbol::Cargo, 0, "Cargo"},
        {Symbol::Roster, 0, "Roster"},       {Symbol::GameMenu, 0, "Game Menu"},
        {Symbol::Navigate, 0, "Navigate"},   {Symbol::Mineral, 0, "Mineral"},
        {Symbol::Energy, 0, "Energy"},       {Symbol::Life, 0, "Life"},
        {Symbol::ExitScan, 0, "Exit Scan"},  {Symbol::AutoScan, 0, "Auto Scan"},
        {Symbol::Dispatch, 0, "Dispatch"},   {Symbol::Save, 0, "Save"},
        {Symbol::Load, 0, "Load"},           {Symbol::Quit, 0, "Quit"},
        {Symbol::Settings, 0, "Settings"},   {Symbol::Back, 0, "Back"},
        {Symbol::Talk, 0, "Talk"},           {Symbol::Fight, 0, "Fight"},
        {Symbol::GameMenu, 0, "Game Menu"},
    };
    // The position plus 28 is the frame index: "Auto: 2" is entry 6 and so frame 34.
    static const Item kSettings[] = {
        {Symbol::SoundOn, 0, "Sound on"},    {Symbol::SoundOff, 0, "Sound off"},
        {Symbol::MusicOn, 0, "Music on"},    {Symbol::MusicOff, 0, "Music off"},
        {Symbol::AutoLevel, 0, "Auto: off"}, {Symbol::AutoLevel, 1, "Auto: 1"},
        {Symbol::AutoLevel, 2, "Auto: 2"},   {Symbol::AutoLevel, 3, "Auto: 3"},
        {Symbol::TextLevel, 1, "Text min"},  {Symbol::TextLevel, 2, "Text slow"},
        {Symbol::TextLevel, 3, "Text mid"},  {Symbol::TextLevel, 4, "Text fast"},
        {Symbol::TextLevel, 5, "Text max"},  {Symbol::Captain, 0, "Captain"},
        {Symbol::Flagship, 0, "Flagship"},   {Symbol::Back, 0, "Back"},
    };
    // Both bounds must match the table sizes, 21 entries here and 16 below; a longer table needs
    // its upper bound raised too.
    if (index >= 0 && index <= 20)
        return &kItems[index];
    if (index >= 28 && index <= 43)
        return &kSettings[index - 28];
    // Null stands for an index that has no picture here, including the gap 21-27.
    return nullptr;
}

// --- drawing ---

struct Pen {
    // Borrowed, not owned: the picture must outlive the pen.
    RgbaPicture* pic;
    void dot(int x, int y, Ink c) const { pic->set(x, y, c.r, c.g, c.b, 255); }
    // Bresenham's line in whole numbers, for any direction. Both ends are drawn, and equal ends
    // give a single dot.
    void line(int x0, int y0, int x1, int y1, Ink c) const
    {
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        // dy is held negative, so one error term serves both axes. From (0, 0) to (3, 1) it starts
        // at 3 - 1 = 2, and the dots are (0,0), (1,0), (2,1), (3,1).
        int err = dx + dy;
        for (;;) {
            dot(x0, y0, c);
            if (x0 == x1 && y0 == y1)
                return;
            // Taken once before either step, so that both tests judge the same error; when both
            // pass, the move is diagonal.
            const int e2 = 2 * err;
            if (e2 >= dy)
                err += dy, x0 += sx;
            if (e2 <= dx)
                err += dx, y0 += sy;
        }
    }
    // w and h count pixels including the edges, hence the - 1 on the far sides. Both must be at
    // least 1, as a width of 0 would still draw two columns.
    void frame(int x, int y, int w, int h, Ink c) const
    {
        line(x, y, x + w - 1, y, c);
        line(x, y + h - 1, x + w - 1, y + h - 1, c);
        line(x, y, x, y + h - 1, c);
        line(x + w - 1, y, x + w - 1, y + h - 1, c);
    }
    void fill(int x, int y, int w, int h, Ink c) const
    {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                dot(x + i, y + j, c);
    }
    // Integer circles: the ring is the disc's boundary.
    void disc(int cx, int cy, int r, Ink c) const
    {
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x)
                if (x * x + y * y <= r * r + r)
                    dot(cx + x, cy + y, c);
    }
    void ring(int cx, int cy, int r, Ink c) const
    {
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x) {
                const int d = x * x + y * y;
                // Inside the disc of radius r but outside that of r - 1. For r = 4 this keeps 12 <
                // d <= 20, so rings of different radii share no dots.
                if (d <= r * r + r && d > (r - 1) * (r - 1) + (r - 1))
                    dot(cx + x, cy + y, c);
            }
    }
    // The mirroring holds for level and upright shafts only.
    void arrow(int x0, int y0, int x1, int y1, int hx, int hy, Ink c) const
    {
        // Shaft from (x0, y0) to the tip (x1, y1); (hx, hy) is one barb's
        // offset from the tip, the other mirrored about the shaft's axis.
        line(x0, y0, x1, y1, c);
        // The offset has to point back along the shaft. With the tip at (14, 15) and the offset
        // (6, 5), the barbs end at (20, 20) and (20, 10).
        line(x1, y1, x1 + hx, y1 + hy, c);
        if (y0 == y1)
            line(x1, y1, x1 + hx, y1 - hy, c);
        else
            line(x1, y1, x1 - hx, y1 + hy, c);
    }
    // Two strokes one pixel apart make a thicker bar across the symbol's centre. Call it last, or
    // the symbol covers it.
    void slash(Ink c) const
    {
        line(18, 26, 42, 3, c);
        line(19, 26, 43, 3, c);
    }
    void bars(int count, int lit) const
    {
        // Centres the row on x 30: three bars take 3 * 6 + 2 * 3 = 24 pixels and start at 18, five
        // take 42 and start at 9.
        const int w = 6, gap = 3, left = 30 - (count * w + (count - 1) * gap) / 2;
        for (int k = 0; k < count; ++k) {
            // Each bar is 4 pixels taller than the one before, and all stand on the same bottom
            // row, y 25. The fifth is 22 high and starts at y 4.
            const int h = 6 + 4 * k, x = left + k * (w + gap), y = 26 - h;
            if (k < lit)
                fill(x, y, w, h, kBright);
            else
                frame(x, y, w, h, kDim);
        }
    }
};

struct Spot {
    int x, y;
};

// The symbol in the picture's top 30 lines (inside the edge), centred on
// x 30, y 15.
void DrawSymbol(const Pen& p, const Item& item)
{
    // There is no default case, so a new symbol without a case here would leave its box with only
    // the name.
    switch (item.symbol) {
    case Symbol::Scan:
        p.disc(30, 15, 7, kDim);
        p.ring(30, 15, 11, kBright);
        p.line(30, 15, 40, 7, kWhite);
        break;
    case Symbol::Starmap:
        p.frame(12, 3, 36, 24, kDim);
        // Grid lines at x 21, 30 and 39, kept one pixel inside the frame.
        for (int x = 21; x < 48; x += 9)
            p.line(x, 4, x, 25, kDim);
        for (int y = 11; y < 26; y += 8)
            p.line(13, y, 46, y, kDim);
        // The spots are the centres of 3 x 3 squares, drawn after the grid so that they lie over
        // it.
        for (const Spot s : {Spot{17, 7}, Spot{33, 14}, Spot{42, 21}, Spot{25, 22}})
            p.fill(s.x - 1, s.y - 1, 3, 3, kWhite);
        break;
    case Symbol::Devices:
        p.fill(20, 12, 20, 13, kDim);
        p.frame(20, 12, 20, 13, kBright);
        p.line(30, 12, 30, 5, kBright);
        p.disc(30, 4, 2, kWhite);
        p.fill(24, 16, 4, 4, kWhite);
        p.fill(32, 16, 4, 4, kRed);
        break;
    case Symbol::Cargo:
        p.frame(14, 15, 15, 11, kBright);
        p.frame(31, 15, 15, 11, kBright);
        p.frame(22, 4, 15, 11, kBright);
        // The middle column of each box: 14 + 7, 31 + 7 and 22 + 7. The box at 29 is the upper
        // one, so its line runs at other heights.
        for (int x : {21, 38, 29})
            p.line(x, x == 29 ? 5 : 16, x, x == 29 ? 13 : 24, kDim);
        break;
    case Symbol::Roster:
        // Each spot is the apex of a triangle 11 rows high.
        for (const Spot s : {Spot{30, 4}, Spot{18, 14}, Spot{42, 14}}) {
            p.line(s.x, s.y, s.x - 5, s.y + 11, kBright);
            p.line(s.x, s.y, s.x + 5, s.y + 11, kBright);
            p.line(s.x - 5, s.y + 11, s.x + 5, s.y + 11, kBright);
        }
        break;
    case Symbol::GameMenu:
        p.frame(17, 4, 26, 22, kDim);
        for (int y : {9, 14, 19})
            p.fill(21, y, 18, 2, kBright);
        break;
    case Symbol::Navigate:
        // A course up and to the right, the ship's wake behind it.
        p.line(18, 24, 42, 6, kWhite);
        p.line(19, 24, 43, 6, kWhite);
        // The barbs are placed by hand because arrow() can't mirror them about a slanted shaft.
        p.line(43, 6, 34, 7, kBright);
        p.line(43, 6, 41, 15, kBright);
        p.line(11, 21, 18, 16, kDim);
        p.line(21, 28, 26, 24, kDim);
        break;
    case Symbol::Mineral:
        p.line(30, 3, 40, 13, kBright);
        p.line(40, 13, 30, 27, kBright);
        p.line(30, 27, 20, 13, kBright);
        p.line(20, 13, 30, 3, kBright);
        p.line(20, 13, 40, 13, kDim);
        p.line(30, 3, 30, 27, kDim);
        break;
    case Symbol::Energy:
        p.line(34, 3, 24, 15, kBright);
        p.line(24, 15, 36, 15, kBright);
        p.line(36, 15, 26, 27, kBright);
        // The same strokes one pixel to the right, in white, thicken the bolt and light one side.
        p.line(35, 3, 25, 15, kWhite);
        p.line(37, 15, 27, 27, kWhite);
        break;
    case Symbol::Life:
        p.disc(30, 6, 3, kBright);
        p.line(30, 9, 30, 19, kBright);
        p.line(22, 12, 38, 12, kBright);
        p.line(30, 19, 24, 27, kBright);
        p.line(30, 19, 36, 27, kBright);
        break;
    case Symbol::ExitScan:
        p.ring(36, 15, 9, kDim);
        p.arrow(38, 15, 14, 15, 6, 5, kBright);
        break;
    case Symbol::AutoScan:
        p.ring(30, 15, 4, kBright);
        p.ring(30, 15, 8, kDim);
        p.ring(30, 15, 12, kBright);
        p.line(30, 15, 42, 15, kWhite);
        break;
    case Symbol::Dispatch:
        p.line(24, 4, 36, 4, kBright);
        p.line(24, 4, 20, 14, kBright);
        p.line(36, 4, 40, 14, kBright);
        p.line(20, 14, 40, 14, kBright);
        p.line(22, 14, 18, 21, kDim);
        p.line(38, 14, 42, 21, kDim);
        p.line(10, 26, 50, 26, kWhite);
        // The tip stops at y 24, just short of the ground line at 26.
        p.arrow(30, 16, 30, 24, 3, -3, kWhite);
        break;
    case Symbol::Save:
    case Symbol::Load:
        p.frame(18, 17, 24, 10, kDim);
        p.fill(21, 21, 18, 3, kDim);
        // Only the arrow differs: into the tray for Save, with the tip just above the slot at y
        // 21, and up out of it for Load.
        if (item.symbol == Symbol::Save)
            p.arrow(30, 2, 30, 20, 4, -5, kBright);
        else
            p.arrow(30, 20, 30, 2, 4, 5, kBright);
        break;
    case Symbol::Quit:
        p.frame(20, 3, 20, 24, kDim);
        p.line(22, 5, 37, 24, kRed);
        p.line(23, 5, 38, 24, kRed);
        p.line(37, 5, 22, 24, kRed);
        p.line(38, 5, 23, 24, kRed);
        break;
    case Symbol::Settings:
        for (int k = 0; k < 3; ++k) {
            // Rows at y 7, 15 and 23; the knobs are 7 high, which leaves one empty row between
            // them.
            const int y = 7 + 8 * k, knob = k == 0 ? 34 : k == 1 ? 22 : 40;
            p.line(14, y, 46, y, kDim);
            p.fill(knob - 2, y - 3, 5, 7, kBright);
        }
        break;
    case Symbol::Back:
        p.arrow(44, 15, 16, 15, 7, 6, kBright);
        p.line(44, 15, 44, 6, kDim);
        break;
    case Symbol::Talk:
        p.frame(14, 3, 32, 17, kBright);
        // The tail starts on the frame's bottom row, 3 + 17 - 1 = 19.
        p.line(20, 19, 18, 26, kBright);
        p.line(18, 26, 27, 19, kBright);
        for (int x : {22, 29, 36})
            p.fill(x, 10, 3, 3, kWhite);
        break;
    case Symbol::Fight:
        p.line(16, 25, 42, 4, kWhite);
        p.line(18, 4, 44, 25, kWhite);
        p.line(17, 21, 21, 25, kBright);
        p.line(39, 25, 43, 21, kBright);
        p.disc(30, 15, 2, kRed);
        break;
    case Symbol::SoundOn:
    case Symbol::SoundOff:
        p.fill(20, 11, 5, 8, kBright);
        p.line(25, 11, 31, 5, kBright);
        p.line(25, 18, 31, 24, kBright);
        p.line(31, 5, 31, 24, kBright);
        if (item.symbol == Symbol::SoundOn) {
            p.line(35, 11, 35, 18, kDim);
            p.line(39, 8, 39, 21, kDim);
        } else {
            p.slash(kRed);
        }
        break;
    case Symbol::MusicOn:
    case Symbol::MusicOff:
        p.disc(24, 22, 3, kBright);
        p.disc(38, 19, 3, kBright);
        p.line(27, 22, 27, 5, kBright);
        p.line(41, 19, 41, 3, kBright);
        p.line(27, 5, 41, 3, kBright);
        p.line(27, 6, 41, 4, kBright);
        if (item.symbol == Symbol::MusicOff)
            p.slash(kRed);
        break;
    case Symbol::AutoLevel:
        p.bars(3, item.level);
        // Level 0 lights no bar, and the slash marks it as off.
        if (item.level == 0)
            p.slash(kRed);
        break;
    case Symbol::TextLevel:
        p.bars(5, item.level);
        break;
    case Symbol::Captain:
        p.disc(30, 8, 5, kBright);
        p.line(19, 26, 22, 17, kBright);
        p.line(22, 17, 38, 17, kBright);
        p.line(38, 17, 41, 26, kBright);
        p.fill(24, 2, 13, 2, kWhite);
        break;
    case Symbol::Flagship:
        p.line(30, 3, 26, 12, kBright);
        p.line(30, 3, 34, 12, kBright);
        p.frame(26, 12, 9, 12, kBright);
        p.line(26, 16, 19, 25, kDim);
        p.line(34, 16, 41, 25, kDim);
        // Starts at y 24, directly below the hull, whose last row is 12 + 12 - 1 = 23.
        p.fill(28, 24, 5, 3, kRed);
        break;
    }
}

}  // namespace

bool FlightMenuFrame(int index, int* w, int* h, std::vector<uint8_t>* rgba, int* hotX, int* hotY)
{
    // With no item the function returns false and leaves the out parameters untouched; otherwise
    // all of them are written, so none may be null.
    const Item* item = ItemOf(index);
    if (!item)
        return false;
    // The symbol's 30 lines, then the item's name on its bar.
    constexpr int kSymbolLines = 30;
    // One edge row, the symbol's lines, the name's line and one edge row. The name therefore
    // starts at row 31, the offset passed to both box calls.
    RgbaPicture pic(kMenuBoxWidth, 1 + kSymbolLines + kMenuBoxLine + 1);
    DrawMenuBox(&pic, 1 + kSymbolLines, kMenuBoxLine);
    // Drawn after the box, so that the strokes lie on top of it.
    DrawSymbol(Pen{&pic}, *item);
    LetterMenuLine(&pic, item->name, 1 + kSymbolLines, true);
    *w = pic.w;
    *h = pic.h;
    *rgba = pic.rgba;
    *hotX = kMenuBoxHotX;
    *hotY = kMenuBoxHotY;
    return true;
}
