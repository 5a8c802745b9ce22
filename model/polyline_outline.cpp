// Outlines of wide polylines: the count, the dispatch by bulges and end type, the three
// square-end outlines and the outline of a bulged polyline.

#include <climits>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "arc.h"
#include "math_constants.h"
#include "polyline.h"
#include "transformation.h"

namespace {

constexpr unsigned short kFlushEnds = 0x1;
constexpr unsigned short kRoundedEnds = 0x2;
constexpr unsigned short kHalfWidthEnds = 0x4;
constexpr unsigned short kUserDefinedEnds = 0x8;
constexpr unsigned short kWidthFactorRule = 0x200;

constexpr int kArcPoints = 33;
constexpr int kMinArcPoints = 2;
constexpr int kDotValues = 34;
// Below this half angle the path turns straight back; the join then stands square to it.
constexpr double kStraightBack = 1e-10;
// Relative tolerance of the disc test (chord against width).
constexpr double kDiscTolerance = 1e-10;


int CountOrNone(int64_t count) { return count > INT_MAX ? -1 : static_cast<int>(count); }

// Writes point index of an outline, mapped through t.
void PutPoint(double* out, int index, double x, double y, SVORN2DBaseTransformation const* t) {
  VORNApplyTransformation(t, x, y);
  out[2 * index] = x;
  out[2 * index + 1] = y;
}

}  // namespace

double SVORN2DBasePolyline::OutlineWidth(T const* t) const {
  double w = width;
  if ((attribute & kWidthFactorRule) && t && t->widthScale > 0.0) w *= t->widthScale;
  return std::abs(w);
}

bool SVORN2DBasePolyline::IsDiscOutline() {
  if (numXYCoords != 6 || (attribute & kWidthFactorRule) || !VerticesEqual(0, 2)) return false;
  double x0, y0, x1, y1;
  ReadVertex(0, x0, y0);
  ReadVertex(1, x1, y1);
  const double chord = std::hypot(x1 - x0, y1 - y0);
  if (!(std::abs((chord - width) / width) < kDiscTolerance)) return false;
  const double b0 = GetBulge(0);
  const double b1 = GetBulge(1);
  return (b0 == 1.0 && b1 == 1.0) || (b0 == -1.0 && b1 == -1.0);
}

bool SVORN2DBasePolyline::IsOutlineRequestValid(int count, double const* out, int64_t needed) {
  // The count must be the announced one; it must also hold the layout written here, which it
  // does unless an end-type outline is asked for directly against another end type.
  return numXYCoords >= 4 && numXYCoords % 2 == 0 && width != 0.0 && out &&
         count == GetNumCoordsPolygonOutline(kArcPoints) && count >= needed;
}

int SVORN2DBasePolyline::GetNumCoordsPolygonOutline(int arcPoints) {
  if (numXYCoords < 4 || numXYCoords % 2 != 0 || width == 0.0) return -1;
  if (IsBulges(true)) {
    if (IsDiscOutline())
      return arcPoints < kMinArcPoints ? -1 : CountOrNone(2 * static_cast<int64_t>(arcPoints));
    // The outline of a bulged polyline is that of its approximation, so its count is too. The
    // approximation's own count comes first, so that an impossible one allocates nothing.
    if (GetNumCoordsPolylineApproximationWithBulge(arcPoints) < 0) return -1;
    SVORN2DBasePolyline* approximation = CreatePolylineApproximationWithBulge(arcPoints);
    if (!approximation) return -1;
    const int count = approximation->GetNumCoordsPolygonOutline(arcPoints);
    DeletePolylineApproximationWithBulge(approximation);
    return count;
  }
  const int64_t N = GetNumVericesWithoutRepetitions();
  if (attribute & (kFlushEnds | kHalfWidthEnds)) {
    if (!HasNonZeroLength()) return -1;
    return CountOrNone(4 * N + 2);
  }
  if (!(attribute & kRoundedEnds)) return CountOrNone(4 * N + 2);
  return HasNonZeroLength() ? CountOrNone(20 * N - 2) : kDotValues;
}

