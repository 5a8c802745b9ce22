// The write halves of the circular interpolation record (arcs and circles) and of the region
// record (polygons). No G02 or G03 is written: every curve leaves as straight segments.

#include <vector>

#include "arc.h"
#include "gerber_file.h"
#include "gerber_arc_records.h"
#include "gerber_region_records.h"
#include "gerber_write_support.h"
#include "gerber_writer.h"
#include "polygon.h"
#include "polyline.h"

namespace {

// points of a curve with a pen width as the region of the outline of the line through them.
bool WriteWideCurve(CGERBER_File& file, CGERBER_Writer& writer, SVORN2DBaseEntity const& source,
                    std::vector<double>& points, double width, bool roundEnds,
                    SDllSaveOptions const* options) {
  // A temporary polyline carries the points to GerberWritePolylineOutline and ends with this
  // function; it is never inserted into a layer. Width and attribute are set after CopyStaticData,
  // so they hold whatever the copy brings over.
  SVORN2DBasePolyline line;
  line.SVORNBaseEntity::CopyStaticData(source);
  line.SetWidth(width);
  // Bit 0x2 asks for round ends, the same bit that WriteData_ArcOutline tests on an arc.
  line.SetAttribute(roundEnds ? 2 : 0);
  if (!line.SetXYCoords(static_cast<int>(points.size()), points.data())) return false;
  return GerberWritePolylineOutline(file, writer, line, options);
}

}  // namespace


// Chooses the writer by entity type and pen width. Null options count as native shapes being
// allowed. The casts below rest on the type tests beside them.
bool CGERBER_Record_CircularInterpolation::WriteData(SVORN2DBaseEntity* entity,
                                                     SDllSaveOptions* options) {
  if (entity == nullptr || writer == nullptr || file == nullptr ||
      (options != nullptr && !options->writeNativeShapes))
    return false;
  const int type = entity->GetBaseEntityType();
  // numXYCoords counts single values, so 6 means three points here and 2 means the one point of a
  // circle.
  if (type == BaseEntityArc && entity->numXYCoords == 6) {
    auto* arc = static_cast<SVORN2DBaseArc*>(entity);
    return arc->penWidth != 0.0 ? WriteData_ArcOutline(arc, options)
                                : WriteData_ArcNoWidth(arc, options);
  }
  if (type == BaseEntityCircle && entity->numXYCoords == 2) {
    auto* circle = static_cast<SVORN2DBaseCircle*>(entity);
    // Both conditions are needed for the filled region: a filled circle with a pen width, or an
    // unfilled one without, goes to WriteData_CircleIntoPolyline.
    return circle->penWidth == 0.0 && circle->filled ? WriteData_CircleIntoPolygon(circle, options)
                                                     : WriteData_CircleIntoPolyline(circle, options);
  }
  return false;
}

namespace {

// The arc's points, floor(sweep / 2pi * 31) + 2 of them; false when the approximation fails.
bool ArcPoints(SVORN2DBaseArc& arc, std::vector<double>& points) {
  // A quarter turn gives floor(7.75) + 2 = 9 points, so the buffer holds 18 values;
  // GetPolylineApproximation is given the number of values, not of points.
  const int n = GerberArcPointCount(arc.GetEndAngle() - arc.GetStartAngle());
  points.assign(static_cast<size_t>(n) * 2, 0.0);
  return arc.GetPolylineApproximation(2 * n, points.data());
}

// The 66 values are the 33 points that both circle writers pass on as a literal 33, so these
// numbers must change together.
bool CirclePoints(SVORN2DBaseCircle& circle, std::vector<double>& points) {
  points.assign(66, 0.0);
  return circle.GetPolylineApproximation(66, points.data(), nullptr);
}

}  // namespace

// Without a width there is no outline to trace, so the points leave as one run of draws.
bool CGERBER_Record_CircularInterpolation::WriteData_ArcNoWidth(SVORN2DBaseArc* arc,
                                                                SDllSaveOptions* options) {
  if (arc == nullptr || writer == nullptr || file == nullptr) return false;
  std::vector<double> points;
  if (!ArcPoints(*arc, points)) return false;
  return GerberWriteDrawRun(*file, *writer, static_cast<int>(points.size() / 2), points.data(),
                            options);
}

// The pen width is tested again because this method can be called without going through WriteData.
bool CGERBER_Record_CircularInterpolation::WriteData_ArcOutline(SVORN2DBaseArc* arc,
                                                                SDllSaveOptions* options) {
  if (arc == nullptr || writer == nullptr || file == nullptr || arc->penWidth == 0.0) return false;
  std::vector<double> points;
  if (!ArcPoints(*arc, points)) return false;
  // An arc brings its own choice of ends in its attribute, whereas the circle writer asks for
  // round ends itself.
  return WriteWideCurve(*file, *writer, *arc, points, arc->penWidth, (arc->attribute & 0x2) != 0,
                        options);
}

bool CGERBER_Record_CircularInterpolation::WriteData_CircleIntoPolyline(SVORN2DBaseCircle* circle,
                                                                        SDllSaveOptions* options) {
  if (circle == nullptr || writer == nullptr || file == nullptr) return false;
  std::vector<double> points;
  if (!CirclePoints(*circle, points)) return false;
  // A filled circle with a pen width is the ring its pen draws.
  if (circle->penWidth > 0.0)
    return WriteWideCurve(*file, *writer, *circle, points, circle->penWidth, true, options);
  // Without a positive pen width the rim alone is drawn.
  return GerberWriteDrawRun(*file, *writer, 33, points.data(), options);
}

bool CGERBER_Record_CircularInterpolation::WriteData_CircleIntoPolygon(SVORN2DBaseCircle* circle,
                                                                       SDllSaveOptions* options) {
  if (circle == nullptr || writer == nullptr || file == nullptr) return false;
  std::vector<double> points;
  if (!CirclePoints(*circle, points)) return false;
  // The true fills the place where the polygon writer below passes its entity's polarity; a filled
  // circle is therefore written with the polarity opposite to that of a clear shape.
  return GerberWriteRegion(*file, *writer, 33, points.data(), true, options);
}

// ---- regions


bool CGERBER_Record_G36_TurnOnPolygonAreaFill::WriteData(SVORN2DBaseEntity* entity,
                                                         SDllSaveOptions* options) {
  // Fewer than six values are fewer than three points, which enclose no area.
  if (entity == nullptr || writer == nullptr || file == nullptr ||
      entity->GetBaseEntityType() != BaseEntityPolygon || entity->numXYCoords <= 5)
    return false;
  std::vector<double> points;
  GerberFilledShapeContour(entity, points);
  // The number of points comes from the contour just built, not from the entity's numXYCoords.
  return GerberWriteRegion(*file, *writer, static_cast<int>(points.size() / 2), points.data(),
                           static_cast<SVORN2DBasePolygon*>(entity)->polarity, options);
}
