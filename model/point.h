#pragma once

#include "aperture.h"
#include "entity.h"

// A single located point: a plain dot, a dot of some width, or a flash of an aperture's shapes
// at the point. The aperture is not owned. Coordinates: exactly one point.
class VORN_EXPORT SVORN2DBasePoint : public SVORN2DBaseEntity {
 public:
  SVORN2DBasePoint();
  ~SVORN2DBasePoint() override;

  unsigned long GetBaseEntity2DFlag() override;
  // A flash answers the aperture's box placed at the point (its own width is ignored); a dot
  // the point +- half its width under the width-factor rule. False unless exactly two values.
  bool GetBoundingBox(double& xmin, double& ymin, double& xmax, double& ymax, unsigned long flags,
                      T const* t) override;

  using SVORN2DBaseEntity::CopyDynamicData;
  using SVORN2DBaseEntity::CopyStaticData;
  // subType, aperturePolarity, width, attribute and the base static fields.
  virtual void CopyStaticData(SVORN2DBasePoint const& other);
  // The coordinates.
  virtual void CopyDynamicData(SVORN2DBasePoint const& other);
  virtual void SetSubType(enum2DBasePointType type);
  virtual void SetAperturePolarity(bool polarity);
  virtual void SetWidth(double value);
  virtual void SetAttribute(unsigned short value);
  // Translation to the point with the given width factor (the default when it has no point).
  virtual SVORN2DBaseTransformation Create2DBaseTransformation(double widthScale);

  // Small fields first, so that they fill the end of the base part (a board holds a point for
  // each flash).
  int32_t subType = 0;
  bool aperturePolarity = true;
  uint16_t attribute = 0;
  SVORN2DBaseAperture* flashAperture = nullptr;
  double width = 0.0;
};
