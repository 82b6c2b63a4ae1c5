/*
 * Decodes PNG streams into new SDL surfaces and encodes surfaces into streams, with libpng doing
 * its input and output through SDL_RWops callbacks. Each public function creates the libpng
 * structures and passes a state record to Decode or Encode, which work under setjmp and store what
 * they allocate in that record. A libpng error jumps back to that setjmp and comes out as false,
 * so the public function frees everything in one place for both outcomes. The record's message
 * decides the result: null means success.
 */
#include "graphics/files/png_file.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// libpng reports errors by long-jumping back into the function that called
// setjmp. Nothing with a destructor may live in such a function: everything
// the clean-up needs sits in a plain record that outlives the jump.

namespace {

constexpr png_uint_32 kMaxSide = 16384;
// Tighter than the side limit alone: 16384 x 1024 is exactly this many pixels and passes, 16384 x
// 1025 is refused.
constexpr uint64_t kMaxPixels = uint64_t{4096} * 4096;
constexpr const char* kTooLarge = "PNG image too large: more than 4096x4096 pixels.";
constexpr const char* kReadError = "Error reading the PNG file.";
constexpr const char* kWriteError = "Error writing the PNG file.";
constexpr const char* kNoMemory = "Couldn't allocate memory for PNG file";
constexpr const char* kNoInfo = "Couldn't create image information for PNG file";

void ReportError(const char* message) { std::fputs(message, stderr); }

// A short read is an error for libpng: it must not decode missing bytes.
void ReadCallback(png_structp png, png_bytep data, png_size_t length)
{
    auto* src = static_cast<SDL_RWops*>(png_get_io_ptr(png));
    // Asking for one item of the full length makes any partial read return 0. A zero length is
    // skipped, as reading nothing need not report one item.
    if (length && SDL_RWread(src, data, length, 1) != 1)
        png_error(png, "Read Error");
}

void WriteCallback(png_structp png, png_bytep data, png_size_t length)
{
    auto* dst = static_cast<SDL_RWops*>(png_get_io_ptr(png));
    // Counting bytes instead of items lets a zero-length write that returns 0 pass without a
    // special case.
    if (SDL_RWwrite(dst, data, 1, length) != length)
        png_error(png, "Write Error");
}

// What a decode has produced so far. The loader zeroes it, so a field that was not reached is null
// and the clean-up can tell what exists. It lives in the loader's frame, so values stored before a
// jump stay valid, while locals of Decode changed after setjmp would not be reliable.
struct ReadState {
    png_structp png;
    png_infop info;
    SDL_Surface* surface;
    png_bytep* rows;
    const char* error;  // set on failure; null with a surface on success
};

// The decoding steps after the libpng structures exist. False on failure,
// with the message in state->error.
bool Decode(ReadState* state, SDL_RWops* src)
{
    png_structp png = state->png;
    png_infop info = state->info;
    // Returns 0 when first called; a later png_error comes back here with a nonzero value. It has
    // to precede the libpng calls below, which may all jump.
    if (setjmp(png_jmpbuf(png))) {
        state->error = kReadError;
        return false;
    }
    png_set_read_fn(png, src, ReadCallback);
    // No picture of the game comes near this; a damaged header must not make
    // the reader ask for gigabytes.
    png_set_user_limits(png, kMaxSide, kMaxSide);
    // Parses the chunks up to the image data, so the limits must already be set. The size is then
    // known before any pixel memory is requested.
    png_read_info(png, info);

    png_uint_32 width, height;
    int bitDepth, colorType, interlace;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    // A few hundred compressed bytes can describe gigabytes of pixels; no
    // picture of the game needs more than kMaxPixels.
    if (static_cast<uint64_t>(width) * height > kMaxPixels) {
        state->error = kTooLarge;
        return false;
    }
    // These calls only request conversions; png_read_update_info puts them into effect. Stripping
    // cuts 16-bit channels to 8 bits and packing spreads 1, 2 and 4-bit pixels to a byte each.
    png_set_strip_16(png);
    png_set_interlace_handling(png);
    png_set_packing(png);
    // Packing alone would leave small grey values small. Expansion scales them to the full range,
    // a 4-bit 15 becoming 255, which fits the 256-step grey palette set at the end.
    if (colorType == PNG_COLOR_TYPE_GRAY)
        png_set_expand(png);

    bool haveKey = false;
    png_byte keyIndex = 0;
    png_color_16 keyColor{};
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_bytep trans = nullptr;
        int transCount = 0;
        png_color_16p transValues = nullptr;
        png_get_tRNS(png, info, &trans, &transCount, &transValues);
        if (colorType == PNG_COLOR_TYPE_PALETTE) {
            // Index of the one fully clear entry, or -1. Alphas {255, 0, 255} give key index 1;
            // {0, 0} or {128} cannot be expressed as one colour key and clear the simple flag; all
            // 255 needs neither key nor alpha.
            int clear = -1;
            bool simple = true;
            for (int i = 0; i < transCount && simple; ++i) {
                if (trans[i] == 0) {
                    if (clear >= 0)
                        simple = false;
                    else
                        clear = i;
                } else if (trans[i] != 255) {
                    simple = false;
                }
            }
            if (simple && clear >= 0) {
                haveKey = true;
                keyIndex = static_cast<png_byte>(clear);
            } else if (!simple) {
                // Replaces the indexes by their colours plus alpha, so the surface gets four
                // channels and no palette.
                png_set_expand(png);
            }
        } else if (colorType == PNG_COLOR_TYPE_GRAY) {
            // The expansion turns the transparency colour into an alpha
            // channel; grey and alpha are presented as RGBA.
            png_set_gray_to_rgb(png);
        } else if (transValues) {
            // An RGB image with one transparent colour is not expanded: it stays at three channels
            // and the colour becomes the surface's key.
            haveKey = true;
            keyColor = *transValues;
        }
    }
    // Grey with alpha would arrive as two channels, which the channel test below refuses; as RGBA
    // it has four.
    if (colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);

