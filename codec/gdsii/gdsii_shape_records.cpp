/*
 * Writes curves, flashes and apertures by reducing them to entities the record creator can write.
 * Apart from apertures, whose shapes go to a creator directly, a WriteData casts its entity,
 * builds a local polyline, polygon or reference, copies the source's common fields, sets the
 * coordinates and ends in WriteTemporary. Point counts that depend on the sweep or the options
 * must pass AcceptPointCount before FillPoints allocates for them; obrounds and ovals use fixed
 * counts. A missing writer or an entity of the wrong type gives false, while an entity with
 * nothing to write gives true.
 */
#include "gdsii_shape_records.h"

#include <cmath>
#include <new>

#include "aperture.h"
#include "arc.h"
#include "ellipse.h"
#include "gdsii_file.h"
#include "obround.h"
#include "oval.h"
#include "point.h"
#include "polygon.h"
#include "polyline.h"
#include "reference.h"
#include "saturate.h"
#include "math_constants.h"

namespace {


// floor(x) + add as a point count, or -1 when x is not a usable number.
int CountFrom(double x, int add) {
  // NaN, infinity and negative values become -1, which AcceptPointCount refuses without a report.
  if (!std::isfinite(x) || x < 0.0) return -1;
  const double n = std::floor(x) + add;
  // Clamping keeps a huge count positive, so AcceptPointCount sees it as above the limit and
  // reports it, instead of refusing it silently like -1.
  if (n > 2147483647.0) return 2147483647;
  int32_t count = 0;
  VORNTruncateToInt32(n, count);
  return count;
}

// The fields every temporary takes from its source: layer index, file id, layer and colour.
void TakeSourceFields(SVORN2DBaseEntity& temporary, SVORN2DBaseEntity const& source) {
  // The qualified call runs the base class version whatever the temporary's own type is, because
  // source and temporary are of different types and share just the base fields.
  temporary.SVORN2DBaseEntity::CopyStaticData(source);
}

// 2N values from an approximation into the temporary's coordinates, in the double form.
template <class Fill>
bool FillPoints(SVORN2DBaseEntity& temporary, int points, Fill fill) {
  // Two doubles per point, x and y. Callers pass a count that AcceptPointCount has let through or
  // a fixed kPoints, so the product stays small: at most 2 x 8191 = 16382.
  const int n = 2 * points;
  double* buffer = new (std::nothrow) double[n]();
  if (buffer == nullptr) return false;
  // If the approximation fails, SetXYCoords is skipped. The result is kept in a variable so that
  // the buffer is released on success and failure alike.
  const bool filled = fill(n, buffer) && temporary.SetXYCoords(n, buffer);
  delete[] buffer;
  return filled;
}

}  // namespace

// ---- base

CGDSII_ShapeRecord::~CGDSII_ShapeRecord() = default;

bool CGDSII_ShapeRecord::ReadData() { return true; }

// Guards the divisions by arcAngleStep in SweepPointCount and in the circle's PointCount: null
// options, a zero or negative step and NaN all lead to the default density there.
bool CGDSII_ShapeRecord::StepGiven(SDllSaveOptions const* options) {
  return options != nullptr && options->approximateArcs && options->arcAngleStep > 0.0;
}

// A zero sweep counts as a full turn, and a negative one is taken the other way round: -pi/2
// becomes 3 pi/2. Without a step that gives floor(0.75 x 31) + 2 = 25 points, and a full turn
// gives 33. With a step of 0.1, a sweep of pi/2 gives floor(15.7) + 2 = 17.
int CGDSII_ShapeRecord::SweepPointCount(double sigma, SDllSaveOptions const* options) {
  if (!std::isfinite(sigma)) return -1;
  // A sweep of exactly 2 pi skips fmod, which would turn it into 0. The result keeps the sign of
  // sigma, so the next line lifts zero and negative remainders into the range; 4 pi becomes 0 and
  // then 2 pi.
  if (sigma > kTwoPi || sigma <= 0.0) sigma = std::fmod(sigma, kTwoPi);
  if (sigma <= 0.0) sigma += kTwoPi;
  if (StepGiven(options)) return CountFrom(sigma / options->arcAngleStep, 2);
  return CountFrom(sigma / kTwoPi * 31, 2);
}

