// Input content: the default key files ("menu.key", "vrn.key" with its
// version), an empty controller mapping database, and the glyph atlases
// that show bindings: one keycap per key name, one glyph per axis direction
// and per button for each controller layout. Labels are rendered from a
// bitmap font of the system; without it the caps are drawn unlabelled.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <string>
#include <vector>

#include "content_tree.h"
#include "png_writer.h"
#include "media/input/control_names.h"
#include "media/input/key_names.h"

namespace {

// --- key files ---

struct Binding {
    // Written as the part of the line before the number. The menu file uses it alone, as in
    // "up.2", and the flight file puts the player first, as in "1.up.2".
    const char* control;
    // The position in this list becomes the number n, counted from 1, so inserting a gesture in
    // the middle renumbers those after it.
    std::vector<const char*> gestures;
};

// Menu controls, in the order of the control names; every one is bound.
const std::vector<Binding> kMenuBindings = {
    {"pause", {"key Pause"}},
    {"exit", {"key F10", "joystick 0 button 4"}},
    {"abort", {"key F9"}},
    {"debug", {"key F8"}},
    {"fullscreen", {"key F11"}},
    {"up", {"key Up", "key Keypad-8", "joystick 0 button 11", "joystick 0 axis 1 negative"}},
    {"down", {"key Down", "key Keypad-2", "joystick 0 button 12", "joystick 0 axis 1 positive"}},
    {"left", {"key Left", "key Keypad-4", "joystick 0 button 13", "joystick 0 axis 0 negative"}},
    {"right", {"key Right", "key Keypad-6", "joystick 0 button 14", "joystick 0 axis 0 positive"}},
    {"select", {"key Return", "key Space", "key Keypad-Enter", "joystick 0 button 0"}},
    {"cancel", {"key Escape", "joystick 0 button 1"}},
    {"special", {"key LeftControl", "key RightControl", "joystick 0 button 2"}},
    {"pageup", {"key PageUp", "key Keypad-9", "joystick 0 button 9"}},
    {"pagedown", {"key PageDown", "key Keypad-3", "joystick 0 button 10"}},
    {"home", {"key Home", "key Keypad-7"}},
    {"end", {"key End", "key Keypad-1"}},
    // "=" too: SDL reports the main keyboard's Shift+= as "=".
    {"zoomin", {"key +", "key =", "key Keypad-+", "joystick 0 axis 5 positive"}},
    {"zoomout", {"key -", "key Keypad--", "joystick 0 axis 4 positive"}},
    {"delete", {"key Delete", "key Keypad-."}},
    {"backspace", {"key Backspace"}},
    {"editcancel", {"key Escape"}},
    {"search", {"key /", "joystick 0 button 3"}},
    {"next", {"key Tab", "joystick 0 button 6"}},
    {"togglemap", {"key m", "joystick 0 button 8"}},
    {"screenshot", {"key F12"}},
    {"quicksave", {"key F5"}},
    {"quickload", {"key F6"}},
    {"debug_2", {"key F13"}},
    {"debug_3", {"key F14"}},
    {"debug_4", {"key F15"}},
};

// Flight controls of the two players, in the order of the control names.
const std::vector<Binding> kFlightBindings[2] = {
    {
        {"up", {"key Up", "joystick 0 button 11"}},
        {"down", {"key Down", "joystick 0 button 12"}},
        {"left", {"key Left", "joystick 0 button 13", "joystick 0 axis 0 negative"}},
        {"right", {"key Right", "joystick 0 button 14", "joystick 0 axis 0 positive"}},
        {"weapon", {"key Return", "key RightControl", "joystick 0 button 0"}},
        {"special", {"key RightShift", "joystick 0 button 1"}},
        {"escape", {"key Escape", "joystick 0 button 6"}},
        {"thrust", {"key Keypad-0", "joystick 0 axis 5 positive"}},
    },
    {
        {"up", {"key w", "joystick 1 button 11"}},
        {"down", {"key s", "joystick 1 button 12"}},
        {"left", {"key a", "joystick 1 button 13", "joystick 1 axis 0 negative"}},
        {"right", {"key d", "joystick 1 button 14", "joystick 1 axis 0 positive"}},
        {"weapon", {"key v", "key LeftControl", "joystick 1 button 0"}},
        {"special", {"key b", "key LeftShift", "joystick 1 button 1"}},
        {"escape", {"key q", "joystick 1 button 6"}},
        {"thrust", {"key e", "joystick 1 axis 5 positive"}},
    },
};

// Walks kMenuBindings in table order and writes one line for each gesture, not for each control.
std::string MenuKeyText()
{
    std::string text = "# Default menu bindings: control.n = STRING:gesture (n from 1 to 6).\n";
    for (const Binding& b : kMenuBindings) {
        // The count restarts for each control. "up" with its four gestures gives up.1 = STRING:key
        // Up through up.4 = STRING:joystick 0 axis 1 negative.
        int n = 1;
        for (const char* g : b.gestures)
            text += std::string(b.control) + "." + std::to_string(n++) + " = STRING:" + g + "\n";
    }
    return text;
}

// Uses the same line form as MenuKeyText, with a player number in front and a version line ahead
// of the bindings.
std::string FlightKeyText()
{
    std::string text =
        "# Default flight bindings: player.control.n = STRING:gesture (n from 1 to 4).\n"
        "version = INT32:1\n";
    for (int p = 0; p < 2; ++p) {
        for (const Binding& b : kFlightBindings[p]) {
            // Restarts for each control of each player, while p + 1 makes the players count from
            // 1. The second weapon gesture of the first player becomes 1.weapon.2 = STRING:key
            // RightControl.
            int n = 1;
            for (const char* g : b.gestures)
                text += std::to_string(p + 1) + "." + b.control + "." + std::to_string(n++) + " = STRING:" + g + "\n";
        }
    }
    return text;
}

// --- glyph images ---

struct Rgba {
    // The order of these four bytes is the pixel layout that EncodePng passes on, so they can't be
    // reordered or widened on their own.
    uint8_t r, g, b, a;
};

struct Image {
    int w, h;
    std::vector<Rgba> px;
    // Starts fully transparent. Pixels that DrawGlyph skips, such as a cap's corners or the area
    // outside an ellipse, therefore stay see-through.
    Image(int width, int height) : w(width), h(height), px(static_cast<size_t>(width * height), Rgba{0, 0, 0, 0}) {}
    void set(int x, int y, Rgba c)
    {
        // Points outside the image are dropped, so drawing code need not clip. The test must come
        // before the index, since x = w would otherwise land on the next row.
        if (x >= 0 && y >= 0 && x < w && y < h)
            px[static_cast<size_t>(y * w + x)] = c;
    }
};

std::vector<uint8_t> EncodePng(const Image& img)
{
    // The pixel array is handed over as raw bytes, four to a pixel; padding in Rgba would shift
    // every pixel after the first.
    static_assert(sizeof(Rgba) == 4);
    return EncodeRgbaPng(img.w, img.h, reinterpret_cast<const uint8_t*>(img.px.data()));
}

// Cap is a box without its corner pixels, Round an ellipse, and Stick the same box as Cap with
// ticks added.
enum class Shape { Cap, Round, Stick };

constexpr Rgba kFace{220, 220, 210, 255};
constexpr Rgba kEdge{60, 60, 70, 255};
// Only the alpha of the rendered text is read later, and matching pixels are painted with this
// colour, so the label has no half-tones.
constexpr Rgba kInk{20, 20, 30, 255};

// A cap, round button or stick glyph with the label inside it.
Image DrawGlyph(TTF_Font* font, const std::string& label, Shape shape)
{
    // Stays null without a font, for an empty label, or when rendering or conversion fails. Each
    // of these gives a blank glyph instead of an error.
    SDL_Surface* text = nullptr;
    if (font && !label.empty()) {
        text = TTF_RenderUTF8_Blended(font, label.c_str(), SDL_Color{kInk.r, kInk.g, kInk.b, 255});
        if (text) {
            // Conversion makes a new surface, so the rendered one is freed here and the new one at
            // the end. The fixed 32-bit format lets the loop below step four bytes a pixel, with
            // alpha last on a little-endian machine.
            SDL_Surface* rgba = SDL_ConvertSurfaceFormat(text, SDL_PIXELFORMAT_ABGR8888, 0);
            SDL_FreeSurface(text);
            text = rgba;
        }
    }
    // Without text a 4 by 7 label is assumed, which gives a cap 10 wide and 11 high.
    int tw = text ? text->w : 4;
    int th = text ? text->h : 7;
    int h = th + 4;
    // A round glyph is never narrower than it is high. The blank 4 by 7 label would give a width
    // of 10, which is raised to the height of 11.
    int w = shape == Shape::Round ? std::max(tw + 6, h) : tw + 6;
    Image img(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            bool corner = (x == 0 || x == w - 1) && (y == 0 || y == h - 1);
            if (shape == Shape::Round) {
                // An ellipse filling the box.
                double dx = (x + 0.5 - w / 2.0) / (w / 2.0), dy = (y + 0.5 - h / 2.0) / (h / 2.0);
                // This is the squared distance from the centre, 1 at the rim. In an 11 by 11 glyph
                // the leftmost pixel of the middle row has dx = -5 / 5.5, so d is about 0.83 and
                // it gets the edge colour.
                double d = dx * dx + dy * dy;
                if (d <= 1.0)
                    img.set(x, y, d > 0.7 ? kEdge : kFace);
                // Skips the box rules below, which would fill in the area around the ellipse.
                continue;
            }
            if (corner)
                continue;
            img.set(x, y, edge ? kEdge : kFace);
        }
    }
    // The label covers rows 2 to h - 3, so ticks on row h - 2 don't touch it. A cap 10 wide gets
    // ticks at x = 2 and x = 5.
    if (shape == Shape::Stick) {
        // Arrow ticks on the cap's bottom edge mark a stick or trigger.
        for (int x = 2; x < w - 2; x += 3)
            img.set(x, h - 2, kEdge);
    }
    if (text) {
        int ox = (w - tw) / 2, oy = (h - th) / 2;
        SDL_LockSurface(text);
        for (int y = 0; y < th; ++y) {
            // Rows are found by the surface's pitch, which can be larger than tw * 4.
            const auto* row = static_cast<const uint8_t*>(text->pixels) + y * text->pitch;
            for (int x = 0; x < tw; ++x) {
                const uint8_t* p = row + x * 4;
                // Coverage of 96 or less leaves the face showing, and anything above becomes solid
                // ink.
                if (p[3] > 96)
                    img.set(ox + x, oy + y, kInk);
            }
        }
        SDL_UnlockSurface(text);
        SDL_FreeSurface(text);
    }
    return img;
}

