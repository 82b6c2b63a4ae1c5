/*
 * Encodes raw pixel buffers as PNG files held in memory, through libpng. The encoders share one
 * order of calls: create the structs, set the error jump, attach the output vector, describe the
 * image, then write header, rows and end. When libpng fails, the caller gets an empty vector
 * instead of a partial file.
 */
#include "png_writer.h"

#include <png.h>

// libpng calls this repeatedly with pieces of the file; the io pointer is the vector given to
// png_set_write_fn.
static void AppendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

std::vector<uint8_t> EncodeRgbaPng(const RgbaPicture& picture)
{
    return EncodeRgbaPng(picture.w, picture.h, picture.rgba.data());
}

std::vector<uint8_t> EncodeRgbaPng(int w, int h, const uint8_t* rgba)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back here with a nonzero value, so later failures also end
    // in this cleanup.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendBytes, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are tightly packed, 4 bytes a pixel: at w = 9, row 2 starts at byte 72.
    for (int y = 0; y < h; ++y)
        png_write_row(png, const_cast<png_bytep>(rgba + static_cast<size_t>(y) * static_cast<size_t>(w) * 4));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The palette must hold 768 bytes, since all 256 RGB triples are read whatever indexes the picture
// uses.
std::vector<uint8_t> EncodeIndexedPng(int w, int h, const uint8_t* indexes, const uint8_t* palette, int transparent)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendBytes, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = png_color{palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
    png_set_PLTE(png, info, colours, 256);
    png_byte alpha[256];
    for (int i = 0; i < 256; ++i)
        alpha[i] = i == transparent ? 0 : 255;
    // Entries past the end of a tRNS chunk count as opaque, so it stops at the transparent index:
    // 3 writes 255, 255, 255, 0. An index outside 0..255 leaves the picture opaque.
    if (transparent >= 0 && transparent < 256)
        png_set_tRNS(png, info, alpha, transparent + 1, nullptr);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y)
        png_write_row(png, const_cast<png_bytep>(indexes + static_cast<size_t>(y) * static_cast<size_t>(w)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}
