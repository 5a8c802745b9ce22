/*
 * Turns curve shapes and flash points into Gerber output. A shape entity first passes a gate on
 * its type and the save options, then goes to an outline or a filled path; both sample the curve
 * into x, y pairs in a temporary buffer, which is handed on as a draw run or a region. Points take
 * another route: they become flashes, and their polarity is combined with the flash polarity held
 * by the file object, which is put back afterwards.
 */
#include "gerber_shape_writers.h"

#include <vector>

#include "ellipse.h"
#include "gerber_file.h"
#include "gerber_write_support.h"
#include "gerber_writer.h"
#include "obround.h"
#include "oval.h"
#include "point.h"
#include "transformation.h"

namespace {

// The common gate of the curve shapes: a writer, a file object, writeNativeShapes and the type.
bool CanWriteShape(CGERBER_Record const& record, SVORN2DBaseEntity* entity,
                   SDllSaveOptions const* options, enumBaseEntityType type) {
  // Null options count as native shapes being wanted; only options that switch them off refuse the
  // shape.
  return entity != nullptr && record.writer != nullptr && record.file != nullptr &&
         (options == nullptr || options->writeNativeShapes) && entity->GetBaseEntityType() == type;
}

// count points of an approximation written as an outline run or a region.
template <class Approximate>
bool WriteApproximation(CGERBER_Record const& record, int count, bool region,
                        SDllSaveOptions const* options, Approximate&& approximate) {
  // A single point makes neither a run nor a region, so a count below two is refused before the
  // buffer is sized.
  if (record.writer == nullptr || record.file == nullptr || count < 2) return false;
  std::vector<double> points(static_cast<size_t>(count) * 2, 0.0);
  // The callback is given the number of doubles, not of points: 33 points mean 66 values. Nothing
  // has been written yet if it fails.
  if (!approximate(count * 2, points.data())) return false;
  return region ? GerberWriteRegion(*record.file, *record.writer, count, points.data(), true,
                                    options)
                : GerberWriteDrawRun(*record.file, *record.writer, count, points.data(), options);
}

}  // namespace

// ---- text

CGERBER_Text::~CGERBER_Text() = default;

// Produces no output yet reports success, so a caller does not see text as a failed entity.
bool CGERBER_Text::WriteData(SVORN2DBaseEntity*, SDllSaveOptions*) { return true; }

// ---- ellipse and elliptic arc

CGERBER_Ellipse::~CGERBER_Ellipse() = default;

bool CGERBER_Ellipse::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  if (entity == nullptr) return false;
  const int type = entity->GetBaseEntityType();
  if (type != BaseEntityEllipse && type != BaseEntityEllipticArc) return false;
  if (!CanWriteShape(*this, entity, options, static_cast<enumBaseEntityType>(type))) return false;
  auto* ellipse = static_cast<SVORN2DBaseEllipse*>(entity);
  // Only a full ellipse can become a region; an elliptic arc is drawn as an outline even when its
  // filled flag is set.
  if (type == BaseEntityEllipse && ellipse->filled) return WriteData_Polygon(ellipse, options);
  return WriteData_Polyline(ellipse, options);
}

bool CGERBER_Ellipse::WriteData_Polyline(SVORN2DBaseEllipse* shape, SDllSaveOptions* options) {
  if (shape == nullptr) return false;
  const double start = shape->GetStartParameter();
  // With a start of 3pi/2 and an end of pi/2 the raw difference is -pi, which becomes a sweep of
  // pi. The point count follows this sweep, not the raw difference.
  const double sweep = GerberNormalizeSweep(shape->GetEndParameter() - start);
  const int count = GerberArcPointCount(sweep);
  // An exact comparison is enough: an arc whose difference was changed in any way takes the copy
  // below, and a full ellipse is sampled directly.
  if (shape->GetBaseEntityType() != BaseEntityEllipticArc ||
      shape->GetEndParameter() - start == sweep) {
    return WriteApproximation(*this, count, false, options, [shape](int n, double* v) {
      return shape->GetPolylineApproximation(n, v, nullptr);
    });
  }
  // The arc over its sweep brought into (0, 2pi], not over the raw parameters.
  SVORN2DBaseEllipticArc arc;
  // The parameters are changed on a local copy, so the caller's entity keeps its own.
  arc.CopyStaticData(*static_cast<SVORN2DBaseEllipticArc*>(shape));
  arc.CopyDynamicData(*static_cast<SVORN2DBaseEllipticArc*>(shape));
  arc.SetStartParameter(start);
  // In the example above the copy runs from 3pi/2 to 5pi/2, so the end lies past the start.
  arc.SetEndParameter(start + sweep);
  return WriteApproximation(*this, count, false, options, [&arc](int n, double* v) {
    return arc.GetPolylineApproximation(n, v, nullptr);
  });
}

