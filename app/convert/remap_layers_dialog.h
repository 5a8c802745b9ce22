#pragma once

#include <wx/dialog.h>
#include <wx/window.h>

#include <memory>

#include "remap_layers_model.h"

class CVORNRemapLayersDialog;
class wxCheckBox;
class wxRadioBox;
class wxScrollBar;
class wxScrollEvent;
class wxSpinCtrl;
class wxSpinEvent;

// The narrow window beside the remap dialog's rows: one vertical scroll bar whose position is
// the first layer shown. Its scroll events go to the dialog.
class CVORNRemapLayersDialogPageScrollWindow : public wxWindow {
 public:
  explicit CVORNRemapLayersDialogPageScrollWindow(CVORNRemapLayersDialog* dialog);
  wxScrollBar* GetScrollBarControl() const { return bar; }

 private:
  void OnScroll(wxScrollEvent& event);

  CVORNRemapLayersDialog* dialog;
  wxScrollBar* bar = nullptr;
};

// "Remap layers": one row per layer of a conversion, paged ten at a time, to switch a layer on
// or off and to write it under its own number ("Auto") or another ("User Set"). OK checks that
// no two enabled layers meet on one target; conflicts go to the problem dialog. The dialog works
// on its own copy of the caller's records, made and freed through the program services
// (without them it has no layers). GUI thread only.
class CVORNRemapLayersDialog : public wxDialog {
 public:
  static constexpr int kFirstCheckId = 4000;
  static constexpr int kFirstTypeId = 4050;
  static constexpr int kFirstTargetId = 4100;
  static constexpr int kAllAutoId = 1972;
  static constexpr int kAllUserSetId = 1973;

  CVORNRemapLayersDialog(wxWindow* parent, int16_t count, CVORNLayerInfo** array);
  ~CVORNRemapLayersDialog() override;

  void SetPreviousMap(CVORNRemapLayersModel::LayerMap const& previous);
  // True after OK with the conflicts resolved or ignored; false for any other end.
  bool Run();
  void GetUserTargets(CVORNRemapLayersModel::LayerMap& targets) const;
  bool CopyEnabledFlags(int16_t count, CVORNLayerInfo** array) const;
  int16_t GetTargetId(CVORNLayerInfo const* record) const;

  // The page shown from first on; with resetBar the scroll bar follows.
  void RefreshPage(bool resetBar);
  // A scroll request of the page scroller.
  void OnPageScroll(wxScrollEvent& event);
  int GetFirstIndex() const { return firstIndex; }

  CVORNRemapLayersModel& GetModel() { return *model; }
  wxCheckBox* GetRowCheck(int row) const { return checks[row]; }
  wxRadioBox* GetRowType(int row) const { return types[row]; }
  wxSpinCtrl* GetRowTarget(int row) const { return targets[row]; }
  CVORNRemapLayersDialogPageScrollWindow* GetScroller() const { return scroller; }

 private:
  void SetRow(int row, CVORNLayerInfo const* record);
  // The array position of a page row, or -1 when none.
  int PositionOfRow(int row) const;
  void OnRowCheck(wxCommandEvent& event);
  void OnRowType(wxCommandEvent& event);
  void OnRowTarget(wxSpinEvent& event);
  void OnRowTargetText(wxCommandEvent& event);
  void OnAllAuto(wxCommandEvent& event);
  void OnAllUserSet(wxCommandEvent& event);
  bool CheckConflicts();

  wxCheckBox* checks[CVORNRemapLayersModel::kPageRows] = {};
  wxRadioBox* types[CVORNRemapLayersModel::kPageRows] = {};
  wxSpinCtrl* targets[CVORNRemapLayersModel::kPageRows] = {};
  CVORNRemapLayersDialogPageScrollWindow* scroller = nullptr;
  int16_t count = 0;
  CVORNLayerInfo** array = nullptr;
  std::unique_ptr<CVORNRemapLayersModel> model;
  // The first layer shown: a GTK scroll bar has already moved when its event arrives, so the
  // steps start from here.
  int firstIndex = 0;
  // Set while the rows are filled, so that the row handlers leave the model alone.
  bool filling = false;

  wxDECLARE_EVENT_TABLE();
};
