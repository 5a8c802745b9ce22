/*
 * Turns a placement (mirror, rotation, scale, origin) into a transformation and uses it to find
 * the bounding boxes of placed structures, singly or repeated in a grid. A box query composes the
 * placement with the caller's outer transformation and passes both down to the referenced entity.
 * An array instead builds four outline corners in parent coordinates, caches them, and maps them
 * through the outer transformation on each query. The cache is filled by claim, write, publish,
 * and nothing here clears it, so counts and placement must be final before the first box query.
 */
#include "reference.h"

#include <algorithm>
#include <cmath>

#include "box.h"
#include "container_guard.h"

// ---------------------------------------------------------------------------------------------
// SVORN2DBaseReference

SVORN2DBaseReference::SVORN2DBaseReference(enumBaseEntityType type) : SVORN2DBaseEntity(type) {}

SVORN2DBaseReference::~SVORN2DBaseReference() { CopyString(referenceName, nullptr); }

unsigned long SVORN2DBaseReference::GetBaseEntity2DFlag() { return VORN_FLAG_REFERENCE; }

// The order is fixed: mirror, rotate, scale, translate. With flags 0x1, angle 0, scale 2 and
// origin (10, 5), the point (3, 1) becomes (3, -1), then (6, -2), then (16, 3).
SVORN2DBaseTransformation SVORN2DBaseReference::Create2DBaseTransformation(double widthScale) {
  SVORN2DBaseTransformation t;
  if (reflectionFlags & 0x3) {
    t.m00 = (reflectionFlags & 0x2) ? -1.0 : 1.0;
    t.m11 = (reflectionFlags & 0x1) ? -1.0 : 1.0;
    t.translationOnly = false;
  }
  // A NaN angle counts as non-zero, as every angle test of the model does.
  if (angle != 0.0) t.MultiplyLeft(VORNRotationTransformation(angle), true);
  // The matrix entries are written directly here, so translationOnly has to be cleared by hand.
  // Scaling comes before the origin is added, otherwise the origin would be scaled too.
  if (scale != 1.0) {
    t.m00 *= scale;
    t.m01 *= scale;
    t.m10 *= scale;
    t.m11 *= scale;
    t.translationOnly = false;
  }
  // With fewer than two XY values there is no origin, and the entity stays unshifted in its
  // parent.
  if (numXYCoords >= 2) {
    t.tx += GetXYCoord(0);
    t.ty += GetXYCoord(1);
  }
  t.widthScale = widthScale;
  return t;
}

bool SVORN2DBaseReference::GetBoundingBox(double& xmin, double& ymin, double& xmax, double& ymax,
                                          unsigned long flags, T const* t) {
  if (!referencedEntity) return false;
  SVORN2DBaseTransformation p = Create2DBaseTransformation(0);
  // The outer transformation goes on the left, so it acts after this placement. Nested references
  // thus build up their chain from the innermost placement outwards.
  if (t) p.MultiplyLeft(*t, true);
  return referencedEntity->GetBoundingBox(xmin, ymin, xmax, ymax, flags, &p);
}

bool SVORN2DBaseReference::GetBoundingBoxApproximation(double& xmin, double& ymin, double& xmax,
                                                       double& ymax, T const* t) {
  if (!referencedEntity) return false;
  SVORN2DBaseTransformation p = Create2DBaseTransformation(0);
  if (t) p.MultiplyLeft(*t, true);
  return referencedEntity->GetBoundingBoxApproximation(xmin, ymin, xmax, ymax, &p);
}

void SVORN2DBaseReference::CopyStaticData(SVORN2DBaseReference const& other) {
  reflectionFlags = other.reflectionFlags;
  scale = other.scale;
  angle = other.angle;
  SVORNBaseEntity::CopyStaticData(other);
}

void SVORN2DBaseReference::CopyDynamicData(SVORN2DBaseReference const& other) {
  // Only the name is taken over, so a fresh copy gives no box until its referencedEntity is set.
  CopyString(referenceName, other.referenceName);
  SVORN2DBaseEntity::CopyDynamicData(other);
}

// ---------------------------------------------------------------------------------------------
// SVORN2DBaseEntityReference

