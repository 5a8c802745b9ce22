/*
 * Converts world positions, pointer positions and window sizes into pixel results for the attached
 * windows, with no window access and no kept state. Coordinates go through a scale and an offset
 * per axis in double and become integers only at the end, in VORNDeviceValue. VORNOverviewToView
 * builds the transform that VORNPanDelta and VORNZoomBoxToView expect.
 */
#include "attached_rules.h"

#include <algorithm>

#include "device_value.h"

namespace {

double MapX(SVORNFitTransform const& t, double x) { return t.scaleX * x + t.offsetX; }
double MapY(SVORNFitTransform const& t, double y) { return t.scaleY * y + t.offsetY; }

}  // namespace

SVORNPixelRect VORNViewRectangle(SVORNFitTransform const& worldToOverview, double x0, double y0,
                                 double x1, double y1) {
  const double a = MapX(worldToOverview, x0), c = MapX(worldToOverview, x1);
  const double b = MapY(worldToOverview, y0), d = MapY(worldToOverview, y1);
  // A negative scale swaps the corners, hence the ordering: with scaleY -2 and offsetY 100, y0 10
  // and y1 30 map to 80 and 40, giving y1 40 and y2 80.
  return {VORNDeviceValue(std::min(a, c)), VORNDeviceValue(std::min(b, d)),
          VORNDeviceValue(std::max(a, c)), VORNDeviceValue(std::max(b, d))};
}

// Applies a first, then b. With a scale 2, offset 10 and b scale 3, offset 5, x = 1 maps to 12 and
// then 41, which the composed 6x + 35 also gives.
SVORNFitTransform VORNOverviewToView(SVORNFitTransform const& a, SVORNFitTransform const& b) {
  // Both fit transforms turn the y axis over, so the composed y scale is positive.
  return {b.scaleX * a.scaleX, b.scaleX * a.offsetX + b.offsetX, b.scaleY * a.scaleY,
          b.scaleY * a.offsetY + b.offsetY};
}

// The offset cancels before truncation, so only the scale counts: at scale 2.5 and offset 0, a
// move of 3 gives 7 and one of -3 gives -7.
SVORNCanvasPoint VORNPanDelta(SVORNFitTransform const& m, int32_t dx, int32_t dy) {
  return {VORNDeviceValue(MapX(m, dx) - MapX(m, 0)), VORNDeviceValue(MapY(m, dy) - MapY(m, 0))};
}

// The corners are not reordered, so a negative scale would turn the box over.
SVORNPixelRect VORNZoomBoxToView(SVORNFitTransform const& m, int32_t x1, int32_t y1, int32_t x2,
                                 int32_t y2) {
  return {VORNDeviceValue(MapX(m, x1)), VORNDeviceValue(MapY(m, y1)), VORNDeviceValue(MapX(m, x2)),
          VORNDeviceValue(MapY(m, y2))};
}

// If the rectangle's x1 goes from 10 to 14 while the pointer moved 10, a start of 50 becomes 54
// and 6 pixels remain.
SVORNCanvasPoint VORNDragStartAfterPan(SVORNCanvasPoint start, SVORNPixelRect const& before,
                                      SVORNPixelRect const& after) {
  return {VORNDeviceValue(double(start.x) + (double(after.x1) - double(before.x1))),
          VORNDeviceValue(double(start.y) + (double(after.y1) - double(before.y1)))};
}

eVORNViewRectangleCase VORNViewRectangleCaseOf(SVORNPixelRect const& r) {
  // Must come first, since a dot also passes both line tests.
  if (r.x1 == r.x2 && r.y1 == r.y2) return eVORNViewRectangleCase::Dot;
  if (r.x1 == r.x2) return eVORNViewRectangleCase::VerticalLine;
  if (r.y1 == r.y2) return eVORNViewRectangleCase::HorizontalLine;
  return eVORNViewRectangleCase::Rectangle;
}

SVORNPixelRect VORNZoomBoxOfDrag(SVORNCanvasPoint start, SVORNCanvasPoint end) {
  // A drag from (8, 3) to (5, 3) gives (5, 3, 9, 4), so even a flat drag has an area. Adding 1 in
  // double avoids integer overflow.
  return {std::min(start.x, end.x), std::min(start.y, end.y),
          VORNDeviceValue(double(std::max(start.x, end.x)) + 1.0),
          VORNDeviceValue(double(std::max(start.y, end.y)) + 1.0)};
}

SVORNCanvasPoint VORNBirdsEyeOpenerSize(int32_t w, int32_t h) {
  // A client of 800 x 600 gives 320 x 286.
  return {VORNDeviceValue(w / 2.5), VORNDeviceValue(h / 2.5 + 46.0)};
}

SVORNCanvasPoint VORNMagnifyWindowOpenerSize(int32_t w, int32_t h) {
  return {VORNDeviceValue(w / 2.5), VORNDeviceValue(h / 2.5 + 20.0)};
}

SVORNCanvasPoint VORNOpenerPosition(bool besideOther, int32_t x, int32_t y, int32_t height) {
  if (!besideOther) return {0, 0};
  return {x, VORNDeviceValue(double(y) + double(height))};
}

SVORNCanvasPoint VORNGlassCorner(int32_t px, int32_t py, int32_t side) {
  const int32_t half = side / 2;
  return {VORNDeviceValue(double(px) - half), VORNDeviceValue(double(py) - half)};
}

SVORNCanvasPoint VORNGlassCanvasOffset(int32_t outerWidth, int32_t outerHeight, int32_t clientWidth,
                                      int32_t clientHeight) {
  // The subtraction is done in 64 bits so that it cannot overflow. An outer width of 210 around a
  // client width of 200 gives an x of -5.
  const int64_t bw = int64_t(outerWidth) - clientWidth, bh = int64_t(outerHeight) - clientHeight;
  return {VORNDeviceValue(-double(bw / 2)), VORNDeviceValue(-double(bh / 2))};
}

SVORNCanvasPoint VORNWorldToCanvasPixel(SVORNFitTransform const& t, double wx, double wy) {
  return {VORNDeviceValue(MapX(t, wx)), VORNDeviceValue(MapY(t, wy))};
}
