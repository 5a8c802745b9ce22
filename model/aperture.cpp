#include "aperture.h"

#include "box.h"
#include "children_box.h"
#include "container_guard.h"

void VORNDeleteEntityArray(SVORN2DBaseEntity**& children, int32_t& count) {
  if (children && count > 0) {
    for (int32_t i = 0; i < count; ++i) delete children[i];
  }
  delete[] children;
  children = nullptr;
  count = 0;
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
