/*
 * Turns double positions into device points, bounds point counts, builds arc pieces and decides
 * whether a width is drawn wide. Arc pieces are computed in doubles and become whole device points
 * in the last step.
 */
#include "render_common.h"

#include <cmath>

#include "arc.h"
#include "device_value.h"
#include "drawer.h"
#include "transformation.h"

SVORNPoint VORNDevicePoint(double x, double y) { return {VORNDeviceValue(x), VORNDeviceValue(y)}; }

int32_t VORNClampedCount(double v, int32_t lo, int32_t hi) {
  // The sign goes after truncation, so a mirrored scale still yields a usable count: -12.7 gives
  // 12.
  int32_t n = VORNDeviceValue(v);
  if (n < 0) n = -n;
  if (n < lo) return lo;
  if (n > hi) return hi;
  return n;
}

bool VORNArcPiece(double cx, double cy, double ax, double ay, double bx, double by, int n,
                  bool mirrored, SVORNPoint* out, int step) {
  constexpr int kMaxPoints = 64;
  if (n < 2 || n > kMaxPoints || !out) return false;
  // The entity model's arc approximation, without an arc entity to hold the three points.
  double xy[6] = {cx, cy, ax, ay, bx, by};
  if (mirrored) {
    xy[2] = bx;
    xy[3] = by;
    xy[4] = ax;
    xy[5] = ay;
  }
  const double r = VORNArcMeanRadius(xy[0], xy[1], xy[2], xy[3], xy[4], xy[5]);
  double values[2 * kMaxPoints];
  VORNArcPoints(xy[0], xy[1], xy[2], xy[3], xy[4], xy[5], r, n, values);
  for (int i = 0; i < n; ++i) {
    // When mirrored with n = 5, slot 0 takes computed point 4, which is A, so the output still
    // starts at A.
    const int j = mirrored ? n - 1 - i : i;
    out[i * step] = VORNDevicePoint(values[2 * j], values[2 * j + 1]);
  }
  return true;
}

double VORNFitScaleX(SVORNFitTransform const* fit) { return fit ? fit->scaleX : 1.0; }
double VORNFitScaleY(SVORNFitTransform const* fit) { return fit ? fit->scaleY : 1.0; }

bool VORNIsWideWidth(CVORN2DDrawer const& drawer, double w,
                     SVORN2DBaseTransformation const* transformation,
                     SVORNFitTransform const* fit) {
  const double s = VORNScaleOf(transformation);
  // Both axes are asked because the fit may scale them differently: width 0.4 at placement scale 1
  // with fit scales 1 and 3 truncates to 0 along x but to 1 along y, and is wide.
  return VORNDeviceValue(w * s * VORNFitScaleX(fit)) != 0 ||
         VORNDeviceValue(w * s * VORNFitScaleY(fit)) != 0 ||
         (drawer.currentToolAperture && w != 0);
}

void VORNDrawClosedOutline(CVORNDrawSurface& surface, int32_t displayMode, int n,
                           SVORNPoint const* points) {
  if (displayMode == 2 || displayMode == 3)
    surface.DrawPolygon(n, points, 0, 0, VORN_WINDING_RULE);
  else
    surface.DrawLines(n, points, 0, 0);
}
