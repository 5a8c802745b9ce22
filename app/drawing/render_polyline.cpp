/*
 * Turns a polyline into device points and draws them on the surface as a thin line, a filled
 * polygon or the outline of a wide stroke. Draw is the way in: it drops filtered entities, lets
 * the polar view go first, replaces bulges by an approximation, and then chooses between thin line
 * and outline by the width on the device. Outlines are worked out in doubles and become device
 * points as they are stored. Cases that reduce to a simpler entity go back through DrawEntity.
 * Point arrays are borrowed from the drawer, and a function that acquires one must release it
 * before it returns.
 */
#include "render_polyline.h"

#include <climits>
#include <cmath>
#include <memory>
#include <new>
#include <numbers>

#include "arc.h"
#include "device_value.h"
#include "drawer.h"
#include "polygon.h"
#include "polyline.h"
#include "render_common.h"
#include "math_constants.h"

namespace {

// Points per bulge arc and per round piece of the entity model's outlines.
constexpr int kArcPoints = 33;

// A point or a direction, in model units except inside the round pieces, which work on unrounded
// device coordinates. Doubles matter here: half a width may be a fraction of a pixel.
struct SVector {
  double x = 0;
  double y = 0;
};

SVector operator+(SVector a, SVector b) { return {a.x + b.x, a.y + b.y}; }
SVector operator-(SVector a, SVector b) { return {a.x - b.x, a.y - b.y}; }
SVector operator*(SVector a, double s) { return {a.x * s, a.y * s}; }

// Vertex i as stored.
SVector Vertex(SVORN2DBasePolyline const* p, int i) {
  // GetXYCoords counts coordinates, not vertices, so vertex 3 starts at index 6.
  SVector v;
  p->GetXYCoords(2 * i, v.x, v.y);
  return v;
}

// The unit vector of v; the zero vector stays zero.
SVector Unit(SVORN2DBasePolyline* p, SVector v) {
  // NormalizeVector works in place on the by-value parameter, so the caller's vector keeps its
  // length.
  p->NormalizeVector(v.x, v.y);
  return v;
}

// v rotated counter-clockwise by angle.
SVector Rotated(SVORN2DBasePolyline* p, SVector v, double angle) {
  p->RotateVector(v.x, v.y, angle);
  return v;
}

// v turned a quarter counter-clockwise, exactly.
SVector Left(SVector v) { return {-v.y, v.x}; }
// v turned a quarter clockwise, exactly.
SVector Right(SVector v) { return {v.y, -v.x}; }

// The lines of the markup tools: line, polyline and free style.
bool IsMarkupLine(SVORN2DBasePolyline const* p) {
  return p->subType == 6 || p->subType == 7 || p->subType == 8;
}

// Whether count points can be asked for: positive and within int.
bool FitsCount(int64_t count) { return count > 0 && count <= INT_MAX; }


}  // namespace

SVORNPoint CVORN2DDrawerPolyline::Device(double x, double y, SVORNFitTransform const* fit,
                                         SVORN2DBaseTransformation* transformation) const {
  // ModelToDevice overwrites x and y, which are local copies here; the conversion to a device
  // point comes last.
  ModelToDevice(x, y, fit, transformation);
  return VORNDevicePoint(x, y);
}

void CVORN2DDrawerPolyline::DrawOutline(CVORNDrawSurface& surface, int n,
                                        SVORNPoint const* points) {
  VORNDrawClosedOutline(surface, drawer->params.displayMode, n, points);
}

