// The rounded outline of a wide polyline: half circles at the ends, circular arcs on the outer
// side of every bend, the inner side cut where the offset lines meet.

#include <cmath>
#include <cstdint>
#include <numbers>

#include "arc.h"
#include "math_constants.h"
#include "polyline.h"
#include "transformation.h"

namespace {

constexpr int kPiecePoints = 9;
constexpr int kDotPoints = 16;

// Approximates the caps and outer joins, each with nine points through a temporary arc in
// transformed coordinates. The arc's radius is left to be derived from its end points, so
// under a non-uniform scale the pieces are circles, not images of circles.
//
// The arc runs counter-clockwise from its start to its end. A mirroring transformation turns
// the polyline's sense of rotation round, so the counter-clockwise run from the first point to
// the second would pass the inner side; the arc is then made from the second point to the
// first and its points are written backwards, which keeps them in order from the first point
// to the second, over the outer side.
class RoundPiece {
 public:
  explicit RoundPiece(SVORN2DBaseTransformation const* t)
      : transform_(t), mirrored_(VORNDeterminantOf(t) < 0.0) {}

  // Nine points of the piece about c from a to b, all given in the polyline's own
  // coordinates, written in order at dst.
  bool Write(double cx, double cy, double ax, double ay, double bx, double by, double* dst) {
    VORNApplyTransformation(transform_, cx, cy);
    VORNApplyTransformation(transform_, ax, ay);
    VORNApplyTransformation(transform_, bx, by);
    if (ax == bx && ay == by) {
      // Coinciding ends would make the arc a full circle; there is no piece to go round.
      for (int i = 0; i < kPiecePoints; ++i) {
        dst[2 * i] = ax;
        dst[2 * i + 1] = ay;
      }
      return true;
    }
    double values[6] = {cx, cy, ax, ay, bx, by};
    if (mirrored_) {
      values[2] = bx, values[3] = by;
      values[4] = ax, values[5] = ay;
    }
    if (!arc_.SetXYCoords(6, values)) return false;
    arc_.SetRadius(0.0);
    if (!arc_.GetPolylineApproximation(2 * kPiecePoints, work_)) return false;
    for (int i = 0; i < kPiecePoints; ++i) {
      const int src = mirrored_ ? kPiecePoints - 1 - i : i;
      dst[2 * i] = work_[2 * src];
      dst[2 * i + 1] = work_[2 * src + 1];
    }
    return true;
  }

 private:
  SVORN2DBaseTransformation const* transform_;
  bool mirrored_;
  SVORN2DBaseArc arc_;
  double work_[2 * kPiecePoints] = {};
};

}  // namespace

