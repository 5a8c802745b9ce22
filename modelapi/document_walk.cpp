/*
 * Sorts entities by type code, checks their class, and computes the placements and window tests a
 * walk down the entity tree needs. A placement starts from the transformation of the reference,
 * array element or flash itself, and the caller's t is then multiplied onto it; a null t means
 * there is no outer transformation. References and arrays whose target is already open in the
 * container guard are refused, which stops a walk from circling. The document's methods add layer
 * visibility and the unit scale between a library and the document.
 */
#include "document_walk.h"

#include <algorithm>
#include <cmath>

#include "aperture.h"
#include "box.h"
#include "container_guard.h"
#include "document.h"

namespace vorn_walk {

// Looks at the type code alone, so the As functions must still confirm the class before its fields
// are used. e must not be null.
eVORNEntityKind KindOf(SVORN2DBaseEntity* e) {
  switch (e->GetBaseEntityType()) {
    case BaseEntityArc:
    case BaseEntityCircle:
    case BaseEntityEllipse:
    case BaseEntityEllipticArc:
    case BaseEntityPolygon:
    case BaseEntityPolyline:
    case BaseEntityObround:
    case BaseEntityOval:
    case BaseEntityText:
      return eVORNEntityKind::Simple;
    case BaseEntityPoint:
      return eVORNEntityKind::Point;
    case BaseEntityAperture:
      return eVORNEntityKind::Aperture;
    case BaseEntityLibrary:
      return eVORNEntityKind::Library;
    case BaseEntityStructure:
    case BaseEntityTool:
      return eVORNEntityKind::Structure;
    case BaseEntityArrayReference:
      return eVORNEntityKind::ArrayReference;
    case BaseEntityEntityReference:
      return eVORNEntityKind::EntityReference;
    default:
      return eVORNEntityKind::None;
  }
}

SVORN2DBaseStructure* AsStructure(SVORN2DBaseEntity* e) {
  return VORNEntityOfClass<SVORN2DBaseStructure>(e, VORN_CLASS_BITS_STRUCTURE);
}
SVORN2DBaseLibrary* AsLibrary(SVORN2DBaseEntity* e) {
  return VORNEntityOfClass<SVORN2DBaseLibrary>(e, VORN_FLAG_LIBRARY);
}
SVORN2DBaseAperture* AsAperture(SVORN2DBaseEntity* e) {
  return VORNEntityOfClass<SVORN2DBaseAperture>(e, VORN_FLAG_APERTURE);
}
SVORN2DBasePoint* AsPoint(SVORN2DBaseEntity* e) {
  return VORNEntityOfClass<SVORN2DBasePoint>(e, VORN_FLAG_POINT);
}
SVORN2DBaseEntityReference* AsEntityReference(SVORN2DBaseEntity* e) {
  return VORNEntityOfClass<SVORN2DBaseEntityReference>(e, VORN_FLAG_ENTITY_REFERENCE);
}
SVORN2DBaseArrayReference* AsArrayReference(SVORN2DBaseEntity* e) {
  return VORNEntityOfClass<SVORN2DBaseArrayReference>(e, VORN_FLAG_ARRAY_REFERENCE);
}

namespace {
// Without an outer transformation the width scale handed on is 0.0, not 1.0.
double WidthScaleOf(T const* t) { return t ? t->widthScale : 0.0; }

T ComposedWith(T placement, T const* t) {
  if (t) placement.MultiplyLeft(*t, true);
  return placement;
}
}  // namespace

// On false, out is left untouched. The null test comes first because the guard is asked about the
// target itself.
bool EntityReferencePlacement(SVORN2DBaseEntityReference* r, T const* t, T& out) {
  if (r->numXYCoords != 2 || r->referencedEntity == nullptr) return false;
  if (CVORNContainerGuard::IsContainerOpen(r->referencedEntity)) return false;
  out = ComposedWith(r->Create2DBaseTransformation(WidthScaleOf(t)), t);
  return true;
}

// Call this before ArrayElementPlacement, which repeats none of these checks. Three points are six
// coordinates.
bool IsFollowableArray(SVORN2DBaseArrayReference* a) {
  return a->numXYCoords == 6 && a->xyData != nullptr && a->numCols > 0 && a->numRows > 0 &&
         a->referencedEntity != nullptr &&
         !CVORNContainerGuard::IsContainerOpen(a->referencedEntity);
}

T ArrayElementPlacement(SVORN2DBaseArrayReference* a, int col, int row, T const* t) {
  return ComposedWith(a->Create2DBaseTransformationForElement(col, row, WidthScaleOf(t)), t);
}

T FlashPlacement(SVORN2DBasePoint* p, T const* t) {
  return ComposedWith(p->Create2DBaseTransformation(WidthScaleOf(t)), t);
}

// One NaN or infinity would spoil the accumulated box for every later merge, so such input returns
// before box is touched.
void MergeBox(double box[4], double b0, double b1, double b2, double b3) {
  if (!std::isfinite(b0) || !std::isfinite(b1) || !std::isfinite(b2) || !std::isfinite(b3))
    return;
  SVORNBoxUnion u;
  u.box = {box[0], box[1], box[2], box[3]};
  u.Add(b0, b1, b2, b3);
  box[0] = u.box.xmin;
  box[1] = u.box.ymin;
  box[2] = u.box.xmax;
  box[3] = u.box.ymax;
}

}  // namespace vorn_walk

