// The drawing range of targets 2 to 9 as a pure function, over the document box (0, 0)-(100, 50)
// with its margin.

#include "drawing_range.h"

#include <gtest/gtest.h>

namespace {

// The document box is 100 x 50 grown by a fortieth of each side, so 105 x 52.5 units; at 2 pixels
// per unit that gives the 210 x 105 full size of the box cases. The saved canvas of 300 x 200 is
// the base that the magnifier and screen-only cases scale.
SVORNRangeInput Input(int32_t target, int32_t rangeMode, int32_t w, int32_t h) {
  SVORNRangeInput in;
  in.target = target;
  in.geometry.rangeMode = rangeMode;
  in.width = w;
  in.height = h;
  in.hasDocumentBox = true;
  in.documentBox[0] = -2.5;
  in.documentBox[1] = -1.25;
  in.documentBox[2] = 102.5;
  in.documentBox[3] = 51.25;
  in.hasView = true;
  in.savedCanvasWidth = 300;
  in.savedCanvasHeight = 200;
  return in;
}

SVORNRangeInput WithBox(SVORNRangeInput in, double x0, double y0, double x1, double y1) {
  in.geometry.boxMinX = x0;
  in.geometry.boxMinY = y0;
  in.geometry.boxMaxX = x1;
  in.geometry.boxMaxY = y1;
  return in;
}

// On a 200 x 200 surface the canvas grows to 300 * 5 by 200 * 5 = 1500 x 1000 and the anchor moves
// to 500, so the range is 500 - 100 to 500 + 100 on both axes. The 5 x 5 surface expects half that
// zoom: 750 x 500 around 250.
SVORNRangeInput Magnifier(int32_t w, int32_t h) {
  SVORNRangeInput in = Input(VORN_TARGET_MAGNIFY_WINDOW, 2, w, h);
  in.anchorX = 100;
  in.anchorY = 100;
  in.zoom = 5;
  return in;
}

// With a saved client size of zero there is no screen area to scale, so the result falls back to
// the whole surface.
SVORNRangeInput ScreenBeforeTheFirstDrawing() {
  SVORNRangeInput in = Input(VORN_TARGET_PICTURE, 1, 210, 210);
  in.savedClientWidth = 0;
  in.savedClientHeight = 0;
  return in;
}

// In box mode the tighter axis sets the scale: the 60 x 20 box on 120 x 120 takes min(2, 6) = 2.
// The origin undoes the range's start and centres the rest, here y = 17 + (120 - 40) / 2 = 57. A
// box without width cannot give a scale and falls back to the whole surface.
TEST(DrawingRange, Table) {
  struct Case {
    char const* id;
    SVORNRangeInput in;
    int32_t fw, fh, x0, y0, x1, y1;
    bool setsOrigin;
    int32_t ox, oy;
  } const cases[] = {
      {"whole document", Input(VORN_TARGET_PICTURE, 2, 210, 210), 210, 210, 0, 0, 210, 210, false,
       0, 0},
      {"box = the margin box",
       WithBox(Input(VORN_TARGET_PICTURE, 3, 210, 210), -2.5, -1.25, 102.5, 51.25), 210, 105, 0,
       0, 210, 105, true, 0, 52},
      {"box across the left and top edges",
       WithBox(Input(VORN_TARGET_PICTURE, 3, 120, 120), -10, 40, 50, 60), 210, 105, -16, -17, 105,
       23, true, 16, 57},
      {"box fitted and centred on a landscape surface",
       WithBox(Input(VORN_TARGET_PICTURE, 3, 400, 105), -2.5, -1.25, 102.5, 51.25), 210, 105, 0,
       0, 210, 105, true, 95, 0},
      {"flat box", WithBox(Input(VORN_TARGET_PICTURE, 3, 210, 210), 5, 0, 5, 50), 210, 210, 0, 0,
       210, 210, false, 0, 0},
      {"magnifier", Magnifier(200, 200), 1500, 1000, 400, 400, 600, 600, true, -400, -400},
      {"magnifier widened", Magnifier(5, 5), 750, 500, 247, 247, 252, 252, true, -247, -247},
      {"screen only before the first drawing", ScreenBeforeTheFirstDrawing(), 210, 210, 0, 0, 210,
       210, false, 0, 0},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    const SVORNRangeResult r = VORNComputeDrawingRange(c.in);
    ASSERT_TRUE(r.draw);
    EXPECT_TRUE(r.fits);
    EXPECT_EQ(r.fullWidth, c.fw);
    EXPECT_EQ(r.fullHeight, c.fh);
    EXPECT_EQ(r.x0, c.x0);
    EXPECT_EQ(r.y0, c.y0);
    EXPECT_EQ(r.x1, c.x1);
    EXPECT_EQ(r.y1, c.y1);
    EXPECT_EQ(r.setsOrigin, c.setsOrigin);
    // Cases that set no origin carry zeros only as fillers, so these are not compared.
    if (c.setsOrigin) {
      EXPECT_EQ(r.originX, c.ox);
      EXPECT_EQ(r.originY, c.oy);
    }
  }
}

// Screen only scales the view's saved client area onto the surface and centres it.
TEST(DrawingRange, ScreenOnly) {
  SVORNRangeInput in = Input(VORN_TARGET_PICTURE, 1, 200, 100);
  in.savedClientWidth = 100;
  in.savedClientHeight = 80;
  in.clientStartX = 30;
  in.clientStartY = 10;
  in.clientEndX = 130;
  in.clientEndY = 90;
  const SVORNRangeResult r = VORNComputeDrawingRange(in);
  ASSERT_TRUE(r.draw);
  // s = min(2, 1.25)
  EXPECT_EQ(r.fullWidth, 375);
  // The saved canvas of 300 x 200 times 1.25; the client corners scale alike and drop their
  // fraction, as in 30 * 1.25 = 37.5 to 37.
  EXPECT_EQ(r.fullHeight, 250);
  EXPECT_EQ(r.x0, 37);
  EXPECT_EQ(r.y0, 12);
  EXPECT_EQ(r.x1, 162);
  EXPECT_EQ(r.y1, 112);
  // The scaled client is 125 wide on a surface of 200, so the spare 75 is halved; the height fills
  // the surface exactly and needs no such term.
  EXPECT_EQ(r.originX, -37 + (200 - 125) / 2);
  EXPECT_EQ(r.originY, -12);
  in.hasView = false;
  EXPECT_FALSE(VORNComputeDrawingRange(in).draw);
}

// A portrait surface: the screen is narrower than the surface in y and centred there, while x
// starts at the surface's edge.
TEST(DrawingRange, ScreenOnlyCentresTheNarrowDirection) {
  // The scale is min(100 / 100, 200 / 80) = 1, so the client coordinates carry over unchanged.
  SVORNRangeInput in = Input(VORN_TARGET_DEVICE_CONTEXT, 1, 100, 200);
  in.savedClientWidth = 100;
  in.savedClientHeight = 80;
  in.clientStartX = 30;
  in.clientStartY = 10;
  in.clientEndX = 130;
  in.clientEndY = 90;
  const SVORNRangeResult r = VORNComputeDrawingRange(in);
  ASSERT_TRUE(r.draw);
  EXPECT_TRUE(r.fits);
  EXPECT_EQ(r.originX, -30);
  EXPECT_EQ(r.originY, -10 + (200 - 80) / 2);
}

// Nothing is drawn without a view where one is needed, nor for an unknown target; absurd boxes
// give defined, clamped values.
TEST(DrawingRange, RefusalsAndClamps) {
  SVORNRangeInput m = Magnifier(200, 200);
  m.hasView = false;
  EXPECT_FALSE(VORNComputeDrawingRange(m).draw);
  // The view target is refused even though the input has a view.
  EXPECT_FALSE(VORNComputeDrawingRange(Input(VORN_TARGET_VIEW, 2, 10, 10)).draw);
  EXPECT_FALSE(VORNComputeDrawingRange(Input(42, 2, 10, 10)).draw);
  // About 1e302 pixels per unit across 1e300 units exceeds what a double can hold, so the clamp
  // must also cope with an overflowed product.
  SVORNRangeInput huge = WithBox(Input(VORN_TARGET_PICTURE, 3, 100, 100), 0, 0, 1e-300, 1e-300);
  huge.documentBox[2] = 1e300;
  const SVORNRangeResult r = VORNComputeDrawingRange(huge);
  ASSERT_TRUE(r.draw);
  EXPECT_EQ(r.fullWidth, 1 << 30);
  // Clamped: the placement is not the one asked for.
  EXPECT_FALSE(r.fits);
  // A full size just within the range fits; one just beyond does not.
  SVORNRangeInput edge = WithBox(Input(VORN_TARGET_PICTURE, 3, 1024, 1024), 0, 0, 1e-3, 1e-3);
  // The scale is 1024 / 1e-3 = 1,024,000 pixels per unit: 1000 units give 1.024e9, below 1 << 30
  // (about 1.074e9), while 1100 give about 1.126e9.
  edge.documentBox[0] = 0;
  edge.documentBox[2] = 1000.0;
  EXPECT_TRUE(VORNComputeDrawingRange(edge).fits);
  edge.documentBox[2] = 1100.0;
  EXPECT_FALSE(VORNComputeDrawingRange(edge).fits);
  SVORNRangeInput zoomless = Magnifier(200, 200);
  // A zoom of zero must still give a drawable range.
  zoomless.zoom = 0;
  EXPECT_TRUE(VORNComputeDrawingRange(zoomless).draw);
  SVORNRangeInput noBox = WithBox(Input(VORN_TARGET_PICTURE, 3, 50, 40), 0, 0, 10, 10);
  // Without a document box the requested box has nothing to be placed in, so the range is the
  // whole 50 x 40 surface.
  noBox.hasDocumentBox = false;
  const SVORNRangeResult whole = VORNComputeDrawingRange(noBox);
  EXPECT_EQ(whole.x1, 50);
  EXPECT_FALSE(whole.setsOrigin);
}

}  // namespace
