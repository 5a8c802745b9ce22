// The logical functions, bit by bit.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "raster_test_util.h"

using namespace raster_test;

namespace {

// One pixel of dest, a DrawPoint in src under the function.
uint32_t PointResult(uint32_t dest, uint32_t src, int32_t function) {
  // A single pixel holds dest, so the value read back is the function applied to exactly one dest
  // and one src, with no shape involved. The stipple span test further down uses this as its
  // reference.
  CVORNRasterSurface s;
  s.Create(1, 1);
  s.Fill(dest);
  s.SetLogicalFunction(function);
  s.SetPen({SVORNColour::FromPixel(src), 1, VORN_PEN_SOLID});
  s.DrawPoint(0, 0);
  return s.Pixels()[0];
}

}  // namespace

// Each row gives a function, the pixel before, the pen colour and the pixel after. For XOR,
// 0xF00FAA with 0xFFFF00 gives 0x0FF0AA channel by channel. INVERT takes no notice of the pen:
// 0x123456 becomes 0xEDCBA9 under black, and 0xEDCBA9 goes back under white. The top byte must
// stay 0 there, so the inversion covers 24 bits only.
TEST(RasterOps, FunctionsOnOnePixel) {
  struct Case {
    int32_t function;
    uint32_t dest, src, expected;
  } const cases[] = {
      {VORN_COPY, 0x0A141E, 0xC86432, 0xC86432},  {VORN_AND, 0xFFFFFF, 0x238E23, 0x238E23},
      {VORN_AND, 0xFF0000, 0x0000FF, 0x000000},   {VORN_OR, 0x000000, 0xFF0000, 0xFF0000},
      {VORN_OR, 0xFF0000, 0x0000FF, 0xFF00FF},    {VORN_XOR, 0xF00FAA, 0xFFFF00, 0x0FF0AA},
      {VORN_INVERT, 0x123456, 0x000000, 0xEDCBA9}, {VORN_INVERT, 0xEDCBA9, 0xFFFFFF, 0x123456},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(testing::Message() << c.function << std::hex << " " << c.dest << " " << c.src);
    EXPECT_EQ(PointResult(c.dest, c.src, c.function), c.expected);
  }
  // Unknown functions leave the one in force.
  CVORNRasterSurface s;
  s.Create(1, 1);
  s.SetLogicalFunction(VORN_OR);
  // OR is set once, before the loop, and not again inside it. A value wrongly taken over would
  // therefore fail its own round and the later ones too, and the first number printed is the
  // culprit.
  for (int32_t f : {0, 3, 4, 7, 13, 15, -1}) {
    s.SetLogicalFunction(f);
    EXPECT_EQ(s.GetLogicalFunction(), VORN_OR) << f;
  }
}

// The squares cover 0 to 5 and 4 to 9 on both axes, so they share pixels 4 and 5. At (5, 5) both
// colours meet: on white, AND gives 0xFF0000 and then 0x000000; on black, OR gives 0xFF0000 and
// then 0xFF00FF. The pixel (8, 1) lies in neither square and keeps the background.
TEST(RasterOps, OverlappingSquares) {
  struct Case {
    int32_t function;
    uint32_t background, overlap;
  } const cases[] = {{VORN_AND, 0xFFFFFF, 0x000000}, {VORN_OR, 0x000000, 0xFF00FF}};
  for (auto const& c : cases) {
    CVORNRasterSurface s;
    s.Create(10, 10);
    s.Fill(c.background);
    s.SetLogicalFunction(c.function);
    // Without an outline each pixel of a square is painted by the brush alone, so the expected
    // values need only one colour per square.
    s.SetPen({{}, 0, VORN_PEN_TRANSPARENT});
    s.SetBrush(SVORNBrush::Solid(SVORNColour::FromPixel(0xFF0000)));
    s.DrawRectangle(0, 0, 6, 6);
    s.SetBrush(SVORNBrush::Solid(SVORNColour::FromPixel(0x0000FF)));
    s.DrawRectangle(4, 4, 6, 6);
    EXPECT_EQ(s.Pixel(5, 5), c.overlap);
    EXPECT_EQ(s.Pixel(1, 1), c.background == 0 ? 0xFF0000u : 0xFF0000u);
    EXPECT_EQ(s.Pixel(8, 8), 0x0000FFu);
    EXPECT_EQ(s.Pixel(8, 1), c.background);
  }
}

