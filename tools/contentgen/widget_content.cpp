// Setup-menu content: the four scroll arrows of the widget library (frames
// 0 up, 1 down, 2 left, 3 right) as "graphics.setupmenuarrows".
#include <cstdio>
#include <string>

#include "content_tree.h"
#include "png_writer.h"

namespace {

constexpr int kArrowSize = 7;

// A filled triangle pointing in direction d (0 up, 1 down, 2 left, 3 right).
RgbaPicture Arrow(int d)
{
    RgbaPicture pic(kArrowSize, kArrowSize);
    const int half = kArrowSize / 2;
    for (int a = 0; a <= half; ++a)        // distance from the tip
        for (int b = -a; b <= a; ++b) {    // across the arrow
            int along = a + 1;             // rows 1..4, the tip at row 1
            int x = 0, y = 0;
            switch (d) {
            case 0: x = half + b, y = along; break;
            case 1: x = half + b, y = kArrowSize - 1 - along; break;
            case 2: x = along, y = half + b; break;
            default: x = kArrowSize - 1 - along, y = half + b; break;
            }
            pic.set(x, y, 198, 198, 255, 255);
        }
    return pic;
}

}  // namespace

void AddWidgetContent(ContentTree* tree)
{
    std::string ani;
    for (int d = 0; d < 4; ++d) {
        char file[40];
        std::snprintf(file, sizeof file, "setupmenuarrows_%03d.png", d);
        tree->addPackageFile(std::string("setupmenu/") + file, EncodeRgbaPng(Arrow(d)));
        ani += std::string(file) + " -1 -1 0 0\n";
    }
    tree->addPackageFile("setupmenu/setupmenuarrows.ani", ani);
    tree->define("graphics.setupmenuarrows", "GFXRES:setupmenu/setupmenuarrows.ani");
}