using namespace vorn_walk;

// An entity is hidden only by a layer that exists and is switched off; an unknown layer id or a
// null layer counts as visible.
bool CVORN2DApplicationInterface::IsEntityVisible(E const* e) const {
  auto it = layers.find(e->qlnLayerId);
  return it == layers.end() || it->second == nullptr || it->second->visible;
}

SVORN2DBaseTransformation CVORN2DApplicationInterface::LibraryScaleTransformation(
    SVORN2DBaseLibrary const* library) const {
  const double l1 = library->userUnit;
  const double l2 = library->metersPerUnit;
  const double u1 = userUnit;
  const double u2 = metersPerUnit;
  // The first rule that applies: between meter sizes when both sides have real ones, into the
  // library's user units when the document has none, out of the document's user units when
  // the library has none.
  double g = 1.0;
  // Equal meter sizes win before user units are looked at, so differing user units alone give no
  // scaling.
  if (l2 == u2) {
    g = 1.0;
  } else if (l2 > 0 && l2 != 1.0 && u2 > 0 && u2 != 1.0) {
    // A meter size of 1.0 counts as not set. With 0.001 in the library and 0.000001 in the
    // document, g is 1000.
    g = l2 / u2;
  } else if (u2 == 1.0 && u1 == 1.0 && l1 > 0) {
    g = l1;
  } else if (l2 == 1.0 && l1 == 1.0 && u1 > 0) {
    // A document user unit of 0.001 gives g = 1000 here.
    g = 1.0 / u1;
  }
  // Units come from files: a scale that is not a finite positive number means no scaling.
  if (!std::isfinite(g) || g <= 0) g = 1.0;
  T s;
  // translationOnly has to be cleared along with setting the scale: LibraryChildTransformation
  // returns null while it is set, and the scale would be lost.
  if (g != 1.0) {
    s.m00 = g;
    s.m11 = g;
    s.translationOnly = false;
  }
  return s;
}

// The result points into storage, so the caller must keep storage alive as long as the pointer is
// used.
SVORN2DBaseTransformation* CVORN2DApplicationInterface::LibraryChildTransformation(
    SVORN2DBaseLibrary const* library, T const* t, T& storage) const {
  storage = LibraryScaleTransformation(library);
  if (t) storage.MultiplyLeft(*t, true);
  return storage.translationOnly ? nullptr : &storage;
}

bool CVORN2DApplicationInterface::PassesWindowTest(double minSize, E* e, T const* t, double x0,
                                                   double y0, double x1, double y1) const {
  // A negative minimum size rejects everything, before any box is computed.
  if (minSize < 0) return false;
  double b0, b1, b2, b3;
  bool hasBox;
  // A library's box is taken with its unit scale under t, the same composition its children get.
  if (auto* library = AsLibrary(e)) {
    T s = LibraryScaleTransformation(library);
    if (t) s.MultiplyLeft(*t, true);
    hasBox = e->GetBoundingBoxApproximation(b0, b1, b2, b3, &s);
  } else {
    hasBox = e->GetBoundingBoxApproximation(b0, b1, b2, b3, t);
  }
  // An entity that cannot give a box is kept, since nothing shows it lies outside.
  if (!hasBox) return true;
  // Touching boxes meet.
  if (std::max(x0, b0) > std::min(x1, b2) || std::max(y0, b1) > std::min(y1, b3)) return false;
  // Both sides must be under the minimum: with minSize 1, a 100 by 0 line stays and a 0.5 by 0.5
  // shape goes.
  if (minSize != 0 && minSize > std::fabs(b2 - b0) && minSize > std::fabs(b3 - b1)) return false;
  return true;
}
