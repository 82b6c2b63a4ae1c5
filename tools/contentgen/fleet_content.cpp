// The fleet battle screen's pictures: "graphics.meleemenu" (the background,
// the control buttons and menu items, the ship-grid and team-browser
// backgrounds, the tooltip area and four fleet-cell backgrounds) and
// "graphics.meleepickship" (the two ship-picker panels), and the glyph atlas
// "graphics.specialatlas". Each menu frame carries its screen place in its
// hot spot, so it is drawn at (0, 0).
#include <cstdio>
#include <string>
#include <vector>

#include "content_tree.h"
#include "png_writer.h"

namespace {

struct Box {
    int x, y, w, h;
    uint8_t r, g, b;
};

struct MenuCel {
    RgbaPicture picture;
    int hotX, hotY;
};

RgbaPicture Panel(int w, int h, uint8_t r, uint8_t g, uint8_t b, bool bevel)
{
    RgbaPicture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            if (bevel && edge) {
                const bool light = x == 0 || y == 0;
                p.set(x, y, light ? 0xC0 : 0x30, light ? 0xC0 : 0x30, light ? 0xD0 : 0x40, 0xFF);
            } else {
                p.set(x, y, r, g, b, 0xFF);
            }
        }
    return p;
}

// A button at (x, y): brighter when highlighted. The engine writes the
// labels (game strings) on the buttons.
MenuCel Button(int x, int y, int w, int h, uint8_t r, uint8_t g, uint8_t b, bool lit)
{
    auto up = [lit](uint8_t v) { return uint8_t(lit ? (v > 0xBF ? 0xFF : v + 0x40) : v); };
    return MenuCel{Panel(w, h, up(r), up(g), up(b), true), -x, -y};
}

void AddAnimationFiles(ContentTree* tree, const std::string& key, const std::string& name,
                       const std::vector<MenuCel>& cels)
{
    std::string ani;
    for (size_t i = 0; i < cels.size(); ++i) {
        char file[64];
        std::snprintf(file, sizeof file, "%s_%02zu.png", name.c_str(), i);
        tree->addPackageFile("graphics/" + std::string(file), EncodeRgbaPng(cels[i].picture));
        ani += std::string(file) + " -1 -1 " + std::to_string(cels[i].hotX) + " " + std::to_string(cels[i].hotY) +
               "\n";
    }
    tree->addPackageFile("graphics/" + name + ".ani", ani);
    tree->define(key, "GFXRES:graphics/" + name + ".ani");
}

constexpr int kItemX = 256, kItemW = 60;

// The right-hand column, top to bottom in the order of the menu items; the
// ship information box (64 x 65 at 253, 76) stays free between the two
// halves.
constexpr int kNetY = 2, kControl1Y = 20, kSave0Y = 43, kLoad0Y = 59;
constexpr int kBattleY = 144, kLoad1Y = 166, kSave1Y = 182, kControl0Y = 199, kQuitY = 223;

std::vector<MenuCel> MeleeMenuCels()
{
    std::vector<MenuCel> cels;
    // 0: the background, dark with the fleet panels' frames.
    RgbaPicture bg(320, 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const bool panel = x >= 2 && x < 250 && ((y >= 19 && y < 107) || (y >= 111 && y < 199));
            bg.set(x, y, panel ? 0x10 : 0x08, panel ? 0x10 : 0x08, panel ? 0x30 : 0x18, 0xFF);
        }
    cels.push_back(MenuCel{bg, 0, 0});
    // 1-16: control buttons, player 1 (1-8) above, player 0 (9-16) below;
    // 1 + 4h + t, t the control type.
    for (int player = 1; player >= 0; --player)
        for (int h = 0; h < 2; ++h)
            for (int t = 0; t < 4; ++t)
                cels.push_back(Button(kItemX, player == 1 ? kControl1Y : kControl0Y, kItemW, 21, 0x20,
                                      uint8_t(0x30 + 0x20 * t), 0x60, h == 1));
    // 17-24: load and save of both teams (17/19 load 0, 18/20 save 0,
    // 22/24 load 1, 21/23 save 1).
    const int y17[8] = {kLoad0Y, kSave0Y, kLoad0Y, kSave0Y, kSave1Y, kLoad1Y, kSave1Y, kLoad1Y};
    for (int i = 0; i < 8; ++i)
        cels.push_back(Button(kItemX, y17[i], kItemW, 15, 0x30, 0x50, 0x30, i == 2 || i == 3 || i == 6 || i == 7));
    // 25/26: battle.
    cels.push_back(Button(kItemX, kBattleY, kItemW, 20, 0x70, 0x20, 0x20, false));
    cels.push_back(Button(kItemX, kBattleY, kItemW, 20, 0x70, 0x20, 0x20, true));
    // 27: the ship-grid background (5 x 5 icons of 16 pixels, 18 apart, from
    // (20, 5); the legend columns at both sides).
    cels.push_back(MenuCel{Panel(128, 96, 0x18, 0x18, 0x40, true), 0, 0});
    // 28: the browser of teams, over the fleet panels.
    cels.push_back(MenuCel{Panel(248, 180, 0x10, 0x10, 0x28, true), -2, -19});
    // 29/30: quit.
    cels.push_back(Button(kItemX, kQuitY, kItemW, 15, 0x50, 0x50, 0x50, false));
    cels.push_back(Button(kItemX, kQuitY, kItemW, 15, 0x50, 0x50, 0x50, true));
    // 31-34: spare buttons (not shown by the screen).
    for (int i = 0; i < 4; ++i)
        cels.push_back(Button(kItemX, kQuitY, kItemW, 15, 0x28, 0x28, 0x28, i % 2 == 1));
    // 35/36: network of player 1 (also the connection item), 37/38 player 0.
    cels.push_back(Button(kItemX, kNetY, kItemW, 16, 0x20, 0x60, 0x70, false));
    cels.push_back(Button(kItemX, kNetY, kItemW, 16, 0x20, 0x60, 0x70, true));
    cels.push_back(Button(kItemX, kControl0Y, kItemW, 21, 0x20, 0x60, 0x70, false));
    cels.push_back(Button(kItemX, kControl0Y, kItemW, 21, 0x20, 0x60, 0x70, true));
    // 39: the ship tooltip area: the status strip below the fleets.
    cels.push_back(MenuCel{Panel(248, 38, 0x20, 0x20, 0x20, true), -1, -201});
    // 40-43: fleet-cell backgrounds at resolution factor 2 (empty, with a
    // ship; the highlighted pair).
    for (int i = 0; i < 4; ++i) {
        const bool lit = i >= 2, ship = i % 2 == 1;
        cels.push_back(MenuCel{Panel(34, 34, lit ? 0x52 : 0x00, 0x00, ship ? (lit ? 0x8C : 0x63) : 0x20, true), 0, 0});
    }
    return cels;
}

