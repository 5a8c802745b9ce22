#pragma once

#include <wx/wx.h>
#include <wx/laywin.h>
#include <wx/spinctrl.h>

#include "structure_choice_memory.h"

class CVORNChildCanvas;
class CVORNParentFrame;
class CVORNStructuresControl;
class SVORN2DBaseStructure;
class wxScrolledWindow;

// The "Filters" strip across the top of the main frame's client area, above the document
// windows. It sets the two program-wide drawing filters (the main frame's entityPixelThreshold
// and maxStructureDepth: "Min Entity Size:" 1902 and "Max Hierarchy Depth:" 1903, taken by
// "Apply" 1904), and, through its live structures control, the structure the active view
// draws. That choice is remembered per view number and restored when the view's window becomes
// active again; restoring never changes what the view draws.
//
// The main frame makes it once (CreateFiltersPanel) and attaches it to the active document
// window's canvas (UpdateFiltersPanel); command 1905 shows and hides it. GUI thread only.
class CVORNSashWindowTop : public wxSashLayoutWindow {
 public:
  explicit CVORNSashWindowTop(CVORNParentFrame* frame);
  ~CVORNSashWindowTop() override;

  // Hides the strip when shown says it is shown, shows it at its fitted height otherwise (with
  // room for the sideways scroll bar when the frame is narrower than the controls), lays
  // the main frame out again and flips shown. Always true (there is a panel).
  bool ToggleShown(bool& shown);
  // Attaches the strip to a view (restoring its choice) or, with null, detaches it: an empty,
  // disabled choice bound to no document. Reloads both spin controls. Always true.
  bool AttachCanvas(CVORNChildCanvas* canvas);
  // Points the structure choice at a view and restores that view's remembered choice. False,
  // changing nothing, without a view or when it has no document yet.
  bool SwitchToCanvas(CVORNChildCanvas* canvas);
  // Records a choice just applied to a view and shows it; false without a view.
  bool ApplyFilters(CVORNChildCanvas* canvas, int structureIndex, bool topOnly);
  // The structure chosen in the strip; null for "<Whole File>" or no choice.
  SVORN2DBaseStructure* GetSelectedStructure() const;
  void EnableStructureChoice(bool enable);
  bool ClearStructures();
  // True when the main frame's active MDI child is a document window.
  bool HasActiveDocumentWindow() const;

  CVORNStructuresControl* GetStructuresControl() const { return structuresControl; }
  CVORNStructureChoiceMemory const& GetChoiceMemory() const { return memory; }
  int GetFittedWidth() const { return fittedWidth; }
  int GetFittedHeight() const { return fittedHeight; }

 private:
  void OnMinEntitySize(wxSpinEvent& event);
  void OnMaxHierarchyDepth(wxSpinEvent& event);
  void OnApply(wxCommandEvent& event);
  void OnSize(wxSizeEvent& event);
  // The height of the shown strip: the fitted height, and a sideways scroll bar's below it
  // when the main frame is narrower than the controls.
  int ShownHeight() const;
  void SetStripHeight(int height);
  // The main frame once it is the program's main frame (null during its own construction).
  CVORNParentFrame* MainFrame() const;
  void LoadSpinValues();

  CVORNParentFrame* parentFrame = nullptr;
  wxScrolledWindow* panel = nullptr;
  int fittedWidth = 0;
  int fittedHeight = 0;
  int defaultHeight = 0;  // the height the strip was last given
  CVORNStructuresControl* structuresControl = nullptr;
  wxSpinCtrl* minEntitySizeSpin = nullptr;
  wxSpinCtrl* maxDepthSpin = nullptr;
  wxButton* applyButton = nullptr;
  // The two per-view maps, the current view, its choice index and "Show TOP only" state.
  CVORNStructureChoiceMemory memory;

  wxDECLARE_EVENT_TABLE();
};
