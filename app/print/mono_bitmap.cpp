/*
 * Writes 1-bit BMP files, either from one finished picture or from tiles rendered on demand. Both
 * writers check their input and get their buffers before they reserve a file, then write the
 * header and the rows from the bottom up, packing pixels through VORNPackMonoRow. The tiled writer
 * first widens the world rectangle to the picture's aspect, and then holds just one tile and one
 * strip of rows at a time. A false from any step inside the save callback ends the save.
 */
#include "mono_bitmap.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "file_contents.h"
#include "raster_surface.h"

namespace {

// BMP fields are little-endian; writing byte by byte gives that order on any machine and needs no
// alignment.
void Put16(uint8_t* at, uint32_t value) {
  at[0] = uint8_t(value);
  at[1] = uint8_t(value >> 8);
}

void Put32(uint8_t* at, uint32_t value) {
  Put16(at, value & 0xFFFFu);
  Put16(at + 2, value >> 16);
}

// Answers null instead of throwing when memory runs out, so callers must test the result.
std::unique_ptr<uint8_t[]> ZeroedBuffer(uint64_t size) {
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size]);
  if (buffer) std::memset(buffer.get(), 0, size);
  return buffer;
}

}  // namespace

// For 100 x 50 pixels a row takes 16 bytes, so the pixel data is 800 bytes and the file 862. The
// height is stored positive, which in a BMP means that the bottom row comes first; the writers
// depend on it.
void VORNFillMonoHeader(uint8_t* header, int32_t width, int32_t height, bool largeForm) {
  std::memset(header, 0, kVORNMonoHeaderSize);
  const uint64_t pixelBytes = uint64_t(height > 0 ? height : 0) * VORNMonoRowSize(width);
  const uint64_t fileSize = pixelBytes + kVORNMonoHeaderSize;
  const bool large = largeForm && fileSize >= (uint64_t(1) << 31);
  header[0] = 'B';
  header[1] = 'M';
  Put32(header + 2, uint32_t(fileSize));
  Put32(header + 6, large ? uint32_t(fileSize >> 32) : 0);
  Put32(header + 10, kVORNMonoHeaderSize);
  Put32(header + 14, 40);
  Put32(header + 18, uint32_t(width));
  Put32(header + 22, uint32_t(height));
  Put16(header + 26, 1);
  Put16(header + 28, 1);
  Put32(header + 34, large ? 0 : uint32_t(pixelBytes));
  // Palette entry 0 stays black; entry 1 is white.
  header[58] = header[59] = header[60] = 255;
}

// Eleven pixels give one full byte and a second whose 3 bits are shifted left by 5. The padding
// that fills a row to 32 bits is not written, so the caller's buffer must already hold zeros
// there.
void VORNPackMonoRow(uint32_t const* pixels, int32_t count, uint32_t backgroundPixel, bool dark,
                     uint8_t* out) {
  int32_t x = 0;
  for (; x + 8 <= count; x += 8, ++out) {
    uint8_t byte = 0;
    for (int k = 0; k < 8; ++k)
      byte = uint8_t(byte << 1 | VORNMonoBit(pixels[x + k], backgroundPixel, dark));
    *out = byte;
  }
  if (x < count) {
    uint8_t byte = 0;
    int used = 0;
    for (; x < count; ++x, ++used)
      byte = uint8_t(byte << 1 | VORNMonoBit(pixels[x], backgroundPixel, dark));
    *out = uint8_t(byte << (8 - used));
  }
}

bool VORNWriteMonoBitmap(std::string const& fileName, CVORNRasterSurface const& picture,
                         SVORNColour const& background) {
  const int32_t w = picture.Width(), h = picture.Height();
  if (w <= 0 || h <= 0 || w > kVORNMonoUntiledLimit || h > kVORNMonoUntiledLimit) return false;
  const uint64_t rowSize = VORNMonoRowSize(w);
  // Rows go out in batches of up to 256.
  constexpr int32_t kBatchRows = 256;
  auto buffer = ZeroedBuffer(rowSize * kBatchRows);
  if (!buffer) return false;
  const uint32_t bg = background.Pixel();
  const bool dark = VORNIsDarkBackground(background);
  return lowio::SaveThroughReservedFile(fileName.c_str(), [&](lowio::SReservedFile& file) {
    uint8_t header[kVORNMonoHeaderSize];
    VORNFillMonoHeader(header, w, h, false);
    if (!lowio::WriteAllBytes(file.descriptor, header, sizeof header)) return false;
    // The raster's row 0 is the top one, so the walk starts at the last row. A height of 600 goes
    // out as 256, 256 and 88 rows.
    int32_t y = h - 1;
    while (y >= 0) {
      std::memset(buffer.get(), 0, rowSize * kBatchRows);
      int32_t n = 0;
      for (; n < kBatchRows && y >= 0; ++n, --y)
        VORNPackMonoRow(picture.Pixels() + int64_t(y) * w, w, bg, dark,
                        buffer.get() + n * rowSize);
      if (!lowio::WriteAllBytes(file.descriptor, buffer.get(), n * rowSize)) return false;
    }
    return true;
  });
}

