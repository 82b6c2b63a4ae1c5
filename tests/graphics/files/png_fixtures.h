// Hand-made PNG files for the tests: any colour type and depth, with or
// without palette and transparency chunk, written with libpng into memory.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pngtest {

struct PngSpec {
    int width = 1;
    int height = 1;
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    std::vector<uint8_t> pixels;          // packed rows as libpng wants them
    std::vector<png_color> palette;       // colour type 3
    std::vector<uint8_t> trans;           // palette transparency entries
    bool transColor = false;              // a transparency colour (grey or RGB)
    png_color_16 transValue{};
    bool interlaced = false;
};

inline void AppendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

inline std::string MakePng(const PngSpec& s)
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendBytes, nullptr);
    png_set_IHDR(png, info, s.width, s.height, s.bitDepth, s.colorType,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!s.palette.empty())
        png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
    if (!s.trans.empty() || s.transColor) {
        png_color_16 value = s.transValue;
        png_set_tRNS(png, info, s.trans.empty() ? nullptr : s.trans.data(), static_cast<int>(s.trans.size()),
                     s.transColor ? &value : nullptr);
    }
    png_write_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<png_bytep> rows(static_cast<size_t>(s.height));
    for (int y = 0; y < s.height; ++y)
        rows[size_t(y)] = const_cast<png_bytep>(s.pixels.data() + size_t(y) * rowBytes);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace pngtest
