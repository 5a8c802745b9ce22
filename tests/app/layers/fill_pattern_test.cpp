// The fill-pattern model: the standard patterns, row bytes and pixels, the editor's cells and the
// swatch pixels.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "fill_pattern.h"
#include "layer_palette.h"

namespace {

using Rows = std::array<uint8_t, 8>;

// Tests the pattern model on plain values, without a window or bitmap. Patterns come from
// Standard, FromRows, FromPixels or a size, and are read back through IsSet or ToRows; the later
// tests cover cell geometry, mouse hits and composed swatch pixels. RowsOf returns an array that
// compares by value, where raw arrays would compare by address. It suits 8 x 8 patterns only,
// since ToRows refuses other sizes and the test then fails.
Rows RowsOf(CVORNFillPattern const& p) {
  uint8_t rows[8] = {};
  EXPECT_TRUE(p.ToRows(rows));
  Rows r;
  std::copy(std::begin(rows), std::end(rows), r.begin());
  return r;
}

TEST(FillPatternTest, TheTwelveStandardPatterns) {
  const Rows table[12] = {
      {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
      {0x00, 0x22, 0x55, 0x22, 0x00, 0x22, 0x55, 0x22},
      {0xE0, 0xA0, 0xE0, 0x00, 0x0E, 0x0A, 0x0E, 0x00},
      {0x00, 0x3C, 0x42, 0x42, 0x42, 0x42, 0x3C, 0x00},
      {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},
      {0x00, 0x55, 0x00, 0x55, 0x00, 0x55, 0x00, 0x55},
      {0x88, 0x88, 0x44, 0x44, 0x22, 0x22, 0x11, 0x11},
      {0x88, 0x44, 0x22, 0x11, 0x11, 0x22, 0x44, 0x88},
      {0xC0, 0x30, 0x0C, 0x03, 0xC0, 0x30, 0x0C, 0x03},
      {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11},
      {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88},
      {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
  };
  for (int k = 0; k < 12; ++k) {
    SCOPED_TRACE(k);
    CVORNFillPattern const p = CVORNFillPattern::Standard(k);
    EXPECT_EQ(p.Width(), 8);
    EXPECT_EQ(p.Height(), 8);
    EXPECT_EQ(RowsOf(p), table[k]);
    if (k >= 1 && k <= 10) {  // the drawing engine's default patterns 0 to 9, the same table
      uint8_t engine[8];
      // The engine's numbering is one lower, so k = 4 is compared with its pattern 3. Empty (0)
      // and solid (11) are left out of this comparison.
      VORNStandardPattern(k - 1, engine);
      EXPECT_EQ(RowsOf(p), (Rows{engine[0], engine[1], engine[2], engine[3], engine[4],
                                 engine[5], engine[6], engine[7]}));
    }
  }
  // From 12 upwards the index wraps by remainder: 16 gives 4 and 23 gives 11. Negative ones do not
  // wrap but all give 11, where a true modulo would turn -5 into 7.
  const struct {
    int k;
    int same;
  } wrapped[] = {{12, 0}, {23, 11}, {16, 4}, {-1, 11}, {-12, 11}, {-5, 11}};
  for (auto const& w : wrapped) {
    SCOPED_TRACE(w.k);
    EXPECT_EQ(CVORNFillPattern::Standard(w.k), CVORNFillPattern::Standard(w.same));
  }
}

TEST(FillPatternTest, RowBytesAndGridBothWays) {
  // The high bit is the leftmost pixel: 0x80 sets x = 0 in row 0, and 0x01 sets x = 7 in row 1.
  // The rows are not symmetric, so a mirrored reading would fail.
  const uint8_t rows[8] = {0x80, 0x01, 0x00, 0xF0, 0x0F, 0x00, 0x00, 0xA5};
  CVORNFillPattern const p = CVORNFillPattern::FromRows(rows);
  const struct {
    int x, y;
    bool set;
  } pixels[] = {{0, 0, true},  {1, 0, false}, {7, 1, true},  {6, 1, false}, {0, 3, true},
                {3, 3, true},  {4, 3, false}, {4, 4, true},  {3, 4, false}, {0, 7, true},
                {1, 7, false}, {2, 7, true},  {7, 7, true},  {-1, 0, false}, {8, 0, false}};
  // The last two entries lie outside the pattern, at x = -1 and x = 8, and must read as clear.
  for (auto const& c : pixels) EXPECT_EQ(p.IsSet(c.x, c.y), c.set) << c.x << "," << c.y;
  EXPECT_EQ(RowsOf(p), (Rows{0x80, 0x01, 0x00, 0xF0, 0x0F, 0x00, 0x00, 0xA5}));

  uint8_t out[8];
  // Eight bytes can hold only 8 x 8 pixels, so a larger pattern and one without a size are both
  // refused.
  EXPECT_FALSE(CVORNFillPattern(16, 16, true).ToRows(out));
  EXPECT_FALSE(CVORNFillPattern().ToRows(out));
}

TEST(FillPatternTest, APixelIsSetExactlyWhenOpaqueWhite) {
  const struct {
    SVORNPatternPixel pixel;
    bool set;
  } cases[] = {
      {{255, 255, 255, false}, true},  {{254, 255, 255, false}, false},
      {{255, 255, 254, false}, false}, {{255, 255, 255, true}, false},  // under the mask, alpha 0
      {{0, 0, 0, false}, false},       {{128, 128, 128, false}, false},
      {{255, 0, 0, false}, false},
  };
  for (auto const& c : cases) {
    // A 1 x 1 pattern isolates the rule for one pixel. The last argument is the mask flag, which
    // is separate from the pixel's own transparent field.
    CVORNFillPattern const p = CVORNFillPattern::FromPixels(1, 1, {c.pixel}, false);
    EXPECT_EQ(p.IsSet(0, 0), c.set) << int(c.pixel.r) << " " << c.pixel.transparent;
  }
  // Too few pixels for the size reads as no pattern.
  EXPECT_FALSE(CVORNFillPattern::FromPixels(2, 2, {{255, 255, 255, false}}, false).IsValid());
}

TEST(FillPatternTest, EditsKeepTheSizeAndTheMask) {
  // A grey and a coloured pixel read as clear; the first toggle makes them set, the rest stays.
  std::vector<SVORNPatternPixel> pixels(8 * 8, {255, 255, 255, false});
  pixels[0] = {128, 128, 128, false};
  // Pixels are stored row by row, so index 9 is 1 * 8 + 1, the pixel at 1,1.
  pixels[9] = {0, 200, 0, false};
  CVORNFillPattern p = CVORNFillPattern::FromPixels(8, 8, pixels, true);
  EXPECT_TRUE(p.IsMasked());
  EXPECT_FALSE(p.IsSet(0, 0));
  EXPECT_FALSE(p.IsSet(1, 1));
  p.Toggle(0, 0);
  EXPECT_TRUE(p.IsSet(0, 0));
  // Toggling 0,0 must leave the coloured pixel clear; only the chosen pixel changes its state.
  EXPECT_FALSE(p.IsSet(1, 1));
  p.Toggle(0, 0);
  EXPECT_FALSE(p.IsSet(0, 0));

  CVORNFillPattern big(16, 16, false);
  big.SetAll(true);
  EXPECT_EQ(big, CVORNFillPattern(16, 16, true));
  big.SetAll(false);
  EXPECT_EQ(big.Width(), 16);
  EXPECT_EQ(big.Height(), 16);
  // The far corner shows that clearing reaches beyond the first 8 x 8 pixels.
  EXPECT_FALSE(big.IsSet(15, 15));
  // A standard pattern in place of a 16 x 16 one is 8 x 8.
  big = CVORNFillPattern::Standard(4);
  // Assignment replaces the size along with the pixels, unlike SetAll, which keeps it.
  EXPECT_EQ(big.Width(), 8);
  EXPECT_EQ(big.Height(), 8);
}

TEST(FillPatternTest, CellBoundariesFollowTheClientSize) {
  EXPECT_EQ(VORNCellBoundaries(161, 8), (std::vector<int>{0, 20, 40, 60, 80, 100, 120, 140, 160}));
  // Boundary i is i * (client - 1) / count rounded down, so the last line falls on the last pixel.
  // Here 149 / 8 is 18.625: boundary 1 is 18, boundary 2 is 37, and cells are 18 or 19 pixels
  // wide.
  EXPECT_EQ(VORNCellBoundaries(150, 8), (std::vector<int>{0, 18, 37, 55, 74, 93, 111, 130, 149}));
  // No columns gives an empty list, with no division by zero.
  EXPECT_TRUE(VORNCellBoundaries(150, 0).empty());
}

TEST(FillPatternTest, HitTest) {
  // A grid line belongs to the cell before it. With lines at 60 and 80, x = 60 is still column 2
  // and x = 61 is column 3. In the 150 pixel client the line is at 37, so 37 is column 1 and 38
  // column 2. A miss has 0, 0 as unused filler.
  const struct {
    int w, h, cw, ch, x, y;
    bool hit;
    int column, row;
  } cases[] = {
      {8, 8, 161, 161, 10, 10, true, 0, 0},
      {8, 8, 161, 161, 60, 30, true, 2, 1},     // on the line between columns 2 and 3
      {8, 8, 161, 161, 61, 30, true, 3, 1},
      {8, 8, 161, 161, 160, 90, true, 7, 4},    // on the right closing line
      {8, 8, 161, 161, 90, 160, true, 4, 7},    // on the bottom closing line
      {8, 8, 161, 161, 161, 90, false, 0, 0},   // outside
      {8, 8, 161, 161, -1, 90, false, 0, 0},
      {8, 8, 150, 150, 37, 37, true, 1, 1},
      {8, 8, 150, 150, 38, 149, true, 2, 7},
      {16, 16, 161, 161, 15, 15, true, 1, 1},   // pitch 10
      {7, 8, 161, 161, 10, 10, false, 0, 0},    // 7 or fewer pixels: no cell
      {8, 7, 161, 161, 10, 10, false, 0, 0},
      {0, 0, 161, 161, 10, 10, false, 0, 0},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " in " << c.cw << " at " << c.x
                                    << "," << c.y);
    // Starting from -1, which is no valid cell, proves that a hit writes both values. After a miss
    // they are not looked at.
    int column = -1, row = -1;
    ASSERT_EQ(VORNHitCell(c.w, c.h, c.cw, c.ch, c.x, c.y, column, row), c.hit);
    if (c.hit) {
      EXPECT_EQ(column, c.column);
      EXPECT_EQ(row, c.row);
    }
  }
}

constexpr SVORNColour kRed{255, 0, 0, true};
constexpr SVORNColour kWhite{255, 255, 255, true};
constexpr SVORNColour kBlack{0, 0, 0, true};

// Compares the three channels only; the fourth field plays no part.
bool Same(SVORNColour a, SVORNColour b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

TEST(FillPatternTest, SwatchPixels) {
  const int w = 30, h = 14;
  auto const solid = VORNComposeFillSwatch(w, h, kRed, CVORNFillPattern::Standard(11), kWhite);
  auto const invalid = VORNComposeFillSwatch(w, h, kRed, CVORNFillPattern(), kWhite);
  auto const empty = VORNComposeFillSwatch(w, h, kRed, CVORNFillPattern::Standard(0), kWhite);
  auto const lines = VORNComposeFillSwatch(w, h, kRed, CVORNFillPattern::Standard(8), kBlack);
  // Checked before the loop, which indexes all four results up to w * h - 1.
  ASSERT_EQ(solid.size(), size_t(w * h));
  const uint8_t rows8[8] = {0xC0, 0x30, 0x0C, 0x03, 0xC0, 0x30, 0x0C, 0x03};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      const size_t i = size_t(y * w + x);
      const bool outline = x == 0 || y == 0 || x == w - 1 || y == h - 1;
      EXPECT_TRUE(Same(solid[i], kRed));
      EXPECT_TRUE(Same(invalid[i], kRed));  // an invalid pattern draws solid
      EXPECT_TRUE(Same(empty[i], outline ? kRed : kWhite));
      // The pattern repeats from the swatch's corner. At 12,2 the shift is 7 - 4 = 3 and 0x0C >> 3
      // is 1, so the pixel is red; at 14,2 the shift is 1, the low bit of 6 is 0, and the
      // background shows.
      const bool set = outline || ((rows8[y % 8] >> (7 - x % 8)) & 1);
      EXPECT_TRUE(Same(lines[i], set ? kRed : kBlack));
    }
  // A zero or negative size still yields one pixel, so the result is never empty.
  EXPECT_EQ(VORNComposeFillSwatch(0, -3, kRed, CVORNFillPattern(), kWhite).size(), 1u);
}

TEST(FillPatternTest, SwatchBackground) {
  const SVORNColour frameBlack = kBlack;
  const SVORNColour frameBlue{0, 0, 200, true};
  // The frame colour counts only when useView is true and the pointer is not null; otherwise the
  // background is white. The blue entry shows that the colour is passed on rather than replaced by
  // a fixed black.
  const struct {
    bool useView;
    SVORNColour const* frame;
    SVORNColour expected;
  } cases[] = {
      {true, &frameBlack, kBlack}, {true, &frameBlue, frameBlue}, {false, &frameBlack, kWhite},
      {true, nullptr, kWhite},     {false, nullptr, kWhite},
  };
  for (auto const& c : cases) EXPECT_TRUE(Same(VORNSwatchBackground(c.useView, c.frame), c.expected));
}

}  // namespace
