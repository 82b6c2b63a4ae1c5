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

}  // namespace

bool FlagshipPanelFrame(int index, int* w, int* h, std::vector<uint8_t>* rgba, int* hotX, int* hotY)
{
    if (index != 0)
        return false;
    RgbaPicture pic = PanelPicture();
    *w = pic.w;
    *h = pic.h;
    *rgba = pic.rgba;
    *hotX = 0;
    *hotY = 0;
    return true;
}
