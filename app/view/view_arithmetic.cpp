/*
 * Computes the rectangles and scroll positions for zooming, panning and dragging in a view, plus
 * small helpers for its menu, overlay and marker drawing. The box functions turn a user action
 * into a rectangle of full-canvas pixels, and VORNComputeZoom turns such a rectangle into a new
 * canvas size and scroll position. The functions keep no state. Sums are formed in 64 bits or in
 * double and then clamped, so large coordinates do not wrap around.
 */
#include "view_arithmetic.h"

#include <algorithm>
#include <cmath>

#include "device_value.h"

namespace {

// A full-canvas coordinate computed in 64 bits, brought back into the device range.
int32_t Pixel(int64_t v) {
  // The limit of 2^30 equals kVORNMaxCanvasSide; a sum of 2^31, too large for 32 bits, comes back
  // as 1073741824.
  constexpr int64_t kLimit = int64_t(1) << 30;
  return int32_t(std::clamp<int64_t>(v, -kLimit, kLimit));
}

// trunc(p + (c - p) * k), through the clamp helper.
int32_t Towards(int32_t p, int32_t c, double k) {
  return VORNDeviceValue(double(p) + (double(c) - double(p)) * k);
}

SVORNPixelBox ClampToCanvas(SVORNPixelBox box, int32_t canvasWidth, int32_t canvasHeight) {
  // Each corner is clamped on one side only. A box wholly off the canvas therefore comes out empty
  // or inverted, which VORNComputeZoom refuses.
  box.x0 = std::max(box.x0, 0);
  box.y0 = std::max(box.y0, 0);
  box.x1 = std::min(box.x1, canvasWidth);
  box.y1 = std::min(box.y1, canvasHeight);
  return box;
}

}  // namespace

bool VORNComputeZoom(SVORNPixelBox const& box, int32_t canvasWidth, int32_t canvasHeight,
                     int32_t clientWidth, int32_t clientHeight, SVORNZoomStep& out) {
  if (box.x0 >= box.x1 || box.y0 >= box.y1) return false;
  if (clientWidth <= 0 || clientHeight <= 0) return false;
  const double fx = (double(box.x1) - double(box.x0)) / double(clientWidth);
  const double fy = (double(box.y1) - double(box.y0)) / double(clientHeight);
  // The larger ratio wins, so the box fits on both axes. A 200 x 100 box in an 800 x 600 client
  // gives 0.25 and about 0.167; f is 0.25, and a 1000 x 1000 canvas grows to 4000 x 4000.
  const double f = std::max(fx, fy);
  if (!std::isfinite(f) || !(f > 0.0)) return false;
  const double w = double(canvasWidth) / f;
  const double h = double(canvasHeight) / f;
  if (!(w >= 1.0 && w <= kVORNMaxCanvasSide && h >= 1.0 && h <= kVORNMaxCanvasSide))
    return false;

  const double x0 = double(box.x0) / f, y0 = double(box.y0) / f;
  const double x1 = double(box.x1) / f, y1 = double(box.y1) / f;
  // The scaled box start, less half the client space left over. With f = 0.25 and a client height
  // of 600, a box from y 100 to 200 becomes 400 to 800; 200 pixels are left over, so the scroll is
  // 400 - 100 = 300.
  const int64_t sx = int64_t(VORNDeviceValue(x0)) -
                     int64_t(VORNDeviceValue((double(clientWidth) - (x1 - x0)) * 0.5));
  const int64_t sy = int64_t(VORNDeviceValue(y0)) -
                     int64_t(VORNDeviceValue((double(clientHeight) - (y1 - y0)) * 0.5));
  out.canvasWidth = int32_t(w);
  out.canvasHeight = int32_t(h);
  // A box near the left or top edge can give a negative position; it becomes 0 and the box is then
  // not centred.
  out.scrollX = std::max(Pixel(sx), 0);
  out.scrollY = std::max(Pixel(sy), 0);
  out.factor = f;
  return true;
}

int32_t VORNScrollWithinRange(int32_t scroll, int32_t canvasSide, int32_t clientSide) {
  // A canvas smaller than the client area gives 0, which also keeps the clamp's bounds in order.
  // With canvas 4000 and client 800 the last position is 3200.
  const int64_t last = std::max<int64_t>(int64_t(canvasSide) - clientSide, 0);
  return int32_t(std::clamp<int64_t>(scroll, 0, last));
}

