/*
 * Composes affine maps and derives scale, determinant and pen half widths from them. The
 * translationOnly flag is tested before a matrix is read, so matrix values left under a set flag
 * have no effect on any result.
 */
#include "transformation.h"

#include <cmath>

namespace {
constexpr unsigned short kWidthFactorRule = 0x200;
}

void SVORN2DBaseTransformation::MultiplyLeft(SVORN2DBaseTransformation const& L, bool carry) {
  if (L.translationOnly) {
    tx += L.tx;
    ty += L.ty;
    return;
  }
  if (translationOnly) {
    m00 = L.m00;
    m01 = L.m01;
    m10 = L.m10;
    m11 = L.m11;
  } else {
    // All four products are formed before the first is stored, because each pair still reads the
    // old matrix.
    const double n00 = L.m00 * m00 + L.m01 * m10;
    const double n01 = L.m00 * m01 + L.m01 * m11;
    const double n10 = L.m10 * m00 + L.m11 * m10;
    const double n11 = L.m10 * m01 + L.m11 * m11;
    m00 = n00;
    m01 = n01;
    m10 = n10;
    m11 = n11;
  }
  // With L a quarter turn and an own translation of (1, 0), carry gives (0, 1) before L's
  // translation is added; without carry (1, 0) stays.
  if (carry) {
    const double nx = L.m00 * tx + L.m01 * ty;
    const double ny = L.m10 * tx + L.m11 * ty;
    tx = nx;
    ty = ny;
  }
  tx += L.tx;
  ty += L.ty;
  translationOnly = false;
}

SVORN2DBaseTransformation VORNRotationTransformation(double angle) {
  SVORN2DBaseTransformation r;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  r.m00 = c;
  r.m01 = -s;
  r.m10 = s;
  r.m11 = c;
  r.translationOnly = false;
  return r;
}

double VORNScaleOf(SVORN2DBaseTransformation const* T) {
  if (!T || T->translationOnly) return 1.0;
  return std::sqrt(T->m00 * T->m00 + T->m01 * T->m01);
}

double VORNDeterminantOf(SVORN2DBaseTransformation const* T) {
  if (!T || T->translationOnly) return 1.0;
  return T->m00 * T->m11 - T->m01 * T->m10;
}

double VORNHalfWidth(double width, unsigned short attribute, SVORN2DBaseTransformation const* T) {
  if ((attribute & kWidthFactorRule) == 0) return width * 0.5 * VORNScaleOf(T);
  if (T && T->widthScale > 0.0) return width * T->widthScale * 0.5;
  return 0.0;
}
