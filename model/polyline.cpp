#include "polyline.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "transformation.h"

namespace {

constexpr unsigned short kWidthFactorRule = 0x200;
// Every caller approximates a bulge arc with this many points.
constexpr int kArcPoints = 33;

// Distance from (x, y) to the segment A-B, measured to the foot A + t (B - A) on it.
double SegmentDistance(double ax, double ay, double bx, double by, double x, double y) {
  if (ax == bx && ay == by) return std::hypot(x - ax, y - ay);
  const double dx = bx - ax;
  const double dy = by - ay;
  const double t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy);
  if (t <= 0.0) return std::hypot(x - ax, y - ay);
  if (t >= 1.0) return std::hypot(x - bx, y - by);
  return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

// How far the boxes widen each side: the full width, or width * widthScale under bit 0x200.
// The full width holds flush, round and half-width ends (a corner lies within w/sqrt(2) of its
// end vertex), but ends extended by the path's own extensions (bit 0x8 with none of 0x1, 0x2,
// 0x4) reach up to |extension| + w/2 beyond it; the box then widens by that much, so that it
// still holds what is drawn.
double BoxWidening(double width, unsigned short attribute, int32_t beginExtension,
                   int32_t endExtension, SVORN2DBaseTransformation const* t) {
  if (!(width > 0.0)) return 0.0;
  if (!(attribute & kWidthFactorRule)) {
    if ((attribute & 0x7) || !(attribute & 0x8)) return width;
    const double extension = std::max(std::fabs(double(beginExtension)),
                                      std::fabs(double(endExtension)));
    return std::max(width, extension + width / 2.0);
  }
  if (t && t->widthScale > 0.0) return width * t->widthScale;
  return 0.0;
}

// Grows a box by a point; a NaN coordinate never enters it.
void AddToBox(double x, double y, double& xmin, double& ymin, double& xmax, double& ymax) {
  if (x < xmin) xmin = x;
  if (y < ymin) ymin = y;
  if (x > xmax) xmax = x;
  if (y > ymax) ymax = y;
}

}  // namespace

SVORN2DBasePolyline::SVORN2DBasePolyline() : SVORN2DBaseEntity(BaseEntityPolyline) {}

SVORN2DBasePolyline::~SVORN2DBasePolyline() {
  delete[] bulges;
  delete[] endXYNormals;
}

unsigned long SVORN2DBasePolyline::GetBaseEntity2DFlag() { return VORN_FLAG_POLYLINE; }

void SVORN2DBasePolyline::DeleteXYCoords() {
  SVORN2DBaseEntity::DeleteXYCoords();
  xyCapacity = 0;
}

void SVORN2DBasePolyline::CopyStaticData(SVORN2DBasePolyline const& other) {
  SVORN2DBaseEntity::CopyStaticData(other);
  subType = other.subType;
  lineStyle = other.lineStyle;
  width = other.width;
  attribute = other.attribute;
  dataType = other.dataType;
  beginExtension = other.beginExtension;
  endExtension = other.endExtension;
}

void SVORN2DBasePolyline::CopyDynamicData(SVORN2DBasePolyline const& other) {
  if (&other == this) return;
  SetBulges(other.numBulges, other.bulges);
  SetEndXYNormals(other.endXYNormals);
  SVORN2DBaseEntity::CopyDynamicData(other);
}

void SVORN2DBasePolyline::SetSubType(enum2DBasePolylineType type) { subType = type; }

void SVORN2DBasePolyline::SetLineStyle(enumLineStyle style) { lineStyle = style; }

void SVORN2DBasePolyline::SetWidth(double value) { width = value; }

void SVORN2DBasePolyline::SetAttribute(unsigned short value) { attribute = value; }

void SVORN2DBasePolyline::DeleteBulges() {
  delete[] bulges;
  bulges = nullptr;
  numBulges = 0;
}

bool SVORN2DBasePolyline::IsBulges(bool nonZeroOnly) {
  if (!bulges || numBulges <= 0) return false;
  if (!nonZeroOnly) return true;
  return std::any_of(bulges, bulges + numBulges, [](double b) { return b != 0.0; });
}

bool SVORN2DBasePolyline::SetBulges(int count, double* values) {
  // The copy is made before the old array goes, so that a polyline's own array can be given.
  double* copy = nullptr;
  if (count > 0 && values) {
    copy = new (std::nothrow) double[count];
    if (copy) std::copy(values, values + count, copy);
  }
  DeleteBulges();
  if (!copy) return false;
  bulges = copy;
  numBulges = count;
  return true;
}

double SVORN2DBasePolyline::GetBulge(int index) {
  if (!bulges || index < 0 || index >= numBulges) return 0.0;
  return bulges[index];
}