// One frame per label: "<dir>/<name>.ani" naming "<name>_NNN.png" beside it.
void AddAtlas(ContentTree* tree, TTF_Font* font, const std::string& name, const std::vector<std::string>& labels,
              Shape (*shapeOf)(size_t))
{
    // Lines are added in label order, so frame i of the atlas shows labels[i]. Reordering the
    // labels changes which glyph an index means.
    std::string ani;
    for (size_t i = 0; i < labels.size(); ++i) {
        char file[64];
        std::snprintf(file, sizeof file, "%s_%03zu.png", name.c_str(), i);
        tree->addPackageFile("input/" + std::string(file), EncodePng(DrawGlyph(font, labels[i], shapeOf(i))));
        ani += std::string(file) + " -1 -1 0 0\n";
    }
    tree->addPackageFile("input/" + name + ".ani", ani);
    tree->define("graphics." + name, "GFXRES:input/" + name + ".ani");
}

std::vector<std::string> KeyLabels()
{
    std::vector<std::string> labels;
    for (const KeyNameRow& row : KeyNameTable) {
        std::string name = row.name;
        // Shortens names to keep caps narrow. "Keypad-" is seven characters, so "Keypad-8" becomes
        // "KP8" and "Keypad--" becomes "KP-".
        if (name == "Hash")
            name = "#";
        else if (name.rfind("Keypad-", 0) == 0)
            name = "KP" + name.substr(7);
        labels.push_back(name);
    }
    return labels;
}