SVORN2DBaseEntityReference::SVORN2DBaseEntityReference()
    : SVORN2DBaseReference(BaseEntityEntityReference) {}

SVORN2DBaseEntityReference::~SVORN2DBaseEntityReference() = default;

unsigned long SVORN2DBaseEntityReference::GetBaseEntity2DFlag() {
  return VORN_FLAG_ENTITY_REFERENCE;
}

bool SVORN2DBaseEntityReference::GetBoundingBox(double& xmin, double& ymin, double& xmax,
                                                double& ymax, unsigned long flags, T const* t) {
  return SVORN2DBaseReference::GetBoundingBox(xmin, ymin, xmax, ymax, flags, t);
}

bool SVORN2DBaseEntityReference::GetBoundingBoxApproximation(double& xmin, double& ymin,
                                                             double& xmax, double& ymax,
                                                             T const* t) {
  return SVORN2DBaseReference::GetBoundingBoxApproximation(xmin, ymin, xmax, ymax, t);
}

// A single placement adds no fields of its own. This overload is selected by the argument's static
// type and passes everything on to the base.
void SVORN2DBaseEntityReference::CopyStaticData(SVORN2DBaseEntityReference const& other) {
  SVORN2DBaseReference::CopyStaticData(other);
}

void SVORN2DBaseEntityReference::CopyDynamicData(SVORN2DBaseEntityReference const& other) {
  SVORN2DBaseReference::CopyDynamicData(other);
}

// ---------------------------------------------------------------------------------------------
// SVORN2DBaseArrayReference

SVORN2DBaseArrayReference::SVORN2DBaseArrayReference()
    : SVORN2DBaseReference(BaseEntityArrayReference) {}

SVORN2DBaseArrayReference::~SVORN2DBaseArrayReference() = default;

unsigned long SVORN2DBaseArrayReference::GetBaseEntity2DFlag() {
  return VORN_FLAG_ARRAY_REFERENCE;
}

// A kept outline survives a change of count, so a count set after the first box query moves the
// elements but not the box.
void SVORN2DBaseArrayReference::SetNumCols(int n) { numCols = n; }

void SVORN2DBaseArrayReference::SetNumRows(int n) { numRows = n; }

// Exactly six values are required, since the array code reads indices 0 to 5 as p0, p1 and p2.
bool SVORN2DBaseArrayReference::HasPlacementPoints() const {
  return numXYCoords == 6 && xyData && xyStorage != CoordStorageNone && referencedEntity;
}

// Column step (cx, cy) and row step (rx, ry) in the referenced structure's own coordinates.
// When the placement can be inverted, p1 - p0 and p2 - p0 are taken back through it, so the
// steps follow the three points whatever the rotation. A singular placement (scale 0) steps
// by the distances |p1 - p0| and |p2 - p0| along x and y instead. A count <= 0 (files may hold
// one) gives a zero step in that direction rather than a division by it.
void SVORN2DBaseArrayReference::GetElementSteps(SVORN2DBaseTransformation const& p, double& cx,
                                                double& cy, double& rx, double& ry,
                                                bool& singular) const {
  const double x0 = GetXYCoord(0), y0 = GetXYCoord(1);
  const double x1 = GetXYCoord(2), y1 = GetXYCoord(3);
  const double x2 = GetXYCoord(4), y2 = GetXYCoord(5);
  // Only the 2x2 part is inverted, because the translation cancels in the differences between
  // points. With scale 2, p0 = (10, 0), p1 = (40, 0) and 3 columns, d is 4, i00 is 0.5, colX is 15
  // and cx is 5, which the placement scales back to 10 per column.
  const double d = p.m00 * p.m11 - p.m01 * p.m10;
  singular = d == 0.0;
  double colX, colY, rowX, rowY;
  if (!singular) {
    const double i00 = p.m11 / d, i01 = -p.m01 / d, i10 = -p.m10 / d, i11 = p.m00 / d;
    colX = i00 * (x1 - x0) + i01 * (y1 - y0);
    colY = i10 * (x1 - x0) + i11 * (y1 - y0);
    rowX = i00 * (x2 - x0) + i01 * (y2 - y0);
    rowY = i10 * (x2 - x0) + i11 * (y2 - y0);
  } else {
    colX = std::hypot(x1 - x0, y1 - y0);
    colY = 0.0;
    rowX = 0.0;
    rowY = std::hypot(x2 - x0, y2 - y0);
  }
  // The span is divided by the count, not by the count minus one: p1 lies one step beyond the last
  // column. In a span from 10 to 40, three columns start at 10, 20 and 30.
  cx = numCols > 0 ? colX / numCols : 0.0;
  cy = numCols > 0 ? colY / numCols : 0.0;
  rx = numRows > 0 ? rowX / numRows : 0.0;
  ry = numRows > 0 ? rowY / numRows : 0.0;
}

