#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "entity.h"
#include "struct_tree_node.h"
#include "structure.h"
#include "transformation.h"
#include "vorn_export.h"

// The filter of a walk. The default value lets everything pass.
struct VORN_EXPORT SVORN2DFilter {
  // Enables the minimum-size test and the pixel test.
  bool sizeFilter = false;
  // Device pixels per unit of the transformed coordinates; the size tests need it above 0.
  double pixelsPerUnit = 0.0;
  // Entities smaller than this many pixels both ways are skipped; 0 or less disables it.
  int32_t minPixelSize = 0;
  // Marks entities that fit within one pixel as tiny.
  bool pixelTest = false;
  // A structure met while more than this many structures are entered is skipped; below 1
  // means no limit of the filter's own.
  int32_t maxDepth = 0;
  // Enables the window test.
  bool windowFilter = false;
  // The window test uses the entities' fast box instead of the exact one.
  bool approximateBox = false;
  // xmin, ymin, xmax, ymax in the coordinates of the transformed entities.
  double window[4] = {0.0, 0.0, 0.0, 0.0};
  // Enables layerVisibility.
  bool layerFilter = false;
  // Document layer id (qlnLayerId) -> visible. Ids mapped to false are skipped; absent ids pass.
  std::map<int32_t, bool> layerVisibility;

  bool operator==(SVORN2DFilter const& other) const = default;
};

// Structure -> node. Looked up by the structure's pointer, iterated in the order the entries
// were made, so that everything that follows this order (reports, the structures a writer
// writes) is the same from run to run.
class VORN_EXPORT CVORN2DStructNodeMap {
 public:
  using Entry = std::pair<SVORN2DBaseStructure*, CVORN2DStructTreeNode*>;

  // The structure's node, or null.
  CVORN2DStructTreeNode* Find(SVORN2DBaseStructure const* structure) const;
  bool Contains(SVORN2DBaseStructure const* structure) const;
  // Adds the entry at the end; false when the structure is there already.
  bool Insert(SVORN2DBaseStructure* structure, CVORN2DStructTreeNode* node);
  void Clear();
  size_t Size() const { return entries.size(); }
  bool Empty() const { return entries.empty(); }

  std::vector<Entry>::const_iterator begin() const { return entries.begin(); }
  std::vector<Entry>::const_iterator end() const { return entries.end(); }

 private:
  std::vector<Entry> entries;
  std::unordered_map<SVORN2DBaseStructure const*, size_t> index;
};

// Walks the entity tree of a document from its top entities down through libraries,
// structures, references and array references to the shapes, carrying the placement of every
// level, applying the filter and giving every structure met a node that records what it holds
// and how it is placed. Each kind of entity has its own virtual step, so subclasses change what
// happens at a kind (the decoder traverser of the writers, the drawing engine's traverser).
//
// A structure or tool that is already open on the current path (a reference cycle) is skipped
// like a filtered entity, and whatever maxDepth says, no more than kMaxEnteredStructures
// structures are entered at once: a deeper one is skipped as the depth filter skips, and the
// walk remembers that it met the cap (NestingCapReached), so that a caller that must not lose
// anything silently can tell. Open containers are tracked with the entity model's container
// guard, shared with the model's own walks on the same thread.
//
// Used by one thread at a time; a subclass stops a walk from another thread by making CallBack
// answer false.
class SVORN2DBaseArrayReference;

// The elements of an array that can meet a window, as inclusive ranges of columns and rows,
// from the lattice of the element places: element (c, r) lies at the first one's place moved by
// c * (cx, cy) + r * (rx, ry), and its box is the first one's box moved the same way. The
// ranges keep a margin of one element for rounding.
struct VORN_EXPORT SVORNArrayLatticeRange {
  int32_t c0 = 0, c1 = 0, r0 = 0, r1 = 0;

