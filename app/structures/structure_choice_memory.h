#pragma once

#include <map>

class CVORNChildCanvas;

// What the Filters panel's memory of structure choices asks of the structures control it shows
// them in.
class CVORNStructureChooser {
 public:
  virtual ~CVORNStructureChooser() = default;
  // Binds the control to a view and that view's document (none clears both).
  virtual void BindView(CVORNChildCanvas* canvas) = 0;
  virtual bool IsTopOnly() = 0;
  virtual void SetTopOnly(bool topOnly) = 0;
  // Refills the list, TOP structures only when asked.
  virtual void Fill(bool topOnly) = 0;
  // Selects an entry (clamped by the control); answers the selected position, -1 when empty.
  virtual int SelectStructure(int position) = 0;
  // Empties the list.
  virtual void Clear() = 0;
};

// The Filters panel's structure choice per view: for every view number the last choice index
// (0 "<Whole File>", k the k-th structure of the list) and the last "Show TOP only" state, and
// the view the panel shows now. Entries are never removed; view numbers are not reused.
class CVORNStructureChoiceMemory {
 public:
  // Points the chooser at a view and restores that view's remembered choice. False, changing
  // nothing, without a canvas or when it has no document; true without any change when it is
  // the current view already. A view never seen keeps the chooser's present "Show TOP only"
  // state and gets "<Whole File>"; a negative remembered index counts as 0.
  bool SwitchTo(CVORNChildCanvas* canvas, int viewId, bool hasDocument,
                CVORNStructureChooser& chooser);
  // Records a choice just applied to a view and shows it in the chooser (bound to that view,
  // refilled when its "Show TOP only" state differs). False without a canvas. The current view
  // stays as it was.
  bool Apply(CVORNChildCanvas* canvas, int viewId, int index, bool topOnly,
             CVORNStructureChooser& chooser);
  // No current view any more; the chooser is emptied and bound to nothing, so it cannot reach
  // a document that may be gone.
  void Detach(CVORNStructureChooser& chooser);

  CVORNChildCanvas* CurrentCanvas() const { return currentCanvas; }
  int StructureIndex() const { return structureIndex; }
  bool TopOnly() const { return topOnly; }
  std::map<int, int> const& StructureIndexByView() const { return structureIndexByView; }
  std::map<int, bool> const& TopOnlyByView() const { return topOnlyByView; }

 private:
  void Record(int viewId);

  std::map<int, int> structureIndexByView;
  std::map<int, bool> topOnlyByView;
  CVORNChildCanvas* currentCanvas = nullptr;
  int structureIndex = -1;
  bool topOnly = false;
};
