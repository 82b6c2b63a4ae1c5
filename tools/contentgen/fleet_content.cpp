// The fleet battle screen's pictures: "graphics.meleemenu" (the background,
// the control buttons and menu items, the ship-grid and team-browser
// backgrounds, the tooltip area and four fleet-cell backgrounds) and
// "graphics.meleepickship" (the two ship-picker panels). Each menu frame
// carries its screen place in its hot spot, so it is drawn at (0, 0).
#include <cstdio>
#include <string>
#include <vector>

#include <SDL_ttf.h>

#include "content_tree.h"
#include "lettering.h"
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

constexpr const char* kLabelFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";

// A button at (x, y): brighter when highlighted, with its label (the game
// string of the item); without a label, a mark of its index so that the
// frames differ.
MenuCel Button(int x, int y, int w, int h, uint8_t r, uint8_t g, uint8_t b, bool lit, int index,
               const char* label = nullptr)
{
    auto up = [lit](uint8_t v) { return uint8_t(lit ? (v > 0xBF ? 0xFF : v + 0x40) : v); };
    RgbaPicture p = Panel(w, h, up(r), up(g), up(b), true);
    if (label) {
        Lettering(&p, kLabelFont, 7, label, w / 2, (h - 10) / 2, lit ? Rgb{255, 255, 160} : Rgb{230, 230, 230});
    } else {
        for (int i = 0; i < (index % 8) + 1; ++i)
            p.set(3 + 2 * i, h - 3, 0xFF, 0xFF, 0xFF, 0xFF);
    }
    return MenuCel{p, -x, -y};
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
    // The labels are game strings 545 + t.
    static const char* const kControls[4] = {"Human Control", "Weak Cyborg", "Good Cyborg", "Awesome Cyborg"};
    for (int player = 1; player >= 0; --player)
        for (int h = 0; h < 2; ++h)
            for (int t = 0; t < 4; ++t)
                cels.push_back(Button(kItemX, player == 1 ? 32 : 172, kItemW, 20, 0x20, uint8_t(0x30 + 0x20 * t),
                                      0x60, h == 1, t, kControls[t]));
    // 17-24: load and save of both teams (17/19 load 0, 18/20 save 0,
    // 22/24 load 1, 21/23 save 1).
    const int y17[8] = {78, 56, 78, 56, 146, 124, 146, 124};
    static const char* const kLoadSave[8] = {"Load", "Save", "Load", "Save", "Save", "Load", "Save", "Load"};
    for (int i = 0; i < 8; ++i)
        cels.push_back(Button(kItemX, y17[i], kItemW, 18, 0x30, 0x50, 0x30, i == 2 || i == 3 || i == 6 || i == 7, i,
                              kLoadSave[i]));
    // 25/26: battle.
    cels.push_back(Button(kItemX, 100, kItemW, 22, 0x70, 0x20, 0x20, false, 0, "Battle!"));
    cels.push_back(Button(kItemX, 100, kItemW, 22, 0x70, 0x20, 0x20, true, 0, "Battle!"));
    // 27: the ship-grid background (5 x 5 icons of 16 pixels, 18 apart).
    cels.push_back(MenuCel{Panel(130, 100, 0x18, 0x18, 0x40, true), 0, 0});
    // 28: the browser of teams, over the fleet panels.
    cels.push_back(MenuCel{Panel(248, 180, 0x10, 0x10, 0x28, true), -2, -19});
    // 29/30: quit.
    cels.push_back(Button(kItemX, 210, kItemW, 18, 0x50, 0x50, 0x50, false, 1, "Quit"));
    cels.push_back(Button(kItemX, 210, kItemW, 18, 0x50, 0x50, 0x50, true, 1, "Quit"));
    // 31-34: spare buttons.
    for (int i = 0; i < 4; ++i)
        cels.push_back(Button(kItemX, 192, kItemW, 14, 0x28, 0x28, 0x28, i % 2 == 1, i));
    // 35/36: network of player 1 (also the connection item), 37/38 player 0.
    cels.push_back(Button(kItemX, 10, kItemW, 18, 0x20, 0x60, 0x70, false, 2, "Network Control"));
    cels.push_back(Button(kItemX, 10, kItemW, 18, 0x20, 0x60, 0x70, true, 2, "Network Control"));
    cels.push_back(Button(kItemX, 172, kItemW, 20, 0x20, 0x60, 0x70, false, 3, "Network Control"));
    cels.push_back(Button(kItemX, 172, kItemW, 20, 0x20, 0x60, 0x70, true, 3, "Network Control"));
    // 39: the ship tooltip area.
    cels.push_back(MenuCel{Panel(62, 60, 0x20, 0x20, 0x20, true), -kItemX + 2, -120});
    // 40-43: fleet-cell backgrounds (empty, with a ship; highlighted pair).
    for (int i = 0; i < 4; ++i) {
        const bool lit = i >= 2, ship = i % 2 == 1;
        cels.push_back(MenuCel{Panel(34, 34, lit ? 0x52 : 0x00, 0x00, ship ? (lit ? 0x8C : 0x63) : 0x20, true), 0, 0});
    }
    return cels;
}

std::vector<MenuCel> PickShipCels()
{
    // Frame 0 the panel, frame 1 its slot grid: 2 rows of 7 cells of 18.
    RgbaPicture panel = Panel(149, 55, 0x10, 0x10, 0x38, true);
    RgbaPicture grid(149, 55);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 8; ++col)
            for (int i = 0; i < 18; ++i) {
                const int x = 3 + 18 * col, y = 9 + 18 * row;
                grid.set(x + i, y, 0x40, 0x40, 0x80, 0xFF);
                grid.set(x, y + i, 0x40, 0x40, 0x80, 0xFF);
            }
    return {MenuCel{panel, 0, 0}, MenuCel{grid, 0, 0}};
}

}  // namespace

void AddFleetContent(ContentTree* tree)
{
    const bool ttf = TTF_Init() == 0;
    AddAnimationFiles(tree, "graphics.meleemenu", "meleemenu", MeleeMenuCels());
    if (ttf)
        TTF_Quit();
    AddAnimationFiles(tree, "graphics.meleepickship", "meleepickship", PickShipCels());
}
