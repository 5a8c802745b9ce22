/*
 * Walks a tree of entities depth first under a filter and gathers counts and one node per
 * structure. TraverseEntity is the hub: it tests the entity, relaxes the filter for its children,
 * picks the step for its type and restores the filter, while the reference, point, library and
 * array steps build a placement and call it again. A structure's step hands over to its node,
 * which either comes back here for each child or answers from its summary. Large arrays are
 * narrowed to the window and their equal elements booked by multiplication. The filter, depth and
 * counters are members, so one traverser serves one walk at a time.
 */
#include "struct_tree_traverser.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "aperture.h"
#include "container_guard.h"
#include "point.h"
#include "reference.h"
#include "saturate.h"

// ---- results

SVORNTraversalResult SVORNTraversalResult::Fresh() const {
  SVORNTraversalResult child;
  child.tiny = tiny;
  child.inside = inside;
  return child;
}

void SVORNTraversalResult::Absorb(SVORNTraversalResult const& sub) {
  if (!sub.found) return;
  for (CVORN2DStructTreeNode* n : sub.nodes) {
    if (n != nullptr) nodes.insert(n);
  }
  // Nested placements multiply the counts, so the sums are held at the limit instead of
  // overflowing, which is undefined for signed integers.
  numEntities = VORNSaturatingAdd(numEntities, sub.numEntities);
  numTinyEntities = VORNSaturatingAdd(numTinyEntities, sub.numTinyEntities);
  if (sub.tiny) numTinyEntities = VORNSaturatingAdd<int64_t>(numTinyEntities, 1);
  found = true;
}

// ---- node map

CVORN2DStructTreeNode* CVORN2DStructNodeMap::Find(SVORN2DBaseStructure const* structure) const {
  const auto it = index.find(structure);
  // The index stores a position in entries rather than a pointer, because a growing vector moves
  // its elements.
  return it == index.end() ? nullptr : entries[it->second].second;
}

bool CVORN2DStructNodeMap::Contains(SVORN2DBaseStructure const* structure) const {
  return index.count(structure) != 0;
}

bool CVORN2DStructNodeMap::Insert(SVORN2DBaseStructure* structure, CVORN2DStructTreeNode* node) {
  // The size before the append is the position the new pair will get. A structure already known
  // keeps its first node, and the caller still owns the one it passed.
  if (!index.emplace(structure, entries.size()).second) return false;
  entries.emplace_back(structure, node);
  return true;
}

void CVORN2DStructNodeMap::Clear() {
  entries.clear();
  index.clear();
}

// ---- traverser

namespace {

// The box an entity answers under T, remembered together with its kind for the later tests.
struct SHeldBox {
  bool held = false;
  bool approximate = false;
  double b[4] = {0.0, 0.0, 0.0, 0.0};

  double Width() const { return b[2] - b[0]; }
  double Height() const { return b[3] - b[1]; }

  bool TakeExact(SVORN2DBaseEntity* e, SVORN2DBaseTransformation const* t) {
    double x[4];
    // Read into a temporary and copied on success, so a failed call leaves the box held before
    // usable. TraverseEntity counts on this when it asks for the exact box after a fast one.
    if (!e->GetBoundingBox(x[0], x[1], x[2], x[3], 1, t)) return false;
    std::copy(x, x + 4, b);
    held = true;
    approximate = false;
    return true;
  }

  bool TakeApproximate(SVORN2DBaseEntity* e, SVORN2DBaseTransformation const* t) {
    double x[4];
    if (!e->GetBoundingBoxApproximation(x[0], x[1], x[2], x[3], t)) return false;
    std::copy(x, x + 4, b);
    held = true;
    approximate = true;
    return true;
  }
};

// Both extents below the minimum size in pixels.
bool IsBelowMinimum(SHeldBox const& box, double pixelsPerUnit, int32_t minPixelSize) {
  // Both sides must be small: at 2 pixels per unit and a minimum of 3, a box of 1 by 1.4 is below
  // (2 and 2.8 pixels), while a line of 1 by 10 is kept.
  return minPixelSize > pixelsPerUnit * box.Width() && minPixelSize > pixelsPerUnit * box.Height();
}

bool FitsOnePixel(SHeldBox const& box, double pixelsPerUnit) {
  return pixelsPerUnit * box.Width() <= 1 && pixelsPerUnit * box.Height() <= 1;
}

bool HasChildren(int32_t numChildren, SVORN2DBaseEntity* const* children) {
  return numChildren > 0 && children != nullptr;
}

}  // namespace

