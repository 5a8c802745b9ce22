/*
 * Checks a surface that records the calls made on it, both alone and in front of a real one.
 * Alone, it must log each drawing with its arguments and the pen, brush and function then in
 * force, and answer sizes and text extents by itself. In front of a raster surface it must pass
 * every call on, so that one scene drawn directly and through it leaves equal pixels.
 */
#include <gtest/gtest.h>

#include <vector>

#include "raster_test_util.h"
#include "recording_surface.h"

using namespace raster_test;

TEST(RecordingSurface, LogsCallsWithTheirState) {
  CVORNRecordingSurface rec;
  rec.SetSize(320, 200);
  const SVORNPen pen{{1, 2, 3, true}, 2, VORN_PEN_SOLID};
  const uint8_t rows[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const SVORNBrush brush = SVORNBrush::Stipple({9, 8, 7, true}, rows);
  rec.SetPen(pen);
  rec.SetBrush(brush);
  rec.SetLogicalFunction(VORN_OR);
  rec.SetLogicalFunction(99);
  const SVORNPoint pts[3] = {{1, 2}, {30, 4}, {5, 60}};
  rec.DrawPolygon(3, pts, 7, 8, VORN_WINDING_RULE);
  auto polys = rec.CallsNamed("DrawPolygon");
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_EQ(polys[0].args, (std::vector<int64_t>{3, 7, 8, VORN_WINDING_RULE}));
  EXPECT_EQ(polys[0].points, (std::vector<SVORNPoint>{{1, 2}, {30, 4}, {5, 60}}));
  EXPECT_EQ(polys[0].pen, pen);
  EXPECT_EQ(polys[0].brush, brush);
  // 99 is no known function, so OR is still in force when the polygon is drawn.
  EXPECT_EQ(polys[0].function, VORN_OR);
  EXPECT_EQ(rec.Calls().size(), 5u);
  int32_t w, h;
  rec.GetSize(w, h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 200);
  SVORNFont f;
  f.pointSize = 12;
  rec.SetFont(f);
  rec.GetTextExtent("abcd", w, h);
  // With no metrics set, a character counts as half the point size wide: 4 x 6 = 24. After
  // SetTextMetrics(5, 9) the font size no longer matters, and three characters give 15 x 9.
  EXPECT_EQ(w, 24);
  EXPECT_EQ(h, 12);
  rec.SetTextMetrics(5, 9);
  rec.GetTextExtent("abc", w, h);
  EXPECT_EQ(w, 15);
  EXPECT_EQ(h, 9);
  rec.DrawRotatedText("xy", 3, 4, 30.5);
  EXPECT_EQ(rec.Calls().back().text, "xy");
  EXPECT_EQ(rec.Calls().back().angle, 30.5);
}

TEST(RecordingSurface, ForwardingGivesTheSamePixels) {
  auto scene = [](CVORNDrawSurface& s) {
    s.SetDeviceOrigin(2, -1);
    s.SetClippingRegion(0, 0, 30, 25);
    s.SetLogicalFunction(VORN_XOR);
    s.SetPen({{0, 0, 255, true}, 3, VORN_PEN_SOLID});
    const uint8_t rows[8] = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
    s.SetBrush(SVORNBrush::Stipple({255, 0, 0, true}, rows));
    const SVORNPoint pts[4] = {{1, 1}, {25, 3}, {20, 22}, {3, 18}};
    s.DrawPolygon(4, pts, 0, 0, VORN_WINDING_RULE);
    s.DrawEllipse(4, 4, 12, 9);
    s.DrawArc(20, 10, 10, 20, 10, 10);
    s.SetPen({{0, 200, 0, true}, 1, VORN_PEN_SOLID});
    s.DrawLines(4, pts);
    s.DrawPoint(7, 7);
    s.DrawRectangle(2, 2, 5, 5);
  };
  CVORNRasterSurface direct, forwarded;
  Prepare(direct, 32, 28);
  Prepare(forwarded, 32, 28);
  scene(direct);
  CVORNRecordingSurface rec(&forwarded);
  scene(rec);
  EXPECT_EQ(std::vector<uint32_t>(direct.Pixels(), direct.Pixels() + 32 * 28),
            std::vector<uint32_t>(forwarded.Pixels(), forwarded.Pixels() + 32 * 28));
  EXPECT_EQ(rec.CountOf("DrawPolygon"), 1u);
  int32_t w, h;
  // No SetSize was made on the recorder, so the width comes from the surface behind it.
  rec.GetSize(w, h);
  EXPECT_EQ(w, 32);
}
