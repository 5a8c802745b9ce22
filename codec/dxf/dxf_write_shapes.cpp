// Writing the shapes of a DXF R12 file: LINE, POLYLINE with its outline and line-set forms
// (and the LWPOLYLINE forms no save reaches), ARC, CIRCLE, the approximated ellipses,
// obrounds and ovals, POINT, TEXT and SOLID. Every writer computes nothing it could not write:
// the record creator has checked that the shape's numbers are finite.

#include <cmath>
#include <utility>
#include <vector>

#include "arc.h"
#include "dxf_entity_records.h"
#include "dxf_file.h"
#include "dxf_write_records.h"
#include "dxf_write_support.h"
#include "ellipse.h"
#include "obround.h"
#include "oval.h"
#include "point.h"
#include "polygon.h"
#include "polyline.h"
#include "text.h"
#include "math_constants.h"

namespace {

// Segments of the bulge arcs and round ends of an outline.
constexpr int kOutlineSegments = 33;


// Two values make a point; an odd last value is not counted.
int NumPoints(SVORN2DBaseEntity const& e) { return e.numXYCoords / 2; }

// The index is not checked: i must lie between 0 and NumPoints - 1.
void PointOf(SVORN2DBaseEntity const& e, int i, double& x, double& y) {
  x = e.GetXYCoord(2 * i);
  y = e.GetXYCoord(2 * i + 1);
}

// The point count of an arc's polyline: 2 for the smallest sweeps, 33 for a full turn. The
// sweep is taken into (0, 2 pi]; one that is not finite counts as a full turn.
int SweepPoints(double sweep) {
  if (!std::isfinite(sweep)) {
    sweep = kTwoPi;
  } else {
    // fmod keeps the sign and turns a full turn into 0, so 0 and negative values are raised by one
    // turn: -pi / 2 becomes 3 pi / 2. Equal start and end angles therefore mean a full circle and
    // not an empty arc.
    sweep = std::fmod(sweep, kTwoPi);
    if (!(sweep > 0.0)) sweep += kTwoPi;
  }
  // Two points are fixed and up to 31 more follow from the sweep. A quarter turn gives 0.25 * 31 =
  // 7.75, cut to 7, so 9 points; a full turn gives 33.
  return static_cast<int>(sweep / kTwoPi * 31.0) + 2;
}

// Hands a temporary polyline or polygon with the values to the record creator.
bool WriteTemporary(CDXF_Record const& record, SVORN2DBaseEntity& shape,
                    std::vector<double>& values, SDllSaveOptions* options) {
  // The values stay in the shape's own coordinates, because the record that writes the temporary
  // places them; doing it here as well would apply the transformation twice. Options such as
  // outlinesAsLines act on the temporary as they do on a stored polyline.
  if (!shape.SetXYCoords(static_cast<int>(values.size()), values.data())) return false;
  CDXF_RecordCreator creator(nullptr, record.writer, record.file);
  return creator.CreateRecordAndWriteRecordData(&shape, options);
}

// A segment polyline of two points (and two Z values when given) standing for the entity.
bool MakeSegment(SVORN2DBasePolyline& segment, SVORN2DBaseEntity const& source, double ax,
                 double ay, double bx, double by, double const* z) {
  DXFCopyIdentity(segment, source);
  double xy[4] = {ax, ay, bx, by};
  if (!segment.SetXYCoords(4, xy)) return false;
  // A null z leaves the segment without Z values, and CDXF_Record_LINE then treats it as flat.
  if (z != nullptr) {
    double zz[2] = {z[0], z[1]};
    if (!segment.SetZCoords(2, zz)) return false;
  }
  return true;
}

}  // namespace

// ---- entity base

bool CDXF_Record_Entity::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  // Adds the layer, the part the simple entities share. Callers run it right after out.Name,
  // because group 0 has to open the entity. It works with a CDXF_Out of its own, so they fold its
  // result into theirs.
  if (entity == nullptr || writer == nullptr || file == nullptr) return false;
  CDXF_Out out(*this, options);
  out.Layer(entity);
  return out.ok;
}

// ---- LINE

bool CDXF_Record_LINE::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  // A polygon of two points is written as its one segment too; refusing it would lose it.
  if (entity == nullptr || writer == nullptr || entity->numXYCoords != 4) return false;
  const int type = entity->GetBaseEntityType();
  if (type != BaseEntityPolyline && type != BaseEntityPolygon) return false;
  CDXF_Out out(*this, options);
  out.Name(eDXF_LINE);
  out.Fold(CDXF_Record_Entity::WriteData(entity, options));
  // Z counts only when both ends have a value; a single one is ignored.
  const bool z = entity->numZCoords == 2;
  static constexpr eDXF_RECORDTYPE kGroups[2][3] = {{eDXF_GROUP_10, eDXF_GROUP_20, eDXF_GROUP_30},
                                                    {eDXF_GROUP_11, eDXF_GROUP_21, eDXF_GROUP_31}};
  for (int i = 0; i < 2; ++i) {
    double x, y;
    PointOf(*entity, i, x, y);
    // Place changes x and y themselves, so it has to come before the two Coord calls.
    out.Place(x, y);
    out.Coord(kGroups[i][0], x);
    out.Coord(kGroups[i][1], y);
    out.Z(kGroups[i][2], z, entity->GetZCoord(i));
  }
  return out.ok;
}

// ---- POLYLINE

namespace {

// The values of one polyline or polygon write.
struct SLineForm {
  bool polyline = false;
  int n = 0;
  double w = 0.0;
  unsigned short attribute = 0;
  bool endsExtended = false;
  bool closedByRepeat = false;
  bool zPerPoint = false;
  bool closed = false;