    // Must follow all the conversion requests. From here the header values describe the rows
    // libpng will deliver, not the file: a 4-bit paletted image that was expanded now reports 8
    // bits and four channels.
    png_read_update_info(png, info);
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    const int channels = png_get_channels(png, info);
    Uint32 r = 0, g = 0, b = 0, a = 0;
    // The masks put red in the lowest byte, which is the first byte in memory on a little-endian
    // machine. With one channel they stay zero and SDL makes an 8-bit surface with a palette.
    if (channels == 3 || channels == 4) {
        r = 0x000000FF;
        g = 0x0000FF00;
        b = 0x00FF0000;
        a = channels == 4 ? 0xFF000000 : 0;
    } else if (channels != 1) {
        state->error = kReadError;
        return false;
    }
    // SDL takes the sizes as int, and a row of up to four bytes per pixel must fit one too.
    if (width > 0x7FFFFFFF / 4 || height > 0x7FFFFFFF) {
        state->error = kReadError;
        return false;
    }
    // Stored in the record at once, so that a jump out of a later libpng call does not lose the
    // surface.
    state->surface = SDL_CreateRGBSurface(0, static_cast<int>(width), static_cast<int>(height), bitDepth * channels,
                                          r, g, b, a);
    if (!state->surface) {
        state->error = SDL_GetError();
        return false;
    }
    SDL_Surface* surface = state->surface;
    if (haveKey) {
        // An indexed surface is keyed by the palette index itself, a 24-bit one by the packed
        // pixel value.
        const Uint32 key = channels == 1 ? keyIndex
                                         : SDL_MapRGB(surface->format, static_cast<Uint8>(keyColor.red),
                                                      static_cast<Uint8>(keyColor.green),
                                                      static_cast<Uint8>(keyColor.blue));
        SDL_SetColorKey(surface, SDL_TRUE, key);
    }

