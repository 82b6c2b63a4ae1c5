// The starbase's screen menus as pictures of the play menu's frames: the
// outfit and shipyard menus are drawn from them in every menu look.
#include <SDL_ttf.h>

#include <vector>

#include "content_tree.h"
#include "lettering.h"

void DrawMenuBox(RgbaPicture* pic, int barTop, int barHeight)
{
    for (int y = 0; y < pic->h; ++y)
        for (int x = 0; x < pic->w; ++x) {
            const bool edge = x == 0 || y == 0 || x == pic->w - 1 || y == pic->h - 1;
            const bool bar = !edge && x > 1 && x < pic->w - 2 && y >= barTop && y < barTop + barHeight;
            if (edge)
                pic->set(x, y, 123, 123, 123, 255);
            else if (bar)
                pic->set(x, y, 82, 82, 255, 255);
            else
                pic->set(x, y, 0, 0, 173, 255);
        }
}

void LetterMenuLine(RgbaPicture* pic, const char* text, int top, bool current)
{
    // The kernel's frames are made before the fonts are opened elsewhere.
    const bool opened = TTF_WasInit() == 0 && TTF_Init() == 0;
    const Rgb colour = current ? Rgb{82, 255, 255} : Rgb{0, 173, 173};
    Lettering(pic, "/usr/share/fonts/X11/misc/6x10.pcf.gz", 10, text, pic->w / 2, top, colour);
    if (opened)
        TTF_Quit();
}

bool StarbaseMenuFrame(int index, int* w, int* h, std::vector<uint8_t>* rgba, int* hotX, int* hotY)
{
    static const char* const kOutfit[] = {"Fuel", "Modules", "Options", "Exit"};
    // Each line fits the box: nine letters of the 6-pixel font at most.
    static const char* const kShipyard[] = {"Ship/crew", "Options", "Exit"};
    const bool outfit = index >= 21 && index <= 24;
    if (!outfit && !(index >= 25 && index <= 27))
        return false;
    const char* const* lines = outfit ? kOutfit : kShipyard;
    const int count = outfit ? 4 : 3, current = index - (outfit ? 21 : 25);
    // Below the help line of the menu box (status panel x 2, y 175-237 of
    // the 240-line screen) and above the price line.
    RgbaPicture pic(kMenuBoxWidth, count * kMenuBoxLine + 2);
    DrawMenuBox(&pic, 1 + current * kMenuBoxLine, kMenuBoxLine);
    for (int k = 0; k < count; ++k)
        LetterMenuLine(&pic, lines[k], 1 + k * kMenuBoxLine, k == current);
    *w = pic.w;
    *h = pic.h;
    *rgba = pic.rgba;
    *hotX = kMenuBoxHotX;
    *hotY = kMenuBoxHotY;
    return true;
}
