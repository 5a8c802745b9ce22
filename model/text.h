#pragma once

#include "aperture.h"
#include "entity.h"

// A string anchored at a point, with size, rotation, justification, transformation flags and an
// optional owned font. Coordinates: exactly one point, the anchor.
class VORN_EXPORT SVORN2DBaseText : public SVORN2DBaseEntity {
 public:
  SVORN2DBaseText();
  ~SVORN2DBaseText() override;

  unsigned long GetBaseEntity2DFlag() override;
  // The box of the text rectangle (height size / sizeUnit, width 0.8 of the height per byte),
  // placed by the justification, rotated about the anchor and mapped through t. The reflection
  // and absolute bits of attribute do not enter it. False unless exactly two values.
  bool GetBoundingBox(double& xmin, double& ymin, double& xmax, double& ymax, unsigned long flags,
                      T const* t) override;
  bool GetBoundingBoxApproximation(double& xmin, double& ymin, double& xmax, double& ymax,
                                   T const* t) override;

  using SVORN2DBaseEntity::CopyDynamicData;
  using SVORN2DBaseEntity::CopyStaticData;
  // The plain fields, a copy of text and the base static fields.
  virtual void CopyStaticData(SVORN2DBaseText const& other);
  // A font of its own when the source has one, text again, then the coordinates.
  virtual void CopyDynamicData(SVORN2DBaseText const& other);
  virtual void SetSubType(enum2DBaseTextType type);

  int32_t subType = 0;
  uint8_t fontNumber = 0;
  uint8_t verticalJustification = 0;    // 1 top, 2 middle, 4 bottom; 0 counts as top
  uint8_t horizontalJustification = 0;  // 1 left, 2 centre, 4 right; 0 counts as left
  // 0x1 reflection y -> -y, 0x2 reflection x -> -x, 0x4 absolute angle, 0x8 absolute
  // magnification, 0x200 size follows the width factor.
  uint16_t attribute = 0;
  double size = 1.0;
  double sizeUnit = 1.0;
  double angle = 0.0;
  SVORN2DBaseFont* font = nullptr;
  char* text = nullptr;
};
