#pragma once

#include <wx/wx.h>

class CVORNCheckBoxSliderControl;
class CVORNColorBitmapButton;
class CVORNParentFrame;
class wxSpinCtrl;
class wxNotebook;
struct SVORNOptionsControls;

// "Options": the main frame's live settings on three pages, "General", "Display" and "Files".
// Run builds the pages from the frame's current values (options_values.h gives what each
// control shows), shows the dialog modally and, after OK, stores the controls and applies to
// the open document windows what they must show at once: a new background colour reaches the
// canvas of every document window, and the active one renders again when an automatic
// layer-settings load was switched on or renamed (it then loads its file again), when the
// colour changed or when the transparency panel reports a change. After Cancel nothing is
// stored. GUI thread only; the dialog takes no lock.
class CVORNOptionsDialog : public wxDialog {
 public:
  // The toolkit dialog "Options" over the frame; no controls yet.
  explicit CVORNOptionsDialog(CVORNParentFrame* frame);
  ~CVORNOptionsDialog() override;

  // False at once without a main frame; true after OK or Cancel.
  bool Run();
  // The colour chooser for the swatch: the edited colour and the swatch follow a new choice.
  void ChooseBackgroundColour();

  CVORNColorBitmapButton* GetColorButton() const { return colorButton; }
  wxTextCtrl* GetLayerSettingsFileByIdText() const { return layerSettingsFileByIdText; }
  wxTextCtrl* GetLayerSettingsFileByNameText() const { return layerSettingsFileByNameText; }
  CVORNCheckBoxSliderControl* GetTransparencyControl() const { return transparencyControl; }

 private:
  void OnBrowseLayerSettingsById(wxCommandEvent& event);
  void OnBrowseLayerSettingsByName(wxCommandEvent& event);
  void Browse(wxTextCtrl* field);
  void BuildPages();
  wxWindow* BuildGeneralPage(wxNotebook* notebook, SVORNOptionsControls const& shown);
  wxWindow* BuildDisplayPage(wxNotebook* notebook, SVORNOptionsControls const& shown);
  wxWindow* BuildFilesPage(wxNotebook* notebook, SVORNOptionsControls const& shown);
  void ApplyOk();
  void ApplyBackgroundColour(bool& redraw);

  CVORNParentFrame* mainFrame = nullptr;
  CVORNColorBitmapButton* colorButton = nullptr;
  wxTextCtrl* layerSettingsFileByIdText = nullptr;
  wxTextCtrl* layerSettingsFileByNameText = nullptr;
  CVORNCheckBoxSliderControl* transparencyControl = nullptr;

  // The other controls whose values OK reads; they belong to the dialog's window tree.
  struct SControls {
    wxCheckBox* closeActiveWindow = nullptr;
    wxCheckBox* panModeDynamic = nullptr;
    wxSpinCtrl* magnifyGlassSize = nullptr;
    wxSpinCtrl* magnifyGlassZoomFactor = nullptr;
    wxSpinCtrl* magnifyWindowZoomFactor = nullptr;
    wxSpinCtrl* entityPixelThresholdSnap = nullptr;
    wxCheckBox* inverseMouseWheelZoom = nullptr;
    wxCheckBox* printForceToBlack = nullptr;
    wxCheckBox* loadById = nullptr;
    wxCheckBox* loadByName = nullptr;
    wxSpinCtrl* entityPixelThreshold = nullptr;
    wxSpinCtrl* maxStructureDepth = nullptr;
    wxRadioBox* viewType = nullptr;
    wxCheckBox* displayForceToBlack = nullptr;
    wxRadioBox* gerberApertures = nullptr;
  } controls;

  wxDECLARE_EVENT_TABLE();
};

// The swatch of the background colour (id 1600): a click opens the owning dialog's colour
// chooser, once at a time. Only the options dialog uses it.
class CVORNColorBitmapButton : public wxBitmapButton {
 public:
  CVORNColorBitmapButton(wxWindow* parent, int id, wxBitmap const& bitmap,
                         CVORNOptionsDialog* dialog);
  ~CVORNColorBitmapButton() override;

 private:
  void OnClick(wxCommandEvent& event);

  CVORNOptionsDialog* optionsDialog = nullptr;
  bool choosing = false;

  wxDECLARE_EVENT_TABLE();
};