  SLineForm(SVORN2DBaseEntity& e, CDXF_Out const& out) {
    polyline = e.GetBaseEntityType() == BaseEntityPolyline;
    n = NumPoints(e);
    if (polyline) {
      auto& line = static_cast<SVORN2DBasePolyline&>(e);
      // This width already contains out.k. WritePolylineForm multiplies it by out.u when writing,
      // while WriteRoundCaps goes back to line.width, because the circle's record applies both
      // factors itself.
      w = line.width * out.k;
      attribute = line.attribute;
    }
    // Bit 4 lengthens the ends by half the width and so needs a width; bit 8 uses the line's
    // stored extensions and works at width 0 too.
    endsExtended = polyline && ((NotZero(w) && (attribute & 4) != 0) || (attribute & 8) != 0);
    double x0, y0, xn, yn;
    PointOf(e, 0, x0, y0);
    PointOf(e, n - 1, xn, yn);
    // The comparison is exact, so the smallest gap between first and last point leaves the line
    // open. A single point does not count as closed.
    closedByRepeat = n >= 2 && x0 == xn && y0 == yn;
    zPerPoint = n > 0 && e.numZCoords == n;
    // A polygon is closed whether or not its last point repeats its first. A polyline that
    // ends on its start is closed when it is wide or has bulges (a frame, a contour of arcs);
    // a plain line that does so stays an open line, not an area.
    const bool closesAnOutline =
        polyline && closedByRepeat &&
        (NotZero(w) || static_cast<SVORN2DBasePolyline&>(e).IsBulges(true));
    // Extended ends win over closing: such a line is written open even when its last point repeats
    // its first. For a polygon the attribute stays 0, so it is closed in each case.
    closed = (!polyline || closesAnOutline) && !endsExtended;
  }
};

// The end point moved outward along its segment for an extended end: the start (atEnd false)
// or the end of the line.
void ExtendedEnd(SVORN2DBasePolyline& line, SLineForm const& f, CDXF_Out const& out, bool atEnd,
                 double& x, double& y, double& z) {
  // a is the point to be moved and b its neighbour. The direction runs from b to a, which leads
  // out of the line at either end.
  const int a = atEnd ? f.n - 1 : 0;
  const int b = atEnd ? f.n - 2 : 1;
  double xa, ya, xb, yb;
  PointOf(line, a, xa, ya);
  PointOf(line, b, xb, yb);
  // Both points are placed before the direction is taken, so the extension, which includes out.k,
  // is added in placed coordinates.
  out.Place(xa, ya);
  out.Place(xb, yb);
  const double za = f.zPerPoint ? line.GetZCoord(a) : 0.0;
  const double zb = f.zPerPoint ? line.GetZCoord(b) : 0.0;
  const double d = std::sqrt((xa - xb) * (xa - xb) + (ya - yb) * (ya - yb) + (za - zb) * (za - zb));
  // When the two points coincide d is 0 and there is no direction; this preset then stands and
  // nothing is divided by 0.
  double vx = -1.0, vy = 0.0, vz = 0.0;
  if (d != 0.0) {
    vx = (xa - xb) / d;
    vy = (ya - yb) / d;
    vz = (za - zb) / d;
  }
  // Bit 8 takes precedence over bit 4. For a line from (0, 0) to (10, 0) with bit 4 alone and f.w
  // of 4, e is 2: the start moves to (-2, 0) and the end to (12, 0).
  const double e = (f.attribute & 8) != 0
                       ? static_cast<double>(atEnd ? line.endExtension : line.beginExtension) * out.k
                       : std::fabs(f.w * 0.5);
  x = xa + e * vx;
  y = ya + e * vy;
  z = za + e * vz;
}

// The vertices of the POLYLINE and LWPOLYLINE forms, in order, with their Z and bulge index.
template <class Emit>
void ForEachVertex(SVORN2DBaseEntity& e, SLineForm const& f, CDXF_Out const& out, Emit&& emit) {
  const bool closingVertex = out.options != nullptr && out.options->dxfClosedOutlines;
  for (int i = 0; i < f.n; ++i) {
    const bool first = i == 0;
    // A single point counts as the first one only.
    const bool last = i == f.n - 1 && f.n > 1;
    double x, y, z = f.zPerPoint ? e.GetZCoord(i) : 0.0;
    if (f.endsExtended && (first || last)) {
      ExtendedEnd(static_cast<SVORN2DBasePolyline&>(e), f, out, last, x, y, z);
    } else {
      // The closed flag already joins the last vertex to the first, so the repeated point would
      // add an edge of length 0. A square stored as 5 points gives 4 vertices, or 5 with
      // dxfClosedOutlines. An outline that does not repeat its first point keeps all its points.
      if (last && f.closed && f.closedByRepeat && !closingVertex) continue;
      PointOf(e, i, x, y);
      out.Place(x, y);
    }
    // i is the index in the entity and not a running count of vertices, so the caller can look up
    // the bulge that belongs to the point.
    emit(i, x, y, z);
  }
}

// The two filled circles of round ends, after the polyline.
bool WriteRoundCaps(CDXF_Record const& record, SVORN2DBaseEntity& e, SLineForm const& f,
                    SDllSaveOptions* options) {
  // Bit 2 asks for round ends. A polygon, a line of width 0 or one without the bit needs no caps,
  // and having nothing to add counts as success.
  if (!f.polyline || !NotZero(f.w) || (f.attribute & 2) == 0 || f.n < 1) return true;
  auto& line = static_cast<SVORN2DBasePolyline&>(e);
  CDXF_RecordCreator creator(nullptr, record.writer, record.file);
  bool ok = true;
  for (int i : {0, f.n - 1}) {
    SVORN2DBaseCircle cap;
    DXFCopyIdentity(cap, e);
    double xy[2];
    // The stored point is used and not the placed one, since the circle's record does the placing.
    // The same holds for the radius below: a line of width 4 gets caps of radius 2, whatever the
    // transformation.
    PointOf(e, i, xy[0], xy[1]);
    cap.SetXYCoords(2, xy);
    if (f.zPerPoint) {
      double z[1] = {e.GetZCoord(i)};
      cap.SetZCoords(1, z);
    }
    cap.SetRadius(line.width / 2.0);
    // Filled and without a pen, the cap is written by CDXF_Record_CIRCLE as a CIRCLE, or as a
    // closed polygon with circlesAsPolylines. A pen would make it a wide polyline instead.
    cap.SetFilled(true);
    cap.SetPenWidth(0.0);
    ok = creator.CreateRecordAndWriteRecordData(&cap, options) && ok;
  }
  return ok;
}

}  // namespace