// "graphics.specialatlas": the glyph the browser's key legend shows for
// the ship information: a round "i" mark.
std::vector<MenuCel> SpecialAtlasCels()
{
    RgbaPicture p(9, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            const int dx = x - 4, dy = y - 4;
            const bool disc = dx * dx + dy * dy <= 16;
            const bool mark = x == 4 && (y == 2 || (y >= 4 && y <= 6));
            if (disc)
                p.set(x, y, mark ? 0xFF : 0x30, mark ? 0xFF : 0x60, mark ? 0xFF : 0xC0, 0xFF);
        }
    return {MenuCel{p, 0, 0}};
}

// The random-ship cell's picture at (x, y), 16 x 16: a die showing a
// question mark.
void DrawRandomShipCell(RgbaPicture* p, int x, int y)
{
    static const char* const kDie[16] = {
        "................", ".##############.", "#..............#", "#....######....#",
        "#...##....##...#", "#...##....##...#", "#.........##...#", "#........##....#",
        "#.......##.....#", "#.......##.....#", "#..............#", "#.......##.....#",
        "#.......##.....#", "#..............#", ".##############.", "................"};
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16 && kDie[r][c]; ++c) {
            const char k = kDie[r][c];
            if (k == '#')
                p->set(x + c, y + r, 0xF0, 0xF0, 0xFF, 0xFF);
            else if (r > 0 && r < 15 && c > 0 && c < 15)
                p->set(x + c, y + r, 0x30, 0x30, 0x90, 0xFF);
        }
    // The question mark in the die: the '#' inside the rim.
    for (int r = 3; r < 13; ++r)
        for (int c = 3; c < 13; ++c)
            if (kDie[r][c] == '#')
                p->set(x + c, y + r, 0xFF, 0xE0, 0x40, 0xFF);
}

// The leave cell's picture at (x, y), 16 x 16: an open door with an arrow
// pointing out of it.
void DrawLeaveCell(RgbaPicture* p, int x, int y)
{
    static const char* const kExit[16] = {
        "................", "......########..", "......#......#..", "......#......#..",
        "..#...#......#..", ".##...#......#..", "#########....#..", "#########..#.#..",
        ".##...#......#..", "..#...#......#..", "......#......#..", "......#......#..",
        "......#......#..", "......#......#..", "......########..", "................"};
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            if (kExit[r][c] != '#')
                continue;
            const bool arrow = c < 9 && r >= 4 && r <= 9;
            if (arrow)
                p->set(x + c, y + r, 0xFF, 0x60, 0x40, 0xFF);
            else
                p->set(x + c, y + r, 0xC0, 0xA0, 0x70, 0xFF);
        }
}

std::vector<MenuCel> PickShipCels()
{
    // Frame 0 the panel, frame 1 its slot grid: 2 rows of 7 cells of 18,
    // then the random-ship cell (column 7, row 0) and the leave cell
    // (column 7, row 1) with their pictures.
    RgbaPicture panel = Panel(149, 55, 0x10, 0x10, 0x38, true);
    RgbaPicture grid(149, 55);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 8; ++col)
            for (int i = 0; i < 18; ++i) {
                const int x = 3 + 18 * col, y = 9 + 18 * row;
                grid.set(x + i, y, 0x40, 0x40, 0x80, 0xFF);
                grid.set(x, y + i, 0x40, 0x40, 0x80, 0xFF);
            }
    DrawRandomShipCell(&grid, 3 + 18 * 7 + 1, 9 + 1);
    DrawLeaveCell(&grid, 3 + 18 * 7 + 1, 9 + 18 + 1);
    return {MenuCel{panel, 0, 0}, MenuCel{grid, 0, 0}};
}

}  // namespace

void AddFleetContent(ContentTree* tree)
{
    AddAnimationFiles(tree, "graphics.meleemenu", "meleemenu", MeleeMenuCels());
    AddAnimationFiles(tree, "graphics.specialatlas", "specialatlas", SpecialAtlasCels());
    AddAnimationFiles(tree, "graphics.meleepickship", "meleepickship", PickShipCels());
}