CVORN2DStructTreeTraverser::CVORN2DStructTreeTraverser() = default;

CVORN2DStructTreeTraverser::~CVORN2DStructTreeTraverser() { DestroyNodes(); }

void CVORN2DStructTreeTraverser::DestroyNodes() {
  // Only nodes owns the objects; entryNodes holds some of the same pointers and is merely emptied,
  // or they would be deleted twice.
  for (auto const& entry : nodes) delete entry.second;
  nodes.Clear();
  entryNodes.Clear();
}

void CVORN2DStructTreeTraverser::ResetToInitialState() {
  userUnit = 1.0;
  metersPerUnit = 1.0;
  // The summaries in the nodes depend on the filter they were walked under, so they go together
  // with it.
  DestroyNodes();
  filter = SVORN2DFilter();
  filterStack.clear();
  depth = 0;
  numEntitiesTraversed = 0;
  nestingCapReached = false;
}

bool CVORN2DStructTreeTraverser::Traverse(int count, SVORNBaseEntity** entities, T* t) {
  return TraverseTops(count, entities, t,
                      [this](SVORNTraversalResult& R, SVORN2DBaseEntity* e, T* p) {
                        return TraverseEntity(R, e, p);
                      });
}

bool CVORN2DStructTreeTraverser::IsSkippedBeforeBoxes(SVORN2DBaseEntity* entity,
                                                      enumBaseEntityType type) {
  if (type == BaseEntityStructure) {
    // depth counts the structures entered above this one. With maxDepth 2, structures met at depth
    // 0, 1 and 2 are entered and one at depth 3 is skipped; a maxDepth below 1 sets no limit.
    if (filter.maxDepth >= 1 && filter.maxDepth < depth) return true;
    if (depth >= kMaxEnteredStructures) {
      // Recorded because this cap cuts the result short, unlike the depth limit above, which the
      // filter asked for.
      nestingCapReached = true;
      return true;
    }
  }
  if (type == BaseEntityStructure || type == BaseEntityTool) {
    // Already open on the current path: the walk would go round the cycle for ever.
    auto* structure = dynamic_cast<SVORN2DBaseStructure*>(entity);
    if (structure != nullptr && CVORNContainerGuard::IsContainerOpen(structure)) return true;
  }
  if (filter.layerFilter) {
    const auto it = filter.layerVisibility.find(entity->qlnLayerId);
    // A layer absent from the map counts as visible. References are tested here too, so one on a
    // hidden layer hides all that it places.
    if (it != filter.layerVisibility.end() && !it->second) return true;
  }
  return false;
}