bool CVORN2DDrawerPolyline::Draw(CVORNDrawSurface& surface, SVORNBaseEntity* entity,
                                 SVORNFitTransform const* fit,
                                 SVORN2DBaseTransformation* transformation) {
  // A filtered entity counts as handled, hence true; false is for an entity that could not be
  // drawn.
  if (IsFilteredOut(surface, entity, fit, transformation)) return true;
  auto* polyline =
      VORNEntityAs<SVORN2DBasePolyline>(entity, BaseEntityPolyline, VORN_FLAG_POLYLINE);
  // Four coordinates are two vertices, the least that gives a direction. The outline code below
  // relies on this when it reads vertices 1 and k - 2.
  if (!polyline || polyline->numXYCoords < 4 || polyline->xyStorage == CoordStorageNone)
    return false;
  if (drawer->params.polarView) {
    // DrawPolar sets done when it has dealt with the line, successfully or not. If done is false
    // its result is ignored and the flat path below takes over.
    bool done = false;
    const bool result = DrawPolar(surface, polyline, fit, transformation, done);
    if (done) return result;
  }
  drawer->ApplyEntityPenAndBrush(surface, polyline);
  if (polyline->IsBulges(true)) {
    // The approximation must go back to the polyline that made it, so the result is kept until the
    // release has run, and a failed draw releases it too.
    SVORN2DBasePolyline* approximation = polyline->CreatePolylineApproximationWithBulge(kArcPoints);
    if (!approximation) return false;
    const bool result = drawer->DrawEntity(surface, approximation, fit, transformation);
    polyline->DeletePolylineApproximationWithBulge(approximation);
    return result;
  }
  const double w = polyline->width;
  // Markup lines take a pen of their width at every zoom, never the outline of a wide path.
  if (IsMarkupLine(polyline) || !VORNIsWideWidth(*drawer, w, transformation, fit))
    return DrawThin(surface, polyline, fit, transformation);

  const int k = polyline->numXYCoords / 2;
  // The comparison is exact. At B both neighbours lie in the same direction, so a join there would
  // have no angle to bisect. The replacement has two vertices and no join, and with k = 2 it
  // cannot enter this branch again.
  if (k == 3 && polyline->GetXYCoord(4) == polyline->GetXYCoord(0) &&
      polyline->GetXYCoord(5) == polyline->GetXYCoord(1)) {
    // A, B, A: the one segment A-B.
    SVORN2DBasePolyline line;
    line.CopyStaticData(*polyline);
    double ends[4] = {polyline->GetXYCoord(0), polyline->GetXYCoord(1), polyline->GetXYCoord(2),
                      polyline->GetXYCoord(3)};
    if (!line.SetXYCoords(4, ends)) return false;
    return drawer->DrawEntity(surface, &line, fit, transformation);
  }
  // The lowest set bit wins: an attribute of 0x6 gives round ends, since 0x2 is tested before 0x4.
  // With none of the four set the ends are flush.
  const unsigned short a = polyline->attribute;
  if (a & 0x1) return DrawOutlineEndTypeSquared(surface, polyline, fit, transformation);
  if (a & 0x2) return DrawOutlineEndTypeRoundedExtended(surface, polyline, fit, transformation);
  if (a & 0x4) return DrawOutlineEndTypeSquaredExtended(surface, polyline, fit, transformation);
  if (a & 0x8) return DrawOutlineEndTypeSquaredUserDefined(surface, polyline, fit, transformation);
  return DrawOutlineEndTypeSquared(surface, polyline, fit, transformation);
}

bool CVORN2DDrawerPolyline::DrawPolar(CVORNDrawSurface& surface, SVORN2DBasePolyline* polyline,
                                      SVORNFitTransform const* fit,
                                      SVORN2DBaseTransformation* transformation, bool& done) {
  // Set first so that each early return below, failures included, keeps the caller from drawing
  // the line a second time. Only the case without subdivision clears it.
  done = true;
  if (polyline->width != 0) {
    SVORN2DBasePolygon polygon;
    polygon.SVORNBaseEntity::CopyStaticData(*polyline);
    polygon.polarity = true;
    const int count = polyline->GetNumCoordsPolygonOutline(kArcPoints);
    // Fewer than eight coordinates, that is four points, do not make an outline. The test also
    // keeps a zero or negative count away from the allocation.
    if (count <= 7) return false;
    std::unique_ptr<double[]> values(new (std::nothrow) double[count]);
    if (!values || !polyline->GetPolygonOutline(count, values.get(), nullptr, kArcPoints))
      return false;
    if (!polygon.SetXYCoords(count, values.get())) return false;
    return drawer->DrawEntity(surface, &polygon, fit, transformation);
  }
  int count = 0;
  if (!NeedsPolarSubdivision(count, polyline, fit, transformation)) {
    done = false;
    return true;
  }
  // One point more than the count, for the last vertex, which is appended at index m after the
  // subdivided points.
  SVORNPoint* points = drawer->AcquirePointBuffer(count + 1);
  if (!points) return false;
  const int m = FillPolarPoints(points, polyline, fit, transformation);
  const int k = polyline->numXYCoords / 2;
  const SVector last = Vertex(polyline, k - 1);
  points[m] = Device(last.x, last.y, fit, transformation);
  drawer->ApplyEntityPenAndBrush(surface, polyline);
  // Closure is judged on device points, so ends that differ in the model but land on the same
  // device point count as closed.
  if (drawer->params.closedPolylinesFilled && points[m] == points[0])
    surface.DrawPolygon(m + 1, points, 0, 0, VORN_WINDING_RULE);
  else
    surface.DrawLines(m + 1, points, 0, 0);
  drawer->ReleasePointBuffer(points);
  return true;
}

