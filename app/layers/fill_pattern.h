#pragma once

#include <cstdint>
#include <vector>

#include "draw_surface.h"

// One pixel of a pattern picture as the toolkit hands it over: its colour and whether it is
// transparent (the mask colour, or alpha 0).
struct SVORNPatternPixel {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  bool transparent = false;
};

// A fill pattern: a width x height grid of set and clear pixels, row 0 on top. A pattern of
// 0 x 0 is no valid pattern. Pictures made from it hold white set pixels and black clear pixels;
// with a mask, the mask colour is black, so the transparent pixels are exactly the clear ones.
class CVORNFillPattern {
 public:
  CVORNFillPattern() = default;
  // A width x height pattern with every pixel set or every pixel clear; a size below 1 gives
  // the empty 0 x 0 pattern.
  CVORNFillPattern(int width, int height, bool set, bool masked = true);

  // The 8 x 8 pattern of the row-byte form: row 0 first, bit 7 the leftmost pixel, 1 set.
  static CVORNFillPattern FromRows(uint8_t const (&rows)[8]);
  // A pattern read from a picture of width x height pixels, row by row: a pixel is set exactly
  // when it is (255, 255, 255) and not transparent. masked tells whether the picture had a
  // transparent colour (kept, as black). Fewer pixels than the size gives the empty pattern.
  static CVORNFillPattern FromPixels(int width, int height,
                                     std::vector<SVORNPatternPixel> const& pixels, bool masked);
  // The fill-pattern editor's standard pattern k: 0 empty, 1 to 10 the drawing engine's default
  // patterns 0 to 9, 11 solid; k is taken modulo 12 and a negative k gives the solid pattern.
  static CVORNFillPattern Standard(int k);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool IsValid() const { return width_ > 0 && height_ > 0; }
  bool IsMasked() const { return masked_; }
  // False outside the pattern.
  bool IsSet(int x, int y) const;
  // Nothing outside the pattern.
  void Toggle(int x, int y);
  // Every pixel set or clear; the size stays.
  void SetAll(bool set);
  // The row-byte form of an 8 x 8 pattern; false for any other size.
  bool ToRows(uint8_t (&rows)[8]) const;

  bool operator==(CVORNFillPattern const&) const = default;

 private:
  int width_ = 0;
  int height_ = 0;
  bool masked_ = false;
  std::vector<uint8_t> set_;  // width x height, row by row
};

// The boundaries of cells pixel cells along a client extent of size pixels: trunc((size - 1) *
// i / cells) for i = 0..cells. Empty for cells below 1.
std::vector<int> VORNCellBoundaries(int size, int cells);

// The cell of a W x H pattern under the point (x, y) of a client area of clientWidth x
// clientHeight: the first cell, columns outer and rows inner, whose boundaries hold the point
// (both bounds inclusive, so a point on a grid line belongs to the cell on its left or above).
// False when the point lies in no cell, and for a pattern of 7 or fewer pixels in either
// direction, which the editor shows as an empty canvas.
bool VORNHitCell(int width, int height, int clientWidth, int clientHeight, int x, int y,
                 int& column, int& row);
// Whether the editor shows a grid of cells for a W x H pattern (both above 7).
bool VORNShowsCells(int width, int height);

// The pixels, row by row, of a width x height swatch of the pattern in colour: a 1-pixel outline
// in colour; inside it the pattern tiled from pixel (0, 0), which lies under the outline, set
// pixels in colour and clear ones in background. An invalid pattern draws as the solid one.
// A size below 1 is taken as 1.
std::vector<SVORNColour> VORNComposeFillSwatch(int width, int height, SVORNColour colour,
                                               CVORNFillPattern const& pattern,
                                               SVORNColour background);
// The background of a swatch's clear pixels: the view background of the main frame when asked
// for and the frame exists (frameBackground not null), white otherwise.
SVORNColour VORNSwatchBackground(bool useViewBackground, SVORNColour const* frameBackground);