bool CVORN2DStructTreeTraverser::TraverseEntity(SVORNTraversalResult& R, SVORN2DBaseEntity* entity,
                                                T* t) {
  // A refusal from CallBack ends the step before anything is counted; each enclosing step then
  // sees false from its remaining children as long as CallBack keeps refusing.
  if (!CallBack() || entity == nullptr) return false;
  const bool wasTiny = R.tiny;
  const bool wasInside = R.inside;
  const enumBaseEntityType type = entity->GetBaseEntityType();
  if (IsSkippedBeforeBoxes(entity, type)) return false;

  SHeldBox box;
  // An entity that answers no box is not rejected: it keeps the inside value inherited from its
  // parent and goes on to the later tests.
  if (filter.windowFilter) {
    if (filter.approximateBox) {
      box.TakeApproximate(entity, t);
    } else {
      box.TakeExact(entity, t);
    }
    if (box.held) {
      const double cx0 = std::max(box.b[0], filter.window[0]);
      const double cy0 = std::max(box.b[1], filter.window[1]);
      const double cx1 = std::min(box.b[2], filter.window[2]);
      const double cy1 = std::min(box.b[3], filter.window[3]);
      // Strict comparisons let a box that only touches the window pass, and also a flat box such
      // as that of a horizontal line.
      if (cx1 < cx0 || cy1 < cy0) return false;
      // The exact comparison holds because max and min return one of their arguments unchanged. A
      // box of 0..4 both ways and a window of 2..10 by -5..5 overlap in 2..4 by 0..4; 2 differs
      // from 0, so the entity is not inside.
      R.inside = cx0 == box.b[0] && cy0 == box.b[1] && cx1 == box.b[2] && cy1 == box.b[3];
    }
  }

  if (filter.sizeFilter && filter.pixelsPerUnit > 0) {
    const double ppu = filter.pixelsPerUnit;
    if (filter.minPixelSize > 0) {
      // The fast box contains the exact one: when it is below the minimum, so is the entity.
      if (box.held && IsBelowMinimum(box, ppu, filter.minPixelSize)) return false;
      // The exact box is asked for only when the fast one could not settle the matter. It then
      // replaces the fast one, so the pixel test below need not ask again.
      if ((!box.held || box.approximate) && box.TakeExact(entity, t) &&
          IsBelowMinimum(box, ppu, filter.minPixelSize)) {
        return false;
      }
    }
    if (filter.pixelTest) {
      // A fast box that fits one pixel proves the exact one fits too; one that does not fit proves
      // nothing, hence the second question below.
      if (box.held && FitsOnePixel(box, ppu)) {
        R.tiny = true;
      } else if (!box.held || box.approximate) {
        R.tiny = box.TakeExact(entity, t) && FitsOnePixel(box, ppu);
      } else {
        R.tiny = false;
      }
    }
  }

  // The children of a tiny container are all tiny, those of a container inside the window are
  // all inside: walk them with the relaxed filter, and restore it afterwards.
  bool pushed = false;
  // Each push copies the filter, so it is done only when a flag has changed and the entity is not
  // a simple shape, whose step walks no children.
  if ((R.tiny != wasTiny || R.inside != wasInside) &&
      (entity->GetBaseEntity2DFlag() & kSimpleShapeMask) == 0) {
    filterStack.push_back(filter);
    pushed = true;
    if (R.tiny) filter.sizeFilter = false;
    if (R.inside) filter.windowFilter = false;
  }

  bool result = false;
  switch (type) {
    case BaseEntityArc:
    case BaseEntityCircle:
    case BaseEntityEllipse:
    case BaseEntityEllipticArc:
    case BaseEntityPolygon:
    case BaseEntityPolyline:
    case BaseEntityText:
      // Counted before the step runs, but the callers take a result in only when the step answers
      // true, so a step that answers false drops the shape from their counts.
      R.numEntities += 1;
      R.found = true;
      result = TraverseEntity_SimpleEntity(R, entity, t);
      break;
    case BaseEntityPoint:
      result = TraverseEntity_Point(R, entity, t);
      break;
    case BaseEntityAperture:
      result = TraverseEntity_Aperture(R, entity, t);
      break;
    case BaseEntityLibrary:
      result = TraverseEntity_Library(R, entity, t);
      break;
    case BaseEntityStructure:
      // Only structures raise the depth; a tool goes through the same step without using up a
      // level of maxDepth.
      depth += 1;
      result = TraverseEntity_Structure(R, entity, t);
      depth -= 1;
      break;
    case BaseEntityTool:
      result = TraverseEntity_Structure(R, entity, t);
      break;
    case BaseEntityArrayReference:
      result = TraverseEntity_ArrayReference(R, entity, t);
      break;
    case BaseEntityEntityReference:
      result = TraverseEntity_EntityReference(R, entity, t);
      break;
    default:
      // Obrounds, ovals and fonts count as shapes without a step of their own.
      if ((entity->GetBaseEntity2DFlag() & kSimpleShapeMask) != 0) {
        R.numEntities += 1;
        R.found = true;
        result = true;
      }
      break;
  }

  // No path returns between the push and this point. An early return in the switch would leave the
  // relaxed filter in force for the entity's siblings.
  if (pushed) {
    filter = filterStack.back();
    filterStack.pop_back();
  }
  // Entities rejected by the tests above have already returned and are not counted.
  // WalkArrayElement relies on this: an increase of one means the target was visited without its
  // children.
  numEntitiesTraversed += 1;
  return result;
}

