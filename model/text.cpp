#include "text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

SVORN2DBaseText::SVORN2DBaseText() : SVORN2DBaseEntity(BaseEntityText) {}

SVORN2DBaseText::~SVORN2DBaseText() {
  CopyString(text, nullptr);
  delete font;
  font = nullptr;
}

unsigned long SVORN2DBaseText::GetBaseEntity2DFlag() { return VORN_FLAG_TEXT; }

bool SVORN2DBaseText::GetBoundingBox(double& xmin, double& ymin, double& xmax, double& ymax,
                                     unsigned long /*flags*/, T const* t) {
  if (numXYCoords != 2) return false;
  const double ax = GetXYCoord(0);
  const double ay = GetXYCoord(1);
  // size and sizeUnit come from files: a unit that is not a positive finite number counts as 1
  // and a size that is not finite as 0, so the box is never NaN or infinite.
  const double unit = (std::isfinite(sizeUnit) && sizeUnit > 0.0) ? sizeUnit : 1.0;
  const double sz = std::isfinite(size) ? size : 0.0;
  if (!text || text[0] == '\0' || sz == 0.0) {
    double x = ax, y = ay;
    VORNApplyTransformation(t, x, y);
    xmin = xmax = x;
    ymin = ymax = y;
    return true;
  }
  double h = sz / unit;
  if ((attribute & 0x200) && t && t->widthScale > 0.0) h *= t->widthScale;
  const double w = static_cast<double>(std::strlen(text)) * (sz / unit) * 0.8;
  // A finite size over a tiny unit can still overflow, and an angle that is not finite turns
  // every corner into NaN: such a text has no box.
  if (!std::isfinite(h) || !std::isfinite(w) || !std::isfinite(angle)) return false;
  const double y0 = (verticalJustification & 2) ? h / 2 : (verticalJustification & 4) ? h : 0.0;
  const double x0 = (horizontalJustification & 2) ? -w / 2
                    : (horizontalJustification & 4) ? -w
                                                     : 0.0;
  SVORN2DBaseTransformation frame;
  if (angle != 0.0) frame = VORNRotationTransformation(angle);
  frame.tx += ax;
  frame.ty += ay;
  if (t) frame.MultiplyLeft(*t, true);
  double cx[4] = {x0, x0, x0 + w, x0 + w};
  double cy[4] = {y0, y0 - h, y0 - h, y0};
  for (int i = 0; i < 4; ++i) frame.ApplyTransformationToPoint(cx[i], cy[i]);
  xmin = *std::min_element(cx, cx + 4);
  xmax = *std::max_element(cx, cx + 4);
  ymin = *std::min_element(cy, cy + 4);
  ymax = *std::max_element(cy, cy + 4);
  return true;
}

bool SVORN2DBaseText::GetBoundingBoxApproximation(double& xmin, double& ymin, double& xmax,
                                                  double& ymax, T const* t) {
  return GetBoundingBox(xmin, ymin, xmax, ymax, 0, t);
}

void SVORN2DBaseText::CopyStaticData(SVORN2DBaseText const& other) {
  subType = other.subType;
  fontNumber = other.fontNumber;
  verticalJustification = other.verticalJustification;
  horizontalJustification = other.horizontalJustification;
  attribute = other.attribute;
  size = other.size;
  sizeUnit = other.sizeUnit;
  angle = other.angle;
  CopyString(text, other.text);
  SVORNBaseEntity::CopyStaticData(other);
}

void SVORN2DBaseText::CopyDynamicData(SVORN2DBaseText const& other) {
  if (&other == this) return;
  if (other.font) {
    SVORN2DBaseFont* copy = new (std::nothrow) SVORN2DBaseFont();
    if (copy) {
      copy->CopyStaticData(*other.font);
      copy->CopyString(copy->name, other.font->name);
      copy->SVORN2DBaseEntity::CopyDynamicData(*other.font);
      // The font this text held before is its own; replacing it must not leak it.
      delete font;
      font = copy;
    }
  }
  CopyString(text, other.text);
  SVORN2DBaseEntity::CopyDynamicData(other);
}

void SVORN2DBaseText::SetSubType(enum2DBaseTextType type) { subType = type; }
