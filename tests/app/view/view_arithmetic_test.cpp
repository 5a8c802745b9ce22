// The view's navigation arithmetic without a display: the zoom to a rectangle with its bounds,
// and the rectangles of Zoom X2, Zoom 1/2, the wheel, panning and the zoom box.

#include "view_arithmetic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr int32_t kCw = 801;
constexpr int32_t kCh = 600;

SVORNPixelBox Fitted() { return VORNVisibleCorners(0, 0, kCw, kCh); }

struct SZoomCase {
  std::string name;
  SVORNPixelBox box;
  int32_t canvasWidth, canvasHeight, clientWidth, clientHeight;
  bool ok;
  SVORNZoomStep expected;
};

TEST(ViewArithmetic, ZoomToARectangle) {
  const std::vector<SZoomCase> cases = {
      {"zoom fit", {0, 0, kCw, kCh}, kCw, kCh, kCw, kCh, true, {kCw, kCh, 0, 0, 1.0}},
      {"zoom x2 box", {200, 150, 600, 450}, kCw, kCh, kCw, kCh, true, {1602, 1200, 400, 300, 0.5}},
      {"wheel box", {20, 20, 660, 500}, kCw, kCh, kCw, kCh, true, {1001, 750, 25, 25, 0.8}},
      {"one pixel drag box", {100, 100, 102, 101}, kCw, kCh, kCw, kCh, true,
       {320800, 240300, 40050, 39951, 2.0 / kCw}},
      // Narrower than the client area: centred across; near the left edge the offset clamps.
      {"centred", {400, 0, 500, 600}, kCw, kCh, kCw, kCh, true, {kCw, kCh, 50, 0, 1.0}},
      {"clamped to 0", {0, 0, 100, 600}, kCw, kCh, kCw, kCh, true, {kCw, kCh, 0, 0, 1.0}},
      {"x0 = x1", {10, 10, 10, 20}, kCw, kCh, kCw, kCh, false, {}},
      {"y0 = y1", {10, 10, 20, 10}, kCw, kCh, kCw, kCh, false, {}},
      {"inverted", {20, 10, 10, 20}, kCw, kCh, kCw, kCh, false, {}},
      {"client width 0", {0, 0, 10, 10}, kCw, kCh, 0, kCh, false, {}},
      {"client height negative", {0, 0, 10, 10}, kCw, kCh, kCw, -5, false, {}},
      // The new full canvas would be smaller than one pixel.
      {"box 10^9 x the canvas", {0, 0, 2000000000, 1000000000}, 2, 1, 2, 1, false, {}},
      // The new full canvas would pass 2^30 pixels.
      {"past 2^30", {0, 0, 1, 1}, 1 << 20, 1 << 20, 2000, 2000, false, {}},
  };
  for (SZoomCase const& c : cases) {
    SCOPED_TRACE(c.name);
    SVORNZoomStep out{7, 7, 7, 7, 7.0};
    ASSERT_EQ(VORNComputeZoom(c.box, c.canvasWidth, c.canvasHeight, c.clientWidth,
                              c.clientHeight, out),
              c.ok);
    if (!c.ok) {
      EXPECT_EQ(out.canvasWidth, 7);  // untouched
      EXPECT_EQ(out.scrollX, 7);
      continue;
    }
    EXPECT_EQ(out.canvasWidth, c.expected.canvasWidth);
    EXPECT_EQ(out.canvasHeight, c.expected.canvasHeight);
    EXPECT_EQ(out.scrollX, c.expected.scrollX);
    EXPECT_EQ(out.scrollY, c.expected.scrollY);
    EXPECT_DOUBLE_EQ(out.factor, c.expected.factor);
  }
}

TEST(ViewArithmetic, TheNavigationRectanglesAtTheFittedView) {
  EXPECT_EQ(VORNZoomInBox(Fitted(), kCw, kCh), (SVORNPixelBox{200, 150, 600, 450}));
  // Zoom 1/2 at the fit: the doubled area is the whole canvas, so the size stays.
  const SVORNPixelBox half = VORNZoomOutBox(Fitted(), kCw, kCh, kCw, kCh);
  EXPECT_EQ(half, (SVORNPixelBox{0, 0, kCw, kCh}));
  SVORNZoomStep step;
  ASSERT_TRUE(VORNComputeZoom(half, kCw, kCh, kCw, kCh, step));
  EXPECT_EQ(step.canvasWidth, kCw);
  EXPECT_EQ(step.canvasHeight, kCh);
  // Zoom 1/2 from a zoomed view in a corner: clamped on the near sides only.
  EXPECT_EQ(VORNZoomOutBox(VORNVisibleCorners(100, 50, kCw, kCh), kCw, kCh, 3204, 2400),
            (SVORNPixelBox{0, 0, 1301, 950}));

  EXPECT_EQ(VORNPanBox(Fitted(), 0, 0), Fitted());
  EXPECT_EQ(VORNPanBox(Fitted(), -30, 40), (SVORNPixelBox{-30, 40, kCw - 30, kCh + 40}));
  EXPECT_EQ(VORNDragBox(100, 100, 101, 100), (SVORNPixelBox{100, 100, 102, 101}));
  EXPECT_EQ(VORNDragBox(50, 60, 40, 30), (SVORNPixelBox{40, 30, 51, 61}));
}

