/*
 * Replays remembered structure choices into a structures control as the panel moves between views.
 * SwitchTo and Apply drive the chooser in the order bind, fill, select, and both store the outcome
 * through Record.
 */
#include "structure_choice_memory.h"

bool CVORNStructureChoiceMemory::SwitchTo(CVORNChildCanvas* canvas, int viewId, bool hasDocument,
                                          CVORNStructureChooser& chooser) {
  if (canvas == nullptr || !hasDocument) return false;
  // The chooser keeps whatever the user did there while the view stays the same.
  if (canvas == currentCanvas) return true;
  currentCanvas = canvas;
  chooser.BindView(canvas);

  auto top = topOnlyByView.find(viewId);
  topOnly = top != topOnlyByView.end() ? top->second : chooser.IsTopOnly();
  chooser.SetTopOnly(topOnly);
  chooser.Fill(topOnly);

  auto index = structureIndexByView.find(viewId);
  const int remembered = index != structureIndexByView.end() ? index->second : 0;
  // What the chooser answers is stored, not what was asked for. An empty list answers -1, which is
  // recorded and read as 0 on the next visit.
  structureIndex = chooser.SelectStructure(remembered < 0 ? 0 : remembered);
  Record(viewId);
  return true;
}

bool CVORNStructureChoiceMemory::Apply(CVORNChildCanvas* canvas, int viewId, int index,
                                       bool topOnlyState, CVORNStructureChooser& chooser) {
  if (canvas == nullptr) return false;
  topOnly = topOnlyState;
  // Stored as passed in; the position SelectStructure answers below is not recorded.
  structureIndex = index;
  Record(viewId);
  chooser.BindView(canvas);
  if (chooser.IsTopOnly() != topOnlyState) {
    chooser.SetTopOnly(topOnlyState);
    chooser.Fill(topOnlyState);
  }
  chooser.SelectStructure(index);
  return true;
}

void CVORNStructureChoiceMemory::Detach(CVORNStructureChooser& chooser) {
  // With no current canvas, the next SwitchTo to the same canvas passes the early return and
  // restores the choice again.
  currentCanvas = nullptr;
  chooser.Clear();
  chooser.BindView(nullptr);
}

void CVORNStructureChoiceMemory::Record(int viewId) {
  structureIndexByView[viewId] = structureIndex;
  topOnlyByView[viewId] = topOnly;
}