bool SVORN2DBasePolyline::GetPolygonOutlineEndTypeRoundedExtended(int count, double* out, T* t) {
  const int N = GetNumVericesWithoutRepetitions();
  if (N < 0) return false;
  const bool dot = !HasNonZeroLength();
  const int64_t needed = dot ? 2 * (kDotPoints + 1) : 20 * static_cast<int64_t>(N) - 2;
  if (!IsOutlineRequestValid(count, out, needed)) return false;
  const int n = numXYCoords / 2;
  const double w = OutlineWidth(t);
  const double h = w / 2.0;

  auto put = [&](int index, double x, double y) {
    VORNApplyTransformation(t, x, y);
    out[2 * index] = x;
    out[2 * index + 1] = y;
  };

  if (dot) {
    double x0, y0;
    ReadVertex(0, x0, y0);
    for (int i = 0; i < kDotPoints; ++i) {
      const double a = i * kPi / 8.0;
      put(i, x0 + h * std::cos(a), y0 + h * std::sin(a));
    }
    out[2 * kDotPoints] = out[0];
    out[2 * kDotPoints + 1] = out[1];
    return true;
  }

  // Offsets of length h to the left (quarter turn counter-clockwise) or the right of v; zero
  // for a zero v.
  auto offset = [&](double vx, double vy, double turn, double& ox, double& oy) {
    ox = vx;
    oy = vy;
    if (RotateVector(ox, oy, turn) && NormalizeVector(ox, oy)) {
      ox *= h;
      oy *= h;
    }
  };
  const double left = kPi / 2.0;
  const double right = -kPi / 2.0;

  RoundPiece piece(t);
  const int last = count / 2 - 1;  // the closing point
  int rightSide = kPiecePoints;    // next index of the right side, upwards
  int leftSide = last - 1;         // next index of the left side, downwards

  // Start cap, from the left offset of the first vertex round the back to its right offset.
  double x0, y0;
  ReadVertex(0, x0, y0);
  double dx, dy;
  VectorToNextDistinctVertex(0, 1, dx, dy);
  double ox, oy;
  offset(dx, dy, left, ox, oy);
  if (!piece.Write(x0, y0, x0 + ox, y0 + oy, x0 - ox, y0 - oy, out)) return false;
  out[2 * last] = out[0];
  out[2 * last + 1] = out[1];

  for (int k = 1; k <= n - 2; ++k) {
    if (IsSkippedVertex(k)) continue;
    double ax, ay, px, py, bx, by;
    ReadVertex(k - 1, ax, ay);
    ReadVertex(k, px, py);
    ReadVertex(k + 1, bx, by);
    const double d1x = px - ax, d1y = py - ay;
    const double d2x = bx - px, d2y = by - py;
    const double cross = d1x * d2y - d2x * d1y;
    if (cross < 0.0) {
      // Right turn: the arc goes round the outside on the left, the inner point on the right.
      double l1x, l1y, l2x, l2y;
      offset(d1x, d1y, left, l1x, l1y);
      offset(d2x, d2y, left, l2x, l2y);
      leftSide -= kPiecePoints;
      if (!piece.Write(px, py, px + l2x, py + l2y, px + l1x, py + l1y, out + 2 * (leftSide + 1)))
        return false;
      const double alpha = std::atan2(d2y, d2x);
      double beta = std::atan2(d1y, d1x);
      if (beta < alpha) beta += 2.0 * kPi;
      const double theta = (beta - alpha) / 2.0;
      double vx = d2x, vy = d2y;
      NormalizeVector(vx, vy);
      RotateVector(vx, vy, theta - kPi / 2.0);
      const double reach = w / (2.0 * std::cos(theta));
      put(rightSide++, px + vx * reach, py + vy * reach);
    } else if (cross > 0.0) {
      // Left turn: the arc goes round the outside on the right, the inner point on the left.
      double r1x, r1y, r2x, r2y;
      offset(d1x, d1y, right, r1x, r1y);
      offset(d2x, d2y, right, r2x, r2y);
      if (!piece.Write(px, py, px + r1x, py + r1y, px + r2x, py + r2y, out + 2 * rightSide))
        return false;
      rightSide += kPiecePoints;
      const double alpha = std::atan2(d1y, d1x);
      double beta = std::atan2(d2y, d2x);
      if (beta < alpha) beta += 2.0 * kPi;
      const double theta = (beta - alpha) / 2.0;
      double vx = d1x, vy = d1y;
      NormalizeVector(vx, vy);
      RotateVector(vx, vy, theta + kPi / 2.0);
      const double reach = w / (2.0 * std::cos(theta));
      put(leftSide--, px + vx * reach, py + vy * reach);
    } else {
      // Straight on, straight back or a zero segment: nine points on the left, one on the right,
      // so that both sides advance as at a bend.
      double l2x, l2y;
      offset(d2x, d2y, left, l2x, l2y);
      for (int i = 0; i < kPiecePoints; ++i) put(leftSide--, px + l2x, py + l2y);
      put(rightSide++, px - l2x, py - l2y);
    }
  }

  // End cap, from the right offset of the last vertex round its front to the left offset.
  double xl, yl;
  ReadVertex(n - 1, xl, yl);
  // The direction in which the path arrives at its last vertex.
  double ex, ey;
  VectorToNextDistinctVertex(n - 1, -1, ex, ey);
  ex = -ex;
  ey = -ey;
  offset(ex, ey, right, ox, oy);
  return piece.Write(xl, yl, xl + ox, yl + oy, xl - ox, yl - oy, out + 2 * rightSide);
}
