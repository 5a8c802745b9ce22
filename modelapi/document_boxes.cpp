// Bounding boxes of the document and of given entities.

#include "document.h"
#include "document_walk.h"
#include "entity_classes.h"

using namespace vorn_walk;

namespace {
constexpr unsigned long kUseFastBoxes = 0x1;
}

bool CVORN2DApplicationInterface::CalculateBoundingBox(bool boxFlags, bool markup,
                                                       double widthScale) {
  if (entities.empty() && (!markup || markupEntities.empty())) return false;
  // Widths that follow the width factor are measured at widthScale when it is positive.
  T base;
  base.widthScale = widthScale > 0 ? widthScale : 0.0;
  T const* t0 = widthScale > 0 ? &base : nullptr;
  const unsigned long flags = boxFlags ? kUseFastBoxes : 0;
  double b[4];
  for (E* e : entities) {
    if (e == nullptr) continue;
    T t = base;
    if (auto* library = e->GetBaseEntityType() == BaseEntityLibrary ? AsLibrary(e) : nullptr)
      t.MultiplyLeft(LibraryScaleTransformation(library), true);
    if (e->GetBoundingBox(b[0], b[1], b[2], b[3], flags, &t))
      MergeBox(boundingBox, b[0], b[1], b[2], b[3]);
  }
  if (markup) {
    // Markup is drawn in document coordinates: no library scale.
    for (E* e : markupEntities) {
      if (e && e->GetBoundingBox(b[0], b[1], b[2], b[3], 0, t0))
        MergeBox(boundingBox, b[0], b[1], b[2], b[3]);
    }
  }
  return !IsEmptyBox(boundingBox);
}

bool CVORN2DApplicationInterface::CalculateBoundingBox(bool boxFlags, int n, double* box,
                                                       int count, SVORNBaseEntity** given,
                                                       double widthScale) {
  if (n != 4 || box == nullptr || count <= 0 || given == nullptr) return false;
  const unsigned long flags = boxFlags ? kUseFastBoxes : 0;
  double local[4] = {0.0, 0.0, 0.0, 0.0};
  double b[4];
  for (int i = 0; i < count; ++i) {
    auto* e = dynamic_cast<SVORN2DBaseEntity*>(given[i]);
    if (e == nullptr) continue;
    T t;
    if (widthScale > 0) t.widthScale = widthScale;
    if (auto* library = e->GetBaseEntityType() == BaseEntityLibrary ? AsLibrary(e) : nullptr)
      t.MultiplyLeft(LibraryScaleTransformation(library), true);
    if (e->GetBoundingBox(b[0], b[1], b[2], b[3], flags, &t))
      MergeBox(local, b[0], b[1], b[2], b[3]);
  }
  if (IsEmptyBox(local)) return false;
  for (int i = 0; i < 4; ++i) box[i] = local[i];
  return true;
}

bool CVORN2DApplicationInterface::Get2DBoundingBox(int n, double* box, double widthScale,
                                                   int count, SVORNBaseEntity** given,
                                                   bool margin) {
  if (n != 4 || box == nullptr) return false;
  bool result;
  if (count > 0 && given != nullptr) {
    result = CalculateBoundingBox(true, n, box, count, given, widthScale);
  } else {
    // The cached box only grows: it is recomputed for a new width factor and merged into.
    if (IsEmptyBox(boundingBox)) return false;
    if (boundingBoxWidthScale != widthScale && CalculateBoundingBox(true, true, widthScale))
      boundingBoxWidthScale = widthScale;
    for (int i = 0; i < 4; ++i) box[i] = boundingBox[i];
    result = true;
  }
  if (result && margin) {
    // 2.5 % of the extent on each side.
    const double x0 = box[0], y0 = box[1], x1 = box[2], y1 = box[3];
    box[0] = (2.05 * x0 - 0.05 * x1) * 0.5;
    box[1] = (2.05 * y0 - 0.05 * y1) * 0.5;
    box[2] = (2.05 * x1 - 0.05 * x0) * 0.5;
    box[3] = (2.05 * y1 - 0.05 * y0) * 0.5;
  }
  return result;
}