    // At least one slot is requested, because malloc(0) may return null and would look like
    // exhausted memory.
    state->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * (height ? height : 1)));
    if (!state->rows) {
        state->error = "Out of memory";
        return false;
    }
    // The row pointers lead straight into the surface, so libpng decodes without an intermediate
    // copy. They step by the pitch since SDL may pad rows: 5 one-byte pixels with a pitch of 8 put
    // row 2 at byte 16.
    SDL_LockSurface(surface);
    for (png_uint_32 i = 0; i < height; ++i)
        state->rows[i] = static_cast<png_bytep>(surface->pixels) + i * static_cast<size_t>(surface->pitch);
    png_read_image(png, state->rows);
    SDL_UnlockSurface(surface);

    // Only one-channel images get here with a palette. Grey ones receive a ramp where index i is
    // the colour (i, i, i); paletted ones take the file's entries, and indexes past the file's
    // count keep what SDL gave them.
    if (SDL_Palette* palette = surface->format->palette) {
        SDL_Color colours[256];
        int count = 0;
        if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
            count = 256;
            for (int i = 0; i < 256; ++i)
                colours[i] = SDL_Color{Uint8(i), Uint8(i), Uint8(i), 255};
        } else {
            png_colorp entries = nullptr;
            int n = 0;
            if (png_get_PLTE(png, info, &entries, &n) && entries) {
                count = n < 256 ? n : 256;
                for (int i = 0; i < count; ++i)
                    colours[i] = SDL_Color{entries[i].red, entries[i].green, entries[i].blue, 255};
            }
        }
        if (count)
            SDL_SetPaletteColors(palette, colours, 0, count);
    }
    return true;
}

// The writing counterpart of ReadState. The converted copy stays null when the caller's surface is
// written directly, and only that copy is freed, never the surface passed in.
struct WriteState {
    png_structp png;
    png_infop info;
    SDL_Surface* converted;  // a copy in a PNG byte layout, when one was needed
    png_bytep* rows;
    const char* error;
};

bool IsPaletted(const SDL_Surface* s)
{
    return s->format->palette && s->format->BytesPerPixel >= 1 && s->format->BytesPerPixel <= 8;
}

// PNG rows hold the channels as bytes red, green, blue (, alpha).
bool HasPngByteLayout(const SDL_PixelFormat* f, bool alpha)
{
    // SDL defines RGBA32 by byte order, not by mask values, so this comparison holds on either
    // endianness.
    if (alpha)
        return f->format == SDL_PIXELFORMAT_RGBA32;
    return f->format == SDL_PIXELFORMAT_RGB24;
}

bool Encode(WriteState* state, SDL_Surface* surface, SDL_RWops* dst)
{
    png_structp png = state->png;
    png_infop info = state->info;
    if (setjmp(png_jmpbuf(png))) {
        state->error = kWriteError;
        return false;
    }
    png_set_write_fn(png, dst, WriteCallback, nullptr);

    int colorType;
    SDL_Surface* source = surface;
    if (IsPaletted(surface)) {
        colorType = PNG_COLOR_TYPE_PALETTE;
        const SDL_Palette* p = surface->format->palette;
        png_color entries[256];
        // Limits the count to the size of the array, which is also the most a PNG palette can
        // hold.
        const int n = p->ncolors < 256 ? p->ncolors : 256;
        for (int i = 0; i < n; ++i)
            entries[i] = png_color{p->colors[i].r, p->colors[i].g, p->colors[i].b};
        png_set_PLTE(png, info, entries, n);
    } else {
        // Four bytes per pixel count as alpha even without an alpha mask. A 16-bit 5-6-5 surface
        // goes out as RGB, one with a 1-bit alpha mask as RGBA.
        const bool alpha = surface->format->BytesPerPixel == 4 || surface->format->Amask != 0;
        colorType = alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
        // Any other pixel layout is converted first, so that the file shows
        // the colours the surface holds (a surface without alpha becomes
        // opaque).
        if (!HasPngByteLayout(surface->format, alpha)) {
            state->converted =
                SDL_ConvertSurfaceFormat(surface, alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24, 0);
            if (!state->converted) {
                state->error = SDL_GetError();
                return false;
            }
            source = state->converted;
        }
    }
    // Depth 8 suits every case, as an index or a channel takes one byte in all the accepted
    // layouts.
    png_set_IHDR(png, info, static_cast<png_uint_32>(source->w), static_cast<png_uint_32>(source->h), 8, colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_packing(png);

    state->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * (source->h ? source->h : 1)));
    if (!state->rows) {
        state->error = "Out of memory";
        return false;
    }
    // Rows come from the surface actually written, whose pitch may differ from that of the
    // caller's surface after a conversion.
    SDL_LockSurface(source);
    for (int i = 0; i < source->h; ++i)
        state->rows[i] = static_cast<png_bytep>(source->pixels) + i * static_cast<size_t>(source->pitch);
    png_write_image(png, state->rows);
    SDL_UnlockSurface(source);
    // Writes the closing chunk; without it the PNG is incomplete.
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