SVORNPixelBox VORNVisibleCorners(int32_t scrollX, int32_t scrollY, int32_t clientWidth,
                                 int32_t clientHeight) {
  return {scrollX, scrollY, Pixel(int64_t(scrollX) + clientWidth),
          Pixel(int64_t(scrollY) + clientHeight)};
}

SVORNPixelBox VORNZoomInBox(SVORNPixelBox const& visible, int32_t clientWidth,
                            int32_t clientHeight) {
  const int64_t ax = visible.x0, ay = visible.y0;
  // Only the near corner of visible is read; the far one follows from the client size. With ax =
  // 400 and a width of 800 the box runs from 600 to 1000.
  return {Pixel(ax + VORNDeviceValue(0.25 * clientWidth)),
          Pixel(ay + VORNDeviceValue(0.25 * clientHeight)),
          Pixel(ax + VORNDeviceValue(0.75 * clientWidth)),
          Pixel(ay + VORNDeviceValue(0.75 * clientHeight))};
}

SVORNPixelBox VORNZoomOutBox(SVORNPixelBox const& visible, int32_t clientWidth,
                             int32_t clientHeight, int32_t canvasWidth, int32_t canvasHeight) {
  const int64_t ax = visible.x0, ay = visible.y0;
  const SVORNPixelBox box{Pixel(ax + VORNDeviceValue(-0.5 * clientWidth)),
                          Pixel(ay + VORNDeviceValue(-0.5 * clientHeight)),
                          Pixel(ax + VORNDeviceValue(1.5 * clientWidth)),
                          Pixel(ay + VORNDeviceValue(1.5 * clientHeight))};
  // Near a canvas edge the clamp cuts the box, so the zoom out can be less than a factor of two.
  return ClampToCanvas(box, canvasWidth, canvasHeight);
}

bool VORNWheelBox(int rotation, bool inverse, int32_t px, int32_t py,
                  SVORNPixelBox const& visible, int32_t canvasWidth, int32_t canvasHeight,
                  SVORNPixelBox& out) {
  // Negating INT32_MIN would overflow, so it becomes INT32_MAX; only the sign matters below.
  if (inverse) rotation = rotation == INT32_MIN ? INT32_MAX : -rotation;
  if (rotation == 0) return false;
  // One event is one step, whatever the size of the rotation.
  const double k = rotation < 0 ? 0.8 : 1.0 / 0.8;
  // The pointer is the fixed point, so before clamping it keeps its relative place. With corners 0
  // and 1000, pointer 250 and k = 0.8 the box is 50 to 850, and 250 is still a quarter of the way
  // across.
  const SVORNPixelBox box{Towards(px, visible.x0, k), Towards(py, visible.y0, k),
                          Towards(px, visible.x1, k), Towards(py, visible.y1, k)};
  out = ClampToCanvas(box, canvasWidth, canvasHeight);
  return true;
}

SVORNPixelBox VORNPanBox(SVORNPixelBox const& visible, int64_t dx, int64_t dy) {
  // Unlike the wheel and zoom-out boxes, this one is not clamped to the canvas and may reach past
  // its edges.
  return {Pixel(visible.x0 + dx), Pixel(visible.y0 + dy), Pixel(visible.x1 + dx),
          Pixel(visible.y1 + dy)};
}

SVORNPixelBox VORNDragBox(int32_t anchorX, int32_t anchorY, int32_t ux, int32_t uy) {
  // The added 1 puts the far corner just outside, so a press and release on one pixel still gives
  // a 1 x 1 box. A drag from 50 back to 20 gives 20 to 51.
  return {std::min(anchorX, ux), std::min(anchorY, uy),
          Pixel(int64_t(std::max(anchorX, ux)) + 1), Pixel(int64_t(std::max(anchorY, uy)) + 1)};
}