namespace {

// Every call once with random arguments, pens, brushes, clip and origin.
void RandomPrimitive(CVORNRasterSurface& s, std::mt19937& rng) {
  // Both bounds are included. Each call advances the generator, so the whole scene follows from
  // the seed: adding, removing or moving a draw changes every later primitive, but two passes from
  // the same seed still make the same calls.
  auto coord = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // Only about one call in three sets a region below, so the previous one has to go first or it
  // would stay in force for the others. The sizes start at -2, which brings in empty and negative
  // regions.
  s.DestroyClippingRegion();
  s.SetDeviceOrigin(coord(-10, 10), coord(-10, 10));
  if (coord(0, 2) == 0) s.SetClippingRegion(coord(-5, 40), coord(-5, 40), coord(-2, 60), coord(-2, 60));
  const SVORNColour colour = SVORNColour::FromPixel(uint32_t(rng()) & 0xFFFFFF);
  const int penKind = coord(0, 3);
  // Kinds 2 and 3 both take a width from 2 to 7, so half of the pens are wide, a quarter have
  // width 0 and a quarter width 1. One pen in six is transparent whatever its width.
  s.SetPen({colour, penKind == 0 ? 0 : penKind == 1 ? 1 : coord(2, 7),
            coord(0, 5) == 0 ? VORN_PEN_TRANSPARENT : VORN_PEN_SOLID});
  const uint8_t rows[8] = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(rng()),
                           uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
  switch (coord(0, 2)) {
    case 0: s.SetBrush(SVORNBrush::Solid(colour)); break;
    case 1: s.SetBrush(SVORNBrush::Stipple(colour, rows)); break;
    default: s.SetBrush(SVORNBrush::Transparent()); break;
  }
  SVORNPoint pts[7];
  const int n = coord(1, 7);
  // The range reaches past all four sides of the 61 x 53 surface that the caller uses, so shapes
  // lie partly or wholly outside it.
  for (int i = 0; i < n; ++i) pts[i] = {coord(-20, 80), coord(-20, 80)};
  switch (coord(0, 9)) {
    case 0: s.DrawPoint(pts[0].x, pts[0].y); break;
    // With n = 1 only pts[0] has been filled in; 1 % 1 is 0, so the end is the start again and no
    // unset point is read. For larger n the index is 1.
    case 1: s.DrawLine(pts[0].x, pts[0].y, pts[1 % n].x, pts[1 % n].y); break;
    case 2: s.DrawLines(n, pts, coord(-3, 3), coord(-3, 3)); break;
    case 3: s.DrawPolygon(n, pts, coord(-3, 3), coord(-3, 3), VORN_WINDING_RULE); break;
    case 4: s.DrawPolygon(n, pts, 0, 0, VORN_ODDEVEN_RULE); break;
    case 5: s.DrawRectangle(pts[0].x, pts[0].y, coord(-2, 50), coord(-2, 50)); break;
    case 6: s.DrawEllipse(pts[0].x, pts[0].y, coord(-2, 50), coord(-2, 50)); break;
    case 7: s.DrawArc(pts[0].x, pts[0].y, pts[1 % n].x, pts[1 % n].y, coord(0, 60), coord(0, 60)); break;
    case 8: s.DrawText("Hg", pts[0].x, pts[0].y); break;
    default: s.DrawRotatedText("Ab", pts[0].x, pts[0].y, coord(0, 359)); break;
  }
}

}  // namespace

// Both functions undo themselves: (d ^ s) ^ s is d, and inverting twice gives d. Their effects on
// a pixel also add up in any order, so the second pass need not run backwards. This holds only if
// a primitive touches the same pixels with the same colour whatever lies beneath; a blended edge
// would not cancel.
TEST(RasterOps, RandomPrimitivesDrawnTwiceRestoreTheBuffer) {
  for (int32_t function : {VORN_XOR, VORN_INVERT}) {
    SCOPED_TRACE(function);
    CVORNRasterSurface s;
    s.Create(61, 53);
    std::mt19937 fill(7);
    for (int i = 0; i < 61 * 53; ++i) s.Pixels()[i] = fill() & 0xFFFFFF;
    const std::vector<uint32_t> before(s.Pixels(), s.Pixels() + 61 * 53);
    SVORNFont font;
    font.pointSize = 9;
    s.SetFont(font);
    s.SetTextForeground({200, 10, 70, true});
    for (int pass = 0; pass < 2; ++pass) {
      // The generator starts again from the same seed in each pass, which is what makes the second
      // pass repeat the first call for call.
      std::mt19937 rng(1234);
      s.SetLogicalFunction(function);
      for (int i = 0; i < 1000; ++i) RandomPrimitive(s, rng);
      // The buffer must differ after one pass; otherwise a surface that draws nothing would pass
      // the final comparison.
      if (pass == 0) {
        EXPECT_NE(std::vector<uint32_t>(s.Pixels(), s.Pixels() + 61 * 53), before);
      }
    }
    EXPECT_EQ(std::vector<uint32_t>(s.Pixels(), s.Pixels() + 61 * 53), before);
    for (int i = 0; i < 61 * 53; ++i) ASSERT_EQ(s.Pixels()[i] >> 24, 0u);
  }
}

