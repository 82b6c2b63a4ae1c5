// Menu and presentation content: the title picture, the main menu's
// pictures ("graphics.newgame"), and the presentation scripts the game plays
// (the logo, the intro, the endings, the reload and the ship spins), with
// the pictures they name. Lettering is rendered from a DejaVu font, small
// lettering from a bitmap face, when installed; without them the pictures
// carry no text.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <string>
#include <vector>

#include "content_tree.h"
#include "fixed_math.h"
#include "lettering.h"
#include "png_writer.h"

namespace {

constexpr const char* kTitleFont = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
// Small lettering in a bitmap face (xfonts-base): crisp at its size.
constexpr const char* kTextFont = "/usr/share/fonts/X11/misc/6x10.pcf.gz";

// A deterministic starfield over a dark blue gradient.
void Starfield(RgbaPicture* pic, uint32_t seed)
{
    for (int y = 0; y < pic->h; ++y)
        for (int x = 0; x < pic->w; ++x)
            pic->set(x, y, 0, 0, static_cast<uint8_t>(20 + 40 * y / pic->h), 255);
    uint32_t s = seed;
    for (int i = 0; i < pic->w * pic->h / 90; ++i) {
        s = s * 1103515245u + 12345u;
        const int x = static_cast<int>((s >> 8) % static_cast<uint32_t>(pic->w));
        s = s * 1103515245u + 12345u;
        const int y = static_cast<int>((s >> 8) % static_cast<uint32_t>(pic->h));
        const auto v = static_cast<uint8_t>(120 + (s >> 4) % 136);
        pic->set(x, y, v, v, static_cast<uint8_t>(v > 200 ? 255 : v + 30), 255);
    }
}

void Box(RgbaPicture* pic, int x, int y, int w, int h, Rgb fill, Rgb edge)
{
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx) {
            const bool border = xx == x || yy == y || xx == x + w - 1 || yy == y + h - 1;
            const Rgb c = border ? edge : fill;
            pic->set(xx, yy, c.r, c.g, c.b, 255);
        }
}

// Writes the frames as PNG files with an animation description under dir
// and defines the key (when given). Gives the description's path.
std::string AddPictures(ContentTree* tree, const std::string& dir, const std::string& name,
                        const std::vector<RgbaPicture>& frames, const char* key)
{
    std::string ani;
    for (size_t i = 0; i < frames.size(); ++i) {
        char file[64];
        std::snprintf(file, sizeof file, "%s_%02zu.png", name.c_str(), i);
        tree->addPackageFile(dir + "/" + file, EncodeRgbaPng(frames[i]));
        ani += std::string(file) + " -1 -1 0 0\n";
    }
    const std::string path = dir + "/" + name + ".ani";
    tree->addPackageFile(path, ani);
    if (key)
        tree->define(key, "GFXRES:" + path);
    return path;
}

RgbaPicture TitlePicture(bool threeDo)
{
    RgbaPicture pic(320, 240);
    Starfield(&pic, threeDo ? 7u : 3u);
    const Rgb gold{255, 210, 90}, ice{150, 220, 255};
    Lettering(&pic, kTitleFont, 30, "VANTORIX", 160, 70, threeDo ? ice : gold);
    Lettering(&pic, kTitleFont, 22, "BRIMHOLD", 160, 108, threeDo ? gold : ice);
    Lettering(&pic, kTextFont, 10, "a space adventure", 160, 150, Rgb{200, 200, 200});
    return pic;
}

void AddTitleAndMenuPictures(ContentTree* tree)
{
    AddPictures(tree, "menus", "title", {TitlePicture(false), TitlePicture(true)}, "graphics.title");

    // The main menu: the background, a second picture (the name plate over
    // the labels) and the difficulty box.
    RgbaPicture background(320, 240);
    Starfield(&background, 11u);
    // The second picture also holds a plain dark plate with a rim behind the
    // five labels (from y 24 to 112), so that the green labels and the pulse
    // of the chosen one stand on an even black, not on stars.
    RgbaPicture plate(320, 120);
    for (int y = 0; y < plate.h; ++y)
        for (int x = 0; x < plate.w; ++x)
            plate.set(x, y, 0, 0, 0, 0);
    Lettering(&plate, kTitleFont, 14, "VANTORIX BRIMHOLD", 160, 2, Rgb{255, 210, 90});
    Box(&plate, 84, 24, 152, 90, Rgb{0x02, 0x06, 0x02}, Rgb{0x60, 0x98, 0x60});
    Box(&plate, 85, 25, 150, 88, Rgb{0x02, 0x06, 0x02}, Rgb{0x10, 0x30, 0x10});
    // The difficulty box: a mid tone between the black of the other labels
    // and the yellow of the chosen one, with a light rim.
    RgbaPicture difficulty(200, 110);
    Box(&difficulty, 0, 0, 200, 110, Rgb{0x78, 0x80, 0x98}, Rgb{0xD0, 0xD8, 0xF0});
    AddPictures(tree, "menus", "newgame", {background, plate, difficulty}, "graphics.newgame");
}

