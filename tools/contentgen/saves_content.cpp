// The game strings of saving and loading: the notices, the save/load
// screen's headings, captions and slot texts, and the settings menu; the
// save/load screen's background and heading pictures.
#include <SDL_ttf.h>

#include "content_tree.h"
#include "lettering.h"
#include "png_writer.h"

const char* SavesGameString(int index)
{
    switch (index) {
    case 527: return "Type a name";  // the status strip under the menu, while a name is typed
    case 529: return "Dawnrunner";  // the flagship's name when none was typed
    case 530: return "Tallis";      // the captain's name when none was typed
    case 531: return "Captain";  // the settings menu's line of the captain's name
    case 532: return "Ship";     // and of the flagship's name
    case 534: return "Type\ta\tname";
    case 560: return "SAVING . . .";
    case 561: return "LOADING . . .";
    case 562: return "SAVE FAILED!";
    case 563: return "Empty Slot";
    case 564: return "(no name)";
    case 568: return "Quick Save";
    case 569: return "No quick save found.";
    case 570: return "Sound:";
    case 571: return "Music:";
    case 572: return "Auto:";
    case 573: return "off";
    case 574: return "on";
    case 575: return "Subs: min";  // subtitle speeds: a settings line each, 54 pixels wide
    case 576: return "Subs: slow";
    case 577: return "Subs: mid";
    case 578: return "Subs: fast";
    case 579: return "Subs: max";
    case 803: return "BOMB ON BOARD";
    case 804: return "EMPTY SLOT";
    case 805: return "SAVE GAME";
    case 806: return "LOAD GAME";
    case 807: return "CARGO";      // the summary's caption bars: the left column's two
    case 808: return "RESOURCES";  // (cargo; the resource units or the bomb) and
    case 809: return "ESCORTS";    // the right column's three (escorts, credits,
    case 810: return "CREDITS";    // location)
    case 811: return "LOCATION";
    case 812: return "The bomb is armed.";
    case 813: return "Handle with care.";
    case 817: return "This saved game is damaged and cannot be loaded.";  // a refused load's box
    case 818: return "(damaged)";  // the load list's tag of a slot that would be refused
    default: return nullptr;
    }
}

namespace {

constexpr const char* kHeadingFont = "/usr/share/fonts/X11/misc/6x10.pcf.gz";

// The save/load screen's background for the space window: a dark violet
// plate with a fine diagonal hatch, darker wells where the summary's two
// columns and the slot list stand (the plain window's layout).
RgbaPicture SaveScreenBackground(void)
{
    RgbaPicture pic(243, 227);
    for (int y = 0; y < pic.h; ++y)
        for (int x = 0; x < pic.w; ++x) {
            const bool hatch = (x + y) % 6 == 0;
            const bool well = (x >= 9 && x < 82 && y >= 3 && y < 142) || (x >= 156 && x < 232 && y >= 3 && y < 142) ||
                              (x >= 6 && x < 237 && y >= 144 && y < 225);
            int r = 34 + y / 12, g = 10 + y / 24, b = 58 + y / 8;
            if (hatch)
                r += 14, g += 6, b += 20;
            if (well)
                r = r / 3, g = g / 3, b = b / 3 + 6;
            pic.set(x, y, uint8_t(r), uint8_t(g), uint8_t(b), 255);
        }
    return pic;
}

// The heading picture over the slot list: a gold plate with dark red
// lettering, its hot spot at its top middle.
RgbaPicture SaveScreenHeading(void)
{
    RgbaPicture pic(150, 12);
    for (int y = 0; y < pic.h; ++y)
        for (int x = 0; x < pic.w; ++x) {
            const bool edge = y == 0 || y == pic.h - 1 || x == 0 || x == pic.w - 1;
            if (edge)
                pic.set(x, y, 120, 70, 10, 255);
            else
                pic.set(x, y, uint8_t(230 - 4 * y), uint8_t(180 - 4 * y), 40, 255);
        }
    const bool opened = TTF_WasInit() == 0 && TTF_Init() == 0;
    Lettering(&pic, kHeadingFont, 10, "SAVED GAMES", pic.w / 2, 1, Rgb{110, 0, 20});
    if (opened)
        TTF_Quit();
    return pic;
}

}  // namespace

void AddSavesContent(ContentTree* tree)
{
    tree->addPackageFile("saves/heading.png", EncodeRgbaPng(SaveScreenHeading()));
    tree->addPackageFile("saves/background.png", EncodeRgbaPng(SaveScreenBackground()));
    tree->addPackageFile("saves/saveload.ani", "heading.png -1 -1 75 0\nbackground.png -1 -1 0 0\n");
    tree->define("graphics.saveload", "GFXRES:saves/saveload.ani");
}