bool CVORN2DStructTreeTraverser::TraverseEntity_SimpleEntity(SVORNTraversalResult&,
                                                             SVORN2DBaseEntity*, T*) {
  return true;
}

bool CVORN2DStructTreeTraverser::TraverseEntity_Aperture(SVORNTraversalResult& R,
                                                         SVORN2DBaseEntity* entity, T*) {
  auto* aperture = dynamic_cast<SVORN2DBaseAperture*>(entity);
  if (aperture == nullptr) return false;
  // An aperture counts as found even with no shapes or holes; negative counts are taken as zero.
  R.found = true;
  R.numEntities = VORNSaturatingAdd<int64_t>(R.numEntities, std::max<int32_t>(aperture->numShapes, 0));
  R.numEntities = VORNSaturatingAdd<int64_t>(R.numEntities, std::max<int32_t>(aperture->numHoles, 0));
  return true;
}

void CVORN2DStructTreeTraverser::PlaceUnder(SVORN2DBaseTransformation& M, T const* t) {
  // A null parent is the identity, so the entity's own placement stands as it is.
  if (t != nullptr) M.MultiplyLeft(*t, true);
}

bool CVORN2DStructTreeTraverser::TraverseEntity_Point(SVORNTraversalResult& R,
                                                      SVORN2DBaseEntity* entity, T* t) {
  auto* point = dynamic_cast<SVORN2DBasePoint*>(entity);
  if (point == nullptr || point->numXYCoords != 2) return false;
  if (point->flashAperture == nullptr) {
    // A point without an aperture makes its structure non-empty but adds nothing to numEntities.
    R.found = true;
    return true;
  }
  SVORN2DBaseTransformation M = point->Create2DBaseTransformation(t ? t->widthScale : 0.0);
  PlaceUnder(M, t);
  // The aperture passes through TraverseEntity, so the window and size tests apply to its box
  // where the point puts it.
  return TraverseEntity(R, point->flashAperture, &M);
}

bool CVORN2DStructTreeTraverser::TraverseEntity_EntityReference(SVORNTraversalResult& R,
                                                                SVORN2DBaseEntity* entity, T* t) {
  auto* reference = dynamic_cast<SVORN2DBaseEntityReference*>(entity);
  // A reference left unbound, for example by VORNBreakReferenceCycles, finds nothing.
  if (reference == nullptr || reference->numXYCoords != 2 ||
      reference->referencedEntity == nullptr) {
    return false;
  }
  SVORN2DBaseTransformation M = reference->Create2DBaseTransformation(t ? t->widthScale : 0.0);
  PlaceUnder(M, t);
  // The same result goes down: its node and counts come back from the referenced structure.
  return TraverseEntity(R, reference->referencedEntity, &M);
}

bool CVORN2DStructTreeTraverser::TraverseEntity_ArrayReference(SVORNTraversalResult& R,
                                                               SVORN2DBaseEntity* entity, T* t) {
  auto* array = dynamic_cast<SVORN2DBaseArrayReference*>(entity);
  if (array == nullptr || array->numXYCoords != 6 || array->xyData == nullptr ||
      array->numCols <= 0 || array->numRows <= 0 || array->referencedEntity == nullptr) {
    return false;
  }
  // Multiplied in 64 bits: 50000 columns by 50000 rows are 2.5 billion elements, more than an
  // int32_t holds.
  if (int64_t(array->numCols) * array->numRows > kArrayElementsWalkedOneByOne) {
    WalkLargeArray(R, *array, t);
    return R.found;
  }
  bool settled = false;
  for (int32_t c = 0; c < array->numCols; ++c) {
    for (int32_t r = 0; r < array->numRows; ++r) {
      // With alike 0 the element stands for itself alone, so WalkArrayElement returns before it
      // multiplies anything and settled stays false.
      WalkArrayElement(R, *array, c, r, t, 0, false, settled);
    }
  }
  return R.found;
}

namespace {

// What a walk of one element changed in its target's node.
struct SNodeCounts {
  int64_t wholeVisits = 0;
  int64_t partialVisits = 0;
  int64_t visits = 0;
  int64_t partialEntities = 0;
  int64_t partialTinyEntities = 0;
  int64_t totalEntities = 0;
  int64_t totalTinyEntities = 0;
  int64_t placements = 0;

