// The flat sphere style's pictures: "graphics.dossphere", sixteen paletted
// spheres of shade indexes (two alike per light direction, drawn in turn),
// and "dossphere.colortable", the colour map they are drawn through: the
// world's colours go into its first 128 entries (four elevation bands of 32
// shades), and three more maps tint the sphere for the scans.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include "binary_table.h"
#include "content_tree.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kDosSphereMap = 122;  // the colour-map slot of the pictures
constexpr int kRadius = 33;

void Append(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A paletted picture with a grey palette and no transparency of its own
// (the animation line names the transparent index).
Bytes EncodePalettedPng(int w, int h, const Bytes& pixels)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, Append, nullptr);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color entries[256];
    for (int i = 0; i < 256; ++i)
        entries[i] = png_color{uint8_t(i), uint8_t(i), uint8_t(i)};
    png_set_PLTE(png, info, entries, 256);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y)
        png_write_row(png, const_cast<png_bytep>(pixels.data() + size_t(y) * size_t(w)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Shade indexes 0 (dark) to 31 (lit) of a sphere lit from the sun of a world
// in direction `pair` x 45 degrees (0 up, clockwise); 255 off the world.
Bytes SphereShades(int pair)
{
    const double pi = 3.14159265358979323846;
    const double a = pair * pi / 4;
    const double lx = -std::sin(a) * 0.75, ly = std::cos(a) * 0.75, lz = 0.66;
    const int side = 2 * kRadius + 1;
    Bytes px(size_t(side * side), 255);
    for (int y = -kRadius; y <= kRadius; ++y)
        for (int x = -kRadius; x <= kRadius; ++x) {
            const double d2 = double(x) * x + double(y) * y;
            if (d2 > double(kRadius) * kRadius)
                continue;
            const double z = std::sqrt(double(kRadius) * kRadius - d2);
            const double l = std::max(0.0, (x * lx + y * ly + z * lz) / kRadius);
            px[size_t((y + kRadius) * side + x + kRadius)] = uint8_t(std::min(31, 2 + int(l * 30)));
        }
    return px;
}


// One colour map for the slot: entry b x 32 + s is the colour scaled by the
// shade s; the entries past the four bands are black.
Bytes ShadedMap(const uint8_t (*bands)[3])
{
    Bytes e{uint8_t(kDosSphereMap), uint8_t(kDosSphereMap)};
    for (int i = 0; i < 256; ++i) {
        const int b = i >> 5, s = i & 31;
        for (int c = 0; c < 3; ++c)
            e.push_back(i < 128 ? uint8_t(bands[b][c] * (s + 6) / 37) : 0);
    }
    return e;
}

}  // namespace

void AddDosSphereContent(ContentTree* tree)
{
    std::string ani;
    const int side = 2 * kRadius + 1;
    for (int k = 0; k < 16; ++k) {
        char file[48];
        std::snprintf(file, sizeof file, "dossphere_%03d.png", k);
        tree->addPackageFile(std::string("planets/") + file, EncodePalettedPng(side, side, SphereShades(k / 2)));
        ani += std::string(file) + " 255 " + std::to_string(kDosSphereMap) + " " + std::to_string(kRadius + 1) + " " +
               std::to_string(kRadius + 1) + "\n";
    }
    tree->addPackageFile("planets/dossphere.ani", ani);
    tree->define("graphics.dossphere", "GFXRES:planets/dossphere.ani");

    // Greys until a world's colours are put in; then red, white and green
    // for the mineral, energy and life scans.
    static const uint8_t kGrey[4][3] = {{120, 120, 120}, {160, 160, 160}, {200, 200, 200}, {240, 240, 240}};
    static const uint8_t kRed[4][3] = {{150, 0, 0}, {190, 20, 20}, {230, 40, 40}, {255, 70, 70}};
    static const uint8_t kWhite[4][3] = {{170, 170, 170}, {200, 200, 200}, {230, 230, 230}, {255, 255, 255}};
    static const uint8_t kGreen[4][3] = {{0, 150, 0}, {20, 190, 20}, {40, 230, 40}, {70, 255, 70}};
    const std::vector<Bytes> maps = {ShadedMap(kGrey), ShadedMap(kRed), ShadedMap(kWhite), ShadedMap(kGreen)};
    Bytes file = BinaryTableFile(maps);
    tree->addPackageFile("colors/dossphere.ct", file);
    tree->define("dossphere.colortable", "BINTAB:colors/dossphere.ct");
}
