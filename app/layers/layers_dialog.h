#pragma once

#include <wx/checklst.h>
#include <wx/wx.h>

#include <cstdint>
#include <vector>

#include "layers_dialog_steps.h"

class CVORNBaseApplicationInterface;
class CVORNCheckBoxSliderControl;
class CVORNChildCanvas;
class CVORNLayerInfo;

// The modal dialog in which the user switches the layers of one view's document on and off and
// sets the views' transparency. Its list shows the document's layers as the main frame reads
// them (line i is entry i of the working copy); the marks stay pending until Apply or OK, and
// any other end gives back every visibility and the transparency of the opening. The steps
// themselves are the headless ones of layers_dialog_steps.h; the dialog only feeds them.
//
// Without program services no layers are read and the panel opens unticked at 50 %. GUI thread
// only.
class CVORNLayersDialog : public wxDialog, private CVORNLayersDialogHost {
 public:
  // Builds the dialog as a child of the canvas and reads the layers; the controls are made only
  // when both the canvas and the document are given.
  CVORNLayersDialog(CVORNChildCanvas* canvas, wxString const& title,
                    CVORNBaseApplicationInterface* document);
  ~CVORNLayersDialog() override;

  // Shows the dialog modally, then applies (OK) or restores (any other end); true when the
  // caller must render the view again. False at once, nothing shown, without canvas or
  // document. After the wizard button the main frame receives command 1005 once the modal
  // loop is over.
  bool Run();

  wxCheckListBox* GetList() const { return layerList; }
  CVORNCheckBoxSliderControl* GetTransparencyPanel() const { return transparencyPanel; }

  static constexpr int kListId = 1162;
  static constexpr int kToggleId = 1165;
  static constexpr int kWizardId = 1166;
  static constexpr int kAllOnId = 1167;
  static constexpr int kAllOffId = 1168;
  static constexpr int kApplyId = 1172;
  // The main frame's command that opens the layer-settings wizard.
  static constexpr int kEditLayerSettingsCommand = 1005;

 private:
  void ReadLayerInfos();
  void CreateControls();
  void OnListDoubleClick(wxCommandEvent& event);
  void ToggleSelectedLayer(wxCommandEvent& event);
  void OnAllOn(wxCommandEvent& event);
  void OnAllOff(wxCommandEvent& event);
  void OnApply(wxCommandEvent& event);
  void OnLaunchWizard(wxCommandEvent& event);
  void Apply();
  void MarkAll(bool mark);
  // The marks of the list's lines, layerCount of them (unmarked where the list has no line).
  std::vector<bool> Marks() const;

  // --- the steps' host: the document, the main frame's transparency pair, the panel, the view
  void SetLayerVisibility(int32_t index, bool visible) override;
  bool HasTransparency() const override;
  bool UseTransparency() const override;
  double TransparencyValue() const override;
  void SetTransparency(bool use, double value) override;
  bool PanelChanged() const override;
  bool PanelChecked() const override;
  double PanelValue() const override;
  void PanelRemember() override;
  void PanelSetPercent(int percent) override;
  void Redraw() override;

  CVORNChildCanvas* canvas = nullptr;
  CVORNBaseApplicationInterface* document = nullptr;
  int16_t layerCount = 0;
  CVORNLayerInfo** layerInfos = nullptr;
  int16_t openingCount = 0;
  CVORNLayerInfo** openingLayerInfos = nullptr;
  wxCheckListBox* layerList = nullptr;
  CVORNCheckBoxSliderControl* transparencyPanel = nullptr;
  SVORNOpeningTransparency opening;
  bool wizardRequested = false;

  wxDECLARE_EVENT_TABLE();
};
