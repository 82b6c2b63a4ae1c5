// The flagship status panel's own frames of "graphics.flagshipstatus".
#include <vector>

#include "content_tree.h"
#include "png_writer.h"

namespace {

// The panel's upper part: the whole 64-pixel width of the status panel down
// to the divider line at y 139 above the menu box. A whole-panel redraw
// stamps it first, so it must cover everything the panel's other displays
// (the cargo list, the key legend) draw there.
constexpr int kPanelWidth = 64, kPanelHeight = 139;

void FillRect(RgbaPicture* pic, int x0, int y0, int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            pic->set(x, y, r, g, b, 255);
}

// Panel grey with the frame's bevel (dark left, light right), a darker
// bay in the middle where the flagship's picture and its escorts sit, and
// an outline of the flagship's hull down its centre.
RgbaPicture PanelPicture(void)
{
    RgbaPicture pic(kPanelWidth, kPanelHeight);
    FillRect(&pic, 0, 0, kPanelWidth, kPanelHeight, 82, 82, 82);
    FillRect(&pic, 0, 0, 1, kPanelHeight, 66, 66, 66);
    FillRect(&pic, kPanelWidth - 1, 0, 1, kPanelHeight, 132, 132, 132);
    FillRect(&pic, 1, kPanelHeight - 1, kPanelWidth - 2, 1, 66, 66, 66);
    // The ship bay between the fuel and the crew gauges.
    FillRect(&pic, 2, 45, 60, 65, 49, 49, 49);
    // The hull: a spine with a pointed bow and a wider stern.
    for (int y = 48; y < 58; ++y) {
        const int half = (y - 48) / 2;
        FillRect(&pic, 31 - half, y, 2 + 2 * half, 1, 99, 99, 115);
    }
    FillRect(&pic, 26, 58, 12, 42, 99, 99, 115);
    FillRect(&pic, 22, 100, 20, 7, 99, 99, 115);
    return pic;
}

// The flagship's parts are stamped at (1, -3k) for slot k, each slot 3
// pixels above the one before; their hot spots put slot 0 at the stern of
// the hull (y 103) and slot 15 under the bow (y 58). Modules sit on the
// spine (x 27-36), the drives on either side of it (x 22-25 and 38-41), the
// turning jets outside those (x 20-21 and 42-43), clear of the escorts'
// icons at x 3 and 45.
constexpr int kStampX = 1, kSternY = 103;

struct Part {
    int x, w;  // in the panel
    uint8_t r, g, b;
};

// A part of one slot: 2 rows of colour over a dark row, so that stacked
// slots stay apart.
RgbaPicture PartPicture(const Part& part, int* hotX, int* hotY)
{
    RgbaPicture pic(part.w, 3);
    FillRect(&pic, 0, 0, part.w, 1, 33, 33, 33);
    FillRect(&pic, 0, 1, part.w, 2, part.r, part.g, part.b);
    *hotX = kStampX - part.x;
    *hotY = -kSternY;
    return pic;
}

// Module colours by slot value 3..19: crew pod green, storage bay brown,
// the fuel tanks red and orange, the power plants yellow, the weapons blue
// and violet, the devices pale.
constexpr Part kModules[17] = {
    {27, 10, 0, 181, 0},     {27, 10, 140, 100, 50},  {27, 10, 189, 0, 0},     {27, 10, 255, 132, 0},
    {27, 10, 230, 230, 60},  {27, 10, 255, 214, 140}, {27, 10, 170, 180, 255}, {27, 10, 80, 200, 255},
    {27, 10, 60, 100, 255},  {27, 10, 220, 90, 220},  {27, 10, 160, 80, 255},  {27, 10, 240, 240, 240},
    {27, 10, 200, 255, 200}, {27, 10, 255, 200, 220}, {27, 10, 200, 240, 255}, {27, 10, 255, 255, 180},
    {27, 10, 180, 180, 180},
};

// The lander icon: a small yellow lander on its legs, 4 by 3, drawn in a
// row between the ship's name and the fuel gauge; its hot spot one row
// down lifts the row (y 28-30) clear of the fuel label's capitals.
RgbaPicture LanderIcon(void)
{
    static const char* const kRows[] = {".##.", "####", "#..#"};
    RgbaPicture pic(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            if (kRows[y][x] == '#')
                pic.set(x, y, 255, 222, 74, 255);
    return pic;
}

bool Give(const RgbaPicture& pic, int hx, int hy, int* w, int* h, std::vector<uint8_t>* rgba, int* hotX, int* hotY)
{
    *w = pic.w;
    *h = pic.h;
    *rgba = pic.rgba;
    *hotX = hx;
    *hotY = hy;
    return true;
}

}  // namespace

bool FlagshipPanelFrame(int index, int* w, int* h, std::vector<uint8_t>* rgba, int* hotX, int* hotY)
{
    int hx = 0, hy = 0;
    if (index == 0)
        return Give(PanelPicture(), 0, 0, w, h, rgba, hotX, hotY);
    if (index == 1)
        return Give(LanderIcon(), 0, 1, w, h, rgba, hotX, hotY);
    if (index >= 2 && index <= 5) {
        // Frames 2 and 3 the drive's two engines, 4 and 5 the jet pair.
        static const Part kSides[4] = {
            {22, 4, 255, 140, 40}, {38, 4, 255, 140, 40}, {20, 2, 120, 220, 255}, {42, 2, 120, 220, 255}};
        const RgbaPicture pic = PartPicture(kSides[index - 2], &hx, &hy);
        return Give(pic, hx, hy, w, h, rgba, hotX, hotY);
    }
    if (index >= 6 && index <= 22) {
        const RgbaPicture pic = PartPicture(kModules[index - 6], &hx, &hy);
        return Give(pic, hx, hy, w, h, rgba, hotX, hotY);
    }
    if (index == 23) {
        // The '3do' engine colour: a blue glow under the stern.
        RgbaPicture pic(12, 2);
        FillRect(&pic, 0, 0, 12, 2, 90, 140, 255);
        return Give(pic, -26, -107, w, h, rgba, hotX, hotY);
    }
    return false;
}
