#pragma once

#include <cstdint>
#include <map>
#include <set>

#include "structure.h"
#include "transformation.h"
#include "vorn_export.h"

class CVORN2DStructTreeNode;
class CVORN2DStructTreeTraverser;

using CVORN2DStructTreeNodeSet = std::set<CVORN2DStructTreeNode*>;

// What one step of a walk found, filled for its caller. A fresh result for a child copies tiny
// and inside from its parent's result and starts empty.
struct VORN_EXPORT SVORNTraversalResult {
  // The entity in hand fits within one device pixel both ways (passed down to the children).
  bool tiny = false;
  // The entity in hand lies wholly inside the filter's window (passed down); true when no
  // window test applies.
  bool inside = true;
  // Something in the entity's subtree passed the filter.
  bool found = false;
  // The node of the structure the step reached, or null.
  CVORN2DStructTreeNode* node = nullptr;
  // Merged upward from sub-results; no step inserts a node by itself.
  CVORN2DStructTreeNodeSet nodes;
  // Shapes found (an aperture counts its shapes and holes).
  int64_t numEntities = 0;
  // Tiny things found.
  int64_t numTinyEntities = 0;

  // A fresh result for a child of the entity this result is about.
  SVORNTraversalResult Fresh() const;
  // Takes in a sub-result that found something: its nodes, its counts (one more tiny entity
  // when the sub-result itself is tiny) and found. A sub-result that found nothing changes
  // nothing.
  void Absorb(SVORNTraversalResult const& sub);
};

// One orientation under which a structure is placed: the structure and a copy of the placement.
// Only the four matrix entries take part in comparisons; placements that differ only in
// position (or translationOnly, or widthScale) are the same orientation.
struct VORN_EXPORT SVORN2DTransformedEntityKey {
  SVORN2DBaseEntity* entity = nullptr;
  SVORN2DBaseTransformation transformation;
};

// Order of the instance keys: by the entity's address first; with the same entity, by the four
// matrix entries m00, m01, m10, m11 in that order, each quantised to round(m * 1e10) (so
// entries within about 1e-10 of each other are usually one value, and -0 is 0). Quantising
// keeps the order a strict weak order, which "equal within a tolerance" is not. A NaN entry
// orders after every number and equal to another NaN.
struct VORN_EXPORT SVORN2DTransformedEntityKeyOrder {
  static constexpr double kScale = 1e10;
  // The value an entry compares by.
  static double Quantise(double m);
  bool operator()(SVORN2DTransformedEntityKey const& a, SVORN2DTransformedEntityKey const& b) const;
};

using CVORN2DInstanceMap =
    std::map<SVORN2DTransformedEntityKey, int64_t, SVORN2DTransformedEntityKeyOrder>;

// What a structure-tree traverser keeps about one structure across its walks: whether anything
// inside passed the filter, which nodes place it and which it places, how many shapes it holds,
// how often and under which orientations it is placed, and the summary of its last walk made
// while wholly inside, so that further placements reuse it instead of walking the subtree
// again. Only the traverser makes and destroys nodes; the node owns its sets and map, not the
// nodes or entities they point to.
class VORN_EXPORT CVORN2DStructTreeNode {
 public:
  CVORN2DStructTreeNode(SVORN2DBaseStructure* structure, CVORN2DStructTreeTraverser* traverser);
  virtual ~CVORN2DStructTreeNode();
  CVORN2DStructTreeNode(CVORN2DStructTreeNode const&) = delete;
  CVORN2DStructTreeNode& operator=(CVORN2DStructTreeNode const&) = delete;

  // One visit of the structure under T (null is the identity), with R the result of the step
  // that reached it. Walks the children through the traverser when no kept summary applies.
  // True when the structure holds something that passed the filter.
  bool Traverse(SVORNTraversalResult& R, SVORN2DBaseTransformation* T);
  // One visit taken apart, for a walk that keeps its own stack instead of recursing (the
  // decoder traverser's): BeginVisit answers false when the visit ends at once with false (no
  // structure, traverser or children), else starts the local result and tells whether the
  // children are to be walked; TakeChild takes in each child whose step answered true;
  // FinishVisit completes the visit and gives its result. Traverse is these three around the
  // traverser's TraverseEntity for each child.
  struct SVisit {
    SVORNTraversalResult local;
    bool fullWalk = false;
  };
  bool BeginVisit(SVORNTraversalResult const& R, SVisit& visit);
  void TakeChild(SVORNTraversalResult const& R, SVisit& visit, SVORNTraversalResult const& S);
  bool FinishVisit(SVORNTraversalResult& R, SVisit& visit, SVORN2DBaseTransformation* T);
  // How much repeated drawing the key's orientation causes: (count - 1) x totalNumEntities per
  // square pixel of one placement's box (per placement when pixelsPerUnit is not positive or the
  // box is flat). 0 when nothing is repeated (not non-empty, key unknown); -1 when it cannot be
  // computed (no entity, no box, no count).
  double GetComplexityParameter(SVORN2DTransformedEntityKey const& key, double pixelsPerUnit);

  SVORN2DBaseStructure* structure;
  CVORN2DStructTreeTraverser* traverser;
  CVORN2DStructTreeNodeSet parents;
  bool nonEmpty = false;
  int64_t numWholeVisits = 0;
  CVORN2DStructTreeNodeSet insideChildren;
  CVORN2DStructTreeNodeSet insideNodes;
  int64_t insideNumEntities = 0;
  int64_t insideNumTinyEntities = 0;
  int64_t numPartialVisits = 0;
  CVORN2DStructTreeNodeSet partialChildren;
  CVORN2DStructTreeNodeSet partialNodes;
  int64_t partialNumEntities = 0;
  int64_t partialNumTinyEntities = 0;
  int64_t totalNumEntities = 0;
  int64_t totalNumTinyEntities = 0;
  CVORN2DInstanceMap instances;
  int64_t numVisits = 0;
};