// Picks the form. writeNativeShapes turns a wide line into its outline, outlinesAsLines breaks
// shapes into LINE entities, and with neither the shape is one POLYLINE. Both options together
// give lines, because WriteDataOutlinePolygon tests outlinesAsLines again.
bool CDXF_Record_POLYLINE::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  if (entity == nullptr || writer == nullptr) return false;
  const int type = entity->GetBaseEntityType();
  if (type != BaseEntityPolyline && type != BaseEntityPolygon) return false;
  auto* line = type == BaseEntityPolyline ? static_cast<SVORN2DBasePolyline*>(entity) : nullptr;
  const bool wide = line != nullptr && NotZero(line->width);
  if (wide && options != nullptr && options->writeNativeShapes)
    return WriteDataOutlinePolygon(line, options);
  if (options != nullptr && options->outlinesAsLines) {
    if (wide) return WriteDataOutlinePolygon_SetOfLines(line, options);
    // Three or more points are broken up into segments. Two points of a polyline are one LINE as
    // they stand; a polygon of two points takes the segment loop, which adds no way back for it.
    // Fewer points cannot make a line and return false.
    if (entity->numXYCoords > 4) return WriteData_SetOfLines(entity, options);
    if (entity->numXYCoords == 4)
      return line != nullptr ? WriteData_LINE(entity, options) : WriteData_SetOfLines(entity, options);
    return false;
  }
  return WritePolylineForm(entity, options);
}

// DXF fixes the order: the POLYLINE header, its VERTEX entities, then SEQEND. Group 66 with value
// 1 announces that vertices follow.
bool CDXF_Record_POLYLINE::WritePolylineForm(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  CDXF_Out out(*this, options);
  const SLineForm f(*entity, out);
  out.Name(eDXF_POLYLINE);
  out.Layer(entity);
  out.Int(eDXF_GROUP_66, 1);
  // The header's point is a dummy in DXF; the real positions are in the vertices.
  out.Real(eDXF_GROUP_10, 0.0, 0.0);
  out.Real(eDXF_GROUP_20, 0.0, 0.0);
  if (!out.omitZ) out.Real(eDXF_GROUP_30, 0.0, 0.0);
  // Groups 40 and 41 are the default start and end widths for all segments. They are written by
  // size, so a negative stored width comes out positive.
  if (f.polyline && NotZero(f.w)) {
    out.Real(eDXF_GROUP_40, std::fabs(f.w * out.u), 0.0);
    out.Real(eDXF_GROUP_41, std::fabs(f.w * out.u), 0.0);
  }
  if (f.closed) out.Int(eDXF_GROUP_70, 1);
  auto* line = f.polyline ? static_cast<SVORN2DBasePolyline*>(entity) : nullptr;
  // line is null for a polygon. The vertex code below reads it only behind this flag, so the flag
  // must stay false whenever line is null.
  const bool bulges = line != nullptr && line->IsBulges(false);
  ForEachVertex(*entity, f, out, [&](int i, double x, double y, double z) {
    out.Name(eDXF_VERTEX);
    out.Layer(entity);
    out.Coord(eDXF_GROUP_10, x);
    out.Coord(eDXF_GROUP_20, y);
    out.Z(eDXF_GROUP_30, f.zPerPoint, z);
    if (bulges && NotZero(line->GetBulge(i))) out.Real(eDXF_GROUP_42, line->GetBulge(i), 0.0);
  });
  out.Name(eDXF_SEQEND);
  // The caps are entities of their own and have to wait for SEQEND; placed among the vertices they
  // would break the polyline apart.
  out.Fold(WriteRoundCaps(*this, *entity, f, options));
  return out.ok;
}

// Works in two steps: asks the line how many values its outline has, then lets it fill a buffer of
// that size. Both calls need the same kOutlineSegments, or the size would not belong to the
// outline.
bool CDXF_Record_POLYLINE::GetOutline(SVORN2DBasePolyline* line, std::vector<double>& outline) {
  const int m = line->GetNumCoordsPolygonOutline(kOutlineSegments);
  if (m <= 0) return false;
  // A buffer that cannot be allocated makes this one shape fail with false and does not let an
  // exception out into the save.
  try {
    outline.assign(static_cast<size_t>(m), 0.0);
  } catch (...) {
    return false;
  }
  return line->GetPolygonOutline(m, outline.data(), nullptr, kOutlineSegments);
}