void SVORN2DBasePolyline::DeleteEndXYNormals() {
  delete[] endXYNormals;
  endXYNormals = nullptr;
}

bool SVORN2DBasePolyline::SetEndXYNormals(double* normals) {
  double* copy = nullptr;
  if (normals) {
    copy = new (std::nothrow) double[4];
    if (copy) std::copy(normals, normals + 4, copy);
  }
  DeleteEndXYNormals();
  if (!copy) return false;
  endXYNormals = copy;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Vertices

void SVORN2DBasePolyline::VectorToNextDistinctVertex(int start, int step, double& dx,
                                                     double& dy) const {
  double x0, y0;
  ReadVertex(start, x0, y0);
  dx = 0.0;
  dy = 0.0;
  const int n = numXYCoords / 2;
  for (int i = start + step; i >= 0 && i < n; i += step) {
    double x, y;
    ReadVertex(i, x, y);
    if (x != x0 || y != y0) {
      dx = x - x0;
      dy = y - y0;
      return;
    }
  }
}

void SVORN2DBasePolyline::ReadVertex(int k, double& x, double& y) const {
  if (GetXYCoords(2 * k, x, y)) return;
  x = GetXYCoord(2 * k);
  y = GetXYCoord(2 * k + 1);
}

bool SVORN2DBasePolyline::VerticesEqual(int a, int b) const {
  double ax, ay, bx, by;
  ReadVertex(a, ax, ay);
  ReadVertex(b, bx, by);
  return ax == bx && ay == by;
}

bool SVORN2DBasePolyline::IsSkippedVertex(int k) const {
  const int n = numXYCoords / 2;
  // The last interior vertex is compared with the last vertex, the others with their
  // predecessor, so that a repetition at the end still leaves the end direction defined.
  if (k == n - 2) return VerticesEqual(k, n - 1);
  return VerticesEqual(k, k - 1);
}

bool SVORN2DBasePolyline::HasNonZeroLength() const {
  // The length is a sum of terms that are 0 or more (or NaN): it is 0 exactly when every term
  // is, so the first segment of another length settles it.
  const int n = numXYCoords / 2;
  if (n < 2) return false;
  double px, py;
  ReadVertex(0, px, py);
  for (int k = 1; k < n; ++k) {
    double qx, qy;
    ReadVertex(k, qx, qy);
    if (std::hypot(qx - px, qy - py) != 0.0) return true;
    px = qx;
    py = qy;
  }
  return false;
}

int SVORN2DBasePolyline::GetNumVericesWithoutRepetitions() {
  if (numXYCoords < 4 || numXYCoords % 2 != 0) return -1;
  const int n = numXYCoords / 2;
  int count = 2;
  for (int k = 1; k <= n - 2; ++k)
    if (!IsSkippedVertex(k)) ++count;
  return count;
}

// ---------------------------------------------------------------------------------------------
// Lengths

double SVORN2DBasePolyline::GetXYLength() {
  const int n = numXYCoords / 2;
  if (n < 2) return 0.0;
  double length = 0.0;
  double px, py;
  ReadVertex(0, px, py);
  for (int k = 1; k < n; ++k) {
    double qx, qy;
    ReadVertex(k, qx, qy);
    length += std::hypot(qx - px, qy - py);
    px = qx;
    py = qy;
  }
  return length;
}

double SVORN2DBasePolyline::GetXYLengthWithBulge() {
  const int n = numXYCoords / 2;
  if (n < 2) return 0.0;
  if (!bulges || numBulges <= 0) return GetXYLength();
  double length = 0.0;
  double px, py;
  ReadVertex(0, px, py);
  for (int k = 1; k < n; ++k) {
    double qx, qy;
    ReadVertex(k, qx, qy);
    const double chord = std::hypot(qx - px, qy - py);
    const double b = GetBulge(k - 1);
    if (b != 0.0 && (px != qx || py != qy)) {
      // Included angle 4 atan(b) times the radius |chord (b^2 + 1) / (4b)|.
      length += std::abs(4.0 * std::atan(b)) * std::abs(chord * (b * b + 1.0) / (4.0 * b));
    } else {
      length += chord;
    }
    px = qx;
    py = qy;
  }
  return length;
}

// ---------------------------------------------------------------------------------------------
// Boxes

bool SVORN2DBasePolyline::GetBoundingBox(double& xmin, double& ymin, double& xmax, double& ymax,
                                         unsigned long flags, T const* t) {
  if (IsBulges(true)) return GetBoundingBoxWithBulges(xmin, ymin, xmax, ymax, flags, t);
  double bx0, by0, bx1, by1;
  if (!GetStoredPointsBox(bx0, by0, bx1, by1, t)) return false;
  const double grow = BoxWidening(width, attribute, beginExtension, endExtension, t);
  xmin = bx0 - grow;
  ymin = by0 - grow;
  xmax = bx1 + grow;
  ymax = by1 + grow;
  return true;
}

bool SVORN2DBasePolyline::GetBoundingBoxApproximation(double& xmin, double& ymin, double& xmax,
                                                      double& ymax, T const* t) {
  return GetBoundingBox(xmin, ymin, xmax, ymax, 0, t);
}

bool SVORN2DBasePolyline::GetBoundingBoxWithBulges(double& xmin, double& ymin, double& xmax,
                                                   double& ymax, unsigned long /*flags*/,
                                                   T const* t) {
  if (numXYCoords < 4) return false;
  if (!bulges || numBulges <= 0) return GetStoredPointsBox(xmin, ymin, xmax, ymax, t);
  const int n = numXYCoords / 2;
  double bx0, by0, bx1, by1;
  double x, y;
  ReadVertex(0, x, y);
  VORNApplyTransformation(t, x, y);
  bx0 = bx1 = x;
  by0 = by1 = y;
  for (int i = 0; i < n; ++i) {
    double px, py;
    ReadVertex(i, px, py);
    x = px;
    y = py;
    VORNApplyTransformation(t, x, y);
    AddToBox(x, y, bx0, by0, bx1, by1);
    const double b = i < n - 1 ? GetBulge(i) : 0.0;
    if (b == 0.0) continue;
    double qx, qy;
    ReadVertex(i + 1, qx, qy);
    const double dx = qx - px;
    const double dy = qy - py;
    const double L = std::hypot(dx, dy);
    if (L == 0.0) continue;
    const double ux = dx / L, uy = dy / L;
    // The side the arc bulges to: right of P->Q for b > 0, left for b < 0.
    double vx = dy / L, vy = -dx / L;
    if (b < 0.0) {
      vx = -vx;
      vy = -vy;
    }
    const double s = std::abs(b * L * 0.5);
    double corners[4][2];
    int numCorners;
    if (b < -1.0 || b > 1.0) {
      // More than a half circle: the arc reaches a radius beyond the chord's midpoint on both
      // sides along the chord.
      const double r = std::abs((b * b + 1.0) * L / (4.0 * b));
      const double mx = (px + qx) / 2.0, my = (py + qy) / 2.0;
      corners[0][0] = mx + r * ux, corners[0][1] = my + r * uy;
      corners[1][0] = mx - r * ux, corners[1][1] = my - r * uy;
      corners[2][0] = mx + s * vx + r * ux, corners[2][1] = my + s * vy + r * uy;
      corners[3][0] = mx + s * vx - r * ux, corners[3][1] = my + s * vy - r * uy;
      numCorners = 4;
    } else {
      corners[0][0] = px + s * vx, corners[0][1] = py + s * vy;
      corners[1][0] = qx + s * vx, corners[1][1] = qy + s * vy;
      numCorners = 2;
    }
    for (int c = 0; c < numCorners; ++c) {
      x = corners[c][0];
      y = corners[c][1];
      VORNApplyTransformation(t, x, y);
      AddToBox(x, y, bx0, by0, bx1, by1);
    }
  }
  const double grow = BoxWidening(width, attribute, beginExtension, endExtension, t);
  xmin = bx0 - grow;
  ymin = by0 - grow;
  xmax = bx1 + grow;
  ymax = by1 + grow;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Distance

double SVORN2DBasePolyline::GetDistanceToPoint(T* t, double x, double y) {
  if (numXYCoords < 4) return -1.0;
  if (IsBulges(true)) {
    SVORN2DBasePolyline* approximation = CreatePolylineApproximationWithBulge(kArcPoints);
    if (!approximation) return 0.0;
    const double d = approximation->GetDistanceToPoint(t, x, y);
    DeletePolylineApproximationWithBulge(approximation);
    if (d >= 0.0) return d;
  }
  const int n = numXYCoords / 2;
  double d = -1.0;
  double ax, ay;
  ReadVertex(0, ax, ay);
  VORNApplyTransformation(t, ax, ay);
  for (int k = 1; k < n; ++k) {
    double bx, by;
    ReadVertex(k, bx, by);
    VORNApplyTransformation(t, bx, by);
    const double s = SegmentDistance(ax, ay, bx, by, x, y);
    // A segment with a NaN coordinate measures nothing; it must not poison the minimum.
    if (!std::isnan(s) && (d < 0.0 || s < d)) d = s;
    ax = bx;
    ay = by;
  }
  if (d < 0.0) return -1.0;
  const double e = VORNHalfWidth(width, attribute, t);
  // Near the centre line the centre line counts; further out, the nearer stroke edge.
  return d > e / 2.0 ? std::abs(d - e) : d;
}
