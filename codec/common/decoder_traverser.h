#pragma once

#include "application_callback.h"
#include "struct_tree_traverser.h"
#include "vorn_export.h"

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
class VORN_EXPORT CVORNDecoderTraverser : public CVORN2DStructTreeTraverser {
 public:
  // Report codes of the callback's Report.
  static constexpr int kReportComplete = 1;
  static constexpr int kReportEmptyStructure = 2;
  static constexpr int kReportFilteredStructure = 3;

  // Neither pointer is owned.
  CVORNDecoderTraverser(void* reportContext, CVORNBaseApplicationCallback* callback);
  ~CVORNDecoderTraverser() override;

  // State 0, the base walk, the reports of the structures left out, state 2; the walk's result.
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
  void* reportContext;
  CVORNBaseApplicationCallback* callback;
  enumDecoderTraverserState state;
};