// Writes the contour of a wide line as a closed POLYLINE. The width is in the points themselves
// and is transformed with them, so groups 40 and 41 are not written. A line of width 0 has no such
// contour and is refused.
bool CDXF_Record_POLYLINE::WriteDataOutlinePolygon(SVORN2DBasePolyline* line,
                                                   SDllSaveOptions* options) {
  if (line == nullptr || line->width == 0.0) return false;
  if (options != nullptr && options->outlinesAsLines)
    return WriteDataOutlinePolygon_SetOfLines(line, options);
  std::vector<double> outline;
  if (!GetOutline(line, outline)) return false;
  const int q = static_cast<int>(outline.size() / 2);
  CDXF_Out out(*this, options);
  out.Name(eDXF_POLYLINE);
  out.Layer(line);
  out.Int(eDXF_GROUP_66, 1);
  out.Real(eDXF_GROUP_10, 0.0, 0.0);
  out.Real(eDXF_GROUP_20, 0.0, 0.0);
  if (!out.omitZ) out.Real(eDXF_GROUP_30, 0.0, 0.0);
  out.Int(eDXF_GROUP_70, 1);
  const bool closingVertex = options != nullptr && options->dxfClosedOutlines;
  // The outline's last point is taken to repeat its first, and group 70 closes the ring without
  // it. With 5 outline points q - 1 gives 4 vertices; dxfClosedOutlines adds the fifth.
  for (int i = 0; i < q - 1 + (closingVertex ? 1 : 0); ++i) {
    double x = outline[2 * i], y = outline[2 * i + 1];
    out.Place(x, y);
    out.Name(eDXF_VERTEX);
    out.Layer(line);
    out.Coord(eDXF_GROUP_10, x);
    out.Coord(eDXF_GROUP_20, y);
    out.Z(eDXF_GROUP_30, false, 0.0);
  }
  out.Name(eDXF_SEQEND);
  return out.ok;
}

// Writes the same contour as separate LINE entities, all through one LINE record made here. As the
// outline is taken to end where it began, q points give q - 1 segments and no closing one is
// added.
bool CDXF_Record_POLYLINE::WriteDataOutlinePolygon_SetOfLines(SVORN2DBasePolyline* line,
                                                              SDllSaveOptions* options) {
  if (line == nullptr || line->width == 0.0) return false;
  std::vector<double> outline;
  if (!GetOutline(line, outline)) return false;
  const int q = static_cast<int>(outline.size() / 2);
  SDXF_RecordInfo info;
  info.recordType = eDXF_LINE;
  CDXF_Record_LINE writerRecord(info, nullptr, writer, file);
  bool ok = true;
  for (int i = 0; i + 1 < q; ++i) {
    const double ax = outline[2 * i], ay = outline[2 * i + 1];
    const double bx = outline[2 * i + 2], by = outline[2 * i + 3];
    // Equal neighbours would give a LINE of no length.
    if (ax == bx && ay == by) continue;
    SVORN2DBasePolyline segment;
    // The write comes before "&& ok", so one failed segment does not stop the rest, yet the result
    // stays false.
    ok = MakeSegment(segment, *line, ax, ay, bx, by, nullptr) &&
         writerRecord.WriteData(&segment, options) && ok;
  }
  return ok;
}

bool CDXF_Record_POLYLINE::WriteData_SetOfLines(SVORN2DBaseEntity* entity,
                                                SDllSaveOptions* options) {
  if (entity == nullptr) return false;
  const int n = NumPoints(*entity);
  if (n < 2) return false;
  const bool zPerPoint = entity->numZCoords == n;
  CDXF_RecordCreator creator(nullptr, writer, file);
  // A polygon whose last point does not repeat its first still closes.
  double x0, y0, xn, yn;
  PointOf(*entity, 0, x0, y0);
  PointOf(*entity, n - 1, xn, yn);
  // A polygon of two points gets no closing segment, which would only draw the same line
  // backwards. A polyline gets none whatever its points are.
  const bool closing = entity->GetBaseEntityType() == BaseEntityPolygon && n > 2 &&
                       !(x0 == xn && y0 == yn);
  bool ok = true;
  // Three distinct polygon points give i = 0, 1, 2 and, through the modulo, the segments 0-1, 1-2
  // and 2-0. Without closing the loop ends one step earlier and j never wraps.
  for (int i = 0; i + 1 < n + (closing ? 1 : 0); ++i) {
    const int j = (i + 1) % n;
    double ax, ay, bx, by;
    PointOf(*entity, i, ax, ay);
    PointOf(*entity, j, bx, by);
    double z[2] = {zPerPoint ? entity->GetZCoord(i) : 0.0, zPerPoint ? entity->GetZCoord(j) : 0.0};
    // A step straight up has equal x and y but different Z and is kept.
    if (ax == bx && ay == by && z[0] == z[1]) continue;
    SVORN2DBasePolyline segment;
    // Z values go along only when at least one of the two is not 0, so a flat shape gives segments
    // without Z.
    const bool withZ = NotZero(z[0]) || NotZero(z[1]);
    ok = MakeSegment(segment, *entity, ax, ay, bx, by, withZ ? z : nullptr) &&
         creator.CreateRecordAndWriteRecordData(&segment, options) && ok;
  }
  return ok;
}

// Goes straight to a LINE record, which refuses an entity that does not have exactly two points.
bool CDXF_Record_POLYLINE::WriteData_LINE(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  SDXF_RecordInfo info;
  info.recordType = eDXF_LINE;
  CDXF_Record_LINE record(info, nullptr, writer, file);
  return record.WriteData(entity, options);
}