bool CVORN2DDrawerPolyline::DrawThin(CVORNDrawSurface& surface, SVORN2DBasePolyline* polyline,
                                     SVORNFitTransform const* fit,
                                     SVORN2DBaseTransformation* transformation) {
  const int k = polyline->numXYCoords / 2;
  SVORNPoint* points = drawer->AcquirePointBuffer(k);
  if (!points) return false;
  for (int i = 0; i < k; ++i) {
    const SVector v = Vertex(polyline, i);
    points[i] = Device(v.x, v.y, fit, transformation);
  }
  const double w = polyline->width;
  if (IsMarkupLine(polyline) && w != 0) {
    // Markup lines: the width is the pen's.
    int32_t e = (polyline->attribute & 0x200)
                    ? VORNDeviceValue(w)
                    : VORNDeviceValue(w * VORNScaleOf(transformation) * VORNFitScaleX(fit));
    // A negative width or scale gives a negative e, and the pen takes its magnitude. If the width
    // comes to 0 the pen already selected draws the line.
    if (e != 0)
      VORNDrawWithPenWidth(surface, e < 0 ? -e : e, [&] { surface.DrawLines(k, points, 0, 0); });
    else
      surface.DrawLines(k, points, 0, 0);
  } else if (drawer->params.closedPolylinesFilled && w == 0 && points[k - 1] == points[0]) {
    // Filling needs a width of exactly 0 as well as matching device ends; a closed line with a
    // small non-zero width stays a line.
    surface.DrawPolygon(k, points, 0, 0, VORN_WINDING_RULE);
  } else {
    surface.DrawLines(k, points, 0, 0);
  }
  drawer->ReleasePointBuffer(points);
  return true;
}

bool CVORN2DDrawerPolyline::DrawFirstVertexPoint(CVORNDrawSurface& surface,
                                                 SVORN2DBasePolyline* polyline,
                                                 SVORNFitTransform const* fit,
                                                 SVORN2DBaseTransformation* transformation) {
  double x, y;
  if (!polyline->GetXYCoords(0, x, y)) return false;
  const SVORNPoint p = Device(x, y, fit, transformation);
  surface.DrawPoint(p.x, p.y);
  return true;
}

bool CVORN2DDrawerPolyline::DrawOutlineEndTypeSquared(CVORNDrawSurface& surface,
                                                      SVORN2DBasePolyline* polyline,
                                                      SVORNFitTransform const* fit,
                                                      SVORN2DBaseTransformation* transformation) {
  return DrawMitredOutline(surface, polyline, fit, transformation, 0x1);
}

bool CVORN2DDrawerPolyline::DrawOutlineEndTypeSquaredExtended(
    CVORNDrawSurface& surface, SVORN2DBasePolyline* polyline, SVORNFitTransform const* fit,
    SVORN2DBaseTransformation* transformation) {
  return DrawMitredOutline(surface, polyline, fit, transformation, 0x4);
}

bool CVORN2DDrawerPolyline::DrawOutlineEndTypeSquaredUserDefined(
    CVORNDrawSurface& surface, SVORN2DBasePolyline* polyline, SVORNFitTransform const* fit,
    SVORN2DBaseTransformation* transformation) {
  return DrawMitredOutline(surface, polyline, fit, transformation, 0x8);
}