  static SNodeCounts Of(CVORN2DStructTreeNode const* node, SVORN2DTransformedEntityKey const& key) {
    SNodeCounts n;
    // A target without a node yet counts as all zeros, so what its first visit adds shows up as
    // the full difference.
    if (node == nullptr) return n;
    n.wholeVisits = node->numWholeVisits;
    n.partialVisits = node->numPartialVisits;
    n.visits = node->numVisits;
    n.partialEntities = node->partialNumEntities;
    n.partialTinyEntities = node->partialNumTinyEntities;
    n.totalEntities = node->totalNumEntities;
    n.totalTinyEntities = node->totalNumTinyEntities;
    const auto it = node->instances.find(key);
    n.placements = it == node->instances.end() ? 0 : it->second;
    return n;
  }
};

// value + (after - before) x times, held at the largest int64_t.
int64_t Repeated(int64_t value, int64_t before, int64_t after, int64_t times) {
  // Covers a counter already held at its limit as well, where the two readings are equal.
  // Otherwise, for value 7, before 5, after 7 and 3 times, the result is 7 + 2 x 3 = 13.
  if (after <= before) return value;
  return VORNSaturatingAdd(value, VORNSaturatingMultiply(after - before, times));
}

}  // namespace

void CVORN2DStructTreeTraverser::WalkArrayElement(SVORNTraversalResult& R,
                                                  SVORN2DBaseArrayReference& array, int32_t col,
                                                  int32_t row, T* t, int64_t alike,
                                                  bool anyDepth, bool& settled) {
  SVORN2DBaseTransformation M =
      array.Create2DBaseTransformationForElement(col, row, t ? t->widthScale : 0.0);
  PlaceUnder(M, t);
  auto* structure = dynamic_cast<SVORN2DBaseStructure*>(array.referencedEntity);
  // Must be built as FinishVisit builds its key, from the structure and the full placement, or the
  // placements added by this walk would not be found.
  SVORN2DTransformedEntityKey key;
  key.entity = structure;
  key.transformation = M;
  const SNodeCounts before = SNodeCounts::Of(GetNode(structure), key);
  const int64_t traversedBefore = numEntitiesTraversed;

  // A result of its own keeps this element's counts apart, so that they can be multiplied for the
  // alike elements below.
  SVORNTraversalResult S = R.Fresh();
  const bool found = TraverseEntity(S, array.referencedEntity, &M);
  if (found) {
    R.Absorb(S);
    if (R.node == nullptr) R.node = S.node;
  }
  // Only a structure's visit from its summary (or a skip) reaches no deeper than the target;
  // a shape or flash would be handed to the subclass's steps, which copies must not bypass.
  if (alike <= 0 || (found && structure == nullptr)) return;
  // More than one entity means the children were walked. Of 300 alike elements inside the window,
  // the first typically walks the children and does not settle; the second is answered from the
  // summary, adds one, and settles the other 298.
  if (numEntitiesTraversed - traversedBefore > 1 && !(anyDepth && structure != nullptr)) return;
  settled = true;
  if (found) {
    R.numEntities = VORNSaturatingAdd(R.numEntities, VORNSaturatingMultiply(S.numEntities, alike));
    // The extra one repeats what Absorb adds for a sub-result that is itself tiny.
    const int64_t tiny = VORNSaturatingAdd<int64_t>(S.numTinyEntities, S.tiny ? 1 : 0);
    R.numTinyEntities = VORNSaturatingAdd(R.numTinyEntities, VORNSaturatingMultiply(tiny, alike));
  }
  numEntitiesTraversed = Repeated(numEntitiesTraversed, traversedBefore, numEntitiesTraversed, alike);
  // Asked for again because the walk may just have created the node.
  CVORN2DStructTreeNode* node = GetNode(structure);
  if (node == nullptr) return;
  const SNodeCounts after = SNodeCounts::Of(node, key);
  node->numWholeVisits = Repeated(node->numWholeVisits, before.wholeVisits, after.wholeVisits, alike);
  node->numPartialVisits =
      Repeated(node->numPartialVisits, before.partialVisits, after.partialVisits, alike);
  node->numVisits = Repeated(node->numVisits, before.visits, after.visits, alike);
  node->partialNumEntities =
      Repeated(node->partialNumEntities, before.partialEntities, after.partialEntities, alike);
  node->partialNumTinyEntities = Repeated(node->partialNumTinyEntities, before.partialTinyEntities,
                                          after.partialTinyEntities, alike);
  node->totalNumEntities =
      Repeated(node->totalNumEntities, before.totalEntities, after.totalEntities, alike);
  node->totalNumTinyEntities =
      Repeated(node->totalNumTinyEntities, before.totalTinyEntities, after.totalTinyEntities, alike);
  // Without this test, operator[] would create an empty entry for an orientation that was not
  // recorded, as after a tiny visit.
  if (after.placements > before.placements) {
    int64_t& placements = node->instances[key];
    placements = Repeated(placements, before.placements, after.placements, alike);
  }
}

