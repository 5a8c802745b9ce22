#pragma once

#include <unordered_set>

#include "application_callback.h"
#include "struct_tree_traverser.h"
#include "vorn_export.h"

struct SSavePartiallyParams;

// The layer filter of a partial save: on when the record's layer list is active and not
// empty, each listed layer's index mapped to its visible flag (a later entry for the same index
// wins); every other setting off.
VORN_EXPORT SVORN2DFilter VORNPartialSaveLayerFilter(SSavePartiallyParams const& params);

// The phases of a decoder traverser.
enum enumDecoderTraverserState : int32_t {
  DecoderTraverserStateConstructed = -1,
  DecoderTraverserStateTraversing = 0,
  DecoderTraverserStateDone = 2,
};

// The traverser every codec's writer runs over the document before writing: one walk under the
// save options' filter marks each structure whose content survives it; the writer then asks,
// structure by structure, whether to write it, and the traverser reports through the callback
// every structure that is left out (2 empty, 3 everything filtered out) and the end of the
// save (1). Structures are reported and listed in the order the walk first met them.
//
// Whether a structure is written does not depend on where it is placed unless the filter has a
// window or a size test. Without them (every save the GDSII writer makes) the walk
//   - keeps its own stack instead of recursing, so a hierarchy of any depth is walked whole
//     (a chain of 100,000 structures marks all of them), and
//   - visits the structure of an array reference once, under the placement of its first
//     element, instead of once per column and row (a 32767 x 32767 array costs one visit).
// That walk follows libraries, structures, tools and references to a referenced entity itself;
// the kind steps of a subclass are asked for shapes, points, apertures and references without
// a referenced entity. Its nodes count one placement per array reference. With a window or a
// size test the recursive walk of the base runs: past its nesting cap it reports code 9 and
// Traverse answers false, so that the writer fails instead of writing part of the document.
class VORN_EXPORT CVORNDecoderTraverser : public CVORN2DStructTreeTraverser {
 public:
  // Report codes of the callback's Report.
  static constexpr int kReportComplete = 1;
  static constexpr int kReportEmptyStructure = 2;
  static constexpr int kReportFilteredStructure = 3;
  // The walk met the nesting cap and left structures out (no entity); the save fails.
  static constexpr int kReportNestingTooDeep = 9;

  // Neither pointer is owned.
  CVORNDecoderTraverser(void* reportContext, CVORNBaseApplicationCallback* callback);
  ~CVORNDecoderTraverser() override;

  // State 0, the walk, the reports of the structures left out, state 2; the walk's result,
  // false also when the walk met the nesting cap.
  bool Traverse(int count, SVORNBaseEntity** entities, T* t) override;
  // Every shape is accepted unchanged.
  bool TraverseEntity_SimpleEntity(SVORNTraversalResult& R, SVORN2DBaseEntity* entity,
                                   T* t) override;
  // Reports the end of the save (code 1, no entity). False, and nothing called, without a
  // report context or callback; the answer of Report is not looked at.
  virtual bool CompleteReport();

  // Replaces both pointers.
  void SetReportTool(void* reportContext, CVORNBaseApplicationCallback* callback);
  // Always true.
  bool SetState(enumDecoderTraverserState value);
  enumDecoderTraverserState GetState() const { return state; }

  // For every structure met whose node found nothing: code 3 when it has children, 2 when it
  // has none. False, and nothing called, without a report context or callback.
  bool CreateReport();
  // Before a walk every structure is to be written; after it, a structure with a node when its
  // node found something, one never met when it has children. False for null. flags is unused.
  bool IsToWriteStructure(SVORN2DBaseStructure* structure, unsigned long flags);
  // How many structures met are to be written.
  int GetNumStructuresToWrite(unsigned long flags);
  // Fills array[0..count-1] with the structures to write, in the order met. False, nothing
  // written, unless count is exactly GetNumStructuresToWrite and array is not null.
  bool GetStructuresToWrite(int count, SVORN2DBaseStructure** array, unsigned long flags);

 private:
  struct Frame;
  struct Stack;

  // Whether the filter's answer for an entity is the same wherever it is placed.
  bool IsPlacementFree() const;
  // The walk of Traverse without recursion (see above), and TraverseEntity's equivalent in it.
  bool TraverseWithOwnStack(int count, SVORNBaseEntity** entities, T* t);
  bool WalkEntity(SVORNTraversalResult& R, SVORN2DBaseEntity* entity, T* t);
  // Starts the visit of an entity that fills the result named by index: true when the visit
  // is over at once (result set), false when a frame was pushed for its children.
  bool Begin(Stack& stack, SVORN2DBaseEntity* entity, int32_t resultIndex, T* t, bool& result);
  bool BeginStructure(Stack& stack, SVORN2DBaseEntity* entity, int32_t resultIndex, T* t,
                      bool& result);
  // Frame index's next child and the index of the result it fills; false when there is none.
  bool NextChild(Stack& stack, int32_t index, SVORN2DBaseEntity*& child, int32_t& R);
  // Takes the answer of the child in hand into frame index.
  void Deliver(Stack& stack, int32_t index, bool childResult);
  // Ends the visit of frame index; its result.
  bool Finish(Stack& stack, int32_t index);
  bool IsLayerHidden(SVORN2DBaseEntity* entity) const;

  void* reportContext;
  CVORNBaseApplicationCallback* callback;
  enumDecoderTraverserState state;
  // The structures open on the path of the own-stack walk.
  std::unordered_set<SVORN2DBaseStructure const*> openStructures;
};