  // Narrows the ranges to the elements whose box (the first one's box b, xmin ymin xmax ymax,
  // moved) meets the window w. A lattice along one line narrows each axis that moves.
  void Narrow(double const b[4], double const w[4], double cx, double cy, double rx, double ry);
  bool Empty() const { return c0 > c1 || r0 > r1; }
  int64_t Count() const {
    return Empty() ? 0 : (int64_t(c1) - c0 + 1) * (int64_t(r1) - r0 + 1);
  }

 private:
  // Keeps [lo, hi] within [floor(a) - 1, ceil(b) + 1].
  static void Clip(int32_t& lo, int32_t& hi, double a, double b);
  static void NarrowAxis(int32_t& lo, int32_t& hi, double dx, double dy, double qx0, double qx1,
                         double qy0, double qy1);
};

class VORN_EXPORT CVORN2DStructTreeTraverser {
 public:
  using T = SVORN2DBaseTransformation;

  // The most structures entered at once, the entity model's nesting cap.
  static constexpr int32_t kMaxEnteredStructures = 1024;
  // Class bits of the simple shapes (arcs, circles, ellipses, elliptic arcs, points, polygons,
  // polylines, texts, fonts, obrounds, ovals).
  static constexpr unsigned long kSimpleShapeMask = 0x6c07fff;
  // Arrays of up to this many elements are walked element by element. A larger array walks
  // only the elements whose place can meet the window, and among elements the filter treats
  // alike (every element when no window test applies to them, those along a lattice axis
  // without a step, every sub-pixel one) the first walk that reaches no deeper than the
  // element's target stands for the rest, whose counts are added at once. The stop request
  // (CallBack) is asked at least once per this many elements.
  static constexpr int64_t kArrayElementsWalkedOneByOne = 4096;

  CVORN2DStructTreeTraverser();
  // Destroys every node.
  virtual ~CVORN2DStructTreeTraverser();
  CVORN2DStructTreeTraverser(CVORN2DStructTreeTraverser const&) = delete;
  CVORN2DStructTreeTraverser& operator=(CVORN2DStructTreeTraverser const&) = delete;

  // Units 1.0, every node destroyed, both maps emptied, default filter, empty filter stack,
  // depth and count 0.
  virtual void ResetToInitialState();
  // Walks count top entities under T (null is the identity). Top structures become entry nodes.
  // Walks accumulate: nodes and their statistics stay until ResetToInitialState. False for a
  // count of 0 or less or a null array (nothing is reset then); true otherwise.
  virtual bool Traverse(int count, SVORNBaseEntity** entities, T* t);
  // One entity: asks CallBack, applies the filter (depth, cycles, layer, window, size), relaxes
  // the filter for the children of a container that is wholly inside or tiny, and calls the
  // step for the entity's kind. False when the entity was skipped or nothing was found there.
  virtual bool TraverseEntity(SVORNTraversalResult& R, SVORN2DBaseEntity* entity, T* t);
  virtual bool TraverseEntity_Library(SVORNTraversalResult& R, SVORN2DBaseEntity* entity, T* t);
  virtual bool TraverseEntity_Structure(SVORNTraversalResult& R, SVORN2DBaseEntity* entity, T* t);
  virtual bool TraverseEntity_ArrayReference(SVORNTraversalResult& R, SVORN2DBaseEntity* entity,
                                             T* t);
  virtual bool TraverseEntity_EntityReference(SVORNTraversalResult& R, SVORN2DBaseEntity* entity,
                                              T* t);
  virtual bool TraverseEntity_Aperture(SVORNTraversalResult& R, SVORN2DBaseEntity* entity, T* t);
  virtual bool TraverseEntity_Point(SVORNTraversalResult& R, SVORN2DBaseEntity* entity, T* t);
  // Called for every shape after it was counted; true. Subclasses act on shapes here.
  virtual bool TraverseEntity_SimpleEntity(SVORNTraversalResult& R, SVORN2DBaseEntity* entity,
                                           T* t);
  // Asked at the start of every TraverseEntity; false stops the walk.
  virtual bool CallBack();

