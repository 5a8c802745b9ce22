// Clip, device origin, extreme coordinates, inert surfaces and Blit.

#include <gtest/gtest.h>

#include <vector>

#include "raster_test_util.h"

using namespace raster_test;

namespace {

constexpr int32_t k30 = 1 << 30;

// The bounding rectangle [x0, x1) x [y0, y1) of the changed pixels; false when none changed.
bool ChangedBox(CVORNRasterSurface const& s, int& x0, int& y0, int& x1, int& y1) {
  x0 = y0 = 1 << 30;
  x1 = y1 = -1;
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x)
      if (s.Pixel(x, y) != kWhite) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x + 1);
        y1 = std::max(y1, y + 1);
      }
  return x1 >= 0;
}

}  // namespace

TEST(RasterClip, LogicalRegionUnderADeviceOrigin) {
  CVORNRasterSurface s;
  Prepare(s, 10, 10);
  s.SetDeviceOrigin(-3, -5);
  s.SetClippingRegion(4, 6, 5, 3);
  s.DrawRectangle(-100, -100, 300, 300);
  int x0, y0, x1, y1;
  ASSERT_TRUE(ChangedBox(s, x0, y0, x1, y1));
  EXPECT_EQ(Count(s, kBrush), 15);
  EXPECT_EQ(std::vector<int>({x0, y0, x1, y1}), std::vector<int>({1, 1, 6, 4}));
  // A second region intersects the first.
  Prepare(s, 10, 10);
  s.SetDeviceOrigin(-3, -5);
  s.SetClippingRegion(4, 6, 5, 3);
  s.SetClippingRegion(6, 7, 10, 10);
  s.DrawRectangle(-100, -100, 300, 300);
  ASSERT_TRUE(ChangedBox(s, x0, y0, x1, y1));
  EXPECT_EQ(std::vector<int>({x0, y0, x1, y1}), std::vector<int>({3, 2, 6, 4}));
  // An empty region clips everything; destroying the clip restores the whole surface.
  s.SetClippingRegion(0, 0, 0, 5);
  s.DrawRectangle(-100, -100, 300, 300);
  EXPECT_EQ(Count(s, kBrush), 6);
  s.DestroyClippingRegion();
  s.DrawRectangle(-100, -100, 300, 300);
  EXPECT_EQ(Count(s, kBrush), 100);
  // Clear ignores the clip and the function.
  s.SetClippingRegion(0, 0, 1, 1);
  s.SetLogicalFunction(VORN_XOR);
  s.SetBackground(SVORNBrush::Solid({1, 2, 3, true}));
  s.Clear();
  EXPECT_EQ(Count(s, 0x010203), 100);
  s.SetBackground(SVORNBrush::Transparent());
  s.Clear();
  EXPECT_EQ(Count(s, 0x010203), 100);
}

TEST(RasterClip, ExtremeCoordinates) {
  CVORNRasterSurface s;
  Prepare(s, 16, 12);
  const SVORNPoint huge[4] = {{-k30, -k30}, {k30, -k30 + 7}, {k30, k30}, {-k30 + 3, k30}};
  s.DrawPolygon(4, huge, 0, 0, VORN_WINDING_RULE);
  EXPECT_EQ(Count(s, kBrush), 16 * 12);
  // Offsets and origin past the range clamp instead of overflowing.
  Prepare(s, 16, 12);
  s.SetDeviceOrigin(2000000000, -2000000000);
  s.DrawPolygon(4, huge, 2000000000, -2000000000, VORN_ODDEVEN_RULE);
  Prepare(s, 16, 12);
  WithPen(s);
  s.DrawLine(-k30, 5, k30, 5);
  int x0, y0, x1, y1;
  ASSERT_TRUE(ChangedBox(s, x0, y0, x1, y1));
  EXPECT_EQ(std::vector<int>({x0, y0, x1, y1}), std::vector<int>({0, 5, 16, 6}));
  EXPECT_EQ(Count(s, kPen), 16);
  WithPen(s, 4);
  s.DrawLine(3, -k30, 3, k30);
  EXPECT_EQ(Count(s, kPen), 16 + 4 * 12 - 4);

  Prepare(s, 40, 30);
  WithPen(s, 1);
  s.SetClippingRegion(5, 5, 20, 10);
  const uint64_t before = s.ScanWork();
  s.DrawEllipse(-k30 / 2, 8, k30, k30);
  s.DrawArc(10, 10, 10, 10, 10, k30);
  WithPen(s, 9);
  s.DrawArc(10, 10, 10, 10, 10, k30);
  s.DrawEllipse(-k30, -k30, 2147483647, 2147483647);
  // Figures a billion pixels across cost what the 20 x 10 clip holds: a row and its pixels
  // (both halves of an arc's row) per call, not a walk along the figure.
  EXPECT_GT(s.ScanWork(), before);
  EXPECT_LE(s.ScanWork() - before, uint64_t(4 * (10 + 2 * 10 * 20)));
  ASSERT_TRUE(ChangedBox(s, x0, y0, x1, y1));
  EXPECT_GE(x0, 5);
  EXPECT_GE(y0, 5);
  EXPECT_LE(x1, 25);
  EXPECT_LE(y1, 15);
  EXPECT_EQ(Count(s, kBrush), 200);
}