void SVORNArrayLatticeRange::Narrow(double const b[4], double const w[4], double cx, double cy,
                                    double rx, double ry) {
  // The moves that make the box meet the window.
  const double qx0 = w[0] - b[2], qx1 = w[2] - b[0];
  const double qy0 = w[1] - b[3], qy1 = w[3] - b[1];
  // Zero when the column and row steps are parallel. It is compared with the size of its own
  // terms, so the test does not depend on the drawing's units.
  const double det = cx * ry - cy * rx;
  const double scale = std::fabs(cx * ry) + std::fabs(cy * rx);
  if (scale > 0 && std::fabs(det) > 1e-12 * scale) {
    double cmin = 0, cmax = 0, rmin = 0, rmax = 0;
    bool first = true;
    for (double qx : {qx0, qx1}) {
      for (double qy : {qy0, qy1}) {
        // Cramer's rule: column c and row r satisfy c x (cx, cy) + r x (rx, ry) = (qx, qy). Both
        // are linear in the move, so their extremes over the rectangle of moves lie at its four
        // corners.
        const double c = (qx * ry - qy * rx) / det;
        const double r = (cx * qy - cy * qx) / det;
        cmin = first ? c : std::min(cmin, c);
        cmax = first ? c : std::max(cmax, c);
        rmin = first ? r : std::min(rmin, r);
        rmax = first ? r : std::max(rmax, r);
        first = false;
      }
    }
    Clip(c0, c1, cmin, cmax);
    Clip(r0, r1, rmin, rmax);
    return;
  }
  // A lattice along one line or a point: each axis that moves is narrowed on its own.
  NarrowAxis(c0, c1, cx, cy, qx0, qx1, qy0, qy1);
  NarrowAxis(r0, r1, rx, ry, qx0, qx1, qy0, qy1);
}

void SVORNArrayLatticeRange::Clip(int32_t& lo, int32_t& hi, double a, double b) {
  if (!(a <= b)) return;  // NaN: no narrowing
  // One element of margin absorbs rounding. A bound of 1.6 gives floor(0.6) = 0. A bound past the
  // end gives an empty range: with hi 99 and a of 150, lo becomes 100. Comparing as doubles first
  // keeps huge values out of the cast to int32_t.
  if (a - 1 > double(lo)) lo = a - 1 >= double(hi) + 1 ? hi + 1 : int32_t(std::floor(a - 1));
  if (b + 1 < double(hi)) hi = b + 1 <= double(lo) - 1 ? lo - 1 : int32_t(std::ceil(b + 1));
}

void SVORNArrayLatticeRange::NarrowAxis(int32_t& lo, int32_t& hi, double dx, double dy,
                                        double qx0, double qx1, double qy0, double qy1) {
  // Dividing by a negative step swaps the ends, hence min and max; an axis without movement in x
  // sets no bound here.
  if (dx != 0) Clip(lo, hi, std::min(qx0 / dx, qx1 / dx), std::max(qx0 / dx, qx1 / dx));
  if (dy != 0) Clip(lo, hi, std::min(qy0 / dy, qy1 / dy), std::max(qy0 / dy, qy1 / dy));
}