bool CDXF_Record_POLYLINE::WriteData_LWPOLYLINE(SVORN2DBaseEntity* entity,
                                                SDllSaveOptions* options) {
  if (entity == nullptr || writer == nullptr) return false;
  const int type = entity->GetBaseEntityType();
  if (type != BaseEntityPolyline && type != BaseEntityPolygon) return false;
  auto* line = type == BaseEntityPolyline ? static_cast<SVORN2DBasePolyline*>(entity) : nullptr;
  if (line != nullptr && NotZero(line->width) && options != nullptr && options->writeNativeShapes)
    return WriteDataOutlinePolygon_LWPOLYLINE(line, options);
  CDXF_Out out(*this, options);
  const SLineForm f(*entity, out);
  int count = 0;
  ForEachVertex(*entity, f, out, [&count](int, double, double, double) { ++count; });
  out.Name(eDXF_LWPOLYLINE);
  out.Layer(entity);
  if (f.polyline && NotZero(f.w)) out.Real(eDXF_GROUP_43, std::fabs(f.w * out.u), 0.0);
  out.Int(eDXF_GROUP_90, count);
  if (f.closed) out.Int(eDXF_GROUP_70, 1);
  ForEachVertex(*entity, f, out, [&out](int, double x, double y, double) {
    out.Coord(eDXF_GROUP_10, x);
    out.Coord(eDXF_GROUP_20, y);
  });
  out.Fold(WriteRoundCaps(*this, *entity, f, options));
  return out.ok;
}

bool CDXF_Record_POLYLINE::WriteDataOutlinePolygon_LWPOLYLINE(SVORN2DBasePolyline* line,
                                                              SDllSaveOptions* options) {
  if (line == nullptr || line->width == 0.0) return false;
  std::vector<double> outline;
  if (!GetOutline(line, outline)) return false;
  const int q = static_cast<int>(outline.size() / 2);
  const bool closingVertex = options != nullptr && options->dxfClosedOutlines;
  const int count = q - 1 + (closingVertex ? 1 : 0);
  CDXF_Out out(*this, options);
  out.Name(eDXF_LWPOLYLINE);
  out.Layer(line);
  out.Int(eDXF_GROUP_90, count);
  out.Int(eDXF_GROUP_70, 1);
  for (int i = 0; i < count; ++i) {
    double x = outline[2 * i], y = outline[2 * i + 1];
    out.Place(x, y);
    out.Coord(eDXF_GROUP_10, x);
    out.Coord(eDXF_GROUP_20, y);
  }
  return out.ok;
}

// ---- ARC and CIRCLE

namespace {

// Centre, start and end of an arc; false unless it holds exactly six values.
bool ArcPoints(SVORN2DBaseArc const& arc, double (&p)[6]) {
  if (arc.numXYCoords != 6) return false;
  for (int i = 0; i < 6; ++i) p[i] = arc.GetXYCoord(i);
  return true;
}

// The radius to write: the arc's own, or the mean distance of its ends from the centre. The
// arc itself is not changed: drawing threads may be reading it.
double ArcRadius(SVORN2DBaseArc const& arc, double const (&p)[6]) {
  // Written as r > 0.0 so that 0, a negative value and NaN all fall back to the end points. Ends
  // at distances 4 and 6 from the centre give a radius of 5.
  const double r = arc.GetRadius();
  if (r > 0.0) return r;
  return (std::hypot(p[2] - p[0], p[3] - p[1]) + std::hypot(p[4] - p[0], p[5] - p[1])) / 2.0;
}

// Expects a centre that is already placed but a radius as the model holds it, since out.k and
// out.u are applied to it here. A caller that scaled the radius beforehand would have the factors
// in twice.
void WriteCentreAndRadius(CDXF_Out& out, double cx, double cy, bool hasZ, double z, double r) {
  out.Coord(eDXF_GROUP_10, cx);
  out.Coord(eDXF_GROUP_20, cy);
  out.Z(eDXF_GROUP_30, hasZ, z);
  out.Real(eDXF_GROUP_40, r * out.k * out.u, 0.0);
}

}  // namespace

bool CDXF_Record_ARC::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  if (entity == nullptr || writer == nullptr || entity->GetBaseEntityType() != BaseEntityArc)
    return false;
  auto* arc = dynamic_cast<SVORN2DBaseArc*>(entity);
  if (arc == nullptr || arc->numXYCoords != 6) return false;
  // Pen width is tested first because the ARC and CIRCLE written here carry no width. Only then is
  // an arc whose start and end are exactly equal sent to CIRCLE, since the two angles of an ARC
  // would be equal as well and would not show a full turn.
  if (NotZero(arc->penWidth)) return WriteDataPolyline(arc, options);
  if (arc->GetXYCoord(2) == arc->GetXYCoord(4) && arc->GetXYCoord(3) == arc->GetXYCoord(5))
    return WriteDataCircle(arc, options);
  return WriteDataArc(arc, options);
}

bool CDXF_Record_ARC::WriteDataArc(SVORN2DBaseArc* arc, SDllSaveOptions* options) {
  double p[6];
  if (arc == nullptr || writer == nullptr || file == nullptr || !ArcPoints(*arc, p)) return false;
  CDXF_Out out(*this, options);
  out.Name(eDXF_ARC);
  out.Fold(CDXF_Record_Entity::WriteData(arc, options));
  // These copies are placed, while p keeps the stored points: ArcRadius needs the distances before
  // any scaling.
  double c[2] = {p[0], p[1]}, s[2] = {p[2], p[3]}, e[2] = {p[4], p[5]};
  out.Place(c[0], c[1]);
  out.Place(s[0], s[1]);
  out.Place(e[0], e[1]);
  // DXF runs an ARC counter-clockwise from group 50 to group 51, and a mirroring transformation
  // reverses that sense. An arc from 0 to 90 degrees mirrored in the x axis has its start at 0 and
  // its end at -90; swapped, it runs from -90 to 0 and stays a quarter turn.
  if (VORNDeterminantOf(out.T) < 0.0) std::swap(s, e);
  WriteCentreAndRadius(out, c[0], c[1], arc->numZCoords == 3, arc->GetZCoord(0), ArcRadius(*arc, p));
  const double a1 = std::atan2(s[1] - c[1], s[0] - c[0]);
  double a2 = std::atan2(e[1] - c[1], e[0] - c[0]);
  // atan2 gives values from -pi to pi, so an arc across the negative x axis has an end below its
  // start. Angles of 170 and -170 degrees are written as 170 and 190.
  if (a2 < a1) a2 += kTwoPi;
  out.Real(eDXF_GROUP_50, a1 * 180.0 / kPi, 0.0);
  out.Real(eDXF_GROUP_51, a2 * 180.0 / kPi, 0.0);
  return out.ok;
}

