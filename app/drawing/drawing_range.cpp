/*
 * Works out how large a canvas the document is fitted into, which part of it to draw and where the
 * device origin goes, from the target, its geometry and the view's saved state.
 * VORNComputeDrawingRange picks the method, and nothing is kept between calls. The methods that
 * scale take the smaller of the two side ratios, so the area keeps its proportions and fits both
 * ways. Corners are turned into whole pixels first, and the origin is then derived from those
 * pixels.
 */
#include "drawing_range.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "device_value.h"

namespace {

// Whether a device value is within the clamp of VORNDeviceValue (NaN is not).
bool WithinDeviceRange(double v) { return std::fabs(v) <= 1073741824.0; }

bool AllWithinDeviceRange(std::initializer_list<double> values) {
  for (double v : values)
    if (!WithinDeviceRange(v)) return false;
  return true;
}

// Whether the origin that CentredOrigin computes is within the range, unclamped.
bool OriginFits(int32_t side, int32_t a0, int32_t a1) {
  const double extent = double(a1) - a0;
  // Both the centred and the plain origin must fit, so the test holds whichever of the two
  // CentredOrigin picks.
  return WithinDeviceRange(-double(a0) + (side - extent) / 2) && WithinDeviceRange(-double(a0));
}

// The area is the full surface from (0, 0), so nothing is scaled and setsOrigin stays false.
SVORNRangeResult WholeDocument(SVORNRangeInput const& in) {
  SVORNRangeResult r;
  r.draw = true;
  r.fullWidth = in.width;
  r.fullHeight = in.height;
  r.x1 = in.width;
  r.y1 = in.height;
  return r;
}

// The origin that centres an area narrower than the surface, and puts the area's corner at the
// surface's corner otherwise (screen only and the magnifiers).
// In 64 bits: the corners may lie 2^31 apart.
int32_t CentredOrigin(int32_t side, int32_t a0, int32_t a1, bool always) {
  const int64_t extent = int64_t(a1) - a0;
  int64_t origin = -int64_t(a0);
  // With side 100 and an area from 20 to 60, the origin is -20 + 30 = 10 and the area lands on 30
  // to 70. An area from 20 to 160 gets -20 and starts at 0, or with always -40, overhanging both
  // sides equally.
  if (always || extent < side) origin += (side - extent) / 2;
  return VORNDeviceValue(double(origin));
}

// Reads the corners in r, so they must be set before the call.
void CentreOrMoveOrigin(SVORNRangeInput const& in, SVORNRangeResult& r) {
  r.setsOrigin = true;
  r.originX = CentredOrigin(in.width, r.x0, r.x1, false);
  r.originY = CentredOrigin(in.height, r.y0, r.y1, false);
}

SVORNRangeResult InsideTheBox(SVORNRangeInput const& in) {
  SVORNViewGeometry const& g = in.geometry;
  const double X0 = g.boxMinX, Y0 = g.boxMinY, X1 = g.boxMaxX, Y1 = g.boxMaxY;
  // A flat box would make the scale below divide by zero.
  if (X0 == X1 || Y0 == Y1 || !in.hasDocumentBox) return WholeDocument(in);
  const double bx0 = in.documentBox[0], by0 = in.documentBox[1];
  const double bx1 = in.documentBox[2], by1 = in.documentBox[3];
  // A box of 10 by 5 on a surface of 200 by 200 gives ratios 20 and 40; 20 is taken, and the box
  // fills 200 by 100 pixels.
  const double s = std::min(in.width / std::fabs(X1 - X0), in.height / std::fabs(Y1 - Y0));
  SVORNRangeResult r;
  r.draw = true;
  r.fullWidth = VORNDeviceValue(std::fabs(bx1 - bx0) * s);
  r.fullHeight = VORNDeviceValue(std::fabs(by1 - by0) * s);
  r.x0 = VORNDeviceValue((X0 - bx0) * s);
  r.x1 = VORNDeviceValue((X1 - bx0) * s);
  // Where the box starts left of the document, the product is negative and truncation moves it
  // inwards: -3.3 becomes -3. One pixel more, -4, keeps the partly covered column.
  if (X0 < bx0 && bx0 < X1) --r.x0;
  // Device y runs downwards from the document's top edge.
  r.y0 = -VORNDeviceValue((Y1 - by1) * s);
  r.y1 = -VORNDeviceValue((Y0 - by1) * s);
  // The same for the bottom row when the document's top edge lies inside the box: 25.7 becomes 25,
  // then 26.
  if (Y0 < by1 && by1 < Y1) ++r.y1;
  r.setsOrigin = true;
  r.originX = CentredOrigin(in.width, r.x0, r.x1, true);
  r.originY = CentredOrigin(in.height, r.y0, r.y1, true);
  // The unclamped products are tested again here, since a clamped integer no longer shows that it
  // was cut.
  r.fits = AllWithinDeviceRange({std::fabs(bx1 - bx0) * s, std::fabs(by1 - by0) * s,
                                 (X0 - bx0) * s, (X1 - bx0) * s, (Y1 - by1) * s,
                                 (Y0 - by1) * s}) &&
           OriginFits(in.width, r.x0, r.x1) && OriginFits(in.height, r.y0, r.y1);
  return r;
}

SVORNRangeResult ScreenOnly(SVORNRangeInput const& in) {
  if (!in.hasView) return {};
  const int32_t cw = in.savedClientWidth, ch = in.savedClientHeight;
  // Before the view's first drawing nothing was saved: there is no screen to scale.
  if (cw <= 0 || ch <= 0) return WholeDocument(in);
  // The casts keep the fraction: 300 / 400 in integers would be 0.
  const double s = std::min(double(in.width) / cw, double(in.height) / ch);
  SVORNRangeResult r;
  r.draw = true;
  r.fullWidth = VORNDeviceValue(in.savedCanvasWidth * s);
  r.fullHeight = VORNDeviceValue(in.savedCanvasHeight * s);
  r.x0 = VORNDeviceValue(in.clientStartX * s);
  r.y0 = VORNDeviceValue(in.clientStartY * s);
  r.x1 = VORNDeviceValue(in.clientEndX * s);
  r.y1 = VORNDeviceValue(in.clientEndY * s);
  CentreOrMoveOrigin(in, r);
  r.fits = AllWithinDeviceRange({in.savedCanvasWidth * s, in.savedCanvasHeight * s,
                                 in.clientStartX * s, in.clientStartY * s, in.clientEndX * s,
                                 in.clientEndY * s}) &&
           OriginFits(in.width, r.x0, r.x1) && OriginFits(in.height, r.y0, r.y1);
  return r;
}

SVORNRangeResult Magnifier(SVORNRangeInput const& in) {
  if (!in.hasView) return {};
  const double f = in.zoom;
  // Half the area seen, in canvas pixels: a width of 200 at zoom 5 gives 20, so 40 pixels are
  // spread over 200.
  const int32_t hx = VORNDeviceValue(in.width / (2 * f));
  const int32_t hy = VORNDeviceValue(in.height / (2 * f));
  // In 64 bits, because an anchor plus a half size of up to 2^30 can pass the int32 range.
  int64_t x0 = int64_t(in.anchorX) - hx, x1 = int64_t(in.anchorX) + hx;
  int64_t y0 = int64_t(in.anchorY) - hy, y1 = int64_t(in.anchorY) + hy;
  // A surface narrower than twice the zoom truncates to a half size of 0 (8 / 10); widening to two
  // pixels avoids dividing by zero.
  if (x0 == x1) --x0, ++x1;
  if (y0 == y1) --y0, ++y1;
  // Taken from the truncated sizes, so it can differ a little from the zoom: a width of 195 at
  // zoom 5 gives 195 / 38, about 5.13.
  const double s = std::min(in.width / std::fabs(double(x1 - x0)),
                            in.height / std::fabs(double(y1 - y0)));
  SVORNRangeResult r;
  r.draw = true;
  r.fullWidth = VORNDeviceValue(in.savedCanvasWidth * s);
  r.fullHeight = VORNDeviceValue(in.savedCanvasHeight * s);
  r.x0 = VORNDeviceValue(double(x0) * s);
  r.y0 = VORNDeviceValue(double(y0) * s);
  r.x1 = VORNDeviceValue(double(x1) * s);
  r.y1 = VORNDeviceValue(double(y1) * s);
  CentreOrMoveOrigin(in, r);
  return r;
}

}  // namespace

SVORNRangeResult VORNComputeDrawingRange(SVORNRangeInput const& in) {
  switch (in.target) {
    case VORN_TARGET_DEVICE_CONTEXT:
    case VORN_TARGET_PRINT_BAND:
    case VORN_TARGET_PICTURE:
    case VORN_TARGET_POLAR:
    case VORN_TARGET_BIRDS_EYE:
    case 7:
      // Range modes other than 1 and 3 draw the whole document; the magnifiers below ignore the
      // mode.
      if (in.geometry.rangeMode == 3) return InsideTheBox(in);
      if (in.geometry.rangeMode == 1) return ScreenOnly(in);
      return WholeDocument(in);
    case VORN_TARGET_MAGNIFY_GLASS:
    case VORN_TARGET_MAGNIFY_WINDOW:
      return Magnifier(in);
    default:
      return {};
  }
}