TEST(RasterClip, InertSurfaces) {
  for (auto [w, h] : {std::pair{0, 0}, {-1, 5}, {40000, 10}, {10, 32768}, {32767, 32767}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    CVORNRasterSurface s;
    EXPECT_FALSE(s.Create(w, h));
    EXPECT_EQ(s.Width(), 0);
    EXPECT_EQ(s.Height(), 0);
    EXPECT_EQ(s.Pixels(), nullptr);
    const SVORNPoint p[3] = {{0, 0}, {5, 0}, {0, 5}};
    s.DrawPolygon(3, p);
    s.DrawLine(0, 0, 5, 5);
    s.DrawEllipse(0, 0, 5, 5);
    s.DrawArc(5, 0, 5, 0, 0, 0);
    s.DrawText("x", 0, 0);
    s.Clear();
    EXPECT_FALSE(s.WritePNG("/nonexistent/never.png"));
  }
  CVORNRasterSurface ok;
  EXPECT_TRUE(ok.Create(32767, 1));
}

TEST(RasterClip, Blit) {
  CVORNRasterSurface src, dst;
  src.Create(6, 5);
  for (int i = 0; i < 30; ++i) src.Pixels()[i] = uint32_t(0x010101 * (i + 1));
  // Partly outside both surfaces: only the common part moves.
  dst.Create(5, 4);
  dst.Fill(kWhite);
  EXPECT_TRUE(dst.Blit(-2, 2, 6, 5, &src, 1, -1, VORN_COPY));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) {
      const int sx = x + 2 + 1, sy = y - 2 - 1;
      const bool inside = x - (-2) < 6 && y - 2 >= 0 && sx < 6 && sy >= 0;
      EXPECT_EQ(dst.Pixel(x, y), inside ? src.Pixel(sx, sy) : kWhite) << x << "," << y;
    }
  // The destination clip and origin apply; the function is the blit's own.
  dst.Fill(0xFFFFFF);
  dst.SetDeviceOrigin(1, 0);
  dst.SetClippingRegion(0, 0, 2, 2);
  dst.SetLogicalFunction(VORN_OR);
  EXPECT_TRUE(dst.Blit(0, 0, 6, 5, &src, 0, 0, VORN_AND));
  EXPECT_EQ(dst.Pixel(0, 0), kWhite);
  EXPECT_EQ(dst.Pixel(1, 0), src.Pixel(0, 0));
  EXPECT_EQ(dst.Pixel(2, 1), src.Pixel(1, 1));
  EXPECT_EQ(dst.Pixel(3, 1), kWhite);
  EXPECT_FALSE(dst.Blit(0, 0, 6, 5, &src, 0, 0, 3));
  EXPECT_FALSE(dst.Blit(0, 0, 6, 5, nullptr, 0, 0, VORN_COPY));
  // The mask colour is skipped.
  dst.DestroyClippingRegion();
  dst.SetDeviceOrigin(0, 0);
  dst.Fill(0x777777);
  const uint32_t masked = src.Pixel(2, 0);
  EXPECT_TRUE(dst.Blit(0, 0, 5, 4, &src, 0, 0, VORN_COPY, true, SVORNColour::FromPixel(masked)));
  EXPECT_EQ(dst.Pixel(2, 0), 0x777777u);
  EXPECT_EQ(dst.Pixel(3, 0), src.Pixel(3, 0));
  // An overlapping self-blit reads the block before it writes.
  CVORNRasterSurface self;
  self.Create(6, 5);
  for (int i = 0; i < 30; ++i) self.Pixels()[i] = src.Pixels()[i];
  EXPECT_TRUE(self.Blit(1, 1, 5, 4, &self, 0, 0, VORN_COPY));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(self.Pixel(x, y), x >= 1 && y >= 1 ? src.Pixel(x - 1, y - 1) : src.Pixel(x, y));
  for (int i = 0; i < 30; ++i) self.Pixels()[i] = src.Pixels()[i];
  EXPECT_TRUE(self.Blit(0, 0, 5, 4, &self, 1, 1, VORN_XOR));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(self.Pixel(x, y), src.Pixel(x, y) ^ src.Pixel(x + 1, y + 1));
}