bool CDXF_Record_ARC::WriteDataCircle(SVORN2DBaseArc* arc, SDllSaveOptions* options) {
  double p[6];
  if (arc == nullptr || writer == nullptr || !ArcPoints(*arc, p)) return false;
  CDXF_Out out(*this, options);
  out.Name(eDXF_CIRCLE);
  out.Fold(CDXF_Record_Entity::WriteData(arc, options));
  // Only the centre needs placing. Start and end play no part in a full circle, except as the
  // source of the radius when the arc holds none.
  double cx = p[0], cy = p[1];
  out.Place(cx, cy);
  WriteCentreAndRadius(out, cx, cy, arc->numZCoords == 3, arc->GetZCoord(0), ArcRadius(*arc, p));
  return out.ok;
}

bool CDXF_Record_ARC::WriteDataPolyline(SVORN2DBaseArc* arc, SDllSaveOptions* options) {
  if (arc == nullptr || writer == nullptr) return false;
  // The approximation of a copy: the model would store a recomputed radius on the arc.
  SVORN2DBaseArc copy;
  copy.CopyStaticData(*arc);
  copy.CopyDynamicData(*arc);
  // The difference may be 0 or negative; SweepPoints takes it into one turn. A quarter turn gives
  // 9 points and so a buffer of 18 values.
  const int n = SweepPoints(copy.GetEndAngle() - copy.GetStartAngle());
  std::vector<double> values(static_cast<size_t>(2 * n), 0.0);
  if (!copy.GetPolylineApproximation(2 * n, values.data())) return false;
  SVORN2DBasePolyline line;
  DXFCopyIdentity(line, *arc);
  line.SetWidth(arc->penWidth);
  // Only the bit for round ends is taken over. Bits 4 and 8 would make SLineForm lengthen the ends
  // of the polyline.
  line.SetAttribute((arc->attribute & 2) != 0 ? 2 : 0);
  return WriteTemporary(*this, line, values, options);
}

bool CDXF_Record_CIRCLE::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  if (entity == nullptr || writer == nullptr || entity->GetBaseEntityType() != BaseEntityCircle)
    return false;
  auto* circle = dynamic_cast<SVORN2DBaseCircle*>(entity);
  if (circle == nullptr || circle->numXYCoords != 2) return false;
  const bool asPolyline = options != nullptr && options->circlesAsPolylines;
  // The CIRCLE entity written here carries no width, so it serves only a pen of 0, and only while
  // circlesAsPolylines is off.
  if (circle->penWidth == 0.0 && !asPolyline) return WriteDataCircle(circle, options);
  // A circle the model cannot approximate (radius 0 or less) stays a CIRCLE rather than being
  // lost.
  if (circle->penWidth == 0.0 && !(circle->radius > 0.0)) return WriteDataCircle(circle, options);
  return WriteDataPolyline(circle, options);
}

bool CDXF_Record_CIRCLE::WriteDataCircle(SVORN2DBaseCircle* circle, SDllSaveOptions* options) {
  if (circle == nullptr || writer == nullptr || circle->numXYCoords != 2) return false;
  CDXF_Out out(*this, options);
  out.Name(eDXF_CIRCLE);
  out.Fold(CDXF_Record_Entity::WriteData(circle, options));
  double cx = circle->GetXYCoord(0), cy = circle->GetXYCoord(1);
  out.Place(cx, cy);
  WriteCentreAndRadius(out, cx, cy, circle->numZCoords == 1, circle->GetZCoord(0),
                       circle->radius);
  return out.ok;
}

bool CDXF_Record_CIRCLE::WriteDataPolyline(SVORN2DBaseCircle* circle, SDllSaveOptions* options) {
  if (circle == nullptr || writer == nullptr) return false;
  // 66 values are 33 points of x and y.
  std::vector<double> values(66, 0.0);
  if (!circle->GetPolylineApproximation(66, values.data(), nullptr)) return false;
  // The pen takes precedence over the fill: a filled circle with a pen is written as a line of the
  // pen's width and not as a disc.
  const bool pen = circle->penWidth > 0.0;
  if (!pen && circle->filled) {
    // A disc is an area: the closed polygon of its outline.
    SVORN2DBasePolygon disc;
    DXFCopyIdentity(disc, *circle);
    disc.SetPolarity(true);
    return WriteTemporary(*this, disc, values, options);
  }
  SVORN2DBasePolyline line;
  DXFCopyIdentity(line, *circle);
  line.SetWidth(pen ? circle->penWidth : 0.0);
  // Bit 2 makes WriteRoundCaps add round ends to the pen line; a line of width 0 gets none.
  line.SetAttribute(pen ? 2 : 0);
  return WriteTemporary(*this, line, values, options);
}

// ---- ellipses, obrounds and ovals

