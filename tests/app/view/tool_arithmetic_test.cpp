// The tool window's and the world drawing helpers' arithmetic without a display: the snap size,
// the overlay update table and the mapping of world points to pixels.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "view_arithmetic.h"

namespace {

// Mapped coordinates stop at 2^30 in either direction. The difference of two such values can still
// reach 2^31, one more than int32_t holds, so a subtraction has to be clamped again.
constexpr int32_t kLimit = int32_t(1) << 30;

TEST(ToolArithmetic, SnapSizeTakesTheLargerThresholdOnlyWhenTheEntityThresholdIsSet) {
  struct SCase {
    bool frame;
    int32_t snap, entity;
    double expected;
  };
  // With a frame, an entity threshold above zero competes with the snap size: 5 and 12 give 12, 8
  // and 3 give 8. Zero or a negative threshold leaves the snap size alone. Without a frame both
  // numbers are ignored and the result is 5.
  const std::vector<SCase> cases = {
      {true, 5, 0, 5}, {true, 5, 12, 12}, {true, 8, 3, 8}, {false, 8, 30, 5},
      {true, 0, 0, 0}, {true, 7, -4, 7},
  };
  for (SCase const& c : cases)
    EXPECT_EQ(VORNSnapSizePixels(c.frame, c.snap, c.entity), c.expected)
        << c.frame << " " << c.snap << " " << c.entity;
}

TEST(ToolArithmetic, OverlayTable) {
  struct SCase {
    // The flags rank from left to right: closing overrides the rest, and after a rendering wanted
    // alone decides. What is shown matters only on a plain repaint.
    bool closing, drawn, wanted, shown;
    eVORNOverlayAction expected;
  };
  const std::vector<SCase> cases = {
      // The repaint rows.
      {false, false, true, true, VORN_OVERLAY_RESTORE},
      {false, false, true, false, VORN_OVERLAY_MARKERS},
      {false, false, false, true, VORN_OVERLAY_RECAPTURE},
      {false, false, false, false, VORN_OVERLAY_NOTHING},
      // After a rendering the markers are found anew, or the picture is taken without them.
      {false, true, true, true, VORN_OVERLAY_MARKERS},
      {false, true, true, false, VORN_OVERLAY_MARKERS},
      {false, true, false, true, VORN_OVERLAY_RECAPTURE},
      {false, true, false, false, VORN_OVERLAY_RECAPTURE},
      // Closing always puts the clean picture back.
      {true, false, true, true, VORN_OVERLAY_RECAPTURE},
      {true, true, true, false, VORN_OVERLAY_RECAPTURE},
      {true, false, false, false, VORN_OVERLAY_RECAPTURE},
  };
  for (SCase const& c : cases)
    EXPECT_EQ(VORNOverlayAction(c.closing, c.drawn, c.wanted, c.shown), c.expected)
        << c.closing << c.drawn << c.wanted << c.shown;
}

TEST(ToolArithmetic, WorldPointsAreCutTowardZeroAndClamped) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct SCase {
    std::string name;
    SVORNFitTransform t;
    double x, y;
    bool pixelAdded;
    int32_t fx, fy;
  };
  const SVORNFitTransform identity;
  // The transform lists scale and offset for x, then for y: 2 * 1.75 + 3 = 6.5 is cut to 6, and -2
  // * 10 + 100 = 80. The extra pixel is added before the clamp, so minus infinity still ends at
  // -kLimit. Not a number becomes 0 on its own axis only; infinity times zero is such a case.
  const std::vector<SCase> cases = {
      {"cut", identity, 10.9, 20.9, false, 10, 20},
      {"cut toward zero", identity, -0.5, -0.5, false, 0, 0},
      {"arc centre", identity, 10.9, 20.9, true, 11, 21},
      {"scale and offset", {2.0, 3.0, -2.0, 100.0}, 1.75, 10.0, false, 6, 80},
      {"far out", identity, 1e300, -1e300, false, kLimit, -kLimit},
      {"infinite", identity, inf, -inf, true, kLimit, -kLimit},
      {"not a number", identity, nan, 5.0, false, 0, 5},
      {"huge scale", {1e300, 0.0, -1e300, 0.0}, 2.0, 2.0, false, kLimit, -kLimit},
      {"scale times zero is not a number", {inf, 0.0, inf, 0.0}, 0.0, 1.0, false, 0, kLimit},
  };
  for (SCase const& c : cases) {
    // No row expects -7, so an output left unwritten fails.
    int32_t fx = -7, fy = -7;
    VORNWorldToFullCanvas(c.t, c.x, c.y, c.pixelAdded, fx, fy);
    EXPECT_EQ(fx, c.fx) << c.name;
    EXPECT_EQ(fy, c.fy) << c.name;
  }
}

TEST(ToolArithmetic, ClientPointsSubtractTheScrollPositionWithinTheRange) {
  int32_t cx = 0, cy = 0;
  VORNFullCanvasToClient(500, 300, 400, 310, cx, cy);
  EXPECT_EQ(cx, 100);
  EXPECT_EQ(cy, -10);
  // Here y would be 2^30 + 2^30 = 2^31, which overflows int32_t unless the subtraction is done in
  // a wider type and then clamped.
  VORNFullCanvasToClient(-kLimit, kLimit, kLimit, -kLimit, cx, cy);
  EXPECT_EQ(cx, -kLimit);
  EXPECT_EQ(cy, kLimit);
}

TEST(ToolArithmetic, MarkerSquareAndCircleRadius) {
  struct SMarker {
    int32_t size;
    SVORNMarkerRect expected;
  };
  // The corner moves back by half the size, cut to a whole number, and the side is size + 1: 5
  // gives 100 - 2 = 98 and side 6. Negative sizes give an empty square at the unmoved point, and
  // huge ones count as 2^29.
  const std::vector<SMarker> markers = {
      {5, {98, 48, 6, 6}}, {0, {100, 50, 1, 1}}, {4, {98, 48, 5, 5}}, {-1, {100, 50, 0, 0}},
      {-9, {100, 50, 0, 0}}, {std::numeric_limits<int32_t>::max(),
                               {100 - (1 << 28), 50 - (1 << 28), (1 << 29) + 1, (1 << 29) + 1}},
  };
  for (SMarker const& m : markers) EXPECT_EQ(VORNMarkerSquare(100, 50, m.size), m.expected) << m.size;

  EXPECT_EQ(VORNCircleRadiusPixels(0.0, 1.0), 1);
  // 2.5 * 2 = 5, plus one pixel, is 6.
  EXPECT_EQ(VORNCircleRadiusPixels(2.5, 2.0), 6);
  EXPECT_EQ(VORNCircleRadiusPixels(1e300, 1.0), 1 << 29);
  EXPECT_EQ(VORNCircleRadiusPixels(-1e300, 1.0), -(1 << 29));
  EXPECT_EQ(VORNCircleRadiusPixels(std::nan(""), 1.0), 0);
}

TEST(ToolArithmetic, ArcStartsAtTheFirstPointWhenTheAxesTurnOppositeWays) {
  EXPECT_TRUE(VORNArcStartsAtFirstPoint(2.0, -2.0));
  EXPECT_TRUE(VORNArcStartsAtFirstPoint(-1.0, 1.0));
  EXPECT_FALSE(VORNArcStartsAtFirstPoint(1.0, 1.0));
  // Zero has no direction, so it does not count as opposite to -1.
  EXPECT_FALSE(VORNArcStartsAtFirstPoint(0.0, -1.0));
}

}  // namespace
