/*
 * Measures and copies a single located point, whose box comes either from its own width or from
 * the aperture flashed there. For a flash, the stored coordinates become a translation under which
 * the aperture measures itself. The setters store their values unchecked.
 */
#include "point.h"

SVORN2DBasePoint::SVORN2DBasePoint() : SVORN2DBaseEntity(BaseEntityPoint) {}

SVORN2DBasePoint::~SVORN2DBasePoint() = default;

unsigned long SVORN2DBasePoint::GetBaseEntity2DFlag() { return VORN_FLAG_POINT; }

SVORN2DBaseTransformation SVORN2DBasePoint::Create2DBaseTransformation(double widthScale) {
  SVORN2DBaseTransformation t;
  t.widthScale = widthScale;
  if (numXYCoords >= 2) {
    t.tx = GetXYCoord(0);
    t.ty = GetXYCoord(1);
  }
  return t;
}

bool SVORN2DBasePoint::GetBoundingBox(double& xmin, double& ymin, double& xmax, double& ymax,
                                      unsigned long flags, T const* t) {
  if (numXYCoords != 2) return false;
  if (flashAperture) {
    // The placement carries no width factor, so aperture shapes under the width-factor rule
    // add no pen to this box.
    SVORN2DBaseTransformation m = Create2DBaseTransformation(0);
    // t acts after the move to the point, so the aperture lands where the transformed point does.
    if (t) m.MultiplyLeft(*t, true);
    return flashAperture->GetBoundingBox(xmin, ymin, xmax, ymax, flags, &m);
  }
  double x = GetXYCoord(0);
  double y = GetXYCoord(1);
  VORNApplyTransformation(t, x, y);
  // The margin is added after the transformation: a point landing on (10, 5) with h = 2 gives the
  // box (8, 3) to (12, 7).
  const double h = width != 0.0 ? VORNHalfWidth(width, attribute, t) : 0.0;
  xmin = x - h;
  ymin = y - h;
  xmax = x + h;
  ymax = y + h;
  return true;
}

// flashAperture is not copied, so the target keeps the one it had.
void SVORN2DBasePoint::CopyStaticData(SVORN2DBasePoint const& other) {
  subType = other.subType;
  aperturePolarity = other.aperturePolarity;
  width = other.width;
  attribute = other.attribute;
  SVORNBaseEntity::CopyStaticData(other);
}

void SVORN2DBasePoint::CopyDynamicData(SVORN2DBasePoint const& other) {
  SVORN2DBaseEntity::CopyDynamicData(other);
}

void SVORN2DBasePoint::SetSubType(enum2DBasePointType type) { subType = type; }

void SVORN2DBasePoint::SetAperturePolarity(bool polarity) { aperturePolarity = polarity; }

void SVORN2DBasePoint::SetWidth(double value) { width = value; }

void SVORN2DBasePoint::SetAttribute(unsigned short value) { attribute = value; }
