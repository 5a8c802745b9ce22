#include "aperture.h"

#include <cmath>

#include "arc.h"
#include "box.h"
#include "children_box.h"
#include "container_guard.h"
#include "entity_pool.h"
#include "polygon.h"
#include "polyline.h"

namespace {

// Whether e may be left to its pool instead of being deleted: a shape that the document's
// factory made in a pool that only drops what it is given (the pool goes with its document),
// whose destructor would do nothing but give back its coordinate stores and children-layer
// list, all pieces of that pool. Made by the factory, its class is the one its type code names
// (polylines are so only without bulges and end normals, which come from the heap). pool and
// dropping carry the pool last asked and its answer from one child to the next.
bool IsLeftToItsPool(SVORN2DBaseEntity* e, CVORNEntityPool*& pool, bool& dropping) {
  const uint8_t parts = e->pooledParts;
  if ((parts & VORN_POOLED_OBJECT) == 0) return false;
  if ((e->xyData != nullptr && (parts & VORN_POOLED_XY) == 0) ||
      (e->zData != nullptr && (parts & VORN_POOLED_Z) == 0) ||
      (e->childrenLayers != nullptr && (parts & VORN_POOLED_LAYERS) == 0))
    return false;
  switch (e->entityType) {
    case BaseEntityArc:
    case BaseEntityCircle:
    case BaseEntityEllipse:
    case BaseEntityEllipticArc:
    case BaseEntityPoint:
    case BaseEntityPolygon:
    case BaseEntityObround:
    case BaseEntityOval: break;
    case BaseEntityPolyline: {
      auto* polyline = static_cast<SVORN2DBasePolyline*>(e);
      if (polyline->bulges != nullptr || polyline->endXYNormals != nullptr) return false;
      break;
    }
    default: return false;
  }
  CVORNEntityPool* own = CVORNEntityPool::PoolOf(e);
  if (own != pool) {
    pool = own;
    dropping = own->DropsGivenPieces();
  }
  return dropping;
}

}  // namespace

void VORNDeleteEntityArray(SVORN2DBaseEntity**& children, int32_t& count) {
  if (children && count > 0) {
    // A library's half a million tools are deleted one after another: each deletion otherwise
    // waits for the next tool's first cache line before it can call its destructor.
    constexpr int32_t kAhead = 8;
    CVORNEntityPool* pool = nullptr;
    bool dropping = false;
    for (int32_t i = 0; i < count; ++i) {
      if (i + kAhead < count) __builtin_prefetch(children[i + kAhead]);
      SVORN2DBaseEntity* child = children[i];
      if (child != nullptr && IsLeftToItsPool(child, pool, dropping)) continue;
      delete child;
    }
  }
  delete[] children;
  children = nullptr;
  count = 0;
}

bool VORNApertureStroke(SVORN2DBaseAperture& aperture, SVORN2DBaseEntity& draw,
                        SVORNApertureStroke& stroke) {
  stroke = SVORNApertureStroke{};
  const enumBaseEntityType drawType = draw.GetBaseEntityType();
  if (drawType != BaseEntityArc && drawType != BaseEntityPolyline) return true;
  if (aperture.numShapes != 1 || aperture.shapes == nullptr || aperture.shapes[0] == nullptr)
    return true;
  SVORN2DBaseEntity* shape = aperture.shapes[0];
  switch (shape->GetBaseEntityType()) {
    case BaseEntityCircle: {
      auto* circle = VORNEntityOfClass<SVORN2DBaseCircle>(shape, VORN_FLAG_CIRCLE);
      if (circle == nullptr) return false;
      // A whole number for a polyline, cut toward zero in double: a radius of 12.7 gives 25.
      stroke.width = drawType == BaseEntityArc ? 2 * circle->radius : std::trunc(2 * circle->radius);
      stroke.attribute = 2;
      stroke.stroked = true;
      return true;
    }
    case BaseEntityPolygon: {
      auto* polygon = VORNEntityOfClass<SVORN2DBasePolygon>(shape, VORN_FLAG_POLYGON);
      if (polygon == nullptr || drawType == BaseEntityArc) return false;
      double x0, y0, x1, y1;
      if (!polygon->GetBoundingBox(x0, y0, x1, y1, 0, nullptr)) return false;
      const double w = x1 - x0;
      const double h = y1 - y0;
      stroke.width = (w + h) / 2;
      if (draw.numXYCoords == 4) {
        if (draw.GetXYCoord(0) == draw.GetXYCoord(2)) {
          stroke.width = w;  // a vertical segment
        } else if (draw.GetXYCoord(1) == draw.GetXYCoord(3)) {
          stroke.width = h;  // a horizontal segment
        }
      }
      stroke.attribute = 4;
      stroke.stroked = true;
      return true;
    }
    default: return true;
  }
}

