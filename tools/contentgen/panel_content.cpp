// Status-panel content: the pick-ship window ("graphics.pickship"): frame 0
// the 'pc' picture, frame 1 the window's frame (the victory tally's panel),
// frame 2 the picture of the other looks. The picture holds the flagship in
// the middle, two rows of three escort places on each side and the
// flagship's name plate across the bottom.
#include <string>

#include "content_tree.h"
#include "png_writer.h"

namespace {

constexpr int kPickWidth = 152, kPickHeight = 68;

RgbaPicture PickShipPicture(bool pc)
{
    RgbaPicture p(kPickWidth, kPickHeight);
    const uint8_t base = pc ? 70 : 50;
    for (int y = 0; y < kPickHeight; ++y)
        for (int x = 0; x < kPickWidth; ++x) {
            const bool edge = x == 0 || y == 0 || x == kPickWidth - 1 || y == kPickHeight - 1;
            p.set(x, y, edge ? 140 : base, edge ? 140 : base, edge ? 160 : uint8_t(base + 30), 255);
        }
    // The two info boxes and the escort places, dark.
    auto box = [&](int x0, int y0, int w, int h) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                p.set(x, y, 0, 0, 0, 255);
    };
    box(5, 4, 56, 7);
    box(91, 4, 56, 7);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 6; ++c)
            box(5 + c * 20 + (c >= 3 ? 26 : 0), 16 + r * 20, 16, 16);
    // The flagship: a long hull in the middle column.
    for (int y = 16; y < 52; ++y)
        for (int x = 70; x < 82; ++x)
            if (x - 70 + (y - 16) / 6 < 12 && x - 70 >= (y - 16) / 12)
                p.set(x, y, 170, 170, 190, 255);
    AddPickShipNamePlate(&p);
    return p;
}

// The window's frame, which the victory tally after a won battle is drawn
// on (the picture of the fleet under it): a grey panel holding the row of
// destroyed ships' icons (black, from 12 down), the total's box at the top
// right, the large icon of the first ship at (32, 56) and the lines of text
// centred at x 100 from 45 down to the last line at 74. The tally writes
// its lines in dark greys (0x18 to 0x52): they stand on a pale plate with a
// darker rim, right of the large icon and under the total's box.
RgbaPicture PickShipFrame(void)
{
    constexpr int kFrameHeight = 92;
    constexpr int kPlateLeft = 64, kPlateTop = 35, kPlateRight = 148, kPlateBottom = 80;
    RgbaPicture p(kPickWidth, kFrameHeight);
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kPickWidth; ++x) {
            const bool edge = x == 0 || y == 0 || x == kPickWidth - 1 || y == kFrameHeight - 1;
            const bool row = x >= 2 && x < 104 && y >= 12 && y < 28;
            const bool plate = x >= kPlateLeft && x < kPlateRight && y >= kPlateTop && y < kPlateBottom;
            const bool rim = plate && (x == kPlateLeft || y == kPlateTop || x == kPlateRight - 1 ||
                                       y == kPlateBottom - 1);
            const uint8_t g = edge ? 140 : row ? 0 : rim ? 0x9C : plate ? 0xDE : 0x50;
            p.set(x, y, g, g, edge ? 160 : g, 255);
        }
    return p;
}

}  // namespace

void AddPanelContent(ContentTree* tree)
{
    tree->addPackageFile("panels/pickship_000.png", EncodeRgbaPng(PickShipPicture(true)));
    tree->addPackageFile("panels/pickship_001.png", EncodeRgbaPng(PickShipFrame()));
    tree->addPackageFile("panels/pickship_002.png", EncodeRgbaPng(PickShipPicture(false)));
    tree->addPackageFile("panels/pickship.ani",
                         std::string("pickship_000.png -1 -1 0 0\npickship_001.png -1 -1 0 0\n"
                                     "pickship_002.png -1 -1 0 0\n"));
    tree->define("graphics.pickship", "GFXRES:panels/pickship.ani");
}
