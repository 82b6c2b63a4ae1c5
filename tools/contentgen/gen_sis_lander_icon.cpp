// The lander icon of the flagship's status panel (frame 1 of
// "graphics.flagshipstatus"): a lander small enough that the panel's row
// of up to ten shows at a glance how many the flagship carries.
#include <vector>

#include "content_tree.h"
#include "png_writer.h"

bool SisLanderIconFrame(int index, int* w, int* h, std::vector<uint8_t>* rgba, int* hotX, int* hotY)
{
    if (index != 1)
        return false;
    // Ten icons and their two-pixel gaps fill the panel's 60-pixel row; three
    // lines high, the row stays clear of the fuel label below it.
    static const char* const kRows[] = {
        ".dd.",
        "bbbb",
        "l..l",
    };
    RgbaPicture pic(4, 3);
    for (int y = 0; y < pic.h; ++y)
        for (int x = 0; x < pic.w; ++x)
            switch (kRows[y][x]) {
            case 'd': pic.set(x, y, 170, 215, 255, 255); break;  // the dome
            case 'b': pic.set(x, y, 110, 150, 230, 255); break;  // the body
            case 'l': pic.set(x, y, 200, 200, 200, 255); break;  // the legs
            default: break;
            }
    *w = pic.w;
    *h = pic.h;
    *rgba = pic.rgba;
    *hotX = 0;
    *hotY = 0;
    return true;
}