SVORN2DBaseAperture::SVORN2DBaseAperture() : SVORN2DBaseEntity(BaseEntityAperture) {}

SVORN2DBaseAperture::~SVORN2DBaseAperture() {
  VORNDeleteEntityArray(shapes, numShapes);
  VORNDeleteEntityArray(holes, numHoles);
  CopyString(name, nullptr);
}

unsigned long SVORN2DBaseAperture::GetBaseEntity2DFlag() { return VORN_FLAG_APERTURE; }

bool SVORN2DBaseAperture::GetBoundingBox(double& xmin, double& ymin, double& xmax, double& ymax,
                                         unsigned long flags, T const* t) {
  return VORNUniteChildBoxes(this, shapes, numShapes, eVORNChildBox::Exact, flags, t, xmin, ymin,
                             xmax, ymax);
}

bool SVORN2DBaseAperture::GetBoundingBoxApproximation(double& xmin, double& ymin, double& xmax,
                                                      double& ymax, T const* t) {
  double b[4];
  if (VORNCacheIsReady(boxValid)) {
    for (int i = 0; i < 4; ++i) b[i] = box[i];
  } else {
    const unsigned long refusals = CVORNContainerGuard::RefusalCount();
    if (!GetBoundingBox(b[0], b[1], b[2], b[3], 0, nullptr)) return false;
    // A box computed while a guard refused some container is incomplete: answer it, keep none.
    if (CVORNContainerGuard::RefusalCount() == refusals && VORNCacheClaim(boxValid)) {
      for (int i = 0; i < 4; ++i) box[i] = b[i];
      VORNCachePublish(boxValid);
    }
  }
  VORNMapBoxCorners(b[0], b[1], b[2], b[3], t, xmin, ymin, xmax, ymax);
  return true;
}

void SVORN2DBaseAperture::CopyStaticData(SVORN2DBaseAperture const& other) {
  subType = other.subType;
  SVORNBaseEntity::CopyStaticData(other);
}

void SVORN2DBaseAperture::CopyDynamicData(SVORN2DBaseAperture const& other) {
  CopyString(name, other.name);
  for (int i = 0; i < 4; ++i) box[i] = other.box[i];
  boxValid.store(VORNCacheCopiedState(other.boxValid), std::memory_order_release);
  SVORN2DBaseEntity::CopyDynamicData(other);
}

void SVORN2DBaseAperture::SetSubType(enum2DBaseApertureType type) { subType = type; }

SVORN2DBaseFont::SVORN2DBaseFont() : SVORN2DBaseEntity(BaseEntityFont) {}

SVORN2DBaseFont::~SVORN2DBaseFont() { CopyString(name, nullptr); }

unsigned long SVORN2DBaseFont::GetBaseEntity2DFlag() { return VORN_FLAG_FONT; }

void SVORN2DBaseFont::CopyStaticData(SVORN2DBaseFont const& other) {
  family = other.family;
  style = other.style;
  weight = other.weight;
  underlined = other.underlined;
  SVORNBaseEntity::CopyStaticData(other);
}

void SVORN2DBaseFont::CopyDynamicData(SVORN2DBaseFont const& other) {
  CopyString(name, other.name);
  SVORN2DBaseEntity::CopyDynamicData(other);
}