bool SVORN2DBasePolyline::GetPolygonOutline(int count, double* out, T* t, int arcPoints) {
  if (numXYCoords < 4 || numXYCoords % 2 != 0 || width == 0.0 || !out) return false;
  // The bulged outline checks the count against the same announcement itself, on the one
  // approximation it builds.
  if (IsBulges(true)) return GetPolygonOutlineWithBulge(count, out, t, arcPoints);
  if (count != GetNumCoordsPolygonOutline(arcPoints)) return false;
  if (attribute & kFlushEnds)
    return HasNonZeroLength() && GetPolygonOutlineEndTypeSquared(count, out, t);
  if (attribute & kHalfWidthEnds)
    return HasNonZeroLength() && GetPolygonOutlineEndTypeSquaredExtended(count, out, t);
  if (attribute & kRoundedEnds) return GetPolygonOutlineEndTypeRoundedExtended(count, out, t);
  if (attribute & kUserDefinedEnds)
    return GetPolygonOutlineEndTypeSquaredUserDefined(count, out, t);
  return GetPolygonOutlineEndTypeSquared(count, out, t);
}

bool SVORN2DBasePolyline::GetPolygonOutlineEndTypeSquared(int count, double* out, T* t) {
  return BuildSquareOutline(count, out, t, kFlushEnds);
}

bool SVORN2DBasePolyline::GetPolygonOutlineEndTypeSquaredExtended(int count, double* out, T* t) {
  return BuildSquareOutline(count, out, t, kHalfWidthEnds);
}

bool SVORN2DBasePolyline::GetPolygonOutlineEndTypeSquaredUserDefined(int count, double* out,
                                                                     T* t) {
  return BuildSquareOutline(count, out, t, kUserDefinedEnds);
}