SVORN2DBaseTransformation SVORN2DBaseArrayReference::Create2DBaseTransformationForElement(
    int col, int row, double widthScale) {
  const SVORN2DBaseTransformation placement = Create2DBaseTransformation(widthScale);
  double cx, cy, rx, ry;
  bool singular;
  GetElementSteps(placement, cx, cy, rx, ry, singular);
  SVORN2DBaseTransformation e;
  // The offset is in the structure's own coordinates, so it must be applied before the placement.
  // Element (0, 0) gets the plain placement; col and row are not checked against the counts.
  e.tx = col * cx + row * rx;
  e.ty = col * cy + row * ry;
  e.widthScale = widthScale;
  e.MultiplyLeft(placement, true);
  return e;
}

bool SVORN2DBaseArrayReference::CanHaveOutline() const {
  return HasPlacementPoints() && numCols > 0 && numRows > 0;
}

void SVORN2DBaseArrayReference::OutlineOfElementBox(double const box[4], double corners[8]) {
  const SVORN2DBaseTransformation placement = Create2DBaseTransformation(0);
  double cx, cy, rx, ry;
  bool singular;
  GetElementSteps(placement, cx, cy, rx, ry, singular);
  // The box of the first element's box and the last element's box.
  const double sx = cx * (numCols - 1) + rx * (numRows - 1);
  const double sy = cy * (numCols - 1) + ry * (numRows - 1);
  // Steps can be negative, so the shifted box may lie on either side: sx = -10 turns the x range 0
  // to 4 into -10 to 4.
  const double xmin = std::min(box[0], box[0] + sx);
  const double ymin = std::min(box[1], box[1] + sy);
  const double xmax = std::max(box[2], box[2] + sx);
  const double ymax = std::max(box[3], box[3] + sy);
  // The corners run around the rectangle and are placed one by one, so a rotated array keeps a
  // tilted outline instead of a larger upright box.
  const double local[8] = {xmin, ymin, xmax, ymin, xmax, ymax, xmin, ymax};
  for (int i = 0; i < 8; i += 2) {
    corners[i] = local[i];
    corners[i + 1] = local[i + 1];
    placement.ApplyTransformationToPoint(corners[i], corners[i + 1]);
  }
}

void SVORN2DBaseArrayReference::KeepOutline(double const corners[8]) {
  // One caller wins the claim and writes; others leave the stored corners alone and go on with the
  // ones they computed. Publishing has to come last, so that a reader who sees the ready state
  // finds all eight values.
  if (!VORNCacheClaim(outlineValid)) return;
  std::copy(corners, corners + 8, outline);
  VORNCachePublish(outlineValid);
}

bool SVORN2DBaseArrayReference::ComputeOutline(double corners[8]) {
  if (!CanHaveOutline()) return false;
  double box[4];
  // Flags 0 and no transformation give the exact box in the structure's own coordinates, which is
  // what the steps are measured in.
  if (!referencedEntity->GetBoundingBox(box[0], box[1], box[2], box[3], 0, nullptr)) return false;
  OutlineOfElementBox(box, corners);
  return true;
}

