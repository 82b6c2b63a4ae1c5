// The default content's own pictures as a player sees them: the program on
// an X server of the test's own (Xvfb), started straight into the fleet
// battle mode against the computer. The ship picker's random-ship and
// leave cells and the battle status panel's crew and energy labels are
// found on the screen pixel for pixel as the content draws them: the labels
// inside the 64-pixel panel, under their bars.
// Slow by nature (the program's start and a battle's start take seconds).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "core/qio/qio_fixtures.h"
#include "fakes/x_program.h"
#include "fakes/virtual_display.h"
#include "fakes/x_program_tools.h"
#include "graphics/files/png_file.h"

namespace content_pictures_xvfb_test {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kContent = std::string(VRN_BINARY_DIR) + "/content";
const std::string kPackage = kContent + "/packages/qz-0.8.5-content.vrn";

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// A picture's pixels; `clear` marks the transparent ones.
struct Pixels {
    int w = 0, h = 0;
    std::vector<Rgb> rgb;
    std::vector<bool> clear;
    Rgb at(int x, int y) const { return rgb[size_t(y * w + x)]; }
    bool clearAt(int x, int y) const { return clear[size_t(y * w + x)]; }
};

// The pixels of a loaded surface; an alpha of 0, or with `blackIsClear`
// pure black (the clear colour index 0 of the content's paletted pictures),
// is transparent.
Pixels FromSurface(SDL_Surface* s, bool blackIsClear = false)
{
    Pixels p;
    if (!s)
        return p;
    p.w = s->w;
    p.h = s->h;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
            uint8_t r = 0, g = 0, b = 0, a = 255;
            bool clear;
            if (s->format->BytesPerPixel == 1) {
                const uint8_t index = row[x];
                const SDL_Color c = s->format->palette->colors[index];
                r = c.r, g = c.g, b = c.b;
            } else {
                uint32_t v = 0;
                std::memcpy(&v, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
                SDL_GetRGBA(v, s->format, &r, &g, &b, &a);
            }
            clear = a == 0 || (blackIsClear && r == 0 && g == 0 && b == 0);
            p.rgb.push_back(Rgb{r, g, b});
            p.clear.push_back(clear);
        }
    SDL_UnlockSurface(s);
    return p;
}

// A picture of the content package, read with unzip.
Pixels ContentPicture(const std::string& member, bool blackIsClear = false)
{
    qiotest::TempDir dir;
    const fs::path out = dir / "picture.png";
    const std::string cmd = "unzip -p '" + kPackage + "' '" + member + "' >'" + out.string() + "' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0)
        return {};
    SDL_Surface* s = nullptr;
    if (SDL_RWops* rw = SDL_RWFromFile(out.c_str(), "rb")) {
        s = KMX_LoadPngFromStream(rw);
        SDL_RWclose(rw);
    }
    Pixels p = FromSurface(s, blackIsClear);
    if (s)
        SDL_FreeSurface(s);
    return p;
}

// The screenshot scaled back to the logical 320 x 240 screen: the centre of
// each logical pixel.
Pixels Logical(SDL_Surface* s)
{
    const Pixels whole = FromSurface(s);
    Pixels p;
    p.w = 320;
    p.h = 240;
    const double scale = whole.w / 320.0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            p.rgb.push_back(whole.at(int(x * scale + scale / 2), int(y * scale + scale / 2)));
            p.clear.push_back(false);
        }
    return p;
}

// Whether the picture's opaque pixels are on the screen at (x, y), and its
// clear ones show `background` (when given).
bool ShownAt(const Pixels& screen, const Pixels& picture, int x, int y, const Rgb* background)
{
    if (x < 0 || y < 0 || x + picture.w > screen.w || y + picture.h > screen.h)
        return false;
    for (int py = 0; py < picture.h; ++py)
        for (int px = 0; px < picture.w; ++px) {
            const Rgb s = screen.at(x + px, y + py);
            if (!picture.clearAt(px, py)) {
                if (!(s == picture.at(px, py)))
                    return false;
            } else if (background && !(s == *background)) {
                return false;
            }
        }
    return true;
}

// Whether the picture is on the screen at (x, y) filled with one colour of
// its own, as a warning draws it: its opaque pixels all show that colour and
// its clear ones the background.
bool ShownFilledAt(const Pixels& screen, const Pixels& picture, int x, int y, const Rgb& background)
{
    if (x < 0 || y < 0 || x + picture.w > screen.w || y + picture.h > screen.h)
        return false;
    Rgb fill{};
    bool filled = false;
    for (int py = 0; py < picture.h; ++py)
        for (int px = 0; px < picture.w; ++px) {
            const Rgb s = screen.at(x + px, y + py);
            if (picture.clearAt(px, py)) {
                if (!(s == background))
                    return false;
            } else if (!filled) {
                if (s == background)
                    return false;
                fill = s;
                filled = true;
            } else if (!(s == fill)) {
                return false;
            }
        }
    return filled;
}

// The places (top-left corners) in the rectangle where the picture is shown,
// as drawn or (when `orFilled`) filled with a warning colour.
std::vector<std::pair<int, int>> FindShown(const Pixels& screen, const Pixels& picture, int x0, int y0, int x1,
                                           int y1, const Rgb* background, bool orFilled = false)
{
    std::vector<std::pair<int, int>> found;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (ShownAt(screen, picture, x, y, background) ||
                (orFilled && background && ShownFilledAt(screen, picture, x, y, *background)))
                found.emplace_back(x, y);
    return found;
}

