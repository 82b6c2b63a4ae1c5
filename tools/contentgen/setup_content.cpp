// Setup-menu content: the menu's texts "text.setupmenu" (the engine's own
// built-in texts, so that both always fit the widget set) and its 15
// backgrounds "graphics.setupmenu", one tint per screen so that a player can
// tell the screens apart.
#include <algorithm>
#include <cstdio>
#include <string>

#include "content_tree.h"
#include "game/menus/setup_texts.h"
#include "png_writer.h"

namespace {

RgbaPicture Background(int screen)
{
    RgbaPicture pic(320, 240);
    // Hues around the colour wheel, kept dark behind the white texts.
    const int hue = screen * 24;
    const int r = hue < 120 ? 120 - hue : hue > 240 ? hue - 240 : 0;
    const int g = hue < 120 ? hue : hue < 240 ? 240 - hue : 0;
    const int b = hue > 120 ? (hue < 240 ? hue - 120 : 360 - hue) : 0;
    for (int y = 0; y < pic.h; ++y)
        for (int x = 0; x < pic.w; ++x) {
            const int shade = 18 + y / 12;
            const bool rim = x < 2 || y < 2 || x >= pic.w - 2 || y >= pic.h - 2;
            const int k = rim ? 2 : 1;
            pic.set(x, y, static_cast<uint8_t>(std::min(255, shade + k * r / 4)),
                    static_cast<uint8_t>(std::min(255, shade + k * g / 4)),
                    static_cast<uint8_t>(std::min(255, shade + k * b / 4)), 255);
        }
    // A band under the title, brighter for the main screen.
    for (int y = 4; y < 24; ++y)
        for (int x = 40; x < 280; ++x)
            pic.set(x, y, static_cast<uint8_t>(30 + r / 3), static_cast<uint8_t>(30 + g / 3),
                    static_cast<uint8_t>(30 + b / 3), 255);
    return pic;
}

}  // namespace

void AddSetupContent(ContentTree* tree)
{
    std::string table;
    const std::vector<std::string> entries = BuiltinSetupTexts();
    for (size_t i = 0; i < entries.size(); ++i) {
        char header[32];
        std::snprintf(header, sizeof header, "#(setup%03zu)\n", i);
        table += header;
        table += entries[i];
        table += "\n";
    }
    tree->addPackageFile("setupmenu/setupmenu.txt", table);
    tree->define("text.setupmenu", "STRTAB:setupmenu/setupmenu.txt");

    std::string ani;
    for (int s = 0; s < kSetupScreens; ++s) {
        char file[40];
        std::snprintf(file, sizeof file, "setupmenu_%02d.png", s);
        tree->addPackageFile(std::string("setupmenu/") + file, EncodeRgbaPng(Background(s)));
        ani += std::string(file) + " -1 -1 0 0\n";
    }
    tree->addPackageFile("setupmenu/setupmenu.ani", ani);
    tree->define("graphics.setupmenu", "GFXRES:setupmenu/setupmenu.ani");
}