// The two refusals differ: too many points are reported to the user of the file, while -1, 0 and 1
// just give false. The count is checked before the temporary is built, so a refused curve costs no
// allocation.
bool CGDSII_ShapeRecord::AcceptPointCount(int count, SVORN2DBaseEntity* source,
                                          SDllSaveOptions* options) {
  if (count > kMaxCurvePoints) {
    if (file != nullptr) file->Report(options, 8, source);
    return false;
  }
  return count >= 2;
}

// The temporary is a local of the calling method, so its registration with the file must end
// before this returns. The result is therefore stored first, and EndTemporary runs after a failed
// write too. Without a file there is nothing to register, and the write goes ahead.
bool CGDSII_ShapeRecord::WriteTemporary(SVORN2DBaseEntity& temporary, SVORN2DBaseEntity* source,
                                        SDllSaveOptions* options) {
  if (file != nullptr) file->BeginTemporary(&temporary, source);
  CGDSII_RecordCreator creator(nullptr, writer, file);
  const bool result = creator.CreateRecordAndWriteRecordData(&temporary, options);
  if (file != nullptr) file->EndTemporary(&temporary);
  return result;
}

// ---- aperture

CGDSII_Record_Aperture::~CGDSII_Record_Aperture() = default;

// An aperture without shapes succeeds and writes nothing, and null entries are skipped. One
// creator serves all the shapes.
bool CGDSII_Record_Aperture::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  auto* aperture = dynamic_cast<SVORN2DBaseAperture*>(entity);
  if (writer == nullptr || aperture == nullptr) return false;
  bool ok = true;
  if (aperture->numShapes <= 0 || aperture->shapes == nullptr) return ok;
  CGDSII_RecordCreator creator(nullptr, writer, file);
  for (int i = 0; i < aperture->numShapes; ++i) {
    // The creator call stands before "&& ok" so that a failed shape does not keep the later ones
    // from being written; the failure still shows in the final result.
    if (aperture->shapes[i] != nullptr)
      ok = creator.CreateRecordAndWriteRecordData(aperture->shapes[i], options) && ok;
  }
  return ok;
}

// ---- arc

CGDSII_Record_Arc::~CGDSII_Record_Arc() = default;

bool CGDSII_Record_Arc::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  auto* arc = dynamic_cast<SVORN2DBaseArc*>(entity);
  // Six coordinate values are three points; an arc with another number is refused before its
  // angles are asked for.
  if (writer == nullptr || arc == nullptr || arc->numXYCoords != 6) return false;
  const int points = SweepPointCount(arc->GetEndAngle() - arc->GetStartAngle(), options);
  if (!AcceptPointCount(points, arc, options)) return false;
  SVORN2DBasePolyline path;
  TakeSourceFields(path, *arc);
  if (!FillPoints(path, points, [arc](int n, double* b) { return arc->GetPolylineApproximation(n, b); }))
    return false;
  path.SetWidth(arc->penWidth);
  // Bit 0x2 takes precedence over bit 0x1: an attribute of 3 gives 2, 1 gives 1, and 4 gives 0
  // because other bits are ignored.
  path.SetAttribute((arc->attribute & 0x2) ? 2 : (arc->attribute & 0x1) ? 1 : 0);
  return WriteTemporary(path, arc, options);
}

// ---- circle

CGDSII_Record_Circle::~CGDSII_Record_Circle() = default;

// Adds 1 where SweepPointCount adds 2. A step of 0.1 gives floor(62.8) + 1 = 63 points; a step
// larger than the full turn gives 1, which AcceptPointCount refuses. The default of 33 equals what
// SweepPointCount yields for a full turn.
int CGDSII_Record_Circle::PointCount(SDllSaveOptions const* options) {
  if (StepGiven(options)) return CountFrom(kTwoPi / options->arcAngleStep, 1);
  return 33;
}

bool CGDSII_Record_Circle::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  auto* circle = dynamic_cast<SVORN2DBaseCircle*>(entity);
  if (writer == nullptr || circle == nullptr) return false;
  // The comparison is with zero, not "above zero", so a negative pen width also takes the polyline
  // way.
  return circle->penWidth != 0.0 ? WriteDataPolyline(circle, options)
                                 : WriteDataPolygon(circle, options);
}