SDL_Surface* KMX_LoadPngFromStream(SDL_RWops* src)
{
    if (!src)
        return nullptr;
    // Remembered so that a failed decode can put the stream back.
    const Sint64 start = SDL_RWtell(src);
    ReadState state{};
    // Built against the libpng headers of the build machine; libpng accepts
    // any 1.6 release at run time.
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!state.png) {
        state.error = kNoMemory;
    } else {
        state.info = png_create_info_struct(state.png);
        if (!state.info)
            state.error = kNoInfo;
        else if (!Decode(&state, src) && !state.error)
            state.error = kReadError;
    }
    // The array holds only pointers into the surface, so freeing it leaves the pixels alone; free
    // accepts null when it was never allocated.
    std::free(state.rows);
    if (state.png)
        png_destroy_read_struct(&state.png, state.info ? &state.info : nullptr, nullptr);
    // The message is tested and not the surface, since a surface may already exist when reading
    // the rows fails.
    if (state.error) {
        SDL_RWseek(src, start, RW_SEEK_SET);
        SDL_FreeSurface(state.surface);
        ReportError(state.error);
        // Compares pointers, not text. A message that is SDL's own buffer is already set, and
        // formatting it would copy the buffer onto itself.
        if (state.error != SDL_GetError())
            SDL_SetError("%s", state.error);
        return nullptr;
    }
    return state.surface;
}

int KMX_sdl_to_png(SDL_Surface* surface, SDL_RWops* dst, int close)
{
    // Checked first because there is nothing to close. KMX_CaptureSurfaceScreenshot passes the
    // result of SDL_RWFromFile directly, so a file that cannot be created arrives here as null.
    if (!dst) {
        std::fputs("Argument 2 to KMX_sdl_to_png can't be NULL\n", stderr);
        return -1;
    }
    if (!surface) {
        std::fputs("Argument 1 to KMX_sdl_to_png can't be NULL\n", stderr);
        if (close)
            SDL_RWclose(dst);
        return -1;
    }
    WriteState state{};
    state.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!state.png) {
        state.error = kNoMemory;
    } else {
        state.info = png_create_info_struct(state.png);
        if (!state.info)
            state.error = kNoInfo;
        else if (!Encode(&state, surface, dst) && !state.error)
            state.error = kWriteError;
    }
    std::free(state.rows);
    SDL_FreeSurface(state.converted);
    if (state.png)
        png_destroy_write_struct(&state.png, state.info ? &state.info : nullptr);
    // Closing before returning lets the screenshot code rename the file as soon as this function
    // reports success.
    if (close)
        SDL_RWclose(dst);
    if (state.error) {
        std::fprintf(stderr, "%s\n", state.error);
        return -1;
    }
    return 0;
}