  // Gives the structure a node (and records it as an entry node when entry is set). False for a
  // null structure, and when it had a node already (which entry then records as an entry node
  // if it was not one).
  bool CreateNode(SVORN2DBaseStructure* structure, bool entry);
  // The structure's node, or null.
  CVORN2DStructTreeNode* GetNode(SVORN2DBaseStructure* structure) const;
  // Whether the structure was met at the top of a walk.
  bool IsEntryNode(SVORN2DBaseStructure* structure) const;

  CVORN2DStructNodeMap const& GetNodes() const { return nodes; }
  CVORN2DStructNodeMap const& GetEntryNodes() const { return entryNodes; }
  int32_t GetDepth() const { return depth; }
  // Whether the last Traverse skipped a structure because of the nesting cap (or because the
  // container guard refused to open it), so that the walk is incomplete.
  bool NestingCapReached() const { return nestingCapReached; }
  int64_t GetNumEntitiesTraversed() const { return numEntitiesTraversed; }

  // The size of one coordinate step of the walk in user units and in meters; compared with a
  // library's own when the walk enters it.
  double userUnit = 1.0;
  double metersPerUnit = 1.0;

 protected:
  CVORN2DStructNodeMap entryNodes;
  // Owns the nodes.
  CVORN2DStructNodeMap nodes;

 public:
  // The filter in force; users set its fields before a walk. During a walk it changes only
  // around a container walked with a relaxed filter, so after the walk it is as it was set.
  SVORN2DFilter filter;

 protected:
  std::vector<SVORN2DFilter> filterStack;
  int32_t depth = 0;
  int64_t numEntitiesTraversed = 0;
  bool nestingCapReached = false;

  // Traverse around a walk of each top entity (walk(R, entity, t) stands for TraverseEntity):
  // the counts start at 0 and top structures become entry nodes. The walk's product is the
  // nodes and what the subclass's steps did; the top results are dropped.
  template <class Walk>
  bool TraverseTops(int count, SVORNBaseEntity** entities, T* t, Walk&& walk) {
    if (count <= 0 || entities == nullptr) return false;
    depth = 0;
    numEntitiesTraversed = 0;
    nestingCapReached = false;
    for (int i = 0; i < count; ++i) {
      auto* entity = dynamic_cast<SVORN2DBaseEntity*>(entities[i]);
      if (entity == nullptr) continue;
      if (entity->GetBaseEntityType() == BaseEntityStructure) {
        CreateNode(dynamic_cast<SVORN2DBaseStructure*>(entity), true);
      }
      SVORNTraversalResult top;
      walk(top, entity, t);
    }
    return true;
  }
  // The library's scale relative to this walk's units.
  double LibraryScale(SVORN2DBaseLibrary const& library) const;
  // M, then through T when T is given.
  static void PlaceUnder(SVORN2DBaseTransformation& M, T const* t);

 private:
  void DestroyNodes();
  // Whether the filter skips the entity before any step (depth, cycle, layer).
  bool IsSkippedBeforeBoxes(SVORN2DBaseEntity* entity, enumBaseEntityType type);
  // Walks element (col, row) of the array under T into R. When alike is above 0 and the walk
  // reached no deeper than the element's target (a structure visited from its summary, or
  // nothing; any walk of a structure when anyDepth is set), alike more elements that the
  // filter treats the same way are taken in as copies of it, and settled is set.
  void WalkArrayElement(SVORNTraversalResult& R, SVORN2DBaseArrayReference& array, int32_t col,
                        int32_t row, T* t, int64_t alike, bool anyDepth, bool& settled);
  // The elements of a large array (see kArrayElementsWalkedOneByOne); false when stopped.
  bool WalkLargeArray(SVORNTraversalResult& R, SVORN2DBaseArrayReference& array, T* t);
};