bool CGDSII_Record_Circle::WriteDataPolyline(SVORN2DBaseCircle* circle, SDllSaveOptions* options) {
  if (writer == nullptr || circle == nullptr) return false;
  const int points = PointCount(options);
  if (!AcceptPointCount(points, circle, options)) return false;
  SVORN2DBasePolyline path;
  TakeSourceFields(path, *circle);
  if (!FillPoints(path, points,
                  [circle](int n, double* b) { return circle->GetPolylineApproximation(n, b, nullptr); }))
    return false;
  // A negative width arrives here as well; it is not handed on, and the path keeps the width and
  // attribute it was constructed with.
  if (circle->penWidth > 0.0) {
    path.SetWidth(circle->penWidth);
    path.SetAttribute(2);
  }
  return WriteTemporary(path, circle, options);
}

// Uses the same count and the same approximation as the polyline form; the difference is the
// polygon temporary, which carries no width.
bool CGDSII_Record_Circle::WriteDataPolygon(SVORN2DBaseCircle* circle, SDllSaveOptions* options) {
  if (writer == nullptr || circle == nullptr) return false;
  const int points = PointCount(options);
  if (!AcceptPointCount(points, circle, options)) return false;
  SVORN2DBasePolygon outline;
  TakeSourceFields(outline, *circle);
  if (!FillPoints(outline, points,
                  [circle](int n, double* b) { return circle->GetPolylineApproximation(n, b, nullptr); }))
    return false;
  return WriteTemporary(outline, circle, options);
}

// ---- ellipse and elliptic arc

CGDSII_Record_Ellipse::~CGDSII_Record_Ellipse() = default;

bool CGDSII_Record_Ellipse::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  auto* ellipse = dynamic_cast<SVORN2DBaseEllipse*>(entity);
  if (writer == nullptr || ellipse == nullptr) return false;
  // Ellipses and elliptic arcs share one class, so the cast accepts both and the entity type
  // decides between outline and open path.
  return ellipse->GetBaseEntityType() == BaseEntityEllipse ? WriteDataPolygon(ellipse, options)
                                                          : WriteDataPolyline(ellipse, options);
}

bool CGDSII_Record_Ellipse::WriteDataPolyline(SVORN2DBaseEllipse* ellipse,
                                              SDllSaveOptions* options) {
  if (writer == nullptr || ellipse == nullptr) return false;
  const int points =
      SweepPointCount(ellipse->GetEndParameter() - ellipse->GetStartParameter(), options);
  if (!AcceptPointCount(points, ellipse, options)) return false;
  SVORN2DBasePolyline path;
  TakeSourceFields(path, *ellipse);
  // Counter-clockwise from the start, also when the end parameter lies below it.
  if (!FillPoints(path, points, [ellipse](int n, double* b) {
        return VORNCounterClockwiseApproximation(*ellipse, n, b, nullptr);
      }))
    return false;
  return WriteTemporary(path, ellipse, options);
}

// Goes through the sweep count as well, so equal start and end parameters are read as the full
// turn.
bool CGDSII_Record_Ellipse::WriteDataPolygon(SVORN2DBaseEllipse* ellipse,
                                             SDllSaveOptions* options) {
  if (writer == nullptr || ellipse == nullptr) return false;
  const int points =
      SweepPointCount(ellipse->GetEndParameter() - ellipse->GetStartParameter(), options);
  if (!AcceptPointCount(points, ellipse, options)) return false;
  SVORN2DBasePolygon outline;
  TakeSourceFields(outline, *ellipse);
  if (!FillPoints(outline, points,
                  [ellipse](int n, double* b) { return ellipse->GetPolylineApproximation(n, b, nullptr); }))
    return false;
  return WriteTemporary(outline, ellipse, options);
}

// ---- obround

CGDSII_Record_Obround::~CGDSII_Record_Obround() = default;