bool CVORN2DStructTreeTraverser::WalkLargeArray(SVORNTraversalResult& R,
                                                SVORN2DBaseArrayReference& array, T* t) {
  const double widthScale = t ? t->widthScale : 0.0;
  SVORN2DBaseTransformation M00 = array.Create2DBaseTransformationForElement(0, 0, widthScale);
  SVORN2DBaseTransformation M10 = array.Create2DBaseTransformationForElement(1, 0, widthScale);
  SVORN2DBaseTransformation M01 = array.Create2DBaseTransformationForElement(0, 1, widthScale);
  PlaceUnder(M00, t);
  PlaceUnder(M10, t);
  PlaceUnder(M01, t);
  // The steps are measured after t is applied, so they are in the same coordinates as the window.
  const double cx = M10.tx - M00.tx, cy = M10.ty - M00.ty;
  const double rx = M01.tx - M00.tx, ry = M01.ty - M00.ty;
  // Along an axis without a step every element lies on the one before: one stands for all.
  const bool columnsAlike = cx == 0 && cy == 0;
  const bool rowsAlike = rx == 0 && ry == 0;

  SVORNArrayLatticeRange range;
  range.c1 = columnsAlike ? 0 : array.numCols - 1;
  range.r1 = rowsAlike ? 0 : array.numRows - 1;
  // The number of elements lying on each remaining place: 1000 columns without a step by 600 rows
  // with one leave 600 places of weight 1000.
  const int64_t weight = int64_t(columnsAlike ? array.numCols : 1) * (rowsAlike ? array.numRows : 1);
  // Without a window no element is cut, so one can stand for the others.
  bool allAlike = !filter.windowFilter;
  bool tinyElements = false;
  if (filter.windowFilter) {
    SHeldBox box;
    // When neither box is available the range stays whole and each place is walked.
    if (box.TakeApproximate(array.referencedEntity, &M00) ||
        box.TakeExact(array.referencedEntity, &M00)) {
      range.Narrow(box.b, filter.window, cx, cy, rx, ry);
      // R is left as it was, so the caller answers with R.found.
      if (range.Empty()) return true;
      // Sub-pixel elements: which of them the window cuts changes nothing that can be seen.
      tinyElements = filter.sizeFilter && filter.pixelsPerUnit > 0 &&
                     FitsOnePixel(box, filter.pixelsPerUnit);
      allAlike = allAlike || tinyElements;
    }
  }

  // Widened before subtracting, so that the count of a very large range does not overflow.
  const int64_t rows = int64_t(range.r1) - range.r0 + 1;
  const int64_t count = (int64_t(range.c1) - range.c0 + 1) * rows;
  int64_t sinceAsked = 0;
  // Walks copies elements, the k-th at place(k), until one walk settles the rest.
  auto walkAlike = [&](int64_t copies, auto place) {
    for (int64_t k = 0; copies > 0; ++k, --copies) {
      if (++sinceAsked >= kArrayElementsWalkedOneByOne) {
        sinceAsked = 0;
        // TraverseEntity asks too, but its false ends a single element; this question ends the
        // loop over the array.
        if (!CallBack()) return false;
      }
      const int64_t i = place(k);
      bool settled = false;
      // Places run down the rows first: with 4 rows, i = 9 is column c0 + 2 and row r0 + 1.
      WalkArrayElement(R, array, int32_t(range.c0 + i / rows), int32_t(range.r0 + i % rows), t,
                       copies - 1, tinyElements, settled);
      if (settled) break;
    }
    return true;
  };
  if (allAlike) {
    // The remainder starts over at the first place once all are used, since each of them holds
    // weight elements.
    return walkAlike(VORNSaturatingMultiply(count, weight), [count](int64_t k) { return k % count; });
  }
  // Each place holds weight elements on top of each other.
  for (int64_t i = 0; i < count; ++i) {
    // With a window only elements on the same place may settle one another, because the window can
    // cut neighbours differently.
    if (!walkAlike(weight, [i](int64_t) { return i; })) return false;
  }
  return true;
}

bool CVORN2DStructTreeTraverser::TraverseEntity_Structure(SVORNTraversalResult& R,
                                                          SVORN2DBaseEntity* entity, T* t) {
  auto* structure = dynamic_cast<SVORN2DBaseStructure*>(entity);
  if (structure == nullptr) return false;
  CVORN2DStructTreeNode* node = GetNode(structure);
  if (node == nullptr) {
    // Structures first reached through a reference get their node here, not as an entry; the top
    // ones had theirs made by the library step.
    CreateNode(structure, false);
    node = GetNode(structure);
  }
  if (node == nullptr) return false;
  if (!HasChildren(structure->numChildren, structure->children)) return false;
  // Open on the current path while its children are walked; a cycle back to it is skipped.
  CVORNContainerGuard guard(structure);
  if (!guard.IsOpen()) {
    // Not a cycle (the walk skipped those before): the guard's own nesting cap.
    nestingCapReached = true;
    return false;
  }
  return node->Traverse(R, t);
}

