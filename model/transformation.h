#pragma once

#include "vorn_export.h"

// Affine map of 2D coordinates: a 2x2 matrix with a translation. A point (x, y) maps to
// (m00*x + m01*y + tx, m10*x + m11*y + ty); with translationOnly set the matrix is ignored.
// widthScale is the factor by which widths that follow the width-factor rule are scaled
// (0 means none); composition never changes it.
struct VORN_EXPORT SVORN2DBaseTransformation {
  double m00 = 1.0;
  double m01 = 0.0;
  double m10 = 0.0;
  double m11 = 1.0;
  double tx = 0.0;
  double ty = 0.0;
  bool translationOnly = true;
  double widthScale = 0.0;

  void ApplyTransformationToPoint(double& x, double& y) const {
    if (translationOnly) {
      x += tx;
      y += ty;
      return;
    }
    const double nx = m00 * x + m01 * y + tx;
    const double ny = m10 * x + m11 * y + ty;
    x = nx;
    y = ny;
  }

  // This becomes L after this. With carry the own translation goes through L's matrix, so the
  // result maps a point exactly as applying this and then L.
  void MultiplyLeft(SVORN2DBaseTransformation const& L, bool carry);
};

// The rotation by angle radians, counter-clockwise, without translation.
VORN_EXPORT SVORN2DBaseTransformation VORNRotationTransformation(double angle);

// Maps (x, y) through T; a null T is the identity.
inline void VORNApplyTransformation(SVORN2DBaseTransformation const* T, double& x, double& y) {
  if (T) T->ApplyTransformationToPoint(x, y);
}

// The scale of T: sqrt(m00^2 + m01^2); 1 without T or for a translation.
VORN_EXPORT double VORNScaleOf(SVORN2DBaseTransformation const* T);

// Determinant of T's matrix; 1 without T or for a translation.
VORN_EXPORT double VORNDeterminantOf(SVORN2DBaseTransformation const* T);

// Half of a pen, dot or line width under the width-factor rule of attribute bit 0x200:
// without the bit the width is scaled by the scale of T; with it by T's widthScale when that
// is positive, and ignored (0) otherwise.
VORN_EXPORT double VORNHalfWidth(double width, unsigned short attribute,
                                 SVORN2DBaseTransformation const* T);