// The type is checked in addition to the cast, so an object of a derived class that reports
// another type is refused.
bool CGDSII_Record_Obround::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  auto* obround = dynamic_cast<SVORN2DBaseObround*>(entity);
  if (writer == nullptr || obround == nullptr || obround->GetBaseEntityType() != BaseEntityObround)
    return false;
  return obround->filled ? WriteData_Polygon(obround, options) : WriteData_Polyline(obround, options);
}

// The count is the constant 33, so arcAngleStep has no influence here and AcceptPointCount is not
// needed.
bool CGDSII_Record_Obround::WriteData_Polyline(SVORN2DBaseObround* obround,
                                               SDllSaveOptions* options) {
  if (writer == nullptr || obround == nullptr) return false;
  SVORN2DBasePolyline path;
  TakeSourceFields(path, *obround);
  if (!FillPoints(path, kPoints,
                  [obround](int n, double* b) { return obround->GetPolylineApproximation(n, b, nullptr); }))
    return false;
  return WriteTemporary(path, obround, options);
}

// Takes the points from GetPolygonApproximation, unlike the polyline form, with the same number of
// points.
bool CGDSII_Record_Obround::WriteData_Polygon(SVORN2DBaseObround* obround,
                                              SDllSaveOptions* options) {
  if (writer == nullptr || obround == nullptr) return false;
  SVORN2DBasePolygon outline;
  TakeSourceFields(outline, *obround);
  if (!FillPoints(outline, kPoints,
                  [obround](int n, double* b) { return obround->GetPolygonApproximation(n, b, nullptr); }))
    return false;
  return WriteTemporary(outline, obround, options);
}

// ---- oval

CGDSII_Record_Oval::~CGDSII_Record_Oval() = default;

// Follows the obround's pattern: cast, exact type check, then the filled flag chooses the form.
bool CGDSII_Record_Oval::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  auto* oval = dynamic_cast<SVORN2DBaseOval*>(entity);
  if (writer == nullptr || oval == nullptr || oval->GetBaseEntityType() != BaseEntityOval)
    return false;
  return oval->filled ? WriteData_Polygon(oval, options) : WriteData_Polyline(oval, options);
}

// Uses the constant 129 points whatever the options say; that is below kMaxCurvePoints, so no
// count check is made.
bool CGDSII_Record_Oval::WriteData_Polyline(SVORN2DBaseOval* oval, SDllSaveOptions* options) {
  if (writer == nullptr || oval == nullptr) return false;
  SVORN2DBasePolyline path;
  TakeSourceFields(path, *oval);
  if (!FillPoints(path, kPoints,
                  [oval](int n, double* b) { return oval->GetPolylineApproximation(n, b, nullptr); }))
    return false;
  return WriteTemporary(path, oval, options);
}

bool CGDSII_Record_Oval::WriteData_Polygon(SVORN2DBaseOval* oval, SDllSaveOptions* options) {
  if (writer == nullptr || oval == nullptr) return false;
  SVORN2DBasePolygon outline;
  TakeSourceFields(outline, *oval);
  if (!FillPoints(outline, kPoints,
                  [oval](int n, double* b) { return oval->GetPolygonApproximation(n, b, nullptr); }))
    return false;
  return WriteTemporary(outline, oval, options);
}

// ---- flash point

CGDSII_Record_Point::~CGDSII_Record_Point() = default;

// A point without an aperture is a success, so it does not spoil the result of the caller. For a
// flash, the reference gets both the aperture's name and a pointer to it.
bool CGDSII_Record_Point::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  auto* point = dynamic_cast<SVORN2DBasePoint*>(entity);
  if (writer == nullptr || point == nullptr) return false;
  if (point->flashAperture == nullptr) return true;
  // One position, the point's own, serves as the reference's insertion point; the 2 passed to
  // SetXYCoords below counts values, not points.
  double xy[2];
  if (!point->GetXYCoords(0, xy[0], xy[1])) return false;
  SVORN2DBaseEntityReference flash;
  TakeSourceFields(flash, *point);
  flash.CopyString(flash.referenceName, point->flashAperture->name);
  flash.referencedEntity = point->flashAperture;
  if (!flash.SetXYCoords(2, xy)) return false;
  return WriteTemporary(flash, point, options);
}