bool CGERBER_Ellipse::WriteData_Polygon(SVORN2DBaseEllipse* shape, SDllSaveOptions* options) {
  if (shape == nullptr) return false;
  return WriteApproximation(*this, 33, true, options, [shape](int n, double* v) {
    return shape->GetPolylineApproximation(n, v, nullptr);
  });
}

// ---- obround and oval

#define GERBER_AXIS_SHAPE_WRITER(Class, Shape, type, points)                                   \
  Class::~Class() = default;                                                                   \
  bool Class::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {                 \
    if (!CanWriteShape(*this, entity, options, type)) return false;                            \
    auto* shape = static_cast<Shape*>(entity);                                                 \
    return shape->filled ? WriteData_Polygon(shape, options) : WriteData_Polyline(shape, options); \
  }                                                                                            \
  bool Class::WriteData_Polyline(Shape* shape, SDllSaveOptions* options) {                     \
    if (shape == nullptr) return false;                                                        \
    return WriteApproximation(*this, points, false, options, [shape](int n, double* v) {       \
      return shape->GetPolylineApproximation(n, v, nullptr);                                   \
    });                                                                                        \
  }                                                                                            \
  bool Class::WriteData_Polygon(Shape* shape, SDllSaveOptions* options) {                      \
    if (shape == nullptr) return false;                                                        \
    return WriteApproximation(*this, points, true, options, [shape](int n, double* v) {        \
      return shape->GetPolygonApproximation(n, v, nullptr);                                    \
    });                                                                                        \
  }
// The last argument is the point count for both outline and region: 33 for an obround, 129 for an
// oval. The outline samples the polyline approximation, the region the polygon approximation.
GERBER_AXIS_SHAPE_WRITER(CGERBER_Obround, SVORN2DBaseObround, BaseEntityObround, 33)
GERBER_AXIS_SHAPE_WRITER(CGERBER_Oval, SVORN2DBaseOval, BaseEntityOval, 129)
#undef GERBER_AXIS_SHAPE_WRITER

// ---- points

CGERBER_Point::~CGERBER_Point() = default;

// Unlike the curve shapes, a point is refused when options is null. It must hold exactly one x, y
// pair.
bool CGERBER_Point::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  if (entity == nullptr || writer == nullptr || file == nullptr || options == nullptr ||
      !options->writeNativeShapes || entity->GetBaseEntityType() != BaseEntityPoint ||
      entity->numXYCoords != 2)
    return false;
  auto* point = static_cast<SVORN2DBasePoint*>(entity);
  // A flash inside a flashed aperture moves what follows: that aperture is not kept.
  if (file->FlashCache().Recording() != nullptr) {
    // Returns before the flash polarity is touched, so there is nothing to restore on this path.
    file->FlashCache().Refuse();
    return false;
  }
  // A clear flash clears what its aperture draws.
  const bool outerDark = file->GetFlashDark();
  // Equal polarities give dark, different ones clear: a clear point inside a clear flash comes out
  // dark, a clear point inside a dark one clear.
  file->SetFlashDark(outerDark == point->aperturePolarity);
  bool ok = false;
  if (point->flashAperture != nullptr) {
    // The placement is composed only with a transformation in force: a stale pointer without
    // the flag moves nothing, as for every other entity.
    SVORN2DBaseTransformation* force = GerberTransformationInForce(options);
    SVORN2DBaseTransformation placed = GerberCompose(
        point->Create2DBaseTransformation(force != nullptr ? force->widthScale : 0.0), force);
    // Declared after the placement it points to, so the scope is destroyed first and the pointer
    // stays valid throughout the nested write.
    CGERBER_SaveTransformationScope scope(options);
    scope.Set(&placed);
    ok = GerberWriteFlashedAperture(*file, *writer, point->flashAperture, options);
  } else {
    // Without an aperture entity of its own, the point is flashed directly at its coordinates.
    double x = 0.0, y = 0.0;
    point->GetXYCoords(0, x, y);
    ok = GerberWriteFlash(*file, *writer, x, y, options);
  }
  // Reached on success and failure alike; a return added between the change and this line would
  // leave the wrong polarity for later flashes.
  file->SetFlashDark(outerDark);
  return ok;
}
