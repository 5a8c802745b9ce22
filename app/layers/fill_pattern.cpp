/*
 * Keeps a pattern as one byte per pixel, row by row, and converts it from and to row bytes and
 * from picture pixels. The factories start from the sized constructor, so a bad size ends as the 0
 * x 0 pattern that IsValid rejects. The free functions do the grid arithmetic of the editor and
 * lay out the pixels of a swatch.
 */
#include "fill_pattern.h"

#include <algorithm>

#include "layer_palette.h"

CVORNFillPattern::CVORNFillPattern(int width, int height, bool set, bool masked) {
  if (width < 1 || height < 1) return;
  width_ = width;
  height_ = height;
  masked_ = masked;
  // Widening before the multiplication keeps a large size from overflowing int. Each byte is
  // exactly 0 or 1, so the defaulted operator== compares pixels.
  set_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), set ? 1 : 0);
}

CVORNFillPattern CVORNFillPattern::FromRows(uint8_t const (&rows)[8]) {
  CVORNFillPattern p(8, 8, false);
  // A row byte of 0xA0, binary 10100000, sets the pixels x = 0 and x = 2.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) p.set_[y * 8 + x] = (rows[y] >> (7 - x)) & 1;
  return p;
}

CVORNFillPattern CVORNFillPattern::FromPixels(int width, int height,
                                              std::vector<SVORNPatternPixel> const& pixels,
                                              bool masked) {
  CVORNFillPattern p(width, height, false, masked);
  if (!p.IsValid() || pixels.size() < p.set_.size()) return {};
  for (size_t i = 0; i < p.set_.size(); ++i) {
    SVORNPatternPixel const& px = pixels[i];
    p.set_[i] = !px.transparent && px.r == 255 && px.g == 255 && px.b == 255;
  }
  return p;
}

CVORNFillPattern CVORNFillPattern::Standard(int k) {
  // This must come before the remainder, which keeps the sign in C++: -1 % 12 is -1 and would
  // reach VORNStandardPattern as -2.
  if (k < 0) return CVORNFillPattern(8, 8, true);
  k %= 12;
  if (k == 0) return CVORNFillPattern(8, 8, false);
  if (k == 11) return CVORNFillPattern(8, 8, true);
  uint8_t rows[8];
  VORNStandardPattern(k - 1, rows);
  return FromRows(rows);
}

bool CVORNFillPattern::IsSet(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  return set_[static_cast<size_t>(y) * width_ + x] != 0;
}

void CVORNFillPattern::Toggle(int x, int y) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t& v = set_[static_cast<size_t>(y) * width_ + x];
  v = v ? 0 : 1;
}

void CVORNFillPattern::SetAll(bool set) { std::fill(set_.begin(), set_.end(), set ? 1 : 0); }

bool CVORNFillPattern::ToRows(uint8_t (&rows)[8]) const {
  if (width_ != 8 || height_ != 8) return false;
  for (int y = 0; y < 8; ++y) {
    // Cleared first because the bits are only ORed in. For any other size rows stays as the caller
    // passed it.
    rows[y] = 0;
    for (int x = 0; x < 8; ++x)
      if (set_[y * 8 + x]) rows[y] |= static_cast<uint8_t>(0x80 >> x);
  }
  return true;
}

std::vector<int> VORNCellBoundaries(int size, int cells) {
  std::vector<int> b;
  if (cells < 1) return b;
  b.reserve(cells + 1);
  // The product is formed in double, so it can't overflow int. A size of 101 with 8 cells gives 0,
  // 12, 25, 37, 50, 62, 75, 87, 100.
  for (int i = 0; i <= cells; ++i)
    b.push_back(static_cast<int>(static_cast<double>(size - 1) * i / cells));
  return b;
}

bool VORNShowsCells(int width, int height) { return width > 7 && height > 7; }

bool VORNHitCell(int width, int height, int clientWidth, int clientHeight, int x, int y,
                 int& column, int& row) {
  if (!VORNShowsCells(width, height)) return false;
  const std::vector<int> xs = VORNCellBoundaries(clientWidth, width);
  const std::vector<int> ys = VORNCellBoundaries(clientHeight, height);
  // column and row are written only on a hit. With boundaries 0, 12, 25 the point x = 12 fits two
  // cells, and the first, column 0, wins.
  for (int i = 0; i < width; ++i) {
    if (x < xs[i] || x > xs[i + 1]) continue;
    for (int j = 0; j < height; ++j)
      if (y >= ys[j] && y <= ys[j + 1]) {
        column = i;
        row = j;
        return true;
      }
  }
  return false;
}

std::vector<SVORNColour> VORNComposeFillSwatch(int width, int height, SVORNColour colour,
                                               CVORNFillPattern const& pattern,
                                               SVORNColour background) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  const CVORNFillPattern solid(8, 8, true);
  // The fallback also keeps the remainders below from dividing by zero.
  CVORNFillPattern const& p = pattern.IsValid() ? pattern : solid;
  std::vector<SVORNColour> pixels(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool outline = x == 0 || y == 0 || x == width - 1 || y == height - 1;
      const bool set = outline || p.IsSet(x % p.Width(), y % p.Height());
      pixels[static_cast<size_t>(y) * width + x] = set ? colour : background;
    }
  return pixels;
}

SVORNColour VORNSwatchBackground(bool useViewBackground, SVORNColour const* frameBackground) {
  if (useViewBackground && frameBackground != nullptr) return *frameBackground;
  return {255, 255, 255, true};
}