bool SVORN2DBaseArrayReference::GetOutline(double corners[8]) {
  if (VORNCacheIsReady(outlineValid)) {
    std::copy(outline, outline + 8, corners);
    return true;
  }
  // Read before the computation, so that the comparison below notices refusals that occur during
  // it. An incomplete outline still answers this call, and a later call computes it again.
  const unsigned long refusals = CVORNContainerGuard::RefusalCount();
  if (!ComputeOutline(corners)) return false;
  // An outline computed while a guard refused some container is incomplete: not kept.
  if (CVORNContainerGuard::RefusalCount() == refusals) KeepOutline(corners);
  return true;
}

// Called for its effect on the cache; the corners are dropped. After a refusal it returns true
// although nothing was kept.
bool SVORN2DBaseArrayReference::SetArrayOutline() {
  double corners[8];
  return GetOutline(corners);
}

bool SVORN2DBaseArrayReference::GetBoundingBoxBasedOnXYCoords(double& xmin, double& ymin,
                                                              double& xmax, double& ymax,
                                                              T const* t) {
  if (!HasPlacementPoints()) return false;
  const double x0 = GetXYCoord(0), y0 = GetXYCoord(1);
  const double x1 = GetXYCoord(2), y1 = GetXYCoord(3);
  const double x2 = GetXYCoord(4), y2 = GetXYCoord(5);
  // The fourth point completes the parallelogram: (0, 0), (30, 0) and (0, 20) give (30, 20). The
  // size of the structure itself does not enter.
  double px[4] = {x0, x1, x2, x1 + x2 - x0};
  double py[4] = {y0, y1, y2, y1 + y2 - y0};
  for (int i = 0; i < 4; ++i) VORNApplyTransformation(t, px[i], py[i]);
  xmin = *std::min_element(px, px + 4);
  xmax = *std::max_element(px, px + 4);
  ymin = *std::min_element(py, py + 4);
  ymax = *std::max_element(py, py + 4);
  return true;
}

bool SVORN2DBaseArrayReference::BoxOfOutline(double const* corners, double& xmin, double& ymin,
                                             double& xmax, double& ymax, T const* t) {
  if (corners == nullptr) return GetBoundingBoxBasedOnXYCoords(xmin, ymin, xmax, ymax, t);
  // The mapping works on a copy, so the caller's corners stay in the array's parent coordinates.
  // Minimum and maximum are taken after it, because a rotation can change which corner is
  // outermost.
  double c[8];
  std::copy(corners, corners + 8, c);
  for (int i = 0; i < 8; i += 2) VORNApplyTransformation(t, c[i], c[i + 1]);
  xmin = std::min({c[0], c[2], c[4], c[6]});
  xmax = std::max({c[0], c[2], c[4], c[6]});
  ymin = std::min({c[1], c[3], c[5], c[7]});
  ymax = std::max({c[1], c[3], c[5], c[7]});
  return true;
}

bool SVORN2DBaseArrayReference::GetBoundingBox(double& xmin, double& ymin, double& xmax,
                                               double& ymax, unsigned long /*flags*/, T const* t) {
  // Checked before the cache is consulted: a copied outline gives no box while the reference is
  // unresolved.
  if (!HasPlacementPoints()) return false;
  double c[8];
  return BoxOfOutline(GetOutline(c) ? c : nullptr, xmin, ymin, xmax, ymax, t);
}

bool SVORN2DBaseArrayReference::GetBoundingBoxApproximation(double& xmin, double& ymin,
                                                            double& xmax, double& ymax,
                                                            T const* t) {
  return GetBoundingBox(xmin, ymin, xmax, ymax, 0, t);
}

void SVORN2DBaseArrayReference::CopyStaticData(SVORN2DBaseArrayReference const& other) {
  numCols = other.numCols;
  numRows = other.numRows;
  SVORN2DBaseReference::CopyStaticData(other);
}

void SVORN2DBaseArrayReference::CopyDynamicData(SVORN2DBaseArrayReference const& other) {
  // The outline depends on the counts, which CopyStaticData carries, so a copy needs both calls
  // for its box and its elements to agree.
  std::copy(other.outline, other.outline + 8, outline);
  // Stored with release order after the corners, so a thread that acquires a ready state also sees
  // the copied values.
  outlineValid.store(VORNCacheCopiedState(other.outlineValid), std::memory_order_release);
  SVORN2DBaseReference::CopyDynamicData(other);
}