void VORNVisibleWorldRect(SVORNFitTransform const& deviceToWorld, SVORNPixelBox const& visible,
                          double& xmin, double& ymin, double& xmax, double& ymax) {
  xmin = deviceToWorld.scaleX * visible.x0 + deviceToWorld.offsetX;
  xmax = deviceToWorld.scaleX * visible.x1 + deviceToWorld.offsetX;
  // The y corners are swapped because world y grows upwards when scaleY is negative. With scaleY
  // -0.5, offset 100 and corners 0 and 200, ymin is 0 and ymax 100.
  ymin = deviceToWorld.scaleY * visible.y1 + deviceToWorld.offsetY;
  ymax = deviceToWorld.scaleY * visible.y0 + deviceToWorld.offsetY;
}

std::vector<SVORNMenuEntry> VORNViewPopupEntries(bool canZoomPrevious, bool canZoomNext) {
  return {{1100, "Refresh", true},
          {0, "", true},
          {1110, "Zoom Fit", true},
          {1111, "Zoom X2", true},
          {1112, "Zoom 1/2", true},
          {0, "", true},
          {1114, "Zoom Initial", canZoomPrevious},
          {1115, "Zoom Previous", canZoomPrevious},
          {1116, "Zoom Next", canZoomNext},
          {1117, "Zoom Last", canZoomNext}};
}

// ---- the tool window and the world drawing helpers

double VORNSnapSizePixels(bool hasMainFrame, int32_t snapThreshold, int32_t entityThreshold) {
  double r = 5.0;
  if (!hasMainFrame) return r;
  // The 5 is no minimum: a snap threshold of 2 gives 2 unless the entity threshold is larger.
  r = snapThreshold;
  if (entityThreshold > 0 && entityThreshold > r) r = entityThreshold;
  return r;
}

eVORNOverlayAction VORNOverlayAction(bool closing, bool viewDrawn, bool markersWanted,
                                     bool markersShown) {
  if (closing) return VORN_OVERLAY_RECAPTURE;
  // A new rendering makes the kept overlay out of date, so RESTORE is chosen only for a repaint
  // with markers both wanted and shown.
  if (viewDrawn) return markersWanted ? VORN_OVERLAY_MARKERS : VORN_OVERLAY_RECAPTURE;
  if (markersWanted) return markersShown ? VORN_OVERLAY_RESTORE : VORN_OVERLAY_MARKERS;
  return markersShown ? VORN_OVERLAY_RECAPTURE : VORN_OVERLAY_NOTHING;
}

void VORNWorldToFullCanvas(SVORNFitTransform const& t, double x, double y, bool pixelAdded,
                           int32_t& fx, int32_t& fy) {
  const double add = pixelAdded ? 1.0 : 0.0;
  // The extra pixel is added before truncation, which matters below zero: -0.4 + 1 is cut to 0,
  // while cutting first would give 1.
  fx = VORNDeviceValue(t.scaleX * x + t.offsetX + add);
  fy = VORNDeviceValue(t.scaleY * y + t.offsetY + add);
}

void VORNFullCanvasToClient(int32_t fx, int32_t fy, int32_t scrollX, int32_t scrollY,
                            int32_t& cx, int32_t& cy) {
  cx = VORNDeviceValue(double(int64_t(fx) - scrollX));
  cy = VORNDeviceValue(double(int64_t(fy) - scrollY));
}

SVORNMarkerRect VORNMarkerSquare(int32_t x, int32_t y, int32_t size) {
  // Every negative size becomes -1, so the side s + 1 is 0. Size 5 at x = 10 gives h = 2, a left
  // edge at 8 and a side of 6.
  const int32_t s = std::clamp(size, int32_t(-1), int32_t(1) << 29);
  const int32_t h = s / 2;
  return {VORNDeviceValue(double(int64_t(x) - h)), VORNDeviceValue(double(int64_t(y) - h)), s + 1,
          s + 1};
}

int32_t VORNCircleRadiusPixels(double radius, double sx) {
  constexpr int32_t kLimit = int32_t(1) << 29;
  // VORNDeviceValue alone allows up to 2^30, whose double would not fit 32 bits, hence the tighter
  // second clamp.
  return std::clamp(VORNDeviceValue(radius * sx + 1.0), -kLimit, kLimit);
}

// True when exactly one axis is mirrored; two negative scales cancel out, and a zero scale gives
// false.
bool VORNArcStartsAtFirstPoint(double sx, double sy) { return sx * sy < 0; }
