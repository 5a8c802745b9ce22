// Bulge arcs of single segments and the straight-segment approximation of bulged polylines.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <new>

#include "polyline.h"

namespace {

// Arc bits of the polyline's attribute that its bulge arcs carry; 0x4 and 0x8 (square end
// types) mean nothing to an arc.
constexpr unsigned short kArcAttributeBits = 0x1 | 0x2 | 0x100 | 0x200;

// Subtypes the markup tools give lines, polylines and free-hand strokes; their arcs take
// arc subtype 1.
bool IsMarkupSubType(int32_t subType) { return subType >= 6 && subType <= 8; }

constexpr int kMinArcPoints = 2;

}  // namespace

SVORN2DBaseArc* SVORN2DBasePolyline::CreateBulgeArc(double* ends, double bulge) {
  if (!ends) return nullptr;
  const double px = ends[0], py = ends[1], qx = ends[2], qy = ends[3];
  if ((px == qx && py == qy) || bulge == 0.0) return nullptr;
  const double dx = qx - px;
  const double dy = qy - py;
  const double L = std::hypot(dx, dy);
  if (L == 0.0) return nullptr;
  const double mx = (px + qx) / 2.0;
  const double my = (py + qy) / 2.0;
  double cx = mx, cy = my, radius = L / 2.0;
  if (bulge != 1.0 && bulge != -1.0) {
    radius = std::abs((bulge * bulge + 1.0) * L / (4.0 * bulge));
    // The centre lies off the chord's midpoint by the radius less the arc's height, towards
    // the left of P->Q for a positive bulge and towards the right for a negative one.
    const double offset = radius - std::abs(bulge) * L / 2.0;
    double nx = -dy / L, ny = dx / L;
    if (bulge < 0.0) {
      nx = -nx;
      ny = -ny;
    }
    cx = mx + offset * nx;
    cy = my + offset * ny;
  }
  // An arc entity runs counter-clockwise from its start point: a clockwise bulge starts at Q.
  const bool counterClockwise = bulge > 0.0;
  double values[6] = {cx, cy, counterClockwise ? px : qx, counterClockwise ? py : qy,
                      counterClockwise ? qx : px, counterClockwise ? qy : py};
  SVORN2DBaseArc* arc = new (std::nothrow) SVORN2DBaseArc();
  if (!arc) return nullptr;
  if (!arc->SetXYCoords(6, values)) {
    delete arc;
    return nullptr;
  }
  arc->SetRadius(radius);
  arc->SetPenWidth(width);
  if (IsMarkupSubType(subType)) arc->SetSubType(static_cast<enum2DBaseArcType>(1));
  if (attribute & kArcAttributeBits)
    arc->SetAttribute(static_cast<unsigned short>(attribute & kArcAttributeBits));
  return arc;
}

void SVORN2DBasePolyline::DeleteBulgeArc(SVORN2DBaseArc*& arc) {
  delete arc;
  arc = nullptr;
}

SVORN2DBasePolyline* SVORN2DBasePolyline::CreateBulgeLine(double* ends, double bulge) {
  if (bulge != 0.0 || !ends) return nullptr;
  SVORN2DBasePolyline* line = new (std::nothrow) SVORN2DBasePolyline();
  if (!line) return nullptr;
  line->CopyStaticData(*this);
  double values[4] = {ends[0], ends[1], ends[2], ends[3]};
  line->SetXYCoords(4, values);
  return line;
}

void SVORN2DBasePolyline::DeleteBulgeLine(SVORN2DBasePolyline*& line) {
  delete line;
  line = nullptr;
}

void SVORN2DBasePolyline::DeletePolylineApproximationWithBulge(
    SVORN2DBasePolyline*& approximation) {
  delete approximation;
  approximation = nullptr;
}

int SVORN2DBasePolyline::GetNumCoordsPolylineApproximationWithBulge(int arcPoints) {
  if (!bulges || numBulges <= 0) return numXYCoords;
  if (arcPoints < kMinArcPoints) return -1;
  const int n = numXYCoords / 2;
  // Points in 64 bits: a long path of long arcs passes INT_MAX values well before int64 does.
  int64_t points = 1;
  for (int i = 0; i + 1 < n; ++i) {
    const bool arc = GetBulge(i) != 0.0 && !VerticesEqual(i, i + 1);
    points += arc ? static_cast<int64_t>(arcPoints) - 1 : 1;
    if (2 * points > INT_MAX) return -1;
  }
  return static_cast<int>(2 * points);
}

