// Star map content: the map's frames of "graphics.miscdata" (the cursor,
// the flagship marker, the 18 star frames by colour and size, and the map
// markers), and the map's game strings: the cluster names (some with
// Latin-1 letters, which the star search folds to upper case), the view
// titles, the fuel line and the key legend.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "content_tree.h"

namespace {

struct Rgba {
    uint8_t r, g, b, a;
};

// Star colours by colour index: blue, green, orange, red, white, yellow.
constexpr Rgba kStarColours[6] = {
    {90, 140, 255, 255}, {80, 230, 90, 255}, {255, 150, 40, 255}, {235, 50, 40, 255}, {245, 245, 245, 255}, {255, 235, 60, 255},
};

void Disc(std::vector<uint8_t>& px, int w, int cx, int cy, double radius, Rgba c)
{
    const int h = int(px.size() / 4 / size_t(w));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double d = std::hypot(x - cx, y - cy);
            if (d <= radius) {
                uint8_t* p = &px[size_t(y * w + x) * 4];
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
                p[3] = c.a;
            }
        }
}

void Set(std::vector<uint8_t>& px, int w, int x, int y, Rgba c)
{
    uint8_t* p = &px[size_t(y * w + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

// The cluster names 1..100 (clear of the flagship screens' texts from 149 on) of the default map.
const char* const kClusters[100] = {
    "Aldrun",   "Brisk",    "Corvel",   "Dunmara",  "Émeraude", "Fenwick",  "Galdor",   "Hexa",     "Ilmen",    "Jorvik",
    "Kaldera",  "Lumen",    "Mirrak",   "Nessa",    "Østvang",  "Pyrra",    "Quillon",  "Rhodan",   "Sable",    "Tarvis",
    "Ulmo",     "Vespa",    "Wyrm",     "Xandor",   "Yssel",    "Zephra",   "Ångbrå",   "Beltane",  "Cygni",    "Draxa",
    "Eridor",   "Falka",    "Gorm",     "Hyrrok",   "Itzel",    "Jannik",   "Kestrel",  "Lyra",     "Mørke",    "Norrin",
    "Orsk",     "Pellam",   "Quasar",   "Rigel",    "Solenne",  "Thule",    "Umbra",    "Valdez",   "Whorl",    "Xyloth",
    "Yarrow",   "Zubra",    "Ärlig",    "Bodø",     "Çelik",    "Dorado",   "Elstar",   "Fornax",   "Grus",     "Horologa",
    "Indus",    "Jarnvid",  "Kaus",     "Lacerta",  "Mensa",    "Norma",    "Octans",   "Pavo",     "Reticul",  "Sculptor",
    "Tucana",   "Urdr",     "Vela",     "Wezen",    "Xi Vaa",   "Ydris",    "Zosma",    "Alnair",   "Bellatrix", "Capella",
    "Deneb",    "Enif",     "Fomalha",  "Gienah",   "Hamal",    "Izar",     "Jabbah",   "Kochab",   "Lesath",   "Markab",
    "Nunki",    "Okul",     "Phact",    "Rukbat",   "Sadr",     "Tegmine",  "Unuk",     "Vindemia", "Wasat",    "Zaurak",
};

}  // namespace

const char* StarmapGameString(int index)
{
    if (index >= 1 && index <= 100)
        return kClusters[index - 1];
    switch (index) {
    case 113: return "Tuskaris";
    case 129: return "Sol";
    case 130: return "Kessik";
    case 132: return "Unknown";
    case 397: return "Éta";  // a star-name prefix with a Latin-1 letter
    case 462: return "Starmap";
    case 463: return "Star Map";
    case 464: return "Seeded Fleets";
    case 465: return "Constellations";
    case 466: return "Homeworlds";
    case 467: return "Rainbow Worlds";
    case 522: return "Fuel:";
    case 592: return "Keys";
    case 593: return "Fuel";
    case 594: return "Map";
    case 595: return "Cursor";
    case 596: return "Search";
    case 597: return "view";
    case 598: return "mark";
    case 599: return "fast";
    case 600: return "find";
    case 601: return "zoom";
    default: return nullptr;
    }
}

bool StarmapMiscFrame(int index, int* w, int* h, std::vector<uint8_t>* rgba, int* hotX, int* hotY)
{
    const bool star = index >= 50 && index <= 67;
    if (index != 48 && index != 49 && !star && !(index >= 106 && index <= 109))
        return false;
    if (index == 48) {
        // The cursor: the four corners of a cyan box, with room inside for
        // the largest star.
        *w = *h = 13;
        rgba->assign(size_t(13 * 13 * 4), 0);
        const Rgba c{0, 255, 255, 255};
        for (int i = 0; i < 4; ++i) {
            Set(*rgba, 13, i, 0, c);
            Set(*rgba, 13, 12 - i, 0, c);
            Set(*rgba, 13, i, 12, c);
            Set(*rgba, 13, 12 - i, 12, c);
            Set(*rgba, 13, 0, i, c);
            Set(*rgba, 13, 0, 12 - i, c);
            Set(*rgba, 13, 12, i, c);
            Set(*rgba, 13, 12, 12 - i, c);
        }
        *hotX = *hotY = 6;
        return true;
    }
    if (index == 49) {
        // The flagship marker: a white ring, tinted by the blinking colour.
        *w = *h = 9;
        rgba->assign(size_t(9 * 9 * 4), 0);
        Disc(*rgba, 9, 4, 4, 4.2, Rgba{255, 255, 255, 255});
        Disc(*rgba, 9, 4, 4, 2.2, Rgba{0, 0, 0, 0});
        *hotX = *hotY = 4;
        return true;
    }
    if (star) {
        const int n = index - 50;
        const int size = n / 6;
        const int side = 3 + 2 * size;
        *w = *h = side;
        rgba->assign(size_t(side * side * 4), 0);
        Disc(*rgba, side, side / 2, side / 2, side / 2 + 0.3, kStarColours[n % 6]);
        *hotX = *hotY = side / 2;
        return true;
    }
    // Map markers: 106 destination (red square), 107 homeworld (blue
    // diamond), 108 player marker (green ring), 109 spare.
    *w = *h = 11;
    rgba->assign(size_t(11 * 11 * 4), 0);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x) {
            const int dx = std::abs(x - 5), dy = std::abs(y - 5);
            bool on = false;
            Rgba c{};
            if (index == 106) {
                on = (dx == 5 || dy == 5);
                c = Rgba{255, 60, 60, 255};
            } else if (index == 107) {
                on = dx + dy == 5;
                c = Rgba{80, 160, 255, 255};
            } else {
                const double d = std::hypot(dx, dy);
                on = d > 3.6 && d < 5.2;
                c = index == 108 ? Rgba{60, 255, 90, 255} : Rgba{200, 200, 200, 255};
            }
            if (on)
                Set(*rgba, 11, x, y, c);
        }
    *hotX = *hotY = 5;
    return true;
}
