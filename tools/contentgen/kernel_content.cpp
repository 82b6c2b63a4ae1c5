// Game kernel content: the global game graphics the game thread loads for a
// game (play menu, flagship status, miscellaneous data, visited stars), the
// game initialisation scripts and the event script. The kernel's fonts, the
// colour table and the screen pictures come with the graphics content.
#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "content_tree.h"
#include "png_writer.h"

namespace {

struct Pixel {
    uint8_t r, g, b, a;
};

struct Picture {
    int w, h;
    std::vector<Pixel> px;
    // All pixels start transparent; FramePicture then covers every one of them.
    Picture(int width, int height) : w(width), h(height), px(static_cast<size_t>(width * height), Pixel{0, 0, 0, 0}) {}
    void set(int x, int y, Pixel c)
    {
        if (x >= 0 && y >= 0 && x < w && y < h)
            px[static_cast<size_t>(y * w + x)] = c;
    }
};

std::vector<uint8_t> Png(const Picture& pic)
{
    // Png reads the pixels as plain bytes, four each, so Pixel must have no padding.
    static_assert(sizeof(Pixel) == 4);
    return EncodeRgbaPng(pic.w, pic.h, reinterpret_cast<const uint8_t*>(pic.px.data()));
}

// --- frames ---

struct FrameSet {
    const char* key;
    // Serves as file name prefix and also selects the drawing functions in AddFrames. Renaming a
    // set here without changing the comparisons there would turn all its frames into numbered
    // boxes.
    const char* name;
    int frames;
    // Applies only to the numbered boxes. Frames drawn by the other functions bring their own
    // size.
    int w, h;
    Pixel colour;
};

// Frame counts cover the highest frame any screen uses.
constexpr FrameSet kFrames[] = {
    {"graphics.playmenu", "playmenu", 59, 48, 12, {60, 60, 120, 255}},
    {"graphics.flagshipstatus", "flagshipstatus", 24, 56, 53, {80, 80, 80, 255}},
    {"graphics.miscdata", "miscdata", 110, 16, 16, {120, 60, 60, 255}},
    {"graphics.visitedstars", "visitedstars", 18, 5, 5, {200, 200, 120, 255}},
};

// A filled frame with an outline, its number marked by dots along the top.
Picture FramePicture(const FrameSet& set, int index)
{
    Picture pic(set.w, set.h);
    for (int y = 0; y < set.h; ++y)
        for (int x = 0; x < set.w; ++x) {
            bool edge = x == 0 || y == 0 || x == set.w - 1 || y == set.h - 1;
            pic.set(x, y, edge ? Pixel{20, 20, 20, 255} : set.colour);
        }
    // Frame 0 has no dot, and frame 3 has dots at x = 1, 3 and 5. The width limits the count: a
    // frame 16 wide has room for seven, so from frame 7 on the boxes look alike.
    for (int i = 0; i < index && 2 + 2 * i < set.w - 1; ++i)
        pic.set(1 + 2 * i, 1, Pixel{255, 255, 255, 255});
    return pic;
}

void AddFrames(ContentTree* tree)
{
    // Each frame comes from a dedicated drawing function if one accepts its index, and otherwise
    // from FramePicture. Either way it adds exactly one picture and one .ani line, which keeps
    // line order equal to frame number.
    for (const FrameSet& set : kFrames) {
        std::string ani;
        for (int i = 0; i < set.frames; ++i) {
            char file[64];
            std::snprintf(file, sizeof file, "%s_%03d.png", set.name, i);
            int w = 0, h = 0, hx = 0, hy = 0;
            std::vector<uint8_t> rgba;
            // The name is tested first, so the function is called only for its own set. A false
            // result falls through to the numbered box.
            if (std::string(set.name) == "miscdata" && StarmapMiscFrame(i, &w, &h, &rgba, &hx, &hy)) {
                tree->addPackageFile(std::string("kernel/") + file, EncodeRgbaPng(w, h, rgba.data()));
                ani += std::string(file) + " -1 -1 " + std::to_string(hx) + " " + std::to_string(hy) + "\n";
                // Without this the box would overwrite the picture's path and add a second line,
                // shifting all later frames by one.
                continue;
            }
            if (std::string(set.name) == "flagshipstatus" && FlagshipPanelFrame(i, &w, &h, &rgba, &hx, &hy)) {
                tree->addPackageFile(std::string("kernel/") + file, EncodeRgbaPng(w, h, rgba.data()));
                ani += std::string(file) + " -1 -1 " + std::to_string(hx) + " " + std::to_string(hy) + "\n";
                continue;
            }
            // The flight menu is asked only for indices the starbase menu declines, so the
            // starbase picture wins if both could draw one.
            if (std::string(set.name) == "playmenu" &&
                (StarbaseMenuFrame(i, &w, &h, &rgba, &hx, &hy) || FlightMenuFrame(i, &w, &h, &rgba, &hx, &hy))) {
                tree->addPackageFile(std::string("kernel/") + file, EncodeRgbaPng(w, h, rgba.data()));
                ani += std::string(file) + " -1 -1 " + std::to_string(hx) + " " + std::to_string(hy) + "\n";
                continue;
            }
            tree->addPackageFile(std::string("kernel/") + file, Png(FramePicture(set, i)));
            ani += std::string(file) + " -1 -1 0 0\n";
        }
        tree->addPackageFile(std::string("kernel/") + set.name + ".ani", ani);
        tree->define(set.key, std::string("GFXRES:kernel/") + set.name + ".ani");
    }
}

// --- scripts ---

constexpr const char* kEventNames[] = {
    "QUENDEL_ENTRANCE_EVENT", "QUENDEL_EXIT_EVENT", "HYPERSPACE_ENCOUNTER_EVENT", "TEMU_RAK_VICTORIOUS_EVENT",
    "ADVANCE_DRAVVI_MISSION", "ADVANCE_BROGM_MISSION", "FENLIM_DISTRESS_EVENT", "FENLIM_DEATH_EVENT",
    "RINDAK_RETURN_EVENT", "ADVANCE_HOLLEK_NUVARI_MISSION", "TEMU_RAK_GENOCIDE_EVENT", "KESSIK_SHIELD_EVENT",
    "ADVANCE_GOSTRANE_MISSION", "ADVANCE_WEZZET_MISSION", "QUENDEL_ZIBBIT_CHECK", "CORVATH_REBEL_EVENT",
    "OMBERLUX_RAMP_UP", "OMBERLUX_RAMP_DOWN",
};

// Builds one registration line for each name in kEventNames, so adding an event there also needs a
// handler of the matching lower-case name in 'custom'.
std::string EventScript(void)
{
    std::string s = "-- Game events: each name runs its handler of the table 'custom'.\n";
    for (const char* name : kEventNames) {
        std::string handler;
        // Only A to Z are changed, and underscores pass through: QUENDEL_EXIT_EVENT calls
        // custom.quendel_exit_event.
        for (const char* p = name; *p; ++p)
            handler += static_cast<char>(*p >= 'A' && *p <= 'Z' ? *p - 'A' + 'a' : *p);
        // The call is wrapped in a function, so Lua looks the handler up when the event runs and
        // not when it is registered.
        s += "event.register(\"" + std::string(name) + "\", function() custom." + handler + "() end)\n";
    }
    return s;
}

constexpr const char* kInitScript =
    "-- Game start: the story properties that do not start at 0.\n"
    "state.prop.set(\"STARBASE_AVAILABLE\", 0)\n"
    "state.prop.set(\"QUENDEL_SPACE\", 0)\n"
    "state.prop.set(\"QUENDEL_SPACE_SIDE\", 0)\n"
    "state.prop.set(\"QUENDEL_SPACE_COUNTER\", 0)\n"
    "state.prop.set(\"OMBERLUX_MULTIPLIER\", 0)  -- the game's first ramp-up makes it 1\n"
    "log.debug(\"game start properties set\")\n";

}  // namespace

void AddKernelContent(ContentTree* tree)
{
    // Fonts, the colour table and the shared screen pictures come with the
    // graphics content; these are the kernel's own frames.
    AddFrames(tree);
    // The definition below names the directory and not this file, so the script has to stay under
    // scripts/initgame to be covered by it.
    tree->addPackageFile("scripts/initgame/start.lua", kInitScript);
    tree->define("script.dir.initgame", "STRING:scripts/initgame");
    // Unlike the start script, this one is defined by its full path, so the path here and in the
    // definition must match.
    tree->addPackageFile("scripts/event.lua", EventScript());
    tree->define("event.script", "SCRIPT:scripts/event.lua");
}