bool SVORN2DBasePolyline::GetPolylineApproximationWithBulge(int count, double* out,
                                                            int arcPoints) {
  if (!out || count <= 3) return false;
  if (!bulges || numBulges <= 0) {
    if (count != numXYCoords) return false;
    for (int i = 0; i < count; ++i) out[i] = GetXYCoord(i);
    return true;
  }
  if (count != GetNumCoordsPolylineApproximationWithBulge(arcPoints)) return false;
  // One work buffer serves every arc; the count above bounds it by the caller's own buffer.
  const int64_t workValues = 2 * static_cast<int64_t>(arcPoints);
  if (workValues > INT_MAX) return false;
  double* work = nullptr;
  const int n = numXYCoords / 2;
  int fill = 0;
  ReadVertex(0, out[0], out[1]);
  fill = 2;
  bool ok = true;
  for (int i = 0; i + 1 < n && ok; ++i) {
    double ends[4];
    ReadVertex(i, ends[0], ends[1]);
    ReadVertex(i + 1, ends[2], ends[3]);
    const double b = GetBulge(i);
    if (b == 0.0 || (ends[0] == ends[2] && ends[1] == ends[3])) {
      if (fill + 2 > count) break;
      out[fill++] = ends[2];
      out[fill++] = ends[3];
      continue;
    }
    SVORN2DBaseArc* arc = CreateBulgeArc(ends, b);
    if (!arc) {
      ok = false;
      break;
    }
    if (!work) work = new (std::nothrow) double[workValues];
    if (!work) {
      DeleteBulgeArc(arc);
      ok = false;
      break;
    }
    std::fill(work, work + workValues, 0.0);
    ok = arc->GetPolylineApproximation(static_cast<int>(workValues), work);
    DeleteBulgeArc(arc);
    if (!ok) break;
    // The arc's own points start and end exactly on its end points; a clockwise bulge has its
    // arc run from vertex i + 1 to vertex i, so its points are taken backwards.
    for (int j = 1; j < arcPoints && fill + 2 <= count; ++j) {
      const int src = b > 0.0 ? j : arcPoints - 1 - j;
      out[fill++] = work[2 * src];
      out[fill++] = work[2 * src + 1];
    }
  }
  delete[] work;
  return ok;
}

SVORN2DBasePolyline* SVORN2DBasePolyline::CreatePolylineApproximationWithBulge(int arcPoints) {
  if (!bulges || numBulges <= 0) {
    SVORN2DBasePolyline* copy = new (std::nothrow) SVORN2DBasePolyline();
    if (!copy) return nullptr;
    copy->CopyStaticData(*this);
    copy->SetBulges(numBulges, bulges);
    copy->SetEndXYNormals(endXYNormals);
    copy->SVORN2DBaseEntity::CopyDynamicData(*this);
    return copy;
  }
  const int count = GetNumCoordsPolylineApproximationWithBulge(arcPoints);
  if (count < 0) return nullptr;
  SVORN2DBasePolyline* approximation = new (std::nothrow) SVORN2DBasePolyline();
  if (!approximation) return nullptr;
  approximation->CopyStaticData(*this);
  double* values = new (std::nothrow) double[count]();
  if (!values || !GetPolylineApproximationWithBulge(count, values, arcPoints)) {
    delete[] values;
    delete approximation;
    return nullptr;
  }
  // The filled buffer becomes the new polyline's double store as it is, the store that
  // SetXYCoords(count, values) would make by copying it.
  approximation->xyStorage = CoordStorageDouble;
  approximation->numXYCoords = count;
  approximation->xyData = values;
  const int n = numXYCoords / 2;
  const double b0 = GetBulge(0);
  const double b1 = GetBulge(n - 2);
  if (width != 0.0 && (b0 != 0.0 || b1 != 0.0)) {
    // The end cuts of the outline stay square to the true arcs: the chord direction turned by
    // half the included angle is the arc's tangent at that end.
    double normals[4] = {0.0, 0.0, 0.0, 0.0};
    if (b0 != 0.0) {
      double x0, y0, x1, y1;
      ReadVertex(0, x0, y0);
      ReadVertex(1, x1, y1);
      double dx = x1 - x0, dy = y1 - y0;
      if (RotateVector(dx, dy, -2.0 * std::atan(b0)) && NormalizeVector(dx, dy)) {
        normals[0] = -dx;
        normals[1] = -dy;
      }
    }
    if (b1 != 0.0) {
      double x0, y0, x1, y1;
      ReadVertex(n - 2, x0, y0);
      ReadVertex(n - 1, x1, y1);
      double dx = x0 - x1, dy = y0 - y1;
      if (RotateVector(dx, dy, 2.0 * std::atan(b1)) && NormalizeVector(dx, dy)) {
        normals[2] = -dx;
        normals[3] = -dy;
      }
    }
    approximation->SetEndXYNormals(normals);
  }
  return approximation;
}