// Stores the stroke as one loop of 2k + 1 points: indices 0 to k - 1 run along the left side from
// start to end, k to 2k - 1 come back along the right side, and 2k repeats the first. The two
// points of vertex i therefore sit at i and 2k - 1 - i. The ends are filled in after the joins.
bool CVORN2DDrawerPolyline::DrawMitredOutline(CVORNDrawSurface& surface,
                                              SVORN2DBasePolyline* polyline,
                                              SVORNFitTransform const* fit,
                                              SVORN2DBaseTransformation* transformation,
                                              unsigned ends) {
  if (!polyline || polyline->numXYCoords < 4) return false;
  const double w = std::fabs(polyline->width);
  // With all vertices in one place there is no direction to offset from, so a single point stands
  // for the line.
  if (polyline->GetXYLength() == 0)
    return DrawFirstVertexPoint(surface, polyline, fit, transformation);
  const int k = polyline->numXYCoords / 2;
  // Computed in 64 bits, so that a large k is caught by FitsCount and does not wrap.
  const int64_t total = 2 * int64_t(k) + 1;
  if (!FitsCount(total)) return false;
  SVORNPoint* points = drawer->AcquirePointBuffer(int(total));
  if (!points) return false;
  auto put = [&](int index, SVector v) {
    points[index] = Device(v.x, v.y, fit, transformation);
  };

  // Mitred joins: the corner points on the bisector, w / (2 sin h) from the vertex.
  SVector previous = Vertex(polyline, 0), current = Vertex(polyline, k > 1 ? 1 : 0);
  for (int i = 1; i <= k - 2; ++i) {
    const SVector next = Vertex(polyline, i + 1);
    const SVector a = previous - current, b = next - current;
    double h = GetSweepAngle(a.x, a.y, b.x, b.y) / 2;
    // A line that turns straight back has a sweep of 0, and sin h would be a divisor of 0. A
    // quarter turn puts both corners square to the segment, half a width away.
    if (std::fabs(h) < 1e-10) h = kPi / 2;
    // For (0,0), (10,0), (10,10) and w = 2, the sweep at (10,0) is 270 degrees and h is 135. The
    // factor is 1.414 and m is (1,-1), which gives the inner corner (9,1) on the left and the
    // outer corner (11,-1) on the right.
    const SVector m = Rotated(polyline, Unit(polyline, a), h) * (w / (2 * std::sin(h)));
    put(i, current - m);
    put(2 * k - 1 - i, current + m);
    previous = current;
    current = next;
  }

  SVector p0 = Vertex(polyline, 0), pk = Vertex(polyline, k - 1);
  // Both directions point from the end into the line, so left of d1 is the right side of the
  // stroke. That is why the signs at the far end are swapped.
  SVector d0 = Unit(polyline, Vertex(polyline, 1) - p0);
  SVector d1 = Unit(polyline, Vertex(polyline, k - 2) - pk);
  if (ends == 0x4) {
    // Square caps half the width beyond the ends: d w / sqrt 2 turned by 3 pi / 4 and 5 pi / 4,
    // written as sums of the quarter turns so that axis-parallel ends come out exact.
    const double h = w / 2;
    // For a line from (0,0) to (10,0) with w = 2, these four points are (-1,1), (-1,-1), (11,1)
    // and (11,-1).
    put(0, p0 + (Left(d0) - d0) * h);
    put(2 * k - 1, p0 - (d0 + Left(d0)) * h);
    put(k - 1, pk - (d1 + Left(d1)) * h);
    put(k, pk + (Left(d1) - d1) * h);
  } else {
    if (ends == 0x8) {
      // The directions point inwards, so subtracting moves the ends outwards by a positive
      // extension.
      p0 = p0 - d0 * double(polyline->beginExtension);
      pk = pk - d1 * double(polyline->endExtension);
    } else if (double const* normals = polyline->endXYNormals) {
      // A cut perpendicular to an end normal that points away from the line.
      auto follow = [](SVector& d, double nx, double ny) {
        if (nx == 0 && ny == 0) return;
        // u is positive when the normal points out of the line. Dividing by it cancels the
        // normal's length and keeps the corners on the stroke's side edges: for d = (1,0), normal
        // (-1,1) and w = 2, the offset is (1,1), still 1 from the axis. A zero or inward normal
        // leaves the end flush.
        const double u = -(nx * d.x + ny * d.y);
        if (u > 0) d = SVector{-nx / u, -ny / u};
      };
      follow(d0, normals[0], normals[1]);
      follow(d1, normals[2], normals[3]);
    }
    const SVector o0 = Left(d0) * (w / 2);
    const SVector o1 = Left(d1) * (w / 2);
    put(0, p0 + o0);
    put(2 * k - 1, p0 - o0);
    put(k - 1, pk - o1);
    put(k, pk + o1);
  }
  points[2 * k] = points[0];
  DrawOutline(surface, int(total), points);
  drawer->ReleasePointBuffer(points);
  return true;
}