bool SVORN2DBasePolyline::BuildSquareOutline(int count, double* out, T const* t,
                                             unsigned short ends) {
  const int N = GetNumVericesWithoutRepetitions();
  if (N < 0 || !IsOutlineRequestValid(count, out, 4 * static_cast<int64_t>(N) + 2) ||
      !HasNonZeroLength())
    return false;
  const int n = numXYCoords / 2;
  const double w = OutlineWidth(t);
  const double h = w / 2.0;

  double x0, y0, xl, yl;
  ReadVertex(0, x0, y0);
  ReadVertex(n - 1, xl, yl);
  // d: the direction in which the path leaves its first vertex; e: the direction from the last
  // vertex back into the path.
  double dx, dy;
  VectorToNextDistinctVertex(0, 1, dx, dy);
  NormalizeVector(dx, dy);
  double ex, ey;
  VectorToNextDistinctVertex(n - 1, -1, ex, ey);
  NormalizeVector(ex, ey);

  // Mitre joins at the kept interior vertices: the left point at the vertex's rank r, the right
  // point at 2N - 1 - r.
  int rank = 0;
  for (int k = 1; k <= n - 2; ++k) {
    if (IsSkippedVertex(k)) continue;
    ++rank;
    double px, py;
    ReadVertex(k, px, py);
    double ax = 0.0, ay = 0.0, fx = 0.0, fy = 0.0;
    for (int j = k - 1; j >= 0; --j) {
      double x, y;
      ReadVertex(j, x, y);
      if (x != px || y != py) {
        ax = x - px;
        ay = y - py;
        break;
      }
    }
    for (int j = k + 1; j < n; ++j) {
      double x, y;
      ReadVertex(j, x, y);
      if (x != px || y != py) {
        fx = x - px;
        fy = y - py;
        break;
      }
    }
    const double alpha = std::atan2(ay, ax);
    double beta = std::atan2(fy, fx);
    if (beta < alpha) beta += 2.0 * kPi;
    double theta = (beta - alpha) / 2.0;
    if (std::abs(theta) < kStraightBack) theta = kPi / 2.0;
    // Along the bisector towards the right side, as far as the two offset lines meet.
    double mx = ax, my = ay;
    NormalizeVector(mx, my);
    RotateVector(mx, my, theta);
    const double scale = h / std::sin(theta);
    mx *= scale;
    my *= scale;
    PutPoint(out, rank, px - mx, py - my, t);
    PutPoint(out, 2 * N - 1 - rank, px + mx, py + my, t);
  }

  if (ends == kHalfWidthEnds) {
    // Half a width behind the start and beyond the end, on either side.
    double vx = dx * w / std::sqrt(2.0), vy = dy * w / std::sqrt(2.0);
    RotateVector(vx, vy, 3.0 * kPi / 4.0);
    PutPoint(out, 0, x0 + vx, y0 + vy, t);
    RotateVector(vx, vy, kPi / 2.0);
    PutPoint(out, 2 * N - 1, x0 + vx, y0 + vy, t);
    vx = ex * w / std::sqrt(2.0);
    vy = ey * w / std::sqrt(2.0);
    RotateVector(vx, vy, 5.0 * kPi / 4.0);
    PutPoint(out, N - 1, xl + vx, yl + vy, t);
    RotateVector(vx, vy, -kPi / 2.0);
    PutPoint(out, N, xl + vx, yl + vy, t);
  } else {
    double sx = x0, sy = y0, lx = xl, ly = yl;
    if (ends == kUserDefinedEnds) {
      sx -= dx * beginExtension;
      sy -= dy * beginExtension;
      lx -= ex * endExtension;
      ly -= ey * endExtension;
    } else if (endXYNormals) {
      // A normal that points away from the path skews the cut so that the end edge runs through
      // the end vertex square to the normal and still meets both offset lines.
      const double* nrm = endXYNormals;
      if (nrm[0] != 0.0 || nrm[1] != 0.0) {
        const double along = -(dx * nrm[0] + dy * nrm[1]);
        if (along > 0.0) {
          dx = -nrm[0] / along;
          dy = -nrm[1] / along;
        }
      }
      if (nrm[2] != 0.0 || nrm[3] != 0.0) {
        const double along = -(ex * nrm[2] + ey * nrm[3]);
        if (along > 0.0) {
          ex = -nrm[2] / along;
          ey = -nrm[3] / along;
        }
      }
    }
    double ox = dx, oy = dy;
    RotateVector(ox, oy, kPi / 2.0);
    PutPoint(out, 0, sx + ox * h, sy + oy * h, t);
    PutPoint(out, 2 * N - 1, sx - ox * h, sy - oy * h, t);
    ox = ex;
    oy = ey;
    RotateVector(ox, oy, kPi / 2.0);
    PutPoint(out, N - 1, lx - ox * h, ly - oy * h, t);
    PutPoint(out, N, lx + ox * h, ly + oy * h, t);
  }
  out[4 * N] = out[0];
  out[4 * N + 1] = out[1];
  return true;
}

bool SVORN2DBasePolyline::GetPolygonOutlineWithBulge(int count, double* out, T* t,
                                                     int arcPoints) {
  if (numXYCoords < 4 || numXYCoords % 2 != 0 || width == 0.0 || !out) return false;
  if (IsBulges(true) && IsDiscOutline()) {
    if (count != GetNumCoordsPolygonOutline(arcPoints)) return false;
    // Two half circles of diameter width with their stroke cover the disc of radius width
    // about the chord's midpoint.
    double x0, y0, x1, y1;
    ReadVertex(0, x0, y0);
    ReadVertex(1, x1, y1);
    SVORN2DBaseCircle disc;
    double centre[2] = {(x0 + x1) / 2.0, (y0 + y1) / 2.0};
    if (!disc.SetXYCoords(2, centre)) return false;
    disc.SetRadius(width);
    return disc.GetPolygonApproximation(count, out, t);
  }
  // An impossible approximation is refused before anything is allocated.
  if (GetNumCoordsPolylineApproximationWithBulge(arcPoints) < 0) return false;
  SVORN2DBasePolyline* approximation = CreatePolylineApproximationWithBulge(arcPoints);
  if (!approximation) return false;
  // The announced count of a bulged polyline is its approximation's own count.
  const bool ok = count == approximation->GetNumCoordsPolygonOutline(arcPoints) &&
                  approximation->GetPolygonOutline(count, out, t, arcPoints);
  DeletePolylineApproximationWithBulge(approximation);
  return ok;
}
