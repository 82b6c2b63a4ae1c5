// The OMBERLUX at home: a pale blue many-eyed face over a lab console, its
// 75 portrait frames (the base picture, then small pieces that blink, turn
// and glow for the ambient animations), and the texts of the 114 phrases of
// their conversation (written in lines/omberlux_lines.cpp).
#include <cmath>
#include <string>
#include <vector>

#include "content_tree.h"
#include "lines/omberlux_lines.h"
#include "species_art.h"

namespace {

using shipart::Cel;
constexpr int kW = 243, kH = 107;

bool InEllipse(int x, int y, double cx, double cy, double rx, double ry)
{
    const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

Cel Base(void)
{
    Cel cel{RgbaPicture(kW, kH), 0, 0};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t r = 10, g = uint8_t(20 + y / 5), b = uint8_t(40 + y / 3);
            if (y > 85)  // the console
                r = 60, g = 60, b = 70;
            if (InEllipse(x, y, 121, 52, 48, 40))  // the head
                r = 150, g = 200, b = 235;
            if (InEllipse(x, y, 121, 78, 20, 6))  // the mouth
                r = 40, g = 60, b = 90;
            cel.picture.set(x, y, r, g, b, 255);
        }
    return cel;
}

// A piece: a small square at (x, y) painted by step k of n.
Cel Piece(int x, int y, int size, int k, int n, uint8_t r, uint8_t g, uint8_t b)
{
    Cel cel{RgbaPicture(size, size), -x, -y};
    const double f = 0.4 + 0.6 * std::fabs(std::sin(3.14159 * (k + 1) / (n + 1)));
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px)
            if (InEllipse(px, py, size / 2.0, size / 2.0, size / 2.0, size / 2.0 * f + 0.5))
                cel.picture.set(px, py, r, g, b, 255);
    return cel;
}

}  // namespace

std::vector<Cel> OmberluxPortraitFrames(void)
{
    std::vector<Cel> frames;
    frames.push_back(Base());
    // Frames 1..74 in the ambient groups' ranges: the eyes (1-21), the
    // mouth (22-29), the console lights (30-74).
    struct Group {
        int first, count, x, y, size;
        uint8_t r, g, b;
    };
    const Group groups[] = {
        {1, 5, 95, 35, 10, 20, 40, 80},    {6, 5, 138, 35, 10, 20, 40, 80},  {11, 5, 108, 22, 8, 30, 60, 120},
        {16, 6, 126, 22, 8, 30, 60, 120},  {22, 8, 111, 74, 20, 40, 60, 90}, {30, 9, 20, 90, 14, 255, 80, 80},
        {39, 4, 50, 90, 12, 80, 255, 80},  {43, 5, 80, 92, 12, 255, 255, 80}, {48, 6, 160, 92, 12, 80, 200, 255},
        {54, 6, 190, 90, 12, 255, 160, 40}, {60, 7, 215, 92, 12, 200, 80, 255}, {67, 8, 5, 60, 12, 120, 255, 220},
    };
    for (const Group& grp : groups)
        for (int k = 0; k < grp.count; ++k)
            frames.push_back(Piece(grp.x, grp.y, grp.size, k, grp.count, grp.r, grp.g, grp.b));
    return frames;
}

std::string OmberluxPhraseText(int n) { return OmberluxLine(n); }