// The part of a picture in a rectangle.
Pixels Crop(const Pixels& p, int x0, int y0, int w, int h)
{
    Pixels c;
    c.w = w;
    c.h = h;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            c.rgb.push_back(p.at(x, y));
            c.clear.push_back(p.clearAt(x, y));
        }
    return c;
}

// The next screenshot of the program's own key, at the logical size.
// (Each shot is removed once read: the next may take the same name.)
Pixels LogicalScreenshot(fakes::XProgram& program)
{
    SDL_Surface* picture = program.screenshot();
    Pixels p = picture ? Logical(picture) : Pixels{};
    if (picture)
        SDL_FreeSurface(picture);
    return p;
}

TEST(ContentOnXvfb, PickerCellsAndStatusLabelsShowTheContentsPictures)
{
    if (!fakes::VirtualDisplay::installed() || !fakes::XdotoolInstalled())
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup-deps installs them)";
    // The content's pictures: the picker's slot grid (its random-ship and
    // leave cells in column 7) and the 'pc' look's status labels (black,
    // colour index 0, clear).
    const Pixels grid = ContentPicture("graphics/meleepickship_01.png");
    const Pixels crewLabel = ContentPicture("graphics/status_04.png", true);
    const Pixels energyLabel = ContentPicture("graphics/status_05.png", true);
    ASSERT_EQ(grid.w, 149) << "no picker grid in " << kPackage;
    ASSERT_GT(crewLabel.w, 0);
    ASSERT_GT(energyLabel.w, 0);
    // The status labels are text that fits in the panel beside each other.
    EXPECT_LE(crewLabel.w, 20);
    EXPECT_LE(energyLabel.w, 16);

    fakes::VirtualDisplay display("800x600x24");
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    qiotest::TempDir dir;
    fakes::XProgram program(display.name(), dir.path(), {"--melee"});
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(fakes::WaitFor(90s, [&] { return program.log().find("Entering the fleet battle mode.") != std::string::npos; }))
        << "no fleet battle screen:\n" << program.logTail();
    ASSERT_TRUE(program.waitPolls(8)) << program.why();

    // Battle: the computer (above) picks at once, the player's picker waits
    // on its random-ship cell.
    program.keys({"Return"});
    ASSERT_TRUE(fakes::WaitFor(30s, [&] { return program.log().find("Fleet battle begins") != std::string::npos; }))
        << program.logTail();
    // The player's picker takes keys.
    ASSERT_TRUE(program.waitScreenAfterLog("Fleet battle begins", 30s, 1, true)) << program.why();
    program.waitPolls(8);
    const Pixels picker = LogicalScreenshot(program);
    ASSERT_EQ(picker.w, 320) << program.logTail();

    // Picker frames stand at (54, 15) for the side above and (54, 115) for
    // the player's. Column 7's cells: random ship at (130, 10), leave at
    // (130, 28), 16 x 16, inside a frame. The player's random cell carries
    // the cursor; the other three show the content's pictures as drawn.
    const Pixels randomCell = Crop(grid, 130, 10, 16, 16), leaveCell = Crop(grid, 130, 28, 16, 16);
    auto opaque = [](const Pixels& p) { return std::count(p.clear.begin(), p.clear.end(), false); };
    EXPECT_GT(opaque(randomCell), 64) << "the random-ship cell has a picture";
    EXPECT_GT(opaque(leaveCell), 32) << "the leave cell has a picture";
    EXPECT_TRUE(ShownAt(picker, randomCell, 54 + 130, 15 + 10, nullptr)) << "the random-ship cell above";
    EXPECT_TRUE(ShownAt(picker, leaveCell, 54 + 130, 15 + 28, nullptr)) << "the leave cell above";
    EXPECT_TRUE(ShownAt(picker, leaveCell, 54 + 130, 115 + 28, nullptr)) << "the player's leave cell";

    // Take the random ship; the battle's status panel (the 64 pixels at the
    // right) shows both ships' blocks with their labels.
    program.keys({"Return"});
    program.waitPolls(96);  // the ships warp in
    const Pixels battle = LogicalScreenshot(program);
    ASSERT_EQ(battle.w, 320) << program.logTail();
    const Rgb panelGrey{0x52, 0x52, 0x52};
    const auto crew = FindShown(battle, crewLabel, 256, 0, 320 - crewLabel.w, 240 - crewLabel.h, &panelGrey);
    // A ship low on energy shows its energy label in the warning colour.
    const auto energy =
        FindShown(battle, energyLabel, 256, 0, 320 - energyLabel.w, 240 - energyLabel.h, &panelGrey, true);
    ASSERT_EQ(crew.size(), 2u) << "the crew label of each side's block";
    ASSERT_EQ(energy.size(), 2u) << "the energy label of each side's block";
    for (int side = 0; side < 2; ++side) {
        // Under the crew bar (x 3-12 of the panel) and the energy bar
        // (51-60), inside the panel's inner edges (2-61).
        EXPECT_GE(crew[side].first, 256 + 2);
        EXPECT_LE(crew[side].first + crewLabel.w, 256 + 20);
        EXPECT_GE(energy[side].first, 256 + 44);
        EXPECT_LE(energy[side].first + energyLabel.w, 256 + 62);
        EXPECT_EQ(crew[side].second, energy[side].second) << "both labels on one line";
    }
}

}  // namespace

}  // namespace content_pictures_xvfb_test