TEST(ViewArithmetic, TheWheelMakesOneStepAboutThePointer) {
  struct SWheel {
    std::string name;
    int rotation;
    bool inverse;
    bool ok;
    SVORNPixelBox box;
  };
  const std::vector<SWheel> cases = {
      {"in", -120, false, true, {20, 20, 660, 500}},
      {"three notches in", -360, false, true, {20, 20, 660, 500}},
      {"inverse setting turns a positive rotation in", 120, true, true, {20, 20, 660, 500}},
      // Zooming out at the fit clamps to the canvas on every side.
      {"out", 120, false, true, {0, 0, kCw, kCh}},
      {"zero", 0, false, false, {}},
      {"zero inverse", 0, true, false, {}},
  };
  for (SWheel const& c : cases) {
    SCOPED_TRACE(c.name);
    SVORNPixelBox out{1, 1, 1, 1};
    ASSERT_EQ(VORNWheelBox(c.rotation, c.inverse, 100, 100, Fitted(), kCw, kCh, out), c.ok);
    const SVORNPixelBox untouched{1, 1, 1, 1};
    EXPECT_EQ(out, c.ok ? c.box : untouched);
  }
  // The wheel step's rectangle gives the recorded scroll (25, 25), which is 2 units of 10.
  SVORNPixelBox box;
  ASSERT_TRUE(VORNWheelBox(-1, false, 100, 100, Fitted(), kCw, kCh, box));
  SVORNZoomStep step;
  ASSERT_TRUE(VORNComputeZoom(box, kCw, kCh, kCw, kCh, step));
  EXPECT_EQ(step.scrollX / 10, 2);
  EXPECT_EQ(step.scrollY / 10, 2);
}

TEST(ViewArithmetic, ZoomX2FromTheFitSucceedsTwentyTimesThenStops) {
  int32_t w = kCw, h = kCh;
  int32_t sx = 0, sy = 0;
  int steps = 0;
  for (; steps < 25; ++steps) {
    const SVORNPixelBox box = VORNZoomInBox(VORNVisibleCorners(sx, sy, kCw, kCh), kCw, kCh);
    SVORNZoomStep step;
    if (!VORNComputeZoom(box, w, h, kCw, kCh, step)) break;
    // Every position stays a valid 32-bit device value.
    EXPECT_GE(step.scrollX, 0);
    EXPECT_LE(step.scrollX, 1 << 30);
    w = step.canvasWidth;
    h = step.canvasHeight;
    sx = step.scrollX / 10 * 10;
    sy = step.scrollY / 10 * 10;
  }
  EXPECT_EQ(steps, 20);
  EXPECT_EQ(w, 839909376);
  EXPECT_EQ(int64_t(w), int64_t(kCw) << 20);
}

TEST(ViewArithmetic, ACanvasOutOfRangeChangesNothing) {
  SVORNZoomStep out;
  // Corners far apart at the ends of the 32-bit range still give a finite factor; the bound on
  // the new canvas refuses them.
  EXPECT_FALSE(VORNComputeZoom({INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, kCw, kCh, 1, 1, out));
  EXPECT_FALSE(VORNComputeZoom({0, 0, 1, 1}, 0, kCh, kCw, kCh, out));  // W' < 1
}

// The client area stays on the canvas: the scroll position the window keeps after a pan or a
// box near the far edges is the last one that still fills the client, never past it (the
// toolkit would let it run on); the zoom's own step keeps the position as computed.
TEST(ViewArithmetic, TheScrollPositionStopsWhereTheClientStillFillsTheCanvas) {
  struct SCase {
    const char* name;
    SVORNPixelBox box;
    int32_t canvasWidth, canvasHeight;
    int32_t computedX, computedY;
    int32_t keptX, keptY;
  } const cases[] = {
      // Panned by 300 past the right edge of a 2000 x 1600 canvas, and by 100 past the bottom.
      {"pan past the far edges", VORNPanBox({1400, 1100, 1900, 1500}, 300, 200), 2000, 1600, 1700,
       1300, 1500, 1200},
      {"pan inside", VORNPanBox({1400, 1100, 1900, 1500}, 50, 50), 2000, 1600, 1450, 1150, 1450,
       1150},
      // A tall box at the right edge: the new canvas is the client's size, so nothing scrolls.
      {"box at the edge", {950, 0, 1000, 800}, 1000, 800, 238, 0, 0, 0},
      {"pan before the near edges", VORNPanBox({100, 100, 600, 500}, -300, -300), 2000, 1600, 0, 0,
       0, 0},
  };
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.name);
    SVORNZoomStep step;
    ASSERT_TRUE(VORNComputeZoom(c.box, c.canvasWidth, c.canvasHeight, 500, 400, step));
    EXPECT_EQ(step.scrollX, c.computedX);
    EXPECT_EQ(step.scrollY, c.computedY);
    EXPECT_EQ(VORNScrollWithinRange(step.scrollX, step.canvasWidth, 500), c.keptX);
    EXPECT_EQ(VORNScrollWithinRange(step.scrollY, step.canvasHeight, 400), c.keptY);
  }
  // A canvas smaller than the client keeps position 0; extreme values stay in range.
  EXPECT_EQ(VORNScrollWithinRange(50, 300, 500), 0);
  EXPECT_EQ(VORNScrollWithinRange(-7, 3000, 500), 0);
  EXPECT_EQ(VORNScrollWithinRange(INT32_MAX, INT32_MAX, INT32_MIN + 1), INT32_MAX);
}

TEST(ViewArithmetic, TheVisibleWorldRectangleTakesTheBottomEdgeAsYmin) {
  // Device to world of a view with 2 px per unit, y up, the world origin at device (10, 400).
  const SVORNFitTransform toWorld{0.5, -5.0, -0.5, 200.0};
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  VORNVisibleWorldRect(toWorld, VORNVisibleCorners(10, 0, 200, 400), xmin, ymin, xmax, ymax);
  EXPECT_DOUBLE_EQ(xmin, 0.0);
  EXPECT_DOUBLE_EQ(xmax, 100.0);
  EXPECT_DOUBLE_EQ(ymin, 0.0);
  EXPECT_DOUBLE_EQ(ymax, 200.0);
}

}  // namespace