bool CDXF_Record_ELLIPSE::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  if (entity == nullptr || writer == nullptr || file == nullptr) return false;
  // Both kinds are read as SVORN2DBaseEllipse, but the filled flag is heeded only for a full
  // ellipse. An elliptic arc goes out as a polyline even when the flag is set.
  const int type = entity->GetBaseEntityType();
  if (type != BaseEntityEllipse && type != BaseEntityEllipticArc) return false;
  auto* ellipse = dynamic_cast<SVORN2DBaseEllipse*>(entity);
  if (ellipse == nullptr || ellipse->numXYCoords != 4) return false;
  // DXF R12 has no ELLIPSE entity: a filled ellipse is a polygon, an outline one the polyline
  // of its outline.
  return type == BaseEntityEllipse && ellipse->filled ? WriteDataPolygon(ellipse, options)
                                                      : WriteDataPolyline(ellipse, options);
}

bool CDXF_Record_ELLIPSE::WriteDataPolygon(SVORN2DBaseEllipse* ellipse, SDllSaveOptions* options) {
  if (ellipse == nullptr || writer == nullptr) return false;
  // As for a circle, 33 points go round the whole ellipse, whatever its size.
  std::vector<double> values(66, 0.0);
  if (!ellipse->GetPolylineApproximation(66, values.data(), nullptr)) return false;
  SVORN2DBasePolygon polygon;
  DXFCopyIdentity(polygon, *ellipse);
  polygon.SetPolarity(true);
  return WriteTemporary(*this, polygon, values, options);
}

bool CDXF_Record_ELLIPSE::WriteDataPolyline(SVORN2DBaseEllipse* ellipse,
                                            SDllSaveOptions* options) {
  if (ellipse == nullptr || writer == nullptr) return false;
  const double start = ellipse->GetStartParameter();
  // The sweep may be negative when the end lies below the start. From 3 pi / 2 to pi / 2 it is
  // -pi, which SweepPoints raises to pi: 0.5 * 31 = 15.5, cut to 15, so 17 points.
  const double sweep = ellipse->GetEndParameter() - start;
  const int n = SweepPoints(sweep);
  std::vector<double> values(static_cast<size_t>(2 * n), 0.0);
  // The other branch builds a turn from the start parameter, so it is taken only when the start is
  // finite and the sweep is not. SweepPoints has counted such a sweep as a full turn, so the
  // buffer already holds 33 points.
  if (std::isfinite(sweep) || !std::isfinite(start)) {
    // Counter-clockwise from the start, as DXF sweeps it, also when the end lies below it.
    if (!VORNCounterClockwiseApproximation(*ellipse, 2 * n, values.data(), nullptr)) return false;
  } else {
    // A sweep that is not finite counts as a full turn from the start.
    SVORN2DBaseEllipticArc turn;
    // The parameters are changed on a temporary arc, and the ellipse passed in keeps its own.
    turn.CopyStaticData(*ellipse);
    turn.CopyDynamicData(*ellipse);
    turn.SetStartParameter(start);
    turn.SetEndParameter(start + kTwoPi);
    if (!turn.GetPolylineApproximation(2 * n, values.data(), nullptr)) return false;
  }
  SVORN2DBasePolyline line;
  DXFCopyIdentity(line, *ellipse);
  return WriteTemporary(*this, line, values, options);
}

namespace {

// A filled shape as a polygon outline, an unfilled one as a polyline of width 0, of count
// values of the shape's approximation.
template <class Shape>
bool WriteOutlineShape(CDXF_Record const& record, SVORN2DBaseEntity* entity, int type, int count,
                       SDllSaveOptions* options) {
  if (entity == nullptr || record.writer == nullptr || record.file == nullptr ||
      entity->GetBaseEntityType() != type)
    return false;
  auto* shape = dynamic_cast<Shape*>(entity);
  if (shape == nullptr) return false;
  // count is a number of values, two for each point. The buffer and the approximation calls below
  // must use the same one.
  std::vector<double> values(static_cast<size_t>(count), 0.0);
  if (shape->filled) {
    if (!shape->GetPolygonApproximation(count, values.data(), nullptr)) return false;
    SVORN2DBasePolygon polygon;
    DXFCopyIdentity(polygon, *shape);
    polygon.SetPolarity(true);
    return WriteTemporary(record, polygon, values, options);
  }
  if (!shape->GetPolylineApproximation(count, values.data(), nullptr)) return false;
  SVORN2DBasePolyline line;
  DXFCopyIdentity(line, *shape);
  return WriteTemporary(record, line, values, options);
}

}  // namespace

// 66 values make the 33 points of the outline.
bool CDXF_Record_Obround::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  return WriteOutlineShape<SVORN2DBaseObround>(*this, entity, BaseEntityObround, 66, options);
}

// 258 values make 129 points.
bool CDXF_Record_Oval::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  return WriteOutlineShape<SVORN2DBaseOval>(*this, entity, BaseEntityOval, 258, options);
}

// ---- POINT and TEXT

bool CDXF_Record_POINT::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  if (entity == nullptr || writer == nullptr || entity->GetBaseEntityType() != BaseEntityPoint)
    return false;
  auto* point = dynamic_cast<SVORN2DBasePoint*>(entity);
  if (point == nullptr) return false;
  // A point with an aperture is a flash: it goes to the INSERT record and not out as a POINT
  // entity.
  return point->flashAperture != nullptr ? WriteDataAperture(point, options)
                                         : WriteDataPoint(point, options);
}

bool CDXF_Record_POINT::WriteDataPoint(SVORN2DBasePoint* point, SDllSaveOptions* options) {
  if (point == nullptr || writer == nullptr || point->numXYCoords != 2) return false;
  CDXF_Out out(*this, options);
  out.Name(eDXF_POINT);
  out.Fold(CDXF_Record_Entity::WriteData(point, options));
  double x = point->GetXYCoord(0), y = point->GetXYCoord(1);
  out.Place(x, y);
  out.Coord(eDXF_GROUP_10, x);
  out.Coord(eDXF_GROUP_20, y);
  out.Z(eDXF_GROUP_30, point->numZCoords == 1, point->GetZCoord(0));
  return out.ok;
}

