#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "draw_surface.h"

class CVORNRasterSurface;

// The monochrome BMP files the picture export writes itself: 1 bit per pixel, a 62-byte header
// (file header, information header, a black and a white palette entry), rows bottom-up, the
// leftmost pixel in a byte's top bit. A pixel is background when its colour equals the
// background colour exactly; on a light background the background is white (bit 1) and the
// drawing black, on a dark one the other way round.

constexpr int kVORNMonoHeaderSize = 62;
// Pictures up to this side are written from one rendered picture; larger ones in tiles.
constexpr int32_t kVORNMonoUntiledLimit = 10000;
// The largest side of a tiled picture.
constexpr int32_t kVORNMonoTiledLimit = 1000000;
// The side of a tile.
constexpr int32_t kVORNMonoTileSide = 1000;

// Bytes of one row: the width in bits rounded up to whole 32-bit words.
inline uint64_t VORNMonoRowSize(int64_t width) { return uint64_t((width + 31) / 32) * 4; }

// The 62 header bytes of a width x height picture. largeForm applies the rule of the tiled
// writer: a file of 2^31 bytes or more keeps the low 32 bits of its size at offset 2, the high
// 32 bits in the reserved words at offset 6, and 0 as the pixel data size at offset 34. The
// plain form always writes the (low 32 bits of the) size and the pixel data size.
void VORNFillMonoHeader(uint8_t* header, int32_t width, int32_t height, bool largeForm);

// Whether a background counts as dark: the integer mean of its channels is 128 or less.
inline bool VORNIsDarkBackground(SVORNColour const& background) {
  return (int(background.r) + background.g + background.b) / 3 <= 128;
}

// The bit of one pixel (0x00RRGGBB) against the background pixel.
inline uint8_t VORNMonoBit(uint32_t pixel, uint32_t backgroundPixel, bool dark) {
  const bool isBackground = (pixel & 0xFFFFFFu) == backgroundPixel;
  return uint8_t(isBackground != dark ? 1 : 0);
}

// Packs count pixels into bytes from out on, most significant bit first; the unused low bits
// of the last byte are 0. Writes exactly (count + 7) / 8 bytes.
void VORNPackMonoRow(uint32_t const* pixels, int32_t count, uint32_t backgroundPixel, bool dark,
                     uint8_t* out);

// Writes a rendered picture (at most 10,000 pixels a side) as a monochrome BMP in the plain
// form. The file is written beside its target and replaces it only when complete: false, with
// an existing file untouched and nothing left behind, when the picture is empty or too large,
// the target is not a regular file or any write fails.
bool VORNWriteMonoBitmap(std::string const& fileName, CVORNRasterSurface const& picture,
                         SVORNColour const& background);

// A world rectangle.
struct SVORNWorldRect {
  double minX = 0.0;
  double minY = 0.0;
  double maxX = 0.0;
  double maxY = 0.0;
};

// Widens the rectangle about its centre in one direction so that a width x height picture of
// it has square pixels. False when the rectangle is empty or inverted, or the picture's aspect
// factor is not a positive number.
bool VORNMatchAspect(int32_t width, int32_t height, SVORNWorldRect& rect);

// The tiles of a width x height picture: columns and rows of 1000 x 1000, the last ones
// partial.
struct SVORNTileGrid {
  int32_t columns = 0;
  int32_t rows = 0;
};
SVORNTileGrid VORNMonoTileGrid(int32_t width, int32_t height);

// Whether a monochrome picture of this size goes to the tiled writer.
inline bool VORNNeedsTiles(int32_t width, int32_t height) {
  return width > kVORNMonoUntiledLimit || height > kVORNMonoUntiledLimit;
}

// Draws one tile: the 1000 x 1000 surface, already made, shows the world box exactly (the box
// is square in pixels). False stops the writer.
using FVORNTileRenderer = std::function<bool(CVORNRasterSurface& tile, SVORNWorldRect const& box)>;

// The tiled writer: a width x height picture (each 1 to 1,000,000) of the world rectangle,
// widened to the picture's aspect, rendered tile by tile by render and written strip by strip
// (one strip of 1000 rows and one tile in memory), in the large form of the header. The file is
// reserved beside its target and replaces it only when complete; false, with an existing file
// untouched and nothing left behind, on any failure.
bool VORNWriteTiledMonoBitmap(std::string const& fileName, int32_t width, int32_t height,
                              SVORNWorldRect rect, SVORNColour const& background,
                              FVORNTileRenderer const& render);