// A string table of one entry per line (presentation scripts: one command
// per entry).
void AddScript(ContentTree* tree, const std::string& key, const std::string& file, const std::vector<std::string>& lines)
{
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        char header[32];
        std::snprintf(header, sizeof header, "#(L%03zu)\n", i);
        text += header;
        text += lines[i];
        text += "\n";
    }
    tree->addPackageFile(file, text);
    if (!key.empty())
        tree->define(key, "STRTAB:" + file);
}

void AddPresentations(ContentTree* tree)
{
    // The logo: the studio plate fading in and out.
    RgbaPicture logo(320, 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            logo.set(x, y, 0, 0, 0, 255);
    for (int r = 0; r < 40; ++r)
        for (int a = 0; a < 360; ++a) {
            const fixedmath::Turn t = fixedmath::TurnOf(a, 360);
            logo.set(160 + static_cast<int>(r * fixedmath::CosQ30(t) / (int64_t(1) << 30)),
                     100 + static_cast<int>(r * fixedmath::SinQ30(t) / (int64_t(1) << 30)),
                     static_cast<uint8_t>(80 + r * 4), static_cast<uint8_t>(40 + r * 3), 200, 255);
        }
    Lettering(&logo, kTitleFont, 12, "VANTORIX WORKS", 160, 160, Rgb{220, 220, 255});
    const std::string logoAni = AddPictures(tree, "slides/logo", "logo", {logo}, nullptr);
    AddScript(tree, "slides.logo", "slides/logo/logo.txt",
              {"DIMS 320 240", "FTB 0", "ANI " + logoAni, "DRAW 0 0 0", "FTC 500", "WAIT 1500", "FTB 500"});

    // The intro: faded lines of text over the stars, with music.
    RgbaPicture stars(320, 240);
    Starfield(&stars, 5u);
    const std::string starsAni = AddPictures(tree, "slides/intro", "stars", {stars}, nullptr);
    AddScript(tree, "slides.intro", "slides/intro/intro.txt",
              {"DIMS 320 240", "MUSIC music/mainmenu2.ogg", "FONT 0 fonts/kelvast", "ANI " + starsAni,
               "DRAW 0 0 0", "FTC 420", "TC FFFFFF", "TFC 000020", "TVA M",
               "TFI The year is 2155.\nThe flagship waits at the home starbase.", "WAIT 3000", "TFO",
               "TFI Its captain must find allies\namong the stars.", "WAIT 3000", "TFO", "FTB 420"});

    // The short end-of-game sequences: one text over black each.
    struct Ending {
        const char* key;
        const char* name;
        const char* text;
    };
    const Ending endings[] = {
        {"slides.ending", "ending", "The war is over.\nThe stars are free again."},
        {"slides.suicide", "suicide", "The flagship is gone in a flash of light."},
        {"slides.deathmarch", "deathmarch", "The last world has fallen."},
        {"slides.surrendered", "surrendered", "The captain has surrendered."},
        {"slides.defeated", "defeated", "The flagship is lost."},
        {"slides.reload", "reload", "Loading the new settings..."},
        {"slides.accessdata", "accessdata", "Accessing ship data..."},
    };
    for (const Ending& e : endings)
        AddScript(tree, e.key, std::string("slides/") + e.name + ".txt",
                  {"DIMS 320 240", "BGC 000000", "CLS", "FONT 0 fonts/kelvast", "TC FFFFFF", "TFC 000000", "TVA M",
                   std::string("TFI ") + e.text, "WAIT 2500", "TFO"});

    // The ship spins, one per place in the master ship list.
    for (int i = 0; i < 25; ++i) {
        char key[32], file[48], line[64];
        std::snprintf(key, sizeof key, "slides.spins.%02d", i);
        std::snprintf(file, sizeof file, "slides/spins/spin%02d.txt", i);
        std::snprintf(line, sizeof line, "TEXTSPIN 20 20 SHIP %02d", i);
        AddScript(tree, key, file,
                  {"DIMS 320 240", "BGC 000000", "CLS", "FONT 0 fonts/kelvast", "TC 55FF55", "TBC 006000", line,
                   "STATBOX 20 40", "SPINSTAT 5 4 SPEED", "SPINSTAT 3 6 WEAPON", "SPINWAIT 2000"});
    }
}

}  // namespace

void AddMenuContent(ContentTree* tree)
{
    // The character grid of the line editor: the alphabet, then the lower
    // and the upper register, pair by pair.
    AddScript(tree, "text.joyalpha", "text/joyalpha.txt",
              {"abcdefghijklmnopqrstuvwxyz0123456789 .-'", "abcdefghijklmnopqrstuvwxyz",
               "ABCDEFGHIJKLMNOPQRSTUVWXYZ"});
    const bool ttf = TTF_Init() == 0;
    AddTitleAndMenuPictures(tree);
    AddPresentations(tree);
    if (ttf)
        TTF_Quit();
}
