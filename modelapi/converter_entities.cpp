// What each entity class becomes: shapes turn into polygons through the entity model's
// approximations and outlines, polygons and polylines are carried over (transformed when a
// placement is in use), references and flashes are expanded under their placements.

#include <cmath>
#include <memory>
#include <new>
#include <numbers>

#include "application_interface.h"
#include "converter.h"
#include "entity_classes.h"

namespace {

using E = SVORN2DBaseEntity;
using T = SVORN2DBaseTransformation;

// The classes that act under 0x2 alone: shapes, points, apertures, tools.
constexpr unsigned long kShapeFlags = VORN_CONVERT_UNION;
// Polygons, polylines, structures and references act when flattening and under the union and
// every Boolean.
constexpr unsigned long kCarryFlags = VORN_CONVERT_FLATTEN | VORN_CONVERT_POLYGON_OPERATIONS;
// Every bulge arc and every wide outline runs with 33 points per arc.
constexpr int kArcPoints = 33;
// A circle and the shapes without rules of their own become rings of these many values.
constexpr int kCircleValues = 66;
constexpr int kEllipseValues = 66;
constexpr int kObroundValues = 66;
constexpr int kOvalValues = 258;

std::unique_ptr<double[]> NewValues(int n) {
  if (n <= 0) return nullptr;
  return std::unique_ptr<double[]>(new (std::nothrow) double[n]());
}

// A new polygon made from a shape: ids, layer and colour of the source; polarity true, subtype
// and attribute 0 (the defaults of a new polygon).
SVORN2DBasePolygon* NewPolygonFrom(E const& source) {
  auto* polygon = new (std::nothrow) SVORN2DBasePolygon();
  if (polygon) polygon->SVORNBaseEntity::CopyStaticData(source);
  return polygon;
}

// Stores n values in polygon; the polygon is deleted when they do not fit.
SVORN2DBasePolygon* WithValues(SVORN2DBasePolygon* polygon, int n, double* values) {
  if (polygon != nullptr && !polygon->SetXYCoords(n, values)) {
    delete polygon;
    return nullptr;
  }
  return polygon;
}

// The stored points of e mapped through t, as doubles; null for a source without points.
std::unique_ptr<double[]> TransformedPoints(E const& e, T const* t, int& n) {
  n = e.numXYCoords - e.numXYCoords % 2;
  auto values = NewValues(n);
  if (!values) return nullptr;
  for (int k = 0; k < n; k += 2) {
    double x = e.GetXYCoord(k), y = e.GetXYCoord(k + 1);
    VORNApplyTransformation(t, x, y);
    values[k] = x;
    values[k + 1] = y;
  }
  return values;
}

double WidthScaleOf(T const* t) { return t ? t->widthScale : 0.0; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Arcs and circles

// A wide arc or circle becomes the temporary polyline of its stroke, which then meets the filters
// and the polyline conversion under the current placement like any polyline.
bool CVORNConverter::ConvertStroke(E*& result, E& source, double penWidth, unsigned short attribute,
                                   int n, double* xy, unsigned long flags) {
  SVORN2DBasePolyline stroke;
  stroke.SVORNBaseEntity::CopyStaticData(source);
  stroke.SetWidth(penWidth);
  stroke.SetAttribute(attribute);
  if (!stroke.SetXYCoords(2 * n, xy)) return false;
  return Convert(result, &stroke, flags);
}

bool CVORNConverter::Convert_Arc(E*& result, E* entity, unsigned long flags) {
  auto* arc = dynamic_cast<SVORN2DBaseArc*>(entity);
  if (!(flags & kShapeFlags) || arc == nullptr) return false;

  if (arc->penWidth != 0.0) {
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    double sweep = arc->GetEndAngle() - arc->GetStartAngle();
    if (!std::isfinite(sweep)) return false;
    // Both angles lie in (-pi, pi], so each loop runs at most once.
    while (sweep > kTwoPi) sweep -= kTwoPi;
    while (sweep <= 0.0) sweep += kTwoPi;
    // 2 to 33 points: an arc under 2 pi / 31 of sweep becomes its chord.
    const int n = static_cast<int>(std::fabs(sweep) / kTwoPi * 31.0) + 2;
    double xy[2 * 33];
    if (!arc->GetPolylineApproximation(2 * n, xy)) return false;
    const unsigned short ends = (arc->attribute & 0x2) ? 0x2 : 0;
    return ConvertStroke(result, *arc, arc->penWidth, ends, n, xy, flags);
  }

  auto* copy = new (std::nothrow) SVORN2DBaseArc();
  if (copy == nullptr) return false;
  copy->CopyStaticData(*arc);
  copy->CopyDynamicData(*arc);
  if (copy->numXYCoords != arc->numXYCoords) {
    delete copy;
    return false;
  }
  if (useTransformation) {
    int n = 0;
    auto xy = TransformedPoints(*arc, transformation, n);
    if (!xy || !copy->SetXYCoords(n, xy.get())) {
      delete copy;
      return false;
    }
    copy->SetRadius(0.0);
    if (n == 6) {
      const double r1 = std::hypot(xy[2] - xy[0], xy[3] - xy[1]);
      const double r2 = std::hypot(xy[4] - xy[0], xy[5] - xy[1]);
      copy->SetRadius((r1 + r2) / 2.0);
    }
  }
  return Deliver(result, copy);
}

// The filled flag plays no part: a circle of pen 0 is its disc, a wide one its ring's stroke.
bool CVORNConverter::Convert_Circle(E*& result, E* entity, unsigned long flags) {
  auto* circle = dynamic_cast<SVORN2DBaseCircle*>(entity);
  if (!(flags & kShapeFlags) || circle == nullptr) return false;
  double xy[kCircleValues];
  if (circle->penWidth != 0.0) {
    if (!circle->GetPolygonApproximation(kCircleValues, xy, nullptr)) return false;
    return ConvertStroke(result, *circle, circle->penWidth, 0x2, kCircleValues / 2, xy, flags);
  }
  if (!circle->GetPolygonApproximation(kCircleValues, xy, Current())) return false;
  return Deliver(result, WithValues(NewPolygonFrom(*circle), kCircleValues, xy));
}

// ---------------------------------------------------------------------------------------------
// Shapes approximated by rings

bool CVORNConverter::Convert_Ellipse(E*& result, E* entity, unsigned long flags) {
  auto* ellipse = dynamic_cast<SVORN2DBaseEllipse*>(entity);
  if (!(flags & kShapeFlags) || ellipse == nullptr ||
      dynamic_cast<SVORN2DBaseEllipticArc*>(entity) != nullptr)
    return false;
  double xy[kEllipseValues];
  if (!ellipse->GetPolylineApproximation(kEllipseValues, xy, Current())) return false;
  return Deliver(result, WithValues(NewPolygonFrom(*ellipse), kEllipseValues, xy));
}

bool CVORNConverter::Convert_Obround(E*& result, E* entity, unsigned long flags) {
  auto* obround = dynamic_cast<SVORN2DBaseObround*>(entity);
  if (!(flags & kShapeFlags) || obround == nullptr) return false;
  double xy[kObroundValues];
  if (!obround->GetPolylineApproximation(kObroundValues, xy, Current())) return false;
  return Deliver(result, WithValues(NewPolygonFrom(*obround), kObroundValues, xy));
}

bool CVORNConverter::Convert_Oval(E*& result, E* entity, unsigned long flags) {
  auto* oval = dynamic_cast<SVORN2DBaseOval*>(entity);
  if (!(flags & kShapeFlags) || oval == nullptr) return false;
  double xy[kOvalValues];
  if (!oval->GetPolylineApproximation(kOvalValues, xy, Current())) return false;
  return Deliver(result, WithValues(NewPolygonFrom(*oval), kOvalValues, xy));
}

// ---------------------------------------------------------------------------------------------
// Points and apertures

// A flash converts its aperture's shapes under the flash's placement, on the point's layer
// unless the record already forces one. It reports success whatever its shapes do.
bool CVORNConverter::Convert_Point(E*& result, E* entity, unsigned long flags) {
  auto* point = dynamic_cast<SVORN2DBasePoint*>(entity);
  if (!(flags & kShapeFlags) || point == nullptr) return false;

  if (point->flashAperture != nullptr) {
    SavedPlacement saved(*this);
    T* outer = saved.Transformation();
    T placement = point->Create2DBaseTransformation(WidthScaleOf(outer));
    // The outer placement counts only when it is in use.
    if (saved.Use() && outer != nullptr) placement.MultiplyLeft(*outer, true);
    transformation = &placement;
    useTransformation = true;

    const bool forced = params ? params->forceLayer : false;
    const short forcedLayer = params ? params->forcedLayer : -1;
    if (params != nullptr && !forced) {
      params->forceLayer = true;
      params->forcedLayer = point->layer;
    }
    Convert(result, point->flashAperture, flags);
    if (params != nullptr) {
      params->forceLayer = forced;
      params->forcedLayer = forcedLayer;
    }
    return true;
  }

  E* copy = nullptr;
  if (useTransformation) {
    if (point->numXYCoords < 2) return false;
    auto* placed = new (std::nothrow) SVORN2DBasePoint();
    if (placed == nullptr) return false;
    placed->CopyStaticData(*point);
    double xy[2] = {point->GetXYCoord(0), point->GetXYCoord(1)};
    VORNApplyTransformation(transformation, xy[0], xy[1]);
    if (!placed->SetXYCoords(2, xy)) {
      delete placed;
      return false;
    }
    copy = placed;
  } else {
    copy = copier.CopyUnshared(*point, 7);
  }
  return Deliver(result, copy);
}

// The shapes only; holes are not converted. An aperture met again inside its own shapes (a
// flash of itself) fails.
bool CVORNConverter::Convert_Aperture(E*& result, E* entity, unsigned long flags) {
  auto* aperture = dynamic_cast<SVORN2DBaseAperture*>(entity);
  if (!(flags & kShapeFlags) || aperture == nullptr) return false;
  OpenContainer guard(*this, aperture);
  if (!guard.Entered()) return false;
  if (aperture->numShapes <= 0 || aperture->shapes == nullptr) return true;
  return ConvertChildren(result, aperture->numShapes, aperture->shapes, flags);
}

// ---------------------------------------------------------------------------------------------
// Polygons and polylines

bool CVORNConverter::Convert_Polygon(E*& result, E* entity, unsigned long flags) {
  auto* polygon = dynamic_cast<SVORN2DBasePolygon*>(entity);
  if (!(flags & kCarryFlags) || polygon == nullptr || polygon->numXYCoords < 6) return false;
  E* copy = nullptr;
  if (useTransformation) {
    const int n = polygon->GetNumCoordsPolygonOutline();
    auto xy = NewValues(n);
    if (!xy || !polygon->GetPolygonOutline(n, xy.get(), transformation)) return false;
    auto* placed = new (std::nothrow) SVORN2DBasePolygon();
    if (placed != nullptr) placed->CopyStaticData(*polygon);
    copy = WithValues(placed, n, xy.get());
  } else {
    copy = copier.CopyUnshared(*polygon, 7);
  }
  return Deliver(result, copy);
}

// A polyline with an outline becomes the outline polygon; one without (no width, too few
// points) is carried over as a polyline.
bool CVORNConverter::Convert_Polyline(E*& result, E* entity, unsigned long flags) {
  auto* polyline = dynamic_cast<SVORN2DBasePolyline*>(entity);
  if (!(flags & kCarryFlags) || polyline == nullptr) return false;

  const int n = polyline->GetNumCoordsPolygonOutline(kArcPoints);
  if (n > 5) {
    auto xy = NewValues(n);
    if (!xy || !polyline->GetPolygonOutline(n, xy.get(), Current(), kArcPoints)) return false;
    return Deliver(result, WithValues(NewPolygonFrom(*polyline), n, xy.get()));
  }

  E* copy = nullptr;
  if (useTransformation) {
    int values = 0;
    auto xy = TransformedPoints(*polyline, transformation, values);
    if (!xy) return false;
    auto* placed = new (std::nothrow) SVORN2DBasePolyline();
    if (placed == nullptr) return false;
    placed->CopyStaticData(*polyline);
    placed->CopyDynamicData(*polyline);
    const bool bulgesArrived = polyline->numBulges <= 0 || polyline->bulges == nullptr ||
                               placed->numBulges == polyline->numBulges;
    if (!bulgesArrived || !placed->SetXYCoords(values, xy.get())) {
      delete placed;
      return false;
    }
    copy = placed;
  } else {
    copy = copier.CopyUnshared(*polyline, 7);
  }
  return Deliver(result, copy);
}

// ---------------------------------------------------------------------------------------------
// Structures and tools: the products of their children. A structure met again on its own
// placement path fails.

bool CVORNConverter::Convert_Structure(E*& result, E* entity, unsigned long flags) {
  auto* structure = dynamic_cast<SVORN2DBaseStructure*>(entity);
  if (!(flags & kCarryFlags) || structure == nullptr) return false;
  if (structure->numChildren <= 0 || structure->children == nullptr) return false;
  OpenContainer guard(*this, structure);
  if (!guard.Entered()) return false;
  return ConvertChildren(result, structure->numChildren, structure->children, flags);
}

// The tool's own aperture takes no part: reading the file gave its effect to the children.
bool CVORNConverter::Convert_Tool(E*& result, E* entity, unsigned long flags) {
  auto* tool = dynamic_cast<SVORN2DBaseTool*>(entity);
  if (!(flags & kShapeFlags) || tool == nullptr) return false;
  if (tool->numChildren <= 0 || tool->children == nullptr) return false;
  OpenContainer guard(*this, tool);
  if (!guard.Entered()) return false;
  return ConvertChildren(result, tool->numChildren, tool->children, flags);
}

// ---------------------------------------------------------------------------------------------
// References: the referenced structure's children once per placement

namespace {
// The referenced structure when it can be placed: type code 26, of the structure class, with
// children.
SVORN2DBaseStructure* PlaceableTarget(SVORN2DBaseReference* reference) {
  E* target = reference->referencedEntity;
  if (target == nullptr || target->GetBaseEntityType() != BaseEntityStructure) return nullptr;
  auto* structure = dynamic_cast<SVORN2DBaseStructure*>(target);
  if (structure == nullptr || structure->numChildren <= 0 || structure->children == nullptr)
    return nullptr;
  return structure;
}
}  // namespace

bool CVORNConverter::ConvertPlaced(E*& result, SVORN2DBaseStructure* target, T& placement,
                                   unsigned long flags) {
  transformation = &placement;
  useTransformation = true;
  return ConvertChildren(result, target->numChildren, target->children, flags);
}

bool CVORNConverter::Convert_ArrayReference(E*& result, E* entity, unsigned long flags) {
  auto* array = dynamic_cast<SVORN2DBaseArrayReference*>(entity);
  if (!(flags & kCarryFlags) || array == nullptr) return false;
  SVORN2DBaseStructure* target = PlaceableTarget(array);
  if (target == nullptr) return false;
  if (array->numCols <= 0 || array->numRows <= 0) return true;
  OpenContainer guard(*this, target);
  if (!guard.Entered()) return false;

  SavedPlacement saved(*this);
  T* outer = saved.Transformation();
  bool ok = true;
  for (int32_t col = 0; col < array->numCols; ++col) {
    for (int32_t row = 0; row < array->numRows; ++row) {
      if (!budget.SpendPlacement()) return false;
      T element = array->Create2DBaseTransformationForElement(col, row, WidthScaleOf(outer));
      if (saved.Use() && outer != nullptr) element.MultiplyLeft(*outer, true);
      if (!ConvertPlaced(result, target, element, flags)) ok = false;
    }
  }
  return ok;
}

// As one array element; the outer placement counts only when it is in use.
bool CVORNConverter::Convert_EntityReference(E*& result, E* entity, unsigned long flags) {
  auto* reference = dynamic_cast<SVORN2DBaseEntityReference*>(entity);
  if (!(flags & kCarryFlags) || reference == nullptr) return false;
  SVORN2DBaseStructure* target = PlaceableTarget(reference);
  if (target == nullptr) return false;
  OpenContainer guard(*this, target);
  if (!guard.Entered()) return false;
  if (!budget.SpendPlacement()) return false;

  SavedPlacement saved(*this);
  T* outer = saved.Transformation();
  T placement = reference->Create2DBaseTransformation(WidthScaleOf(outer));
  if (saved.Use() && outer != nullptr) placement.MultiplyLeft(*outer, true);
  return ConvertPlaced(result, target, placement, flags);
}
