// The flat palette-shaded sphere style: the world's heights sorted into four
// elevation bands by its translate table, and a sphere picture of shade
// indexes lit from the sun. Each rotation step looks up the band under every
// sphere pixel (rotated by the world's tilt) and writes band x 32 + shade as
// the pixel's colour index; the colour map of the style then holds the
// world's own 128 colours as four bands of 32 shades.
#pragma once

#include <cstdint>
#include <vector>

// The three band thresholds of a translate-table entry (its first six
// bytes, signed 16-bit, high byte first).
struct BandThresholds {
    int t[3];
};
BandThresholds ReadBandThresholds(const uint8_t* xlat);

// The band (0..3) of a colour index: 3 from threshold 3 up, 2 from
// threshold 2, 1 from threshold 1, else 0.
int ElevationBand(int colourIndex, const BandThresholds& b);

// The band of every map pixel, widened by the sphere picture's width (each
// row followed by a copy of its first columns, so a window from any column
// reads without wrapping) and, for a tilted world, stretched to the height
// the tilted window needs.
struct BandMask {
    int width = 0, height = 0;
    std::vector<uint8_t> bands;
};
// `colourIndex` holds the colour index of every height (W x H), as the
// surface colouring computes it.
BandMask MakeBandMask(const uint8_t* colourIndex, int W, int H, const BandThresholds& thresholds, int sphereWidth,
                      int tiltDegrees);

// Where each pixel of a side x side sphere picture reads the band mask
// window: the offset into a window of the mask's height (row * mask width +
// column), or -1 for a pixel that reads no band. Made once per orbit: the
// window turned by the tilt and centred on the picture.
std::vector<int32_t> MakeBandLookup(int side, int maskWidth, int maskHeight, int tiltDegrees);

// The colour indexes of one rotation step: every shade index that is not
// 255 becomes (band << 5) | (shade & 31), the band read at the window that
// starts at `column`.
void RenderDosSphereIndexes(const BandMask& mask, const std::vector<int32_t>& lookup, int column,
                            const uint8_t* shade, int side, uint8_t* out);

// The light angle's frame pair of "graphics.dossphere" for a world at
// (x, y) from its sun: frame (angle + 2) >> 2 with its lowest bit cleared.
int DosSphereFrameFor(int32_t x, int32_t y);
