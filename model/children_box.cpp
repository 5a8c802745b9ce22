#include "children_box.h"

#include "box.h"
#include "container_guard.h"

bool VORNUniteChildBoxes(void const* owner, SVORN2DBaseEntity* const* children,
                         int32_t numChildren, eVORNChildBox which, unsigned long flags,
                         SVORN2DBaseTransformation const* t, double& xmin, double& ymin,
                         double& xmax, double& ymax, bool (*skip)(SVORN2DBaseEntity*)) {
  if (numChildren <= 0 || !children) return false;
  CVORNContainerGuard guard(owner);
  if (!guard.IsOpen()) return false;
  SVORNBoxUnion u;
  for (int32_t i = 0; i < numChildren; ++i) {
    SVORN2DBaseEntity* child = children[i];
    if (!child || (skip && skip(child))) continue;
    double b0, b1, b2, b3;
    const bool ok = which == eVORNChildBox::Exact
                        ? child->GetBoundingBox(b0, b1, b2, b3, flags, t)
                        : child->GetBoundingBoxApproximation(b0, b1, b2, b3, t);
    if (ok) u.Add(b0, b1, b2, b3);
  }
  xmin = u.box.xmin;
  ymin = u.box.ymin;
  xmax = u.box.xmax;
  ymax = u.box.ymax;
  return true;
}