// Fills one loop from both ends of the buffer: front climbs along the right side while back
// descends along the left, and the final cap closes the gap between them. This works only because
// each inner vertex takes exactly N + 1 points, whichever way it turns.
bool CVORN2DDrawerPolyline::DrawOutlineEndTypeRoundedExtended(
    CVORNDrawSurface& surface, SVORN2DBasePolyline* polyline, SVORNFitTransform const* fit,
    SVORN2DBaseTransformation* transformation) {
  if (!polyline || polyline->numXYCoords < 4) return false;
  const double w = std::fabs(polyline->width);
  const SVector p0 = Vertex(polyline, 0);
  if (polyline->GetXYLength() == 0) {
    // A dot: the filled circle of the width.
    SVORN2DBaseCircle circle;
    circle.SVORNBaseEntity::CopyStaticData(*polyline);
    double centre[2] = {p0.x, p0.y};
    if (!circle.SetXYCoords(2, centre)) return false;
    circle.radius = w / 2;
    // No pen width and filled: the circle renderer then draws a disc and not its ring of two arcs.
    circle.penWidth = 0;
    circle.filled = true;
    return drawer->DrawEntity(surface, &circle, fit, transformation);
  }
  const int k = polyline->numXYCoords / 2;
  const int32_t N = VORNClampedCount(w * VORNScaleOf(transformation) * VORNFitScaleX(fit), 5, 16);
  // Two caps of N, k - 2 joins of N + 1 and the closing point. With k = 3 and N = 5 that is 10 + 6
  // + 1 = 17, equal to 6 * 3 - 1.
  const int64_t total = int64_t(N + 1) * k - 1;
  if (!FitsCount(total)) return false;
  const int M = int(total);
  SVORNPoint* points = drawer->AcquirePointBuffer(M);
  if (!points) return false;
  // Opposite signs of the fit's scales reverse the sense of rotation on the device, which the arc
  // pieces have to know.
  const bool mirrored = VORNFitScaleX(fit) * VORNFitScaleY(fit) < 0;
  auto device = [&](SVector v) {
    ModelToDevice(v.x, v.y, fit, transformation);
    return v;
  };
  // The round piece about c from a to b, written at out with the given step.
  auto piece = [&](SVector c, SVector a, SVector b, SVORNPoint* out, int step) {
    const SVector dc = device(c), da = device(a), db = device(b);
    return VORNArcPiece(dc.x, dc.y, da.x, da.y, db.x, db.y, N, mirrored, out, step);
  };
  auto put = [&](int index, SVector v) {
    points[index] = Device(v.x, v.y, fit, transformation);
  };
  const double half = w / 2;
  int front = 0, back = M - 1;
  bool ok = true;

  SVector o = Left(Unit(polyline, Vertex(polyline, 1) - p0)) * half;
  // The cap runs from the left side round the start to the right side, so front continues on the
  // right. The last slot repeats the first point, and back starts just before it.
  ok = piece(p0, p0 + o, p0 - o, points + front, 1);
  front += N;
  points[M - 1] = points[0];
  back = M - 2;
  SVector previous = p0, current = Vertex(polyline, 1);
  for (int i = 1; ok && i <= k - 2; ++i) {
    const SVector next = Vertex(polyline, i + 1);
    const SVector u = current - previous, v = next - current;
    const SVector uu = Unit(polyline, u), uv = Unit(polyline, v);
    const double c = u.x * v.y - v.x * u.y;
    // A left turn: the right side is the outer one and gets the arc, while the inner left side
    // needs one mitred point.
    if (c > 0) {
      ok = piece(current, current + Right(uu) * half, current + Right(uv) * half, points + front,
                 1);
      front += N;
      const double theta = GetSweepAngle(u.x, u.y, v.x, v.y);
      // From direction (1,0) to (0,1) at (10,0) with w = 2, theta is 90 degrees, the turn 135 and
      // the length 1.414, which gives the inner corner (9,1).
      put(back--, current + Rotated(polyline, uu, theta / 2 + kPi / 2) *
                                (w / (2 * std::cos(theta / 2))));
    } else if (c < 0) {
      // The left side is stored backwards, so the arc goes from the later segment to the earlier
      // one and fills the N slots that end at back.
      ok = piece(current, current + Left(uv) * half, current + Left(uu) * half,
                 points + back - N + 1, 1);
      back -= N;
      const double theta = GetSweepAngle(v.x, v.y, u.x, u.y);
      put(front++, current + Rotated(polyline, uv, theta / 2 - kPi / 2) *
                                 (w / (2 * std::cos(theta / 2))));
    } else {
      const SVector side = Left(uv) * half;
      const SVORNPoint left = Device(current.x + side.x, current.y + side.y, fit, transformation);
      // No turn needs no arc, but the left point is repeated N times so that the join still uses
      // its N + 1 slots and the total holds.
      for (int j = 0; j < N; ++j) points[back--] = left;
      put(front++, current - side);
    }
    previous = current;
    current = next;
  }
  if (ok) {
    const SVector pk = Vertex(polyline, k - 1);
    o = Right(Unit(polyline, pk - Vertex(polyline, k - 2))) * half;
    // The far cap goes from right to left and takes the last N free slots, from front up to back.
    ok = piece(pk, pk + o, pk - o, points + front, 1);
  }
  // After a failed piece part of the buffer is unset, so nothing is drawn; the buffer is still
  // released.
  if (ok) DrawOutline(surface, M, points);
  drawer->ReleasePointBuffer(points);
  return ok;
}
