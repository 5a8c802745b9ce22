// The arithmetic of the attached windows over one fixture: a document box (0, 0)-(80, 80),
// which the 2.5 % margin widens to -2..82, an overview of 168 x 168 and a view whose full
// canvas is 672 x 672.

#include <gtest/gtest.h>

#include "attached_rules.h"
#include "drawing_range.h"

namespace {

// The engine's fit of the margin box -2..82 into a w x h canvas, and its inverse.
SVORNFitTransform FitOfMarginBox(double w, double h) {
  const double t = 1.0 / std::max(84.0 / w, 84.0 / h);
  return {t, (w - t * 80.0) * 0.5, -t, (h + t * 80.0) * 0.5};
}
SVORNFitTransform Inverse(SVORNFitTransform const& f) {
  return {1.0 / f.scaleX, -f.offsetX / f.scaleX, 1.0 / f.scaleY, -f.offsetY / f.scaleY};
}

const SVORNFitTransform kOverviewFit = FitOfMarginBox(168, 168);
const SVORNFitTransform kViewFit = FitOfMarginBox(672, 672);
const SVORNFitTransform kOverviewToView = VORNOverviewToView(Inverse(kOverviewFit), kViewFit);

TEST(AttachedRules, ViewRectangleOfTheVisibleWorld) {
  struct Case {
    double x0, y0, x1, y1;
    SVORNPixelRect expected;
  } const cases[] = {
      {-2, -2, 82, 82, {0, 0, 168, 168}},
      {18, 20, 60, 62, {40, 40, 124, 124}},
      // Corners given the other way round are ordered per axis.
      {60, 62, 18, 20, {40, 40, 124, 124}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << "," << c.x1 << "," << c.y1);
    EXPECT_EQ(VORNViewRectangle(kOverviewFit, c.x0, c.y0, c.x1, c.y1), c.expected);
  }
}

TEST(AttachedRules, OverviewToViewPanAndZoom) {
  EXPECT_DOUBLE_EQ(kOverviewToView.scaleX, 4.0);
  EXPECT_NEAR(kOverviewToView.offsetX, 0.0, 1e-9);
  EXPECT_DOUBLE_EQ(kOverviewToView.scaleY, 4.0);
  EXPECT_NEAR(kOverviewToView.offsetY, 0.0, 1e-9);
  EXPECT_EQ(VORNPanDelta(kOverviewToView, 10, -5), (SVORNCanvasPoint{40, -20}));
  EXPECT_EQ(VORNZoomBoxToView(kOverviewToView, 40, 40, 124, 124),
            (SVORNPixelRect{160, 160, 496, 496}));
  // A fraction of a full-canvas pixel truncates toward zero on both sides of the origin.
  const SVORNFitTransform m{0.75, 3.0, 0.75, -3.0};
  EXPECT_EQ(VORNPanDelta(m, 1, -1), (SVORNCanvasPoint{0, 0}));
  EXPECT_EQ(VORNPanDelta(m, 3, -3), (SVORNCanvasPoint{2, -2}));
  // Absurd values are clamped, not undefined.
  const SVORNFitTransform huge{1e300, 0, 1e300, 0};
  EXPECT_EQ(VORNPanDelta(huge, 1, -1), (SVORNCanvasPoint{1073741824, -1073741824}));
}

TEST(AttachedRules, DragStartFollowsTheRectangleAsFarAsTheViewMoved) {
  // Asked: 10 overview pixels (40 full-canvas pixels); the view stopped after 4, so the
  // rectangle moved by 1 and so does the drag start.
  const SVORNPixelRect before{40, 40, 124, 124}, after{41, 40, 125, 124};
  EXPECT_EQ(VORNDragStartAfterPan({100, 50}, before, after), (SVORNCanvasPoint{101, 50}));
  // A view that did not move at all keeps the start where it was.
  EXPECT_EQ(VORNDragStartAfterPan({100, 50}, before, before), (SVORNCanvasPoint{100, 50}));
}

TEST(AttachedRules, RectangleCasesAndZoomBox) {
  struct Case {
    SVORNPixelRect r;
    eVORNViewRectangleCase expected;
  } const cases[] = {
      {{5, 7, 5, 7}, eVORNViewRectangleCase::Dot},
      {{5, 7, 5, 9}, eVORNViewRectangleCase::VerticalLine},
      {{5, 7, 9, 7}, eVORNViewRectangleCase::HorizontalLine},
      {{5, 7, 9, 8}, eVORNViewRectangleCase::Rectangle},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(testing::Message() << c.r.x1 << "," << c.r.y1 << "," << c.r.x2 << "," << c.r.y2);
    EXPECT_EQ(VORNViewRectangleCaseOf(c.r), c.expected);
  }
  // A one-pixel drag gives a 2 x 2 box, whichever way it went.
  EXPECT_EQ(VORNZoomBoxOfDrag({10, 10}, {11, 11}), (SVORNPixelRect{10, 10, 12, 12}));
  EXPECT_EQ(VORNZoomBoxOfDrag({11, 11}, {10, 10}), (SVORNPixelRect{10, 10, 12, 12}));
}

TEST(AttachedRules, OpenersSizesAndPositions) {
  EXPECT_EQ(VORNBirdsEyeOpenerSize(500, 300), (SVORNCanvasPoint{200, 166}));
  EXPECT_EQ(VORNMagnifyWindowOpenerSize(500, 300), (SVORNCanvasPoint{200, 140}));
  // Truncated, not rounded.
  EXPECT_EQ(VORNBirdsEyeOpenerSize(504, 304), (SVORNCanvasPoint{201, 167}));
  EXPECT_EQ(VORNOpenerPosition(true, 10, 20, 150), (SVORNCanvasPoint{10, 170}));
  EXPECT_EQ(VORNOpenerPosition(false, 10, 20, 150), (SVORNCanvasPoint{0, 0}));
}

TEST(AttachedRules, GlassCornerAreaAndCanvasOffset) {
  struct Case {
    int32_t side;
    double scale;
  } const cases[] = {{200, 5.0}, {201, 201.0 / 40.0}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.side);
    EXPECT_EQ(VORNGlassCorner(500, 400, c.side), (SVORNCanvasPoint{400, 300}));
    // The engine's area for the glass: 20 view pixels either side of the anchor, enlarged.
    SVORNRangeInput in;
    in.target = VORN_TARGET_MAGNIFY_GLASS;
    in.width = in.height = c.side;
    in.hasView = true;
    in.anchorX = 300;
    in.anchorY = 200;
    in.savedCanvasWidth = in.savedCanvasHeight = 672;
    in.zoom = 5.0;
    const SVORNRangeResult r = VORNComputeDrawingRange(in);
    ASSERT_TRUE(r.draw);
    EXPECT_EQ(r.fullWidth, int32_t(672 * c.scale));
    EXPECT_EQ(r.x0, int32_t(280 * c.scale));
    EXPECT_EQ(r.x1, int32_t(320 * c.scale));
  }
  EXPECT_EQ(VORNGlassCanvasOffset(202, 202, 200, 200), (SVORNCanvasPoint{-1, -1}));
  EXPECT_EQ(VORNGlassCanvasOffset(200, 200, 200, 200), (SVORNCanvasPoint{0, 0}));
  // An odd border total truncates toward zero.
  EXPECT_EQ(VORNGlassCanvasOffset(203, 201, 200, 200), (SVORNCanvasPoint{-1, 0}));
}

TEST(AttachedRules, MagnifierCentreIsTruncatedAndClamped) {
  EXPECT_EQ(VORNWorldToCanvasPixel(kViewFit, 10.9, 10.9), (SVORNCanvasPoint{103, 568}));
  EXPECT_EQ(VORNWorldToCanvasPixel(kViewFit, 1e300, -1e300),
            (SVORNCanvasPoint{1073741824, 1073741824}));
}

}  // namespace
