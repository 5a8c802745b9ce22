#pragma once

// Transformations that entity-model tests place their fixtures with.

#include "transformation.h"

namespace quillon_test {

inline SVORN2DBaseTransformation Translation(double tx, double ty) {
  SVORN2DBaseTransformation t;
  t.tx = tx;
  t.ty = ty;
  return t;
}

inline SVORN2DBaseTransformation General(double m00, double m01, double m10, double m11,
                                         double tx, double ty) {
  SVORN2DBaseTransformation t;
  t.m00 = m00;
  t.m01 = m01;
  t.m10 = m10;
  t.m11 = m11;
  t.tx = tx;
  t.ty = ty;
  t.translationOnly = false;
  return t;
}

// Uniform scale by s, then the translation.
inline SVORN2DBaseTransformation Scaling(double s, double tx = 0.0, double ty = 0.0) {
  return General(s, 0, 0, s, tx, ty);
}

// (x, y) -> (x, -y): determinant -1, the placement of a reference with reflection flag 0x1.
inline SVORN2DBaseTransformation MirrorY() { return General(1, 0, 0, -1, 0, 0); }

}  // namespace quillon_test
