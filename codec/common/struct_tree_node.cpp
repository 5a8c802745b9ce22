/*
 * Keeps what a walk learned about one structure, so that a repeated placement can be answered from
 * a summary. A visit runs BeginVisit, then TakeChild for each child that answered true, then
 * FinishVisit; the three share one SVisit, whose fullWalk decides whether children are walked and
 * which counters move. BeginVisit takes numWholeVisits above 0 as the sign that a summary is kept.
 * FinishVisit also counts placements by orientation in instances, which GetComplexityParameter
 * reads later.
 */
#include "struct_tree_node.h"

#include <cmath>
#include <functional>

#include "saturate.h"
#include "struct_tree_traverser.h"

double SVORN2DTransformedEntityKeyOrder::Quantise(double m) {
  // An entry of 0.70710678118 becomes 7071067812; one of -0.00000000001 becomes -0.1, rounds to -0
  // and is returned as 0.
  const double q = std::round(m * kScale);
  return q == 0 ? 0.0 : q;
}

namespace {

// a before b for two quantised entries; NaN after every number.
int CompareQuantised(double a, double b) {
  const bool nanA = std::isnan(a), nanB = std::isnan(b);
  // A plain < would make NaN equal to every number, which breaks the strict weak order the map
  // needs.
  if (nanA || nanB) return int(nanA) - int(nanB);
  return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

bool SVORN2DTransformedEntityKeyOrder::operator()(SVORN2DTransformedEntityKey const& a,
                                                  SVORN2DTransformedEntityKey const& b) const {
  // std::less gives a total order even for pointers to unrelated objects, which the built-in <
  // does not promise.
  if (a.entity != b.entity) return std::less<SVORN2DBaseEntity*>()(a.entity, b.entity);
  SVORN2DBaseTransformation const& x = a.transformation;
  SVORN2DBaseTransformation const& y = b.transformation;
  double const xs[4] = {x.m00, x.m01, x.m10, x.m11};
  double const ys[4] = {y.m00, y.m01, y.m10, y.m11};
  for (int i = 0; i < 4; ++i) {
    const int c = CompareQuantised(Quantise(xs[i]), Quantise(ys[i]));
    if (c != 0) return c < 0;
  }
  return false;
}

CVORN2DStructTreeNode::CVORN2DStructTreeNode(SVORN2DBaseStructure* s,
                                             CVORN2DStructTreeTraverser* owner)
    : structure(s), traverser(owner) {}

CVORN2DStructTreeNode::~CVORN2DStructTreeNode() = default;

bool CVORN2DStructTreeNode::Traverse(SVORNTraversalResult& R, SVORN2DBaseTransformation* T) {
  SVisit visit;
  if (!BeginVisit(R, visit)) return false;
  if (visit.fullWalk) {
    for (int32_t i = 0; i < structure->numChildren; ++i) {
      SVORN2DBaseEntity* child = structure->children[i];
      if (child == nullptr) continue;
      SVORNTraversalResult S = visit.local.Fresh();
      if (traverser->TraverseEntity(S, child, T)) TakeChild(R, visit, S);
    }
  }
  return FinishVisit(R, visit, T);
}

bool CVORN2DStructTreeNode::BeginVisit(SVORNTraversalResult const& R, SVisit& visit) {
  if (structure == nullptr || traverser == nullptr) return false;
  if (structure->numChildren <= 0 || structure->children == nullptr) {
    nonEmpty = false;
    return false;
  }
  // A structure is walked again only when no summary is kept yet, or when it is partly outside
  // the window (its visible part depends on the placement).
  visit.fullWalk = numWholeVisits == 0 || (nonEmpty && !R.inside);
  // Starts from zero counts but carries tiny and inside, so FinishVisit can tell this visit's
  // finds from what R already holds.
  visit.local = R.Fresh();
  return true;
}

void CVORN2DStructTreeNode::TakeChild(SVORNTraversalResult const& R, SVisit& visit,
                                      SVORNTraversalResult const& S) {
  // The links below are sets, so a child placed many times under this structure is linked once.
  visit.local.Absorb(S);
  if (S.node != nullptr) {
    S.node->parents.insert(this);
    (R.inside ? insideChildren : partialChildren).insert(S.node);
  }
}

bool CVORN2DStructTreeNode::FinishVisit(SVORNTraversalResult& R, SVisit& visit,
                                        SVORN2DBaseTransformation* T) {
  const bool fullWalk = visit.fullWalk;
  if (fullWalk) {
    SVORNTraversalResult const& L = visit.local;
    if (L.found) {
      R.Absorb(L);
      nonEmpty = true;
    }
    if (!R.inside) {
      // Nothing of this placement passed, so no counter moves and no orientation is recorded.
      if (!L.found) return false;
      partialNodes.insert(L.nodes.begin(), L.nodes.end());
      partialNumEntities = VORNSaturatingAdd(partialNumEntities, L.numEntities);
      partialNumTinyEntities = VORNSaturatingAdd(partialNumTinyEntities, L.numTinyEntities);
    } else {
      // Assigned, not added: a full walk wholly inside happens only while numWholeVisits is 0.
      insideNodes = L.nodes;
      insideNumEntities = L.numEntities;
      insideNumTinyEntities = L.numTinyEntities;
    }
    if (L.found) {
      totalNumEntities = VORNSaturatingAdd(totalNumEntities, L.numEntities);
      totalNumTinyEntities = VORNSaturatingAdd(totalNumTinyEntities, L.numTinyEntities);
    }
  }

  R.found = nonEmpty;
  if (!nonEmpty) {
    // An empty whole visit still counts; without it BeginVisit would walk the same empty subtree
    // at each placement.
    if (R.inside) numWholeVisits += 1;
    return false;
  }

  R.node = this;
  if (!fullWalk) {
    R.nodes = insideNodes;
    R.numEntities = insideNumEntities;
    R.numTinyEntities = insideNumTinyEntities;
  }
  if (!R.tiny) {
    if (R.inside) {
      numWholeVisits += 1;
    } else {
      numPartialVisits += 1;
    }
    numVisits += 1;
    // A tiny visit records no orientation, so it does not enter the placement count of
    // GetComplexityParameter.
    SVORN2DTransformedEntityKey key;
    key.entity = structure;
    if (T != nullptr) key.transformation = *T;
    instances[key] += 1;
  } else {
    numWholeVisits += 1;
    if (!fullWalk) {
      totalNumEntities = VORNSaturatingAdd(totalNumEntities, insideNumEntities);
      totalNumTinyEntities = VORNSaturatingAdd(totalNumTinyEntities, insideNumTinyEntities);
    }
    numVisits += 1;
  }
  return true;
}

double CVORN2DStructTreeNode::GetComplexityParameter(SVORN2DTransformedEntityKey const& key,
                                                     double pixelsPerUnit) {
  if (key.entity == nullptr) return -1.0;
  if (!nonEmpty) return 0.0;
  const auto it = instances.find(key);
  if (it == instances.end()) return 0.0;
  double xmin = 0.0, ymin = 0.0, xmax = 0.0, ymax = 0.0;
  if (!key.entity->GetBoundingBox(xmin, ymin, xmax, ymax, 1, &key.transformation)) return -1.0;
  const int64_t n = it->second;
  if (n <= 0) return -1.0;
  const double repeated = static_cast<double>(n - 1) * static_cast<double>(totalNumEntities);
  const double width = xmax - xmin;
  const double height = ymax - ymin;
  if (pixelsPerUnit <= 0 || width == 0.0 || height == 0.0) return repeated;
  // Five placements of 100 shapes with a 10 by 4 box at 2 pixels per unit give 400 / (4 x 40) =
  // 2.5.
  return repeated / (pixelsPerUnit * pixelsPerUnit * width * height);
}