double CVORN2DStructTreeTraverser::LibraryScale(SVORN2DBaseLibrary const& library) const {
  const double libraryMeters = library.metersPerUnit;
  const double libraryUser = library.userUnit;
  // The first rule that fits wins. Library units of 1e-9 m in a traverser of 1e-6 m give 0.001 by
  // the next rule. A traverser still at 1 and 1 takes the library's user unit, and a library at 1
  // and 1 under a user unit of 0.001 gives 1000.
  if (libraryMeters == metersPerUnit) return 1.0;
  if (libraryMeters > 0 && metersPerUnit > 0 && libraryMeters != 1.0 && metersPerUnit != 1.0) {
    return libraryMeters / metersPerUnit;
  }
  if (metersPerUnit == 1.0 && userUnit == 1.0 && libraryUser > 0) return libraryUser;
  if (libraryMeters == 1.0 && libraryUser == 1.0 && userUnit > 0) return 1.0 / userUnit;
  return 1.0;
}

bool CVORN2DStructTreeTraverser::TraverseEntity_Library(SVORNTraversalResult& R,
                                                        SVORN2DBaseEntity* entity, T* t) {
  auto* library = dynamic_cast<SVORN2DBaseLibrary*>(entity);
  if (library == nullptr || !HasChildren(library->numChildren, library->children)) return false;
  const double s = LibraryScale(*library);
  SVORN2DBaseTransformation W;
  W.m00 = W.m11 = s;
  // Kept in step with the matrix: a scale other than 1 makes this more than a move.
  W.translationOnly = s == 1.0;
  PlaceUnder(W, t);
  for (int32_t i = 0; i < library->numChildren; ++i) {
    SVORN2DBaseEntity* child = library->children[i];
    if (child == nullptr) continue;
    auto* structure = dynamic_cast<SVORN2DBaseStructure*>(child);
    // Only the library's top structures: referenced ones are reached through their references.
    if (structure != nullptr && structure->referenced) continue;
    // Made before the walk so that the node is marked as an entry; a child that is not a structure
    // arrives as null and gets none.
    CreateNode(structure, true);
    SVORNTraversalResult S = R.Fresh();
    if (TraverseEntity(S, child, &W)) R.Absorb(S);
  }
  // True even when no child passed the filter; R.found carries that answer.
  return true;
}

// The default never stops a walk. It is asked at the start of each TraverseEntity and at intervals
// within large arrays.
bool CVORN2DStructTreeTraverser::CallBack() { return true; }

bool CVORN2DStructTreeTraverser::CreateNode(SVORN2DBaseStructure* structure, bool entry) {
  if (structure == nullptr) return false;
  CVORN2DStructTreeNode* existing = nodes.Find(structure);
  if (existing != nullptr) {
    // A structure first met through a reference may turn up later as a top one; the entry map then
    // shares its existing node.
    if (entry && !entryNodes.Contains(structure)) entryNodes.Insert(structure, existing);
    // False also means the node was already there, so callers learn whether one exists from
    // GetNode.
    return false;
  }
  // Out of memory gives null instead of an exception, and the structure's step then answers false.
  auto* node = new (std::nothrow) CVORN2DStructTreeNode(structure, this);
  if (node == nullptr) return false;
  nodes.Insert(structure, node);
  if (entry) entryNodes.Insert(structure, node);
  return true;
}

CVORN2DStructTreeNode* CVORN2DStructTreeTraverser::GetNode(SVORN2DBaseStructure* structure) const {
  if (structure == nullptr) return nullptr;
  return nodes.Find(structure);
}

bool CVORN2DStructTreeTraverser::IsEntryNode(SVORN2DBaseStructure* structure) const {
  if (structure == nullptr) return false;
  return entryNodes.Contains(structure);
}
