// The flagship's name plate of the pick-ship picture: a dark strip across
// the bottom of the picture, under the info boxes and the ship places, on
// which the picker writes the flagship's name whole.
#include "content_tree.h"
#include "png_writer.h"

void AddPickShipNamePlate(RgbaPicture* picture)
{
    // The ship places end 52 lines down and the flagship's cursor 54; the
    // name (the 10-line kelvast lettering, baseline 64) sits on lines 56-66.
    constexpr int kTop = 55, kBottom = 67;
    for (int y = kTop; y < kBottom && y < picture->h - 1; ++y)
        for (int x = 5; x < picture->w - 5; ++x)
            picture->set(x, y, 0, 0, 0, 255);
}