std::vector<std::string> AxisLabels()
{
    // Each layout takes 12 labels, so a label's index is (layout - 1) * 12 + axis * 2, plus 1 for
    // the positive direction. Layout 2, axis 1, positive is 15.
    std::vector<std::string> labels;
    for (int layout = 1; layout <= kControllerLayouts; ++layout) {
        for (int axis = 0; axis < 6; ++axis) {
            labels.push_back(std::string(ControllerAxisName(layout, axis)) + "-");
            labels.push_back(std::string(ControllerAxisName(layout, axis)) + "+");
        }
    }
    return labels;
}

std::vector<std::string> ButtonLabels()
{
    // The index is (layout - 1) * 21 + button. The shape choice in AddInputContent relies on the
    // same 21, so both must change together.
    std::vector<std::string> labels;
    for (int layout = 1; layout <= kControllerLayouts; ++layout) {
        for (int button = 0; button < 21; ++button)
            labels.push_back(ControllerButtonName(layout, button));
    }
    return labels;
}

// A bitmap face (xfonts-base): crisp labels at the caps' small size.
constexpr const char* kFontPath = "/usr/share/fonts/X11/misc/5x7.pcf.gz";
constexpr int kFontPoints = 7;

}  // namespace

void AddInputContent(ContentTree* tree)
{
    tree->addPackageFile("menu.key", MenuKeyText());
    tree->addPackageFile("vrn.key", FlightKeyText());
    tree->addLooseFile("gamecontrollerdb.txt",
                       "# Game controller mappings (SDL's format), one controller a line.\n"
                       "# SDL knows the common controllers already; add others here.\n");

    // Remembered separately from the font, because the library must be shut down even when the
    // font could not be opened.
    bool ttf = TTF_Init() == 0;
    TTF_Font* font = ttf ? TTF_OpenFont(kFontPath, kFontPoints) : nullptr;
    if (!font)
        std::fprintf(stderr, "contentgen: no font at %s; binding glyphs are drawn without labels\n", kFontPath);
    AddAtlas(tree, font, "keyatlas", KeyLabels(), [](size_t) { return Shape::Cap; });
    AddAtlas(tree, font, "axisatlas", AxisLabels(), [](size_t) { return Shape::Stick; });
    // Buttons 0 to 3 of each layout are round. Index 22 is button 1 of the second layout and is
    // round, while 25 is its button 4 and gets a cap.
    AddAtlas(tree, font, "buttonatlas", ButtonLabels(),
             [](size_t i) { return i % 21 < 4 ? Shape::Round : Shape::Cap; });
    // The font has to be closed before TTF_Quit shuts the library down.
    if (font)
        TTF_CloseFont(font);
    if (ttf)
        TTF_Quit();
}