// A wide pen along one segment paints its rows as it makes them; along the segment there and
// back the two capsules go through the union of every row's spans. Both cover the same pixels,
// each once: under XOR any pixel painted twice or missed would show. Widths 2 to 9, every
// direction, ends inside and outside the clip.
TEST(RasterOps, AWidePenOnOneSegmentCoversWhatTheUnitedPathCovers) {
  // The first two pairs are one slanted segment in both directions, followed by steep, level and
  // upright ones. The sixth begins and ends outside the surface, and the last has equal ends, so
  // the pen has no direction to go by.
  const SVORNPoint ends[][2] = {{{10, 10}, {50, 30}}, {{50, 30}, {10, 10}}, {{20, 5}, {21, 45}},
                                {{5, 40}, {55, 40}},  {{30, 2}, {30, 48}}, {{-20, -9}, {70, 60}},
                                {{44, 7}, {9, 33}},   {{25, 25}, {25, 25}}};
  for (int width = 2; width <= 9; ++width)
    for (auto const& e : ends) {
      SCOPED_TRACE(testing::Message() << "width " << width << " from " << e[0].x << "," << e[0].y
                                      << " to " << e[1].x << "," << e[1].y);
      auto draw = [&](std::vector<SVORNPoint> const& path) {
        CVORNRasterSurface s;
        s.Create(60, 50);
        // The product is unsigned and wraps, so it is defined for every i. The factor is odd, so
        // the low 24 bits differ for every pixel here, and a pixel painted wrongly cannot pass for
        // its neighbour.
        for (int i = 0; i < 60 * 50; ++i) s.Pixels()[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
        s.SetLogicalFunction(VORN_XOR);
        s.SetClippingRegion(2, 1, 55, 46);
        s.SetPen({SVORNColour::FromPixel(0x5A3C0F), width, VORN_PEN_SOLID});
        s.DrawLines(int(path.size()), path.data());
        return std::vector<uint32_t>(s.Pixels(), s.Pixels() + 60 * 50);
      };
      EXPECT_TRUE(draw({e[0], e[1]}) == draw({e[0], e[1], e[0]}));
    }
}

// There are two checks for each function: a pixel under a clear pattern bit keeps its value, and a
// pattern of all ones paints just what a solid brush of the same colour paints.
TEST(RasterOps, StippleClearBitsStayAndFullPatternIsSolid) {
  const uint8_t pattern[8] = {0x00, 0x22, 0x55, 0x22, 0x00, 0x22, 0x55, 0x22};
  const uint8_t full[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  for (int32_t function : {VORN_COPY, VORN_INVERT, VORN_AND, VORN_OR, VORN_XOR}) {
    SCOPED_TRACE(function);
    CVORNRasterSurface s, solid;
    for (auto* t : {&s, &solid}) {
      t->Create(19, 17);
      for (int i = 0; i < 19 * 17; ++i) t->Pixels()[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
      t->SetLogicalFunction(function);
      t->SetPen({{}, 0, VORN_PEN_TRANSPARENT});
      t->SetDeviceOrigin(2, -3);
    }
    const std::vector<uint32_t> before(s.Pixels(), s.Pixels() + 19 * 17);
    s.SetBrush(SVORNBrush::Stipple({12, 200, 99, true}, pattern));
    const SVORNPoint tri[3] = {{-2, 3}, {15, 0}, {6, 18}};
    s.DrawPolygon(3, tri);
    for (int y = 0; y < 17; ++y)
      for (int x = 0; x < 19; ++x) {
        // The origin (2, -3) is taken off again, because the pattern is anchored to logical
        // coordinates. Device (0, 0) is logical (-2, 3): -2 & 7 is 6, so bit 1 of row 3 (0x22)
        // decides, and it is set. The leftmost pixel of a row is bit 7.
        const int lx = x - 2, ly = y + 3;
        if (!((pattern[ly & 7] >> (7 - (lx & 7))) & 1)) {
          EXPECT_EQ(s.Pixel(x, y), before[size_t(y) * 19 + x]) << x << "," << y;
        }
      }
    s.SetBrush(SVORNBrush::Stipple({12, 200, 99, true}, full));
    solid.SetBrush(SVORNBrush::Solid({12, 200, 99, true}));
    s.Create(19, 17);
    solid.Create(19, 17);
    // Both surfaces start again from one flat colour and the same state, so any difference in the
    // final comparison comes from the brush.
    for (auto* t : {&s, &solid}) {
      t->Fill(0x5A5A5A);
      t->SetLogicalFunction(function);
      t->SetPen({{}, 0, VORN_PEN_TRANSPARENT});
    }
    s.SetBrush(SVORNBrush::Stipple({12, 200, 99, true}, full));
    solid.SetBrush(SVORNBrush::Solid({12, 200, 99, true}));
    s.DrawPolygon(3, tri);
    solid.DrawPolygon(3, tri);
    s.DrawEllipse(1, 1, 15, 9);
    solid.DrawEllipse(1, 1, 15, 9);
    EXPECT_EQ(std::vector<uint32_t>(s.Pixels(), s.Pixels() + 19 * 17),
              std::vector<uint32_t>(solid.Pixels(), solid.Pixels() + 19 * 17));
  }
}

// Spans of every length from 1 (painted in place) to 40 (through the span kernels) at every
// phase of the pattern, under each function: a pixel whose bit is set is what one point of the
// brush's colour makes of it, any other stays, and a row of all ones paints every pixel.
TEST(RasterOps, StippleSpansOfEveryLengthAndPhase) {
  const uint8_t pattern[8] = {0x81, 0xFF, 0x5A, 0x00, 0x3C, 0xFF, 0x01, 0x80};
  const SVORNColour colour{12, 200, 99, true};
  // The lowest row starts at x = 8 and its longest span ends before 48, so the surface edge cuts
  // no span and there are pixels to the right that would show one running too far. Eight rows use
  // each pattern row once.
  constexpr int kWidth = 56, kHeight = 8;
  for (int32_t function : {VORN_COPY, VORN_INVERT, VORN_AND, VORN_OR, VORN_XOR}) {
    for (int length = 1; length <= 40; ++length) {
      SCOPED_TRACE(::testing::Message() << "function " << function << ", length " << length);
      CVORNRasterSurface s;
      s.Create(kWidth, kHeight);
      for (int i = 0; i < kWidth * kHeight; ++i) s.Pixels()[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
      const std::vector<uint32_t> before(s.Pixels(), s.Pixels() + kWidth * kHeight);
      s.SetLogicalFunction(function);
      s.SetPen({{}, 0, VORN_PEN_TRANSPARENT});
      s.SetBrush(SVORNBrush::Stipple(colour, pattern));
      // Row y starts at x = y + 1: the eight rows meet the pattern at eight phases.
      for (int y = 0; y < kHeight; ++y) s.DrawRectangle(y + 1, y, length, 1);
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          const uint32_t was = before[size_t(y) * kWidth + x];
          const bool inside = x >= y + 1 && x < y + 1 + length;
          // No origin is set, so x itself gives the bit. In row 0 (0x81) a span of length 8 covers
          // x = 1 to 8 and paints only 7, which is bit 0, and 8, which is bit 7 of the next
          // repeat.
          const bool set = (pattern[y] >> (7 - (x & 7))) & 1;
          const uint32_t expected =
              inside && set ? PointResult(was, colour.Pixel(), function) : was;
          // The first wrong pixel ends the test, as one faulty span would otherwise report a long
          // run of failures.
          ASSERT_EQ(s.Pixel(x, y), expected) << x << "," << y;
        }
    }
  }
}

// A swap exchanges the pixel memory itself, sizes with it, and leaves each surface drawable
// over its whole new size.
TEST(RasterSurfaceSwap, ExchangesPixelsWithoutACopy) {
  CVORNRasterSurface a, b;
  ASSERT_TRUE(a.Create(4, 3));
  a.Fill(0x112233);
  // The region is there to be left behind: after the swap b draws at (3, 2), the last pixel of the
  // 4 x 3 memory, which a clip of one pixel carried over from a would hide.
  a.SetClippingRegion(0, 0, 1, 1);
  uint32_t const* memory = a.Pixels();
  a.Swap(b);
  EXPECT_EQ(a.Pixels(), nullptr);
  EXPECT_EQ(a.Width(), 0);
  // The same address shows that the memory changed hands; a copy would give equal pixels at
  // another address. b held nothing before, so a ends with a null pointer and width 0.
  EXPECT_EQ(b.Pixels(), memory);
  EXPECT_EQ(b.Width(), 4);
  EXPECT_EQ(b.Height(), 3);
  EXPECT_EQ(b.Pixel(3, 2), 0x112233u);
  b.SetPen(SVORNPen{{1, 2, 3, true}, 1, VORN_PEN_SOLID});
  b.DrawPoint(3, 2);
  EXPECT_EQ(b.Pixel(3, 2), 0x010203u);
}