bool CDXF_Record_POINT::WriteDataAperture(SVORN2DBasePoint* point, SDllSaveOptions* options) {
  if (point == nullptr || writer == nullptr || point->numXYCoords != 2) return false;
  if (point->flashAperture == nullptr) return WriteDataPoint(point, options);
  // Naming eDXF_INSERT sends the point to CDXF_Record_INSERT::WriteData and not back to this
  // record. There it becomes an INSERT of the aperture's block or the aperture's own content.
  CDXF_RecordCreator creator(nullptr, writer, file);
  creator.CreateRecordAndWriteRecordData(eDXF_INSERT, point, options);
  return true;
}

bool CDXF_Record_TEXT::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  if (entity == nullptr || writer == nullptr || file == nullptr ||
      entity->GetBaseEntityType() != BaseEntityText)
    return false;
  auto* text = dynamic_cast<SVORN2DBaseText*>(entity);
  if (text == nullptr || text->numXYCoords != 2) return false;
  CDXF_Out out(*this, options);
  out.Name(eDXF_TEXT);
  out.Fold(CDXF_Record_Entity::WriteData(text, options));
  double x = text->GetXYCoord(0), y = text->GetXYCoord(1);
  out.Place(x, y);
  const bool hasZ = text->numZCoords == 1;
  out.Coord(eDXF_GROUP_10, x);
  out.Coord(eDXF_GROUP_20, y);
  out.Z(eDXF_GROUP_30, hasZ, text->GetZCoord(0));
  // The stored size is divided by its own unit before it is written: a size of 5 with a sizeUnit
  // of 10 and out.u of 2 gives a height of 1.
  out.Real(eDXF_GROUP_40, text->size * out.u / text->sizeUnit, 0.0);
  out.Text(eDXF_GROUP_1, CDXF_File::CreateValidTextString(text->text));
  if (NotZero(text->angle)) out.Real(eDXF_GROUP_50, text->angle * 180.0 / kPi, 0.0);
  // DXF's group 71 has 2 for text mirrored in x and 4 for text upside down, twice the values of
  // the two attribute bits: 1, 2 and 3 become 2, 4 and 6.
  const int mirror = text->attribute & 3;
  if (mirror != 0) out.Int(eDXF_GROUP_71, mirror * 2);
  // Bit 2 is written as centred and bit 4 as right. With neither the group is left out, which DXF
  // reads as left; with both, centred wins.
  if ((text->horizontalJustification & 2) != 0)
    out.Int(eDXF_GROUP_72, 1);
  else if ((text->horizontalJustification & 4) != 0)
    out.Int(eDXF_GROUP_72, 2);
  // With bit 4 set the group is left out and DXF takes the baseline. Otherwise bit 2 gives 2 for
  // middle, and without it 3 stands for top.
  if ((text->verticalJustification & 4) == 0)
    out.Int(eDXF_GROUP_73, (text->verticalJustification & 2) != 0 ? 2 : 3);
  // DXF aligns by this second point once group 72 or 73 is other than 0, so it repeats the
  // insertion point. Without it justified text would have no point to align to.
  out.Coord(eDXF_GROUP_11, x);
  out.Coord(eDXF_GROUP_21, y);
  // Group 31 is written even when Z values are left out.
  if (hasZ)
    out.Coord(eDXF_GROUP_31, text->GetZCoord(0));
  else
    out.Real(eDXF_GROUP_31, 0.0, 0.0);
  return out.ok;
}

// ---- SOLID

bool CDXF_Record_SOLID::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  if (entity == nullptr || writer == nullptr || file == nullptr ||
      entity->GetBaseEntityType() != BaseEntityPolygon)
    return false;
  if (dynamic_cast<SVORN2DBasePolygon*>(entity) == nullptr) return false;
  const int values = entity->numXYCoords;
  // Only outlines of four or five points fit the four corners of a SOLID; others are refused
  // before a group is written.
  if (values != 8 && values != 10) return false;
  // DXF lists the corners crosswise: the third group pair holds the fourth outline point.
  const int order[4] = {0, 1, values == 10 ? 3 : 2, 2};
  // Either count covers the indices in order, of which the highest is 3.
  const bool z = entity->numZCoords == 4 || entity->numZCoords == 5;
  static constexpr eDXF_RECORDTYPE kGroups[4][3] = {
      {eDXF_GROUP_10, eDXF_GROUP_20, eDXF_GROUP_30},
      {eDXF_GROUP_11, eDXF_GROUP_21, eDXF_GROUP_31},
      {eDXF_GROUP_12, eDXF_GROUP_22, eDXF_GROUP_32},
      {eDXF_GROUP_13, eDXF_GROUP_23, eDXF_GROUP_33}};
  CDXF_Out out(*this, options);
  out.Name(eDXF_SOLID);
  out.Fold(CDXF_Record_Entity::WriteData(entity, options));
  // Ten values give the outline points 0, 1, 3, 2. Eight values give 0, 1, 2, 2, and DXF draws a
  // SOLID with equal third and fourth corners as a triangle.
  for (int c = 0; c < 4; ++c) {
    double x, y;
    PointOf(*entity, order[c], x, y);
    out.Place(x, y);
    out.Coord(kGroups[c][0], x);
    out.Coord(kGroups[c][1], y);
    out.Z(kGroups[c][2], z, entity->GetZCoord(order[c]));
  }
  return out.ok;
}