bool VORNMatchAspect(int32_t width, int32_t height, SVORNWorldRect& rect) {
  // Written as a negated "less than" so that NaN bounds are refused too.
  if (!(rect.minX < rect.maxX) || !(rect.minY < rect.maxY) || width <= 0 || height <= 0)
    return false;
  // The picture's aspect over the rectangle's: below 1 the height grows, otherwise the width. A
  // 1000 x 2000 picture of a 10 x 10 rectangle gives 0.5, so y from 0 to 10 becomes -5 to 15.
  const double u =
      (double(width) / height) / ((rect.maxX - rect.minX) / (rect.maxY - rect.minY));
  if (u > 0 && u < 1) {
    const double cy = (rect.minY + rect.maxY) * 0.5;
    rect.minY = cy + (rect.minY - cy) / u;
    rect.maxY = cy + (rect.maxY - cy) / u;
  } else if (u >= 1) {
    const double cx = (rect.minX + rect.maxX) * 0.5;
    rect.minX = cx + u * (rect.minX - cx);
    rect.maxX = cx + u * (rect.maxX - cx);
  } else {
    return false;  // not positive, or not a number
  }
  // Widening can overflow to infinity. The rectangle has already been changed when this answers
  // false.
  return std::isfinite(rect.minX) && std::isfinite(rect.maxX) && std::isfinite(rect.minY) &&
         std::isfinite(rect.maxY);
}

SVORNTileGrid VORNMonoTileGrid(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return {};
  // Division rounded up, without a sum that could overflow: 2500 gives 3 tiles and 1000 gives 1.
  return {(width - 1) / kVORNMonoTileSide + 1, (height - 1) / kVORNMonoTileSide + 1};
}

bool VORNWriteTiledMonoBitmap(std::string const& fileName, int32_t width, int32_t height,
                              SVORNWorldRect rect, SVORNColour const& background,
                              FVORNTileRenderer const& render) {
  if (width < 1 || height < 1 || width > kVORNMonoTiledLimit || height > kVORNMonoTiledLimit ||
      !render)
    return false;
  if (!VORNMatchAspect(width, height, rect)) return false;
  // The world size of a full tile. Partial tiles are rendered at full size as well, past the
  // rectangle's edge, and cut when packed: a width of 2500 over 50 units makes tiles of 20 units,
  // and the third keeps 500 pixels.
  const double tileWidth = (rect.maxX - rect.minX) * kVORNMonoTileSide / width;
  const double tileHeight = (rect.maxY - rect.minY) * kVORNMonoTileSide / height;
  const uint64_t rowSize = VORNMonoRowSize(width);
  // One strip of 1000 full rows: at most 125,000,001 bytes.
  const uint64_t stripSize = rowSize * kVORNMonoTileSide + 1;
  auto strip = ZeroedBuffer(stripSize);
  if (!strip) return false;
  CVORNRasterSurface tile;
  if (!tile.Create(kVORNMonoTileSide, kVORNMonoTileSide)) return false;
  const SVORNTileGrid grid = VORNMonoTileGrid(width, height);
  const uint32_t bg = background.Pixel();
  const bool dark = VORNIsDarkBackground(background);
  return lowio::SaveThroughReservedFile(fileName.c_str(), [&](lowio::SReservedFile& file) {
    uint8_t header[kVORNMonoHeaderSize];
    VORNFillMonoHeader(header, width, height, true);
    if (!lowio::WriteAllBytes(file.descriptor, header, sizeof header)) return false;
    // Tiles can be packed side by side only because their side is a multiple of 8, so each starts
    // on a byte boundary.
    const int32_t bytesPerTile = kVORNMonoTileSide / 8;
    for (int32_t r = 0; r < grid.rows; ++r) {
      std::memset(strip.get(), 0, stripSize);
      for (int32_t c = 0; c < grid.columns; ++c) {
        SVORNWorldRect box;
        box.minX = rect.minX + c * tileWidth;
        // Row 0 of the grid lies at minY, the bottom of the picture, so strips are written in the
        // order the file needs.
        box.minY = rect.minY + r * tileHeight;
        box.maxX = box.minX + tileWidth;
        box.maxY = box.minY + tileHeight;
        // The same surface is passed for each tile and is not cleared here, so the renderer has to
        // paint all of it.
        if (!render(tile, box)) return false;
        const int32_t tw =
            c + 1 < grid.columns ? kVORNMonoTileSide : width - kVORNMonoTileSide * c;
        for (int32_t y = kVORNMonoTileSide - 1; y >= 0; --y) {
          // The tile's bottom row goes to the strip's first row, matching the file's order.
          const int32_t s = kVORNMonoTileSide - 1 - y;
          VORNPackMonoRow(tile.Pixels() + int64_t(y) * kVORNMonoTileSide, tw, bg, dark,
                          strip.get() + uint64_t(s) * rowSize + uint64_t(bytesPerTile) * c);
        }
      }
      // The topmost strip may be partial: with a height of 2300 the third strip writes 300 rows,
      // the lowest ones of its tiles.
      const int32_t th =
          r + 1 < grid.rows ? kVORNMonoTileSide : height - kVORNMonoTileSide * r;
      if (!lowio::WriteAllBytes(file.descriptor, strip.get(), uint64_t(th) * rowSize))
        return false;
    }
    return true;
  });
}
